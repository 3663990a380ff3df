// The arc "円弧" and the sector "扇形": catalogue and defaults, the stored
// record, creation, "固有値" in degrees, the shape rules of a grip drag, the
// bounds, drawing, hit tests and the sector's outline.
#include <QVariantList>
#include <cmath>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "core/drawable/DrawExe.h"
#include "core/drawable/DummyDrawObj.h"
#include "core/geometry/Geometry.h"
#include "core/model/CustomCompo.h"
#include "core/model/ObjPool.h"
#include "figures/Arcs.h"
#include "platform/system/Stream.h"
#include "tests/figures/FigureFixture.h"
#include "tests/kinds/BookKinds.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

class ArcFamilyTest : public FigureFixture {
protected:
  void MoreClasses(TObjClassList &aList) override { aList.Add<TBookTestPage>(); }

  // Both figures, made by kind name.
  std::vector<std::unique_ptr<TCustomArc>> Both() {
    std::vector<std::unique_ptr<TCustomArc>> v;
    v.push_back(Make<TkCircleko>());
    v.push_back(Make<TkCircleoug>());
    return v;
  }
  static void Place(TCustomArc &aObj, const TGrabRect &aGrabs) {
    aObj.GrabToPolygon(aGrabs);
    aObj.Maker()->SetCenter();
  }
  static QVariant ValueOf(TCommonObj &aObj) {
    QVariantList result;
    EXPECT_TRUE(aObj.Value(kValue, result));
    return result.value(0);
  }
  static bool SetValue(TCommonObj &aObj, const QVariant &aValue) {
    return aObj.Data(kValue, QVariantList{QVariant(), aValue});
  }
  // The default quarter circle moved to centre (200, 200).
  static TGrabRect Quarter() {
    return {
        {200, 200}, {200, 120}, {200 + 80 / std::sqrt(2.0), 200 - 80 / std::sqrt(2.0)}, {280, 200}};
  }
  // A half circle about (200, 200) of radius 80 from twelve through three to
  // six o'clock: every point whole.
  static TGrabRect Half() { return {{200, 200}, {200, 120}, {280, 200}, {200, 280}}; }
};

// ---- Catalogue, defaults and grab tables ----

TEST_F(ArcFamilyTest, CatalogueDefaultsAndGrabTables) {
  struct Case {
    const char16_t *kind;
    const char *hint;
    int index;
    const char *icon;
    TFormType form;
    TColor face;
    bool coating;
  } const cases[] = {
      {u"円弧", "円弧をかく", 550, "fig_arc.jpg", TFormType{otAtLine}, clNone, false},
      {u"扇形", "扇形をかく", 540, "fig_fan.jpg", TFormType{otLine, otSurface}, 0xFFFFFF, true},
  };
  for (const Case &c : cases) {
    const QString kind = QString::fromUtf16(c.kind);
    SCOPED_TRACE(kind.toStdString());
    for (TSysMode mode : {smAuthor, smExec}) {
      SCOPED_TRACE(int(mode));
      SysInfo().SetSysMode(mode);
      std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(kind);
      SysInfo().SetSysMode(smAuthor);
      auto *obj = dynamic_cast<TCustomArc *>(made.get());
      ASSERT_NE(obj, nullptr);
      const TObjInfo info = obj->ObjInfo();
      EXPECT_EQ(info.IndexNo, c.index);
      EXPECT_EQ(info.ClassName, QStringLiteral("図形"));
      EXPECT_EQ(info.Name, kind);
      EXPECT_EQ(info.Caption, kind);
      EXPECT_EQ(info.Hint, QString::fromUtf8(c.hint));
      EXPECT_EQ(info.FilePath, QString::fromUtf8(c.icon));
      EXPECT_EQ(info.FormType, c.form);
      EXPECT_EQ(info.ActType, (TActType{atShow, atDrag, atSize, atRotate, atAdsorb}));
      EXPECT_EQ(info.Origin64, 0);

      const TObjParam &p = obj->Param;
      EXPECT_EQ(p.ObjName, kind);
      EXPECT_EQ(p.Layer, 10);
      EXPECT_EQ(p.Priority, 50);
      EXPECT_EQ(p.ActType, TActType{atShow});
      EXPECT_EQ(p.Width, 1);
      EXPECT_EQ(p.Grabs, 4);
      EXPECT_EQ(p.LineColor, 0x000000u);
      EXPECT_EQ(p.FaceColor, c.face);
      EXPECT_EQ(p.Coating, c.coating);
      EXPECT_EQ(p.Transparency, 0);
      EXPECT_TRUE(obj->Visible());
      EXPECT_EQ(obj->ActiveGrabNo, -1);
      EXPECT_NE(dynamic_cast<TArcMake *>(obj->Maker()), nullptr);
      EXPECT_EQ(dynamic_cast<TDrawExe *>(obj->Ex()) != nullptr, mode == smExec);

      // A quarter circle of radius 80 from twelve to three o'clock.
      ASSERT_EQ(obj->Polygon().size(), 4u);
      const TRealPoint expected[] = {{0, 0}, {0, -80}, {56.5685, -56.5685}, {80, 0}};
      for (size_t i = 0; i < 4; ++i)
        ExpectNear(obj->Polygon()[i], expected[i], "point " + std::to_string(i), 1e-4);

      const int opposite[] = {-1, 0, 0, 0, -1};
      for (int g = 0; g <= 4; ++g) {
        EXPECT_EQ(obj->OppositeGrab(g), opposite[g]) << g;
        EXPECT_EQ(obj->AnchorGrab(g), opposite[g]) << g;
      }
      EXPECT_EQ(obj->CreateAnchorGrab(), 3);
      for (int s = 0; s < 3; ++s)
        EXPECT_EQ(obj->ActiveGrab(s), s + 1);
      obj->Param.Grabs = 8;
      EXPECT_EQ(obj->MinGrabs(), 4);
      EXPECT_EQ(obj->Param.Grabs, 4);
    }
  }
}

