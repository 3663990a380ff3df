// Sprite traces painted on their carrier, collision items of the
// presentation snapper, and program blocks snapping by their ports there.
#include <QImage>
#include <gtest/gtest.h>

#include "core/model/CoreContext.h"
#include "figures/Ellipses.h"
#include "platform/graphics/Canvas.h"
#include "programs/ActMotion.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/OpenFile.h"
#include "tests/programs/ProgramsFixture.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

// Runs a sprite's move blocks to their end tick by tick and checks what the trace recorded, both
// as stored lines and as pixels of the carrier painted on white. The later tests leave the traces:
// they compare collision items by their bounds and let program blocks link through a snapper. All
// of them work on the fixture's one page, which is also the root object, and on context-wide state
// such as the zoom.
constexpr TColor kRed = 0x0000FF;

class TraceTest : public ProgramsFixture {
protected:
  void SetUp() override {
    ProgramsFixture::SetUp();
    book_ = NewObject<TAuthorBook>();
    NewEmptyBook(*book_);
    page_ = book_->WorkPage;
    // The lambda reads page_ at each call and captures this, so it must not be called once the
    // fixture is gone.
    TMakeInfo2::Get().RootObj = [this] { return static_cast<TCommonObj *>(page_); };
  }
  void TearDown() override {
    // The objects go first, while the book and its page still exist; the base fixture ends last,
    // the reverse of SetUp.
    ClearObjects();
    book_.reset();
    SetCurrentBook(nullptr);
    ProgramsFixture::TearDown();
  }
  // A block going aDistance down (backward) on aSprite.
  TActBlock *Down(TActSprite *aSprite, double aDistance) {
    TActBlock *block = Block(aSprite);
    // The target faces up, so going backward raises y: 100 px from 300 lead to 400.
    block->Commands()->Command = {coMove_Bak};
    block->Commands()->MoveVal = aDistance;
    return block;
  }
  void Run(TActBlock *aBlock, TActSprite *aSprite) {
    aBlock->Ex()->ExecRoot(TPoint{0, 0});
    RunOut(aSprite);
    // No event loop runs here, so whatever the run posted is delivered by hand before the caller
    // checks anything.
    QCoreApplication::sendPostedEvents();
  }
  // The carrier painted alone on white.
  static QImage Painted(TCommonObj *aCarrier) {
    // 900 px a side keeps the probe at (200, 700), used at zoom 2, inside the image.
    QImage image(900, 900, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    TCanvas canvas(&image);
    aCarrier->Maker()->Update();
    aCarrier->Maker()->Paint(canvas);
    return image;
  }
  static bool Red(const QImage &aImage, int x, int y) {
    // A pixel holds red in its high colour byte, while kRed has it in the lowest; the mask drops
    // the alpha.
    return (aImage.pixel(x, y) & 0xFFFFFF) == 0xFF0000;
  }

  std::unique_ptr<TAuthorBook> book_;
  // Belongs to book_ and is valid only as long as the book is.
  TCustomCompo *page_ = nullptr;
};

TEST_F(TraceTest, StraightRunKeepsThreePointsAndAZoomChangeStartsANewLineDrawnScaled) {
  TTestRect *target = Target(100, 300);
  TActSprite *sprite = Sprite(target);
  sprite->ActParam.Value = 0;
  sprite->ActParam.ExeType.Include(exTrace);
  sprite->Param.Width = 3;
  sprite->Param.LineColor = kRed;
  TActBlock *block = Down(sprite, 100);
  Run(block, sprite);
  TActTrace *trace = sprite->Proc()->ActTrace();
  ASSERT_NE(trace, nullptr);
  ASSERT_EQ(trace->Lines().size(), 1u);
  const TActTraceLine &line = trace->Lines()[0];
  EXPECT_EQ(line.Poins(), 3);
  EXPECT_EQ(line.FPenWidth, 3);
  EXPECT_EQ(line.FPenColor, kRed);
  EXPECT_NEAR(line.FTracePoint.front().ry, 300, 0.01);
  // The moving end: the last frame's point.
  EXPECT_GT(line.FTracePoint.back().ry, 390);
  EXPECT_NEAR(line.FTracePoint.back().rx, 100, 1e-9);

  // The carrier is a true circle on the page, drawn in no colour of its
  // own, painting the trace.
  TCommonObj *carrier = trace->TraceObj();
  ASSERT_NE(carrier, nullptr);
  EXPECT_EQ(carrier->Param.ObjName, QString::fromUtf16(TkCircles::kKindName));
  EXPECT_EQ(carrier->Param.Priority, 49);
  QImage shown = Painted(carrier);
  EXPECT_TRUE(Red(shown, 100, 350));
  // 20 px beside the run, well outside a pen of width 3.
  EXPECT_FALSE(Red(shown, 120, 350));

  // At zoom 2 the next point starts a new line; the old one is drawn twice
  // as large.
  SysInfo().SetZoom(2);
  trace->AddTracePoint();
  ASSERT_EQ(trace->Lines().size(), 2u);
  EXPECT_EQ(trace->Lines()[1].FZoom, 2);
  shown = Painted(carrier);
  // The point (100, 350) recorded at zoom 1 is drawn at (200, 700), and its old place stays white.
  EXPECT_TRUE(Red(shown, 200, 700));
  EXPECT_FALSE(Red(shown, 100, 350));
  SysInfo().SetZoom(1);

  // Turning tracing off keeps the lines; clearing empties them.
  sprite->ActParam.ExeType.Exclude(exTrace);
  // The last line was recorded at zoom 2 and the zoom is 1 again, so a recorded point would start
  // a third line. The count staying at 2 shows that the call adds nothing.
  trace->AddTracePoint();
  EXPECT_EQ(trace->Lines().size(), 2u);
  trace->Clear();
  EXPECT_TRUE(trace->Lines().empty());
  EXPECT_FALSE(Red(Painted(carrier), 100, 350));
}

TEST_F(TraceTest, SetupBlockClearsTheTraceAndGivesTheSpriteItsPen) {
  TTestRect *target = Target(100, 300);
  TActSprite *sprite = Sprite(target);
  sprite->ActParam.Value = 0;
  sprite->ActParam.ExeType.Include(exTrace);
  Run(Down(sprite, 30), sprite);
  ASSERT_FALSE(sprite->Proc()->ActTrace()->Lines().empty());
  auto setup = NewObject<TActSetupBlock>();
  setup->SetActSprite(sprite);
  setup->Commands()->Command = {coTraceClear, coStopTrace};
  setup->Work()->Param.Width = 3;
  setup->Work()->Param.LineColor = kRed;
  // No ticks follow: the commands and the pen take effect within this call, and no timer is left
  // running.
  setup->Ex()->ExecRoot(TPoint{0, 0});
  EXPECT_TRUE(sprite->Proc()->ActTrace()->Lines().empty());
  EXPECT_FALSE(sprite->ActParam.ExeType.Contains(exTrace));
  EXPECT_EQ(sprite->Param.Width, 3);
  EXPECT_EQ(sprite->Param.LineColor, kRed);
  EXPECT_EQ(sprite->Proc()->Timer(), nullptr);
}

TEST_F(TraceTest, SpriteOfWidth0TracesInItsTargetsPen) {
  TTestRect *target = Target(100, 300);
  target->Param.Width = 5;
  target->Param.LineColor = 0x00FF00;
  TActSprite *sprite = Sprite(target);
  sprite->ActParam.Value = 0;
  sprite->ActParam.ExeType.Include(exTrace);
  sprite->Param.Width = 0;
  Run(Down(sprite, 20), sprite);
  const TActTraceLine *line = sprite->Proc()->ActTrace()->TraceLine();
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->FPenWidth, 5);
  EXPECT_EQ(line->FPenColor, 0x00FF00u);
  // A point index beyond the target's points follows its centre.
  TActTraceLine beyond(1, 0, 99, 1);
  beyond.AddTracePoint(target);
  ASSERT_EQ(beyond.Poins(), 1);
  EXPECT_EQ(beyond.FTracePoint[0].rx, target->RCenter().rx);
}

