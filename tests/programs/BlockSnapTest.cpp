// Blocks chained on a real author page by dragging them with the mouse:
// the author snapper brings one block's lower connector onto another's
// upper one and the blocks link, their connector dots turning green on the
// painted page; pulling a block off unlinks it, and a click on a block in
// the middle of a chain leaves the chain whole.
#include <QImage>
#include <gtest/gtest.h>

#include "programs/ActBlock.h"
#include "programs/ProgramClasses.h"
#include "shell/input/Adsorb.h"
#include "shell/modes/AuthorHandler.h"
#include "tests/programs/PlacedBlock.h"
#include "tests/shell/ShellFixtures.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

class BlockSnapTest : public HandlerFixture<TAuthorHandler> {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(HandlerFixture::SetUp());
    snapper_ = dynamic_cast<TAdsorbDe *>(SysInfo().Adsorb());
    ASSERT_NE(snapper_, nullptr);
  }
  void RegisterKinds() override { ObjClassList().Add<TTestRect>(); }
  // A block of the registry's kind with its top-left at (x, y).
  TActBlock *Block(double x, double y) {
    return PlaceBlock<TActBlock>(Page(), QString::fromUtf16(TActBlock::kKindName), x, y);
  }
  // Snapping switched on over the page as it stands.
  void SnapOn() {
    snapper_->SetAdsorbMode(true);
    snapper_->OpenPage(&Page());
  }
  // A drag of aBlock by its body (clear of its caption's start and of its
  // connectors) by (dx, dy).
  void DragBody(TActBlock *aBlock, int dx, int dy) {
    const TRealPoint at = aBlock->Polygon()[0];
    const int x = RoundReal(at.rx) + 90, y = RoundReal(at.ry) + 15;
    Drag(x, y, x + dx, y + dy, 4);
    Click(900, 700); // nothing selected
  }
  static TRealPoint Top(TActBlock *aBlock) { return aBlock->Polygon()[4]; }
  static TRealPoint Bottom(TActBlock *aBlock) { return aBlock->Polygon()[5]; }
  // The page as the base form paints it.
  QImage Shown() const { return form_->grab().toImage(); }
  // The colours of aBlock's upper and lower dots on aImage, 3 pixels below
  // each connector: the upper dot lies over the body, the lower one under
  // it and shows below the body's edge.
  static std::pair<QRgb, QRgb> Dots(const QImage &aImage, TActBlock *aBlock) {
    const TRealPoint top = Top(aBlock), bottom = Bottom(aBlock);
    return {aImage.pixel(RoundReal(top.rx), RoundReal(top.ry) + 3) & 0xFFFFFF,
            aImage.pixel(RoundReal(bottom.rx), RoundReal(bottom.ry) + 3) & 0xFFFFFF};
  }
  static void ExpectLinked(TActBlock *aUpper, TActBlock *aLower) {
    EXPECT_EQ(aUpper->GetLinkedObj(), aLower);
    EXPECT_EQ(aUpper->Param.Text, aLower->Name);
    EXPECT_EQ(aLower->ActBackLink(), aUpper);
  }

  static constexpr QRgb kSilver = 0xC0C0C0, kGreen = 0x00FF00;
  TAdsorbDe *snapper_ = nullptr;
};

