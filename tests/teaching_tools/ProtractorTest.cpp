// The protractor "分度器": its catalogue entry and defaults, the grabs and
// how dragging them keeps a true semicircle, the hit tests, the drawing
// (checked on the pixels of a bitmap and by recording the degree numbers),
// the mirror that reverses the numbers, and the stored record.
#include <QByteArray>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "core/drawable/DrawExe.h"
#include "core/fonts/SimpleText.h"
#include "core/geometry/Geometry.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/stream/MetaStream.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "teaching_tools/Protractor.h"
#include "tests/kinds/TestStart.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

const QString kKind = QStringLiteral("分度器");

// A caption renderer that draws nothing and records what it was asked to
// draw: the text, the font and the box.
class TRecordingCaption : public IQvText {
public:
  struct TCall {
    QString text;
    QString fontName;
    uint8_t style;
    TColor color;
    int height;
    std::vector<TRealPoint> box;
  };
  TRecordingCaption() : font_(QStringLiteral("x")) {}
  void SetText(const QString &aText) override { text_ = aText; }
  TMetaFont &Font() override { return font_; }
  TTextNode &TextNode() override { return node_; }
  void SetZoom(double aZoom) override { zoom = aZoom; }
  void DrawText(TCanvas &, std::span<const TRealPoint> aPolygon, double) override {
    calls.push_back({text_, font_.Name(), font_.Style(), font_.Color(), font_.Height(),
                     std::vector<TRealPoint>(aPolygon.begin(), aPolygon.end())});
  }
  std::vector<TCall> calls;
  double zoom = 0;

private:
  QString text_;
  TMetaFont font_;
  TTextNode node_;
};

// The four grabs of an upright semicircle of radius aR about aCentre,
// turned by aTurn about it.
TGrabRect Semicircle(TRealPoint aCentre, double aR, double aTurn = 0) {
  TGrabRect g{{aCentre.rx, aCentre.ry - aR},
              {aCentre.rx + aR, aCentre.ry},
              {aCentre.rx - aR, aCentre.ry},
              aCentre};
  RotateRealPoints(g, aCentre, aTurn);
  return g;
}

void ExpectNear(TRealPoint aActual, TRealPoint aExpected, const std::string &aWhat) {
  EXPECT_NEAR(aActual.rx, aExpected.rx, 1e-9) << aWhat;
  EXPECT_NEAR(aActual.ry, aExpected.ry, 1e-9) << aWhat;
}

// Whether a pixel within one of p has the colour.
bool ColourNear(const TBitmap &aBitmap, TPoint p, TColor aColor) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (aBitmap.Pixel(p.X + dx, p.Y + dy) == aColor) return true;
  return false;
}

class ProtractorTest : public ::testing::Test {
protected:
  void SetUp() override {
    StartTestCore({.RegisterClasses =
                       [](TObjClassList &aList) {
                         RegisterCoreClasses(aList);
                         RegisterProtractor(aList);
                       },
                   .SystemState = true,
                   .NoSleep = true});
  }
  void TearDown() override { TCoreContext::Reset(); }

  // A new protractor whose grabs are aGrabs, made up to date.
  static std::unique_ptr<TProtractor> Make(const TGrabRect &aGrabs) {
    std::unique_ptr<TProtractor> p = NewObject<TProtractor>();
    p->GrabToPolygon(aGrabs);
    p->Maker()->SetCenter();
    p->ReMake();
    return p;
  }
  static TGrabRect Grabs(TProtractor &aObj) {
    TGrabRect g(4);
    aObj.PolygonToGrab(g);
    return g;
  }
  // A white bitmap with the protractor drawn (not its blended picture).
  static TBitmap Drawn(TProtractor &aObj) {
    TBitmap bitmap(600, 600);
    bitmap.Canvas().Brush().SetColor(clWhite);
    bitmap.Canvas().FillRect(Rect(0, 0, 600, 600));
    aObj.DrawObj(bitmap.Canvas(), aObj.Polygon());
    return bitmap;
  }
  static TRecordingCaption *Record(TProtractor &aObj) {
    auto recorder = std::make_unique<TRecordingCaption>();
    TRecordingCaption *raw = recorder.get();
    aObj.SetCaption(std::move(recorder));
    return raw;
  }
};

// ---- Catalogue, defaults and companions ----

