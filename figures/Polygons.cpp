/*
 * Builds, draws, hit-tests and reshapes one free polygon and three kinds of regular one. FPolygon
 * holds the vertices open, without repeating the first; closed copies are made where an outline is
 * needed. A drag of a regular figure passes through CheckForm and FormatGrab, which share one
 * construction, so the shape tested is the shape produced. The vertex count in Param.Grabs has to
 * follow FPolygon whenever points are read, removed or rebuilt. While a free polygon is being
 * drawn, ActiveGrabNo tells the drawing and checking methods how many vertices count so far.
 */
#include "figures/Polygons.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/drawable/DrawExe.h"
#include "core/model/ClassRegistry.h"
#include "core/stream/MetaStream.h"
#include "figures/FigureClasses.h"
#include "platform/graphics/Canvas.h"
#include "platform/system/Exception.h"

namespace lumora {

namespace {

// Degrees in one radian: RealPointAngle results are multiplied by this before they meet
// CirclePointDeg, which takes degrees.
constexpr double kDegree = 180 / std::numbers::pi;

// Wraps an index into 0..n-1, negative ones included. C++ gives -1 % 5 as -1, so n is added before
// the second remainder: At(-1, 5) is 4. n must be positive.
size_t At(int i, int n) {
  return size_t(((i % n) + n) % n);
}

// The first aCount points rounded to pixels, closed with the first.
std::vector<TPoint> ClosedPixels(std::span<const TRealPoint> aP, size_t aCount) {
  // The result has n + 1 points, or none when there are no vertices. Callers' size tests rely on
  // this: at least 3 means two vertices or more, at least 4 means three or more.
  std::vector<TPoint> points;
  const size_t n = std::min(aCount, aP.size());
  points.reserve(n + 1);
  for (size_t i = 0; i < n; ++i)
    points.push_back(RealPointToPoint(aP[i]));
  if (n > 0) points.push_back(points.front());
  return points;
}

// The unrounded counterpart of ClosedPixels, for hit tests that work on real coordinates; an empty
// input likewise stays empty.
std::vector<TRealPoint> ClosedReal(std::span<const TRealPoint> aP, size_t aCount) {
  const size_t n = std::min(aCount, aP.size());
  std::vector<TRealPoint> points(aP.begin(), aP.begin() + std::ptrdiff_t(n));
  if (n > 0) points.push_back(points.front());
  return points;
}

// Whether every point is a usable page point and every side of the closed
// polygon at least aMinSide long.
bool SidesAtLeast(std::span<const TRealPoint> aP, double aMinSide) {
  // Also turns down the empty list that Reshaped returns when it can build nothing.
  if (aP.size() < 3) return false;
  for (size_t i = 0; i < aP.size(); ++i) {
    const TRealPoint p = aP[i];
    // The sentinel needs its own test because it marks a failed line crossing and is not a real
    // position.
    if (!std::isfinite(p.rx) || !std::isfinite(p.ry) || p == kParallelSentinel ||
        std::fabs(p.rx) > kMaxCoordinate || std::fabs(p.ry) > kMaxCoordinate)
      return false;
    // The modulo takes the last vertex back to the first, so the closing side is measured too.
    // Written as a negated >= so that a NaN length is refused; a plain < would let it through.
    if (!(RealDistance(p, aP[(i + 1) % aP.size()]) >= aMinSide)) return false;
  }
  return true;
}

// The bearing of aCentre seen from aVertex, in degrees: the direction, as
// CirclePointDeg counts it, of aVertex seen from aCentre.
double BearingDeg(TRealPoint aVertex, TRealPoint aCentre) {
  return RealPointAngle(aVertex, aCentre) * kDegree;
}

TObjInfo PolygonInfo(int32_t aIndex, const char16_t *aKind, const QString &aHint,
                     const QString &aIcon, int64_t aOrigin64) {
  const QString kind = QString::fromUtf16(aKind);
  return FigureInfo(aIndex, kind, kind, aHint, aIcon, aOrigin64);
}

// Polygons of fewer than three points are no figure: the page keeps their
// bytes in a placeholder.
void RequireCorners(const std::vector<TRealPoint> &aPolygon, size_t aCount) {
  // The caller sets the minimum: 3 for the free polygon and the n-gon, 5 or 6 for the fixed
  // shapes.
  if (aPolygon.size() < aCount)
    throw EReadError(QStringLiteral("A polygon of %1 points").arg(aPolygon.size()));
}

} // namespace

// Steps round the circle by 360 / aCount degrees. Five vertices from bearing 180 get 180, 252,
// 324, 396 and 468; angles past 360 are passed on unreduced. A count below 1 gives an empty list.
std::vector<TRealPoint> RegularPolygon(TRealPoint aCentre, double aRadius, int aCount,
                                       double aBearing) {
  std::vector<TRealPoint> points;
  if (aCount < 1) return points;
  points.reserve(size_t(aCount));
  for (int i = 0; i < aCount; ++i) {
    // 360.0 keeps the division real: seven corners need steps of 51.43 degrees, not 51.
    double angle = 360.0 / aCount * i + aBearing;
    // CirclePointDeg gives negative angles the signs of the first quadrant.
    while (angle < 0)
      angle += 360;
    points.push_back(CirclePointDeg(aCentre, aRadius, angle));
  }
  return points;
}

TRealPoint RegularCentre(std::span<const TRealPoint> aP, int aCount) {
  if (aCount < 3 || aP.size() < size_t(aCount)) return {0, 0};
  const int n = aCount;
  if (n % 2 == 0) return MidRealPoint(aP[0], aP[size_t(n / 2)]);
  // For an odd count, the side opposite vertex 0 joins vertices m - 1 and m. With n = 5, m is 3:
  // one axis runs from vertex 0 to the middle of 2 and 3, the other from vertex 1 to the middle of
  // 3 and 4. With n = 3 the index m + 1 wraps to vertex 0.
  const int m = (n + 1) / 2;
  const TRealLine first = RealLine(aP[0], MidRealPoint(aP[At(m - 1, n)], aP[At(m, n)]));
  const TRealLine second = RealLine(aP[1], MidRealPoint(aP[At(m, n)], aP[At(m + 1, n)]));
  const TRealPoint c = RealLineCrossPoint(first, second);
  // A collapsed n-gon has no axes that cross: its vertices' mean stands in.
  if (c == kParallelSentinel || !std::isfinite(c.rx) || !std::isfinite(c.ry)) {
    TRealPoint sum{0, 0};
    for (int i = 0; i < n; ++i)
      sum = AddRealPoint(sum, aP[size_t(i)]);
    return {sum.rx / n, sum.ry / n};
  }
  return c;
}

// ---- TkOctagonf ----

TObjInfo TkOctagonf::GetObjInfo() {
  return PolygonInfo(335, kKindName, QStringLiteral("多角形をかく"),
                     QStringLiteral("fig_polygon.jpg"), 0);
}

TObjParam TkOctagonf::DefaultParam() {
  return FigureParam(QString::fromUtf16(kKindName), 8);
}

TkOctagonf::TkOctagonf(const TObjParam &aParam) : TPolyObj(aParam) {
  Param.ObjName = QString::fromUtf16(kKindName);
  FVisible = true;
  // An eight-pointed star: long points at the compass directions.
  std::vector<TRealPoint> star;
  for (int i = 0; i < 8; ++i) {
    // Even steps lie 48 from the origin, odd ones 13. Step 1, at 225 degrees, falls near (9.19,
    // -9.19) and is rounded to (9, -9), so the star starts on whole pixels.
    const TRealPoint p = CirclePointDeg({0, 0}, i % 2 == 0 ? 48 : 13, 180 + 45 * i);
    star.push_back(PointToRealPoint(RealPointToPoint(p)));
  }
  SetPolygon(star);
}

// ActiveGrabNo is the index of the vertex under the mouse, so one more than it is the number of
// points to show. Points after it are not placed yet and must stay out of the outline. Once
// drawing has ended, the whole rectangle list is used.
void TkOctagonf::DrawDragImage(TCanvas &aCanvas, const TGrabRect &aRect) {
  // While drawing, only the vertices placed so far.
  const size_t n = ActiveGrabNo >= 1 ? size_t(ActiveGrabNo + 1) : aRect.size();
  const std::vector<TPoint> points = ClosedPixels(aRect, n);
  if (points.size() >= 3) aCanvas.Polyline(points);
}

// Either filled or outlined, unlike the regular figures, which add the outline to the fill. Fewer
// than three vertices draw nothing.
void TkOctagonf::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) {
  const std::vector<TPoint> points = ClosedPixels(aPolygon, aPolygon.size());
  if (points.size() < 4) return;
  PrepareCanvas(aCanvas);
  if (Param.Coating)
    aCanvas.Polygon(points);
  else
    aCanvas.Polyline(points);
}

