// The recording layer: the linker routes the game's OpenGL calls through the
// wrappers below (--wrap), and the GLSL entry points, which the extension
// loader reaches through pointers, are rerouted while a frame is recorded.
#include "glRecorder.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <SDL.h>

namespace {

enum Op : uint8_t {
    BEGIN, END, VERTEX2, VERTEX3, VERTEX4, TEXCOORD2, COLOR3, COLOR4, BINDTEXTURE,
    TRANSLATE, ROTATE, SCALE, PUSHMATRIX, POPMATRIX, MATRIXMODE, LOADIDENTITY,
    BLENDFUNC, TEXENVF, TEXENVI, ENABLE, CLEAR, FRUSTUM, GETFLOAT, GETERROR, ORTHO2D,
    SWAP, USEPROGRAM, UNIFORM1F, UNIFORM2F, UNIFORM1I, ACTIVETEXTURE,
    ENABLECLIENTSTATE, DISABLECLIENTSTATE, VERTEXPOINTER, COLORPOINTER, TEXCOORDPOINTER, DRAWARRAYS
};

glrec::Frame* target = nullptr;
uint64_t unexpected = 0;

// What the wrappers do: pass the call on, record it first, or drop it.
enum Mode { THROUGH, RECORD, MUTE };
Mode wrapMode = THROUGH;
bool swapSkipped = false;

// Records the call, or returns without calling the driver when muted; one
// well-predicted branch when passing through.
#define INTERCEPT(record)          \
    if (wrapMode != THROUGH) {         \
        if (wrapMode == MUTE)          \
            return;                \
        record;                    \
    }

inline void put(uint8_t op, uint32_t a = 0, uint32_t b = 0, float f0 = 0, float f1 = 0, float f2 = 0,
                float f3 = 0)
{
    target->commands.push_back(glrec::Command{op, a, b, {f0, f1, f2, f3}});
}

inline uint32_t putDoubles(std::initializer_list<double> values)
{
    uint32_t index = static_cast<uint32_t>(target->doubles.size());
    target->doubles.insert(target->doubles.end(), values);
    return index;
}

// The client arrays as the game last set them (vertex, colour, texture
// coordinate), so that a recorded glDrawArrays can copy what it reads.
struct ClientArray {
    bool enabled = false;
    GLint components = 0;
    GLenum type = GL_FLOAT;
    GLsizei stride = 0;
    const void* data = nullptr;
};
ClientArray clientArrays[3];

int arrayOf(GLenum which)
{
    switch (which) {
    case GL_VERTEX_ARRAY: return 0;
    case GL_COLOR_ARRAY: return 1;
    case GL_TEXTURE_COORD_ARRAY: return 2;
    default: return -1;
    }
}

void setClientArray(int which, GLint components, GLenum type, GLsizei stride, const void* data)
{
    ClientArray& a = clientArrays[which];
    a.components = components;
    a.type = type;
    a.stride = stride;
    a.data = data;
}

// Copies the vertices first .. first + count - 1 of every enabled array into
// the frame and returns the draw's index; arrays of other types than float
// are counted as unexpected and left out.
uint32_t putArrays(GLenum mode, GLint first, GLsizei count)
{
    glrec::ArrayDraw draw{mode, static_cast<uint32_t>(count > 0 ? count : 0), {0, 0, 0}, {0, 0, 0}};
    for (int k = 0; k < 3; ++k) {
        const ClientArray& a = clientArrays[k];
        if (!a.enabled || a.data == nullptr || a.components <= 0)
            continue;
        if (a.type != GL_FLOAT) {
            ++unexpected;
            continue;
        }
        size_t n = static_cast<size_t>(a.components);
        size_t stride = a.stride != 0 ? static_cast<size_t>(a.stride) : n * sizeof(float);
        const unsigned char* bytes = static_cast<const unsigned char*>(a.data);
        std::vector<float>& out = target->arrayData;
        draw.components[k] = static_cast<uint32_t>(n);
        draw.offset[k] = static_cast<uint32_t>(out.size());
        for (uint32_t v = 0; v < draw.count; ++v) {
            const float* f = reinterpret_cast<const float*>(bytes + (static_cast<size_t>(first) + v) * stride);
            out.insert(out.end(), f, f + n);
        }
    }
    target->draws.push_back(draw);
    return static_cast<uint32_t>(target->draws.size() - 1);
}

inline uint32_t bitsOf(GLint value) { return static_cast<uint32_t>(value); }
inline GLint intOf(uint32_t bits) { return static_cast<GLint>(bits); }

// The GLSL entry points as the extension loader found them.
PFNGLUSEPROGRAMPROC realUseProgram = nullptr;
PFNGLUNIFORM1FPROC realUniform1f = nullptr;
PFNGLUNIFORM2FPROC realUniform2f = nullptr;
PFNGLUNIFORM1IPROC realUniform1i = nullptr;
PFNGLACTIVETEXTUREPROC realActiveTexture = nullptr;

void GLAPIENTRY hookUseProgram(GLuint program)
{
    put(USEPROGRAM, program);
    realUseProgram(program);
}
void GLAPIENTRY hookUniform1f(GLint location, GLfloat v)
{
    put(UNIFORM1F, bitsOf(location), 0, v);
    realUniform1f(location, v);
}
void GLAPIENTRY hookUniform2f(GLint location, GLfloat v0, GLfloat v1)
{
    put(UNIFORM2F, bitsOf(location), 0, v0, v1);
    realUniform2f(location, v0, v1);
}
void GLAPIENTRY hookUniform1i(GLint location, GLint v)
{
    put(UNIFORM1I, bitsOf(location), bitsOf(v));
    realUniform1i(location, v);
}
void GLAPIENTRY hookActiveTexture(GLenum unit)
{
    put(ACTIVETEXTURE, unit);
    realActiveTexture(unit);
}

void GLAPIENTRY muteUseProgram(GLuint) {}
void GLAPIENTRY muteUniform1f(GLint, GLfloat) {}
void GLAPIENTRY muteUniform2f(GLint, GLfloat, GLfloat) {}
void GLAPIENTRY muteUniform1i(GLint, GLint) {}
void GLAPIENTRY muteActiveTexture(GLenum) {}

void saveEntryPoints()
{
    realUseProgram = __glewUseProgram;
    realUniform1f = __glewUniform1f;
    realUniform2f = __glewUniform2f;
    realUniform1i = __glewUniform1i;
    realActiveTexture = __glewActiveTexture;
}

void restoreEntryPoints()
{
    __glewUseProgram = realUseProgram;
    __glewUniform1f = realUniform1f;
    __glewUniform2f = realUniform2f;
    __glewUniform1i = realUniform1i;
    __glewActiveTexture = realActiveTexture;
}

} // namespace

