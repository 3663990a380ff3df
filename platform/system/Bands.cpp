#include "platform/system/Bands.h"

#include <QThread>
#include <QThreadPool>
#include <chrono>
#include <thread>

namespace lumora {

namespace {

// How long the helper stays without work.
constexpr auto kLinger = std::chrono::milliseconds(2);
// How many times a waiting thread spins before it lets others run: some
// tens of microseconds, about a band's time.
constexpr int kSpins = 2'000;

void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

} // namespace

TBandHelper *TBandHelper::Get() {
  // A worker thread lent to whichever thread reduces: no program state.
  static TBandHelper *const helper = QThread::idealThreadCount() >= 2 ? new TBandHelper : nullptr;
  return helper;
}

bool TBandHelper::Offer(TJob &aJob) {
  TJob *none = nullptr;
  if (!FJob.compare_exchange_strong(none, &aJob)) return false;
  if (!FAlive.exchange(true)) QThreadPool::globalInstance()->start([this] { Serve(); });
  return true;
}

void TBandHelper::Finish(TJob &aJob) {
  TJob *offered = &aJob;
  if (FJob.compare_exchange_strong(offered, nullptr)) return;
  for (int spins = 0; !aJob.Done.load(std::memory_order_acquire); ++spins)
    if (spins < kSpins)
      Pause();
    else
      std::this_thread::yield();
}

void TBandHelper::Serve() {
  auto until = std::chrono::steady_clock::now() + kLinger;
  for (;;) {
    if (TJob *job = FJob.load(); job && FJob.compare_exchange_strong(job, nullptr)) {
      try {
        job->Run(job->Context);
      } catch (...) {
        // The bands not done are made by the thread that handed them over.
      }
      job->Done.store(true, std::memory_order_release);
      until = std::chrono::steady_clock::now() + kLinger;
      continue;
    }
    // On a busy machine the processor goes to whatever else waits for
    // it, the thread that hands work over among them.
    std::this_thread::yield();
    if (std::chrono::steady_clock::now() < until) continue;
    // Leaving: work offered meanwhile is served here unless a new helper
    // was started for it.
    FAlive = false;
    if (FJob.load() == nullptr || FAlive.exchange(true)) return;
    until = std::chrono::steady_clock::now() + kLinger;
  }
}

} // namespace lumora
