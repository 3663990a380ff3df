// The lines drawn out through the author's creation state: the straight
// line ends once its end is far enough from its start or on the right
// button; the polyline takes a point per left click and ends only on the
// right button; the arrow ends with its tail end.
#include <gtest/gtest.h>

#include "core/system/SysInfo.h"
#include "figures/Lines.h"
#include "shell/modes/AuthorHandler.h"
#include "tests/shell/ShellFixtures.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

class LineCreationTest : public HandlerFixture<TAuthorHandler> {
protected:
  void RegisterKinds() override {}

  void Choose(const char16_t *aKind) {
    SysInfo().SetSelectObj(QString::fromUtf16(aKind));
    SysInfo().SetSelectedFile(QStringLiteral("x"));
    handler_->CreateEvent(nullptr, omCreate);
  }
  // A press at (x0, y0) drawn out with the left button to (x1, y1).
  void DrawOut(int x0, int y0, int x1, int y1) {
    Press(x0, y0);
    for (int step = 1; step <= 4; ++step)
      handler_->MouseMove(TShiftState{ssLeft}, x0 + (x1 - x0) * step / 4,
                          y0 + (y1 - y0) * step / 4);
    Release(x1, y1);
  }
  // The next point of a figure being drawn: a press, a move and a release
  // there with aButton.
  void Next(int x, int y, TMouseButton aButton = mbLeft) {
    Press(x, y, {}, aButton);
    handler_->MouseMove({}, x, y);
    Release(x, y, {}, aButton);
  }
  bool Creating() const { return handler_->ObjMode() == omCreate; }
  TCommonObj *Last() const { return Page().Pool()->Items(Page().Count() - 1); }
};

TEST_F(LineCreationTest, StraightLineEndsWhenLongEnoughOrOnTheRightButton) {
  Choose(TStraight::kKindName);
  DrawOut(100, 100, 160, 100);
  EXPECT_FALSE(Creating());
  EXPECT_EQ(Last()->Polygon(), (std::vector<TRealPoint>{{100, 100}, {160, 100}}));

  // Released 3 pixels from its start: not yet a line; the right button
  // ends it.
  Choose(TStraight::kKindName);
  DrawOut(300, 300, 303, 300);
  EXPECT_TRUE(Creating());
  Next(360, 340, mbRight);
  EXPECT_FALSE(Creating());
  EXPECT_EQ(&Last()->ClassType(), &ObjClassOf<TStraight>());
  EXPECT_EQ(Last()->Polygon().size(), 2u);
}

TEST_F(LineCreationTest, PolylineAddsAPointPerLeftClickAndEndsOnlyOnTheRightButton) {
  Choose(TMultiLine::kKindName);
  DrawOut(100, 100, 160, 100);
  EXPECT_TRUE(Creating());
  Next(160, 160);
  EXPECT_TRUE(Creating());
  Next(220, 160);
  EXPECT_TRUE(Creating());
  Next(220, 220, mbRight);
  EXPECT_FALSE(Creating());
  TCommonObj *made = Last();
  EXPECT_EQ(made->Param.ObjName, QStringLiteral("折れ線"));
  // The right click places the last point.
  EXPECT_EQ(made->Polygon(),
            (std::vector<TRealPoint>{{100, 100}, {160, 100}, {160, 160}, {220, 160}, {220, 220}}));
  EXPECT_EQ(made->Param.Grabs, 5);
  EXPECT_EQ(made->GrabInfo()->Count(), 5);
}

TEST_F(LineCreationTest, ArrowEndsWithItsTailEnd) {
  Choose(TkArrow::kKindName);
  DrawOut(100, 100, 200, 100); // the bend
  EXPECT_TRUE(Creating());
  Next(240, 60); // the tail end
  EXPECT_FALSE(Creating());
  TCommonObj *made = Last();
  ASSERT_EQ(made->Polygon().size(), 4u);
  EXPECT_EQ(made->Polygon()[0], (TRealPoint{100, 100}));
  EXPECT_EQ(made->Polygon()[2], (TRealPoint{200, 100}));
  EXPECT_EQ(made->Polygon()[3], (TRealPoint{240, 60}));
}

} // namespace
} // namespace lumora::test
