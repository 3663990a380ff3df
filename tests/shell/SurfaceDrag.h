#pragma once
// A drag on a page surface as its own mouse events: a press, four moves with
// the left button held and a release.
#include <QCoreApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

namespace lumora::test {

inline void SurfaceDrag(QWidget *aSurface, QPoint aFrom, QPoint aTo) {
  QTest::mousePress(aSurface, Qt::LeftButton, {}, aFrom);
  for (int i = 1; i <= 4; ++i) {
    const QPointF at = aFrom + (aTo - aFrom) * i / 4.0;
    QMouseEvent move(QEvent::MouseMove, at, aSurface->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(aSurface, &move);
  }
  QTest::mouseRelease(aSurface, Qt::LeftButton, {}, aTo);
}

} // namespace lumora::test
