#pragma once
// Mouse moves as the platform sends them while a drag goes on.
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace lumora::test {

// A mouse move over aWidget with the left button held (QTest's own move
// carries no buttons).
inline void MoveHeld(QWidget *aWidget, QPoint aAt, Qt::KeyboardModifiers aMods = Qt::NoModifier) {
  QMouseEvent move(QEvent::MouseMove, QPointF(aAt), QPointF(aWidget->mapToGlobal(aAt)),
                   Qt::NoButton, Qt::LeftButton, aMods);
  QApplication::sendEvent(aWidget, &move);
}

} // namespace lumora::test
