#pragma once
// The polygons of the "図形" palette section:
//   "多角形" (TkOctagonf)     a free polygon, drawn vertex by vertex
//   "正五角形" (TkOctagons5)  a regular pentagon, scaled about the middle of
//                             the side opposite the dragged vertex
//   "正六角形" (TkOctagons6)  a regular hexagon, scaled about the vertex
//                             opposite the dragged one
//   "正多角形" (TkOctagonfs)  a regular n-gon (3 to 50 corners, chosen on
//                             its property page "正n角形"), scaled about its
//                             centre
// "固有値" is the area of the drawable object for all four.
#include <vector>

#include "core/drawable/DrawObj.h"
#include "core/drawable/MakeObj.h"

namespace lumora {

class TObjClassList;

// The regular polygon of aCount vertices about aCentre with circumradius
// aRadius, vertex 0 at aBearing degrees (clockwise from straight down),
// the others following clockwise on the screen.
std::vector<TRealPoint> RegularPolygon(TRealPoint aCentre, double aRadius, int aCount,
                                       double aBearing);
// The centre of a regular polygon of aCount vertices held in the first
// aCount points of aP: for an even count the middle of vertices 0 and n/2,
// for an odd one the crossing of two of its axes. (0, 0) when aP is short.
TRealPoint RegularCentre(std::span<const TRealPoint> aP, int aCount);

// The free polygon: any number of vertices from 3. While it is drawn, each
// left click adds a vertex and a right click ends it once it has three.
class TkOctagonf : public TPolyObj {
  LUMORA_OBJECT(TkOctagonf, TPolyObj)
public:
  static constexpr const char16_t *kKindName = u"多角形";
  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();

  // The vertex being placed while the polygon is drawn; -1 otherwise.
  int ActiveGrabNo = -1;

  void DrawDragImage(TCanvas &aCanvas, const TGrabRect &aRect) override;
  using TPolyObj::DrawObj;
  // Filled when coated, else the closed outline.
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  // A polygon of fewer than three points is no polygon (EReadError, so the
  // page keeps its bytes in a placeholder); the grab count follows the
  // polygon read.
  void ReadPayload(TMetaStream &aStream) override;
  // (g + n div 2) mod n.
  int OppositeGrab(int pGrab) override;
  // -1: the first vertex is where the mouse went down.
  int CreateAnchorGrab() override;
  // Coated: inside by the even-odd rule; else within 5 of the outline.
  bool PtInObj(TPoint pPoint) override;
  // While drawing, a vertex may not fall on vertex 0, and a third or later
  // vertex must keep 5 pixels from the line through vertices 0 and 1.
  bool CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) override;
  // g - 1, vertex 0 -> the last.
  int AnchorGrab(int pGrab) override;
  // step + 1, kept in ActiveGrabNo.
  int ActiveGrab(int pSequence) override;
  // Refused below four vertices; else the vertex is removed.
  bool DelPoint(int pNo) override;
  // Param.Grabs := step + 1; True on the right button with three vertices.
  bool IsCreateEnd(TMouseButton pButton, int pSequence, std::span<TRealPoint> pRect,
                   TPoint pNew) override;
  // Param.Grabs := 3; 3.
  int MinGrabs() override;

protected:
  TkOctagonf() : TkOctagonf(DefaultParam()) {}
  explicit TkOctagonf(const TObjParam &aParam);
};

// The base of the regular pentagon and hexagon: a fixed number of
// vertices, drawn filled and outlined, hit inside when coated.
class TFixedRegular : public TDrawObj {
  LUMORA_ABSTRACT_OBJECT(TFixedRegular, TDrawObj)
public:
  // Sides must stay at least this many pixels long.
  static constexpr double kMinSide = 10;

  void CreateMode(TSysMode aMode) override;
  void DrawDragImage(TCanvas &aCanvas, const TGrabRect &aRect) override;
  using TDrawObj::DrawObj;
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  // A record of fewer points than corners becomes a placeholder; extra
  // points are dropped.
  void ReadPayload(TMetaStream &aStream) override;
  bool PtInObj(TPoint pPoint) override;
  // The same construction as FormatGrab; refused when a side would be
  // shorter than 10 pixels.
  bool CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) override;
  TGrabRect FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int pWidth) override;
  int AnchorGrab(int pGrab) override { return OppositeGrab(pGrab); }
  int MinGrabs() override;

  // The corner count.
  virtual int Corners() const = 0;
  // The vertices after dragging vertex aNo to aM; empty when no polygon
  // can be built.
  virtual std::vector<TRealPoint> Reshaped(int aNo, std::span<const TRealPoint> aP,
                                           TRealPoint aM) const = 0;

