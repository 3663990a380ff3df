/*
 * Works out lengths, bearings, crossings, rotations, polygon and curve points, hit tests and the
 * dragging of grab rectangles. The work is done in doubles; integer variants widen their input
 * first and round at the end if they return pixels. Bearings drive ParallelRealLine, whose
 * sideways shift uses the same sign as DistanceToRealLine, and TransformGrabRect depends on that
 * match to move sides through a dragged point. PerpendicularFoot, built on SolveLinear2, serves
 * both the hit tests and LimitGrabMove. Apart from the pixels-per-millimetre setting kept in
 * DisplaySettings, the functions share no changing state and can be called in any order.
 */
#include "core/geometry/Geometry.h"

#include "platform/graphics/Canvas.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

namespace lumora {

namespace {

constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();

// An integral long double to Int32, saturating instead of overflowing.
int32_t SaturateToInt32(long double v) {
  // The limits are tested before the cast because converting an out-of-range floating value to an
  // integer is undefined in C++.
  if (v >= static_cast<long double>(kMaxInt)) return kMaxInt;
  if (v <= static_cast<long double>(std::numeric_limits<int32_t>::min()))
    return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// The signs of CirclePoint's x and y offsets by quadrant; any quadrant number
// outside 0..3 takes quadrant 0's signs.
std::pair<double, double> QuadrantSigns(double quadrant) {
  if (quadrant == 1) return {-1, -1};
  if (quadrant == 2) return {+1, -1};
  if (quadrant == 3) return {+1, +1};
  return {-1, +1};
}

// Sine and cosine enter as absolute values, so the quadrant alone decides the side. For a = 3pi/4
// the quadrant is 1, the signs are (-1, -1) and the point lies 0.707r left of and 0.707r above the
// centre.
TRealPoint PointOnCircle(TRealPoint centre, double r, double a, double quadrant) {
  auto [sx, sy] = QuadrantSigns(quadrant);
  return {centre.rx + r * sx * std::fabs(std::sin(a)), centre.ry + r * sy * std::fabs(std::cos(a))};
}

// Cross product of (b - a) and (c - a).
double Cross(TRealPoint a, TRealPoint b, TRealPoint c) {
  // With y growing downwards a positive result puts c to the right of a->b: a = (0, 0), b = (1,
  // 0), c = (0, 1) gives +1, and c is below.
  return (b.rx - a.rx) * (c.ry - a.ry) - (b.ry - a.ry) * (c.rx - a.rx);
}

// Zero counts as either side.
bool OnDifferentSides(double d1, double d2) {
  return (d1 <= 0 && d2 >= 0) || (d1 >= 0 && d2 <= 0);
}

// Measured between the side middles, so it also holds for a rotated rectangle. Entries 4-7 must be
// present and in step with the corners.
double GrabWidth(const TGrabRect &r) {
  return RealDistance(r[4], r[5]);
}
double GrabHeight(const TGrabRect &r) {
  return RealDistance(r[6], r[7]);
}

// The band of +-5 pixels around a segment, as a quadrilateral.
bool PtNearSegmentBand(const TRealLine &seg, TRealPoint p) {
  const TRealLine up = ParallelRealLine(seg, 5);
  const TRealLine down = ParallelRealLine(seg, -5);
  // The second line is taken from B to A so that the four points form a ring; in A-B order the
  // outline would cross itself.
  const std::array<TRealPoint, 4> band{up.rPointA(), up.rPointB(), down.rPointB(), down.rPointA()};
  return PtInRealPolygon(band, p);
}

// The thirteen points of the unit-circle Bezier table: three per quarter,
// clockwise on the screen from (1, 0), ending at (1, 0) again.
std::array<TRealPoint, 13> EllipseTable() {
  // About 0.5523, the handle length at which a cubic Bezier quarter meets the unit circle at its
  // middle as well as at its ends.
  const double k = (std::numbers::sqrt2 - 1) * 4 / 3;
  std::array<TRealPoint, 13> t{};
  t[0] = {1, 0};
  t[1] = {1, k};
  t[2] = {k, 1};
  // Each point is the one three places earlier turned by a quarter: (x, y) becomes (-y, x). So (1,
  // k) at index 1 gives (-k, 1) at index 4.
  for (int i = 3; i < 13; ++i)
    t[i] = {-t[i - 3].ry, t[i - 3].rx};
  return t;
}

int QuarterIndex(int q) {
  // The remainder keeps the sign of q in C++, hence the second step: -1 gives -1, then 3.
  return ((q % 4) + 4) % 4;
}

} // namespace

// ---- Rounding ----

namespace {

// SaturateToInt32 for a whole double.
int32_t SaturateWhole(double v) {
  if (v >= double(kMaxInt)) return kMaxInt;
  if (v <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// Whether x holds a double within the int32 range, as nearly every
// coordinate does: it is then rounded in double arithmetic, to the same
// value, without the extended-precision library calls.
bool PlainDouble(long double x, double &d) {
  // The bound is 2^32, wider than Int32, so a true answer still leaves the caller to test or
  // saturate. NaN fails the equality. d is written even when the answer is false.
  d = double(x);
  return static_cast<long double>(d) == x && std::fabs(d) < 4294967296.0;
}

} // namespace

// The double overload hands NaN and magnitudes from 2147483647 up to this one. The shortcut below
// must keep exactly that bound, or the two overloads would call each other without end.
int32_t RoundReal(long double x) {
  double d;
  // A double well inside the range rounds in double arithmetic.
  if (PlainDouble(x, d) && std::fabs(d) < 2147483647.0) return RoundReal(d);
  if (std::isnan(x)) return 0;
  // Adding the half with the sign of x before truncating sends halves away from zero: 2.5 gives 3
  // and -2.5 gives -3. Infinities pass through and saturate.
  return SaturateToInt32(std::trunc(x >= 0 ? x + 0.5L : x - 0.5L));
}

int32_t Round(long double x) {
  double d;
  // nearbyint follows the current rounding mode; under the default one 2.5 gives 2 and 3.5 gives
  // 4.
  if (PlainDouble(x, d)) return SaturateWhole(std::nearbyint(d));
  if (std::isnan(x)) return 0;
  return SaturateToInt32(std::nearbyint(x));
}

// ---- Pixels per millimetre ----

void SetPixelsPerInch(int pixelsPerInch) {
  // An inch is 25.4 mm, so 96 pixels per inch gives about 3.78 pixels per millimetre.
  DisplaySettings().PixelsPerMM = pixelsPerInch / 25.4;
}
double GetPixelsPerMM() {
  return DisplaySettings().PixelsPerMM;
}

// ---- Making and converting ----

TPoint RealPointToPoint(TRealPoint p) {
  return {RoundReal(p.rx), RoundReal(p.ry)};
}

TLine RealLineToLine(const TRealLine &l) {
  return {RoundReal(l.rxa), RoundReal(l.rya), RoundReal(l.rxb), RoundReal(l.ryb)};
}

void SwapInt(int32_t &a, int32_t &b) {
  std::swap(a, b);
}
void SwapRealPoint(TRealPoint &a, TRealPoint &b) {
  std::swap(a, b);
}

TRealPoint PointAtDistance(const TRealLine &l, double d) {
  // The fraction is not clamped: on (0, 0)-(10, 0) a d of 15 gives (15, 0), past B, and a negative
  // d lands before A.
  const double f = d / RealLineLength(l);
  return {l.rxa + (l.rxb - l.rxa) * f, l.rya + (l.ryb - l.rya) * f};
}

// ---- Lengths and angles ----

double RealDistance(TRealPoint p, TRealPoint q) {
  return std::hypot(q.rx - p.rx, q.ry - p.ry);
}

double RealLineLength(const TRealLine &l) {
  return std::hypot(l.rxb - l.rxa, l.ryb - l.rya);
}

double RealPointAngle(TRealPoint a, TRealPoint b) {
  // The arguments are x first and y negated, which turns atan2's zero from rightwards to straight
  // up.
  const double r = std::atan2(b.rx - a.rx, a.ry - b.ry);
  if (std::isnan(r)) return 0;
  // atan2 can give -pi for a point straight below when the x difference is a negative zero or
  // vanishingly small. Folding it to +pi gives that direction a single bearing.
  return r == -kPi ? kPi : r; // the range is (-pi, pi]
}

double RealLineAngle(const TRealLine &l) {
  return RealPointAngle(l.rPointA(), l.rPointB());
}

double AngleBetweenRays(TRealPoint a, TRealPoint b, TRealPoint c) {
  // fmod keeps the sign of the difference, so a negative result is lifted by a full turn: b
  // straight up (0) and c to the right (pi/2) give -pi/2, then 3pi/2.
  double r = std::fmod(RealPointAngle(a, b) - RealPointAngle(a, c), 2 * kPi);
  if (r < 0) r += 2 * kPi;
  // A tiny negative angle plus 2pi can round to 2pi itself; it becomes 0 to keep the range
  // half-open.
  return r >= 2 * kPi ? 0 : r;
}

TRealPoint CirclePoint(TRealPoint centre, double r, double a) {
  return PointOnCircle(centre, r, a, std::trunc(2 * a / kPi));
}

TRealPoint CirclePointDeg(TRealPoint centre, double r, double deg) {
  // Whole turns are removed first, unlike in CirclePoint: 495 degrees becomes 135, quadrant 1,
  // left and above. The remainder keeps its sign, so negative angles still take quadrant 0's
  // signs.
  const double reduced = deg - std::trunc(deg / 360) * 360;
  return PointOnCircle(centre, r, reduced * kPi / 180, std::trunc(reduced / 90));
}

// ---- Lines ----

TRealLine ParallelRealLine(const TRealLine &l, double d) {
  // The bearing is taken from B back to A, so that (cos, sin) points to the left of A->B. For (0,
  // 0)-(10, 0) it is -pi/2 and d = 5 moves the line to y = -5. A zero-length line has bearing 0
  // and moves right by d.
  const double a = RealPointAngle(l.rPointB(), l.rPointA());
  const double dx = d * std::cos(a);
  const double dy = d * std::sin(a);
  return {l.rxa + dx, l.rya + dy, l.rxb + dx, l.ryb + dy};
}

TRealLine ParallelLine(const TLine &l, double d) {
  return ParallelRealLine(LineToRealLine(l), d);
}

TRealLine ExtendRealLine(const TRealLine &l, double startExt, double endExt) {
  const double len = RealLineLength(l);
  // This also keeps a zero length out of the divisions below.
  if (len < 1) return l;
  const double ux = (l.rxb - l.rxa) / len;
  const double uy = (l.ryb - l.rya) / len;
  return {l.rxa - ux * startExt, l.rya - uy * startExt, l.rxb + ux * endExt, l.ryb + uy * endExt};
}

TRealLine PerpendicularAt(const TRealLine &l, double halfLength, double t) {
  const double len = RealLineLength(l);
  const double mx = l.rxa + t * (l.rxb - l.rxa);
  const double my = l.rya + t * (l.ryb - l.rya);
  // A zero-length line has no direction: the result collapses to the point.
  const double ux = len > 0 ? (l.rxb - l.rxa) / len : 0;
  const double uy = len > 0 ? (l.ryb - l.rya) / len : 0;
  // For (0, 0)-(10, 0) with halfLength 3 and t 0.5 the result runs from (5, 3) to (5, -3). t may
  // lie outside 0..1.
  return {mx - halfLength * uy, my + halfLength * ux, mx + halfLength * uy, my - halfLength * ux};
}

TRealPoint PerpendicularFoot(const TRealLine &l, TRealPoint p) {
  const double bx = l.rxb - l.rxa;
  const double by = l.ryb - l.rya;
  double s = 0;
  double t = 0;
  // Solves A + t(B - A) + s·n = p, where n is B - A turned by a quarter; t places the foot and s
  // is dropped. The determinant is minus the squared length, hence zero for A = B. For (0, 0)-(10,
  // 0) and p = (3, 4), t is 0.3 and the foot (3, 0). t is not clamped, so the foot can lie outside
  // the segment.
  if (!SolveLinear2(-by, bx, bx, by, p.rx - l.rxa, p.ry - l.rya, s, t)) return p;
  return {l.rxa + t * bx, l.rya + t * by};
}

double DistanceToRealLine(const TRealLine &l, TRealPoint p) {
  const double len = RealLineLength(l);
  if (len == 0 || std::isnan(len)) return 1.0;
  const double ax = l.rxa - p.rx, ay = l.rya - p.ry;
  const double bx = l.rxb - p.rx, by = l.ryb - p.ry;
  // Twice the signed area of triangle p, A, B divided by its base. For (0, 0)-(10, 0) and p = (3,
  // -4) this is (28 + 12) / 10 = 4. ParallelRealLine with this value as d gives the line through
  // p.
  return (bx * ay - ax * by) / len;
}

TRealPoint RealLineCrossPoint(const TRealLine &l1, const TRealLine &l2) {
  const double det = (l1.rxb - l1.rxa) * (l2.rya - l2.ryb) - (l2.rxa - l2.rxb) * (l1.ryb - l1.rya);
  // Only an exact zero counts as parallel, so nearly parallel lines can cross very far away. A
  // line of zero length also ends here.
  if (det == 0) return kParallelSentinel;
  // s is the position along l1, 0 at A and 1 at B, and may lie outside that range. For (0, 0)-(10,
  // 0) and (4, -5)-(4, 5), s = -40 / -100 = 0.4, giving (4, 0).
  const double s =
      ((l2.rxb - l2.rxa) * (l2.rya - l1.rya) + (l2.rya - l2.ryb) * (l2.rxa - l1.rxa)) / det;
  return {l1.rxa + s * (l1.rxb - l1.rxa), l1.rya + s * (l1.ryb - l1.rya)};
}

TRealPoint LineCrossPoint(const TLine &l1, const TLine &l2) {
  // Products of Int32 differences are exact in doubles.
  return RealLineCrossPoint(LineToRealLine(l1), LineToRealLine(l2));
}

bool RealLinesIntersect(const TRealLine &l1, const TRealLine &l2) {
  const double minX = std::min(l1.rxa, l1.rxb), maxX = std::max(l1.rxa, l1.rxb);
  // These box tests are more than a shortcut. For collinear segments all four cross products are
  // zero, so (0, 0)-(1, 0) and (5, 0)-(6, 0) would count as meeting without them.
  if ((l2.rxa < minX && l2.rxb < minX) || (l2.rxa > maxX && l2.rxb > maxX)) return false;
  const double minY = std::min(l1.rya, l1.ryb), maxY = std::max(l1.rya, l1.ryb);
  if ((l2.rya < minY && l2.ryb < minY) || (l2.rya > maxY && l2.ryb > maxY)) return false;
  const TRealPoint a1 = l1.rPointA(), b1 = l1.rPointB(), a2 = l2.rPointA(), b2 = l2.rPointB();
  return OnDifferentSides(Cross(a1, b1, a2), Cross(a1, b1, b2)) &&
         OnDifferentSides(Cross(a2, b2, a1), Cross(a2, b2, b1));
}

bool SolveLinear2(double m11, double m12, double m21, double m22, double p, double q, double &x,
                  double &y) {
  // Cramer's rule. On a zero determinant x and y keep the values they had.
  const double det = m11 * m22 - m12 * m21;
  if (det == 0) return false;
  x = (m22 * p - m12 * q) / det;
  y = (-m21 * p + m11 * q) / det;
  return true;
}

// ---- Rotation ----

TRealPoint RotateRealPoint(TRealPoint p, TRealPoint centre, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  const double dx = p.rx - centre.rx, dy = p.ry - centre.ry;
  // Because y grows downwards, this standard matrix turns clockwise on the screen: (1, 0) turned
  // by pi/2 about the origin goes to (0, 1), below it.
  return {centre.rx + dx * c - dy * s, centre.ry + dx * s + dy * c};
}

void RotateRealPoints(std::span<TRealPoint> points, TRealPoint centre, double angle) {
  for (TRealPoint &p : points)
    p = RotateRealPoint(p, centre, angle);
}

void RotatePoints(std::span<TPoint> points, TRealPoint centre, double angle) {
  for (TPoint &p : points) {
    const TRealPoint r = RotateRealPoint(PointToRealPoint(p), centre, angle);
    // The rounded point replaces the original, so repeated small rotations add up rounding errors;
    // rotate from unrotated points where that matters.
    p = {Round(r.rx), Round(r.ry)};
  }
}

// ---- Polygons ----

double PolygonArea(std::span<const TRealPoint> polygon) {
  const size_t n = polygon.size();
  double sum = 0;
  for (size_t i = 0; i < n; ++i) {
    const TRealPoint &a = polygon[i];
    const TRealPoint &b = polygon[(i + 1) % n];
    sum += a.rx * b.ry - b.rx * a.ry;
  }
  return std::fabs(sum) / 2;
}

TRealPoint PolygonCentroid(std::span<const TRealPoint> polygon) {
  const size_t n = polygon.size();
  if (n == 0) return {};
  double s = 0, cx = 0, cy = 0;
  for (size_t i = 0; i < n; ++i) {
    const TRealPoint &a = polygon[i];
    const TRealPoint &b = polygon[(i + 1) % n];
    const double dx = b.rx - a.rx;
    const double dy = b.ry - a.ry;
    // Each edge adds a signed strip reaching to an axis, split into a rectangle and this triangle,
    // each weighted by its own centre.
    const double tri = dx * dy / 2;
    s += dx * a.ry + tri;
    cx += dx * a.ry * (b.rx - dx / 2) + tri * (b.rx - dx / 3);
    cy += a.rx * dy * (b.ry - dy / 2) + tri * (b.ry - dy / 3);
  }
  if (std::fabs(s) <= 0.1) return MidRealPoint(polygon[n - 1], polygon[0]);
  // The y strips reach to the other axis and carry the opposite sign to s, hence the minus. For
  // the square (0, 0), (2, 0), (2, 2), (0, 2), s = -4, cx = -4 and cy = 4, giving (1, 1).
  return {cx / s, -cy / s};
}

// Too few points fall back to the first one; points after the third are ignored.
TRealPoint TriangleCentroid(std::span<const TRealPoint> points) {
  if (points.empty()) return {};
  if (points.size() < 3) return points[0];
  return PolygonCentroid(points.first(3));
}

TRealPoint QuadCentroid(std::span<const TRealPoint> points) {
  if (points.empty()) return {};
  if (points.size() < 4) return points[0];
  return PolygonCentroid(points.first(4));
}

bool PtInRealPolygon(std::span<const TRealPoint> polygon, TRealPoint p) {
  const size_t n = polygon.size();
  int counter = 0;
  for (size_t i = 0; i < n; ++i) {
    const TRealPoint &a = polygon[i];
    if (RealDistance(p, a) < 0.5) return true;
    const TRealPoint &b = polygon[(i + 1) % n];
    // Each edge crossing the vertical line through p votes by the side p is on, so the total is
    // twice the winding number. In the square (0, 0), (10, 0), (10, 10), (0, 10), the point (5, 5)
    // gets +1 +1, while (5, 20) gets +1 -1 = 0. Testing < at both ends makes a vertex exactly at
    // p.rx count for one of two edges running through it, not both.
    if ((a.rx < p.rx) != (b.rx < p.rx))
      counter += (p.ry - a.ry) * (b.rx - a.rx) >= (p.rx - a.rx) * (b.ry - a.ry) ? 1 : -1;
  }
  return counter != 0;
}

bool PtInPolygon(std::span<const TPoint> polygon, TPoint p) {
  std::vector<TRealPoint> real;
  real.reserve(polygon.size());
  for (TPoint q : polygon)
    real.push_back(PointToRealPoint(q));
  return PtInRealPolygon(real, PointToRealPoint(p));
}

bool PtInRealPolygonEvenOdd(std::span<const TRealPoint> points, TRealPoint p) {
  bool inside = false;
  // A ring has to repeat its first point at the end to count as closed. Writing i + 1 on the left
  // keeps an empty span from wrapping below zero.
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const TRealPoint &a = points[i];
    const TRealPoint &b = points[i + 1];
    // Counts crossings of a ray running right from p. Edges that pass this test have different y
    // at their ends, so the division further down cannot be by zero.
    if ((a.ry < p.ry) == (b.ry < p.ry)) continue;
    if (a.rx < p.rx && b.rx < p.rx) continue;
    if (a.rx >= p.rx && b.rx >= p.rx) {
      inside = !inside;
      continue;
    }
    const double x = a.rx + (p.ry - a.ry) * (b.rx - a.rx) / (b.ry - a.ry);
    if (x >= p.rx) inside = !inside;
  }
  return inside;
}

bool IsSimplePolygon(std::span<const TRealPoint> polygon) {
  const size_t n = polygon.size();
  if (n <= 3) return true;
  auto edge = [&](size_t i) { return RealLine(polygon[i % n], polygon[(i + 1) % n]); };
  // j skips edge i and both its neighbours, which share a vertex with it and would always count as
  // touching. Indices past n wrap around in edge(). Every pair is compared, so the cost grows with
  // the square of n.
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 2; j <= i + n - 2; ++j)
      if (RealLinesIntersect(edge(i), edge(j))) return false;
  return true;
}

TRect PointsBounds(std::span<const TPoint> points) {
  // An empty span returns these starting values, an inverted rectangle with Left above Right.
  TRect r{kMaxInt, kMaxInt, 0, 0};
  for (TPoint p : points) {
    r.Left = std::min(r.Left, p.X);
    r.Top = std::min(r.Top, p.Y);
    r.Right = std::max(r.Right, p.X);
    r.Bottom = std::max(r.Bottom, p.Y);
  }
  return r;
}

TRect RealPointsBounds(std::span<const TRealPoint> points) {
  // A NaN coordinate fails every comparison in min and max and so leaves the bounds as they were.
  double left = kMaxInt, top = kMaxInt, right = 0, bottom = 0;
  for (TRealPoint p : points) {
    left = std::min(left, p.rx);
    top = std::min(top, p.ry);
    right = std::max(right, p.rx);
    bottom = std::max(bottom, p.ry);
  }
  return {RoundReal(left), RoundReal(top), RoundReal(right), RoundReal(bottom)};
}

TRect LinesBounds(std::span<const TLine> lines) {
  TRect r{kMaxInt, kMaxInt, 0, 0};
  for (const TLine &l : lines) {
    r.Left = std::min({r.Left, l.xa, l.xb});
    r.Top = std::min({r.Top, l.ya, l.yb});
    r.Right = std::max({r.Right, l.xa, l.xb});
    r.Bottom = std::max({r.Bottom, l.ya, l.yb});
  }
  return r;
}

// ---- Curves ----

TRealPoint BezierPoint(const TReal4Point &b, double t) {
  const double u = 1 - t;
  // The weights add up to 1; at t = 0.5 they are 1/8, 3/8, 3/8, 1/8. t is not clamped.
  const double w1 = u * u * u, w2 = 3 * t * u * u, w3 = 3 * t * t * u, w4 = t * t * t;
  return {w1 * b.rx1 + w2 * b.rx2 + w3 * b.rx3 + w4 * b.rx4,
          w1 * b.ry1 + w2 * b.ry2 + w3 * b.ry3 + w4 * b.ry4};
}

TReal4Point EllipseQuarterBezier(int q, double rx, double ry) {
  return EllipseQuarterBezierAt(q, {0, 0}, rx, ry, 0);
}

TReal4Point EllipseQuarterBezierAt(int q, TRealPoint centre, double rx, double ry, double angle) {
  static const std::array<TRealPoint, 13> table = EllipseTable();
  // Neighbouring quarters share an end point, so quarter 3 reads entries 9 to 12, the last of the
  // table.
  const int first = 3 * QuarterIndex(q);
  TArray4Point pts;
  for (int i = 0; i < 4; ++i) {
    const TRealPoint scaled{table[first + i].rx * rx, table[first + i].ry * ry};
    // The order is scale, turn, move: scaling after the turn would skew the ellipse, and moving
    // before it would swing the centre about the origin.
    const TRealPoint turned = angle == 0 ? scaled : RotateRealPoint(scaled, {0, 0}, angle);
    pts[i] = AddRealPoint(turned, centre);
  }
  return TReal4Point::FromPoints(pts);
}

// ---- Hit tests ----

bool PtNearRealLine(const TRealLine &l, TRealPoint p, double tolerance) {
  const TRealPoint foot = PerpendicularFoot(l, p);
  if (RealDistance(p, foot) > tolerance) return false;
  // The foot belongs to the infinite line, so this second test rejects points past the ends. With
  // (0, 0)-(10, 0) and tolerance 3, (12, 2) passes and (14, 2) fails. When A = B neither segment
  // is extended and only p equal to A passes.
  return RealLinesIntersect(ExtendRealLine(RealLine(p, foot), tolerance, tolerance),
                            ExtendRealLine(l, tolerance, tolerance));
}

bool PtOnRealLineRatio(const TRealLine &l, TRealPoint p, double &ratio) {
  const double toA = RealDistance(p, l.rPointA());
  // The ends are tested first, A before B, so on a line too short to separate them the ratio is 0.
  if (toA < 1) {
    ratio = 0;
    return true;
  }
  const double toB = RealDistance(p, l.rPointB());
  if (toB < 1) {
    ratio = 1;
    return true;
  }
  ratio = -1;
  const double len = RealLineLength(l);
  // A foot beyond either end makes the distance to the other end exceed len, so this keeps the
  // infinite-line test below within the segment. It also stops a zero length before the division.
  if (toA >= len || toB >= len) return false;
  if (RealDistance(p, PerpendicularFoot(l, p)) >= 1) return false;
  ratio = toA / len;
  return true;
}

bool PtNearPolyline(std::span<const TPoint> points, TPoint p) {
  const TRealPoint rp = PointToRealPoint(p);
  for (size_t i = 0; i + 1 < points.size(); ++i)
    if (PtNearSegmentBand(LineToRealLine(MakeLine(points[i], points[i + 1])), rp)) return true;
  return false;
}

bool PtNearRealPolyline(std::span<const TRealPoint> points, TRealPoint p) {
  for (size_t i = 0; i + 1 < points.size(); ++i)
    if (PtNearSegmentBand(RealLine(points[i], points[i + 1]), p)) return true;
  return false;
}

// ---- Grab rectangles ----

TGrabRect TransformGrabRect(int kind, const TGrabRect &rect, TRealPoint move) {
  if (kind < 0 || kind > 7 || rect.size() < 8) return rect;
  TGrabRect r = rect;
  if (kind <= 3) {
    // The two corners sharing a side with the dragged one.
    static constexpr int kNeighbours[4][2] = {{1, 3}, {0, 2}, {3, 1}, {0, 2}};
    const TRealPoint moved = AddRealPoint(rect[kind], move);
    for (int n : kNeighbours[kind]) {
      const TRealLine side = RealLine(rect[n], rect[kind]);
      // Shifts the side so that it runs through the moved corner and takes its far end as the new
      // neighbour. With corners (0, 0), (10, 0), (10, 10), (0, 10), dragging corner 2 by (5, 2)
      // puts it at (15, 12), corner 3 at (0, 12) and corner 1 at (15, 0). The opposite corner
      // stays. Reading from rect, not r, keeps the two results independent.
      r[n] = ParallelRealLine(side, DistanceToRealLine(side, moved)).rPointA();
    }
    r[kind] = moved;
  } else {
    // The two corners of the dragged side.
    static constexpr int kSideCorners[4][2] = {{0, 3}, {1, 2}, {0, 1}, {3, 2}};
    const int c1 = kSideCorners[kind - 4][0];
    const int c2 = kSideCorners[kind - 4][1];
    // The handle lies on this side, so only the part of move across the side takes effect; sliding
    // along it changes nothing.
    const TRealLine side = RealLine(rect[c1], rect[c2]);
    const TRealLine moved =
        ParallelRealLine(side, DistanceToRealLine(side, AddRealPoint(rect[kind], move)));
    r[c1] = moved.rPointA();
    r[c2] = moved.rPointB();
  }
  // The middles must follow the new corners before SnapGrabRect, which aligns them together with
  // the corners.
  r[4] = MidRealPoint(r[0], r[3]);
  r[5] = MidRealPoint(r[1], r[2]);
  r[6] = MidRealPoint(r[0], r[1]);
  r[7] = MidRealPoint(r[3], r[2]);
  SnapGrabRect(r);
  return r;
}

TGrabRect TransformGrabRectInt(int kind, const TGrabRect &rect, TPoint move) {
  return TransformGrabRect(kind, rect, PointToRealPoint(move));
}

bool SnapGrabRect(TGrabRect &r) {
  if (r.size() < 8) return false;
  // The test is a lean in pixels, not an angle: a side 10 long snaps up to about 5 degrees, a
  // longer one less. This branch handles an upright or upside-down frame, the next one a frame on
  // its side.
  if (std::fabs(r[3].rx - r[0].rx) <= 0.9) {
    r[3].rx = r[4].rx = r[0].rx;
    r[2].rx = r[5].rx = r[1].rx;
    r[1].ry = r[6].ry = r[0].ry;
    r[3].ry = r[7].ry = r[2].ry;
    return true;
  }
  if (std::fabs(r[3].ry - r[0].ry) <= 0.9) {
    r[3].ry = r[4].ry = r[0].ry;
    r[2].ry = r[5].ry = r[1].ry;
    r[1].rx = r[6].rx = r[0].rx;
    r[3].rx = r[7].rx = r[2].rx;
    return true;
  }
  return false;
}

bool LimitGrabMove(int kind, const TGrabRect &rect, TRealPoint &move) {
  if (rect.size() < 8) return false;
  if (kind >= 0 && kind <= 3) {
    // Keep the proportions: the corner slides along its diagonal.
    const TRealLine diagonal = RealLine(rect[kind], rect[(kind + 2) % 4]);
    // For a 10 by 10 square, dragging corner 2 by (6, 0) becomes (3, 3). move is rewritten even
    // when the answer turns out false.
    const TRealPoint foot = PerpendicularFoot(diagonal, AddRealPoint(rect[kind], move));
    move = SubRealPoint(foot, rect[kind]);
  }
  const double oldArea = GrabWidth(rect) * GrabHeight(rect);
  const TGrabRect moved = TransformGrabRect(kind, rect, move);
  const double newWidth = GrabWidth(moved);
  const double newHeight = GrabHeight(moved);
  const double newArea = newWidth * newHeight;
  if (newArea <= 90) return false;
  // A growing rectangle may still have a side under 9, so a thin one can be enlarged. A shrinking
  // one may not: 20 by 10 down to 16 by 8 is refused although its area is above 90.
  return oldArea <= newArea || (newWidth >= 9 && newHeight >= 9);
}

bool LimitGrabMoveInt(int kind, const TGrabRect &rect, TPoint &move, bool writeBack) {
  // No move is allowed whatever the size of the rectangle.
  if (move.X == 0 && move.Y == 0) return true;
  TRealPoint real = PointToRealPoint(move);
  const bool allowed = LimitGrabMove(kind, rect, real);
  if (writeBack) move = RealPointToPoint(real);
  return allowed;
}

TPoint DiagonalKeyDelta(int kind, TRealPoint handle, TPoint key, TRealPoint centre) {
  if (kind >= 4 || (key.X != 0 && key.Y != 0)) return key;
  const bool vertical = key.X == 0;
  const int32_t d = vertical ? key.Y : key.X;
  // Only single and tenfold steps become diagonal; a zero key also leaves here unchanged.
  if (d != 1 && d != -1 && d != 10 && d != -10) return key;
  const TPoint side = vertical ? TPoint{d, 0} : TPoint{0, d};
  const double e = RealDistance(centre, handle);
  const double g = RealDistance(centre, AddRealPoint(handle, PointToRealPoint(key)));
  const double h = RealDistance(centre, AddRealPoint(handle, PointToRealPoint(side)));
  // Compares whether the key step and the side step each lead away from the centre. For a handle
  // at (50, -30) from the centre and key (1, 0), the key step leads away but (0, 1) leads closer,
  // so the result is (1, -1).
  if ((g >= e) == (h >= e)) return {d, d};
  // The side step would go the other way: flip it so that both components
  // move the handle away from the centre, or both towards it.
  return vertical ? TPoint{-d, d} : TPoint{d, -d};
}

TPoint CornerKeyDelta(int kind, TRealPoint handle, TPoint key, TRealPoint centre) {
  // Kind 3 must be stopped here, since DiagonalKeyDelta would treat it as a corner.
  if (kind >= 0 && kind <= 2) return DiagonalKeyDelta(kind, handle, key, centre);
  return key;
}

// ---- Drawing ----

void PolylineReal(TCanvas &canvas, std::span<const TRealPoint> points) {
  std::vector<TPoint> pixels;
  pixels.reserve(points.size());
  for (const TRealPoint &p : points)
    pixels.push_back(RealPointToPoint(p));
  canvas.Polyline(pixels);
}

std::array<TPoint, 3> ArrowHeadPoints(const TLine &l, int32_t length, double deg) {
  // The slope as an angle from 0 to pi/2; the signs below restore the direction. Widening before
  // subtracting avoids integer overflow, and the equal-x case avoids dividing by zero. When A = B
  // the head points down.
  const double b =
      l.xa == l.xb ? kPi / 2 : std::atan(std::fabs((double(l.ya) - l.yb) / (double(l.xa) - l.xb)));
  const double a = deg * kPi / 180;
  const int32_t sgnx = l.xb < l.xa ? -1 : 1;
  const int32_t sgny = l.yb < l.ya ? -1 : 1;
  const TPoint tip = l.PointB();
  // The offset is rounded, not the final coordinate, which keeps the barbs symmetric on
  // axis-parallel lines. For (0, 0)-(10, 0), length 10 and 30 degrees they are (1, 5) and (1, -5).
  const TPoint barb1{tip.X - sgnx * Round(length * std::cos(b - a)),
                     tip.Y - sgny * Round(length * std::sin(b - a))};
  const TPoint barb2{tip.X - sgnx * Round(length * std::cos(b + a)),
                     tip.Y - sgny * Round(length * std::sin(b + a))};
  return {barb1, tip, barb2};
}

TGrabRect ProportionalGrabDrag(int kind, const TGrabRect &rect, TPoint key) {
  if (kind < 0 || kind > 7 || rect.size() < 8) return rect;
  const TRealPoint centre = MidRealPoint(rect[0], rect[2]);
  TRealPoint move = PointToRealPoint(DiagonalKeyDelta(kind, rect[size_t(kind)], key, centre));
  // Called for the move it rewrites, not for its answer. A 45-degree step rarely follows the
  // frame's own diagonal: at corner 2 of a 100 by 50 frame (1, 1) becomes (1.2, 0.6).
  if (kind < 4) LimitGrabMove(kind, rect, move);
  return TransformGrabRect(kind, rect, move);
}

void SetSideMiddleGrabs(std::span<TRealPoint> grabs, std::span<const TRealPoint> corners) {
  if (grabs.size() < 8 || corners.size() < 4) return;
  // Both spans may view the same frame: only 4-7 are written and only 0-3 read.
  grabs[4] = MidRealPoint(corners[3], corners[0]);
  grabs[5] = MidRealPoint(corners[1], corners[2]);
  grabs[6] = MidRealPoint(corners[0], corners[1]);
  grabs[7] = MidRealPoint(corners[2], corners[3]);
}

} // namespace lumora
