#pragma once
// The trace shapes: the lines a trace recorder ("トレース", TracksEx.h)
// leaves on the page. A shape is a polyline of recorded points with pen-up
// breaks (TracePath.h), one or more strokes in the recorder's pen, and an
// ordinary drawable page object otherwise: stored with the page, hit,
// mirrored, removed by presentation undo. One kind per way of tracing:
//   "フリー軌跡" (TFreeShape)  the path of a dragged object
//   "ペン軌跡"   (TPenShape)   an object drawn with as a pen
//   "トレー軌跡" (TTRayShape)  pen tracing on an object tray
//   "アニメ軌跡" (TAnimShape)  the path of an animation
// Made in both modes (a saved page state holds them); the recorder makes
// them through the class registry. Chosen as a kind and drawn out in the
// author window, a shape takes the path the mouse goes along, its two ends
// its grips.
//
// Record: the drawable object's, with the whole point array (spare entries
// included) as the polygon and the count in Param.ObjValue. A stored count
// is fitted to the stored array when read.
#include <span>

#include "core/drawable/DrawObj.h"
#include "core/drawable/MakeObj.h"
#include "core/model/Interfaces.h"

namespace lumora {

class TObjClassList;

class TMetaShape : public TDrawObj, public IHandDrawn {
  LUMORA_OBJECT(TMetaShape, TDrawObj)
public:
  static constexpr const char16_t *kKindName = u"フリーハンド";
  static TObjInfo GetObjInfo();

  // The points in use (Param.ObjValue), never below 0.
  int32_t Count() const;
  // Sets the count, the array grown so that a break follows the last
  // counted point.
  void SetCount(int32_t aCount);
  // The path and its count: a copy of aPath (grown by one entry when the
  // break after the counted points does not fit); the count fitted.
  void SetPath(std::span<const TRealPoint> aPath, int32_t aCount);

  // The last counted point becomes aPoint and a break follows; the count
  // does not change (nothing for a count of 0). The array grows by 17
  // when the break would not fit.
  virtual void AddPolygon(TRealPoint aPoint);
  // Whether the counted points hold something to draw: two in a row that
  // are no breaks.
  bool HasStroke() const;

  // ---- IHandDrawn: a shape drawn by hand in the author window ----
  // A fresh path at aPoint ([break, aPoint, break], count 2); the two ends
  // become the shape's grips, so that it is moved, and pulled by its ends,
  // as other objects are.
  void StartPath(TRealPoint aPoint) override;
  // The pen at aPoint by the recording rule (Record).
  void DrawPathTo(TRealPoint aPoint, TShiftState aShift) override;
  // The pen at aPoint when it is not there yet; then the stroke is closed
  // with a break, so that its last point is an end like the first (the
  // hit test leaves out only the pen's point of a stroke still drawn).
  void EndPath(TRealPoint aPoint) override;

  // ---- TCommonObj and the drawable object ----
  // The maker TShapeMake; in smExec also the executor TDrawExe.
  void CreateMode(TSysMode aMode) override;
  // awNoSave as well while the shape has nothing to draw: a saved page
  // state leaves it out (a stored one still loads).
  bool ICan(TActKind aTask) override;
  // "図形追加" (picture, Left, Top, Right, Bottom): the rectangle joins the
  // bounds, the stroke is closed with a break (count + 1, AddPolygon of a
  // break), re-made; "図形更新": the rectangle joins the bounds, re-made;
  // "図形UNDO": re-made. True for those, False for any other.
  bool Data(const QString &aCommand, const QVariantList &aArg) override;
  using TDrawObj::Move;
  // Every counted point but the breaks moves by aOffset (relative), or so
  // that the first counted point lands on aOffset; then the drawable move's
  // re-centring. Spare entries stay as they are: moved, a spare (0, 0)
  // could turn into a break, and the path would read back otherwise.
  void Move(TRealPoint aOffset, TObjList *aVList, bool aRelative) override;
  // The recorder's pen at aLocate: the last counted point moves there
  // (AddPolygon), its pen dot joins the bounds, re-made.
  void Move(TRealPoint aLocate, TShiftState aShift) override;
  using TDrawObj::DrawObj;
  // The first Count points of aPolygon as polylines, a new one after every
  // break, in LineColor and Round(Width x zoom); nothing below 3 points.
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  // Within the counted points but the last (breaks skipped) grown by
  // Width, and within 5 of a segment between two kept points or of a
  // joint: strokes apart are joined by the band as well.
  bool PtInObj(TPoint pPoint) override;
  // Null when the search kind passes the shape by; itself when the point
  // lies in the bounds grown by 9 and PtInObj holds.
  TCommonObj *Search(TRealPoint aPos, TSearch aKind) override;
  // With two grabs or more: grab 0 the first counted point that is no
  // break, grab 1 the last.
  void PolygonToGrab(std::span<TRealPoint> aGrab) override;
  // The inverse, with two grabs or more: both ends moved alike move the
  // whole path, one end moved alone moves that point. A shape without
  // grips keeps its path (an empty grab array once emptied it).
  void GrabToPolygon(std::span<const TRealPoint> aGrab) override;
  // Either end may go anywhere; there are no other grips.
  bool CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) override;
  // Grip pNo moved by pOffset.
  TGrabRect FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int pWidth) override;
  // The point array (breaks made exact) and the grab block; the count is
  // fitted to the array.
  void ReadPayload(TMetaStream &aStream) override;
  // The drawable mirror and upside-down turn, about the middle of the
  // counted points: breaks stay breaks and spare entries stay as they are.
  void ReverseObj() override;
  void TurnUpside() override;

