// The tick timer, driven on its own clock: the test moves the clock and
// delivers each wake-up by hand, so nothing waits for real time except the
// one bounded run of the real timer.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/TickClock.h"
#include "shell/timer/AmmTimer.h"
#include "tests/support/TickClocks.h"

namespace lumora::test {
namespace {

// A timer that says when it has been freed.
class TProbeTimer : public TAmmTimer {
public:
  TProbeTimer(int32_t aCount, uint32_t aInterval, ITickClock *aClock, bool &aFreed)
      : TAmmTimer(aCount, aInterval, aClock), freed(aFreed) {}
  ~TProbeTimer() override { freed = true; }
  bool &freed;
};

// A timer on a fake clock that logs its handlers: "T" for OnTimer, "C" for
// OnCount. The test ends it with Stop(true) unless it did so itself.
class AmmTimerTest : public ::testing::Test {
protected:
  void Make(int32_t aCount, uint32_t aInterval) {
    timer = new TProbeTimer(aCount, aInterval, &clock, freed);
    timer->SetOnTimer([this](TAmmTimer *) { log += 'T'; });
    timer->SetOnCount([this](TAmmTimer *, bool &pContinue) {
      log += 'C';
      continueIn.push_back(pContinue);
      pContinue = true;
    });
  }
  void WakeAt(uint32_t aTime) {
    clock.now = aTime;
    timer->Wake();
  }
  void TearDown() override {
    if (!freed) timer->Stop(true);
    EXPECT_TRUE(freed);
  }

