/*
 * Builds the triangle figures and works out how each reacts when one of its six grabs is dragged.
 * Grabs 0 to 2 are the vertices; in the drag code 3 moves side 0-2, 4 side 0-1 and 5 side 1-2. A
 * FormatGrab takes the grabs from the start of the drag and an offset, forms the target point m,
 * moves the vertices along lines that keep the shape's rule, and refreshes grabs 3 to 5 with
 * SetEdgeGrabs. The equilateral and the area-keeping kind also have a CheckForm that limits or
 * refuses a drag, and old isosceles records are renumbered on loading.
 */
#include "figures/Triangles.h"

#include <cmath>

#include "core/geometry/Geometry.h"
#include "core/model/ClassRegistry.h"
#include "figures/FigureClasses.h"

namespace lumora {

namespace {

// What "固有値" reports for a triangle of no area: its corner count.
constexpr int64_t kCorners = 3;

// The catalogue record of a triangle.
TObjInfo TriangleInfo(int32_t aIndex, const char16_t *aKind, const QString &aCaption,
                      const QString &aHint, const QString &aIcon) {
  return FigureInfo(aIndex, QString::fromUtf16(aKind), aCaption, aHint, aIcon, kCorners);
}

TObjParam TriangleParam(const char16_t *aKind) {
  return FigureParam(QString::fromUtf16(aKind), TCustomTriangl::kGrabCount);
}

// The default six points of the free, right and equal-area triangles.
const std::vector<TRealPoint> kFreeDefault{{12, -48}, {12, 48}, {-36, 48},
                                           {-12, 0},  {12, 0},  {12, 48}};

// The line through aPoint perpendicular to aLine.
TRealLine PerpendicularThrough(const TRealLine &aLine, TRealPoint aPoint) {
  // The direction (dx, dy) turned by a right angle is (-dy, dx): the line from (0, 0) to (10, 0)
  // and the point (3, 4) give the line through (3, 4) and (3, 14). A line of no length yields two
  // equal points, which have no direction.
  const double dx = aLine.rxb - aLine.rxa;
  const double dy = aLine.ryb - aLine.rya;
  return RealLineXY(aPoint.rx, aPoint.ry, aPoint.rx - dy, aPoint.ry + dx);
}

// A point rounded to whole pixels, as a real point.
TRealPoint Pixel(TRealPoint aPoint) {
  return PointToRealPoint(RealPointToPoint(aPoint));
}

// The offset of a corner drag, a keyboard nudge of a vertex made diagonal
// about the middle of grabs 0 and 5.
TPoint VertexKeyDelta(int aNo, const TGrabRect &aP, TPoint aOffset) {
  // Reads grabs aNo, 0 and 5, so the caller has to check the number and the size of aP first.
  return CornerKeyDelta(aNo, aP[size_t(aNo)], aOffset, MidRealPoint(aP[0], aP[5]));
}

bool Enough(const TGrabRect &aP) {
  return aP.size() >= size_t(TCustomTriangl::kGrabCount);
}

// The positive sign when the vertices 0, 1, 2 of aP run clockwise on the
// screen, the negative one otherwise.
double Winding(std::span<const TRealPoint> aP) {
  // For (0, -36), (42, 36), (-42, 36) this is 42 * 72 + 72 * 42 = 6048, so the sign is positive.
  // Vertices in one line give 0, which also counts as positive, so the result is a usable factor
  // even then.
  const double cross =
      (aP[1].rx - aP[0].rx) * (aP[2].ry - aP[0].ry) - (aP[1].ry - aP[0].ry) * (aP[2].rx - aP[0].rx);
  return cross >= 0 ? 1 : -1;
}

// The vertex move of the equilateral triangle: vertex n goes to the foot
// of aM on its median and the triangle is scaled about the middle of the
// opposite side. aVertices gets the three new vertices, aCentroid the new
// centroid.
void EquilateralVertexMove(int n, std::span<const TRealPoint> aP, TRealPoint aM,
                           std::array<TRealPoint, 3> &aVertices, TRealPoint &aCentroid) {
  // The other two vertices in cyclic order: n = 1 gives c = 2 and s = 0. The old sides may be used
  // for directions below because scaling does not turn them.
  const int c = (n + 1) % 3;
  const int s = (n + 2) % 3;
  const TRealPoint q = MidRealPoint(aP[size_t(c)], aP[size_t(s)]);
  const TRealPoint g = TriangleCentroid(aP);
  const TRealPoint foot = PerpendicularFoot(RealLine(q, g), aM);
  // The new centroid lies a third of the new height above the base, on
  // the side of the new vertex.
  const TRealLine base = TriangleSide(aP, s, c);
  const TRealLine third = ParallelRealLine(base, DistanceToRealLine(base, foot) / 3);
  aCentroid = RealLineCrossPoint(RealLine(aP[size_t(n)], q), third);
  const TRealLine baseLine = TriangleSide(aP, c, s);
  aVertices[size_t(n)] = foot;
  // In an equilateral triangle the altitude from s stands at right angles to side n-c and passes
  // through the centroid, so it meets the base line in the new s; the same holds for c. With the
  // base on y = 0 about x = 0 and the foot at (0, -60), the centroid is (0, -20) and the base
  // corners land at x = -34.6 and 34.6.
  aVertices[size_t(s)] =
      RealLineCrossPoint(baseLine, PerpendicularThrough(TriangleSide(aP, n, c), aCentroid));
  aVertices[size_t(c)] =
      RealLineCrossPoint(baseLine, PerpendicularThrough(TriangleSide(aP, n, s), aCentroid));
}

} // namespace

// ---- TkTriangl ----

TObjInfo TkTriangl::GetObjInfo() {
  return TriangleInfo(260, kKindName, QStringLiteral("三角形"), QStringLiteral("三角形をかく"),
                      QStringLiteral("fig_triangle.jpg"));
}

TObjParam TkTriangl::DefaultParam() {
  return TriangleParam(kKindName);
}

TkTriangl::TkTriangl(const TObjParam &aParam) : TCustomTriangl(aParam) {
  // Replaces whatever name aParam brought along; the corners likewise start from the default and
  // not from aParam.
  Param.ObjName = QString::fromUtf16(kKindName);
  SetPolygon(kFreeDefault);
}

// ---- TkTriangle3 ----

TObjInfo TkTriangle3::GetObjInfo() {
  return TriangleInfo(250, kKindName, QStringLiteral("直角3角形"),
                      QStringLiteral("直角三角形をかく"), QStringLiteral("fig_triangle.jpg"));
}

TObjParam TkTriangle3::DefaultParam() {
  return TriangleParam(kKindName);
}

TkTriangle3::TkTriangle3(const TObjParam &aParam) : TCustomTriangl(aParam) {
  Param.ObjName = QString::fromUtf16(kKindName);
  SetPolygon(kFreeDefault);
}

int TkTriangle3::OppositeGrab(int pGrab) {
  // The right angle is at vertex 1, so the ends of the legs, 0 and 2, are held against it, while
  // the right angle itself is held against grab 3 on the hypotenuse.
  switch (pGrab) {
  case 0:
  case 2:
    return 1;
  case 1:
  case 4:
    return 3;
  case 3:
    return 5;
  case 5:
    return 4;
  default:
    return -1;
  }
}

int TkTriangle3::AnchorGrab(int pGrab) {
  return OppositeGrab(pGrab);
}

TGrabRect TkTriangle3::FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int) {
  // A grab number out of range or too short a record leaves the shape as it was; the indexing
  // below relies on this test.
  if (pNo < 0 || pNo >= kGrabCount || !Enough(pDragRect)) return pDragRect;
  const TGrabRect &P = pDragRect;
  const TPoint offset = VertexKeyDelta(pNo, P, pOffset);
  const TRealPoint m = AddRealPoint(P[size_t(pNo)], PointToRealPoint(offset));
  if (pNo >= 3) return FreeTriangleMove(pNo, P, m);
  TGrabRect r = P;
  if (pNo == 0) {
    // The vertex slides along its own leg, which keeps the right angle at vertex 1. On the default
    // triangle a target of (22, -60) puts vertex 0 at (12, -60).
    r[0] = PerpendicularFoot(TriangleSide(P, 0, 1), m);
  } else if (pNo == 2) {
    r[2] = PerpendicularFoot(TriangleSide(P, 2, 1), m);
  } else {
    // Both legs move in parallel by the larger distance; the hypotenuse
    // line stays, so the triangle keeps its angles.
    const double d = std::max(DistanceToRealLine(TriangleSide(P, 1, 0), m),
                              DistanceToRealLine(TriangleSide(P, 2, 1), m));
    // The legs are taken as 1 to 0 and 2 to 1 so that the outside lies on the same hand of both
    // and a single d fits them. If the default's legs move out by 8, the vertices become (20,
    // -64), (20, 56) and (-40, 56): legs of 120 and 60 where they were 96 and 48, still two to
    // one.
    const TRealLine leg10 = ParallelRealLine(TriangleSide(P, 1, 0), d);
    const TRealLine leg21 = ParallelRealLine(TriangleSide(P, 2, 1), d);
    const TRealLine hypotenuse = TriangleSide(P, 2, 0);
    r[1] = RealLineCrossPoint(leg10, leg21);
    r[0] = RealLineCrossPoint(leg10, hypotenuse);
    r[2] = RealLineCrossPoint(hypotenuse, leg21);
  }
  SetEdgeGrabs(r);
  return r;
}

