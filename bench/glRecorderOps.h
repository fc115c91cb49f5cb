// The recorded calls' codes, shared by the recording wrappers and the replay.
#pragma once

#include <cstdint>

namespace glrec {

enum Op : uint8_t {
    BEGIN, END, VERTEX2, VERTEX3, VERTEX4, TEXCOORD2, COLOR3, COLOR4, BINDTEXTURE,
    TRANSLATE, ROTATE, SCALE, PUSHMATRIX, POPMATRIX, MATRIXMODE, LOADIDENTITY,
    BLENDFUNC, TEXENVF, TEXENVI, ENABLE, CLEAR, FRUSTUM, GETFLOAT, GETERROR, ORTHO2D,
    SWAP, USEPROGRAM, UNIFORM1F, UNIFORM2F, UNIFORM1I, ACTIVETEXTURE,
    ENABLECLIENTSTATE, DISABLECLIENTSTATE, VERTEXPOINTER, COLORPOINTER, TEXCOORDPOINTER, DRAWARRAYS,
    // State the drawing sets and puts back: depth, colour writes, lines and points, saved attributes.
    DISABLE, DEPTHFUNC, DEPTHMASK, DEPTHRANGE, COLORMASK, LINEWIDTH, POINTSIZE, PUSHATTRIB, POPATTRIB,
    // State the drawing reads to choose how to draw; replayed into scratch for their cost.
    ISENABLED, GETINTEGER, GETBOOLEAN, GETTEXENVI, GETTEXENVF, GETTEXPARAMI, GETTEXPARAMF, GETTEXLEVELI
};

} // namespace glrec
