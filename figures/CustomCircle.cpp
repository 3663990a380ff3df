/*
 * Draws, hit-tests and reshapes an ellipse held as nothing but the four end points of its axes.
 * Axes turns those points into centre, half-lengths and angle, from which the outline is sampled
 * as four Bezier quarters. MakeCircleData leaves its samples in FCircleData, which painting, the
 * rubber band and OutlinePoints share and overwrite in turn; the bounds and the hit test sample
 * for themselves. A drag is worked out by AxisDrag from tangent lines, and AxisDragFits tries the
 * same drag to judge its result. TCircleMake writes the resulting bounds and centres back to its
 * owner.
 */
#include "figures/CustomCircle.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "core/drawable/DrawExe.h"
#include "core/support/RectOps.h"
#include "core/system/Utilities.h"
#include "figures/FigureClasses.h"
#include "platform/graphics/Canvas.h"

namespace lumora {

namespace {

constexpr size_t kAxisPoints = 4;
// Outline samples of a quarter for the bounds, by the length of axis 1-3.
int BoundsSteps(double aB) {
  // The caller passes the half-length B, so an axis 1-3 of 200 pixels arrives as 100 and gets 7
  // steps.
  if (aB < 90) return 5;
  if (aB < 140) return 7;
  if (aB < 230) return 9;
  return 14;
}

// A line through aAt in the direction of aFrom -> aTo.
TRealLine ParallelThrough(TRealPoint aAt, TRealPoint aFrom, TRealPoint aTo) {
  return RealLine(aAt, AddRealPoint(aAt, SubRealPoint(aTo, aFrom)));
}

} // namespace

// ---- TCustomCircle ----

TCustomCircle::TCustomCircle(const TObjParam &pParam) : TDrawObj(pParam) {
  FVisible = true;
}

TEllipseAxes TCustomCircle::Axes(std::span<const TRealPoint> aAxes) {
  TEllipseAxes axes;
  if (aAxes.size() < kAxisPoints) return axes;
  const TRealPoint &p0 = aAxes[0], &p1 = aAxes[1], &p2 = aAxes[2], &p3 = aAxes[3];
  axes.A = RealDistance(p2, p0) / 2;
  axes.B = RealDistance(p1, p3) / 2;
  axes.Angle = RealPointAngle(p3, p1);
  // For axes that halve each other this is the crossing point itself, so falling back to it moves
  // nothing in a sound figure.
  const TRealPoint middle = MidRealPoint(MidRealPoint(p0, p2), MidRealPoint(p1, p3));
  const TRealPoint cross = RealLineCrossPoint(RealLine(p0, p2), RealLine(p1, p3));
  // Nearly parallel axes cross far away from both; a centre there would put
  // the outline off the page.
  const bool crosses = cross != kParallelSentinel && std::isfinite(cross.rx) &&
                       std::isfinite(cross.ry) &&
                       RealDistance(cross, middle) <= axes.A + axes.B + 1;
  // With A = 50 and B = 30 a crossing up to 81 pixels from the middle is accepted.
  axes.Centre = crosses ? cross : middle;
  return axes;
}

TRect TCustomCircle::OutlineBounds(std::span<const TRealPoint> aAxes) {
  const TEllipseAxes axes = Axes(aAxes);
  const int g = BoundsSteps(axes.B);
  // The limits start inside out so that the first sample replaces all four.
  double left = 2147483647.0, top = 2147483647.0;
  double right = -2147483647.0, bottom = -2147483647.0;
  for (int q = 0; q < 4; ++q) {
    const TReal4Point bezier = EllipseQuarterBezierAt(q, axes.Centre, axes.A, axes.B, axes.Angle);
    for (int k = 0; k <= g; ++k) {
      const TRealPoint p = BezierPoint(bezier, double(k) / g);
      left = std::min(left, p.rx);
      top = std::min(top, p.ry);
      right = std::max(right, p.rx);
      bottom = std::max(bottom, p.ry);
    }
  }
  return {RoundReal(left), RoundReal(top), RoundReal(right), RoundReal(bottom)};
}

int TCustomCircle::MakeCircleData(std::span<const TRealPoint> aAxes, bool aDragImage) {
  FCircleData.clear();
  if (aAxes.size() < kAxisPoints) return 0;
  const TEllipseAxes axes = Axes(aAxes);
  // The product is computed in floating point, so nothing is cut off before Round: A = 50 gives 60
  // steps per quarter. Only axis 0-2 sets the count.
  int n = aDragImage ? kDragImageSteps : Round(axes.A * 3 * 2 / 5);
  if (n <= 0) return n;
  n = std::min(n, kMaxSteps);
  // Each quarter yields n + 1 samples, both ends included, so 4n + 4 is the most that can be kept.
  FCircleData.reserve(size_t(4) * size_t(n) + 4);
  // A starting point far off the page makes the first sample pass the distance test below.
  TRealPoint last{double(std::numeric_limits<int32_t>::max()),
                  double(std::numeric_limits<int32_t>::max())};
  for (int q = 0; q < 4; ++q) {
    const TReal4Point bezier = EllipseQuarterBezierAt(q, axes.Centre, axes.A, axes.B, axes.Angle);
    for (int k = 0; k <= n; ++k) {
      const TRealPoint p = BezierPoint(bezier, double(k) / n);
      // Distance is taken from the last kept point after rounding, not from the last sample. After
      // (10, 10) is kept, a sample at (10.6, 10.4) lies 0.72 away and is dropped; this also
      // removes the repeated point where two quarters join.
      if (RealDistance(p, last) < 1) continue;
      const TPoint kept = RealPointToPoint(p);
      FCircleData.push_back(kept);
      last = PointToRealPoint(kept);
    }
  }
  return n;
}

void TCustomCircle::CreateMode(TSysMode aMode) {
  FMaker = std::make_unique<TCircleMake>(this);
  if (aMode == smExec) FEx = std::make_unique<TDrawExe>(this);
}

void TCustomCircle::DrawDragImage(TCanvas &pCanvas, const TGrabRect &pRect) {
  if (MakeCircleData(pRect, true) <= 0) return;
  pCanvas.Polyline(FCircleData);
}

// The grab points passed in are ignored: erasing needs exactly the points drawn last. Anything
// that rebuilds FCircleData between drawing and hiding, such as DrawObj or OutlinePoints, would
// make this draw a different line.
void TCustomCircle::HideDragImage(TCanvas &pCanvas, const TGrabRect &) {
  if (!FCircleData.empty()) pCanvas.Polyline(FCircleData);
}

void TCustomCircle::DrawObj(TCanvas &pCanvas, std::span<const TRealPoint> pPolygon) {
  // Without a line the edge of the fill is drawn in the face colour; with
  // one the fill's edge is the line itself, whatever pen the caller left.
  const bool line = Param.LineColor != clNone;
  pCanvas.Pen().SetStyle(psSolid);
  pCanvas.Pen().SetWidth(line ? Param.Width : 1);
  pCanvas.Pen().SetColor(line ? Param.LineColor : Param.FaceColor);
  pCanvas.Brush().SetColor(Param.FaceColor);
  // The pen and the brush colour have already been changed when this returns early, so the
  // caller's canvas settings do not survive even if nothing is drawn.
  if (MakeCircleData(pPolygon, false) <= 0) return;
  if (Param.Coating) {
    pCanvas.Brush().SetStyle(bsSolid);
    pCanvas.Polygon(FCircleData);
  }
  // A figure with neither coating nor line colour draws nothing at all.
  if (line) pCanvas.Polyline(FCircleData);
}

void TCustomCircle::ReMake() {
  if (!FPolygon.empty()) TDrawObj::ReMake();
}

int TCustomCircle::OppositeGrab(int pGrab) {
  return pGrab >= 0 && pGrab < 4 ? (pGrab + 2) % 4 : -1;
}

int TCustomCircle::AnchorGrab(int pGrab) {
  return OppositeGrab(pGrab);
}

int TCustomCircle::OutlinePoints(std::span<TRealPoint> aPoints) {
  MakeCircleData(FPolygon, false);
  const size_t count = FCircleData.size();
  if (count == 0) return 0;
  // Room for the whole outline is demanded although fewer points are usually written, which
  // guarantees that the loop below cannot overrun aPoints.
  if (aPoints.size() < count) return int(count);
  // The integer quotient serves as a distance in pixels: 240 outline points give a spacing of 10,
  // and fewer than 46 give 1.
  const double spacing = double(std::max<size_t>(1, count / 23));
  size_t taken = 0;
  aPoints[taken++] = PointToRealPoint(FCircleData[0]);
  for (size_t i = 1; i < count; ++i) {
    const TRealPoint p = PointToRealPoint(FCircleData[i]);
    if (RealDistance(p, aPoints[taken - 1]) >= spacing) aPoints[taken++] = p;
  }
  return int(taken);
}

bool TCustomCircle::PtInObj(TPoint pPoint) {
  if (FPolygon.size() < kAxisPoints) return false;
  if (!TDrawObj::PtInObj(pPoint)) return false;
  const std::span<const TRealPoint> P(FPolygon.data(), kAxisPoints);
  const TEllipseAxes axes = Axes(P);

  // The rectangle of the four tangents.
  const TRealLine t0 = ParallelRealLine(RealLine(P[2], P[0]), axes.B);
  const TRealLine t1 = ParallelRealLine(RealLine(P[0], P[2]), axes.B);
  const TRealLine t2 = ParallelRealLine(RealLine(P[3], P[1]), axes.A);
  const TRealLine t3 = ParallelRealLine(RealLine(P[1], P[3]), axes.A);
  const std::array<TPoint, 4> corners{
      RealPointToPoint(RealLineCrossPoint(t0, t2)), RealPointToPoint(RealLineCrossPoint(t2, t1)),
      RealPointToPoint(RealLineCrossPoint(t1, t3)), RealPointToPoint(RealLineCrossPoint(t3, t0))};
  // This tests the upright bounds of the corners, so for a turned ellipse it lets through more
  // than the tilted rectangle; the sampling below decides.
  if (!PointsBounds(corners).Contains(pPoint)) return false;

  // The outline sampled; a fan of triangles from the centre for a coated
  // figure.
  const int m = std::min(std::max(5, Round(axes.A + axes.B) / 9), kMaxSteps);
  const TPoint centre = RealPointToPoint(axes.Centre);
  for (int q = 0; q < 4; ++q) {
    const TReal4Point bezier = EllipseQuarterBezierAt(q, axes.Centre, axes.A, axes.B, axes.Angle);
    // Starting from the centre gives the first triangle of each quarter no area; the real fan
    // begins at k = 1.
    TPoint previous = centre;
    // With A = B = 50 there are 100 / 9 = 11 steps, about 7 pixels apart on the outline, so the
    // tolerance of 9 leaves no gaps between samples.
    for (int k = 0; k <= m; ++k) {
      const TPoint sample = RealPointToPoint(BezierPoint(bezier, double(k) / m));
      if (Param.Coating) {
        const std::array<TPoint, 3> triangle{centre, previous, sample};
        if (PtInPolygon(triangle, pPoint)) return true;
      } else if (std::abs(int64_t(pPoint.X) - sample.X) + std::abs(int64_t(pPoint.Y) - sample.Y) <=
                 9) {
        // A point 4 off in X and 5 off in Y sums to 9 and still hits. The differences are taken in
        // 64 bits so that distant coordinates cannot overflow.
        return true;
      }
      previous = sample;
    }
  }
  return false;
}

TGrabRect TCustomCircle::FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int) {
  return AxisDrag(pNo, pOffset, pDragRect, false);
}

