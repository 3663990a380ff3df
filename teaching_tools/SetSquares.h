#pragma once
// The set squares "三角定規60" (30-60-90) and "三角定規45" (right
// isosceles): translucent right triangles at real size with a round hole
// and a millimetre scale along both legs, counted from the right-angle
// vertex at the screen's true millimetre (pixels per inch / 25.4, times the
// zoom). Every grab drag keeps the angles, so a set square only changes its
// size, position and turn. One class per kind serves both modes.
//
// Polygon and grabs: six points. 0, 1, 2 are the vertices; 3 the middle of
// 0 and 2, 4 of 0 and 1, 5 of 1 and 2. Grabs 0-2 drag a vertex, 3-5 move a
// side in parallel. Nothing is written after the drawable options; the
// quantity ("固有値") is the drawable object's area.
#include <span>

#include "core/drawable/DrawObj.h"
#include "core/drawable/MakeObj.h"
#include "core/model/Interfaces.h"

namespace lumora {

class TObjClassList;

class TTriangle : public TDrawObj, public IQvScale {
  LUMORA_ABSTRACT_OBJECT(TTriangle, TDrawObj)
public:
  // The face colour of a new set square.
  static constexpr TColor kFaceColor = 0xFFFF00;

  // Draws one leg's millimetre scale: ticks every millimetre from the
  // reference point, longer every 5 mm and every centimetre. Made for one
  // drawing.
  class TRuler {
  public:
    // The tick lengths grow with the reference leg's length in millimetres
    // and are negated for a set square mirrored once.
    TRuler(TCanvas &aCanvas, const TRealLine &aReferLine, TDrawObj &aSelf, double aZoom);
    // Ticks along aLine over aEffective of its length, up to the last whole
    // 5 mm; aWay (+1 or -1) turns them into the triangle.
    void Draw(const TRealLine &aLine, double aEffective, double aWay);

    double mmpics = 0;
    int R5mmHeight = 0;
    int RcmHeight = 0;
    int RHmmHeight = 0;

  private:
    TCanvas &FCanvas;
    TRealPoint FReferPoint;
    double FAngle = 0;
    TDrawObj &FSelf;
  };

  // Drags grab aNo by aOffset as the grips do: nothing (False) when the
  // shape check refuses; otherwise the reshaped set square is re-made.
  bool DragGrab(int aNo, TPoint aOffset);
  // The hole's centre and radius for the points P.
  virtual void HoleOf(std::span<const TRealPoint> P, TRealPoint &aCentre, double &aRadius) = 0;
  // Draws the set square of the points P at zoom z: body, hole and scales.
  // The hole is cut out of the canvas's clip only while it draws.
  virtual void DrawScales(TCanvas &aCanvas, std::span<const TRealPoint> P, double z) = 0;

  // ---- Overrides, in the order of their slots ----

