// The presentation undo: records by id, steps by undo number, and the halt
// counter that locks recording, undo and the window size.
#include "core/model/ObjPool.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "tests/presentation/ExecFixture.h"

namespace lumora::test {
namespace {

using ExUndoTest = ExecBookFixture;

TEST_F(ExUndoTest, TheHaltCounterLocksRecordingUndoAndTheWindowSize) {
  MakeBook(3);
  TTestRect *obj = Place(Page(1), 10, 20);
  undo_->Edit(105, obj, false);
  ASSERT_EQ(undo_->Count(), 1);
  window_.sizeable.clear();
  undo_->Halt();
  undo_->Halt();
  EXPECT_EQ(undo_->HaltCount(), 2);
  undo_->Edit(105, obj, false);
  undo_->NewObj(obj, false);
  undo_->ChgPage(2);
  EXPECT_EQ(undo_->Count(), 1);
  EXPECT_FALSE(undo_->CanUndo());
  EXPECT_FALSE(undo_->ExecuteUndo());
  EXPECT_EQ(undo_->Count(), 1);
  undo_->Resume();
  EXPECT_FALSE(undo_->ExecuteUndo());
  undo_->Resume();
  undo_->Resume(); // never below 0
  EXPECT_EQ(undo_->HaltCount(), 0);
  EXPECT_EQ(window_.sizeable, (std::vector<bool>{false, false, true, true}));
  EXPECT_TRUE(undo_->ExecuteUndo());
  // Undo takes a halt for its run and gives it back.
  EXPECT_EQ(window_.sizeable.back(), true);
  EXPECT_EQ(undo_->HaltCount(), 0);
  // Without a window the counter works alone.
  SetExecWindow(nullptr);
  undo_->Halt();
  EXPECT_EQ(undo_->HaltCount(), 1);
  undo_->Resume();
  // Before Open nothing is recorded.
  TExUndo closed(book_.get(), 50);
  closed.Edit(105, obj, false);
  EXPECT_EQ(closed.Count(), 0);
}

TEST_F(ExUndoTest, AnEditIsUndoneByIdAndRescaledToTheCurrentZoom) {
  MakeBook(3);
  TTestRect *obj = Place(Page(1), 10, 20);
  const int64_t id = obj->Id();
  undo_->Edit(105, obj, false);
  obj->Move(TRealPoint{50, 0});
  // The window was resized since: the restored object follows the zoom.
  SysInfo().SetZoom(2);
  ASSERT_TRUE(undo_->ExecuteUndo());
  EXPECT_EQ(obj->Id(), id);
  EXPECT_NEAR(obj->Polygon()[0].rx, 20, 1e-6);
  EXPECT_NEAR(obj->Polygon()[0].ry, 40, 1e-6);
  // A record whose object is gone does nothing.
  undo_->Edit(105, obj, false);
  TCommonObj *gone = obj;
  book_->RemoveObj(gone);
  EXPECT_TRUE(undo_->ExecuteUndo());
  EXPECT_EQ(Page(1)->Count(), 0);
}

TEST_F(ExUndoTest, OneGestureIsOneStepAndSixtyStepsAllUndo) {
  MakeBook(3);
  TTestRect *a = Place(Page(1), 10, 20);
  TTestRect *b = Place(Page(1), 100, 20);
  undo_->Edit(105, a, false);
  undo_->Edit(105, b, true);
  a->Move(TRealPoint{5, 5});
  b->Move(TRealPoint{5, 5});
  ASSERT_TRUE(undo_->ExecuteUndo());
  EXPECT_EQ(a->Polygon()[0], (TRealPoint{10, 20}));
  EXPECT_EQ(b->Polygon()[0], (TRealPoint{100, 20}));
  EXPECT_FALSE(undo_->ExecuteUndo());
  for (int i = 0; i < 60; ++i) {
    undo_->Edit(105, a, false);
    a->Move(TRealPoint{1, 0});
  }
  int steps = 0;
  while (undo_->ExecuteUndo())
    ++steps;
  EXPECT_EQ(steps, 60);
  EXPECT_EQ(a->Polygon()[0], (TRealPoint{10, 20}));
}

TEST_F(ExUndoTest, NewAndRemovedObjectsComeAndGoAtTheirPlace) {
  MakeBook(3);
  TTestRect *first = Place(Page(1), 10, 20);
  TTestRect *middle = Place(Page(1), 20, 20);
  TTestRect *last = Place(Page(1), 30, 20);
  const std::vector<int64_t> before = Ids(Page(1));
  // A removed object returns at its rank among equals.
  undo_->Remove(middle, false);
  TCommonObj *gone = middle;
  book_->RemoveObj(gone);
  ASSERT_EQ(Page(1)->Count(), 2);
  ASSERT_TRUE(undo_->ExecuteUndo());
  EXPECT_EQ(Ids(Page(1)), before);
  TCommonObj *back = Page(1)->Items(1);
  EXPECT_EQ(back->Polygon()[0], (TRealPoint{20, 20}));
  EXPECT_TRUE(back->Visible());
  // A new object goes again, and links to it are dropped.
  TTestRect *made = Place(Page(1), 40, 20);
  first->SetLinkedObj(made);
  ASSERT_EQ(first->GetLinkedObj(), made);
  undo_->NewObj(made, false);
  ASSERT_TRUE(undo_->ExecuteUndo());
  EXPECT_EQ(Ids(Page(1)), before);
  EXPECT_EQ(first->GetLinkedObj(), nullptr);
  (void)last;
}

TEST_F(ExUndoTest, UndoReturnsToTheLeftPageThenUndoesItsLastChange) {
  MakeBook(4);
  TTestRect *obj = Place(Page(1), 10, 20);
  undo_->Edit(105, obj, false);
  obj->Move(TRealPoint{30, 0});
  book_->SetPage(2);
  ASSERT_TRUE(undo_->ExecuteUndo());
  EXPECT_EQ(book_->WorkPage, Page(1));
  // Undoing a page change records no new page change.
  EXPECT_EQ(undo_->Count(), 1);
  ASSERT_TRUE(undo_->ExecuteUndo());
  EXPECT_EQ(obj->Polygon()[0], (TRealPoint{10, 20}));
  // A snapshot is only undone on its own page.
  undo_->PageSnapshot(Page(1));
  Place(Page(1), 300, 300);
  book_->SetPage(3);
  undo_->Clear();
  undo_->PageSnapshot(Page(1)); // recorded while another page shows
  EXPECT_TRUE(undo_->ExecuteUndo());
  EXPECT_EQ(book_->WorkPage, Page(3));
  EXPECT_EQ(Page(1)->Count(), 2);
}

TEST_F(ExUndoTest, TheUndoInstallsItselfForTheExecutor) {
  MakeBook(2);
  EXPECT_EQ(ExUndo(), undo_.get());
  EXPECT_EQ(ExecServices().Undo, undo_.get());
  undo_.reset();
  EXPECT_EQ(ExUndo(), nullptr);
  EXPECT_EQ(ExecServices().Undo, nullptr);
}

} // namespace
} // namespace lumora::test