// The linker's wrappers. Each records when a frame is being recorded, returns
// at once while muted, and otherwise calls the driver.
extern "C" {
void __real_glBegin(GLenum);
void __real_glEnd();
void __real_glVertex2f(GLfloat, GLfloat);
void __real_glVertex3f(GLfloat, GLfloat, GLfloat);
void __real_glVertex4f(GLfloat, GLfloat, GLfloat, GLfloat);
void __real_glTexCoord2f(GLfloat, GLfloat);
void __real_glColor3f(GLfloat, GLfloat, GLfloat);
void __real_glColor4f(GLfloat, GLfloat, GLfloat, GLfloat);
void __real_glColor4fv(const GLfloat*);
void __real_glBindTexture(GLenum, GLuint);
void __real_glTranslatef(GLfloat, GLfloat, GLfloat);
void __real_glRotatef(GLfloat, GLfloat, GLfloat, GLfloat);
void __real_glScalef(GLfloat, GLfloat, GLfloat);
void __real_glPushMatrix();
void __real_glPopMatrix();
void __real_glMatrixMode(GLenum);
void __real_glLoadIdentity();
void __real_glBlendFunc(GLenum, GLenum);
void __real_glTexEnvf(GLenum, GLenum, GLfloat);
void __real_glTexEnvi(GLenum, GLenum, GLint);
void __real_glEnable(GLenum);
void __real_glClear(GLbitfield);
void __real_glFrustum(GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble);
void __real_glGetFloatv(GLenum, GLfloat*);
GLenum __real_glGetError();
void __real_gluOrtho2D(GLdouble, GLdouble, GLdouble, GLdouble);
void __real_SDL_GL_SwapBuffers();
void __real_glEnableClientState(GLenum);
void __real_glDisableClientState(GLenum);
void __real_glVertexPointer(GLint, GLenum, GLsizei, const void*);
void __real_glColorPointer(GLint, GLenum, GLsizei, const void*);
void __real_glTexCoordPointer(GLint, GLenum, GLsizei, const void*);
void __real_glDrawArrays(GLenum, GLint, GLsizei);
void __real_glClearColor(GLfloat, GLfloat, GLfloat, GLfloat);
void __real_glGenTextures(GLsizei, GLuint*);
void __real_glPixelStorei(GLenum, GLint);
void __real_glTexImage2D(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*);
void __real_glTexParameteri(GLenum, GLenum, GLint);
void __real_glViewport(GLint, GLint, GLsizei, GLsizei);

void __wrap_glBegin(GLenum mode)
{
    INTERCEPT(put(BEGIN, mode))
    __real_glBegin(mode);
}
void __wrap_glEnd()
{
    INTERCEPT(put(END))
    __real_glEnd();
}
void __wrap_glVertex2f(GLfloat x, GLfloat y)
{
    INTERCEPT(put(VERTEX2, 0, 0, x, y))
    __real_glVertex2f(x, y);
}
void __wrap_glVertex3f(GLfloat x, GLfloat y, GLfloat z)
{
    INTERCEPT(put(VERTEX3, 0, 0, x, y, z))
    __real_glVertex3f(x, y, z);
}
void __wrap_glVertex4f(GLfloat x, GLfloat y, GLfloat z, GLfloat w)
{
    INTERCEPT(put(VERTEX4, 0, 0, x, y, z, w))
    __real_glVertex4f(x, y, z, w);
}
void __wrap_glTexCoord2f(GLfloat s, GLfloat t)
{
    INTERCEPT(put(TEXCOORD2, 0, 0, s, t))
    __real_glTexCoord2f(s, t);
}
void __wrap_glColor3f(GLfloat r, GLfloat g, GLfloat b)
{
    INTERCEPT(put(COLOR3, 0, 0, r, g, b))
    __real_glColor3f(r, g, b);
}
void __wrap_glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a)
{
    INTERCEPT(put(COLOR4, 0, 0, r, g, b, a))
    __real_glColor4f(r, g, b, a);
}
void __wrap_glColor4fv(const GLfloat* v)
{
    INTERCEPT(put(COLOR4, 0, 0, v[0], v[1], v[2], v[3]))
    __real_glColor4fv(v);
}
void __wrap_glBindTexture(GLenum which, GLuint texture)
{
    INTERCEPT(put(BINDTEXTURE, which, texture))
    __real_glBindTexture(which, texture);
}
void __wrap_glTranslatef(GLfloat x, GLfloat y, GLfloat z)
{
    INTERCEPT(put(TRANSLATE, 0, 0, x, y, z))
    __real_glTranslatef(x, y, z);
}
void __wrap_glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z)
{
    INTERCEPT(put(ROTATE, 0, 0, angle, x, y, z))
    __real_glRotatef(angle, x, y, z);
}
void __wrap_glScalef(GLfloat x, GLfloat y, GLfloat z)
{
    INTERCEPT(put(SCALE, 0, 0, x, y, z))
    __real_glScalef(x, y, z);
}
void __wrap_glPushMatrix()
{
    INTERCEPT(put(PUSHMATRIX))
    __real_glPushMatrix();
}
void __wrap_glPopMatrix()
{
    INTERCEPT(put(POPMATRIX))
    __real_glPopMatrix();
}
void __wrap_glMatrixMode(GLenum mode)
{
    INTERCEPT(put(MATRIXMODE, mode))
    __real_glMatrixMode(mode);
}
void __wrap_glLoadIdentity()
{
    INTERCEPT(put(LOADIDENTITY))
    __real_glLoadIdentity();
}
void __wrap_glBlendFunc(GLenum source, GLenum destination)
{
    INTERCEPT(put(BLENDFUNC, source, destination))
    __real_glBlendFunc(source, destination);
}
void __wrap_glTexEnvf(GLenum which, GLenum name, GLfloat value)
{
    INTERCEPT(put(TEXENVF, which, name, value))
    __real_glTexEnvf(which, name, value);
}
void __wrap_glTexEnvi(GLenum which, GLenum name, GLint value)
{
    INTERCEPT(put(TEXENVI, which, name, static_cast<float>(value)))
    __real_glTexEnvi(which, name, value);
}
void __wrap_glEnable(GLenum capability)
{
    INTERCEPT(put(ENABLE, capability))
    __real_glEnable(capability);
}
void __wrap_glClear(GLbitfield mask)
{
    INTERCEPT(put(CLEAR, mask))
    __real_glClear(mask);
}
void __wrap_glFrustum(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f)
{
    INTERCEPT(put(FRUSTUM, putDoubles({l, r, b, t, n, f})))
    __real_glFrustum(l, r, b, t, n, f);
}
void __wrap_glGetFloatv(GLenum name, GLfloat* values)
{
    INTERCEPT(put(GETFLOAT, name))
    __real_glGetFloatv(name, values);
}
GLenum __wrap_glGetError()
{
    if (wrapMode != THROUGH) {
        if (wrapMode == MUTE)
            return GL_NO_ERROR;
        put(GETERROR);
    }
    return __real_glGetError();
}
void __wrap_gluOrtho2D(GLdouble l, GLdouble r, GLdouble b, GLdouble t)
{
    INTERCEPT(put(ORTHO2D, putDoubles({l, r, b, t})))
    __real_gluOrtho2D(l, r, b, t);
}
void __wrap_SDL_GL_SwapBuffers()
{
    INTERCEPT(put(SWAP))
    if (swapSkipped)
        return;
    __real_SDL_GL_SwapBuffers();
}

