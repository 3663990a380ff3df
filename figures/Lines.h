#pragma once
// The open figures of the "図形" section made of straight segments:
//   "直線" (TStraight)        two points, start 0 and end 1
//   "折れ線" (TMultiLine)     a polyline, one grab per point
//   "矢印" (TkArrow)          tip 0, head base 1, bend 2, tail end 3
// and the lines the presentation pens draw with, never in the palette:
//   "実直線" (TStraightEx), "実折れ線" (TMultiLineEx). While a stroke is
//   drawn a relative move moves only the end, whereas a shift of the whole
//   object (a paste's) moves every point; once the pen renames the object
//   "直線" or "折れ線" it moves, is stored and loads as that line.
//
// "固有値" is the length in millimetres of a line or polyline and the angle
// in degrees at the arrow's bend.
#include <array>
#include <span>

#include "core/drawable/DrawExe.h"
#include "core/drawable/DrawObj.h"
#include "core/drawable/MakeObj.h"

namespace lumora {

class TObjClassList;

// The two-point line: what the straight line and the pen line share.
class TCustomStraight : public TDrawObj {
  LUMORA_ABSTRACT_OBJECT(TCustomStraight, TDrawObj)
public:
  // The ends may not come closer than this unless the line is this wide.
  static constexpr double kMinLength = 5;

  // The maker TStraightMake; in smExec also the executor TDrawExe.
  void CreateMode(TSysMode aMode) override;
  // No rubber band of its own.
  void DrawDragImage(TCanvas &, const TGrabRect &) override {}
  void HideDragImage(TCanvas &, const TGrabRect &) override {}
  using TDrawObj::DrawObj;
  // One segment from point 0 to point 1.
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  // Within Param.Width + 5 of the segment (extended as far at both ends),
  // unless the search kind passes the object by.
  bool PtinSelf(TRealPoint aPos, TSearch aKind) override;
  // Two points, clamped: fewer is no line (EReadError), more are dropped.
  void ReadPayload(TMetaStream &aStream) override;
  // Itself when PtinSelf; the bounds play no part.
  TCommonObj *Search(TRealPoint aPos, TSearch aKind) override;
  // 0->1, 1->0; -1 otherwise.
  int OppositeGrab(int pGrab) override;
  // 1.
  int CreateAnchorGrab() override;
  // Refused when the moved end comes within 5 of the other end, unless the
  // line is 5 or more wide.
  bool CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) override;
  // The one grab moved.
  TGrabRect FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int pWidth) override;
  // As OppositeGrab.
  int AnchorGrab(int pGrab) override;
  // The polygon becomes the first two grab points: the creation state hands
  // over one point more than it has steps.
  void GrabToPolygon(std::span<const TRealPoint> aGrab) override;
  // Param.Grabs := 2; 2.
  int MinGrabs() override;

protected:
  TCustomStraight() = default;
  explicit TCustomStraight(const TObjParam &aParam);
};

// The maker of the two-point lines: drawing and rotation centre on the
// middle of the line.
class TStraightMake : public TDrawMake {
public:
  using TDrawMake::TDrawMake;
  void SetCenter() override;
};

class TStraight : public TCustomStraight {
  LUMORA_OBJECT(TStraight, TCustomStraight)
public:
  static constexpr const char16_t *kKindName = u"直線";
  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();

  // The two grab points there and back, so that drawing it again erases it.
  void DrawDragImage(TCanvas &aCanvas, const TGrabRect &aRect) override;
  void HideDragImage(TCanvas &aCanvas, const TGrabRect &aRect) override;
  // "固有値": the end moves along the line so that the length becomes the
  // whole number of millimetres given; below 1, or a line of no length
  // (no direction), is refused.
  bool Data(const QString &aCommand, const QVariantList &aArg) override;
  // "固有値": the length in whole millimetres at the system zoom.
  bool Value(const QString &aCommand, QVariantList &aArg) override;

protected:
  TStraight() : TStraight(DefaultParam()) {}
  explicit TStraight(const TObjParam &aParam);
};

