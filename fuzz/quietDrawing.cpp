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

// The wrapper of one entry point: the call goes on to the driver unless the
// drawing is quiet.
#define QUONZEL_QUIET_CALL(name, parameters, arguments) \
    void __real_##name parameters;                     \
    void __wrap_##name parameters                      \
    {                                                  \
        if (!quiet)                                    \
            __real_##name arguments;                   \
    }

QUONZEL_QUIET_CALL(glBegin, (GLenum mode), (mode))
QUONZEL_QUIET_CALL(glEnd, (), ())
QUONZEL_QUIET_CALL(glVertex2f, (GLfloat x, GLfloat y), (x, y))
QUONZEL_QUIET_CALL(glVertex3f, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))
QUONZEL_QUIET_CALL(glVertex4f, (GLfloat x, GLfloat y, GLfloat z, GLfloat w), (x, y, z, w))
QUONZEL_QUIET_CALL(glTexCoord2f, (GLfloat s, GLfloat t), (s, t))
QUONZEL_QUIET_CALL(glColor3f, (GLfloat r, GLfloat g, GLfloat b), (r, g, b))
QUONZEL_QUIET_CALL(glColor4f, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a))
QUONZEL_QUIET_CALL(glColor4fv, (const GLfloat* v), (v))
QUONZEL_QUIET_CALL(glDrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count))
QUONZEL_QUIET_CALL(glDrawElements, (GLenum mode, GLsizei count, GLenum type, const void* indices),
                   (mode, count, type, indices))

#undef QUONZEL_QUIET_CALL

} // extern "C"
