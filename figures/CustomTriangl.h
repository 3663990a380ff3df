#pragma once
// The base of the triangles of the "図形" section: three vertices and three
// edge-midpoint grabs, drawn as a filled and outlined triangle, measured by
// "固有値" as the triangle's area in square centimetres.
//
// Grabs: 0, 1, 2 the vertices; 3 the middle of vertices 0 and 2, 4 of 0 and
// 1, 5 of 1 and 2. The polygon holds six points, the vertices first; the
// grabs 3-5 are always computed from the vertices.
//
// Shape rules shared by the family (P the grab points at the start of a
// drag, M the dragged grab's new position): the triangle test of CheckForm
// keeps every side longer than 10 and the triangle from going flat; the
// free-triangle FormatGrab moves a vertex alone, or an edge in parallel
// with its ends sliding along the other two edges.
#include <array>
#include <span>

#include "core/drawable/DrawObj.h"
#include "core/drawable/MakeObj.h"
#include "core/geometry/Geometry.h"

namespace lumora {

// The infinite line through grab points a and b of aP, directed from a to b.
TRealLine TriangleSide(std::span<const TRealPoint> aP, int a, int b);
// aLine moved in parallel through aM.
TRealLine ShiftedThrough(const TRealLine &aLine, TRealPoint aM);

class TCustomTriangl : public TDrawObj {
  LUMORA_ABSTRACT_OBJECT(TCustomTriangl, TDrawObj)
public:
  // The number of grabs and of polygon points of every triangle.
  static constexpr int kGrabCount = 6;
  // Sides and edge distances must stay above this many pixels.
  static constexpr double kMinSide = 10;

  // ---- Overrides, in the order of their slots ----

  // The maker TTrianglMake; in smExec also the executor TDrawExe.
  void CreateMode(TSysMode aMode) override;
  // The closed outline through grabs 0, 1 and 2, rounded to pixels.
  void DrawDragImage(TCanvas &aCanvas, const TGrabRect &aRect) override;
  using TDrawObj::DrawObj;
  // The three vertices rounded and closed: filled when coated, outlined
  // unless the line colour is clNone.
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  // The polygon, clamped to the six points of a triangle: a record of
  // fewer than three points is no triangle (EReadError, so the page keeps
  // its bytes in a placeholder); missing midpoints are computed, points
  // beyond the sixth dropped; the grab record and Param.Grabs become six.
  void ReadPayload(TMetaStream &aStream) override;
  // 0->5, 1->2, 2->1, 3->4, 4->3, 5->0; -1 otherwise.
  int OppositeGrab(int pGrab) override;
  // The three vertices: "固有値" is the triangle's area.
  int OutlinePoints(std::span<TRealPoint> aPoints) override;
  // 5.
  int CreateAnchorGrab() override;
  // Inside the bounds grown by 5, inside the vertices' bounds grown by the
  // line width, then inside the triangle when coated, else within 5 pixels
  // of its outline.
  bool PtInObj(TPoint pPoint) override;
  // The triangle test.
  bool CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) override;
  // The free triangle's move.
  TGrabRect FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int pWidth) override;
  // The polygon copied (as far as both hold), then grabs 3-5 from the
  // vertices.
  void PolygonToGrab(std::span<TRealPoint> aGrab) override;
  // 0->2, 1->0, 2->1, 3->5, 4->3, 5->4; -1 otherwise.
  int AnchorGrab(int pGrab) override;
  // The grab following the mouse at creation step n: 0->5, 1->3, 2->4,
  // 3->1, 4->2, 5->0; -1 otherwise.
  int ActiveGrab(int pSequence) override;
  // Param.Grabs := 6; 6.
  int MinGrabs() override;

  // ---- Helpers shared by the family ----

  // Grabs 3, 4 and 5 := the middles of vertices 0-2, 0-1 and 1-2.
  static void SetEdgeGrabs(std::span<TRealPoint> aGrab);
  // The triangle test of a move of grab aNo to aM over the points aP.
  static bool TriangleTest(int aNo, std::span<const TRealPoint> aP, TRealPoint aM);
  // Whether every point of aGrab is a usable page point: a number, not the
  // crossing of parallel lines, within the page coordinate range.
  static bool UsableGrabs(const TGrabRect &aGrab);

protected:
  TCustomTriangl() = default;
  explicit TCustomTriangl(const TObjParam &aParam);
  // The drawable set-up; the edge midpoints are no snap targets.
  void AfterConstruction() override;
  // The free triangle's move of grab aNo to aM (no checks).
  static TGrabRect FreeTriangleMove(int aNo, const TGrabRect &aP, TRealPoint aM);
};

// The maker of the triangles: bounds from the polygon, the link and the
// rotation centre on the centroid of the three vertices.
class TTrianglMake : public TDrawMake {
public:
  using TDrawMake::TDrawMake;
  void SetCenter() override;
};

} // namespace lumora
