#pragma once
// Waiting on the event loop within a bound, and watching a window, for the
// tests that drive real windows.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QObject>
#include <QTest>
#include <functional>

namespace lumora::test {

// Polls aDone while the event loop runs, for at most aMs milliseconds.
inline bool WaitFor(const std::function<bool()> &aDone, int aMs = 8000) {
  QDeadlineTimer deadline(aMs);
  while (!aDone()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QTest::qWait(10);
  }
  return true;
}

// Counts the times a window is hidden: a window hidden and shown again is
// placed anew by the window manager, away from where the teacher sees it.
class THideCounter : public QObject {
public:
  int Hidden = 0;

protected:
  bool eventFilter(QObject *aWatched, QEvent *aEvent) override {
    if (aEvent->type() == QEvent::Hide) ++Hidden;
    return QObject::eventFilter(aWatched, aEvent);
  }
};

} // namespace lumora::test
