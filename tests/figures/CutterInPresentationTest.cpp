// The scissors in the real presentation window: a pupil drags them so that
// the blade crosses a see-through square that snaps, clicks the right ring
// and finds two pieces in the square's place; Ctrl+Z brings the square
// back.
#include <gtest/gtest.h>

#include "figures/Cutter.h"
#include "shell/input/Grips.h"
#include "tests/teaching_tools/ToolsFixture.h"

namespace lumora::test {
namespace {

class CutterInPresentationTest : public ToolsWindowsFixture {
protected:
  static void DragBy(QWidget *aWidget, QPoint aFrom, QPoint aBy) {
    QTest::mousePress(aWidget, Qt::LeftButton, {}, aFrom);
    for (int step = 1; step <= 4; ++step)
      MoveHeld(aWidget, aFrom + aBy * step / 4);
    QTest::mouseRelease(aWidget, Qt::LeftButton, {}, aFrom + aBy);
  }
  static QPoint Rounded(TRealPoint aPoint) { return {RoundReal(aPoint.rx), RoundReal(aPoint.ry)}; }
  static int CountOf(const QString &aKind) {
    int n = 0;
    for (int k = 0; k < Page()->Count(); ++k)
      n += Page()->Items(k)->Param.ObjName == aKind ? 1 : 0;
    return n;
  }
};

TEST_F(CutterInPresentationTest, ThePupilCutsASquareAndUndoBringsItBack) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  TExecHandler *handler = Present();
  ASSERT_NE(handler, nullptr);
  const QString kSquare = QStringLiteral("正方形");
  const QString kPiece = QStringLiteral("被切断OBJ");

  TCommonObj *square = PlaceChoice(handler, kSquare, QPoint(300, 300));
  ASSERT_NE(square, nullptr);
  square->Param.ActType.Include(atAdsorb);
  // See-through: after the cut the scissors are drawn again over the page.
  square->Param.Transparency = 50;
  square->ReMake();
  const std::vector<TRealPoint> corners = square->Polygon();
  auto *scissors = dynamic_cast<TCutterObjEx *>(
      PlaceChoice(handler, QStringLiteral("オブジェ・カッター"), QPoint(100, 100)));
  ASSERT_NE(scissors, nullptr);

  // The pivot carries the scissors above the square, then the tip is pulled
  // down across it.
  const TRealPoint top = MidRealPoint(corners[0], corners[1]);
  const TRealPoint start{top.rx + 20, top.ry - 40};
  QTest::mouseClick(handler, Qt::LeftButton, {}, Rounded(scissors->P(2)));
  DragBy(handler, Rounded(scissors->P(2)), Rounded(SubRealPoint(start, scissors->P(3))));
  ASSERT_NEAR(scissors->P(3).rx, start.rx, 1);
  ASSERT_NEAR(scissors->P(3).ry, start.ry, 1);
  const TRealPoint bottom = MidRealPoint(corners[2], corners[3]);
  DragBy(handler, Rounded(scissors->P(4)),
         Rounded(SubRealPoint({bottom.rx + 20, bottom.ry + 40}, scissors->P(4))));
  ASSERT_TRUE(scissors->FEnable);

  QTest::mouseClick(handler, Qt::LeftButton, {}, Rounded(scissors->P(1)));
  EXPECT_EQ(CountOf(kSquare), 0);
  EXPECT_EQ(CountOf(kPiece), 2);
  // The blade is home again, and so are its grips.
  EXPECT_NEAR(RealDistance(scissors->P(3), scissors->P(4)), RealDistance({}, scissors->FHome),
              1e-9);
  TGripGrabs *grips = handler->GripGrabs();
  ASSERT_NE(grips, nullptr);
  ASSERT_EQ(grips->OwnObj(), scissors);
  EXPECT_EQ(grips->GrabBounds().at(4), scissors->P(4));

  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(CountOf(kSquare), 1);
  EXPECT_EQ(CountOf(kPiece), 0);
  EXPECT_TRUE(messages_->shown.isEmpty()) << messages_->shown.join(u'|').toStdString();
}

} // namespace
} // namespace lumora::test
