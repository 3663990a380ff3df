/*
 * Two right-triangle drawing tools share one body here: the base class does checking, side moves,
 * hit tests and painting, while each kind supplies its hole, scales, pairing tables and vertex
 * drag. A drag is judged by CheckForm and shaped by FormatGrab, which hands corners to DragVertex
 * and then refreshes the side middles. Drawing goes from DrawObj or ScaleDrawObj to the kind's
 * DrawScales, which passes a scale-drawing lambda to DrawBody. The fixed index order of the six
 * points ties all this together, so the tables and the geometry must change together.
 */
#include "teaching_tools/SetSquares.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "core/drawable/DrawExe.h"
#include "core/geometry/Geometry.h"
#include "core/model/ClassRegistry.h"
#include "core/system/ObjectContext.h"
#include "platform/graphics/Canvas.h"
#include "teaching_tools/ToolClasses.h"
#include "teaching_tools/ToolDrawing.h"

namespace lumora {

namespace {

// No side may get this short, nor a moved side this near its opposite vertex.
constexpr double kSetSquareMinSide = 10;

// The most ticks one leg draws (a leg of 5 m): a damaged record or a huge
// "固有値" cannot make drawing endless.
constexpr int kMaxTicks = 5000;

// Points 3 to 5 are derived, so this must run after each change of a vertex. A span of fewer than
// six points is left untouched.
void SetMiddles(std::span<TRealPoint> r) {
  if (r.size() < 6) return;
  r[3] = MidRealPoint(r[0], r[2]);
  r[4] = MidRealPoint(r[0], r[1]);
  r[5] = MidRealPoint(r[1], r[2]);
}

// The vertex on line aLeg nearest N; the hypotenuse (through aHyp and aHypOther)
// moved through it; the vertex aOther slid along its leg (aOther-aRight) to
// the moved hypotenuse.
void SlideAcute(TGrabRect &r, int aNo, int aOther, int aRight, TRealPoint N) {
  // The hypotenuse's direction is taken before any vertex is written. With the right angle at
  // (0,0), aNo at (100,0) and aOther at (0,50), N = (120,30) gives v = (120,0) and puts aOther at
  // (0,60): the same angles at 1.2 times the size.
  const TRealLine hyp = Line(r, aOther, aNo);
  const TRealPoint v = PerpendicularFoot(Line(r, aNo, aRight), N);
  const TRealLine moved = RealLine(v, AddLineVector(v, hyp));
  r[size_t(aOther)] = RealLineCrossPoint(moved, Line(r, aOther, aRight));
  r[size_t(aNo)] = v;
}

// The right-angle vertex toward N: the legs aA-aRight and aRight-aB move
// in parallel by the larger of N's distances from them; the vertices are
// the crossings of the moved legs with each other and with the hypotenuse.
void SlideRight(TGrabRect &r, int aRight, const TRealLine &aLegA, const TRealLine &aLegB, int aA,
                int aB, const TRealLine &aHyp, TRealPoint N) {
  // The distances are signed, so the callers pass both legs directed one after the other round the
  // triangle; otherwise one leg would move in and the other out. One shared d keeps the new vertex
  // on the bisector of the right angle, and the hypotenuse stays on its own line.
  const double d = std::max(DistanceToRealLine(aLegA, N), DistanceToRealLine(aLegB, N));
  const TRealLine a = ParallelRealLine(aLegA, d);
  const TRealLine b = ParallelRealLine(aLegB, d);
  r[size_t(aA)] = RealLineCrossPoint(a, aHyp);
  r[size_t(aB)] = RealLineCrossPoint(b, aHyp);
  r[size_t(aRight)] = RealLineCrossPoint(a, b);
}

std::array<TPoint, 3> Vertices(std::span<const TRealPoint> P) {
  return {RealPointToPoint(P[0]), RealPointToPoint(P[1]), RealPointToPoint(P[2])};
}

TObjInfo SetSquareInfo(int32_t aIndex, const char16_t *aKind, const char *aIcon) {
  TObjInfo info = MeasuringToolInfo(aIndex, QString::fromUtf16(aKind),
                                    QStringLiteral("三角定規を表示"), QString::fromLatin1(aIcon));
  info.Caption = QStringLiteral("三角定規");
  info.Origin64 = 3;
  return info;
}

} // namespace

// ---- TTriangle::TRuler ----

TTriangle::TRuler::TRuler(TCanvas &aCanvas, const TRealLine &aReferLine, TDrawObj &aSelf,
                          double aZoom)
    : FCanvas(aCanvas), FReferPoint(aReferLine.rPointA()), FSelf(aSelf) {
  // The leg length is divided by the zoomed millimetre, so it is in real millimetres at any zoom.
  // A leg of 58 mm gives (58 + 32) / 90 = 1 and ticks of 21, 14 and 9 pixels at zoom 1; a leg of
  // 148 mm doubles them.
  mmpics = aZoom * GetPixelsPerMM();
  const double s = aZoom * ((RealLineLength(aReferLine) / mmpics + 32) / 90);
  RcmHeight = Round(21 * s);
  R5mmHeight = Round(14 * s);
  RHmmHeight = Round(9 * s);
  const TTransform t = aSelf.Param.Transform();
  // One mirroring swaps the side on which the triangle lies, so the ticks must swap too; both
  // flags together cancel out.
  if (t.Contains(tfLineSym) != t.Contains(tfUpend)) {
    RcmHeight = -RcmHeight;
    R5mmHeight = -R5mmHeight;
    RHmmHeight = -RHmmHeight;
  }
}

void TTriangle::TRuler::Draw(const TRealLine &aLine, double aEffective, double aWay) {
  // Written as a negation so that a NaN also ends here. Below one pixel per millimetre no scale is
  // drawn, which the one-pixel margin of the limit below relies on.
  if (!(mmpics >= 1) || !std::isfinite(mmpics)) return;
  // The ticks are laid out along the x axis from the reference point and then turned by this
  // angle. aLine gives only direction and length, so it must start at the reference point.
  FAngle = RealLineAngle(aLine) - kPi / 2;
  double L = RealLineLength(aLine);
  // A leg under 23 mm gets a shorter scale and ticks of 0.7 of the height. This is decided for
  // each leg, while the base heights come from the reference leg.
  if (L / mmpics < 23) {
    L *= 0.9;
    aWay *= 0.7;
  }
  L *= aEffective;
  if (!std::isfinite(L)) return;
  const double n = std::trunc(L / (5 * mmpics));
  // The extra pixel lets the last tick pass the strict comparison despite rounding. A leg of 58 mm
  // at 0.9 leaves 52.2 mm, so n = 10 and the ticks end at 50 mm. With n = 0 nothing is drawn.
  const double limit = n * 5 * mmpics + 1;
  FSelf.PrepareCanvas(FCanvas);
  const TRealPoint o = FReferPoint;
  // The ticks are drawn together: a long leg's thousands are one drawing.
  std::vector<TPoint> ends;
  for (int k = 1; k <= kMaxTicks && k * mmpics < limit; ++k) {
    const int height = k % 10 == 0 ? RcmHeight : k % 5 == 0 ? R5mmHeight : RHmmHeight;
    const int len = Round(height * aWay);
    // Each tick adds two points, its foot on the leg and its tip, in the pairs that Segments
    // joins.
    ends.push_back(RealPointToPoint(RotateRealPoint({o.rx + k * mmpics, o.ry}, o, FAngle)));
    ends.push_back(RealPointToPoint(RotateRealPoint({o.rx + k * mmpics, o.ry + len}, o, FAngle)));
  }
  FCanvas.Segments(ends);
}

// ---- TTriangle ----

TObjParam TTriangle::SetSquareParam(const QString &aKind) {
  TObjParam param = MeasuringToolParam(aKind, 6, kFaceColor, 50);
  param.ActType = {atShow, atDrag, atRotate};
  return param;
}

void TTriangle::SetVertices(TRealPoint a0, TRealPoint a1, TRealPoint a2) {
  FPolygon = {a0, a1, a2, {}, {}, {}};
  SetMiddles(FPolygon);
  FBoundsRect = RealPointsBounds(FPolygon);
  FBCenter = FRCenter = TriangleCentroid(std::span<const TRealPoint>(FPolygon.data(), 3));
  FVisible = true;
}

bool TTriangle::DragGrab(int aNo, TPoint aOffset) {
  return DragToolGrab(*this, 6, aNo, aOffset);
}

template <class F>
void TTriangle::DrawBody(TCanvas &aCanvas, std::span<const TRealPoint> P, F &&aScales) {
  // A set square beyond any page (a damaged record) is not drawn.
  if (!OnPage(P[0]) || !OnPage(P[1]) || !OnPage(P[2])) return;
  TRealPoint H;
  double h = 0;
  HoleOf(P, H, h);
  const TRect hole{Round(H.rx - h), Round(H.ry - h), Round(H.rx + h), Round(H.ry + h)};
  // The hole shows what lies beneath; the objects drawn after the set
  // square get the clip back whole.
  const std::optional<QRegion> clip = aCanvas.SavedClip();
  // From here to RestoreClip there must be no early return, or later objects would be drawn with
  // the hole still cut out. The scales run inside this stretch, so no tick crosses the hole.
  aCanvas.ExcludeClipEllipse(hole);
  PrepareCanvas(aCanvas);
  aCanvas.Polygon(Vertices(P));
  // The brush is cleared after the face is filled, so the ellipse adds only a rim. Its box starts
  // one pixel further left and up than the cut-out area.
  aCanvas.Brush().SetStyle(bsClear);
  aCanvas.Ellipse(hole.Left - 1, hole.Top - 1, hole.Right, hole.Bottom);
  aScales();
  aCanvas.RestoreClip(clip);
}

void TTriangle::CreateMode(TSysMode aMode) {
  FMaker = std::make_unique<TTrianglScaleMake>(this);
  if (aMode == smExec) FEx = std::make_unique<TDrawExe>(this);
}

void TTriangle::DrawDragImage(TCanvas &pCanvas, const TGrabRect &pRect) {
  if (pRect.size() < 3) return;
  const std::array<TPoint, 4> outline{RealPointToPoint(pRect[0]), RealPointToPoint(pRect[1]),
                                      RealPointToPoint(pRect[2]), RealPointToPoint(pRect[0])};
  pCanvas.Polyline(outline);
}

void TTriangle::DrawObj(TCanvas &pCanvas, std::span<const TRealPoint> pPolygon) {
  if (pPolygon.size() < 6) return;
  DrawScales(pCanvas, pPolygon, ZoomOf(*this));
}

void TTriangle::LoadOption_Old(TMetaStream &aStream) {
  TDrawObj::LoadOption_Old(aStream);
  // The ruler picks the tick side from the mirror flags, so the winding of the loaded vertices is
  // turned into a flag. It is only added, not removed, and three points in a line leave it as it
  // was.
  if (FPolygon.size() >= 3 &&
      DistanceToRealLine(RealLine(FPolygon[0], FPolygon[1]), FPolygon[2]) > 0) {
    TTransform transform = Param.Transform();
    transform.Include(tfLineSym);
    Param.SetTransform(transform);
  }
}

void TTriangle::PrintObj(TCanvas &aCanvas, double aZoom, int ax, int ay) {
  TDrawObj::PrintObj(aCanvas, aZoom, ax, ay);
}

int TTriangle::CreateAnchorGrab() {
  return 5;
}

bool TTriangle::PtInObj(TPoint pPoint) {
  if (!TDrawObj::PtInObj(pPoint) || FPolygon.size() < 3) return false;
  const std::array<TPoint, 3> v = Vertices(FPolygon);
  const TRect bounds = PointsBounds(v);
  if (pPoint.X < bounds.Left || pPoint.X >= bounds.Right || pPoint.Y < bounds.Top ||
      pPoint.Y >= bounds.Bottom)
    return false;
  // The hole is not subtracted: a point inside it still counts as inside a coated set square.
  // Without coating, points near the outline count only within the bounds tested above.
  if (Param.Coating) return PtInPolygon(v, pPoint);
  const std::array<TPoint, 4> outline{v[0], v[1], v[2], v[0]};
  return PtNearPolyline(outline, pPoint);
}

bool TTriangle::CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) {
  if (pRect.size() < 6 || pNo < 0 || pNo > 5) return false;
  const TRealPoint N = AddRealPoint(pRect[size_t(pNo)], PointToRealPoint(pOffset));
  std::array<double, 3> m{};
  // A vertex is tested at N itself, not at the place to which DragVertex projects it.
  if (pNo <= 2) {
    std::array<TRealPoint, 3> v{pRect[0], pRect[1], pRect[2]};
    v[size_t(pNo)] = N;
    m = {RealDistance(v[0], v[1]), RealDistance(v[1], v[2]), RealDistance(v[2], v[0])};
  } else {
    // The side and the vertex opposite it.
    static constexpr int kSide[3][3] = {{0, 2, 1}, {1, 0, 2}, {2, 1, 0}};
    const int *s = kSide[pNo - 3];
    const TRealLine side = RealLine(pRect[size_t(s[0])], pRect[size_t(s[1])]);
    const TRealLine moved = ParallelRealLine(side, DistanceToRealLine(side, N));
    const double d = DistanceToRealLine(moved, pRect[size_t(s[2])]);
    m = {d, d, d};
  }
  std::sort(m.begin(), m.end());
  // One rule serves both cases. Sides of 30, 40 and 69.5 fail, as 70 is not above 70.5. For a side
  // move the three values are equal: d = 12 passes as 24 > 13, d = 5 fails, and d = -15 passes
  // below. Lengths are never negative, so a vertex move cannot pass by the last line.
  if (m[0] > kSetSquareMinSide) return m[0] + m[1] > m[2] + 1;
  return m[2] < -kSetSquareMinSide;
}

