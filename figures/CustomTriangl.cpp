/*
 * Keeps a triangle consistent while it is read, drawn, hit and reshaped: the three vertices are
 * the data, and SetEdgeGrabs derives the edge middles from them. During a drag CheckForm measures
 * the proposed shape with TriangleTest, then runs FormatGrab as a trial and accepts the offset if
 * UsableGrabs passes the result. Both work from the grabs at the start of the drag and write
 * nothing to the figure, so a refused move leaves nothing to undo. ReadPayload brings a stored
 * figure to six points, which the drag rules depend on.
 */
#include "figures/CustomTriangl.h"

#include <algorithm>
#include <cmath>

#include "core/drawable/DrawExe.h"
#include "core/stream/MetaStream.h"
#include "platform/graphics/Canvas.h"
#include "platform/system/Exception.h"

namespace lumora {

TRealLine TriangleSide(std::span<const TRealPoint> aP, int a, int b) {
  return RealLine(aP[size_t(a)], aP[size_t(b)]);
}

// The shift is the distance measured from aLine itself, so measuring and shifting must agree on
// which side is positive. The line keeps its direction, which lets TriangleTest read the side of
// the opposite vertex from the sign.
TRealLine ShiftedThrough(const TRealLine &aLine, TRealPoint aM) {
  return ParallelRealLine(aLine, DistanceToRealLine(aLine, aM));
}

namespace {

// The edge line of edge grab aNo (3: 0-2, 4: 0-1, 5: 1-2) and the vertex
// opposite it.
TRealLine EdgeOf(int aNo, std::span<const TRealPoint> aP) {
  switch (aNo) {
  case 3:
    return TriangleSide(aP, 0, 2);
  case 4:
    return TriangleSide(aP, 0, 1);
  default:
    return TriangleSide(aP, 1, 2);
  }
}
int OppositeVertex(int aNo) {
  return aNo == 3 ? 1 : aNo == 4 ? 2 : 0;
}

// The three vertices rounded to pixels, closed with the first.
std::array<TPoint, 4> ClosedVertices(std::span<const TRealPoint> aPolygon) {
  const TPoint a = RealPointToPoint(aPolygon[0]);
  return {a, RealPointToPoint(aPolygon[1]), RealPointToPoint(aPolygon[2]), a};
}

} // namespace

// ---- TCustomTriangl ----

TCustomTriangl::TCustomTriangl(const TObjParam &aParam) : TDrawObj(aParam) {
  Param = aParam;
  FVisible = true;
}

void TCustomTriangl::AfterConstruction() {
  // The base set-up comes first, as the loop changes grab modes through FGrabInfo, which must
  // exist by then.
  TDrawObj::AfterConstruction();
  for (int i = 3; i < kGrabCount; ++i) {
    TGrabMode mode = FGrabInfo->GetGrabMode(i);
    mode.Exclude(gmAdsorb);
    FGrabInfo->SetGrabMode(i, mode);
  }
}

void TCustomTriangl::CreateMode(TSysMode aMode) {
  FMaker = std::make_unique<TTrianglMake>(this);
  if (aMode == smExec) FEx = std::make_unique<TDrawExe>(this);
}

void TCustomTriangl::DrawDragImage(TCanvas &aCanvas, const TGrabRect &aRect) {
  if (aRect.size() < 3) return;
  aCanvas.Polyline(ClosedVertices(aRect));
}

void TCustomTriangl::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) {
  if (aPolygon.size() < 3) return;
  const std::array<TPoint, 4> points = ClosedVertices(aPolygon);
  PrepareCanvas(aCanvas);
  if (Param.Coating) aCanvas.Polygon(std::span<const TPoint>(points).first(3));
  if (Param.LineColor != clNone) aCanvas.Polyline(points);
}

void TCustomTriangl::ReadPayload(TMetaStream &aStream) {
  TDrawObj::ReadPayload(aStream);
  if (FPolygon.size() < 3)
    throw EReadError(QStringLiteral("A triangle of %1 points").arg(FPolygon.size()));
  // A triangle is always six points and six grabs, whatever the record
  // says: every rule below reads grabs 0-5.
  if (FPolygon.size() != size_t(kGrabCount)) {
    const size_t stored = FPolygon.size();
    FPolygon.resize(kGrabCount);
    // A record of 3 points grows to 6 and gets its middles here; one of 8 is cut to its first 6
    // and keeps the middles it stored.
    if (stored < size_t(kGrabCount)) SetEdgeGrabs(FPolygon);
  }
  Param.Grabs = kGrabCount;
  if (FGrabInfo && FGrabInfo->Count() != kGrabCount) FGrabInfo->SetCount(kGrabCount);
}

