// The equal-area triangle in the real presentation window: placed as the
// palette's choice, it is the presentation class; a pupil's drag of a
// vertex slides it parallel to the opposite side, keeping the area, and a
// drag of an edge grip changes nothing.
#include <QVariant>
#include <gtest/gtest.h>

#include "figures/Triangles.h"
#include "tests/teaching_tools/ToolsFixture.h"

namespace lumora::test {
namespace {

class TriangleInPresentationTest : public ToolsWindowsFixture {
protected:
  static void DragBy(QWidget *aWidget, QPoint aFrom, QPoint aBy) {
    QTest::mousePress(aWidget, Qt::LeftButton, {}, aFrom);
    for (int step = 1; step <= 4; ++step)
      MoveHeld(aWidget, aFrom + aBy * step / 4);
    QTest::mouseRelease(aWidget, Qt::LeftButton, {}, aFrom + aBy);
  }
  static QPoint Rounded(TRealPoint aPoint) { return {RoundReal(aPoint.rx), RoundReal(aPoint.ry)}; }
  static double Area(const std::vector<TRealPoint> &aP) {
    return std::fabs(PolygonArea(std::span<const TRealPoint>(aP).first(3)));
  }
};

TEST_F(TriangleInPresentationTest, AVertexSlidesKeepingTheAreaAndEdgesStay) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  TExecHandler *handler = Present();
  ASSERT_NE(handler, nullptr);
  TCommonObj *obj = PlaceChoice(handler, QStringLiteral("等積三角形"), QPoint(200, 200));
  ASSERT_NE(obj, nullptr);
  ASSERT_NE(dynamic_cast<TkTrianglep *>(obj), nullptr);

  const std::vector<TRealPoint> p0 = obj->Polygon();
  const double area = Area(p0);
  QTest::mouseClick(handler, Qt::LeftButton, {}, Rounded(TriangleCentroid(p0)));
  // Vertex 0 pulled right and down: it slides along the parallel to the
  // side 1-2 (horizontal), so only its x changes.
  DragBy(handler, Rounded(p0[0]), QPoint(40, 25));
  const std::vector<TRealPoint> p1 = obj->Polygon();
  EXPECT_GT(p1[0].rx - p0[0].rx, 20);
  EXPECT_NEAR(p1[0].ry, p0[0].ry, 1e-6);
  EXPECT_EQ(p1[1], p0[1]);
  EXPECT_EQ(p1[2], p0[2]);
  EXPECT_NEAR(Area(p1), area, 1e-6);

  // The middle of the side 1-2 cannot be dragged.
  QTest::mouseClick(handler, Qt::LeftButton, {}, Rounded(TriangleCentroid(p1)));
  DragBy(handler, Rounded(MidRealPoint(p1[1], p1[2])), QPoint(0, -30));
  for (size_t i = 0; i < 3; ++i)
    EXPECT_EQ(obj->Polygon()[i], p1[i]) << i;
  EXPECT_TRUE(messages_->shown.isEmpty()) << messages_->shown.join(u'|').toStdString();
}

} // namespace
} // namespace lumora::test
