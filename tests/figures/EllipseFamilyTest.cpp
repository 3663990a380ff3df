// The ellipse "楕円" and the true circle "真円" on their base TCustomCircle:
// catalogue and defaults, the stored record, the outline and its drawing,
// the hit tests, the bounds and centres, the shape rules of a grip drag and
// "固有値" by the true area.
#include <QVariantList>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "core/drawable/DrawExe.h"
#include "core/geometry/Geometry.h"
#include "figures/CustomCircle.h"
#include "figures/Ellipses.h"
#include "figures/FigureClasses.h"
#include "tests/figures/FigureFixture.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

// A base-class figure with the base's drawing and drag rule, as the pie
// chart and the elliptic arc will be.
class TTestCircle : public TCustomCircle {
  LUMORA_OBJECT(TTestCircle, TCustomCircle)
public:
  bool CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) override {
    return AxisDragFits(pNo, pOffset, pRect, false);
  }

protected:
  TTestCircle() : TCustomCircle(FigureParam(QStringLiteral("テスト円"), 4)) {
    SetPolygon(std::vector<TRealPoint>{{0, -40}, {40, 0}, {0, 40}, {-40, 0}});
  }
};

// The four axis ends of an ellipse about aCentre with half axes aA (axis
// 0-2, upright before the turn) and aB (axis 1-3), turned clockwise by aTurn.
TGrabRect Axes(TRealPoint aCentre, double aA, double aB, double aTurn = 0) {
  TGrabRect g{{aCentre.rx, aCentre.ry - aA},
              {aCentre.rx + aB, aCentre.ry},
              {aCentre.rx, aCentre.ry + aA},
              {aCentre.rx - aB, aCentre.ry}};
  RotateRealPoints(g, aCentre, aTurn);
  return g;
}

void ExpectPoints(const TGrabRect &aActual, const TGrabRect &aExpected, const std::string &aWhat) {
  ASSERT_EQ(aActual.size(), aExpected.size()) << aWhat;
  for (size_t i = 0; i < aExpected.size(); ++i) {
    EXPECT_NEAR(aActual[i].rx, aExpected[i].rx, 1e-9) << aWhat << " point " << i;
    EXPECT_NEAR(aActual[i].ry, aExpected[i].ry, 1e-9) << aWhat << " point " << i;
  }
}

class EllipseFamilyTest : public FigureFixture {
protected:
  // aObj with its axes at aGrabs, bounds and centres made.
  static void Place(TCustomCircle &aObj, const TGrabRect &aGrabs) {
    aObj.GrabToPolygon(aGrabs);
    aObj.Maker()->SetCenter();
  }
  static TGrabRect Grabs(TCustomCircle &aObj) {
    TGrabRect g(4);
    aObj.PolygonToGrab(g);
    return g;
  }
  static QVariant ValueOf(TCommonObj &aObj) {
    QVariantList result;
    EXPECT_TRUE(aObj.Value(kValue, result));
    return result.value(0);
  }
  static bool SetValue(TCommonObj &aObj, const QVariant &aValue) {
    return aObj.Data(kValue, QVariantList{QVariant(), aValue});
  }
  // A white bitmap with aObj drawn at its polygon.
  static TBitmap Drawn(TCustomCircle &aObj) {
    TBitmap bitmap = Blank(400, 400);
    aObj.DrawObj(bitmap.Canvas(), aObj.Polygon());
    return bitmap;
  }
};

// ---- Catalogue, defaults and companions ----

