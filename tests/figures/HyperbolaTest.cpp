// The hyperbola "双曲線": catalogue and defaults, the sampled curve, the
// stored record and damaged records, the shape rules of a grip drag (five
// points kept), "固有値" in millimetres of the curve, turning and mirroring,
// drawing, the rubber band and hit tests.
#include <QVariantList>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "core/drawable/DummyDrawObj.h"
#include "core/geometry/Geometry.h"
#include "core/model/CustomCompo.h"
#include "core/model/GrabInfo.h"
#include "core/model/ObjPool.h"
#include "figures/Hyperbola.h"
#include "tests/figures/FigureFixture.h"
#include "tests/kinds/BookKinds.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

// The default figure moved so that its centre lies at (200, 300): vertex
// (227, 273), k = 729.
TGrabRect Placed() {
  TGrabRect g = THyperbola::DefaultPolygon();
  for (TRealPoint &p : g)
    p = {p.rx + 200, p.ry + 150};
  return g;
}

// Whether a pixel within one of (x, y) is black.
bool BlackNear(TBitmap &aBitmap, int x, int y) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (aBitmap.Pixel(x + dx, y + dy) == clBlack) return true;
  return false;
}

// aPoints turned by aAngle (clockwise on the screen) about aCentre.
TGrabRect Turned(TGrabRect aPoints, TRealPoint aCentre, double aAngle) {
  RotateRealPoints(aPoints, aCentre, aAngle);
  return aPoints;
}

class HyperbolaTest : public FigureFixture {
protected:
  void MoreClasses(TObjClassList &aList) override { aList.Add<TBookTestPage>(); }

  static std::unique_ptr<THyperbola> At(const TGrabRect &aPoints) {
    std::unique_ptr<THyperbola> obj = Make<THyperbola>();
    obj->Maker()->ReMake(aPoints);
    return obj;
  }
  static std::optional<QVariant> ValueOf(TCommonObj &aObj) {
    QVariantList result;
    if (!aObj.Value(kValue, result)) return std::nullopt;
    return result.value(0);
  }
  static bool SetValue(TCommonObj &aObj, const QVariant &aValue) {
    return aObj.Data(kValue, QVariantList{QVariant(), aValue});
  }
  // Where local point (x, y) of a figure centred at aCentre and not turned
  // lies on the page.
  static TRealPoint Page(TRealPoint aCentre, double x, double y) {
    return {aCentre.rx + x, aCentre.ry - y};
  }
};

// ---- Catalogue, defaults, grab tables ----

TEST_F(HyperbolaTest, CatalogueDefaultsAndGrabTables) {
  for (TSysMode mode : {smAuthor, smExec}) {
    SCOPED_TRACE(int(mode));
    SysInfo().SetSysMode(mode);
    std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(QStringLiteral("双曲線"));
    SysInfo().SetSysMode(smAuthor);
    auto *obj = dynamic_cast<THyperbola *>(made.get());
    ASSERT_NE(obj, nullptr);
    const TObjInfo info = obj->ObjInfo();
    EXPECT_EQ(info.IndexNo, 511);
    EXPECT_EQ(info.ClassName, QStringLiteral("図形"));
    EXPECT_EQ(info.Name, QStringLiteral("双曲線"));
    EXPECT_EQ(info.Caption, QStringLiteral("双曲線"));
    EXPECT_EQ(info.Hint, QStringLiteral("双曲線をかく"));
    EXPECT_EQ(info.FilePath, QStringLiteral("Hyperbola.emf"));
    EXPECT_EQ(info.FormType, TFormType{otAtLine});
    EXPECT_EQ(info.ActType, (TActType{atShow, atDrag, atSize, atRotate, atAdsorb}));
    EXPECT_EQ(info.Origin64, 0);

    const TObjParam &p = obj->Param;
    EXPECT_EQ(p.ObjName, QStringLiteral("双曲線"));
    EXPECT_EQ(p.Layer, 10);
    EXPECT_EQ(p.Priority, 50);
    EXPECT_EQ(p.ActType, TActType{atShow});
    EXPECT_EQ(p.Width, 1);
    EXPECT_EQ(p.Grabs, 5);
    EXPECT_EQ(p.LineColor, 0x000000u);
    EXPECT_EQ(p.FaceColor, 0xFFFFFFu);
    EXPECT_FALSE(p.Coating);
    EXPECT_TRUE(obj->Visible());
    EXPECT_NE(dynamic_cast<TBolaMake *>(obj->Maker()), nullptr);
    EXPECT_EQ(dynamic_cast<THyperbolaExe *>(obj->Ex()) != nullptr, mode == smExec);

    // The centre is a small cross that snaps; the axis point no grip.
    EXPECT_EQ(obj->GrabInfo()->Count(), 5);
    EXPECT_EQ(obj->GrabInfo()->GetGrabForm(0), TGrabType::gfCross);
    EXPECT_EQ(obj->GrabInfo()->GetGrabMode(0), (TGrabMode{gmSmall, gmAdsorb}));
    EXPECT_EQ(obj->GrabInfo()->GetGrabForm(4), TGrabType::gfOwn);

    const int anchor[] = {1, 0, 3, 2, -1};
    for (int g = 0; g <= 4; ++g) {
      EXPECT_EQ(obj->OppositeGrab(g), 0) << g;
      EXPECT_EQ(obj->AnchorGrab(g), anchor[g]) << g;
    }
    EXPECT_EQ(obj->CreateAnchorGrab(), 3);
    EXPECT_EQ(obj->ActiveGrab(0), 0);
    EXPECT_EQ(obj->MinGrabs(), 4);
    EXPECT_EQ(obj->Param.Grabs, 4);
  }
}

