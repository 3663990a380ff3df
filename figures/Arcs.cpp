#include "figures/Arcs.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/drawable/DrawExe.h"
#include "core/geometry/Geometry.h"
#include "core/model/ClassRegistry.h"
#include "core/model/GrabInfo.h"
#include "core/stream/MetaStream.h"
#include "core/support/RectOps.h"
#include "core/system/Utilities.h"
#include "figures/FigureClasses.h"
#include "platform/graphics/Canvas.h"
#include "platform/system/Exception.h"

namespace lumora {

namespace {

constexpr int kGrabs = 4;
// At most this many hit-test samples: a figure read from a book may be as
// large as the page coordinates allow.
constexpr int kMaxHitSamples = 8192;
// Hit-test samples lie at most this far apart along the arc.
constexpr double kHitSpacing = 6;
// Bearings closer than this (radians) are one.
constexpr double kOneBearing = 1e-9;

// The bearing of aPoint seen from aCentre in [0, 2 pi).
double Bearing(TRealPoint aCentre, TRealPoint aPoint) {
  const double b = RealPointAngle(aCentre, aPoint);
  return b < 0 ? b + 2 * kPi : b;
}

// [0, 2 pi).
double Normalised(double a) {
  a = std::fmod(a, 2 * kPi);
  if (a < 0) a += 2 * kPi;
  return a >= 2 * kPi ? 0 : a;
}

// The point at bearing aBearing (radians) and distance aRadius from aCentre.
TRealPoint AtBearing(TRealPoint aCentre, double aRadius, double aBearing) {
  const double deg = std::fmod(aBearing * 180 / kPi, 360.0);
  return CirclePointDeg(aCentre, aRadius, deg + 180);
}

std::span<const TRealPoint> ArcGrabs(std::span<const TRealPoint> aPolygon) {
  if (aPolygon.size() < size_t(kGrabs)) return {};
  return aPolygon.first(size_t(kGrabs));
}

// The default figure: a quarter circle of radius 80 about (0, 0) from twelve
// to three o'clock.
std::vector<TRealPoint> DefaultShape() {
  const TRealPoint centre{0, 0};
  const double r = RealDistance(centre, {0, -80});
  return {centre, CirclePointDeg(centre, r, 180), CirclePointDeg(centre, r, 225),
          CirclePointDeg(centre, r, 270)};
}

TObjInfo ArcInfo(int32_t aIndex, const char16_t *aKind, const QString &aHint, const QString &aIcon,
                 TFormType aForm) {
  const QString kind = QString::fromUtf16(aKind);
  TObjInfo info = FigureInfo(aIndex, kind, kind, aHint, aIcon, 0);
  info.FormType = aForm;
  return info;
}

TObjParam ArcParam(const char16_t *aKind, TColor aFace, bool aCoating) {
  TObjParam param = FigureParam(QString::fromUtf16(aKind), kGrabs);
  param.FaceColor = aFace;
  param.Coating = aCoating;
  return param;
}

// Within the band of half-width aWidth along the segment aFrom-aTo.
bool InBand(TPoint aFrom, TPoint aTo, TPoint aPoint, double aWidth) {
  const double dx = double(aTo.X) - aFrom.X, dy = double(aTo.Y) - aFrom.Y;
  const double px = double(aPoint.X) - aFrom.X, py = double(aPoint.Y) - aFrom.Y;
  const double length2 = dx * dx + dy * dy;
  if (length2 <= 0) return std::hypot(px, py) <= aWidth;
  const double t = (px * dx + py * dy) / length2;
  if (t < 0 || t > 1) return false;
  return std::abs(px * dy - py * dx) / std::sqrt(length2) <= aWidth;
}

bool InFan(TPoint aCentre, const std::vector<TPoint> &aSamples, TPoint aPoint) {
  TPoint previous = aCentre;
  for (TPoint sample : aSamples) {
    const std::array<TPoint, 3> triangle{aCentre, previous, sample};
    if (PtInPolygon(triangle, aPoint)) return true;
    previous = sample;
  }
  return false;
}

bool NearASample(const std::vector<TPoint> &aSamples, TPoint aPoint) {
  return std::any_of(aSamples.begin(), aSamples.end(), [&](TPoint s) {
    return std::abs(int64_t(aPoint.X) - s.X) + std::abs(int64_t(aPoint.Y) - s.Y) <= 9;
  });
}

} // namespace

// ---- TCustomArc ----

TCustomArc::TCustomArc(const TObjParam &pParam, const QString &aKind) : TDrawObj(pParam) {
  Param.ObjName = aKind;
  SetPolygon(DefaultShape());
  FVisible = true;
  ActiveGrabNo = -1;
}

TCustomArc::TArcSpan TCustomArc::Span(std::span<const TRealPoint> P) {
  TArcSpan arc;
  if (P.size() < size_t(kGrabs)) return arc;
  arc.Centre = P[0];
  arc.Radius = RealDistance(P[0], P[2]);
  // Turned so that P2 lies straight up; bearings in (-pi, pi].
  const double turn = -RealPointAngle(P[0], P[2]);
  const double b1 = RealPointAngle(P[0], RotateRealPoint(P[1], P[0], turn));
  const double b3 = RealPointAngle(P[0], RotateRealPoint(P[3], P[0], turn));
  arc.FromP1 = b3 >= b1;
  arc.Start = Bearing(P[0], arc.FromP1 ? P[1] : P[3]);
  // Measured in the turned position: an arc collapsed onto P2 stays empty
  // however the bearings round.
  arc.Sweep = std::abs(b3 - b1);
  if (arc.Sweep == 0 && std::abs(b1) > kOneBearing) arc.Sweep = 2 * kPi;
  return arc;
}

bool TCustomArc::RunsFromP1(std::span<const TRealPoint> P) {
  return Span(P).FromP1;
}

TRect TCustomArc::ArcBounds(std::span<const TRealPoint> P) {
  if (P.size() < size_t(kGrabs)) return {};
  const TArcSpan arc = Span(P);
  const TRealPoint c = arc.Centre;
  const double r = arc.Radius;
  const double s = arc.Start;
  const double sweep = arc.Sweep;
  // The ends at the radius, as the arc is drawn.
  const TRealPoint ends[] = {AtBearing(c, r, s), AtBearing(c, r, s + sweep)};
  double left = c.rx, right = c.rx, top = c.ry, bottom = c.ry;
  for (const TRealPoint &e : ends) {
    // An end within 0.2 of the line through the centre counts as on it.
    if (std::abs(e.rx - c.rx) > 0.2) {
      left = std::min(left, e.rx);
      right = std::max(right, e.rx);
    }
    if (std::abs(e.ry - c.ry) > 0.2) {
      top = std::min(top, e.ry);
      bottom = std::max(bottom, e.ry);
    }
  }
  // The circle's extreme points that the arc passes: up, right, down, left.
  for (int k = 0; k < 4; ++k) {
    if (Normalised(k * kPi / 2 - s) > sweep) continue;
    switch (k) {
    case 0:
      top = std::min(top, c.ry - r);
      break;
    case 1:
      right = std::max(right, c.rx + r);
      break;
    case 2:
      bottom = std::max(bottom, c.ry + r);
      break;
    default:
      left = std::min(left, c.rx - r);
      break;
    }
  }
  const TPoint topLeft = RealPointToPoint({left, top});
  const TPoint bottomRight = RealPointToPoint({right, bottom});
  return {topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y};
}

void TCustomArc::CreateMode(TSysMode aMode) {
  FMaker = std::make_unique<TArcMake>(this);
  if (aMode == smExec) FEx = std::make_unique<TDrawExe>(this);
}

void TCustomArc::DrawDragImage(TCanvas &pCanvas, const TGrabRect &pRect) {
  FDragImage.clear();
  if (pRect.size() < size_t(kGrabs)) return;
  std::array<TRealPoint, kGrabs> g{pRect[0], pRect[1], pRect[2], pRect[3]};
  if (ActiveGrabNo == 1) g[2] = g[3] = g[1];
  if (ActiveGrabNo == 2) g[3] = g[2];
  for (const TRealPoint &p : g) {
    const TPoint point = RealPointToPoint(p);
    if (FDragImage.empty() || FDragImage.back() != point) FDragImage.push_back(point);
  }
  if (FDragImage.back() != FDragImage.front()) FDragImage.push_back(FDragImage.front());
  // A band that runs out and back along one segment would erase itself in
  // the caller's not-xor pen: the segment is drawn once.
  if (FDragImage.size() == 3) FDragImage.pop_back();
  pCanvas.Polyline(FDragImage);
}

void TCustomArc::HideDragImage(TCanvas &pCanvas, const TGrabRect &) {
  if (!FDragImage.empty()) pCanvas.Polyline(FDragImage);
}

bool TCustomArc::Data(const QString &aCommand, const QVariantList &aArg) {
  if (aCommand != QStringView(kValueCommand)) return TDrawObj::Data(aCommand, aArg);
  if (aArg.size() < 2 || FPolygon.size() < size_t(kGrabs)) return false;
  // An end on the centre gives no direction to turn from.
  if (!(RealDistance(FPolygon[0], FPolygon[1]) > 0)) return false;
  const int32_t degrees = VarRecToInt(aArg[1]);
  float angle = float(double(degrees) * kPi / 180);
  if (angle < 0) angle += float(2 * kPi);
  FPolygon[2] = RotateRealPoint(FPolygon[1], FPolygon[0], double(angle) / 2);
  FPolygon[3] = RotateRealPoint(FPolygon[1], FPolygon[0], double(angle));
  if (FMaker) FMaker->Refresh();
  return true;
}

bool TCustomArc::Value(const QString &aCommand, QVariantList &aArg) {
  if (aCommand != QStringView(kValueCommand)) return TDrawObj::Value(aCommand, aArg);
  if (FPolygon.size() < size_t(kGrabs)) return false;
  const std::span<const TRealPoint> P(FPolygon);
  // A figure of no radius (damaged in its book) has no angle.
  if (!(RealDistance(P[0], P[2]) > 0)) return false;
  const double a = AngleBetweenRays(P[0], P[2], P[1]);
  const double b = AngleBetweenRays(P[0], P[2], P[3]);
  int32_t degrees = 0;
  if (a != 0 || b != 0) degrees = Round((2 * kPi - (std::max(a, b) - std::min(a, b))) * 180 / kPi);
  aArg = {QVariant(degrees)};
  return true;
}

void TCustomArc::ReMake() {
  if (!FPolygon.empty()) TDrawObj::ReMake();
}

int TCustomArc::OppositeGrab(int pGrab) {
  return pGrab >= 1 && pGrab <= 3 ? 0 : -1;
}

int TCustomArc::AnchorGrab(int pGrab) {
  return OppositeGrab(pGrab);
}

int TCustomArc::CreateAnchorGrab() {
  return 3;
}

bool TCustomArc::CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) {
  if (pNo < 0 || pNo > 3 || pRect.size() < size_t(kGrabs)) return false;
  const std::span<const TRealPoint> P = pRect.first(size_t(kGrabs));
  if (pNo == 0) return true;
  TRealPoint M = AddRealPoint(P[size_t(pNo)], PointToRealPoint(pOffset));
  if (pNo == 2) return RealDistance(M, P[0]) > 9;
  // An end is measured where it will lie: on the circle at its bearing.
  M = AtBearing(P[0], RealDistance(P[0], P[2]), Bearing(P[0], M));
  return RealDistance(M, pNo == 1 ? P[3] : P[1]) > 5;
}

