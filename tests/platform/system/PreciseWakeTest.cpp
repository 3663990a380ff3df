// The precise wake-up and the tick clock's moments: a wake-up never comes
// before its moment, a stopped or replaced one never comes at all (even
// when the system's timer had already expired), and the handler may set it
// again or free it. Each test waits for a state, bounded by a deadline.
#include <QCoreApplication>
#include <QEventLoop>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

#include "platform/system/PreciseWake.h"
#include "platform/system/TickClock.h"

namespace lumora::test {
namespace {

using namespace std::chrono_literals;
using TSteady = std::chrono::steady_clock;

// Runs the event loop until aDone holds or 5 s have passed.
template <class F> bool RunUntil(F &&aDone) {
  const auto limit = TSteady::now() + 5s;
  while (!aDone() && TSteady::now() < limit)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  return aDone();
}

TEST(PreciseWakeTest, WakesOnceAndNeverBeforeItsMoment) {
  int wakes = 0;
  TSteady::time_point wokeAt;
  TPreciseWake wake([&] {
    ++wakes;
    wokeAt = TSteady::now();
  });
  EXPECT_FALSE(wake.IsActive());
  const auto moment = TSteady::now() + 15ms;
  wake.StartAt(moment);
  EXPECT_TRUE(wake.IsActive());
  ASSERT_TRUE(RunUntil([&] { return wakes > 0; }));
  EXPECT_GE(wokeAt, moment);
  EXPECT_FALSE(wake.IsActive());
  // Nothing more comes: a second wake-up, set later, arrives alone.
  wake.StartIn(5ms);
  ASSERT_TRUE(RunUntil([&] { return wakes > 1; }));
  EXPECT_EQ(wakes, 2);
}

TEST(PreciseWakeTest, AStoppedOrReplacedWakeUpNeverComes) {
  struct Case {
    const char *name;
    bool expiredFirst; // the system's timer has expired before the change
    bool replace;      // set again rather than stopped
  };
  const Case cases[] = {
      {"stopped before it expired", false, false},
      {"stopped after it expired, before the loop saw it", true, false},
      {"set later before it expired", false, true},
      {"set later after it expired, before the loop saw it", true, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    int wakes = 0;
    TSteady::time_point wokeAt;
    TPreciseWake wake([&] {
      ++wakes;
      wokeAt = TSteady::now();
    });
    wake.StartIn(c.expiredFirst ? 0ms : 2ms);
    // No event loop runs here: the expiry waits, unread.
    if (c.expiredFirst) std::this_thread::sleep_for(3ms);
    const auto later = TSteady::now() + 20ms;
    if (c.replace)
      wake.StartAt(later);
    else
      wake.Stop();
    int marks = 0;
    TPreciseWake mark([&] { ++marks; });
    mark.StartAt(later + 10ms);
    ASSERT_TRUE(RunUntil([&] { return marks > 0; }));
    EXPECT_EQ(wakes, c.replace ? 1 : 0);
    if (c.replace) EXPECT_GE(wokeAt, later);
  }
}

TEST(PreciseWakeTest, TheHandlerMaySetItAgainOrFreeIt) {
  int wakes = 0;
  std::unique_ptr<TPreciseWake> wake;
  wake = std::make_unique<TPreciseWake>([&] {
    if (++wakes < 3)
      wake->StartIn(1ms);
    else
      wake.reset();
  });
  wake->StartIn(1ms);
  ASSERT_TRUE(RunUntil([&] { return !wake; }));
  EXPECT_EQ(wakes, 3);
  // The loop goes on past the freed wake-up's notifier.
  int marks = 0;
  TPreciseWake mark([&] { ++marks; });
  mark.StartIn(2ms);
  ASSERT_TRUE(RunUntil([&] { return marks > 0; }));
}

TEST(TickClockTest, TheSteadyClockSaysWhenItWillReadACount) {
  TSteadyTickClock clock;
  const uint32_t now = clock.Now();
  for (const uint32_t reading : {now + 5, now + 1000, now - 3, now}) {
    SCOPED_TRACE(reading - now);
    const auto moment = clock.MomentOf(reading);
    ASSERT_TRUE(moment.has_value());
    const auto ms = [](TSteady::time_point aWhen) {
      return uint32_t(
          std::chrono::duration_cast<std::chrono::milliseconds>(aWhen.time_since_epoch()).count());
    };
    // The clock reads the count from that moment on, and not just before.
    EXPECT_EQ(ms(*moment), reading);
    EXPECT_EQ(ms(*moment - 1ns), reading - 1);
  }
}

} // namespace
} // namespace lumora::test
