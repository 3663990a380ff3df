// The editing, mode and key commands on a real page under the author
// handler: delete, select all, clear, the editing lock, undo, mirror, the
// arrow keys and Tab.
#include "shell/commands/EditCommands.h"
#include "core/model/CoreContext.h"

#include <QStringList>
#include <stdexcept>

#include "core/drawable/ExecServices.h"
#include "shell/controls/Action.h"
#include "shell/controls/ButtonMediator.h"
#include "shell/controls/PicButton.h"
#include "shell/input/Drag.h"
#include "shell/input/MultiTrac.h"
#include "tests/shell/commands/CommandFixture.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

using EditCommandsTest = CommandFixture;

// Deleting depends on the grab state: gsKeyin blocks it and gsOpen lets it through. A delete that
// goes through also clears the active object and returns the state to gsNormal, so nothing refers
// to the removed figure as selected.
TEST_F(EditCommandsTest, DeleteRemovesTheSelectionAsOneUndoStepUnlessTyping) {
  Click(150, 120);
  ASSERT_EQ(handler_->ActiveObj(), rect_);
  // While text is typed nothing goes.
  handler_->SetGrabState(gsKeyin);
  DeleteExecute(*handler_, nullptr);
  EXPECT_EQ(Page().Count(), 2);
  handler_->SetGrabState(gsOpen);
  DeleteExecute(*handler_, nullptr);
  ASSERT_EQ(Page().Count(), 1);
  // The other figure moves up from index 1 to 0, which shows that the right one was removed.
  EXPECT_EQ(Page().Pool()->Items(0), other_);
  EXPECT_EQ(handler_->ActiveObj(), nullptr);
  EXPECT_EQ(handler_->GrabState(), gsNormal);
  // Records are listed oldest first, so back() is the one the delete has just made.
  EXPECT_EQ(Operators().back(), 2);
  // The undo brings it back and selects it.
  EditUndo1Execute(*handler_);
  ASSERT_EQ(Page().Count(), 2);
  EXPECT_NE(handler_->ActiveObj(), nullptr);
  EXPECT_EQ(handler_->MouseEvent()->ClassType(), TAuthorObjEvent::StaticClass());
}

TEST_F(EditCommandsTest, SelectAllSelectsEveryObjectAndDeleteTakesThemAll) {
  // A figure at a negative x and far below the others shows that select all does not go by
  // position.
  auto *far = Place(NewObject<TTestRect>(), -500, 5000);
  TAction selectAll(QStringLiteral("SelectAll"));
  Click(150, 120);
  SelectAllExecute(*handler_, &selectAll);
  // Trac() is null unless a multi-selection event is current, so this has to stop the test before
  // the pointer is used.
  ASSERT_NE(Trac(), nullptr);
  EXPECT_EQ(Trac()->Count(), 3);
  for (TCommonObj *obj : {static_cast<TCommonObj *>(rect_), static_cast<TCommonObj *>(other_),
                          static_cast<TCommonObj *>(far)})
    EXPECT_GE(Trac()->ObjIndex(obj), 0);
  // A multi-selection lives in the trac; the single active object picked by the click is given up.
  EXPECT_EQ(handler_->ActiveObj(), nullptr);
  EXPECT_TRUE(selectAll.Checked());
  // Cut takes the whole selection, copied first.
  ObjCutExecute(*handler_);
  EXPECT_EQ(Page().Count(), 0);
  // SetUp emptied the clipboard, so data found here comes from the cut.
  EXPECT_TRUE(handler_->HasClipData());
  ClearSelectExecute(*handler_, &selectAll);
  EXPECT_FALSE(selectAll.Checked());
  EXPECT_EQ(handler_->MouseEvent()->ClassType(), TNormalEvent::StaticClass());
  // On an empty page select all selects nothing and is still checked.
  SelectAllExecute(*handler_, &selectAll);
  EXPECT_EQ(Trac(), nullptr);
  EXPECT_TRUE(selectAll.Checked());
}

TEST_F(EditCommandsTest, LockTogglesThePopupObjectOrTheSelectionAndIsDisabledOnThePage) {
  TAction rock(QStringLiteral("ObjRock"));
  TCommonObj *popup = rect_;
  ObjRockExecute(*handler_, popup, &rock);
  EXPECT_TRUE(rect_->Param.Rocking);
  // The command takes the popup object by reference and clears it, so the next call falls through
  // to the selection.
  EXPECT_EQ(popup, nullptr);
  // Without a popup object: the multi-selection, each object flipped.
  SelectAllExecute(*handler_, nullptr);
  ObjRockExecute(*handler_, popup, &rock);
  // Each lock is flipped by itself, not set to a common value: rect_ was locked above and opens,
  // other_ was open and locks.
  EXPECT_FALSE(rect_->Param.Rocking);
  EXPECT_TRUE(other_->Param.Rocking);
  EXPECT_TRUE(rock.Enabled());
  // The page itself has no lock.
  popup = &Page();
  ObjRockExecute(*handler_, popup, &rock);
  EXPECT_FALSE(rock.Enabled());
  EXPECT_EQ(popup, nullptr);
}