TEST_F(TraceTest, CollisionsByBoundingRectanglesNeverWithItself) {
  TTestRect *a = Target(0, 0);
  // Targets are 40 px wide, so this one shares only the edge x = 40 with the first, and a shared
  // edge is no collision.
  TTestRect *touching = Target(40, 0);
  TTestRect *overlapping = Target(30, 30);
  std::unique_ptr<TActItemEx> itemA = TActItemEx::CreateItem(a);
  std::unique_ptr<TActItemEx> itemA2 = TActItemEx::CreateItem(a);
  std::unique_ptr<TActItemEx> itemT = TActItemEx::CreateItem(touching);
  std::unique_ptr<TActItemEx> itemO = TActItemEx::CreateItem(overlapping);
  ASSERT_TRUE(itemA && itemT && itemO);
  EXPECT_FALSE(itemT->IsCollision(*itemA));
  EXPECT_TRUE(itemO->IsCollision(*itemA));
  // IterSect takes no argument: it gives the overlap found by the IsCollision call before it, here
  // from (30, 30) to (40, 40).
  EXPECT_EQ(itemO->IterSect(), QRectF(30, 30, 10, 10));
  // Two items made for one object do not collide although their bounds are equal: the object
  // counts, not the item.
  EXPECT_FALSE(itemA2->IsCollision(*itemA));
  EXPECT_EQ(itemA->Path().size(), 5u);

  // Through the snapper: sprites' targets are its collision items.
  TActAdsorb *snapper = ActAdsorb(TCoreContext::Get());
  ASSERT_NE(snapper, nullptr);
  Sprite(touching);
  // The overlapping target has no sprite yet, so the snapper does not find it, and the touching
  // one does not collide.
  EXPECT_EQ(snapper->CollisionObj(*itemA), nullptr);
  Sprite(overlapping);
  ASSERT_NE(snapper->CollisionObj(*itemA), nullptr);
  EXPECT_EQ(snapper->CollisionObj(*itemA)->Self(), overlapping);
  // They are no snap points, not even at the origin.
  double dist = 0;
  EXPECT_FALSE(itemA->IsInAdsorbBound(TRealPoint{0, 0}, dist));
}

