/*
 * Turns five points into an arc of an ellipse: P0 and P2 are the ends of one axis, P1 fixes the
 * extent across it, and P3 and P4 say where the arc stops. TEllipData samples the ellipse with its
 * axis horizontal, projects the two ends onto it, turns the result back to the page and draws the
 * part that passes P1. The figure keeps one such geometry for its own polygon and must rebuild it
 * after the points or the transform change, since hit tests read it as it stands. Grip drags go
 * through a check and then a reshaping function, both working on plain points, and the maker
 * derives bounds and centre from the rebuilt geometry.
 */
#include "figures/EllipticArc.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/geometry/Geometry.h"
#include "core/model/ClassRegistry.h"
#include "core/model/GrabInfo.h"
#include "core/model/MakeInfo.h"
#include "core/stream/MetaStream.h"
#include "core/support/RectOps.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "core/system/Utilities.h"
#include "figures/FigureClasses.h"
#include "platform/graphics/Canvas.h"
#include "platform/system/Exception.h"

namespace lumora {

namespace {

constexpr size_t kFive = size_t(TCustomEllipArc::kPoints);
// An axis end may not come nearer than this to the other one (along the
// axis), nor P1 to the axis.
constexpr double kMinSpan = 9;
// Ends closer than this seen from the centre (radians) count as one.
constexpr double kMinBearing = 0.07;

// Centre (0, 0), half axes 60 and 48. The two ends sit 5 pixels either side of straight down,
// about 0.21 radians apart and so above kMinBearing, which leaves a nearly closed arc over the
// top.
constexpr std::array<TRealPoint, kFive> kEllipticArcShape{
    {{-60, 0}, {0, -48}, {60, 0}, {5, 48}, {-5, 48}}};

using TFive = std::array<TRealPoint, kFive>;

// P must hold at least five points; the callers test this first.
TFive FirstFive(std::span<const TRealPoint> P) {
  TFive p;
  std::copy_n(P.begin(), kFive, p.begin());
  return p;
}

// The turn of the axis 0-2 from the horizontal.
double AxisTurn(TRealPoint aP0, TRealPoint aP2) {
  return RealPointAngle(aP0, aP2) - kPi / 2;
}

// Points and dragged position turn together so that they stay in one frame. Skipping a zero angle
// keeps untouched coordinates exact.
void Turn(TFive &p, TRealPoint &M, TRealPoint aCentre, double aAngle) {
  if (aAngle == 0) return;
  RotateRealPoints(p, aCentre, aAngle);
  M = RotateRealPoint(M, aCentre, aAngle);
}

double Dot(TRealPoint a, TRealPoint b) {
  return a.rx * b.rx + a.ry * b.ry;
}

// Distance of aPoint from the segment aFrom-aTo.
double SegmentDistance(TRealPoint aFrom, TRealPoint aTo, TRealPoint aPoint) {
  const TRealPoint d = SubRealPoint(aTo, aFrom);
  const double length2 = Dot(d, d);
  double t = length2 > 0 ? Dot(SubRealPoint(aPoint, aFrom), d) / length2 : 0;
  // Past either end the nearest point is that end: from (0, 0)-(10, 0) to (13, 4), t is 1.3, cut
  // to 1, and the distance is 5. A segment of no length keeps t at 0 and measures to aFrom.
  t = std::clamp(t, 0.0, 1.0);
  return RealDistance(aPoint, {aFrom.rx + t * d.rx, aFrom.ry + t * d.ry});
}

double PolylineDistance(std::span<const TRealPoint> aLine, TRealPoint aPoint) {
  // An empty line stays infinitely far, so it loses to any real one in a comparison.
  double best = HUGE_VAL;
  if (aLine.size() == 1) return RealDistance(aLine[0], aPoint);
  for (size_t i = 1; i < aLine.size(); ++i)
    best = std::min(best, SegmentDistance(aLine[i - 1], aLine[i], aPoint));
  return best;
}

void DrawPolyline(TCanvas &aCanvas, std::span<const TRealPoint> aLine) {
  if (aLine.size() < 2) return;
  aCanvas.Polyline(RoundedPoints(aLine));
}

} // namespace

// ---- TEllipData ----

TEllipData::TEllipData(std::span<const TRealPoint> aPoly, const TObjParam &aParam) {
  // Stops at the ellipse: no end is projected and FArc stays empty. That is enough for checking
  // the axes or finding where a ray crosses.
  Construct(aPoly, aParam);
  BuildEllipse();
}

// Starts from a blank object, so nothing of an earlier shape survives when the points are too few
// or the axes too short. The half axes are named by role, not by size: FLong lies along P0-P2 and
// FShort runs towards P1, and either may be the greater.
void TEllipData::Construct(std::span<const TRealPoint> aPoly, const TObjParam &aParam) {
  *this = TEllipData();
  if (aPoly.size() < kFive) return;
  const TRealPoint &p0 = aPoly[0], &p2 = aPoly[2];
  FPosC = aPoly[1];
  FPosB = aPoly[3];
  FPosA = aPoly[4];
  FTransform = aParam.Transform();
  FRad = AxisTurn(p0, p2);
  FCenter = MidRealPoint(p0, p2);
  FLong = RealDistance(p2, p0) / 2;
  FShort = RealDistance(FPosC, FCenter);
  FHasEllipse =
      std::isfinite(FLong) && std::isfinite(FShort) && FLong >= kMinRadius && FShort >= kMinRadius;
  if (!FHasEllipse) return;
  // Steps per quarter grow with size: half axes 60 and 48 give 108 / 9 = 12 before the limits
  // apply, and small ellipses still get 5.
  FCount = std::clamp(Round(FShort + FLong) / 9, 5, kMaxCount);
  // The ends go into the frame where the axis is horizontal, which is where the samples are made.
  // FPosC stays in page coordinates, because ChooseDrawnPart compares it after the arc has been
  // turned back.
  if (std::abs(FRad) > 1e-9) {
    FPosA = RotateRealPoint(FPosA, FCenter, -FRad);
    FPosB = RotateRealPoint(FPosB, FCenter, -FRad);
  }
}

void TEllipData::BuildEllipse() {
  FEllipArc.clear();
  if (!FHasEllipse) return;
  // Neighbouring quarters share their joint, and the last sample repeats the first. With 12 steps
  // that is 49 samples, of which 48 are distinct.
  FEllipArc.resize(size_t(4) * size_t(FCount) + 1);
  for (int q = 0; q < 4; ++q) {
    const TReal4Point bezier = EllipseQuarterBezier(q, FLong, FShort);
    for (int i = 0; i <= FCount; ++i)
      FEllipArc[size_t(q * FCount + i)] =
          AddRealPoint(BezierPoint(bezier, double(i) / FCount), FCenter);
  }
}

// Returns the 1-based number of the first segment crossed, so that 0 can mean none; aPoint is then
// the parallel sentinel. The line must be given in the unturned frame of the samples.
int TEllipData::CrossPoint(const TRealLine &aLine, TRealPoint &aPoint) const {
  for (size_t i = 0; i + 1 < FEllipArc.size(); ++i) {
    const TRealLine segment = RealLine(FEllipArc[i], FEllipArc[i + 1]);
    if (!RealLinesIntersect(aLine, segment)) continue;
    const TRealPoint cross = RealLineCrossPoint(aLine, segment);
    // A ray along a segment has no single crossing: its nearer end.
    aPoint = cross == kParallelSentinel ? FEllipArc[i] : cross;
    return int(i) + 1;
  }
  aPoint = kParallelSentinel;
  return 0;
}

// Moves aPos onto the sampled outline and returns its 1-based segment. In the default shape the
// end (5, 48) lies just outside and moves in to about (4.97, 47.7). The samples must exist
// already, as the fallback reads the first one unconditionally.
int TEllipData::ProjectEnd(TRealPoint &aPos) const {
  const TRealPoint d = SubRealPoint(aPos, FCenter);
  const double length = std::hypot(d.rx, d.ry);
  if (length > 0 && std::isfinite(length)) {
    // From the centre through the end and on beyond the ellipse.
    const double reach = length + std::max(FShort, FLong);
    const TRealLine ray{FCenter.rx, FCenter.ry, FCenter.rx + d.rx / length * reach,
                        FCenter.ry + d.ry / length * reach};
    TRealPoint cross;
    if (const int tried = CrossPoint(ray, cross); tried > 0) {
      aPos = cross;
      return tried;
    }
  }
  // An end on the centre has no ray: the nearest sample.
  size_t nearest = 0;
  // The last sample is left out because it repeats the first.
  for (size_t i = 1; i + 1 < FEllipArc.size(); ++i)
    if (RealDistance(FEllipArc[i], aPos) < RealDistance(FEllipArc[nearest], aPos)) nearest = i;
  aPos = FEllipArc[nearest];
  // Sample i begins segment i + 1, so the fallback numbers segments as CrossPoint does.
  return int(nearest) + 1;
}

void TEllipData::ProjectEnds() {
  FNumA = ProjectEnd(FPosA);
  FNumB = ProjectEnd(FPosB);
}

// The order matters: projecting needs the samples, the swaps need both points and their segment
// numbers, and BuildArc reads the swapped result.
void TEllipData::ResetArc(std::span<const TRealPoint> aPoly, const TObjParam &aParam) {
  Construct(aPoly, aParam);
  BuildEllipse();
  if (!FHasEllipse) return;
  ProjectEnds();
  // A mirror reverses the way round: drawn from the other end, the arc
  // stays the mirror image of itself. Two turns cancel.
  if (FTransform.Contains(tfUpend)) {
    std::swap(FPosA, FPosB);
    std::swap(FNumA, FNumB);
  }
  if (FTransform.Contains(tfLineSym)) {
    std::swap(FPosA, FPosB);
    std::swap(FNumA, FNumB);
  }
  BuildArc();
}

// Lays the whole ring out in FArc: A first, then the samples onward from A, with B written in at
// FDrawCount and the samples beyond B after it. Indices 0 to FDrawCount are thus one part, and the
// remainder closed by FArc[0] is the other.
void TEllipData::BuildArc() {
  FArc.clear();
  FDrawCount = 0;
  FFromB = false;
  if (!FHasEllipse || FEllipArc.size() < 3) return;
  const bool turned = std::abs(FRad) > 1e-9;
  if (turned) {
    FPosA = RotateRealPoint(FPosA, FCenter, FRad);
    FPosB = RotateRealPoint(FPosB, FCenter, FRad);
  }
  // Ends less than a pixel apart on one segment count as a single spot: two points, no choice of
  // part and no rest.
  if (FNumA == FNumB && RealDistance(FPosA, FPosB) < 1) {
    FArc = {FPosA, FPosB};
    FDrawCount = 1;
    return;
  }
  const int n = int(FEllipArc.size());
  int count = std::abs(FNumB - FNumA);
  // Going from A to B past the last sample wraps round. With n = 49, A on segment 45 and B on
  // segment 5 give 49 - 40 = 9, and B takes the place of the first sample after it.
  if (FNumA >= FNumB) count = n - count;
  // At least 2 keeps the sample between ends on neighbouring segments. Ends on the same segment
  // ask for n and are cut to n - 1, the last index.
  FDrawCount = std::clamp(count, 2, n - 1);
  FArc.resize(size_t(n));
  // The repeated last sample is skipped when wrapping round.
  for (int k = 1; k < n; ++k)
    FArc[size_t(k)] = FEllipArc[size_t((FNumA + k - 1) % (n - 1))];
  // The first element is skipped since A overwrites it. Both ends were turned above, so they must
  // be written after this call or B would be turned twice.
  if (turned) RotateRealPoints(std::span(FArc).subspan(1), FCenter, FRad);
  FArc[0] = FPosA;
  FArc[size_t(FDrawCount)] = FPosB;
  ChooseDrawnPart();
}

void TEllipData::ChooseDrawnPart() {
  // The part that passes P1. After a turn P1 is seldom exactly a sample, so
  // the part nearer to it is taken; a tie draws from A to B.
  const std::span<const TRealPoint> ab(FArc.data(), size_t(FDrawCount) + 1);
  // The other way round, closed with A so that both candidates run from end to end.
  std::vector<TRealPoint> ba(FArc.begin() + FDrawCount, FArc.end());
  ba.push_back(FArc[0]);
  FFromB = PolylineDistance(ba, FPosC) < PolylineDistance(ab, FPosC);
}

std::vector<TRealPoint> TEllipData::DrawnPart() const {
  if (!HasArc() || size_t(FDrawCount) >= FArc.size()) return {};
  if (!FFromB) return {FArc.begin(), FArc.begin() + FDrawCount + 1};
  // From B round to A, ending at A itself.
  std::vector<TRealPoint> part(FArc.begin() + FDrawCount, FArc.end());
  part.push_back(FArc[0]);
  return part;
}

std::vector<TRealPoint> TEllipData::RestPart() const {
  if (!HasArc() || size_t(FDrawCount) >= FArc.size() || FArc.size() == 2) return {};
  if (FFromB) return {FArc.begin(), FArc.begin() + FDrawCount + 1};
  return {FArc.begin() + FDrawCount, FArc.end()};
}

std::vector<TPoint> TEllipData::DrawnPoints() const {
  return RoundedPoints(DrawnPart());
}

// Length in pixels along the samples of the drawn part only.
double TEllipData::ArcSize() const {
  return PolylineLength(DrawnPart());
}

void TEllipData::DrawLines(TCanvas &aCanvas) const {
  DrawPolyline(aCanvas, DrawnPart());
}

void TEllipData::DrawRest(TCanvas &aCanvas) const {
  DrawPolyline(aCanvas, RestPart());
}

// Covers both parts of the ring, not just the drawn one, so the faint rest shown in author mode
// lies inside as well.
TRect TEllipData::ArcBounds() const {
  if (FArc.empty()) return TRect();
  int left = 2147483647, top = 2147483647, right = -2147483647, bottom = -2147483647;
  for (const TRealPoint &p : FArc) {
    const TPoint q = RealPointToPoint(p);
    left = std::min(left, q.X);
    top = std::min(top, q.Y);
    right = std::max(right, q.X);
    bottom = std::max(bottom, q.Y);
  }
  return {left, top, right, bottom};
}

// ---- Shape rules ----

bool EllipArcCheckForm(int pNo, std::span<const TRealPoint> P, TPoint pOffset) {
  if (pNo < 0 || pNo >= int(kFive) || P.size() < kFive) return false;
  TFive p = FirstFive(P);
  TRealPoint M = AddRealPoint(p[size_t(pNo)], PointToRealPoint(pOffset));
  const TRealPoint C = MidRealPoint(p[0], p[2]);
  // In the frame where the axis 0-2 is horizontal. The tests measure
  // distances and differences of bearings, which a mirror keeps.
  const double r = AxisTurn(p[0], p[2]);
  Turn(p, M, C, std::abs(r) > 1e-5 ? -r : 0);

  // Bearings compared round the circle: ends either side of straight down
  // are as near as they look.
  const auto endsApart = [&C](TRealPoint E, TRealPoint F) {
    if (RealDistance(E, F) < 1) return false;
    double d = std::abs(RealPointAngle(C, E) - RealPointAngle(C, F));
    // Takes the shorter way round: bearings 0.02 and 6.26 differ by 6.24, but the gap is about
    // 0.04, which is too close.
    d = std::min(d, 2 * kPi - d);
    return d > kMinBearing;
  };
  const auto offAxis = [&p](TRealPoint X) {
    return RealDistance(X, PerpendicularFoot(RealLine(p[0], p[2]), X)) >= kMinSpan;
  };

  bool fits = false;
  switch (pNo) {
  case 0:
    // Only the movement along the axis counts, as EllipArcFormatGrab drops the part across it.
    fits = std::abs(M.rx - p[2].rx) >= kMinSpan;
    break;
  case 1:
    fits = offAxis(M);
    break;
  case 2:
    fits = std::abs(M.rx - p[0].rx) >= kMinSpan;
    break;
  case 3:
    fits = endsApart(M, p[4]);
    break;
  default:
    fits = endsApart(p[3], M);
    break;
  }
  if (!fits) return false;

  // Moving inwards, the figure as it stands must be sound as well.
  const double reference = pNo <= 2 ? RealDistance(p[size_t(pNo)], C) : 99999;
  // A move of P0, P1 or P2 that does not bring it nearer the centre passes here, so a figure that
  // is already too small can still be pulled larger.
  if (!(RealDistance(M, C) < reference)) return true;
  if (!(std::abs(p[0].rx - p[2].rx) >= kMinSpan)) return false;
  if (pNo != 1 && !(std::abs(p[1].ry - C.ry) >= kMinSpan)) return false;
  if (pNo <= 2 && !endsApart(p[3], p[4])) return false;
  return true;
}

// Gives the points after grip pNo moves by pOffset. The work is done on a copy, so each early
// return hands back the points as they came; points beyond the fifth are kept either way.
TGrabRect EllipArcFormatGrab(int pNo, TPoint pOffset, std::span<const TRealPoint> P) {
  TGrabRect result(P.begin(), P.end());
  if (pNo < 0 || pNo >= int(kFive) || P.size() < kFive) return result;
  TFive p = FirstFive(P);
  TRealPoint M = AddRealPoint(p[size_t(pNo)], PointToRealPoint(pOffset));
  double turn = AxisTurn(p[0], p[2]);
  if (std::abs(turn) < 1e-11) turn = 0;

  if (pNo == 0 || pNo == 2) {
    // Along the axis, from the other end: the ends scale with it.
    const TRealPoint fixed = p[size_t(2 - pNo)];
    Turn(p, M, fixed, -turn);
    const double before = p[size_t(pNo)].rx - fixed.rx;
    p[size_t(pNo)].rx = M.rx;
    // Dragging P2 of the default shape 12 to the right gives g = 132 / 120 = 1.1 about P0 at x =
    // -60: P1 moves to x = 6 and the ends from 5 and -5 to 11.5 and 0.5. The y values stay, so the
    // other half axis keeps its length.
    const double g = before != 0 ? (M.rx - fixed.rx) / before : 1;
    p[1].rx = (p[0].rx + p[2].rx) / 2;
    for (size_t i : {size_t(3), size_t(4)})
      p[i].rx = fixed.rx + (p[i].rx - fixed.rx) * g;
    Turn(p, M, fixed, turn);
  } else if (pNo == 1) {
    // Along its own line through the centre: the ends scale across the
    // axis. Past the centre P1 picks the other part of the ellipse.
    const TRealPoint C = MidRealPoint(p[0], p[2]);
    Turn(p, M, C, -turn);
    const double before = RealDistance(p[1], C);
    // With P1 on the centre there is no line to move it along and nothing to divide by.
    if (!(before > 0)) return result;
    p[1] = PerpendicularFoot(RealLine(C, p[1]), M);
    // Both distances are positive, so the ends never change sides. Moving P1 from (0, -48) to (0,
    // 24) gives 0.5: the ends go from y = 48 to 24, and P1 now lies on their side.
    const double g = RealDistance(p[1], C) / before;
    for (size_t i : {size_t(3), size_t(4)})
      p[i].ry = C.ry + (p[i].ry - C.ry) * g;
    Turn(p, M, C, turn);
  } else {
    // An end goes where its ray from the centre meets the ellipse, however
    // far in or out it is dragged.
    const TEllipData geometry(p, TObjParam{});
    if (!geometry.HasEllipse()) return result;
    const TRealPoint C = geometry.Center();
    // CrossPoint works in the unturned frame, so the dragged point is turned into it and the
    // crossing is turned back below.
    const TRealPoint m = RotateRealPoint(M, C, -geometry.Rad());
    const TRealPoint d = SubRealPoint(m, C);
    const double length = std::hypot(d.rx, d.ry);
    if (!(length > 0) || !std::isfinite(length)) return result;
    const double reach = length + std::max(geometry.Long(), geometry.Short()) + 1;
    const TRealLine ray{C.rx, C.ry, C.rx + d.rx / length * reach, C.ry + d.ry / length * reach};
    TRealPoint cross;
    if (geometry.CrossPoint(ray, cross) == 0) return result;
    p[size_t(pNo)] = RotateRealPoint(cross, C, geometry.Rad());
  }
  // A grip a hair's breadth from the point it scales from (a damaged
  // figure) divides by almost nothing: a scale beyond any number leaves
  // the figure as it was rather than giving points that are none.
  if (!std::all_of(p.begin(), p.end(),
                   [](TRealPoint q) { return std::isfinite(q.rx) && std::isfinite(q.ry); }))
    return result;
  std::copy(p.begin(), p.end(), result.begin());
  return result;
}

// Fills up missing points by carrying the template's over in units of its half axes; points
// already given are kept. With (0, 0), (50, -40), (100, 0) and the default shape, P3 at (5, 48)
// has a = 0.083 and b = -1 and lands at about (54.2, 40). Fewer than three points come back as
// they are.
std::vector<TRealPoint> CompleteEllipArc(std::span<const TRealPoint> aPoints,
                                         std::span<const TRealPoint> aTemplate) {
  if (aPoints.size() >= kFive) return {aPoints.begin(), aPoints.begin() + kFive};
  std::vector<TRealPoint> result(aPoints.begin(), aPoints.end());
  if (aPoints.size() < 3 || aTemplate.size() < kFive) return result;
  const TRealPoint tc = MidRealPoint(aTemplate[0], aTemplate[2]);
  const TRealPoint tu = SubRealPoint(aTemplate[2], tc), tv = SubRealPoint(aTemplate[1], tc);
  const TRealPoint c = MidRealPoint(aPoints[0], aPoints[2]);
  const TRealPoint u = SubRealPoint(aPoints[2], c), v = SubRealPoint(aPoints[1], c);
  for (size_t i = aPoints.size(); i < kFive; ++i) {
    const TRealPoint d = SubRealPoint(aTemplate[i], tc);
    const double a = Dot(tu, tu) > 0 ? Dot(d, tu) / Dot(tu, tu) : 0;
    const double b = Dot(tv, tv) > 0 ? Dot(d, tv) / Dot(tv, tv) : 0;
    result.push_back({c.rx + a * u.rx + b * v.rx, c.ry + a * u.ry + b * v.ry});
  }
  return result;
}

// ---- TCustomEllipArc ----

TCustomEllipArc::TCustomEllipArc(const TObjParam &pParam, const QString &aKind,
                                 std::span<const TRealPoint> aTemplate)
    : TCustomCircle(pParam) {
  Param.ObjName = aKind;
  // The template comes as an argument because a virtual Template() called from this constructor
  // would not reach the derived class.
  SetPolygon(aTemplate);
  KeepFivePoints();
  ResetEllipData();
}

void TCustomEllipArc::ResetEllipData() {
  FEllipData.ResetArc(FPolygon, Param);
}

// Restores the count of five after MinGrabs has lowered it to four, and brings an existing grip
// list into step.
void TCustomEllipArc::KeepFivePoints() {
  Param.Grabs = kPoints;
  if (FGrabInfo && FGrabInfo->Count() != kPoints) FGrabInfo->SetCount(kPoints);
}

// The maker is made in each mode, the drag handler only in smExec. TDimensionLine calls this and
// then puts its own maker in place.
void TCustomEllipArc::CreateMode(TSysMode aMode) {
  FMaker = std::make_unique<TEllipticMake>(this);
  if (aMode == smExec) FEx = std::make_unique<TEllipticArcExe>(this);
}

void TCustomEllipArc::DrawObj(TCanvas &pCanvas, std::span<const TRealPoint> pPolygon) {
  // Drawing the figure's own polygon refreshes the stored geometry that PtInObj reads; another
  // polygon gets a temporary one and leaves the stored one alone.
  const bool own = std::equal(pPolygon.begin(), pPolygon.end(), FPolygon.begin(), FPolygon.end());
  TEllipData other;
  if (own)
    ResetEllipData();
  else
    other.ResetArc(pPolygon, Param);
  const TEllipData &geometry = own ? FEllipData : other;
  if (FigureSysMode(*this) == smAuthor) {
    // Where the ends may go: the rest of the ellipse, faint.
    pCanvas.Pen().SetStyle(psSolid);
    pCanvas.Pen().SetMode(pmCopy);
    pCanvas.Pen().SetWidth(1);
    pCanvas.Pen().SetColor(kRestColor);
    geometry.DrawRest(pCanvas);
  }
  // Comes after the rest is drawn, since the faint pen set above must not be used for the arc.
  PrepareCanvas(pCanvas);
  geometry.DrawLines(pCanvas);
}

void TCustomEllipArc::ZMDrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon, double) {
  TEllipData zoomed;
  zoomed.ResetArc(aPolygon, Param);
  PrepareCanvas(aCanvas);
  zoomed.DrawLines(aCanvas);
}

