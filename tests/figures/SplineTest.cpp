// The splines the curve figures draw with: how many steps a curve is
// sampled in, the chord-length parameter and the closed ring's padding, the
// natural cubic spline's equations, the curve through its points, and the
// curves that have no solution.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "figures/Spline.h"

namespace lumora::test {
namespace {

using Points = std::vector<TRealPoint>;

void ExpectSplineNear(TRealPoint aGot, TRealPoint aWant, double aTolerance = 1e-9) {
  EXPECT_NEAR(aGot.rx, aWant.rx, aTolerance) << "x of (" << aWant.rx << ", " << aWant.ry << ")";
  EXPECT_NEAR(aGot.ry, aWant.ry, aTolerance) << "y of (" << aWant.rx << ", " << aWant.ry << ")";
}

// The rows of the tridiagonal system of a natural cubic spline over the
// parameters p for the values v hold for the coefficients z (the second
// derivative over 6), and the ends are natural.
void ExpectNaturalSpline(std::span<const double> p, const std::vector<double> &v,
                         std::span<const double> z) {
  const size_t n = p.size();
  ASSERT_EQ(z.size(), n);
  EXPECT_EQ(z[0], 0);
  EXPECT_EQ(z[n - 1], 0);
  auto slope = [&](size_t i) { // of the piece from i to i + 1
    const double h = p[i + 1] - p[i];
    return h == 0 ? 0 : (v[i + 1] - v[i]) / h;
  };
  for (size_t i = 1; i + 1 < n; ++i) {
    const double row = (p[i] - p[i - 1]) * z[i - 1] + 2 * (p[i + 1] - p[i - 1]) * z[i] +
                       (p[i + 1] - p[i]) * z[i + 1];
    EXPECT_NEAR(row, slope(i) - slope(i - 1), 1e-6 * (1 + std::fabs(row))) << "row " << i;
  }
}

std::vector<double> Xs(const Points &aPoints) {
  std::vector<double> xs;
  for (const TRealPoint &p : aPoints)
    xs.push_back(p.rx);
  return xs;
}
std::vector<double> Ys(const Points &aPoints) {
  std::vector<double> ys;
  for (const TRealPoint &p : aPoints)
    ys.push_back(p.ry);
  return ys;
}

// The direction of travel at t, from a small step on aSide (+1 or -1).
template <class TCurve> double Heading(const TCurve &aCurve, double t, int aSide) {
  const double e = 1e-6 * aSide;
  const TRealPoint a = aCurve.SplinePositon(t), b = aCurve.SplinePositon(t + e);
  return std::atan2((b.ry - a.ry) * aSide, (b.rx - a.rx) * aSide);
}

TEST(SplineTest, StepsFollowTheControlLengthWithAtLeast23) {
  const struct {
    bool Ring;
    Points P;
    int Lmin, Steps;
  } rows[] = {
      {false, {{0, 0}, {50, 0}, {100, 0}}, 9, 23},             // 11.1 steps: the least
      {false, {{0, 0}, {450, 0}, {900, 0}}, 9, 100},           // 100
      {false, {{0, 0}, {230, 0}}, 10, 23},                     // 23 exactly
      {false, {{0, 0}, {10, 0}, {49, 0}}, 2, 24},              // 24.5: halves to even
      {false, {{0, 0}, {10, 0}, {51, 0}}, 2, 26},              // 25.5
      {true, {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, 9, 44}, // 400 round
      {true, {{0, 0}, {30, 0}, {30, 40}}, 9, 23},              // 120 round
      {true, {{0, 0}, {450, 0}}, 9, 50},                       // a segment: its length
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(::testing::Message() << row.P.size() << " points, ring " << row.Ring);
    const int steps = row.Ring ? TCyclicSpline(row.P, row.Lmin).NumDivide()
                               : TSpline(row.P, row.Lmin).NumDivide();
    EXPECT_EQ(steps, row.Steps);
    const size_t samples = row.Ring ? TCyclicSpline(row.P, row.Lmin).Samples().size()
                                    : TSpline(row.P, row.Lmin).Samples().size();
    EXPECT_EQ(samples, size_t(row.Steps + 1));
  }
  // A curve far beyond any page is not sampled into millions of points.
  const Points huge{{0, 0}, {5e6, 0}, {5e6, 5e6}};
  EXPECT_EQ(TSpline(huge, 9).NumDivide(), TSpline::kMaxDivide);
  EXPECT_EQ(TCyclicSpline(huge, 9).NumDivide(), TSpline::kMaxDivide);
}

TEST(SplineTest, OpenSplineIsTheNaturalSplineOverTheChordLengthParameter) {
  // Sides 50, 30 and 60: 140 in all.
  const Points p{{0, 0}, {30, 40}, {60, 40}, {60, 100}};
  const TSpline spline(p, 9);
  ASSERT_TRUE(spline.Solved());
  EXPECT_EQ(spline.NumPos(), 4);
  const std::vector<double> want{0, 50.0 / 140, 80.0 / 140, 1};
  ASSERT_EQ(spline.P().size(), want.size());
  for (size_t i = 0; i < want.size(); ++i)
    EXPECT_DOUBLE_EQ(spline.P()[i], want[i]) << i;
  ExpectNaturalSpline(spline.P(), Xs(p), spline.Alpha());
  ExpectNaturalSpline(spline.P(), Ys(p), spline.Beta());
  // Through every point at its parameter, the first and last sample at the
  // ends, and no corner at the inner points.
  for (size_t i = 0; i < p.size(); ++i)
    ExpectSplineNear(spline.SplinePositon(spline.P()[i]), p[i]);
  const Points samples = spline.Samples();
  ExpectSplineNear(samples.front(), p.front());
  ExpectSplineNear(samples.back(), p.back());
  for (size_t i = 1; i + 1 < p.size(); ++i)
    EXPECT_NEAR(Heading(spline, spline.P()[i], 1), Heading(spline, spline.P()[i], -1), 1e-4) << i;

  // Two points: the segment, sampled evenly.
  const TSpline segment(Points{{10, 20}, {110, 70}}, 9);
  ASSERT_TRUE(segment.Solved());
  const Points line = segment.Samples();
  ASSERT_EQ(line.size(), 24u);
  for (size_t i = 0; i < line.size(); ++i)
    ExpectSplineNear(line[i], {10 + 100.0 * double(i) / 23, 20 + 50.0 * double(i) / 23});
}

TEST(SplineTest, ClosedRingIsPaddedAndParameterisedRoundItsPerimeter) {
  // A 30-40-50 triangle: perimeter 120.
  const Points p{{0, 0}, {40, 0}, {40, 30}};
  const TCyclicSpline ring(p, 9);
  ASSERT_TRUE(ring.Solved());
  EXPECT_EQ(ring.NumPos(), 10);
  EXPECT_DOUBLE_EQ(ring.RoughLen(), 120);
  // The last three, all three, then the first four taken round the ring.
  const Points padded{p[0], p[1], p[2], p[0], p[1], p[2], p[0], p[1], p[2], p[0]};
  EXPECT_EQ(std::vector<double>(ring.X().begin(), ring.X().end()), Xs(padded));
  EXPECT_EQ(std::vector<double>(ring.Y().begin(), ring.Y().end()), Ys(padded));
  // Chord lengths from point 0 over the perimeter: below 0 and above 1 on
  // the padding.
  const std::vector<double> want{-1,       -2.0 / 3, -5.0 / 12, 0,         1.0 / 3,
                                 7.0 / 12, 1,        4.0 / 3,   19.0 / 12, 2};
  ASSERT_EQ(ring.P().size(), want.size());
  for (size_t i = 0; i < want.size(); ++i)
    EXPECT_DOUBLE_EQ(ring.P()[i], want[i]) << i;
  ExpectNaturalSpline(ring.P(), Xs(padded), ring.Alpha());
  ExpectNaturalSpline(ring.P(), Ys(padded), ring.Beta());

  // Five points: the padding takes them round from the end and the start.
  const Points five{{0, 0}, {50, -10}, {90, 30}, {60, 80}, {-10, 50}};
  const TCyclicSpline pentagon(five, 9);
  const Points padded5{five[2], five[3], five[4], five[0], five[1], five[2],
                       five[3], five[4], five[0], five[1], five[2], five[3]};
  EXPECT_EQ(std::vector<double>(pentagon.X().begin(), pentagon.X().end()), Xs(padded5));
  EXPECT_EQ(std::vector<double>(pentagon.Y().begin(), pentagon.Y().end()), Ys(padded5));
  EXPECT_DOUBLE_EQ(pentagon.P()[3], 0);
  EXPECT_DOUBLE_EQ(pentagon.P()[8], 1);
}

TEST(SplineTest, ClosedCurvePassesThroughItsPointsAndClosesSmoothlyAtPointZero) {
  for (const Points &p : {Points{{0, 0}, {40, 0}, {40, 30}},
                          Points{{0, 0}, {50, -10}, {90, 30}, {60, 80}, {-10, 50}}}) {
    SCOPED_TRACE(p.size());
    const TCyclicSpline ring(p, 9);
    ASSERT_TRUE(ring.Solved());
    for (size_t i = 0; i < p.size(); ++i)
      ExpectSplineNear(ring.SplinePositon(ring.P()[i + 3]), p[i]);
    ExpectSplineNear(ring.SplinePositon(0), p[0]);
    ExpectSplineNear(ring.SplinePositon(1), p[0]);
    const Points samples = ring.Samples();
    ExpectSplineNear(samples.front(), p[0]);
    ExpectSplineNear(samples.back(), p[0]);
    // Leaving point 0 at t = 0 the curve heads (within a few degrees) the
    // way it arrives at t = 1, where the control polygon turns a corner.
    EXPECT_NEAR(Heading(ring, 0, 1), Heading(ring, 1, -1), 0.06);
  }
  // Two points: the segment from the first to the second.
  const TCyclicSpline segment(Points{{0, 0}, {90, 120}}, 9);
  ASSERT_TRUE(segment.Solved());
  EXPECT_EQ(segment.NumPos(), 2);
  EXPECT_DOUBLE_EQ(segment.RoughLen(), 150);
  const Points line = segment.Samples();
  ASSERT_EQ(line.size(), 24u);
  for (size_t i = 0; i < line.size(); ++i)
    ExpectSplineNear(line[i], {90.0 * double(i) / 23, 120.0 * double(i) / 23});
}

// Points that make no curve give no samples (nothing to draw) and no
// number that is not one.
TEST(SplineTest, CurvesWithoutSolutionGiveNoSamples) {
  const struct {
    const char *What;
    bool Ring;
    Points P;
    bool Solved;
  } rows[] = {
      {"all in one place", false, Points(5, {7, 7}), false},
      {"all in one place", true, Points(5, {7, 7}), false},
      {"two in one place", true, Points(2, {7, 7}), false},
      {"one point", false, Points{{7, 7}}, false},
      {"one point", true, Points{{7, 7}}, false},
      {"no points", false, Points{}, false},
      {"no points", true, Points{}, false},
      {"three in a row in one place", false, Points{{0, 0}, {9, 9}, {9, 9}, {9, 9}, {40, 0}},
       false},
      {"three in a row in one place", true, Points{{0, 0}, {9, 9}, {9, 9}, {9, 9}, {40, 0}}, true},
      {"two in a row in one place", false, Points{{0, 0}, {9, 9}, {9, 9}, {40, 0}}, true},
      {"not a number", false, Points{{0, 0}, {NAN, 3}, {40, 0}}, false},
      {"not a number", true, Points{{0, 0}, {INFINITY, 3}, {40, 0}}, false},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(::testing::Message() << row.What << ", ring " << row.Ring);
    const bool solved = row.Ring ? TCyclicSpline(row.P, 9).Solved() : TSpline(row.P, 9).Solved();
    EXPECT_EQ(solved, row.Solved);
    const Points samples =
        row.Ring ? TCyclicSpline(row.P, 9).Samples() : TSpline(row.P, 9).Samples();
    EXPECT_EQ(samples.empty(), !row.Solved);
    for (const TRealPoint &s : samples)
      ASSERT_TRUE(std::isfinite(s.rx) && std::isfinite(s.ry));
  }
}

} // namespace
} // namespace lumora::test
