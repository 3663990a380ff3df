#pragma once
// A single wake-up at a moment of the monotonic clock, delivered in the
// event loop of the thread that made it. A Qt timer counts whole
// milliseconds from whenever it is started, so a beat of whole
// milliseconds lands up to a millisecond or two late and by a different
// amount each time; this wake-up is set on the system's own timer at the
// exact moment instead, and falls back to a precise Qt timer where no such
// timer can be had.
#include <QObject>
#include <chrono>
#include <functional>
#include <memory>

class QSocketNotifier;
class QTimer;

namespace lumora {

class TPreciseWake : public QObject {
public:
  using TMoment = std::chrono::steady_clock::time_point;

  // aOnWake runs at each wake-up; it may start the wake again, stop it, or
  // free it.
  explicit TPreciseWake(std::function<void()> aOnWake);
  ~TPreciseWake() override;
  TPreciseWake(const TPreciseWake &) = delete;
  TPreciseWake &operator=(const TPreciseWake &) = delete;

  // Wakes once at aMoment (at once, in the event loop, for a moment
  // already past). Replaces a wake-up already set.
  void StartAt(TMoment aMoment);
  void StartIn(std::chrono::milliseconds aWait);
  // Drops the wake-up set, if any.
  void Stop();
  // A wake-up is set and has not come.
  bool IsActive() const { return FActive; }
  // Whether the system's own timer serves (false: the Qt timer does).
  bool OnSystemTimer() const { return FFd >= 0; }

private:
  // The system's timer has expired.
  void Woken();
  void RunHandler();

  std::function<void()> FOnWake;
  int FFd = -1;
  std::unique_ptr<QSocketNotifier> FNotifier;
  std::unique_ptr<QTimer> FTimer;
  bool FActive = false;
  // Set while the handler runs from the notifier's own signal, which may
  // free this: the destructor clears the flag it points to.
  bool *FAlive = nullptr;
};

} // namespace lumora
