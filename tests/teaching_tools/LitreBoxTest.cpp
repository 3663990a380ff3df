// The litre box "リットル升": the level read and set in per cent in
// presentation only, the graduations, the drags that keep the fraction or
// the level, turned boxes, the water surface as the handle, drawing and the
// division count's checks.
#include <gtest/gtest.h>

#include "core/model/CustomMaker.h"
#include "teaching_tools/Masu.h"
#include "tests/support/StartedContext.h"
#include "tests/teaching_tools/DialFixture.h"

namespace lumora::test {
namespace {

class LitreBoxTest : public DialFixture {
protected:
  static std::optional<int> Read(TkMasu &aBox) {
    QVariantList v;
    if (!aBox.Value(QStringLiteral("固有値"), v)) return std::nullopt;
    EXPECT_EQ(v.value(0).metaType().id(), QMetaType::Int);
    return v.value(0).toInt();
  }
  static bool Set(TkMasu &aBox, const QVariant &aPercent) {
    return aBox.Data(QStringLiteral("固有値"), {QVariant(), aPercent});
  }
  // The rows of column x (between y0 and y1) drawn in aColor.
  static std::vector<int> RowsIn(const TBitmap &aBitmap, int x, int y0, int y1, TColor aColor) {
    std::vector<int> rows;
    for (int y = y0; y <= y1; ++y)
      if (aBitmap.Pixel(x, y) == aColor) rows.push_back(y);
    return rows;
  }
};

TEST_F(LitreBoxTest, ReadsAndSetsTheLevelOnlyInPresentation) {
  std::unique_ptr<TkMasu> shown = Make<TkMasu>(smExec);
  EXPECT_EQ(Read(*shown), 10); // 20 / 199
  EXPECT_TRUE(Set(*shown, 50));
  EXPECT_NEAR(shown->Level(), 99.5, 1e-9);
  EXPECT_EQ(Read(*shown), 50);
  EXPECT_TRUE(shown->Data(QStringLiteral("他"), {QVariant(), 3}));
  EXPECT_EQ(Read(*shown), 50);

  std::unique_ptr<TkMasu> author = Make<TkMasu>();
  const std::vector<TRealPoint> before = author->Polygon();
  EXPECT_EQ(Read(*author), std::nullopt);
  EXPECT_FALSE(Set(*author, 50));
  EXPECT_EQ(author->Polygon(), before);
  EXPECT_EQ(author->Divisions(), 10);
  EXPECT_NE(ObjClassList().CreateObject(QStringLiteral("リットル升")), nullptr);
}

TEST_F(LitreBoxTest, TurnedAndMirroredBoxesMeasureFromTheirOwnBottom) {
  for (int turn = 0; turn < 4; ++turn) {
    std::unique_ptr<TkMasu> box = Make<TkMasu>(smExec);
    if (turn & 1) box->TurnUpside();
    if (turn & 2) box->ReverseObj();
    box->ReMake();
    EXPECT_EQ(Read(*box), 10) << turn;
    ASSERT_TRUE(Set(*box, 30));
    EXPECT_EQ(Read(*box), 30) << turn;
    // The water lies between the level and the box's own bottom.
    const auto &P = box->Polygon();
    EXPECT_NEAR(std::abs(DistanceToRealLine(RealLine(P[3], P[2]), P[8])), 0.3 * 199, 1e-9);
    EXPECT_GT(DistanceToRealLine(RealLine(P[3], P[2]), P[8]) *
                  DistanceToRealLine(RealLine(P[3], P[2]), P[0]),
              0)
        << turn;
  }
}

TEST_F(LitreBoxTest, CornersKeepTheFractionAndSidesTheLevel) {
  std::unique_ptr<TkMasu> box = Make<TkMasu>(smExec);
  ASSERT_TRUE(Set(*box, 40));
  box->ReMake();
  TGrabRect g = Grabs(*box);
  std::optional<TGrabRect> r = DragTo(*box, g, 2, {{g[2].rx + 99, g[2].ry + 199}});
  ASSERT_TRUE(r);
  Apply(*box, *r);
  EXPECT_NEAR(box->BoxHeight(), 398, 1e-9);
  EXPECT_EQ(Read(*box), 40);
  EXPECT_NEAR(RealDistance(box->Polygon()[0], box->Polygon()[9]), 50, 1e-9); // tick length scaled

  const double level = box->Level();
  g = Grabs(*box);
  r = DragTo(*box, g, 5, {{g[5].rx + 50, g[5].ry}});
  ASSERT_TRUE(r);
  Apply(*box, *r);
  EXPECT_NEAR(box->Level(), level, 1e-9);
  // The level handle follows the pointer's height only.
  g = Grabs(*box);
  r = DragTo(*box, g, 8, {{g[8].rx - 70, g[3].ry - 100}});
  ASSERT_TRUE(r);
  Apply(*box, *r);
  EXPECT_NEAR(box->Level(), 100, 0.5); // the drag moves by whole pixels
  EXPECT_NEAR(Grabs(*box)[8].rx, g[0].rx + 0.75 * (g[1].rx - g[0].rx), 1e-9);
  g = Grabs(*box);
  EXPECT_FALSE(DragTo(*box, g, 8, {{g[8].rx, g[0].ry - 1}}));
  EXPECT_FALSE(DragTo(*box, g, 5, {{g[0].rx + 9, g[5].ry}}));
}

TEST_F(LitreBoxTest, DrawsWaterTicksAndThickWalls) {
  std::unique_ptr<TkMasu> box = Make<TkMasu>();
  box->Move({100, 100}); // x 51 to 150, y 1 to 200, level at 180
  box->ReMake();
  TBitmap bitmap = Blank(300, 300);
  box->DrawObj(bitmap.Canvas(), box->Polygon());
  EXPECT_EQ(bitmap.Pixel(100, 190), TColor(0xF5F581)); // water
  EXPECT_EQ(bitmap.Pixel(100, 170), clWhite);          // above it
  // Ten ticks every 19.9 pixels down the left wall, the top one on the top
  // edge, none at the bottom.
  const std::vector<int> ticks = RowsIn(bitmap, 65, 0, 175, clBlack);
  int runs = 0;
  for (size_t i = 0; i < ticks.size(); ++i)
    runs += i == 0 || ticks[i] != ticks[i - 1] + 1;
  EXPECT_EQ(runs, 9); // the ticks 2 to 10; the first lies on the surface at 180
  ASSERT_FALSE(ticks.empty());
  EXPECT_LE(ticks.front(), 1);
  EXPECT_EQ(RowsIn(bitmap, 65, 182, 196, clBlack), std::vector<int>{}); // none at the bottom
  EXPECT_EQ(bitmap.Pixel(80, 100), clWhite);                            // beyond the ticks' end
  // Walls 4 wide (twice the line width 2).
  EXPECT_EQ(RowsIn(bitmap, 100, 195, 205, clBlack), (std::vector<int>{198, 199, 200, 201}));
  EXPECT_EQ(bitmap.Pixel(100, 203), clWhite);

  box->Param.LineColor = clNone;
  TBitmap none = Blank(300, 300);
  box->DrawObj(none.Canvas(), box->Polygon());
  EXPECT_EQ(none.Pixel(51, 100), clWhite);
  EXPECT_EQ(none.Pixel(100, 195), TColor(0xF5F581));
  EXPECT_EQ(none.Pixel(65, 100), clWhite);
}

TEST_F(LitreBoxTest, TheWholeSurfaceIsTheHandle) {
  std::unique_ptr<TkMasu> box = Make<TkMasu>();
  // Width 2: within 7 of the line y = 80 from x -49 to 50.
  EXPECT_TRUE(box->PtInGrab(8, -45, 80));
  EXPECT_TRUE(box->PtInGrab(8, 0, 87));
  EXPECT_FALSE(box->PtInGrab(8, 0, 88));
  EXPECT_FALSE(box->PtInGrab(8, 58, 80));
  EXPECT_FALSE(box->PtInGrab(7, 0, 100));
  box->Param.Coating = false;
  EXPECT_FALSE(box->PtInObj({0, 0}));
  EXPECT_TRUE(box->PtInObj({-47, 0}));
}

TEST_F(LitreBoxTest, DivisionsComeFromTheTextWithinOneToFifty) {
  std::unique_ptr<TkMasu> box = Make<TkMasu>();
  EXPECT_FALSE(box->SetDivisions(51));
  EXPECT_FALSE(box->SetDivisions(0));
  EXPECT_EQ(box->Divisions(), 10);
  EXPECT_TRUE(box->SetDivisions(50));
  EXPECT_EQ(box->Param.Text, "50");
  box->ReMake();
  const QByteArray record = Record(*box);
  std::unique_ptr<TCommonObj> back = ReadRecord(QStringLiteral("リットル升"), record);
  auto *read = dynamic_cast<TkMasu *>(back.get());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Divisions(), 50);
  EXPECT_EQ(Record(*read), record);

  const struct {
    const char *text;
    int divisions;
  } cases[] = {{"1000000000", 50}, {"-3", 1}, {"abc", 10}, {"7", 7}};
  for (const auto &c : cases) {
    box->Param.Text = QString::fromUtf8(c.text);
    std::unique_ptr<TCommonObj> again = ReadRecord(QStringLiteral("リットル升"), Record(*box));
    EXPECT_EQ(static_cast<TkMasu &>(*again).Divisions(), c.divisions) << c.text;
  }
}

} // namespace
} // namespace lumora::test
