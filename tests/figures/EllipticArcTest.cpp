// The elliptic arc "楕円弧": catalogue and defaults, the sampled ellipse and
// the arc cut from it, the part drawn, mirroring, the shape rules of a grip
// drag, "固有値" in millimetres of the drawn part, the hit test, the rubber
// band, the stored record and damaged records.
#include <QVariantList>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/drawable/DummyDrawObj.h"
#include "core/geometry/Geometry.h"
#include "core/model/CustomCompo.h"
#include "core/model/ObjPool.h"
#include "core/support/RectOps.h"
#include "figures/EllipticArc.h"
#include "tests/figures/FigureFixture.h"
#include "tests/kinds/BookKinds.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

using Points = std::vector<TRealPoint>;

Points Shifted(std::span<const TRealPoint> aPoints, double dx, double dy) {
  Points moved;
  for (const TRealPoint &p : aPoints)
    moved.push_back({p.rx + dx, p.ry + dy});
  return moved;
}

// The default figure about (200, 200): P0 (140, 200), P1 (200, 152),
// P2 (260, 200), B (205, 248), A (195, 248).
Points Default() {
  return Shifted(TEllipticArc::DefaultShape(), 200, 200);
}

// The default turned by aAngle about its centre (0, 0).
Points Turned(double aAngle) {
  Points p(TEllipticArc::DefaultShape().begin(), TEllipticArc::DefaultShape().end());
  RotateRealPoints(p, {0, 0}, aAngle);
  return p;
}

// The default with other ends (B, A).
Points WithEnds(TRealPoint aB, TRealPoint aA) {
  Points p = Default();
  p[3] = aB;
  p[4] = aA;
  return p;
}

// The distance of aPoint from the drawn part.
double FromDrawn(const TEllipData &aData, TRealPoint aPoint) {
  const Points part = aData.DrawnPart();
  double best = HUGE_VAL;
  for (const TRealPoint &p : part)
    best = std::min(best, RealDistance(p, aPoint));
  return best;
}

void ExpectArcNear(TRealPoint aActual, TRealPoint aExpected, const std::string &aWhat,
                   double aTolerance = 1e-9) {
  EXPECT_NEAR(aActual.rx, aExpected.rx, aTolerance) << aWhat;
  EXPECT_NEAR(aActual.ry, aExpected.ry, aTolerance) << aWhat;
}

void ExpectPolygon(const Points &aActual, const Points &aExpected) {
  ASSERT_EQ(aActual.size(), aExpected.size());
  for (size_t i = 0; i < aActual.size(); ++i)
    ExpectArcNear(aActual[i], aExpected[i], "point " + std::to_string(i));
}

class EllipticArcTest : public FigureFixture {
protected:
  void MoreClasses(TObjClassList &aList) override { aList.Add<TBookTestPage>(); }

  static void Place(TEllipticArc &aArc, const Points &aPoints) {
    aArc.GrabToPolygon(aPoints);
    aArc.Maker()->SetCenter();
    aArc.ReMake();
  }
  std::unique_ptr<TEllipticArc> Placed(const Points &aPoints) {
    std::unique_ptr<TEllipticArc> arc = Make<TEllipticArc>();
    Place(*arc, aPoints);
    return arc;
  }
  static std::optional<int64_t> ValueOf(TCommonObj &aObj) {
    QVariantList result;
    if (!aObj.Value(kValue, result)) return std::nullopt;
    return result.value(0).toLongLong();
  }
  static bool SetValue(TCommonObj &aObj, const QVariant &aValue) {
    return aObj.Data(kValue, QVariantList{QVariant(), aValue});
  }
  static TBitmap Drawn(TEllipticArc &aArc, TSysMode aMode = smAuthor) {
    TBitmap bitmap = Blank(400, 400);
    SysInfo().SetSysMode(aMode);
    aArc.DrawObj(bitmap.Canvas(), aArc.Polygon());
    SysInfo().SetSysMode(smAuthor);
    return bitmap;
  }
};

// ---- Catalogue, defaults and grab tables ----