  // The maker TTrianglScaleMake; in smExec also the executor TDrawExe.
  void CreateMode(TSysMode aMode) override;
  // The closed outline of the three rounded vertices.
  void DrawDragImage(TCanvas &pCanvas, const TGrabRect &pRect) override;
  using TDrawObj::DrawObj;
  // DrawScales at the system zoom.
  void DrawObj(TCanvas &pCanvas, std::span<const TRealPoint> pPolygon) override;
  // The drawable object's old option reader; then tfLineSym when vertex 2
  // lies to the left of the line from vertex 0 to vertex 1.
  void LoadOption_Old(TMetaStream &aStream) override;
  // The drawable object's printing (ZoomDraw, which draws through
  // ScaleDrawObj).
  void PrintObj(TCanvas &aCanvas, double aZoom, int ax, int ay) override;
  // 5.
  int CreateAnchorGrab() override;
  // The leaf's test rectangle and the vertices' bounds (right and bottom
  // excluded); then inside the triangle when coated, else within 5 pixels
  // of its closed outline.
  bool PtInObj(TPoint pPoint) override;
  // A vertex move must leave every side longer than 10 and the triangle
  // more than 1 pixel from flat; a side move must leave the opposite
  // vertex more than 10 pixels from the moved side, on either side.
  bool CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) override;
  // Sides (3 to 5) move in parallel between the other two side lines;
  // the vertices are the kinds' own. The middles are recomputed.
  TGrabRect FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int pWidth) override;
  // The polygon, then 3, 4, 5 := the middles of 0-2, 0-1 and 1-2.
  void PolygonToGrab(std::span<TRealPoint> aGrab) override;
  // Each vertex with the middle of the side opposite it: 0 -> 5, 1 -> 3,
  // 2 -> 4, 3 -> 1, 4 -> 2, 5 -> 0.
  int ActiveGrab(int pSequence) override;
  // Param.Grabs := 6.
  int MinGrabs() override;

  // ---- IQvScale ----

  // DrawScales at aZoom times the system zoom.
  void ScaleDrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon, double aZoom) override;

  // The record every set square starts from.
  static TObjParam SetSquareParam(const QString &aKind);

protected:
  TTriangle() = default;
  explicit TTriangle(const TObjParam &pParam) : TDrawObj(pParam) {}
  // The three vertices given, the middles from them, bounds, visible.
  void SetVertices(TRealPoint a0, TRealPoint a1, TRealPoint a2);
  // The vertex drag of the kind: grab aNo (0 to 2) to the point N.
  virtual void DragVertex(int aNo, TRealPoint N, TGrabRect &r) = 0;
  // Body and hole, the scales drawn by aScales between them.
  template <class F> void DrawBody(TCanvas &aCanvas, std::span<const TRealPoint> P, F &&aScales);
};

// "三角定規60": the right angle at vertex 1, 30 degrees at vertex 0 and 60
// at vertex 2.
class TkTriangle1 : public TTriangle {
  LUMORA_OBJECT(TkTriangle1, TTriangle)
public:
  static constexpr const char *kIconSvg = "setsquare60.svg";
  static constexpr const char16_t *kKindName = u"三角定規60";
  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();

  void HoleOf(std::span<const TRealPoint> P, TRealPoint &aCentre, double &aRadius) override;
  void DrawScales(TCanvas &aCanvas, std::span<const TRealPoint> P, double z) override;
  int OppositeGrab(int pGrab) override;
  int AnchorGrab(int pGrab) override;

protected:
  TkTriangle1() : TkTriangle1(DefaultParam()) {}
  explicit TkTriangle1(const TObjParam &pParam);
  void DragVertex(int aNo, TRealPoint N, TGrabRect &r) override;
};

// "三角定規45": the right angle at vertex 2, 45 degrees at vertices 0 and 1.
class TkTriangle2R : public TTriangle {
  LUMORA_OBJECT(TkTriangle2R, TTriangle)
public:
  static constexpr const char *kIconSvg = "setsquare45.svg";
  static constexpr const char16_t *kKindName = u"三角定規45";
  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();

  void HoleOf(std::span<const TRealPoint> P, TRealPoint &aCentre, double &aRadius) override;
  void DrawScales(TCanvas &aCanvas, std::span<const TRealPoint> P, double z) override;
  int OppositeGrab(int pGrab) override;
  int AnchorGrab(int pGrab) override;

protected:
  TkTriangle2R() : TkTriangle2R(DefaultParam()) {}
  explicit TkTriangle2R(const TObjParam &pParam);
  void DragVertex(int aNo, TRealPoint N, TGrabRect &r) override;
};

// The set squares' maker: bounds as any drawable's, both centres on the
// centroid of the three vertices.
class TTrianglScaleMake : public TDrawMake {
public:
  using TDrawMake::TDrawMake;
  void SetCenter() override;
};

void RegisterSetSquares(TObjClassList &aList);

} // namespace lumora