// ---- The curve ----

TEST_F(HyperbolaTest, DefaultCurveRunsFromEndAThroughTheVertexToEndB) {
  std::unique_ptr<THyperbola> obj = Make<THyperbola>();
  const std::vector<TRealPoint> expected{{0, 150}, {27, 123}, {4.86, 0}, {250, 147.084}, {100, 50}};
  ASSERT_EQ(obj->Polygon().size(), 5u);
  for (size_t i = 0; i < 5; ++i)
    ExpectNear(obj->Polygon()[i], expected[i], "point " + std::to_string(i), 1e-9);

  const TBolaData &curve = obj->BolaCalc();
  EXPECT_EQ(curve.Angle(), 0);
  EXPECT_EQ(curve.Count(), 346);
  ExpectNear(curve.Top(), {4.86, 0}, "start", 1e-9);
  ExpectNear(curve.Last(), {250, 147.084}, "end", 1e-9);
  // Every sample lies on x * y = 729 about the centre (0, 150), x grows
  // along the curve, and the vertex is among them.
  bool vertex = false;
  for (size_t i = 0; i < curve.Bola().size(); ++i) {
    const TRealPoint p = curve.Bola()[i];
    EXPECT_NEAR(p.rx * (150 - p.ry), 729, 1e-6) << i;
    if (i > 0) EXPECT_GT(p.rx, curve.Bola()[i - 1].rx) << i;
    vertex = vertex || p == TRealPoint{27, 123};
  }
  EXPECT_TRUE(vertex);
  EXPECT_LT(curve.Bola().size(), 347u);
}

// A figure as large as a book's coordinates allow samples no more than the
// cap, and still runs from end to end.
TEST_F(HyperbolaTest, AHugeFigureKeepsItsSampleCountBounded) {
  TGrabRect huge = THyperbola::DefaultPolygon();
  for (TRealPoint &p : huge)
    p = {p.rx * 30000, p.ry * 30000};
  TObjParam param = THyperbola::DefaultParam();
  const TBolaData curve(huge, param);
  EXPECT_EQ(curve.Count(), TBolaData::kMaxCount);
  EXPECT_LE(curve.Bola().size(), size_t(TBolaData::kMaxCount) + 1);
  EXPECT_TRUE(curve.Sound());
  ExpectNear(curve.Top(), huge[2], "start", 1e-3);
  ExpectNear(curve.Last(), huge[3], "end", 1e-3);
}

TEST_F(HyperbolaTest, ProjectionOntoTheCurveKeepsTheLargerCoordinate) {
  struct Case {
    TRealPoint point, vertex, projected;
  } const cases[] = {
      {{10, 100}, {3, 4}, {0.12, 100}}, {{100, 10}, {3, 4}, {100, 0.12}},
      {{-50, 5}, {2, 2}, {-50, -0.08}}, {{0, 0}, {3, 4}, {0, 0}}, // a division by 0 gives 0
      {{7, 7}, {0, 5}, {0, 7}},
  };
  for (const Case &c : cases)
    ExpectNear(TBolaData::ProjectOnCurve(c.point, c.vertex), c.projected,
               std::to_string(c.point.rx) + "," + std::to_string(c.point.ry), 1e-12);
}