TGrabRect TCustomArc::FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int) {
  TGrabRect result = pDragRect;
  if (pNo < 0 || pNo > 3 || pDragRect.size() < size_t(kGrabs)) return result;
  const std::span<const TRealPoint> P(pDragRect.data(), size_t(kGrabs));
  const TRealPoint offset = PointToRealPoint(pOffset);
  const TRealPoint M = AddRealPoint(P[size_t(pNo)], offset);

  // Drawn out: the grab follows the mouse until the last one is placed.
  if (ActiveGrabNo > 0) {
    if (pNo < 3) {
      result[size_t(pNo)] = M;
      if (pNo == 2) result[1] = AtBearing(P[0], RealDistance(P[0], M), Bearing(P[0], P[1]));
      return result;
    }
    ActiveGrabNo = -1;
  }

  if (pNo == 0) {
    for (size_t i = 0; i < size_t(kGrabs); ++i)
      result[i] = AddRealPoint(P[i], offset);
    return result;
  }

  // The sector keeps which end is its start; the arc starts at P1.
  const bool sector = dynamic_cast<const TkCircleoug *>(this) != nullptr;
  const bool fromP1 = RunsFromP1(P);
  // Turned about the centre so that the reference end lies straight up.
  const TRealPoint &reference = sector && pNo == 1 ? P[3] : P[1];
  const double turn = -RealPointAngle(P[0], reference);
  std::array<TRealPoint, kGrabs> T;
  for (size_t i = 0; i < size_t(kGrabs); ++i)
    T[i] = RotateRealPoint(P[i], P[0], turn);
  const TRealPoint Mt = RotateRealPoint(M, P[0], turn);
  double r = RealDistance(P[0], P[2]);
  double e1 = 0, e2 = 0;
  bool middle = true;
  if (pNo == 2) {
    r = RealDistance(P[0], M);
    e2 = Bearing(P[0], T[3]);
    middle = Bearing(P[0], Mt) <= e2;
  } else if (pNo == 1 && !sector) {
    e1 = Bearing(P[0], Mt);
    e2 = Bearing(P[0], T[3]);
    middle = e2 >= e1;
  } else if (pNo == 3 && !sector) {
    e2 = Bearing(P[0], Mt);
  } else if (pNo == 1) {
    e1 = Bearing(P[0], Mt);
    middle = !fromP1;
  } else {
    e2 = Bearing(P[0], Mt);
    middle = fromP1;
  }
  const double m = (e1 + e2) / 2 + (middle ? 0 : kPi);
  result[1] = RotateRealPoint(AtBearing(P[0], r, e1), P[0], -turn);
  result[2] = RotateRealPoint(AtBearing(P[0], r, m), P[0], -turn);
  result[3] = RotateRealPoint(AtBearing(P[0], r, e2), P[0], -turn);
  return result;
}