protected:
  TMetaShape() : TMetaShape(ZeroParam(GetObjInfo())) {}
  // aParam under the class's kind name, three entries (all breaks).
  explicit TMetaShape(const TObjParam &aParam);
  void AfterConstruction() override;
  // A zeroed record with the catalogue's ActType and kind name.
  static TObjParam ZeroParam(const TObjInfo &aInfo);

  // Feeds the pen at aLocate by the recording rule: with ssMiddle every
  // call counts a point; otherwise, from a count of 2, only a step far
  // enough from the last fixed point. The last counted point becomes
  // aLocate, a break follows, its pen dot joins the bounds, re-made.
  void Record(TRealPoint aLocate, TShiftState aShift);
  // Grows the bounds by the pen dot at aPoint.
  void AddPenDot(TRealPoint aPoint);
  // The counted points that are no breaks, in order.
  std::vector<TRealPoint> CountedPoints(int32_t aCount) const;
  // The indexes of the first and the last counted point that is no break;
  // false when there is none.
  bool CountedEnds(size_t &aFirst, size_t &aLast) const;
  // Every counted point that is no break moved by aOffset.
  void ShiftCounted(TRealPoint aOffset);
  // Mirrors the counted points along one axis.
  void MirrorCounted(bool aX);
};

class TAnimShape : public TMetaShape {
  LUMORA_OBJECT(TAnimShape, TMetaShape)
public:
  static constexpr const char16_t *kKindName = u"アニメ軌跡";
  static TObjInfo GetObjInfo();

protected:
  TAnimShape() : TMetaShape(ZeroParam(GetObjInfo())) {}
};

class TFreeShape : public TMetaShape {
  LUMORA_OBJECT(TFreeShape, TMetaShape)
public:
  static constexpr const char16_t *kKindName = u"フリー軌跡";
  static TObjInfo GetObjInfo();

  // "図形追加": True, nothing changes. "トレース開始": a break between
  // strokes (count + 1 from a count of 2), False. Otherwise as the base.
  bool Data(const QString &aCommand, const QVariantList &aArg) override;
  using TMetaShape::Move;
  // Record.
  void Move(TRealPoint aLocate, TShiftState aShift) override;

protected:
  TFreeShape() : TMetaShape(ZeroParam(GetObjInfo())) {}
  explicit TFreeShape(const TObjParam &aParam) : TMetaShape(aParam) {}
};

class TPenShape : public TMetaShape {
  LUMORA_OBJECT(TPenShape, TMetaShape)
public:
  static constexpr const char16_t *kKindName = u"ペン軌跡";
  static TObjInfo GetObjInfo();

  using TMetaShape::Move;
  // Record.
  void Move(TRealPoint aLocate, TShiftState aShift) override;

protected:
  TPenShape() : TMetaShape(ZeroParam(GetObjInfo())) {}
};

class TTRayShape : public TFreeShape {
  LUMORA_OBJECT(TTRayShape, TFreeShape)
public:
  static constexpr const char16_t *kKindName = u"トレー軌跡";
  static TObjInfo GetObjInfo();

protected:
  TTRayShape() : TFreeShape(ZeroParam(GetObjInfo())) {}
};

// The maker of the shapes: the bounds are those of the counted points
// (not of the spare entries of a grown array), grown by half the zoomed
// pen; they are set at every Update, and SetCenter leaves them alone.
class TShapeMake : public TDrawMake {
public:
  using TDrawMake::TDrawMake;

  void SetBounds() override;
  void SetCenter() override {}
  // SetBounds, then the drawable maker's Update.
  void Update() override;
};

// Registers the animation, free, pen and tray shapes, in this order.
void RegisterShapeClasses(TObjClassList &aList);

} // namespace lumora