TGrabRect TTriangle::FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int) {
  TGrabRect r = pDragRect;
  if (r.size() < 6 || pNo < 0 || pNo > 5) return r;
  if (pNo <= 2) {
    const TPoint key = CornerKeyDelta(pNo, r[size_t(pNo)], pOffset, MidRealPoint(r[0], r[5]));
    DragVertex(pNo, AddRealPoint(r[size_t(pNo)], PointToRealPoint(key)), r);
  } else {
    const TRealPoint N = AddRealPoint(r[size_t(pNo)], PointToRealPoint(pOffset));
    // The side's two vertices, then the vertex opposite it.
    static constexpr int kSide[3][3] = {{0, 2, 1}, {0, 1, 2}, {1, 2, 0}};
    const int *s = kSide[pNo - 3];
    const TRealLine side = Line(r, s[0], s[1]);
    // Distance and shift use the same directed line, so the order of the two vertices does not
    // matter. The triangle is scaled about the opposite vertex; a side moved past that vertex
    // turns it by half a turn, which keeps its winding.
    const TRealLine moved = ParallelRealLine(side, DistanceToRealLine(side, N));
    const TRealPoint a = RealLineCrossPoint(moved, Line(r, s[0], s[2]));
    const TRealPoint b = RealLineCrossPoint(moved, Line(r, s[1], s[2]));
    r[size_t(s[0])] = a;
    r[size_t(s[1])] = b;
  }
  SetMiddles(r);
  return r;
}