int TCustomTriangl::OppositeGrab(int pGrab) {
  static constexpr std::array<int, kGrabCount> kOpposite{5, 2, 1, 4, 3, 0};
  return pGrab >= 0 && pGrab < kGrabCount ? kOpposite[size_t(pGrab)] : -1;
}

int TCustomTriangl::OutlinePoints(std::span<TRealPoint> aPoints) {
  const size_t n = std::min({size_t(3), FPolygon.size(), aPoints.size()});
  std::copy_n(FPolygon.begin(), n, aPoints.begin());
  return int(n);
}

int TCustomTriangl::CreateAnchorGrab() {
  return 5;
}

bool TCustomTriangl::PtInObj(TPoint pPoint) {
  if (!TDrawObj::PtInObj(pPoint) || FPolygon.size() < 3) return false;
  const std::array<TPoint, 4> points = ClosedVertices(FPolygon);
  const TRect bounds = PointsBounds(std::span<const TPoint>(points).first(3));
  const int w = Param.Width;
  const TRect grown{bounds.Left - w, bounds.Top - w, bounds.Right + w, bounds.Bottom + w};
  if (!grown.Contains(pPoint)) return false;
  if (Param.Coating) return PtInPolygon(std::span<const TPoint>(points).first(3), pPoint);
  return PtNearPolyline(points, pPoint);
}

bool TCustomTriangl::CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) {
  if (pNo < 0 || pNo >= kGrabCount || pRect.size() < size_t(kGrabCount)) return false;
  // The new position is counted from the start of the drag, so offsets do not add up from one
  // mouse move to the next.
  const TRealPoint m = AddRealPoint(pRect[size_t(pNo)], PointToRealPoint(pOffset));
  if (!TriangleTest(pNo, pRect, m)) return false;
  // A figure read from a book may be degenerate in ways the test does not
  // see (an edge of no length has no direction): the move must also give
  // points that can be drawn.
  const TGrabRect start(pRect.begin(), pRect.end());
  return UsableGrabs(FormatGrab(pNo, pOffset, start, Param.Width));
}

TGrabRect TCustomTriangl::FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int) {
  if (pNo < 0 || pNo >= kGrabCount || pDragRect.size() < size_t(kGrabCount)) return pDragRect;
  const TRealPoint m = AddRealPoint(pDragRect[size_t(pNo)], PointToRealPoint(pOffset));
  return FreeTriangleMove(pNo, pDragRect, m);
}

void TCustomTriangl::PolygonToGrab(std::span<TRealPoint> aGrab) {
  const size_t n = std::min(FPolygon.size(), aGrab.size());
  std::copy_n(FPolygon.begin(), n, aGrab.begin());
  // The middles come from the vertices just copied and replace what the polygon stored there; a
  // span shorter than six keeps the plain copy.
  if (FPolygon.size() >= 3) SetEdgeGrabs(aGrab);
}

int TCustomTriangl::AnchorGrab(int pGrab) {
  static constexpr std::array<int, kGrabCount> kAnchor{2, 0, 1, 5, 3, 4};
  return pGrab >= 0 && pGrab < kGrabCount ? kAnchor[size_t(pGrab)] : -1;
}

int TCustomTriangl::ActiveGrab(int pSequence) {
  static constexpr std::array<int, kGrabCount> kActive{5, 3, 4, 1, 2, 0};
  return pSequence >= 0 && pSequence < kGrabCount ? kActive[size_t(pSequence)] : -1;
}

int TCustomTriangl::MinGrabs() {
  // Besides answering, the call resets Param.Grabs, so asking for the minimum changes the object.
  Param.Grabs = kGrabCount;
  return kGrabCount;
}

void TCustomTriangl::SetEdgeGrabs(std::span<TRealPoint> aGrab) {
  if (aGrab.size() < size_t(kGrabCount)) return;
  aGrab[3] = MidRealPoint(aGrab[0], aGrab[2]);
  aGrab[4] = MidRealPoint(aGrab[0], aGrab[1]);
  aGrab[5] = MidRealPoint(aGrab[1], aGrab[2]);
}

