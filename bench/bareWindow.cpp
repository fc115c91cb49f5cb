// The reference for start-up and memory: a bare SDL window with an OpenGL
// context of the game's size, cleared and shown once, and nothing else.
#include "firstFrame.h"

#include <GL/gl.h>
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

int main(int, char**)
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bareWindow: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    if (SDL_SetVideoMode(1280, 1024, 32, SDL_OPENGL) == nullptr) {
        std::fprintf(stderr, "bareWindow: %s\n", SDL_GetError());
        return 1;
    }
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapBuffers();
    glFinish();
    reportFirstFrame();
    SDL_Quit();
    return 0;
}
