// The elliptic arc drawn out in the author window's creation state and then
// reshaped by a grip: five points, five grabs and five grips after every
// step, whichever button ends the drawing out.
#include <cmath>
#include <gtest/gtest.h>

#include "figures/EllipticArc.h"
#include "shell/input/Drag.h"
#include "shell/input/Grips.h"
#include "shell/modes/AuthorHandler.h"
#include "tests/shell/ShellFixtures.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

class EllipticArcCreationTest : public HandlerFixture<TAuthorHandler> {
protected:
  void RegisterKinds() override {}

  void Choose(const QString &aKind) {
    SysInfo().SetSelectObj(aKind);
    SysInfo().SetSelectedFile(QStringLiteral("x"));
    handler_->CreateEvent(nullptr, omCreate);
  }
  TEllipticArc *Made() const {
    return Page().Count() ? dynamic_cast<TEllipticArc *>(Page().Pool()->Items(Page().Count() - 1))
                          : nullptr;
  }
  static void ExpectFivePoints(TEllipticArc &aArc, TGripGrabs *aGrips) {
    EXPECT_EQ(aArc.Polygon().size(), 5u);
    EXPECT_EQ(aArc.Param.Grabs, 5);
    EXPECT_EQ(aArc.GrabInfo()->Count(), 5);
    if (aGrips) EXPECT_EQ(aGrips->Count(), 5);
    EXPECT_TRUE(aArc.EllipData().HasArc());
  }
};

TEST_F(EllipticArcCreationTest, DrawnOutFromOneAxisEndToTheOtherAndReshapedItKeepsFivePoints) {
  for (TMouseButton button : {mbLeft, mbRight}) {
    SCOPED_TRACE(int(button));
    Choose(QString::fromUtf16(TEllipticArc::kKindName));
    // The first axis end at the press, the other follows the mouse along
    // the axis; a right release lowers the grab count on the way.
    Press(300, 300);
    for (int i = 1; i <= 3; ++i)
      handler_->MouseMove(TShiftState{ssLeft}, 300 + 100 * i / 3, 300);
    Release(400, 300, {}, button);
    ASSERT_EQ(handler_->ObjMode(), omNon);
    TEllipticArc *made = Made();
    ASSERT_NE(made, nullptr);
    ExpectFivePoints(*made, handler_->GripGrabs());
    EXPECT_NEAR(made->Polygon()[0].rx, 300, 1);
    EXPECT_NEAR(made->Polygon()[2].rx, 400, 1);
    EXPECT_FALSE(made->EllipData().DrawsFromB());

    // End A dragged towards the centre by its grip: it stays on the
    // ellipse, and the figure keeps its five points and grips.
    TObjDrag drag(handler_->Context(), handler_->GripGrabs(), [this] { return &Page(); });
    drag.Open(made);
    ASSERT_EQ(drag.DragRect().size(), 5u);
    const TRealPoint centre = MidRealPoint(made->Polygon()[0], made->Polygon()[2]);
    const TRealPoint a = made->Polygon()[4];
    ASSERT_TRUE(
        drag.Sizzing(4, {std::round((centre.rx - a.rx) / 2), std::round((centre.ry - a.ry) / 2)}));
    drag.Close(true);
    ExpectFivePoints(*made, handler_->GripGrabs());
    const TRealPoint moved = made->Polygon()[4];
    const TEllipData &g = made->EllipData();
    const double ax = (moved.rx - g.Center().rx) / g.Long();
    const double ay = (moved.ry - g.Center().ry) / g.Short();
    EXPECT_NEAR(ax * ax + ay * ay, 1, 0.02);
    EXPECT_LT(RealDistance(g.PosA(), moved), 1e-6);
  }
}

} // namespace
} // namespace lumora::test
