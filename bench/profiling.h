// Callgrind's client requests, so that a profile counts only the measured
// parts: `valgrind --tool=callgrind --collect-atstart=no build/bench/quonzelBench`.
// Without valgrind's headers they do nothing.
#pragma once

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#define RUNNING_ON_VALGRIND 0
#endif