TEST_F(ProtractorTest, CatalogueEntryAndDefaults) {
  const TObjInfo info = TProtractor::GetObjInfo();
  EXPECT_EQ(info.IndexNo, 1010);
  EXPECT_EQ(info.ClassName, QStringLiteral("教具"));
  EXPECT_EQ(info.Name, kKind);
  EXPECT_EQ(info.Caption, kKind);
  EXPECT_EQ(info.Hint, QStringLiteral("分度器を表示"));
  EXPECT_EQ(info.FilePath, QStringLiteral("tool_graduat.jpg"));
  EXPECT_EQ(info.FormType, (TFormType{otAtLine, otSurface}));
  EXPECT_EQ(info.ActType, (TActType{atShow, atDrag, atSize, atRotate, atAdsorb}));
  EXPECT_EQ(info.Origin64, 0);

  // Made by kind name, as the palette makes it.
  std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(kKind);
  auto *p = dynamic_cast<TProtractor *>(made.get());
  ASSERT_NE(p, nullptr);
  const TObjParam &param = p->Param;
  EXPECT_EQ(param.ObjName, kKind);
  EXPECT_EQ(param.Layer, 10);
  EXPECT_EQ(param.Priority, 50);
  EXPECT_FALSE(param.Rocking);
  EXPECT_EQ(param.ActType, (TActType{atShow, atDrag, atSize, atRotate, atAdsorbPos}));
  EXPECT_EQ(param.Width, 1);
  EXPECT_EQ(param.Grabs, 4);
  EXPECT_EQ(param.LineColor, 0x000000u);
  EXPECT_EQ(param.FaceColor, 0xFFFFFFu);
  EXPECT_EQ(param.Transparency, 32);
  EXPECT_TRUE(param.Coating);
  EXPECT_TRUE(param.Text.isEmpty());
  EXPECT_EQ(param.ObjValue(), 0);
  EXPECT_EQ(param.Transform(), TTransform{});
  EXPECT_TRUE(p->Visible());
  EXPECT_TRUE(p->Clockwise());
  EXPECT_EQ(p->Caption().TextNode().TextAlign(), TTextNode::TTextLayout::tlTop);

  const std::vector<TRealPoint> shape{{-175, -175}, {175, -175}, {175, 0},  {-175, 0},
                                      {0, 0},       {175, 12},   {-175, 12}};
  EXPECT_EQ(p->Polygon(), shape);
}

TEST_F(ProtractorTest, CompanionsAndGripsInBothModes) {
  for (TSysMode mode : {smAuthor, smExec}) {
    SCOPED_TRACE(int(mode));
    SysInfo().SetSysMode(mode);
    std::unique_ptr<TProtractor> p = NewObject<TProtractor>();
    EXPECT_NE(dynamic_cast<TProtractorMake *>(p->Maker()), nullptr);
    if (mode == smExec)
      EXPECT_NE(dynamic_cast<TDrawExe *>(p->Ex()), nullptr);
    else
      EXPECT_EQ(p->Ex(), nullptr);
    TGrabInfo *grabs = p->GrabInfo();
    ASSERT_EQ(grabs->Count(), 4);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(grabs->GetGrabForm(i), i == 3 ? TGrabType::gfCircle : TGrabType::gfOwn) << i;
      EXPECT_TRUE(grabs->GetGrabMode(i).Contains(gmShow)) << i;
    }
  }
}

TEST_F(ProtractorTest, OneClickPlacesItAtTheDefaultSize) {
  std::unique_ptr<TProtractor> p = NewObject<TProtractor>();
  std::vector<TRealPoint> rect = Grabs(*p);
  EXPECT_EQ(p->CreateAnchorGrab(), 3);
  for (int sequence : {0, 1, 2})
    for (TPoint at : {TPoint{0, 0}, TPoint{1, 1}, TPoint{500, -400}})
      EXPECT_TRUE(p->IsCreateEnd(mbLeft, sequence, rect, at));
  p->Param.Grabs = 9;
  EXPECT_EQ(p->MinGrabs(), 4);
  EXPECT_EQ(p->Param.Grabs, 4);

  p->PlaceAt({300, 200});
  EXPECT_EQ(p->Polygon()[4], (TRealPoint{300, 200}));
  EXPECT_EQ(p->Polygon()[0], (TRealPoint{125, 25}));
  // Snapping, linking and turning all work on the centre, not the
  // polygon's centroid.
  EXPECT_EQ(p->AdsorbPoint(), (TRealPoint{300, 200}));
  EXPECT_EQ(p->BCenter(), (TRealPoint{300, 200}));
  EXPECT_EQ(p->RCenter(), (TRealPoint{300, 200}));
  EXPECT_EQ(p->BoundsRect(), Rect(125, 25, 476, 213));
}