void TTriangle::PolygonToGrab(std::span<TRealPoint> aGrab) {
  TDrawObj::PolygonToGrab(aGrab);
  SetMiddles(aGrab);
}

int TTriangle::ActiveGrab(int pSequence) {
  static constexpr int kActive[6] = {5, 3, 4, 1, 2, 0};
  return pSequence >= 0 && pSequence < 6 ? kActive[pSequence] : -1;
}

int TTriangle::MinGrabs() {
  Param.Grabs = 6;
  return 6;
}

void TTriangle::ScaleDrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon, double aZoom) {
  if (aPolygon.size() < 6) return;
  DrawScales(aCanvas, aPolygon, aZoom * ZoomOf(*this));
}

// ---- TkTriangle1 ----

TObjInfo TkTriangle1::GetObjInfo() {
  return SetSquareInfo(1020, kKindName, "tool_setsqu.jpg");
}

TObjParam TkTriangle1::DefaultParam() {
  return SetSquareParam(QString::fromUtf16(kKindName));
}

TkTriangle1::TkTriangle1(const TObjParam &pParam) : TTriangle(pParam) {
  Param.ObjName = QString::fromUtf16(kKindName);
  // Hypotenuse 0-2 of 203 pixels, 60 degrees at vertex 2.
  const TRealPoint v2{-75, 78};
  const TRealPoint v0 = CirclePointDeg(v2, 203, 210);
  // Vertex 1 takes its x from vertex 0 and its y from vertex 2, which makes the right angle. The
  // legs come to 101.5 pixels (1-2) and about 175.8 (0-1).
  SetVertices(v0, {v0.rx, v2.ry}, v2);
}