// ---- TkTriangle4 ----

TObjInfo TkTriangle4::GetObjInfo() {
  return TriangleInfo(262, kKindName, QStringLiteral("直角2等辺3角形"),
                      QStringLiteral("直角2等辺3角形をかく"), QStringLiteral("Chonitouhen.bmp"));
}

TObjParam TkTriangle4::DefaultParam() {
  return TriangleParam(kKindName);
}

TkTriangle4::TkTriangle4(const TObjParam &aParam) : TCustomTriangl(aParam) {
  Param.ObjName = QString::fromUtf16(kKindName);
  // From the stored corners (-11,-22), (33,22), (-11,22): legs of 100 / sqrt 2
  // at right angles below and left of the hypotenuse's end (33, 22).
  std::vector<TRealPoint> points{{-11, -22}, {33, 22}, {-11, 22}, {}, {}, {}};
  // Of the listed corners only (33, 22) survives. Vertex 0 comes to about (-37.7, -48.7) and
  // vertex 2 to (-37.7, 22), which makes both legs 70.7 long.
  points[0] = CirclePointDeg(points[1], 100, 135);
  points[2] = {points[0].rx, points[1].ry};
  SetEdgeGrabs(points);
  SetPolygon(points);
}

int TkTriangle4::OppositeGrab(int pGrab) {
  // Here the right angle is at vertex 2, so the table differs from that of TkTriangle3.
  switch (pGrab) {
  case 0:
  case 1:
    return 2;
  case 2:
  case 5:
    return 4;
  case 3:
    return 5;
  case 4:
    return 3;
  default:
    return -1;
  }
}

