// Program blocks pressed on the presentation page through the real
// presentation handler: a block chained to the next one is pulled out of
// its chain by a drag (not run), the end block run by a click stays on the
// mouse as a drag until the next press, the delete key takes a block out of
// the registry, and a card list is dragged by its cards as its "ドラッグ"
// tick says.
#include <gtest/gtest.h>

#include "core/book/ActBlockList.h"
#include "core/model/CoreContext.h"
#include "core/model/MakeInfo.h"
#include "presentation/ExecHandler.h"
#include "programs/ActBlock.h"
#include "programs/ActBlockEvent.h"
#include "programs/ActCards.h"
#include "programs/ActCollision.h"
#include "programs/ActMotion.h"
#include "programs/ProgramClasses.h"
#include "tests/programs/PlacedBlock.h"
#include "tests/shell/ShellFixtures.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

class BlockPressTest : public HandlerFixture<TExecHandler> {
protected:
  std::unique_ptr<IMessageBox> NewMessageBox() override { return std::make_unique<TSilentBox>(); }
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(HandlerFixture::SetUp());
    TMakeInfo2::Get().SysMode = smExec;
    SysInfo().SetSysMode(smExec);
    SysInfo().SetGrabHandle(handler_);
  }
  void TearDown() override {
    if (TAdsorb__ *snapper = handler_->GripGrabs()->Adsorb()) snapper->ClosePage();
    SpriteList(TCoreContext::Get()).Stop();
    HandlerFixture::TearDown();
  }
  // A presentation block of kind aKind with its top-left at (x, y),
  // registered as a read page registers it.
  TCustomActBlock *Block(const char16_t *aKind, double x, double y) {
    auto *block = PlaceBlock<TCustomActBlock>(Page(), QString::fromUtf16(aKind), x, y);
    if (!block) return nullptr;
    if (!block->Ex()) {
      ADD_FAILURE() << "no presentation block made";
      return nullptr;
    }
    ActBlockRegistry(TCoreContext::Get()).AddAct(block);
    return block;
  }
  // A point of aBlock's body, clear of its caption's start and connectors.
  static QPoint Body(TCommonObj *aBlock) {
    const TRealPoint at = aBlock->Polygon()[0];
    return {RoundReal(at.rx) + 90, RoundReal(at.ry) + 15};
  }
  static bool Registered(TCommonObj *aObj) {
    TActBlockList &registry = ActBlockRegistry(TCoreContext::Get());
    for (int i = 0; i < registry.Count(); ++i)
      if (registry.Items(i).ActObj() == aObj) return true;
    return false;
  }
};

TEST_F(BlockPressTest, APressedBlockTakesTheBlockState) {
  TCustomActBlock *block = Block(TActMoverBlock::kKindName, 100, 100);
  ASSERT_NE(block, nullptr);
  const QPoint at = Body(block);
  Press(at.x(), at.y());
  EXPECT_EQ(Current(), TExActBlockEvent::StaticClass());
  Release(at.x(), at.y());
  // Asked for another state (a grip's), the block has none of its own.
  EXPECT_EQ(block->OwnEvent(handler_, TExGrabEvent::StaticClass()), nullptr);
}

// The general rule refuses to select an object linked to an action, so a
// press on a chained block ran it; the block state selects a draggable
// block linked to a block, and a drag pulls it out of the chain.
TEST_F(BlockPressTest, AChainedBlockIsPulledOutOfItsChainByADrag) {
  TCustomActBlock *a = Block(TActMoverBlock::kKindName, 100, 100);
  TCustomActBlock *b = Block(TActMoverBlock::kKindName, 100, 135);
  TCustomActBlock *c = Block(TActMoverBlock::kKindName, 100, 170);
  ASSERT_TRUE(a && b && c);
  a->LinkBlock(b);
  b->LinkBlock(c);
  // A block linked anew to its next block (its partner list made before)
  // hands the run on as an action: it has atAction.
  b->Param.ActType.Include(atAction);
  ASSERT_TRUE(b->Param.ActType.Contains(atDrag));
  // The page's snapper, as the presented page opens it.
  auto owned = std::make_unique<TActAdsorb>();
  TActAdsorb *snapper = owned.get();
  handler_->GripGrabs()->SetAdsorb(std::move(owned));
  snapper->OpenPage(&Page());
  const TRealPoint before = b->Polygon()[0];
  const QPoint at = Body(b);
  Drag(at.x(), at.y(), at.x() + 250, at.y() + 120, 6);
  const TRealPoint after = b->Polygon()[0];
  EXPECT_NEAR(after.rx - before.rx, 250, 1);
  EXPECT_NEAR(after.ry - before.ry, 120, 1);
  // Pulled off both of its partners: the chain runs from A without it.
  EXPECT_NE(a->GetLinkedObj(), b);
  EXPECT_NE(dynamic_cast<TActBlock *>(c)->ActBackLink(), b);
  // A block that may not be dragged is still refused, and runs instead.
  b->Param.ActType.Exclude(atDrag);
  const QPoint again = Body(b);
  Drag(again.x(), again.y(), again.x() + 100, again.y(), 6);
  EXPECT_NEAR(b->Polygon()[0].rx, after.rx, 1e-9);
}

