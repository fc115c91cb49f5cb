// Start-up's memory made resident ahead: a block of the heap whose pages a
// helper thread touches while the window opens, then freed for the loading
// that follows to reuse, so that the textures, the shader builds, the sound
// device and the first frame take pages already there instead of faulting
// fresh ones in on the main thread. What the pictures' workers freed goes
// back to the system with the rest at the end.
#pragma once

#include <cstddef>

/// Reserves a block of about bytes of the heap and starts touching its pages on a helper thread.
void warmHeap(size_t bytes);
/// Waits for the helper of the oldest block and frees it: it stays resident for the allocations that follow.
void releaseWarmHeap();
/// Hands every free page back to the system and ends the settings the warm blocks needed; nothing once done.
void endWarmHeap();
