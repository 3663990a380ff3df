/*
 * Runs timers on Qt's timer events, with an optional stop count. Each timer registers in its
 * context's list, and a tick travels from timerEvent through P1TimerProc, which looks the
 * identifier up in that list, to Timer and the handlers. Changes of state, interval or handlers
 * meet in UpdateTimer, which restarts the platform timer and the count.
 */
#include "shell/startup/P1Timer.h"

#include <QPointer>
#include <QTimerEvent>
#include <algorithm>
#include <limits>
#include <memory>

#include "core/model/CoreContext.h"
#include "platform/system/Exception.h"

namespace lumora {

namespace {

bool IsListed(const std::vector<TP1Timer *> &aList, TP1Timer *aTimer) {
  return std::find(aList.begin(), aList.end(), aTimer) != aList.end();
}

} // namespace

const std::vector<TP1Timer *> &P1TimerList(const TCoreContext &aContext) {
  // Gives callers a reference to return when the context has no list.
  static const std::vector<TP1Timer *> kNone;
  const TP1TimerList *list = aContext.Find<TP1TimerList>();
  return list ? list->Timers : kNone;
}

void P1TimerProc(const TCoreContext &aContext, int aTimerID) {
  // Stopped timers have the identifier 0, so a 0 would match all of them.
  if (aTimerID == 0) return;
  // A handler may free timers (its own included), so walk a copy and ask
  // the list before each call.
  const std::vector<TP1Timer *> timers = P1TimerList(aContext);
  // The list is asked first, since a pointer in the copy may belong to a freed timer and must not
  // be followed.
  for (TP1Timer *timer : timers)
    if (IsListed(P1TimerList(aContext), timer) && timer->TimerID() == aTimerID) timer->Timer();
}

TP1Timer::TP1Timer(TCoreContext &aContext, QObject *AOwner) : QObject(AOwner), FContext(&aContext) {
  aContext.Need<TP1TimerList>().Timers.push_back(this);
}

TP1Timer::~TP1Timer() {
  SetEnabled(false);
  KillTimer();
  TCoreContext *context = FContext.Get();
  if (TP1TimerList *list = context ? context->Find<TP1TimerList>() : nullptr)
    std::erase(list->Timers, this);
  FOnTimer = nullptr;
  FOnCount = nullptr;
}

void TP1Timer::SetEnabled(bool Value) {
  // Setting the same value again keeps the running count, whereas the handler setters restart
  // every time.
  if (Value == FEnabled) return;
  FEnabled = Value;
  UpdateTimer();
}

void TP1Timer::SetInterval(uint32_t Value) {
  if (Value == FInterval) return;
  FInterval = Value;
  UpdateTimer();
}

void TP1Timer::SetOnTimer(TNotifyEvent Value) {
  FOnTimer = std::move(Value);
  UpdateTimer();
}

void TP1Timer::SetOnCount(TStopCountEvent Value) {
  FOnCount = std::move(Value);
  UpdateTimer();
}

void TP1Timer::KillTimer() {
  if (FTimerID != 0) killTimer(FTimerID);
  FTimerID = 0;
}

void TP1Timer::UpdateTimer() {
  KillTimer();
  FCount = 0;
  // Judged only at a restart. With OnCount alone, the stop count must be set before the timer is
  // enabled, or no platform timer starts.
  const bool usableCount = FOnCount && FStopCount > 0;
  if (FInterval == 0 || !FEnabled || (!FOnTimer && !usableCount)) return;
  // Qt takes the interval as int; a longer one waits as long as Qt can.
  const int interval = int(std::min<uint32_t>(FInterval, std::numeric_limits<int>::max()));
  FTimerID = startTimer(interval);
  if (FTimerID == 0) throw Exception(QStringLiteral("P1Timer Create Error"));
}

void TP1Timer::Timer() {
  if (!FEnabled) return;
  // The handlers may free the timer (a form closing with its timer).
  const QPointer<TP1Timer> self(this);
  ++FCount;
  if (FOnTimer) FOnTimer(this);
  if (!self) return;
  // If OnTimer has disabled or restarted the timer, FCount is 0 again and OnCount is not asked.
  // The comparison is >= because the stop count can be lowered while running: at count 5, a new
  // stop count of 3 takes effect on the next tick.
  if (FStopCount > 0 && FCount >= FStopCount && FOnCount) {
    bool pContinue = false;
    FOnCount(this, pContinue);
    if (!self) return;
    FCount = 0;
    // This also stops a platform timer that OnCount itself has just started, unless it sets
    // pContinue.
    if (!(FEnabled && pContinue)) KillTimer();
  }
}

void TP1Timer::timerEvent(QTimerEvent *event) {
  // Once the context has gone, ticks are dropped.
  if (const TCoreContext *context = FContext.Get()) P1TimerProc(*context, event->timerId());
}

} // namespace lumora