int TkTriangle4::AnchorGrab(int pGrab) {
  return OppositeGrab(pGrab);
}

TGrabRect TkTriangle4::FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int) {
  if (pNo < 0 || pNo >= kGrabCount || !Enough(pDragRect)) return pDragRect;
  const TGrabRect &P = pDragRect;
  const TPoint offset = VertexKeyDelta(pNo, P, pOffset);
  const TRealPoint m = AddRealPoint(P[size_t(pNo)], PointToRealPoint(offset));
  if (pNo >= 3) return FreeTriangleMove(pNo, P, m);
  TGrabRect r = P;
  const TRealLine hypotenuse = TriangleSide(P, 1, 0);
  if (pNo == 0) {
    // Vertex 0 slides along its leg and the hypotenuse follows it in parallel, so the other leg
    // changes by the same length: legs of 70.7 with vertex 0 pulled out by 10 both become 80.7.
    // Vertex 2 stays in place.
    r[0] = PerpendicularFoot(TriangleSide(P, 0, 2), m);
    r[1] = RealLineCrossPoint(ShiftedThrough(hypotenuse, r[0]), TriangleSide(P, 1, 2));
  } else if (pNo == 1) {
    r[1] = PerpendicularFoot(TriangleSide(P, 2, 1), m);
    r[0] = RealLineCrossPoint(ShiftedThrough(hypotenuse, r[1]), TriangleSide(P, 0, 2));
  } else {
    // The right-angle corner takes the larger of the two distances for both legs. The hypotenuse
    // keeps its line and its ends slide along it; since no side turns, the legs stay equal.
    const double d = std::max(DistanceToRealLine(TriangleSide(P, 0, 2), m),
                              DistanceToRealLine(TriangleSide(P, 2, 1), m));
    const TRealLine leg02 = ParallelRealLine(TriangleSide(P, 0, 2), d);
    const TRealLine leg21 = ParallelRealLine(TriangleSide(P, 2, 1), d);
    r[2] = RealLineCrossPoint(leg02, leg21);
    r[0] = RealLineCrossPoint(hypotenuse, leg02);
    r[1] = RealLineCrossPoint(hypotenuse, leg21);
  }
  SetEdgeGrabs(r);
  return r;
}

