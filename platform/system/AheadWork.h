#pragma once
// Work started on the program's thread pool ahead of the moment it is
// needed, so that it runs on another processor while the main thread goes
// on. When the result is needed, the work is run on the spot if no pool
// thread has started it yet, or waited for if one has: the thread that
// needs it never waits for work still queued behind other work.
//
// The work must touch nothing but what it was given: no widget, no
// program-wide store, nothing that waits for the main thread (the main
// thread may be the one waiting for it).
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace lumora {

// Whether the calling thread is running work made ahead (TAheadTask): the
// pool's other threads have work of their own then.
bool InAheadWork();

// One piece of work, queued on the program's thread pool when made.
class TAheadTask {
public:
  explicit TAheadTask(std::function<void()> aWork);
  // Work that no thread has started yet never runs; work that runs goes on
  // without anyone waiting for it.
  ~TAheadTask();
  TAheadTask(const TAheadTask &) = delete;
  TAheadTask &operator=(const TAheadTask &) = delete;

  // Returns once the work has run: runs it in the calling thread when no
  // pool thread has started it, else waits for the pool thread.
  void Wait();

private:
  struct TState;
  std::shared_ptr<TState> FState;
};

// A value made ahead (TAheadTask). An exception the work lets through is
// swallowed: Take then answers a value-initialised T.
template <class T> class TAhead {
public:
  explicit TAhead(std::function<T()> aWork)
      : FResult(std::make_shared<std::optional<T>>()),
        FTask([result = FResult, work = std::move(aWork)] { result->emplace(work()); }) {}

  // The value, once; waits as TAheadTask::Wait does.
  T Take() {
    FTask.Wait();
    return *FResult ? std::move(**FResult) : T();
  }
  // The value, left in place; waits as TAheadTask::Wait does. Threads may
  // ask at once (the work runs once) as long as none takes it.
  const T &Get() {
    FTask.Wait();
    static const T none{};
    return *FResult ? **FResult : none;
  }

private:
  std::shared_ptr<std::optional<T>> FResult;
  TAheadTask FTask;
};

} // namespace lumora