int TCustomArc::ActiveGrab(int pSequence) {
  ActiveGrabNo = pSequence + 1;
  return pSequence + 1;
}

bool TCustomArc::IsCreateEnd(TMouseButton, int pSequence, std::span<TRealPoint> pRect, TPoint) {
  Param.Grabs = pSequence + 1;
  if (pSequence != 3) return false;
  // A click with no move before it has put neither the middle nor the last
  // end in place: the ordinary rule does, as the move would have.
  ActiveGrabNo = -1;
  if (pRect.size() >= size_t(kGrabs)) {
    const TGrabRect placed = FormatGrab(3, {0, 0}, TGrabRect(pRect.begin(), pRect.end()), 0);
    std::copy_n(placed.begin(), kGrabs, pRect.begin());
  }
  return true;
}

int TCustomArc::MinGrabs() {
  Param.Grabs = kGrabs;
  return kGrabs;
}

void TCustomArc::GrabToPolygon(std::span<const TRealPoint> aGrab) {
  TDrawObj::GrabToPolygon(aGrab.first(std::min(aGrab.size(), size_t(kGrabs))));
}

void TCustomArc::ReadPayload(TMetaStream &aStream) {
  TDrawObj::ReadPayload(aStream);
  if (FPolygon.size() < size_t(kGrabs))
    throw EReadError(QStringLiteral("An arc of %1 points").arg(FPolygon.size()));
  FPolygon.resize(size_t(kGrabs));
  Param.Grabs = kGrabs;
  if (FGrabInfo && FGrabInfo->Count() != kGrabs) FGrabInfo->SetCount(kGrabs);
}

