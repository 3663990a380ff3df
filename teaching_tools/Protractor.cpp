#include "teaching_tools/Protractor.h"

#include "teaching_tools/ToolClasses.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "core/drawable/DrawExe.h"
#include "core/geometry/Geometry.h"
#include "core/model/ClassRegistry.h"
#include "core/system/ObjectContext.h"
#include "core/system/SysInfo.h"
#include "platform/graphics/Canvas.h"

namespace lumora {

namespace {

// The seven points of the default shape, centre at the origin.
constexpr std::array<TRealPoint, 7> kDefaultShape{{
    {-175, -175},
    {175, -175},
    {175, 0},
    {-175, 0},
    {0, 0},
    {175, 12},
    {-175, 12},
}};
constexpr size_t kShapePoints = kDefaultShape.size();
constexpr int kProtractorGrabCount = 4;
// The base strip is this fraction of the apex height deep.
constexpr double kStripDepth = 1.0 / 15;
// Half the depth of the band about the base line that hits.
constexpr double kBaseBand = 5;
// How close (|dx| + |dy|) to an arc sample a point of a hollow protractor
// must lie to hit.
constexpr int kArcReach = 9;

// The point at graduation aT (degrees) and distance aD from aCentre, for
// the zero bearing aQ (radians). The angle is taken into 0..360 first: the
// circle-point rule reads negative angles as lying in the first quadrant,
// which would put the scale of a turned protractor on the wrong side.
TRealPoint GradPoint(TRealPoint aCentre, double aQ, double aT, double aD) {
  double deg = std::fmod(aQ * 180 / kPi + aT, 360.0);
  if (deg < 0) deg += 360;
  return CirclePointDeg(aCentre, aD, deg);
}

// The zero bearing: the direction from the end of graduation 0 to the end
// of graduation 180, chosen so that the graduation runs clockwise on the
// screen over the arc whichever way the protractor is turned or mirrored.
double ZeroBearing(std::span<const TRealPoint> P) {
  if (DistanceToRealLine(RealLine(P[4], P[0]), P[1]) <= 0) return RealPointAngle(P[3], P[2]);
  return RealPointAngle(P[2], P[3]);
}

// The half circle of radius aR about aCentre on the apex side: from the
// bearing aQ counter-clockwise to aQ - pi, on whole pixels.
std::vector<TPoint> HalfArc(TRealPoint aCentre, double aR, double aQ) {
  // About two pixels a segment, enough for a smooth arc at any size.
  const int segments = std::clamp(int(std::ceil(kPi * std::fabs(aR) / 2)), 8, 4000);
  std::vector<TPoint> points;
  points.reserve(size_t(segments) + 1);
  for (int k = 0; k <= segments; ++k) {
    const double bearing = aQ - kPi * k / segments;
    points.push_back(RealPointToPoint(
        {aCentre.rx + aR * std::sin(bearing), aCentre.ry - aR * std::cos(bearing)}));
  }
  return points;
}

// A radial line drawn from its outer end to its inner end.
void RadialLine(TCanvas &aCanvas, TRealPoint aCentre, double aQ, double aT, double aOuter,
                double aInner) {
  const TPoint a = RealPointToPoint(GradPoint(aCentre, aQ, aT, aOuter));
  const TPoint b = RealPointToPoint(GradPoint(aCentre, aQ, aT, aInner));
  aCanvas.MoveTo(a.X, a.Y);
  aCanvas.LineTo(b.X, b.Y);
}

// A solid pen by the pen rule of aTool's system state, the brush cleared.
void SetProtractorPen(const TCommonObj &aTool, TCanvas &aCanvas, TColor aColor, double aWidth) {
  if (const TSysInfo *system = SysInfoOf(aTool)) {
    system->SetPen(aCanvas, aWidth, aColor);
  } else {
    aCanvas.Brush().SetStyle(bsClear);
    TSysInfo::ApplyPen(aCanvas, aColor, 0xC0C0C0, aWidth);
  }
}

// A plain pen of the given colour and width.
void PlainPen(TCanvas &aCanvas, TColor aColor, int aWidth) {
  aCanvas.Pen().SetStyle(psSolid);
  aCanvas.Pen().SetColor(aColor);
  aCanvas.Pen().SetWidth(aWidth);
}

} // namespace

// ---- TProtractor ----

TObjInfo TProtractor::GetObjInfo() {
  return MeasuringToolInfo(1010, QString::fromUtf16(kKindName), QStringLiteral("分度器を表示"),
                           QStringLiteral("tool_graduat.jpg"));
}

TObjParam TProtractor::DefaultParam() {
  return MeasuringToolParam(QString::fromUtf16(kKindName), kProtractorGrabCount, 0xFFFFFF, 32);
}

TProtractor::TProtractor(const TObjParam &pParam) : TDrawObj(pParam) {
  Param.ObjName = QString::fromUtf16(kKindName);
  SetPolygon(kDefaultShape);
  FVisible = true;
  FCaption = std::make_unique<TQvSimpleText>(QString());
  FCaption->TextNode().SetTextAlign(TTextNode::TTextLayout::tlTop);
  UpdateDirection();
}

TProtractor::~TProtractor() = default;

void TProtractor::AfterConstruction() {
  // The grab record is made anew for Param.Grabs handles there.
  TDrawObj::AfterConstruction();
  for (int i = 0; i < FGrabInfo->Count(); ++i) {
    FGrabInfo->SetGrabForm(i, TGrabType::gfOwn);
    FGrabInfo->SetVisible(i, true);
  }
  FGrabInfo->SetGrabForm(3, TGrabType::gfCircle);
}

void TProtractor::SetCaption(std::unique_ptr<IQvText> aCaption) {
  if (aCaption) FCaption = std::move(aCaption);
}

void TProtractor::UpdateDirection() {
  F右回 = !Param.Transform().Contains(tfLineSym);
}

void TProtractor::PlaceAt(TRealPoint aCentre) {
  if (FPolygon.size() < kShapePoints) return;
  Move(SubRealPoint(aCentre, FPolygon[4]));
  if (FMaker) FMaker->SetCenter();
  ReMake();
}

void TProtractor::CreateMode(TSysMode aMode) {
  FMaker = std::make_unique<TProtractorMake>(this);
  if (aMode == smExec) FEx = std::make_unique<TDrawExe>(this);
}

void TProtractor::DrawDragImage(TCanvas &pCanvas, const TGrabRect &pRect) {
  if (pRect.size() < size_t(kProtractorGrabCount)) return;
  const TPoint apex = RealPointToPoint(pRect[0]);
  const std::array<TPoint, 4> triangle{apex, RealPointToPoint(pRect[1]), RealPointToPoint(pRect[2]),
                                       apex};
  pCanvas.Polyline(triangle);
  const TPoint centre = RealPointToPoint(pRect[3]);
  pCanvas.MoveTo(apex.X, apex.Y);
  pCanvas.LineTo(centre.X, centre.Y);
  const double r = RealDistance(pRect[1], pRect[2]) / 2;
  const TLine base =
      RealLineToLine(ParallelRealLine(RealLine(pRect[2], pRect[1]), -r * kStripDepth));
  pCanvas.MoveTo(base.xa, base.ya);
  pCanvas.LineTo(base.xb, base.yb);
}

void TProtractor::DrawObj(TCanvas &pCanvas, std::span<const TRealPoint> pPolygon) {
  DrawProtractor(pCanvas, pPolygon, 1.0);
}

void TProtractor::LoadOption(TMetaStream &aStream) {
  TDrawObj::LoadOption(aStream);
  // The numbers of a protractor read mirrored run the other way from its
  // first drawing on, not only after the next ReMake.
  UpdateDirection();
}

bool TProtractor::Data(const QString &aCommand, const QVariantList &aArg) {
  if (aCommand == QStringView(kValueCommand)) return false;
  return TDrawObj::Data(aCommand, aArg);
}

bool TProtractor::Value(const QString &aCommand, QVariantList &aArg) {
  if (aCommand == QStringView(kValueCommand)) return false;
  return TDrawObj::Value(aCommand, aArg);
}

void TProtractor::ReMake() {
  UpdateDirection();
  TDrawObj::ReMake();
}

void TProtractor::PrintObj(TCanvas &aCanvas, double aZoom, int ax, int ay) {
  TDrawObj::PrintObj(aCanvas, aZoom, ax, ay);
}

TRealPoint TProtractor::AdsorbPoint() {
  if (FPolygon.size() < kShapePoints) return TDrawObj::AdsorbPoint();
  return FPolygon[4];
}

int TProtractor::OppositeGrab(int pGrab) {
  if (pGrab >= 0 && pGrab <= 2) return 3;
  if (pGrab == 3) return 0;
  return -1;
}

int TProtractor::AnchorGrab(int pGrab) {
  return OppositeGrab(pGrab);
}

int TProtractor::CreateAnchorGrab() {
  return 3;
}

void TProtractor::ZMDrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon, double aZoom) {
  DrawProtractor(aCanvas, aPolygon, aZoom);
}

