// The author states of the text table over the real author handler: a
// click selects the table whole, a click on the table selected the cell
// under it, a double click edits the cell, a click while editing moves the
// edit to the cell clicked, a click beside the table ends it; the paint
// bucket colours one cell.
#include "text/TableEvents.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "shell/controls/Action.h"
#include "shell/controls/P1Graphic.h"
#include "shell/undo/AuthorUndo.h"
#include "tests/shell/ShellFixtures.h"
#include "tests/support/StartedContext.h"
#include "text/AbSpec.h"
#include "text/InputControl.h"
#include "text/TextTable.h"
#include <QApplication>
#include <QInputMethodEvent>

namespace lumora::test {
namespace {

class TableEvents : public HandlerFixture<TAuthorHandler> {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(HandlerFixture::SetUp());
    TMakeInfo2::Get().NameParent().SetSleeper([](int) {});
    SysInfo().SetObjBase(form_);
    sample_ = new TP1Graphic(window_.get());
    sample_->SetBackColor(0x00FF00);
    handler_->ColorSample = sample_;
    std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(QStringLiteral("文字表"));
    table_ = static_cast<TTextTable *>(Page().AddObj(std::move(made)));
    table_->Move({100, 100}, nullptr, true);
    table_->ReMake();
  }
  void TearDown() override {
    handler_->CreateNormalEvent();
    SysInfo().SetObjBase(nullptr);
    HandlerFixture::TearDown();
  }
  // The middle of cell (c, r): cells of 50 x 30 from (100, 100).
  static int X(int c) { return 125 + 50 * c; }
  static int Y(int r) { return 115 + 30 * r; }
  void DoubleClick(int x, int y) {
    Click(x, y);
    Press(x, y, {ssDouble});
    handler_->DblClick();
    Release(x, y);
  }
  static void SetTextOf(TEditorCell *aCell, const QString &aText) {
    aCell->Import(aText, nullptr);
    aCell->ReMake();
  }
  TEditorCell *Editing() const {
    for (int r = 0; r < table_->RowCount(); ++r)
      for (int c = 0; c < table_->ColCount(); ++c)
        if (table_->Cell(c, r)->Editing()) return table_->Cell(c, r);
    return nullptr;
  }

