#pragma once
// The base of every figure drawn as an ellipse from the end points of its
// two axes: the ellipse and the true circle of the "図形" section, and the
// pie chart, the elliptic arc and the dimension line built on it.
//
// Polygon and grabs: four points. 0 and 2 are the ends of one axis, 1 and 3
// the ends of the other (in a new ellipse 0 is the top, 1 the right, 2 the
// bottom and 3 the left end). The centre is where line(0, 2) crosses
// line(1, 3); the semi-axes are A = |P2 - P0| / 2 and B = |P1 - P3| / 2; the
// ellipse is turned by the bearing of P1 seen from P3.
//
// The outline is four cubic Bezier quarters sampled into whole pixels
// (CircleData), made again from the axis points before every drawing, rubber
// band and area; it is never stored. The record holds only the polygon and
// the drawable options.
//
// What TCustomCircle gives: the outline, drawing (DrawObj: a fill of the
// outline and the outline in the line colour), the rubber band, the bounds and
// centres (TCircleMake), the hit test, the grab tables (0-2, 1-3 opposite and
// anchored) and the circle-keeping drag (FormatGrab: dragging an axis end
// gives the circle whose diameter runs from the fixed end to the foot of the
// dragged point on its axis).
//
// What a subclass supplies: GetObjInfo; its constructors, which set the kind
// name and the polygon (the base sets none); CheckForm (abstract here; the
// drag checks AxisDragFits offer the ellipse's and the circle's rule);
// MinGrabs and CreateAnchorGrab when it has other than the drawable's 8 and
// 2; and, when it differs from the base, DrawObj, FormatGrab (AxisDrag with
// aKeepOther keeps the other axis) and "固有値" (TrueAreaData and
// TrueAreaValue answer it from an area the subclass computes).
#include <span>
#include <vector>

#include "core/drawable/DrawObj.h"
#include "core/drawable/MakeObj.h"

namespace lumora {

// The axes of an ellipse given by its four axis end points.
struct TEllipseAxes {
  TRealPoint Centre;
  double A = 0;     // half of axis 0-2
  double B = 0;     // half of axis 1-3
  double Angle = 0; // bearing of P1 seen from P3 (radians)
};

class TCustomCircle : public TDrawObj {
  LUMORA_ABSTRACT_OBJECT(TCustomCircle, TDrawObj)
public:
  // At most this many outline steps per quarter: an axis read from a book
  // may be as long as the page coordinates allow, and one step per pixel
  // beyond this length draws no better.
  static constexpr int kMaxSteps = 8192;
  // Outline steps per quarter of the rubber band.
  static constexpr int kDragImageSteps = 3;
  // A dragged axis (and the other one) may not become shorter than this.
  static constexpr double kMinAxis = 5;

  // The axes of the four points aAxes (the first four are used; fewer give
  // no axes). Where the two axis lines do not cross (an axis of no length,
  // or both on one line: a figure damaged in its book) the centre is the
  // middle of the two axes' middles.
  static TEllipseAxes Axes(std::span<const TRealPoint> aAxes);
  // The bounding rectangle of the ellipse of aAxes, from its Bezier quarters
  // sampled 5 to 14 times each (more for a longer axis 1-3), rounded.
  static TRect OutlineBounds(std::span<const TRealPoint> aAxes);

  // Rebuilds CircleData from the four points aAxes: Round(1.2 x A) steps per
  // quarter (kDragImageSteps for the rubber band, aDragImage), at most
  // kMaxSteps; each sample at least 1 pixel from the previous one is kept,
  // rounded. Answers the steps per quarter; 0 or less leaves the outline
  // empty (no axes, or axis 0-2 shorter than about 0.84 pixel).
  int MakeCircleData(std::span<const TRealPoint> aAxes, bool aDragImage);
  // The outline as last built.
  const std::vector<TPoint> &CircleData() const { return FCircleData; }

  // ---- Overrides, in the order of their slots ----