bool TProtractor::PtInObj(TPoint pPoint) {
  if (FPolygon.size() < kShapePoints) return false;
  const std::span<const TRealPoint> P = FPolygon;
  if (!TDrawObj::PtInObj(pPoint)) return false;
  const std::array<TPoint, 4> box{RealPointToPoint(P[0]), RealPointToPoint(P[1]),
                                  RealPointToPoint(P[5]), RealPointToPoint(P[6])};
  if (!PointsBounds(box).Contains(pPoint)) return false;

  // The arc, sampled along the two quarters of the half ellipse with the
  // semi-axis r along the diameter and H across it.
  const double r = RealDistance(P[2], P[3]) / 2;
  const double H = RealDistance(P[1], P[2]);
  const double q = ZeroBearing(P);
  const int n = std::max(5, Round(H + r) / 9);
  const TPoint centre = RealPointToPoint(P[4]);
  bool first = true;
  TPoint previous;
  for (int quarter = 1; quarter <= 2; ++quarter) {
    const TReal4Point bezier = EllipseQuarterBezierAt(quarter, P[4], H, r, q);
    for (int k = 0; k <= n; ++k) {
      const TPoint sample = RealPointToPoint(BezierPoint(bezier, double(k) / n));
      if (Param.Coating) {
        if (!first) {
          const std::array<TPoint, 3> triangle{centre, previous, sample};
          if (PtInPolygon(triangle, pPoint)) return true;
        }
      } else if (std::abs(pPoint.X - sample.X) + std::abs(pPoint.Y - sample.Y) <= kArcReach) {
        return true;
      }
      previous = sample;
      first = false;
    }
  }

  // The band about the base line.
  const TRealLine base = RealLine(P[6], P[5]);
  const TRealLine up = ParallelRealLine(base, kBaseBand);
  const TRealLine down = ParallelRealLine(base, -kBaseBand);
  const std::array<TRealPoint, 4> band{up.rPointA(), up.rPointB(), down.rPointB(), down.rPointA()};
  return PtInRealPolygon(band, PointToRealPoint(pPoint));
}

