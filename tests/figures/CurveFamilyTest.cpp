// The closed and open curves: catalogue and defaults, grab tables,
// records, creation and deleting points, the closed curve's refusal to
// cross itself, hit tests, "固有値" as area and as the drawn length,
// drawing with the bounds that hold it, the rubber band, and curves of
// points that make no curve.
#include <QVariant>
#include <cmath>
#include <numbers>

#include "core/drawable/DummyDrawObj.h"
#include "core/model/CustomCompo.h"
#include "core/model/ObjPool.h"
#include "core/support/RectOps.h"
#include "figures/Curves.h"
#include "figures/Spline.h"
#include "shell/input/MultiTrac.h"
#include "tests/figures/FigureFixture.h"
#include "tests/kinds/BookKinds.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

using Points = std::vector<TRealPoint>;

class CurveFamilyTest : public FigureFixture {
protected:
  void MoreClasses(TObjClassList &aList) override { aList.Add<TBookTestPage>(); }

  // A figure of aKind whose control points are aPoints, re-made there.
  template <class T> static std::unique_ptr<T> Placed(const Points &aPoints) {
    std::unique_ptr<T> obj = Make<T>();
    obj->Param.Grabs = int32_t(aPoints.size());
    obj->SetPolygon(aPoints);
    obj->InitGrabInfo();
    obj->Maker()->SetCenter();
    obj->ReMake();
    return obj;
  }
  static TGrabRect Grabs(TCommonObj &aObj) {
    TGrabRect grabs(aObj.Polygon().size());
    dynamic_cast<IRepresent &>(aObj).PolygonToGrab(grabs);
    return grabs;
  }
  // "固有値", or nothing when the figure answers False.
  static std::optional<double> Value(TCommonObj &aObj) {
    QVariantList v;
    if (!aObj.Value(QStringLiteral("固有値"), v)) return std::nullopt;
    return v.value(0).toDouble();
  }
  static bool SetValue(TCommonObj &aObj, double aValue) {
    return aObj.Data(QStringLiteral("固有値"), {QVariant(), aValue});
  }
  static TRect DrawnBounds(const TBitmap &aBitmap) {
    TRect bounds;
    for (int y = 0; y < aBitmap.Height(); ++y)
      for (int x = 0; x < aBitmap.Width(); ++x)
        if (aBitmap.Pixel(x, y) != clWhite) bounds = UnionRect(bounds, TRect{x, y, x + 1, y + 1});
    return bounds;
  }
  static bool RubberNear(const TBitmap &aBitmap, TPoint aAt, int aRange) {
    for (int y = aAt.Y - aRange; y <= aAt.Y + aRange; ++y)
      for (int x = aAt.X - aRange; x <= aAt.X + aRange; ++x)
        if (aBitmap.Pixel(x, y) == kRubber) return true;
    return false;
  }
  static bool Holds(const TRect &aOuter, const TRect &aInner) {
    return aOuter.Left <= aInner.Left && aOuter.Top <= aInner.Top && aOuter.Right >= aInner.Right &&
           aOuter.Bottom >= aInner.Bottom;
  }
};

// A square ring of control points, side 100, its top-left at (100, 100).
const Points kSquare{{100, 100}, {200, 100}, {200, 200}, {100, 200}};
// An open arch whose top runs 13 pixels above its points.
const Points kArch{{100, 100}, {120, 60}, {200, 60}, {220, 100}};
// Seven points on a half circle of radius 300 about (400, 400), 30° apart:
// the arc is 942.5 pixels (249.4 mm) long, its chords 931.7 (246.5 mm).
Points HalfCircle() {
  Points p;
  for (int i = 0; i <= 6; ++i) {
    const double a = std::numbers::pi * i / 6;
    p.push_back({400 + 300 * std::cos(a), 400 - 300 * std::sin(a)});
  }
  return p;
}

// ---- Catalogue, defaults, grab tables, records ----

