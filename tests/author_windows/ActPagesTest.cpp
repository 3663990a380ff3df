// The program blocks' own pages of the property box: speeds in pixels per
// second stored per millisecond, degrees stored as radians, links by name,
// the setup block's trace pen kept on its work, and the notes.
#include <QApplication>
#include <QLabel>
#include <QStyle>
#include <QtMath>
#include <functional>
#include <gtest/gtest.h>

// clang-format off
#include "core/model/CoreContext.h"
#include "tests/author_windows/PropBoxFixture.h"
// clang-format on
#include "programs/ActCardBlock.h"
#include "programs/ActCards.h"
#include "programs/ActConditions.h"
#include "programs/ActLaunch.h"
#include "programs/ActMotion.h"
#include "programs/ActShapes.h"
#include "programs/ProgramClasses.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

// Puts a program block where the property box can open it and drives the box as a user would. The
// usual order is to put a block, open it, set fields by panel title and record number, apply, and
// then read the block's data. Record numbers count from 0 within one panel, so inserting a field
// in a panel shifts the numbers used by the tests.
class ActPagesTest : public BoxTest {
protected:
  void SetUp() override {
    // A fatal failure in the base set-up ends only that function, so it has to be passed on here;
    // otherwise the registration below would run on a half-built fixture.
    ASSERT_NO_FATAL_FAILURE(BoxTest::SetUp());
    RegisterProgramObjClasses(ObjClassList());
  }
  // The block gets its name before it is registered, since the link and list fields find their
  // objects in this registry by name.
  template <class T> T *PutBlock() {
    T *block = Put<T>();
    block->Name = block->CreateName(true);
    ActBlockRegistry(TCoreContext::Get()).AddAct(block);
    return block;
  }
  // Gives a default value when the record has no edit, so a test can ask for it without a null
  // check of its own.
  TPropVariant ShownTitled(const QString &aTitle, int aRecord) const {
    TPropEdit *edit = Edit(PoolTitled(aTitle), aRecord);
    return edit ? edit->Value() : TPropVariant();
  }
  // Lets go of the open box before opening another, so the values shown next are read from the
  // object and not left over from what was typed. It also serves as the first opening in a test.
  void Reopen(TCommonObj *aObj) {
    server_.reset();
    Open(aObj);
  }
};

TEST_F(ActPagesTest, SpeedsAreStoredPerMillisecondAndDegreesAsRadians) {
  auto *setup = PutBlock<TActSetupBlock>();
  Open(setup);
  ASSERT_NE(Box(), nullptr);
  ASSERT_NE(PoolTitled(QStringLiteral("設 定")), nullptr);
  // Record 0 is the tick that puts the command into the set, and record 1 is its value.
  SetTitled(QStringLiteral("設 定"), 0, true);
  // 140 pixels per second divided by 1000 milliseconds is the 0.14 expected below.
  SetTitled(QStringLiteral("設 定"), 1, 140.0);
  Apply();
  EXPECT_TRUE(setup->Commands()->Command.Contains(coMove_xySpeed));
  EXPECT_DOUBLE_EQ(setup->Commands()->xySpeed, 0.14);
  Reopen(setup);
  // Compared with a tolerance, because the way from 140 to 0.14 and back goes through
  // floating-point division and multiplication.
  EXPECT_NEAR(ShownTitled(QStringLiteral("設 定"), 1).AsReal(), 140, 1e-9);

  auto *rotator = PutBlock<TActRotatorBlock>();
  Reopen(rotator);
  SetTitled(QStringLiteral("回転"), 0, true);
  // 90 degrees times pi/180 gives pi/2.
  SetTitled(QStringLiteral("回転"), 1, 90.0);
  Apply();
  EXPECT_TRUE(rotator->Commands()->Command.Contains(coRotate));
  EXPECT_DOUBLE_EQ(rotator->Commands()->aglVal, M_PI / 2);
  Reopen(rotator);
  EXPECT_NEAR(ShownTitled(QStringLiteral("回転"), 1).AsReal(), 90, 1e-9);
  // The notes as they stand.
  TValuePool *note = PoolTitled(QStringLiteral("備考"));
  ASSERT_NE(note, nullptr);
  ASSERT_NE(note->Entry(), nullptr);
  EXPECT_EQ(note->Entry()->GetPropDefs(0)->Cap, QStringLiteral("回転の時間指定は秒"));
  EXPECT_EQ(note->Entry()->GetPropDefs(2)->Cap,
            QStringLiteral("停止は動作後の一時停止時間、単位は秒"));
}