TEST_F(EditCommandsTest, ArrowKeysNudgeTheActiveObjectAsOneUndoRun) {
  Click(150, 120);
  ASSERT_EQ(handler_->ActiveObj(), rect_);
  const TRealPoint start = rect_->Polygon().front();
  // The count before the first nudge; the checks below compare with it to tell a new record from
  // one that was extended.
  const size_t records = ProgramAbUndo()->Records().size();
  TKeyCommands keys;
  QStringList calls;
  keys.OnSuspend = [&](bool aSuspended) { calls << (aSuspended ? "off" : "on"); };
  QPoint offset;
  // With Shift held an arrow moves by 10, without it by 1.
  ASSERT_TRUE(ArrowKeyOffset(Qt::Key_Right, true, offset));
  keys.ArrowKeyExecute(*handler_, offset);
  EXPECT_EQ(rect_->Polygon().front(), (TRealPoint{start.rx + 10, start.ry}));
  ASSERT_EQ(ProgramAbUndo()->Records().size(), records + 1);
  EXPECT_EQ(Operators().back(), 3);
  // The callback gets true before the move and false after it, so the keys are off only while the
  // move runs.
  EXPECT_EQ(calls, (QStringList{"off", "on"}));
  EXPECT_FALSE(keys.Handling());
  // Three more nudges join the run: one undo goes back to the start.
  ASSERT_TRUE(ArrowKeyOffset(Qt::Key_Left, false, offset));
  for (int i = 0; i < 3; ++i)
    keys.ArrowKeyExecute(*handler_, offset);
  // One nudge of +10 and three of -1 leave the figure 7 to the right of its start, still within a
  // single record.
  EXPECT_EQ(rect_->Polygon().front(), (TRealPoint{start.rx + 7, start.ry}));
  EXPECT_EQ(ProgramAbUndo()->Records().size(), records + 1);
  EditUndo1Execute(*handler_);
  EXPECT_EQ(rect_->Polygon().front(), start);
  EXPECT_EQ(handler_->ActiveObj(), rect_);
}

TEST_F(EditCommandsTest, ArrowKeyOffsetsByKey) {
  struct Case {
    int key;
    bool shift;
    QPoint offset;
  };
  // Screen coordinates: y grows downwards, so Up is negative and Down positive. Shift multiplies
  // the step by ten.
  for (const Case &c : {Case{Qt::Key_Left, false, {-1, 0}}, Case{Qt::Key_Up, false, {0, -1}},
                        Case{Qt::Key_Right, false, {1, 0}}, Case{Qt::Key_Down, false, {0, 1}},
                        Case{Qt::Key_Left, true, {-10, 0}}, Case{Qt::Key_Up, true, {0, -10}},
                        Case{Qt::Key_Right, true, {10, 0}}, Case{Qt::Key_Down, true, {0, 10}}}) {
    QPoint offset;
    EXPECT_TRUE(ArrowKeyOffset(c.key, c.shift, offset));
    EXPECT_EQ(offset, c.offset);
  }
  // A value that no arrow key yields, so any write to the offset by the refused key would show.
  QPoint untouched{7, 7};
  EXPECT_FALSE(ArrowKeyOffset(Qt::Key_Tab, false, untouched));
  EXPECT_EQ(untouched, QPoint(7, 7));
}