TEST_F(EllipticArcTest, CatalogueDefaultsAndGrabTables) {
  for (TSysMode mode : {smAuthor, smExec}) {
    SCOPED_TRACE(int(mode));
    SysInfo().SetSysMode(mode);
    std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(QStringLiteral("楕円弧"));
    SysInfo().SetSysMode(smAuthor);
    auto *arc = dynamic_cast<TEllipticArc *>(made.get());
    ASSERT_NE(arc, nullptr);
    const TObjInfo info = arc->ObjInfo();
    EXPECT_EQ(info.IndexNo, 511);
    EXPECT_EQ(info.ClassName, QStringLiteral("図形"));
    EXPECT_EQ(info.Name, QStringLiteral("楕円弧"));
    EXPECT_EQ(info.Caption, QStringLiteral("楕円弧"));
    EXPECT_EQ(info.Hint, QStringLiteral("楕円弧をかく"));
    EXPECT_EQ(info.FilePath, QStringLiteral("EllArc.EMF"));
    EXPECT_EQ(info.FormType, TFormType{otAtLine});
    EXPECT_EQ(info.ActType, (TActType{atShow, atDrag, atSize, atRotate, atAdsorb}));
    EXPECT_EQ(info.Origin64, 0);

    const TObjParam &p = arc->Param;
    EXPECT_EQ(p.ObjName, QStringLiteral("楕円弧"));
    EXPECT_EQ(p.Layer, 10);
    EXPECT_EQ(p.Priority, 50);
    EXPECT_EQ(p.ActType, TActType{atShow});
    EXPECT_EQ(p.Width, 1);
    EXPECT_EQ(p.Grabs, 5);
    EXPECT_EQ(p.LineColor, 0x000000u);
    EXPECT_EQ(p.FaceColor, 0xFFFFFFu);
    EXPECT_FALSE(p.Coating);
    EXPECT_EQ(p.Transparency, 0);
    EXPECT_EQ(arc->GrabInfo()->Count(), 5);
    EXPECT_NE(dynamic_cast<TEllipticMake *>(arc->Maker()), nullptr);
    EXPECT_EQ(dynamic_cast<TEllipticArcExe *>(arc->Ex()) != nullptr, mode == smExec);
    EXPECT_EQ(arc->Polygon(), (Points{{-60, 0}, {0, -48}, {60, 0}, {5, 48}, {-5, 48}}));

    const int opposite[] = {2, 3, 0, 0, 2, -1};
    for (int g = 0; g <= 5; ++g) {
      EXPECT_EQ(arc->OppositeGrab(g), opposite[g]) << g;
      EXPECT_EQ(arc->AnchorGrab(g), opposite[g]) << g;
    }
    EXPECT_EQ(arc->CreateAnchorGrab(), 3);
    EXPECT_EQ(arc->MinGrabs(), 4);
    EXPECT_EQ(arc->Param.Grabs, 4);
  }
}

// ---- Geometry ----

TEST_F(EllipticArcTest, DefaultSamplesTwelvePerQuarterAndDrawsTheLongWayOverTheTop) {
  std::unique_ptr<TEllipticArc> arc = Placed(Default());
  const TEllipData &g = arc->EllipData();
  EXPECT_EQ(g.Count(), 12);
  ASSERT_EQ(g.EllipArc().size(), 49u);
  EXPECT_EQ(g.EllipArc().front(), g.EllipArc().back());
  EXPECT_EQ(g.EllipArc()[36], (TRealPoint{200, 152})); // the top, exactly P1
  EXPECT_EQ(g.FNumA, 13);
  EXPECT_EQ(g.FNumB, 12);
  EXPECT_EQ(g.FDrawCount, 48);
  ASSERT_EQ(g.Arc().size(), 49u);
  EXPECT_EQ(g.Arc()[24], (TRealPoint{200, 152}));
  EXPECT_FALSE(g.DrawsFromB());
  // The ends lie on the ellipse where their rays from the centre meet it.
  EXPECT_EQ(g.Arc()[0], g.PosA());
  EXPECT_EQ(g.Arc()[48], g.PosB());
  ExpectArcNear(g.PosA(), {195.0, 247.8}, "A", 0.2);
  ExpectArcNear(g.PosB(), {205.0, 247.8}, "B", 0.2);
  EXPECT_NEAR((g.PosA().rx - 200) / (g.PosA().ry - 200), -5.0 / 48, 1e-9);

  // Drawn from A over the top to B: the ellipse but for the 10-pixel gap at
  // the bottom, where nothing (not even the faint rest) is drawn.
  const TBitmap bitmap = Drawn(*arc);
  for (const TPoint p : {TPoint{200, 152}, TPoint{140, 200}, TPoint{260, 200}})
    EXPECT_EQ(bitmap.Pixel(p.X, p.Y), clBlack) << p.X << "," << p.Y;
  EXPECT_EQ(bitmap.Pixel(200, 248), clWhite);
  EXPECT_EQ(bitmap.Pixel(200, 200), clWhite);
}

