#pragma once
// The tick timer that drives running animations. A precise timer in the
// main thread wakes it; each wake-up runs at most one handler, in the main
// thread. Ticks are counted from the elapsed time (a 32-bit wrapping
// millisecond clock), not from the wake-ups, so a late or lost wake-up only
// delays a handler and never skews the count. The count can be paused, and
// a second handler fires once a set number of ticks has passed.
//
// The wake-ups keep a beat read from the same clock: each is set for the
// moment one period after the one before was due, not one period after it
// came, so lateness never adds up; beats already past are skipped. A timer
// set again by its own count handler (which starts the next count) goes on
// with the beat it had rather than starting one from the end of the handler.
//
// The timer frees itself on Stop(true); its owner must not use it after.
#include <cstdint>
#include <functional>
#include <memory>

namespace lumora {

class ITickClock;
class TPreciseWake;

class TAmmTimer {
public:
  using TNotifyEvent = std::function<void(TAmmTimer *Sender)>;
  // Runs when the stop count is reached; pContinue is the timer's own flag.
  using TStopCountEvent = std::function<void(TAmmTimer *Sender, bool &pContinue)>;

  // A new timer, not running: aCount is stored unchanged (no 12-hour clamp
  // here). aClock gives the milliseconds (nullptr: the system clock) and
  // must outlive the timer. The timer lives until Stop(true).
  static TAmmTimer *Create(int32_t aCount, uint32_t aInterval, ITickClock *aClock = nullptr);

  TAmmTimer(const TAmmTimer &) = delete;
  TAmmTimer &operator=(const TAmmTimer &) = delete;

  // Clears the pause, counts from now and sets the periodic wake-up.
  void Start();
  // Removes the periodic wake-up. With aTerminate the timer frees itself
  // and no handler runs again: at once outside a handler, after the
  // handler returns inside one. Without it, a call from outside a handler
  // lets one more wake-up through (queued to the event loop); from inside
  // a handler, none.
  void Stop(bool aTerminate);
  // Pauses or resumes the count. Wake-ups and OnTimer go on while paused;
  // handlers that must rest ask IsHalt.
  void Halt();
  bool IsHalt() const { return FHalt; }

  // Whether the periodic wake-up is set. Setting it leaves the count alone;
  // with Interval 0 no wake-up can be set and Enabled stays false.
  bool Enabled() const;
  void SetEnabled(bool Value) { SetTimer(Value); }
  // Milliseconds per tick. The wake-up period is taken when the wake-up is
  // set (Start, SetEnabled), so a change applies to a running timer's count
  // at once and to its period from then on. Lowers the stop count to at
  // most 12 hours of ticks.
  uint32_t Interval() const { return FInterval; }
  void SetInterval(uint32_t Value);
  // Ticks after which OnCount fires instead of OnTimer; negative: never.
  // Lowered to at most 12 hours of ticks.
  int32_t StopCount() const { return FCount; }
  void SetStopCount(int32_t Value);
  // Ticks since counting started, pauses not counted (0 with Interval 0).
  uint32_t Count() const;

  const TNotifyEvent &OnTimer() const { return FOnTimer; }
  void SetOnTimer(TNotifyEvent Value) { FOnTimer = std::move(Value); }
  const TStopCountEvent &OnCount() const { return FOnCount; }
  void SetOnCount(TStopCountEvent Value) { FOnCount = std::move(Value); }

  // One period of the timer; Beat calls it. Runs one handler unless a
  // handler of this timer is running (a nested event loop in a handler), in
  // which case the wake-up is dropped.
  void Wake();
  // A wake-up of the beat; the timer's own wake-up calls it when the moment
  // it was set for has come. Sets the next wake-up on the beat, then Wake.
  void Beat();
  // The clock's reading the next wake-up is set for (while Enabled).
  uint32_t NextBeat() const { return FNextBeat; }
  // The first moment of the beat aDue + k * aPeriod (k >= 1) after aNow;
  // with aNow before aDue (a clock that has not moved), aDue + aPeriod.
  static uint32_t BeatAfter(uint32_t aDue, uint32_t aPeriod, uint32_t aNow);

protected:
  TAmmTimer(int32_t aCount, uint32_t aInterval, ITickClock *aClock);
  // Only Stop(true) frees the timer.
  virtual ~TAmmTimer();

private:
  // Where the last wake-up left off, which decides what the next one does.
  enum class TStep { BeforeFirst, AfterTick, AfterCount };

  // Removes the wake-up, then sets a new one when aOn.
  void SetTimer(bool aOn);
  // Wake, from a beat due at aDue or not.
  void WakeFrom(bool aOnBeat, uint32_t aDue);
  // Sets the wake-up for FNextBeat, at most one period from now (a clock
  // that has not moved or has gone back waits one period).
  void ArmForNextBeat(uint32_t aNow);
  // One pass: OnTimer below the stop count, OnCount at or past it.
  void Pass();
  void DoTimer();
  void DoCount();
  // Runs a handler with the timer marked busy.
  void RunHandler(const std::function<void()> &aHandler);
  // Counting starts again from now, the pause totals with it.
  void RestartCount();

  ITickClock *FClock;
  std::unique_ptr<TPreciseWake> FWake;
  uint32_t FInterval;
  int32_t FCount;
  bool fContinue = false;
  uint32_t fStartTime = 0;
  bool FHalt = false;
  uint32_t FHaltStart = 0;
  // Length of the running pause, brought up to date whenever the count is
  // read.
  mutable uint32_t FHaltTime = 0;
  uint32_t FHaltTotal = 0;
  TNotifyEvent FOnTimer;
  TStopCountEvent FOnCount;

  TStep FStep = TStep::BeforeFirst;
  bool FInHandler = false;
  bool FTerminated = false;
  // The extra wake-up of Stop(false) is waiting in the event loop.
  bool FPassQueued = false;
  // The period of the wake-ups, taken when they are set.
  uint32_t FPeriod = 0;
  // When the next wake-up is due, and whether the last wake-up (whose
  // handler may be running) came on the beat, with when that beat was due.
  uint32_t FNextBeat = 0;
  bool FOnBeat = false;
  uint32_t FBeatDue = 0;
};

} // namespace lumora