TEST_F(EditCommandsTest, ArrowKeysMoveTheMultiSelectionAndAFailureStillResetsTheFlag) {
  SelectAllExecute(*handler_, nullptr);
  ASSERT_EQ(Trac()->Count(), 2);
  const size_t records = ProgramAbUndo()->Records().size();
  TKeyCommands keys;
  keys.ArrowKeyExecute(*handler_, {0, 10});
  EXPECT_EQ(rect_->Polygon().front(), (TRealPoint{100, 110}));
  EXPECT_EQ(other_->Polygon().front(), (TRealPoint{300, 110}));
  // The move writes one record for each of the two objects. They share one undo number, which ties
  // them together as a single step.
  ASSERT_EQ(ProgramAbUndo()->Records().size(), records + 2);
  EXPECT_EQ(Operators().back(), 3);
  EXPECT_EQ(ProgramAbUndo()->Records()[records]->UndoNo(),
            ProgramAbUndo()->Records().back()->UndoNo());
  // A move that fails part-way leaves the keys working.
  bool suspended = false;
  keys.OnSuspend = [&](bool aSuspended) {
    suspended = aSuspended;
    // Thrown after the flag has been set to true, so finding it false afterwards proves that the
    // callback was called a second time, with false, while the exception passed through.
    if (aSuspended) throw std::runtime_error("broken");
  };
  EXPECT_THROW(keys.ArrowKeyExecute(*handler_, {1, 0}), std::runtime_error);
  EXPECT_FALSE(keys.Handling());
  EXPECT_FALSE(suspended);
}

TEST_F(EditCommandsTest, TabCyclesTheSelectionMode) {
  TKeyCommands keys;
  keys.TabKeyExecute(*handler_); // no multi-selection: nothing
  SelectAllExecute(*handler_, nullptr);
  ASSERT_EQ(Trac()->SelectMode(), 0);
  std::vector<int> modes;
  for (int i = 0; i < 3; ++i) {
    keys.TabKeyExecute(*handler_);
    modes.push_back(Trac()->SelectMode());
  }
  // Three modes in a ring: from 0 the key goes to 1, then 2, then back to 0.
  EXPECT_EQ(modes, (std::vector<int>{1, 2, 0}));
}

TEST_F(EditCommandsTest, MirrorRecordsAnEditAndUndoPutsTheFigureBack) {
  // A slanted right side makes the figure lopsided; a plain rectangle would cover the same area
  // after mirroring.
  rect_->Place({{100, 100}, {200, 100}, {220, 150}, {100, 150}});
  // A copy of the points, because the polygon itself changes with the mirroring.
  const std::vector<TRealPoint> before(rect_->Polygon().begin(), rect_->Polygon().end());
  RevesingExecute(*handler_); // nothing selected: nothing happens
  EXPECT_TRUE(ProgramAbUndo()->Records().empty());
  Click(150, 120);
  ASSERT_EQ(handler_->ActiveObj(), rect_);
  RevesingExecute(*handler_);
  ASSERT_FALSE(ProgramAbUndo()->Records().empty());
  EXPECT_EQ(Operators().back(), 20);
  const std::vector<TRealPoint> mirrored(rect_->Polygon().begin(), rect_->Polygon().end());
  EXPECT_NE(mirrored, before);
  EditUndo1Execute(*handler_);
  // The figure is read through the handler's active object after the undo, not through rect_.
  TCommonObj *back = handler_->ActiveObj();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::vector<TRealPoint>(back->Polygon().begin(), back->Polygon().end()), before);
}

TEST_F(EditCommandsTest, ModeCommandsFollowTheActionAndAreRefusedWhileMultiSelecting) {
  TAction spoit(QStringLiteral("Spoit")), coating(QStringLiteral("Coating"));
  const TPaintTools tools{&spoit, &coating, nullptr, nullptr};
  coating.SetChecked(true);
  spoit.SetChecked(true);
  // Both tools are checked at this point; running one has to uncheck the other.
  SpoitExecute(*handler_, tools, &spoit, nullptr);
  EXPECT_FALSE(coating.Checked());
  EXPECT_EQ(handler_->ObjMode(), omSpoit);
  EXPECT_EQ(handler_->MouseEvent()->ClassType(), TDeSpoitEvent::StaticClass());
  // The same command also ends the mode: it looks at the action, and an unchecked one takes the
  // handler back to omNon.
  spoit.SetChecked(false);
  SpoitExecute(*handler_, tools, &spoit, nullptr);
  EXPECT_EQ(handler_->ObjMode(), omNon);
  EXPECT_EQ(handler_->GrabState(), gsNormal);
  // The brush while multi-selecting: refused and unchecked.
  SelectAllExecute(*handler_, nullptr);
  handler_->SetGrabState(gsMultiSelect);
  coating.SetChecked(true);
  CoatingExecute(*handler_, tools, &coating, nullptr);
  EXPECT_FALSE(coating.Checked());
  EXPECT_NE(handler_->MouseEvent()->ClassType(), TDeCoatingEvent::StaticClass());
  // Snapping follows the action, except in link mode.
  TAction snap(QStringLiteral("AdsorbMode"));
  snap.SetChecked(true);
  // Link mode is set before the command runs, so the checked snap action is refused and unchecked.
  handler_->SetObjMode(omLink);
  AdsorbModeExecute(*handler_, &snap, nullptr);
  EXPECT_FALSE(snap.Checked());
}

