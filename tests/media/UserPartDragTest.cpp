// A user part under the presentation mouse handler: a drag on an inner
// object moves the part as one, a Ctrl-drag turns it about its centre
// child, and a part that can be neither sized nor turned ignores presses
// on its grips.
#include <cmath>
#include <gtest/gtest.h>

#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/ObjPool.h"
#include "core/stream/MetaStream.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "media/userparts/UserObj.h"
#include "media/userparts/UserObjEvent.h"
#include "media/userparts/UserObjEx.h"
#include "platform/ui/MessageBox.h"
#include "presentation/ExecHandler.h"
#include "presentation/SpriteList.h"
#include "shell/input/Grips.h"
#include "tests/kinds/FigureKinds.h"
#include "tests/shell/ShellFixtures.h"
#include "tests/support/MessageBoxes.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

// Drives the presentation handler with simulated presses and drags and checks where a part's
// children end up. Present builds the part in author mode, passes it through a memory stream and
// reads it back onto the page as a TUserObjEx, so the global system mode changes halfway. The
// tests then look the children up by type or kind name, copy their first points, act through
// handler_ and compare the points afterwards.
class UserPartDragTest : public HandlerFixture<TExecHandler> {
protected:
  std::unique_ptr<IMessageBox> NewMessageBox() override { return std::make_unique<TSilentBox>(); }
  void SetUp() override {
    // If the base set-up fails, this returns at once, so no grab handle is registered for a
    // fixture that is not ready.
    ASSERT_NO_FATAL_FAILURE(HandlerFixture::SetUp());
    SysInfo().SetGrabHandle(handler_);
  }
  void TearDown() override {
    SpriteList(TCoreContext::Get()).Stop();
    HandlerFixture::TearDown();
  }

  // A part with one inner figure (20, 10)-(60, 30), built in author mode
  // and read back for presentation at (200, 200) with the abilities aAct.
  TUserObjEx *Present(TActType aAct) {
    // The mode must be set before CreateObject: the same kind name gives a TUserObjDe here and a
    // TUserObjEx under smExec. The static_cast below is unchecked and relies on it.
    SysInfo().SetSysMode(smAuthor);
    std::unique_ptr<TCommonObj> made =
        ObjClassList().CreateObject(QString::fromUtf16(kUserObjKind));
    auto *author = static_cast<TUserObjDe *>(made.get());
    auto *figure = static_cast<TTestRect *>(author->AddObj(NewObject<TTestRect>()));
    figure->Place({{20, 10}, {60, 10}, {60, 30}, {20, 30}});
    author->FrontRect(false);
    author->Param.ActType = aAct;
    TMetaStream stream;
    author->SaveToStream(stream);
    // Saving leaves the position behind the last byte, so reading needs the rewind.
    stream.SetPosition(0);
    SysInfo().SetSysMode(smExec);
    std::unique_ptr<TCommonObj> read =
        ObjClassList().CreateObject(QString::fromUtf16(kUserObjKind));
    read->LoadFromStream(stream);
    // The page owns the part from here on and callers get a plain pointer. It is null if the
    // registry made another class, which the tests assert before use.
    auto *part = dynamic_cast<TUserObjEx *>(Page().AddObj(std::move(read)));
    if (!part) return nullptr;
    part->UpdateLink(&Page());
    part->Move(TRealPoint{200, 200}, nullptr, true);
    part->Open(1);
    part->Maker()->SetCenter();
    return part;
  }
  static TTestRect *Figure(TUserObjEx *aPart) {
    for (TCommonObj *child : aPart->Children())
      if (auto *figure = dynamic_cast<TTestRect *>(child)) return figure;
    return nullptr;
  }
  // Matches the kind name in Param, not the C++ type. It gives null when no child has that kind,
  // and the tests use the result without checking it.
  static TCommonObj *Kind(TUserObjEx *aPart, const char16_t *aKind) {
    for (TCommonObj *child : aPart->Children())
      if (child->Param.ObjName == QStringView(aKind)) return child;
    return nullptr;
  }
};

