#pragma once
// Tidying the heap after a great many small blocks were freed at once.

namespace lumora {

// Merges the small free blocks the C library's allocator keeps apart for
// quick reuse. glibc merges them only when a larger block is next asked
// for, in one pass over all of them: after tens of thousands of objects are
// freed, that pass takes tens of milliseconds in whatever asks next (making
// a window, say). Called right after such a free, it is done there instead.
// Nothing with other allocators.
void MergeFreedBlocks();

// Has the C library's allocator merge every freed block with its free
// neighbours as it is freed, keeping none apart for quick reuse (the
// per-thread caches of a few blocks a size stay). Freeing tens of
// thousands of objects then costs no separate merging pass, and the pass
// MergeFreedBlocks asks for finds nothing to do. Called once as the
// program starts. Nothing with other allocators.
void MergeFreedBlocksAsFreed();

} // namespace lumora
