/*
 * Checks the geometry helpers against results worked out by hand: rounding, bearings, lines,
 * polygons, ellipse curves, hit tests and arrow heads, in coordinates whose y grows downwards.
 * Many tests walk a local table of cases and name the current one with SCOPED_TRACE, so that a
 * failure points at its row. Real results are compared within a small tolerance, while integer
 * points, sentinels and fallback values are mostly compared exactly. The tests share no mutable
 * state and can run in any order. Only the last one draws, reading pixels back from an image.
 */
#include "core/geometry/Geometry.h"
#include "platform/graphics/Canvas.h"

#include <QImage>

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace lumora {
namespace {

// An absolute tolerance. The coordinates here stay within a few hundred, where double arithmetic
// errs far below 1e-9, so a failure means a wrong formula and not lost digits.
constexpr double kEps = 1e-9;

// The point is copied first so that the call under test runs once, though two coordinates are
// checked. The do-while makes the macro a single statement that needs its semicolon. A braced
// point with a bare comma cannot be passed as the argument, because the preprocessor would split
// it.
#define EXPECT_POINT_NEAR(actual, ex, ey)                                                          \
  do {                                                                                             \
    const TRealPoint p_ = (actual);                                                                \
    EXPECT_NEAR(p_.rx, (ex), kEps);                                                                \
    EXPECT_NEAR(p_.ry, (ey), kEps);                                                                \
  } while (0)

// The two roundings differ just at exact halves. Both clamp to the Int32 range and turn NaN into
// 0.
TEST(GeometryRounding, RoundRealIsHalfAwayFromZeroAndRoundIsHalfToEven) {
  struct Case {
    long double x;
    int32_t awayFromZero;
    int32_t toEven;
  };
  // 2.5 lies midway between 2 and 3: away from zero gives 3, to even gives 2. 3.5 gives 4 under
  // both rules, as 4 is both the farther and the even neighbour. 1e20 is clamped to the range's
  // end instead of wrapping.
  const Case cases[] = {
      {2.5L, 3, 2},
      {-2.5L, -3, -2},
      {3.5L, 4, 4},
      {0.4999999L, 0, 0},
      {-0.5L, -1, 0},
      {1.5L, 2, 2},
      {-7.2L, -7, -7},
      {1e20L, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()},
      {-1e20L, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min()},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(double(c.x));
    EXPECT_EQ(RoundReal(c.x), c.awayFromZero);
    EXPECT_EQ(Round(c.x), c.toEven);
  }
  // A double rounds in its own arithmetic to what its extended form gives,
  // at the halves, beside them, at the ends of the Int32 range and beyond.
  const double doubles[] = {0.0,
                            -0.0,
                            0.49999999999999994,
                            -0.49999999999999994,
                            2.5,
                            -2.5,
                            1e6 + 0.5,
                            2147483646.5,
                            2147483646.49,
                            2147483647.0,
                            -2147483647.5,
                            -2147483648.0,
                            -2147483648.7,
                            1e20,
                            -1e20,
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
  // The long double result serves as the reference. 0.49999999999999994 is the critical value:
  // adding 0.5 to it in double arithmetic gives exactly 1.0, so rounding by floor(x + 0.5) would
  // return 1 instead of 0.
  for (const double x : doubles) {
    SCOPED_TRACE(x);
    EXPECT_EQ(RoundReal(x), RoundReal(static_cast<long double>(x)));
    EXPECT_EQ(Round(x), Round(static_cast<long double>(x)));
    // Both sides narrow to float first, so they round the same value. 2147483646.5 becomes
    // 2147483648 as a float, which is already past the Int32 maximum and has to clamp.
    EXPECT_EQ(RoundReal(float(x)), RoundReal(static_cast<long double>(float(x))));
  }
  EXPECT_EQ(RoundReal(7), 7);
  // 2 to the power of 40 does not fit Int32, so an integer argument must clamp too and not lose
  // its upper bits.
  EXPECT_EQ(Round(int64_t(1) << 40), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(RoundReal(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(Round(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(RealPointToPoint({-2.5, 2.5}), (TPoint{-3, 3}));
}

TEST(GeometryRounding, RotatePointsRoundsHalfToEven) {
  // (0, 0) turned a quarter about (1.25, 1.25) lands on (2.5, 0).
  std::vector<TPoint> pts{{0, 0}};
  // Relative to the centre the point is (-1.25, -1.25). A clockwise quarter turn maps (x, y) to
  // (-y, x), giving (1.25, -1.25), and adding the centre back gives (2.5, 0). The vector is
  // changed in place. The half goes to the even 2 here but to 3 through RealPointToPoint, so the
  // two routes are not interchangeable.
  RotatePoints(pts, {1.25, 1.25}, kPi / 2);
  EXPECT_EQ(pts[0], (TPoint{2, 0}));
  EXPECT_EQ(RealPointToPoint(RotateRealPoint({0, 0}, {1.25, 1.25}, kPi / 2)), (TPoint{3, 0}));
}

TEST(GeometryAngles, BearingsCountClockwiseFromStraightUp) {
  struct Case {
    TRealPoint b;
    double bearing;
  };
  // Left is -pi/2 and not 3pi/2: bearings are signed, and a caller that needs 0 to 2pi has to
  // normalise them.
  const Case cases[] = {
      {{0, -1}, 0}, {{1, 0}, kPi / 2}, {{0, 1}, kPi}, {{-1, 0}, -kPi / 2}, {{1, -1}, kPi / 4},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.b.rx << "," << c.b.ry);
    EXPECT_NEAR(RealPointAngle({0, 0}, c.b), c.bearing, kEps);
    // The same direction starting from (5, 5) must give the same bearing, since a line's angle
    // does not depend on where it lies.
    EXPECT_NEAR(RealLineAngle(RealLine({5, 5}, AddRealPoint({5, 5}, c.b))), c.bearing, kEps);
  }
  // Coincident points have no direction; the answer is defined as exactly 0.
  EXPECT_EQ(RealPointAngle({3, 3}, {3, 3}), 0);
}

// The result is the first ray's bearing minus the second's, brought up to 0 or more by a full
// turn. For up against right it is 0 - pi/2, which becomes 3pi/2, so swapping the rays changes the
// answer.
TEST(GeometryAngles, AngleBetweenRaysIsClockwiseFromSecondRay) {
  const TRealPoint a{0, 0}, up{0, -5}, right{5, 0}, left{-5, 0};
  EXPECT_NEAR(AngleBetweenRays(a, right, up), kPi / 2, kEps);
  EXPECT_NEAR(AngleBetweenRays(a, up, right), 3 * kPi / 2, kEps);
  EXPECT_NEAR(AngleBetweenRays(a, left, up), 3 * kPi / 2, kEps);
  EXPECT_NEAR(AngleBetweenRays(a, up, up), 0, kEps);
}

TEST(GeometryAngles, CirclePointCountsFromStraightDownWithQuadrantRule) {
  const TRealPoint c{100, 50};
  struct Case {
    double angle;
    double dx, dy;
  };
  const double s = std::sin(0.1), co = std::cos(0.1);
  // Growing angles run from the bottom to the left, the top and the right. At -0.1 a plain
  // rotation would give x = +0.998, right of the centre; the expected x is -0.998, the mirror
  // image.
  const Case cases[] = {
      {0, 0, 10},
      {kPi / 2, -10, 0},
      {kPi, 0, -10},
      {3 * kPi / 2, 10, 0},
      {kPi / 4, -10 * std::sqrt(0.5), 10 * std::sqrt(0.5)},
      // Negative angles take the first quadrant's signs: left of the centre.
      {-0.1, -10 * s, 10 * co},
      // So do angles of 2pi and beyond.
      {2 * kPi + 0.1, -10 * s, 10 * co},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.angle);
    EXPECT_POINT_NEAR(CirclePoint(c, 10, k.angle), c.rx + k.dx, c.ry + k.dy);
  }
}

TEST(GeometryAngles, CirclePointDegReducesKeepingTheSign) {
  const TRealPoint c{0, 0};
  const double s = std::sin(10 * kPi / 180), co = std::cos(10 * kPi / 180);
  struct Case {
    double deg;
    double x, y;
  };
  // 370 reduces to 10 degrees, while -10 keeps its sign and still lands on the left like +10. At
  // 280 the point is 10 degrees past the right end, so x is 10 cos 10 = 9.85 and y is 10 sin 10 =
  // 1.74.
  const Case cases[] = {
      {0, 0, 10},
      {90, -10, 0},
      {180, 0, -10},
      {270, 10, 0},
      {370, -10 * s, 10 * co},
      {-10, -10 * s, 10 * co},  // negative: quadrant 0's signs
      {-350, -10 * s, 10 * co}, // reduced to -350, still quadrant 0's signs
      {280, 10 * co, 10 * s},   // quadrant 3: right and below
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.deg);
    EXPECT_POINT_NEAR(CirclePointDeg(c, 10, k.deg), k.x, k.y);
  }
}

// Positive means left of the direction of travel. With y downwards, the left of a segment heading
// right is above it, at y = -3; reversing the segment flips the sign of the distance.
TEST(GeometryLines, ParallelLineAndSignedDistanceAgreeOnTheLeftSide) {
  const TRealLine up = ParallelRealLine(RealLineXY(0, 0, 10, 0), 3);
  EXPECT_POINT_NEAR(up.rPointA(), 0, -3);
  EXPECT_POINT_NEAR(up.rPointB(), 10, -3);
  EXPECT_NEAR(DistanceToRealLine(RealLineXY(0, 0, 10, 0), {5, -3}), 3, kEps);
  EXPECT_NEAR(DistanceToRealLine(RealLineXY(10, 0, 0, 0), {5, -3}), -3, kEps);
  // A segment without length has no sides, so a fixed 1 is returned whatever the point; the true
  // distance here would be about 5.66.
  EXPECT_EQ(DistanceToRealLine(RealLineXY(4, 4, 4, 4), {0, 0}), 1.0);

  // On any slant, moving by d puts the line at signed distance d.
  const TRealLine slant = RealLineXY(3, 7, -20, 12);
  for (double d : {-4.0, 2.5}) {
    const TRealLine moved = ParallelRealLine(slant, d);
    EXPECT_NEAR(DistanceToRealLine(slant, moved.rPointA()), d, kEps);
    EXPECT_NEAR(DistanceToRealLine(slant, moved.rPointB()), d, kEps);
  }
  const TRealLine fromInt = ParallelLine(TLine{0, 0, 0, 10}, 2);
  EXPECT_NEAR(fromInt.rxa, 2, kEps); // downward segment: its left is +x
  EXPECT_NEAR(fromInt.rxb, 2, kEps);
}

TEST(GeometryLines, ExtendPerpendicularAndFoot) {
  const TRealLine l = RealLineXY(0, 0, 30, 40); // length 50
  // The unit direction is (0.6, 0.8). Going back 5 from the start gives (-3, -4), and going on 10
  // from the end gives (36, 48). Negative amounts shorten the segment.
  const TRealLine e = ExtendRealLine(l, 5, 10);
  EXPECT_POINT_NEAR(e.rPointA(), -3, -4);
  EXPECT_POINT_NEAR(e.rPointB(), 36, 48);
  EXPECT_POINT_NEAR(ExtendRealLine(l, -5, -5).rPointB(), 27, 36);
  const TRealLine tiny = RealLineXY(1, 1, 1.5, 1.5);
  // This segment is only about 0.71 long and comes back unchanged, hence the exact comparison.
  EXPECT_EQ(ExtendRealLine(tiny, 10, 10), tiny);

  // The 2 is the reach to each side, so the result is 4 long. The 0.25 is the position along the
  // line: a quarter of 10 is x = 2.5.
  const TRealLine perp = PerpendicularAt(RealLineXY(0, 0, 10, 0), 2, 0.25);
  EXPECT_POINT_NEAR(perp.rPointA(), 2.5, 2); // starts below
  EXPECT_POINT_NEAR(perp.rPointB(), 2.5, -2);

  // The projection is (50 * 30 + 0 * 40) / 2500 = 0.6 of the segment, which gives (18, 24).
  EXPECT_POINT_NEAR(PerpendicularFoot(l, {50, 0}), 18, 24);
  EXPECT_POINT_NEAR(PerpendicularFoot(RealLineXY(0, 0, 10, 0), {-5, 3}), -5, 0); // not clamped
  // Without a direction to project on, the point itself is returned.
  EXPECT_POINT_NEAR(PerpendicularFoot(RealLineXY(2, 2, 2, 2), {7, 9}), 7, 9);
  EXPECT_POINT_NEAR(PointAtDistance(l, 10), 6, 8);
}

TEST(GeometryLines, CrossPointOfInfiniteLinesOrSentinel) {
  // The lines are y = x and x + y = 10. They meet at (5, 5), well beyond both segments, so the
  // segments' ends do not limit the result.
  EXPECT_POINT_NEAR(RealLineCrossPoint(RealLineXY(0, 0, 1, 1), RealLineXY(10, 0, 9, 1)), 5, 5);
  EXPECT_POINT_NEAR(LineCrossPoint(TLine{0, 0, 10, 0}, TLine{3, 5, 3, 7}), 3, 0);
  const TRealPoint parallel = RealLineCrossPoint(RealLineXY(0, 0, 10, 0), RealLineXY(0, 5, 3, 5));
  // Parallel lines are reported through this special point, not through a separate flag. Callers
  // must compare with it before using the coordinates.
  EXPECT_EQ(parallel, (TRealPoint{-2147483647.0, -2147483647.0}));
  EXPECT_EQ(LineCrossPoint(TLine{0, 0, 2, 2}, TLine{1, 0, 3, 2}), kParallelSentinel);
}

TEST(GeometryLines, SegmentsIntersectWhenCrossingOrTouching) {
  struct Case {
    const char *name;
    TRealLine a, b;
    bool intersect;
  };
  // In the last case the bounding boxes overlap, but the second segment stops at (4.9, 5.2), still
  // 0.3 above the diagonal, so a box test alone would be wrong. For the collinear pairs it is the
  // other way round: both lie on one line and only their extents tell them apart.
  const Case cases[] = {
      {"crossing", RealLineXY(0, 0, 10, 10), RealLineXY(0, 10, 10, 0), true},
      {"touching ends", RealLineXY(0, 0, 10, 0), RealLineXY(10, 0, 20, 5), true},
      {"T touch", RealLineXY(0, 0, 10, 0), RealLineXY(5, 0, 5, 8), true},
      {"collinear overlap", RealLineXY(0, 0, 10, 10), RealLineXY(5, 5, 15, 15), true},
      {"collinear apart", RealLineXY(0, 0, 10, 10), RealLineXY(11, 11, 15, 15), false},
      {"vertical collinear apart", RealLineXY(0, 0, 0, 10), RealLineXY(0, 11, 0, 15), false},
      {"parallel", RealLineXY(0, 0, 10, 0), RealLineXY(0, 1, 10, 1), false},
      {"lines cross beyond segment", RealLineXY(0, 0, 10, 0), RealLineXY(12, -5, 12, 5), false},
      {"near miss inside box", RealLineXY(0, 0, 10, 10), RealLineXY(0, 10, 4.9, 5.2), false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RealLinesIntersect(c.a, c.b), c.intersect);
    // The answer must not depend on which segment comes first.
    EXPECT_EQ(RealLinesIntersect(c.b, c.a), c.intersect);
  }
}

TEST(GeometryPolygons, SimplePolygonRejectsBowTie) {
  const std::vector<TRealPoint> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const std::vector<TRealPoint> bowTie{{0, 0}, {10, 10}, {10, 0}, {0, 10}};
  // The outline passes through (5, 5) twice. No edges cross there, but a touch between edges that
  // are not neighbours already makes the polygon not simple.
  const std::vector<TRealPoint> touching{{0, 0}, {10, 0}, {5, 5}, {10, 10}, {0, 10}, {5, 5}};
  const std::vector<TRealPoint> triangle{{0, 0}, {10, 0}, {5, 5}};
  EXPECT_TRUE(IsSimplePolygon(square));
  EXPECT_FALSE(IsSimplePolygon(bowTie));
  EXPECT_FALSE(IsSimplePolygon(touching));
  // Neighbouring edges share a corner, and that contact must not count, or no polygon would pass.
  EXPECT_TRUE(IsSimplePolygon(triangle));
}

TEST(GeometryPolygons, PointInPolygonNonZeroWithVertexTolerance) {
  const std::vector<TRealPoint> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  std::vector<TRealPoint> reversed(square.rbegin(), square.rend());
  // A five-pointed star drawn in one stroke: its centre is wound twice.
  std::vector<TRealPoint> star;
  // Taking every second fifth of the circle, in the order 0, 2, 4, 1, 3, makes the outline cross
  // itself and wind twice around the centre.
  for (int i = 0; i < 5; ++i)
    star.push_back(CirclePoint({50, 50}, 40, (i * 2 % 5) * 2 * kPi / 5));
  struct Case {
    const char *name;
    const std::vector<TRealPoint> *polygon;
    TRealPoint p;
    bool inside;
  };
  // A point outside still counts when it is close to a corner: (-0.3, -0.25) is 0.39 away and
  // accepted, (-0.5, -0.34) is 0.60 away and refused. Reversing the corners changes the sign of
  // the winding but not the answer.
  const Case cases[] = {
      {"inside", &square, {5, 5}, true},
      {"inside reversed", &reversed, {5, 5}, true},
      {"outside above", &square, {5, -3}, false},
      {"outside left", &square, {-3, 5}, false},
      {"0.4 from a vertex, outside", &square, {-0.3, -0.25}, true},
      {"0.6 from a vertex, outside", &square, {-0.5, -0.34}, false},
      {"star centre", &star, {50, 50}, true},
      {"star point", &star, CirclePoint({50, 50}, 35, 0), true},
      {"outside star", &star, {50, 5}, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PtInRealPolygon(*c.polygon, c.p), c.inside);
  }
  const std::vector<TPoint> intSquare{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  EXPECT_TRUE(PtInPolygon(intSquare, {9, 9}));
  EXPECT_FALSE(PtInPolygon(intSquare, {11, 9}));

  // Even-odd: the star's doubly wound centre is outside; the closing edge
  // must be given explicitly.
  std::vector<TRealPoint> closedStar = star;
  closedStar.push_back(star[0]);
  EXPECT_FALSE(PtInRealPolygonEvenOdd(closedStar, {50, 50}));
  EXPECT_TRUE(PtInRealPolygonEvenOdd(closedStar, CirclePoint({50, 50}, 35, 0)));
  std::vector<TRealPoint> closedSquare = square;
  closedSquare.push_back(square[0]);
  EXPECT_TRUE(PtInRealPolygonEvenOdd(closedSquare, {5, 5}));
  EXPECT_FALSE(PtInRealPolygonEvenOdd(closedSquare, {15, 5}));
  // Without the closing edge the triangle's right side is missing.
  std::vector<TRealPoint> open{{10, 0}, {0, 5}, {10, 10}};
  // At y = 4 the two given edges are crossed only at x = 2, left of the point. The closing edge at
  // x = 10 supplies the crossing on its right that makes it inside.
  EXPECT_FALSE(PtInRealPolygonEvenOdd(open, {8, 4}));
  open.push_back(open[0]);
  EXPECT_TRUE(PtInRealPolygonEvenOdd(open, {8, 4}));
}

TEST(GeometryPolygons, AreaAndCentroid) {
  const std::vector<TRealPoint> triangle{{0, 0}, {9, 0}, {0, 6}};
  const std::vector<TRealPoint> reversed(triangle.rbegin(), triangle.rend());
  EXPECT_NEAR(PolygonArea(triangle), 27, kEps);
  EXPECT_POINT_NEAR(PolygonCentroid(triangle), 3, 2);
  // Reversed corners turn the sign of the area sum; it cancels in the centroid, so either order
  // gives (3, 2).
  EXPECT_POINT_NEAR(PolygonCentroid(reversed), 3, 2);
  EXPECT_POINT_NEAR(TriangleCentroid(triangle), 3, 2);

  // An L made of a 2x15 and a 10x5 box: the centroid weights them by area.
  const std::vector<TRealPoint> ell{{0, 0}, {2, 0}, {2, 15}, {10, 15}, {10, 20}, {0, 20}};
  EXPECT_NEAR(PolygonArea(ell), 80, kEps);
  // The boxes have areas 30 and 50 and centres (1, 7.5) and (5, 17.5), which gives (3.5, 13.75).
  EXPECT_POINT_NEAR(PolygonCentroid(ell), (30 * 1 + 50 * 5) / 80.0, (30 * 7.5 + 50 * 17.5) / 80.0);

  // A kite: two equal triangles with centroids at x = 16/3, so the area
  // centroid is not the mean of the corners (4.5, 0).
  const std::vector<TRealPoint> kite{{0, 0}, {2, -2}, {14, 0}, {2, 2}};
  EXPECT_POINT_NEAR(QuadCentroid(kite), 16 / 3.0, 0);

  // Degenerate: the midpoint of the last and the first point.
  const std::vector<TRealPoint> collinear{{0, 0}, {5, 5}, {10, 10}};
  EXPECT_POINT_NEAR(PolygonCentroid(collinear), 5, 5);
  const std::vector<TRealPoint> collinear2{{2, 0}, {10, 0}, {6, 0}};
  // The last point is (6, 0) and the first (2, 0), so the result is x = 4. The mean of the points
  // and the middle of their extent would both be 6, so this case pins down the rule.
  EXPECT_POINT_NEAR(PolygonCentroid(collinear2), 4, 0);

  const std::vector<TRealPoint> two{{7, 8}, {1, 1}};
  EXPECT_POINT_NEAR(TriangleCentroid(two), 7, 8);
  EXPECT_POINT_NEAR(QuadCentroid(triangle), 0, 0);
}

// The minimum starts at the largest integer and the maximum at 0, so the right and bottom edges
// never fall below 0. For points with x of -5 and -2 the right edge is therefore 0 and not -2.
TEST(GeometryPolygons, BoundsStartAtMaxIntAndZero) {
  const std::vector<TPoint> pts{{3, 9}, {-4, 12}, {8, 1}};
  EXPECT_EQ(PointsBounds(pts), (TRect{-4, 1, 8, 12}));
  const std::vector<TPoint> negative{{-5, 3}, {-2, 7}};
  EXPECT_EQ(PointsBounds(negative), (TRect{-5, 3, 0, 7}));

  const std::vector<TRealPoint> real{{-5.5, 2.5}, {-2.4, 7.5}};
  EXPECT_EQ(RealPointsBounds(real), (TRect{-6, 3, 0, 8}));
  const std::vector<TRealPoint> positive{{1.5, 2.4}, {10.5, 20.49}};
  // Coordinates round half away from zero: 10.5 becomes 11, where rounding to even would give 10.
  EXPECT_EQ(RealPointsBounds(positive), (TRect{2, 2, 11, 20}));

  const std::vector<TLine> lines{{5, 5, 1, 9}, {20, -3, 7, 7}};
  EXPECT_EQ(LinesBounds(lines), (TRect{1, -3, 20, 9}));
}

TEST(GeometryCurves, EllipseQuartersJoinClockwiseAndStayOnTheEllipse) {
  const double rx = 40, ry = 25;
  // Ends of quarters 0..3: right, bottom, left, top, right.
  const TRealPoint ends[] = {{rx, 0}, {0, ry}, {-rx, 0}, {0, -ry}, {rx, 0}};
  for (int q = 0; q < 4; ++q) {
    SCOPED_TRACE(q);
    const TReal4Point b = EllipseQuarterBezier(q, rx, ry);
    EXPECT_POINT_NEAR(b.rPointA(), ends[q].rx, ends[q].ry);
    EXPECT_POINT_NEAR(b.rPointD(), ends[q + 1].rx, ends[q + 1].ry);
    EXPECT_POINT_NEAR(BezierPoint(b, 0), ends[q].rx, ends[q].ry);
    EXPECT_POINT_NEAR(BezierPoint(b, 1), ends[q + 1].rx, ends[q + 1].ry);
    // The curve's middle lies on the ellipse.
    const TRealPoint m = BezierPoint(b, 0.5);
    // Only with the control point factor 4/3 * (sqrt(2) - 1) does the middle of a cubic quarter
    // lie on the ellipse. A rounded 0.5523 would miss by more than 1e-5 and fail.
    EXPECT_NEAR(m.rx * m.rx / (rx * rx) + m.ry * m.ry / (ry * ry), 1, 1e-9);
  }
  // Turned a quarter clockwise and moved: quarter 0 starts below the centre.
  const TReal4Point t = EllipseQuarterBezierAt(0, {100, 100}, rx, ry, kPi / 2);
  // The start (40, 0) turns to (0, 40) and the end (0, 25) to (-25, 0); then the centre (100, 100)
  // is added. The turn has to come before the move.
  EXPECT_POINT_NEAR(t.rPointA(), 100, 140);
  EXPECT_POINT_NEAR(t.rPointD(), 75, 100);
}

TEST(GeometryHitTests, PtNearRealLineNeedsTheFootWithinTheLengthenedSegment) {
  const TRealLine l = RealLineXY(0, 0, 100, 0);
  struct Case {
    TRealPoint p;
    double tol;
    bool near;
  };
  // The tolerance applies twice: to the distance from the line and to how far the foot may lie
  // beyond an end. (102.5, 0) is within 3 of the end at 100, (104, 0) is not.
  const Case cases[] = {
      {{50, 0}, 3, true},    {{50, -2.9}, 3, true}, {{50, 3.5}, 3, false}, {{-2, 1}, 3, true},
      {{102.5, 0}, 3, true}, {{104, 0}, 3, false},  {{-3.5, 1}, 3, false}, {{0.5, 0.5}, 1, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.p.rx << "," << c.p.ry << " tol " << c.tol);
    EXPECT_EQ(PtNearRealLine(l, c.p, c.tol), c.near);
  }
}

TEST(GeometryHitTests, PtOnRealLineRatio) {
  const TRealLine l = RealLineXY(0, 0, 100, 0);
  struct Case {
    TRealPoint p;
    bool on;
    double ratio;
  };
  // Near an end the ratio snaps to it: (0.5, 0.5) gives 0 and not 0.005, and (99.5, 0) gives 1 and
  // not 0.995. The tolerance of 1e-3 is tight enough to see the difference.
  const Case cases[] = {
      {{0.5, 0.5}, true, 0},  {{99.5, 0}, true, 1},  {{25, 0.5}, true, 0.25},
      {{25, 1.5}, false, -1}, {{120, 0}, false, -1}, {{-5, 0}, false, -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.p.rx << "," << c.p.ry);
    // The starting value 99 shows that the function writes the ratio on a miss as well, as -1.
    double ratio = 99;
    EXPECT_EQ(PtOnRealLineRatio(l, c.p, ratio), c.on);
    EXPECT_NEAR(ratio, c.ratio, 1e-3);
  }
}

TEST(GeometryHitTests, PolylineBandIsFivePixelsEachSide) {
  const std::vector<TPoint> pts{{0, 0}, {100, 0}, {100, 100}};
  EXPECT_TRUE(PtNearPolyline(pts, {50, 4}));
  EXPECT_TRUE(PtNearPolyline(pts, {96, 50}));
  EXPECT_FALSE(PtNearPolyline(pts, {50, 6}));
  EXPECT_FALSE(PtNearPolyline(pts, {50, 50})); // no closing segment
  const std::vector<TRealPoint> real{{0, 0}, {100, 100}};
  // The distance is measured at right angles to the segment: 6 below the diagonal is 6 / sqrt(2) =
  // 4.24 away and inside the band, 8 below is 5.66 and outside.
  EXPECT_TRUE(PtNearRealPolyline(real, {50, 56}));
  EXPECT_FALSE(PtNearRealPolyline(real, {50, 58}));
  const std::vector<TPoint> one{{10, 10}};
  // A single point forms no segment, so nothing is near it, not even the point itself.
  EXPECT_FALSE(PtNearPolyline(one, {10, 10}));
}

TEST(GeometryDrawing, ArrowHeadBarbsPointBackFromTheTip) {
  struct Case {
    const char *name;
    TLine line;
    std::array<TPoint, 3> head;
  };
  // Each barb is 10 long and 30 degrees off the shaft: 100 - 10 cos 30 = 91.34 rounds to 91, and
  // 10 sin 30 = 5. On the diagonal the barbs lie at 15 and 75 degrees, giving 9.66 and 2.59, so 10
  // and 3. The tip comes second, and the order of the barbs is compared too.
  const Case cases[] = {
      {"to the right", {0, 0, 100, 0}, {{{91, 5}, {100, 0}, {91, -5}}}},
      {"to the left", {100, 0, 0, 0}, {{{9, 5}, {0, 0}, {9, -5}}}},
      {"downwards", {0, 0, 0, 100}, {{{-5, 91}, {0, 100}, {5, 91}}}},
      {"up and left", {10, 10, 0, 0}, {{{10, 3}, {0, 0}, {3, 10}}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ArrowHeadPoints(c.line, 10, 30), c.head);
  }
}

TEST(GeometryDrawing, PolylineRealRoundsHalfAwayFromZero) {
  QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  {
    // The inner scope ends the drawing and destroys the canvas before the image's pixels are read.
    TCanvas canvas(&image);
    const std::vector<TRealPoint> pts{{2.5, 5.4}, {15.4, 5.4}, {15.4, 12.5}};
    PolylineReal(canvas, pts);
    canvas.End();
  }
  // The match is exact, so a grey, smoothed pixel would not count as black. Together with the
  // empty rows 4 and 6 this shows a line one pixel wide on row 5.
  auto black = [&](int x, int y) { return image.pixelColor(x, y) == QColor(Qt::black); };
  EXPECT_FALSE(black(2, 5)); // 2.5 went to 3, not to the even 2
  EXPECT_TRUE(black(3, 5));
  EXPECT_TRUE(black(10, 5));
  EXPECT_FALSE(black(10, 4));
  EXPECT_FALSE(black(10, 6));
  EXPECT_TRUE(black(15, 9));
  EXPECT_FALSE(black(14, 9));
}

} // namespace
} // namespace lumora
