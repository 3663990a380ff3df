// The presentation state of the text table over the real presentation
// handler: the table hands it out through the handler's table class; a
// table that cannot move ignores a press, a selectable one selects the
// clicked cell, a draggable one is dragged with its cells.
#include <gtest/gtest.h>

#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "platform/ui/MessageBox.h"
#include "presentation/ExTableEvent.h"
#include "presentation/ExecHandler.h"
#include "presentation/SpriteList.h"
#include "shell/input/Grips.h"
#include "tests/shell/ShellFixtures.h"
#include "tests/support/MessageBoxes.h"
#include "tests/support/StartedContext.h"
#include "text/TextTable.h"

namespace lumora::test {
namespace {

class ExTableEvent : public HandlerFixture<TExecHandler> {
protected:
  std::unique_ptr<IMessageBox> NewMessageBox() override { return std::make_unique<TSilentBox>(); }
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(HandlerFixture::SetUp());
    SysInfo().SetGrabHandle(handler_);
    SysInfo().SetSysMode(smExec);
    TMakeInfo2::Get().SysMode = smExec;
  }
  void TearDown() override {
    SpriteList(TCoreContext::Get()).Stop();
    HandlerFixture::TearDown();
  }
  // A table at (100, 100) with the abilities aAct: cells of 50 x 30.
  TTextTable *Table(TActType aAct) {
    std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(QStringLiteral("文字表"));
    auto *table = static_cast<TTextTable *>(Page().AddObj(std::move(made)));
    table->Param.ActType = aAct;
    table->Move({100, 100}, nullptr, true);
    table->ReMake();
    return table;
  }
};

TEST_F(ExTableEvent, TheTableHandsOutTheHandlersTableState) {
  TTextTable *table = Table({atShow, atDrag});
  EXPECT_EQ(handler_->TableClass, TExTableEvent::StaticClass());
  EXPECT_EQ(table->OwnEvent(handler_, TExObjEvent::StaticClass()), TExTableEvent::StaticClass());
  EXPECT_EQ(table->OwnEvent(handler_, TExGrabEvent::StaticClass()), nullptr);
  EXPECT_NE(dynamic_cast<TTextTableExe *>(table->Ex()), nullptr);
}

TEST_F(ExTableEvent, ATableThatCannotMoveIgnoresAPress) {
  TTextTable *table = Table({atShow});
  Press(175, 145);
  ASSERT_EQ(Current(), TExTableEvent::StaticClass());
  EXPECT_EQ(handler_->GrabState(), gsNormal);
  EXPECT_NE(handler_->GripGrabs()->OwnObj(), table);
  Release(175, 145);
  EXPECT_EQ(table->ActiveCell(), nullptr);
  EXPECT_EQ(handler_->GrabState(), gsNormal);
}

TEST_F(ExTableEvent, ASelectableTableSelectsTheClickedCell) {
  TTextTable *table = Table({atShow, atSelectable});
  Click(175, 145);
  EXPECT_EQ(table->ActiveCell(), table->Cell(1, 1));
  EXPECT_EQ(handler_->ActiveObj(), table->Cell(1, 1));
  EXPECT_EQ(handler_->GripGrabs()->OwnObj(), table->Cell(1, 1));
  // The cell's frame is its one grip shown.
  ASSERT_GE(handler_->GripGrabs()->Count(), 1);
  Click(275, 175);
  EXPECT_EQ(table->ActiveCell(), table->Cell(3, 2));
  EXPECT_EQ(handler_->GripGrabs()->OwnObj(), table->Cell(3, 2));
}

TEST_F(ExTableEvent, ADraggableTableIsDraggedWithItsCells) {
  TTextTable *table = Table({atShow, atDrag, atSelectable});
  Press(125, 115);
  EXPECT_EQ(handler_->GrabState(), gsOpen);
  EXPECT_EQ(handler_->GripGrabs()->OwnObj(), table);
  TShiftState held;
  held.Include(ssLeft);
  for (int step = 1; step <= 5; ++step)
    handler_->MouseMove(held, 125 + 8 * step, 115 + 4 * step);
  Release(165, 135);
  EXPECT_EQ(table->Polygon()[0], (TRealPoint{140, 120}));
  EXPECT_EQ(table->Cell(1, 1)->BoundsRect(), (TRect{190, 150, 240, 180}));
  // Movable: a click does not select a cell.
  EXPECT_EQ(table->ActiveCell(), nullptr);
}

} // namespace
} // namespace lumora::test
