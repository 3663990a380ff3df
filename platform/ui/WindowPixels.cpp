#include "platform/ui/WindowPixels.h"

#include <QBackingStore>
#include <QEvent>
#include <QImage>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <system_error>
#include <utility>
#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace lumora {

namespace {

// The memory mapped in pieces, so that a stop waits for one piece at most.
constexpr std::uintptr_t kMapStep = 256 * 1024;

std::uintptr_t PageSize() {
#ifdef __linux__
  return std::uintptr_t(sysconf(_SC_PAGESIZE));
#else
  return 4096;
#endif
}

// Asks the system to map the whole pages of [aFrom, aTo) for writing.
void MapPages(std::uintptr_t aFrom, std::uintptr_t aTo) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  // An older system refuses the advice: the first writes fault as before.
  (void)madvise(reinterpret_cast<void *>(aFrom), aTo - aFrom, MADV_POPULATE_WRITE);
#else
  (void)aFrom;
  (void)aTo;
#endif
}

} // namespace

void ReadyPixels(uchar *aPixels, size_t aBytes, const std::atomic<bool> &aStop) {
  const std::uintptr_t page = PageSize();
  const auto pixels = reinterpret_cast<std::uintptr_t>(aPixels);
  const std::uintptr_t end = pixels + aBytes;
  const std::uintptr_t from = pixels & ~(page - 1);
  for (std::uintptr_t at = from; at < end; at += kMapStep) {
    if (aStop.load(std::memory_order_relaxed)) return;
    MapPages(at, std::min(end, at + kMapStep));
  }
  for (std::uintptr_t at = from; at < end; at += page) {
    if (aStop.load(std::memory_order_relaxed)) return;
    // The first whole word of the pixels on this page, added nothing to in
    // one step: whatever another thread writes there stays.
    const std::uintptr_t word = (std::max(at, pixels) + 3) & ~std::uintptr_t(3);
    if (word + sizeof(uint32_t) > end) return;
    __atomic_fetch_add(reinterpret_cast<uint32_t *>(word), 0u, __ATOMIC_RELAXED);
  }
}

TWindowPixels::~TWindowPixels() {
  Stop();
}

void TWindowPixels::Ready(QWidget &aWindow, std::function<void()> aFirstPaint) {
  Stop();
  QBackingStore *store = aWindow.isWindow() ? aWindow.backingStore() : nullptr;
  if (!store || aWindow.size().isEmpty()) return;
  // The size the first paint asks for: the same size is not made again.
  if (store->size() != aWindow.size()) store->resize(aWindow.size());
  auto *image = dynamic_cast<QImage *>(store->paintDevice());
  if (!image || image->isNull()) return;
  uchar *const pixels = image->bits();
  const auto bytes = size_t(image->sizeInBytes());
  FStop = false;
  if (QThread::idealThreadCount() >= 2) {
    try {
      FThread = std::thread(ReadyPixels, pixels, bytes, std::cref(FStop));
    } catch (const std::system_error &) {
      // No thread to be had: mapped at once below.
    }
  }
  if (!FThread.joinable()) {
    const auto from = reinterpret_cast<std::uintptr_t>(pixels) & ~(PageSize() - 1);
    MapPages(from, reinterpret_cast<std::uintptr_t>(pixels) + bytes);
    return;
  }
  FFirstPaint = std::move(aFirstPaint);
  FWindow = &aWindow;
  FHandle = aWindow.windowHandle();
  aWindow.installEventFilter(this);
  if (FHandle) FHandle->installEventFilter(this);
}

void TWindowPixels::Stop() {
  FStop = true;
  Finish();
}

void TWindowPixels::Finish() {
  FFirstPaint = nullptr;
  if (FThread.joinable()) FThread.join();
  if (FWindow) FWindow->removeEventFilter(this);
  if (FHandle) FHandle->removeEventFilter(this);
  FWindow = nullptr;
  FHandle = nullptr;
}

bool TWindowPixels::eventFilter(QObject *aWatched, QEvent *aEvent) {
  // What paints into the store, or may make it anew or free it. A resize
  // alone does neither: the store takes the new size at the next paint.
  switch (aEvent->type()) {
  case QEvent::UpdateRequest:
    // Before the window is first exposed an update paints nothing.
    if (FHandle && !FHandle->isExposed()) break;
    [[fallthrough]];
  case QEvent::Expose:
  case QEvent::Paint:
    // The paint would write the pages the thread has still to reach, each
    // at a higher cost than the thread's: it waits for the thread instead,
    // once the work of the paint that can go on beside it is done.
    if (const std::function<void()> work = std::exchange(FFirstPaint, nullptr)) work();
    Finish();
    break;
  case QEvent::Hide:
  case QEvent::Close:
  case QEvent::PlatformSurface:
  case QEvent::WinIdChange:
    Stop();
    break;
  default:
    break;
  }
  return QObject::eventFilter(aWatched, aEvent);
}

} // namespace lumora
