// The animation's mouse states driven through the author handler on a
// real page: linking the target, adding keys by clicks (with and without
// Ctrl), unlinking, cycling the ghost with clicks on the badge, a ghost
// drag undone, and the paint bucket and eyedropper on the shown key.
#include <gtest/gtest.h>

#include "programs/Animator.h"
#include "programs/AnimatorEvents.h"
#include "programs/ProgramClasses.h"
#include "shell/controls/Action.h"
#include "shell/controls/P1Graphic.h"
#include "shell/input/Grips.h"
#include "tests/shell/commands/CommandFixture.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

class AnimatorEventsTest : public CommandFixture {
protected:
  void RegisterKinds() override {
    ObjClassList().Add<TTestRect>();
    RegisterProgramObjClasses(ObjClassList());
  }
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CommandFixture::SetUp());
    std::unique_ptr<TAnimator> made = NewObject<TAnimator>();
    made->ReName(0);
    anim_ = static_cast<TAnimator *>(Page().AddObj(std::move(made)));
    anim_->SetAnchor({600, 400});
    anim_->Maker()->SetCenter();
    anim_->ReMake();
  }
  // Selects the animator and starts link mode on it.
  void LinkMode() {
    Click(600, 400);
    ASSERT_EQ(Current(), TAmnObjEvent::StaticClass());
    handler_->CreateEvent(nullptr, omLink);
    ASSERT_EQ(Current(), TAnmLinkEvent::StaticClass());
  }
  // The index of the shown key; -1 when none shows.
  int Shown() const {
    TVirtObj *key = anim_->ActiveVirt(0);
    for (int i = 0; i < anim_->Count(); ++i)
      if (anim_->GetVirtObj(i) == key) return i;
    return -1;
  }

  // One key at (300, 300), shown as the ghost with the animator selected.
  TCommonObj *ShowOneKey() {
    EXPECT_TRUE(anim_->GetLink()->DoLink(rect_));
    anim_->AddVirtObj({300, 300});
    anim_->HideVirtObj();
    Click(600, 400);
    TCommonObj *ghost = anim_->GetVirtObj(0)->OneSelf();
    EXPECT_TRUE(ghost->Visible());
    return ghost;
  }
  bool OnPage(TCommonObj *aObj) const { return Page().Pool()->IndexOf(aObj) >= 0; }
  // The grip farthest right and down of the shown grips.
  TRealPoint LastGrip() const {
    TGripGrabs *grips = handler_->GripGrabs();
    TRealPoint best{-1e9, -1e9};
    for (int i = 0; i < grips->Count(); ++i) {
      const TRealPoint at = grips->GetGrab(i)->Pos();
      if (at.rx + at.ry > best.rx + best.ry) best = at;
    }
    return best;
  }

  TAnimator *anim_ = nullptr;
};

TEST_F(AnimatorEventsTest, CtrlClicksAddKeysEachCopyingTheOneBefore) {
  LinkMode();
  Click(150, 120); // the first figure becomes the target
  EXPECT_EQ(anim_->Target(), rect_);
  LinkMode();
  rect_->Param.LineColor = 0x00FF00;
  Click(200, 300, TShiftState{ssCtrl});
  Click(300, 300, TShiftState{ssCtrl});
  Click(400, 300, TShiftState{ssCtrl});
  ASSERT_EQ(anim_->Count(), 3);
  EXPECT_EQ(handler_->ObjMode(), omLink);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(anim_->GetTime(i), 1000);
    EXPECT_EQ(anim_->GetVirtObj(i)->OneSelf()->Param.LineColor, TColor(0x00FF00));
    EXPECT_NEAR(anim_->GetPosition(i).rx, 200 + 100 * i, 1);
  }
  // Each key is one undo step inside the animation.
  EXPECT_EQ(ProgramAbUndo()->Count(), 4); // the link and three keys
  EXPECT_NE(dynamic_cast<const TUndoAnim *>(ProgramAbUndo()->Records().back().get()), nullptr);

  // Without Ctrl link mode ends after one key.
  Click(500, 300);
  EXPECT_EQ(anim_->Count(), 4);
  EXPECT_EQ(handler_->ObjMode(), omNon);
}

