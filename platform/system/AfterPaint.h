#pragma once
// Work put off until a widget has been painted, so that what the teacher
// sees first shows without waiting for it.
#include <QObject>
#include <QTimer>
#include <functional>

namespace lumora {

// Runs a step once aPainted has been painted (in the event loop's round
// after that paint), or before the first input that could need it reaches
// its target (a mouse press, a key, the wheel, a touch, a pen, a drop, a
// context menu); with aOnClose also before a window closes. Freed first,
// it never runs the step.
class TAfterPaintWatch : public QObject {
public:
  TAfterPaintWatch(QObject *aPainted, bool aOnClose, std::function<void()> aRun);
  ~TAfterPaintWatch() override;

protected:
  bool eventFilter(QObject *aObject, QEvent *aEvent) override;

private:
  // Runs the step once. The step may not free the watch.
  void Finish();

  QObject *FPainted;
  bool FOnClose;
  std::function<void()> FRun;
  QTimer FTimer;
};

} // namespace lumora
