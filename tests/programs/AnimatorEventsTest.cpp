// The animation's mouse states driven through the author handler on a
// real page: linking the target, adding keys by clicks (with and without
// Ctrl), unlinking, cycling the ghost with clicks on the badge, and a ghost
// drag undone.
#include <gtest/gtest.h>

#include "programs/Animator.h"
#include "programs/AnimatorEvents.h"
#include "programs/ProgramClasses.h"
#include "tests/shell/commands/CommandFixture.h"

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

} // namespace
} // namespace lumora::test
