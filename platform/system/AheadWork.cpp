/*
 * Shares one piece of work between a pool thread and the thread that needs it: whichever first
 * moves the stage from Queued to Running under the lock runs it, and the other returns or waits.
 * The pool's closure shares the state, which therefore outlives a task freed early.
 */
#include "platform/system/AheadWork.h"

#include <QThreadPool>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace lumora {

namespace {

thread_local bool tInAheadWork = false;

} // namespace

bool InAheadWork() {
  return tInAheadWork;
}

struct TAheadTask::TState {
  enum class TStage { Queued, Running, Done, Dropped };

  std::mutex Lock;
  std::condition_variable Finished;
  TStage Stage = TStage::Queued;
  std::function<void()> Work;

  // Runs the work when it is still queued; answers whether this call ran it.
  bool RunIfQueued() {
    {
      std::lock_guard<std::mutex> guard(Lock);
      if (Stage != TStage::Queued) return false;
      Stage = TStage::Running;
    }
    // The old value is put back afterwards, since Wait may run this inside other ahead work, which
    // must stay marked.
    const bool outer = std::exchange(tInAheadWork, true);
    try {
      Work();
    } catch (...) {
      // The owner finds no result.
    }
    tInAheadWork = outer;
    std::function<void()> done;
    {
      std::lock_guard<std::mutex> guard(Lock);
      // Reached after an exception too, so a waiting thread is released either way.
      Stage = TStage::Done;
      done = std::move(Work);
    }
    Finished.notify_all();
    return true;
  }
};

TAheadTask::TAheadTask(std::function<void()> aWork) : FState(std::make_shared<TState>()) {
  FState->Work = std::move(aWork);
  QThreadPool::globalInstance()->start([state = FState] { state->RunIfQueued(); });
}

TAheadTask::~TAheadTask() {
  // Declared before the guard, so what the work captured is destroyed after the lock is released.
  std::function<void()> dropped;
  std::lock_guard<std::mutex> guard(FState->Lock);
  if (FState->Stage != TState::TStage::Queued) return;
  FState->Stage = TState::TStage::Dropped;
  dropped = std::move(FState->Work);
}

void TAheadTask::Wait() {
  if (FState->RunIfQueued()) return;
  std::unique_lock<std::mutex> lock(FState->Lock);
  FState->Finished.wait(lock, [this] { return FState->Stage != TState::TStage::Running; });
}

} // namespace lumora
