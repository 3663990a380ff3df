/*
 * Gives four-cornered figures their painting, hit testing, grab numbering and centring, working
 * from the corners in drawing order. Search and PtInObj both round the stored polygon through
 * ClosedCorners, reject by bounds and leave the last decision to OnFigure. While a grab is
 * dragged, RectangleCheck judges an offset and RectangleFormat applies it, each on a copy of the
 * frame, so neither touches the figure itself. The maker derives bounds and centres from the
 * stored polygon.
 */
#include "figures/CustomRect.h"

#include <algorithm>

#include "core/drawable/DrawExe.h"
#include "platform/graphics/Canvas.h"

namespace lumora {

// A coordinate that is NaN fails its comparison and so counts as off the page; an empty span
// passes.
bool GrabsOnPage(std::span<const TRealPoint> aGrabs) {
  return std::all_of(aGrabs.begin(), aGrabs.end(), [](const TRealPoint &p) {
    return std::abs(p.rx) <= kMaxCoordinate && std::abs(p.ry) <= kMaxCoordinate;
  });
}

void TCustomRect::CreateMode(TSysMode aMode) {
  FMaker = std::make_unique<TDrawRectMake>(this);
  if (aMode == smExec) FEx = std::make_unique<TDrawExe>(this);
}

void TCustomRect::DrawDragImage(TCanvas &aCanvas, const TGrabRect &aRect) {
  if (aRect.size() < 4) return;
  // The first corner is repeated because Polyline does not join the last point to the first.
  const std::array<TPoint, 5> outline{RealPointToPoint(aRect[0]), RealPointToPoint(aRect[1]),
                                      RealPointToPoint(aRect[2]), RealPointToPoint(aRect[3]),
                                      RealPointToPoint(aRect[0])};
  aCanvas.Polyline(outline);
}

void TCustomRect::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) {
  // A polygon read short from a damaged record draws nothing.
  if (aPolygon.size() < 4) return;
  const std::array<TPoint, 5> closed{RealPointToPoint(aPolygon[0]), RealPointToPoint(aPolygon[1]),
                                     RealPointToPoint(aPolygon[2]), RealPointToPoint(aPolygon[3]),
                                     RealPointToPoint(aPolygon[0])};
  PrepareCanvas(aCanvas);
  // The fill takes four points, as Polygon closes itself, and goes first so that the outline stays
  // on top.
  if (Param.Coating) aCanvas.Polygon(std::span(closed).first(4));
  if (Param.LineColor != clNone) aCanvas.Polyline(closed);
}

std::vector<TPoint> TCustomRect::ClosedCorners() const {
  if (FPolygon.size() < 4) return {};
  return {RealPointToPoint(FPolygon[0]), RealPointToPoint(FPolygon[1]),
          RealPointToPoint(FPolygon[2]), RealPointToPoint(FPolygon[3]),
          RealPointToPoint(FPolygon[0])};
}

// aClosed must hold at least four points, as first(4) on a shorter span is undefined. Both callers
// turn away the empty result of ClosedCorners beforehand.
bool TCustomRect::OnFigure(std::span<const TPoint> aClosed, TPoint p) const {
  if (Param.Coating) return PtInPolygon(aClosed.first(4), p);
  return PtNearPolyline(aClosed, p);
}

TCommonObj *TCustomRect::Search(TRealPoint aPos, TSearch aKind) {
  if (!PtinSelf(aPos, aKind)) return nullptr;
  const std::vector<TPoint> closed = ClosedCorners();
  if (closed.empty()) return nullptr;
  const TPoint p = RealPointToPoint(aPos);
  TRect bounds = PointsBounds(closed);
  // On the outer side of an upright frame the outline answers no farther than the line width, even
  // where OnFigure would accept 5 pixels.
  bounds = {bounds.Left - Param.Width, bounds.Top - Param.Width, bounds.Right + Param.Width,
            bounds.Bottom + Param.Width};
  if (!bounds.Contains(p)) return nullptr;
  return OnFigure(closed, p) ? this : nullptr;
}