TEST_F(CurveFamilyTest, CatalogueDefaultsAndConstructionPolygons) {
  const struct {
    const TObjClass *Class;
    const char16_t *Kind, *Hint, *Icon;
    int32_t Index;
    TFormType Form;
    TColor Face;
    bool Coating;
    Points Polygon;
  } rows[] = {
      {&ObjClassOf<TClosedCurve>(),
       u"閉曲線",
       u"閉じた曲線をかく",
       u"fig_close.jpg",
       610,
       {otLine, otSurface},
       0xFFFFFF,
       true,
       {{26, 0}, {62, 0}, {88, 26}, {88, 62}, {62, 88}, {26, 88}, {0, 62}, {0, 26}}},
      {&ObjClassOf<TCurve>(),
       u"開曲線",
       u"開いた曲線をかく",
       u"fig_open.jpg",
       600,
       {otAtLine},
       clNone,
       false,
       {{0, 0}, {10, 10}, {20, 0}, {30, 10}, {40, 0}, {50, 10}, {60, 0}, {70, 10}}},
  };
  for (const auto &row : rows) {
    const QString kind = QString::fromUtf16(row.Kind);
    SCOPED_TRACE(kind.toStdString());
    const TObjInfo info = row.Class->GetObjInfo();
    EXPECT_EQ(info.Origin64, 0);
    EXPECT_EQ(info.FormType, row.Form);
    std::unique_ptr<TCommonObj> obj =
        ExpectFigureKind(*row.Class, kind, row.Hint, row.Icon, row.Index);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->Param.Grabs, 8);
    EXPECT_EQ(obj->Param.Layer, 10);
    EXPECT_EQ(obj->Param.Priority, 50);
    EXPECT_EQ(obj->Param.ActType, TActType{atShow});
    EXPECT_EQ(obj->Param.Width, 1);
    EXPECT_EQ(obj->Param.LineColor, 0x000000);
    EXPECT_EQ(obj->Param.FaceColor, row.Face);
    EXPECT_EQ(obj->Param.Coating, row.Coating);
    EXPECT_EQ(obj->Polygon(), row.Polygon);
  }
  const QString list = ObjClassList().PaletteListText();
  const qsizetype section = list.indexOf(QStringLiteral("[図形]"));
  ASSERT_GE(section, 0);
  EXPECT_GT(list.indexOf(QStringLiteral("閉曲線=610"), section), section);
  EXPECT_GT(list.indexOf(QStringLiteral("開曲線=600"), section), section);
}

TEST_F(CurveFamilyTest, GrabTables) {
  auto closed = Make<TClosedCurve>();
  auto open = Make<TCurve>();
  const struct {
    TDrawObj *Obj;
    std::vector<int> Opposite, Anchor; // grabs 0..8
  } rows[] = {
      // The closed curve's last point anchors on point 0.
      {closed.get(), {4, 5, 6, 7, 0, 1, 2, 3, -1}, {1, 2, 3, 4, 5, 6, 7, 0, -1}},
      {open.get(), {7, 0, 1, 2, 3, 4, 5, 0, -1}, {7, 0, 1, 2, 3, 4, 5, 0, -1}},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(dynamic_cast<TCommonObj *>(row.Obj)->Param.ObjName.toStdString());
    for (size_t g = 0; g < row.Opposite.size(); ++g) {
      EXPECT_EQ(row.Obj->OppositeGrab(int(g)), row.Opposite[g]) << g;
      EXPECT_EQ(row.Obj->AnchorGrab(int(g)), row.Anchor[g]) << g;
    }
    EXPECT_EQ(row.Obj->CreateAnchorGrab(), -1);
    EXPECT_EQ(row.Obj->ActiveGrab(2), 3);
    EXPECT_EQ(row.Obj->MinGrabs(), 2);
    EXPECT_EQ(dynamic_cast<TCommonObj *>(row.Obj)->Param.Grabs, 2);
  }
  EXPECT_EQ(closed->ActiveGrabNo, 3);
}