// The base has to read first, since the checks work on the FPolygon it fills. Grab info may not
// exist yet, hence the null test; when it does, its count is brought into line with the polygon.
void TkOctagonf::ReadPayload(TMetaStream &aStream) {
  TPolyObj::ReadPayload(aStream);
  RequireCorners(FPolygon, 3);
  Param.Grabs = int(FPolygon.size());
  if (FGrabInfo && FGrabInfo->Count() != Param.Grabs) FGrabInfo->SetCount(Param.Grabs);
}

int TkOctagonf::OppositeGrab(int pGrab) {
  const int n = int(FPolygon.size());
  if (n < 1 || pGrab < 0 || pGrab >= n) return -1;
  // With an odd count the half is rounded down: of 7 vertices, 0 is paired with 3. TkOctagonfs
  // rounds up and pairs it with 4.
  return (pGrab + n / 2) % n;
}

int TkOctagonf::CreateAnchorGrab() {
  return -1;
}

bool TkOctagonf::PtInObj(TPoint pPoint) {
  if (!TPolyObj::PtInObj(pPoint) || FPolygon.size() < 3) return false;
  const std::vector<TRealPoint> closed = ClosedReal(FPolygon, FPolygon.size());
  const TRealPoint p = PointToRealPoint(pPoint);
  // A free polygon may cross itself. Under the even-odd rule an area enclosed twice, such as the
  // middle of a five-pointed star drawn in one stroke, counts as outside.
  return Param.Coating ? PtInRealPolygonEvenOdd(closed, p) : PtNearRealPolyline(closed, p);
}