TEST_F(HyperbolaTest, TurnedOrMirroredTheSameBranchIsDrawnTurnedOrMirrored) {
  const TGrabRect base = Placed();
  std::unique_ptr<THyperbola> plain = At(base);
  const std::vector<TRealPoint> curve = plain->BolaCalc().Bola();

  // A quarter turn clockwise about the centre.
  std::unique_ptr<THyperbola> turned = At(Turned(base, base[0], kPi / 2));
  EXPECT_NEAR(double(turned->BolaCalc().Angle()), kPi / 2, 1e-12);
  ASSERT_EQ(turned->BolaCalc().Bola().size(), curve.size());
  for (size_t i = 0; i < curve.size(); ++i)
    ExpectNear(turned->BolaCalc().Bola()[i], RotateRealPoint(curve[i], base[0], kPi / 2),
               "sample " + std::to_string(i), 1e-6);
  // On the screen the vertex went from (227, 273) to (227, 327).
  TBitmap bitmap = Blank(600, 600);
  turned->DrawObj(bitmap.Canvas(), turned->Polygon());
  EXPECT_EQ(bitmap.Pixel(227, 327), clBlack);
  EXPECT_EQ(bitmap.Pixel(227, 273), clWhite); // the vertex before the turn

  // Mirrored left-right and then upside down: in place over the curve's
  // bounds, the mirror image of the branch.
  std::unique_ptr<THyperbola> mirrored = At(base);
  const TRect bounds = mirrored->BolaCalc().ArcBounds();
  mirrored->ReverseObj();
  mirrored->Maker()->Refresh();
  EXPECT_TRUE(mirrored->Param.Transform().Contains(tfLineSym));
  const double m = (bounds.Left + bounds.Right) / 2.0;
  ASSERT_EQ(mirrored->BolaCalc().Bola().size(), curve.size());
  for (size_t i = 0; i < curve.size(); ++i)
    ExpectNear(mirrored->BolaCalc().Bola()[i], {2 * m - curve[i].rx, curve[i].ry},
               "mirrored sample " + std::to_string(i), 1e-6);
  EXPECT_EQ(mirrored->BolaCalc().ArcBounds(), bounds);
  mirrored->TurnUpside();
  mirrored->Maker()->Refresh();
  const double n = (bounds.Top + bounds.Bottom) / 2.0;
  for (size_t i = 0; i < curve.size(); ++i)
    ExpectNear(mirrored->BolaCalc().Bola()[i], {2 * m - curve[i].rx, 2 * n - curve[i].ry},
               "upended sample " + std::to_string(i), 1e-6);
}

// ---- Stored record ----

TEST_F(HyperbolaTest, RecordIsTheCommonOneAndRoundTripsByteExactWithItsCurveRebuilt) {
  const TGrabRect base = Placed();
  std::unique_ptr<THyperbola> obj = At(Turned(base, base[0], 0.4));
  obj->ReverseObj();
  obj->Param.Width = 3;
  obj->Maker()->Refresh();
  TMetaStream options;
  obj->SaveOption(options);
  EXPECT_EQ(options.Size(), 32);
  const QByteArray record = Record(*obj);
  const TFigureRecord parsed = ParseRecord(record);
  EXPECT_EQ(parsed.Polygon, obj->Polygon());
  EXPECT_EQ(parsed.Grabs, 5);
  EXPECT_EQ(parsed.Rest, 32);

  bool consumed = false;
  std::unique_ptr<TCommonObj> read = ReadRecord(QStringLiteral("双曲線"), record, &consumed);
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(consumed);
  EXPECT_EQ(Record(*read), record);
  std::unique_ptr<TCommonObj> copy = obj->CopySelf(0);
  for (TCommonObj *other : {read.get(), copy.get()}) {
    auto *h = dynamic_cast<THyperbola *>(other);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->BolaCalc().Bola(), obj->BolaCalc().Bola());
  }
  EXPECT_EQ(copy->BoundsRect(), obj->BoundsRect());
}