TGrabRect TCustomCircle::AxisDrag(int pNo, TPoint pOffset, std::span<const TRealPoint> P,
                                  bool aKeepOther) {
  TGrabRect result(P.begin(), P.end());
  if (pNo < 0 || pNo > 3 || P.size() < kAxisPoints) return result;
  const TRealPoint M = AddRealPoint(P[size_t(pNo)], PointToRealPoint(pOffset));
  const bool axis02 = pNo == 0 || pNo == 2;
  const TRealLine dragged = axis02 ? RealLine(P[0], P[2]) : RealLine(P[1], P[3]);
  // Taking the foot discards the sideways part of the mouse movement, so a drag changes the axis
  // length but never its direction.
  const TRealPoint F = PerpendicularFoot(dragged, M);

  // T[i] is the tangent through new axis end i.
  std::array<TRealLine, 4> T;
  // The tangent through the fixed end, parallel to the other axis, and the
  // one through F.
  const int fixed = (pNo + 2) % 4;
  // The direction of each tangent is chosen so that, for a given order of the ends, s has the same
  // sign for all four grabs and changes it only when F passes the fixed end.
  switch (pNo) {
  case 0:
    T[2] = ParallelThrough(P[2], P[1], P[3]);
    break;
  case 2:
    T[0] = ParallelThrough(P[0], P[3], P[1]);
    break;
  case 1:
    T[3] = ParallelThrough(P[3], P[2], P[0]);
    break;
  default:
    T[1] = ParallelThrough(P[1], P[0], P[2]);
    break;
  }
  const double s = DistanceToRealLine(T[size_t(fixed)], F);
  // s is signed and measured square to the tangent, while D below runs along the axis; the two
  // differ in size when the axes are not perpendicular.
  T[size_t(pNo)] = ParallelRealLine(T[size_t(fixed)], s);
  const double D = RealDistance(P[size_t(fixed)], F);
  const double half =
      aKeepOther ? (axis02 ? RealDistance(P[1], P[3]) : RealDistance(P[0], P[2])) / 2 : D / 2;

  // The two tangents parallel to the dragged axis, on either side of it.
  if (axis02) {
    const TRealLine up = ParallelRealLine(RealLine(P[2], P[0]), half);
    const TRealLine down = ParallelRealLine(RealLine(P[0], P[2]), half);
    // The sides swap with the sign of s, keeping the ring order of the ends when the figure is
    // turned over.
    T[1] = s >= 0 ? up : down;
    T[3] = s >= 0 ? down : up;
  } else {
    const TRealLine forth = ParallelRealLine(RealLine(P[1], P[3]), half);
    const TRealLine back = ParallelRealLine(RealLine(P[3], P[1]), half);
    T[0] = s >= 0 ? forth : back;
    T[2] = s >= 0 ? back : forth;
  }

  // Each axis end is the middle of its tangent between the two neighbours.
  for (size_t i = 0; i < kAxisPoints; ++i) {
    const TRealLine &before = T[(i + 3) % 4];
    const TRealLine &after = T[(i + 1) % 4];
    // Ends (50,0), (100,50), (50,100), (0,50) with grab 0 dragged by (7,-20) give F = (50,-20) and
    // D = 120. The circle becomes (50,-20), (110,40), (50,100), (-10,40); with aKeepOther, ends 1
    // and 3 are (100,40) and (0,40).
    result[i] = MidRealPoint(RealLineCrossPoint(T[i], before), RealLineCrossPoint(T[i], after));
  }
  return result;
}