// The common record and the drawable options' 32 bytes, nothing more,
// written again byte for byte when read back.
TEST_F(CurveFamilyTest, RecordsAreTheCommonRecordAndRoundTrip) {
  for (const char16_t *kind : {u"閉曲線", u"開曲線"}) {
    SCOPED_TRACE(QString::fromUtf16(kind).toStdString());
    std::unique_ptr<TCommonObj> obj = ObjClassList().CreateObject(QString::fromUtf16(kind));
    ASSERT_NE(obj, nullptr);
    obj->Move({7.25, -3.5});
    const QByteArray record = Record(*obj);
    const TFigureRecord parsed = ParseRecord(record);
    EXPECT_EQ(parsed.Polygon, obj->Polygon());
    EXPECT_EQ(parsed.Grabs, 8);
    EXPECT_EQ(parsed.Rest, 32) << "only the drawable options follow";

    std::unique_ptr<TCommonObj> back;
    bool consumed = false;
    ASSERT_NO_THROW(back = ReadRecord(QString::fromUtf16(kind), record, &consumed));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(consumed);
    EXPECT_EQ(back->Polygon(), obj->Polygon());
    EXPECT_EQ(Record(*back), record);
  }
}

// The grab count follows the stored polygon; a closed curve of fewer than
// three points or an open one of fewer than two stays a placeholder with
// its bytes, and the rest of the page loads.
TEST_F(CurveFamilyTest, StoredCurvesTakeTheirPointsFromThePolygon) {
  std::unique_ptr<TBookTestPage> page = NewObject<TBookTestPage>();
  auto add = [&](std::unique_ptr<TCommonObj> aObj, size_t aPoints) {
    Points polygon = aObj->Polygon();
    polygon.resize(aPoints, {5, 5});
    dynamic_cast<IRepresent &>(*aObj).SetPolygon(polygon);
    page->AddObj(std::move(aObj));
  };
  add(Make<TClosedCurve>(), 5);
  add(Make<TClosedCurve>(), 2);
  add(Make<TCurve>(), 2);
  add(Make<TCurve>(), 1);
  add(Make<TCurve>(), 11);
  const QByteArray closedShort = Record(*page->Pool()->Items(1));
  const QByteArray openShort = Record(*page->Pool()->Items(3));
  const std::unique_ptr<TBookTestPage> read = SavedAndRead(*page);
  ASSERT_EQ(read->Count(), 5);
  for (const auto &[index, count] : {std::pair{0, 5}, std::pair{2, 2}, std::pair{4, 11}}) {
    TCommonObj *obj = read->Pool()->Items(index);
    ASSERT_NE(dynamic_cast<TPolyObj *>(obj), nullptr) << index;
    EXPECT_EQ(obj->Param.Grabs, count) << index;
    EXPECT_EQ(obj->GrabInfo()->Count(), count) << index;
    EXPECT_EQ(obj->Polygon().size(), size_t(count)) << index;
  }
  for (const auto &[index, bytes] : {std::pair{1, closedShort}, std::pair{3, openShort}}) {
    auto *kept = dynamic_cast<TDummyDrawObj *>(read->Pool()->Items(index));
    ASSERT_NE(kept, nullptr) << index;
    EXPECT_TRUE(kept->Unreadable());
    EXPECT_EQ(Record(*kept), bytes);
  }
}

// ---- Creation and deleting points ----

