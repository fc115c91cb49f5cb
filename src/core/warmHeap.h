// Start-up's memory made resident ahead: a block of the heap whose pages a
// helper thread touches while the window opens, then freed for the fixed
// textures that follow to reuse, so that they take pages already there
// instead of faulting fresh ones in on the main thread. What they leave, and
// what the pictures' workers freed, goes back to the system.
//
// Also the pages a library only cleared: a block it takes and clears up
// front but fills only as it is used holds pages that need not be resident.
#pragma once

#include <cstddef>
#include <functional>

/// Reserves a block of about bytes of the heap and starts touching its pages on a helper thread.
void warmHeap(size_t bytes);
/// Waits for the helper of the oldest block and frees it: it stays resident for the allocations that follow.
void releaseWarmHeap();
/// Hands the pages the released blocks left free back to the system; the loading's settings stay.
void trimWarmHeap();
/// Hands every free page back to the system and ends the settings the warm blocks needed; nothing once done.
void endWarmHeap();
/// Runs the call; when it took exactly one large block of the heap, gives
/// back to the system the block's pages that hold only zeros (they read as
/// zeros again when next touched). Until it returns nothing but the calling
/// thread may write that block. Returns the bytes given back.
size_t callGivingBackClearedPages(const std::function<void()>& call);