std::vector<TPoint> TCustomArc::HitSamples(std::span<const TRealPoint> P) {
  std::vector<TPoint> samples;
  if (P.size() < size_t(kGrabs)) return samples;
  const TArcSpan arc = Span(P);
  int n = Round(RealDistance(P[3], P[1]));
  if (n > 100) n /= 2;
  if (n < 30) n = arc.Radius < 40 ? 20 : 40;
  // A long arc with near ends (most of a circle) needs more than its chord
  // gives.
  const double steps = std::ceil(arc.Radius * arc.Sweep / kHitSpacing);
  if (steps > n) n = int(std::min(steps, double(kMaxHitSamples)));
  n = std::min(n, kMaxHitSamples);
  samples.reserve(size_t(n) + 3);
  for (int k = 0; k <= n; ++k)
    samples.push_back(
        RealPointToPoint(AtBearing(arc.Centre, arc.Radius, arc.Start + arc.Sweep * k / n)));
  return samples;
}

TRect TCustomArc::HitFrame(const TRect &aFrame) const {
  return InflateRect(aFrame, Param.Width / 2 + 1, 1);
}

// ---- TkCircleko ----

TObjInfo TkCircleko::GetObjInfo() {
  return ArcInfo(550, kKindName, QStringLiteral("円弧をかく"), QStringLiteral("fig_arc.jpg"),
                 TFormType{otAtLine});
}