bool TCustomTriangl::TriangleTest(int aNo, std::span<const TRealPoint> aP, TRealPoint aM) {
  if (aNo < 0 || aNo >= kGrabCount || aP.size() < 3) return false;
  double a = 0, b = 0, c = 0;
  // For a vertex the three sides of the new triangle are measured. Sides 30, 40 and 50 pass, since
  // 30 > 10 and 70 > 51; sides 20, 20 and 39.5 fail, since 40 is not above 40.5, which refuses
  // nearly flat triangles.
  if (aNo < 3) {
    const TRealPoint p = aP[size_t((aNo + 1) % 3)];
    const TRealPoint q = aP[size_t((aNo + 2) % 3)];
    a = RealDistance(aM, p);
    b = RealDistance(aM, q);
    c = RealDistance(p, q);
  } else {
    // For an edge all three values are the signed distance d from the moved edge to the vertex
    // that stays, and the test below shrinks to d > 10.
    const TRealLine moved = ShiftedThrough(EdgeOf(aNo, aP), aM);
    a = b = c = DistanceToRealLine(moved, aP[size_t(OppositeVertex(aNo))]);
  }
  std::array<double, 3> s{a, b, c};
  std::sort(s.begin(), s.end());
  if (s[0] > kMinSide && s[0] + s[1] > s[2] + 1) return true;
  // Accepts an edge with the vertex on its negative side: d = -25 passes, d = -5 fails. Side
  // lengths are not negative, so a vertex move that gets here is refused.
  return s[2] < -kMinSide;
}

bool TCustomTriangl::UsableGrabs(const TGrabRect &aGrab) {
  if (aGrab.size() < size_t(kGrabCount)) return false;
  return std::all_of(aGrab.begin(), aGrab.end(), [](const TRealPoint &p) {
    // Written with <= so that a NaN fails the comparison.
    return p != kParallelSentinel && std::fabs(p.rx) <= kMaxCoordinate &&
           std::fabs(p.ry) <= kMaxCoordinate;
  });
}

TGrabRect TCustomTriangl::FreeTriangleMove(int aNo, const TGrabRect &aP, TRealPoint aM) {
  TGrabRect r = aP;
  switch (aNo) {
  case 0:
  case 1:
  case 2:
    r[size_t(aNo)] = aM;
    break;
  case 3: {
    // Vertices 0 and 2 slide along the edges that meet at vertex 1, which stays. With vertices
    // (0,0), (40,0), (0,40) and aM = (10,20) the edge becomes x = 10 and its ends (10,0) and
    // (10,30). Both crossings use aP, the start shape, so the first result cannot disturb the
    // second.
    const TRealLine s = ShiftedThrough(TriangleSide(aP, 0, 2), aM);
    r[0] = RealLineCrossPoint(s, TriangleSide(aP, 0, 1));
    r[2] = RealLineCrossPoint(s, TriangleSide(aP, 1, 2));
    break;
  }
  case 4: {
    const TRealLine s = ShiftedThrough(TriangleSide(aP, 0, 1), aM);
    r[0] = RealLineCrossPoint(s, TriangleSide(aP, 0, 2));
    r[1] = RealLineCrossPoint(s, TriangleSide(aP, 1, 2));
    break;
  }
  case 5: {
    const TRealLine s = ShiftedThrough(TriangleSide(aP, 1, 2), aM);
    r[1] = RealLineCrossPoint(s, TriangleSide(aP, 0, 1));
    r[2] = RealLineCrossPoint(s, TriangleSide(aP, 0, 2));
    break;
  }
  default:
    return r;
  }
  // The dragged grab is recomputed as well: in the example of grab 3 it ends at (10,15), the
  // middle of the new edge, and not at aM.
  SetEdgeGrabs(r);
  return r;
}

// ---- TTrianglMake ----

void TTrianglMake::SetCenter() {
  SetBounds();
  auto *owner = dynamic_cast<TDrawObj *>(FSelf);
  // With fewer than three points the bounds are set but the centres keep their former values.
  if (!owner || owner->Polygon().size() < 3) return;
  const TRealPoint centre = TriangleCentroid(owner->Polygon());
  owner->SetBCenter(centre);
  owner->SetRCenter(centre);
}

} // namespace lumora