TEST_F(ActPagesTest, MoveRLeftIsRightAndTheMoveNote) {
  auto *mover = PutBlock<TActMoverBlock>();
  Open(mover);
  ASSERT_NE(Box(), nullptr);
  // The tick labelled left is stored as coMove_Rgt. Both directions are checked below, so a change
  // that turns the mapping round, or sets both, fails.
  SetTitled(QStringLiteral("移動R"), 2, true); // "左"
  SetTitled(QStringLiteral("移動R"), 4, 100.0);
  // The speed has no tick of its own set here, yet coMove_frSpeed is expected in the set; 100
  // pixels per second become 0.1 per millisecond.
  SetTitled(QStringLiteral("移動R"), 7, 100.0);
  Apply();
  const TActCommands &c = *mover->Commands();
  EXPECT_TRUE(c.Command.Contains(coMove_Rgt));
  EXPECT_FALSE(c.Command.Contains(coMove_Lft));
  EXPECT_EQ(c.MoveVal, 100);
  EXPECT_DOUBLE_EQ(c.frSpeed, 0.1);
  EXPECT_TRUE(c.Command.Contains(coMove_frSpeed));
  TValuePool *note = PoolTitled(QStringLiteral("備考"));
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->Entry()->GetPropDefs(0)->Cap, QStringLiteral("移動の時間指定は秒"));
  // Captions are compared letter for letter, so the spelling here has to follow the one in the
  // panel.
  EXPECT_EQ(note->Entry()->GetPropDefs(1)->Cap, QStringLiteral("速度指定はPixcel/Sec"));
  EXPECT_EQ(note->Entry()->GetPropDefs(2)->Cap, QStringLiteral("移動Rの距離の単位はPixcel"));
}

TEST_F(ActPagesTest, LinkPanelByName) {
  auto *mover = PutBlock<TActMoverBlock>();
  auto *next = PutBlock<TActHaltBlock>();
  mover->LinkBlock(next);
  // Param.Text holds the name of the linked block, so the name is kept for the comparisons below.
  const QString linked = next->Name;
  // Its own name changes nothing.
  Open(mover);
  SetTitled(QStringLiteral("名　前"), 0, mover->Name);
  Apply();
  EXPECT_EQ(mover->GetLinkedObj(), next);
  EXPECT_EQ(mover->Param.Text, linked);
  // A name no registered object carries any more unlinks.
  auto *other = PutBlock<TActHaltBlock>();
  Reopen(mover);
  SetTitled(QStringLiteral("名　前"), 0, other->Name);
  // The block leaves the registry after its name has been typed but before Apply. The name is thus
  // looked up at Apply, and the object still existing is not enough to link it.
  ActBlockRegistry(TCoreContext::Get()).RemoveInfo(other);
  Apply();
  EXPECT_EQ(mover->GetLinkedObj(), nullptr);
  EXPECT_TRUE(mover->Param.Text.isEmpty());
  // A registered one links.
  Reopen(mover);
  // Starts from the unlinked state left by the step before, so the link found below can only come
  // from this Apply.
  SetTitled(QStringLiteral("名　前"), 0, linked);
  Apply();
  EXPECT_EQ(mover->GetLinkedObj(), next);
  EXPECT_EQ(mover->Param.Text, linked);
}

TEST_F(ActPagesTest, TracePenBelongsToTheWork) {
  auto *setup = PutBlock<TActSetupBlock>();
  // The block's own pen gets values unlike those typed below, so a page that wrote to the block
  // instead of its work would be noticed.
  setup->Param.LineColor = 0x00FF00;
  setup->Param.Width = 2;
  Open(setup);
  ASSERT_NE(PoolTitled(QStringLiteral("軌 跡")), nullptr);
  SetTitled(QStringLiteral("軌 跡"), 1, true);
  SetTitled(QStringLiteral("軌 跡"), 3, true);
  SetTitled(QStringLiteral("軌 跡"), 4, int32_t(0x0000FF));
  SetTitled(QStringLiteral("軌 跡"), 5, int32_t(4));
  Apply();
  EXPECT_TRUE(setup->Commands()->Command.Contains(coTrace));
  EXPECT_EQ(setup->Work()->Param.LineColor, 0x0000FFu);
  EXPECT_EQ(setup->Work()->Param.Width, 4);
  EXPECT_EQ(setup->Param.LineColor, 0x00FF00u);
  EXPECT_EQ(setup->Param.Width, 2);
}

