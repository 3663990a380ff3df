// The curves drawn out through the author's creation state: each left
// release places a control point, a right release places one more and ends
// the curve only once it has three.
#include <gtest/gtest.h>

#include "core/system/SysInfo.h"
#include "figures/Curves.h"
#include "shell/input/Grips.h"
#include "shell/modes/AuthorHandler.h"
#include "tests/shell/ShellFixtures.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

// Drives the author handler with simulated mouse input and checks the curve left on the page. A
// test picks a kind with Choose, drags out the first two points with one press and release, then
// adds a point with each PlaceAt. The creation event is fetched in mid-drag so its CreateNo can be
// read between releases.
class CurveCreationTest : public HandlerFixture<TAuthorHandler> {
protected:
  void Choose(const QString &aKind) {
    // CreateEvent is passed no kind, so the selection has to be in SysInfo before the call.
    SysInfo().SetSelectObj(aKind);
    SysInfo().SetSelectedFile(QStringLiteral("x"));
    handler_->CreateEvent(nullptr, omCreate);
  }
  // The mouse moved to (x, y) and released there with aButton.
  void PlaceAt(int x, int y, TMouseButton aButton = mbLeft) {
    Press(x, y, {}, aButton);
    handler_->MouseMove({}, x, y);
    Release(x, y, {}, aButton);
  }
  TCommonObj *Made() const {
    // The newest object is taken to be last in the pool; an empty page gives null instead of index
    // -1.
    return Page().Count() ? Page().Pool()->Items(Page().Count() - 1) : nullptr;
  }
};

TEST_F(CurveCreationTest, LeftClicksPlacePointsAndARightClickEndsFromThree) {
  for (const char16_t *kind : {u"閉曲線", u"開曲線"}) {
    SCOPED_TRACE(QString::fromUtf16(kind).toStdString());
    // The second kind is drawn on the page that already holds the first, so the count is compared
    // with this one.
    const int before = Page().Count();
    Choose(QString::fromUtf16(kind));
    Press(100, 400);
    for (int i = 1; i <= 3; ++i)
      handler_->MouseMove(TShiftState{ssLeft}, 100 + 20 * i, 400);
    auto *create = dynamic_cast<TCreate2Event *>(handler_->MouseEvent());
    ASSERT_NE(create, nullptr);
    Release(160, 400);
    // CreateNo is the index of the last point placed: the press gave point 0, this release point
    // 1.
    EXPECT_EQ(create->CreateNo, 1);
    PlaceAt(160, 460);
    EXPECT_EQ(create->CreateNo, 2);
    EXPECT_EQ(handler_->ObjMode(), omCreate) << "left releases never end it";
    PlaceAt(100, 460, mbRight);
    EXPECT_EQ(handler_->ObjMode(), omNon);

    ASSERT_EQ(Page().Count(), before + 1);
    TCommonObj *made = Made();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Param.ObjName, QString::fromUtf16(kind));
    EXPECT_EQ(made->Polygon(),
              (std::vector<TRealPoint>{{100, 400}, {160, 400}, {160, 460}, {100, 460}}));
    EXPECT_EQ(made->Param.Grabs, 4);
    EXPECT_EQ(made->GrabInfo()->Count(), 4);
    // Only the closed curve has ActiveGrabNo; -1 means it is no longer being drawn out.
    if (auto *closed = dynamic_cast<TClosedCurve *>(made)) EXPECT_EQ(closed->ActiveGrabNo, -1);
  }
}

TEST_F(CurveCreationTest, ARightClickOnTheSecondPointPlacesItWithoutEndingTheCurve) {
  Choose(QStringLiteral("閉曲線"));
  Press(200, 200);
  for (int i = 1; i <= 3; ++i)
    handler_->MouseMove(TShiftState{ssLeft}, 200 + 20 * i, 200);
  auto *create = dynamic_cast<TCreate2Event *>(handler_->MouseEvent());
  ASSERT_NE(create, nullptr);
  Release(260, 200, {}, mbRight);
  EXPECT_EQ(handler_->ObjMode(), omCreate);
  EXPECT_EQ(create->CreateNo, 1);
  // The third point, index 2, is the first at which a right release can end the curve.
  PlaceAt(230, 260, mbRight);
  EXPECT_EQ(handler_->ObjMode(), omNon);
  TCommonObj *made = Made();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Polygon(), (std::vector<TRealPoint>{{200, 200}, {260, 200}, {230, 260}}));
}

} // namespace
} // namespace lumora::test