TEST_F(CurveFamilyTest, CreationEndsOnARightClickFromThreePointsAndDeletingKeepsThree) {
  auto closed = Make<TClosedCurve>();
  auto open = Make<TCurve>();
  for (TDrawObj *obj : std::initializer_list<TDrawObj *>{closed.get(), open.get()}) {
    auto &common = dynamic_cast<TCommonObj &>(*obj);
    SCOPED_TRACE(common.Param.ObjName.toStdString());
    if (obj == closed.get()) closed->ActiveGrab(1);
    TGrabRect rect{{0, 0}, {100, 0}, {100, 80}, {0, 80}, {0, 80}};
    std::span<TRealPoint> points(rect);
    const struct {
      TMouseButton Button;
      int Step;
      bool Ends;
    } rows[] = {{mbRight, 0, false}, {mbRight, 1, false},  {mbLeft, 2, false},
                {mbLeft, 3, false},  {mbMiddle, 3, false}, {mbRight, 2, true}};
    for (const auto &row : rows) {
      EXPECT_EQ(obj->IsCreateEnd(row.Button, row.Step, points, {}), row.Ends) << row.Step;
      EXPECT_EQ(common.Param.Grabs, row.Step + 1);
    }
    EXPECT_EQ(common.GrabInfo()->Count(), 3);

    common.Param.Grabs = 4;
    obj->SetPolygon(std::span<const TRealPoint>(rect).first(4));
    obj->InitGrabInfo();
    EXPECT_FALSE(obj->DelPoint(4));
    EXPECT_FALSE(obj->DelPoint(-1));
    EXPECT_TRUE(obj->DelPoint(1));
    EXPECT_EQ(common.Polygon(), (Points{{0, 0}, {100, 80}, {0, 80}}));
    EXPECT_EQ(common.Param.Grabs, 3);
    EXPECT_EQ(common.GrabInfo()->Count(), 3);
    EXPECT_FALSE(obj->DelPoint(0));
    EXPECT_EQ(common.Polygon().size(), 3u);
  }
  EXPECT_EQ(closed->ActiveGrabNo, -1);
}

// ---- Shape rules ----

TEST_F(CurveFamilyTest, AClosedCurveRefusesADragThatMakesItCrossItself) {
  auto obj = Placed<TClosedCurve>(kSquare);
  const TGrabRect start = Grabs(*obj);
  const struct {
    int Grab;
    TRealPoint Offset;
    bool Ok;
  } rows[] = {
      {0, {10, 10}, true},    {0, {-60, -40}, true},  {0, {50, 150}, false}, // below the side 2-3
      {1, {30, -20}, true},   {1, {-150, 60}, false},                        // over the side 3-0
      {3, {50, -150}, false},                                                // above the side 0-1
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(::testing::Message()
                 << row.Grab << " by " << row.Offset.rx << ", " << row.Offset.ry);
    const std::optional<TGrabRect> moved = Drag(*obj, start, row.Grab, row.Offset);
    ASSERT_EQ(moved.has_value(), row.Ok);
    if (!moved) continue;
    // Only the dragged point moves.
    for (size_t i = 0; i < 4; ++i)
      EXPECT_EQ((*moved)[i], i == size_t(row.Grab) ? AddRealPoint(start[i], row.Offset) : start[i]);
  }
  // While the curve is drawn out every point is accepted.
  obj->ActiveGrab(2);
  TPoint across{150, 150};
  EXPECT_TRUE(obj->CheckForm(0, start, across));
}

TEST_F(CurveFamilyTest, AnOpenCurveKeepsItsPointsSpreadOverMoreThanTenPixels) {
  auto obj = Placed<TCurve>({{100, 100}, {104, 103}, {200, 100}});
  const TGrabRect start = Grabs(*obj);
  // Point 2 brought near the others: the bounds' diagonal 10 is refused,
  // 10.05 accepted.
  EXPECT_FALSE(Drag(*obj, start, 2, {-92, 6}));  // (108, 106): 8 x 6
  EXPECT_FALSE(Drag(*obj, start, 2, {-94, 8}));  // (106, 108): 6 x 8
  EXPECT_TRUE(Drag(*obj, start, 2, {-91, 6}));   // (109, 106): 9 x 6
  EXPECT_TRUE(Drag(*obj, start, 2, {150, 300})); // anywhere far
}

// ---- Hits ----

