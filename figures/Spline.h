#pragma once
// Parametric cubic splines through control points, as the curve figures
// draw them: TSpline through an open row of points, TCyclicSpline round a
// closed ring. Both are plain values: a figure builds one for each use
// (drawing, bounds, area, hit test, shape check, rubber band) with the
// sample step that use wants, queries it and lets it go.
//
// The curve parameter t runs from 0 at the first point to 1 at the last
// (the ring: back at the first) in proportion to the chord lengths between
// the points; each coordinate is a natural cubic spline over t. The curve
// is sampled at t = i / NumDivide for i = 0 .. NumDivide, one step per
// aLmin pixels of the control polygon's length, never fewer than 23 steps.
#include <span>
#include <vector>

#include "core/geometry/Geometry.h"

namespace lumora {

class TSpline {
public:
  // Fewest sample steps of a curve, however short.
  static constexpr int kMinDivide = 23;
  // Most sample steps of a curve, however long: a curve far beyond any page
  // is not sampled into millions of points.
  static constexpr int kMaxDivide = 4096;

  // The spline through aPoints with one sample step per aLmin pixels.
  TSpline(std::span<const TRealPoint> aPoints, int aLmin);

  // Whether the curve could be built: at least two points that do not all
  // lie in one place, no three consecutive points in one place, and every
  // coefficient a number. An unsolved spline answers its first point (or
  // (0, 0)) for every t and no samples.
  bool Solved() const { return FSolved; }
  // The number of points.
  int NumPos() const { return int(FX.size()); }
  int NumDivide() const { return FNumDivide; }
  // The point at t (0 .. 1; beyond, the end pieces go on).
  TRealPoint SplinePositon(double t) const;
  // The NumDivide + 1 points at t = i / NumDivide; empty when unsolved.
  std::vector<TRealPoint> Samples() const;

  // The parameter of each point, and the coefficients of x and of y: the
  // second derivative of the coordinate over t at each point, divided by 6.
  std::span<const double> P() const { return FP; }
  std::span<const double> Alpha() const { return FAlpha; }
  std::span<const double> Beta() const { return FBeta; }

private:
  std::vector<double> FX, FY, FP, FAlpha, FBeta;
  int FNumDivide = 50;
  bool FSolved = false;
};

class TCyclicSpline {
public:
  // The closed spline round aPoints with one sample step per aLmin pixels
  // of the ring's perimeter.
  TCyclicSpline(std::span<const TRealPoint> aPoints, int aLmin);

  // Whether the curve could be built: at least two points that do not all
  // lie in one place, every coefficient a number.
  bool Solved() const { return FSolved; }
  // The number of points of the padded ring (points + 7), or 2 for a ring
  // of fewer than three points, which is the segment between the first two.
  int NumPos() const { return FNumPos; }
  int NumDivide() const { return FNumDivide; }
  // The perimeter of the closed control polygon.
  double RoughLen() const { return FRoughLen; }
  // The point at t; t = 0 and t = 1 both give the first point.
  TRealPoint SplinePositon(double t) const;
  // The NumDivide + 1 points at t = i / NumDivide, the last back at the
  // first; empty when unsolved.
  std::vector<TRealPoint> Samples() const;

  // The padded ring: the last three points, every point, then the first
  // four again (taken round the ring); the parameter of each padded point,
  // 0 at the first point and 1 at its copy after the last; the
  // coefficients as TSpline's.
  std::span<const double> X() const { return FX; }
  std::span<const double> Y() const { return FY; }
  std::span<const double> P() const { return FP; }
  std::span<const double> Alpha() const { return FAlpha; }
  std::span<const double> Beta() const { return FBeta; }

private:
  std::vector<double> FX, FY, FP, FAlpha, FBeta;
  int FNumPos = 0;
  int FNumDivide = 50;
  double FRoughLen = 0;
  bool FSolved = false;
};

} // namespace lumora