TObjParam TkCircleko::DefaultParam() {
  return ArcParam(kKindName, clNone, false);
}

TkCircleko::TkCircleko(const TObjParam &pParam)
    : TCustomArc(pParam, QString::fromUtf16(kKindName)) {
  FCoating = Param.Coating;
}

std::vector<TPoint> TkCircleko::ArcPoints(std::span<const TRealPoint> aPolygon) {
  std::vector<TPoint> points;
  const std::span<const TRealPoint> P = ArcGrabs(aPolygon);
  if (P.empty()) return points;
  const TArcSpan arc = Span(P);
  const TRealPoint c = arc.Centre;
  const double theta = arc.Sweep;
  const double r = arc.Radius;
  int g = std::max(1, Round(2 * r * theta * 1.22 / kPi));
  if (r > 90) g = std::max(1, Round(g * 0.7));
  g = std::min(g, kMaxSteps);
  points.reserve(size_t(g) + 3);
  for (int k = 0; k <= g; ++k) {
    const double a = k * theta / g;
    points.push_back(RealPointToPoint({c.rx + r * std::sin(a), c.ry - r * std::cos(a)}));
  }
  points.push_back(points.back());
  points.push_back(points.back());
  RotatePoints(points, c, arc.Start);
  return points;
}

void TkCircleko::DrawObj(TCanvas &pCanvas, std::span<const TRealPoint> pPolygon) {
  PrepareCanvas(pCanvas);
  const std::vector<TPoint> points = ArcPoints(pPolygon);
  if (points.empty()) return;
  if (Param.Coating) {
    // The segment is filled without an edge of its own: the line is the arc.
    const TPenStyle style = pCanvas.Pen().Style();
    pCanvas.Pen().SetStyle(psClear);
    pCanvas.Polygon(points);
    pCanvas.Pen().SetStyle(style);
  }
  if (Param.LineColor != clNone) pCanvas.Polyline(points);
}