TEST_F(EllipticArcTest, TheRestOfTheEllipseIsFaintInAuthorModeOnly) {
  // The top half: from A at the left over the top to B at the right.
  std::unique_ptr<TEllipticArc> arc = Placed(WithEnds({257, 215}, {143, 215}));
  ASSERT_FALSE(arc->EllipData().DrawsFromB());
  struct Case {
    TSysMode mode;
    TColor bottom;
  } const cases[] = {{smAuthor, TCustomEllipArc::kRestColor}, {smExec, clWhite}};
  for (const Case &c : cases) {
    SCOPED_TRACE(int(c.mode));
    const TBitmap bitmap = Drawn(*arc, c.mode);
    EXPECT_EQ(bitmap.Pixel(200, 152), clBlack);
    EXPECT_EQ(bitmap.Pixel(140, 200), clBlack);
    EXPECT_EQ(bitmap.Pixel(200, 248), c.bottom);
    EXPECT_EQ(bitmap.Pixel(200, 249), clWhite); // one pixel wide
  }
  // Printed or zoomed: the drawn part alone.
  TBitmap bitmap = Blank(400, 400);
  arc->ZoomDraw(bitmap.Canvas(), 1, 0, 0);
  EXPECT_EQ(bitmap.Pixel(200, 152), clBlack);
  EXPECT_EQ(bitmap.Pixel(200, 248), clWhite);
}