TEST_F(ActPagesTest, CardListCountAndValues) {
  auto *list = PutBlock<TCardListBlock>();
  Open(list);
  ASSERT_NE(Box(), nullptr);
  ASSERT_NE(PoolTitled(QStringLiteral("枚 数")), nullptr);
  ASSERT_NE(PoolTitled(QStringLiteral("乱 数")), nullptr);
  // A new list has four cards, so record 3 shows the last card's value while record 4 has no card
  // behind it and stays empty.
  EXPECT_EQ(ShownTitled(QStringLiteral("数 値"), 3).AsInt(), 3);
  EXPECT_TRUE(ShownTitled(QStringLiteral("数 値"), 4).IsEmpty());
  // The fields take integers, but a card keeps its value as text, hence the strings compared
  // below.
  SetTitled(QStringLiteral("数 値"), 0, int32_t(3));
  SetTitled(QStringLiteral("数 値"), 1, int32_t(5));
  Apply();
  EXPECT_EQ(list->getCard(0)->FValue, QStringLiteral("3"));
  EXPECT_EQ(list->getCard(1)->FValue, QStringLiteral("5"));
  Reopen(list);
  // Shrinking to 2 leaves cards 0 and 1. getCard(2) then gives null, and card 1 keeps the 5 typed
  // earlier.
  SetTitled(QStringLiteral("枚 数"), 0, int32_t(2));
  Apply();
  EXPECT_EQ(list->getCard(2), nullptr);
  EXPECT_EQ(list->getCard(1)->FValue, QStringLiteral("5"));
}

TEST_F(ActPagesTest, CardPickLeavesOnlyRaiseAndTheLetters) {
  auto *block = PutBlock<TActCardBlock>();
  // Commands set beforehand show that Apply replaces the whole set; if it merely added coRaise,
  // the equality below would fail.
  block->Commands()->Command = {coSwap, coMove_xy, coShow};
  Open(block);
  ASSERT_NE(Box(), nullptr);
  SetTitled(QStringLiteral("選 択"), 0, true);
  // Record 0 is the tick, so the letters in records 1 and 2 land in characters 0 and 1 of Option.
  SetTitled(QStringLiteral("選 択"), 1, QStringLiteral("B"));
  SetTitled(QStringLiteral("選 択"), 2, QStringLiteral("D"));
  Apply();
  EXPECT_EQ(block->Commands()->Command, TComType{coRaise});
  EXPECT_EQ(block->Commands()->Option.Chars(0), u'B');
  EXPECT_EQ(block->Commands()->Option.Chars(1), u'D');
}

TEST_F(ActPagesTest, CardJudgementWritesItsThreeCharacters) {
  auto *judg = PutBlock<TActCardJudg>();
  Open(judg);
  ASSERT_NE(Box(), nullptr);
  ASSERT_NE(PoolTitled(QStringLiteral("カード")), nullptr);
  // This panel has no leading tick, so records 0 to 2 match characters 0 to 2 of Option directly.
  SetTitled(QStringLiteral("カード"), 0, QStringLiteral("A"));
  SetTitled(QStringLiteral("カード"), 1, QStringLiteral("<"));
  SetTitled(QStringLiteral("カード"), 2, QStringLiteral("B"));
  Apply();
  const TOptionData &o = judg->Commands()->Option;
  EXPECT_EQ(o.Chars(0), u'A');
  EXPECT_EQ(o.Chars(1), u'<');
  EXPECT_EQ(o.Chars(2), u'B');
}

// The shape block's lists are kept by id and shown by name; a name no
// registered object carries keeps 0 and shows nothing.
TEST_F(ActPagesTest, ShapeBlockListsByIdAndName) {
  auto *block = PutBlock<TActShapeBlock>();
  auto *list = Put<TShapeSpriteList>();
  list->Name = list->CreateName(true);
  ActBlockRegistry(TCoreContext::Get()).AddAct(list);
  // The two list ids are fields of the shape block's own kind of work, so the work must be of that
  // type before they can be read.
  auto *work = dynamic_cast<TActShapeWork *>(block->Work());
  ASSERT_NE(work, nullptr);
  Open(block);
  ASSERT_NE(Box(), nullptr);
  ASSERT_NE(PoolTitled(QStringLiteral("リスト")), nullptr);
  SetTitled(QStringLiteral("リスト"), 0, list->Name);
  SetTitled(QStringLiteral("リスト"), 1, QStringLiteral("どこにもない"));
  Apply();
  EXPECT_EQ(work->FFromItem, list->Id());
  EXPECT_EQ(work->FToItem, 0);
  // Only the id was stored, so the name shown after reopening has been found again from it.
  Reopen(block);
  EXPECT_EQ(ShownTitled(QStringLiteral("リスト"), 0).AsText(), list->Name);
  EXPECT_EQ(ShownTitled(QStringLiteral("リスト"), 1).AsText(), QString());
}