void TCustomEllipArc::DrawDragImage(TCanvas &pCanvas, const TGrabRect &pRect) {
  TEllipData dragged;
  dragged.ResetArc(pRect, Param);
  // Kept so that HideDragImage strokes exactly the same points again instead of working them out
  // from its own rectangle.
  FDragArc = dragged.DrawnPoints();
  if (FDragArc.size() >= 2) pCanvas.Polyline(FDragArc);
}

void TCustomEllipArc::HideDragImage(TCanvas &pCanvas, const TGrabRect &) {
  if (FDragArc.size() >= 2) pCanvas.Polyline(FDragArc);
}

// Scales the figure about FBCenter until its arc has the length aArg[1] in millimetres: an arc of
// 60 asked to be 90 gets a rate of 1.5. All refusals come before the first change, so false leaves
// the points as they were.
bool TCustomEllipArc::Data(const QString &aCommand, const QVariantList &aArg) {
  if (aCommand != QStringView(kValueCommand)) return TCustomCircle::Data(aCommand, aArg);
  if (aArg.size() < 2) return false;
  const double target = VarRecToFloat(aArg[1]);
  // Written as a negation so that a value that is not a number is refused too.
  if (!(target > 0)) return false;
  ResetEllipData();
  const double ppmm = GetPixelsPerMM();
  const double length = FEllipData.ArcSize() / ppmm;
  if (!(length > 0) || !std::isfinite(length)) return false;
  const double rate = target / length;
  if (!std::isfinite(rate)) return false;
  // Too small to draw or too large for the page: refused as it is.
  if (rate * std::min(FEllipData.Long(), FEllipData.Short()) < TEllipData::kMinRadius) return false;
  for (const TRealPoint &p : FPolygon)
    if (!InPageRange(
            {FBCenter.rx + rate * (p.rx - FBCenter.rx), FBCenter.ry + rate * (p.ry - FBCenter.ry)}))
      return false;
  // Called before the scaling, while the figure still has its old extent; Refresh follows once the
  // points are new.
  if (FMaker) FMaker->Invalidate(false);
  Scaling(rate, FBCenter);
  if (FMaker)
    FMaker->Refresh();
  else
    ResetEllipData();
  return true;
}

