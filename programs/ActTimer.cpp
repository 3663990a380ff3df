/*
 * Ties a tick timer to the objects of one motion and to the clock of their context, and turns the
 * timer's destruction into the end notice. The handlers come through SetEvent after creation; the
 * end event still set when the timer is freed is queued on the application object.
 */
#include "programs/ActTimer.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "core/model/CommonObj.h"
#include "core/model/CoreContext.h"

namespace lumora {

ITickClock *ActTimerClock(const TCommonObj *aObj) {
  const TCoreContext *context = aObj ? aObj->Context() : nullptr;
  const TActTimerClock *clock = context ? context->Find<TActTimerClock>() : nullptr;
  return clock ? clock->Clock : nullptr;
}

TActTimer *TActTimer::Create(TCommonObj *aWork, TCommonObj *aSprite, int32_t aCount,
                             uint32_t aInterval) {
  return new TActTimer(aWork, aSprite, aCount, aInterval);
}

TActTimer::TActTimer(TCommonObj *aWork, TCommonObj *aSprite, int32_t aCount, uint32_t aInterval)
    : TAmmTimer(aCount, 1000, ActTimerClock(aWork ? aWork : aSprite)), FMyWork(aWork),
      FMySprite(aSprite) {
  SetInterval(aInterval == 0 ? kDefaultInterval : aInterval);
}

TActTimer::~TActTimer() {
  if (!FOnTerminate) return;
  // With no application object there is nothing to queue on, and the end event is dropped without
  // being called.
  QCoreApplication *app = QCoreApplication::instance();
  if (!app) return;
  QMetaObject::invokeMethod(app, std::move(FOnTerminate), Qt::QueuedConnection);
}

void TActTimer::SetEvent(TNotifyEvent aOnTimer, TStopCountEvent aOnCount,
                         TTerminateEvent aOnTerminate) {
  SetOnTimer(std::move(aOnTimer));
  SetOnCount(std::move(aOnCount));
  FOnTerminate = std::move(aOnTerminate);
}

} // namespace lumora
