// The stacked blocks "ブロック": the counts set by Data and kept in the value
// bytes, the box resized around its bottom-left corner, painting one cube,
// the shaded faces, the snap point, and the record with its older forms.
#include <QtEndian>
#include <gtest/gtest.h>

#include "core/model/GrabInfo.h"
#include "shell/controls/ColorConv.h"
#include "teaching_tools/Blocks.h"
#include "tests/support/StartedContext.h"
#include "tests/teaching_tools/ToolFixture.h"

namespace lumora::test {
namespace {

class BlocksTest : public ToolFixture {
protected:
  static QString Read(TCommonObj &aBlocks) {
    QVariantList v;
    EXPECT_TRUE(aBlocks.Value(QStringLiteral("固有値"), v));
    return v.value(0).toString();
  }
  static void Set(TkBlocks &aBlocks, const QString &aText) {
    EXPECT_TRUE(aBlocks.Data(QStringLiteral("固有値"), {QVariant(), aText}));
  }
  static TRealPoint FrontMiddle(const TBlock &aBlock) {
    const TArray4Point f = aBlock.Front().rPoints();
    return MidRealPoint(f[0], f[2]);
  }
  // The colours written after the drawable options, in order.
  static std::vector<int32_t> StoredColours(TkBlocks &aBlocks, int aCount) {
    const QByteArray record = Record(aBlocks);
    std::vector<int32_t> colours;
    for (int i = 0; i < aCount; ++i)
      colours.push_back(
          qFromLittleEndian<int32_t>(record.constData() + record.size() - 4 * (aCount - i)));
    return colours;
  }
};

TEST_F(BlocksTest, ANewObjectIsOneWhiteCubeFillingItsBox) {
  std::unique_ptr<TkBlocks> blocks = Make<TkBlocks>();
  EXPECT_EQ(Read(*blocks), "1:1:1");
  EXPECT_EQ(blocks->Param.Byte(0), 1);
  EXPECT_EQ(blocks->Param.Byte(1), 1);
  EXPECT_EQ(blocks->Param.Byte(2), 1);
  EXPECT_EQ(blocks->Param.Grabs, 14);
  ASSERT_EQ(blocks->Polygon().size(), 4u);
  EXPECT_EQ(blocks->Polygon()[2], (TRealPoint{80, 70}));
  const TBlock *cube = blocks->Block(0, 0, 0);
  ASSERT_NE(cube, nullptr);
  EXPECT_EQ(cube->Color(), 0xFFFFFFu);
  // The silhouette touches the top and right edges and the bottom-left corner.
  EXPECT_NEAR(cube->Back().ry1, 0, 1e-9);
  EXPECT_NEAR(cube->Back().rx2, 80, 1e-9);
  EXPECT_NEAR(cube->Back().rx3, 80, 1e-9);
  EXPECT_NEAR(cube->Front().rx4, 0, 1e-9);
  EXPECT_NEAR(cube->Front().ry3, 70, 1e-9);
  EXPECT_EQ(ObjClassList().CreateObject(QStringLiteral("ブロック"))->ObjInfo().IndexNo, 1310);
  // Grabs 8 to 13 are cube corners that snap but cannot be dragged.
  EXPECT_EQ(blocks->GrabInfo()->GetGrabForm(8), TGrabType::gfOwn);
  EXPECT_FALSE(blocks->GrabInfo()->GetGrabMode(0).Contains(gmAdsorb));
  TGrabRect grabs(14);
  blocks->PolygonToGrab(grabs);
  EXPECT_EQ(blocks->FormatGrab(10, {30, 30}, grabs, 0), grabs);
}

TEST_F(BlocksTest, DataReadsDepthAcrossHeight) {
  const struct {
    const char *text, *read;
  } cases[] = {
      {"2:3:4", "2:3:4"}, {"::5", "1:1:5"}, {"20:1:1", "10:1:1"},
      {"x:2:3", "1:2:3"}, {"3", "3:1:1"},   {"0:2:2", "0:2:2"},
  };
  for (const auto &c : cases) {
    std::unique_ptr<TkBlocks> blocks = Make<TkBlocks>();
    Set(*blocks, QString::fromUtf8(c.text));
    EXPECT_EQ(Read(*blocks), QString::fromUtf8(c.read)) << c.text;
  }
  std::unique_ptr<TkBlocks> blocks = Make<TkBlocks>();
  Set(*blocks, QStringLiteral("2:3:4"));
  EXPECT_EQ(blocks->上数(), 4);
  EXPECT_EQ(blocks->Param.Byte(0), 4);
  EXPECT_EQ(blocks->Param.Byte(1), 3);
  EXPECT_EQ(blocks->Param.Byte(2), 2);
  EXPECT_NE(blocks->Block(3, 2, 1), nullptr);
  EXPECT_EQ(blocks->Block(4, 0, 0), nullptr);
  // A count below 1 shows no cube, and nothing reads one.
  Set(*blocks, QStringLiteral("-3"));
  EXPECT_EQ(blocks->Block(0, 0, 0), nullptr);
  EXPECT_EQ(blocks->Search({40, 60}, k_allObj), nullptr);
  TBitmap bitmap = Blank(100, 100);
  blocks->DrawObj(bitmap.Canvas());
  EXPECT_EQ(bitmap.Pixel(40, 60), clWhite);
  EXPECT_EQ(Read(*ReadRecord(QStringLiteral("ブロック"), Record(*blocks))), "-3:3:4");
}

TEST_F(BlocksTest, MoreLayersKeepTheCubeSizeAndTheBottomLeftCorner) {
  std::unique_ptr<TkBlocks> blocks = Make<TkBlocks>();
  blocks->SetCounts(3, 1, 1);
  const auto &P = blocks->Polygon();
  EXPECT_NEAR(P[3].rx, 0, 1e-9);
  EXPECT_NEAR(P[3].ry, 70, 1e-9);
  EXPECT_NEAR(P[2].rx, 80, 1e-9);
  EXPECT_NEAR(P[0].ry, 70 - 70.0 * (13 * 3 + 4) / 17, 1e-9);
  // Fewer across releases cubes; those that come back are white.
  blocks->SetCounts(3, 2, 1);
  blocks->Block(2, 1, 0)->SetColor(0x0000FF);
  blocks->SetCounts(3, 1, 1);
  EXPECT_EQ(blocks->Block(2, 1, 0), nullptr);
  blocks->SetCounts(3, 2, 1);
  EXPECT_EQ(blocks->Block(2, 1, 0)->Color(), 0xFFFFFFu);
}

TEST_F(BlocksTest, PaintingColoursOnlyTheCubeHitAndTheColoursRoundTripInOrder) {
  std::unique_ptr<TkBlocks> blocks = Make<TkBlocks>();
  Set(*blocks, QStringLiteral("2:2:2"));
  TBlock *frontTop = blocks->Block(1, 1, 0);
  bool more = false;
  EXPECT_TRUE(blocks->TakeColor(RealPointToPoint(FrontMiddle(*frontTop)), 0x0000FF, more));
  EXPECT_TRUE(more);
  int red = 0;
  for (int h = 0; h < 2; ++h)
    for (int w = 0; w < 2; ++w)
      for (int d = 0; d < 2; ++d)
        red += blocks->Block(h, w, d)->Color() == 0x0000FF;
  EXPECT_EQ(red, 1);
  EXPECT_EQ(frontTop->Color(), 0x0000FFu);
  EXPECT_FALSE(blocks->TakeColor({-50, -50}, 0x00FF00, more));

  for (int h = 0; h < 2; ++h)
    for (int w = 0; w < 2; ++w)
      for (int d = 0; d < 2; ++d)
        blocks->Block(h, w, d)->SetColor(TColor(100 * h + 10 * w + d));
  EXPECT_EQ(StoredColours(*blocks, 8), (std::vector<int32_t>{0, 1, 10, 11, 100, 101, 110, 111}));
  bool whole = false;
  std::unique_ptr<TCommonObj> back =
      ReadRecord(QStringLiteral("ブロック"), Record(*blocks), &whole);
  EXPECT_TRUE(whole);
  EXPECT_EQ(Record(*back), Record(*blocks));
  EXPECT_EQ(static_cast<TkBlocks *>(back.get())->Block(1, 0, 1)->Color(), 101u);
}

TEST_F(BlocksTest, FacesAreShadedByLuminance) {
  std::unique_ptr<TkBlocks> blocks = Make<TkBlocks>();
  blocks->ZoomPolygon(5);
  blocks->ReMake();
  const TColor grey = 0x808080;
  blocks->Block(0, 0, 0)->SetColor(grey);
  TBitmap bitmap = Blank(420, 380);
  blocks->DrawObj(bitmap.Canvas());
  const double L = ColorLuminance(grey);
  EXPECT_EQ(bitmap.Pixel(130, 220), grey);
  EXPECT_EQ(bitmap.Pixel(200, 40), ColorWithLuminance(grey, L + 0.2));
  EXPECT_EQ(bitmap.Pixel(330, 180), ColorWithLuminance(grey, L - 0.15));
  // Uncoated, the hidden edges show: one runs up from the back bottom-left.
  blocks->Param.Coating = false;
  const TArray4Point back = blocks->Block(0, 0, 0)->Back().rPoints();
  TBitmap open = Blank(420, 380);
  blocks->DrawObj(open.Canvas());
  const TPoint hidden = RealPointToPoint(MidRealPoint(back[3], back[0]));
  EXPECT_NE(open.Pixel(hidden.X, hidden.Y), clWhite);
  EXPECT_EQ(bitmap.Pixel(hidden.X, hidden.Y), grey);
}

TEST_F(BlocksTest, TheSnapPointIsTheNearestVisibleCubeCorner) {
  std::unique_ptr<TkBlocks> blocks = Make<TkBlocks>();
  Set(*blocks, QStringLiteral("2:2:2"));
  const TBlock *cube = blocks->Block(1, 0, 0);
  const TRealPoint corner = cube->Front().rPointA();
  EXPECT_EQ(blocks->AdsorbPointAt(AddRealPoint(corner, {1.5, -1})), corner);
  // The hidden back bottom-left corner of the rear cube is never offered.
  const TRealPoint hidden = blocks->Block(0, 0, 1)->Back().rPointD();
  EXPECT_NE(blocks->AdsorbPointAt(hidden), hidden);
}

TEST_F(BlocksTest, OlderRecordsAreBroughtUpToDate) {
  // At most 8 grabs: 14, the last six the object's own.
  std::unique_ptr<TkBlocks> blocks = Make<TkBlocks>();
  blocks->Param.Grabs = 8;
  std::unique_ptr<TCommonObj> read = ReadRecord(QStringLiteral("ブロック"), Record(*blocks));
  EXPECT_EQ(read->Param.Grabs, 14);
  EXPECT_EQ(read->GrabInfo()->Count(), 14);
  EXPECT_EQ(read->GrabInfo()->GetGrabForm(13), TGrabType::gfOwn);

  // The counts as across + 100 x layers + 10000 x depth in the text; the
  // colour list read is the one of the value bytes.
  const struct {
    const char *text, *read;
  } cases[] = {{"30204", "3:4:2"}, {"abc", "1:1:1"}, {"2599", "0:10:10"}};
  for (const auto &c : cases) {
    std::unique_ptr<TkBlocks> old = Make<TkBlocks>();
    old->Param.Text = QString::fromUtf8(c.text);
    bool whole = false;
    std::unique_ptr<TCommonObj> obj = ReadRecord(QStringLiteral("ブロック"), Record(*old), &whole);
    EXPECT_TRUE(whole) << c.text;
    EXPECT_EQ(Read(*obj), QString::fromUtf8(c.read)) << c.text;
  }

  // Counts above 10 in the value bytes are read as 10.
  std::unique_ptr<TkBlocks> ten = Make<TkBlocks>();
  ten->SetCounts(10, 1, 1);
  ten->Param.SetByte(0, 200);
  bool whole = false;
  std::unique_ptr<TCommonObj> clamped =
      ReadRecord(QStringLiteral("ブロック"), Record(*ten), &whole);
  EXPECT_TRUE(whole);
  EXPECT_EQ(Read(*clamped), "1:1:10");
  EXPECT_EQ(clamped->Param.Byte(0), 10);
}

} // namespace
} // namespace lumora::test