bool TCustomEllipArc::Value(const QString &aCommand, QVariantList &aArg) {
  if (aCommand != QStringView(kValueCommand)) return TCustomCircle::Value(aCommand, aArg);
  ResetEllipData();
  const double length = FEllipData.ArcSize();
  if (!(length > 0) || !std::isfinite(length)) return false;
  // Replaces the whole argument list with one whole number: 231 pixels at 4 per millimetre give
  // 57.75, answered as 58.
  aArg = {QVariant(qint64(Round(length / GetPixelsPerMM())))};
  return true;
}

TCommonObj *TCustomEllipArc::Search(TRealPoint aPos, TSearch aKind) {
  if (SkipSearch(aKind)) return nullptr;
  if (!InflateRect(BoundsRect(), 9).Contains(RealPointToPoint(aPos))) return nullptr;
  return PtInObj(RealPointToPoint(aPos)) ? this : nullptr;
}

int TCustomEllipArc::OppositeGrab(int pGrab) {
  // The table is not symmetric: P0 and P2 name each other, but P1 names P3 while P3 names P0.
  static constexpr std::array<int, kFive> kOpposite{2, 3, 0, 0, 2};
  return pGrab >= 0 && pGrab < kPoints ? kOpposite[size_t(pGrab)] : -1;
}