TEST_F(EllipseFamilyTest, CatalogueAndDefaultsOfBothClasses) {
  struct Case {
    const char16_t *kind;
    const char *hint;
    int index;
    const char *icon;
    std::vector<TRealPoint> polygon;
    std::function<TObjInfo()> info;
  } const cases[] = {
      {u"楕円",
       "楕円をかく",
       510,
       "fig_oval.jpg",
       {{0, -48}, {60, 0}, {0, 48}, {-60, 0}},
       &TkCircle::GetObjInfo},
      {u"真円",
       "真円をかく",
       500,
       "fig_circle.jpg",
       {{0, -32}, {32, 0}, {0, 32}, {-32, 0}},
       &TkCircles::GetObjInfo},
  };
  for (const Case &c : cases) {
    const QString kind = QString::fromUtf16(c.kind);
    SCOPED_TRACE(kind.toStdString());
    const TObjInfo info = c.info();
    EXPECT_EQ(info.IndexNo, c.index);
    EXPECT_EQ(info.ClassName, QStringLiteral("図形"));
    EXPECT_EQ(info.Name, kind);
    EXPECT_EQ(info.Caption, kind);
    EXPECT_EQ(info.Hint, QString::fromUtf8(c.hint));
    EXPECT_EQ(info.FilePath, QString::fromUtf8(c.icon));
    EXPECT_EQ(info.FormType, (TFormType{otLine, otSurface}));
    EXPECT_EQ(info.ActType, (TActType{atShow, atDrag, atSize, atRotate, atAdsorb}));
    EXPECT_EQ(info.Origin64, 0);

    for (TSysMode mode : {smAuthor, smExec}) {
      SCOPED_TRACE(int(mode));
      // Made by kind name, as the palette and a book make it.
      SysInfo().SetSysMode(mode);
      std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(kind);
      SysInfo().SetSysMode(smAuthor);
      auto *obj = dynamic_cast<TCustomCircle *>(made.get());
      ASSERT_NE(obj, nullptr);
      EXPECT_EQ(obj->ObjInfo().Name, kind);
      const TObjParam &p = obj->Param;
      EXPECT_EQ(p.ObjName, kind);
      EXPECT_EQ(p.Layer, 10);
      EXPECT_EQ(p.Priority, 50);
      EXPECT_EQ(p.ActType, TActType{atShow});
      EXPECT_EQ(p.Width, 1);
      EXPECT_EQ(p.Grabs, 4);
      EXPECT_EQ(p.LineColor, 0x000000u);
      EXPECT_EQ(p.FaceColor, 0xFFFFFFu);
      EXPECT_TRUE(p.Coating);
      EXPECT_EQ(p.Transparency, 0);
      EXPECT_TRUE(obj->Visible());
      EXPECT_EQ(obj->Polygon(), c.polygon);
      EXPECT_NE(dynamic_cast<TCircleMake *>(obj->Maker()), nullptr);
      EXPECT_EQ(dynamic_cast<TDrawExe *>(obj->Ex()) != nullptr, mode == smExec);
      ASSERT_NE(obj->GrabInfo(), nullptr);
      EXPECT_EQ(obj->GrabInfo()->Count(), 4);

      EXPECT_EQ(obj->CreateAnchorGrab(), 3);
      obj->Param.Grabs = 8;
      EXPECT_EQ(obj->MinGrabs(), 4);
      EXPECT_EQ(obj->Param.Grabs, 4);
      const int opposite[] = {2, 3, 0, 1, -1};
      for (int g = 0; g <= 4; ++g) {
        EXPECT_EQ(obj->OppositeGrab(g), opposite[g]) << g;
        EXPECT_EQ(obj->AnchorGrab(g), opposite[g]) << g;
      }
      EXPECT_EQ(obj->OppositeGrab(-1), -1);
    }
  }
}

// ---- Stored record ----

TEST_F(EllipseFamilyTest, RecordIsTheCommonOneWithTheOptionBlockAndRoundTripsByteExact) {
  const std::vector<std::unique_ptr<TCustomCircle>> objs = [] {
    std::vector<std::unique_ptr<TCustomCircle>> v;
    v.push_back(Make<TkCircle>());
    v.push_back(Make<TkCircles>());
    return v;
  }();
  for (const auto &obj : objs) {
    SCOPED_TRACE(obj->Param.ObjName.toStdString());
    Place(*obj, Axes({321.25, 187.5}, 40.5, 73.125, 0.4));
    obj->Param.FaceColor = 0x3366CC;
    obj->Param.Coating = false;
    TMetaStream options;
    obj->SaveOption(options);
    EXPECT_EQ(options.Size(), 32);

    ExpectExactRoundTrip(*obj);
  }
}

// ---- Outline and drawing ----

