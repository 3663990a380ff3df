#pragma once
// Work over many rows (a picture reduced or turned) shared out in bands
// between the thread that needs it and one helper thread beside it.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

#include "platform/system/AheadWork.h"

namespace lumora {

// The pool thread that takes bands beside the thread making a picture
// (InBands). Pictures are made many in a row (the stamps of a page at a
// new zoom), so once started it stays a moment after each piece of work
// for the next, letting other threads run meanwhile: handing work over
// then costs neither a wake-up call nor the time a sleeping thread takes
// to start. It waits for no other thread; the thread that handed work
// over waits only for the band it is making, and takes the work back if
// it has not begun.
class TBandHelper {
public:
  // Work handed over: Run(Context) once.
  struct TJob {
    void (*Run)(void *) = nullptr;
    void *Context = nullptr;
    std::atomic<bool> Done{false};
  };

  // The helper, or none when the program may use a single processor.
  static TBandHelper *Get();

  // Hands aJob over; false when other work waits for the helper already.
  bool Offer(TJob &aJob);
  // Returns once aJob (offered) will not be run or has run.
  void Finish(TJob &aJob);

private:
  void Serve();

  std::atomic<TJob *> FJob{nullptr};
  std::atomic<bool> FAlive{false};
};

// Makes the rows [0, aCount) in bands that together cover them once, on
// the calling thread and, when the work (aPixels, the pixels read)
// outweighs handing it over and the calling thread is not running work
// made ahead (InAheadWork), on the band helper beside it: each takes the
// next band not yet taken, so a helper that starts late takes fewer, and
// the calling thread waits at most for the band the helper is doing. Every
// thread makes one worker (aMakeWorker()) for the bands it takes, in their
// order, and calls it as worker(aFrom, aTo) for each. A worker must write
// nothing that another band reads or writes, and touch nothing of the main
// thread's own (a system colour, a widget). A band the helper could not
// finish (it raised) is made again on the calling thread; what the calling
// thread raises is raised once the helper has let go of the work.
template <class F> void InBands(int aCount, int64_t aPixels, const F &aMakeWorker) {
  // Some 30 microseconds of work.
  constexpr int64_t kMinPixels = 24'000;
  constexpr int kMinBandRows = 12;
  constexpr int kMaxBands = 8;
  const int bands = std::min(kMaxBands, aCount / kMinBandRows);
  // Work made ahead on the pool keeps to its thread: the pool's other
  // threads are busy with work of their own.
  TBandHelper *const helper = InAheadWork() ? nullptr : TBandHelper::Get();
  if (aPixels < kMinPixels || bands < 2 || !helper) {
    aMakeWorker()(0, aCount);
    return;
  }
  const auto from = [&](int aBand) { return int(int64_t(aCount) * aBand / bands); };
  std::atomic<int> next{0};
  std::array<std::atomic<bool>, kMaxBands> done{};
  const auto takeBands = [&] {
    std::optional<decltype(aMakeWorker())> worker;
    for (int band = next++; band < bands; band = next++) {
      if (!worker) worker.emplace(aMakeWorker());
      (*worker)(from(band), from(band + 1));
      done[size_t(band)] = true;
    }
  };
  using TTake = decltype(takeBands);
  TBandHelper::TJob job;
  job.Run = [](void *aTake) { (*static_cast<const TTake *>(aTake))(); };
  job.Context = const_cast<void *>(static_cast<const void *>(&takeBands));
  const bool offered = helper->Offer(job);
  try {
    takeBands();
  } catch (...) {
    if (offered) helper->Finish(job); // it uses what this frame holds
    throw;
  }
  if (offered) helper->Finish(job);
  for (int band = 0; band < bands; ++band)
    if (!done[size_t(band)]) aMakeWorker()(from(band), from(band + 1));
}

} // namespace lumora
