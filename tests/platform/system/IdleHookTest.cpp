// The idle hook and the window timer: the one idle handler is called when
// the event loop is about to wait, never from inside itself; the window
// timer runs its handler once its interval has passed on its clock, and
// survives a handler that frees it.
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

#include "platform/system/IdleHook.h"
#include "platform/system/WindowTimer.h"
#include "tests/support/TickClocks.h"

namespace lumora::test {
namespace {

TEST(IdleHookTest, TheLoopCallsItBeforeWaitingAndNotAfterItIsGone) {
  int calls = 0;
  auto hook = std::make_unique<TIdleHook>([&] { ++calls; });
  // The loop has nothing to do until the timer ends it: it waits, and says
  // so first.
  QEventLoop loop;
  QTimer::singleShot(20, &loop, &QEventLoop::quit);
  loop.exec();
  EXPECT_GE(calls, 1);
  hook.reset();
  const int before = calls;
  QTimer::singleShot(20, &loop, &QEventLoop::quit);
  loop.exec();
  EXPECT_EQ(calls, before);
}

TEST(IdleHookTest, WakeBringsTheLoopRoundToItOnceMore) {
  // Nothing else happens in the loop: only Wake brings a second call.
  QEventLoop loop;
  int calls = 0;
  bool bounded = false;
  std::unique_ptr<TIdleHook> hook;
  hook = std::make_unique<TIdleHook>([&] {
    if (++calls == 1)
      hook->Wake();
    else
      loop.quit();
  });
  QTimer::singleShot(5000, &loop, [&] {
    bounded = true;
    loop.quit();
  });
  loop.exec();
  EXPECT_FALSE(bounded);
  EXPECT_EQ(calls, 2);
}

TEST(IdleHookTest, ItIsNotCalledFromInsideItselfAndWhatItThrowsStopsThere) {
  int calls = 0;
  std::unique_ptr<TIdleHook> hook;
  hook = std::make_unique<TIdleHook>([&] {
    ++calls;
    EXPECT_TRUE(hook->Running());
    // A message box waits in a loop of its own, which is idle too.
    hook->Run();
    throw std::runtime_error("the handler failed");
  });
  EXPECT_NO_THROW(hook->Run());
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(hook->Running());
  EXPECT_NO_THROW(hook->Run());
  EXPECT_EQ(calls, 2);
}

TEST(WindowTimerTest, ItRunsOnceEachTimeItsIntervalHasPassedOnItsClock) {
  TManualClock clock(0xFFFFFFF0u); // the count wraps meanwhile
  TWindowTimer timer(&clock);
  int runs = 0;
  timer.OnTimer = [&] { ++runs; };
  EXPECT_FALSE(timer.Enabled());
  timer.SetInterval(50);
  clock.now += 100;
  timer.Check();
  EXPECT_EQ(runs, 0) << "disabled";
  timer.SetEnabled(true);
  clock.now += 49;
  timer.Check();
  EXPECT_EQ(runs, 0);
  clock.now += 1;
  timer.Check();
  EXPECT_EQ(runs, 1);
  timer.Check();
  EXPECT_EQ(runs, 1) << "the count started again";
  clock.now += 50;
  timer.Check();
  EXPECT_EQ(runs, 2);
  timer.SetEnabled(false);
  clock.now += 500;
  timer.Check();
  EXPECT_EQ(runs, 2);
  timer.SetInterval(0);
  timer.SetEnabled(true);
  clock.now += 500;
  timer.Check();
  EXPECT_EQ(runs, 2) << "an interval of 0 never runs";
}

TEST(WindowTimerTest, AHandlerMayFreeItsTimer) {
  TManualClock clock(1000);
  auto timer = std::make_unique<TWindowTimer>(&clock);
  int runs = 0;
  timer->OnTimer = [&] {
    ++runs;
    timer.reset();
  };
  timer->SetInterval(10);
  timer->SetEnabled(true);
  clock.now += 10;
  TWindowTimer *raw = timer.get();
  raw->Check();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(timer, nullptr);
  // Its wake-up goes with the event loop's next round.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
} // namespace lumora::test
