// Pen mode while presenting, in the real program: an undo (Ctrl+Z) and a
// page turn (Ctrl+Alt+N) put the page handler back to its normal state.
// While the pen selector "ペン選択" shows, the pen goes on drawing on the
// page shown, its button stays down, and nothing of the pen is left behind
// on either page nor as an undo step.
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

#include "core/book/MetaBook.h"
#include "core/model/CoreContext.h"
#include "core/model/ObjPool.h"
#include "presentation/ExUndo.h"
#include "presentation/ExecBook.h"
#include "presentation/ExecHandler.h"
#include "presentation/PenEvents.h"
#include "presentation/PenSelector.h"
#include "shell/books/AuthorBook.h"
#include "shell/commands/RecentFiles.h"
#include "shell/controls/PicButton.h"
#include "tests/presentation/ProgramWindowsFixture.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

class PenModeTest : public ProgramWindowsFixture {
protected:
  // A book of two empty pages, opened and presented, the presentation
  // window active.
  void Present() {
    std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
    NewEmptyBook(*book);
    book->CreatePageAt(1);
    const QString path = dir_.filePath(QStringLiteral("ペン.lmm2"));
    ASSERT_TRUE(book->SaveToFile(path, QString()));
    book->CloseBook();
    book->Clear();
    book.reset();
    SetCurrentBook(nullptr);
    ASSERT_TRUE(AddRecentFile(*registry_, path));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(CommandModule(TCoreContext::Get())->Docs().OpenRecentFile(path));
    Key(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([] {
      return SysInfo().SysMode() == smExec && Exec()->Form() && Exec()->Form()->isVisible();
    }));
    form_ = Exec()->Form();
    ASSERT_TRUE(Activate(form_));
    handler_ = Exec()->ExecHandler();
    ASSERT_NE(handler_, nullptr);
    ASSERT_EQ(Book()->Page(), 1);
    // The page behind the first is read once the first has painted; the
    // clear button brings the page buttons up to date with it.
    ASSERT_TRUE(WaitFor([] { return Book()->Count() == 3; }));
    QTest::mouseClick(form_->ClearButton, Qt::LeftButton);
  }
  static TExecBook *Book() { return Exec()->Book(); }
  static TExUndo *Undo() { return dynamic_cast<TExUndo *>(ExecUndo(TCoreContext::Get())); }
  // The objects of page aPage of kind aKind.
  static std::vector<TCommonObj *> OfKind(int aPage, const char *aKind) {
    std::vector<TCommonObj *> found;
    for (TCommonObj *obj : *Book()->Pages(aPage)->Pool())
      if (obj->Param.ObjName == QString::fromUtf8(aKind)) found.push_back(obj);
    return found;
  }
  static std::vector<int64_t> Ids(int aPage) {
    std::vector<int64_t> ids;
    for (TCommonObj *obj : *Book()->Pages(aPage)->Pool())
      ids.push_back(obj->Id());
    return ids;
  }
  TEventClass State() const { return handler_->MouseEvent()->ClassType(); }
  // The mouse moved over the page with no button held.
  void Hover(QPoint aAt) {
    QMouseEvent move(QEvent::MouseMove, QPointF(aAt), QPointF(handler_->mapToGlobal(aAt)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(handler_, &move);
  }
  void Click(QPoint aAt, Qt::MouseButton aButton = Qt::LeftButton) {
    Hover(aAt);
    QTest::mouseClick(handler_, aButton, {}, aAt);
  }
  // A curve drawn from aFrom down to the right.
  void Curve(QPoint aFrom) {
    QTest::mousePress(handler_, Qt::LeftButton, {}, aFrom);
    for (const QPoint step : {QPoint(1, 1), QPoint(2, 2), QPoint(40, 30), QPoint(80, 70)})
      MoveHeld(handler_, aFrom + step);
    QTest::mouseRelease(handler_, Qt::LeftButton, {}, aFrom + QPoint(80, 70));
  }
  void Undo1() {
    Key(Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::processEvents();
  }
  // The key's command done and what it left queued.
  void NextPage() {
    Key(Qt::Key_N, Qt::ControlModifier | Qt::AltModifier);
    QCoreApplication::processEvents();
  }
  void PrevPage() {
    Key(Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
    QCoreApplication::processEvents();
  }

  TExecForm *form_ = nullptr;
  TExecHandler *handler_ = nullptr;
};

TEST_F(PenModeTest, TheFreePenGoesOnThroughUndoAndPageTurns) {
  ASSERT_NO_FATAL_FAILURE(Present());
  QTest::mouseClick(form_->PenButton, Qt::LeftButton);
  ASSERT_NE(PenSelector(TCoreContext::Get()), nullptr);
  ASSERT_EQ(State(), TFreePenEvent::StaticClass());
  // The pen's tip and its recorder.
  const std::vector<int64_t> pen = Ids(1);
  ASSERT_EQ(pen.size(), 2u);
  Curve({100, 100});
  ASSERT_EQ(OfKind(1, "ペン軌跡").size(), 1u);

  // Ctrl+Z takes the curve away; the same pen draws on.
  Undo1();
  EXPECT_TRUE(OfKind(1, "ペン軌跡").empty());
  EXPECT_EQ(Ids(1), pen);
  EXPECT_FALSE(Undo()->CanUndo());
  EXPECT_TRUE(PenSelector(TCoreContext::Get()) && PenSelector(TCoreContext::Get())->isVisible());
  EXPECT_EQ(State(), TFreePenEvent::StaticClass());
  EXPECT_EQ(form_->PenButton->State(), bsDown);
  Curve({100, 200});
  EXPECT_EQ(OfKind(1, "ペン軌跡").size(), 1u);

  // The next page: the pen draws there; its tip leaves page 1, what it
  // drew there stays.
  NextPage();
  ASSERT_EQ(Book()->Page(), 2);
  EXPECT_EQ(State(), TFreePenEvent::StaticClass());
  EXPECT_EQ(form_->PenButton->State(), bsDown);
  EXPECT_TRUE(OfKind(1, "直線").empty());
  EXPECT_EQ(OfKind(1, "ペン軌跡").size(), 1u);
  EXPECT_EQ(OfKind(2, "直線").size(), 1u);
  Curve({300, 300});
  EXPECT_EQ(OfKind(2, "ペン軌跡").size(), 1u);

  // Ctrl+Z takes the curve of page 2 away, the next one the page turn: the
  // pen draws on page 1 again, its tip gone from page 2.
  Undo1();
  EXPECT_TRUE(OfKind(2, "ペン軌跡").empty());
  EXPECT_EQ(State(), TFreePenEvent::StaticClass());
  Undo1();
  ASSERT_EQ(Book()->Page(), 1);
  EXPECT_EQ(State(), TFreePenEvent::StaticClass());
  EXPECT_EQ(form_->PenButton->State(), bsDown);
  EXPECT_TRUE(OfKind(2, "直線").empty());
  EXPECT_EQ(OfKind(1, "直線").size(), 1u);
  Curve({400, 100});
  EXPECT_EQ(OfKind(1, "ペン軌跡").size(), 2u);
}

TEST_F(PenModeTest, APageTurnEndsAPolylineOnItsPageAndThePolylinePenGoesOn) {
  ASSERT_NO_FATAL_FAILURE(Present());
  QTest::mouseClick(form_->MultiLineBtn, Qt::LeftButton);
  ASSERT_EQ(State(), TMultiLinePenEvent::StaticClass());
  Click({100, 100});
  Click({200, 100});
  Hover({250, 180});
  ASSERT_EQ(handler_->GrabState(), gsMoving);

  // Turned while drawn: the polyline ends on page 1 without the point that
  // followed the mouse, and the pen draws on page 2.
  NextPage();
  ASSERT_EQ(Book()->Page(), 2);
  const std::vector<TCommonObj *> ended = OfKind(1, "折れ線");
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0]->Polygon().size(), 2u);
  EXPECT_TRUE(OfKind(1, "実折れ線").empty());
  EXPECT_EQ(State(), TMultiLinePenEvent::StaticClass());
  EXPECT_EQ(form_->MultiLineBtn->State(), bsDown);
  Click({100, 300});
  Click({300, 300});
  Hover({300, 400});
  Click({300, 400}, Qt::RightButton);
  ASSERT_EQ(OfKind(2, "折れ線").size(), 1u);

  // Ctrl+Z takes that polyline away and the pen goes on; the next one
  // takes the page turn back, and nothing of the pen stays on page 2.
  Undo1();
  EXPECT_TRUE(OfKind(2, "折れ線").empty());
  EXPECT_EQ(State(), TMultiLinePenEvent::StaticClass());
  EXPECT_EQ(form_->MultiLineBtn->State(), bsDown);
  Undo1();
  ASSERT_EQ(Book()->Page(), 1);
  EXPECT_EQ(State(), TMultiLinePenEvent::StaticClass());
  EXPECT_TRUE(Ids(2).empty());
  EXPECT_EQ(OfKind(1, "実折れ線").size(), 1u);
  Click({100, 400});
  Hover({300, 400});
  Click({300, 400}, Qt::RightButton);
  EXPECT_EQ(OfKind(1, "折れ線").size(), 2u);
}

// Turning the pages back and forth, with and without the free pen, leaves
// at most the one recorder the pen draws through on the page it is on.
TEST_F(PenModeTest, PageTurnsAddNoRecorders) {
  ASSERT_NO_FATAL_FAILURE(Present());
  const auto recorders = [] { return OfKind(1, "トレース").size() + OfKind(2, "トレース").size(); };
  for (int round = 0; round < 3; ++round) {
    NextPage();
    ASSERT_EQ(Book()->Page(), 2);
    PrevPage();
    ASSERT_EQ(Book()->Page(), 1);
  }
  EXPECT_EQ(recorders(), 0u);
  QTest::mouseClick(form_->PenButton, Qt::LeftButton);
  ASSERT_EQ(State(), TFreePenEvent::StaticClass());
  ASSERT_EQ(OfKind(1, "トレース").size(), 1u);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    NextPage();
    ASSERT_EQ(Book()->Page(), 2);
    EXPECT_EQ(recorders(), 1u);
    PrevPage();
    ASSERT_EQ(Book()->Page(), 1);
    EXPECT_EQ(recorders(), 1u);
  }
  Curve({100, 100});
  EXPECT_EQ(OfKind(1, "ペン軌跡").size(), 1u);
}

// Drawn on before each turn, every page keeps the one recorder the pen drew
// through there: back on the page, the pen draws on through it, and the
// undo steps take the curves of both pages away.
TEST_F(PenModeTest, ReturnsToPagesDrawnOnAddNoRecorders) {
  ASSERT_NO_FATAL_FAILURE(Present());
  QTest::mouseClick(form_->PenButton, Qt::LeftButton);
  ASSERT_EQ(State(), TFreePenEvent::StaticClass());
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    Curve({100, 100 + 50 * round});
    NextPage();
    ASSERT_EQ(Book()->Page(), 2);
    EXPECT_EQ(OfKind(1, "トレース").size(), 1u);
    EXPECT_EQ(OfKind(2, "トレース").size(), 1u);
    Curve({300, 100 + 50 * round});
    PrevPage();
    ASSERT_EQ(Book()->Page(), 1);
    EXPECT_EQ(OfKind(1, "トレース").size(), 1u);
    EXPECT_EQ(OfKind(2, "トレース").size(), 1u);
    EXPECT_EQ(State(), TFreePenEvent::StaticClass());
  }
  Curve({100, 300});
  EXPECT_EQ(OfKind(1, "トレース").size(), 1u);
  // Back through every curve and turn.
  for (int step = 0; step < 20 && Undo()->CanUndo(); ++step)
    Undo1();
  EXPECT_FALSE(Undo()->CanUndo());
  ASSERT_EQ(Book()->Page(), 1);
  EXPECT_TRUE(OfKind(1, "ペン軌跡").empty());
  EXPECT_TRUE(OfKind(2, "ペン軌跡").empty());
}

} // namespace
} // namespace lumora::test