// ---- TGrabInfo212 ----

TGrabInfo212::TGrabInfo212(TCommonObj *aObj, TGrabInfo &aInfo) : TGrabInfo_(aObj), FSource(aInfo) {
  // This object becomes a copy of aInfo as it was before the exchange. Exchange212 reads from the
  // copy while it writes to FSource, so no entry is read after it has been overwritten.
  InitGrabs(aInfo.Count());
  Assign(aInfo);
}

void TGrabInfo212::Exchange212(std::vector<TRealPoint> &aPolygon) {
  const std::vector<TRealPoint> old = aPolygon;
  // Moves each vertex down by one place with its handle form, mode and cursor: old vertices (A,
  // apex, C) become (apex, C, A). The polygon is read from a copy for the same reason as the grab
  // data, and missing points are skipped.
  for (int i = 0; i < 3; ++i) {
    const int from = (i + 1) % 3;
    if (size_t(from) < old.size() && size_t(i) < aPolygon.size())
      aPolygon[size_t(i)] = old[size_t(from)];
    FSource.SetGrabForm(i, GetGrabForm(from));
    FSource.SetGrabMode(i, GetGrabMode(from));
    FSource.SetCursor(i, GetCursor(from));
  }
  // The edge grabs keep their places and lose just the gmAdsorb mode.
  for (int i = 3; i < TCustomTriangl::kGrabCount; ++i) {
    TGrabMode mode = FSource.GetGrabMode(i);
    mode.Exclude(gmAdsorb);
    FSource.SetGrabMode(i, mode);
  }
}

// ---- TIsoscelesTriangle ----

TObjInfo TIsoscelesTriangle::GetObjInfo() {
  return TriangleInfo(250, kKindName, QStringLiteral("2等辺3角"),
                      QStringLiteral("二等辺三角形をかく"), QStringLiteral("fig_anitri.jpg"));
}

TObjParam TIsoscelesTriangle::DefaultParam() {
  return TriangleParam(kKindName);
}

TIsoscelesTriangle::TIsoscelesTriangle(const TObjParam &aParam)
    : TCustomTriangl(aParam), Defarect{{45, -90},   {90, 0}, {0, 0},
                                       {67.5, -45}, {45, 0}, {22.5, -45}} {
  Param.ObjName = QString::fromUtf16(kKindName);
  SetPolygon(Defarect);
}

void TIsoscelesTriangle::LoadOption(TMetaStream &aStream) {
  TCustomTriangl::LoadOption(aStream);
  // Records before 2.12 had the apex at vertex 1.
  if (FVersion < kApexFirstVersion && FGrabInfo) {
    TGrabInfo212 old(this, *FGrabInfo);
    old.Exchange212(FPolygon);
  }
}

float TIsoscelesTriangle::GetVersion() const {
  // The highest of the base class's version, the loaded one and kApexFirstVersion. The vertices in
  // memory are already apex first, so a record marked with a lower version would be turned a
  // second time by LoadOption.
  float version = TCustomTriangl::GetVersion();
  if (FVersion > version) version = FVersion;
  return version < kApexFirstVersion ? kApexFirstVersion : version;
}

