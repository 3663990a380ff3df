// Condition blocks: the layout of judgement and launchers, the branch a
// card condition takes, and the stored container.
#include <gtest/gtest.h>

#include "core/model/CoreContext.h"
#include "core/model/ObjPool.h"
#include "core/stream/MetaStream.h"
#include "presentation/ForAction.h"
#include "programs/ActCards.h"
#include "programs/ActConditions.h"
#include "programs/ActLaunch.h"
#include "programs/ActMotion.h"
#include "programs/ActShapes.h"
#include "tests/programs/ProgramsFixture.h"
#include "tests/support/ObjectRecords.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

// Blocks made through Make live in owned_ and are entered in the act-block registry of the started
// context, so a test holds plain pointers to them and builds programs by linking them. A condition
// is set on the container's judgement, the container's root is executed, and the effect is read
// from the sprites or shapes at the end of each branch.
class ConditionTest : public ProgramsFixture {
protected:
  // The plain pointer is taken before the move into owned_, because made is null afterwards. It
  // stays good until owned_ is cleared or TearDown runs.
  template <class T> T *Make() {
    auto made = NewObject<T>();
    made->Name = made->CreateName(true);
    ActBlockRegistry(TCoreContext::Get()).AddAct(made.get());
    T *obj = made.get();
    owned_.push_back(std::move(made));
    return obj;
  }
  // Corners 0 and 2 are taken as top left and bottom right, which holds for an upright rectangle
  // whose points start at the top left. The polygon needs at least three points.
  static TRealRect Extent(TCommonObj *aObj) {
    const std::vector<TRealPoint> &p = aObj->Polygon();
    return {p[0].rx, p[0].ry, p[2].rx, p[2].ry};
  }
  // A condition is three characters: left operand, operator, right operand. u"A<B" stores 'A' at
  // 0, '<' at 1 and 'B' at 2, so aCondition must not be shorter than that.
  static void SetCondition(TActCustom_IF *aIf, const char16_t *aCondition) {
    for (int i = 0; i < 3; ++i)
      aIf->Judgement()->Commands()->Option.SetChars(i, aCondition[i]);
  }
  void TearDown() override {
    // Popping from the back frees the blocks in the reverse order of their making, an order that
    // vector's clear() does not promise. It happens before the base TearDown, while the fixture
    // they were made in still stands.
    while (!owned_.empty())
      owned_.pop_back();
    ProgramsFixture::TearDown();
  }
  std::vector<std::unique_ptr<TCommonObj>> owned_;
};

TEST_F(ConditionTest, NewContainerStacksJudgementAndLaunchers) {
  for (const char16_t *kind : {u"ACT判定", u"ACTカード判定", u"ACT図形判定"}) {
    std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(QString::fromUtf16(kind));
    auto *container = dynamic_cast<TActCustom_IF *>(made.get());
    ASSERT_NE(container, nullptr);
    ASSERT_NE(container->Judgement(), nullptr);
    ASSERT_NE(container->ThenLaunch(), nullptr);
    ASSERT_NE(container->ElseLaunch(), nullptr);
    const TRealRect c = Extent(container);
    const TRealRect j = Extent(container->Judgement());
    const TRealRect t = Extent(container->ThenLaunch());
    const TRealRect e = Extent(container->ElseLaunch());
    // The judgement sits 1 inside the container. The launchers are indented 9 more, so 10 from the
    // container's left edge, and each block starts 1 below the one before it.
    EXPECT_EQ(j.rLeft, c.rLeft + 1);
    EXPECT_EQ(j.rTop, c.rTop + 1);
    EXPECT_EQ(t.rLeft, j.rLeft + 9);
    EXPECT_EQ(t.rTop, j.rBottom + 1);
    EXPECT_EQ(e.rLeft, t.rLeft);
    EXPECT_EQ(e.rTop, t.rBottom + 1);
    EXPECT_EQ(c.rBottom, e.rBottom + 1);
    // Only a lower bound: the container may be wider than its widest block, since it never
    // narrows.
    EXPECT_GE(c.rRight, std::max({j.rRight, t.rRight, e.rRight}));
    EXPECT_FALSE(container->Judgement()->Param.ActType.Contains(atDrag));
    // Moving arranges again: the container keeps its size and never
    // narrows.
    const double width = c.rRight - c.rLeft;
    // The move is an offset, not a target, so the expected left edge is the old one plus 40. The
    // judgement must have come along to keep its inset of 1.
    container->Move({40, 30}, nullptr, true);
    const TRealRect moved = Extent(container);
    EXPECT_EQ(moved.rLeft, c.rLeft + 40);
    EXPECT_EQ(moved.rRight - moved.rLeft, width);
    EXPECT_EQ(Extent(container->Judgement()).rLeft, moved.rLeft + 1);
  }
}

