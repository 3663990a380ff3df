// The ruler and the protractor in the real presentation window: placed as
// the palette's "教具" choice by a click on the page, the ruler lengthened
// by its end grip and read back through "固有値", the protractor turned by
// its apex grip.
#include <QVariant>
#include <gtest/gtest.h>

#include "core/book/MetaBook.h"
#include "presentation/ExecBook.h"
#include "presentation/ExecHandler.h"
#include "teaching_tools/Protractor.h"
#include "teaching_tools/Ruler.h"
#include "teaching_tools/ToolClasses.h"
#include "tests/support/StartedContext.h"
#include "tests/teaching_tools/ToolsFixture.h"

namespace lumora::test {
namespace {

class ToolsInPresentationTest : public ToolsWindowsFixture {
protected:
  // A drag with the left button from aFrom by aBy in four steps.
  static void DragBy(QWidget *aWidget, QPoint aFrom, QPoint aBy,
                     Qt::KeyboardModifiers aMods = Qt::NoModifier) {
    QTest::mousePress(aWidget, Qt::LeftButton, aMods, aFrom);
    for (int step = 1; step <= 4; ++step)
      MoveHeld(aWidget, aFrom + aBy * step / 4, aMods);
    QTest::mouseRelease(aWidget, Qt::LeftButton, aMods, aFrom + aBy);
  }
  static QPoint Rounded(TRealPoint aPoint) { return {RoundReal(aPoint.rx), RoundReal(aPoint.ry)}; }
};

TEST_F(ToolsInPresentationTest, ARulerIsLengthenedByItsEndAndAProtractorTurnedByItsApex) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  TExecHandler *handler = Present();
  ASSERT_NE(handler, nullptr);

  TCommonObj *ruler = PlaceChoice(handler, QStringLiteral("定規"), QPoint(60, 60));
  ASSERT_NE(ruler, nullptr);
  EXPECT_TRUE(SysInfo().SelectObj().isEmpty()); // the choice is used up
  QVariantList length;
  ASSERT_TRUE(ruler->Value(QStringLiteral("固有値"), length));
  const qint64 before = length.value(0).toLongLong();
  // Selected by a click in its body, then its far end pulled 100 pixels.
  const std::vector<TRealPoint> &p = ruler->Polygon();
  QTest::mouseClick(handler, Qt::LeftButton, {},
                    Rounded(MidRealPoint(MidRealPoint(p[0], p[2]), p[0])));
  const QPoint end = Rounded(MidRealPoint(p[1], p[2])) - QPoint(4, 0);
  DragBy(handler, end, QPoint(100, 0));
  ASSERT_TRUE(ruler->Value(QStringLiteral("固有値"), length));
  // 100 pixels of the presented page, in millimetres of its zoom.
  const double added = 100 / (GetPixelsPerMM() * SystemZoom());
  EXPECT_NEAR(double(length.value(0).toLongLong()), before + added, 1.5);

  TCommonObj *protractor = PlaceChoice(handler, QStringLiteral("分度器"), QPoint(400, 400));
  ASSERT_NE(protractor, nullptr);
  const std::vector<TRealPoint> q0 = protractor->Polygon();
  const TRealPoint centre = q0[4];
  const TRealPoint apex = MidRealPoint(q0[0], q0[1]);
  const double radius = RealDistance(centre, apex);
  QTest::mouseClick(handler, Qt::LeftButton, {}, Rounded(MidRealPoint(centre, apex)));
  DragBy(handler, Rounded(apex) + QPoint(0, 3), QPoint(80, 30), Qt::ControlModifier);
  const std::vector<TRealPoint> &q = protractor->Polygon();
  const TRealPoint turned = MidRealPoint(q[0], q[1]);
  EXPECT_NEAR(q[4].rx, centre.rx, 1e-6);
  EXPECT_NEAR(q[4].ry, centre.ry, 1e-6);
  EXPECT_NEAR(RealDistance(q[4], turned), radius, 0.5);
  EXPECT_GT(turned.rx - apex.rx, 20) << "the apex went round to the right";
  EXPECT_TRUE(messages_->shown.isEmpty()) << messages_->shown.join(u'|').toStdString();
}

} // namespace
} // namespace lumora::test