void TkCircleko::DrawCenterCross(TCanvas &aCanvas) {
  if (!Param.ActType.Contains(atCenter) || FPolygon.empty()) return;
  const TPoint c = RealPointToPoint(FPolygon[0]);
  const int x = std::clamp(c.X, INT32_MIN + 5, INT32_MAX - 5);
  const int y = std::clamp(c.Y, INT32_MIN + 5, INT32_MAX - 5);
  aCanvas.Pen().SetStyle(psSolid);
  aCanvas.Pen().SetWidth(Param.Width);
  aCanvas.Pen().SetColor(Param.LineColor);
  aCanvas.MoveTo(x - 5, y);
  aCanvas.LineTo(x + 5, y);
  aCanvas.MoveTo(x, y - 5);
  aCanvas.LineTo(x, y + 5);
}

bool TkCircleko::PtInObj(TPoint pPoint) {
  const std::span<const TRealPoint> P = ArcGrabs(FPolygon);
  if (P.empty()) return false;
  const double r = RealDistance(P[0], P[2]);
  const TPoint topLeft = RealPointToPoint({P[0].rx - r, P[0].ry - r});
  const TPoint bottomRight = RealPointToPoint({P[0].rx + r, P[0].ry + r});
  const TRect square{topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y};
  if (!HitFrame(square).Contains(pPoint)) return false;
  std::vector<TPoint> samples = HitSamples(P);
  samples.push_back(samples.back());
  // The line hits whether coated or not.
  if (NearASample(samples, pPoint)) return true;
  if (!FCoating) return false;
  // Coated: inside the fan of the samples, or inside the segment as it is
  // filled (beyond a half circle it holds more than the fan).
  if (InFan(RealPointToPoint(P[0]), samples, pPoint)) return true;
  const std::vector<TPoint> segment = ArcPoints(P);
  // Its chord counted in, as the filling covers it.
  return PtInPolygon(segment, pPoint) || InBand(segment.front(), segment.back(), pPoint, 1);
}

// ---- TkCircleoug ----

TObjInfo TkCircleoug::GetObjInfo() {
  return ArcInfo(540, kKindName, QStringLiteral("扇形をかく"), QStringLiteral("fig_fan.jpg"),
                 TFormType{otLine, otSurface});
}

TObjParam TkCircleoug::DefaultParam() {
  return ArcParam(kKindName, 0xFFFFFF, true);
}

TkCircleoug::TkCircleoug(const TObjParam &pParam)
    : TCustomArc(pParam, QString::fromUtf16(kKindName)) {}

void TkCircleoug::MakeArcData(std::span<const TRealPoint> aPolygon) {
  FArcData.clear();
  const std::span<const TRealPoint> P = ArcGrabs(aPolygon);
  if (P.empty()) return;
  const TArcSpan arc = Span(P);
  const TRealPoint c = arc.Centre;
  const double r = arc.Radius;
  // The ends on the circle at their bearings, wherever the points lie.
  const TRealPoint start = AtBearing(c, r, arc.Start);
  const TRealPoint end = AtBearing(c, r, arc.Start + arc.Sweep);
  // Angles of the circle's quarters, which run from nine o'clock.
  double as = Normalised(arc.Start + kPi / 2);
  double ae = as + arc.Sweep;
  const int h = Round(2 * kPi * r / (4 * (0.023 * r + 1.13)));
  if (h <= 0) return;
  FArcData.reserve(size_t(4) * size_t(h) + 5);
  FArcData.push_back(start);
  bool middleTaken = false;
  int quarter = std::clamp(int(as / (kPi / 2)), 0, 3);
  bool ended = false;
  for (int step = 0; step < 5 && !ended; ++step) {
    const TReal4Point bezier = EllipseQuarterBezierAt(quarter, c, r, r, kPi);
    for (int k = 0; k <= h; ++k) {
      const double angle = k * 2 * kPi / (4 * h) + quarter * kPi / 2;
      if (angle < as) continue;
      if (angle > ae) {
        ended = true;
        break;
      }
      const TRealPoint sample = BezierPoint(bezier, double(k) / h);
      const TRealPoint &last = FArcData.back();
      if (RealDistance(sample, last) < 1) continue;
      if (!middleTaken && P[2].rx >= std::min(last.rx, sample.rx) &&
          P[2].rx <= std::max(last.rx, sample.rx) && P[2].ry >= std::min(last.ry, sample.ry) &&
          P[2].ry <= std::max(last.ry, sample.ry)) {
        FArcData.push_back(P[2]);
        middleTaken = true;
      }
      FArcData.push_back(sample);
    }
    if (++quarter > 3) {
      quarter = 0;
      as -= 2 * kPi;
      ae -= 2 * kPi;
    }
  }
  FArcData.push_back(end);
}