TGrabRect TIsoscelesTriangle::FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int) {
  if (pNo < 0 || pNo >= kGrabCount || !Enough(pDragRect)) return pDragRect;
  const TGrabRect &P = pDragRect;
  // The offset is used as it comes, without VertexKeyDelta, unlike in the right-angled and
  // equilateral triangles.
  const TRealPoint m = AddRealPoint(P[size_t(pNo)], PointToRealPoint(pOffset));
  TGrabRect r = P;
  switch (pNo) {
  case 0: {
    // The apex keeps to the axis: only the height changes.
    const double h = DistanceToRealLine(TriangleSide(P, 1, 2), m);
    // The middle of the base shifted by h is the new apex, so sideways movement is dropped: with
    // the base from (90, 0) to (0, 0) a target of (60, -100) gives the apex (45, -100).
    const TRealLine base = RealLine(Pixel(P[1]), Pixel(P[2]));
    r[0] = RealLineMidPoint(ParallelRealLine(base, h));
    break;
  }
  case 1:
  case 2: {
    // The other base vertex is the mirror image of M in the axis.
    const int other = pNo == 1 ? 2 : 1;
    // The base shifted through m still has its middle on the axis, and that middle is the centre
    // of the reflection. With the default shape, vertex 1 dragged to (100, 10) gives the middle
    // (45, 10) and puts vertex 2 at (-10, 10); the apex stays.
    const TRealLine shifted = ShiftedThrough(TriangleSide(P, other, pNo), m);
    const TRealPoint d = Pixel(RealLineMidPoint(shifted));
    const TRealPoint mp = Pixel(m);
    // Both the middle and m are whole pixels by now, so the mirrored vertex is one too.
    r[size_t(pNo)] = mp;
    r[size_t(other)] = {2 * d.rx - mp.rx, 2 * d.ry - mp.ry};
    break;
  }
  case 5: {
    // The base moves in parallel while the lines of the two equal sides and the apex stay, so the
    // triangle is scaled about the apex.
    const TRealLine s = ShiftedThrough(TriangleSide(P, 2, 1), m);
    r[2] = RealLineCrossPoint(s, TriangleSide(P, 0, 2));
    r[1] = RealLineCrossPoint(s, TriangleSide(P, 0, 1));
    break;
  }
  case 3: {
    // Side 0-2 moves in parallel and vertex 1 stays. The scaled triangle keeps its angles, hence
    // its equal sides; case 4 does the same about vertex 2.
    const TLine s = RealLineToLine(ShiftedThrough(TriangleSide(P, 2, 0), m));
    r[0] = LineCrossPoint(s, RealLineToLine(TriangleSide(P, 0, 1)));
    r[2] = LineCrossPoint(s, RealLineToLine(TriangleSide(P, 2, 1)));
    break;
  }
  default: { // 4
    const TLine s = RealLineToLine(ShiftedThrough(TriangleSide(P, 1, 0), m));
    r[0] = LineCrossPoint(s, RealLineToLine(TriangleSide(P, 0, 2)));
    r[1] = LineCrossPoint(s, RealLineToLine(TriangleSide(P, 1, 2)));
    break;
  }
  }
  SetEdgeGrabs(r);
  return r;
}

// ---- TkTriangles ----

TObjInfo TkTriangles::GetObjInfo() {
  return TriangleInfo(240, kKindName, QStringLiteral("正三角形"), QStringLiteral("正三角形をかく"),
                      QStringLiteral("fig_regtri.jpg"));
}

TObjParam TkTriangles::DefaultParam() {
  return TriangleParam(kKindName);
}

TkTriangles::TkTriangles(const TObjParam &aParam) : TCustomTriangl(aParam) {
  Param.ObjName = QString::fromUtf16(kKindName);
  // The stored corners made exactly equilateral about the crossing of
  // their altitudes, with vertex 0 straight above it.
  const std::array<TRealPoint, 3> s{{{0, -36}, {42, 36}, {-42, 36}}};
  // The altitudes cross at (0, 11.5), which makes the radius 47.5. The new corners are (0, -36)
  // and about (41.1, 35.25) and (-41.1, 35.25), close to the stored ones.
  const TRealLine altitude0 = RealLine(s[0], PerpendicularFoot(TriangleSide(s, 1, 2), s[0]));
  const TRealLine altitude1 = RealLine(s[1], PerpendicularFoot(TriangleSide(s, 0, 2), s[1]));
  const TRealPoint h = RealLineCrossPoint(altitude0, altitude1);
  const double radius = RealDistance(h, s[0]);
  std::vector<TRealPoint> points(kGrabCount);
  points[0] = CirclePointDeg(h, radius, 180);
  points[1] = CirclePointDeg(h, radius, 300);
  points[2] = CirclePointDeg(h, radius, 60);
  // In an equilateral triangle the foot of an altitude is also the middle of the side, so these
  // are the edge grabs.
  points[3] = PerpendicularFoot(TriangleSide(points, 0, 2), points[1]);
  points[4] = PerpendicularFoot(TriangleSide(points, 0, 1), points[2]);
  points[5] = PerpendicularFoot(TriangleSide(points, 1, 2), points[0]);
  SetPolygon(points);
}