bool TCustomRect::PtInObj(TPoint pPoint) {
  if (!TRepreLeaf::PtInObj(pPoint)) return false;
  const std::vector<TPoint> closed = ClosedCorners();
  if (closed.empty() || !PointsBounds(closed).Contains(pPoint)) return false;
  return OnFigure(closed, pPoint);
}

int TCustomRect::OppositeGrab(int pGrab) {
  static constexpr int kOpposite[8] = {2, 3, 0, 1, 5, 4, 7, 6};
  return pGrab >= 0 && pGrab < 8 ? kOpposite[pGrab] : -1;
}

int TCustomRect::AnchorGrab(int pGrab) {
  static constexpr int kAnchor[8] = {3, 0, 1, 2, 5, 4, 7, 6};
  return pGrab >= 0 && pGrab < 8 ? kAnchor[pGrab] : -1;
}

int TCustomRect::OutlinePoints(std::span<TRealPoint> aPoints) {
  // The least of the three sizes keeps the copy inside both buffers.
  const size_t n = std::min({size_t(4), aPoints.size(), FPolygon.size()});
  std::copy_n(FPolygon.begin(), n, aPoints.begin());
  return int(n);
}

int TCustomRect::CreateAnchorGrab() {
  return Param.Grabs == 4 ? 3 : 7;
}

namespace {

// The grabs of a frame with its edge grabs: those of a frame of four
// corners are added.
TGrabRect WithEdgeGrabs(std::span<const TRealPoint> aRect) {
  TGrabRect grabs(aRect.begin(), aRect.end());
  if (grabs.size() == 4) {
    // Grown first so that slots 4 to 7 exist when the middles are written.
    grabs.resize(8);
    SetSideMiddleGrabs(grabs, aRect);
  }
  return grabs;
}

} // namespace

bool TCustomRect::RectangleCheck(int pNo, std::span<const TRealPoint> pRect, TPoint pOffset) {
  // The number is tested against the frame as given, so edge grab 5 of a four-corner frame is
  // refused although the enlarged copy would hold it.
  if (pNo < 0 || pNo > 7 || size_t(pNo) >= pRect.size()) return false;
  const TGrabRect grabs = WithEdgeGrabs(pRect);
  if (grabs.size() < 8) return false;
  return LimitGrabMoveInt(pNo, grabs, pOffset, false);
}

TGrabRect TCustomRect::RectangleFormat(int pNo, TPoint pOffset, const TGrabRect &pDragRect) {
  if (pDragRect.size() != 4) return ProportionalGrabDrag(pNo, pDragRect, pOffset);
  TGrabRect grabs = ProportionalGrabDrag(pNo, WithEdgeGrabs(pDragRect), pOffset);
  grabs.resize(4);
  return grabs;
}

void TCustomRect::SetPolygon(std::span<const TRealPoint> aObjRect) {
  FPolygon.assign(aObjRect.begin(), aObjRect.end());
}

void TCustomRect::PolygonToGrab(std::span<TRealPoint> aGrab) {
  TDrawObj::PolygonToGrab(aGrab);
  if (FPolygon.size() < 4 || aGrab.size() < 8) return;
  const std::vector<TRealPoint> &p = FPolygon;
  // Corners (0,0), (10,0), (10,6), (0,6) give grab 6 = (5,0), 5 = (10,3), 7 = (5,6) and 4 = (0,3).
  aGrab[6] = MidRealPoint(p[0], p[1]);
  aGrab[5] = MidRealPoint(p[1], p[2]);
  aGrab[7] = MidRealPoint(p[2], p[3]);
  aGrab[4] = MidRealPoint(p[3], p[0]);
}

int TCustomRect::MinGrabs() {
  return Param.Grabs;
}

// ---- TDrawRectMake ----

void TDrawRectMake::SetCenter() {
  SetBounds();
  auto *figure = dynamic_cast<TDrawObj *>(FSelf);
  if (!figure) return;
  const std::vector<TRealPoint> &polygon = figure->Polygon();
  // At most four points go in, so stored edge middles do not weigh on the centroid; a shorter
  // polygon is passed as it is.
  const TRealPoint centre =
      QuadCentroid(std::span(polygon).first(std::min<size_t>(polygon.size(), 4)));
  figure->SetBCenter(centre);
  figure->SetRCenter(centre);
}

} // namespace lumora