// ---- Stored record ----

TEST_F(ArcFamilyTest, RecordIsTheCommonOneWithTheOptionBlockAndRoundTripsByteExact) {
  for (const auto &obj : Both()) {
    SCOPED_TRACE(obj->Param.ObjName.toStdString());
    Place(*obj, {{321.25, 187.5}, {300, 100}, {390.5, 150.25}, {350, 260}});
    obj->Param.FaceColor = 0x3366CC;
    TMetaStream options;
    obj->SaveOption(options);
    EXPECT_EQ(options.Size(), 32);
    ExpectExactRoundTrip(*obj);
  }
}

// An arc record of fewer than four points becomes the placeholder that keeps
// its bytes; one of five points is clamped to four; the rest loads.
TEST_F(ArcFamilyTest, ShortArcsOnAPageAreKeptOrClampedAndTheRestLoads) {
  std::unique_ptr<TBookTestPage> page = NewObject<TBookTestPage>();
  auto add = [&](std::unique_ptr<TCustomArc> aObj, std::vector<TRealPoint> aPolygon) {
    aObj->SetPolygon(aPolygon);
    aObj->Name = QString::number(aPolygon.size());
    page->AddObj(std::unique_ptr<TCommonObj>(std::move(aObj)));
  };
  add(Make<TkCircleoug>(), {{0, 0}, {0, -40}, {40, 0}});
  add(Make<TkCircleko>(), {{0, 0}, {0, -40}, {40, 0}, {0, 40}, {9, 9}});
  add(Make<TkCircleoug>(), {{10, 10}, {10, -30}, {50, 10}, {10, 50}});
  const QByteArray shortRecord = Record(*page->Pool()->Items(0));
  const std::unique_ptr<TBookTestPage> read = SavedAndRead(*page);
  ASSERT_EQ(read->Count(), 3);
  auto *kept = dynamic_cast<TDummyDrawObj *>(read->Pool()->Items(0));
  ASSERT_NE(kept, nullptr);
  EXPECT_TRUE(kept->Unreadable());
  EXPECT_EQ(Record(*kept), shortRecord);

  TCommonObj *five = read->Pool()->Items(1);
  ASSERT_EQ(five->Polygon().size(), 4u);
  EXPECT_EQ(five->GrabInfo()->Count(), 4);
  EXPECT_EQ(ValueOf(*five).toInt(), 180);

  TCommonObj *last = read->Pool()->Items(2);
  EXPECT_EQ(Record(*last), Record(*page->Pool()->Items(2)));
}

