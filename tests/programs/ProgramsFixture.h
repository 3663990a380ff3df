#pragma once
// A started program context in presentation mode with the block-program
// classes and the tests' figure registered, a fake clock for every action
// timer, and helpers that make sprites, targets and blocks and drive their
// timers tick by tick (tests never sleep).
#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "app/ProgramClasses.h"
#include "core/book/ActBlockList.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/MakeInfo.h"
#include "core/model/NullObj.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "platform/system/TickClock.h"
#include "programs/ActBlock.h"
#include "programs/ActCollision.h"
#include "programs/ActItemList.h"
#include "programs/ActSprite.h"
#include "programs/ActTimer.h"
#include "programs/ProgramClasses.h"
#include "shell/startup/ProgramStart.h"
#include "tests/kinds/FigureKinds.h"
#include "tests/kinds/TestStart.h"
#include "tests/support/StartedContext.h"
#include "tests/support/TickClocks.h"

namespace lumora::test {

class ProgramsFixture : public ::testing::Test {
protected:
  void SetUp() override {
    StartTestCore({.RegisterClasses =
                       [](TObjClassList &aList) {
                         RegisterProgramClasses(aList);
                         aList.Add<TTestRect>();
                       },
                   .SystemState = true,
                   .NoSleep = true,
                   .Silent = true});
    TCoreContext::Get().Put(std::make_unique<TActTimerClock>(TActTimerClock{&clock_}));
    SetMode(smExec);
  }
  void TearDown() override {
    ClearObjects();
    QCoreApplication::sendPostedEvents();
    TCoreContext::Reset();
  }
  // Frees the objects made so far; the snapper lets their items go first.
  void ClearObjects() {
    if (TActAdsorb *snapper = ActAdsorb(TCoreContext::Get())) snapper->ClosePage();
    sprites_.clear();
    blocks_.clear();
    targets_.clear();
  }
  void SetMode(TSysMode aMode) {
    TMakeInfo2::Get().SysMode = aMode;
    SysInfo().SetSysMode(aMode);
  }

  // A 40 x 40 figure with its top-left at (x, y).
  TTestRect *Target(double x, double y, double w = 40, double h = 40) {
    auto made = NewObject<TTestRect>();
    made->Place({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
    targets_.push_back(std::move(made));
    return targets_.back().get();
  }
  // A sprite linked to aTarget, registered, its target taken.
  TActSprite *Sprite(TCommonObj *aTarget, double aRebound = 0) {
    auto made = NewObject<TActSprite>();
    made->CreateName(true);
    made->SetReboundRatio(aRebound);
    made->GetLink()->DoLink(aTarget);
    made->UpdateLink(nullptr);
    made->Open(1);
    // As the presentation page does when it opens: the target's collision
    // item joins the snapper.
    if (TActAdsorb *snapper = ActAdsorb(TCoreContext::Get())) snapper->AddObj(made.get());
    sprites_.push_back(std::move(made));
    return sprites_.back().get();
  }
  // A block bound to aSprite, registered.
  TActBlock *Block(TActSprite *aSprite) {
    auto made = NewObject<TActBlock>();
    made->CreateName(true);
    ActBlockRegistry(TCoreContext::Get()).AddAct(made.get());
    made->SetActSprite(aSprite);
    blocks_.push_back(std::move(made));
    return blocks_.back().get();
  }
  // Advances the clock by one tick of the sprite's timer and wakes it; the
  // end events posted meanwhile run.
  void Tick(TActSprite *aSprite, uint32_t aMs = 0) {
    TActTimer *timer = aSprite->Proc()->Timer();
    ASSERT_NE(timer, nullptr);
    clock_.now += aMs ? aMs : timer->Interval();
    timer->Wake();
    QCoreApplication::sendPostedEvents();
  }
  // Ticks until the sprite's timer is gone; the number of ticks (bounded).
  int RunOut(TActSprite *aSprite, int aMax = 1000) {
    int ticks = 0;
    while (aSprite->Proc()->Timer() && ticks < aMax) {
      Tick(aSprite);
      ++ticks;
    }
    return ticks;
  }
  static TRealPoint TopLeft(TCommonObj *aObj) { return aObj->Polygon().front(); }
  // A block moving a sprite of its own, linked after aBlock: the sprite
  // gets its timer only when aBlock hands over.
  TActSprite *NextMove(TCustomActBlock *aBlock) {
    TActSprite *sprite = Sprite(Target(400, 400));
    TActBlock *next = Block(sprite);
    next->Commands()->Command = {coMove_xy};
    next->Commands()->MovePos = {10, 0};
    aBlock->LinkBlock(next);
    return sprite;
  }
  // The (ObjValue, Value2) of a card or shape list's two sprites: the
  // indexes of the item each moves and of its partner.
  using TIndexes = std::vector<std::pair<int32_t, int32_t>>;
  static TIndexes SpriteIndexes(TItemList *aList) {
    TIndexes all;
    for (int i = 0; TListSprite *sprite = aList->ListSprite(i); ++i)
      all.emplace_back(sprite->Param.ObjValue(), sprite->Param.Value2());
    return all;
  }
  // Runs a block as a program reaches it (not alone).
  static void RunInChain(TCommonObj *aBlock) {
    std::unique_ptr<TNullObj> start = NewObject<TNullObj>(TPoint{0, 0});
    TCircuit circuit = std::make_unique<TObjList>();
    circuit->push_back(start.get());
    circuit->push_back(start.get());
    aBlock->Ex()->Exec(circuit, nullptr);
  }
  // One 32 ms tick of every move timer a card or shape work's executor
  // waits for.
  template <class TExec> void TickMoves(TExec *aExec) {
    clock_.now += 32;
    const std::vector<TActTimer *> timers = aExec->Timers();
    for (TActTimer *timer : timers)
      timer->Wake();
    QCoreApplication::sendPostedEvents();
  }

  TManualClock clock_{5000};
  std::vector<std::unique_ptr<TTestRect>> targets_;
  std::vector<std::unique_ptr<TActBlock>> blocks_;
  std::vector<std::unique_ptr<TActSprite>> sprites_;
};

} // namespace lumora::test
