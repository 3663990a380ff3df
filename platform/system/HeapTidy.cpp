#include "platform/system/HeapTidy.h"

#include <cstdlib>
#ifdef __GLIBC__
#include <malloc.h>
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

} // namespace lumora