protected:
  TFixedRegular() = default;
  explicit TFixedRegular(const TObjParam &aParam) : TDrawObj(aParam) {}
};

class TkOctagons5 : public TFixedRegular {
  LUMORA_OBJECT(TkOctagons5, TFixedRegular)
public:
  static constexpr const char16_t *kKindName = u"正五角形";
  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();

  // 0->2, 1->4, 2->0, 3->0, 4->1, else -1.
  int OppositeGrab(int pGrab) override;
  int CreateAnchorGrab() override { return 4; }
  int Corners() const override { return 5; }
  std::vector<TRealPoint> Reshaped(int aNo, std::span<const TRealPoint> aP,
                                   TRealPoint aM) const override;

protected:
  TkOctagons5() : TkOctagons5(DefaultParam()) {}
  explicit TkOctagons5(const TObjParam &aParam);
};

class TkOctagons6 : public TFixedRegular {
  LUMORA_OBJECT(TkOctagons6, TFixedRegular)
public:
  static constexpr const char16_t *kKindName = u"正六角形";
  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();

  // (g + 3) mod 6, else -1.
  int OppositeGrab(int pGrab) override;
  int CreateAnchorGrab() override { return 5; }
  int Corners() const override { return 6; }
  std::vector<TRealPoint> Reshaped(int aNo, std::span<const TRealPoint> aP,
                                   TRealPoint aM) const override;

protected:
  TkOctagons6() : TkOctagons6(DefaultParam()) {}
  explicit TkOctagons6(const TObjParam &aParam);
};

// The regular n-gon. Its corner count is held three times: in F角数, in
// Param.Grabs and as decimal text in Param.Text; every operation here
// leaves the three agreeing.
class TkOctagonfs : public TPolyObj {
  LUMORA_OBJECT(TkOctagonfs, TPolyObj)
public:
  static constexpr const char16_t *kKindName = u"正多角形";
  static constexpr int kMinCorners = 3;
  static constexpr int kMaxCorners = 50;
  // A rebuilt n-gon's sides must stay at least this many pixels long.
  static constexpr double kMinSide = 7;
  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();

  int F角数 = 7;

  void DrawDragImage(TCanvas &aCanvas, const TGrabRect &aRect) override;
  using TPolyObj::DrawObj;
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  // The corner count comes from the polygon read (clamped to 3..50), and
  // Param.Text is rewritten from it; fewer than three points is no n-gon.
  void ReadPayload(TMetaStream &aStream) override;
  // The count from the polygon, the text rewritten, then the re-make.
  void ReMake() override;
  // (g + ceil(n/2)) mod n.
  int OppositeGrab(int pGrab) override;
  int CreateAnchorGrab() override { return Param.Grabs - 1; }
  bool PtInObj(TPoint pPoint) override;
  // The n-gon rebuilt as FormatGrab rebuilds it must keep sides of 7
  // pixels; the direction of the drag does not matter.
  bool CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) override;
  // The n-gon rescaled about its centre to the mouse's distance, vertex 0
  // keeping its direction.
  TGrabRect FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int pWidth) override;
  // g + 1, the last vertex wrapping to vertex 0.
  int AnchorGrab(int pGrab) override;
  // Refused at three corners; else a regular (n-1)-gon of the same centre
  // and circumradius.
  bool DelPoint(int pNo) override;
  int MinGrabs() override { return Param.Grabs; }

  // Makes the figure a regular aCount-gon of the same centre and
  // circumradius, vertex 0 in the same direction; False (nothing changed)
  // for a count outside 3..50.
  bool SetCorners(int aCount);

protected:
  TkOctagonfs() : TkOctagonfs(DefaultParam()) {}
  explicit TkOctagonfs(const TObjParam &aParam);

private:
  // Rebuilds the polygon as a regular aCount-gon about aCentre, radius
  // aRadius, vertex 0 at bearing aBearing, and sets the count everywhere.
  void Rebuild(int aCount, TRealPoint aCentre, double aRadius, double aBearing);
  void SetCount(int aCount);
};

// The pentagon's and hexagon's maker: drawing and rotation centre on the
// polygon's centroid.
class TRegularMake : public TDrawMake {
public:
  using TDrawMake::TDrawMake;
  void SetCenter() override;
};

void RegisterPolygonFamily(TObjClassList &aList);

} // namespace lumora
