#pragma once
// The four-cornered figures of the "図形" palette section, each with its own
// shape rule while a grab is dragged:
//   "長方形" TRectangle, "角丸長方形" TRoundRect: the right angles stay, a
//     corner drag keeps the width : height; a result of 90 square pixels
//     or less, or a shrinking one with a side under 9, is refused;
//   "正方形" TkRectangles (4 grabs): stays a square about the opposite
//     corner;
//   "四角形" TkRectanglef: any proper quadrilateral (no corner within 10 of
//     another corner or of the lines through the opposite one);
//   "平行四辺形" TkRectangleh: opposite sides stay parallel;
//   "台形" TkRectangled (4 grabs): the top side stays parallel to the base;
//   "菱形" TkRecthisi: all sides stay equal, symmetric about both diagonals.
// Every figure writes the drawable object's record and nothing more.
#include "figures/CustomRect.h"

namespace lumora {

class TObjClassList;

class TRectangle : public TCustomRect {
  LUMORA_OBJECT(TRectangle, TCustomRect)
public:
  static constexpr const char16_t *kKindName = u"長方形";
  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();

  // The polygon is Param.Grabs long; the given points fill it from the
  // start (a new rectangle's middles stay (0, 0) until its first grab
  // update).
  void SetPolygon(std::span<const TRealPoint> aObjRect) override;
  // A corner move is kept on the diagonal; the new width x height must
  // exceed 90 and, when it shrinks, both sides stay at least 9. A zero
  // offset is always allowed. pOffset is not changed.
  bool CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) override;
  // A keyboard nudge of a corner made diagonal, a corner kept on its
  // diagonal through the opposite corner, an edge moved in parallel; the
  // middles follow and a nearly axis-parallel result is straightened.
  TGrabRect FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int pWidth) override;

protected:
  TRectangle() : TRectangle(DefaultParam()) {}
  explicit TRectangle(const TObjParam &pParam);
};

// The rounded rectangle: the rectangle's polygon and shape rule.
class TRoundRect : public TCustomRect {
  LUMORA_OBJECT(TRoundRect, TCustomRect)
public:
  static constexpr const char16_t *kKindName = u"角丸長方形";
  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();

  using TCustomRect::DrawObj;
  // One upright rounded rectangle from corner 0 to corner 2 (rounded), its
  // corners Round(min(width, height) / 4.5) across, kept within 9..45.
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  // As the rectangle's.
  void SetPolygon(std::span<const TRealPoint> aObjRect) override;
  bool CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) override;
  TGrabRect FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int pWidth) override;

protected:
  TRoundRect() : TRoundRect(DefaultParam()) {}
  explicit TRoundRect(const TObjParam &pParam);
};

// The corner size of a rounded rectangle aWidth x aHeight pixels.
int RoundRectCorner(int aWidth, int aHeight);

class TkRectangles : public TCustomRect {
  LUMORA_OBJECT(TkRectangles, TCustomRect)
public:
  static constexpr const char16_t *kKindName = u"正方形";
  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();

  // Four grabs, the corners only: 0 <-> 2, 1 <-> 3 in both tables (-1 for
  // other numbers), the anchor of creation 3, the polygon copied as it is,
  // and Param.Grabs := 4.
  int OppositeGrab(int pGrab) override;
  int AnchorGrab(int pGrab) override;
  int CreateAnchorGrab() override;
  void PolygonToGrab(std::span<TRealPoint> aGrab) override;
  int MinGrabs() override;
  using TCustomRect::DrawObj;
  // One polygon of the four rounded corners.
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  // The perpendicular feet of the new corner on the two sides through the
  // opposite corner each lie 5 or more from it, their product above 25.
  bool CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) override;
  // The opposite corner and the side directions stay; the side becomes the
  // larger of the two extents of the new corner along them.
  TGrabRect FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int pWidth) override;

protected:
  TkRectangles() : TkRectangles(DefaultParam()) {}
  explicit TkRectangles(const TObjParam &pParam);
};

class TkRectanglef : public TCustomRect {
  LUMORA_OBJECT(TkRectanglef, TCustomRect)
public:
  static constexpr const char16_t *kKindName = u"四角形";
  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();

  // A corner keeps 10 from the other corners and from the two lines through
  // the opposite corner; an edge keeps 10 from the line of the opposite
  // edge.
  bool CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) override;
  // A corner moves alone; an edge moves in parallel, its corners sliding
  // along the neighbouring edges.
  TGrabRect FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int pWidth) override;

protected:
  TkRectanglef() : TkRectanglef(DefaultParam()) {}
  explicit TkRectanglef(const TObjParam &pParam);
};

class TkRectangleh : public TCustomRect {
  LUMORA_OBJECT(TkRectangleh, TCustomRect)
public:
  static constexpr const char16_t *kKindName = u"平行四辺形";
  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();

  // The moved copy's opposite sides do not cross, and corners 2 and 1 stay
  // more than 5 from the sides 0-3 and 3-2.
  bool CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) override;
  // A corner translates its side (0 with 3, 1 with 0, 2 with 1, 3 with 2);
  // an edge goes through the mouse parallel to its opposite side.
  TGrabRect FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int pWidth) override;

protected:
  TkRectangleh() : TkRectangleh(DefaultParam()) {}
  explicit TkRectangleh(const TObjParam &pParam);
};

class TkRectangled : public TCustomRect {
  LUMORA_OBJECT(TkRectangled, TCustomRect)
public:
  static constexpr const char16_t *kKindName = u"台形";
  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();

  // Four grabs, the corners only: 0 <-> 2, 1 <-> 3 in both tables (-1 for
  // other numbers), the anchor of creation 3, the polygon copied as it is,
  // and Param.Grabs := 4.
  int OppositeGrab(int pGrab) override;
  int AnchorGrab(int pGrab) override;
  int CreateAnchorGrab() override;
  void PolygonToGrab(std::span<TRealPoint> aGrab) override;
  int MinGrabs() override;

  // The corner keeps 5 from the opposite side's line and from its
  // neighbours; the legs never cross.
  bool CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) override;
  // The corner follows the mouse; its partner on the same side moves
  // square to the opposite side so that both sides stay parallel.
  TGrabRect FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int pWidth) override;

protected:
  TkRectangled() : TkRectangled(DefaultParam()) {}
  explicit TkRectangled(const TObjParam &pParam);
};

class TkRecthisi : public TCustomRect {
  LUMORA_OBJECT(TkRecthisi, TCustomRect)
public:
  static constexpr const char16_t *kKindName = u"菱形";
  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();

  // A corner's foot on its diagonal must leave both its own pixel and the
  // opposite corner's and stay 10 from the centre; an edge keeps 5 from
  // the opposite side; both diagonals stay longer than 20.
  bool CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) override;
  // A corner moves along its diagonal, the opposite one mirrors it; an
  // edge moves parallel to the opposite side, keeping the figure a rhombus
  // about the corner it does not touch.
  TGrabRect FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int pWidth) override;

protected:
  TkRecthisi() : TkRecthisi(DefaultParam()) {}
  explicit TkRecthisi(const TObjParam &pParam);
};

// Registers the seven four-cornered figures.
void RegisterRectangleFamily(TObjClassList &aList);

} // namespace lumora
