// Card lists: laying out the cards, changing their count, the letters, the
// card condition, the variable block and the stored records.
#include <gtest/gtest.h>

#include "core/model/CoreContext.h"
#include "core/model/CustomCompo.h"
#include "core/model/NullObj.h"
#include "core/model/ObjPool.h"
#include "core/stream/MetaStream.h"
#include "presentation/ExUndo.h"
#include "presentation/ExecBook.h"
#include "presentation/ForAction.h"
#include "programs/ActCardBlock.h"
#include "programs/ActCards.h"
#include "programs/ActCommands.h"
#include "programs/ActConditions.h"
#include "programs/ActLaunch.h"
#include "programs/ActMotion.h"
#include "programs/ActShapes.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/OpenFile.h"
#include "tests/programs/ProgramsFixture.h"
#include "tests/support/ObjectRecords.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

class CardTest : public ProgramsFixture {
protected:
  TCardListBlock *List() {
    auto made = NewObject<TCardListBlock>();
    made->Name = made->CreateName(true);
    ActBlockRegistry(TCoreContext::Get()).AddAct(made.get());
    lists_.push_back(std::move(made));
    return lists_.back().get();
  }
  static std::vector<double> Lefts(TCardListBlock *aList) {
    std::vector<double> xs;
    for (int i = 0; TNumberCard *card = aList->getCard(i); ++i)
      xs.push_back(card->Polygon()[0].rx);
    return xs;
  }
  static QStringList Values(TCardListBlock *aList) {
    QStringList values;
    for (int i = 0; TNumberCard *card = aList->getCard(i); ++i)
      values << card->FValue;
    return values;
  }
  static QString Letters(TCardListBlock *aList) {
    QString letters;
    for (int i = 0; TNumberCard *card = aList->getCard(i); ++i)
      letters += card->Letter();
    return letters;
  }
  void TearDown() override {
    lists_.clear();
    ProgramsFixture::TearDown();
  }
  std::vector<std::unique_ptr<TCardListBlock>> lists_;
};

TEST_F(CardTest, NewListShowsFourLetteredCards) {
  TCardListBlock *list = List();
  EXPECT_EQ(Lefts(list), (std::vector<double>{50, 118, 186, 254}));
  EXPECT_EQ(Values(list), (QStringList{"0", "1", "2", "3"}));
  EXPECT_EQ(Letters(list), QStringLiteral("ABCD"));
  EXPECT_DOUBLE_EQ(list->Polygon()[1].rx, 314);
  EXPECT_DOUBLE_EQ(list->Polygon()[2].rx, 314);
  EXPECT_EQ(list->getCard(4), nullptr);
  EXPECT_EQ(list->getCard(-1), nullptr);
  // The list and each card are registered, the list as a card list.
  EXPECT_EQ(FirstCardList(ActBlockRegistry(TCoreContext::Get())), list);
  EXPECT_EQ(ActBlockRegistry(TCoreContext::Get()).GetActInfoById(list->getCard(2)->Id()).ActObj(),
            list->getCard(2));
}

TEST_F(CardTest, CountChangeRemovesAndAddsCardsWithinOneToTen) {
  TCardListBlock *list = List();
  list->getCard(0)->FValue = QStringLiteral("7");
  TNumberCard *c = list->getCard(2);
  const int64_t cId = c->Id();
  list->SetCardCount(2);
  list->UpDate();
  EXPECT_EQ(Letters(list), QStringLiteral("AB"));
  EXPECT_EQ(Values(list), (QStringList{"7", "1"}));
  EXPECT_EQ(ActBlockRegistry(TCoreContext::Get()).GetActInfoById(cId).ActObj(), nullptr);
  EXPECT_DOUBLE_EQ(list->Polygon()[2].rx, 178);
  // A card dragged off and stretched takes a new card's outline at its
  // place, keeping its value.
  TNumberCard *b = list->getCard(1);
  const std::vector<TRealPoint> home = b->Polygon();
  b->SetPolygon(std::vector<TRealPoint>{{300, 300}, {400, 300}, {400, 450}, {300, 450}});
  list->SetCardCount(4);
  list->UpDate();
  EXPECT_EQ(Values(list), (QStringList{"7", "1", "2", "3"}));
  EXPECT_EQ(Lefts(list), (std::vector<double>{50, 118, 186, 254}));
  EXPECT_EQ(b->Polygon(), home);
  // A count outside 1..10 is kept within it, so every card has a letter.
  list->SetCardCount(0);
  list->UpDate();
  EXPECT_EQ(Letters(list), QStringLiteral("A"));
  list->SetCardCount(99);
  list->UpDate();
  EXPECT_EQ(Letters(list), QStringLiteral("ABCDEFGHIJ"));
  EXPECT_EQ(list->Param.ObjValue(), 10);
}

