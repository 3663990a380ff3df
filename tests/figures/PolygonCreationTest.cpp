// The free polygon drawn out through the author's creation state: each left
// release places a vertex, a right release ends it only once it has three,
// and a vertex too near the line through the first two is not placed.
#include <gtest/gtest.h>

#include "core/system/SysInfo.h"
#include "figures/Polygons.h"
#include "shell/input/Grips.h"
#include "shell/modes/AuthorHandler.h"
#include "tests/shell/ShellFixtures.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

class PolygonCreationTest : public HandlerFixture<TAuthorHandler> {
protected:
  void Choose(const QString &aKind) {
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
  TkOctagonf *Made() const {
    return Page().Count() ? dynamic_cast<TkOctagonf *>(Page().Pool()->Items(Page().Count() - 1))
                          : nullptr;
  }
};

TEST_F(PolygonCreationTest, LeftClicksAddVerticesAndARightClickEndsFromThree) {
  Choose(QStringLiteral("多角形"));
  Press(100, 400);
  for (int i = 1; i <= 3; ++i)
    handler_->MouseMove(TShiftState{ssLeft}, 100 + 20 * i, 400);
  auto *create = dynamic_cast<TCreate2Event *>(handler_->MouseEvent());
  ASSERT_NE(create, nullptr);
  // A right release with two vertices places nothing and does not end it.
  Release(160, 400, {}, mbRight);
  EXPECT_EQ(handler_->ObjMode(), omCreate);
  EXPECT_EQ(create->CreateNo, 0);
  Release(160, 400);
  EXPECT_EQ(create->CreateNo, 1);

  // 4 pixels from the line through vertices 0 and 1: not placed; 5: placed.
  PlaceAt(130, 404);
  EXPECT_EQ(create->CreateNo, 1);
  EXPECT_EQ(handler_->ObjMode(), omCreate);
  PlaceAt(130, 405);
  EXPECT_EQ(create->CreateNo, 2);
  PlaceAt(160, 460);
  EXPECT_EQ(create->CreateNo, 3);
  EXPECT_EQ(handler_->ObjMode(), omCreate) << "left releases never end it";
  PlaceAt(100, 460, mbRight);
  EXPECT_EQ(handler_->ObjMode(), omNon);

  TkOctagonf *made = Made();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Polygon(),
            (std::vector<TRealPoint>{{100, 400}, {160, 400}, {130, 405}, {160, 460}, {100, 460}}));
  EXPECT_EQ(made->Param.Grabs, 5);
  EXPECT_EQ(made->ActiveGrabNo, -1);
  EXPECT_EQ(made->GrabInfo()->Count(), 5);
}

TEST_F(PolygonCreationTest, ARightClickAfterTwoVerticesEndsATriangle) {
  Choose(QStringLiteral("多角形"));
  Drag(200, 200, 260, 200, 3);
  PlaceAt(230, 260, mbRight);
  EXPECT_EQ(handler_->ObjMode(), omNon);
  TkOctagonf *made = Made();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Polygon(), (std::vector<TRealPoint>{{200, 200}, {260, 200}, {230, 260}}));
}

} // namespace
} // namespace lumora::test
