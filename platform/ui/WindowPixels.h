#pragma once
// The pixels of a new top-level window, readied before its first paint.
#include <QObject>
#include <QPointer>
#include <atomic>
#include <cstddef>
#include <functional>
#include <thread>

class QWidget;
class QWindow;

namespace lumora {

// Readies a top-level window's backing store (the pixels its first paint
// fills) while the window is being shown. A new window's store is fresh
// memory: left to itself, the first paint takes a fault for every 4 KB it
// fills, and on a virtual machine a further one for the first write to
// each of them; for a page-sized window that costs more than drawing it.
//
// Ready() has the system map the store's memory in one call and then
// writes each of its pages once, leaving every pixel as it was, on a thread
// of its own while the main thread goes on making and showing the window.
// The thread is done before anything else can use the store: at the
// window's first expose (or an update once exposed) it is waited for, as
// the paint would write the pages it has still to reach, each at a higher
// cost than its own; when the window is hidden or closed or its native
// window changes, and at the latest when this object goes (so a window
// keeps it as a member, which goes before the window's store), it is
// stopped, and what it has not reached is left to the first paint, as
// without it. Only a hint: what the window shows is the same; a window
// whose size changes before it paints, or a system that cannot do this,
// faults as before. With a single processor the mapping is made at once
// and no thread is started.
//
// Why a thread: on a virtual machine the first write to each page of new
// memory costs the processor some microseconds even once the system has
// mapped it, whichever thread makes it; the main thread meanwhile has the
// window's layout, its native window and the page to make.
//
// Work of the first paint that does not touch the window's pixels (the
// page drawn into a picture of its own) may be given to Ready: it runs at
// the first expose, before the thread is waited for, so that the thread
// finishes while it runs.
class TWindowPixels : public QObject {
public:
  TWindowPixels() = default;
  ~TWindowPixels() override;
  TWindowPixels(const TWindowPixels &) = delete;
  TWindowPixels &operator=(const TWindowPixels &) = delete;

  // For aWindow being shown (its native window made); a widget that is not
  // a window, or an empty one, is left alone. A readying still going is
  // stopped first. aFirstPaint, given, runs at most once: at the first
  // expose (or paint, or update once exposed) while the thread is still
  // going, before it is waited for; never once the window is hidden or
  // closed, or this is readied again or goes.
  void Ready(QWidget &aWindow, std::function<void()> aFirstPaint = nullptr);
  // Returns once no thread touches the window's pixels.
  void Stop();
  // Returns once the thread has readied every page (or was stopped).
  void Finish();
  // Whether a thread may still be readying them.
  bool Readying() const { return FThread.joinable(); }

protected:
  bool eventFilter(QObject *aWatched, QEvent *aEvent) override;

private:
  std::thread FThread;
  std::atomic<bool> FStop{false};
  std::function<void()> FFirstPaint;
  QPointer<QWidget> FWindow;
  QPointer<QWindow> FHandle;
};

// What the thread does: maps the whole pages of the aBytes at aPixels and
// writes the first whole word on each page with the value it holds (an
// atomic add of nothing), stopping between pages once aStop is set.
void ReadyPixels(uchar *aPixels, size_t aBytes, const std::atomic<bool> &aStop);

} // namespace lumora
