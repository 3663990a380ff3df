// A block program in the real program windows: a book written to a file
// holds a figure, a sprite linked to it and a block that moves 100 pixels
// forward; the program opens it and presents it; a click on the block,
// with the sprite bound to it and the timers' clock advanced, shows the
// figure 100 pixels higher on the presentation surface. A page reset
// re-reads the page: the registry then lists the new objects, and only
// them. A saved card list with its card sprites is dragged by a card as its
// tick says.
#include <QImage>
#include <gtest/gtest.h>

#include "core/book/ActBlockList.h"
#include "core/drawable/DrawLink.h"
#include "core/model/CoreContext.h"
#include "platform/graphics/Canvas.h"
#include "platform/system/TickClock.h"
#include "presentation/ExecBook.h"
#include "presentation/ExecHandler.h"
#include "programs/ActBlock.h"
#include "programs/ActCards.h"
#include "programs/ActSprite.h"
#include "programs/ActTimer.h"
#include "programs/ProgramClasses.h"
#include "shell/books/AuthorBook.h"
#include "tests/presentation/ProgramWindowsFixture.h"
#include "tests/support/MouseMoves.h"
#include "tests/support/StartedContext.h"
#include "tests/support/TickClocks.h"

namespace lumora::test {
namespace {

constexpr TColor kTargetColor = 0x0000FF; // red

class ProgramRunTest : public ProgramWindowsFixture {
protected:
  void RegisterKinds() override {
    ObjClassList().Add<TTestRect>();
    TCoreContext::Get().Put(std::make_unique<TActTimerClock>(TActTimerClock{&clock_}));
  }