// Vertex arrays. The recorder follows the pointers and the enabled arrays in
// every mode, so that a recording begun at any time copies what a draw reads.
void __wrap_glEnableClientState(GLenum which)
{
    if (int k = arrayOf(which); k >= 0)
        clientArrays[k].enabled = true;
    INTERCEPT(put(ENABLECLIENTSTATE, which))
    __real_glEnableClientState(which);
}
void __wrap_glDisableClientState(GLenum which)
{
    if (int k = arrayOf(which); k >= 0)
        clientArrays[k].enabled = false;
    INTERCEPT(put(DISABLECLIENTSTATE, which))
    __real_glDisableClientState(which);
}
void __wrap_glVertexPointer(GLint components, GLenum type, GLsizei stride, const void* data)
{
    setClientArray(0, components, type, stride, data);
    INTERCEPT(put(VERTEXPOINTER, static_cast<uint32_t>(components)))
    __real_glVertexPointer(components, type, stride, data);
}
void __wrap_glColorPointer(GLint components, GLenum type, GLsizei stride, const void* data)
{
    setClientArray(1, components, type, stride, data);
    INTERCEPT(put(COLORPOINTER, static_cast<uint32_t>(components)))
    __real_glColorPointer(components, type, stride, data);
}
void __wrap_glTexCoordPointer(GLint components, GLenum type, GLsizei stride, const void* data)
{
    setClientArray(2, components, type, stride, data);
    INTERCEPT(put(TEXCOORDPOINTER, static_cast<uint32_t>(components)))
    __real_glTexCoordPointer(components, type, stride, data);
}
void __wrap_glDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    INTERCEPT(put(DRAWARRAYS, putArrays(mode, first, count)))
    __real_glDrawArrays(mode, first, count);
}