TEST_F(EllipseFamilyTest, AxesGiveCentreHalfAxesAndTurnAndStayOnADamagedFigure) {
  struct Case {
    const char *what;
    TGrabRect points;
    TRealPoint centre;
    double a, b, angle;
  } const cases[] = {
      {"upright", Axes({10, 20}, 48, 60), {10, 20}, 48, 60, kPi / 2},
      {"turned", Axes({10, 20}, 48, 60, 0.3), {10, 20}, 48, 60, kPi / 2 + 0.3},
      // The crossing of the axis lines, not the middle of either axis.
      {"skewed", {{0, -10}, {30, 0}, {0, 50}, {-10, 0}}, {0, 0}, 30, 20, kPi / 2},
      // Damaged: no crossing, or one far off; the middle of the middles.
      {"no axis", {{5, 5}, {5, 5}, {5, 5}, {5, 5}}, {5, 5}, 0, 0, 0},
      {"one line", {{0, -48}, {0, -10}, {0, 48}, {0, 30}}, {0, 5}, 48, 20, 0},
      {"nearly one line",
       {{0, -48}, {1, -10}, {0, 48}, {1.001, 10}},
       {0.50025, 0},
       48,
       RealDistance({1, -10}, {1.001, 10}) / 2,
       RealPointAngle({1.001, 10}, {1, -10})},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const TEllipseAxes axes = TCustomCircle::Axes(c.points);
    EXPECT_NEAR(axes.Centre.rx, c.centre.rx, 1e-9);
    EXPECT_NEAR(axes.Centre.ry, c.centre.ry, 1e-9);
    EXPECT_NEAR(axes.A, c.a, 1e-9);
    EXPECT_NEAR(axes.B, c.b, 1e-9);
    EXPECT_NEAR(axes.Angle, c.angle, 1e-9);
  }
}

TEST_F(EllipseFamilyTest, OutlineHasRoundOfOnePointTwoTimesAStepsPerQuarter) {
  std::unique_ptr<TkCircle> e = Make<TkCircle>();
  struct Case {
    double a; // half of axis 0-2
    double b;
    bool dragImage;
    int steps;
  } const cases[] = {
      {50, 70, false, 60}, {48, 60, false, 58},  {48, 60, true, 3},  {70, 50, false, 84},
      {0.4, 30, false, 0}, {0.45, 30, false, 1}, {0.4, 30, true, 3}, {1e6, 1e6, false, 8192},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.dragImage);
    EXPECT_EQ(e->MakeCircleData(Axes({200, 200}, c.a, c.b), c.dragImage), c.steps);
    if (c.steps == 0) {
      EXPECT_TRUE(e->CircleData().empty());
      continue;
    }
    const std::vector<TPoint> &outline = e->CircleData();
    ASSERT_FALSE(outline.empty());
    EXPECT_LE(outline.size(), size_t(4 * c.steps + 4));
    // Closed, and no two neighbours on one pixel.
    EXPECT_EQ(outline.front(), outline.back());
    for (size_t i = 1; i < outline.size(); ++i)
      EXPECT_NE(outline[i], outline[i - 1]) << i;
  }
  // The outline runs through the four axis ends.
  e->MakeCircleData(Axes({200, 200}, 48, 60), false);
  for (TPoint end : {TPoint{200, 152}, TPoint{260, 200}, TPoint{200, 248}, TPoint{140, 200}})
    EXPECT_NE(std::find(e->CircleData().begin(), e->CircleData().end(), end), e->CircleData().end())
        << end.X << "," << end.Y;
  // Fewer than four points have no outline.
  EXPECT_EQ(e->MakeCircleData(std::vector<TRealPoint>{{0, 0}, {10, 0}}, false), 0);
  EXPECT_TRUE(e->CircleData().empty());
}

