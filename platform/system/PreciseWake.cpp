#include "platform/system/PreciseWake.h"

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>

namespace lumora {

TPreciseWake::TPreciseWake(std::function<void()> aOnWake) : FOnWake(std::move(aOnWake)) {
  // The monotonic clock is std::chrono::steady_clock's own.
  FFd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  if (FFd >= 0) {
    FNotifier = std::make_unique<QSocketNotifier>(FFd, QSocketNotifier::Read);
    connect(FNotifier.get(), &QSocketNotifier::activated, this, [this] { Woken(); });
  } else {
    FTimer = std::make_unique<QTimer>();
    FTimer->setTimerType(Qt::PreciseTimer);
    FTimer->setSingleShot(true);
    connect(FTimer.get(), &QTimer::timeout, this, [this] { RunHandler(); });
  }
}

TPreciseWake::~TPreciseWake() {
  // Freed by the handler, from inside the notifier's or the timer's own
  // signal: that object goes once the signal has returned.
  const bool inHandler = FAlive != nullptr;
  if (inHandler) *FAlive = false;
  if (FNotifier) {
    FNotifier->setEnabled(false);
    if (inHandler) FNotifier.release()->deleteLater();
  }
  if (FTimer) {
    FTimer->stop();
    if (inHandler) FTimer.release()->deleteLater();
  }
  if (FFd >= 0) close(FFd);
}

void TPreciseWake::StartAt(TMoment aMoment) {
  FActive = true;
  if (FFd < 0) {
    const auto wait =
        std::chrono::ceil<std::chrono::milliseconds>(aMoment - std::chrono::steady_clock::now());
    FTimer->start(std::max<std::chrono::milliseconds>(wait, std::chrono::milliseconds(0)));
    return;
  }
  const auto since =
      std::chrono::duration_cast<std::chrono::nanoseconds>(aMoment.time_since_epoch());
  itimerspec when{};
  // A zero time would disarm: a moment at the clock's very start is past.
  const int64_t ns = std::max<int64_t>(since.count(), 1);
  when.it_value.tv_sec = time_t(ns / 1000000000);
  when.it_value.tv_nsec = long(ns % 1000000000);
  // Setting the timer also clears an expiry not yet read.
  timerfd_settime(FFd, TFD_TIMER_ABSTIME, &when, nullptr);
}

void TPreciseWake::StartIn(std::chrono::milliseconds aWait) {
  StartAt(std::chrono::steady_clock::now() + aWait);
}

void TPreciseWake::Stop() {
  FActive = false;
  if (FFd < 0) {
    FTimer->stop();
    return;
  }
  const itimerspec none{};
  timerfd_settime(FFd, 0, &none, nullptr);
}

void TPreciseWake::Woken() {
  uint64_t expiries = 0;
  // Nothing to read: the timer was set again or stopped after it expired
  // and before this notice was handled.
  if (read(FFd, &expiries, sizeof expiries) != ssize_t(sizeof expiries) || !FActive) return;
  RunHandler();
}

void TPreciseWake::RunHandler() {
  FActive = false;
  // The handler may free this (the flag outlives it) or throw.
  struct TGuard {
    TPreciseWake *wake;
    bool alive = true;
    ~TGuard() {
      if (alive) wake->FAlive = nullptr;
    }
  } guard{this};
  FAlive = &guard.alive;
  FOnWake();
}

} // namespace lumora