TEST_F(ActPagesTest, ShapeListAndShapeFacePages) {
  auto *list = PutBlock<TShapeSpriteList>();
  Open(list);
  ASSERT_NE(Box(), nullptr);
  EXPECT_TRUE(ShownTitled(QStringLiteral("数 値"), 4).IsEmpty());
  EXPECT_EQ(ShownTitled(QStringLiteral("数 値"), 2).AsInt(), 2);
  // A single tick sets the form of the whole list, which is why both the first and the last shape
  // are checked.
  SetTitled(QStringLiteral("形"), 1, true);
  // In these two panels the record number is the index of the shape: record 1 of one writes the
  // front text of shape 1, and record 1 of the other its back text.
  SetTitled(QStringLiteral("表 示"), 1, QStringLiteral("ア"));
  SetTitled(QStringLiteral("数 値"), 1, int32_t(4));
  Apply();
  EXPECT_EQ(list->getShape(0)->Form(), 1);
  EXPECT_EQ(list->getShape(3)->Form(), 1);
  EXPECT_EQ(list->getShape(1)->FFrontTx, QStringLiteral("ア"));
  EXPECT_EQ(list->getShape(1)->FBackTx, QStringLiteral("4"));
  EXPECT_EQ(list->ListValue(), 4);

  TActShape *shape = list->getShape(2);
  // The shape itself is opened now, not its list, and so brings pages for its front and back
  // faces. The pointer taken from the list stays in use after the list's box is gone.
  Reopen(shape);
  ASSERT_NE(PoolTitled(QStringLiteral("裏面")), nullptr);
  SetTitled(QStringLiteral("表面"), 2, true);
  SetTitled(QStringLiteral("裏面"), 1, int32_t(7));
  Apply();
  EXPECT_EQ(shape->EventParam.Value1(), -1);
  EXPECT_EQ(shape->EventParam.Value2(), 0);
  EXPECT_EQ(shape->FBackTx, QStringLiteral("7"));
}

// The ticks "表示" and "ドラッグ可" of a list reach its items: a card takes
// the list's abilities, a shape its showing and dragging only.
TEST_F(ActPagesTest, ListTicksReachTheirItems) {
  // A list and its items.
  const auto put = [](TItemList *aList) {
    std::vector<TCommonObj *> items;
    // Item() gives null past the last item, which ends the loop without asking for a count.
    for (int i = 0; TListItem *item = aList->Item(i); ++i)
      items.push_back(item);
    return std::pair<TCommonObj *, std::vector<TCommonObj *>>(aList, items);
  };
  // Wrapped in a lambda so that the list is made when its case runs, not while the table is being
  // built.
  const auto cards = [this, put] { return put(PutBlock<TCardListBlock>()); };
  const auto shapes = [this, put] { return put(PutBlock<TShapeSpriteList>()); };
  struct {
    const char *kind;
    std::function<std::pair<TCommonObj *, std::vector<TCommonObj *>>()> put;
    TActKind other; // an ability of the items the list lacks
    // A card takes over all the list's abilities, so one the list lacks disappears from it. A
    // shape takes only showing and dragging, so its other abilities stay.
    bool otherKept;
  } const cases[] = {
      {"card list", cards, atSize, false},
      {"shape list", shapes, atSelectable, true},
  };
  for (const auto &c : cases) {
    const auto [list, items] = c.put();
    ASSERT_EQ(items.size(), 4u) << c.kind;
    // The list must lack the ability while its items still have it, or the check on otherKept
    // could not tell copying from leaving alone.
    list->Param.ActType.Exclude(c.other);
    ASSERT_TRUE(items[0]->Param.ActType.Contains(c.other)) << c.kind;
    // Across the three rounds each tick is seen both on and off, so neither can pass merely by
    // keeping its starting state.
    for (const auto [show, drag] : {std::pair{true, false}, {false, true}, {true, true}}) {
      Reopen(list);
      ASSERT_NE(PoolOf(SubRun2), nullptr) << c.kind;
      Set(SubRun2, 0, show);
      Set(SubRun2, 1, drag);
      Apply();
      EXPECT_EQ(list->Param.ActType.Contains(atDrag), drag) << c.kind;
      for (TCommonObj *item : items) {
        EXPECT_EQ(item->Param.ActType.Contains(atShow), show) << c.kind << " " << show << drag;
        EXPECT_EQ(item->Param.ActType.Contains(atDrag), drag) << c.kind << " " << show << drag;
        EXPECT_EQ(item->Param.ActType.Contains(c.other), c.otherKept) << c.kind;
      }
    }
  }
}

