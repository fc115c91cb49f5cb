// The reference of the game's start-up and memory: a bare SDL OpenGL window
// of the game's size that shows one cleared frame, writes its resident memory
// in MB on the file descriptor given as its argument, and ends.
#include <GL/gl.h>
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 1;
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    if (!SDL_SetVideoMode(1280, 1024, 32, SDL_OPENGL))
        return 1;
    glClearColor(0.1f, 0.1f, 0.2f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapBuffers();
    glFinish();

    system(("cp /proc/" + std::to_string(getpid()) + "/smaps /tmp/bd/smaps.bare").c_str());
    double kb = 0.0;
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status))
            if (std::strncmp(line, "VmRSS:", 6) == 0)
                kb = std::atof(line + 6);
        std::fclose(status);
    }
    char answer[64];
    int length = std::snprintf(answer, sizeof answer, "%.1f\n", kb / 1024.0);
    int fd = argc > 1 ? std::atoi(argv[1]) : 1;
    bool written = write(fd, answer, static_cast<size_t>(length)) == length;
    SDL_Quit();
    return written ? 0 : 1;
}
