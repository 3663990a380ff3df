// The arc and the sector drawn out in the author window's creation state:
// centre at the press, the first end at the release, then the middle and the
// other end, each placed by a click; the fourth click ends, whatever button.
#include <cmath>
#include <gtest/gtest.h>

#include "core/drawable/DrawObj.h"
#include "figures/Arcs.h"
#include "shell/modes/AuthorHandler.h"
#include "tests/shell/ShellFixtures.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

class ArcCreationTest : public HandlerFixture<TAuthorHandler> {
protected:
  void RegisterKinds() override {}

  void Choose(const QString &aKind) {
    SysInfo().SetSelectObj(aKind);
    SysInfo().SetSelectedFile(QStringLiteral("x"));
    handler_->CreateEvent(nullptr, omCreate);
  }
  void ClickWith(int x, int y, TMouseButton aButton) {
    handler_->MouseMove({}, x, y);
    Press(x, y, {}, aButton);
    Release(x, y, {}, aButton);
  }
};

TEST_F(ArcCreationTest, FourthClickEndsAndAnEarlierRightClickDoesNot) {
  for (const char16_t *kind : {TkCircleko::kKindName, TkCircleoug::kKindName}) {
    for (TMouseButton last : {mbLeft, mbRight}) {
      SCOPED_TRACE(testing::Message() << QString::fromUtf16(kind).toStdString() << " " << last);
      const int before = Page().Count();
      Choose(QString::fromUtf16(kind));
      // The centre at the press, the first end where the drag is let go.
      Press(300, 300);
      for (int i = 1; i <= 3; ++i)
        handler_->MouseMove(TShiftState{ssLeft}, 300, 300 - 80 * i / 3);
      Release(300, 220);
      ASSERT_EQ(handler_->ObjMode(), omCreate);
      // A right click before the middle is placed neither places it nor ends.
      ClickWith(380, 300, mbRight);
      EXPECT_EQ(handler_->ObjMode(), omCreate);
      ClickWith(380, 300, mbLeft);
      EXPECT_EQ(handler_->ObjMode(), omCreate);
      ClickWith(300, 380, last);
      EXPECT_EQ(handler_->ObjMode(), omNon);

      ASSERT_EQ(Page().Count(), before + 1);
      auto *made = dynamic_cast<TCustomArc *>(Page().Pool()->Items(Page().Count() - 1));
      ASSERT_NE(made, nullptr);
      EXPECT_EQ(made->Param.Grabs, 4);
      EXPECT_EQ(made->ActiveGrabNo, -1);
      const TRealPoint expected[] = {{300, 300}, {300, 220}, {380, 300}, {300, 380}};
      ASSERT_EQ(made->Polygon().size(), 4u);
      // Within a pixel: the grips move by whole-pixel offsets from the
      // default figure's points.
      for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(made->Polygon()[i].rx, expected[i].rx, 1) << i;
        EXPECT_NEAR(made->Polygon()[i].ry, expected[i].ry, 1) << i;
      }
      QVariantList value;
      ASSERT_TRUE(made->Value(QStringLiteral("固有値"), value));
      EXPECT_EQ(value.value(0).toInt(), 180);
    }
  }
}

// Clicks with no move before them leave the middle and the last end where
// the figure had them: the last click still places the figure by the shape
// rule, on the circle of its middle, and the figure is drawn out no more.
TEST_F(ArcCreationTest, ClicksWithoutAMoveEndOnTheCircleOfTheMiddle) {
  for (const char16_t *kind : {TkCircleko::kKindName, TkCircleoug::kKindName}) {
    SCOPED_TRACE(QString::fromUtf16(kind).toStdString());
    const int before = Page().Count();
    Choose(QString::fromUtf16(kind));
    // The first end 100 from the centre; the default middle lies at 80.
    Press(300, 300);
    for (int i = 1; i <= 3; ++i)
      handler_->MouseMove(TShiftState{ssLeft}, 300, 300 - 100 * i / 3);
    Release(300, 200);
    for (const TPoint at : {TPoint{380, 300}, TPoint{300, 380}}) {
      Press(at.X, at.Y);
      Release(at.X, at.Y);
    }
    ASSERT_EQ(handler_->ObjMode(), omNon);
    ASSERT_EQ(Page().Count(), before + 1);
    auto *made = dynamic_cast<TCustomArc *>(Page().Pool()->Items(Page().Count() - 1));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->ActiveGrabNo, -1);
    // From twelve to three o'clock at the middle's radius.
    const double s = 80 / std::sqrt(2.0);
    const TRealPoint expected[] = {{300, 300}, {300, 220}, {300 + s, 300 - s}, {380, 300}};
    ASSERT_EQ(made->Polygon().size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_NEAR(made->Polygon()[i].rx, expected[i].rx, 1e-6) << i;
      EXPECT_NEAR(made->Polygon()[i].ry, expected[i].ry, 1e-6) << i;
    }
  }
}

} // namespace
} // namespace lumora::test