// The ten fields of the lists' value panels stand apart: as their tables
// place them, and as the box shows them, each field and its letter clear of
// the others and inside the panel.
TEST_F(ActPagesTest, TheListsTenFieldsStandApart) {
  struct {
    const char *kind;
    std::function<TCommonObj *()> put;
    QString title;
  } const cases[] = {
      {"card list", [this] { return PutBlock<TCardListBlock>(); }, QStringLiteral("数 値")},
      {"shape list", [this] { return PutBlock<TShapeSpriteList>(); }, QStringLiteral("数 値")},
      {"shape list", [this] { return PutBlock<TShapeSpriteList>(); }, QStringLiteral("表 示")},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.title.toStdString());
    Reopen(c.put());
    ASSERT_NE(Box(), nullptr);
    TValuePool *pool = PoolTitled(c.title);
    ASSERT_NE(pool, nullptr);
    TEntry *entry = pool->Entry();
    ASSERT_EQ(entry->Count(), 10);
    // Starting j at i + 1 compares each pair once, 45 pairs for ten fields, and never a field with
    // itself.
    for (int i = 0; i < 10; ++i)
      for (int j = i + 1; j < 10; ++j) {
        const TPropInfo *a = entry->GetPropDefs(i);
        const TPropInfo *b = entry->GetPropDefs(j);
        // The right and bottom of the item's bounds are passed as width and height, which fits
        // bounds that start at 0. A QRect at x 0 with width 10 covers 0 to 9, so a neighbour at x
        // 10 does not intersect it.
        const QRect placedA(a->Pos.X, a->Pos.Y, a->Item->Bouns.Right, a->Item->Bouns.Bottom);
        const QRect placedB(b->Pos.X, b->Pos.Y, b->Item->Bouns.Right, b->Item->Bouns.Bottom);
        EXPECT_FALSE(placedA.intersects(placedB)) << "placed " << i << " " << j;
      }

    // Geometry is read only after the box is shown, the page with these panels is in front and
    // pending events are handled, since Qt may put off laying out hidden widgets until then.
    Box()->show();
    Box()->PageControl1->setCurrentIndex(3);
    QApplication::processEvents();
    auto *panel = qobject_cast<QWidget *>(pool->Panel());
    ASSERT_NE(panel, nullptr);
    // What a field shows: its control, and its letter where the text stands.
    std::vector<std::vector<QRect>> shown(10);
    for (int i = 0; i < 10; ++i) {
      TPropEdit *edit = Edit(pool, i);
      ASSERT_NE(edit, nullptr) << i;
      for (const QWidget *w : edit->Widgets()) {
        QRect at = w->geometry();
        // A label's widget can be larger than its text. Only the rectangle the text fills, aligned
        // as the label aligns it, is counted, and it is then moved by the label's position into
        // the same coordinates as the other widgets.
        if (const auto *label = qobject_cast<const QLabel *>(w)) {
          const QFontMetrics metrics = label->fontMetrics();
          at =
              QStyle::alignedRect(Qt::LeftToRight, label->alignment(),
                                  QSize(metrics.horizontalAdvance(label->text()), metrics.height()),
                                  label->contentsRect())
                  .translated(label->pos());
        }
        EXPECT_TRUE(panel->rect().contains(at)) << "field " << i << " outside its panel";
        shown[size_t(i)].push_back(at);
      }
    }
    // Only rectangles of different fields are compared; a control and its own letter may touch or
    // overlap.
    for (int i = 0; i < 10; ++i)
      for (int j = i + 1; j < 10; ++j)
        for (const QRect &a : shown[size_t(i)])
          for (const QRect &b : shown[size_t(j)])
            EXPECT_FALSE(a.intersects(b)) << "shown " << i << " " << j;
  }
}

} // namespace
} // namespace lumora::test