// Restricts only the drawing phase: with ActiveGrabNo below 1, as after IsCreateEnd, a vertex may
// be moved anywhere.
bool TkOctagonf::CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) {
  if (ActiveGrabNo < 1) return true;
  if (pNo < 0 || size_t(pNo) >= pRect.size() || pRect.size() < 2) return false;
  const TRealPoint m = AddRealPoint(pRect[size_t(pNo)], PointToRealPoint(pOffset));
  // Compared as pixels, so two positions that differ by a fraction but round to the same pixel
  // count as the same point.
  if (RealPointToPoint(m) == RealPointToPoint(pRect[0])) return false;
  // Starts with vertex 2, because while vertex 1 is being placed the line through 0 and 1 is
  // itself still moving.
  if (ActiveGrabNo >= 2 && std::fabs(DistanceToRealLine(RealLine(pRect[0], pRect[1]), m)) < 5)
    return false;
  return true;
}

int TkOctagonf::AnchorGrab(int pGrab) {
  return pGrab == 0 ? Param.Grabs - 1 : pGrab - 1;
}

// Step 0 already moves vertex 1, vertex 0 being where the mouse went down. The stored number
// drives DrawDragImage and CheckForm until IsCreateEnd resets it to -1.
int TkOctagonf::ActiveGrab(int pSequence) {
  ActiveGrabNo = pSequence + 1;
  return ActiveGrabNo;
}