bool TkTriangles::CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) {
  if (pNo < 0 || pNo >= kGrabCount || pRect.size() < size_t(kGrabCount)) return false;
  const TRealPoint m = AddRealPoint(pRect[size_t(pNo)], PointToRealPoint(pOffset));
  TPoint offset = pOffset;
  if (pNo < 3) {
    std::array<TRealPoint, 3> v{};
    TRealPoint centroid;
    EquilateralVertexMove(pNo, pRect, m, v, centroid);
    const int c = (pNo + 1) % 3;
    const int s = (pNo + 2) % 3;
    // An equilateral triangle has one height, so measuring it from any vertex will do. The negated
    // comparison also refuses a height that is not a number.
    const double height = DistanceToRealLine(RealLine(v[size_t(pNo)], v[size_t(s)]), v[size_t(c)]);
    if (!(std::fabs(height) > kMinSide)) return false;
    // The drag follows the median.
    offset = RealPointToPoint(SubRealPoint(v[size_t(pNo)], pRect[size_t(pNo)]));
  } else {
    // For an edge grab the new height is the distance from the side, shifted through the target,
    // to the vertex facing it, which does not move.
    const TRealLine edge = pNo == 3   ? TriangleSide(pRect, 0, 2)
                           : pNo == 4 ? TriangleSide(pRect, 0, 1)
                                      : TriangleSide(pRect, 1, 2);
    const int opposite = pNo == 3 ? 1 : pNo == 4 ? 2 : 0;
    const double d = DistanceToRealLine(ShiftedThrough(edge, m), pRect[size_t(opposite)]);
    if (!(std::fabs(d) > kMinSide)) return false;
  }
  // The adjusted offset is tried out on the whole shape first. pOffset is written after every test
  // has passed, so a refused drag leaves the caller's value alone.
  const TGrabRect start(pRect.begin(), pRect.end());
  if (!UsableGrabs(FormatGrab(pNo, offset, start, Param.Width))) return false;
  pOffset = offset;
  return true;
}

TGrabRect TkTriangles::FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int) {
  if (pNo < 0 || pNo >= kGrabCount || !Enough(pDragRect)) return pDragRect;
  const TGrabRect &P = pDragRect;
  const TPoint offset = VertexKeyDelta(pNo, P, pOffset);
  const TRealPoint m = AddRealPoint(P[size_t(pNo)], PointToRealPoint(offset));
  std::array<TRealPoint, 3> v{};
  TRealPoint centroid;
  if (pNo < 3) {
    EquilateralVertexMove(pNo, P, m, v, centroid);
  } else {
    // Taken from the moved triangle are its vertices; the centroid lies two thirds of the way from
    // the facing vertex to the middle of the moved side. With that vertex at (0, -36) and the
    // middle at (0, 54) it is (0, 24).
    const TGrabRect moved = FreeTriangleMove(pNo, P, m);
    std::copy_n(moved.begin(), 3, v.begin());
    const int opposite = pNo == 3 ? 1 : pNo == 4 ? 2 : 0;
    const TRealPoint o = v[size_t(opposite)];
    const TRealPoint mid =
        MidRealPoint(v[size_t((opposite + 1) % 3)], v[size_t((opposite + 2) % 3)]);
    centroid = {o.rx + (mid.rx - o.rx) * 2 / 3, o.ry + (mid.ry - o.ry) * 2 / 3};
  }
  // Vertices 1 and 2 follow vertex 0 round the centroid, in the turning
  // sense of the moved triangle.
  const double turn = Winding(v) * 2 * kPi / 3;
  // Vertices 1 and 2 are derived from vertex 0 by turns of 120 and 240 degrees, so rounding in the
  // steps above cannot make the sides unequal. Taking the sense from Winding keeps the numbering
  // from being mirrored.
  TGrabRect r = P;
  r[0] = v[0];
  r[1] = RotateRealPoint(v[0], centroid, turn);
  r[2] = RotateRealPoint(v[0], centroid, 2 * turn);
  SetEdgeGrabs(r);
  return r;
}

// ---- TkTriangle ----

