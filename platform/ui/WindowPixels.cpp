#include "platform/ui/WindowPixels.h"

#include <QBackingStore>
#include <QImage>
#include <QWidget>
#include <cstdint>
#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace lumora {

void MapWindowPixels(QWidget &aWindow) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  QBackingStore *store = aWindow.isWindow() ? aWindow.backingStore() : nullptr;
  if (!store || aWindow.size().isEmpty()) return;
  // The size the first paint asks for: the same size is not made again.
  if (store->size() != aWindow.size()) store->resize(aWindow.size());
  auto *image = dynamic_cast<QImage *>(store->paintDevice());
  if (!image || image->isNull()) return;
  // The whole pages the pixels lie on; the advice only maps them, so the
  // pixels (and anything sharing their first or last page) stay as they are.
  const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
  const auto from = reinterpret_cast<std::uintptr_t>(image->constBits()) & ~(page - 1);
  const auto to =
      reinterpret_cast<std::uintptr_t>(image->constBits()) + std::uintptr_t(image->sizeInBytes());
  // An older system refuses the advice: the first paint faults as before.
  (void)madvise(reinterpret_cast<void *>(from), to - from, MADV_POPULATE_WRITE);
#else
  (void)aWindow;
#endif
}

} // namespace lumora