TEST_F(EllipseFamilyTest, DrawsTheFilledOutlineAndNothingWithoutOne) {
  constexpr TColor kFace = 0x2040E0;
  for (bool circle : {false, true}) {
    SCOPED_TRACE(circle);
    std::unique_ptr<TCustomCircle> obj;
    if (circle)
      obj = Make<TkCircles>();
    else
      obj = Make<TkCircle>();
    obj->Param.FaceColor = kFace;
    // Turned a quarter: axis 0-2 lies across.
    Place(*obj, Axes({200, 200}, 80, circle ? 80 : 50, kPi / 2));
    TBitmap bitmap = Drawn(*obj);
    EXPECT_EQ(bitmap.Pixel(200, 200), kFace);
    EXPECT_EQ(bitmap.Pixel(270, 200), kFace);
    EXPECT_EQ(bitmap.Pixel(280, 200), clBlack); // the end of axis 0-2
    EXPECT_EQ(bitmap.Pixel(284, 200), clWhite);
    EXPECT_EQ(bitmap.Pixel(200, circle ? 284 : 254), clWhite);
    EXPECT_EQ(bitmap.Pixel(200, circle ? 270 : 240), kFace);

    // Uncoated: the outline only.
    obj->Param.Coating = false;
    bitmap = Drawn(*obj);
    EXPECT_EQ(bitmap.Pixel(200, 200), clWhite);
    EXPECT_EQ(bitmap.Pixel(280, 200), clBlack);

    // Axis 0-2 of 0.8 pixel: no outline, nothing drawn.
    obj->Param.Coating = true;
    Place(*obj, {{200, 199.6}, {230, 200}, {200, 200.4}, {170, 200}});
    bitmap = Drawn(*obj);
    for (int x = 165; x <= 235; x += 5)
      EXPECT_EQ(bitmap.Pixel(x, 200), clWhite) << x;
  }
}

TEST_F(EllipseFamilyTest, BaseDrawingFillsThenDrawsTheLineOrAFaceColouredEdge) {
  constexpr TColor kFace = 0x20C040;
  constexpr TColor kLine = 0xC02020;
  std::unique_ptr<TTestCircle> obj = Make<TTestCircle>();
  obj->Param.FaceColor = kFace;
  obj->Param.LineColor = kLine;
  obj->Param.Width = 5;
  Place(*obj, Axes({200, 200}, 100, 100));
  TBitmap bitmap = Drawn(*obj);
  EXPECT_EQ(bitmap.Pixel(200, 200), kFace);
  EXPECT_EQ(bitmap.Pixel(298, 200), kLine); // within the 5-pixel line
  EXPECT_EQ(bitmap.Pixel(200, 102), kLine);
  EXPECT_EQ(bitmap.Pixel(200, 290), kFace);
  EXPECT_EQ(bitmap.Pixel(200, 305), clWhite);
  // A wide pen left on the canvas by the caller draws nothing of its own.
  bitmap = Blank(400, 400);
  bitmap.Canvas().Pen().SetWidth(15);
  bitmap.Canvas().Pen().SetColor(clBlue);
  obj->DrawObj(bitmap.Canvas(), obj->Polygon());
  EXPECT_EQ(bitmap.Pixel(200, 298), kLine);
  EXPECT_EQ(bitmap.Pixel(200, 305), clWhite);

  // No line: the edge in the face colour; nothing of the line.
  obj->Param.LineColor = clNone;
  bitmap = Drawn(*obj);
  EXPECT_EQ(bitmap.Pixel(200, 200), kFace);
  EXPECT_EQ(bitmap.Pixel(300, 200), kFace);
  EXPECT_EQ(bitmap.Pixel(200, 302), clWhite);
}

TEST_F(EllipseFamilyTest, RubberBandIsTheCoarseOutlineAndIsDrawnAgainToHide) {
  std::unique_ptr<TkCircle> e = Make<TkCircle>();
  TBitmap bitmap = Blank(400, 400);
  // The grip drag draws and hides the band in not-xor.
  bitmap.Canvas().Pen().SetColor(clBlack);
  bitmap.Canvas().Pen().SetMode(pmNotXor);
  e->DrawDragImage(bitmap.Canvas(), Axes({200, 200}, 100, 150));
  EXPECT_LE(e->CircleData().size(), 13u);
  const TPoint ends[] = {{200, 100}, {350, 200}, {200, 300}, {50, 200}};
  for (TPoint end : ends)
    EXPECT_EQ(bitmap.Pixel(end.X, end.Y), clBlack) << end.X << "," << end.Y;
  EXPECT_EQ(bitmap.Pixel(200, 200), clWhite);
  e->HideDragImage(bitmap.Canvas(), Axes({200, 200}, 100, 150));
  for (TPoint end : ends)
    EXPECT_EQ(bitmap.Pixel(end.X, end.Y), clWhite) << end.X << "," << end.Y;
}