// Each branch is a program: a booter and a move block, on a sprite of its
// own; the branch taken is the one whose sprite moves.
TEST_F(ConditionTest, CardConditionStartsThenOrElseLauncher) {
  // The list is not linked to the container. In the conditions below A stands for the first card,
  // 3, and B for the second, 5.
  TCardListBlock *cards = Make<TCardListBlock>();
  cards->getCard(0)->FValue = QStringLiteral("3");
  cards->getCard(1)->FValue = QStringLiteral("5");
  TActIF_Card *container = Make<TActIF_Card>();
  std::vector<TActSprite *> sprites;
  // The order matters: sprites[0] belongs to the then launcher and sprites[1] to the else
  // launcher, and the pair returned by run is read that way.
  for (TActStart *launcher : {container->ThenLaunch(), container->ElseLaunch()}) {
    TActSprite *sprite = Sprite(Target(0, 0));
    sprite->Name = QStringLiteral("sprite%1").arg(sprites.size());
    TActMoverBlock *mover = Make<TActMoverBlock>();
    mover->Commands()->Command = {coMove_xy};
    mover->Commands()->MovePos = {50, 0};
    TActBooter *booter = Make<TActBooter>();
    // The launcher is linked both to the program, through its booter, and to the sprite that the
    // program is to move.
    ASSERT_TRUE(booter->GetLink()->DoLink(mover));
    ASSERT_TRUE(launcher->GetLink()->DoLink(booter));
    ASSERT_TRUE(launcher->GetLink()->DoLink(sprite));
    sprites.push_back(sprite);
  }
  auto run = [&](const char16_t *aCondition) {
    SetCondition(container, aCondition);
    container->Ex()->ExecRoot({0, 0});
    // A sprite with a timer has been set moving. The timers are read before RunOut below drives
    // the motion to its end, and running is then cleared so that the next condition starts from
    // rest.
    std::pair<bool, bool> moving(sprites[0]->Proc()->Timer() != nullptr,
                                 sprites[1]->Proc()->Timer() != nullptr);
    for (TActSprite *sprite : sprites)
      if (sprite->Proc()->Timer()) RunOut(sprite);
    for (TActSprite *sprite : sprites)
      sprite->SetRunning(false);
    return moving;
  };
  EXPECT_EQ(run(u"A<B"), std::pair(true, false));
  EXPECT_EQ(run(u"A>B"), std::pair(false, true));
  // K names neither of the two cards given a value here. The comparison counts as false and starts
  // the else launcher, rather than starting nothing.
  EXPECT_EQ(run(u"K=A"), std::pair(false, true));
  EXPECT_EQ(run(u"A=A"), std::pair(true, false));
}

// The then-branch as a program of its own: a booter whose end block runs
// an action turning a shape list over; a true condition turns it, a false
// one leaves it.
TEST_F(ConditionTest, ThenBranchEndBlockTurnsAShapeListOver) {
  TCardListBlock *cards = Make<TCardListBlock>();
  // With 7 and 5, A<B is false and A>B is true. The false condition runs first, so the shape is
  // still seen on its front before the true one turns it.
  cards->getCard(0)->FValue = QStringLiteral("7");
  cards->getCard(1)->FValue = QStringLiteral("5");
  TShapeSpriteList *shapes = Make<TShapeSpriteList>();
  TActIF_Card *container = Make<TActIF_Card>();
  TActBooter *booter = Make<TActBooter>();
  TActTerminate *end = Make<TActTerminate>();
  auto turn = NewObject<TFor_Action>();
  turn->CreateName(true);
  turn->ActParam.ExeType = {exTurnUpside};
  // The chain is linked from its tail: launcher to booter, booter to end block, end block to
  // action, action to shape list.
  ASSERT_TRUE(turn->GetLink()->DoLink(shapes));
  ASSERT_TRUE(end->GetLink()->DoLink(turn.get()));
  ASSERT_TRUE(booter->GetLink()->DoLink(end));
  ASSERT_TRUE(container->ThenLaunch()->GetLink()->DoLink(booter));
  SetCondition(container, u"A<B");
  container->Ex()->ExecRoot({0, 0});
  EXPECT_EQ(shapes->getShape(0)->Param.Transform(), TTransform{tfFront});
  SetCondition(container, u"A>B");
  container->Ex()->ExecRoot({0, 0});
  EXPECT_EQ(shapes->getShape(0)->Param.Transform(), TTransform{tfBack});
  // turn is a local and is destroyed when this body ends, before TearDown frees the end block.
  // Dropping the link first keeps that block from pointing at a dead action.
  end->SetLinkedObj(nullptr);
}