void TkTriangle1::HoleOf(std::span<const TRealPoint> P, TRealPoint &aCentre, double &aRadius) {
  // The centre lies a quarter of the way from the middle of side 1-2 to vertex 0. The distance 3-4
  // is half of side 1-2, so a new set square has a radius of 0.27 x 50.75, about 13.7 pixels.
  aCentre = MidRealPoint(MidRealPoint(P[0], P[5]), P[5]);
  aRadius = 0.27 * RealDistance(P[3], P[4]);
}

void TkTriangle1::DrawScales(TCanvas &aCanvas, std::span<const TRealPoint> P, double z) {
  if (P.size() < 6) return;
  DrawBody(aCanvas, P, [&] {
    TRuler ruler(aCanvas, RealLine(P[1], P[2]), *this, z);
    ruler.Draw(RealLine(P[1], P[2]), 0.95, 1);
    // Seen from the right angle, the triangle lies on opposite sides of the two legs, hence the
    // opposite signs.
    ruler.Draw(RealLine(P[1], P[0]), 0.9, -1);
  });
}

int TkTriangle1::OppositeGrab(int pGrab) {
  // The acute vertices pair with each other, the right angle with the middle of the hypotenuse,
  // and each side middle with the right angle.
  static constexpr int kPivot[6] = {2, 3, 0, 1, 1, 1};
  return pGrab >= 0 && pGrab < 6 ? kPivot[pGrab] : -1;
}