// ---- Creation ----

TEST_F(ArcFamilyTest, CreationEndsAtTheFourthClickWhateverTheButton) {
  for (const auto &obj : Both()) {
    SCOPED_TRACE(obj->Param.ObjName.toStdString());
    TGrabRect points = Half();
    for (int s = 0; s <= 3; ++s)
      for (TMouseButton button : {mbLeft, mbRight}) {
        EXPECT_EQ(obj->IsCreateEnd(button, s, points, {0, 0}), s == 3) << s << " " << button;
        EXPECT_EQ(obj->Param.Grabs, s + 1);
      }
  }
}

TEST_F(ArcFamilyTest, WhileDrawnOutGrabsFollowTheMouseUntilTheLastOne) {
  std::unique_ptr<TkCircleko> arc = Make<TkCircleko>();
  const TGrabRect start{{200, 200}, {200, 150}, {200, 150}, {200, 150}};
  // Step 1: the middle follows the mouse and sets the radius; the first end
  // keeps its bearing on the new circle.
  EXPECT_EQ(arc->ActiveGrab(1), 2);
  TGrabRect g = arc->FormatGrab(2, {80, 50}, start, 1);
  ExpectNear(g[2], {280, 200}, "middle");
  ExpectNear(g[1], {200, 120}, "first end");
  ExpectNear(g[3], start[3], "other end");
  // Step 2: the last end is placed by the ordinary rule, and the figure is
  // no longer being drawn out.
  EXPECT_EQ(arc->ActiveGrab(2), 3);
  const TGrabRect placed = arc->FormatGrab(3, {0, 130}, g, 1);
  EXPECT_EQ(arc->ActiveGrabNo, -1);
  ExpectNear(placed[3], {200, 280}, "last end");
  ExpectNear(placed[2], {280, 200}, "middle on the bisector");
}

// ---- "固有値" ----

TEST_F(ArcFamilyTest, ValueIsTheCentralAngleInDegreesAndDataSetsIt) {
  struct Case {
    int data;
    int reads;
    TRealPoint p3; // about (0, 0), radius 80
  } const cases[] = {
      {180, 180, {0, 80}},                                                // six o'clock
      {-90, 270, {-80, 0}},                                               // nine o'clock
      {45, 45, {56.5685, -56.5685}}, {90, 90, {80, 0}}, {0, 0, {0, -80}}, // collapsed onto P1
  };
  for (const auto &obj : Both()) {
    SCOPED_TRACE(obj->Param.ObjName.toStdString());
    EXPECT_EQ(ValueOf(*obj), QVariant(90));
    for (const Case &c : cases) {
      SCOPED_TRACE(c.data);
      ASSERT_TRUE(SetValue(*obj, c.data));
      ExpectNear(obj->Polygon()[3], c.p3, "P3", 1e-4);
      ExpectNear(obj->Polygon()[1], {0, -80}, "P1", 1e-4);
      EXPECT_EQ(ValueOf(*obj).toInt(), c.reads);
    }
    EXPECT_FALSE(obj->Data(kValue, QVariantList{}));
    // Damaged: every point on the centre answers False and stays as it is.
    const TGrabRect collapsed{{5, 5}, {5, 5}, {5, 5}, {5, 5}};
    Place(*obj, collapsed);
    QVariantList value;
    EXPECT_FALSE(obj->Value(kValue, value));
    EXPECT_FALSE(SetValue(*obj, 90));
    EXPECT_EQ(obj->Polygon(), collapsed);
  }
}

// ---- Shape rules of a grip drag ----