void TkCircleoug::DrawObj(TCanvas &pCanvas, std::span<const TRealPoint> pPolygon) {
  PrepareCanvas(pCanvas);
  MakeArcData(pPolygon);
  if (FArcData.empty()) return;
  std::vector<TPoint> outline;
  outline.reserve(FArcData.size() + 2);
  for (const TRealPoint &p : FArcData)
    outline.push_back(RealPointToPoint(p));
  outline.push_back(RealPointToPoint(pPolygon[0]));
  if (Param.Coating) {
    const TPenStyle style = pCanvas.Pen().Style();
    pCanvas.Pen().SetStyle(psClear);
    pCanvas.Polygon(outline);
    pCanvas.Pen().SetStyle(style);
  }
  if (Param.LineColor != clNone) {
    outline.push_back(outline.front());
    pCanvas.Polyline(outline);
  }
}

int TkCircleoug::OutlinePoints(std::span<TRealPoint> aPoints) {
  MakeArcData(FPolygon);
  if (FArcData.empty()) return 0;
  // The curved side and the centre, exactly as many as are copied.
  const size_t count = FArcData.size() + 1;
  if (aPoints.size() < count) return int(count);
  std::copy(FArcData.begin(), FArcData.end(), aPoints.begin());
  aPoints[count - 1] = FPolygon[0];
  return int(count);
}

bool TkCircleoug::PtInObj(TPoint pPoint) {
  const std::span<const TRealPoint> P = ArcGrabs(FPolygon);
  if (P.empty()) return false;
  if (!HitFrame(ArcBounds(P)).Contains(pPoint)) return false;
  const TPoint centre = RealPointToPoint(P[0]);
  std::vector<TPoint> samples = HitSamples(P);
  const TPoint first = samples.front(), last = samples.back();
  samples.push_back(centre);
  samples.push_back(first);
  // The outline hits whether coated or not; a coated sector inside as well.
  return NearASample(samples, pPoint) || InBand(first, centre, pPoint, 5) ||
         InBand(centre, last, pPoint, 5) || (Param.Coating && InFan(centre, samples, pPoint));
}

// ---- TArcMake ----

void TArcMake::SetCenter() {
  auto *owner = dynamic_cast<TDrawObj *>(FSelf);
  if (!owner || owner->Polygon().size() < size_t(kGrabs)) {
    TDrawMake::SetCenter();
    return;
  }
  const std::span<const TRealPoint> P(owner->Polygon().data(), size_t(kGrabs));
  owner->SetBoundsRect(InflateRect(TCustomArc::ArcBounds(P), owner->Param.Width / 2 + 1, 1));
  owner->SetRCenter(P[0]);
  owner->SetBCenter(dynamic_cast<TkCircleko *>(owner) ? P[2] : PolygonCentroid(P));
}

void RegisterArcFamily(TObjClassList &aList) {
  aList.Add<TkCircleoug>();
  aList.Add<TkCircleko>();
}

} // namespace lumora