int TCustomEllipArc::CreateAnchorGrab() {
  return 3;
}

bool TCustomEllipArc::PtInObj(TPoint pPoint) {
  if (!InflateRect(BoundsRect(), 9).Contains(pPoint)) return false;
  const std::vector<TPoint> drawn = FEllipData.DrawnPoints();
  return std::any_of(drawn.begin(), drawn.end(), [&](TPoint s) {
    // Distance is counted as across plus down from a drawn sample: 5 and 4 hit, 5 and 5 miss. The
    // 64-bit arithmetic keeps far-apart coordinates from overflowing.
    return std::abs(int64_t(pPoint.X) - s.X) + std::abs(int64_t(pPoint.Y) - s.Y) <= 9;
  });
}

// Returns the number of points needed even when aPoints is too small, in which case nothing is
// written; callers must compare the result with their buffer size.
int TCustomEllipArc::OutlinePoints(std::span<TRealPoint> aPoints) {
  ResetEllipData();
  const std::vector<TRealPoint> drawn = FEllipData.DrawnPart();
  if (aPoints.size() >= drawn.size()) std::copy(drawn.begin(), drawn.end(), aPoints.begin());
  return int(drawn.size());
}

bool TCustomEllipArc::CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) {
  return EllipArcCheckForm(pNo, pRect, pOffset);
}