TEST_F(ProtractorTest, PivotAndAnchorGrabs) {
  std::unique_ptr<TProtractor> p = NewObject<TProtractor>();
  const struct {
    int grab, other;
  } cases[] = {{-1, -1}, {0, 3}, {1, 3}, {2, 3}, {3, 0}, {4, -1}, {7, -1}};
  for (const auto &c : cases) {
    EXPECT_EQ(p->OppositeGrab(c.grab), c.other) << c.grab;
    EXPECT_EQ(p->AnchorGrab(c.grab), c.other) << c.grab;
    EXPECT_EQ(p->ActiveGrab(c.grab), c.other) << c.grab;
  }
  // Turning by the apex goes about the centre.
  std::unique_ptr<TProtractor> placed = Make(Semicircle({300, 300}, 175));
  TGrabRect g = Grabs(*placed);
  const double turn = placed->RotateAngle(0, {175, 175}, g);
  EXPECT_NEAR(std::remainder(turn - kPi / 2, 2 * kPi), 0, 1e-12);
  EXPECT_EQ(placed->RCenter(), (TRealPoint{300, 300}));
}

// ---- Grabs and polygon ----

TEST_F(ProtractorTest, GrabsAndPolygonOfATurnedProtractor) {
  const TRealPoint c{300, 250};
  const double turn = kPi / 6;
  std::unique_ptr<TProtractor> p = Make(Semicircle(c, 150, turn));
  // The upright shape turned: the box corners on the apex side, the strip
  // one fifteenth of the radius deep.
  const std::vector<TRealPoint> upright{{150, 100}, {450, 100}, {450, 250}, {150, 250},
                                        {300, 250}, {450, 260}, {150, 260}};
  ASSERT_EQ(p->Polygon().size(), upright.size());
  for (size_t i = 0; i < upright.size(); ++i)
    ExpectNear(p->Polygon()[i], RotateRealPoint(upright[i], c, turn), "point " + std::to_string(i));

  const TGrabRect grabs = Grabs(*p);
  const TGrabRect expected = Semicircle(c, 150, turn);
  for (size_t i = 0; i < 4; ++i)
    ExpectNear(grabs[i], expected[i], "grab " + std::to_string(i));

  // The centre grab is not used: the centre is the middle of the diameter.
  TGrabRect moved = expected;
  moved[3] = {0, 0};
  p->GrabToPolygon(moved);
  ExpectNear(p->Polygon()[4], c, "centre");
}

// A placed protractor keeps its base strip 12 deep; its grabs moved (a drag
// or a nudge of the whole) move it as it is, so that moving it back gives
// the same points. Grabs that change its size make it again from them.
TEST_F(ProtractorTest, GrabsOnlyMovedMoveThePolygonAsItIs) {
  std::unique_ptr<TProtractor> p = NewObject<TProtractor>();
  p->PlaceAt({300, 200});
  const std::vector<TRealPoint> placed(p->Polygon().begin(), p->Polygon().end());
  ASSERT_EQ(placed[5], (TRealPoint{475, 212}));
  for (const TRealPoint by : {TRealPoint{7, -3}, TRealPoint{-7, 3}}) {
    TGrabRect g = Grabs(*p);
    for (TRealPoint &point : g)
      point = AddRealPoint(point, by);
    p->Maker()->ReMake(g);
  }
  EXPECT_EQ(std::vector<TRealPoint>(p->Polygon().begin(), p->Polygon().end()), placed);
  EXPECT_EQ(p->RCenter(), (TRealPoint{300, 200}));

  p->Maker()->ReMake(p->FormatGrab(1, {25, 0}, Grabs(*p), 1));
  EXPECT_NEAR(p->Polygon()[5].ry, 200 + 200.0 / 15, 1e-9);
}

TEST_F(ProtractorTest, GrabDragsKeepATrueSemicircleAboutTheCentre) {
  const TGrabRect start = Semicircle({300, 300}, 175);
  const struct {
    int grab;
    TPoint offset;
    TRealPoint centre;
    double radius;
  } cases[] = {
      {1, {25, 0}, {300, 300}, 200},    // grab 1 dragged out
      {1, {25, 40}, {300, 300}, 200},   // only the move along the diameter counts
      {1, {-100, 0}, {300, 300}, 75},   // and in
      {2, {-25, -30}, {300, 300}, 200}, // the other end
      {0, {0, -25}, {300, 300}, 200},   // the apex
      {0, {60, 45}, {300, 300}, 130},   // only the move along the radius counts
      {3, {0, 25}, {300, 325}, 200},    // the centre moves, the apex stays
      {3, {10, -75}, {300, 225}, 100},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE("grab " + std::to_string(c.grab));
    std::unique_ptr<TProtractor> p = Make(start);
    TPoint offset = c.offset;
    EXPECT_TRUE(p->CheckForm(c.grab, start, offset));
    const TGrabRect g = p->FormatGrab(c.grab, c.offset, start, 1);
    const TGrabRect expected = Semicircle(c.centre, c.radius);
    for (size_t i = 0; i < 4; ++i)
      ExpectNear(g[i], expected[i], "grab " + std::to_string(i));

    // The maker takes the grabs: the whole protractor follows.
    p->Maker()->ReMake(g);
    EXPECT_NEAR(RealDistance(p->Polygon()[2], p->Polygon()[3]), 2 * c.radius, 1e-9);
    ExpectNear(p->Polygon()[0], {c.centre.rx - c.radius, c.centre.ry - c.radius}, "corner");
    ExpectNear(p->RCenter(), c.centre, "rotation centre");
  }
  // No other grab moves anything.
  std::unique_ptr<TProtractor> p = Make(start);
  EXPECT_EQ(p->FormatGrab(4, {30, 30}, start, 1), start);
  EXPECT_EQ(p->FormatGrab(-1, {30, 30}, start, 1), start);
}