bool TProtractor::CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) {
  if (pRect.size() < size_t(kProtractorGrabCount) || pNo < 0 || pNo > 3) return false;
  const TRealPoint n = AddRealPoint(pRect[size_t(pNo)], PointToRealPoint(pOffset));
  double measure = 0;
  switch (pNo) {
  case 0:
    measure = RealDistance(pRect[3], PerpendicularFoot(RealLine(pRect[0], pRect[3]), n));
    break;
  case 1:
  case 2:
    measure = RealDistance(pRect[3], PerpendicularFoot(RealLine(pRect[2], pRect[1]), n));
    break;
  default:
    measure = RealDistance(pRect[0], PerpendicularFoot(RealLine(pRect[0], pRect[3]), n));
    break;
  }
  return measure >= kMinRadius;
}

TGrabRect TProtractor::FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int) {
  TGrabRect g = pDragRect;
  if (g.size() < size_t(kProtractorGrabCount) || pNo < 0 || pNo > 3) return g;
  const TRealPoint n = AddRealPoint(g[size_t(pNo)], PointToRealPoint(pOffset));
  TRealPoint &apex = g[0];
  TRealPoint &centre = g[3];

  // 1. The dragged grab moves along its own line and sets the radius.
  double radius = 0;
  switch (pNo) {
  case 0:
    apex = PerpendicularFoot(RealLine(apex, centre), n);
    radius = RealDistance(apex, centre);
    break;
  case 1:
  case 2:
    g[size_t(pNo)] = PerpendicularFoot(RealLine(g[2], g[1]), n);
    radius = RealDistance(g[size_t(pNo)], centre);
    break;
  default:
    centre = PerpendicularFoot(RealLine(apex, centre), n);
    radius = RealDistance(apex, centre);
    break;
  }

  // 2. A true semicircle of that radius about the centre, built upright
  // (apex straight above the centre) and turned back into place.
  const double a = RealPointAngle(centre, apex);
  RotateRealPoints(std::span(g).first(size_t(kProtractorGrabCount)), centre, 2 * kPi - a);
  apex = {centre.rx, centre.ry - radius};
  const TRealLine across = PerpendicularAt(RealLine(apex, centre), radius, 1);
  g[2] = across.rPointA();
  g[1] = across.rPointB();
  RotateRealPoints(std::span(g).first(size_t(kProtractorGrabCount)), centre, a);

  // 3. A diameter within a pixel of vertical or horizontal puts the centre
  // level with or plumb under the apex.
  const TPoint g1 = RealPointToPoint(g[1]);
  const TPoint g2 = RealPointToPoint(g[2]);
  if (std::abs(g1.X - g2.X) <= 1) centre.ry = apex.ry;
  if (std::abs(g1.Y - g2.Y) <= 1) centre.rx = apex.rx;
  return g;
}

