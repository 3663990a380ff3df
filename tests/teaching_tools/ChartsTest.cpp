// The pie chart "円グラフ" and the band chart "帯グラフ": boundaries added by
// dragging the spare, deleted by the point edit, segments coloured by the
// paint tool, the shares read as "固有値", the ticks, the stored records
// (old layouts included) and the records mended on reading.
#include <QByteArray>
#include <cmath>
#include <gtest/gtest.h>

#include "core/geometry/Geometry.h"
#include "core/model/CustomMaker.h"
#include "core/stream/MetaStream.h"
#include "platform/system/Exception.h"
#include "teaching_tools/BarGraph.h"
#include "teaching_tools/CircleGraph.h"
#include "tests/support/StartedContext.h"
#include "tests/teaching_tools/DialFixture.h"

namespace lumora::test {
namespace {

class ChartsTest : public DialFixture {
protected:
  static QString Read(TCommonObj &aObj) {
    QVariantList v;
    EXPECT_TRUE(aObj.Value(QStringLiteral("固有値"), v));
    return v.value(0).toString();
  }
  // Grip aNo dragged to aTarget and the object made again, as the end of an
  // author drag does; false when the drag is refused.
  static bool Drag(TCommonObj &aObj, int aNo, TRealPoint aTarget) {
    const std::optional<TGrabRect> dragged = DragTo(aObj, Grabs(aObj), aNo, {aTarget});
    if (!dragged) return false;
    Apply(aObj, *dragged);
    return true;
  }
  // The pie's spare dragged out to the bearing aDeg (clockwise from twelve).
  static void Divide(TCircleGraph &aPie, double aDeg) {
    const auto &P = aPie.Polygon();
    const TRealPoint c = MidRealPoint(P[0], P[2]);
    const double a = aDeg * kPi / 180;
    ASSERT_TRUE(
        Drag(aPie, aPie.Param.Grabs - 1, {c.rx + 1e4 * std::sin(a), c.ry - 1e4 * std::cos(a)}));
  }
  // The band's spare dragged to the fraction aAt of its length.
  static void Divide(TBarGraph &aBand, double aAt) {
    const auto &P = aBand.Polygon();
    ASSERT_TRUE(
        Drag(aBand, aBand.Param.Grabs - 1,
             {P[0].rx + aAt * (P[1].rx - P[0].rx), P[0].ry + aAt * (P[1].ry - P[0].ry) + 40}));
  }
  // The object drawn at aZoom into a white bitmap with its polygon moved by
  // aShift.
  static TBitmap Draw(TCommonObj &aObj, double aZoom, TRealPoint aShift, int aSize = 600) {
    TBitmap bitmap = Blank(aSize, aSize);
    std::vector<TRealPoint> P = aObj.Polygon();
    for (TRealPoint &p : P)
      p = {p.rx * aZoom + aShift.rx, p.ry * aZoom + aShift.ry};
    Supports<IQvScale>(&aObj)->ScaleDrawObj(bitmap.Canvas(), P, aZoom);
    return bitmap;
  }
  // The dark runs met going once round the circle of radius r about c.
  static int RunsRound(const TBitmap &aBitmap, TRealPoint c, double r) {
    int runs = 0;
    bool dark = false, first = false;
    const int samples = 7200;
    for (int i = 0; i < samples; ++i) {
      const double a = 2 * kPi * i / samples;
      const TPoint p = RealPointToPoint({c.rx + r * std::sin(a), c.ry - r * std::cos(a)});
      const bool now = aBitmap.Pixel(p.X, p.Y) == clBlack;
      if (i == 0) first = now;
      if (now && !dark) ++runs;
      dark = now;
    }
    return dark && first && runs > 1 ? runs - 1 : runs;
  }
  // The dark runs along the row y from x0 to x1.
  static int RunsAlong(const TBitmap &aBitmap, int y, int x0, int x1) {
    int runs = 0;
    bool dark = false;
    for (int x = x0; x <= x1; ++x) {
      const bool now = aBitmap.Pixel(x, y) == clBlack;
      if (now && !dark) ++runs;
      dark = now;
    }
    return runs;
  }
  // Both charts keep their boundaries as TChartItem.
  static std::vector<int> GrabNos(const std::vector<TChartItem> &aList) {
    std::vector<int> out;
    for (const auto &g : aList)
      out.push_back(g.FGrabNo);
    return out;
  }
  // aRecord with its version replaced by aVersion and everything after the
  // drawable options (at aOptionsEnd) by aTail.
  static QByteArray Reworded(QByteArray aRecord, qsizetype aOptionsEnd, float aVersion,
                             const QByteArray &aTail) {
    aRecord.truncate(aOptionsEnd);
    aRecord.append(aTail);
    std::memcpy(aRecord.data() + 4, &aVersion, 4);
    const int32_t length = int32_t(aRecord.size() - 4);
    std::memcpy(aRecord.data(), &length, 4);
    return aRecord;
  }
};

// ---- Pie chart ----

TEST_F(ChartsTest, NewPieHasOneSectorItsSpareAtTheTopAndReadsAHundred) {
  std::unique_ptr<TCircleGraph> pie = Make<TCircleGraph>();
  EXPECT_EQ(pie->Param.Grabs, 5);
  ASSERT_EQ(pie->Polygon().size(), 5u);
  EXPECT_EQ(pie->Polygon()[4].rx, 0);
  EXPECT_EQ(pie->Polygon()[4].ry, -42);
  EXPECT_TRUE(TCircleGraph::IsSpare(pie->Polygon(), 4));
  EXPECT_EQ(pie->Param.Text, "1");
  EXPECT_EQ(Read(*pie), "100");
  EXPECT_FALSE(pie->Data(QStringLiteral("固有値"), {QVariant(), QStringLiteral("50:50")}));
  EXPECT_EQ(Read(*pie), "100");
}

TEST_F(ChartsTest, PieSpareDraggedToThreeOClockAddsASectorAndANewSpare) {
  std::unique_ptr<TCircleGraph> pie = Make<TCircleGraph>();
  Divide(*pie, 90);
  EXPECT_EQ(pie->Param.Grabs, 6);
  EXPECT_NEAR(pie->Polygon()[4].rx, 48, 1e-6);
  EXPECT_NEAR(pie->Polygon()[4].ry, 0, 1e-6);
  EXPECT_TRUE(TCircleGraph::IsSpare(pie->Polygon(), 5));
  EXPECT_EQ(GrabNos(pie->Graphs()), (std::vector<int>{4, 5}));
  EXPECT_EQ(Read(*pie), "25:75");
  // A second boundary on the first: a share of 0.
  Divide(*pie, 90);
  EXPECT_EQ(pie->Param.Grabs, 7);
  EXPECT_EQ(Read(*pie), "25:0:75");
  // A third at half past: the sectors clockwise from twelve.
  Divide(*pie, 198);
  EXPECT_EQ(Read(*pie), "25:0:30:45");
}

TEST_F(ChartsTest, PieAxisDragKeepsAnglesAndTurnsABoundaryOnPointZeroIntoASpare) {
  std::unique_ptr<TCircleGraph> pie = Make<TCircleGraph>();
  Divide(*pie, 90);
  // Boundary 4 dragged into the direction of point 0 lands on point 0.
  ASSERT_TRUE(Drag(*pie, 4, {0, -500}));
  EXPECT_NEAR(pie->Polygon()[4].ry, -48, 1e-6);
  EXPECT_FALSE(TCircleGraph::IsSpare(pie->Polygon(), 4));
  Divide(*pie, 90); // grab 5 to three o'clock, grab 6 the new spare
  ASSERT_EQ(pie->Param.Grabs, 7);
  // Enlarged by grab 2: point 0 stays, the circle grows to diameter 116,
  // three o'clock stays three o'clock, and boundary 4 becomes a spare.
  ASSERT_TRUE(Drag(*pie, 2, {0, 68}));
  const auto &P = pie->Polygon();
  EXPECT_NEAR(P[0].ry, -48, 1e-6);
  EXPECT_NEAR(P[2].ry, 68, 1e-6);
  EXPECT_NEAR(P[5].rx, 58, 1e-6);
  EXPECT_NEAR(P[5].ry, 10, 1e-6);
  EXPECT_TRUE(TCircleGraph::IsSpare(P, 4));
  EXPECT_TRUE(TCircleGraph::IsSpare(P, 6));
  EXPECT_EQ(pie->Param.Grabs, 7);
  // The diameter cannot drop below 50.
  TGrabRect grabs = Grabs(*pie);
  TPoint to49{0, RoundReal(-48 + 49 - P[2].ry)};
  TPoint to50{0, RoundReal(-48 + 50 - P[2].ry)};
  EXPECT_FALSE(pie->CheckForm(2, grabs, to49));
  EXPECT_TRUE(pie->CheckForm(2, grabs, to50));
  TPoint none{};
  EXPECT_TRUE(pie->CheckForm(7, grabs, none)) << "a grab beyond the chart's";
}

TEST_F(ChartsTest, PieDelPointRefusesAxesSpareLastAndBeyond) {
  std::unique_ptr<TCircleGraph> pie = Make<TCircleGraph>();
  EXPECT_FALSE(pie->DelPoint(4)) << "the last boundary";
  Divide(*pie, 90);
  Divide(*pie, 180); // grabs 4 (3:00), 5 (6:00), 6 the spare
  for (int n : {0, 3, 6, 7, -1})
    EXPECT_FALSE(pie->DelPoint(n)) << n;
  EXPECT_TRUE(pie->DelPoint(4));
  EXPECT_EQ(pie->Param.Grabs, 6);
  EXPECT_EQ(pie->Polygon().size(), 6u);
  EXPECT_EQ(pie->GetGrabInfo()->Count(), 6);
  EXPECT_NEAR(pie->Polygon()[4].ry, 48, 1e-6) << "six o'clock moved down to 4";
  EXPECT_EQ(GrabNos(pie->Graphs()), (std::vector<int>{4, 5}));
  EXPECT_EQ(Read(*pie), "50:50");
}

TEST_F(ChartsTest, PiePaintColoursTheSectorClicked) {
  std::unique_ptr<TCircleGraph> pie = Make<TCircleGraph>();
  Divide(*pie, 90);
  bool more = false;
  // The quarter between twelve and three belongs to the spare's item.
  EXPECT_TRUE(pie->TakeColor({20, -20}, 0x0000FF, more));
  EXPECT_TRUE(more);
  EXPECT_EQ(pie->Graphs()[1].FGrabNo, 5);
  EXPECT_EQ(pie->Graphs()[1].FColor, 0x0000FF);
  EXPECT_EQ(pie->Graphs()[0].FColor, -1);
  EXPECT_TRUE(pie->TakeColor({-20, 20}, 0x00FF00, more));
  EXPECT_EQ(pie->Graphs()[0].FColor, 0x00FF00);
  more = false;
  EXPECT_FALSE(pie->TakeColor({60, 0}, 0xFF0000, more)) << "outside the rim";
  EXPECT_TRUE(more);

  // Mirrored, each colour stays on its sector: the quarter is now between
  // nine and twelve, and a click there colours the item itself.
  pie->ReverseObj();
  pie->ReMake();
  TBitmap mirrored = Draw(*pie, 1, {100, 100}, 200);
  EXPECT_EQ(mirrored.Pixel(80, 80), TColor(0x0000FF));
  EXPECT_EQ(mirrored.Pixel(120, 80), TColor(0x00FF00));
  EXPECT_EQ(mirrored.Pixel(80, 120), TColor(0x00FF00));
  EXPECT_EQ(Read(*pie), "75:25");
  EXPECT_TRUE(pie->TakeColor({-20, -20}, 0xFF0000, more));
  const auto &G = pie->Graphs();
  const auto spare = std::find_if(G.begin(), G.end(), [](auto &g) { return g.FGrabNo == 5; });
  EXPECT_EQ(spare->FColor, 0xFF0000);
}

TEST_F(ChartsTest, PieDrawsSectorsTicksRadiiAndRim) {
  std::unique_ptr<TCircleGraph> pie = Make<TCircleGraph>();
  // Radius 48: 100 ticks; drawn at zoom 4 so that they can be counted.
  EXPECT_EQ(RunsRound(Draw(*pie, 4, {300, 300}), {300, 300}, 0.97 * 192), 100);
  Divide(*pie, 90);
  bool more;
  pie->TakeColor({20, -20}, 0x0000FF, more);
  TBitmap b = Draw(*pie, 1, {100, 100}, 200);
  EXPECT_EQ(b.Pixel(120, 80), TColor(0x0000FF)) << "the coloured quarter";
  EXPECT_EQ(b.Pixel(80, 120), clWhite) << "the face";
  EXPECT_EQ(b.Pixel(100, 48 + 100), clBlack) << "the rim at the bottom";
  EXPECT_EQ(b.Pixel(130, 100), clBlack) << "the radius to three o'clock";
  EXPECT_EQ(b.Pixel(100, 100 - 30), clBlack) << "the radius to point 0";
  EXPECT_EQ(b.Pixel(155, 100), clWhite) << "outside";
  // Ticks: the one at six o'clock reaches in to 0.83 r, the next one only
  // to 0.93 r.
  TBitmap big = Draw(*pie, 4, {300, 300});
  EXPECT_EQ(big.Pixel(300, 300 + RoundReal(0.85 * 192)), clBlack);
  const TPoint next =
      RealPointToPoint({300 - 0.9 * 192 * std::sin(0.0628), 300 + 0.9 * 192 * std::cos(0.0628)});
  EXPECT_EQ(big.Pixel(next.X, next.Y), clWhite);

  // Radius 40: 20 ticks every 18 degrees.
  ASSERT_TRUE(Drag(*pie, 2, {0, 32}));
  EXPECT_EQ(RunsRound(Draw(*pie, 5, {300, 300}), {300, 300 - 8 * 5}, 0.97 * 200), 20)
      << "twenty ticks, one of them under the radius to three o'clock";
  pie->SetTicksShown(false);
  EXPECT_EQ(pie->Param.Text, "2");
  EXPECT_EQ(RunsRound(Draw(*pie, 5, {300, 300}), {300, 300 - 8 * 5}, 0.97 * 200), 2);

  // Without coating neither the face nor the sectors are filled.
  pie->Param.Coating = false;
  pie->Param.FaceColor = 0x00FFFF;
  TBitmap bare = Draw(*pie, 1, {100, 100}, 200);
  EXPECT_EQ(bare.Pixel(110, 80), clWhite);
  EXPECT_EQ(bare.Pixel(80, 110), clWhite);
}

// A pie of a kind that passes a signal on, as a conductor and a user part's
// input and output do.
class TChartsTransmitter : public TCircleGraph {
  LUMORA_OBJECT(TChartsTransmitter, TCircleGraph)
public:
  static constexpr bool kPassesSignal = true;

protected:
  TChartsTransmitter() = default;
};

TEST_F(ChartsTest, PieRefusesLinksFromConductorsAndConnectors) {
  std::unique_ptr<TCircleGraph> pie = Make<TCircleGraph>();
  std::unique_ptr<TCircleGraph> other = Make<TCircleGraph>();
  std::unique_ptr<TChartsTransmitter> transmitter = Make<TChartsTransmitter>();
  EXPECT_EQ(pie->LinkObjFrom(transmitter.get(), 0, 0), nullptr);
  EXPECT_EQ(pie->LinkObjFrom(other.get(), 0, 0), pie.get());
}

TEST_F(ChartsTest, PieInPresentationSortsAtTheEndOfADrag) {
  // Divided by the teacher, then read for presentation.
  std::unique_ptr<TCircleGraph> authored = Make<TCircleGraph>();
  Divide(*authored, 90);
  Divide(*authored, 180); // 4 at 3:00, 5 at 6:00
  SysInfo().SetSysMode(smExec);
  std::unique_ptr<TCommonObj> read = ReadRecord(QStringLiteral("円グラフ"), Record(*authored));
  SysInfo().SetSysMode(smAuthor);
  auto *pie = dynamic_cast<TCircleGraph *>(read.get());
  ASSERT_NE(pie, nullptr);
  auto *exe = dynamic_cast<TCircleGraphExe *>(pie->Ex());
  ASSERT_NE(exe, nullptr);
  ASSERT_EQ(GrabNos(pie->Graphs()), (std::vector<int>{4, 5, 6}));
  // Boundary 4 moved past boundary 5 as a presentation step leaves it.
  std::vector<TRealPoint> P = pie->Polygon();
  P[4] = {-48, 0};
  pie->SetPolygon(P);
  exe->EndDrag();
  EXPECT_EQ(GrabNos(pie->Graphs()), (std::vector<int>{5, 4, 6}));
  EXPECT_EQ(Read(*pie), "50:25:25");

  // The steps of a presentation grip drag re-make the chart from the grips
  // the drag started with: the spare dragged out adds no grip meanwhile.
  TGrabRect grabs = Grabs(*pie);
  for (TPoint step : {TPoint{10, 0}, TPoint{20, 10}, TPoint{30, 20}}) {
    pie->Maker()->ReMake(pie->FormatGrab(6, step, grabs, 0));
    EXPECT_EQ(pie->Param.Grabs, 7);
    EXPECT_EQ(pie->Polygon().size(), 7u);
    EXPECT_EQ(pie->Graphs().size(), 3u);
  }
  exe->EndDrag();
  EXPECT_EQ(pie->Graphs().back().FGrabNo, 4) << "nine o'clock last";
}

// ---- Band chart ----

TEST_F(ChartsTest, NewBandHasOneSegmentItsSpareOnTheLeftEdge) {
  std::unique_ptr<TBarGraph> band = Make<TBarGraph>();
  EXPECT_EQ(band->Param.Grabs, 9);
  ASSERT_EQ(band->Polygon().size(), 9u);
  EXPECT_EQ(band->Polygon()[8].rx, 0);
  EXPECT_EQ(band->Polygon()[8].ry, 22);
  EXPECT_TRUE(TBarGraph::IsSpare(band->Polygon(), 8));
  EXPECT_EQ(Read(*band), "100");
  EXPECT_FALSE(band->Data(QStringLiteral("固有値"), {QVariant(), 5}));
  // 132 long: 19 ticks.
  EXPECT_EQ(RunsAlong(Draw(*band, 1, {50, 100}, 300), 100 + 31, 52, 180), 19);
  EXPECT_FALSE(band->IsCreateEnd(mbLeft, 0, {}, {}));
  EXPECT_TRUE(band->IsCreateEnd(mbRight, 0, {}, {}));
  EXPECT_TRUE(band->IsCreateEnd(mbLeft, 1, {}, {}));
}

TEST_F(ChartsTest, BandSpareDraggedToAQuarterAddsASegment) {
  std::unique_ptr<TBarGraph> band = Make<TBarGraph>();
  Divide(*band, 0.25);
  EXPECT_EQ(band->Param.Grabs, 10);
  EXPECT_NEAR(band->Polygon()[8].rx, 33, 1e-6);
  EXPECT_NEAR(band->Polygon()[8].ry, 11, 1e-6) << "at 2/3 of the height";
  EXPECT_TRUE(TBarGraph::IsSpare(band->Polygon(), 9));
  EXPECT_EQ(GrabNos(band->Graphs()), (std::vector<int>{9, 8}));
  EXPECT_EQ(Read(*band), "25:75");
  Divide(*band, 0.6);
  EXPECT_EQ(Read(*band), "25:35:40");
}

TEST_F(ChartsTest, BandBoundaryMayReachAnEndButNotGoBeyond) {
  std::unique_ptr<TBarGraph> band = Make<TBarGraph>();
  const TGrabRect grabs = Grabs(*band);
  const struct {
    int x;
    bool ok;
  } cases[] = {{132, true}, {133, false}, {0, true}, {-1, false}, {70, true}};
  for (const auto &c : cases) {
    TPoint offset{c.x, -10};
    EXPECT_EQ(band->CheckForm(8, grabs, offset), c.ok) << c.x;
  }
  TPoint none{};
  EXPECT_FALSE(band->CheckForm(9, grabs, none)) << "a grab beyond the chart's";
  // Frame grabs keep the band at least 30 high and 50 long.
  const struct {
    int grab;
    TPoint offset;
    bool ok;
  } frames[] = {{7, {0, -36}, true},  {7, {0, -37}, false}, {5, {-82, 0}, true},
                {5, {-83, 0}, false}, {0, {82, 0}, true},   {0, {83, 0}, false},
                {2, {0, -36}, true},  {2, {0, -37}, false}};
  for (const auto &f : frames) {
    TPoint offset = f.offset;
    EXPECT_EQ(band->CheckForm(f.grab, grabs, offset), f.ok) << f.grab << " " << f.offset.X;
  }
}

TEST_F(ChartsTest, BandFrameDragCarriesBoundariesAlongAndKeepsOneSpare) {
  std::unique_ptr<TBarGraph> band = Make<TBarGraph>();
  Divide(*band, 0.25);
  bool more;
  ASSERT_TRUE(band->TakeColor({40, 0}, 0x0000FF, more));
  // The band made 200 long and 96 high by its bottom right corner.
  ASSERT_TRUE(Drag(*band, 2, {200, 63}));
  const auto &P = band->Polygon();
  EXPECT_EQ(band->Param.Grabs, 10) << "no second spare";
  EXPECT_NEAR(P[8].rx, 50, 1e-6);
  EXPECT_NEAR(P[8].ry, -33 + 64, 1e-6);
  EXPECT_TRUE(TBarGraph::IsSpare(P, 9));
  EXPECT_EQ(Read(*band), "25:75");
  // 200 long: 99 ticks.
  EXPECT_EQ(RunsAlong(Draw(*band, 1, {50, 100}, 300), 100 + 61, 52, 248), 99);
  TBitmap b = Draw(*band, 1, {50, 100}, 300);
  EXPECT_EQ(b.Pixel(50 + 120, 100), TColor(0x0000FF)) << "the coloured segment";
  EXPECT_EQ(b.Pixel(50 + 25, 100), clWhite);
}

TEST_F(ChartsTest, BandDelPointAndPaint) {
  std::unique_ptr<TBarGraph> band = Make<TBarGraph>();
  EXPECT_FALSE(band->DelPoint(8)) << "the last boundary";
  Divide(*band, 0.25);
  Divide(*band, 0.5); // 8 at 1/4, 9 at 1/2, 10 the spare
  for (int n : {0, 7, 10, 11})
    EXPECT_FALSE(band->DelPoint(n)) << n;
  bool more = false;
  EXPECT_TRUE(band->TakeColor({10, 0}, 0x00FF00, more));
  EXPECT_TRUE(more);
  EXPECT_TRUE(band->TakeColor({100, 0}, 0xFF0000, more));
  EXPECT_FALSE(band->TakeColor({200, 0}, 0xFF0000, more));
  EXPECT_TRUE(more);
  EXPECT_EQ(band->Graphs()[0].FColor, 0x00FF00) << "the spare's item owns the first segment";
  EXPECT_EQ(band->Graphs()[2].FColor, 0xFF0000);
  EXPECT_TRUE(band->DelPoint(8));
  EXPECT_EQ(band->Param.Grabs, 10);
  EXPECT_EQ(GrabNos(band->Graphs()), (std::vector<int>{9, 8}));
  EXPECT_EQ(Read(*band), "50:50");
  TBitmap b = Draw(*band, 1, {50, 100}, 300);
  EXPECT_EQ(b.Pixel(50 + 20, 100), TColor(0x00FF00));
  EXPECT_EQ(b.Pixel(50 + 100, 100), TColor(0xFF0000));
  EXPECT_EQ(b.Pixel(50 + 66, 100 - 33), clBlack) << "the outline";
  EXPECT_EQ(b.Pixel(50 + 66, 100 - 20), clBlack) << "the cross line at the half";
}

// ---- Records ----

TEST_F(ChartsTest, RecordsHoldTheItemsAfterTheDrawableOptions) {
  std::unique_ptr<TCircleGraph> pie = Make<TCircleGraph>();
  Divide(*pie, 90);
  bool more;
  pie->TakeColor({20, -20}, 0x0000FF, more);
  const QByteArray pieRecord = Record(*pie);
  // pi / 2 uncoloured for grab 4, 2 pi red for the spare, grab 5.
  const QByteArray pieTail = QByteArray::fromHex("02000000"
                                                 "182d4454fb21f93fffffffff04000000"
                                                 "182d4454fb211940ff00000005000000");
  EXPECT_TRUE(pieRecord.endsWith(pieTail)) << pieRecord.toHex().toStdString();
  std::unique_ptr<TCommonObj> pieBack = ReadRecord(QStringLiteral("円グラフ"), pieRecord);
  ASSERT_NE(pieBack, nullptr);
  EXPECT_EQ(Record(*pieBack), pieRecord);
  EXPECT_EQ(Read(*pieBack), "25:75");

  std::unique_ptr<TBarGraph> band = Make<TBarGraph>();
  const QByteArray bandRecord = Record(*band);
  EXPECT_TRUE(bandRecord.endsWith(QByteArray::fromHex("01000000"
                                                      "0000000000000000ffffffff08000000")))
      << bandRecord.toHex().toStdString();
  std::unique_ptr<TCommonObj> bandBack = ReadRecord(QStringLiteral("帯グラフ"), bandRecord);
  EXPECT_EQ(Record(*bandBack), bandRecord);
}

TEST_F(ChartsTest, OldLayoutsAreRead) {
  std::unique_ptr<TCircleGraph> pie = Make<TCircleGraph>();
  Divide(*pie, 90); // grab 4 at 3:00, grab 5 the spare
  const QByteArray pieRecord = Record(*pie);
  const qsizetype pieOptions = pieRecord.size() - 4 - 2 * 16;
  // Version 2.11: m = 2; colours red, green, blue; grabs 9, 9, 4; then 3
  // blocks of 16 bytes, one more and 8 bytes. Each item takes the next
  // one's grab and colour, the last the last grab and the colour item 0
  // then has (green), which becomes the face colour; item 0 goes.
  const QByteArray old = QByteArray::fromHex("02000000"
                                             "ff00000000ff00000000ff00"
                                             "090000000900000004000000") +
                         QByteArray(3 * 16 + 16 + 8, '\x55');
  std::unique_ptr<TCommonObj> read =
      ReadRecord(QStringLiteral("円グラフ"), Reworded(pieRecord, pieOptions, 2.11f, old));
  auto *oldPie = dynamic_cast<TCircleGraph *>(read.get());
  ASSERT_NE(oldPie, nullptr);
  EXPECT_EQ(GrabNos(oldPie->Graphs()), (std::vector<int>{4, 5}));
  EXPECT_EQ(oldPie->Graphs()[0].FColor, 0xFF0000);
  EXPECT_EQ(oldPie->Graphs()[1].FColor, 0x00FF00);
  EXPECT_EQ(oldPie->Param.FaceColor, 0x00FF00);
  EXPECT_EQ(Read(*oldPie), "25:75");

  // The oldest form: four strings of event options, then the old layout.
  std::unique_ptr<TCircleGraph> legacy = Make<TCircleGraph>();
  legacy->SetPolygon(pie->Polygon());
  legacy->Param.Grabs = 6;
  legacy->InitGrabInfo();
  TMetaStream stream;
  stream.SetBytes(QByteArray::fromHex("00000000000000000000000000000000") + old);
  stream.SetPosition(0);
  legacy->LoadOption_Old(stream);
  EXPECT_EQ(stream.Position(), stream.Size());
  EXPECT_FLOAT_EQ(legacy->Version(), 1.53f);
  EXPECT_EQ(GrabNos(legacy->Graphs()), (std::vector<int>{4, 5}));
  EXPECT_EQ(legacy->Param.FaceColor, 0x00FF00);

  // The band's old layout: m = 1; 2 blocks of 32 bytes; colours; grabs;
  // item 0 goes.
  std::unique_ptr<TBarGraph> band = Make<TBarGraph>();
  const QByteArray bandRecord = Record(*band);
  const QByteArray oldBand = QByteArray::fromHex("01000000") + QByteArray(64, '\x55') +
                             QByteArray::fromHex("0000ff00ff000000"
                                                 "0900000008000000");
  std::unique_ptr<TCommonObj> bandRead = ReadRecord(
      QStringLiteral("帯グラフ"), Reworded(bandRecord, bandRecord.size() - 4 - 16, 2.0f, oldBand));
  auto *oldBandChart = dynamic_cast<TBarGraph *>(bandRead.get());
  ASSERT_NE(oldBandChart, nullptr);
  EXPECT_EQ(GrabNos(oldBandChart->Graphs()), (std::vector<int>{8}));
  EXPECT_EQ(oldBandChart->Graphs()[0].FColor, 0xFF);
}

TEST_F(ChartsTest, ItemListsThatDoNotFitTheGrabsAreMadeFromThePolygon) {
  std::unique_ptr<TCircleGraph> pie = Make<TCircleGraph>();
  Divide(*pie, 90);
  const QByteArray record = Record(*pie);
  const qsizetype options = record.size() - 4 - 2 * 16;
  const auto item = [](double v, int32_t grab) {
    QByteArray b(16, '\0');
    std::memcpy(b.data(), &v, 8);
    std::memset(b.data() + 8, 0xFF, 4);
    std::memcpy(b.data() + 12, &grab, 4);
    return b;
  };
  const QByteArray tails[] = {
      // n differs from Grabs - 4.
      QByteArray::fromHex("01000000") + item(1, 4),
      // A grab number beyond the polygon, and one repeated.
      QByteArray::fromHex("02000000") + item(1, 4) + item(2, 40),
      QByteArray::fromHex("02000000") + item(1, 4) + item(2, 4),
  };
  for (const QByteArray &tail : tails) {
    std::unique_ptr<TCommonObj> read =
        ReadRecord(QStringLiteral("円グラフ"), Reworded(record, options, 3.21f, tail));
    auto *chart = dynamic_cast<TCircleGraph *>(read.get());
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(GrabNos(chart->Graphs()), (std::vector<int>{4, 5})) << tail.toHex().toStdString();
    EXPECT_EQ(Read(*chart), "25:75");
  }
  // An old count beyond the bytes left.
  std::unique_ptr<TCommonObj> read =
      ReadRecord(QStringLiteral("円グラフ"),
                 Reworded(record, options, 2.0f, QByteArray::fromHex("ffffff7f00000000")));
  EXPECT_EQ(GrabNos(dynamic_cast<TCircleGraph &>(*read).Graphs()), (std::vector<int>{4, 5}));
  // A count beyond the bytes left in the current layout is no record.
  EXPECT_THROW(ReadRecord(QStringLiteral("円グラフ"),
                          Reworded(record, options, 3.21f, QByteArray::fromHex("03000000"))),
               EReadError);

  std::unique_ptr<TBarGraph> band = Make<TBarGraph>();
  const QByteArray bandRecord = Record(*band);
  std::unique_ptr<TCommonObj> bandRead =
      ReadRecord(QStringLiteral("帯グラフ"), Reworded(bandRecord, bandRecord.size() - 4 - 16, 3.21f,
                                                      QByteArray::fromHex("00000000")));
  EXPECT_EQ(GrabNos(dynamic_cast<TBarGraph &>(*bandRead).Graphs()), (std::vector<int>{8}));
}

TEST_F(ChartsTest, ReadInPresentationTheSpareGripIsHidden) {
  std::unique_ptr<TCircleGraph> pie = Make<TCircleGraph>();
  Divide(*pie, 90);
  std::unique_ptr<TBarGraph> band = Make<TBarGraph>();
  Divide(*band, 0.5);
  // Every grip shown, as a teacher may store them for the pupils.
  for (TCommonObj *obj :
       {static_cast<TCommonObj *>(pie.get()), static_cast<TCommonObj *>(band.get())})
    for (int i = 0; i < obj->Param.Grabs; ++i) {
      TGrabInfo *grabs = Supports<IRepresent>(obj)->GetGrabInfo();
      TGrabMode mode = grabs->GetGrabMode(i);
      mode.Include(gmShow);
      grabs->SetGrabMode(i, mode);
    }
  const QByteArray pieRecord = Record(*pie), bandRecord = Record(*band);
  SysInfo().SetSysMode(smExec);
  std::unique_ptr<TCommonObj> shownPie = ReadRecord(QStringLiteral("円グラフ"), pieRecord);
  std::unique_ptr<TCommonObj> shownBand = ReadRecord(QStringLiteral("帯グラフ"), bandRecord);
  SysInfo().SetSysMode(smAuthor);
  std::unique_ptr<TCommonObj> authorPie = ReadRecord(QStringLiteral("円グラフ"), pieRecord);
  auto *exPie = Supports<IRepresent>(shownPie.get());
  auto *exBand = Supports<IRepresent>(shownBand.get());
  auto *auPie = Supports<IRepresent>(authorPie.get());
  ASSERT_TRUE(exPie && exBand && auPie);
  EXPECT_FALSE(exPie->GetGrabInfo()->GetGrabMode(5).Contains(gmShow));
  EXPECT_TRUE(exPie->GetGrabInfo()->GetGrabMode(4).Contains(gmShow));
  EXPECT_FALSE(exBand->GetGrabInfo()->GetGrabMode(9).Contains(gmShow));
  EXPECT_TRUE(exBand->GetGrabInfo()->GetGrabMode(8).Contains(gmShow));
  EXPECT_TRUE(auPie->GetGrabInfo()->GetGrabMode(5).Contains(gmShow));
}

} // namespace
} // namespace lumora::test