TEST_F(TraceTest, BlocksSnapByTheirPortsAndLetGoWhenDroppedFarAway) {
  TActAdsorb snapper;
  auto make = [this](double x, double y) {
    std::unique_ptr<TActMoverBlock> made = NewObject<TActMoverBlock>();
    made->CreateName(true);
    ActBlockRegistry(TCoreContext::Get()).AddAct(made.get());
    made->Move(TRealPoint{x, y});
    made->ReMake();
    // The page takes ownership; the pointer returned is only for use while the page holds the
    // block.
    return static_cast<TActMoverBlock *>(page_->AddObj(std::move(made)));
  };
  TActMoverBlock *a = make(100, 100);
  TActMoverBlock *b = make(106, 138);
  snapper.OpenPage(page_);
  ASSERT_TRUE(snapper.Open(b));
  snapper.Close(false);
  // b was placed slightly off; closing the snapper moves it until its point 4 lies exactly on a's
  // point 5, and links both ways.
  EXPECT_EQ(b->Polygon()[4], a->Polygon()[5]);
  EXPECT_EQ(a->GetLinkedObj(), b);
  EXPECT_EQ(b->ActBackLink(), a);

  // Opened again while linked: closing out of a's reach must undo both ends of the link, not just
  // one.
  ASSERT_TRUE(snapper.Open(b));
  b->Move(TRealPoint{400, 400});
  snapper.Close(false);
  EXPECT_EQ(a->GetLinkedObj(), nullptr);
  EXPECT_EQ(b->ActBackLink(), nullptr);
  // The snapper is local to this test, so it lets go of the page here, before TearDown frees the
  // book.
  snapper.ClosePage();
}

} // namespace
} // namespace lumora::test