// Param.Grabs < 4 refuses the deletion that would leave two vertices. The grab info is rebuilt
// last, after the polygon and the count have both shrunk.
bool TkOctagonf::DelPoint(int pNo) {
  if (pNo < 0 || pNo >= Param.Grabs || Param.Grabs < 4 || size_t(pNo) >= FPolygon.size())
    return false;
  FPolygon.erase(FPolygon.begin() + pNo);
  --Param.Grabs;
  FPolygon.resize(size_t(Param.Grabs));
  InitGrabInfo();
  return true;
}

bool TkOctagonf::IsCreateEnd(TMouseButton pButton, int pSequence, std::span<TRealPoint>, TPoint) {
  // Updated at every step, even when drawing goes on, so the count grows with the clicks: step 2
  // makes it 3, the first count at which a right click can finish.
  Param.Grabs = pSequence + 1;
  if (pSequence + 1 < 3 || pButton != mbRight) return false;
  // Ends the drawing phase: from here CheckForm accepts any move and DrawDragImage shows all
  // vertices.
  ActiveGrabNo = -1;
  InitGrabInfo();
  for (int i = 0; i < Param.Grabs; ++i)
    FGrabInfo->SetGrabForm(i, TGrabType::gfNon);
  return true;
}

// Not a plain query: it also resets Param.Grabs, so calling it on a finished polygon would make
// the count disagree with FPolygon.
int TkOctagonf::MinGrabs() {
  Param.Grabs = 3;
  return 3;
}

// ---- TFixedRegular ----

void TFixedRegular::CreateMode(TSysMode aMode) {
  // The figure owns its maker, and the maker points back at the figure. This maker's SetCenter
  // puts the centres on the centroid; the executor is created in smExec only.
  FMaker = std::make_unique<TRegularMake>(this);
  if (aMode == smExec) FEx = std::make_unique<TDrawExe>(this);
}

void TFixedRegular::DrawDragImage(TCanvas &aCanvas, const TGrabRect &aRect) {
  const std::vector<TPoint> points = ClosedPixels(aRect, size_t(Corners()));
  if (points.size() >= 3) aCanvas.Polyline(points);
}

void TFixedRegular::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) {
  // Also guarantees that the closed list is not empty, so size() - 1 below cannot wrap round.
  if (aPolygon.size() < size_t(Corners())) return;
  const std::vector<TPoint> points = ClosedPixels(aPolygon, size_t(Corners()));
  PrepareCanvas(aCanvas);
  // The fill gets the bare vertices, without the repeated first point; the outline needs that
  // repeat to draw the last side.
  if (Param.Coating) aCanvas.Polygon(std::span<const TPoint>(points).first(points.size() - 1));
  aCanvas.Polyline(points);
}

void TFixedRegular::ReadPayload(TMetaStream &aStream) {
  TDrawObj::ReadPayload(aStream);
  RequireCorners(FPolygon, size_t(Corners()));
  // Cut to the exact corner count, so that a longer stored list cannot leave the polygon and
  // Param.Grabs different.
  FPolygon.resize(size_t(Corners()));
  Param.Grabs = Corners();
  if (FGrabInfo && FGrabInfo->Count() != Corners()) FGrabInfo->SetCount(Corners());
}

bool TFixedRegular::PtInObj(TPoint pPoint) {
  if (!TDrawObj::PtInObj(pPoint) || FPolygon.size() < size_t(Corners())) return false;
  const std::vector<TPoint> points = ClosedPixels(FPolygon, size_t(Corners()));
  const std::span<const TPoint> vertices = std::span<const TPoint>(points).first(points.size() - 1);
  const TRect bounds = PointsBounds(vertices);
  const int w = Param.Width;
  // A bounding box widened by Param.Width on each side rules out distant points before the exact
  // test. It limits outline hits as well: a point outside it is refused even if PtNearPolyline
  // would accept it.
  const TRect grown{bounds.Left - w, bounds.Top - w, bounds.Right + w, bounds.Bottom + w};
  if (!grown.Contains(pPoint)) return false;
  return Param.Coating ? PtInPolygon(vertices, pPoint) : PtNearPolyline(points, pPoint);
}