TGrabRect TCustomEllipArc::FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int) {
  return EllipArcFormatGrab(pNo, pOffset, pDragRect);
}

int TCustomEllipArc::MinGrabs() {
  // One fewer than the stored five: GrabToPolygon works out the last point from the template and
  // sets the count back.
  Param.Grabs = kPoints - 1;
  return kPoints - 1;
}

void TCustomEllipArc::GrabToPolygon(std::span<const TRealPoint> aGrab) {
  if (aGrab.size() >= 3) {
    FPolygon = CompleteEllipArc(aGrab, Template());
  } else {
    // Too few to place the others by: they stay.
    std::vector<TRealPoint> points =
        FPolygon.size() >= kFive ? FPolygon
                                 : std::vector<TRealPoint>(Template().begin(), Template().end());
    points.resize(kFive);
    std::copy(aGrab.begin(), aGrab.end(), points.begin());
    FPolygon = std::move(points);
  }
  KeepFivePoints();
}

// Flips the transform flag along with the points, because ResetArc swaps the ends by that flag.
// The bounds are taken first, from the unmirrored shape; with Left 10 and Right 50, x = 10 becomes
// 50. The stored geometry stays old until the next reset.
void TCustomEllipArc::ReverseObj() {
  ResetEllipData();
  const TRect bounds = FEllipData.ArcBounds();
  TTransform t = Param.Transform();
  if (t.Contains(tfLineSym))
    t.Exclude(tfLineSym);
  else
    t.Include(tfLineSym);
  Param.SetTransform(t);
  const double middle = (double(bounds.Left) + bounds.Right) / 2;
  for (TRealPoint &p : FPolygon)
    p.rx = 2 * middle - p.rx;
}