TEST_F(ConditionTest, ContainerRoundTripAndShortContainer) {
  TActIF_Card *container = Make<TActIF_Card>();
  SetCondition(container, u"A<B");
  auto *work = dynamic_cast<TACTJudgWork *>(container->Judgement()->Work());
  ASSERT_NE(work, nullptr);
  work->FLeftItem = QStringLiteral("左");
  // The ids are noted now because the originals are destroyed before the record is read.
  const int64_t judgId = container->Judgement()->Id();
  const int64_t thenId = container->ThenLaunch()->Id();
  const int64_t elseId = container->ElseLaunch()->Id();
  const QByteArray record = ObjectRecord(*container);
  // With the originals gone, the registry lookups below can only be answered by the blocks that
  // were read, which carry the same ids.
  owned_.clear();
  bool consumed = false;
  std::unique_ptr<TCommonObj> read =
      ReadObjectRecord(QStringLiteral("ACTカード判定"), record, &consumed);
  auto *copy = dynamic_cast<TActIF_Card *>(read.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(consumed);
  ASSERT_NE(copy->Judgement(), nullptr);
  EXPECT_EQ(copy->Judgement()->Id(), judgId);
  EXPECT_EQ(copy->ThenLaunch()->Id(), thenId);
  EXPECT_EQ(copy->ElseLaunch()->Id(), elseId);
  EXPECT_EQ(copy->Judgement()->Commands()->Option.Chars(1), u'<');
  EXPECT_EQ(dynamic_cast<TACTJudgWork *>(copy->Judgement()->Work())->FLeftItem,
            QStringLiteral("左"));
  // Nothing here registers the copy, so reading must have entered the container and its launcher
  // itself.
  EXPECT_EQ(ActBlockRegistry(TCoreContext::Get()).GetActInfoById(copy->Id()).ActObj(), copy);
  EXPECT_EQ(ActBlockRegistry(TCoreContext::Get()).GetActInfoById(thenId).ActObj(),
            copy->ThenLaunch());
  // Read back, it is stored as it was made: undoing its deletion, or saving
  // a reopened book, gives the same bytes.
  EXPECT_EQ(ObjectRecord(*copy), record);
  // Not chosen, it is found as a whole at a point on one of its blocks.
  const TRealRect then = Extent(copy->ThenLaunch());
  const TRealPoint onThen{(then.rLeft + then.rRight) / 2, (then.rTop + then.rBottom) / 2};
  EXPECT_EQ(copy->Search(onThen, k_noRock), copy);

  // A container stored with its judgement only gets new launchers.
  QByteArray own;
  {
    // The qualified call bypasses the virtual override and writes the common part alone, without
    // the inner blocks. The short record is built on it.
    TMetaStream stream;
    copy->TCommonObj::SaveToStream(stream);
    own = stream.Bytes();
  }
  QByteArray judgRecord = ObjectRecord(*copy->Judgement());
  // copy and its judgement die with read, so both byte arrays had to be taken before this.
  read.reset();
  // The number of inner blocks follows the common part as four bytes. Here it announces one, the
  // judgement's record.
  const int32_t one = 1;
  const QByteArray shortRecord =
      own + QByteArray(reinterpret_cast<const char *>(&one), 4) + judgRecord;
  read = ReadObjectRecord(QStringLiteral("ACTカード判定"), shortRecord, &consumed);
  copy = dynamic_cast<TActIF_Card *>(read.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(consumed);
  // One block came from the record and two launchers were made to complete the container.
  EXPECT_EQ(copy->Pool()->Count(), 3);
  EXPECT_NE(copy->ThenLaunch(), nullptr);
  EXPECT_NE(copy->ElseLaunch(), nullptr);
}

TEST_F(ConditionTest, VariableBlockDrawsNothingButItself) {
  auto block = NewObject<TVerBlock>();
  EXPECT_FALSE(block->ICan(atAction));
}

} // namespace
} // namespace lumora::test
