#pragma once
// The tick timer of one running sprite, card or shape motion: a tick timer
// that also carries the object it animates and the sprite of the work, and
// an end event that runs once after the timer has stopped for good.
//
// Like every tick timer it frees itself when it is stopped with
// termination; its owner forgets it at that moment. The end event is
// posted to the event loop when the timer is freed, so it never runs
// inside the handler or the call that stopped the timer.
#include <functional>
#include <memory>

#include "shell/timer/AmmTimer.h"

namespace lumora {

class TCommonObj;

// The clock every timer of the block programs counts by; tests put their
// own in the program's context (null: the system clock).
struct TActTimerClock {
  ITickClock *Clock = nullptr;
};
// The clock of the context aObj was made in; null (the system clock) for
// no object or one made in no context.
ITickClock *ActTimerClock(const TCommonObj *aObj);

class TActTimer : public TAmmTimer {
public:
  using TTerminateEvent = std::function<void()>;

  // The default interval: 1000 div 30 - 1 ms.
  static constexpr uint32_t kDefaultInterval = 1000 / 30 - 1;

  // A new timer, not running, with aCount ticks (negative: endless) of
  // aInterval ms (0: kDefaultInterval), counting by the ActTimerClock of the
  // work (of the sprite without one).
  static TActTimer *Create(TCommonObj *aWork, TCommonObj *aSprite, int32_t aCount,
                           uint32_t aInterval);

  TCommonObj *MyWork() const { return FMyWork; }
  TCommonObj *MySprite() const { return FMySprite; }

  // OnTimer, OnCount and the end event in one call.
  void SetEvent(TNotifyEvent aOnTimer, TStopCountEvent aOnCount, TTerminateEvent aOnTerminate);
  const TTerminateEvent &OnTerminate() const { return FOnTerminate; }
  void SetOnTerminate(TTerminateEvent aValue) { FOnTerminate = std::move(aValue); }

protected:
  TActTimer(TCommonObj *aWork, TCommonObj *aSprite, int32_t aCount, uint32_t aInterval);
  // Posts the end event, when one is set.
  ~TActTimer() override;

private:
  TCommonObj *FMyWork;
  TCommonObj *FMySprite;
  TTerminateEvent FOnTerminate;
};

} // namespace lumora