TEST_F(ProtractorTest, GrabDragsOfATurnedProtractorStayCircular) {
  const TRealPoint c{300, 300};
  for (double turn : {0.7, 2.0, -2.5}) {
    const TGrabRect start = Semicircle(c, 120, turn);
    std::unique_ptr<TProtractor> p = Make(start);
    for (int grab = 0; grab < 4; ++grab)
      for (TPoint offset : {TPoint{17, -9}, TPoint{-23, 31}}) {
        SCOPED_TRACE(std::to_string(turn) + " grab " + std::to_string(grab));
        const TGrabRect g = p->FormatGrab(grab, offset, start, 1);
        const double r = RealDistance(g[3], g[0]);
        EXPECT_NEAR(RealDistance(g[3], g[1]), r, 1e-9);
        EXPECT_NEAR(RealDistance(g[3], g[2]), r, 1e-9);
        ExpectNear(MidRealPoint(g[1], g[2]), g[3], "centre on the diameter");
        // Still turned the same way: the apex square on the diameter.
        EXPECT_NEAR(RealPointAngle(g[3], g[0]), RealPointAngle(start[3], start[0]), 1e-9);
      }
  }
}

TEST_F(ProtractorTest, NearlyLevelOrPlumbDiametersSnapTheCentreToTheApex) {
  const TRealPoint c{300, 300};
  std::unique_ptr<TProtractor> p = Make(Semicircle(c, 175));
  // Ends within a pixel of level: the centre goes plumb under the apex.
  TGrabRect g = p->FormatGrab(1, {0, 0}, Semicircle(c, 175, 0.002), 1);
  EXPECT_NE(g[0].rx, 300);
  EXPECT_EQ(g[3].rx, g[0].rx);
  EXPECT_EQ(g[3].ry, 300);
  // Within a pixel of plumb: level with the apex.
  g = p->FormatGrab(1, {0, 0}, Semicircle(c, 175, kPi / 2 + 0.002), 1);
  EXPECT_NE(g[0].ry, 300);
  EXPECT_EQ(g[3].ry, g[0].ry);
  EXPECT_EQ(g[3].rx, 300);
  // More than a pixel off: the centre stays.
  g = p->FormatGrab(1, {0, 0}, Semicircle(c, 175, 0.05), 1);
  EXPECT_EQ(g[3], c);
}

TEST_F(ProtractorTest, NoDragBringsTheRadiusBelow30) {
  const TGrabRect start = Semicircle({300, 300}, 175);
  std::unique_ptr<TProtractor> p = Make(start);
  const struct {
    int grab;
    TPoint offset;
    bool accepted;
  } cases[] = {
      {1, {-145, 0}, true}, {1, {-146, 0}, false}, {1, {-145, 80}, true},
      {2, {145, 0}, true},  {2, {146, 0}, false},  {1, {-350, 0}, true}, // through the centre
      {0, {0, 145}, true},  {0, {0, 146}, false},  {0, {50, 146}, false},
      {3, {0, -145}, true}, {3, {0, -146}, false}, {4, {0, 0}, false},
  };
  for (const auto &c : cases) {
    TPoint offset = c.offset;
    EXPECT_EQ(p->CheckForm(c.grab, start, offset), c.accepted)
        << "grab " << c.grab << " by " << c.offset.X << ", " << c.offset.Y;
  }
}

// ---- Hit tests ----

