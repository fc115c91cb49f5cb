/* Preloaded into the game in the sanitised end-to-end tests: shared libraries
 * are never unloaded, so the leak checker, which runs after the windowing
 * library has shut the graphics driver down, can still name the driver's own
 * allocations (and the suppressions match them). */
#include <stddef.h>

int dlclose(void* handle)
{
    (void)handle;
    return 0;
}