TEST_F(CardTest, RaisedCardsKeepTheirPlaces) {
  TCardListBlock *list = List();
  const std::vector<double> before = Lefts(list);
  list->getCard(1)->DoRaise();
  list->getCard(3)->DoRaise();
  EXPECT_TRUE(list->getCard(1)->Raised());
  EXPECT_FALSE(list->getCard(2)->Raised());
  EXPECT_TRUE(list->getCard(3)->Raised());
  EXPECT_EQ(Lefts(list), before);
}

TEST_F(CardTest, CardConditionTable) {
  struct Case {
    const char16_t *condition; // left letter, operator, right letter
    bool expected;
  };
  const Case cases[] = {{u"A<B", true},  {u"A=B", false}, {u"A>B", false}, {u"A=A", true},
                        {u"B>A", true},  {u"K=A", false}, {u"A=K", false}, {u"A B", false},
                        {u"C<B", false}, {u"D<B", false}, {u"\0<B", false}};
  TActCommands commands(nullptr);
  auto judge = [&](const char16_t *aCondition) {
    for (int i = 0; i < 3; ++i)
      commands.Option.SetChars(i, aCondition[i]);
    return JudgeCards(ActBlockRegistry(TCoreContext::Get()), commands);
  };
  // No card list at all.
  EXPECT_FALSE(judge(u"A<B"));
  TCardListBlock *list = List();
  list->getCard(0)->FValue = QStringLiteral("3");
  list->getCard(1)->FValue = QStringLiteral("5");
  list->getCard(2)->FValue = QStringLiteral("-1"); // never compares
  list->getCard(3)->FValue = QStringLiteral("x");  // not a number
  for (const Case &c : cases)
    EXPECT_EQ(judge(c.condition), c.expected) << QString::fromUtf16(c.condition).toStdString();
}

TEST_F(CardTest, VariableBlockIsARoundedRectangle) {
  auto block = NewObject<TVerBlock>();
  EXPECT_EQ(block->Param.ObjName, QStringLiteral("ACT変数"));
  EXPECT_EQ(block->Polygon(), (std::vector<TRealPoint>{{0, 0}, {105, 0}, {105, 32}, {0, 32}}));
  EXPECT_EQ(dynamic_cast<IFActProg *>(block.get()), nullptr);
}

