// The recording layer: the linker routes the game's OpenGL calls through the
// wrappers below (--wrap), and the GLSL entry points, which the extension
// loader reaches through pointers, are rerouted while a frame is recorded.
#include "glRecorder.h"

#include "glRecorderOps.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <SDL.h>

namespace {

using namespace glrec;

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

// A change of the driver's state (a capability, the blending, the bound
// texture, the matrices, the arrays' pointers) or a read of it: recorded, and
// always passed on, muted or not, so that a muted frame's drawing reads the
// state and the view the live frame would and takes the same paths (the sprite
// pass leaves out what lies beyond the view, and parts the squares by whether
// the blending adds); only the drawing itself is dropped.
#define STATE(record)          \
    if (wrapMode == RECORD) {          \
        record;                    \
    }

// A set-up call (a texture made or filled, pixel storage): always passed on,
// muted or not, for a texture made in a muted frame must exist afterwards;
// counted when a recorded frame makes one, as the replay leaves it out.
#define SETUP                      \
    if (wrapMode == RECORD)            \
        ++unexpected;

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
void __real_glDisable(GLenum);
void __real_glDepthFunc(GLenum);
void __real_glDepthMask(GLboolean);
void __real_glDepthRange(GLclampd, GLclampd);
void __real_glColorMask(GLboolean, GLboolean, GLboolean, GLboolean);
void __real_glLineWidth(GLfloat);
void __real_glPointSize(GLfloat);
void __real_glPushAttrib(GLbitfield);
void __real_glPopAttrib();
GLboolean __real_glIsEnabled(GLenum);
void __real_glGetIntegerv(GLenum, GLint*);
void __real_glGetBooleanv(GLenum, GLboolean*);
void __real_glGetTexEnviv(GLenum, GLenum, GLint*);
void __real_glGetTexEnvfv(GLenum, GLenum, GLfloat*);
void __real_glGetTexParameteriv(GLenum, GLenum, GLint*);
void __real_glGetTexParameterfv(GLenum, GLenum, GLfloat*);
void __real_glGetTexLevelParameteriv(GLenum, GLint, GLenum, GLint*);
void __real_glGetTexImage(GLenum, GLint, GLenum, GLenum, void*);
void __real_glPushClientAttrib(GLbitfield);
void __real_glPopClientAttrib();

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
    STATE(put(BINDTEXTURE, which, texture))
    __real_glBindTexture(which, texture);
}
void __wrap_glTranslatef(GLfloat x, GLfloat y, GLfloat z)
{
    STATE(put(TRANSLATE, 0, 0, x, y, z))
    __real_glTranslatef(x, y, z);
}
void __wrap_glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z)
{
    STATE(put(ROTATE, 0, 0, angle, x, y, z))
    __real_glRotatef(angle, x, y, z);
}
void __wrap_glScalef(GLfloat x, GLfloat y, GLfloat z)
{
    STATE(put(SCALE, 0, 0, x, y, z))
    __real_glScalef(x, y, z);
}
void __wrap_glPushMatrix()
{
    STATE(put(PUSHMATRIX))
    __real_glPushMatrix();
}
void __wrap_glPopMatrix()
{
    STATE(put(POPMATRIX))
    __real_glPopMatrix();
}
void __wrap_glMatrixMode(GLenum mode)
{
    STATE(put(MATRIXMODE, mode))
    __real_glMatrixMode(mode);
}
void __wrap_glLoadIdentity()
{
    STATE(put(LOADIDENTITY))
    __real_glLoadIdentity();
}
void __wrap_glBlendFunc(GLenum source, GLenum destination)
{
    STATE(put(BLENDFUNC, source, destination))
    __real_glBlendFunc(source, destination);
}
void __wrap_glTexEnvf(GLenum which, GLenum name, GLfloat value)
{
    STATE(put(TEXENVF, which, name, value))
    __real_glTexEnvf(which, name, value);
}
void __wrap_glTexEnvi(GLenum which, GLenum name, GLint value)
{
    STATE(put(TEXENVI, which, name, static_cast<float>(value)))
    __real_glTexEnvi(which, name, value);
}
void __wrap_glEnable(GLenum capability)
{
    STATE(put(ENABLE, capability))
    __real_glEnable(capability);
}
void __wrap_glClear(GLbitfield mask)
{
    INTERCEPT(put(CLEAR, mask))
    __real_glClear(mask);
}
void __wrap_glFrustum(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f)
{
    STATE(put(FRUSTUM, putDoubles({l, r, b, t, n, f})))
    __real_glFrustum(l, r, b, t, n, f);
}
// Answered by the driver muted or not, as the other reads.
void __wrap_glGetFloatv(GLenum name, GLfloat* values)
{
    STATE(put(GETFLOAT, name))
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
    STATE(put(ORTHO2D, putDoubles({l, r, b, t})))
    __real_gluOrtho2D(l, r, b, t);
}
void __wrap_SDL_GL_SwapBuffers()
{
    INTERCEPT(put(SWAP))
    if (swapSkipped)
        return;
    __real_SDL_GL_SwapBuffers();
}