TEST_F(AnimatorEventsTest, ReleasingOnTheTargetWithoutKeysUnlinksIt) {
  LinkMode();
  Click(150, 120);
  ASSERT_EQ(anim_->Target(), rect_);
  LinkMode();
  Click(150, 120);
  EXPECT_EQ(anim_->Target(), nullptr);
}

TEST_F(AnimatorEventsTest, ClicksOnTheBadgeCycleTheKeys) {
  ASSERT_TRUE(anim_->GetLink()->DoLink(rect_));
  for (int x : {200, 300, 400})
    anim_->AddVirtObj(IntRealPoint(x, 300));
  anim_->HideVirtObj();
  ASSERT_EQ(Shown(), -1);
  std::vector<int> shown;
  for (int i = 0; i < 5; ++i) {
    Click(600, 400);
    ASSERT_EQ(Current(), TAmnObjEvent::StaticClass());
    shown.push_back(Shown());
  }
  EXPECT_EQ(shown, (std::vector<int>{2, 0, 1, 2, 0}));
}

TEST_F(AnimatorEventsTest, ADraggedGhostUndoesToWhereItWas) {
  ASSERT_TRUE(anim_->GetLink()->DoLink(rect_));
  anim_->AddVirtObj({300, 300});
  anim_->HideVirtObj();
  Click(600, 400); // shows key 1 as the ghost
  TCommonObj *ghost = anim_->GetVirtObj(0)->OneSelf();
  ASSERT_TRUE(ghost->Visible());
  const TRealPoint before = ghost->BCenter();
  const size_t records = ProgramAbUndo()->Records().size();
  Drag(300, 300, 360, 340, 6);
  EXPECT_NEAR(ghost->BCenter().rx, before.rx + 60, 1);
  ASSERT_EQ(ProgramAbUndo()->Records().size(), records + 1);
  EXPECT_NE(dynamic_cast<const TUndoAnim *>(ProgramAbUndo()->Records().back().get()), nullptr);
  ProgramAbUndo()->ExecuteUndo();
  EXPECT_NEAR(ghost->BCenter().rx, before.rx, 1e-6);
  EXPECT_NEAR(ghost->BCenter().ry, before.ry, 1e-6);
}

TEST_F(AnimatorEventsTest, AGhostSizedByItsGripStaysOnThePageAndUndoesInsideItsKey) {
  TCommonObj *ghost = ShowOneKey();
  Click(300, 300); // the ghost itself is selected
  ASSERT_EQ(handler_->ActiveObj(), ghost);
  const TRect before = ghost->BoundsRect();
  const size_t records = ProgramAbUndo()->Records().size();
  const TRealPoint grip = LastGrip();
  ASSERT_NEAR(grip.rx, before.Right, 2);
  Drag(RoundReal(grip.rx), RoundReal(grip.ry), RoundReal(grip.rx) + 40, RoundReal(grip.ry) + 20, 6);
  EXPECT_EQ(Current(), TAmnGrabEvent::StaticClass());
  EXPECT_TRUE(OnPage(ghost));
  EXPECT_TRUE(ghost->Visible());
  EXPECT_GT(ghost->BoundsRect().Right, before.Right + 30);
  ASSERT_EQ(ProgramAbUndo()->Records().size(), records + 1);
  EXPECT_NE(dynamic_cast<const TUndoAnim *>(ProgramAbUndo()->Records().back().get()), nullptr);

  // A press on the ghost's body selects it again inside the animation.
  Click(300, 300);
  EXPECT_EQ(Current(), TAmnObjEvent::StaticClass());
  EXPECT_EQ(handler_->ActiveObj(), ghost);
  EXPECT_TRUE(OnPage(ghost));

  ProgramAbUndo()->ExecuteUndo();
  EXPECT_EQ(anim_->GetVirtObj(0)->OneSelf()->BoundsRect(), before);
}