TEST_F(UserPartDragTest, ADragOnAnInnerFigureMovesThePartAsOne) {
  TUserObjEx *part = Present({atShow, atDrag, awUser});
  ASSERT_NE(part, nullptr);
  TTestRect *figure = Figure(part);
  // The points are copied by value, since the drag changes the polygons they come from.
  const TRealPoint start = figure->Polygon()[0];
  const TRealPoint input = Kind(part, kUserInputKind)->Polygon()[0];
  const TRealPoint centre = Kind(part, kUserCenterKind)->Polygon()[0];
  // The press lies 10 right of and below the figure's corner, inside its 40 x 20. With the corner
  // at (220, 210), press (230, 220) and release (270, 230) give a shift of (40, 20).
  Drag(int(start.rx) + 10, int(start.ry) + 10, int(start.rx) + 50, int(start.ry) + 30, 4);
  EXPECT_EQ(figure->Polygon()[0], (TRealPoint{start.rx + 40, start.ry + 20}));
  // While presenting the part's outline is that of its drawn children.
  EXPECT_EQ(part->Polygon()[0], (TRealPoint{start.rx + 40 - 1, start.ry + 20 - 1}));
  EXPECT_EQ(Kind(part, kUserCenterKind)->Polygon()[0],
            (TRealPoint{centre.rx + 40, centre.ry + 20}));
  // The input is a connector and stays exactly where it was, although the drag moves the part "as
  // one".
  EXPECT_EQ(Kind(part, kUserInputKind)->Polygon()[0], input);
}

TEST_F(UserPartDragTest, APressOnTheGripOfAPartThatCanNeitherSizeNorTurnIsIgnored) {
  struct Case {
    const char *what;
    TActType acts;
    bool opens;
  };
  // The two cases differ in atSize alone and neither has atRotate, so the different outcome can
  // come only from the ability to be sized.
  for (const Case &c : {Case{"drag only", {atShow, atDrag, awUser}, false},
                        Case{"sizable", {atShow, atDrag, atSize, awUser}, true}}) {
    SCOPED_TRACE(c.what);
    TUserObjEx *part = Present(c.acts);
    ASSERT_NE(part, nullptr);
    // OwnEvent answers a general event class with the part's own one. MyHandle must name the
    // handler afterwards.
    EXPECT_EQ(part->OwnEvent(handler_, TExObjEvent::StaticClass()), TUserObjExEvent::StaticClass());
    EXPECT_EQ(part->MyHandle, handler_);
    ASSERT_EQ(part->OwnEvent(handler_, TExGrabEvent::StaticClass()),
              TUserExGrabEvent::StaticClass());
    part->FrontRect(true);
    // Corners run clockwise from the top left, so index 2 is the bottom right one.
    const TRealPoint grip = part->Polygon()[2];
    // Starting from gsNormal means that a gsOpen seen later was set by the press.
    handler_->SetGrabState(gsNormal);
    handler_->CreateEvent(TUserExGrabEvent::StaticClass(), part);
    TShiftState held;
    held.Include(ssLeft);
    handler_->MouseEvent()->MouseDown(mbLeft, held, int(grip.rx), int(grip.ry));
    EXPECT_EQ(handler_->GrabState() == gsOpen, c.opens);
    // The grab event was made for this part, so the handler gets its normal event back before the
    // part leaves the page.
    handler_->CreateNormalEvent();
    TCommonObj *gone = part;
    Page().RemoveObj(gone);
  }
}

TEST_F(UserPartDragTest, ACtrlDragOnAnInnerFigureTurnsThePartAboutItsCentreChild) {
  // atDrag is allowed as well, so it is the Ctrl key that makes this drag a turn and not a move.
  TUserObjEx *part = Present({atShow, atDrag, atRotate, awUser});
  ASSERT_NE(part, nullptr);
  TTestRect *figure = Figure(part);
  const TRealPoint centre = Kind(part, kUserCenterKind)->Polygon()[0];
  const TRealPoint corner = figure->Polygon()[0];
  TShiftState ctrl;
  ctrl.Include(ssCtrl);
  const TRealPoint at = figure->BCenter();
  Drag(int(at.rx), int(at.ry), int(at.rx), int(at.ry) + 40, 4, ctrl);
  const TRealPoint turned = figure->Polygon()[0];
  // The corner must really have moved; without this check a part that never turned would pass the
  // distance check below.
  EXPECT_GT(std::hypot(turned.rx - corner.rx, turned.ry - corner.ry), 1.0);
  EXPECT_NEAR(std::hypot(turned.rx - centre.rx, turned.ry - centre.ry),
              std::hypot(corner.rx - centre.rx, corner.ry - centre.ry), 0.01);
  // A centre that stays put rules out that the part was dragged along while it turned.
  EXPECT_EQ(Kind(part, kUserCenterKind)->Polygon()[0], centre);
}

} // namespace
} // namespace lumora::test
