// The frame's clear and its near background layer in one pass. The blending
// of a picture over the window works on 8-bit levels, each product of a
// colour and a factor divided by 255 in its own integer way before the two
// terms are added. The shader repeats that arithmetic for the near layer over
// the clear colour, so the pixels it writes are those the clear and the
// blended layer would leave, and they need neither the clear nor the reading
// of the window that blending does.
#include "layerPass.h"

#include "basics.h"
#include "drawBatch.h"

#include <GL/glew.h>

#include <cmath>
#include <iostream>

namespace {

// What the frame holds before its background: anything, the clear colour
// alone, or a clear that waits for the background.
enum class Cleared { NO, DONE, OWED };
Cleared cleared = Cleared::NO;
bool lastOverClear = false;

const char* const VERTEXSOURCE = R"(#version 120
void main()
{
    gl_Position = ftransform();
    gl_TexCoord[0] = gl_TextureMatrix[0] * gl_MultiTexCoord0;
}
)";

// Levels are 0..255 held in floats, and every step below is exact in them.
// The pictures are sampled in levels. The blending multiplies a level by a
// factor level and divides by 255 as (t + t / 256 + 128) / 256 in integers, t
// the product: the rounded quotient but for a few products, where it is one
// less. The shader divides the same way.
const char* const FRAGMENTSOURCE = R"(#version 120
uniform sampler2D picture;
uniform vec4 cleared;
uniform float keepsDestination;

vec4 times(vec4 level, float factor)
{
    vec4 t = level * factor;
    return floor((t + floor(t * (1.0 / 256.0)) + 128.0) * (1.0 / 256.0));
}

void main()
{
    vec4 texel = floor(texture2DProj(picture, gl_TexCoord[0]) * 255.0 + 0.5);
    // The texel by its alpha plus the clear colour, whole or by one minus
    // the texel's alpha, saturated.
    vec4 kept = mix(times(cleared, 255.0 - texel.a), cleared, keepsDestination);
    gl_FragColor = min(times(texel, texel.a) + kept, 255.0) * (1.0 / 255.0);
}
)";

struct Program {
    bool tried = false;
    GLuint id = 0;
    GLint cleared = -1;
    GLint keepsDestination = -1;
};

Program program;

GLuint compiled(GLenum kind, const char* source)
{
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE)
        return shader;
    glDeleteShader(shader);
    return 0;
}

// The pass's program, built at its first use; 0 when the driver cannot build it.
const Program& overClearProgram()
{
    if (program.tried)
        return program;
    program.tried = true;
    if (!GLEW_VERSION_2_0)
        return program;
    GLuint vertex = compiled(GL_VERTEX_SHADER, VERTEXSOURCE);
    GLuint fragment = compiled(GL_FRAGMENT_SHADER, FRAGMENTSOURCE);
    GLuint id = glCreateProgram();
    if (vertex != 0 && fragment != 0) {
        glAttachShader(id, vertex);
        glAttachShader(id, fragment);
        glLinkProgram(id);
    }
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(id, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        glDeleteProgram(id);
        std::cout << "Error building the background program: the frame is cleared" << std::endl;
        return program;
    }
    glUseProgram(id);
    glUniform1i(glGetUniformLocation(id, "picture"), 0);
    glUseProgram(0);
    program.id = id;
    program.cleared = glGetUniformLocation(id, "cleared");
    program.keepsDestination = glGetUniformLocation(id, "keepsDestination");
    return program;
}

// The projection times the model-view, column by column as OpenGL keeps it.
struct Transform {
    double m[16];
    double at(int row, int column) const { return m[column * 4 + row]; }
};

Transform currentTransform()
{
    double p[16], v[16];
    glGetDoublev(GL_PROJECTION_MATRIX, p);
    glGetDoublev(GL_MODELVIEW_MATRIX, v);
    Transform t;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += p[k * 4 + r] * v[c * 4 + k];
            t.m[c * 4 + r] = sum;
        }
    return t;
}

// Where the point that shows at ndc (normalised device x, y) lies in the plane
// z = depth: false when the plane does not show there, in front of the eye and
// inside the depth range.
bool inPlane(const Transform& t, double depth, double nx, double ny, double& x, double& y)
{
    double c[4];
    for (int r = 0; r < 4; ++r)
        c[r] = t.at(r, 2) * depth + t.at(r, 3);
    double a = t.at(0, 0) - nx * t.at(3, 0), b = t.at(0, 1) - nx * t.at(3, 1), e = nx * c[3] - c[0];
    double d = t.at(1, 0) - ny * t.at(3, 0), f = t.at(1, 1) - ny * t.at(3, 1), g = ny * c[3] - c[1];
    double det = a * f - b * d;
    if (!(std::fabs(det) > 1e-300))
        return false;
    x = (e * f - b * g) / det;
    y = (a * g - e * d) / det;
    double clipW = t.at(3, 0) * x + t.at(3, 1) * y + c[3];
    double clipZ = t.at(2, 0) * x + t.at(2, 1) * y + c[2];
    return std::isfinite(x) && std::isfinite(y) && clipW > 0.0 && std::fabs(clipZ) < clipW * (1.0 - 1e-6);
}