// Records that cannot make a curve become the placeholder that keeps their
// bytes; four points take the default axis, six are cut to five; the rest
// of the page loads.
TEST_F(HyperbolaTest, DamagedRecordsOnAPageAreKeptOrClampedAndTheRestLoads) {
  const TGrabRect base = Placed();
  struct Case {
    const char *what;
    std::vector<TRealPoint> polygon;
    bool kept; // as the placeholder
  } const cases[] = {
      {"three points", {base.begin(), base.begin() + 3}, true},
      {"all in one place", std::vector<TRealPoint>(5, TRealPoint{40, 40}), true},
      {"vertex on an asymptote", {base[0], {227, 300}, base[2], base[3], base[4]}, true},
      {"four points", {base.begin(), base.begin() + 4}, false},
      {"axis point on the centre", {base[0], base[1], base[2], base[3], base[0]}, false},
      {"six points", {base[0], base[1], base[2], base[3], base[4], {9, 9}}, false},
      {"whole", base, false},
  };
  std::unique_ptr<TBookTestPage> page = NewObject<TBookTestPage>();
  std::vector<QByteArray> records;
  for (const Case &c : cases) {
    std::unique_ptr<THyperbola> obj = Make<THyperbola>();
    obj->SetPolygon(c.polygon);
    obj->Name = QString::fromUtf8(c.what);
    records.push_back(Record(*obj));
    page->AddObj(std::unique_ptr<TCommonObj>(std::move(obj)));
  }
  const std::unique_ptr<TBookTestPage> read = SavedAndRead(*page);
  ASSERT_EQ(read->Count(), int(std::size(cases)));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case &c = cases[i];
    SCOPED_TRACE(c.what);
    TCommonObj *obj = read->Pool()->Items(int(i));
    auto *kept = dynamic_cast<TDummyDrawObj *>(obj);
    EXPECT_EQ(kept != nullptr, c.kept);
    if (kept) {
      EXPECT_TRUE(kept->Unreadable());
      EXPECT_EQ(Record(*kept), records[i]);
      continue;
    }
    ASSERT_EQ(obj->Polygon().size(), 5u);
    EXPECT_EQ(obj->Param.Grabs, 5);
    EXPECT_EQ(obj->GrabInfo()->Count(), 5);
    // A figure not turned: the default curve, moved.
    if (obj->Polygon()[4] != base[0]) ExpectNear(obj->Polygon()[4], base[4], "axis point", 1e-9);
    EXPECT_EQ(dynamic_cast<THyperbola &>(*obj).BolaCalc().Angle(), 0);
    EXPECT_EQ(ValueOf(*obj), ValueOf(*At(base)));
  }
  EXPECT_EQ(Record(*read->Pool()->Items(4)), records[4]);
  EXPECT_EQ(Record(*read->Pool()->Items(6)), records[6]);
}

// ---- Shape rules of a grip drag ----