TEST_F(ArcFamilyTest, EndsMayNotMeetAndTheMiddleMayNotReachTheCentre) {
  // Half(): P1 (200, 120), P2 (280, 200), P3 (200, 280).
  struct Case {
    int grab;
    TRealPoint to;
    bool accepted;
  } const cases[] = {
      {1, {204, 280}, false}, // lands on the circle about 4 from P3
      {1, {206, 280}, true},  {3, {204, 120}, false},
      {3, {206, 120}, true},  {2, {206, 194}, false}, // 8.5 from the centre
      {2, {207, 193}, true},                          // 9.9
      {0, {5, 5}, true},
  };
  for (const auto &obj : Both()) {
    SCOPED_TRACE(obj->Param.ObjName.toStdString());
    Place(*obj, Half());
    for (const Case &c : cases) {
      const TRealPoint from = Half()[size_t(c.grab)];
      const std::optional<TGrabRect> moved =
          Drag(*obj, Half(), c.grab, {c.to.rx - from.rx, c.to.ry - from.ry});
      EXPECT_EQ(moved.has_value(), c.accepted) << c.grab << " to " << c.to.rx << "," << c.to.ry;
    }
  }
}

TEST_F(ArcFamilyTest, DraggingKeepsTheFigureOnItsCircle) {
  const double s = 80 / std::sqrt(2.0);
  struct Case {
    const char *what;
    bool sector;
    int grab;
    TRealPoint offset;
    TGrabRect after;
    int degrees;
  } const cases[] = {
      // The middle outward: a larger radius, the ends at their bearings.
      {"arc middle out", false, 2, {20, 0}, {{200, 200}, {200, 100}, {300, 200}, {200, 300}}, 180},
      // The middle across the chord: the complementary arc.
      {"arc middle across",
       false,
       2,
       {-130, 0},
       {{200, 200}, {200, 150}, {150, 200}, {200, 250}},
       180},
      // An end dragged off the circle lands on it at its bearing.
      {"arc end",
       false,
       3,
       {-180, -80},
       {{200, 200}, {200, 120}, {200 + s, 200 + s}, {120, 200}},
       270},
      {"sector end",
       true,
       3,
       {-180, -80},
       {{200, 200}, {200, 120}, {200 + s, 200 + s}, {120, 200}},
       270},
      {"sector start",
       true,
       1,
       {80, 80},
       {{200, 200}, {280, 200}, {200 + s, 200 + s}, {200, 280}},
       90},
      {"centre", false, 0, {10, -5}, {{210, 195}, {210, 115}, {290, 195}, {210, 275}}, 180},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<TCustomArc> obj;
    if (c.sector)
      obj = Make<TkCircleoug>();
    else
      obj = Make<TkCircleko>();
    Place(*obj, Half());
    const std::optional<TGrabRect> moved = Drag(*obj, Half(), c.grab, c.offset);
    ASSERT_TRUE(moved.has_value());
    for (size_t i = 0; i < 4; ++i)
      ExpectNear((*moved)[i], c.after[i], "point " + std::to_string(i), 1e-6);
    obj->GrabToPolygon(*moved);
    EXPECT_EQ(ValueOf(*obj).toInt(), c.degrees);
  }
}

// ---- Bounds, drawing and hit tests ----