TEST_F(CurveFamilyTest, AClickInsideAClosedCurveHitsItOnlyWhenCoated) {
  auto obj = Placed<TClosedCurve>(kSquare);
  // The curve passes through its control points and bulges out between
  // them, its top at (150, 81.5) sampled at (140.5, 81.7) and (155.9, 81.3)
  // for the hit test.
  const struct {
    TPoint At;
    bool Coated, Hollow;
  } rows[] = {
      {{150, 150}, true, false}, {{130, 106}, true, false}, {{100, 100}, true, true},
      {{150, 84}, true, true},   {{150, 75}, false, false}, {{150, 300}, false, false},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(::testing::Message() << row.At.X << ", " << row.At.Y);
    obj->Param.Coating = true;
    EXPECT_EQ(obj->PtInObj(row.At), row.Coated);
    obj->Param.Coating = false;
    EXPECT_EQ(obj->PtInObj(row.At), row.Hollow);
  }

  // The open curve: near its line only.
  auto open = Placed<TCurve>(HalfCircle());
  for (const auto &[at, hit] :
       {std::pair{TPoint{700, 400}, true}, std::pair{TPoint{400, 100}, true},
        std::pair{TPoint{400, 400}, false}, std::pair{TPoint{400, 120}, false},
        std::pair{TPoint{400, 60}, false}})
    EXPECT_EQ(open->PtInObj(at), hit) << at.X << ", " << at.Y;
}

// ---- "固有値" ----

TEST_F(CurveFamilyTest, ValuesAreTheAreaAndTheDrawnLength) {
  // The closed curve: its area scaled to 5 cm² and measured again.
  auto closed = Placed<TClosedCurve>(kSquare);
  const std::optional<double> area = Value(*closed);
  ASSERT_TRUE(area);
  // Round the square the curve bulges out: more than the square's 7 cm²,
  // less than the 11 of the circle through its corners.
  EXPECT_GT(*area, 7);
  EXPECT_LT(*area, 11);
  ASSERT_TRUE(SetValue(*closed, 5));
  EXPECT_NEAR(*Value(*closed), 5, 0.02);

  // The open curve reads the length of the arc drawn, not of its chords.
  auto arc = Placed<TCurve>(HalfCircle());
  const std::optional<double> length = Value(*arc);
  ASSERT_TRUE(length);
  EXPECT_NEAR(*length, 249, 1);
  EXPECT_GT(*length, 247);
  auto zigzag = Make<TCurve>();
  ASSERT_TRUE(SetValue(*zigzag, 50));
  EXPECT_NEAR(*Value(*zigzag), 50, 1);

  // Two control points: no value, though it scales as its segment.
  auto two = Placed<TCurve>({{0, 0}, {96, 0}});
  EXPECT_FALSE(Value(*two));
  ASSERT_TRUE(SetValue(*two, 50));
  EXPECT_NEAR(RealDistance(two->Polygon()[0], two->Polygon()[1]), 50 * GetPixelsPerMM(), 1e-6);

  // 0 or less is refused and changes nothing.
  for (TCommonObj *obj : std::initializer_list<TCommonObj *>{closed.get(), arc.get()})
    for (double refused : {0.0, -3.0}) {
      const Points before = obj->Polygon();
      EXPECT_FALSE(SetValue(*obj, refused)) << obj->Param.ObjName.toStdString();
      EXPECT_EQ(obj->Polygon(), before);
    }
}

// All points in one place, or three consecutive ones of an open curve: no
// curve to draw, bound, hit or scale, and no number that is not one.
TEST_F(CurveFamilyTest, PointsThatMakeNoCurveDrawNothingAndRefuseAValue) {
  auto closed = Placed<TClosedCurve>(Points(5, {60, 60}));
  auto open = Placed<TCurve>(Points(4, {60, 60}));
  auto stacked = Placed<TCurve>({{20, 20}, {60, 60}, {60, 60}, {60, 60}, {100, 20}});
  for (TDrawObj *obj : std::initializer_list<TDrawObj *>{closed.get(), open.get(), stacked.get()}) {
    auto &common = dynamic_cast<TCommonObj &>(*obj);
    const Points before = common.Polygon();
    EXPECT_FALSE(SetValue(common, 5));
    EXPECT_EQ(common.Polygon(), before);
    TBitmap page = Blank(120, 120);
    obj->DrawObj(page.Canvas(), common.Polygon());
    EXPECT_TRUE(DrawnBounds(page).IsEmpty());
    EXPECT_FALSE(obj->PtInObj({60, 60}));
  }
  // The closed curve reports no area, as a figure of no area does.
  EXPECT_EQ(Value(*closed), 0);
  EXPECT_FALSE(Value(*open));
  EXPECT_FALSE(Value(*stacked));
}

