// The first-frame report: the monotonic clock, which the launcher read just
// before the launch, the resident set from /proc, and the heap in use.
#include "firstFrame.h"

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A "Name:   value kB" line of /proc/self/status, in kB; 0 when missing.
long statusField(const char* name)
{
    FILE* file = std::fopen("/proc/self/status", "r");
    if (file == nullptr)
        return 0;
    char line[256];
    long value = 0;
    size_t length = std::strlen(name);
    while (std::fgets(line, sizeof line, file) != nullptr) {
        if (std::strncmp(line, name, length) == 0 && line[length] == ':') {
            value = std::strtol(line + length + 1, nullptr, 10);
            break;
        }
    }
    std::fclose(file);
    return value;
}

// Copies the process's memory map with each mapping's resident size into the
// file QUONZEL_SMAPS names, when it names one: where the memory of the first
// frame is.
void copyMemoryMap()
{
    const char* path = std::getenv("QUONZEL_SMAPS");
    if (path == nullptr)
        return;
    FILE* in = std::fopen("/proc/self/smaps", "r");
    FILE* out = std::fopen(path, "w");
    char buffer[65536];
    size_t got = 0;
    while (in != nullptr && out != nullptr && (got = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        std::fwrite(buffer, 1, got, out);
    if (in != nullptr)
        std::fclose(in);
    if (out != nullptr)
        std::fclose(out);
}

} // namespace

void reportFirstFrame()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    copyMemoryMap();
    // Only the launcher's pipe: run on its own, a probe may well have its
    // display connection on descriptor 3.
    struct stat status;
    if (fstat(3, &status) != 0 || !S_ISFIFO(status.st_mode))
        return;
    long long ns = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
    // The heap holds what the driver keeps for the program (textures,
    // compiled shaders), the sound device's voices and the game's own data.
    const struct mallinfo2 heap = mallinfo2();
    dprintf(3, "first-frame %lld rss %ld peak %ld heap %zu\n", ns, statusField("VmRSS"), statusField("VmHWM"),
            (heap.uordblks + heap.hblkhd) / 1024);
}