// The straight pen's line: starts with no length.
class TStraightEx : public TCustomStraight {
  LUMORA_OBJECT(TStraightEx, TCustomStraight)
public:
  static constexpr const char16_t *kKindName = u"実直線";
  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();

  using TDrawObj::Move;
  // Named "直線": an ordinary move. Otherwise a relative move moves the end
  // only (the pen's stroke, and a drag); an absolute one puts both ends at
  // aOffset.
  void Move(TRealPoint aOffset, TObjList *aVList, bool aRelative) override;
  // The whole line shifted (a paste, a nudge, an undo): both ends move.
  void Move(TRealPoint aOffset) override;

protected:
  TStraightEx() : TStraightEx(DefaultParam()) {}
  explicit TStraightEx(const TObjParam &aParam);
};

class TMultiLine : public TPolyObj {
  LUMORA_OBJECT(TMultiLine, TPolyObj)
public:
  static constexpr const char16_t *kKindName = u"折れ線";
  static constexpr double kMinDiagonal = 10;
  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();

  // The point being placed while the polyline is drawn out; -1 otherwise.
  int ActiveGrabNo = -1;

  // The open polyline through the grab points, 2 wide; while the polyline
  // is drawn out, only through the points placed and the one that follows
  // the mouse.
  void DrawDragImage(TCanvas &aCanvas, const TGrabRect &aRect) override;
  using TDrawObj::DrawObj;
  // The open polyline through every point.
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  // "固有値": scaled about BCenter to the length in millimetres given; 0 or
  // less, or a polyline of no length, is refused.
  bool Data(const QString &aCommand, const QVariantList &aArg) override;
  // "固有値": the length in whole millimetres (no zoom).
  bool Value(const QString &aCommand, QVariantList &aArg) override;
  // At least two points: fewer is no line (EReadError); Param.Grabs and
  // the grab record follow the stored polygon.
  void ReadPayload(TMetaStream &aStream) override;
  // 0->n-1; 1..n-1->0; -1 otherwise.
  int OppositeGrab(int pGrab) override;
  // -1: no shape check while creating.
  int CreateAnchorGrab() override;
  // Within 5 of the polyline, whatever its width.
  bool PtInObj(TPoint pPoint) override;
  // Refused when the diagonal of the points' bounds after the move is 10
  // or less.
  bool CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) override;
  TGrabRect FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int pWidth) override;
  // g <= 0 -> 0, else g - 1.
  int AnchorGrab(int pGrab) override;
  // step + 1, kept in ActiveGrabNo.
  int ActiveGrab(int pSequence) override;
  // Removes point pNo; refused on two points or past the last.
  bool DelPoint(int pNo) override;
  // Param.Grabs := 2; 2.
  int MinGrabs() override;
  // Every left click adds a point: Param.Grabs := step + 1; False.
  bool IsCreateEnd_(int pSequence, std::span<TRealPoint> pRect, TPoint pNew) override;
  // The drawable's test (the right button ends it); once it ends no point
  // is being placed.
  bool IsCreateEnd(TMouseButton pButton, int pSequence, std::span<TRealPoint> pRect,
                   TPoint pNew) override;

protected:
  TMultiLine() : TMultiLine(DefaultParam()) {}
  explicit TMultiLine(const TObjParam &aParam);
};

// The polyline pen's line: starts as two equal points.
class TMultiLineEx : public TMultiLine {
  LUMORA_OBJECT(TMultiLineEx, TMultiLine)
public:
  static constexpr const char16_t *kKindName = u"実折れ線";
  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();

