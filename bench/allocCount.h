// Counts the program's heap use: every C++ allocation, and the C heap as a
// whole (which also holds what the script and the graphics driver allocate).
#pragma once

#include <cstddef>
#include <cstdint>

namespace alloccount {

// Running totals since the start of the process.
struct Totals {
    uint64_t allocations = 0;
    uint64_t frees = 0;
    uint64_t bytes = 0;
};

/// The C++ allocation totals so far.
Totals totals();
/// Bytes in use on the C heap right now, all arenas and mapped blocks included.
size_t heapInUse();

} // namespace alloccount