int TkTriangle1::AnchorGrab(int pGrab) {
  // The acute vertices and the hypotenuse's middle map to the right angle, the right angle to
  // vertex 0, and the two leg middles to each other.
  static constexpr int kAnchor[6] = {1, 0, 1, 1, 5, 4};
  return pGrab >= 0 && pGrab < 6 ? kAnchor[pGrab] : -1;
}

void TkTriangle1::DragVertex(int aNo, TRealPoint N, TGrabRect &r) {
  switch (aNo) {
  case 0:
    SlideAcute(r, 0, 2, 1, N);
    break;
  case 2:
    SlideAcute(r, 2, 0, 1, N);
    break;
  default:
    // FormatGrab passes only 0 to 2, so this is vertex 1. The legs run 2-1-0, which gives their
    // distances the same sense.
    SlideRight(r, 1, Line(r, 1, 0), Line(r, 2, 1), 0, 2, Line(r, 2, 0), N);
    break;
  }
}

// ---- TkTriangle2R ----

TObjInfo TkTriangle2R::GetObjInfo() {
  return SetSquareInfo(1030, kKindName, "tool_setsqu2.jpg");
}

TObjParam TkTriangle2R::DefaultParam() {
  return SetSquareParam(QString::fromUtf16(kKindName));
}

