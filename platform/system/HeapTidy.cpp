#include "platform/system/HeapTidy.h"

#include <cstdint>
#include <cstdlib>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#ifdef __linux__
#include <sys/mman.h>
#endif

namespace lumora {

void MergeFreedBlocks() {
#ifdef __GLIBC__
  // A request above the small sizes (1 KB on 64-bit) makes glibc merge the
  // quick-reuse blocks first; the block itself is given back at once. Kept
  // in a volatile so that the compiler does not leave the pair out.
  constexpr size_t kLargeRequest = 4096;
  void *volatile block = std::malloc(kLargeRequest);
  std::free(block);
#endif
}

void MergeFreedBlocksAsFreed() {
#ifdef __GLIBC__
  // No size is kept apart ("fast" blocks): blocks already kept so are
  // merged first.
  mallopt(M_MXFAST, 0);
#endif
}

void PreferLargePages(void *aData, std::size_t aSize) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (!aData || aSize < kLargeRoom) return;
  // Only the whole large pages inside the buffer: the advice applies to
  // page-aligned ranges, and the buffer's first and last bytes may share
  // their pages with other blocks.
  constexpr std::uintptr_t kLargePage = std::uintptr_t(2) << 20;
  const auto from = reinterpret_cast<std::uintptr_t>(aData);
  const std::uintptr_t start = (from + kLargePage - 1) & ~(kLargePage - 1);
  const std::uintptr_t end = (from + aSize) & ~(kLargePage - 1);
  if (end <= start) return;
  // A system without large pages refuses; the buffer works the same.
  (void)madvise(reinterpret_cast<void *>(start), end - start, MADV_HUGEPAGE);
#else
  (void)aData;
  (void)aSize;
#endif
}

} // namespace lumora