TEST_F(BlockSnapTest, DraggingOneBlockUnderAnotherLinksThemAndPullingItOffUnlinks) {
  TActBlock *a = Block(100, 100);
  TActBlock *b = Block(300, 300);
  SnapOn();
  {
    const QImage image = Shown();
    EXPECT_EQ(Dots(image, a), std::pair(kSilver, kSilver));
    EXPECT_EQ(Dots(image, b), std::pair(kSilver, kSilver));
  }
  // A's lower connector dropped 5 pixels off B's upper one.
  const TRealPoint gap = SubRealPoint(Top(b), Bottom(a));
  DragBody(a, RoundReal(gap.rx) + 3, RoundReal(gap.ry) - 4);
  EXPECT_EQ(Bottom(a), Top(b)) << "snapped exactly";
  ExpectLinked(a, b);
  EXPECT_EQ(b->GetLinkedObj(), nullptr);
  {
    const QImage image = Shown();
    EXPECT_EQ(Dots(image, a), std::pair(kSilver, kGreen));
    EXPECT_EQ(Dots(image, b), std::pair(kGreen, kSilver));
  }
  // B pulled off far: both let go.
  DragBody(b, 150, 200);
  EXPECT_EQ(a->GetLinkedObj(), nullptr);
  EXPECT_TRUE(a->Param.Text.isEmpty());
  EXPECT_EQ(b->ActBackLink(), nullptr);
  {
    const QImage image = Shown();
    EXPECT_EQ(Dots(image, a), std::pair(kSilver, kSilver));
    EXPECT_EQ(Dots(image, b), std::pair(kSilver, kSilver));
  }
}

TEST_F(BlockSnapTest, ABlockMovedToAnotherChainLeavesItsOldPartners) {
  TActBlock *a = Block(100, 100);
  TActBlock *b = Block(100, 130);
  TActBlock *c = Block(100, 160);
  TActBlock *d = Block(400, 100);
  a->LinkBlock(b);
  b->LinkBlock(c);
  SnapOn();
  // B goes under D: A and C are no longer B's partners.
  const TRealPoint gap = SubRealPoint(Bottom(d), Top(b));
  DragBody(b, RoundReal(gap.rx) - 2, RoundReal(gap.ry) + 6);
  EXPECT_EQ(Top(b), Bottom(d));
  ExpectLinked(d, b);
  EXPECT_EQ(a->GetLinkedObj(), nullptr);
  EXPECT_TRUE(a->Param.Text.isEmpty());
  EXPECT_EQ(b->GetLinkedObj(), nullptr);
  EXPECT_EQ(c->ActBackLink(), nullptr);
  const QImage image = Shown();
  EXPECT_EQ(Dots(image, a), std::pair(kSilver, kSilver));
  EXPECT_EQ(Dots(image, c), std::pair(kSilver, kSilver));
  EXPECT_EQ(Dots(image, d), std::pair(kSilver, kGreen));
}

// A click, or a drag that snaps the block back where it was, keeps both
// of its links (the snapper finds only one partner to tell).
TEST_F(BlockSnapTest, AMiddleBlockLeftInPlaceKeepsBothLinks) {
  TActBlock *a = Block(100, 100);
  TActBlock *b = Block(100, 130);
  TActBlock *c = Block(100, 160);
  a->LinkBlock(b);
  b->LinkBlock(c);
  SnapOn();
  for (const QPoint by : {QPoint(0, 0), QPoint(4, -3)}) {
    SCOPED_TRACE(testing::Message() << "moved by " << by.x() << ", " << by.y());
    DragBody(b, by.x(), by.y());
    EXPECT_EQ(b->Polygon()[0], (TRealPoint{100, 130}));
    ExpectLinked(a, b);
    ExpectLinked(b, c);
  }
}

// With snapping switched off a drag neither links nor unlinks.
TEST_F(BlockSnapTest, SnappingOffLeavesTheLinksAlone) {
  TActBlock *a = Block(100, 100);
  TActBlock *b = Block(100, 130);
  TActBlock *c = Block(300, 300);
  a->LinkBlock(b);
  snapper_->SetAdsorbMode(false);
  const TRealPoint gap = SubRealPoint(Top(c), Bottom(a));
  DragBody(c, -RoundReal(gap.rx), -RoundReal(gap.ry) + 3);
  DragBody(b, 200, 0);
  ExpectLinked(a, b);
  EXPECT_EQ(c->ActBackLink(), nullptr);
}

} // namespace
} // namespace lumora::test