bool TFixedRegular::CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) {
  if (pNo < 0 || pNo >= Corners() || pRect.size() < size_t(Corners())) return false;
  const TRealPoint m = AddRealPoint(pRect[size_t(pNo)], PointToRealPoint(pOffset));
  // An impossible shape comes back empty and fails here for having fewer than three points.
  return SidesAtLeast(Reshaped(pNo, pRect, m), kMinSide);
}

TGrabRect TFixedRegular::FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int) {
  if (pNo < 0 || pNo >= Corners() || pDragRect.size() < size_t(Corners())) return pDragRect;
  const TRealPoint m = AddRealPoint(pDragRect[size_t(pNo)], PointToRealPoint(pOffset));
  std::vector<TRealPoint> shape = Reshaped(pNo, pDragRect, m);
  if (shape.size() != size_t(Corners())) return pDragRect;
  // Starts from a copy so that entries beyond the corners survive; only the vertices are
  // overwritten.
  TGrabRect result = pDragRect;
  std::copy(shape.begin(), shape.end(), result.begin());
  return result;
}

int TFixedRegular::MinGrabs() {
  Param.Grabs = Corners();
  return Corners();
}

// ---- TkOctagons5 ----

TObjInfo TkOctagons5::GetObjInfo() {
  return PolygonInfo(300, kKindName, QStringLiteral("正五角形をかく"),
                     QStringLiteral("fig_penta.jpg"), 5);
}

TObjParam TkOctagons5::DefaultParam() {
  return FigureParam(QString::fromUtf16(kKindName), 5);
}

TkOctagons5::TkOctagons5(const TObjParam &aParam) : TFixedRegular(aParam) {
  Param.ObjName = QString::fromUtf16(kKindName);
  FVisible = true;
  const std::vector<TRealPoint> p{{0, -42}, {44, -10}, {26, 42}, {-26, 42}, {-44, -10}};
  const TRealLine a = RealLine(p[0], PerpendicularFoot(RealLine(p[2], p[3]), p[0]));
  const TRealLine b = RealLine(p[1], PerpendicularFoot(RealLine(p[3], p[4]), p[1]));
  // The whole-number points are not quite regular, so the centre is taken where the perpendiculars
  // from vertices 0 and 1 to their opposite sides cross, about (0, 5.23). With the radius measured
  // to vertex 0, about 47.23, that vertex stays at (0, -42) and the others shift slightly.
  const TRealPoint centre = RealLineCrossPoint(a, b);
  SetPolygon(RegularPolygon(centre, RealDistance(centre, p[0]), 5, 180));
}

int TkOctagons5::OppositeGrab(int pGrab) {
  // Vertices 2 and 3 both map to 0, and none maps to 3. AnchorGrab returns the same values through
  // the base class.
  static constexpr std::array<int, 5> kOpposite{2, 4, 0, 0, 1};
  return pGrab >= 0 && pGrab < 5 ? kOpposite[size_t(pGrab)] : -1;
}

// Keeps the middle q of the side opposite vertex k fixed and puts vertex k at p, the mouse
// position projected onto the axis through q. Sideways movement therefore has no effect, and
// dragging past the opposite side turns the pentagon over.
std::vector<TRealPoint> TkOctagons5::Reshaped(int k, std::span<const TRealPoint> P,
                                              TRealPoint aM) const {
  if (P.size() < 5) return {};
  // Indices relative to the dragged vertex, so one construction serves all five: v(0) is dragged,
  // v(2) and v(3) bound the opposite side.
  auto v = [&](int i) { return P[At(k + i, 5)]; };
  const TRealPoint q = MidRealPoint(v(2), v(3));
  const TRealPoint c =
      RealLineCrossPoint(RealLine(v(0), q), RealLine(v(-1), MidRealPoint(v(1), v(2))));
  if (c == kParallelSentinel) return {};
  const TRealPoint p = PerpendicularFoot(RealLine(q, c), aM);
  const double h = RealDistance(q, v(0));
  if (!(h > 0)) return {};
  // Scales the old apothem by new height over old height. A pentagon 100 high has an apothem of
  // about 44.7; with p at 200 from q it becomes about 89.4, which leaves a radius of about 110.6.
  const double apothem = RealDistance(q, c) * RealDistance(q, p) / h;
  // The opposite side's line moved by the new apothem towards p.
  const TRealLine side = RealLine(v(3), v(2));
  const double sign = DistanceToRealLine(side, p) < 0 ? -1 : 1;
  const TRealPoint centre =
      RealLineCrossPoint(ParallelRealLine(side, sign * apothem), RealLine(v(0), q));
  if (centre == kParallelSentinel) return {};
  // This is the direction from p to the centre, hence the 180 added below: at j = 0 the angle
  // points from the centre back to p, and vertex k lands there.
  const double b = RealPointAngle(centre, p) * kDegree;
  const double r = RealDistance(p, centre);
  std::vector<TRealPoint> result(5);
  for (int j = 0; j < 5; ++j) {
    double angle = b + 180 + 72 * j;
    while (angle < 0)
      angle += 360;
    result[At(k + j, 5)] = CirclePointDeg(centre, r, angle);
  }
  return result;
}