void TCustomEllipArc::TurnUpside() {
  ResetEllipData();
  const TRect bounds = FEllipData.ArcBounds();
  TTransform t = Param.Transform();
  if (t.Contains(tfUpend))
    t.Exclude(tfUpend);
  else
    t.Include(tfUpend);
  Param.SetTransform(t);
  const double middle = (double(bounds.Top) + bounds.Bottom) / 2;
  for (TRealPoint &p : FPolygon)
    p.ry = 2 * middle - p.ry;
}

// Accepts four points as well as five and completes the fifth. Shapes with fewer points or with
// axes too short for an ellipse raise EReadError, so a loaded figure has a usable ellipse.
void TCustomEllipArc::ReadPayload(TMetaStream &aStream) {
  TCustomCircle::ReadPayload(aStream);
  if (FPolygon.size() < kFive - 1)
    throw EReadError(QStringLiteral("An elliptic arc of %1 points").arg(FPolygon.size()));
  FPolygon = CompleteEllipArc(FPolygon, Template());
  const TEllipData geometry(FPolygon, Param);
  if (!geometry.HasEllipse()) throw EReadError(QStringLiteral("An elliptic arc without axes"));
  KeepFivePoints();
  ResetEllipData();
}

// ---- TEllipticArc ----

std::span<const TRealPoint> TEllipticArc::DefaultShape() {
  return kEllipticArcShape;
}

