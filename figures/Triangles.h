#pragma once
// The triangles of the "図形" palette section, each keeping its own shape
// while a grab is dragged:
//   "三角形" (TkTriangl)            free triangle
//   "直角三角形" (TkTriangle3)      right angle at vertex 1
//   "直角2等辺3角形" (TkTriangle4)  right angle at vertex 2, legs equal
//   "二等辺三角形" (TIsoscelesTriangle) apex 0 over the base 1-2
//   "正三角形" (TkTriangles)        exactly equilateral
//   "等積三角形" in author mode (TkTriangle) a free triangle; in
//     presentation mode (TkTrianglep, "等積変形") a vertex slides parallel
//     to the opposite side, so the area stays, and edges do not move.
#include <vector>

#include "core/model/GrabInfo.h"
#include "figures/CustomTriangl.h"

namespace lumora {

class TObjClassList;

// The free triangle.
class TkTriangl : public TCustomTriangl {
  LUMORA_OBJECT(TkTriangl, TCustomTriangl)
public:
  static constexpr const char16_t *kKindName = u"三角形";
  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();

protected:
  TkTriangl() : TkTriangl(DefaultParam()) {}
  explicit TkTriangl(const TObjParam &aParam);
};

// The right triangle: the legs 1-0 and 1-2 stay perpendicular.
class TkTriangle3 : public TCustomTriangl {
  LUMORA_OBJECT(TkTriangle3, TCustomTriangl)
public:
  static constexpr const char16_t *kKindName = u"直角三角形";
  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();

  // 0, 2 -> 1; 1, 4 -> 3; 3 -> 5; 5 -> 4; -1 otherwise (both tables).
  int OppositeGrab(int pGrab) override;
  int AnchorGrab(int pGrab) override;
  // A vertex 0 or 2 slides along its leg; vertex 1 moves both legs in
  // parallel against the fixed hypotenuse line; an edge as the free
  // triangle's.
  TGrabRect FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int pWidth) override;

protected:
  TkTriangle3() : TkTriangle3(DefaultParam()) {}
  explicit TkTriangle3(const TObjParam &aParam);
};

// The right isosceles triangle: right angle at vertex 2, hypotenuse 1-0.
class TkTriangle4 : public TCustomTriangl {
  LUMORA_OBJECT(TkTriangle4, TCustomTriangl)
public:
  static constexpr const char16_t *kKindName = u"直角2等辺3角形";
  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();

  // 0, 1 -> 2; 2, 5 -> 4; 3 -> 5; 4 -> 3; -1 otherwise (both tables).
  int OppositeGrab(int pGrab) override;
  int AnchorGrab(int pGrab) override;
  // A vertex 0 or 1 slides along its leg and the hypotenuse follows in
  // parallel; vertex 2 moves both legs against the fixed hypotenuse line;
  // an edge as the free triangle's.
  TGrabRect FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int pWidth) override;

protected:
  TkTriangle4() : TkTriangle4(DefaultParam()) {}
  explicit TkTriangle4(const TObjParam &aParam);
};

// The grab record of an isosceles triangle stored before version 2.12,
// whose apex was vertex 1: a copy of the object's own record, from which
// Exchange212 renumbers the vertices.
class TGrabInfo212 : public TGrabInfo_ {
public:
  TGrabInfo212(TCommonObj *aObj, TGrabInfo &aInfo);
  // The new vertices 0, 1, 2 := the old 1, 2, 0 (polygon points and the
  // grabs' forms, modes and cursors); grabs 3-5 lose gmAdsorb.
  void Exchange212(std::vector<TRealPoint> &aPolygon);

private:
  TGrabInfo &FSource;
};

// The isosceles triangle, apex at vertex 0, base 1-2.
class TIsoscelesTriangle : public TCustomTriangl {
  LUMORA_OBJECT(TIsoscelesTriangle, TCustomTriangl)
public:
  static constexpr const char16_t *kKindName = u"二等辺三角形";
  // The first version with the apex at vertex 0.
  static constexpr float kApexFirstVersion = 2.12f;
  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();

  // The six default points.
  const std::vector<TRealPoint> Defarect;

  // The drawable options; a record older than 2.12 is renumbered.
  void LoadOption(TMetaStream &aStream) override;
  // The apex keeps to the axis, a base vertex takes the other along
  // mirrored, the base and the legs move in parallel.
  TGrabRect FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int pWidth) override;
  // The larger of the inherited and the loaded version, at least 2.12.
  float GetVersion() const override;

protected:
  TIsoscelesTriangle() : TIsoscelesTriangle(DefaultParam()) {}
  explicit TIsoscelesTriangle(const TObjParam &aParam);
};

// The equilateral triangle.
class TkTriangles : public TCustomTriangl {
  LUMORA_OBJECT(TkTriangles, TCustomTriangl)
public:
  static constexpr const char16_t *kKindName = u"正三角形";
  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();

  // A vertex follows its median: the offset is rewritten to the point on
  // the median, and the move is allowed while the triangle stays more
  // than 10 high. An edge is allowed while it stays more than 10 from the
  // opposite vertex.
  bool CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) override;
  // The checked move, then vertices 1 and 2 made from vertex 0 by turns of
  // a third about the new centroid: exactly equilateral.
  TGrabRect FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int pWidth) override;

protected:
  TkTriangles() : TkTriangles(DefaultParam()) {}
  explicit TkTriangles(const TObjParam &aParam);
};

// "等積三角形" in author mode: edited as a free triangle.
class TkTriangle : public TCustomTriangl {
  LUMORA_OBJECT(TkTriangle, TCustomTriangl)
public:
  static constexpr const char16_t *kKindName = u"等積三角形";
  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();

protected:
  TkTriangle() : TkTriangle(DefaultParam()) {}
  explicit TkTriangle(const TObjParam &aParam);
  void AfterConstruction() override;
};

// "等積三角形" in presentation mode: a vertex slides parallel to the
// opposite side; the edge grabs cannot be dragged.
class TkTrianglep : public TCustomTriangl {
  LUMORA_OBJECT(TkTrianglep, TCustomTriangl)
public:
  static constexpr const char16_t *kKindName = u"等積三角形";
  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();

  // The triangle test for a vertex; an edge grab is refused.
  bool CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) override;
  // Vertex n goes to the foot of the mouse on the line through it parallel
  // to the opposite side; an edge grab gives the grabs back unchanged.
  TGrabRect FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int pWidth) override;

protected:
  TkTrianglep() : TkTrianglep(DefaultParam()) {}
  explicit TkTrianglep(const TObjParam &aParam);
  // The grab record made anew: its edge grabs stay snap targets.
  void AfterConstruction() override;
};

void RegisterTriangleFamily(TObjClassList &aList);

} // namespace lumora
