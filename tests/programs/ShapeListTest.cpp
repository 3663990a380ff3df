// Shape lists: layout, count changes, the list's value, showing, hiding and
// turning over in presentation, the click raise and the stored records.
#include <gtest/gtest.h>

#include "core/model/CoreContext.h"
#include "core/model/NullObj.h"
#include "core/model/ObjPool.h"
#include "core/stream/MetaStream.h"
#include "presentation/ForAction.h"
#include "programs/ActCardBlock.h"
#include "programs/ActCommands.h"
#include "programs/ActShapes.h"
#include "tests/programs/ProgramsFixture.h"
#include "tests/support/ObjectRecords.h"

namespace lumora::test {
namespace {

// List() builds a list the way a presented page would hold it: made, named, entered in the block
// registry, its shapes opened for presentation. The tests then drive it through its value, its
// executor and its search. The list itself is not opened and has no shape sprites, so tests that
// need those add them. Nothing waits for real time: moves go on only when a test advances the
// fixture's clock.
class ShapeListTest : public ProgramsFixture {
protected:
  // The returned pointer is borrowed; the list belongs to lists_ and lives until that is cleared.
  TShapeSpriteList *List() {
    auto made = NewObject<TShapeSpriteList>();
    made->Name = made->CreateName(true);
    ActBlockRegistry(TCoreContext::Get()).AddAct(made.get());
    lists_.push_back(std::move(made));
    TShapeSpriteList *list = lists_.back().get();
    // getShape gives null past the last shape, which ends the loop. The same form of loop runs
    // through the shapes in the rest of the tests.
    for (int i = 0; TActShape *shape = list->getShape(i); ++i)
      shape->Open(1);
    return list;
  }
  // The texts come in pool order, so a swap shows as a changed order: after A and C change places
  // it reads 2, 1, 0, 3.
  static QStringList Backs(TShapeSpriteList *aList) {
    QStringList backs;
    for (int i = 0; TActShape *shape = aList->getShape(i); ++i)
      backs << shape->FBackTx;
    return backs;
  }
  // A failed lookup leaves the result empty and reads as 0, so only the expectation on the call
  // tells it from a list that is worth 0.
  static int32_t Value(TCommonObj *aList) {
    QVariantList result;
    EXPECT_TRUE(aList->Value(QStringLiteral("固有値"), result));
    return result.value(0).toInt();
  }
  // Runs an action with aExeType on the list, as its executor does.
  static void Act(TShapeSpriteList *aList, TExeType aExeType) {
    auto action = NewObject<TFor_Action>();
    action->ActParam.ExeType = aExeType;
    // A fresh, empty circuit for each call means the run has not passed this list yet, so two
    // calls in a row both take effect.
    TCircuit circuit = std::make_unique<TObjList>();
    EXPECT_FALSE(aList->Ex()->Exec(circuit, action.get()));
  }
  void TearDown() override {
    // The lists must go while the core context still exists. Left to the fixture's destructor they
    // would be freed after the base TearDown has reset it.
    lists_.clear();
    ProgramsFixture::TearDown();
  }
  // Growing the vector moves only the owning pointers, so a list handed out earlier stays where it
  // is when another is added.
  std::vector<std::unique_ptr<TShapeSpriteList>> lists_;
};

TEST_F(ShapeListTest, NewListShowsFourCirclesNumberedOnTheirBacks) {
  TShapeSpriteList *list = List();
  std::vector<double> xs;
  for (int i = 0; TActShape *shape = list->getShape(i); ++i) {
    xs.push_back(shape->Polygon()[0].rx);
    EXPECT_EQ(shape->Form(), 0);
    EXPECT_TRUE(shape->FFrontTx.isEmpty());
    EXPECT_EQ(shape->FOrder, i);
    EXPECT_EQ(shape->Param.Transform(), TTransform{tfFront});
  }
  // The shapes are 50 wide with a gap of 7, so each starts 57 after the one before: 50, 107, 164,
  // 221. The list ends with its last shape, at 221 + 50 = 271.
  EXPECT_EQ(xs, (std::vector<double>{50, 107, 164, 221}));
  EXPECT_DOUBLE_EQ(list->Polygon()[1].rx, 271);
  EXPECT_EQ(Backs(list), (QStringList{"0", "1", "2", "3"}));
  // The backs would add up to 6, but no shape has a front text yet, so none of them counts.
  EXPECT_EQ(Value(list), 0);
}

TEST_F(ShapeListTest, ValueCountsVisibleShapesWithAFront) {
  TShapeSpriteList *list = List();
  list->getShape(1)->FFrontTx = QStringLiteral("ア");
  list->getShape(1)->FBackTx = QStringLiteral("4");
  list->getShape(3)->FFrontTx = QStringLiteral("イ");
  list->getShape(3)->FBackTx = QStringLiteral("5");
  // Only the two shapes with a front count: 4 + 5 = 9. The back "2" of the third shape stays out,
  // or the sum would be 11.
  EXPECT_EQ(Value(list), 9);
  list->getShape(3)->SetVisible(false);
  EXPECT_EQ(Value(list), 4);
  QVariantList back;
  // Asked for the same value, a single shape answers with its back text, not with a sum.
  EXPECT_TRUE(list->getShape(1)->Value(QStringLiteral("固有値"), back));
  EXPECT_EQ(back.value(0).toString(), QStringLiteral("4"));
}

TEST_F(ShapeListTest, CountChangeRestoresNumbers) {
  TShapeSpriteList *list = List();
  list->SetShapeCount(2);
  list->UpDate();
  EXPECT_EQ(Backs(list), (QStringList{"0", "1"}));
  // Growing again from two shapes must number the new ones by their place, 2 and 3, and leave the
  // first two as they were.
  list->SetShapeCount(4);
  list->UpDate();
  EXPECT_EQ(Backs(list), (QStringList{"0", "1", "2", "3"}));
  // A count below one ends as a single shape; the list never becomes empty here.
  list->SetShapeCount(-5);
  list->UpDate();
  EXPECT_EQ(Backs(list), (QStringList{"0"}));
}

TEST_F(ShapeListTest, ActionsTurnShowAndHide) {
  TShapeSpriteList *list = List();
  auto transforms = [&] {
    std::vector<TTransform> all;
    for (int i = 0; TActShape *shape = list->getShape(i); ++i)
      all.push_back(shape->Param.Transform());
    return all;
  };
  Act(list, {exTurnUpside});
  EXPECT_EQ(transforms(), std::vector<TTransform>(4, TTransform{tfBack}));
  Act(list, {exTurnUpside});
  EXPECT_EQ(transforms(), std::vector<TTransform>(4, TTransform{tfFront}));
  // On the fronts, showing turns nothing.
  Act(list, {exShow});
  EXPECT_EQ(transforms(), std::vector<TTransform>(4, TTransform{tfFront}));
  // Hiding puts every shape home, hidden.
  TActShape *moved = list->getShape(2);
  // Takes the third shape off its place first, so that its return on hiding can be seen. Its home
  // is x = 50 + 2 * 57 = 164, y = 50.
  moved->Move({30, 40}, nullptr, true);
  Act(list, {exHide});
  EXPECT_EQ(moved->Polygon()[0], (TRealPoint{164, 50}));
  for (int i = 0; TActShape *shape = list->getShape(i); ++i)
    EXPECT_FALSE(shape->Visible());
  // On the backs, showing shows all and turns them to the fronts.
  Act(list, {exTurnUpside});
  // The shapes are still hidden from the step before, so this one action has to do two things:
  // make them visible and bring the fronts up.
  Act(list, {exShow});
  for (int i = 0; TActShape *shape = list->getShape(i); ++i) {
    EXPECT_TRUE(shape->Visible());
    EXPECT_EQ(shape->Param.Transform(), TTransform{tfFront});
  }
}

TEST_F(ShapeListTest, ClickRaisesTheShapeAndLowersTheOthers) {
  TShapeSpriteList *list = List();
  TShapeSpriteList *other = List();
  // Both lists are laid out at the same place, so the second goes 200 down to keep the two search
  // points apart.
  other->Move({0, 200}, nullptr, true);
  // The search itself does the raising. (75, 75) is the middle of the first shape, which spans 50
  // to 100 both ways.
  EXPECT_EQ(list->Search({75, 75}, k_allObj), list->getShape(0));
  EXPECT_TRUE(list->getShape(0)->Raised());
  // The second shape of the moved list spans x 107 to 157 and y 250 to 300, so its middle is (132,
  // 275). Raising it must also lower the shape raised in the first list, not only its own
  // neighbours.
  EXPECT_EQ(other->Search({132, 275}, k_allObj), other->getShape(1));
  EXPECT_FALSE(list->getShape(0)->Raised());
  EXPECT_TRUE(other->getShape(1)->Raised());
}

TEST_F(ShapeListTest, ShapeRecordAndOlderShape) {
  auto shape = NewObject<TActShape>();
  shape->FFrontTx = QStringLiteral("A");
  shape->FBackTx = QStringLiteral("7");
  shape->FOrder = 2;
  shape->FOrgPos = {1, 2};
  shape->FBackColor = 0x00FF00;
  const QByteArray record = ObjectRecord(*shape);
  // Only the end of the record is compared, the part with the shape's own fields. Their order and
  // sizes are the stored format, so a change here means saved books read differently.
  const QByteArray tail = QByteArray::fromHex("0100000041"
                                              "0100000037"
                                              "02000000"
                                              "10000000"
                                              "000000000000f03f"
                                              "0000000000000040"
                                              "00ff0000");
  ASSERT_TRUE(record.endsWith(tail)) << record.toHex().toStdString();
  bool consumed = false;
  std::unique_ptr<TCommonObj> read = ReadObjectRecord(QStringLiteral("ACT図形"), record, &consumed);
  auto *copy = dynamic_cast<TActShape *>(read.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(consumed);
  EXPECT_EQ(copy->FFrontTx, QStringLiteral("A"));
  EXPECT_EQ(copy->FBackTx, QStringLiteral("7"));
  EXPECT_EQ(copy->FOrder, 2);
  EXPECT_EQ(copy->FOrgPos, (TRealPoint{1, 2}));
  EXPECT_EQ(copy->FBackColor, TColor(0x00FF00));
  // An older shape without its back colour keeps $FAFAFF.
  QByteArray old = record.left(record.size() - 4);
  // The record opens with a four-byte size that does not count itself. After cutting the colour
  // off the end it must be written anew, or the reader would expect four bytes that are gone.
  const int32_t size = int32_t(old.size() - 4);
  old.replace(0, 4, QByteArray(reinterpret_cast<const char *>(&size), 4));
  // Assigning here frees the first object read, so copy points to nothing valid until the next
  // line sets it again.
  read = ReadObjectRecord(QStringLiteral("ACT図形"), old, &consumed);
  copy = dynamic_cast<TActShape *>(read.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(consumed);
  EXPECT_EQ(copy->FBackColor, TColor(0xFAFAFF));
  // The fields before the cut must still be read; only the missing colour falls back to its
  // default.
  EXPECT_EQ(copy->FOrder, 2);
}

TEST_F(ShapeListTest, ListRoundTripRegistersAgain) {
  TShapeSpriteList *list = List();
  list->getShape(0)->FFrontTx = QStringLiteral("x");
  list->getShape(0)->FBackTx = QStringLiteral("6");
  list->FAdsorbBound = 12.5;
  const QByteArray record = ObjectRecord(*list);
  // The original is freed before the reading, so the registry entry found at the end can only come
  // from the list read back.
  lists_.clear();
  bool consumed = false;
  std::unique_ptr<TCommonObj> read =
      ReadObjectRecord(QStringLiteral("ACT図形リスト"), record, &consumed);
  auto *copy = dynamic_cast<TShapeSpriteList *>(read.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(consumed);
  EXPECT_EQ(copy->Pool()->Count(), 4);
  // Only the first shape has a front, so the list's value is its back number, 6.
  EXPECT_EQ(Value(copy), 6);
  EXPECT_DOUBLE_EQ(copy->FAdsorbBound, 12.5);
  EXPECT_EQ(ActBlockRegistry(TCoreContext::Get()).GetActInfoById(copy->Id()).ActObj(), copy);
}

// A list stored before lists kept their shape sprites: the executor moves
// both shapes itself.
TEST_F(ShapeListTest, ShapeBlockSwapsTwoShapesOfAListWithoutSprites) {
  TShapeSpriteList *list = List();
  TActShape *a = list->getShape(0);
  TActShape *c = list->getShape(2);
  auto block = NewObject<TActShapeBlock>();
  block->Name = block->CreateName(true);
  block->Commands()->Command = {coSwap};
  // The letters name shapes by their place: A is index 0 and C is index 2.
  block->Commands()->Option.SetChars(0, u'A');
  block->Commands()->Option.SetChars(1, u'C');
  // The list itself is bound in the place of a sprite; the work finds its shapes through it.
  block->SetActSprite(list);
  RunInChain(block.get());
  auto *exec = dynamic_cast<TActCardWorkExec *>(block->Work()->WorkExec());
  ASSERT_NE(exec, nullptr);
  ASSERT_EQ(exec->Timers().size(), 2u);
  // The bound keeps a move that never ends from hanging the test; the check after the loop then
  // reports it.
  for (int i = 0; i < 1000 && !exec->Timers().empty(); ++i)
    TickMoves(exec);
  EXPECT_TRUE(exec->Timers().empty());
  EXPECT_EQ(a->Polygon()[0], (TRealPoint{164, 50}));
  EXPECT_EQ(c->Polygon()[0], (TRealPoint{50, 50}));
  EXPECT_EQ(list->getShape(0), c);
  EXPECT_EQ(c->FOrder, 0);
  EXPECT_EQ(a->FOrder, 2);
}

class ShapeSwapTest : public ShapeListTest {
protected:
  // A list as placed from the palette, with its two shape sprites, opened
  // in presentation.
  TShapeSpriteList *SpritedList() {
    TShapeSpriteList *list = List();
    AddListSprites(*list, TActShapeSprite::kKindName);
    // Opening comes after the sprites are added, because it is what gives them their index pairs.
    list->Open(1);
    return list;
  }
  TActShapeBlock *SwapBlock(TShapeSpriteList *aList, char16_t a, char16_t b) {
    auto made = NewObject<TActShapeBlock>();
    TActShapeBlock *block = made.get();
    block->Name = block->CreateName(true);
    block->Commands()->Command = {coSwap};
    block->Commands()->Option.SetChars(0, a);
    block->Commands()->Option.SetChars(1, b);
    block->SetActSprite(aList);
    // The fixture's blocks_ owns the block, so the plain pointer had to be taken before the move.
    blocks_.push_back(std::move(made));
    return block;
  }
  static TActCardWorkExec *WorkExec(TActShapeBlock *aBlock) {
    return dynamic_cast<TActCardWorkExec *>(aBlock->Work()->WorkExec());
  }
};

// Opened in presentation, the list gives its first shape sprite its
// (ObjValue, Value2) and the second the reverse. A swap of A and C: the
// first sprite moves A to C's home, the second C to A's, both at once; the
// homes and pool places change at the second start; the work's own
// commands stay as they were; the next block starts after both moves end.
TEST_F(ShapeSwapTest, SwapIsPlayedByTheListsTwoShapeSprites) {
  // Built by hand instead of with SpritedList(), because Value2 has to be set before the list is
  // opened to show up in the sprites' pairs.
  TShapeSpriteList *list = List();
  AddListSprites(*list, TActShapeSprite::kKindName);
  list->Param.SetValue2(7);
  list->Open(1);
  TActShapeSprite *first = list->ShapeSprite(0);
  TActShapeSprite *second = list->ShapeSprite(1);
  EXPECT_EQ(SpriteIndexes(list), (TIndexes{{4, 7}, {7, 4}}));
  ASSERT_NE(second, nullptr);
  ASSERT_NE(dynamic_cast<TActShapeSpriteEx *>(first->Ex()), nullptr);
  EXPECT_NE(dynamic_cast<TActShapeProc *>(first->Proc()), nullptr);

  TActShape *a = list->getShape(0);
  TActShape *c = list->getShape(2);
  TActShapeBlock *swap = SwapBlock(list, u'A', u'C');
  // A position that neither move uses, so it would show if the run wrote its targets into the
  // block's own commands.
  swap->Commands()->MovePos = {3, 4};
  TActSprite *sprite = NextMove(swap);
  RunInChain(swap);
  TActCardWorkExec *exec = WorkExec(swap);
  ASSERT_NE(exec, nullptr);
  EXPECT_EQ(SpriteIndexes(list), (TIndexes{{0, 2}, {2, 0}}));
  TActProc *p1 = first->Proc();
  TActProc *p2 = second->Proc();
  ASSERT_NE(p1->Timer(), nullptr);
  ASSERT_NE(p2->Timer(), nullptr);
  // The executor waits on the sprites' own timers, in sprite order, and makes none itself, unlike
  // for a list without sprites.
  EXPECT_EQ(exec->Timers(), (std::vector<TActTimer *>{p1->Timer(), p2->Timer()}));
  EXPECT_EQ(exec->RunCount(), 2);
  EXPECT_EQ(p1->TargetObj(), a);
  EXPECT_EQ(p2->TargetObj(), c);
  // The vector holds the place to reach, not the distance: A goes from x = 50 to 164, and the
  // value is 164, not 114.
  EXPECT_EQ(p1->MoveVector(), (TRealPoint{164, 50}));
  EXPECT_EQ(p2->MoveVector(), (TRealPoint{50, 50}));
  EXPECT_EQ(swap->Commands()->MovePos, (TRealPoint{3, 4}));
  // The homes and places follow the swap at once.
  EXPECT_EQ(a->FOrgPos, (TRealPoint{164, 50}));
  EXPECT_EQ(c->FOrgPos, (TRealPoint{50, 50}));
  // The pool has changed already although neither figure has moved yet. From here a letter or
  // index means the new order, while a and c still point to the same shapes as before.
  EXPECT_EQ(list->getShape(0), c);
  EXPECT_EQ(list->getShape(2), a);
  EXPECT_EQ(c->FOrder, 0);
  EXPECT_EQ(a->FOrder, 2);

  TickMoves(exec);
  // After one tick both are under way: A has left 50 to the right and C has left 164 to the left.
  EXPECT_GT(a->Polygon()[0].rx, 50);
  EXPECT_LT(c->Polygon()[0].rx, 164);
  for (int i = 0; i < 1000 && !exec->Timers().empty(); ++i) {
    // Checked before the tick, since the tick that ends the last move also starts the next block.
    EXPECT_EQ(sprite->Proc()->Timer(), nullptr);
    TickMoves(exec);
  }
  EXPECT_TRUE(exec->Timers().empty());
  EXPECT_EQ(p1->Timer(), nullptr);
  EXPECT_EQ(p2->Timer(), nullptr);
  EXPECT_EQ(exec->RunCount(), 0);
  // Exactly on the other's home, the same size.
  EXPECT_EQ(a->Polygon(), (std::vector<TRealPoint>{{164, 50}, {214, 50}, {214, 100}, {164, 100}}));
  EXPECT_EQ(c->Polygon(), (std::vector<TRealPoint>{{50, 50}, {100, 50}, {100, 100}, {50, 100}}));
  EXPECT_EQ(Backs(list), (QStringList{"2", "1", "0", "3"}));
  EXPECT_NE(sprite->Proc()->Timer(), nullptr);
}

// A list read back from its record keeps its two shape sprites; opened in
// presentation after a run, the work that drove its sprite becomes a swap.
TEST_F(ShapeSwapTest, OpenMakesTheDrivingWorkASwap) {
  TShapeSpriteList *placed = List();
  AddListSprites(*placed, TActShapeSprite::kKindName);
  std::unique_ptr<TCommonObj> read =
      ReadObjectRecord(QStringLiteral("ACT図形リスト"), ObjectRecord(*placed));
  auto *list = dynamic_cast<TShapeSpriteList *>(read.get());
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->ShapeSprite(1), nullptr);
  EXPECT_EQ(list->FSprite, list->ShapeSprite(1));
  // Links the sprites read back to their list; ItemList is checked right after, before the
  // opening.
  list->UpdateLink(nullptr);
  ASSERT_EQ(list->ShapeSprite(0)->ItemList(), list);
  list->Open(1);
  // List() does this for the lists it makes; one read from a record needs it done here.
  for (int i = 0; TActShape *shape = list->getShape(i); ++i)
    shape->Open(1);
  TActShapeBlock *swap = SwapBlock(list, u'B', u'D');
  RunInChain(swap);
  TActCardWorkExec *exec = WorkExec(swap);
  for (int i = 0; i < 1000 && !exec->Timers().empty(); ++i)
    TickMoves(exec);
  // B and D are indexes 1 and 3, so their backs change places and 0 and 2 stay.
  EXPECT_EQ(Backs(list), (QStringList{"0", "3", "2", "1"}));
  // Puts another command in place, so that the swap found after opening must have been written by
  // Open.
  swap->Commands()->Command = {coRaise};
  list->Open(1);
  EXPECT_EQ(swap->Commands()->Command, (TComType{coMove_absxy, coSwap}));
}

// A letter outside "A" to "J" (or empty), or the same shape twice, moves
// nothing; the next block still starts.
TEST_F(ShapeSwapTest, UnknownLetterMovesNothing) {
  TShapeSpriteList *list = SpritedList();
  const TRealPoint home = list->getShape(0)->Polygon()[0];
  // The cases share one list, so a move in one would also upset the checks of those after it. K is
  // the first letter past J, tried in both places.
  for (auto [first, second] : {std::pair{u'A', u'K'}, {u'K', u'A'}, {u'\0', u'B'}, {u'C', u'C'}}) {
    TActShapeBlock *swap = SwapBlock(list, first, second);
    TActSprite *sprite = NextMove(swap);
    RunInChain(swap);
    EXPECT_TRUE(WorkExec(swap)->Timers().empty());
    EXPECT_EQ(list->getShape(0)->Polygon()[0], home);
    EXPECT_EQ(Backs(list), (QStringList{"0", "1", "2", "3"}));
    // No tick is given: with no move to wait for, the run hands over to the next block at once.
    // NextMove makes a new sprite each time, so an earlier case cannot satisfy this.
    EXPECT_NE(sprite->Proc()->Timer(), nullptr);
  }
}

// An action reaching a shape sprite goes on to its list, which turns its
// shapes over; a run that has passed the sprite already stops there.
TEST_F(ShapeSwapTest, AnActionOnAShapeSpriteActsOnItsList) {
  TShapeSpriteList *list = SpritedList();
  TActShapeSprite *sprite = list->ShapeSprite(0);
  ASSERT_NE(sprite, nullptr);
  auto action = NewObject<TFor_Action>();
  action->ActParam.ExeType = {exTurnUpside};
  TCircuit circuit = std::make_unique<TObjList>();
  EXPECT_FALSE(sprite->Ex()->Exec(circuit, action.get()));
  // The circuit records the sprite only; the list it passed the action to is not entered.
  EXPECT_EQ(*circuit, (TObjList{sprite}));
  EXPECT_EQ(list->getShape(3)->Param.Transform(), TTransform{tfBack});
  // The same circuit is used on purpose: it already holds the sprite. Were the action passed on
  // again, the shapes would turn back to their fronts.
  sprite->Ex()->Exec(circuit, action.get());
  EXPECT_EQ(list->getShape(3)->Param.Transform(), TTransform{tfBack});
}

} // namespace
} // namespace lumora::test