TEST_F(HyperbolaTest, VertexStaysOnTheLocal45DegreeLineAndStopsShortOfTheCentre) {
  struct Case {
    const char *what;
    double turn;
    TRealPoint to; // local, from the centre
    bool accepted;
    double v; // the vertex's local x and y
  } const cases[] = {
      {"outward", 0, {40, 60}, true, 40},
      {"onto the centre", 0, {0, 0}, true, 0.1},
      {"just off the centre", 0, {0, 3}, true, 0.1},
      {"past end B's x", 0, {260, 50}, false, 0},
      {"across an asymptote", 0, {-3, 20}, false, 0},
      {"turned, inward", 0.7, {5, 9}, true, 5},
      // Offsets are whole pixels: a turned target is met within a pixel.
      {"turned, near the centre", 0.7, {0.8, 0.8}, true, 0.8},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const TGrabRect base = Placed();
    const TGrabRect start = Turned(base, base[0], c.turn);
    std::unique_ptr<THyperbola> obj = At(start);
    const TRealPoint target = RotateRealPoint(Page(base[0], c.to.rx, c.to.ry), base[0], c.turn);
    const std::optional<TGrabRect> moved = Drag(*obj, start, 1, SubRealPoint(target, start[1]));
    ASSERT_EQ(moved.has_value(), c.accepted);
    if (!moved) continue;
    const TRealPoint vertex = RotateRealPoint(Page(base[0], c.v, c.v), base[0], c.turn);
    ExpectNear((*moved)[1], vertex, "vertex", c.turn == 0 ? 1e-9 : 1);
    const TRealPoint local = RotateRealPoint((*moved)[1], base[0], -c.turn);
    EXPECT_NEAR(local.rx - base[0].rx, base[0].ry - local.ry, 1e-9) << "on the 45-degree line";
    EXPECT_GE(local.rx - base[0].rx, 0.1 - 1e-9);
    // The ends are on the new curve already, where the grips will show.
    const double k = (local.rx - base[0].rx) * (base[0].ry - local.ry);
    for (size_t e : {2, 3}) {
      const TRealPoint end = RotateRealPoint((*moved)[e], base[0], -c.turn);
      EXPECT_NEAR((end.rx - base[0].rx) * (base[0].ry - end.ry), k, 1e-6) << e;
    }
    obj->Maker()->ReMake(*moved);
    for (size_t e : {2, 3})
      ExpectNear(obj->Polygon()[e], (*moved)[e], "end " + std::to_string(e), 1e-9);
    EXPECT_EQ(obj->Polygon().size(), 5u);
    ExpectNear(obj->Polygon()[4], start[4], "axis point", 1e-9);
    EXPECT_TRUE(ValueOf(*obj).has_value());
  }
}

TEST_F(HyperbolaTest, MirroredFigureIsReshapedInItsOwnFrame) {
  std::unique_ptr<THyperbola> obj = At(Placed());
  obj->ReverseObj();
  obj->Maker()->Refresh();
  const TGrabRect start = obj->Polygon();
  const TRealPoint c = start[0];
  // Mirrored, the branch lies to the left of the centre: the vertex goes
  // up and to the left, end A onto the curve on its own arm.
  std::optional<TGrabRect> moved =
      Drag(*obj, start, 1, SubRealPoint({c.rx - 40, c.ry - 60}, start[1]));
  ASSERT_TRUE(moved.has_value());
  ExpectNear((*moved)[1], {c.rx - 40, c.ry - 40}, "vertex", 1e-9);
  EXPECT_FALSE(Drag(*obj, start, 1, SubRealPoint({c.rx + 40, c.ry - 60}, start[1])).has_value());
  moved = Drag(*obj, start, 2, SubRealPoint({c.rx - 20, c.ry - 81}, start[2]));
  ASSERT_TRUE(moved.has_value());
  EXPECT_NEAR((c.rx - (*moved)[2].rx) * (c.ry - (*moved)[2].ry), 729, 0.5);
  EXPECT_LT((*moved)[2].rx, c.rx - 5);
  EXPECT_GT((*moved)[2].rx, c.rx - 27);
}