TkTriangle2R::TkTriangle2R(const TObjParam &pParam) : TTriangle(pParam) {
  Param.ObjName = QString::fromUtf16(kKindName);
  // Hypotenuse 0-1 of 176 pixels, legs of 124.45.
  const TRealPoint v1{93, 62};
  const TRealPoint v0 = CirclePointDeg(v1, 176, 135);
  SetVertices(v0, v1, {v0.rx, v1.ry});
}

void TkTriangle2R::HoleOf(std::span<const TRealPoint> P, TRealPoint &aCentre, double &aRadius) {
  // The nested middles give 0.5, 0.25 and then 0.625 of the way from the right angle to the
  // hypotenuse's middle. For a new set square that distance is 88, so the centre is 55 pixels
  // along and the radius about 12.3.
  aCentre = MidRealPoint(MidRealPoint(MidRealPoint(P[2], P[4]), P[2]), P[4]);
  aRadius = 0.14 * RealDistance(P[2], P[4]);
}

void TkTriangle2R::DrawScales(TCanvas &aCanvas, std::span<const TRealPoint> P, double z) {
  if (P.size() < 6) return;
  DrawBody(aCanvas, P, [&] {
    TRuler ruler(aCanvas, RealLine(P[2], P[1]), *this, z);
    // The signs are the reverse of the other kind's because the vertices are numbered the other
    // way round the right angle.
    ruler.Draw(RealLine(P[2], P[1]), 0.9, -1);
    ruler.Draw(RealLine(P[2], P[0]), 0.9, 1);
  });
}

int TkTriangle2R::OppositeGrab(int pGrab) {
  // The same pairing as in TkTriangle1, with the right angle at 2 and the hypotenuse's middle at
  // 4.
  static constexpr int kPivot[6] = {1, 0, 4, 2, 2, 2};
  return pGrab >= 0 && pGrab < 6 ? kPivot[pGrab] : -1;
}

int TkTriangle2R::AnchorGrab(int pGrab) {
  static constexpr int kAnchor[6] = {2, 2, 1, 5, 2, 3};
  return pGrab >= 0 && pGrab < 6 ? kAnchor[pGrab] : -1;
}

void TkTriangle2R::DragVertex(int aNo, TRealPoint N, TGrabRect &r) {
  switch (aNo) {
  case 0:
    SlideAcute(r, 0, 1, 2, N);
    break;
  case 1:
    SlideAcute(r, 1, 0, 2, N);
    break;
  default:
    SlideRight(r, 2, Line(r, 0, 2), Line(r, 2, 1), 0, 1, Line(r, 1, 0), N);
    break;
  }
}

// ---- TTrianglScaleMake ----

void TTrianglScaleMake::SetCenter() {
  // The bounds come first; an object that is not a set square, or has fewer than three points,
  // gets nothing beyond them.
  SetBounds();
  auto *square = dynamic_cast<TTriangle *>(FSelf);
  if (!square || square->Polygon().size() < 3) return;
  const TRealPoint centre =
      TriangleCentroid(std::span<const TRealPoint>(square->Polygon().data(), 3));
  square->SetBCenter(centre);
  square->SetRCenter(centre);
}

void RegisterSetSquares(TObjClassList &aList) {
  aList.Add<TkTriangle1>();
  aList.Add<TkTriangle2R>();
}

} // namespace lumora