TEST_F(ProtractorTest, HitTestWithAndWithoutCoating) {
  std::unique_ptr<TProtractor> p = Make(Semicircle({300, 300}, 175));
  // Relative to the centre; the base line lies 175 / 15 below the diameter.
  const struct {
    TPoint at;
    bool coated, hollow;
  } cases[] = {
      {{0, -80}, true, false},   // inside the half disc
      {{0, -166}, true, true},   // 9 from the sample at the apex
      {{0, -165}, true, false},  // 10 from it
      {{-167, -1}, true, true},  // 9 from the sample at the end of the diameter
      {{-166, -1}, true, false}, // 10 from it
      {{0, -176}, false, false}, // above the box
      {{0, 6}, false, false},    // between the diameter and the base-line band
      {{0, 10}, true, true},     // on the band about the base line
      {{170, 10}, true, true},
      {{0, 12}, false, false},  // the band ends with the box, at the base line
      {{180, 0}, false, false}, // beside the box
  };
  for (bool coated : {true, false}) {
    p->Param.Coating = coated;
    for (const auto &c : cases)
      EXPECT_EQ(p->PtInObj({300 + c.at.X, 300 + c.at.Y}), coated ? c.coated : c.hollow)
          << (coated ? "coated " : "hollow ") << c.at.X << ", " << c.at.Y;
  }
  // The search uses the same test.
  p->Param.Coating = false;
  EXPECT_EQ(p->Search({300, 220}, k_allObj), nullptr);
  EXPECT_EQ(p->Search({300, 130}, k_allObj), p.get());
}

TEST_F(ProtractorTest, HollowProtractorIsHitOnlyNearItsArcAndBaseLine) {
  const TRealPoint c{300, 300};
  const double r = 150;
  std::unique_ptr<TProtractor> p = Make(Semicircle(c, r, 0.4));
  p->Param.Coating = false;
  const TRealLine base = RealLine(p->Polygon()[6], p->Polygon()[5]);
  int hits = 0;
  for (int y = 100; y < 500; y += 2)
    for (int x = 100; x < 500; x += 2) {
      const TRealPoint at = IntRealPoint(x, y);
      const double fromArc = std::fabs(RealDistance(at, c) - r);
      const bool apexSide = DistanceToRealLine(RealLine(p->Polygon()[3], p->Polygon()[2]), at) >= 0;
      const bool hit = p->PtInObj({x, y});
      hits += hit;
      // Every hit lies near the arc (Manhattan 9 reaches at most 9 away,
      // one more for the rounding of the samples) or near the base line.
      if (hit)
        EXPECT_TRUE(fromArc <= 10 || std::fabs(DistanceToRealLine(base, at)) <= 5.5)
            << x << ", " << y;
      // Every point just inside the arc hits.
      if (apexSide && fromArc <= 2 && RealDistance(at, c) <= r) EXPECT_TRUE(hit) << x << ", " << y;
    }
  EXPECT_GT(hits, 100);
}

TEST_F(ProtractorTest, UpsideDownProtractorIsHitBelowItsCentre) {
  std::unique_ptr<TProtractor> p = Make(Semicircle({300, 300}, 175));
  p->TurnUpside();
  p->ReMake();
  // Turned about the middle of its height: the centre moved up.
  const TRealPoint c = p->Polygon()[4];
  EXPECT_NEAR(c.ry, 125 + 175.0 / 15, 1e-9);
  EXPECT_TRUE(p->PtInObj({300, RoundReal(c.ry + 80)}));
  EXPECT_FALSE(p->PtInObj({300, RoundReal(c.ry - 80)}));
  EXPECT_TRUE(p->PtInObj({300, RoundReal(c.ry - 9)})); // the base band, now above
}