  using TDrawObj::Move;
  // Named "折れ線": an ordinary move. Otherwise a relative move (or any
  // move of a polyline of more than 3 points) moves the last point; an
  // absolute one puts points 0 and 1 at aOffset.
  void Move(TRealPoint aOffset, TObjList *aVList, bool aRelative) override;
  // The whole polyline shifted (a paste, a nudge, an undo): every point.
  void Move(TRealPoint aOffset) override;
  // The pen feeds the points: finished at once.
  bool IsCreateEnd(TMouseButton pButton, int pSequence, std::span<TRealPoint> pRect,
                   TPoint pNew) override;

protected:
  TMultiLineEx() : TMultiLineEx(DefaultParam()) {}
  explicit TMultiLineEx(const TObjParam &aParam);
};

class TkArrow : public TDrawObj {
  LUMORA_OBJECT(TkArrow, TDrawObj)
public:
  static constexpr const char16_t *kKindName = u"矢印";
  static constexpr int kGrabCount = 4;
  static constexpr double kMinHead = 5;
  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();

  // The maker TArrowMake; in smExec also the executor TArrowExe.
  void CreateMode(TSysMode aMode) override;
  // Head and shaft from the grab points, 2 wide.
  void DrawDragImage(TCanvas &aCanvas, const TGrabRect &aRect) override;
  using TDrawObj::DrawObj;
  // The filled head, then the shaft from the head's back through the head
  // base and the bend to the tail end.
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  // "固有値": tip and head base turn about the bend so that the angle at
  // the bend becomes the whole number of degrees given.
  bool Data(const QString &aCommand, const QVariantList &aArg) override;
  // "固有値": the clockwise angle at the bend from the tip to the tail end,
  // in whole degrees.
  bool Value(const QString &aCommand, QVariantList &aArg) override;
  // Four points: fewer is no arrow (EReadError), more are dropped.
  void ReadPayload(TMetaStream &aStream) override;
  // 0->2, 1->2, 2->0, 3->0; -1 otherwise.
  int OppositeGrab(int pGrab) override;
  // Within 5 of the shaft (tip to bend, bend to tail end) or of the back of
  // the head.
  bool PtInObj(TPoint pPoint) override;
  bool CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) override;
  TGrabRect FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int pWidth) override;
  // 0->2, 3->2, 1->0, 2->0; -1 otherwise.
  int AnchorGrab(int pGrab) override;
  // 3.
  int CreateAnchorGrab() override;
  // Step 0 the bend, then the tail end; kept as the grab being placed.
  int ActiveGrab(int pSequence) override;
  // Finished once the tail end is placed (step 2), whatever the button.
  bool IsCreateEnd(TMouseButton pButton, int pSequence, std::span<TRealPoint> pRect,
                   TPoint pNew) override;
  // Param.Grabs := 4; 4.
  int MinGrabs() override;
  // The bearing of the tip seen from the bend, in degrees.
  double GetObjAngle() override;

  // The head's barb, tip, barb for the grab points aP (at least 4) and a
  // line aWidth wide; the barbs' angle grows with the width.
  static std::array<TPoint, 3> HeadPoints(std::span<const TRealPoint> aP, int aWidth);
  // The grab being placed while created; -1 otherwise.
  int ActiveGrabNo() const { return FActiveGrabNo; }

protected:
  TkArrow() : TkArrow(DefaultParam()) {}
  explicit TkArrow(const TObjParam &aParam);

private:
  int FActiveGrabNo = -1;
};

// The arrow's maker: centred on the chosen centre grab or the bend, its
// bounds grown over the head's barbs.
class TArrowMake : public TDrawMake {
public:
  using TDrawMake::TDrawMake;
  void SetCenter() override;
};

// The arrow's executor: presentation turns go about the bend.
class TArrowExe : public TDrawExe {
public:
  using TDrawExe::TDrawExe;
  bool PinCenter(TRealPoint &aCenter) override;
};

// Registers the lines, the pen lines and the arrow.
void RegisterLineFamily(TObjClassList &aList);

} // namespace lumora