TObjInfo TkTriangle::GetObjInfo() {
  TObjInfo info =
      TriangleInfo(263, kKindName, QStringLiteral("等積三角"), QStringLiteral("等積三角形をかく"),
                   QStringLiteral("tool_areatri.jpg"));
  info.FormType.Include(otAuthor);
  return info;
}

// Both equal-area classes start shown and sizeable: the pupil's vertex drag
// is what the kind is for.
TObjParam TkTriangle::DefaultParam() {
  TObjParam param = TriangleParam(kKindName);
  param.ActType = {atShow, atSize};
  return param;
}

TkTriangle::TkTriangle(const TObjParam &aParam) : TCustomTriangl(aParam) {
  Param.ObjName = QString::fromUtf16(kKindName);
  SetPolygon(kFreeDefault);
}

void TkTriangle::AfterConstruction() {
  // The base set-up has to come first, since FGrabInfo is used right after it without a test.
  TCustomTriangl::AfterConstruction();
  FGrabInfo->SetGrabForm(0, TGrabType::gfRect);
}

// ---- TkTrianglep ----

TObjInfo TkTrianglep::GetObjInfo() {
  TObjInfo info =
      TriangleInfo(1301, kKindName, QStringLiteral("等積変形"), QStringLiteral("三角形の等積変形"),
                   QStringLiteral("tool_areatri.jpg"));
  info.FormType.Include(otExec);
  return info;
}

TObjParam TkTrianglep::DefaultParam() {
  // Shares the settings of TkTriangle, including the kind name they are made with; the constructor
  // then puts this class's own name into ObjName.
  return TkTriangle::DefaultParam();
}

TkTrianglep::TkTrianglep(const TObjParam &aParam) : TCustomTriangl(aParam) {
  Param.ObjName = QString::fromUtf16(kKindName);
  SetPolygon(kFreeDefault);
}

void TkTrianglep::AfterConstruction() {
  // The drawable set-up alone: the pupil's drag may snap edge midpoints.
  TDrawObj::AfterConstruction();
  FGrabInfo->SetGrabForm(0, TGrabType::gfRect);
}

bool TkTrianglep::CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) {
  // The edge grabs cannot be dragged in this kind, because moving a side would change the area.
  if (pNo < 0 || pNo >= 3) return false;
  return TCustomTriangl::CheckForm(pNo, pRect, pOffset);
}

TGrabRect TkTrianglep::FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int) {
  if (pNo < 0 || pNo >= 3 || !Enough(pDragRect)) return pDragRect;
  const TGrabRect &P = pDragRect;
  const TRealPoint m = AddRealPoint(P[size_t(pNo)], PointToRealPoint(pOffset));
  // The opposite side's direction: vertex n moves only along it, so base
  // and height, and with them the area, stay.
  const TRealLine opposite = TriangleSide(P, (pNo + 2) % 3, (pNo + 1) % 3);
  const double dx = opposite.rxb - opposite.rxa;
  const double dy = opposite.ryb - opposite.rya;
  const double length2 = dx * dx + dy * dy;
  // With the other two vertices in one place there is no direction to slide along, and the
  // division below would be by zero.
  if (!(length2 > 0)) return P;
  const TRealPoint v = P[size_t(pNo)];
  // Projects the drag onto the direction of the opposite side, as a fraction of that side. On the
  // default triangle, vertex 0 at (12, -48) dragged to (36, -60) gives t = 24 * 48 / 2304 = 0.5
  // and lands at (36, -48); the area stays 48 * 96 / 2 = 2304.
  const double t = ((m.rx - v.rx) * dx + (m.ry - v.ry) * dy) / length2;
  TGrabRect r = P;
  r[size_t(pNo)] = {v.rx + t * dx, v.ry + t * dy};
  // Two sides have changed with the vertex, so their edge grabs must be placed anew.
  SetEdgeGrabs(r);
  return r;
}

// ---- Registration ----

void RegisterTriangleFamily(TObjClassList &aList) {
  aList.Add<TkTriangl>();
  aList.Add<TkTriangle3>();
  aList.Add<TkTriangle4>();
  aList.Add<TIsoscelesTriangle>();
  aList.Add<TkTriangles>();
  aList.Add<TkTriangle>();
  aList.Add<TkTrianglep>();
}

} // namespace lumora
