// The ruler "定規": its millimetre scale checked on the pixels of a bitmap at
// 96 dpi (ticks, discs, the 10 cm emblem, low, mirrored and turned rulers,
// zoomed drawing and printing), its length as "固有値", its grips (the end
// grips, turns about the other end, the shape check, proportional corners,
// the snap point), old books, its record, and its presentation companions.
#include <QVariantList>
#include <climits>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/book/LegacyBook.h"
#include "core/drawable/DrawExe.h"
#include "core/stream/MetaStream.h"
#include "teaching_tools/Protractor.h"
#include "teaching_tools/Ruler.h"
#include "tests/kinds/BookKinds.h"
#include "tests/kinds/LegacyBookWriter.h"
#include "tests/kinds/LegacyKinds.h"
#include "tests/support/StartedContext.h"
#include "tests/teaching_tools/OldRuler.h"
#include "tests/teaching_tools/ToolFixture.h"
#include "tests/teaching_tools/ToolPixels.h"

namespace lumora::test {
namespace {

constexpr TColor kRed = 0x0000FF;

// The eight points of a ruler with corner 0 at (x, y), aLength long and
// aHeight high, graduated along its top edge.
std::vector<TRealPoint> RulerPoints(double x, double y, double aLength, double aHeight) {
  return RulerGripPoints(
      {{{x, y}, {x + aLength, y}, {x + aLength, y + aHeight}, {x, y + aHeight}}});
}

TRealPoint Unit(TRealPoint a, TRealPoint b) {
  const double d = RealDistance(a, b);
  return {(b.rx - a.rx) / d, (b.ry - a.ry) / d};
}

TRealPoint Offset(TRealPoint p, TRealPoint u, double s, TRealPoint v = {}, double t = 0) {
  return {p.rx + s * u.rx + t * v.rx, p.ry + s * u.ry + t * v.ry};
}

TPoint Pixel(TRealPoint p) {
  return {Round(p.rx), Round(p.ry)};
}

class RulerTest : public ToolFixture {
protected:
  // A ruler made in aMode with the points of RulerPoints, opaque, its
  // centres and picture up to date.
  std::unique_ptr<TRuler> NewRuler(double x, double y, double aLength, double aHeight,
                                   TSysMode aMode = smAuthor) {
    std::unique_ptr<TRuler> ruler = Make<TRuler>(aMode);
    ruler->Param.Transparency = 0;
    ruler->GrabToPolygon(RulerPoints(x, y, aLength, aHeight));
    ruler->Maker()->SetCenter();
    ruler->ReMake();
    return ruler;
  }
  // The ruler drawn by itself on a white bitmap.
  static TBitmap Drawn(TRuler &aRuler, int aWidth, int aHeight) {
    TBitmap bitmap = Blank(aWidth, aHeight);
    aRuler.DrawObj(bitmap.Canvas(), aRuler.Polygon());
    return bitmap;
  }
  // How many pixels of ink follow one another from the graduated edge into
  // the body at tick k (the edge's own pixel not counted): a tick of
  // length n leaves out its end, so n - 1; a long tick meets the guide line
  // at its depth, so n.
  static int Reach(const TBitmap &aBitmap, const TRuler &aRuler, int k, double mm = kMM) {
    const std::vector<TRealPoint> &P = aRuler.Polygon();
    const TRealPoint u = Unit(P[0], P[1]);
    const TRealPoint v = Unit(P[0], P[3]);
    int d = 1;
    while (d < 100) {
      const TPoint p = Pixel(Offset(P[0], u, k * mm, v, d));
      if (aBitmap.Pixel(p.X, p.Y) != kInk) break;
      ++d;
    }
    return d - 1;
  }
  // The x of every run of ink in row y between x0 and x1 (inclusive):
  // where each run starts.
  static std::vector<int> Runs(const TBitmap &aBitmap, int y, int x0, int x1) {
    std::vector<int> starts;
    bool inRun = false;
    for (int x = x0; x <= x1; ++x) {
      const bool ink = aBitmap.Pixel(x, y) == kInk;
      if (ink && !inRun) starts.push_back(x);
      inRun = ink;
    }
    return starts;
  }
  static TColor At(const TBitmap &aBitmap, TRealPoint p) {
    const TPoint q = Pixel(p);
    return aBitmap.Pixel(q.X, q.Y);
  }
};

// ---- Drawing ----

TEST_F(RulerTest, TicksEveryMillimetreInsideTheEndsLongMediumAndShort) {
  // 1133 pixels are 299.8 mm: ticks 1 to 299, none at either end.
  std::unique_ptr<TRuler> ruler = NewRuler(10, 10, 1133, 64);
  const TBitmap bitmap = Drawn(*ruler, 1160, 90);

  // Five pixels deep every tick crosses, and nothing else.
  std::vector<int> expected;
  for (int k = 1; k <= 299; ++k)
    expected.push_back(Round(10 + k * kMM));
  EXPECT_EQ(Runs(bitmap, 15, 11, 1141), expected);
  // Nothing beyond the far end (x = 1143).
  EXPECT_TRUE(Runs(bitmap, 15, 1144, 1159).empty());

  for (int k = 1; k <= 299; ++k) {
    if (k % 50 == 0) continue; // a disc sits at its end
    const int reach = k % 10 == 0 ? 20 : k % 5 == 0 ? 14 : 9;
    EXPECT_EQ(Reach(bitmap, *ruler, k), reach) << "tick " << k;
  }
  // The body: the face colour between the ticks and under the guide line
  // at the long ticks' depth.
  EXPECT_EQ(bitmap.Pixel(12, 15), TRuler::kFaceColor);
  EXPECT_EQ(bitmap.Pixel(12, 30), kInk);
  EXPECT_EQ(bitmap.Pixel(12, 31), TRuler::kFaceColor);
  EXPECT_EQ(bitmap.Pixel(600, 60), TRuler::kFaceColor);
}

TEST_F(RulerTest, RedDiscEvery5CmAndTheEmblemEvery10Cm) {
  std::unique_ptr<TRuler> ruler = NewRuler(10, 10, 1133, 64);
  const TBitmap bitmap = Drawn(*ruler, 1160, 90);
  const TRealPoint down{0, 1};
  const TRealPoint right{1, 0};
  for (int k : {50, 100, 150, 200, 250}) {
    SCOPED_TRACE(k);
    const TRealPoint B{10 + k * kMM, 30};
    EXPECT_EQ(At(bitmap, Offset(B, right, 2)), kRed);
    const TRealPoint C1 = Offset(B, right, -5 * kMM);
    const TRealPoint C2 = Offset(B, right, 5 * kMM);
    const TRealPoint C3 = Offset(B, down, 20);
    if (k % 100 != 0) {
      // No emblem: the disc alone, the body around it.
      EXPECT_EQ(At(bitmap, B), kRed);
      EXPECT_EQ(At(bitmap, Offset(B, down, 2)), kRed);
      EXPECT_EQ(At(bitmap, Offset(C1, down, 2)), TRuler::kFaceColor);
      EXPECT_EQ(At(bitmap, C3), TRuler::kFaceColor);
      continue;
    }
    // Discs on the guide line 5 mm to either side and at the end of the
    // doubled tick, the doubled tick itself, arcs on both sides.
    EXPECT_EQ(At(bitmap, Offset(C1, down, 2)), kRed);
    EXPECT_EQ(At(bitmap, Offset(C2, down, 2)), kRed);
    EXPECT_EQ(At(bitmap, C3), kRed);
    EXPECT_EQ(At(bitmap, Offset(B, down, 7)), kInk);
    const double s = std::sqrt(0.5);
    for (double r : {16.0, 22.0}) {
      EXPECT_EQ(At(bitmap, {B.rx - r * s, B.ry + r * s}), kInk) << "zero side, radius " << r;
      EXPECT_EQ(At(bitmap, {B.rx + r * s, B.ry + r * s}), kInk) << "far side, radius " << r;
    }
  }
}

TEST_F(RulerTest, EmblemLeavesOutWhatDoesNotFitTheRuler) {
  // Where an arc is drawn: the sample near the guide line of the quarter
  // between the doubled tick and the side disc, on the zero and far side.
  const auto arcPoint = [](TRealPoint B, int q, double t) {
    return BezierPoint(EllipseQuarterBezierAt(q, B, 16, 16, 0), t);
  };
  const struct {
    const char *name;
    double length, height;
    bool farSide, extension;
  } cases[] = {
      {"long and high", 1133, 64, true, true},
      // 102.9 mm: the point 5 mm past the 10 cm tick is off the ruler.
      {"ends 3 mm past 10 cm", 389, 64, false, true},
      // Lower than twice the long tick: no doubled tick, arcs or end disc.
      {"30 pixels high", 1133, 30, true, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TRuler> ruler = NewRuler(10, 10, c.length, c.height);
    const TBitmap bitmap = Drawn(*ruler, 1160, 90);
    const TRealPoint B{10 + 100 * kMM, 30};
    EXPECT_EQ(At(bitmap, {B.rx - 5 * kMM, 32}), kRed);
    EXPECT_EQ(At(bitmap, {B.rx + 5 * kMM, 32}) == kRed, c.farSide);
    // The doubled tick runs over the disc at B.
    EXPECT_EQ(At(bitmap, {B.rx, 32}), c.extension ? kInk : kRed);
    EXPECT_EQ(At(bitmap, arcPoint(B, 1, 0.8)) == kInk, c.extension);
    EXPECT_EQ(At(bitmap, arcPoint(B, 0, 0.2)) == kInk, c.extension && c.farSide);
  }
}

TEST_F(RulerTest, TicksRunFromCornerZeroIntoTheBodyHoweverTheRulerLies) {
  const struct {
    const char *name;
    double height;
    void (*shape)(TRuler &);
    int shortReach, mediumReach, longReach;
  } cases[] = {
      {"plain", 64, [](TRuler &) {}, 9, 14, 20},
      // Lower than a long tick: half, three eighths and a quarter of 16.
      {"16 pixels high", 16, [](TRuler &) {}, 3, 5, 8},
      {"mirrored", 64, [](TRuler &r) { r.ReverseObj(); }, 9, 14, 20},
      {"upside down", 64, [](TRuler &r) { r.TurnUpside(); }, 9, 14, 20},
      {"mirrored and low", 16, [](TRuler &r) { r.ReverseObj(); }, 3, 5, 8},
      {"turned a quarter", 64,
       [](TRuler &r) {
         r.SetRCenter(r.Polygon()[0]);
         r.SetObjAngle(std::numbers::pi / 2);
       },
       9, 14, 20},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TRuler> ruler = NewRuler(100, 100, 300, c.height);
    c.shape(*ruler);
    const TBitmap bitmap = Drawn(*ruler, 420, 420);
    for (int k : {1, 2, 4, 5, 10, 15, 23, 30, 45, 60, 77}) {
      const int reach = k % 10 == 0 ? c.longReach : k % 5 == 0 ? c.mediumReach : c.shortReach;
      EXPECT_EQ(Reach(bitmap, *ruler, k), reach) << "tick " << k;
    }
  }
}

TEST_F(RulerTest, ZoomedDrawingAndPrintingScaleTheMillimetre) {
  const struct {
    double systemZoom;
    double printZoom; // 0: the page drawing (DrawObj)
    double pageLength;
    double x0, length; // where the ruler is drawn, at the drawing's scale
    int ticks, fives, tens;
  } cases[] = {
      // Printed at 2: 340 pixels of 7.56 per millimetre.
      {1, 2, 170, 20, 340, 44, 8, 4},
      // The page drawn at the system zoom 2: 200 pixels of 7.56.
      {2, 0, 200, 10, 200, 26, 5, 2},
      // Printed at 0.5 under the system zoom 2: 100 pixels of 3.78.
      {2, 0.5, 200, 5, 100, 26, 5, 2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.systemZoom << " x " << c.printZoom);
    SysInfo().SetZoom(c.systemZoom);
    std::unique_ptr<TRuler> ruler = NewRuler(10, 10, c.pageLength, 64);
    TBitmap bitmap = Blank(460, 200);
    if (c.printZoom > 0)
      ruler->PrintObj(bitmap.Canvas(), c.printZoom, 0, 0);
    else
      ruler->DrawObj(bitmap.Canvas(), ruler->Polygon());
    const double z = c.systemZoom * (c.printZoom > 0 ? c.printZoom : 1);
    // The lines are two pixels wide here: the outline's columns are left
    // out.
    const int y0 = int(c.x0);
    const int x0 = int(c.x0) + 2;
    const int x1 = int(c.x0 + c.length) - 2;
    // A row every tick crosses, one between the short and medium ticks'
    // depths and one between the medium and long ones'.
    const std::vector<int> all = Runs(bitmap, y0 + Round(5 * z), x0, x1);
    EXPECT_EQ(all.size(), size_t(c.ticks));
    EXPECT_EQ(Runs(bitmap, y0 + Round(12.5 * z), x0, x1).size(), size_t(c.fives));
    EXPECT_EQ(Runs(bitmap, y0 + Round(17.5 * z), x0, x1).size(), size_t(c.tens));
    ASSERT_FALSE(all.empty());
    EXPECT_NEAR(all.front(), c.x0 + z * kMM, 1.5);
    EXPECT_NEAR(all.back(), c.x0 + c.ticks * z * kMM, 1.5);
  }
}

// ---- "固有値" ----

TEST_F(RulerTest, ValueIsTheLengthInWholeMillimetres) {
  std::unique_ptr<TRuler> ruler = Make<TRuler>();
  QVariantList result;
  ASSERT_TRUE(ruler->Value(QStringLiteral("固有値"), result));
  // 400 pixels are 105.8 mm.
  EXPECT_EQ(result, QVariantList{QVariant(qint64(106))});
}

TEST_F(RulerTest, DataSetsTheLengthKeepingZeroEndAngleAndHeight) {
  std::unique_ptr<TRuler> ruler = NewRuler(100, 100, 400, 64);
  ruler->SetRCenter({100, 100});
  ruler->SetObjAngle(0.5);
  ruler->Maker()->SetCenter();
  const std::vector<TRealPoint> before = ruler->Polygon();
  const double angle = ruler->GetObjAngle();

  ASSERT_TRUE(ruler->Data(QStringLiteral("固有値"), {QVariant(), 150}));
  const std::vector<TRealPoint> &P = ruler->Polygon();
  EXPECT_NEAR(RealDistance(P[4], P[5]), Round(150 * kMM), 1.0);
  EXPECT_NEAR(ruler->GetObjAngle(), angle, 1e-9);
  EXPECT_NEAR(RealDistance(P[6], P[7]), 64, 1e-9);
  EXPECT_NEAR(RealDistance(P[1], P[2]), 64, 1e-9);
  for (int i : {0, 3, 4}) {
    EXPECT_NEAR(P[i].rx, before[i].rx, 1e-9) << "point " << i;
    EXPECT_NEAR(P[i].ry, before[i].ry, 1e-9) << "point " << i;
  }
  QVariantList result;
  ruler->Value(QStringLiteral("固有値"), result);
  EXPECT_EQ(result, QVariantList{QVariant(qint64(150))});
  // The link and turning centre follow the middle of the ruler.
  EXPECT_EQ(ruler->BCenter(), MidRealPoint(P[4], P[5]));
  EXPECT_EQ(ruler->RCenter(), MidRealPoint(P[4], P[5]));
}

TEST_F(RulerTest, DataRefusesLengthsBelowAMillimetreTextsAndRulersBeyondAnyPage) {
  const struct {
    const char *name;
    double zoom;
    QVariantList args;
  } cases[] = {
      {"zero", 1, {QVariant(), 0}},
      {"negative", 1, {QVariant(), -5}},
      {"text", 1, {QVariant(), QStringLiteral("十センチ")}},
      {"no value", 1, {QVariant()}},
      {"half a millimetre at zoom 0.5", 0.5, {QVariant(), 1}},
      {"beyond any page", 1, {QVariant(), INT_MAX}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    SysInfo().SetZoom(c.zoom);
    std::unique_ptr<TRuler> ruler = NewRuler(30, 40, 400, 64);
    const std::vector<TRealPoint> before = ruler->Polygon();
    EXPECT_FALSE(ruler->Data(QStringLiteral("固有値"), c.args));
    EXPECT_EQ(ruler->Polygon(), before);
  }
}

TEST_F(RulerTest, ALengthPassedFromOneRulerToAnotherArrivesWholeAtEveryZoom) {
  // The page's points are at the zoom, and so are a ruler's millimetres.
  // Ruler A is 237.3 mm long at zoom 1 (224.0 mm for the second length),
  // scaled to the zoom as the page scales its objects.
  const double zooms[] = {0.5, 0.75, 0.9104, 1, 1.3333, 2, 3.2};
  for (TSysMode mode : {smAuthor, smExec})
    for (double zoom : zooms)
      for (double mm : {237.3, 224.0}) {
        SCOPED_TRACE(testing::Message() << (mode == smExec ? "presenting" : "author") << " at "
                                        << zoom << ", " << mm << " mm");
        SysInfo().SetSysMode(mode);
        SysInfo().SetZoom(zoom);
        std::unique_ptr<TRuler> a =
            NewRuler(20 * zoom, 30 * zoom, mm * kMM * zoom, 64 * zoom, mode);
        std::unique_ptr<TRuler> b = NewRuler(20 * zoom, 200 * zoom, 400 * zoom, 64 * zoom, mode);
        QVariantList read;
        ASSERT_TRUE(a->Value(QStringLiteral("固有値"), read));
        EXPECT_EQ(read, QVariantList{QVariant(qint64(Round(mm)))}) << "A reads its own scale";

        ASSERT_TRUE(b->Data(QStringLiteral("固有値"), {QVariant(), read.value(0)}));
        QVariantList arrived;
        ASSERT_TRUE(b->Value(QStringLiteral("固有値"), arrived));
        EXPECT_EQ(arrived, read);
        // B is as long on the page as A's whole millimetres, at this zoom:
        // unzoomed, the length the book keeps.
        const std::vector<TRealPoint> &P = b->Polygon();
        EXPECT_NEAR(RealDistance(P[4], P[5]), Round(Round(mm) * kMM * zoom), 1.0);
        SysInfo().SetSysMode(smAuthor);
      }
}

// ---- Grips ----

TEST_F(RulerTest, HitOnTheBodyOrUncoatedNearItsOutline) {
  // 400 x 64 at (100, 100).
  const struct {
    bool coated;
    int x, y;
    bool hit;
  } cases[] = {
      {true, 300, 132, true},   {true, 101, 101, true},   {true, 499, 163, true},
      {true, 500, 132, false},  {true, 300, 164, false},  {true, 97, 132, false},
      {false, 300, 132, false}, {false, 300, 103, true},  {false, 496, 132, true},
      {false, 300, 160, true},  {false, 300, 165, false}, {false, 98, 132, false},
  };
  for (const auto &c : cases) {
    std::unique_ptr<TRuler> ruler = NewRuler(100, 100, 400, 64);
    ruler->Param.Coating = c.coated;
    EXPECT_EQ(ruler->PtInObj({c.x, c.y}), c.hit)
        << (c.coated ? "coated" : "clear") << " at (" << c.x << ", " << c.y << ")";
  }
}

TEST_F(RulerTest, EndGripsTakeAPressAnywhereInTheBodyNearTheEndsMiddle) {
  // 400 x 64 at (100, 100): the ends' middles are (100, 132) and (500, 132);
  // the grips reach Round(0.41 x 64) = 26 pixels, on the ruler only.
  std::unique_ptr<TRuler> ruler = NewRuler(100, 100, 400, 64);
  const struct {
    int grab, x, y;
    bool hit;
  } cases[] = {
      {4, 110, 132, true},
      {4, 125, 132, true},
      {4, 126, 132, false}, // right border out
      {4, 110, 106, true},
      {4, 110, 105, false},
      {4, 110, 157, true},
      {4, 110, 158, false},
      {4, 101, 132, true},
      {4, 95, 132, false}, // off the ruler
      {5, 499, 132, true},
      {5, 474, 110, true},
      {5, 473, 132, false},
      {5, 500, 132, false},
      {5, 110, 132, false},
      {4, 490, 132, false},
      // The ruler's other grabs are the standard ones.
      {0, 100, 100, false},
      {6, 300, 100, false},
      {7, 300, 163, false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(ruler->PtInGrab(c.grab, c.x, c.y), c.hit)
        << "grab " << c.grab << " at (" << c.x << ", " << c.y << ")";
  EXPECT_EQ(ruler->GetGrabRect(4), (TRect{0, 0, 0, 0}));
}

TEST_F(RulerTest, ATurnByAGrabIsAboutTheTopCornerOfTheOtherEnd) {
  const struct {
    int grab, pivot, anchor;
  } cases[] = {{0, 1, 1}, {1, 0, 0}, {2, 0, 3}, {3, 1, 2},   {4, 1, 5},
               {5, 0, 4}, {6, 7, 7}, {7, 6, 6}, {8, -1, -1}, {-1, -1, -1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.grab);
    std::unique_ptr<TRuler> ruler = NewRuler(100, 100, 400, 64);
    EXPECT_EQ(ruler->PivotGrab(c.grab), c.pivot);
    EXPECT_EQ(ruler->AnchorGrab(c.grab), c.anchor);
    if (c.pivot < 0) continue;
    TGrabRect grabs(8);
    ruler->PolygonToGrab(grabs);
    const TRealPoint pivot = grabs[size_t(c.pivot)];
    EXPECT_EQ(ruler->RotateCenter(c.grab, {}), pivot);
    // Dragging the grab turns the ruler; the pivot stays.
    const double angle = ruler->RotateAngle(c.grab, {30, 60}, grabs);
    EXPECT_NE(angle, 0);
    EXPECT_EQ(ruler->RCenter(), pivot);
    ruler->Rotate(angle, grabs);
    EXPECT_NEAR(grabs[size_t(c.pivot)].rx, pivot.rx, 1e-9);
    EXPECT_NEAR(grabs[size_t(c.pivot)].ry, pivot.ry, 1e-9);
  }
}

TEST_F(RulerTest, ShapeCheckKeepsTheLengthAndHeight) {
  // 400 x 64 at (0, 0).
  const struct {
    int grab;
    TPoint offset;
    bool allowed;
  } cases[] = {
      // The ends: the length at least 25.
      {5, {-375, 0}, true},
      {5, {-376, 0}, false},
      {4, {375, 3}, true},
      {4, {376, 0}, false},
      // The corners: length at least 25, height at least 10.
      {0, {375, 0}, true},
      {0, {376, 0}, false},
      {0, {0, 54}, true},
      {0, {0, 55}, false},
      {1, {-376, 0}, false},
      {1, {0, 55}, false},
      {1, {-300, 40}, true},
      {2, {-376, 0}, false},
      {2, {0, -55}, false},
      {2, {0, -54}, true},
      {3, {376, 0}, false},
      {3, {0, -55}, false},
      {3, {20, -20}, true},
      // The sides: the height at least 25.
      {6, {0, 39}, true},
      {6, {0, 40}, false},
      {7, {0, -39}, true},
      {7, {0, -40}, false},
      {8, {0, 0}, false},
      {-1, {0, 0}, false},
  };
  for (const auto &c : cases) {
    std::unique_ptr<TRuler> ruler = NewRuler(0, 0, 400, 64);
    TGrabRect grabs(8);
    ruler->PolygonToGrab(grabs);
    TPoint offset = c.offset;
    EXPECT_EQ(ruler->CheckForm(c.grab, grabs, offset), c.allowed)
        << "grab " << c.grab << " by (" << c.offset.X << ", " << c.offset.Y << ")";
  }
  // A keyboard nudge of a corner becomes diagonal, and the caller sees it.
  std::unique_ptr<TRuler> ruler = NewRuler(0, 0, 400, 64);
  TGrabRect grabs(8);
  ruler->PolygonToGrab(grabs);
  TPoint nudge{0, -10};
  EXPECT_TRUE(ruler->CheckForm(2, grabs, nudge));
  EXPECT_EQ(nudge, (TPoint{-10, -10}));
}

TEST_F(RulerTest, CornersKeepTheProportionsEndsTheLengthSidesTheHeight) {
  const struct {
    int grab;
    TPoint offset;
    double length, height;
  } cases[] = {
      {5, {50, 7}, 450, 64},
      {4, {-30, -9}, 430, 64},
      {7, {3, 20}, 400, 84},
      {6, {0, 14}, 400, 50},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.grab);
    std::unique_ptr<TRuler> ruler = NewRuler(100, 100, 400, 64);
    ASSERT_TRUE(ruler->DragGrab(c.grab, c.offset));
    const std::vector<TRealPoint> &P = ruler->Polygon();
    EXPECT_NEAR(RealDistance(P[0], P[1]), c.length, 1e-9);
    EXPECT_NEAR(RealDistance(P[1], P[2]), c.height, 1e-9);
  }
  // A corner slides on its diagonal: the far corner stays, 400:64 stays.
  std::unique_ptr<TRuler> ruler = NewRuler(100, 100, 400, 64);
  ASSERT_TRUE(ruler->DragGrab(2, {100, 10}));
  const std::vector<TRealPoint> &P = ruler->Polygon();
  EXPECT_EQ(P[0], (TRealPoint{100, 100}));
  EXPECT_GT(RealDistance(P[0], P[1]), 400);
  EXPECT_NEAR(RealDistance(P[0], P[1]) / RealDistance(P[1], P[2]), 400.0 / 64, 1e-9);
  // A drag the shape check refuses changes nothing.
  const std::vector<TRealPoint> before = ruler->Polygon();
  EXPECT_FALSE(ruler->DragGrab(6, {0, 90}));
  EXPECT_EQ(ruler->Polygon(), before);
}

TEST_F(RulerTest, SnapPointIsCornerZero) {
  std::unique_ptr<TRuler> ruler = NewRuler(0, 0, 400, 64);
  ruler->PlaceAt({30, 40});
  EXPECT_EQ(ruler->Polygon()[0], (TRealPoint{30, 40}));
  ruler->SetRCenter(ruler->BCenter());
  ruler->SetObjAngle(1.0);
  const TRealPoint corner = ruler->Polygon()[0];
  EXPECT_EQ(ruler->AdsorbPoint(), corner);
  EXPECT_EQ(ruler->AdsorbPointAt({500, 500}), corner);
  EXPECT_EQ(ruler->AdsorbPointAt(ruler->Polygon()[2]), corner);
}

// ---- Old books ----

class RulerLegacyTest : public RulerTest {
protected:
  void MoreClasses(TObjClassList &aList) override {
    RegisterLegacyKinds(aList);
    aList.Add<TBookTestBook>();
  }
  void TearDown() override {
    SetCurrentBook(nullptr);
    book_.reset();
    RulerTest::TearDown();
  }
  // The ruler of an old book holding one on page 1 with the corners given.
  TRuler *ReadOld(std::vector<TRealPoint> aCorners) {
    const TOldObject old = OldRulerRecord({aCorners[0], aCorners[1], aCorners[2], aCorners[3]});
    TMetaPage *page = ReadOldPage({old});
    if (!page || page->Count() != 1) return nullptr;
    auto *ruler = dynamic_cast<TRuler *>(page->Items(0));
    if (ruler) EXPECT_EQ(ruler->Polygon(), old.Polygon);
    return ruler;
  }
  // Page 1 of an old book holding the objects given.
  TMetaPage *ReadOldPage(const std::vector<TOldObject> &aObjects) {
    std::vector<QByteArray> records;
    for (const TOldObject &obj : aObjects)
      records.push_back(OldObjectRecord(obj));
    TOldBook book;
    book.Pages = {OldPageBody({}), OldPageBody(records)};
    SetCurrentBook(nullptr);
    book_ = NewObject<TBookTestBook>();
    SetCurrentBook(book_.get());
    TMemoryStream stream;
    stream.SetBytes(OldBookBytes(book));
    TLegacyBookLoader loader(book_.get());
    if (!loader.LoadFromBookStream(stream, QString())) return nullptr;
    EXPECT_EQ(book_->ReadResult, TBookRead::brComplete);
    return book_->Pages(1);
  }

  std::unique_ptr<TBookTestBook> book_;
};

TEST_F(RulerLegacyTest, OldRulersAreMarkedUpsideDownAndMirroredByTheirBody) {
  // The body below the graduated edge (as drawn today) is marked mirrored
  // too; one drawn the other way round only upside down.
  TRuler *plain = ReadOld({{10, 10}, {410, 10}, {410, 74}, {10, 74}});
  ASSERT_NE(plain, nullptr);
  EXPECT_TRUE(plain->Param.Transform().Contains(tfLineSym));
  EXPECT_TRUE(plain->Param.Transform().Contains(tfUpend));

  TRuler *mirrored = ReadOld({{410, 10}, {10, 10}, {10, 74}, {410, 74}});
  ASSERT_NE(mirrored, nullptr);
  EXPECT_FALSE(mirrored->Param.Transform().Contains(tfLineSym));
  EXPECT_TRUE(mirrored->Param.Transform().Contains(tfUpend));
}

TEST_F(RulerLegacyTest, OldToolsKeepTheGripsTheyDrawAndHitTestThemselves) {
  // Whatever forms an old record lists, a tool that tests its own grips
  // keeps the ones it is made with: the ruler's ends stay its own.
  const struct {
    const char *name;
    const char16_t *kind;
    std::vector<uint8_t> forms;
  } cases[] = {
      {"ruler, no forms", TRuler::kKindName, std::vector<uint8_t>(8, 0)},
      {"ruler, plain handles", TRuler::kKindName, std::vector<uint8_t>(8, 1)},
      {"ruler, a short list", TRuler::kKindName, {1, 1, 1, 1}},
      {"ruler, no list", TRuler::kKindName, {}},
      {"protractor, plain handles", TProtractor::kKindName, {1, 1, 1, 1}},
      {"protractor, no forms", TProtractor::kKindName, {0, 0, 0, 0}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const QString kind = QString::fromUtf16(c.kind);
    std::unique_ptr<TCommonObj> fresh = ObjClassList().CreateObject(kind);
    ASSERT_NE(fresh, nullptr);
    TOldObject old;
    old.Kind = kind;
    old.Name = QStringLiteral("教具1");
    old.Grabs = fresh->Param.Grabs;
    old.Polygon = fresh->Polygon();
    for (TRealPoint &p : old.Polygon)
      p = {p.rx + 40, p.ry + 30};
    old.GrabForm = c.forms;
    old.Option = OldClickOption(QString());
    TMetaPage *page = ReadOldPage({old});
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->Count(), 1);
    TCommonObj *read = page->Items(0);
    ASSERT_EQ(read->Param.ObjName, kind);
    ASSERT_NE(read->GrabInfo(), nullptr);
    ASSERT_EQ(read->GrabInfo()->Count(), fresh->GrabInfo()->Count());
    for (int grab = 0; grab < fresh->GrabInfo()->Count(); ++grab) {
      EXPECT_EQ(read->GetGrabForm(grab), fresh->GetGrabForm(grab)) << "grab " << grab;
      EXPECT_EQ(read->GrabInfo()->GetVisible(grab), fresh->GrabInfo()->GetVisible(grab))
          << "grab " << grab;
    }
  }
}

// ---- Record and modes ----

TEST_F(RulerTest, RecordEndsWithTheDrawableOptionsAndReadsBackByteForByte) {
  std::unique_ptr<TRuler> ruler = NewRuler(0, 0, 400, 64);
  ruler->PlaceAt({123.25, 45.5});
  ruler->SetRCenter(ruler->BCenter());
  ruler->SetObjAngle(0.3);
  ASSERT_TRUE(ruler->Data(QStringLiteral("固有値"), {QVariant(), 123}));
  ruler->Param.FaceColor = 0x80FF80;
  ruler->EventParam.Adsorb = 31.5;
  ruler->EventParam.SetValue3(7);

  // Its own option block is the drawable object's, nothing more.
  TMetaStream own, drawable;
  ruler->SaveOption(own);
  ruler->TDrawObj::SaveOption(drawable);
  EXPECT_EQ(own.Bytes(), drawable.Bytes());
  EXPECT_EQ(own.Size(), TObjOption::kBlockSize);

  const QByteArray record = Record(*ruler);
  EXPECT_TRUE(record.endsWith(drawable.Bytes()));
  bool consumed = false;
  std::unique_ptr<TCommonObj> read =
      ReadRecord(QString::fromUtf16(TRuler::kKindName), record, &consumed);
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(consumed);
  auto *back = dynamic_cast<TRuler *>(read.get());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Polygon(), ruler->Polygon());
  EXPECT_EQ(back->EventParam, ruler->EventParam);
  EXPECT_EQ(back->GetGrabForm(5), TGrabType::gfOwn);
  EXPECT_EQ(Record(*back), record);
}

TEST_F(RulerTest, OneClassForBothModesWithTheExecutorInPresentation) {
  const TObjInfo info = ObjClassList().GetInfo(QString::fromUtf16(TRuler::kKindName));
  EXPECT_EQ(info.ObjClass, &ObjClassOf<TRuler>());
  EXPECT_EQ(info.ClassName, QStringLiteral("教具"));
  EXPECT_EQ(info.FormType, (TFormType{otAtLine, otSurface}));

  for (TSysMode mode : {smAuthor, smExec}) {
    SCOPED_TRACE(int(mode));
    SysInfo().SetSysMode(mode);
    std::unique_ptr<TCommonObj> made =
        ObjClassList().CreateObject(QString::fromUtf16(TRuler::kKindName));
    SysInfo().SetSysMode(smAuthor);
    auto *ruler = dynamic_cast<TRuler *>(made.get());
    ASSERT_NE(ruler, nullptr);
    EXPECT_NE(dynamic_cast<TRulerMake *>(ruler->Maker()), nullptr);
    EXPECT_EQ(dynamic_cast<TDrawExe *>(ruler->Ex()) != nullptr, mode == smExec);
    EXPECT_TRUE(ruler->Visible());
    EXPECT_EQ(ruler->Polygon(), RulerPoints(0, 0, 400, 64));
    for (int grab = 0; grab < 8; ++grab) {
      const bool own = grab == 4 || grab == 5;
      EXPECT_EQ(ruler->GetGrabForm(grab), own ? TGrabType::gfOwn : TGrabType::gfRect) << grab;
      if (own) EXPECT_TRUE(ruler->GrabInfo()->GetVisible(grab)) << grab;
    }
  }
  // Whatever kind name its parameters carry, it is a ruler.
  TObjParam param = TRuler::DefaultParam();
  param.ObjName = QStringLiteral("テスト矩形");
  EXPECT_EQ(NewObject<TRuler>(param)->Param.ObjName, QStringLiteral("定規"));
}

} // namespace
} // namespace lumora::test