// Start-up calls: passed through, and counted if a recorded frame makes one.
void __wrap_glClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a)
{
    INTERCEPT(++unexpected)
    __real_glClearColor(r, g, b, a);
}
void __wrap_glGenTextures(GLsizei n, GLuint* names)
{
    INTERCEPT(++unexpected)
    __real_glGenTextures(n, names);
}
void __wrap_glPixelStorei(GLenum name, GLint value)
{
    INTERCEPT(++unexpected)
    __real_glPixelStorei(name, value);
}
void __wrap_glTexImage2D(GLenum which, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                         GLint border, GLenum format, GLenum type, const void* pixels)
{
    INTERCEPT(++unexpected)
    __real_glTexImage2D(which, level, internalFormat, width, height, border, format, type, pixels);
}
void __wrap_glTexParameteri(GLenum which, GLenum name, GLint value)
{
    INTERCEPT(++unexpected)
    __real_glTexParameteri(which, name, value);
}
void __wrap_glViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    INTERCEPT(++unexpected)
    __real_glViewport(x, y, width, height);
}
} // extern "C"

namespace glrec {

void startRecording(Frame& frame)
{
    if (wrapMode != THROUGH)
        return;
    frame.commands.clear();
    frame.doubles.clear();
    frame.draws.clear();
    frame.arrayData.clear();
    saveEntryPoints();
    __glewUseProgram = hookUseProgram;
    __glewUniform1f = hookUniform1f;
    __glewUniform2f = hookUniform2f;
    __glewUniform1i = hookUniform1i;
    __glewActiveTexture = hookActiveTexture;
    target = &frame;
    wrapMode = RECORD;
}

void stopRecording()
{
    if (wrapMode != RECORD)
        return;
    restoreEntryPoints();
    target = nullptr;
    wrapMode = THROUGH;
}

void mute(bool on)
{
    if (on && wrapMode == THROUGH) {
        saveEntryPoints();
        __glewUseProgram = muteUseProgram;
        __glewUniform1f = muteUniform1f;
        __glewUniform2f = muteUniform2f;
        __glewUniform1i = muteUniform1i;
        __glewActiveTexture = muteActiveTexture;
        wrapMode = MUTE;
    } else if (!on && wrapMode == MUTE) {
        restoreEntryPoints();
        wrapMode = THROUGH;
    }
}

void skipSwap(bool on) { swapSkipped = on; }

uint64_t unexpectedCalls() { return unexpected; }

namespace {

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
    const float* data = frame.arrayData.data();
    if (draw.components[0] != 0)
        glVertexPointer(static_cast<GLint>(draw.components[0]), GL_FLOAT, 0, data + draw.offset[0]);
    if (draw.components[1] != 0)
        glColorPointer(static_cast<GLint>(draw.components[1]), GL_FLOAT, 0, data + draw.offset[1]);
    if (draw.components[2] != 0)
        glTexCoordPointer(static_cast<GLint>(draw.components[2]), GL_FLOAT, 0, data + draw.offset[2]);
    glDrawArrays(draw.mode, 0, static_cast<GLsizei>(draw.count));
}

// Issues one recorded call. The pointer calls are not issued as recorded:
// their arrays are gone, and each draw sets the pointers to its own copies.
inline void issue(const Frame& frame, const Command& c, const double* d)
{
    GLfloat scratch[16];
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
    case TEXENVI: glTexEnvi(c.a, c.b, static_cast<GLint>(f[0])); break;
    case ENABLE: glEnable(c.a); break;
    case CLEAR: glClear(c.a); break;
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
    default: break;
    }
}

} // namespace

