#pragma once
// The base of the four-cornered figures (rectangle, square, free
// quadrilateral, parallelogram, trapezoid, rhombus) and of the page objects
// that are drawn as one: a drawable object whose polygon holds the corners
// 0 to 3 in drawing order (unrotated: top left, top right, bottom right,
// bottom left) and, with eight grabs, the middles of the edges:
// 4 = mid(3, 0) (left), 5 = mid(1, 2) (right), 6 = mid(0, 1) (top),
// 7 = mid(2, 3) (bottom).
//
// Each concrete class keeps its own shape while one grab is dragged: its
// CheckForm answers whether the figure may take the whole offset from the
// grabs at the start of the drag, its FormatGrab where every grab then goes.
// The area (its "固有値") is that of the four corners.
#include <span>

#include "core/drawable/DrawObj.h"
#include "core/drawable/MakeObj.h"

namespace lumora {

class TCustomRect : public TDrawObj {
  LUMORA_ABSTRACT_OBJECT(TCustomRect, TDrawObj)
public:
  // The maker TDrawRectMake; in smExec also the executor TDrawExe.
  void CreateMode(TSysMode aMode) override;
  // A closed polyline through grab points 0, 1, 2, 3 with the caller's pen.
  void DrawDragImage(TCanvas &aCanvas, const TGrabRect &aRect) override;
  using TDrawObj::DrawObj;
  // The four rounded corners: filled when coated, outlined unless the line
  // colour is clNone.
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  // Itself when PtinSelf holds and the rounded point lies in the corners'
  // bounds grown by the line width, then inside the corners (coated) or
  // within 5 pixels of their closed outline (not coated).
  TCommonObj *Search(TRealPoint aPos, TSearch aKind) override;
  // 0 <-> 2, 1 <-> 3, 4 <-> 5, 6 <-> 7; -1 for other numbers.
  int OppositeGrab(int pGrab) override;
  // The four corners (fewer when the polygon is shorter).
  int OutlinePoints(std::span<TRealPoint> aPoints) override;
  // 7: the bottom edge follows the mouse while the figure is drawn out; 3
  // (the bottom left corner) for a figure of four grabs, which has no edge
  // grabs.
  int CreateAnchorGrab() override;
  // The polygon becomes exactly the points given.
  void SetPolygon(std::span<const TRealPoint> aObjRect) override;
  // The leaf's test (bounds grown by 5), the corners' bounds, then the
  // coated / uncoated test of Search.
  bool PtInObj(TPoint pPoint) override;
  // The polygon, then grabs 6, 5, 7, 4 := the middles of corners 0-1, 1-2,
  // 2-3 and 3-0.
  void PolygonToGrab(std::span<TRealPoint> aGrab) override;
  // 0 -> 3, 1 -> 0, 2 -> 1, 3 -> 2, 4 <-> 5, 6 <-> 7; -1 for other numbers.
  int AnchorGrab(int pGrab) override;
  // Param.Grabs.
  int MinGrabs() override;

  // The rectangle figure's shape rule, for the classes that keep it (the
  // right angles stay, a corner keeps the proportions): whether grab pNo
  // of pRect may move by pOffset (LimitGrabMoveInt, nothing written back),
  // and the grabs after that move (ProportionalGrabDrag). A frame of four
  // corners is measured with its edge grabs added and keeps four grabs.
  static bool RectangleCheck(int pNo, std::span<const TRealPoint> pRect, TPoint pOffset);
  static TGrabRect RectangleFormat(int pNo, TPoint pOffset, const TGrabRect &pDragRect);

protected:
  TCustomRect() = default;
  explicit TCustomRect(const TObjParam &aParam) : TDrawObj(aParam) {}

  // Whether the rounded point p lies inside the rounded corners (coated)
  // or within 5 pixels of their closed outline.
  bool OnFigure(std::span<const TPoint> aClosed, TPoint p) const;
  // The first four polygon points rounded and closed with the first; empty
  // for a polygon of fewer than four points.
  std::vector<TPoint> ClosedCorners() const;
};

// The maker of the four-cornered figures: the bounds as any drawable's; the
// centre and the turning centre at the centroid of the four corners.
class TDrawRectMake : public TDrawMake {
public:
  using TDrawMake::TDrawMake;
  void SetCenter() override;
};

// Whether every point of aGrabs is a number within the page range: a
// crossing of parallel lines (kParallelSentinel) or a point thrown far out
// by a nearly degenerate figure is not.
bool GrabsOnPage(std::span<const TRealPoint> aGrabs);

} // namespace lumora