  // The maker TCircleMake; in smExec also the executor TDrawExe.
  void CreateMode(TSysMode aMode) override;
  // The rubber band: the coarse outline of the grab points as a polyline in
  // the caller's pen.
  void DrawDragImage(TCanvas &pCanvas, const TGrabRect &pRect) override;
  // The last rubber band drawn again (the caller's not-xor pen erases it).
  void HideDragImage(TCanvas &pCanvas, const TGrabRect &pSave) override;
  using TDrawObj::DrawObj;
  // The outline of aPolygon filled in the face colour when coated, its edge
  // drawn as a solid line of Param.Width in the line colour; without a line
  // colour (clNone) the fill's edge is 1 pixel in the face colour.
  void DrawObj(TCanvas &pCanvas, std::span<const TRealPoint> pPolygon) override;
  // The maker's Update, only once the object has its polygon.
  void ReMake() override;
  // 0<->2, 1<->3; -1 for any other grab. Also the anchor grab.
  int OppositeGrab(int pGrab) override;
  int AnchorGrab(int pGrab) override;
  // The outline of the polygon, thinned to about 23 points. When aPoints is
  // shorter than the whole outline nothing is copied and the outline's
  // length is answered (the area asks again with room for it).
  int OutlinePoints(std::span<TRealPoint> aPoints) override;
  // Within the polygon's bounds grown by 5 and within the rectangle of the
  // four tangents; then, coated, inside the outline (fans from the centre),
  // else within 9 (x plus y) of a sample of the outline.
  bool PtInObj(TPoint pPoint) override;
  // Abstract: each figure keeps its own shape (AxisDragFits).
  bool CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) override = 0;
  // The circle rule: AxisDrag keeping no other axis.
  TGrabRect FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int pWidth) override;

protected:
  TCustomCircle() : TCustomCircle(TObjParam{}) {}
  // The drawable object's construction, shown; no polygon is set here.
  explicit TCustomCircle(const TObjParam &pParam);

  // The grab points after axis end pNo (0..3) is dragged by pOffset from
  // the points P. M := P[pNo] + pOffset; F := the foot of M on the dragged
  // axis, whose other end stays. The result is bounded by four tangents: two
  // parallel to the other axis through the fixed end and through F, two
  // parallel to the dragged axis at half the other axis's length
  // (aKeepOther: the ellipse) or at half |F - fixed end| (the circle); the
  // new axis ends are the middles of its sides. The figure keeps its turn
  // (dragging F past the fixed end turns it half round). P unchanged for
  // another grab or fewer than four points.
  static TGrabRect AxisDrag(int pNo, TPoint pOffset, std::span<const TRealPoint> P,
                            bool aKeepOther);
  // Whether that drag leaves both axes at least kMinAxis long with a product
  // above kMinAxis squared (aKeepOther: the other axis as it is; else the
  // dragged axis twice, as a circle), and a result on the page (axes that
  // cross, points within the page coordinates).
  static bool AxisDragFits(int pNo, TPoint pOffset, std::span<const TRealPoint> P, bool aKeepOther);

  // "固有値" for a figure whose true area is aArea square pixels: Round of
  // its square millimetres / 100 (square centimetres with two decimals), or
  // Origin64 for no area; True.
  bool TrueAreaValue(QVariantList &aArg, double aArea);
  // "固有値" set: a value in aArg[1] that converts to an integer below 1, or
  // a figure of no area (or one whose scaled points would leave the page
  // coordinates), is refused (False, nothing changes); otherwise the figure
  // is scaled about BCenter to that many square centimetres and the maker
  // refreshed (True).
  bool TrueAreaData(const QVariantList &aArg, double aArea);

  std::vector<TPoint> FCircleData;
};

// The maker of TCustomCircle: the picture as any drawable's, the bounds and
// centres from the axes.
class TCircleMake : public TDrawMake {
public:
  using TDrawMake::TDrawMake;

  // Bounds := OutlineBounds grown by Param.Width div 2 + 1, right and bottom
  // by one more; BCenter and RCenter := the centroid of the four axis
  // points. With fewer than four points, the drawable maker's.
  void SetCenter() override;
};

} // namespace lumora