TEST_F(AnimatorEventsTest, DeletingTheGrabbedGhostDeletesItsKeyAndUndoBringsItBack) {
  TCommonObj *ghost = ShowOneKey();
  Click(300, 300);
  const TRealPoint grip = LastGrip();
  Drag(RoundReal(grip.rx), RoundReal(grip.ry), RoundReal(grip.rx) + 10, RoundReal(grip.ry), 3);
  ASSERT_EQ(Current(), TAmnGrabEvent::StaticClass());
  handler_->MouseEvent()->RemoveObj();
  EXPECT_EQ(anim_->Count(), 0);
  EXPECT_FALSE(OnPage(ghost));
  ProgramAbUndo()->ExecuteUndo();
  EXPECT_EQ(anim_->Count(), 1);
}

TEST_F(AnimatorEventsTest, LinkModeFromTheShownKeyIsTheAnimationsOwn) {
  TCommonObj *ghost = ShowOneKey();
  Click(300, 300); // the key's object selected
  ASSERT_EQ(handler_->ActiveObj(), ghost);
  handler_->CreateEvent(nullptr, omLink);
  ASSERT_EQ(Current(), TAnmLinkEvent::StaticClass());
  EXPECT_EQ(static_cast<TAnmLinkEvent *>(handler_->MouseEvent())->Source(), anim_);
  EXPECT_EQ(ghost->GetLinkedObj(), nullptr);
}

TEST_F(AnimatorEventsTest, ThePaintBucketPaintsTheShownKeyAndUndoesInsideIt) {
  auto *sample = new TP1Graphic(window_.get());
  sample->SetBackColor(0x00FF00);
  handler_->ColorSample = sample;
  TCommonObj *ghost = ShowOneKey();
  const TColor face = ghost->Param.FaceColor;
  TAction bucket;
  bucket.SetChecked(true);
  handler_->CreateEvent(&bucket, omCoating);
  EXPECT_EQ(Current(), TAnmCoatingEvent::StaticClass());
  EXPECT_TRUE(OnPage(ghost));
  Click(300, 300);
  EXPECT_EQ(ghost->Param.FaceColor, TColor(0x00FF00));
  EXPECT_EQ(rect_->Param.FaceColor, face) << "the target keeps its colour";
  EXPECT_NE(dynamic_cast<const TUndoAnim *>(ProgramAbUndo()->Records().back().get()), nullptr);
  ProgramAbUndo()->ExecuteUndo();
  EXPECT_EQ(anim_->GetVirtObj(0)->OneSelf()->Param.FaceColor, face);

  // Another mode takes every ghost away.
  handler_->CreateEvent(nullptr, omNon);
  EXPECT_FALSE(anim_->ActiveVirt(0));
}

TEST_F(AnimatorEventsTest, TheEyedropperKeepsTheShownKeyOnThePageUntilItEnds) {
  TCommonObj *ghost = ShowOneKey();
  TAction spoit;
  spoit.SetChecked(true);
  handler_->CreateEvent(&spoit, omSpoit);
  EXPECT_TRUE(Current()->InheritsFrom(TDeSpoitEvent::StaticClass()));
  // Its colour is on the page to be sampled.
  EXPECT_TRUE(OnPage(ghost));
  EXPECT_TRUE(ghost->Visible());
  EXPECT_EQ(anim_->ActiveVirt(0), anim_->GetVirtObj(0));

  handler_->CreateEvent(nullptr, omNon);
  EXPECT_FALSE(OnPage(ghost));
  EXPECT_FALSE(anim_->ActiveVirt(0));
  EXPECT_EQ(anim_->Count(), 1);
}

} // namespace
} // namespace lumora::test
