#include "figures/Spline.h"

#include <algorithm>
#include <cmath>

namespace lumora {

namespace {

// How a zero divisor in the elimination is met: the open spline has no
// solution then; the ring, whose padding repeats points, skips the
// division.
enum class TZeroDivisor { Fails, Skipped };

// Round(aLength / aLmin) steps, at least 23 and at most kMaxDivide.
int StepsFor(double aLength, int aLmin) {
  const double steps = aLength / std::max(aLmin, 1);
  if (!(steps > TSpline::kMinDivide)) return TSpline::kMinDivide;
  if (!(steps < TSpline::kMaxDivide)) return TSpline::kMaxDivide;
  return std::max(Round(steps), TSpline::kMinDivide);
}

// The coefficients z of the natural cubic spline (z[0] = z[N-1] = 0) of the
// values v over the parameters p, by elimination down the tridiagonal system
// h[i-1] z[i-1] + 2 (p[i+1] - p[i-1]) z[i] + h[i] z[i+1] = d[i+1] - d[i],
// where h are the parameter steps and d the slopes. d holds the slopes until
// each entry is overwritten by the diagonal. False when a zero divisor
// fails the solution or a coefficient is no number.
bool SolveAxis(const std::vector<double> &p, const std::vector<double> &v, std::vector<double> &z,
               TZeroDivisor aZero) {
  const size_t n = p.size();
  z.assign(n, 0.0);
  if (n < 3) return true;
  std::vector<double> h(n - 1), d(n, 0.0);
  for (size_t i = 0; i + 1 < n; ++i) {
    h[i] = p[i + 1] - p[i];
    d[i + 1] = h[i] == 0 ? 0 : (v[i + 1] - v[i]) / h[i];
  }
  z[1] = d[2] - d[1] - h[0] * z[0];
  d[1] = 2 * (p[2] - p[0]);
  for (size_t i = 1; i + 2 < n; ++i) {
    double q = 0;
    if (d[i] != 0)
      q = h[i] / d[i];
    else if (aZero == TZeroDivisor::Fails)
      return false;
    z[i + 1] = d[i + 2] - d[i + 1] - z[i] * q;
    d[i + 1] = 2 * (p[i + 2] - p[i]) - h[i] * q;
  }
  z[n - 2] -= h[n - 2] * z[n - 1];
  for (size_t i = n - 2; i >= 1; --i) {
    z[i] -= h[i] * z[i + 1];
    if (d[i] != 0)
      z[i] /= d[i];
    else if (aZero == TZeroDivisor::Fails)
      return false;
  }
  return std::all_of(z.begin(), z.end(), [](double c) { return std::isfinite(c); });
}

// The spline's point at t over the points (x, y) with parameters p and
// coefficients a (of x) and b (of y): the piece whose parameter interval
// holds t, found by bisection.
TRealPoint Evaluate(const std::vector<double> &x, const std::vector<double> &y,
                    const std::vector<double> &p, const std::vector<double> &a,
                    const std::vector<double> &b, double t) {
  const size_t n = p.size();
  if (n == 0) return {0, 0};
  if (n == 1) return {x[0], y[0]};
  size_t lo = 0, hi = n - 1;
  while (lo < hi) {
    const size_t k = (lo + hi) / 2;
    if (t > p[k])
      lo = k + 1;
    else
      hi = k;
  }
  const size_t i = lo > 0 ? lo - 1 : 0;
  const double h = p[i + 1] - p[i];
  if (h == 0) return {x[i], y[i]};
  const double e = t - p[i];
  auto axis = [&](const std::vector<double> &v, const std::vector<double> &z) {
    return v[i] + e * (e * (3 * z[i] + e * (z[i + 1] - z[i]) / h) +
                       ((v[i + 1] - v[i]) / h - h * (z[i + 1] + 2 * z[i])));
  };
  return {axis(x, a), axis(y, b)};
}

template <class TCurve> std::vector<TRealPoint> SampleCurve(const TCurve &aCurve) {
  std::vector<TRealPoint> samples;
  if (!aCurve.Solved()) return samples;
  const int n = aCurve.NumDivide();
  samples.reserve(size_t(n) + 1);
  for (int i = 0; i <= n; ++i)
    samples.push_back(aCurve.SplinePositon(double(i) / n));
  return samples;
}

bool Finite(std::span<const TRealPoint> aPoints) {
  return std::all_of(aPoints.begin(), aPoints.end(),
                     [](TRealPoint p) { return std::isfinite(p.rx) && std::isfinite(p.ry); });
}

} // namespace

// ---- TSpline ----

TSpline::TSpline(std::span<const TRealPoint> aPoints, int aLmin) {
  const size_t n = aPoints.size();
  FX.reserve(n);
  FY.reserve(n);
  for (const TRealPoint &pt : aPoints) {
    FX.push_back(pt.rx);
    FY.push_back(pt.ry);
  }
  // Chord-length parameter, normalised to 0 .. 1.
  FP.assign(n, 0.0);
  for (size_t i = 1; i < n; ++i)
    FP[i] = FP[i - 1] + RealDistance(aPoints[i - 1], aPoints[i]);
  const double length = n > 0 ? FP[n - 1] : 0;
  FNumDivide = StepsFor(length, aLmin);
  // All points in one place: the parameter cannot be normalised.
  if (n < 2 || !(length > 0) || !std::isfinite(length) || !Finite(aPoints)) return;
  for (double &t : FP)
    t /= length;
  FSolved = SolveAxis(FP, FX, FAlpha, TZeroDivisor::Fails) &&
            SolveAxis(FP, FY, FBeta, TZeroDivisor::Fails);
}

TRealPoint TSpline::SplinePositon(double t) const {
  if (!FSolved) return FX.empty() ? TRealPoint{0, 0} : TRealPoint{FX[0], FY[0]};
  return Evaluate(FX, FY, FP, FAlpha, FBeta, t);
}

std::vector<TRealPoint> TSpline::Samples() const {
  return SampleCurve(*this);
}

// ---- TCyclicSpline ----

TCyclicSpline::TCyclicSpline(std::span<const TRealPoint> aPoints, int aLmin) {
  const size_t n = aPoints.size();
  if (n < 3) {
    // The segment from the first point to the second.
    FNumPos = 2;
    for (size_t i = 0; i < std::min<size_t>(n, 2); ++i) {
      FX.push_back(aPoints[i].rx);
      FY.push_back(aPoints[i].ry);
    }
    FRoughLen = n == 2 ? RealDistance(aPoints[0], aPoints[1]) : 0;
    FNumDivide = StepsFor(FRoughLen, aLmin);
    if (n == 2) FP = {0.0, 1.0};
    FSolved = n == 2 && FRoughLen > 0 && std::isfinite(FRoughLen) && Finite(aPoints);
    return;
  }
  // The last three points, every point, then the first four again, so that
  // the curve between t = 0 and t = 1 closes smoothly through point 0.
  auto at = [&](size_t i) { return aPoints[i % n]; };
  std::vector<TRealPoint> ring;
  ring.reserve(n + 7);
  for (size_t i = n - 3; i < n; ++i)
    ring.push_back(aPoints[i]);
  ring.insert(ring.end(), aPoints.begin(), aPoints.end());
  for (size_t i = 0; i < 4; ++i)
    ring.push_back(at(i));
  FNumPos = int(ring.size());
  for (const TRealPoint &pt : ring) {
    FX.push_back(pt.rx);
    FY.push_back(pt.ry);
  }
  for (size_t i = 0; i < n; ++i)
    FRoughLen += RealDistance(aPoints[i], at(i + 1));
  FNumDivide = StepsFor(FRoughLen, aLmin);

  std::vector<double> q(ring.size(), 0.0);
  for (size_t i = 1; i < ring.size(); ++i)
    q[i] = q[i - 1] + RealDistance(ring[i - 1], ring[i]);
  if (!(FRoughLen > 0) || !std::isfinite(FRoughLen) || !Finite(aPoints)) return;
  FP.resize(ring.size());
  for (size_t i = 0; i < ring.size(); ++i)
    FP[i] = (q[i] - q[3]) / FRoughLen;
  FSolved = SolveAxis(FP, FX, FAlpha, TZeroDivisor::Skipped) &&
            SolveAxis(FP, FY, FBeta, TZeroDivisor::Skipped);
}

TRealPoint TCyclicSpline::SplinePositon(double t) const {
  if (!FSolved) return FX.empty() ? TRealPoint{0, 0} : TRealPoint{FX[0], FY[0]};
  if (FNumPos == 2) return {FX[0] + t * (FX[1] - FX[0]), FY[0] + t * (FY[1] - FY[0])};
  return Evaluate(FX, FY, FP, FAlpha, FBeta, t);
}

std::vector<TRealPoint> TCyclicSpline::Samples() const {
  return SampleCurve(*this);
}

} // namespace lumora
