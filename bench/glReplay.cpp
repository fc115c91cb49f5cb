// The replay of a recorded frame and the tally of what it submits.
#include "glRecorder.h"

#include "glRecorderOps.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <SDL.h>

namespace glrec {

namespace {

// Locations and integer values are kept as unsigned bits in a and b, and this gives back their
// sign: a location recorded as -1 is stored as 0xFFFFFFFF and comes out as -1 again, which
// glUniform ignores.
inline GLint intOf(uint32_t bits) { return static_cast<GLint>(bits); }

// A linear scan, run for each primitive of a filtered replay. An empty list matches nothing, so a
// default Omit leaves nothing out.
bool contains(const std::vector<uint32_t>& list, uint32_t v)
{
    for (uint32_t x : list)
        if (x == v)
            return true;
    return false;
}

// Draws a recorded glDrawArrays from the arrays copied with it.
void drawArrays(const Frame& frame, const ArrayDraw& draw)
{
    // Offsets count floats, not bytes. The pointers refer to the frame's own memory, so the frame
    // must outlive the draw and no buffer may be bound to GL_ARRAY_BUFFER, or they would be taken
    // as offsets into it.
    const float* data = frame.arrayData.data();
    // An array with 0 components keeps whatever pointer it had. Whether an array is read at all is
    // set by the replayed client state calls, not here.
    if (draw.components[0] != 0)
        glVertexPointer(static_cast<GLint>(draw.components[0]), GL_FLOAT, 0, data + draw.offset[0]);
    if (draw.components[1] != 0)
        glColorPointer(static_cast<GLint>(draw.components[1]), GL_FLOAT, 0, data + draw.offset[1]);
    if (draw.components[2] != 0)
        glTexCoordPointer(static_cast<GLint>(draw.components[2]), GL_FLOAT, 0, data + draw.offset[2]);
    // The first vertex is 0 because each offset already points at the start of the copied data.
    glDrawArrays(draw.mode, 0, static_cast<GLsizei>(draw.count));
}

// Issues one recorded call. The pointer calls are not issued as recorded:
// their arrays are gone, and each draw sets the pointers to its own copies.
inline void issue(const Frame& frame, const Command& c, const double* d)
{
    // Room for the largest answer the drawing reads (a matrix).
    GLfloat scratch[16];
    // The answers are thrown away. Any query added to the recorded set must return at most sixteen
    // values.
    GLint scratchInt[16];
    GLboolean scratchBool[16];
    const float* f = c.f;
    switch (c.op) {
    case BEGIN: glBegin(c.a); break;
    case END: glEnd(); break;
    case VERTEX2: glVertex2f(f[0], f[1]); break;
    case VERTEX3: glVertex3f(f[0], f[1], f[2]); break;
    case VERTEX4: glVertex4f(f[0], f[1], f[2], f[3]); break;
    case TEXCOORD2: glTexCoord2f(f[0], f[1]); break;
    case COLOR3: glColor3f(f[0], f[1], f[2]); break;
    case COLOR4: glColor4f(f[0], f[1], f[2], f[3]); break;
    case BINDTEXTURE: glBindTexture(c.a, c.b); break;
    case TRANSLATE: glTranslatef(f[0], f[1], f[2]); break;
    case ROTATE: glRotatef(f[0], f[1], f[2], f[3]); break;
    case SCALE: glScalef(f[0], f[1], f[2]); break;
    case PUSHMATRIX: glPushMatrix(); break;
    case POPMATRIX: glPopMatrix(); break;
    case MATRIXMODE: glMatrixMode(c.a); break;
    case LOADIDENTITY: glLoadIdentity(); break;
    case BLENDFUNC: glBlendFunc(c.a, c.b); break;
    case TEXENVF: glTexEnvf(c.a, c.b, f[0]); break;
    // a and b already hold the target and the name, so the integer travels in f[0]. A float holds
    // whole numbers exactly up to 2^24, which covers enum values such as GL_MODULATE (8448).
    case TEXENVI: glTexEnvi(c.a, c.b, static_cast<GLint>(f[0])); break;
    case ENABLE: glEnable(c.a); break;
    case CLEAR: glClear(c.a); break;
    // a is the index of the first of six consecutive doubles: a = 12 reads d[12] to d[17].
    case FRUSTUM: glFrustum(d[c.a], d[c.a + 1], d[c.a + 2], d[c.a + 3], d[c.a + 4], d[c.a + 5]); break;
    case GETFLOAT: glGetFloatv(c.a, scratch); break;
    case GETERROR: glGetError(); break;
    case ORTHO2D: gluOrtho2D(d[c.a], d[c.a + 1], d[c.a + 2], d[c.a + 3]); break;
    case SWAP: SDL_GL_SwapBuffers(); break;
    case USEPROGRAM: glUseProgram(c.a); break;
    case UNIFORM1F: glUniform1f(intOf(c.a), f[0]); break;
    case UNIFORM2F: glUniform2f(intOf(c.a), f[0], f[1]); break;
    case UNIFORM1I: glUniform1i(intOf(c.a), intOf(c.b)); break;
    case ACTIVETEXTURE: glActiveTexture(c.a); break;
    case ENABLECLIENTSTATE: glEnableClientState(c.a); break;
    case DISABLECLIENTSTATE: glDisableClientState(c.a); break;
    case DRAWARRAYS: drawArrays(frame, frame.draws[c.a]); break;
    case DISABLE: glDisable(c.a); break;
    case DEPTHFUNC: glDepthFunc(c.a); break;
    case DEPTHMASK: glDepthMask(static_cast<GLboolean>(c.a)); break;
    case DEPTHRANGE: glDepthRange(d[c.a], d[c.a + 1]); break;
    // The four flags are packed into the low bits of a, red lowest: a = 7 writes red, green and
    // blue but not alpha.
    case COLORMASK: glColorMask((c.a & 1u) != 0, (c.a & 2u) != 0, (c.a & 4u) != 0, (c.a & 8u) != 0); break;
    case LINEWIDTH: glLineWidth(f[0]); break;
    case POINTSIZE: glPointSize(f[0]); break;
    case PUSHATTRIB: glPushAttrib(c.a); break;
    case POPATTRIB: glPopAttrib(); break;
    case ISENABLED: glIsEnabled(c.a); break;
    case GETINTEGER: glGetIntegerv(c.a, scratchInt); break;
    case GETBOOLEAN: glGetBooleanv(c.a, scratchBool); break;
    case GETTEXENVI: glGetTexEnviv(c.a, c.b, scratchInt); break;
    case GETTEXENVF: glGetTexEnvfv(c.a, c.b, scratch); break;
    case GETTEXPARAMI: glGetTexParameteriv(c.a, c.b, scratchInt); break;
    case GETTEXPARAMF: glGetTexParameterfv(c.a, c.b, scratch); break;
    case GETTEXLEVELI: glGetTexLevelParameteriv(c.a, static_cast<GLint>(f[0]), c.b, scratchInt); break;
    // The recorded pointer calls end here, as does any code without a case, with no message.
    default: break;
    }
}

} // namespace

// Nothing is saved or reset first, so the replay starts from whatever OpenGL state is current and
// leaves behind the state of the last command.
void replay(const Frame& frame)
{
    const double* d = frame.doubles.data();
    for (const Command& c : frame.commands)
        issue(frame, c, d);
}

void replay(const Frame& frame, const Omit& omit)
{
    const double* d = frame.doubles.data();
    // The tracking assumes the frame starts on unit 0 with texture 0 bound. Primitives before the
    // first bind are therefore matched as texture 0, whatever was bound earlier.
    uint32_t unit = GL_TEXTURE0;
    uint32_t bound = 0;
    bool skipping = false;
    for (const Command& c : frame.commands) {
        // The END also takes the continue, so a skipped glBegin never leaves a stray glEnd.
        // Colours and texture coordinates in between are dropped with the vertices.
        if (skipping) {
            skipping = c.op != END;
            continue;
        }
        // This takes precedence over the texture and mode lists, which are not consulted when it
        // is set.
        if (omit.allButClearAndSwap) {
            if (c.op == CLEAR || c.op == SWAP)
                issue(frame, c, d);
            continue;
        }
        // Only binds on unit 0 change bound: bind 5 on unit 0, then 9 on unit 1, and primitives
        // still count as drawn with 5.
        if (c.op == ACTIVETEXTURE)
            unit = c.a;
        else if (c.op == BINDTEXTURE && unit == GL_TEXTURE0)
            bound = c.b;
        else if (c.op == BEGIN && (contains(omit.textures, bound) || contains(omit.modes, c.a))) {
            skipping = true;
            continue;
        } else if (c.op == DRAWARRAYS &&
                   (contains(omit.textures, bound) || contains(omit.modes, frame.draws[c.a].mode))) {
            // An array draw is a single command, so there is no END to wait for and skipping stays
            // false.
            continue;
        }
        // State calls outside skipped primitives still go through, including the binds tracked
        // above, so that later drawing finds its state.
        issue(frame, c, d);
    }
}

Counts count(const Frame& frame)
{
    Counts counts;
    // Vertex commands carry no mode, so the one from the latest BEGIN is remembered for them.
    unsigned mode = 0;
    for (const Command& c : frame.commands) {
        // Counts every command, even those without a tally of their own such as END, so calls can
        // exceed the sum of the other counts.
        ++counts.calls;
        switch (c.op) {
        case BEGIN:
            mode = c.a;
            ++counts.primitivesByMode[mode];
            break;
        case VERTEX2: case VERTEX3: case VERTEX4:
            ++counts.vertices;
            ++counts.verticesByMode[mode];
            break;
        case DRAWARRAYS: {
            // An array draw counts as one primitive but with all its vertices: 400 vertices of
            // GL_QUADS add 1 to the quads draws and 400 to both vertex tallies.
            const ArrayDraw& draw = frame.draws[c.a];
            ++counts.primitivesByMode[draw.mode];
            ++counts.arrayDraws;
            counts.vertices += draw.count;
            counts.verticesByMode[draw.mode] += draw.count;
            break;
        }
        case BINDTEXTURE: ++counts.textureBinds; break;
        case USEPROGRAM: ++counts.programSwitches; break;
        case UNIFORM1F: case UNIFORM2F: case UNIFORM1I: ++counts.uniforms; break;
        case BLENDFUNC: ++counts.blendChanges; break;
        // MATRIXMODE is not among these; it shows up only in calls.
        case TRANSLATE: case ROTATE: case SCALE: case PUSHMATRIX: case POPMATRIX: case LOADIDENTITY:
        case FRUSTUM: case ORTHO2D:
            ++counts.matrixOps;
            break;
        case GETERROR: ++counts.errorQueries; break;
        case GETFLOAT: case ISENABLED: case GETINTEGER: case GETBOOLEAN: case GETTEXENVI: case GETTEXENVF:
        case GETTEXPARAMI: case GETTEXPARAMF: case GETTEXLEVELI:
            ++counts.stateReads;
            break;
        case SWAP: ++counts.swaps; break;
        default: break;
        }
    }
    return counts;
}

// Returns string literals, never null, so the caller has nothing to free. A mode without a case
// gives "other".
const char* modeName(unsigned mode)
{
    switch (mode) {
    case GL_POINTS: return "points";
    case GL_LINES: return "lines";
    case GL_LINE_STRIP: return "line strips";
    case GL_LINE_LOOP: return "line loops";
    case GL_TRIANGLES: return "triangles";
    case GL_TRIANGLE_STRIP: return "triangle strips";
    case GL_TRIANGLE_FAN: return "triangle fans";
    case GL_QUADS: return "quads";
    case GL_QUAD_STRIP: return "quad strips";
    case GL_POLYGON: return "polygons";
    default: return "other";
    }
}

} // namespace glrec