  static TCommonObj *Make(TCustomCompo *aPage, const char16_t *aKind) {
    std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(QString::fromUtf16(aKind));
    if (!made) return nullptr;
    made->ReName(0);
    made->CreateName(true);
    return aPage->AddObj(std::move(made));
  }
  // The book: on page 1 a red figure at (300, 400), a sprite linked to it
  // and a block at (100, 100) whose commands move 100 pixels forward.
  QString WriteBook() {
    std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
    NewEmptyBook(*book);
    TCustomCompo *page = book->WorkPage;
    TTestRect *target = PlaceFigure(page, 300, 400);
    target->Param.FaceColor = kTargetColor;
    target->Param.Coating = true;
    target->SetVisible(true);
    target->ReMake();
    TCommonObj *sprite = Make(page, TActSprite::kKindName);
    auto *block = dynamic_cast<TActBlock *>(Make(page, TActBlock::kKindName));
    EXPECT_NE(sprite, nullptr);
    EXPECT_NE(block, nullptr);
    if (!sprite || !block) return {};
    sprite->GetLink()->DoLink(target);
    block->Move(TRealPoint{100, 100});
    block->SetVisible(true);
    block->ReMake();
    block->Commands()->Command = {coMove_For};
    block->Commands()->MoveVal = 100;
    const QString file = dir_.path() + QStringLiteral("/プログラム.lmm");
    EXPECT_TRUE(book->SaveToFile(file, QString()));
    book.reset();
    SetCurrentBook(nullptr);
    return file;
  }
  // The program started on aFile and presenting it; the presentation
  // surface, or null.
  TExecHandler *OpenAndPresent(const QString &aFile) {
    program_ = std::make_unique<TProgramWindows>(TCoreContext::Get(), aFile);
    delete Opening(TCoreContext::Get());
    if (!Author() || !Activate(Author()->Form())) return nullptr;
    Key(Qt::Key_Return, Qt::ControlModifier);
    if (!WaitFor([] {
          return SysInfo().SysMode() == smExec && Exec()->Form() && Exec()->Form()->isVisible();
        }))
      return nullptr;
    if (!Activate(Exec()->Form())) return nullptr;
    return Exec()->ExecHandler();
  }
  template <class T> static T *Find(TMetaPage *aPage) {
    for (int k = 0; k < aPage->Count(); ++k)
      if (auto *obj = dynamic_cast<T *>(aPage->Items(k))) return obj;
    return nullptr;
  }
  static TTestRect *Target(TMetaPage *aPage) { return Find<TTestRect>(aPage); }
  // Ticks of the sprite's timer until it is gone (bounded): the clock goes
  // on by one interval and the timer wakes.
  int RunOut(TActSprite *aSprite) {
    int ticks = 0;
    for (; ticks < 200 && aSprite->Proc() && aSprite->Proc()->Timer(); ++ticks) {
      TActTimer *timer = aSprite->Proc()->Timer();
      clock_.now += timer->Interval();
      timer->Wake();
      QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    return ticks;
  }
  // The first row, from the top, whose pixel in column x shows the target's
  // colour; -1 when none.
  static int TopRow(const QImage &aImage, int x) {
    for (int y = 0; y < aImage.height(); ++y)
      if (FromQColor(aImage.pixelColor(x, y)) == kTargetColor) return y;
    return -1;
  }
  // The presented page as the base form paints it (the surface the clicks
  // go to lies over it, transparent).
  QImage Shown() { return program_->Base().grab().toImage(); }
  static QPoint Inside(TCommonObj *aObj) {
    const TRect r = RealPointsBounds(std::span(aObj->Polygon()).first(4));
    return {(r.Left + r.Right) / 2, r.Top + 10};
  }

  TManualClock clock_{1000};
};

TEST_F(ProgramRunTest, AClickedBlockMovesTheSpritesFigureUpOnThePresentedPage) {
  const QString file = WriteBook();
  ASSERT_FALSE(file.isEmpty());
  TExecHandler *surface = OpenAndPresent(file);
  ASSERT_NE(surface, nullptr);
  TMetaPage *page = Exec()->Book()->WorkPage;
  ASSERT_NE(page, nullptr);
  TTestRect *target = Target(page);
  auto *sprite = Find<TActSprite>(page);
  auto *block = Find<TActBlock>(page);
  ASSERT_NE(target, nullptr);
  ASSERT_NE(sprite, nullptr);
  ASSERT_NE(block, nullptr);
  ASSERT_NE(block->Ex(), nullptr) << "made for presentation";
  EXPECT_EQ(sprite->Target(), target);
  block->SetActSprite(sprite);

  const double zoom = SystemZoom();
  const QPoint probe = Inside(target);
  const int top = TopRow(Shown(), probe.x());
  ASSERT_GE(top, 0) << "the figure shows";

  QTest::mouseClick(surface, Qt::LeftButton, {}, Inside(block));
  ASSERT_NE(sprite->Proc()->Timer(), nullptr) << "the click started the block";
  EXPECT_GT(RunOut(sprite), 3);
  EXPECT_EQ(sprite->Proc()->Timer(), nullptr);
  const QImage shown = Shown();
  EXPECT_NEAR(TopRow(shown, probe.x()), top - 100 * zoom, 1.0);
  // Where the figure stood, below its new bottom edge, the page shows.
  EXPECT_NE(FromQColor(shown.pixelColor(probe.x(), top + RoundReal(45 * zoom))), kTargetColor);
  EXPECT_TRUE(messages_->shown.isEmpty()) << messages_->shown.join(u'|').toStdString();
}

TEST_F(ProgramRunTest, APageResetRegistersTheReReadObjectsOnly) {
  const QString file = WriteBook();
  ASSERT_FALSE(file.isEmpty());
  TExecHandler *surface = OpenAndPresent(file);
  ASSERT_NE(surface, nullptr);
  TMetaPage *page = Exec()->Book()->WorkPage;
  TActBlockList &registry = ActBlockRegistry(TCoreContext::Get());
  const auto entriesOf = [&registry](TCommonObj *aObj) {
    int n = 0;
    for (int i = 0; i < registry.Count(); ++i)
      if (registry.Items(i).ActObj() == aObj) ++n;
    return n;
  };
  auto *sprite = Find<TActSprite>(page);
  auto *block = Find<TActBlock>(page);
  ASSERT_NE(sprite, nullptr);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(entriesOf(sprite), 1);
  EXPECT_EQ(entriesOf(block), 1);
  const int count = registry.Count();
  const int64_t blockId = block->Id(), spriteId = sprite->Id();
  // The figure moved before the reset.
  block->SetActSprite(sprite);
  block->Ex()->ExecRoot(TPoint{0, 0});
  RunOut(sprite);

  Exec()->ResetPage();
  page = Exec()->Book()->WorkPage;
  auto *newSprite = Find<TActSprite>(page);
  auto *newBlock = Find<TActBlock>(page);
  TTestRect *newTarget = Target(page);
  ASSERT_NE(newSprite, nullptr);
  ASSERT_NE(newBlock, nullptr);
  ASSERT_NE(newTarget, nullptr);
  EXPECT_NEAR(newTarget->Polygon().front().ry, 400 * SystemZoom(), 1e-6) << "the page as it was";
  EXPECT_EQ(registry.Count(), count);
  // Every entry is an object the book holds now.
  for (int i = 0; i < registry.Count(); ++i) {
    TCommonObj *obj = registry.Items(i).ActObj();
    SCOPED_TRACE(i);
    ASSERT_NE(obj, nullptr);
    EXPECT_GE(page->IndexOf(obj), 0);
  }
  EXPECT_EQ(registry.GetActInfoById(blockId).ActObj(), newBlock);
  EXPECT_EQ(registry.GetActInfoById(spriteId).ActObj(), newSprite);
  ASSERT_NE(registry.GetActSprite(newTarget), nullptr);
  EXPECT_EQ(registry.GetActSprite(newTarget)->ActObj(), newSprite);
  ASSERT_NE(registry.GetActBlock(newBlock->Work()), nullptr);
  EXPECT_EQ(registry.GetActBlock(newBlock->Work())->ActObj(), newBlock);
  // The re-read block runs on the re-read sprite.
  newBlock->SetActSprite(newSprite);
  newBlock->Ex()->ExecRoot(TPoint{0, 0});
  RunOut(newSprite);
  EXPECT_NEAR(newTarget->Polygon().front().ry, (400 - 100) * SystemZoom(), 1e-6);
}

// Card lists with their card sprites, as the palette places them, written
// to a book, one with its "ドラッグ" tick and one without, and presented: a
// drag on card B moves the list and its cards as the tick says.
TEST_F(ProgramRunTest, APresentedCardListIsDraggedByItsCardsAsItsSavedTickSays) {
  std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
  NewEmptyBook(*book);
  for (const bool ticked : {true, false}) {
    auto *cards = dynamic_cast<TCardListBlock *>(Make(book->WorkPage, TCardListBlock::kKindName));
    ASSERT_NE(cards, nullptr);
    cards->Move(TRealPoint{100, ticked ? 150.0 : 450.0});
    cards->SetVisible(true);
    cards->ReMake();
    cards->Data(QStringLiteral("ファイル名"), {QStringLiteral("ACTCARD.bmp")});
    ASSERT_NE(cards->CardSprite(1), nullptr);
    if (ticked)
      cards->Param.ActType.Include(atDrag);
    else
      cards->Param.ActType.Exclude(atDrag);
    cards->SetProperty();
  }
  const QString file = dir_.path() + QStringLiteral("/カード.lmm");
  ASSERT_TRUE(book->SaveToFile(file, QString()));
  book.reset();
  SetCurrentBook(nullptr);

  TExecHandler *surface = OpenAndPresent(file);
  ASSERT_NE(surface, nullptr);
  TMetaPage *page = Exec()->Book()->WorkPage;
  std::vector<TCardListBlock *> lists;
  for (int k = 0; k < page->Count(); ++k)
    if (auto *list = dynamic_cast<TCardListBlock *>(page->Items(k))) lists.push_back(list);
  ASSERT_EQ(lists.size(), 2u);
  for (TCardListBlock *list : lists) {
    const bool ticked = list->Param.ActType.Contains(atDrag);
    SCOPED_TRACE(ticked ? "ticked" : "unticked");
    ASSERT_NE(list->getCard(1), nullptr);
    std::vector<TRealPoint> before;
    for (int i = 0; TNumberCard *card = list->getCard(i); ++i)
      before.push_back(card->Polygon()[0]);
    const TRealPoint b = list->getCard(1)->BCenter();
    const QPoint at{RoundReal(b.rx), RoundReal(b.ry)};
    QTest::mousePress(surface, Qt::LeftButton, {}, at);
    for (int step = 1; step <= 6; ++step)
      MoveHeld(surface, at + QPoint(10 * step, -12 * step));
    QTest::mouseRelease(surface, Qt::LeftButton, {}, at + QPoint(60, -72));
    QCoreApplication::processEvents();
    const TRealPoint shift = ticked ? TRealPoint{60, -72} : TRealPoint{0, 0};
    for (int i = 0; TNumberCard *card = list->getCard(i); ++i) {
      EXPECT_NEAR(card->Polygon()[0].rx - before[size_t(i)].rx, shift.rx, 1) << "card " << i;
      EXPECT_NEAR(card->Polygon()[0].ry - before[size_t(i)].ry, shift.ry, 1) << "card " << i;
    }
    // Nothing selected for the next.
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(700, 20));
  }
}

} // namespace
} // namespace lumora::test