void TProtractor::GrabToPolygon(std::span<const TRealPoint> aGrab) {
  if (aGrab.size() < 3) return;
  const TRealPoint g0 = aGrab[0];
  const TRealPoint g1 = aGrab[1];
  const TRealPoint g2 = aGrab[2];
  std::vector<TRealPoint> P(kShapePoints);
  P[2] = g1;
  P[3] = g2;
  P[4] = MidRealPoint(g1, g2);
  const double h = DistanceToRealLine(RealLine(g2, g1), g0);
  const TRealLine top = ParallelRealLine(RealLine(g2, g1), h);
  P[0] = PerpendicularFoot(top, g2);
  P[1] = PerpendicularFoot(top, g1);
  const TRealLine strip = ParallelRealLine(RealLine(g1, g2), h * kStripDepth);
  P[5] = PerpendicularFoot(strip, g1);
  P[6] = PerpendicularFoot(strip, g2);
  FPolygon = std::move(P);
}

void TProtractor::PolygonToGrab(std::span<TRealPoint> aGrab) {
  if (FPolygon.size() < kShapePoints) return;
  const std::array<TRealPoint, kProtractorGrabCount> grabs{MidRealPoint(FPolygon[0], FPolygon[1]),
                                                           FPolygon[2], FPolygon[3], FPolygon[4]};
  std::copy_n(grabs.begin(), std::min(aGrab.size(), grabs.size()), aGrab.begin());
}

int TProtractor::MinGrabs() {
  Param.Grabs = kProtractorGrabCount;
  return kProtractorGrabCount;
}

bool TProtractor::IsCreateEnd_(int, std::span<TRealPoint>, TPoint) {
  return true;
}

bool TProtractor::PtInGrab(int aNo, int X, int Y) {
  if (!PtInObj({X, Y})) return false;
  if (aNo < 0 || aNo > 2) return false;
  std::array<TRealPoint, kProtractorGrabCount> grabs{};
  PolygonToGrab(grabs);
  const TPoint c = RealPointToPoint(grabs[size_t(aNo)]);
  const int half = Round(0.09 * RealDistance(FPolygon[0], FPolygon[1]));
  return Rect(c.X - half, c.Y - half, c.X + half, c.Y + half).Contains({X, Y});
}

void TProtractor::DrawGrab(TCanvas &, int) {}

TRect TProtractor::GetGrabRect(int) {
  return Rect(0, 0, 0, 0);
}

void TProtractor::ScaleDrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon,
                               double aZoom) {
  DrawProtractor(aCanvas, aPolygon, aZoom);
}

