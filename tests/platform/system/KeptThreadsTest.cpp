// Work handed to a kept thread: it runs there, off the processor of the
// thread that handed it over for as long as it runs, and with no thread
// free the work stays with the caller.
#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <sched.h>
#include <vector>

#include "platform/system/KeptThreads.h"

namespace lumora::test {
namespace {

// Work that tells when it has started and waits until it is let go.
struct THeld {
  std::mutex Lock;
  std::condition_variable Changed;
  int Started = 0;
  int Ended = 0;
  bool Go = false;

  std::function<void()> Work(std::function<void()> aOnStart = nullptr) {
    return [this, aOnStart] {
      if (aOnStart) aOnStart();
      std::unique_lock<std::mutex> hold(Lock);
      ++Started;
      Changed.notify_all();
      Changed.wait(hold, [&] { return Go; });
      ++Ended;
      Changed.notify_all();
    };
  }
  void WaitStarted(int aCount) {
    std::unique_lock<std::mutex> hold(Lock);
    Changed.wait(hold, [&] { return Started >= aCount; });
  }
  void LetGoAndWait(int aCount) {
    std::unique_lock<std::mutex> hold(Lock);
    Go = true;
    Changed.notify_all();
    Changed.wait(hold, [&] { return Ended >= aCount; });
  }
};

TEST(KeptThreadsTest, WorkRunsOffTheHandingProcessorAndStaysWithTheCallerWhenNoThreadIsFree) {
  cpu_set_t mine;
  ASSERT_EQ(::sched_getaffinity(0, sizeof mine, &mine), 0);
  THeld held;
  std::vector<cpu_set_t> masks;
  std::vector<int> handedOn;
  std::mutex masksLock;
  int running = 0;
  for (;;) {
    const int here = ::sched_getcpu();
    std::function<void()> work = held.Work([&] {
      cpu_set_t during;
      ::sched_getaffinity(0, sizeof during, &during);
      const std::lock_guard<std::mutex> hold(masksLock);
      masks.push_back(during);
    });
    if (!RunOnKeptThread(work)) {
      EXPECT_TRUE(bool(work)) << "work that found no thread is left to the caller";
      break;
    }
    EXPECT_FALSE(bool(work));
    handedOn.push_back(here == ::sched_getcpu() ? here : -1);
    ++running;
    held.WaitStarted(running);
    ASSERT_LE(running, 64) << "the kept threads have a limit";
  }
  EXPECT_GE(running, 2);
  held.LetGoAndWait(running);
  // Where this thread did not move while handing the work over, the work
  // ran elsewhere (given somewhere else to run).
  if (CPU_COUNT(&mine) >= 2)
    for (size_t i = 0; i < handedOn.size(); ++i)
      if (handedOn[i] >= 0) EXPECT_FALSE(CPU_ISSET(handedOn[i], &masks[i])) << i;
}

} // namespace
} // namespace lumora::test
