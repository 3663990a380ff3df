#pragma once
// Tidying the heap after a great many small blocks were freed at once, and
// the pages large buffers are given.
#include <cstddef>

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

// Asks the system to back the aSize bytes at aData with large pages where
// it can, for a buffer of megabytes about to be written through (a whole
// book written to memory). Each new page costs the system a fault when it
// is first written, and a book of thousands of pages writes thousands of
// them; large pages take a fault for every 2 MB instead. Buffers under
// kLargeRoom, and systems without large pages, are left as they are. Only
// a hint: nothing in the buffer changes.
inline constexpr std::size_t kLargeRoom = std::size_t(4) << 20;
void PreferLargePages(void *aData, std::size_t aSize);

} // namespace lumora