  TManualClock clock;
  TAmmTimer *timer = nullptr;
  bool freed = false;
  std::string log;
  std::vector<bool> continueIn;
};

TEST_F(AmmTimerTest, StopCountIsLimitedToTwelveHours) {
  struct Case {
    const char *name;
    int32_t count;
    uint32_t interval;
    std::optional<int32_t> setStopCount;
    std::optional<uint32_t> setInterval;
    int32_t expected;
  };
  const Case cases[] = {
      {"stop count 100000 at 1000 ms", 0, 1000, 100000, {}, 43200},
      {"stop count just over 12 hours", 0, 1000, 43201, {}, 43200},
      {"stop count of exactly 12 hours", 0, 1000, 43200, {}, 43200},
      {"interval 1000 lowers 50000", 50000, 10, {}, 1000, 43200},
      {"create keeps 100000", 100000, 1000, {}, {}, 100000},
      {"negative stop count", 0, 1000, -5, {}, -5},
      {"interval on a negative count", -5, 10, {}, 1000000, -5},
      {"interval 0 divides nothing", 0, 0, 100000, {}, 100000},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Make(c.count, c.interval);
    if (c.setStopCount) timer->SetStopCount(*c.setStopCount);
    if (c.setInterval) timer->SetInterval(*c.setInterval);
    EXPECT_EQ(timer->StopCount(), c.expected);
    timer->Stop(true);
    EXPECT_TRUE(freed);
    freed = false;
  }
  freed = true; // nothing left for TearDown
}

TEST_F(AmmTimerTest, HandlersFollowTheElapsedTicks) {
  // Interval 100 ms, started at 0; each wake-up comes at the given time.
  struct Case {
    const char *name;
    int32_t stopCount;
    std::vector<uint32_t> wakes;
    const char *expected;
  };
  const Case cases[] = {
      {"negative: never counts", -1, {100, 200, 300, 400, 500}, "TTTTT"},
      {"0: only OnCount", 0, {100, 200, 300}, "CCC"},
      {"3: counts again from the next wake-up", 3, {100, 200, 300, 400, 500, 600, 700}, "TTCTTTC"},
      {"1", 1, {100, 200, 300, 400}, "CTCT"},
      {"late wake-ups skew nothing", 3, {100, 350, 400, 500}, "TCTT"},
      {"early wake-ups count nothing", 3, {99, 199, 299, 300}, "TTTC"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    continueIn.clear();
    clock.now = 0;
    Make(c.stopCount, 100);
    timer->Start();
    EXPECT_TRUE(timer->Enabled());
    for (uint32_t time : c.wakes)
      WakeAt(time);
    EXPECT_EQ(log, c.expected);
    // The timer drops the handler's answer when the stop count is 0.
    if (c.stopCount == 0) {
      for (bool in : continueIn)
        EXPECT_FALSE(in);
    }
    timer->Stop(true);
    EXPECT_TRUE(freed);
    freed = false;
  }
  freed = true;
}

TEST_F(AmmTimerTest, PauseFreezesTheCountAndDelaysTheCountEvent) {
  // A 5 s pause from 300 to 5300 ms, with the timer woken throughout or
  // not at all (parked): the count stands still either way.
  for (const bool wakeWhilePaused : {true, false}) {
    SCOPED_TRACE(wakeWhilePaused ? "woken while paused" : "not woken while paused");
    log.clear();
    clock.now = 0;
    Make(10, 100);
    std::vector<uint32_t> countTimes;
    timer->SetOnCount([&](TAmmTimer *, bool &) { countTimes.push_back(clock.now); });
    timer->Start();
    for (uint32_t t = 100; t <= 300; t += 100)
      WakeAt(t);
    timer->Halt();
    EXPECT_TRUE(timer->IsHalt());
    if (wakeWhilePaused) {
      for (uint32_t t = 400; t <= 5300; t += 100) {
        WakeAt(t);
        EXPECT_EQ(timer->Count(), 3u);
      }
      EXPECT_EQ(log, std::string(53, 'T'));
    }
    clock.now = 5300;
    timer->Halt();
    EXPECT_FALSE(timer->IsHalt());
    EXPECT_EQ(timer->Count(), 3u);
    for (uint32_t t = 5400; t <= 6500; t += 100)
      WakeAt(t);
    EXPECT_EQ(countTimes, std::vector<uint32_t>{6000});
    timer->Stop(true);
    EXPECT_TRUE(freed);
    freed = false;
  }
  freed = true;
}

TEST_F(AmmTimerTest, CountRestartClearsEarlierPauses) {
  Make(5, 100);
  timer->Start();
  // 3 s paused: the stop count is met at 3500 ms.
  clock.now = 100;
  timer->Halt();
  clock.now = 3100;
  timer->Halt();
  WakeAt(3400);
  WakeAt(3500);
  EXPECT_EQ(log, "TC");
  // A pause running across the restart counts from the restart only.
  clock.now = 3550;
  timer->Halt();
  WakeAt(3600);
  EXPECT_EQ(timer->Count(), 0u);
  WakeAt(3700);
  clock.now = 4000;
  timer->Halt();
  WakeAt(4100);
  // 500 ms since the restart, 400 of them paused.
  EXPECT_EQ(timer->Count(), 1u);
  EXPECT_EQ(log, "TCTTT");
}

TEST_F(AmmTimerTest, WakeUpDuringAHandlerIsDropped) {
  // A handler that waits in a nested event loop while the next period
  // comes: that wake-up is lost, the count is not.
  Make(3, 100);
  bool nested = false;
  timer->SetOnTimer([&](TAmmTimer *) {
    log += 'T';
    if (nested) return;
    nested = true;
    WakeAt(200);
  });
  timer->Start();
  WakeAt(100);
  EXPECT_EQ(log, "T");
  WakeAt(300);
  EXPECT_EQ(log, "TC");
}

TEST_F(AmmTimerTest, StopTrueInsideAHandlerFreesTheTimerAfterIt) {
  // The owner's ending: clear the handlers, then Stop(true), here from
  // inside the handler that is running.
  for (const int32_t stopCount : {-1, 0}) {
    SCOPED_TRACE(stopCount < 0 ? "from OnTimer" : "from OnCount");
    int calls = 0;
    bool freedInHandler = true;
    Make(stopCount, 100);
    const auto end = [&](TAmmTimer *aTimer) {
      ++calls;
      aTimer->SetOnTimer(nullptr);
      aTimer->SetOnCount(nullptr);
      aTimer->Stop(true);
      freedInHandler = freed;
      aTimer->Wake(); // a wake-up arriving meanwhile is dropped
    };
    timer->SetOnTimer(end);
    timer->SetOnCount([&](TAmmTimer *aTimer, bool &) { end(aTimer); });
    timer->Start();
    WakeAt(100);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(freedInHandler);
    EXPECT_TRUE(freed);
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
    freed = false;
  }
  freed = true;
}

TEST_F(AmmTimerTest, StopFalseOutsideAHandlerLetsOneMoreWakeUpThrough) {
  for (const bool inside : {false, true}) {
    SCOPED_TRACE(inside ? "inside a handler" : "outside");
    log.clear();
    clock.now = 0;
    Make(-1, 100);
    if (inside)
      timer->SetOnTimer([this](TAmmTimer *aTimer) {
        log += 'T';
        aTimer->Stop(false);
      });
    timer->Start();
    WakeAt(100);
    if (!inside) timer->Stop(false);
    EXPECT_FALSE(timer->Enabled());
    EXPECT_EQ(log, "T");
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(log, inside ? "T" : "TT");
    // Start sets the wake-up again.
    timer->Start();
    EXPECT_TRUE(timer->Enabled());
    timer->Stop(true);
    EXPECT_TRUE(freed);
    freed = false;
  }
  freed = true;
}

TEST_F(AmmTimerTest, StopTrueOutsideDropsTheQueuedWakeUp) {
  Make(-1, 100);
  timer->Start();
  timer->Stop(false); // queues one more wake-up
  timer->Stop(true);
  EXPECT_TRUE(freed);
  QCoreApplication::processEvents();
  EXPECT_EQ(log, "");
}

TEST_F(AmmTimerTest, IntervalZeroNeverRuns) {
  Make(-1, 0);
  timer->Start();
  EXPECT_FALSE(timer->Enabled());
  timer->SetEnabled(true);
  EXPECT_FALSE(timer->Enabled());
  clock.now = 1000;
  EXPECT_EQ(timer->Count(), 0u);
  // A usable interval lets Enabled run it, and stop it again.
  timer->SetInterval(100);
  timer->SetEnabled(true);
  EXPECT_TRUE(timer->Enabled());
  timer->SetEnabled(false);
  EXPECT_FALSE(timer->Enabled());
}

TEST(AmmTimerBeatTest, TheNextBeatIsTheFirstAfterNow) {
  struct Case {
    const char *name;
    uint32_t due, period, now, expected;
  };
  const Case cases[] = {
      {"on time", 1000, 32, 1000, 1032},
      {"late within a period", 1000, 32, 1031, 1032},
      {"late by a whole period: that beat is past", 1000, 32, 1032, 1064},
      {"late by several periods: they are skipped, the phase kept", 1000, 32, 1100, 1128},
      {"a clock that has not moved", 1000, 32, 990, 1032},
      {"across the wrap of the clock", 0xFFFFFFF0u, 32, 5, 0x10u},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TAmmTimer::BeatAfter(c.due, c.period, c.now), c.expected);
  }
}

TEST_F(AmmTimerTest, WakeUpsKeepTheirBeatAndACountRestartGoesOnWithIt) {
  // Interval 100 from 0. Each wake-up is set a period after the one before
  // was due, however late it came.
  Make(2, 100);
  timer->Start();
  EXPECT_EQ(timer->NextBeat(), 100u);
  clock.now = 107;
  timer->Beat();
  EXPECT_EQ(timer->NextBeat(), 200u);
  clock.now = 350;
  timer->Beat();
  EXPECT_EQ(timer->NextBeat(), 400u);
  EXPECT_EQ(log, "TC");

  // A count handler that takes 70 ms and sets the timer again (as an
  // animation starts its next step) keeps the beat; set again from
  // OnTimer or from outside a handler, it beats from then.
  struct Case {
    const char *name;
    int32_t stopCount; // 0: the wake-up runs OnCount
    bool fromHandler;
    uint32_t expected;
  };
  const Case cases[] = {
      {"from the count handler", 0, true, 1100},
      {"from OnTimer", -1, true, 1170},
      {"from outside a handler", -1, false, 1170},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    timer->Stop(true);
    freed = false;
    clock.now = 900;
    Make(c.stopCount, 100);
    const auto restart = [this](TAmmTimer *aTimer) {
      clock.now += 70;
      aTimer->SetEnabled(false);
      aTimer->Start();
    };
    if (c.fromHandler) {
      timer->SetOnTimer(restart);
      timer->SetOnCount([&](TAmmTimer *aTimer, bool &) { restart(aTimer); });
    }
    timer->Start();
    clock.now = 1000;
    timer->Beat();
    if (!c.fromHandler) restart(timer);
    EXPECT_TRUE(timer->Enabled());
    EXPECT_EQ(timer->NextBeat(), c.expected);
  }
}

TEST(AmmTimerRealClockTest, RunsToTheStopCount) {
  TAmmTimer *timer = TAmmTimer::Create(10, 16);
  QEventLoop loop;
  int ticks = 0;
  int counts = 0;
  qint64 countAfter = 0;
  QElapsedTimer elapsed;
  timer->SetOnTimer([&](TAmmTimer *) { ++ticks; });
  timer->SetOnCount([&](TAmmTimer *aTimer, bool &) {
    ++counts;
    countAfter = elapsed.elapsed();
    aTimer->SetOnTimer(nullptr);
    aTimer->SetOnCount(nullptr);
    aTimer->Stop(true);
    timer = nullptr;
    loop.quit();
  });
  QTimer deadline;
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
  deadline.start(5000);
  elapsed.start();
  timer->Start();
  loop.exec();
  if (timer) timer->Stop(true);
  ASSERT_EQ(counts, 1);
  // Ten 16 ms ticks; a slow machine wakes the timer less often.
  EXPECT_GE(countAfter, 159);
  EXPECT_GE(ticks, 1);
  EXPECT_LE(ticks, 11);
}

} // namespace
} // namespace lumora::test
