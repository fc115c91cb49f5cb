// The frame's presentation: an offscreen framebuffer of the frame's size,
// copied scaled into the window at every buffer swap. The windowing library
// has one window per process, and so has this module one presentation.
#include "present.h"

#include "basics.h"

#include <GL/glew.h>
#include <SDL.h>

#include <cstdint>
#include <iostream>

namespace {

struct Presentation {
    FrameRect rect;
    GLuint framebuffer = 0;
    GLuint colour = 0;
    // The framebuffer the window is drawn through: 0 unless the windowing
    // library scales with one of its own.
    GLint windowFramebuffer = 0;
    bool scaled = false;
};

Presentation presentation;

bool framebuffersAvailable() { return GLEW_VERSION_3_0 || GLEW_ARB_framebuffer_object; }

} // namespace

FrameRect fitFrame(int windowWidth, int windowHeight, int frameWidth, int frameHeight)
{
    FrameRect rect;
    if (windowWidth <= 0 || windowHeight <= 0 || frameWidth <= 0 || frameHeight <= 0)
        return rect;
    int64_t ww = windowWidth, wh = windowHeight, fw = frameWidth, fh = frameHeight;
    if (ww * fh > wh * fw) {
        // Wider than the frame: the full height, bars at the sides.
        rect.height = windowHeight;
        rect.width = static_cast<int>((wh * fw + fh / 2) / fh);
        rect.x = (windowWidth - rect.width) / 2;
    } else {
        // Taller (or the same shape): the full width, bars above and below.
        rect.width = windowWidth;
        rect.height = static_cast<int>((ww * fh + fw / 2) / fw);
        rect.y = (windowHeight - rect.height) / 2;
    }
    return rect;
}

bool startPresentation(int windowWidth, int windowHeight)
{
    stopPresentation();
    presentation.rect = fitFrame(windowWidth, windowHeight, w, h);
    if (windowWidth == w && windowHeight == h)
        return true;
    // Unscaled, the frame's bottom-left corner sits at the window's.
    FrameRect unscaled;
    unscaled.width = w;
    unscaled.height = h;
    if (!framebuffersAvailable()) {
        std::cout << "Error, no framebuffer objects: the frame is drawn unscaled" << std::endl;
        presentation.rect = unscaled;
        return false;
    }
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &presentation.windowFramebuffer);
    // The frame keeps an alpha channel only if the window has one, so that
    // blending gives the same pixels as drawing into the window.
    GLint alphaBits = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    glGenRenderbuffers(1, &presentation.colour);
    glBindRenderbuffer(GL_RENDERBUFFER, presentation.colour);
    glRenderbufferStorage(GL_RENDERBUFFER, alphaBits > 0 ? GL_RGBA8 : GL_RGB8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &presentation.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, presentation.framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, presentation.colour);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        std::cout << "Error, the offscreen frame is incomplete: the frame is drawn unscaled" << std::endl;
        stopPresentation();
        presentation.rect = unscaled;
        return false;
    }
    presentation.scaled = true;
    glViewport(0, 0, w, h);
    return true;
}

bool presentationScaled() { return presentation.scaled; }

void presentFrame()
{
    if (!presentation.scaled) {
        SDL_GL_SwapBuffers();
        return;
    }
    const FrameRect& to = presentation.rect;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, presentation.framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(presentation.windowFramebuffer));
    // The bars: the window's back buffer holds nothing defined after a swap.
    glClear(GL_COLOR_BUFFER_BIT);
    glBlitFramebuffer(0, 0, w, h, to.x, to.y, to.x + to.width, to.y + to.height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    SDL_GL_SwapBuffers();
    glBindFramebuffer(GL_FRAMEBUFFER, presentation.framebuffer);
}

void stopPresentation()
{
    if (presentation.framebuffer != 0) {
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(presentation.windowFramebuffer));
        glDeleteFramebuffers(1, &presentation.framebuffer);
    }
    if (presentation.colour != 0)
        glDeleteRenderbuffers(1, &presentation.colour);
    presentation = Presentation();
}