TEST_F(EllipseFamilyTest, AFigureAsLargeAsThePageCoordinatesAllowIsDrawnAndHit) {
  // Read from a book, an axis may be as long as the coordinates allow: the
  // outline's steps are bounded, and the page sees the inside of the figure.
  constexpr TColor kFace = 0x2040E0;
  std::unique_ptr<TkCircle> e = Make<TkCircle>();
  e->Param.FaceColor = kFace;
  Place(*e, Axes({0, 0}, 9e6, 8e6));
  EXPECT_EQ(e->MakeCircleData(e->Polygon(), false), TCustomCircle::kMaxSteps);
  TBitmap bitmap = Drawn(*e);
  EXPECT_EQ(bitmap.Pixel(200, 200), kFace);
  EXPECT_TRUE(e->PtInObj({200, 200}));
  QVariantList value;
  EXPECT_TRUE(e->Value(kValue, value));
  EXPECT_GT(value.value(0).toDouble(), 1e9);
  // A value that would scale it past the page coordinates is refused.
  const TGrabRect before = Grabs(*e);
  EXPECT_FALSE(SetValue(*e, 1e12));
  EXPECT_EQ(Grabs(*e), before);
}

// ---- Hit tests ----

TEST_F(EllipseFamilyTest, CoatedIsHitInsideUncoatedWithinNineOfTheOutline) {
  std::unique_ptr<TkCircle> e = Make<TkCircle>();
  // A = 48 upright, B = 60 across, centre (200, 200): left end (140, 200),
  // top end (200, 152).
  Place(*e, Axes({200, 200}, 48, 60));
  struct Case {
    bool coated;
    TPoint at;
    bool hit;
  } const cases[] = {
      {true, {200, 200}, true},   {true, {145, 200}, true},  {true, {200, 157}, true},
      {true, {139, 200}, false},  {true, {150, 160}, false}, {true, {400, 400}, false},
      {false, {200, 200}, false}, {false, {141, 200}, true}, {false, {149, 200}, true},
      {false, {150, 200}, false}, {false, {200, 160}, true}, {false, {200, 162}, false},
      {false, {135, 200}, false}, // outside the tangents' rectangle
  };
  for (const Case &c : cases) {
    e->Param.Coating = c.coated;
    EXPECT_EQ(e->PtInObj(c.at), c.hit) << c.coated << " " << c.at.X << "," << c.at.Y;
  }
}

// ---- Bounds and centres ----

TEST_F(EllipseFamilyTest, MakerBoundsTheOutlineAndCentresOnTheAxes) {
  std::unique_ptr<TkCircle> e = Make<TkCircle>();
  struct Case {
    int width;
    TRect bounds;
  } const cases[] = {{1, {139, 101, 262, 200}}, {3, {138, 100, 263, 201}}};
  for (const Case &c : cases) {
    e->Param.Width = uint8_t(c.width);
    Place(*e, Axes({200, 150}, 48, 60));
    EXPECT_EQ(e->BoundsRect(), c.bounds) << c.width;
    EXPECT_EQ(e->BCenter(), (TRealPoint{200, 150}));
    EXPECT_EQ(e->RCenter(), (TRealPoint{200, 150}));
  }
}

// ---- Shape rules ----