  TP1Graphic *sample_ = nullptr;
  TTextTable *table_ = nullptr;
};

// What the clicks on a table not selected select and edit: one click the
// table whole (it moves, copies and deletes as one object), a second click
// the cell under it, a double click edits the cell under it.
TEST_F(TableEvents, AClickSelectsTheTableASecondTheCellADoubleClickEditsIt) {
  const struct {
    const char *name;
    int clicks;
    bool twice, cell, editing;
  } cases[] = {
      {"one click", 1, false, false, false},
      {"two clicks", 2, false, true, false},
      {"a double click", 0, true, true, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Click(600, 500);
    ASSERT_EQ(handler_->ActiveObj(), nullptr);
    for (int i = 0; i < c.clicks; ++i)
      Click(X(2), Y(1));
    if (c.twice) DoubleClick(X(2), Y(1));
    ASSERT_EQ(Current(), TTableEvent::StaticClass());
    EXPECT_EQ(handler_->ActiveObj(),
              c.cell ? table_->Cell(2, 1) : static_cast<TCommonObj *>(table_));
    EXPECT_EQ(table_->ActiveCell(), c.cell ? table_->Cell(2, 1) : nullptr);
    EXPECT_EQ(Editing(), c.editing ? table_->Cell(2, 1) : nullptr);
    EXPECT_EQ(handler_->GrabState(), c.editing ? gsKeyin : gsOpen);
  }
  Click(600, 500);
  EXPECT_EQ(Editing(), nullptr);
}

TEST_F(TableEvents, ACellSelectedGoesOnToTheCellClickedAndADoubleClickEditsIt) {
  Click(X(1), Y(1));
  Click(X(1), Y(1));
  ASSERT_EQ(Current(), TTableEvent::StaticClass());
  EXPECT_EQ(handler_->ActiveObj(), table_->Cell(1, 1));
  EXPECT_EQ(table_->ActiveCell(), table_->Cell(1, 1));
  EXPECT_EQ(Editing(), nullptr);
  // Another cell: it becomes the current one.
  Click(X(3), Y(0));
  EXPECT_EQ(table_->ActiveCell(), table_->Cell(3, 0));
  DoubleClick(X(2), Y(2));
  EXPECT_EQ(Editing(), table_->Cell(2, 2));
  EXPECT_EQ(handler_->GrabState(), gsKeyin);
  EXPECT_TRUE(static_cast<TTableEvent *>(handler_->MouseEvent())->OpenCell());
  // A click on another cell while editing: that cell is edited.
  Click(X(0), Y(1));
  EXPECT_EQ(Editing(), table_->Cell(0, 1));
  EXPECT_EQ(handler_->GrabState(), gsKeyin);
  // A click beside the table ends the edit.
  Click(600, 500);
  EXPECT_EQ(Editing(), nullptr);
  EXPECT_NE(Current(), TTableEvent::StaticClass());
}

// A cell is part of its table: deleting the selection deletes the table,
// and one undo brings it back with its cells.
TEST_F(TableEvents, DeletingASelectedCellDeletesItsTable) {
  SetTextOf(table_->Cell(2, 1), QStringLiteral("7"));
  Click(X(2), Y(1));
  Click(X(2), Y(1));
  ASSERT_EQ(handler_->ActiveObj(), table_->Cell(2, 1));
  const int64_t id = table_->Id();
  handler_->MouseEvent()->RemoveObj();
  EXPECT_EQ(Page().IndexOf(table_), -1);
  EXPECT_EQ(handler_->ActiveObj(), nullptr);
  ASSERT_NE(AuthorUndo(TCoreContext::Get()), nullptr);
  AuthorUndo(TCoreContext::Get())->ExecuteUndo();
  ASSERT_EQ(Page().Count(), 1);
  auto *back = dynamic_cast<TTextTable *>(Page().Pool()->Items(0));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Id(), id);
  EXPECT_EQ(back->Count(), 12);
  QVariantList value;
  back->Cell(2, 1)->Value(QStringLiteral("固有値"), value);
  EXPECT_EQ(value.first().toString(), QStringLiteral("7"));
}

// Drawn out from the palette's choice: a table from the press to the
// release, its grid scaled; a balloon whose tail hangs 8 pixels from the
// middle of its bottom edge.
TEST_F(TableEvents, TablesAndBalloonsAreDrawnOutFromThePalette) {
  const auto drawOut = [this](const QString &aKind, int x0, int y0, int x1, int y1) {
    SysInfo().SetSelectObj(aKind);
    SysInfo().SetSelectedFile(QStringLiteral("x"));
    handler_->CreateEvent(nullptr, omCreate);
    Drag(x0, y0, x1, y1, 5);
    return Page().Pool()->Items(Page().Count() - 1);
  };
  TCommonObj *table = drawOut(QStringLiteral("文字表"), 400, 300, 600, 480);
  ASSERT_NE(dynamic_cast<TTextTable *>(table), nullptr);
  EXPECT_EQ(table->Polygon()[0], (TRealPoint{400, 300}));
  EXPECT_EQ(table->Polygon()[2], (TRealPoint{600, 480}));
  EXPECT_EQ(static_cast<TTextTable *>(table)->Cell(3, 2)->BoundsRect(),
            (TRect{550, 420, 600, 480}));
  TCommonObj *balloon = drawOut(QStringLiteral("吹き出し"), 100, 300, 300, 400);
  ASSERT_EQ(balloon->Param.ObjName, QStringLiteral("吹き出し"));
  EXPECT_EQ(balloon->Polygon()[2], (TRealPoint{300, 400}));
  EXPECT_EQ(balloon->Polygon()[4], (TRealPoint{200, 400}));
  EXPECT_EQ(balloon->Polygon()[5], (TRealPoint{200, 408}));
}

// The current cell goes with its row (the property box takes the table as
// the selection first): the state holds the table again, and the next
// click selects the cell under it.
TEST_F(TableEvents, ACurrentCellDeletedWithItsRowIsLetGo) {
  Click(X(3), Y(2));
  Click(X(3), Y(2));
  ASSERT_EQ(handler_->ActiveObj(), table_->Cell(3, 2));
  handler_->SetActiveObj(table_);
  table_->Rs_TableXY(2, 4);
  ASSERT_EQ(table_->RowCount(), 2);
  Click(X(1), Y(1));
  EXPECT_EQ(Current(), TTableEvent::StaticClass());
  EXPECT_EQ(handler_->ActiveObj(), table_->Cell(1, 1));
  DoubleClick(X(2), Y(0));
  EXPECT_EQ(Editing(), table_->Cell(2, 0));
}

TEST_F(TableEvents, ADragMovesTheTableWithItsCells) {
  Drag(X(0), Y(0), X(0) + 40, Y(0) + 20, 5);
  EXPECT_EQ(table_->Polygon()[0], (TRealPoint{140, 120}));
  EXPECT_EQ(table_->Cell(3, 2)->BoundsRect(), (TRect{290, 180, 340, 210}));
}

TEST_F(TableEvents, TheBucketColoursTheCellUnderThePoint) {
  TAction bucket;
  bucket.SetChecked(true);
  handler_->CreateEvent(&bucket, omCoating);
  Click(X(2), Y(1));
  EXPECT_EQ(Current(), TTableCoatEvent::StaticClass());
  EXPECT_EQ(table_->Cell(2, 1)->Param.FaceColor, TColor(0x00FF00));
  EXPECT_EQ(table_->Cell(1, 1)->Param.FaceColor, TColor(0xFFFFFF));
  EXPECT_EQ(table_->Param.FaceColor, TColor(0xFFFFFF));
}

// A cell shows the lines its row holds; while it is typed into past its
// last line, the lines it shows follow the caret, so that the caret and
// the character just typed stay in sight.
TEST_F(TableEvents, ACellTypedPastItsLastLineKeepsTheCaretInSight) {
  DoubleClick(X(2), Y(1));
  TEditorCell *cell = Editing();
  ASSERT_EQ(cell, table_->Cell(2, 1));
  auto *control = dynamic_cast<TBaseIO *>(cell->AbSpec()->Control());
  ASSERT_NE(control, nullptr);
  const QString typed = QStringLiteral("さんすう 3+4=7 5+6=11");
  for (const QChar c : typed) {
    QInputMethodEvent event;
    event.setCommitString(QString(c));
    QApplication::sendEvent(control, &event);
    // The caret stands on a line shown, in the control.
    const QPoint caret(control->CaretPoint().x() - control->ScrollX(), control->CaretPoint().y());
    ASSERT_TRUE(control->rect().contains(caret)) << QString(c).toStdString();
    const int32_t line = cell->AbSpec()->Caret()->LCPos().Line;
    const int32_t top = cell->AbSpec()->Text().GetDrawTop();
    ASSERT_GE(line, top) << QString(c).toStdString();
    ASSERT_TRUE(line < cell->AbSpec()->Text().GetBottomLine() || line == top)
        << QString(c).toStdString();
  }
  EXPECT_GT(cell->AbSpec()->Text().GetDrawTop(), 0);
  Click(600, 500);
  EXPECT_EQ(Editing(), nullptr);
  EXPECT_EQ(cell->AbSpec()->Text().GetDrawTop(), 0);
}

} // namespace
} // namespace lumora::test
