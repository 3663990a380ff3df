/*
 * Filters the events of the whole application and runs one stored step, either from a zero timer
 * that the widget's paint starts or straight from the filter when input comes first. Both ways end
 * in Finish, which takes the filter off again.
 */
#include "platform/system/AfterPaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <utility>

namespace lumora {

TAfterPaintWatch::TAfterPaintWatch(QObject *aPainted, bool aOnClose, std::function<void()> aRun)
    : FPainted(aPainted), FOnClose(aOnClose), FRun(std::move(aRun)) {
  FTimer.setSingleShot(true);
  FTimer.setInterval(0);
  QObject::connect(&FTimer, &QTimer::timeout, [this] { Finish(); });
  QCoreApplication::instance()->installEventFilter(this);
}

TAfterPaintWatch::~TAfterPaintWatch() {
  if (QCoreApplication *app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool TAfterPaintWatch::eventFilter(QObject *aObject, QEvent *aEvent) {
  switch (aEvent->type()) {
  case QEvent::Paint:
    // The timer runs out in a later round, after this paint is done.
    if (aObject == FPainted && !FTimer.isActive()) FTimer.start();
    break;
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonDblClick:
  case QEvent::KeyPress:
  case QEvent::ShortcutOverride:
  case QEvent::Shortcut:
  case QEvent::Wheel:
  case QEvent::TouchBegin:
  case QEvent::TabletPress:
  case QEvent::DragEnter:
  case QEvent::Drop:
  case QEvent::ContextMenu:
    // Called directly, not through the timer, so the step has returned before this event goes on
    // to its target.
    Finish();
    break;
  case QEvent::Close:
    if (FOnClose) Finish();
    break;
  default:
    break;
  }
  return false;
}

void TAfterPaintWatch::Finish() {
  FTimer.stop();
  if (QCoreApplication *app = QCoreApplication::instance()) app->removeEventFilter(this);
  // FRun is emptied before the call, so a second Finish, even from within the step, finds nothing
  // to run.
  if (std::function<void()> run = std::exchange(FRun, nullptr)) run();
}

} // namespace lumora