// State that the drawing sets for a while and puts back.
void __wrap_glDisable(GLenum capability)
{
    STATE(put(DISABLE, capability))
    __real_glDisable(capability);
}
void __wrap_glDepthFunc(GLenum function)
{
    STATE(put(DEPTHFUNC, function))
    __real_glDepthFunc(function);
}
void __wrap_glDepthMask(GLboolean on)
{
    STATE(put(DEPTHMASK, on))
    __real_glDepthMask(on);
}
void __wrap_glDepthRange(GLclampd nearest, GLclampd farthest)
{
    STATE(put(DEPTHRANGE, putDoubles({nearest, farthest})))
    __real_glDepthRange(nearest, farthest);
}
void __wrap_glColorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a)
{
    STATE(put(COLORMASK, (r ? 1u : 0u) | (g ? 2u : 0u) | (b ? 4u : 0u) | (a ? 8u : 0u)))
    __real_glColorMask(r, g, b, a);
}
void __wrap_glLineWidth(GLfloat width)
{
    STATE(put(LINEWIDTH, 0, 0, width))
    __real_glLineWidth(width);
}
void __wrap_glPointSize(GLfloat size)
{
    STATE(put(POINTSIZE, 0, 0, size))
    __real_glPointSize(size);
}
void __wrap_glPushAttrib(GLbitfield mask)
{
    STATE(put(PUSHATTRIB, mask))
    __real_glPushAttrib(mask);
}
void __wrap_glPopAttrib()
{
    STATE(put(POPATTRIB))
    __real_glPopAttrib();
}

// Reads of the state, answered by the driver in every mode.
GLboolean __wrap_glIsEnabled(GLenum capability)
{
    STATE(put(ISENABLED, capability))
    return __real_glIsEnabled(capability);
}
void __wrap_glGetIntegerv(GLenum name, GLint* values)
{
    STATE(put(GETINTEGER, name))
    __real_glGetIntegerv(name, values);
}
void __wrap_glGetBooleanv(GLenum name, GLboolean* values)
{
    STATE(put(GETBOOLEAN, name))
    __real_glGetBooleanv(name, values);
}
void __wrap_glGetTexEnviv(GLenum which, GLenum name, GLint* values)
{
    STATE(put(GETTEXENVI, which, name))
    __real_glGetTexEnviv(which, name, values);
}
void __wrap_glGetTexEnvfv(GLenum which, GLenum name, GLfloat* values)
{
    STATE(put(GETTEXENVF, which, name))
    __real_glGetTexEnvfv(which, name, values);
}
void __wrap_glGetTexParameteriv(GLenum which, GLenum name, GLint* values)
{
    STATE(put(GETTEXPARAMI, which, name))
    __real_glGetTexParameteriv(which, name, values);
}
void __wrap_glGetTexParameterfv(GLenum which, GLenum name, GLfloat* values)
{
    STATE(put(GETTEXPARAMF, which, name))
    __real_glGetTexParameterfv(which, name, values);
}
void __wrap_glGetTexLevelParameteriv(GLenum which, GLint level, GLenum name, GLint* values)
{
    STATE(put(GETTEXLEVELI, which, name, static_cast<float>(level)))
    __real_glGetTexLevelParameteriv(which, level, name, values);
}

// Vertex arrays. The recorder follows the pointers and the enabled arrays in
// every mode, so that a recording begun at any time copies what a draw reads.
void __wrap_glEnableClientState(GLenum which)
{
    if (int k = arrayOf(which); k >= 0)
        clientArrays[k].enabled = true;
    STATE(put(ENABLECLIENTSTATE, which))
    __real_glEnableClientState(which);
}
void __wrap_glDisableClientState(GLenum which)
{
    if (int k = arrayOf(which); k >= 0)
        clientArrays[k].enabled = false;
    STATE(put(DISABLECLIENTSTATE, which))
    __real_glDisableClientState(which);
}
void __wrap_glVertexPointer(GLint components, GLenum type, GLsizei stride, const void* data)
{
    setClientArray(0, components, type, stride, data);
    STATE(put(VERTEXPOINTER, static_cast<uint32_t>(components)))
    __real_glVertexPointer(components, type, stride, data);
}
void __wrap_glColorPointer(GLint components, GLenum type, GLsizei stride, const void* data)
{
    setClientArray(1, components, type, stride, data);
    STATE(put(COLORPOINTER, static_cast<uint32_t>(components)))
    __real_glColorPointer(components, type, stride, data);
}
void __wrap_glTexCoordPointer(GLint components, GLenum type, GLsizei stride, const void* data)
{
    setClientArray(2, components, type, stride, data);
    STATE(put(TEXCOORDPOINTER, static_cast<uint32_t>(components)))
    __real_glTexCoordPointer(components, type, stride, data);
}
void __wrap_glDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    INTERCEPT(put(DRAWARRAYS, putArrays(mode, first, count)))
    __real_glDrawArrays(mode, first, count);
}

// Set-up calls: passed through in every mode, and counted if a recorded frame makes one.
void __wrap_glClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a)
{
    SETUP
    __real_glClearColor(r, g, b, a);
}
void __wrap_glGenTextures(GLsizei n, GLuint* names)
{
    SETUP
    __real_glGenTextures(n, names);
}
void __wrap_glPixelStorei(GLenum name, GLint value)
{
    SETUP
    __real_glPixelStorei(name, value);
}
void __wrap_glTexImage2D(GLenum which, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                         GLint border, GLenum format, GLenum type, const void* pixels)
{
    SETUP
    __real_glTexImage2D(which, level, internalFormat, width, height, border, format, type, pixels);
}
void __wrap_glTexParameteri(GLenum which, GLenum name, GLint value)
{
    SETUP
    __real_glTexParameteri(which, name, value);
}
void __wrap_glViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    SETUP
    __real_glViewport(x, y, width, height);
}
void __wrap_glGetTexImage(GLenum which, GLint level, GLenum format, GLenum type, void* pixels)
{
    SETUP
    __real_glGetTexImage(which, level, format, type, pixels);
}
void __wrap_glPushClientAttrib(GLbitfield mask)
{
    SETUP
    __real_glPushClientAttrib(mask);
}
void __wrap_glPopClientAttrib()
{
    SETUP
    __real_glPopClientAttrib();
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

} // namespace glrec