// ---- TkOctagons6 ----

TObjInfo TkOctagons6::GetObjInfo() {
  return PolygonInfo(310, kKindName, QStringLiteral("正六角形をかく"),
                     QStringLiteral("fig_hexa.jpg"), 6);
}

TObjParam TkOctagons6::DefaultParam() {
  return FigureParam(QString::fromUtf16(kKindName), 6);
}

TkOctagons6::TkOctagons6(const TObjParam &aParam) : TFixedRegular(aParam) {
  Param.ObjName = QString::fromUtf16(kKindName);
  FVisible = true;
  const TRealPoint v0{-23, -42}, v3{23, 42};
  // The two points are opposite ends of a diagonal, so their middle (0, 0) is the centre and half
  // their distance, about 47.9, the radius. Bearing 150 puts vertex 0 at the upper left, near
  // (-23.9, -41.5).
  SetPolygon(RegularPolygon(MidRealPoint(v0, v3), RealDistance(v0, v3) / 2, 6, 150));
}

int TkOctagons6::OppositeGrab(int pGrab) {
  return pGrab >= 0 && pGrab < 6 ? (pGrab + 3) % 6 : -1;
}

// Vertex k + 3 stays where it is, and vertex k slides along the diagonal through it. The other
// four follow from right angles and symmetry without any trigonometry; moving vk from 100 to 160
// away from o takes the sides from 50 to 80.
std::vector<TRealPoint> TkOctagons6::Reshaped(int k, std::span<const TRealPoint> P,
                                              TRealPoint aM) const {
  if (P.size() < 6) return {};
  auto v = [&](int i) { return P[At(k + i, 6)]; };
  const TRealPoint o = v(3);
  std::vector<TRealPoint> r(P.begin(), P.begin() + 6);
  const TRealPoint vk = PerpendicularFoot(RealLine(v(0), o), aM);
  // The angle at v(4) between v(3) and v(0) is a right angle, as v(3)v(0) is a diameter. The foot
  // of the perpendicular from vk is thus the new v4, and v1 completes the rectangle.
  const TRealPoint v4 = PerpendicularFoot(RealLine(o, v(4)), vk);
  const TRealPoint v1 = AddRealPoint(o, SubRealPoint(vk, v4));
  const TRealPoint c = MidRealPoint(vk, o);
  // The centre is equally far from both ends of a side, so its foot f is the middle of side o-v2.
  // Doubling the step from o to f gives v2, and v5 is v2 mirrored in the centre.
  const TRealPoint f = PerpendicularFoot(RealLine(v(2), o), c);
  const TRealPoint v2 = AddRealPoint(f, SubRealPoint(f, o));
  const TRealPoint v5 = AddRealPoint(c, SubRealPoint(c, v2));
  r[At(k, 6)] = vk;
  r[At(k + 1, 6)] = v1;
  r[At(k + 2, 6)] = v2;
  r[At(k + 4, 6)] = v4;
  r[At(k + 5, 6)] = v5;
  return r;
}

