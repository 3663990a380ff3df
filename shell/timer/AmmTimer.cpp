#include "shell/timer/AmmTimer.h"

#include <QMetaObject>
#include <algorithm>
#include <limits>

#include "platform/system/PreciseWake.h"
#include "platform/system/TickClock.h"

namespace lumora {

namespace {

// The longest stop count allowed: 12 hours of ticks.
constexpr int64_t kMaxCountTime = 12 * 3600000;

} // namespace

TAmmTimer *TAmmTimer::Create(int32_t aCount, uint32_t aInterval, ITickClock *aClock) {
  return new TAmmTimer(aCount, aInterval, aClock);
}

TAmmTimer::TAmmTimer(int32_t aCount, uint32_t aInterval, ITickClock *aClock)
    : FClock(aClock ? aClock : &SystemTickClock()),
      // Each wake-up sets the next, on the beat.
      FWake(std::make_unique<TPreciseWake>([this] { Beat(); })), FInterval(aInterval),
      FCount(aCount) {}

// Deleting the wake-up also drops a queued extra wake-up of Stop(false).
TAmmTimer::~TAmmTimer() = default;

void TAmmTimer::Start() {
  FHalt = false;
  FHaltTime = 0;
  FHaltTotal = 0;
  fStartTime = FClock->Now();
  SetTimer(true);
}

void TAmmTimer::Stop(bool aTerminate) {
  if (aTerminate) FTerminated = true;
  SetTimer(false);
  if (FInHandler) return; // Wake finishes the handler, then frees a terminated timer.
  if (FTerminated) {
    delete this;
    return;
  }
  // Outside a handler the timer sits between two wake-ups; it gets one
  // more before it rests.
  if (FPassQueued) return;
  FPassQueued = true;
  QMetaObject::invokeMethod(
      FWake.get(),
      [this] {
        FPassQueued = false;
        Wake();
      },
      Qt::QueuedConnection);
}

void TAmmTimer::Halt() {
  const uint32_t now = FClock->Now();
  if (FHalt) {
    // Measured now: the last reading of the count may be long past.
    FHaltTotal += now - FHaltStart;
  } else {
    FHaltStart = now;
  }
  FHalt = !FHalt;
  FHaltTime = 0;
}

bool TAmmTimer::Enabled() const {
  return FWake->IsActive();
}

void TAmmTimer::SetTimer(bool aOn) {
  FWake->Stop();
  // A period of 0 is refused, as the system's multimedia timer does.
  if (!aOn || FInterval == 0) return;
  FPeriod = std::min<uint32_t>(FInterval, std::numeric_limits<int>::max());
  const uint32_t now = FClock->Now();
  // Set again by the count handler its beat woke: the next count goes on
  // with that beat. Otherwise the beat starts now.
  if (FInHandler && FOnBeat && FStep == TStep::AfterCount)
    FNextBeat = BeatAfter(FBeatDue, FPeriod, now);
  else
    FNextBeat = now + FPeriod;
  ArmForNextBeat(now);
}

uint32_t TAmmTimer::BeatAfter(uint32_t aDue, uint32_t aPeriod, uint32_t aNow) {
  const uint32_t late = aNow - aDue;
  // Wrapping differences: "late" beyond half the clock's range is aNow
  // before aDue.
  if (aPeriod == 0 || late >= 0x80000000u) return aDue + aPeriod;
  return aDue + (late / aPeriod + 1) * aPeriod;
}

void TAmmTimer::ArmForNextBeat(uint32_t aNow) {
  const uint32_t wait = FNextBeat - aNow;
  // The beat's own moment where the clock can say it: a wait counted in
  // whole milliseconds from now lands up to a millisecond late, by a
  // different amount at each wake-up.
  if (wait <= FPeriod)
    if (const auto moment = FClock->MomentOf(FNextBeat)) {
      FWake->StartAt(*moment);
      return;
    }
  FWake->StartIn(std::chrono::milliseconds(wait > FPeriod ? FPeriod : wait));
}

void TAmmTimer::Beat() {
  if (FTerminated) return;
  const uint32_t now = FClock->Now();
  const uint32_t due = FNextBeat;
  FNextBeat = BeatAfter(due, FPeriod, now);
  ArmForNextBeat(now);
  WakeFrom(true, due);
}

void TAmmTimer::SetInterval(uint32_t Value) {
  FInterval = Value;
  if (int64_t(FCount) * int64_t(Value) > kMaxCountTime) FCount = int32_t(kMaxCountTime / Value);
}

void TAmmTimer::SetStopCount(int32_t Value) {
  if (int64_t(Value) * int64_t(FInterval) > kMaxCountTime)
    FCount = int32_t(kMaxCountTime / FInterval);
  else
    FCount = Value;
}

uint32_t TAmmTimer::Count() const {
  const uint32_t now = FClock->Now();
  if (FHalt) FHaltTime = now - FHaltStart;
  if (FInterval == 0) return 0;
  const uint32_t elapsed = now - fStartTime;
  const uint32_t paused = FHaltTotal + FHaltTime;
  const int64_t d = int64_t(elapsed) - int64_t(paused);
  return uint32_t(d / int64_t(FInterval));
}

void TAmmTimer::RestartCount() {
  fStartTime = FClock->Now();
  // The pauses before the restart are behind the new start: keeping them
  // would take them off the new count again (and send it below zero).
  FHaltTotal = 0;
  FHaltTime = 0;
  if (FHalt) FHaltStart = fStartTime;
}

void TAmmTimer::Wake() {
  WakeFrom(false, 0);
}

void TAmmTimer::WakeFrom(bool aOnBeat, uint32_t aDue) {
  // A handler of this timer is running (and waiting in a nested event
  // loop): the wake-up is lost, the count is not.
  if (FInHandler || FTerminated) return;
  FOnBeat = aOnBeat;
  FBeatDue = aDue;
  switch (FStep) {
  case TStep::BeforeFirst:
    fContinue = false;
    break;
  case TStep::AfterTick:
    break;
  case TStep::AfterCount:
    RestartCount();
    break;
  }
  // A handler that stopped the timer for good has returned (or thrown):
  // the timer frees itself now.
  struct TFreeWhenTerminated {
    TAmmTimer *timer;
    ~TFreeWhenTerminated() {
      if (timer->FTerminated) delete timer;
    }
  } freeWhenTerminated{this};
  Pass();
}

void TAmmTimer::Pass() {
  const int64_t c = FCount;
  const int64_t n = Count();
  if (c < 0 || n < c) {
    FStep = TStep::AfterTick;
    DoTimer();
  } else {
    FStep = TStep::AfterCount;
    DoCount();
  }
}

void TAmmTimer::RunHandler(const std::function<void()> &aHandler) {
  struct TBusy {
    bool &flag;
    explicit TBusy(bool &aFlag) : flag(aFlag) { flag = true; }
    ~TBusy() { flag = false; }
  } busy(FInHandler);
  aHandler();
}

void TAmmTimer::DoTimer() {
  if (FTerminated || !FOnTimer) return;
  // A copy: the handler may clear or replace OnTimer while it runs.
  const TNotifyEvent handler = FOnTimer;
  RunHandler([&] { handler(this); });
}

void TAmmTimer::DoCount() {
  if (FTerminated) return;
  if (FOnCount) {
    const TStopCountEvent handler = FOnCount;
    RunHandler([&] { handler(this, fContinue); });
  }
  if (FCount <= 0) fContinue = false;
}

} // namespace lumora