// Whether the layer covers the whole viewport, a pixel's margin around it too,
// in front of the eye and inside the depth range. The region seen is the image
// of the viewport's corners, and a layer is a convex quad, so the corners
// settle it.
bool coversViewport(const Transform& t, const drawbatch::Layer& layer)
{
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (viewport[2] <= 0 || viewport[3] <= 0)
        return false;
    const double mx = 2.0 / viewport[2], my = 2.0 / viewport[3];
    for (double nx : {-1.0 - mx, 1.0 + mx})
        for (double ny : {-1.0 - my, 1.0 + my}) {
            double x, y;
            if (!inPlane(t, layer.depth, nx, ny, x, y))
                return false;
            if (!(std::fabs(x) < layer.halfWidth && std::fabs(y) < layer.halfHeight))
                return false;
        }
    return true;
}

bool hasAlpha(uint32_t texture)
{
    if (texture == 0)
        return false;
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint bits = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_ALPHA_SIZE, &bits);
    return bits > 0;
}

// The state the layers are drawn in by the frame: the fixed pipeline on unit
// 0 with textures replacing the colour, blending by the source's alpha onto
// the destination whole or by one minus that alpha, and nothing else that
// changes or drops fragments. keeps is true for the whole destination.
bool frameState(bool& keeps)
{
    if (!glIsEnabled(GL_BLEND) || !glIsEnabled(GL_TEXTURE_2D))
        return false;
    for (GLenum off : {GL_DEPTH_TEST, GL_ALPHA_TEST, GL_STENCIL_TEST, GL_SCISSOR_TEST, GL_CULL_FACE, GL_FOG,
                       GL_COLOR_LOGIC_OP, GL_POLYGON_SMOOTH, GL_POLYGON_STIPPLE, GL_COLOR_SUM})
        if (glIsEnabled(off))
            return false;
    GLint value[10] = {};
    glGetIntegerv(GL_BLEND_SRC_RGB, &value[0]);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &value[1]);
    glGetIntegerv(GL_BLEND_DST_RGB, &value[2]);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &value[3]);
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &value[4]);
    glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &value[5]);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &value[6]);
    glGetIntegerv(GL_CURRENT_PROGRAM, &value[7]);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &value[8]);
    glGetIntegerv(GL_MATRIX_MODE, &value[9]);
    GLboolean mask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    GLint polygonMode[2] = {};
    glGetIntegerv(GL_POLYGON_MODE, polygonMode);
    keeps = value[2] == GL_ONE;
    return value[0] == GL_SRC_ALPHA && value[1] == GL_SRC_ALPHA && value[2] == value[3] &&
           (value[2] == GL_ONE || value[2] == GL_ONE_MINUS_SRC_ALPHA) && value[4] == GL_FUNC_ADD &&
           value[5] == GL_FUNC_ADD && value[6] == GL_REPLACE && value[7] == 0 && value[8] == GL_TEXTURE0 &&
           value[9] == GL_MODELVIEW && mask[0] && mask[1] && mask[2] && mask[3] && polygonMode[0] == GL_FILL &&
           polygonMode[1] == GL_FILL;
}

} // namespace

namespace drawbatch {

void clearFrame()
{
    if (enabled()) {
        cleared = Cleared::OWED;
    } else {
        glClear(GL_COLOR_BUFFER_BIT);
        cleared = Cleared::DONE;
    }
}

bool clearOwed() { return cleared == Cleared::OWED; }

void clearNow()
{
    if (cleared == Cleared::OWED)
        glClear(GL_COLOR_BUFFER_BIT);
    cleared = Cleared::NO;
}

bool drawLayerOverClear(const Layer& layer)
{
    lastOverClear = false;
    bool keeps = false;
    if (cleared == Cleared::NO || !enabled() || !frameState(keeps))
        return false;
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    const bool picture = hasAlpha(layer.texture);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    if (!picture || !coversViewport(currentTransform(), layer))
        return false;
    // The clear colour in levels; one that lies between two levels is rounded
    // by the driver in its own way, and is left to it.
    GLfloat clearColour[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
    float levels[4];
    for (int i = 0; i < 4; ++i) {
        float level = std::fmin(std::fmax(clearColour[i], 0.0f), 1.0f) * 255.0f;
        levels[i] = std::round(level);
        if (std::fabs(level - levels[i]) > 0.01f)
            return false;
    }
    const Program& over = overClearProgram();
    if (over.id == 0)
        return false;

    glUseProgram(over.id);
    glUniform4fv(over.cleared, 1, levels);
    glUniform1f(over.keepsDestination, keeps ? 1.0f : 0.0f);
    glDisable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, layer.texture);
    // The corners and texture corners of the layer drawn by itself.
    const float sx = layer.halfWidth, sy = layer.halfHeight, r = layer.repeats;
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(-sx, -sy, layer.depth);
    glTexCoord2f(0.0f, r);
    glVertex3f(-sx, sy, layer.depth);
    glTexCoord2f(r, r);
    glVertex3f(sx, sy, layer.depth);
    glTexCoord2f(r, 0.0f);
    glVertex3f(sx, -sy, layer.depth);
    glEnd();
    glEnable(GL_BLEND);
    glUseProgram(0);
    cleared = Cleared::NO;
    lastOverClear = true;
    return true;
}

bool lastLayerOverClear() { return lastOverClear; }

} // namespace drawbatch