bool TCustomCircle::AxisDragFits(int pNo, TPoint pOffset, std::span<const TRealPoint> P,
                                 bool aKeepOther) {
  if (pNo < 0 || pNo > 3 || P.size() < kAxisPoints) return false;
  const TRealPoint M = AddRealPoint(P[size_t(pNo)], PointToRealPoint(pOffset));
  const bool axis02 = pNo == 0 || pNo == 2;
  const TRealLine dragged = axis02 ? RealLine(P[0], P[2]) : RealLine(P[1], P[3]);
  const double d = RealDistance(PerpendicularFoot(dragged, M), P[size_t((pNo + 2) % 4)]);
  const double e = aKeepOther ? (axis02 ? RealDistance(P[1], P[3]) : RealDistance(P[0], P[2])) : d;
  // Two axes of exactly 5 fail on the product, 5 and 6 pass. The negated form also refuses NaN,
  // which fails every comparison.
  if (!(d >= kMinAxis && e >= kMinAxis && d * e > kMinAxis * kMinAxis)) return false;
  // A figure whose axes do not cross (damaged in its book) has no tangents
  // to build the new one from.
  const TRealPoint a = SubRealPoint(P[2], P[0]);
  const TRealPoint b = SubRealPoint(P[3], P[1]);
  const double lengths = std::hypot(a.rx, a.ry) * std::hypot(b.rx, b.ry);
  // The cross product is the product of the lengths times the sine of the angle between the axes,
  // so the limit does not depend on size. An axis of no length fails too, since 0 > 0 is false.
  if (!(std::abs(a.rx * b.ry - a.ry * b.rx) > 1e-9 * lengths)) return false;
  const TGrabRect reshaped = AxisDrag(pNo, pOffset, P, aKeepOther);
  return std::all_of(reshaped.begin(), reshaped.begin() + kAxisPoints, InPageRange);
}