TEST_F(EllipticArcTest, EndsWithinAPixelOnOneSegmentGiveTheSegment) {
  struct Case {
    const char *what;
    TRealPoint b, a;
    bool segment;
  } const cases[] = {
      {"0.4 apart between samples 11 and 12", {205, 248}, {205.4, 248}, true},
      {"2 apart on that segment", {205, 248}, {203, 248}, false},
      {"0.8 apart either side of sample 12", {200.4, 248}, {199.6, 248}, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<TEllipticArc> arc = Placed(WithEnds(c.b, c.a));
    const TEllipData &g = arc->EllipData();
    if (c.segment) {
      EXPECT_EQ(g.FNumA, g.FNumB);
      ASSERT_EQ(g.Arc().size(), 2u);
      EXPECT_EQ(g.DrawnPart(), (Points{g.PosA(), g.PosB()}));
      EXPECT_TRUE(g.RestPart().empty());
      EXPECT_EQ(Drawn(*arc).Pixel(200, 152), clWhite);
    } else {
      EXPECT_EQ(g.FDrawCount, 48);
      EXPECT_EQ(Drawn(*arc).Pixel(200, 152), clBlack);
    }
  }
  // Turned, the segment lies where its ends are.
  Points turned = Turned(kPi / 6);
  turned[3] = RotateRealPoint({5, 48}, {0, 0}, kPi / 6);
  turned[4] = RotateRealPoint({5.4, 48}, {0, 0}, kPi / 6);
  std::unique_ptr<TEllipticArc> arc = Placed(turned);
  const Points segment = arc->EllipData().DrawnPart();
  ASSERT_EQ(segment.size(), 2u);
  EXPECT_LT(RealDistance(segment[0], turned[4]), 0.5);
  EXPECT_LT(RealDistance(segment[1], turned[3]), 0.5);
}

// An arc from A at the upper left clockwise over the top and the right end
// to B at the lower right; mirrored and turned, it is drawn where its image
// lies. Probes: the ends of the axes.
TEST_F(EllipticArcTest, MirroringExchangesTheEndsAndBothTurnsKeepThem) {
  const TRealPoint top{200, 152}, bottom{200, 248}, left{140, 200}, right{260, 200};
  struct Case {
    const char *what;
    bool mirror, upside;
    size_t endA; // the polygon point end A lies on
    TRealPoint drawn[2], hidden[2];
  } const cases[] = {
      {"as drawn", false, false, 4, {top, right}, {left, bottom}},
      {"mirrored", true, false, 3, {top, left}, {right, bottom}},
      {"upside down", false, true, 3, {bottom, right}, {top, left}},
      {"both", true, true, 4, {bottom, left}, {top, right}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<TEllipticArc> arc = Placed(WithEnds({240, 236}, {160, 164}));
    if (c.mirror) arc->ReverseObj();
    if (c.upside) arc->TurnUpside();
    arc->ReMake();
    EXPECT_EQ(arc->Param.Transform().Contains(tfLineSym), c.mirror);
    EXPECT_EQ(arc->Param.Transform().Contains(tfUpend), c.upside);
    const TEllipData &g = arc->EllipData();
    EXPECT_LT(RealDistance(g.PosA(), arc->Polygon()[c.endA]), 1);
    EXPECT_LT(RealDistance(g.PosB(), arc->Polygon()[7 - c.endA]), 1);
    for (const TRealPoint &p : c.drawn)
      EXPECT_LT(FromDrawn(g, p), 1e-9) << p.rx << "," << p.ry;
    for (const TRealPoint &p : c.hidden)
      EXPECT_GT(FromDrawn(g, p), 30) << p.rx << "," << p.ry;
  }
}

// ---- Shape rules ----

TEST_F(EllipticArcTest, AnEndDraggedAnywhereLandsOnTheEllipseOnItsRay) {
  struct Case {
    const char *what;
    double turn;
    int grab;
    TRealPoint to; // in the unturned figure about (0, 0)
  } const cases[] = {
      {"A inwards", 0, 4, {-5, 20}},
      {"A near the centre along the long axis", 0, 4, {-2, 0}},
      {"B far out", 0, 3, {100, 80}},
      {"B inwards, turned", kPi / 6, 3, {20, 10}},
      {"A near the centre, turned", 2.5, 4, {-3, -1}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const Points start = Turned(c.turn);
    std::unique_ptr<TEllipticArc> arc = Placed(start);
    const TRealPoint to = RotateRealPoint(c.to, {0, 0}, c.turn);
    const TRealPoint from = start[size_t(c.grab)];
    // The grips move by whole pixels.
    const TRealPoint offset{double(RoundReal(to.rx - from.rx)), double(RoundReal(to.ry - from.ry))};
    const std::optional<TGrabRect> moved = Drag(*arc, start, c.grab, offset);
    ASSERT_TRUE(moved.has_value());
    ASSERT_EQ(moved->size(), 5u);
    for (size_t i = 0; i < 5; ++i)
      if (int(i) != c.grab) EXPECT_EQ((*moved)[i], start[i]) << i;
    // On the ellipse (within the sampling's chord error), on the ray from
    // the centre through the mouse.
    const TRealPoint end = RotateRealPoint((*moved)[size_t(c.grab)], {0, 0}, -c.turn);
    const TRealPoint mouse = RotateRealPoint(AddRealPoint(from, offset), {0, 0}, -c.turn);
    EXPECT_NEAR(std::pow(end.rx / 60, 2) + std::pow(end.ry / 48, 2), 1, 0.02);
    EXPECT_NEAR(end.rx * mouse.ry - end.ry * mouse.rx, 0,
                1e-9 * RealDistance(end, {}) * RealDistance(mouse, {}));
    EXPECT_GT(end.rx * mouse.rx + end.ry * mouse.ry, 0);
  }
}

TEST_F(EllipticArcTest, AxesMayNotComeWithinNineAndEndsNotWithinABearingOf0_07) {
  // Default(): P0 (140, 200), P1 (200, 152), P2 (260, 200), B (205, 248),
  // A (195, 248); bearings of the ends from the centre 0.104 either side of
  // straight down.
  const Points defaults = Default();
  const Points nearEnds = WithEnds({205, 248}, {203, 248}); // 0.041 apart
  const Points seam = WithEnds({205, 248}, {199, 248});     // A just left of down
  struct Case {
    const char *what;
    const Points &figure;
    int grab;
    TPoint offset;
    bool accepted;
  } const cases[] = {
      {"P0 8 from P2", defaults, 0, {112, 0}, false},
      {"P0 9 from P2", defaults, 0, {111, 0}, true},
      {"P0 moved off its axis", defaults, 0, {-20, 30}, true},
      {"P2 8 from P0", defaults, 2, {-112, 0}, false},
      {"P2 9 from P0", defaults, 2, {-111, 0}, true},
      {"P1 8 from the axis", defaults, 1, {0, 40}, false},
      {"P1 9 from the axis", defaults, 1, {0, 39}, true},
      {"P1 9 past the axis", defaults, 1, {0, 57}, true},
      {"B 0.062 from A", defaults, 3, {-7, 0}, false},
      {"B 0.083 from A", defaults, 3, {-6, 0}, true},
      {"A 0.062 from B", defaults, 4, {7, 0}, false},
      {"A 0.083 from B", defaults, 4, {6, 0}, true},
      {"A onto B", defaults, 4, {10, 0}, false},
      {"B across straight down, 0.04 from A", seam, 3, {-4, 0}, false},
      {"an axis end inwards with the ends too near", nearEnds, 0, {10, 0}, false},
      {"the same outwards", nearEnds, 0, {-10, 0}, true},
      {"no such grab", defaults, 5, {10, 10}, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<TEllipticArc> arc = Placed(c.figure);
    EXPECT_EQ(Drag(*arc, c.figure, c.grab, PointToRealPoint(c.offset)).has_value(), c.accepted);
  }
  EXPECT_FALSE(EllipArcCheckForm(0, std::span(defaults).first(4), {-10, 0}));
}

TEST_F(EllipticArcTest, AxisDragsScaleTheEndsAlongAndAcrossTheAxis) {
  const Points t = Turned(kPi / 2); // P0 (0, -60), P2 (0, 60), P1 (48, 0)
  struct Case {
    const char *what;
    Points start;
    int grab;
    TRealPoint offset;
    Points after;
  } const cases[] = {
      {"P0 out, along its axis only",
       Turned(0),
       0,
       {-30, 17},
       {{-90, 0}, {-15, -48}, {60, 0}, {-8.75, 48}, {-21.25, 48}}},
      {"P2 out", Turned(0), 2, {30, -5}, {{-60, 0}, {15, -48}, {90, 0}, {21.25, 48}, {8.75, 48}}},
      {"P1 out, along its own line",
       Turned(0),
       1,
       {3, -12},
       {{-60, 0}, {0, -60}, {60, 0}, {5, 60}, {-5, 60}}},
      {"P2 of the turned figure",
       t,
       2,
       {7, 30},
       {t[0], {48, 15}, {0, 90}, {-48, 21.25}, {-48, 8.75}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<TEllipticArc> arc = Placed(c.start);
    const std::optional<TGrabRect> moved = Drag(*arc, c.start, c.grab, c.offset);
    ASSERT_TRUE(moved.has_value());
    ASSERT_EQ(moved->size(), 5u);
    for (size_t i = 0; i < 5; ++i)
      ExpectArcNear((*moved)[i], c.after[i], "point " + std::to_string(i));
  }
}

TEST_F(EllipticArcTest, P1AHairFromTheCentreLeavesTheFigureAsItWas) {
  // A damaged figure (a dimension line's too) whose P1 lies a hair's
  // breadth from the centre: dragging it would scale the ends by more than
  // any number, and give points that are none.
  const double hair = std::numeric_limits<double>::denorm_min();
  const Points figure{{-60, 0}, {0, -hair}, {60, 0}, {5, 48}, {-5, 48}};
  const TGrabRect moved = EllipArcFormatGrab(1, {0, -20}, figure);
  ASSERT_EQ(moved.size(), 5u);
  for (size_t i = 0; i < 5; ++i)
    EXPECT_EQ(moved[i], figure[i]) << i;
}

// ---- The part drawn and "固有値" ----

TEST_F(EllipticArcTest, ValueMeasuresThePartDrawnWhichP1Picks) {
  const double ppmm = GetPixelsPerMM();
  std::unique_ptr<TEllipticArc> arc = Placed(Default());
  const double longWay = arc->EllipData().ArcSize();
  // The ellipse (about 340 pixels round) but for the gap.
  EXPECT_NEAR(longWay, 330, 3);
  EXPECT_EQ(ValueOf(*arc), Round(longWay / ppmm));

  // P1 dragged past the centre into the gap: the short part is drawn, and
  // it is what is measured.
  const std::optional<TGrabRect> bottom = Drag(*arc, Default(), 1, {0, 78});
  ASSERT_TRUE(bottom.has_value());
  Place(*arc, *bottom);
  const TEllipData &g = arc->EllipData();
  EXPECT_TRUE(g.DrawsFromB());
  EXPECT_EQ(g.DrawnPart().back(), g.PosA());
  EXPECT_NEAR(g.ArcSize(), 10, 0.5);
  EXPECT_EQ(ValueOf(*arc), Round(g.ArcSize() / ppmm));
  const TBitmap bitmap = Drawn(*arc);
  EXPECT_EQ(bitmap.Pixel(200, 230), clBlack);
  EXPECT_EQ(bitmap.Pixel(200, 170), TCustomEllipArc::kRestColor);

  // "固有値" set scales the drawn part to that many millimetres.
  for (const Points &figure : {Points(*bottom), Default()}) {
    Place(*arc, figure);
    for (int mm : {20, 50, 7}) {
      SCOPED_TRACE(mm);
      ASSERT_TRUE(SetValue(*arc, mm));
      EXPECT_NEAR(double(ValueOf(*arc).value_or(-1)), mm, 1);
    }
  }
}

TEST_F(EllipticArcTest, ValuesOfZeroOrLessAndDegenerateFiguresAreRefused) {
  std::unique_ptr<TEllipticArc> arc = Placed(Default());
  for (const QVariant &v : {QVariant(0), QVariant(-3), QVariant(0.0)}) {
    EXPECT_FALSE(SetValue(*arc, v)) << v.toString().toStdString();
    EXPECT_EQ(arc->Polygon(), Default());
  }
  EXPECT_FALSE(arc->Data(kValue, QVariantList{}));

  // All points in one place: no ellipse, nothing drawn, no length.
  const Points collapsed(5, TRealPoint{50, 50});
  Place(*arc, collapsed);
  EXPECT_FALSE(arc->EllipData().HasEllipse());
  EXPECT_FALSE(ValueOf(*arc).has_value());
  EXPECT_FALSE(SetValue(*arc, 30));
  EXPECT_EQ(arc->Polygon(), collapsed);
  EXPECT_FALSE(arc->PtInObj({50, 50}));
  const TBitmap bitmap = Drawn(*arc);
  for (int y = 40; y <= 60; ++y)
    for (int x = 40; x <= 60; ++x)
      ASSERT_EQ(bitmap.Pixel(x, y), clWhite) << x << "," << y;
}

// After a turn P1 is seldom exactly a sample: the part nearer to it is drawn.
TEST_F(EllipticArcTest, TurnedArcsDrawThePartThroughP1) {
  std::unique_ptr<TEllipticArc> arc = Placed(Turned(0));
  const double length = arc->EllipData().ArcSize();
  for (double turn : {0.1, kPi / 6, kPi / 2, 2.5, kPi, -1.2}) {
    SCOPED_TRACE(turn);
    Place(*arc, Turned(turn));
    const TEllipData &g = arc->EllipData();
    EXPECT_FALSE(g.DrawsFromB());
    EXPECT_NEAR(g.ArcSize(), length, 1);
    EXPECT_LT(FromDrawn(g, arc->Polygon()[1]), 0.5);
    // P1 moved across into the gap picks the short part.
    Points across = Turned(turn);
    across[1] = RotateRealPoint({0, 48}, {0, 0}, turn);
    Place(*arc, across);
    EXPECT_TRUE(arc->EllipData().DrawsFromB());
    EXPECT_NEAR(arc->EllipData().ArcSize(), 10, 0.5);
  }
}

// ---- Hit test, bounds, rubber band ----

TEST_F(EllipticArcTest, OnlyTheDrawnPartIsHit) {
  std::unique_ptr<TEllipticArc> arc = Placed(WithEnds({257, 215}, {143, 215}));
  struct Case {
    TPoint at;
    bool hit;
  } const cases[] = {
      {{200, 152}, true},  {{200, 160}, true},
      {{262, 198}, true},  {{200, 163}, false}, // 11 below the top
      {{200, 248}, false},                      // on the rest
      {{200, 200}, false}, {{400, 400}, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.X << "," << c.at.Y);
    EXPECT_EQ(arc->PtInObj(c.at), c.hit);
    EXPECT_EQ(arc->Search(PointToRealPoint(c.at), k_allObj) == arc.get(), c.hit);
  }
}

TEST_F(EllipticArcTest, MakerBoundsTheWholeEllipseAndCentresOnIt) {
  std::unique_ptr<TEllipticArc> arc = Placed(Default());
  const TRect ellipse = arc->EllipData().ArcBounds();
  EXPECT_EQ(ellipse, (TRect{140, 152, 260, 248}));
  for (int width : {1, 4}) {
    arc->Param.Width = uint8_t(width);
    arc->Maker()->SetCenter();
    EXPECT_EQ(arc->BoundsRect(), InflateRect(ellipse, width / 2 + 1, 1)) << width;
  }
  ExpectArcNear(arc->BCenter(), {200, 200}, "BCenter", 1);
  ExpectArcNear(arc->RCenter(), arc->BCenter(), "RCenter");
}

TEST_F(EllipticArcTest, RubberBandIsTheDrawnPartAndIsDrawnAgainToHide) {
  std::unique_ptr<TEllipticArc> arc = Make<TEllipticArc>();
  TBitmap bitmap = Blank(400, 400);
  bitmap.Canvas().Pen().SetColor(clBlack);
  bitmap.Canvas().Pen().SetMode(pmNotXor);
  arc->DrawDragImage(bitmap.Canvas(), Default());
  EXPECT_EQ(bitmap.Pixel(200, 152), clBlack);
  EXPECT_EQ(bitmap.Pixel(140, 200), clBlack);
  EXPECT_EQ(bitmap.Pixel(200, 248), clWhite);
  arc->HideDragImage(bitmap.Canvas(), Default());
  EXPECT_EQ(bitmap.Pixel(200, 152), clWhite);
  EXPECT_EQ(bitmap.Pixel(140, 200), clWhite);
  // The figure's own arc is not the dragged one.
  EXPECT_EQ(arc->EllipData().Center(), (TRealPoint{0, 0}));
}

// ---- The five-point model ----

TEST_F(EllipticArcTest, FewerGrabPointsAreCompletedFromTheTemplate) {
  std::unique_ptr<TEllipticArc> arc = Make<TEllipticArc>();
  ASSERT_EQ(arc->MinGrabs(), 4);
  // Axes twice the template's about (100, 100), B given: A is placed on
  // them as on the template's.
  arc->GrabToPolygon(Points{{-20, 100}, {100, 4}, {220, 100}, {110, 196}});
  ExpectPolygon(arc->Polygon(), {{-20, 100}, {100, 4}, {220, 100}, {110, 196}, {90, 196}});
  EXPECT_EQ(arc->Param.Grabs, 5);
  EXPECT_EQ(arc->GrabInfo()->Count(), 5);
  // Three: both ends from the template.
  arc->GrabToPolygon(Points{{-60, 0}, {0, -48}, {60, 0}});
  ExpectPolygon(arc->Polygon(), Turned(0));
  // More than five: the first five.
  Points six = Default();
  six.push_back({1, 1});
  arc->GrabToPolygon(six);
  EXPECT_EQ(arc->Polygon(), Default());
}

// ---- Stored record ----

TEST_F(EllipticArcTest, RecordIsTheCommonOneAndRoundTripsByteExact) {
  std::unique_ptr<TEllipticArc> arc =
      Placed({{121.25, 187.5}, {183.5, 120.75}, {250.5, 212.25}, {190.125, 260}, {130, 240.5}});
  arc->ReverseObj();
  arc->ReMake();
  arc->Param.LineColor = 0x3366CC;
  const QByteArray record = Record(*arc);
  const TFigureRecord parsed = ParseRecord(record);
  EXPECT_EQ(parsed.Polygon, arc->Polygon());
  EXPECT_EQ(parsed.Grabs, 5);
  EXPECT_EQ(parsed.Rest, 32); // the drawable option block, nothing more
  bool consumed = false;
  std::unique_ptr<TCommonObj> read = ReadRecord(QStringLiteral("楕円弧"), record, &consumed);
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(consumed);
  EXPECT_EQ(read->Param, arc->Param);
  EXPECT_EQ(Record(*read), record);
  // The arc is rebuilt on reading and by a copy.
  auto *loaded = dynamic_cast<TEllipticArc *>(read.get());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->EllipData().DrawnPart(), arc->EllipData().DrawnPart());
  std::unique_ptr<TCommonObj> copy = arc->CopySelf(0);
  auto *copied = dynamic_cast<TEllipticArc *>(copy.get());
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->EllipData().DrawnPart(), arc->EllipData().DrawnPart());
}

// Records that rebuild badly: fewer than four points or all in one place
// become the placeholder that keeps its bytes; four points are completed,
// six cut to five, four grabs made five; the rest of the page loads.
TEST_F(EllipticArcTest, DamagedArcsOnAPageAreKeptOrClampedAndTheRestLoads) {
  std::unique_ptr<TBookTestPage> page = NewObject<TBookTestPage>();
  const Points six = [] {
    Points p = Default();
    p.push_back({9, 9});
    return p;
  }();
  const std::vector<Points> polygons{
      {{0, 0}, {0, -40}, {40, 0}},
      Points(5, TRealPoint{30, 30}),
      {{-60, 0}, {0, -48}, {60, 0}, {5, 48}},
      six,
      Default(),
  };
  for (const Points &p : polygons) {
    std::unique_ptr<TEllipticArc> arc = Make<TEllipticArc>();
    arc->SetPolygon(p);
    page->AddObj(std::unique_ptr<TCommonObj>(std::move(arc)));
  }
  // Five points but four grabs, as a right click that ended the drawing
  // out left them.
  std::unique_ptr<TEllipticArc> lowered = Make<TEllipticArc>();
  lowered->SetPolygon(Default());
  lowered->MinGrabs();
  lowered->GrabInfo()->SetCount(4);
  page->AddObj(std::unique_ptr<TCommonObj>(std::move(lowered)));
  std::vector<QByteArray> records;
  for (int i = 0; i < page->Count(); ++i)
    records.push_back(Record(*page->Pool()->Items(i)));
  const std::unique_ptr<TBookTestPage> read = SavedAndRead(*page);
  ASSERT_EQ(read->Count(), 6);
  for (int i : {0, 1}) {
    SCOPED_TRACE(i);
    auto *kept = dynamic_cast<TDummyDrawObj *>(read->Pool()->Items(i));
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(kept->Unreadable());
    EXPECT_EQ(Record(*kept), records[size_t(i)]);
  }
  TCommonObj *four = read->Pool()->Items(2);
  ExpectPolygon(four->Polygon(), Turned(0));
  EXPECT_EQ(four->Param.Grabs, 5);
  EXPECT_EQ(four->GrabInfo()->Count(), 5);
  EXPECT_EQ(read->Pool()->Items(3)->Polygon(), Default());
  EXPECT_EQ(read->Pool()->Items(3)->GrabInfo()->Count(), 5);
  EXPECT_EQ(Record(*read->Pool()->Items(4)), records[4]);
  TCommonObj *five = read->Pool()->Items(5);
  EXPECT_EQ(five->Polygon(), Default());
  EXPECT_EQ(five->Param.Grabs, 5);
  EXPECT_EQ(five->GrabInfo()->Count(), 5);
}

} // namespace
} // namespace lumora::test
