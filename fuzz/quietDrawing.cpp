// The drawing calls of the frames a loader target plays, dropped before they
// reach the driver. The software renderer's work on each vertex (even with
// rasterising off) is most of what a played frame costs, and none of it is
// what the targets look for: every line of the game's own drawing code still
// runs. Each wrapped entry point is named to the linker with --wrap (see
// CMakeLists.txt).
#include "fuzzSupport.h"

#include <GL/gl.h>

namespace {

bool quiet = false;

} // namespace

namespace fuzzsupport {

void quietDrawing(bool on) { quiet = on; }

} // namespace fuzzsupport

extern "C" {

void __real_glBegin(GLenum mode);
void __real_glEnd();
void __real_glVertex2f(GLfloat x, GLfloat y);
void __real_glVertex3f(GLfloat x, GLfloat y, GLfloat z);
void __real_glVertex4f(GLfloat x, GLfloat y, GLfloat z, GLfloat w);
void __real_glTexCoord2f(GLfloat s, GLfloat t);
void __real_glColor3f(GLfloat r, GLfloat g, GLfloat b);
void __real_glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
void __real_glColor4fv(const GLfloat* v);
void __real_glDrawArrays(GLenum mode, GLint first, GLsizei count);
void __real_glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices);

void __wrap_glBegin(GLenum mode)
{
    if (!quiet)
        __real_glBegin(mode);
}
void __wrap_glEnd()
{
    if (!quiet)
        __real_glEnd();
}
void __wrap_glVertex2f(GLfloat x, GLfloat y)
{
    if (!quiet)
        __real_glVertex2f(x, y);
}
void __wrap_glVertex3f(GLfloat x, GLfloat y, GLfloat z)
{
    if (!quiet)
        __real_glVertex3f(x, y, z);
}
void __wrap_glVertex4f(GLfloat x, GLfloat y, GLfloat z, GLfloat w)
{
    if (!quiet)
        __real_glVertex4f(x, y, z, w);
}
void __wrap_glTexCoord2f(GLfloat s, GLfloat t)
{
    if (!quiet)
        __real_glTexCoord2f(s, t);
}
void __wrap_glColor3f(GLfloat r, GLfloat g, GLfloat b)
{
    if (!quiet)
        __real_glColor3f(r, g, b);
}
void __wrap_glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a)
{
    if (!quiet)
        __real_glColor4f(r, g, b, a);
}
void __wrap_glColor4fv(const GLfloat* v)
{
    if (!quiet)
        __real_glColor4fv(v);
}
void __wrap_glDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    if (!quiet)
        __real_glDrawArrays(mode, first, count);
}
void __wrap_glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    if (!quiet)
        __real_glDrawElements(mode, count, type, indices);
}

} // extern "C"
