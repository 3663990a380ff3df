#include "platform/system/WindowTimer.h"

#include <QTimer>
#include <algorithm>

#include "platform/system/TickClock.h"

namespace lumora {

TWindowTimer::TWindowTimer(ITickClock *aClock)
    : FClock(aClock ? aClock : &SystemTickClock()), FTimer(std::make_unique<QTimer>()) {
  FTimer->setSingleShot(true);
  FTimer->setTimerType(Qt::PreciseTimer);
  QObject::connect(FTimer.get(), &QTimer::timeout, FTimer.get(), [this] { Check(); });
}

TWindowTimer::~TWindowTimer() {
  *FAlive = false;
  if (!FChecking) return;
  // Freed by its own handler: the QTimer is in the middle of its signal.
  FTimer->stop();
  QObject::disconnect(FTimer.get(), nullptr, nullptr, nullptr);
  FTimer.release()->deleteLater();
}

void TWindowTimer::SetEnabled(bool aValue) {
  FEnabled = aValue;
  Restart();
}

void TWindowTimer::SetInterval(uint32_t aValue) {
  FInterval = aValue;
  Restart();
}

void TWindowTimer::Restart() {
  FStart = FClock->Now();
  Arm(FEnabled && FInterval > 0 ? FInterval : 0);
}

void TWindowTimer::Arm(uint32_t aDelay) {
  if (aDelay == 0) {
    FTimer->stop();
    return;
  }
  FTimer->start(int(std::min<uint32_t>(aDelay, INT32_MAX)));
}

void TWindowTimer::Check() {
  if (!FEnabled || FInterval == 0) return;
  const uint32_t passed = FClock->Now() - FStart;
  if (passed < FInterval) {
    Arm(FInterval - passed);
    return;
  }
  Restart();
  // The handler may free the timer: it runs from a copy, and afterwards
  // the timer is touched only when it is still there.
  const std::function<void()> handler = OnTimer;
  if (!handler) return;
  const std::shared_ptr<bool> alive = FAlive;
  FChecking = true;
  try {
    handler();
  } catch (...) {
    if (*alive) FChecking = false;
    throw;
  }
  if (*alive) FChecking = false;
}

} // namespace lumora
