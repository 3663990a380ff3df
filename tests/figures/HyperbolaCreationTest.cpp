// The hyperbola drawn out in the author window's creation state: the whole
// figure follows the mouse by its centre and is placed when the left button
// is let go; let go with the right button, it is placed with end A there.
// Either way it has its five points.
#include <gtest/gtest.h>

#include "core/system/SysInfo.h"
#include "figures/Hyperbola.h"
#include "shell/modes/AuthorHandler.h"
#include "tests/shell/ShellFixtures.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

class HyperbolaCreationTest : public HandlerFixture<TAuthorHandler> {
protected:
  void RegisterKinds() override {}

  void Choose() {
    SysInfo().SetSelectObj(QString::fromUtf16(THyperbola::kKindName));
    SysInfo().SetSelectedFile(QStringLiteral("x"));
    handler_->CreateEvent(nullptr, omCreate);
  }
  // Pressed at (x0, y0) and drawn out with the left button to (x1, y1).
  void DrawOut(int x0, int y0, int x1, int y1) {
    Press(x0, y0);
    for (int step = 1; step <= 4; ++step)
      handler_->MouseMove(TShiftState{ssLeft}, x0 + (x1 - x0) * step / 4,
                          y0 + (y1 - y0) * step / 4);
  }
  THyperbola *Made() const {
    return dynamic_cast<THyperbola *>(Page().Pool()->Items(Page().Count() - 1));
  }
  // The default figure with its centre at aCentre.
  static std::vector<TRealPoint> DefaultAt(TRealPoint aCentre) {
    std::vector<TRealPoint> points = THyperbola::DefaultPolygon();
    const TRealPoint shift = SubRealPoint(aCentre, points[0]);
    for (TRealPoint &p : points)
      p = AddRealPoint(p, shift);
    return points;
  }
  static void ExpectFivePoints(const THyperbola &aMade, const std::vector<TRealPoint> &aExpected) {
    EXPECT_EQ(aMade.Param.Grabs, 5);
    EXPECT_EQ(aMade.GrabInfo()->Count(), 5);
    ASSERT_EQ(aMade.Polygon().size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
      EXPECT_NEAR(aMade.Polygon()[i].rx, aExpected[i].rx, 1e-6) << i;
      EXPECT_NEAR(aMade.Polygon()[i].ry, aExpected[i].ry, 1e-6) << i;
    }
  }
};

TEST_F(HyperbolaCreationTest, LeftButtonPlacesTheFigureByItsCentre) {
  Choose();
  const int before = Page().Count();
  DrawOut(300, 300, 340, 280);
  Release(340, 280);
  EXPECT_EQ(handler_->ObjMode(), omNon);
  ASSERT_EQ(Page().Count(), before + 1);
  ASSERT_NE(Made(), nullptr);
  ExpectFivePoints(*Made(), DefaultAt({340, 280}));
  QVariantList value;
  EXPECT_TRUE(Made()->Value(QStringLiteral("固有値"), value));
}

TEST_F(HyperbolaCreationTest, RightButtonPlacesEndAWhereItIsLetGo) {
  Choose();
  DrawOut(300, 300, 340, 280);
  Release(200, 100, {}, mbRight);
  EXPECT_EQ(handler_->ObjMode(), omNon);
  ASSERT_NE(Made(), nullptr);
  // The default end A lies at (4.86, -150) from the centre.
  ExpectFivePoints(*Made(), DefaultAt({200 - 4.86, 100 + 150}));
  // The grips are the five points again.
  TGrabRect grips(5);
  Made()->PolygonToGrab(grips);
  EXPECT_EQ(grips, Made()->Polygon());
}

} // namespace
} // namespace lumora::test