TObjInfo TEllipticArc::GetObjInfo() {
  const QString kind = QString::fromUtf16(kKindName);
  TObjInfo info =
      FigureInfo(511, kind, kind, QStringLiteral("楕円弧をかく"), QStringLiteral("EllArc.EMF"), 0);
  info.FormType = {otAtLine};
  return info;
}

TObjParam TEllipticArc::DefaultParam() {
  TObjParam param = FigureParam(QString::fromUtf16(kKindName), TCustomEllipArc::kPoints);
  param.Coating = false;
  return param;
}

TEllipticArc::TEllipticArc(const TObjParam &pParam)
    : TCustomEllipArc(pParam, QString::fromUtf16(kKindName), kEllipticArcShape) {}

// ---- TEllipticMake ----

void TEllipticMake::Update() {
  // Runs first so that the base update finds bounds and centre already renewed.
  SetCenter();
  TDrawMake::Update();
}

void TEllipticMake::SetCenter() {
  auto *owner = dynamic_cast<TCustomEllipArc *>(FSelf);
  if (owner) owner->ResetEllipData();
  // Without an arc there are no samples to measure, so the base class's rule stands in.
  if (!owner || !owner->EllipData().HasArc()) {
    TDrawMake::SetCenter();
    return;
  }
  const TEllipData &geometry = owner->EllipData();
  // Half the pen width is added so that the outer edge of a thick line stays inside: width 4
  // widens the box by 3.
  owner->SetBoundsRect(InflateRect(geometry.ArcBounds(), owner->Param.Width / 2 + 1, 1));
  const TRealPoint centre = PolygonCentroid(geometry.Arc());
  owner->SetBCenter(centre);
  owner->SetRCenter(centre);
}

// ---- TEllipticArcExe ----

void TEllipticArcExe::EndDrag() {
  // Recomputes geometry, bounds and centre once the drag is over; an owner or maker that is null
  // is passed over.
  if (TCustomMaker *maker = Owner() ? Owner()->Maker() : nullptr) maker->Update();
}

void RegisterEllipticArcFamily(TObjClassList &aList) {
  aList.Add<TEllipticArc>();
}

} // namespace lumora