// The expected axis ends after a drag, from the plain geometry: the dragged
// axis runs from its fixed end to F, the foot of the dragged point; the
// other axis (half length aHalf, its old direction) crosses it in the middle.
TGrabRect Expected(const TGrabRect &P, int aNo, TPoint aBy, double aHalf) {
  const int fixed = (aNo + 2) % 4;
  const TRealPoint M{P[size_t(aNo)].rx + aBy.X, P[size_t(aNo)].ry + aBy.Y};
  const TRealPoint F = PerpendicularFoot(RealLine(P[size_t(aNo)], P[size_t(fixed)]), M);
  const TRealPoint centre = MidRealPoint(F, P[size_t(fixed)]);
  // The other axis keeps its turn relative to the dragged one.
  const int next = (aNo + 1) % 4;
  const TRealPoint oldCentre = MidRealPoint(P[size_t(aNo)], P[size_t(fixed)]);
  const TRealPoint u = SubRealPoint(P[size_t(next)], oldCentre);
  const double len = std::hypot(u.rx, u.ry);
  const double flip =
      RealDistance(F, P[size_t(fixed)]) > 0 &&
              (F.rx - P[size_t(fixed)].rx) * (P[size_t(aNo)].rx - P[size_t(fixed)].rx) +
                      (F.ry - P[size_t(fixed)].ry) * (P[size_t(aNo)].ry - P[size_t(fixed)].ry) <
                  0
          ? -1
          : 1;
  TGrabRect r(4);
  r[size_t(aNo)] = F;
  r[size_t(fixed)] = P[size_t(fixed)];
  r[size_t(next)] = {centre.rx + flip * u.rx / len * aHalf, centre.ry + flip * u.ry / len * aHalf};
  r[size_t((aNo + 3) % 4)] = {centre.rx - flip * u.rx / len * aHalf,
                              centre.ry - flip * u.ry / len * aHalf};
  return r;
}

TEST_F(EllipseFamilyTest, EllipseDragMovesAnEndAlongItsAxisAndKeepsTheOtherAxis) {
  std::unique_ptr<TkCircle> e = Make<TkCircle>();
  const TGrabRect upright = Axes({0, 0}, 48, 60);
  const TGrabRect turned = Axes({300, 200}, 70, 40, 0.5);
  // Exact points for the upright ellipse.
  struct Exact {
    int no;
    TPoint by;
    TGrabRect result;
  } const exact[] = {
      {0, {7, -12}, {{0, -60}, {60, -6}, {0, 48}, {-60, -6}}},
      {2, {-30, 20}, {{0, -48}, {60, 10}, {0, 68}, {-60, 10}}},
      {1, {10, 5}, {{5, -48}, {70, 0}, {5, 48}, {-60, 0}}},
      {3, {30, 99}, {{15, -48}, {60, 0}, {15, 48}, {-30, 0}}},
      // Past the fixed end: the ellipse turns half round.
      {0, {0, 148}, {{0, 100}, {-60, 74}, {0, 48}, {60, 74}}},
  };
  for (const Exact &c : exact) {
    SCOPED_TRACE(testing::Message() << "grab " << c.no << " by " << c.by.X << "," << c.by.Y);
    std::optional<TGrabRect> moved = Drag(*e, upright, c.no, PointToRealPoint(c.by));
    ASSERT_TRUE(moved.has_value());
    ExpectPoints(*moved, c.result, "upright");
  }
  // Any grab of a turned ellipse, also mirrored (its axis ends run the other
  // way round): the other axis keeps its half length and its side.
  const TGrabRect mirrored{turned[0], turned[3], turned[2], turned[1]};
  for (const TGrabRect &from : {turned, mirrored})
    for (int no = 0; no < 4; ++no)
      for (TPoint by : {TPoint{13, -21}, TPoint{-9, 30}}) {
        SCOPED_TRACE(testing::Message() << "grab " << no << " by " << by.X << "," << by.Y);
        std::optional<TGrabRect> moved = Drag(*e, from, no, PointToRealPoint(by));
        ASSERT_TRUE(moved.has_value());
        ExpectPoints(*moved, Expected(from, no, by, no % 2 == 0 ? 40 : 70), "turned");
      }
}