// ---- TkOctagonfs ----

TObjInfo TkOctagonfs::GetObjInfo() {
  return PolygonInfo(330, kKindName, QStringLiteral("正多角形をかく"), QStringLiteral("Npgon.jpg"),
                     0);
}

TObjParam TkOctagonfs::DefaultParam() {
  TObjParam param = FigureParam(QString::fromUtf16(kKindName), 7);
  // Must name the same count as the 7 grabs above.
  param.Text = QStringLiteral("7");
  return param;
}

TkOctagonfs::TkOctagonfs(const TObjParam &aParam) : TPolyObj(aParam) {
  Param.ObjName = QString::fromUtf16(kKindName);
  FVisible = true;
  const int n = std::clamp(Param.Grabs, kMinCorners, kMaxCorners);
  Rebuild(n, {0, 0}, 50, 180);
}

// The one place that writes all three copies of the count; changing one of them elsewhere would
// break their agreement. It does not touch the polygon.
void TkOctagonfs::SetCount(int aCount) {
  F角数 = aCount;
  Param.Grabs = aCount;
  Param.Text = QString::number(aCount);
}

// Sets the count and the polygon before InitGrabInfo, so the grab info is built for the new shape.
void TkOctagonfs::Rebuild(int aCount, TRealPoint aCentre, double aRadius, double aBearing) {
  SetCount(aCount);
  FPolygon = RegularPolygon(aCentre, aRadius, aCount, aBearing);
  InitGrabInfo();
}

bool TkOctagonfs::SetCorners(int aCount) {
  if (aCount < kMinCorners || aCount > kMaxCorners) return false;
  // Centre, radius and bearing must be measured with the old count, before Rebuild replaces it.
  // With no polygon the centre is (0, 0) and vertex 0 is taken as (0, -50), giving radius 50 and
  // bearing 180.
  const TRealPoint centre = RegularCentre(FPolygon, F角数);
  const TRealPoint v0 = FPolygon.empty() ? TRealPoint{0, -50} : FPolygon[0];
  Rebuild(aCount, centre, RealDistance(v0, centre), BearingDeg(v0, centre));
  return true;
}

void TkOctagonfs::DrawDragImage(TCanvas &aCanvas, const TGrabRect &aRect) {
  // max keeps a negative count from turning into a huge size_t, which would select all the points.
  const std::vector<TPoint> points = ClosedPixels(aRect, size_t(std::max(Param.Grabs, 0)));
  if (points.size() >= 3) aCanvas.Polyline(points);
}

void TkOctagonfs::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) {
  const std::vector<TPoint> points = ClosedPixels(aPolygon, aPolygon.size());
  if (points.size() < 4) return;
  PrepareCanvas(aCanvas);
  if (Param.Coating) aCanvas.Polygon(std::span<const TPoint>(points).first(points.size() - 1));
  aCanvas.Polyline(points);
}

// The count is Param.Grabs held to 3..50 and then to the points present: 9 grabs with 6 points
// give 6, 60 grabs with 55 points give 50. RequireCorners runs first, so the result is at least 3.
void TkOctagonfs::ReadPayload(TMetaStream &aStream) {
  TPolyObj::ReadPayload(aStream);
  RequireCorners(FPolygon, size_t(kMinCorners));
  // The polygon read decides the count: a stored text that disagrees would
  // otherwise index past it.
  const int n = std::min(std::clamp(Param.Grabs, kMinCorners, kMaxCorners), int(FPolygon.size()));
  FPolygon.resize(size_t(n));
  SetCount(n);
  if (FGrabInfo && FGrabInfo->Count() != n) FGrabInfo->SetCount(n);
}

void TkOctagonfs::ReMake() {
  const int n = std::min(std::clamp(Param.Grabs, kMinCorners, kMaxCorners), int(FPolygon.size()));
  // With fewer than three points the stored count is left alone; the base re-make runs either way.
  if (n >= kMinCorners) SetCount(n);
  TPolyObj::ReMake();
}

