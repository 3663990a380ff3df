#pragma once
// A window timer: while enabled it runs its handler in the main thread each
// time Interval milliseconds have passed, as the platform's window timer
// does. The time is read from a tick clock (the monotonic clock unless one
// is given), and the timer's own wake-up only asks Check; tests move their
// clock by hand and call Check themselves, so that nothing waits for real
// time.
#include <cstdint>
#include <functional>
#include <memory>

class QTimer;

namespace lumora {

class ITickClock;

class TWindowTimer {
public:
  // Disabled, Interval 1000. aClock is not owned and must outlive the
  // timer; null: the system clock.
  explicit TWindowTimer(ITickClock *aClock = nullptr);
  // A timer freed from inside its own handler lets its wake-up go later.
  ~TWindowTimer();
  TWindowTimer(const TWindowTimer &) = delete;
  TWindowTimer &operator=(const TWindowTimer &) = delete;

  // Enabling counts from now; disabling drops the pending run.
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool aValue);
  // Milliseconds between runs. A change counts from now. With 0 the timer
  // never runs.
  uint32_t Interval() const { return FInterval; }
  void SetInterval(uint32_t aValue);

  // The handler. It may disable, re-arm or free the timer.
  std::function<void()> OnTimer;

  // Runs the handler when the timer is enabled and Interval milliseconds
  // have passed since the count started; the count then starts again.
  // Otherwise the wake-up waits for the time still to go.
  void Check();

private:
  // The wake-up in aDelay milliseconds, or none.
  void Arm(uint32_t aDelay);
  void Restart();

  ITickClock *FClock;
  std::unique_ptr<QTimer> FTimer;
  uint32_t FInterval = 1000;
  uint32_t FStart = 0;
  bool FEnabled = false;
  // False once the timer is freed; the running Check holds a copy.
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
  // Check is running: a timer freed now hands its QTimer to the event loop.
  bool FChecking = false;
};

} // namespace lumora
