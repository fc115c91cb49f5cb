// What the start-up probes report once their first frame is on screen: the
// time since their launcher started them, their resident memory and the
// heap they use, on the descriptor the launcher gave them.
#pragma once

/// Writes "first-frame NS rss KB peak KB heap KB" to descriptor 3 when it is the launcher's pipe
/// (and the memory map to the file QUONZEL_SMAPS names, if set).
void reportFirstFrame();