bool TCustomCircle::TrueAreaValue(QVariantList &aArg, double aArea) {
  // An area of 1234.4 square millimetres is rounded to 1234 and answered as 12.34.
  const double ppmm = GetPixelsPerMM();
  const double mm2 = aArea / (ppmm * ppmm);
  if (mm2 > 0 && std::isfinite(mm2))
    aArg = {double(int64_t(std::nearbyint(mm2))) / 100.0};
  else
    aArg = {QVariant(qint64(ObjInfo().Origin64))};
  return true;
}

bool TCustomCircle::TrueAreaData(const QVariantList &aArg, double aArea) {
  if (aArg.size() < 2 || VarRecToInt(aArg[1]) < 1) return false;
  const double target = VarRecToFloat(aArg[1]);
  // A figure without area has nothing to scale from.
  if (!(aArea > 0) || !std::isfinite(aArea) || !(target > 0)) return false;
  const double ppmm = GetPixelsPerMM();
  // Area grows with the square of the scale, hence the root; the 100 turns square centimetres into
  // square millimetres. At 4 pixels per millimetre a target of 9 means 14400 square pixels, so an
  // area of 3600 gives a rate of 2.
  const double rate = std::sqrt(ppmm * ppmm * target * 100 / aArea);
  if (!std::isfinite(rate)) return false;
  // Scaled beyond the page coordinates (a sliver asked for a large area) the
  // figure could no longer be drawn or stored.
  for (const TRealPoint &p : FPolygon)
    if (!InPageRange(
            {FBCenter.rx + rate * (p.rx - FBCenter.rx), FBCenter.ry + rate * (p.ry - FBCenter.ry)}))
      return false;
  // Every refusal comes before this line, so a refused value leaves the polygon untouched.
  Scaling(rate, FBCenter);
  if (FMaker) FMaker->Refresh();
  return true;
}

// ---- TCircleMake ----

void TCircleMake::SetCenter() {
  auto *owner = dynamic_cast<TDrawObj *>(FSelf);
  if (!owner || owner->Polygon().size() < kAxisPoints) {
    TDrawMake::SetCenter();
    return;
  }
  const std::span<const TRealPoint> axes(owner->Polygon().data(), kAxisPoints);
  // A Width of 5 gives a margin of 3, covering the half of the pen that falls outside the outline.
  owner->SetBoundsRect(
      InflateRect(TCustomCircle::OutlineBounds(axes), owner->Param.Width / 2 + 1, 1));
  const TRealPoint centre = PolygonCentroid(axes);
  // TrueAreaData scales about this BCenter, so it must be set again whenever the polygon changes.
  owner->SetBCenter(centre);
  owner->SetRCenter(centre);
}

} // namespace lumora