int TkOctagonfs::OppositeGrab(int pGrab) {
  const int n = int(FPolygon.size());
  if (n < 1 || pGrab < 0 || pGrab >= n) return -1;
  return (pGrab + (n + 1) / 2) % n;
}

bool TkOctagonfs::PtInObj(TPoint pPoint) {
  if (!TPolyObj::PtInObj(pPoint) || FPolygon.size() < 3) return false;
  const std::vector<TPoint> points = ClosedPixels(FPolygon, FPolygon.size());
  return Param.Coating ? PtInPolygon(points, pPoint) : PtNearPolyline(points, pPoint);
}

bool TkOctagonfs::CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) {
  const int n = F角数;
  if (pNo < 0 || pNo >= n || pRect.size() < size_t(n)) return false;
  // The whole n-gon is rebuilt about its centre (FormatGrab), so where the
  // vertex goes matters only by its distance: the vertex moved alone, which
  // crosses the other sides as soon as it is dragged sideways (as drawing
  // one out does), is not what is kept. The rebuilt n-gon must keep its
  // sides: one collapsed to a point has no centre left to find.
  const TGrabRect start(pRect.begin(), pRect.end());
  // FormatGrab ignores its last argument. The guard above matches its own, so the result holds at
  // least n points and first(n) stays in range.
  const TGrabRect rebuilt = FormatGrab(pNo, pOffset, start, Param.Width);
  return SidesAtLeast(std::span<const TRealPoint>(rebuilt).first(size_t(n)), kMinSide);
}

TGrabRect TkOctagonfs::FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int) {
  const int n = F角数;
  if (pNo < 0 || pNo >= n || pDragRect.size() < size_t(n)) return pDragRect;
  const TRealPoint m = AddRealPoint(pDragRect[size_t(pNo)], PointToRealPoint(pOffset));
  const TRealPoint centre = RegularCentre(pDragRect, n);
  const std::vector<TRealPoint> shape =
      RegularPolygon(centre, RealDistance(m, centre), n, BearingDeg(pDragRect[0], centre));
  TGrabRect result = pDragRect;
  std::copy(shape.begin(), shape.end(), result.begin());
  return result;
}

int TkOctagonfs::AnchorGrab(int pGrab) {
  // Also covers a count of zero, which would otherwise reach the modulo.
  if (pGrab < 0 || pGrab >= Param.Grabs) return -1;
  return (pGrab + 1) % Param.Grabs;
}

bool TkOctagonfs::DelPoint(int pNo) {
  if (pNo < 0 || pNo >= Param.Grabs || Param.Grabs <= kMinCorners ||
      FPolygon.size() < size_t(F角数))
    return false;
  const TRealPoint centre = RegularCentre(FPolygon, F角数);
  // Centre and radius are taken while the polygon is still regular; after the erase its axes no
  // longer meet at the centre.
  const double r = RealDistance(FPolygon[0], centre);
  FPolygon.erase(FPolygon.begin() + pNo);
  // If vertex 0 was the one removed, the former vertex 1 is now first and its bearing sets the new
  // direction; otherwise the direction is unchanged.
  Rebuild(F角数 - 1, centre, r, BearingDeg(FPolygon[0], centre));
  return true;
}

// ---- TRegularMake ----

void TRegularMake::SetCenter() {
  SetBounds();
  auto *owner = dynamic_cast<TDrawObj *>(FSelf);
  // An owner that is no TDrawObj, or has too few points for an area, keeps whatever SetBounds
  // left.
  if (!owner || owner->Polygon().size() < 3) return;
  const TRealPoint centre = PolygonCentroid(owner->Polygon());
  owner->SetBCenter(centre);
  owner->SetRCenter(centre);
}

// ---- Registration ----

void RegisterPolygonFamily(TObjClassList &aList) {
  // TFixedRegular is not listed: it is abstract and serves only as a base.
  aList.Add<TkOctagonf>();
  aList.Add<TkOctagons5>();
  aList.Add<TkOctagons6>();
  aList.Add<TkOctagonfs>();
}

} // namespace lumora