TEST_F(EllipseFamilyTest, CircleDragGivesTheCircleOnTheFixedEndAndTheFoot) {
  std::unique_ptr<TkCircles> c = Make<TkCircles>();
  const TGrabRect upright = Axes({0, 0}, 32, 32);
  struct Exact {
    int no;
    TPoint by;
    TGrabRect result;
  } const exact[] = {
      {1, {10, 5}, {{5, -37}, {42, 0}, {5, 37}, {-32, 0}}},
      {0, {-4, -8}, {{0, -40}, {36, -4}, {0, 32}, {-36, -4}}},
      {0, {0, 100}, {{0, 68}, {-18, 50}, {0, 32}, {18, 50}}},
  };
  for (const Exact &x : exact) {
    SCOPED_TRACE(testing::Message() << "grab " << x.no << " by " << x.by.X << "," << x.by.Y);
    std::optional<TGrabRect> moved = Drag(*c, upright, x.no, PointToRealPoint(x.by));
    ASSERT_TRUE(moved.has_value());
    ExpectPoints(*moved, x.result, "upright");
  }
  // An ellipse's points dragged by the circle rule become a circle.
  const TGrabRect turned = Axes({300, 200}, 70, 40, -1.1);
  for (int no = 0; no < 4; ++no) {
    const TPoint by{11, 17};
    SCOPED_TRACE(no);
    std::optional<TGrabRect> moved = Drag(*c, turned, no, PointToRealPoint(by));
    ASSERT_TRUE(moved.has_value());
    const TGrabRect expected = Expected(turned, no, by, 0);
    const double half = RealDistance(expected[size_t(no)], expected[size_t((no + 2) % 4)]) / 2;
    ExpectPoints(*moved, Expected(turned, no, by, half), "turned");
  }
}

TEST_F(EllipseFamilyTest, DragsLeavingAnAxisUnderFiveAreRefused) {
  std::unique_ptr<TkCircle> ellipse = Make<TkCircle>();
  std::unique_ptr<TkCircles> circle = Make<TkCircles>();
  const TGrabRect slim{{0, -48}, {2, 0}, {0, 48}, {-2, 0}}; // axis 1-3 of 4
  struct Case {
    TCustomCircle *obj;
    TGrabRect from;
    int no;
    TPoint by;
    bool accepted;
  } const cases[] = {
      {ellipse.get(), Axes({0, 0}, 48, 60), 0, {0, 91}, true},  // axis 0-2 of 5
      {ellipse.get(), Axes({0, 0}, 48, 60), 0, {3, 92}, false}, // of 4
      {ellipse.get(), Axes({0, 0}, 48, 60), 1, {-116, 40}, false},
      {ellipse.get(), Axes({0, 0}, 48, 60), 3, {115, 0}, true},
      {ellipse.get(), slim, 0, {0, -20}, false},                // the other axis is under 5
      {ellipse.get(), slim, 1, {1, 0}, true},                   // which grows to 5
      {circle.get(), Axes({0, 0}, 32, 32), 0, {0, 58}, true},   // diameter 6
      {circle.get(), Axes({0, 0}, 32, 32), 0, {0, 59}, false},  // 5 x 5 is not above 25
      {circle.get(), Axes({0, 0}, 32, 32), 2, {0, -60}, false}, // 4 past the fixed end
      {circle.get(), Axes({0, 0}, 32, 32), 2, {0, -70}, true},  // 6 past it
      {circle.get(), slim, 1, {1, 0}, false},                   // 5 x 5 again
      {circle.get(), slim, 1, {2, 0}, true},
      // Axes on one line, read from a damaged book: nothing to build on.
      {ellipse.get(), {{0, -48}, {0, -10}, {0, 48}, {0, 10}}, 0, {0, -5}, false},
      {circle.get(), {{0, -32}, {0, 0}, {0, 32}, {0, 0}}, 0, {0, -5}, false},
      // No such grab.
      {ellipse.get(), Axes({0, 0}, 48, 60), 4, {0, 5}, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.obj->Param.ObjName.toStdString() << " grab " << c.no
                                    << " by " << c.by.X << "," << c.by.Y);
    EXPECT_EQ(Drag(*c.obj, c.from, c.no, PointToRealPoint(c.by)).has_value(), c.accepted);
  }
}

// ---- "固有値" ----

