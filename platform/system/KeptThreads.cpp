#include "platform/system/KeptThreads.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace lumora {

namespace {

constexpr size_t kMostKept = 6;

struct TThread {
  std::function<void()> Work; // set while it is busy
  std::condition_variable Wake;
  pthread_t Handle{};
  // Kept off the handing thread's processor while it works; All is where
  // it may run afterwards.
  bool Moved = false;
  cpu_set_t All{};
};

struct TKept {
  std::mutex Lock;
  std::vector<TThread *> Threads;
};

TKept &Kept() {
  static TKept *const kept = new TKept; // for the program's life, as its threads
  return *kept;
}

// Keeps aThread off the processor this thread is on; answers whether it
// did, with the processors this thread may run on in aAll.
bool MoveAway(pthread_t aThread, cpu_set_t &aAll) {
  if (::sched_getaffinity(0, sizeof aAll, &aAll) != 0) return false;
  const int here = ::sched_getcpu();
  if (here < 0 || here >= CPU_SETSIZE || !CPU_ISSET(here, &aAll) || CPU_COUNT(&aAll) < 2)
    return false;
  cpu_set_t others = aAll;
  CPU_CLR(here, &others);
  return ::pthread_setaffinity_np(aThread, sizeof others, &others) == 0;
}

void Serve(TThread &aThread) {
  TKept &kept = Kept();
  std::unique_lock<std::mutex> hold(kept.Lock);
  for (;;) {
    aThread.Wake.wait(hold, [&] { return bool(aThread.Work); });
    const bool moved = std::exchange(aThread.Moved, false);
    const cpu_set_t all = aThread.All;
    hold.unlock();
    aThread.Work();
    if (moved) ::pthread_setaffinity_np(pthread_self(), sizeof all, &all);
    hold.lock();
    aThread.Work = nullptr;
  }
}

} // namespace

bool RunOnKeptThread(std::function<void()> &aWork) {
  TKept &kept = Kept();
  TThread *free = nullptr;
  {
    const std::lock_guard<std::mutex> hold(kept.Lock);
    for (TThread *thread : kept.Threads)
      if (!thread->Work) {
        free = thread;
        break;
      }
    if (!free) {
      if (kept.Threads.size() >= kMostKept) return false;
      auto made = std::make_unique<TThread>();
      try {
        std::thread thread([thread = made.get()] { Serve(*thread); });
        made->Handle = thread.native_handle();
        thread.detach();
      } catch (const std::system_error &) {
        return false;
      }
      free = made.release();
      kept.Threads.push_back(free);
    }
    free->Work = std::move(aWork);
    free->Moved = MoveAway(free->Handle, free->All);
  }
  free->Wake.notify_one();
  return true;
}

} // namespace lumora