// The bytes a card adds after the drawable options: its value, its order
// and its home.
TEST_F(CardTest, CardRecordTailAndOlderCard) {
  auto card = NewObject<TNumberCard>();
  card->FValue = QStringLiteral("12");
  card->FOrder = 3;
  card->FOrgPos = {2.5, -1};
  const QByteArray record = ObjectRecord(*card);
  const QByteArray tail = QByteArray::fromHex("02000000"
                                              "3132"
                                              "03000000"
                                              "10000000"
                                              "0000000000000440"
                                              "000000000000f0bf");
  ASSERT_TRUE(record.endsWith(tail)) << record.toHex().toStdString();
  bool consumed = false;
  std::unique_ptr<TCommonObj> read =
      ReadObjectRecord(QStringLiteral("ナンバーカード"), record, &consumed);
  auto *copy = dynamic_cast<TNumberCard *>(read.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(consumed);
  EXPECT_EQ(copy->FValue, QStringLiteral("12"));
  EXPECT_EQ(copy->FOrder, 3);
  EXPECT_EQ(copy->FOrgPos, (TRealPoint{2.5, -1}));
  // An older card stops after its value.
  QByteArray old = record.left(record.size() - (tail.size() - 6));
  const int32_t size = int32_t(old.size() - 4);
  old.replace(0, 4, QByteArray(reinterpret_cast<const char *>(&size), 4));
  read = ReadObjectRecord(QStringLiteral("ナンバーカード"), old, &consumed);
  copy = dynamic_cast<TNumberCard *>(read.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(consumed);
  EXPECT_EQ(copy->FValue, QStringLiteral("12"));
  EXPECT_EQ(copy->FOrder, 0);
}

// Placed from the palette in author mode (its file name handed over), a
// card or shape list gets its two sprites, linked to it, 18 pixels in from
// its first point, once; they are stored with it and read back as sprites
// of their kinds.
TEST_F(CardTest, ListsPlacedFromThePaletteKeepTwoSprites) {
  SetMode(smAuthor);
  const std::vector<std::pair<const char16_t *, const char16_t *>> kinds = {
      {TCardListBlock::kKindName, TCardSprite::kKindName},
      {TShapeSpriteList::kKindName, TActShapeSprite::kKindName}};
  for (const auto &[listKind, spriteKind] : kinds) {
    SCOPED_TRACE(QString::fromUtf16(listKind).toStdString());
    std::unique_ptr<TCommonObj> list = ObjClassList().CreateObject(QString::fromUtf16(listKind));
    ASSERT_NE(list, nullptr);
    auto sprites = [](TCommonObj &aList) {
      std::vector<TActSprite *> found;
      if (TAbObjectPool *pool = aList.Pool())
        for (TCommonObj *child : *pool)
          if (auto *sprite = dynamic_cast<TActSprite *>(child)) found.push_back(sprite);
      return found;
    };
    EXPECT_TRUE(sprites(*list).empty());
    list->Data(QStringLiteral("ファイル名"), {QStringLiteral("ACTCARD.bmp")});
    list->Data(QStringLiteral("ファイル名"), {QStringLiteral("ACTCARD.bmp")});
    std::vector<TActSprite *> made = sprites(*list);
    ASSERT_EQ(made.size(), 2u);
    for (TActSprite *sprite : made) {
      EXPECT_EQ(sprite->Param.ObjName, QString::fromUtf16(spriteKind));
      EXPECT_EQ(sprite->GetLinkedObj(), list.get());
      EXPECT_EQ(sprite->Polygon()[0], AddRealPoint(list->Polygon()[0], {18, 18}));
    }
    std::unique_ptr<TCommonObj> read =
        ReadObjectRecord(QString::fromUtf16(listKind), ObjectRecord(*list));
    ASSERT_NE(read, nullptr);
    made = sprites(*read);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->Param.ObjName, QString::fromUtf16(spriteKind));
  }
  SetMode(smExec);
}

TEST_F(CardTest, ListRoundTripRegistersAgainAndDropsStrangers) {
  TCardListBlock *list = List();
  list->getCard(0)->FValue = QStringLiteral("3");
  list->getCard(1)->FValue = QStringLiteral("5");
  const QByteArray record = ObjectRecord(*list);
  lists_.clear();
  EXPECT_EQ(FirstCardList(ActBlockRegistry(TCoreContext::Get())), nullptr);
  bool consumed = false;
  std::unique_ptr<TCommonObj> read =
      ReadObjectRecord(QStringLiteral("ACTカード"), record, &consumed);
  auto *copy = dynamic_cast<TCardListBlock *>(read.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(consumed);
  EXPECT_EQ(Values(copy), (QStringList{"3", "5", "2", "3"}));
  EXPECT_EQ(FirstCardList(ActBlockRegistry(TCoreContext::Get())), copy);
  TActCommands commands(nullptr);
  commands.Option.SetChars(0, u'A');
  commands.Option.SetChars(1, u'<');
  commands.Option.SetChars(2, u'B');
  EXPECT_TRUE(JudgeCards(ActBlockRegistry(TCoreContext::Get()), commands));

  // A child of another known kind between the cards is let go; the cards
  // after it still read.
  auto stranger = NewObject<TVerBlock>();
  const QByteArray strangerRecord = ObjectRecord(*stranger);
  QByteArray own;
  {
    TMetaStream stream;
    copy->TCommonObj::SaveToStream(stream);
    own = stream.Bytes();
  }
  ASSERT_TRUE(record.startsWith(own));
  QByteArray children = record.mid(own.size() + 4);
  const int32_t five = 5;
  QByteArray mixed =
      own + QByteArray(reinterpret_cast<const char *>(&five), 4) + strangerRecord + children;
  read = ReadObjectRecord(QStringLiteral("ACTカード"), mixed, &consumed);
  copy = dynamic_cast<TCardListBlock *>(read.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(consumed);
  EXPECT_EQ(copy->Pool()->Count(), 4);
  EXPECT_EQ(Values(copy), (QStringList{"3", "5", "2", "3"}));

  // A child count beyond the bytes reads the children there are.
  const int32_t many = 99;
  QByteArray promised = own + QByteArray(reinterpret_cast<const char *>(&many), 4) + children;
  read = ReadObjectRecord(QStringLiteral("ACTカード"), promised, &consumed);
  copy = dynamic_cast<TCardListBlock *>(read.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(Values(copy), (QStringList{"3", "5", "2", "3"}));
}

} // namespace
} // namespace lumora::test

namespace lumora::test {
namespace {

class CardSwapTest : public CardTest {
protected:
  TActCardBlock *CardBlock(TAct aCommand, char16_t a, char16_t b) {
    auto made = NewObject<TActCardBlock>();
    made->Name = made->CreateName(true);
    ActBlockRegistry(TCoreContext::Get()).AddAct(made.get());
    made->Commands()->Command = {aCommand};
    made->Commands()->Option.SetChars(0, a);
    made->Commands()->Option.SetChars(1, b);
    cardBlocks_.push_back(std::move(made));
    return cardBlocks_.back().get();
  }
  static TActCardWorkExec *WorkExec(TActCardBlock *aBlock) {
    return dynamic_cast<TActCardWorkExec *>(aBlock->Work()->WorkExec());
  }
  // A list as placed from the palette, with its two card sprites, opened
  // in presentation.
  TCardListBlock *SpritedList() {
    TCardListBlock *list = List();
    AddListSprites(*list, TCardSprite::kKindName);
    list->Open(1);
    return list;
  }
  void SwapMovesBothCards(bool aSprites);
  void TearDown() override {
    cardBlocks_.clear();
    CardTest::TearDown();
  }
  std::vector<std::unique_ptr<TActCardBlock>> cardBlocks_;
};

// Played by the list's card sprites, and by the executor itself for a list
// stored before lists kept card sprites.
TEST_F(CardSwapTest, SwapMovesBothCardsThenStartsTheNextBlock) {
  for (const bool sprites : {true, false})
    SwapMovesBothCards(sprites);
}

void CardSwapTest::SwapMovesBothCards(bool aSprites) {
  SCOPED_TRACE(aSprites ? "card sprites" : "no card sprites");
  TCardListBlock *list = aSprites ? SpritedList() : List();
  if (!aSprites) list->Open(1);
  TNumberCard *a = list->getCard(0);
  TNumberCard *c = list->getCard(2);
  TActCardBlock *swap = CardBlock(coSwap, u'A', u'C');
  swap->SetActSprite(list);
  TActSprite *sprite = NextMove(swap);
  RunInChain(swap);
  TActCardWorkExec *exec = WorkExec(swap);
  ASSERT_EQ(exec->Timers().size(), 2u);
  // Both move in the same frame, towards each other.
  TickMoves(exec);
  EXPECT_GT(a->Polygon()[0].rx, 50);
  EXPECT_LT(c->Polygon()[0].rx, 186);
  EXPECT_EQ(sprite->Proc()->Timer(), nullptr);
  for (int i = 0; i < 1000 && !exec->Timers().empty(); ++i) {
    EXPECT_EQ(sprite->Proc()->Timer(), nullptr);
    TickMoves(exec);
  }
  EXPECT_TRUE(exec->Timers().empty());
  // Exactly on their new homes; the letters follow the new order.
  EXPECT_EQ(a->Polygon()[0], (TRealPoint{186, 50}));
  EXPECT_EQ(c->Polygon()[0], (TRealPoint{50, 50}));
  EXPECT_EQ(list->getCard(0), c);
  EXPECT_EQ(Letters(list), QStringLiteral("ABCD"));
  EXPECT_EQ(list->getCard(0)->FValue, QStringLiteral("2"));
  EXPECT_EQ(c->Letter(), QStringLiteral("A"));
  // Only now the next block runs.
  EXPECT_NE(sprite->Proc()->Timer(), nullptr);
  // Saved now, the list holds its cards in their new order.
  std::unique_ptr<TCommonObj> read =
      ReadObjectRecord(QStringLiteral("ACTカード"), ObjectRecord(*list));
  auto *copy = dynamic_cast<TCardListBlock *>(read.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(Values(copy), (QStringList{"2", "1", "0", "3"}));
}

// A swap whose block links to a card condition: the condition runs once
// both moves have ended and judges the new order (A > B only after A and C
// changed places), starting its then-branch.
TEST_F(CardSwapTest, SwapHandsOverToACardConditionOnTheNewOrder) {
  TCardListBlock *list = SpritedList();
  list->getCard(0)->FValue = QStringLiteral("3");
  list->getCard(1)->FValue = QStringLiteral("5");
  list->getCard(2)->FValue = QStringLiteral("7");
  TActCardBlock *swap = CardBlock(coSwap, u'A', u'C');
  swap->SetActSprite(list);
  auto condition = NewObject<TActIF_Card>();
  auto booter = NewObject<TActBooter>();
  for (TCommonObj *obj : std::initializer_list<TCommonObj *>{condition.get(), booter.get()}) {
    obj->Name = obj->CreateName(true);
    ActBlockRegistry(TCoreContext::Get()).AddAct(obj);
  }
  for (int i = 0; i < 3; ++i)
    condition->Judgement()->Commands()->Option.SetChars(i, u"A>B"[i]);
  TActSprite *sprite = Sprite(Target(400, 400));
  TActBlock *next = Block(sprite);
  next->Commands()->Command = {coMove_xy};
  next->Commands()->MovePos = {10, 0};
  next->Name = next->CreateName(true);
  ActBlockRegistry(TCoreContext::Get()).AddAct(next);
  ASSERT_TRUE(booter->GetLink()->DoLink(next));
  ASSERT_TRUE(condition->ThenLaunch()->GetLink()->DoLink(booter.get()));
  ASSERT_TRUE(condition->ThenLaunch()->GetLink()->DoLink(sprite));
  ASSERT_TRUE(swap->GetLink()->DoLink(condition.get()));
  RunInChain(swap);
  TActCardWorkExec *exec = WorkExec(swap);
  for (int i = 0; i < 1000 && !exec->Timers().empty(); ++i) {
    EXPECT_EQ(sprite->Proc()->Timer(), nullptr);
    TickMoves(exec);
  }
  EXPECT_EQ(list->getCard(0)->FValue, QStringLiteral("7"));
  EXPECT_NE(sprite->Proc()->Timer(), nullptr);
  swap->SetLinkedObj(nullptr);
  booter->SetLinkedObj(nullptr);
}

// While presenting, swaps and a turn are undone one step each: the cards
// and the shapes back in their places and order, the shapes on their
// fronts; undo waits while the cards move.
TEST_F(CardSwapTest, UndoTakesBackSwapsAndATurn) {
  std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
  NewEmptyBook(*book);
  auto put = [&book](std::unique_ptr<TCommonObj> aObj) {
    aObj->Name = aObj->CreateName(true);
    ActBlockRegistry(TCoreContext::Get()).AddAct(aObj.get());
    TCommonObj *obj = book->WorkPage->AddObj(std::move(aObj));
    obj->Open(1);
    for (TCommonObj *child : PoolOf(obj))
      child->Open(1);
    return obj;
  };
  std::unique_ptr<TCardListBlock> placed = NewObject<TCardListBlock>();
  AddListSprites(*placed, TCardSprite::kKindName);
  auto *list = static_cast<TCardListBlock *>(put(std::move(placed)));
  std::unique_ptr<TShapeSpriteList> placedShapes = NewObject<TShapeSpriteList>();
  AddListSprites(*placedShapes, TActShapeSprite::kKindName);
  auto *shapes = static_cast<TShapeSpriteList *>(put(std::move(placedShapes)));
  TExUndo undo(book.get(), 50);
  undo.Open();
  SetExecUndo(TCoreContext::Get(), &undo);

  TActCardBlock *swap = CardBlock(coSwap, u'A', u'C');
  swap->SetActSprite(list);
  RunInChain(swap);
  TActCardWorkExec *exec = WorkExec(swap);
  TickMoves(exec);
  EXPECT_FALSE(undo.ExecuteUndo());
  for (int i = 0; i < 1000 && !exec->Timers().empty(); ++i)
    TickMoves(exec);
  ASSERT_EQ(Values(list), (QStringList{"2", "1", "0", "3"}));
  auto turn = NewObject<TFor_Action>();
  turn->ActParam.ExeType = {exTurnUpside};
  ASSERT_TRUE(turn->GetLink()->DoLink(shapes));
  turn->Ex()->ExecRoot({0, 0});
  ASSERT_EQ(shapes->getShape(0)->Param.Transform(), TTransform{tfBack});
  auto shapeSwap = NewObject<TActShapeBlock>();
  shapeSwap->Commands()->Command = {coSwap};
  shapeSwap->Commands()->Option.SetChars(0, u'A');
  shapeSwap->Commands()->Option.SetChars(1, u'C');
  shapeSwap->SetActSprite(shapes);
  RunInChain(shapeSwap.get());
  auto *shapeExec = dynamic_cast<TActCardWorkExec *>(shapeSwap->Work()->WorkExec());
  ASSERT_EQ(shapeExec->Timers().size(), 2u);
  for (int i = 0; i < 1000 && !shapeExec->Timers().empty(); ++i)
    TickMoves(shapeExec);
  auto backs = [shapes] {
    QStringList all;
    for (int i = 0; TActShape *shape = shapes->getShape(i); ++i)
      all << shape->FBackTx;
    return all;
  };
  ASSERT_EQ(backs(), (QStringList{"2", "1", "0", "3"}));

  EXPECT_TRUE(undo.ExecuteUndo());
  EXPECT_EQ(backs(), (QStringList{"0", "1", "2", "3"}));
  EXPECT_EQ(shapes->getShape(0)->Polygon()[0], (TRealPoint{50, 50}));
  EXPECT_EQ(shapes->getShape(2)->Polygon()[0], (TRealPoint{164, 50}));
  EXPECT_EQ(shapes->getShape(0)->Param.Transform(), TTransform{tfBack});
  EXPECT_TRUE(undo.ExecuteUndo());
  EXPECT_EQ(shapes->getShape(0)->Param.Transform(), TTransform{tfFront});
  EXPECT_EQ(Values(list), (QStringList{"2", "1", "0", "3"}));
  EXPECT_TRUE(undo.ExecuteUndo());
  EXPECT_EQ(Values(list), (QStringList{"0", "1", "2", "3"}));
  EXPECT_EQ(list->getCard(0)->Polygon()[0], (TRealPoint{50, 50}));
  EXPECT_EQ(list->getCard(2)->Polygon()[0], (TRealPoint{186, 50}));
  EXPECT_EQ(Letters(list), QStringLiteral("ABCD"));
  SetExecUndo(TCoreContext::Get(), nullptr);
}

TEST_F(CardSwapTest, AnEndWorkOnACardSpriteRaisesTheCardsOfTheFirstActionWork) {
  TCardListBlock *list = List();
  AddListSprites(*list, TCardSprite::kKindName);
  TCardSprite *sprite = nullptr;
  for (TCommonObj *child : *list->Pool())
    if (!sprite) sprite = dynamic_cast<TCardSprite *>(child);
  ASSERT_NE(sprite, nullptr);
  ASSERT_NE(sprite->Ex(), nullptr);
  // The action work names A and C, one letter for each of the two sprites.
  TActCardBlock *raise = CardBlock(coRaise, u'A', u'C');
  std::unique_ptr<TCommonObj> end =
      ObjClassList().CreateObject(QString::fromUtf16(TTerminateWork::kKindName));
  ASSERT_NE(end, nullptr);
  ASSERT_NE(end->Ex(), nullptr);
  end->SetLinkedObj(sprite);
  sprite->SetRunning(true);
  TCircuit circuit = std::make_unique<TObjList>();
  circuit->push_back(raise->Work());
  end->Ex()->Exec(circuit, nullptr);
  EXPECT_FALSE(sprite->Running());
  EXPECT_TRUE(list->getCard(0)->Raised());
  EXPECT_FALSE(list->getCard(1)->Raised());
  EXPECT_TRUE(list->getCard(2)->Raised());
  EXPECT_FALSE(list->getCard(3)->Raised());
  // Without coRaise nothing is raised.
  TCardListBlock *other = List();
  AddListSprites(*other, TCardSprite::kKindName);
  TCardSprite *otherSprite = nullptr;
  for (TCommonObj *child : *other->Pool())
    if (!otherSprite) otherSprite = dynamic_cast<TCardSprite *>(child);
  ASSERT_NE(otherSprite, nullptr);
  end->SetLinkedObj(otherSprite);
  TCircuit swapCircuit = std::make_unique<TObjList>();
  swapCircuit->push_back(CardBlock(coSwap, u'A', u'B')->Work());
  end->Ex()->Exec(swapCircuit, nullptr);
  for (int i = 0; i < 4; ++i)
    EXPECT_FALSE(other->getCard(i)->Raised()) << i;
}

// The first sprite moves card A to C's home, the second C to A's, each
// sprite keeping (its card, the partner); the work's own commands are
// left as they were. Opened in presentation, the list gives its sprites
// its (ObjValue, Value2) and the reverse.
TEST_F(CardSwapTest, SwapIsPlayedByTheListsTwoCardSprites) {
  TCardListBlock *list = List();
  AddListSprites(*list, TCardSprite::kKindName);
  list->Param.SetValue2(7);
  list->Open(1);
  TCardSprite *first = list->CardSprite(0);
  TCardSprite *second = list->CardSprite(1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(list->CardSprite(2), nullptr);
  EXPECT_EQ(SpriteIndexes(list), (TIndexes{{4, 7}, {7, 4}}));

  TNumberCard *a = list->getCard(0);
  TNumberCard *c = list->getCard(2);
  TActCardBlock *swap = CardBlock(coSwap, u'A', u'C');
  swap->SetActSprite(list);
  swap->Commands()->MovePos = {3, 4};
  RunInChain(swap);
  TActCardWorkExec *exec = WorkExec(swap);
  EXPECT_EQ(SpriteIndexes(list), (TIndexes{{0, 2}, {2, 0}}));
  TActProc *p1 = first->Proc();
  TActProc *p2 = second->Proc();
  ASSERT_NE(p1->Timer(), nullptr);
  ASSERT_NE(p2->Timer(), nullptr);
  EXPECT_EQ(exec->Timers(), (std::vector<TActTimer *>{p1->Timer(), p2->Timer()}));
  EXPECT_EQ(p1->TargetObj(), a);
  EXPECT_EQ(p2->TargetObj(), c);
  EXPECT_EQ(p1->MoveVector(), (TRealPoint{186, 50}));
  EXPECT_EQ(p2->MoveVector(), (TRealPoint{50, 50}));
  EXPECT_EQ(swap->Commands()->MovePos, (TRealPoint{3, 4}));
  EXPECT_EQ(exec->RunCount(), 2);
  for (int i = 0; i < 1000 && !exec->Timers().empty(); ++i)
    TickMoves(exec);
  EXPECT_EQ(p1->Timer(), nullptr);
  EXPECT_EQ(p2->Timer(), nullptr);
  EXPECT_EQ(a->Polygon()[0], (TRealPoint{186, 50}));
  EXPECT_EQ(c->Polygon()[0], (TRealPoint{50, 50}));
  EXPECT_EQ(exec->RunCount(), 0);

  // A raise runs the first sprite without motion; the next block waits
  // for it.
  TActCardBlock *raise = CardBlock(coRaise, u'B', u'D');
  raise->SetActSprite(list);
  TActSprite *sprite = NextMove(raise);
  const std::vector<double> before = Lefts(list);
  RunInChain(raise);
  TActCardWorkExec *raiseExec = WorkExec(raise);
  EXPECT_TRUE(list->getCard(1)->Raised());
  EXPECT_TRUE(list->getCard(3)->Raised());
  EXPECT_EQ(first->Param.ObjValue(), 1);
  EXPECT_EQ(first->Param.Value2(), 3);
  ASSERT_EQ(raiseExec->Timers().size(), 1u);
  EXPECT_EQ(sprite->Proc()->Timer(), nullptr);
  for (int i = 0; i < 100 && !raiseExec->Timers().empty(); ++i)
    TickMoves(raiseExec);
  EXPECT_TRUE(raiseExec->Timers().empty());
  EXPECT_EQ(Lefts(list), before);
  EXPECT_NE(sprite->Proc()->Timer(), nullptr);
}

// A raise whose command also holds an absolute move: the cards named are
// raised, and the first of them that is a card glides so that its top left
// reaches the command's position; its home stays, the other card stays in
// its place, and the next block waits for the move.
TEST_F(CardSwapTest, RaiseWithAnAbsoluteMoveGlidesTheFirstNamedCardThere) {
  struct {
    bool sprites;
    char16_t a, b;
    int moved, still;
  } const cases[] = {
      {true, u'B', u'D', 1, 3},
      {false, u'B', u'D', 1, 3},
      {true, u'K', u'D', 3, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message()
                 << (c.sprites ? "card sprites " : "no sprites ") << char(c.a) << char(c.b));
    TCardListBlock *list = c.sprites ? SpritedList() : List();
    if (!c.sprites) list->Open(1);
    const std::vector<double> before = Lefts(list);
    TActCardBlock *raise = CardBlock(coRaise, c.a, c.b);
    raise->Commands()->Command = {coRaise, coMove_absxy};
    raise->Commands()->MovePos = {300, 200};
    raise->SetActSprite(list);
    TActSprite *sprite = NextMove(raise);
    RunInChain(raise);
    TActCardWorkExec *exec = WorkExec(raise);
    EXPECT_EQ(list->getCard(c.moved)->Raised(), true);
    EXPECT_EQ(list->getCard(c.still)->Raised(), c.a != u'K');
    ASSERT_FALSE(exec->Timers().empty());
    TickMoves(exec);
    EXPECT_GT(list->getCard(c.moved)->Polygon()[0].rx, before[size_t(c.moved)]);
    for (int i = 0; i < 1000 && !exec->Timers().empty(); ++i) {
      EXPECT_EQ(sprite->Proc()->Timer(), nullptr);
      TickMoves(exec);
    }
    EXPECT_TRUE(exec->Timers().empty());
    EXPECT_EQ(list->getCard(c.moved)->Polygon()[0], (TRealPoint{300, 200}));
    EXPECT_EQ(list->getCard(c.moved)->FOrgPos, (TRealPoint{before[size_t(c.moved)], 50}));
    EXPECT_EQ(list->getCard(c.still)->Polygon()[0].rx, before[size_t(c.still)]);
    EXPECT_EQ(Letters(list), QStringLiteral("ABCD"));
    // The command is kept as it was given; the next block runs now.
    EXPECT_EQ(raise->Commands()->Command, (TComType{coRaise, coMove_absxy}));
    EXPECT_EQ(raise->Commands()->MovePos, (TRealPoint{300, 200}));
    EXPECT_NE(sprite->Proc()->Timer(), nullptr);
  }
}

// A page closed while its cards move frees the card list or the block
// first: the other side forgets the moves without handing over.
TEST_F(CardSwapTest, MovesOutliveNeitherTheListNorTheBlock) {
  {
    TCardListBlock *list = SpritedList();
    TActCardBlock *swap = CardBlock(coSwap, u'A', u'C');
    swap->SetActSprite(list);
    RunInChain(swap);
    TActCardWorkExec *exec = WorkExec(swap);
    ASSERT_EQ(exec->Timers().size(), 2u);
    TickMoves(exec);
    lists_.clear();
    EXPECT_TRUE(exec->Timers().empty());
    QCoreApplication::sendPostedEvents();
  }
  TCardListBlock *list = SpritedList();
  TActCardBlock *swap = CardBlock(coSwap, u'A', u'C');
  swap->SetActSprite(list);
  RunInChain(swap);
  TActProc *proc = list->CardSprite(0)->Proc();
  ASSERT_NE(proc->Timer(), nullptr);
  cardBlocks_.clear();
  for (int i = 0; i < 1000 && proc->Timer(); ++i) {
    clock_.now += 32;
    for (int j = 0; j < 2; ++j)
      if (TActTimer *timer = list->CardSprite(j)->Proc()->Timer()) timer->Wake();
    QCoreApplication::sendPostedEvents();
  }
  EXPECT_EQ(proc->Timer(), nullptr);
  EXPECT_EQ(list->getCard(0)->Polygon()[0], (TRealPoint{50, 50}));
  EXPECT_EQ(Values(list), (QStringList{"2", "1", "0", "3"}));
}

TEST_F(CardSwapTest, UnknownLetterMovesNothingAndRaiseMovesNothing) {
  TCardListBlock *list = List();
  list->Open(1);
  const std::vector<double> before = Lefts(list);
  for (char16_t other : {u'K', u'\0'}) {
    TActCardBlock *swap = CardBlock(coSwap, u'A', other);
    swap->SetActSprite(list);
    RunInChain(swap);
    EXPECT_TRUE(WorkExec(swap)->Timers().empty());
    EXPECT_EQ(Lefts(list), before);
  }
  // The same through card sprites; the same card twice too.
  TCardListBlock *sprited = SpritedList();
  for (auto [first, second] : {std::pair{u'A', u'K'}, {u'K', u'A'}, {u'\0', u'B'}, {u'C', u'C'}}) {
    TActCardBlock *swap = CardBlock(coSwap, first, second);
    swap->SetActSprite(sprited);
    RunInChain(swap);
    EXPECT_TRUE(WorkExec(swap)->Timers().empty());
    EXPECT_EQ(Lefts(sprited), before);
    EXPECT_EQ(Letters(sprited), QStringLiteral("ABCD"));
  }
  TActCardBlock *raise = CardBlock(coRaise, u'B', u'D');
  raise->SetActSprite(list);
  RunInChain(raise);
  EXPECT_TRUE(WorkExec(raise)->Timers().empty());
  EXPECT_EQ(Lefts(list), before);
  EXPECT_FALSE(list->getCard(0)->Raised());
  EXPECT_TRUE(list->getCard(1)->Raised());
  EXPECT_FALSE(list->getCard(2)->Raised());
  EXPECT_TRUE(list->getCard(3)->Raised());
}

// A card or a shape whose value string claims more bytes than its record
// holds is read among a page's objects as a placeholder that writes the
// same bytes again, and the object after it still reads; a card list with
// such a card keeps the card's bytes.
TEST_F(CardTest, BadCardShapeAndListRecordsBecomePlaceholdersKeepingTheirBytes) {
  auto card = NewObject<TNumberCard>();
  card->FValue = QStringLiteral("12");
  auto shape = NewObject<TActShape>();
  shape->FFrontTx = QStringLiteral("12");
  TCardListBlock *list = List();
  list->getCard(0)->FValue = QStringLiteral("12");
  const QByteArray value = QByteArray::fromHex("020000003132");
  auto next = NewObject<TVerBlock>();
  next->CreateName(true);
  TMetaStream nextRecord;
  next->SaveToStream(nextRecord);
  for (TCommonObj *obj : std::initializer_list<TCommonObj *>{card.get(), shape.get(), list}) {
    SCOPED_TRACE(obj->Param.ObjName.toStdString());
    QByteArray bad = ObjectRecord(*obj);
    const int at = bad.indexOf(value);
    ASSERT_GT(at, 0);
    bad.replace(at, 4, QByteArray::fromHex("ffffff7f"));
    TMetaStream in;
    in.SetBytes(bad + nextRecord.Bytes());
    TMetaStream scratch;
    std::unique_ptr<TCommonObj> read = TCustomCompo::ReadChild(TCoreContext::Get(), in, scratch);
    ASSERT_NE(read, nullptr);
    if (obj == list) {
      // The list reads, its damaged card kept among its children.
      auto *copy = dynamic_cast<TCardListBlock *>(read.get());
      ASSERT_NE(copy, nullptr);
      EXPECT_EQ(Values(copy), (QStringList{"1", "2", "3"}));
    } else {
      EXPECT_NE(&read->ClassType(), &obj->ClassType());
    }
    TMetaStream kept;
    read->SaveToStream(kept);
    EXPECT_EQ(kept.Bytes().toHex(), bad.toHex());
    std::unique_ptr<TCommonObj> after = TCustomCompo::ReadChild(TCoreContext::Get(), in, scratch);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->Id(), next->Id());
  }
}

} // namespace
} // namespace lumora::test