TEST_F(ProtractorTest, OwnGripsAreSquaresOnTheProtractor) {
  std::unique_ptr<TProtractor> p = Make(Semicircle({300, 300}, 175));
  // Half side Round(0.09 x 350) = 32 about (300, 125), (475, 300), (125, 300).
  const struct {
    int grab;
    TPoint at;
    bool hit;
  } cases[] = {
      {0, {300, 140}, true},   {0, {268, 140}, true},  // left border included
      {0, {300, 156}, true},   {0, {300, 157}, false}, // bottom border excluded
      {0, {267, 140}, false},  {0, {300, 124}, false}, // off the protractor
      {1, {470, 295}, true},   {2, {130, 295}, true},  {2, {470, 295}, false},
      {3, {300, 300}, false},  {3, {300, 299}, false}, {4, {470, 295}, false},
      {-1, {300, 140}, false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(p->PtInGrab(c.grab, c.at.X, c.at.Y), c.hit)
        << "grab " << c.grab << " at " << c.at.X << ", " << c.at.Y;
  EXPECT_EQ(p->GetGrabRect(0), Rect(0, 0, 0, 0));
  // Nothing is drawn for a grip.
  TBitmap bitmap(50, 50);
  bitmap.Canvas().Brush().SetColor(clWhite);
  bitmap.Canvas().FillRect(Rect(0, 0, 50, 50));
  const QImage before = bitmap.Image();
  for (int i = 0; i < 4; ++i)
    p->DrawGrab(bitmap.Canvas(), i);
  EXPECT_EQ(bitmap.Image(), before);
}

// ---- Value ----

TEST_F(ProtractorTest, HasNoOwnValue) {
  std::unique_ptr<TProtractor> p = Make(Semicircle({300, 300}, 175));
  const TRealPoint before = p->Polygon()[0];
  QVariantList value{QStringLiteral("kept")};
  EXPECT_FALSE(p->Value(QStringLiteral("固有値"), value));
  EXPECT_EQ(value, QVariantList{QStringLiteral("kept")});
  EXPECT_FALSE(p->Data(QStringLiteral("固有値"), {QVariant(), 25.0, QString()}));
  EXPECT_EQ(p->Polygon()[0], before); // not scaled to an area
  EXPECT_FALSE(p->Data(QStringLiteral("不明"), {}));
}

// ---- Drawing ----

TEST_F(ProtractorTest, DegreeTicksAndNumbersOnlyAboveRadius100) {
  const TRealPoint c{300, 300};
  const TRealPoint cg{299.5, 300.5}; // where the graduation is drawn about
  for (double r : {100.0, 101.0}) {
    SCOPED_TRACE(r);
    std::unique_ptr<TProtractor> p = Make(Semicircle(c, r));
    TRecordingCaption *numbers = Record(*p);
    const TBitmap bitmap = Drawn(*p);
    const bool detail = r > 100;
    // 1-degree ticks run from r to 0.95 r; graduation t lies at 90 + t
    // degrees clockwise from straight down.
    for (int t : {2, 3, 7, 8, 12, 13, 47, 58, 122, 168}) {
      const TPoint at = RealPointToPoint(CirclePointDeg(cg, r - 3, 90 + t));
      EXPECT_EQ(ColourNear(bitmap, at, clBlack), detail) << "tick " << t;
    }
    EXPECT_EQ(numbers->calls.size(), detail ? 19u : 0u);
    // The red 10-degree ticks are there in both.
    EXPECT_EQ(bitmap.Pixel(RoundReal(cg.rx), RoundReal(cg.ry - r + 3)), TProtractor::kScaleColor);
  }
}

TEST_F(ProtractorTest, NumbersStandUprightOnTheRadius) {
  const TRealPoint c{300, 300};
  const double r = 175;
  std::unique_ptr<TProtractor> p = Make(Semicircle(c, r));
  TRecordingCaption *numbers = Record(*p);
  Drawn(*p);
  ASSERT_EQ(numbers->calls.size(), 19u);
  for (int i = 0; i <= 18; ++i) {
    SCOPED_TRACE(i);
    const TRecordingCaption::TCall &call = numbers->calls[size_t(i)];
    EXPECT_EQ(call.text, QString::number(180 - 10 * i));
    EXPECT_EQ(call.fontName, QStringLiteral("ＭＳ ゴシック"));
    EXPECT_EQ(call.style, fsBold);
    EXPECT_EQ(call.color, TColor(0xFF0000)); // blue
    const int height = i == 9 ? -15 : -12;   // Trunc(-r / 11), Trunc(-r / 14)
    EXPECT_EQ(call.height, height);
    ASSERT_EQ(call.box.size(), 4u);
    // Centred at graduation 10 i, 0.87 r from the centre...
    const TRealPoint mid = MidRealPoint(call.box[0], call.box[2]);
    ExpectNear(mid, CirclePointDeg(c, 0.87 * r, 90 + 10 * i), "box centre");
    // ... its top side outward, across the radius.
    const double w = std::abs(height / 2.0);
    EXPECT_NEAR(RealDistance(call.box[0], call.box[1]), call.text.size() * w + 1, 1e-9);
    EXPECT_NEAR(RealDistance(call.box[0], call.box[3]), 2 * w + 1, 1e-9);
    const TRealPoint up = SubRealPoint(call.box[0], call.box[3]);
    const TRealPoint out = SubRealPoint(mid, c);
    EXPECT_NEAR((up.rx * out.rx + up.ry * out.ry) / (std::hypot(up.rx, up.ry) * 0.87 * r), 1.0,
                1e-9);
  }
}

// Draws with the program's caption renderer and keeps what it laid out for
// every number, and whether the number's width fits inside its frame.
class TCheckingCaption : public IQvText {
public:
  struct TLaidOut {
    QString text;
    QStringList pieces;
    double width = 0; // of the text in the number's font
    double room = 0;  // inside the frame's line
  };
  void SetText(const QString &aText) override {
    text_ = aText;
    inner_.SetText(aText);
  }
  TMetaFont &Font() override { return inner_.Font(); }
  TTextNode &TextNode() override { return inner_.TextNode(); }
  void SetZoom(double aZoom) override { inner_.SetZoom(aZoom); }
  void DrawText(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon, double aLWidth) override {
    inner_.DrawText(aCanvas, aPolygon, aLWidth);
    const HFONT previous = inner_.Font().SetTxtFont(aCanvas);
    laidOut.push_back({text_, inner_.TextInfo().DrawTable, aCanvas.ExactTextWidth(text_),
                       RealDistance(aPolygon[0], aPolygon[1]) - aLWidth});
    inner_.Font().ReleaseFont(aCanvas, previous);
  }
  std::vector<TLaidOut> laidOut;

private:
  TQvSimpleText inner_{QString()};
  QString text_;
};

TEST_F(ProtractorTest, EveryNumberFitsItsFrameWhole) {
  // Each number is one piece, no wider than its frame holds: a number
  // broken into pieces or wider than its frame shows cut ("15C").
  for (double r = 101; r <= 400; r += 7) {
    SCOPED_TRACE(r);
    std::unique_ptr<TProtractor> p = Make(Semicircle({450, 450}, r));
    auto checking = std::make_unique<TCheckingCaption>();
    TCheckingCaption *numbers = checking.get();
    checking->TextNode().SetTextAlign(TTextNode::TTextLayout::tlTop);
    p->SetCaption(std::move(checking));
    TBitmap bitmap(900, 900);
    p->DrawObj(bitmap.Canvas(), p->Polygon());
    ASSERT_EQ(numbers->laidOut.size(), 19u);
    for (const TCheckingCaption::TLaidOut &n : numbers->laidOut) {
      EXPECT_EQ(n.pieces, QStringList{n.text});
      EXPECT_LE(n.width, n.room + 1 / 64.0) << n.text.toStdString();
    }
  }
}

TEST_F(ProtractorTest, MirrorReversesTheNumbersAndKeepsTheTicks) {
  std::unique_ptr<TProtractor> p = Make(Semicircle({300, 300}, 175));
  TRecordingCaption *numbers = Record(*p);
  const QImage before = Drawn(*p).Image();
  const std::vector<TRecordingCaption::TCall> first = numbers->calls;

  p->ReverseObj();
  EXPECT_TRUE(p->Clockwise()); // the next ReMake reads the mirror
  p->ReMake();
  EXPECT_FALSE(p->Clockwise());
  numbers->calls.clear();
  EXPECT_EQ(Drawn(*p).Image(), before);
  ASSERT_EQ(numbers->calls.size(), 19u);
  for (size_t i = 0; i <= 18; ++i) {
    EXPECT_EQ(numbers->calls[i].text, QString::number(10 * i));
    // At the same places (the boxes fit the texts).
    const std::vector<TRealPoint> &box = numbers->calls[i].box;
    ExpectNear(MidRealPoint(box[0], box[2]), MidRealPoint(first[i].box[0], first[i].box[2]),
               "number " + std::to_string(i));
  }

  // Mirrored back, they run 180 ... 0 again.
  p->ReverseObj();
  p->ReMake();
  numbers->calls.clear();
  Drawn(*p);
  EXPECT_EQ(numbers->calls.front().text, QStringLiteral("180"));
}

TEST_F(ProtractorTest, UpsideDownProtractorDrawsItsGraduationBelow) {
  const double r = 175;
  std::unique_ptr<TProtractor> p = Make(Semicircle({300, 300}, r));
  p->Param.FaceColor = 0x00FF00;
  p->TurnUpside();
  p->ReMake();
  const TRealPoint c = p->Polygon()[4];
  const TRealPoint cg{c.rx - 0.5, c.ry + 0.5};
  TRecordingCaption *numbers = Record(*p);
  const TBitmap bitmap = Drawn(*p);
  ASSERT_EQ(numbers->calls.size(), 19u);
  // Graduation 0 at the right end now, running clockwise under the centre
  // to the left end.
  for (int i = 0; i <= 18; ++i) {
    const TRealPoint mid =
        MidRealPoint(numbers->calls[size_t(i)].box[0], numbers->calls[size_t(i)].box[2]);
    ExpectNear(mid, CirclePointDeg(c, 0.87 * r, std::fmod(270 + 10 * i, 360)),
               "number " + std::to_string(i));
  }
  // The 90-degree tick below the centre, the face on the arc side.
  EXPECT_EQ(bitmap.Pixel(RealPointToPoint(CirclePointDeg(cg, r - 3, 0)).X,
                         RealPointToPoint(CirclePointDeg(cg, r - 3, 0)).Y),
            TProtractor::kScaleColor);
  const TPoint face = RealPointToPoint(CirclePointDeg(c, 120, 10));
  EXPECT_EQ(bitmap.Pixel(face.X, face.Y), TColor(0x00FF00));
  EXPECT_EQ(bitmap.Pixel(face.X, RoundReal(2 * c.ry) - face.Y), clWhite);
}

TEST_F(ProtractorTest, HalfDiscFaceAndOutline) {
  std::unique_ptr<TProtractor> p = Make(Semicircle({300, 300}, 175));
  p->Param.FaceColor = 0x00FF00;
  Record(*p);
  TBitmap bitmap = Drawn(*p);
  // Between the inner arcs and the ticks nothing but the face is drawn.
  const TPoint face = RealPointToPoint(CirclePointDeg({300, 300}, 120, 190));
  EXPECT_EQ(bitmap.Pixel(face.X, face.Y), TColor(0x00FF00));
  EXPECT_EQ(bitmap.Pixel(300, 330), clWhite);           // outside, under the strip
  EXPECT_EQ(bitmap.Pixel(300, 305), clWhite);           // the strip is not filled
  EXPECT_TRUE(ColourNear(bitmap, {300, 312}, clBlack)); // base line
  EXPECT_TRUE(ColourNear(bitmap, {300, 200}, clBlack)); // the line to the apex
  p->Param.Coating = false;
  bitmap = Drawn(*p);
  EXPECT_EQ(bitmap.Pixel(face.X, face.Y), clWhite);
  EXPECT_TRUE(ColourNear(bitmap, {300, 312}, clBlack));
}

TEST_F(ProtractorTest, ZoomedDrawingScalesTheGraduation) {
  std::unique_ptr<TProtractor> p = Make(Semicircle({150, 150}, 120));
  p->Param.Transparency = 0; // drawn directly, not through a capture
  TRecordingCaption *numbers = Record(*p);
  TBitmap bitmap(600, 600);
  bitmap.Canvas().Brush().SetColor(clWhite);
  bitmap.Canvas().FillRect(Rect(0, 0, 600, 600));
  p->ZoomDraw(bitmap.Canvas(), 2, 0, 0);
  EXPECT_EQ(numbers->zoom, 2);
  ASSERT_EQ(numbers->calls.size(), 19u);
  EXPECT_EQ(numbers->calls[9].height, -21); // Trunc(-240 / 11)
  // The 90-degree tick, two pixels wide, on the doubled radius.
  EXPECT_EQ(bitmap.Pixel(300, 300 - 230), TProtractor::kScaleColor);
  EXPECT_EQ(p->Param.Width, 1); // restored
}

TEST_F(ProtractorTest, DragImageIsTriangleCentreLineAndBaseLine) {
  std::unique_ptr<TProtractor> p = NewObject<TProtractor>();
  TBitmap bitmap(400, 400);
  bitmap.Canvas().Brush().SetColor(clWhite);
  bitmap.Canvas().FillRect(Rect(0, 0, 400, 400));
  bitmap.Canvas().Pen().SetColor(clBlack);
  p->DrawDragImage(bitmap.Canvas(), Semicircle({200, 200}, 150));
  EXPECT_TRUE(ColourNear(bitmap, {125, 125}, clBlack)); // apex to grab 2
  EXPECT_TRUE(ColourNear(bitmap, {200, 200}, clBlack)); // the diameter
  EXPECT_TRUE(ColourNear(bitmap, {200, 120}, clBlack)); // the centre line
  EXPECT_TRUE(ColourNear(bitmap, {120, 210}, clBlack)); // base line, 10 below
  EXPECT_EQ(bitmap.Pixel(120, 180), clWhite);
}

// ---- Stored record ----

TEST_F(ProtractorTest, WritesNothingAfterTheDrawableOptions) {
  std::unique_ptr<TProtractor> p = Make(Semicircle({300, 300}, 140, 0.3));
  TMetaStream options;
  p->SaveOption(options);
  EXPECT_EQ(options.Size(), 32); // the drawable block alone
}

TEST_F(ProtractorTest, RecordRoundTripsByteExact) {
  for (bool mirrored : {false, true}) {
    SCOPED_TRACE(mirrored);
    std::unique_ptr<TProtractor> p = Make(Semicircle({321.25, 287.5}, 140, 0.3));
    p->ReName(0);
    if (mirrored) p->ReverseObj();
    p->ReMake();
    TMetaStream first;
    p->SaveToStream(first);

    std::unique_ptr<TProtractor> read = NewObject<TProtractor>();
    first.SetPosition(0);
    read->LoadFromStream(first);
    EXPECT_EQ(first.Position(), first.Size());
    EXPECT_EQ(read->Polygon(), p->Polygon());
    EXPECT_EQ(read->Param, p->Param);
    EXPECT_EQ(read->Id(), p->Id());
    // The numbering direction comes with the record.
    EXPECT_EQ(read->Clockwise(), !mirrored);

    TMetaStream second;
    read->SaveToStream(second);
    EXPECT_EQ(QByteArray(second.Memory(), int(second.Size())),
              QByteArray(first.Memory(), int(first.Size())));
  }
}

} // namespace
} // namespace lumora::test
