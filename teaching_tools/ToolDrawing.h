#pragma once
// Small point and line helpers the teaching tools share when they draw and
// hit-test their polygon points: the edges between two points, the corners
// and outline on whole pixels, and straight lines drawn with either
// rounding rule.
#include <array>
#include <cmath>
#include <span>

#include "core/geometry/Geometry.h"
#include "core/model/CommonObj.h"
#include "platform/graphics/Canvas.h"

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

// A line from a to b with the canvas's pen, its ends rounded half away
// from zero.
inline void DrawLine(TCanvas &aCanvas, TRealPoint a, TRealPoint b) {
  const TPoint from = RealPointToPoint(a);
  const TPoint to = RealPointToPoint(b);
  aCanvas.MoveTo(from.X, from.Y);
  aCanvas.LineTo(to.X, to.Y);
}

// The same with the ends rounded half to even.
inline void DrawLineHalfEven(TCanvas &aCanvas, TRealPoint a, TRealPoint b) {
  const TPoint from = RoundPoint(a);
  const TPoint to = RoundPoint(b);
  aCanvas.MoveTo(from.X, from.Y);
  aCanvas.LineTo(to.X, to.Y);
}

} // namespace lumora