// The end block run by a click opens its drag at once: it follows the
// mouse until the next press.
TEST_F(BlockPressTest, TheEndBlockRunByAClickGoesOnAsADrag) {
  TCustomActBlock *end = Block(TActTerminate::kKindName, 100, 300);
  ASSERT_NE(end, nullptr);
  ASSERT_TRUE(end->Param.ActType.Contains(atDrag));
  const QPoint at = Body(end);
  Click(at.x(), at.y());
  EXPECT_EQ(handler_->GrabState(), gsMoving);
  const TRealPoint before = end->Polygon()[0];
  handler_->MouseMove({}, at.x() + 40, at.y() + 30);
  EXPECT_NEAR(end->Polygon()[0].rx - before.rx, 40, 1);
  EXPECT_NEAR(end->Polygon()[0].ry - before.ry, 30, 1);
  // The next press puts it down.
  Click(at.x() + 40, at.y() + 30);
  EXPECT_NE(handler_->GrabState(), gsMoving);
  handler_->MouseMove({}, at.x() + 90, at.y() + 90);
  EXPECT_NEAR(end->Polygon()[0].rx - before.rx, 40, 1);
}

// The delete key: a block that goes leaves the registry; one that another
// block links to stays on its page, hidden, and registered.
TEST_F(BlockPressTest, TheDeleteKeyTakesAGoneBlockOutOfTheRegistry) {
  TCustomActBlock *a = Block(TActMoverBlock::kKindName, 100, 100);
  TCustomActBlock *b = Block(TActMoverBlock::kKindName, 100, 135);
  TCustomActBlock *lone = Block(TActMoverBlock::kKindName, 400, 100);
  ASSERT_TRUE(a && b && lone);
  a->LinkBlock(b);
  struct Case {
    const char *what;
    TCustomActBlock *block;
    bool stays;
  };
  for (const Case &k : {Case{"linked to", b, true}, Case{"alone", lone, false}}) {
    SCOPED_TRACE(k.what);
    const QPoint at = Body(k.block);
    Press(at.x(), at.y());
    ASSERT_EQ(Current(), TExActBlockEvent::StaticClass());
    handler_->MouseEvent()->RemoveObj();
    Release(at.x(), at.y());
    EXPECT_EQ(Page().IndexOf(k.block) >= 0 && Registered(k.block), k.stays);
    if (!k.stays) EXPECT_FALSE(Registered(k.block));
  }
}

// A press on a card finds the card list; with "ドラッグ" ticked (the list
// and, through it, every card may be dragged) a drag moves the list with
// all its cards; unticked, nothing moves.
TEST_F(BlockPressTest, ACardListIsDraggedByItsCardsAsItsTickSays) {
  for (const bool ticked : {true, false}) {
    SCOPED_TRACE(ticked ? "ticked" : "unticked");
    auto *list = PlaceBlock<TCardListBlock>(Page(), QString::fromUtf16(TCardListBlock::kKindName),
                                            100, ticked ? 150 : 400);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->CardCount(), 4);
    if (ticked)
      list->Param.ActType.Include(atDrag);
    else
      list->Param.ActType.Exclude(atDrag);
    list->SetProperty();
    std::vector<TRealPoint> before;
    for (int i = 0; TNumberCard *card = list->getCard(i); ++i)
      before.push_back(card->Polygon()[0]);
    const TRealPoint listBefore = list->Polygon()[0];
    const TRealPoint b = list->getCard(1)->BCenter();
    const QPoint at{RoundReal(b.rx), RoundReal(b.ry)};
    Drag(at.x(), at.y(), at.x() + 60, at.y() - 80, 6);
    const TRealPoint shift = ticked ? TRealPoint{60, -80} : TRealPoint{0, 0};
    for (int i = 0; TNumberCard *card = list->getCard(i); ++i) {
      EXPECT_NEAR(card->Polygon()[0].rx - before[size_t(i)].rx, shift.rx, 1) << "card " << i;
      EXPECT_NEAR(card->Polygon()[0].ry - before[size_t(i)].ry, shift.ry, 1) << "card " << i;
    }
    EXPECT_NEAR(list->Polygon()[0].rx - listBefore.rx, shift.rx, 1);
    EXPECT_NEAR(list->Polygon()[0].ry - listBefore.ry, shift.ry, 1);
    Click(700, 50); // nothing selected
  }
}

} // namespace
} // namespace lumora::test
