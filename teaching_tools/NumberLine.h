#pragma once
// The number line "数直線": a horizontal axis with a zero point and a unit
// point, whole-unit ticks across the object's height and, by the scale
// chosen, also half-unit ("中") and tenth ("細") ticks. Its quantity
// ("固有値") is the length in tenths of a unit; setting it sets the unit.
//
// Polygon and grabs: ten points. 0 to 3 the corners (top left, top right,
// bottom right, bottom left; the bottom edge is the axis), 9 the left end
// (middle of 3-0), 5 the right end (middle of 1-2), 6 and 7 the middles of
// the top and bottom edges, 4 the zero point and 8 the unit point on the
// middle line. The scale (1 "粗", 2 "中", 3 "細") travels as its digits in
// Param.Text; nothing is written after the drawable options.
//
// The frame helpers below serve the proportional number line too.
#include <span>

#include "core/drawable/DrawObj.h"
#include "core/drawable/MakeObj.h"

namespace lumora {

class TObjClassList;

// The catalogue record and new record of a number-line tool (IndexNo
// aIndex, kind aKind, abilities aAct); 10 grabs, no face.
TObjInfo NumberToolInfo(int32_t aIndex, const QString &aKind, const QString &aHint, TActType aAct);
TObjParam NumberToolParam(const QString &aKind, int32_t aGrabs);

// The drag checks the number lines share for the corners 0 to 3 and the
// side middles 6 and 7: the moved point stays at least 10 from the
// opposite edges, on its own side.
bool FrameCheck(int aNo, std::span<const TRealPoint> R, TRealPoint N);
// Whether the object's unit point 8 lies on the far side of the line 0-3
// (the frame is read left to right) or has been mirrored.
bool FrameReversed(std::span<const TRealPoint> R);
// The grab rectangle after dragging the left end 9 to N: the left side
// moved onto N between the top and bottom edge lines.
void FrameLeftEnd(TGrabRect &r, TRealPoint N);
// Grabs 5, 6, 7, 9: the middles of the right, top, bottom and left sides.
void FrameMiddles(std::span<TRealPoint> aGrab);
// The closed outline of the corners and the lines through points 8 and,
// when it is not at the left end, 4, between the top and bottom edges.
void FrameDragImage(TCanvas &aCanvas, const TGrabRect &aRect);
// The leaf's test, the rounded corners' bounds, then inside the corners.
bool FrameHit(TDrawObj &aObj, std::span<const TRealPoint> P, TPoint aPoint);

// What the number line and the proportional number line share: ten grabs
// on the frame, the maker TNumbers1Make and one setting (casesw) that
// travels as its digits in Param.Text.
class TNumberFrame : public TDrawObj {
  LUMORA_ABSTRACT_OBJECT(TNumberFrame, TDrawObj)
public:
  // Drags grab aNo by aOffset as the grips do: False when refused.
  bool DragGrab(int aNo, TPoint aOffset);

  // ---- Overrides, in the order of their slots ----

  // The maker TNumbers1Make; in smExec also the executor TDrawExe.
  void CreateMode(TSysMode aMode) override;
  void DrawDragImage(TCanvas &pCanvas, const TGrabRect &pRect) override;
  // The drawable options, then the setting from Param.Text.
  void LoadOption(TMetaStream &aStream) override;
  // The setting from a non-empty Param.Text, the drawable ReMake, then the
  // setting written back.
  void ReMake() override;
  // 0 <-> 2, 1 <-> 3, 5 <-> 9, 6 <-> 7; -1 otherwise.
  int OppositeGrab(int pGrab) override;
  bool PtInObj(TPoint pPoint) override;
  // The right end 5 moves alone, the left end 9 moves the left side; any
  // other grab is the kind's (FormatFrame).
  TGrabRect FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int pWidth) override;
  // 0 <-> 1, 2 <-> 3, 5 <-> 9, 6 <-> 7; -1 otherwise.
  int AnchorGrab(int pGrab) override;
  // 2.
  int ActiveGrab(int pSequence) override;
  // Param.Grabs := 10.
  int MinGrabs() override;

protected:
  explicit TNumberFrame(const TObjParam &pParam) : TDrawObj(pParam) {}
  // The setting aSetting, written into Param.Text, and the object drawn
  // anew.
  void SetSetting(int aSetting);
  // Grab aNo (not an end) dragged to N: r, the grab rectangle already
  // transformed from old, made the kind's.
  virtual void FormatFrame(int aNo, TRealPoint N, const TGrabRect &old, TGrabRect &r) = 0;

  // The tick spacing as of the last drawing, in the kind's own measure.
  int32_t haba = 0;
  int casesw = 1;
};

class TNumbers1 : public TNumberFrame {
  LUMORA_OBJECT(TNumbers1, TNumberFrame)
public:
  static constexpr const char16_t *kKindName = u"数直線";
  // The most ticks of one kind a drawing makes: a damaged record cannot
  // make drawing endless.
  static constexpr int kMaxTicks = 20000;

  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();

  // The scale: 1 whole units only, 2 with halves, 3 with tenths.
  int Scale() const { return casesw; }
  // What the property page "目盛" sets: the scale, written into
  // Param.Text, and the line drawn anew.
  void SetScale(int aScale) { SetSetting(aScale); }
  // The unit in pixels (distance of the zero and unit points).
  double Unit() const;

  // ---- Overrides, in the order of their slots ----

  // haba is the unit in thousandths of a pixel.
  using TDrawObj::DrawObj;
  void DrawObj(TCanvas &pCanvas, std::span<const TRealPoint> pPolygon) override;
  // "固有値": Data puts the unit point so that the length from the left end
  // is aArg[1] tenths of a unit; below 1, or when the unit would come
  // under 1 pixel beyond the zero point, it answers False and changes
  // nothing. Value answers the length in tenths of a unit (an Int64);
  // False with a unit under 1 pixel.
  bool Data(const QString &aCommand, const QVariantList &aArg) override;
  bool Value(const QString &aCommand, QVariantList &aArg) override;
  // 9.
  int CreateAnchorGrab() override;
  // Edges stay 10 apart, the right end 10 beyond the unit point, the unit
  // point 10 beyond the zero point and 10 inside the right end, the left
  // end not past the zero point; the zero point itself never moves.
  bool CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) override;
  // The polygon, the side middles, then 8 and 4 at their distances from 9
  // along the top edge's direction.
  void PolygonToGrab(std::span<TRealPoint> aGrab) override;

protected:
  TNumbers1() : TNumbers1(DefaultParam()) {}
  explicit TNumbers1(const TObjParam &pParam);
  // Corners and sides stretch the scale with the line (the left end is
  // pulled out past the zero point); the unit point slides on the middle
  // line; the zero point stays.
  void FormatFrame(int aNo, TRealPoint N, const TGrabRect &old, TGrabRect &r) override;
};

// The number lines' maker: both centres on the middle of corners 0 and 2.
class TNumbers1Make : public TDrawMake {
public:
  using TDrawMake::TDrawMake;
  void SetCenter() override;
};

void RegisterNumberLine(TObjClassList &aList);

} // namespace lumora