TEST_F(ArcFamilyTest, BoundsHoldTheCentreAndThePartOfTheCircleCovered) {
  struct Case {
    const char *what;
    TGrabRect points;
    TRect bounds;
  } const cases[] = {
      {"quarter from twelve to three", Quarter(), {200, 120, 280, 200}},
      {"half from twelve to six", Half(), {200, 120, 280, 280}},
      // A narrow arc around twelve o'clock reaches down to the centre.
      {"narrow about twelve",
       {{200, 200}, {190, 120.6}, {200, 120}, {210, 120.6}},
       {190, 120, 210, 200}},
      {"three quarters from three to twelve",
       {{200, 200}, {280, 200}, {200 - 80 / std::sqrt(2.0), 200 + 80 / std::sqrt(2.0)}, {200, 120}},
       {120, 120, 280, 280}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const TRect r = TCustomArc::ArcBounds(c.points);
    EXPECT_EQ(r.Left, c.bounds.Left);
    EXPECT_EQ(r.Top, c.bounds.Top);
    EXPECT_EQ(r.Right, c.bounds.Right);
    EXPECT_EQ(r.Bottom, c.bounds.Bottom);
  }
}

TEST_F(ArcFamilyTest, MakerBoundsTheArcByTheWidthAndCentresOnIt) {
  struct Case {
    int width;
    TRect bounds;
  } const cases[] = {{1, {199, 119, 282, 202}}, {4, {197, 117, 284, 204}}};
  for (const auto &obj : Both()) {
    SCOPED_TRACE(obj->Param.ObjName.toStdString());
    for (const Case &c : cases) {
      obj->Param.Width = c.width;
      Place(*obj, Quarter());
      const TRect b = obj->BoundsRect();
      EXPECT_EQ(b.Left, c.bounds.Left) << c.width;
      EXPECT_EQ(b.Top, c.bounds.Top) << c.width;
      EXPECT_EQ(b.Right, c.bounds.Right) << c.width;
      EXPECT_EQ(b.Bottom, c.bounds.Bottom) << c.width;
    }
    ExpectNear(obj->RCenter(), {200, 200}, "turned about the centre");
    const bool arc = dynamic_cast<TkCircleko *>(obj.get()) != nullptr;
    ExpectNear(obj->BCenter(), arc ? Quarter()[2] : PolygonCentroid(Quarter()), "BCenter");
  }
}

TEST_F(ArcFamilyTest, ArcIsDrawnInStepsByItsLengthAndNothingWhenDamaged) {
  struct Case {
    double r;
    size_t points; // steps + 1, and the last point twice more
  } const cases[] = {{80, 98 + 3}, {100, 85 + 3}};
  for (const Case &c : cases) {
    const double s = c.r / std::sqrt(2.0);
    const TGrabRect quarter{{200, 200}, {200, 200 - c.r}, {200 + s, 200 - s}, {200 + c.r, 200}};
    const std::vector<TPoint> points = TkCircleko::ArcPoints(quarter);
    ASSERT_EQ(points.size(), c.points) << c.r;
    EXPECT_EQ(points.front(), (TPoint{200, 200 - int(c.r)}));
    EXPECT_EQ(points.back(), (TPoint{200 + int(c.r), 200}));
  }
  EXPECT_TRUE(TkCircleko::ArcPoints(std::vector<TRealPoint>{{0, 0}, {1, 1}}).empty());

  std::unique_ptr<TkCircleko> arc = Make<TkCircleko>();
  Place(*arc, Quarter());
  TBitmap bitmap = Blank(400, 400);
  arc->DrawObj(bitmap.Canvas(), arc->Polygon());
  EXPECT_EQ(bitmap.Pixel(200, 120), clBlack);
  EXPECT_EQ(bitmap.Pixel(257, 143), clBlack);
  EXPECT_EQ(bitmap.Pixel(280, 198), clBlack);
  EXPECT_EQ(bitmap.Pixel(240, 160), clWhite); // no chord
  EXPECT_EQ(bitmap.Pixel(200, 200), clWhite); // nor radii

  // Coated: the segment between the arc and its chord, without the chord.
  constexpr TColor kFace = 0x2040E0;
  arc->Param.Coating = true;
  arc->Param.FaceColor = kFace;
  bitmap = Blank(400, 400);
  arc->DrawObj(bitmap.Canvas(), arc->Polygon());
  EXPECT_EQ(bitmap.Pixel(250, 150), kFace);
  EXPECT_EQ(bitmap.Pixel(230, 180), clWhite);
}

TEST_F(ArcFamilyTest, RubberBandFollowsTheCreationStepAndTheArcMarksItsCentre) {
  std::unique_ptr<TkCircleko> arc = Make<TkCircleko>();
  struct Case {
    int active;
    TPoint drawn, notDrawn;
  } const cases[] = {
      // Drawing out the first end: the band is the radius to it alone.
      {1, {200, 160}, {240, 200}},
      // The middle: the band runs to it and back; the last end waits there.
      {2, {240, 160}, {200, 240}},
      // Reshaped: the closed polyline through the four grabs.
      {-1, {200, 240}, {150, 150}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.active);
    arc->ActiveGrabNo = c.active;
    TBitmap bitmap = Blank(400, 400);
    bitmap.Canvas().Pen().SetColor(clBlack);
    bitmap.Canvas().Pen().SetMode(pmNotXor);
    arc->DrawDragImage(bitmap.Canvas(), Half());
    EXPECT_EQ(bitmap.Pixel(c.drawn.X, c.drawn.Y), clBlack);
    EXPECT_EQ(bitmap.Pixel(c.notDrawn.X, c.notDrawn.Y), clWhite);
    arc->HideDragImage(bitmap.Canvas(), Half());
    EXPECT_EQ(bitmap.Pixel(c.drawn.X, c.drawn.Y), clWhite);
  }

  // With atCenter the arc marks its centre with a cross 5 to each side.
  Place(*arc, Half());
  TBitmap bitmap = Blank(400, 400);
  arc->DrawCenterCross(bitmap.Canvas());
  EXPECT_EQ(bitmap.Pixel(203, 200), clWhite);
  arc->Param.ActType.Include(atCenter);
  arc->DrawCenterCross(bitmap.Canvas());
  EXPECT_EQ(bitmap.Pixel(203, 200), clBlack);
  EXPECT_EQ(bitmap.Pixel(200, 197), clBlack);
  EXPECT_EQ(bitmap.Pixel(208, 200), clWhite);
}

TEST_F(ArcFamilyTest, SectorIsDrawnFilledAndOutlined) {
  constexpr TColor kFace = 0x2040E0;
  std::unique_ptr<TkCircleoug> sector = Make<TkCircleoug>();
  sector->Param.FaceColor = kFace;
  Place(*sector, Quarter());
  TBitmap bitmap = Blank(400, 400);
  sector->DrawObj(bitmap.Canvas(), sector->Polygon());
  EXPECT_EQ(bitmap.Pixel(230, 170), kFace);
  EXPECT_EQ(bitmap.Pixel(200, 160), clBlack); // the radius up
  EXPECT_EQ(bitmap.Pixel(240, 200), clBlack); // the radius right
  EXPECT_EQ(bitmap.Pixel(170, 170), clWhite);
  EXPECT_EQ(bitmap.Pixel(260, 240), clWhite);
}

TEST_F(ArcFamilyTest, HitAlongTheArcAndTheSectorAlsoAlongItsRadii) {
  struct Case {
    TPoint at;
    bool arc, sector, coatedSector;
  } const cases[] = {
      {{201, 122}, true, true, true},    // at the arc
      {{204, 160}, false, true, true},   // 4 from the radius up
      {{206, 160}, false, false, true},  // 6 from it
      {{240, 196}, false, true, true},   // 4 from the radius right
      {{240, 194}, false, false, true},  // 6 from it
      {{230, 170}, false, false, true},  // inside
      {{170, 170}, false, false, false}, // outside the quarter
      {{300, 300}, false, false, false},
  };
  std::unique_ptr<TkCircleko> arc = Make<TkCircleko>();
  std::unique_ptr<TkCircleoug> sector = Make<TkCircleoug>();
  Place(*arc, Quarter());
  Place(*sector, Quarter());
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.X << "," << c.at.Y);
    EXPECT_EQ(arc->PtInObj(c.at), c.arc);
    sector->Param.Coating = false;
    EXPECT_EQ(sector->PtInObj(c.at), c.sector);
    sector->Param.Coating = true;
    EXPECT_EQ(sector->PtInObj(c.at), c.coatedSector);
  }
}