void replay(const Frame& frame)
{
    const double* d = frame.doubles.data();
    for (const Command& c : frame.commands)
        issue(frame, c, d);
}

void replay(const Frame& frame, const Omit& omit)
{
    const double* d = frame.doubles.data();
    uint32_t unit = GL_TEXTURE0;
    uint32_t bound = 0;
    bool skipping = false;
    for (const Command& c : frame.commands) {
        if (skipping) {
            skipping = c.op != END;
            continue;
        }
        if (omit.allButClearAndSwap) {
            if (c.op == CLEAR || c.op == SWAP)
                issue(frame, c, d);
            continue;
        }
        if (c.op == ACTIVETEXTURE)
            unit = c.a;
        else if (c.op == BINDTEXTURE && unit == GL_TEXTURE0)
            bound = c.b;
        else if (c.op == BEGIN && (contains(omit.textures, bound) || contains(omit.modes, c.a))) {
            skipping = true;
            continue;
        } else if (c.op == DRAWARRAYS &&
                   (contains(omit.textures, bound) || contains(omit.modes, frame.draws[c.a].mode))) {
            continue;
        }
        issue(frame, c, d);
    }
}

Counts count(const Frame& frame)
{
    Counts counts;
    unsigned mode = 0;
    for (const Command& c : frame.commands) {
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
        case TRANSLATE: case ROTATE: case SCALE: case PUSHMATRIX: case POPMATRIX: case LOADIDENTITY:
        case FRUSTUM: case ORTHO2D:
            ++counts.matrixOps;
            break;
        case GETERROR: ++counts.errorQueries; break;
        case SWAP: ++counts.swaps; break;
        default: break;
        }
    }
    return counts;
}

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