TEST_F(EllipseFamilyTest, ValueIsTheTrueAreaInSquareCentimetres) {
  std::unique_ptr<TkCircle> e = Make<TkCircle>();
  std::unique_ptr<TkCircles> c = Make<TkCircles>();
  EXPECT_EQ(ValueOf(*e), QVariant(6.33));
  EXPECT_EQ(ValueOf(*c), QVariant(2.25));
  // Not the sampled outline's: that is a little less.
  EXPECT_LT(e->Area(), kPi * 48 * 60);
  EXPECT_GT(e->Area(), kPi * 48 * 60 * 0.97);

  // The circle measures axis 0-2 only.
  Place(*c, Axes({100, 100}, 32, 50));
  EXPECT_EQ(ValueOf(*c), QVariant(2.25));

  // No area: the class's Origin64, as an Int64.
  for (const TGrabRect &flat : {TGrabRect{{50, 50}, {50, 50}, {50, 50}, {50, 50}},
                                TGrabRect{{0, -48}, {0, 0}, {0, 48}, {0, 0}}}) {
    Place(*e, flat);
    EXPECT_EQ(ValueOf(*e), QVariant(qint64(0)));
  }
}

TEST_F(EllipseFamilyTest, SettingTheValueScalesAboutTheCentreOrIsRefused) {
  struct Case {
    bool circle;
    QVariant value;
    bool accepted;
    double area; // cm² afterwards
  } const cases[] = {
      {false, 10, true, 10.0},    {true, 10, true, 10.0},
      {true, 1.4, true, 1.4},     {true, 0.5, false, 2.25},
      {false, 0.49, false, 6.33}, {false, 0, false, 6.33},
      {true, -3, false, 2.25},    {false, QStringLiteral("x"), false, 6.33},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.circle << " " << c.value.toString().toStdString());
    std::unique_ptr<TCustomCircle> obj;
    if (c.circle)
      obj = Make<TkCircles>();
    else
      obj = Make<TkCircle>();
    const TGrabRect start = c.circle ? Axes({200, 150}, 32, 32) : Axes({200, 150}, 48, 60);
    Place(*obj, start);
    EXPECT_EQ(SetValue(*obj, c.value), c.accepted);
    EXPECT_NEAR(ValueOf(*obj).toDouble(), c.area, 1e-9);
    if (!c.accepted) {
      EXPECT_EQ(Grabs(*obj), start);
      continue;
    }
    // Scaled about the centre: the axes keep their middle and their ratio.
    const TGrabRect g = Grabs(*obj);
    EXPECT_NEAR(MidRealPoint(g[0], g[2]).rx, 200, 1e-9);
    EXPECT_NEAR(MidRealPoint(g[0], g[2]).ry, 150, 1e-9);
    EXPECT_NEAR(RealDistance(g[1], g[3]) / RealDistance(g[0], g[2]),
                RealDistance(start[1], start[3]) / RealDistance(start[0], start[2]), 1e-12);
    EXPECT_NEAR(obj->BCenter().rx, 200, 1e-9);
    EXPECT_NEAR(obj->BCenter().ry, 150, 1e-9);
  }
}

TEST_F(EllipseFamilyTest, AFigureWithoutAreaRefusesAValueAndIsNotScaled) {
  const TGrabRect flats[] = {
      {{50, 50}, {50, 50}, {50, 50}, {50, 50}},
      {{0, -48}, {0, 0}, {0, 48}, {0, 0}},
  };
  for (const TGrabRect &flat : flats) {
    std::unique_ptr<TkCircle> e = Make<TkCircle>();
    Place(*e, flat);
    EXPECT_FALSE(SetValue(*e, 10));
    EXPECT_EQ(Grabs(*e), flat);
  }
  // A polygon read short has no axes: no area, no outline, no hit.
  std::unique_ptr<TkCircles> c = Make<TkCircles>();
  c->SetPolygon(std::vector<TRealPoint>{{0, 0}, {10, 10}});
  EXPECT_FALSE(SetValue(*c, 10));
  EXPECT_EQ(ValueOf(*c), QVariant(qint64(0)));
  EXPECT_FALSE(c->PtInObj({5, 5}));
  TBitmap bitmap = Drawn(*c);
  EXPECT_EQ(bitmap.Pixel(5, 5), clWhite);
}

} // namespace
} // namespace lumora::test