// Whatever four points a figure holds (as a drag and clicks with no move
// between them leave it, or as a book holds it), its bounds hold every pixel
// it draws and a click on any of them hits it: bounds, drawing and hit test
// read one arc.
TEST_F(ArcFamilyTest, BoundsHoldEveryDrawnPixelAndEveryOneHits) {
  const double s = 80 / std::sqrt(2.0);
  // Pressed at (350, 260), let go at (450, 340): the middle and the other
  // end still where the default figure had them.
  const TGrabRect dragged{{350, 260}, {450, 340}, {350 + s, 260 - s}, {430, 260}};
  // Most of a large circle: the ends near each other, the arc long.
  const TRealPoint centre{300, 300}, top{300, 180};
  const TGrabRect most{centre, top, RotateRealPoint(top, centre, 170 * kPi / 180),
                       RotateRealPoint(top, centre, 340 * kPi / 180)};
  struct Case {
    const char *what;
    TGrabRect points;
    int width;
  } const cases[] = {
      {"quarter", Quarter(), 1},
      {"drawn out without moves", dragged, 1},
      {"drawn out without moves, wide", dragged, 5},
      {"odd points from a book", {{321.25, 187.5}, {300, 100}, {390.5, 150.25}, {350, 260}}, 1},
      {"340 degrees of radius 120", most, 1},
  };
  constexpr TColor kFace = 0x2040E0;
  for (const Case &c : cases)
    for (bool coated : {false, true})
      for (const auto &obj : Both()) {
        SCOPED_TRACE(testing::Message()
                     << c.what << (coated ? ", coated " : " ") << obj->Param.ObjName.toStdString());
        obj->Param.Width = c.width;
        obj->Param.Coating = coated;
        obj->Param.FaceColor = kFace;
        if (auto *arc = dynamic_cast<TkCircleko *>(obj.get())) arc->FCoating = coated;
        Place(*obj, c.points);
        TBitmap bitmap = Blank(640, 600);
        obj->DrawObj(bitmap.Canvas(), obj->Polygon());
        const QImage image = bitmap.Image().convertToFormat(QImage::Format_RGB32);
        const QRgb white = qRgb(255, 255, 255), line = qRgb(0, 0, 0);
        const TRect bounds = obj->BoundsRect();
        int drawn = 0, outside = 0, missed = 0;
        for (int y = 0; y < image.height(); ++y) {
          const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
          for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = row[x] | 0xFF000000;
            if (pixel == white) continue;
            ++drawn;
            if (!bounds.Contains({x, y})) ++outside;
            // Every pixel of the line; the filling on a grid.
            if ((pixel == line || (x % 8 == 0 && y % 8 == 0)) && !obj->PtInObj({x, y})) ++missed;
          }
        }
        EXPECT_GT(drawn, 0);
        EXPECT_EQ(outside, 0) << "bounds " << bounds.Left << "," << bounds.Top << " - "
                              << bounds.Right << "," << bounds.Bottom;
        EXPECT_EQ(missed, 0);
      }
}

