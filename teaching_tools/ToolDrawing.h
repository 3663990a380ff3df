#pragma once
// Small point and line helpers the teaching tools share when they draw and
// hit-test their polygon points: the edges between two points, the corners
// and outline on whole pixels, and straight lines drawn with either
// rounding rule.
#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "core/geometry/Geometry.h"
#include "core/model/CommonObj.h"
#include "core/model/CustomMaker.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Clipping.h"

namespace lumora {

// The line from point a to point b of P.
inline TRealLine Line(std::span<const TRealPoint> P, int a, int b) {
  return RealLine(P[size_t(a)], P[size_t(b)]);
}

// Whether a and b round to the same pixel.
inline bool SamePixel(TRealPoint a, TRealPoint b) {
  return RealPointToPoint(a) == RealPointToPoint(b);
}

// Whether a point lies within any page.
inline bool OnPage(TRealPoint p) {
  return std::abs(p.rx) <= kMaxCoordinate && std::abs(p.ry) <= kMaxCoordinate;
}

// The first four points on whole pixels.
inline std::array<TPoint, 4> Corners(std::span<const TRealPoint> P) {
  return {RealPointToPoint(P[0]), RealPointToPoint(P[1]), RealPointToPoint(P[2]),
          RealPointToPoint(P[3])};
}

// The first four points on whole pixels, closed by the first again.
inline std::array<TPoint, 5> Outline(std::span<const TRealPoint> P) {
  return {RealPointToPoint(P[0]), RealPointToPoint(P[1]), RealPointToPoint(P[2]),
          RealPointToPoint(P[3]), RealPointToPoint(P[0])};
}

// Whether aPoint hits the quadrilateral of P's first four points
// (on whole pixels): inside it when aCoated, else near its outline; never
// outside the corners' bounds (their edges count as inside).
inline bool QuadHit(std::span<const TRealPoint> P, TPoint aPoint, bool aCoated) {
  const std::array<TPoint, 5> outline = Outline(P);
  const std::span<const TPoint> corners(outline.data(), 4);
  const TRect b = PointsBounds(corners);
  if (aPoint.X < b.Left || aPoint.X > b.Right || aPoint.Y < b.Top || aPoint.Y > b.Bottom)
    return false;
  return aCoated ? PtInPolygon(corners, aPoint) : PtNearPolyline(outline, aPoint);
}

// A line from a to b with the canvas's pen, its ends rounded half away
// from zero.
inline void DrawLine(TCanvas &aCanvas, TRealPoint a, TRealPoint b) {
  const TPoint from = RealPointToPoint(a);
  const TPoint to = RealPointToPoint(b);
  aCanvas.MoveTo(from.X, from.Y);
  aCanvas.LineTo(to.X, to.Y);
}

// What aTool's drawing on aCanvas can show, grown by aMargin on every side:
// the canvas's clip or device, or on a recording what the page shown in
// its context shows at aZoom. A tool far larger than the page draws only
// the lines and marks that reach this.
inline TRect SeenArea(const TCommonObj &aTool, const TCanvas &aCanvas, double aZoom, int aMargin) {
  TRect seen = aCanvas.ClipRect();
  if (!ShowsAnyPixel(seen)) seen = ShownByRoot(aTool, std::max(aZoom, 1.0));
  return {seen.Left - aMargin, seen.Top - aMargin, seen.Right + aMargin, seen.Bottom + aMargin};
}

// Whether any of the segment from a to b lies in aRect.
inline bool SegmentMeetsRect(TRealPoint a, TRealPoint b, const TRect &aRect) {
  QPointF from(a.rx, a.ry), to(b.rx, b.ry);
  return ClipSegment(from, to,
                     QRectF(aRect.Left, aRect.Top, double(aRect.Right) - aRect.Left,
                            double(aRect.Bottom) - aRect.Top));
}

// The same with the ends rounded half to even.
inline void DrawLineHalfEven(TCanvas &aCanvas, TRealPoint a, TRealPoint b) {
  const TPoint from = RoundPoint(a);
  const TPoint to = RoundPoint(b);
  aCanvas.MoveTo(from.X, from.Y);
  aCanvas.LineTo(to.X, to.Y);
}

// Drags grab aNo of aTool by aOffset as the grips do: its aGrabs grab
// points, its own shape check, then the grab rectangle for a line aWidth
// wide re-made by its maker (or made its polygon without one). False when
// the check refuses the move.
template <class TTool>
bool DragToolGrab(TTool &aTool, int aGrabs, int aNo, TPoint aOffset, int aWidth = 1) {
  TGrabRect grabs(aGrabs);
  aTool.PolygonToGrab(grabs);
  if (!aTool.CheckForm(aNo, grabs, aOffset)) return false;
  const TGrabRect made = aTool.FormatGrab(aNo, aOffset, grabs, aWidth);
  if (TCustomMaker *maker = aTool.Maker())
    maker->ReMake(made);
  else
    aTool.GrabToPolygon(made);
  return true;
}

} // namespace lumora