// ---- Drawing ----

TEST_F(CurveFamilyTest, DrawnCurvesLieWithinTheirBoundsThoughTheyBulgePastTheirPoints) {
  // A triangle's ring bulges out beyond its points on every side.
  auto closed = Placed<TClosedCurve>({{100, 100}, {200, 100}, {150, 186}});
  closed->Param.FaceColor = 0x00FF00;
  TBitmap page = Blank(300, 300);
  closed->DrawObj(page.Canvas(), closed->Polygon());
  EXPECT_EQ(page.Pixel(150, 130), TColor(0x00FF00));
  EXPECT_EQ(page.Pixel(100, 100), TColor(clBlack));
  TRect drawn = DrawnBounds(page);
  EXPECT_LT(drawn.Left, 98);
  EXPECT_TRUE(Holds(closed->BoundsRect(), drawn));
  // Not coated: the outline only.
  closed->Param.Coating = false;
  page = Blank(300, 300);
  closed->DrawObj(page.Canvas(), closed->Polygon());
  EXPECT_EQ(page.Pixel(150, 130), TColor(clWhite));
  EXPECT_EQ(page.Pixel(200, 100), TColor(clBlack));

  // An arch whose top runs 13 pixels above its points.
  auto open = Placed<TCurve>(kArch);
  page = Blank(300, 300);
  open->DrawObj(page.Canvas(), open->Polygon());
  drawn = DrawnBounds(page);
  EXPECT_LT(drawn.Top, 50);
  EXPECT_TRUE(Holds(open->BoundsRect(), drawn));
  EXPECT_EQ(page.Pixel(160, 47), TColor(clBlack));
  EXPECT_EQ(page.Pixel(120, 60), TColor(clBlack));
  // It turns about its control points' centroid.
  EXPECT_EQ(open->RCenter(), PolygonCentroid(kArch));
}

TEST_F(CurveFamilyTest, RubberBandsFollowTheCurveInsideTheAreaRepainted) {
  auto closed = Placed<TClosedCurve>(kSquare);
  auto open = Placed<TCurve>(kArch);
  for (TCommonObj *obj : std::initializer_list<TCommonObj *>{closed.get(), open.get()}) {
    SCOPED_TRACE(obj->Param.ObjName.toStdString());
    const TGrabRect grabs = Grabs(*obj);
    bool own = false;
    const TRect area = RubberArea(obj, grabs, &own);
    EXPECT_TRUE(own);
    TBitmap page = Blank(300, 300);
    PaintRubberOutline(page.Canvas(), obj, grabs);
    const TRect drawn = DrawnBounds(page);
    EXPECT_TRUE(Holds(area, drawn));
    // From point 0 on, near every control point (the coarse samples cut
    // across them), and past them where the curve bulges.
    EXPECT_EQ(page.Pixel(RoundReal(grabs[0].rx), RoundReal(grabs[0].ry)), kRubber);
    for (const TRealPoint &p : grabs)
      EXPECT_TRUE(RubberNear(page, RealPointToPoint(p), 2)) << p.rx << ", " << p.ry;
    EXPECT_FALSE(Holds(RealPointsBounds(grabs), drawn));
  }
  // While the closed curve is drawn out, only the points placed so far and
  // the one following the mouse: a ring of three points, not the square.
  closed->ActiveGrab(1);
  TBitmap page = Blank(300, 300);
  PaintRubberOutline(page.Canvas(), closed.get(), Grabs(*closed));
  EXPECT_TRUE(RubberNear(page, {200, 200}, 2));
  EXPECT_FALSE(RubberNear(page, {100, 200}, 10));
}

} // namespace
} // namespace lumora::test