// ---- The sector's outline ----

TEST_F(ArcFamilyTest, SectorOutlineAnswersExactlyWhatItCopies) {
  std::unique_ptr<TkCircleoug> sector = Make<TkCircleoug>();
  for (int degrees : {90, 180, 270, 350}) {
    SCOPED_TRACE(degrees);
    ASSERT_TRUE(SetValue(*sector, degrees));
    const int n = sector->OutlinePoints({});
    ASSERT_GT(n, 4);
    // Too short: the count only, nothing written.
    std::vector<TRealPoint> shorter(size_t(n - 1), TRealPoint{-1, -1});
    EXPECT_EQ(sector->OutlinePoints(shorter), n);
    for (const TRealPoint &p : shorter)
      EXPECT_EQ(p, (TRealPoint{-1, -1}));
    std::vector<TRealPoint> exact(static_cast<size_t>(n));
    EXPECT_EQ(sector->OutlinePoints(exact), n);
    ExpectNear(exact.front(), sector->Polygon()[1], "start");
    ExpectNear(exact[size_t(n) - 2], sector->Polygon()[3], "end");
    ExpectNear(exact.back(), sector->Polygon()[0], "centre");
    // The area through the outline is the sector's.
    const double area = 3.141592653589793 * 80 * 80 * degrees / 360;
    EXPECT_NEAR(sector->Area(), area, area * 0.01);
  }
  // So small that a quarter has no step: no outline.
  Place(*sector, {{0, 0}, {0, -0.1}, {0.07, -0.07}, {0.1, 0}});
  EXPECT_EQ(sector->OutlinePoints({}), 0);
  EXPECT_EQ(sector->Area(), 0);
}

} // namespace
} // namespace lumora::test