TEST_F(HyperbolaTest, EndsStayOnTheirArmsOnTheCurveAndApart) {
  // Placed(): centre (200, 300), vertex (227, 273), A (204.86, 150),
  // B (450, 297.084); local curve x * y = 729.
  struct Case {
    const char *what;
    int grab;
    TRealPoint to; // local
    bool accepted;
    TRealPoint lands; // local
  } const cases[] = {
      {"A up its arm", 2, {3, 243}, true, {3, 243}},
      {"A off the curve", 2, {20, 81}, true, {9, 81}},
      {"A onto the vertex", 2, {27, 27}, true, {27, 27}},
      {"A past the vertex", 2, {40, 30}, false, {}},
      {"A below the axis", 2, {5, -10}, false, {}},
      {"B out along its arm", 3, {300, 1}, true, {300, 2.43}},
      {"B past the vertex", 3, {20, 40}, false, {}},
      {"B onto the vertex", 3, {27, 27}, true, {27, 27}},
      {"centre", 0, {-10, 10}, true, {-10, 10}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const TGrabRect start = Placed();
    std::unique_ptr<THyperbola> obj = At(start);
    const TRealPoint target = Page(start[0], c.to.rx, c.to.ry);
    const std::optional<TGrabRect> moved =
        Drag(*obj, start, c.grab, SubRealPoint(target, start[size_t(c.grab)]));
    ASSERT_EQ(moved.has_value(), c.accepted);
    if (!moved) continue;
    ExpectNear((*moved)[size_t(c.grab)], Page(start[0], c.lands.rx, c.lands.ry), "grab", 0.01);
    obj->Maker()->ReMake(*moved);
    ASSERT_EQ(obj->Polygon().size(), 5u);
    ExpectNear(obj->Polygon()[2], obj->BolaCalc().Top(), "A on the curve", 1e-9);
    ExpectNear(obj->Polygon()[3], obj->BolaCalc().Last(), "B on the curve", 1e-9);
  }

  // Ends closer than 5 are refused: A next to B once B has come to the
  // vertex.
  TGrabRect g = Placed();
  g[3] = Page(g[0], 27, 27);
  std::unique_ptr<THyperbola> obj = At(g);
  EXPECT_FALSE(Drag(*obj, g, 2, SubRealPoint(Page(g[0], 24, 30.375), g[2])).has_value());
  EXPECT_TRUE(Drag(*obj, g, 2, SubRealPoint(Page(g[0], 20, 36.45), g[2])).has_value());
}

TEST_F(HyperbolaTest, AfterAPresentationDragTheEndsGoBackOntoTheCurve) {
  std::unique_ptr<THyperbola> obj = Make<THyperbola>(smExec);
  TGrabRect g = Placed();
  g[1] = Page(g[0], 40, 40); // the vertex moved; the ends still on the old curve
  obj->GrabToPolygon(g);
  auto *exe = dynamic_cast<THyperbolaExe *>(obj->Ex());
  ASSERT_NE(exe, nullptr);
  exe->EndDrag();
  ExpectNear(obj->Polygon()[2], Page(g[0], 1600 / 150.0, 150), "end A", 1e-9);
  ExpectNear(obj->Polygon()[3], Page(g[0], 250, 6.4), "end B", 1e-9);
}

// ---- "固有値" ----

TEST_F(HyperbolaTest, ValueIsTheCurveLengthInMillimetresAndDataScalesToIt) {
  std::unique_ptr<THyperbola> obj = At(Placed());
  // The default curve scaled about its centre to 378 pixels long.
  const double rate = 378 / obj->BolaCalc().ArcSize();
  TGrabRect scaled = Placed();
  for (TRealPoint &p : scaled)
    p = {200 + rate * (p.rx - 200), 300 + rate * (p.ry - 300)};
  obj->Maker()->ReMake(scaled);
  EXPECT_NEAR(obj->BolaCalc().ArcSize(), 378, 0.5);
  EXPECT_EQ(ValueOf(*obj), QVariant(100));

  for (int mm : {25, 60, 140}) {
    SCOPED_TRACE(mm);
    ASSERT_TRUE(SetValue(*obj, mm));
    EXPECT_EQ(ValueOf(*obj), QVariant(mm));
    EXPECT_EQ(obj->Polygon().size(), 5u);
  }
  const std::vector<TRealPoint> before = obj->Polygon();
  for (const QVariant &bad : {QVariant(0), QVariant(-5), QVariant(1e-300), QVariant(1e300)})
    EXPECT_FALSE(SetValue(*obj, bad)) << bad.toDouble();
  EXPECT_FALSE(obj->Data(kValue, QVariantList{}));
  EXPECT_EQ(obj->Polygon(), before);

  // No curve (every point in one place): nothing to measure or scale.
  const TGrabRect collapsed(5, TRealPoint{5, 5});
  obj->GrabToPolygon(collapsed);
  EXPECT_FALSE(ValueOf(*obj).has_value());
  EXPECT_FALSE(SetValue(*obj, 10));
  EXPECT_EQ(obj->Polygon(), collapsed);
}

// ---- Creation steps ----

TEST_F(HyperbolaTest, CreationKeepsFivePointsAndPlacesEndAUnderAnEarlyRightClick) {
  std::unique_ptr<THyperbola> obj = Make<THyperbola>();
  TGrabRect points = Placed();
  EXPECT_TRUE(obj->IsCreateEnd(mbLeft, 1, points, {0, 0}));
  EXPECT_EQ(points, Placed());

  // A right click before the first step lowers the grabs to four (the
  // creation state asks MinGrabs) and ends with end A under the click.
  EXPECT_EQ(obj->MinGrabs(), 4);
  EXPECT_FALSE(obj->IsCreateEnd_(0, points, {100, 100}));
  EXPECT_TRUE(obj->IsCreateEnd(mbRight, 0, points, {100, 100}));
  ExpectNear(points[2], {100, 100}, "end A");
  ExpectNear(SubRealPoint(points[4], points[0]), {100, -100}, "axis");
  obj->Maker()->ReMake(points);
  EXPECT_EQ(obj->Param.Grabs, 5);
  EXPECT_EQ(obj->Polygon().size(), 5u);

  // Grips of four points (the grabs lowered): the axis point follows the
  // centre, keeping the figure's turn.
  const TGrabRect turned = Turned(Placed(), Placed()[0], 1);
  obj->Maker()->ReMake(turned);
  obj->MinGrabs();
  TGrabRect four(4);
  obj->PolygonToGrab(four);
  const std::optional<TGrabRect> moved = Drag(*obj, four, 0, {30, -20});
  ASSERT_TRUE(moved.has_value());
  obj->Maker()->ReMake(*moved);
  ASSERT_EQ(obj->Polygon().size(), 5u);
  EXPECT_EQ(obj->Param.Grabs, 5);
  EXPECT_EQ(obj->GrabInfo()->Count(), 5);
  ExpectNear(obj->Polygon()[4], {turned[4].rx + 30, turned[4].ry - 20}, "axis point", 1e-9);
  EXPECT_NEAR(double(obj->BolaCalc().Angle()), 1, 1e-9);
}

// ---- Drawing, rubber band, hit test ----

TEST_F(HyperbolaTest, DrawsTheCurveAndItsRubberBandAndIsHitAlongIt) {
  std::unique_ptr<THyperbola> obj = At(Placed());
  TBitmap bitmap = Blank(600, 600);
  obj->DrawObj(bitmap.Canvas(), obj->Polygon());
  // Local (27, 27), (9, 81), (81, 9) lie on the curve; (60, 60) inside
  // the bow and (5, 5) between the curve and the centre do not.
  EXPECT_EQ(bitmap.Pixel(227, 273), clBlack);
  EXPECT_TRUE(BlackNear(bitmap, 209, 219));
  EXPECT_TRUE(BlackNear(bitmap, 281, 291));
  EXPECT_EQ(bitmap.Pixel(260, 240), clWhite);
  EXPECT_EQ(bitmap.Pixel(205, 295), clWhite);

  struct Case {
    TPoint at;
    bool hit;
  } const cases[] = {
      {{227, 273}, true},  {{233, 267}, true},  // at the vertex, 8.5 off it
      {{236, 264}, false}, {{260, 240}, false}, // 12.7 off it, inside the bow
      {{449, 297}, true},  {{470, 297}, false}, // at end B, past it
  };
  for (const Case &c : cases) {
    EXPECT_EQ(obj->PtInObj(c.at), c.hit) << c.at.X << "," << c.at.Y;
    EXPECT_EQ(obj->Search(PointToRealPoint(c.at), k_allObj) == obj.get(), c.hit)
        << c.at.X << "," << c.at.Y;
  }

  // The rubber band is the curve of the dragged points (here moved by
  // (0, 50)), drawn and taken away in the caller's not-xor pen.
  TGrabRect dragged = Placed();
  for (TRealPoint &p : dragged)
    p.ry += 50;
  bitmap = Blank(600, 600);
  bitmap.Canvas().Pen().SetColor(clBlack);
  bitmap.Canvas().Pen().SetMode(pmNotXor);
  obj->DrawDragImage(bitmap.Canvas(), dragged);
  EXPECT_EQ(bitmap.Pixel(227, 323), clBlack);
  EXPECT_EQ(bitmap.Pixel(227, 273), clWhite);
  obj->HideDragImage(bitmap.Canvas(), dragged);
  EXPECT_EQ(bitmap.Pixel(227, 323), clWhite);

  // A figure without a curve draws nothing.
  obj->GrabToPolygon(TGrabRect(5, TRealPoint{100, 100}));
  bitmap = Blank(200, 200);
  obj->DrawObj(bitmap.Canvas(), obj->Polygon());
  EXPECT_EQ(bitmap.Pixel(100, 100), clWhite);
}

} // namespace
} // namespace lumora::test