TEST_F(EditCommandsTest, InPresentationTheTurnIsRecordedOnThePresentationUndo) {
  // Keeps the operator and object of each edit, so the test can see what reached the presentation
  // undo.
  struct TFakeUndo : IExecUndo {
    void Edit(int aOperator, TCommonObj *aObj, int) override { edits.push_back({aOperator, aObj}); }
    void Remove(TCommonObj *, bool) override {}
    std::vector<std::pair<int, TCommonObj *>> edits;
  } undo;
  Click(150, 120);
  ASSERT_EQ(handler_->ActiveObj(), rect_);
  const size_t records = ProgramAbUndo()->Records().size();
  SetExecUndo(TCoreContext::Get(), &undo);
  // The system mode decides where the turn is recorded: in smExec it goes to the undo installed
  // above, and the author's records keep their count.
  SysInfo().SetSysMode(smExec);
  TurnUpsideExecute(*handler_);
  SysInfo().SetSysMode(smAuthor);
  // The fake undo is a local object, so the context must let go of it before the test ends.
  SetExecUndo(TCoreContext::Get(), nullptr);
  ASSERT_EQ(undo.edits.size(), 1u);
  EXPECT_EQ(undo.edits[0].first, euTransform);
  EXPECT_EQ(undo.edits[0].second, rect_);
  EXPECT_EQ(ProgramAbUndo()->Records().size(), records);
}

TEST_F(EditCommandsTest, ActionIsDownReadsTheButtonElseTheAction) {
  TAction action(QStringLiteral("GrabRotate"));
  TP1PicButton button;
  TButtonMediator *mediator = ProgramButtonMediator(TCoreContext::Get());
  EXPECT_FALSE(ActionIsDown(nullptr, &button, mediator));
  action.SetChecked(true);
  EXPECT_TRUE(ActionIsDown(&action, nullptr, mediator));
  button.SetState(bsUp);
  // When both are given the button decides: it is up, so the answer is no although the action is
  // checked.
  EXPECT_FALSE(ActionIsDown(&action, &button, mediator));
  // Rotate mode on a selected object, off again by the unchecked action.
  Click(150, 120);
  ObjRotateExecute(*handler_, &action, nullptr);
  EXPECT_EQ(handler_->ObjMode(), omRotate);
  action.SetChecked(false);
  ObjRotateExecute(*handler_, &action, nullptr);
  EXPECT_EQ(handler_->ObjMode(), omNon);
  EXPECT_EQ(handler_->GrabState(), gsNormal);
}

TEST_F(EditCommandsTest, LinkOffReturnsToTheSelectedObject) {
  TAction link(QStringLiteral("ObjLink"));
  Click(150, 120);
  // Link mode is set directly and the action starts unchecked, so the command takes its way out of
  // the mode. The figure selected before is active again.
  handler_->SetObjMode(omLink);
  LinkExecute(*handler_, &link, nullptr, nullptr);
  EXPECT_EQ(handler_->ObjMode(), omNon);
  EXPECT_EQ(handler_->ActiveObj(), rect_);
  EXPECT_EQ(handler_->MouseEvent()->ClassType(), TAuthorObjEvent::StaticClass());
}

TEST_F(EditCommandsTest, TheLinkButtonPressedStartsLinkModeOnTheSelectedObject) {
  auto mediator = TButtonMediator::Create(TCoreContext::Get());
  TAction link(QStringLiteral("ObjLink"));
  TP1PicButton button(window_.get());
  // Ties the button, its action and omLink together. The action stays unchecked here, so it is the
  // pressed button that starts the mode.
  mediator->AddNormal(&button, &link, omLink, 1);
  SysInfo().BtnMediator = mediator.get();
  Click(150, 120);
  // The button is down before its action runs, as a click leaves it.
  button.SetState(bsDown);
  LinkExecute(*handler_, &link, &button, nullptr);
  EXPECT_EQ(handler_->ObjMode(), omLink);
  EXPECT_EQ(Current(), TLinkEvent::StaticClass());
  // Pressed again while linking, nothing new starts.
  LinkExecute(*handler_, &link, &button, nullptr);
  EXPECT_EQ(Current(), TLinkEvent::StaticClass());
  // SysInfo holds a plain pointer to the local mediator, so it is cleared before the mediator
  // goes.
  SysInfo().BtnMediator = nullptr;
  mediator->Cleanup();
}

} // namespace
} // namespace lumora::test