void TProtractor::DrawProtractor(TCanvas &pCanvas, std::span<const TRealPoint> P, double z) {
  if (P.size() < kShapePoints) return;
  const TRealPoint C = P[4];
  const double r = RealDistance(P[2], P[3]) / 2;
  if (!std::isfinite(r)) return;
  const double q = ZeroBearing(P);
  // The graduation's centre, half a pixel off as the platform's arcs lie.
  const TRealPoint Cg{C.rx - 0.5, C.ry + 0.5};
  const int zoomWidth = z > 1 ? Round(z) : 1;

  // The half disc and its arc.
  PrepareCanvas(pCanvas);
  const TPen linePen = pCanvas.Pen();
  pCanvas.Pen().SetStyle(psClear);
  const std::vector<TPoint> arc = HalfArc(Cg, r, q);
  pCanvas.Polygon(arc);
  pCanvas.Pen() = linePen;
  pCanvas.Polyline(arc);

  // The two inner arcs.
  SetProtractorPen(*this, pCanvas, kScaleColor, Param.Width);
  pCanvas.Polyline(HalfArc(Cg, r * 13 / 25, q));
  pCanvas.Polyline(HalfArc(Cg, r * 13 / 25 * 30 / 52, q));

  // The base strip (the brush is clear: only its outline).
  pCanvas.Pen().SetColor(clBlack);
  std::vector<TPoint> strip{RealPointToPoint(P[2]), RealPointToPoint(P[3]), RealPointToPoint(P[6]),
                            RealPointToPoint(P[5])};
  if (Param.Coating) {
    pCanvas.Polygon(strip);
  } else {
    strip.push_back(strip.front());
    pCanvas.Polyline(strip);
  }

  // The line from the centre to the apex.
  PlainPen(pCanvas, clBlack, 2);
  const TPoint c = RealPointToPoint(C);
  const TPoint apex = RealPointToPoint(MidRealPoint(P[0], P[1]));
  pCanvas.MoveTo(c.X, c.Y);
  pCanvas.LineTo(apex.X, apex.Y);
  pCanvas.Pen().SetWidth(1);

  if (r > kDetailRadius) {
    // The 1-degree ticks.
    PlainPen(pCanvas, clBlack, zoomWidth);
    for (int t = 1; t < 180; ++t)
      if (t % 5 != 0) RadialLine(pCanvas, Cg, q, t, r, r * 0.95);

    // The numbers, upright on the radius with their tops outward.
    TMetaFont &font = FCaption->Font();
    font.SetName(QString::fromUtf16(kNumberFont));
    font.SetStyle(fsBold);
    font.SetColor(kNumberColor);
    FCaption->SetZoom(z);
    const int b = F右回 ? 180 : 0;
    for (int i = 0; i <= 18; ++i) {
      const QString text = QString::number(std::abs(b - 10 * i));
      const double height = std::trunc(-r / (i == 9 ? 11 : 14));
      font.SetHeight(int(std::clamp(height, -1e6, 0.0)));
      const double w = std::fabs(height / 2);
      const TRealPoint at = GradPoint(C, q, 10 * i, r * 0.87);
      const double hw = text.size() * w / 2 + 0.5;
      const double hh = w + 0.5;
      const double angle = q + 10 * i * kPi / 180 - kPi;
      std::array<TRealPoint, 4> box{{{at.rx - hw, at.ry - hh},
                                     {at.rx + hw, at.ry - hh},
                                     {at.rx + hw, at.ry + hh},
                                     {at.rx - hw, at.ry + hh}}};
      RotateRealPoints(box, at, angle);
      FCaption->SetText(text);
      FCaption->DrawText(pCanvas, box, 1);
    }
  }

  // The red graduation: 5- and 10-degree ticks and the inner lines.
  PlainPen(pCanvas, kScaleColor, zoomWidth);
  for (int i = 0; i <= 17; ++i) {
    const int t = 10 * i + 5;
    RadialLine(pCanvas, Cg, q, t, r, r * 0.93);
    if (t == 45 || t == 135)
      RadialLine(pCanvas, Cg, q, t, r * 0.38, 0);
    else
      RadialLine(pCanvas, Cg, q, t, r * 0.38, r * 0.3);
    if (i > 0) {
      RadialLine(pCanvas, Cg, q, 10 * i, r, r * 0.9);
      RadialLine(pCanvas, Cg, q, 10 * i, r * 0.52, r * 0.3);
    }
  }
}

// ---- TProtractorMake ----

void TProtractorMake::ReMake(const TGrabRect &aGrab) {
  auto *owner = dynamic_cast<TProtractor *>(FSelf);
  if (!owner || owner->Polygon().size() != kShapePoints || aGrab.size() < 3) {
    TDrawMake::ReMake(aGrab);
    return;
  }
  // Grabs that only moved (a drag, a nudge) move the polygon as it is:
  // made again from the grabs, the base strip of a new protractor (12 deep)
  // would take the fifteenth of its height, and undoing the move, which
  // moves it back, would not give the protractor back.
  std::array<TRealPoint, kProtractorGrabCount> current{};
  owner->PolygonToGrab(current);
  const TRealPoint offset = SubRealPoint(aGrab[1], current[1]);
  if (SubRealPoint(aGrab[0], current[0]) != offset ||
      SubRealPoint(aGrab[2], current[2]) != offset) {
    TDrawMake::ReMake(aGrab);
    return;
  }
  Invalidate(false);
  std::vector<TRealPoint> moved(owner->Polygon().begin(), owner->Polygon().end());
  for (TRealPoint &point : moved)
    point = AddRealPoint(point, offset);
  owner->SetPolygon(moved);
  SetCenter();
  Update();
  Invalidate(false);
}

void TProtractorMake::SetCenter() {
  SetBounds();
  auto *owner = dynamic_cast<TDrawObj *>(FSelf);
  if (!owner || owner->Polygon().size() < kShapePoints) return;
  const TRealPoint centre = owner->Polygon()[4];
  owner->SetBCenter(centre);
  owner->SetRCenter(centre);
}

void RegisterProtractor(TObjClassList &aList) {
  aList.Add<TProtractor>();
}

} // namespace lumora
