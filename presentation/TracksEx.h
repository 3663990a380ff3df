#pragma once
// The trace recorder "トレース" in presentation: an invisible object that
// records the path along which its traced object moves and leaves it on the
// page as a trace shape (MetaShape.h). The traced object finds it through
// its own link (the author linked them, Tracks.h). It is never hit and is
// driven only by string commands and by Move, which the drag and pen
// tracers (ExecSupport.h), the pens, the trays, animations and the
// presentation undo call.
//
// Its path (TracePath.h) is its polygon with spare room, the count in
// Param.ObjValue; the pen position is FBCenter. While a shape is being
// built (FMetaDraw) the moves feed the shape instead of the own path.
//
// Commands (Data; every handled one answers True):
//   "ドラッグ軌跡"             the kind: drag
//   "ペン軌跡" [X, Y]          the kind: pen, recording on; with a point the
//                              path restarts there and a pen shape is made
//   "トレー軌跡"               the kind: tray, recording on, a tray shape
//   "アニメ軌跡"               the kind: animation
//   "トレース開始"             undo recorded, recording on (a tray shape
//                              is passed the command as well)
//   "トレース中断" aObj        recording off; Commit(aObj)
//   "トレース終了" [aTray]     Finish(aTray)
//   "トレースクリア"           the shape is let go (it stays on the page);
//                              point 1 := the pen position
//   "スタート" / "ストップ"    an animation starts / ends its trace
// Any other command (and "ファイル名") answers False.
//
// Record: the object record with the point array as payload and the
// option block Int64 id of the traced object (read only when bytes
// remain). What is written is a saved page's state: the polygon as the two
// points [pen position, point 1], the count 2, the layer 10, awAnimate for
// an animation trace; the live object keeps its path. Read back, the layer
// comes from the low byte of Param.Value2 (11 above ordinary objects, 9
// below), and a path of fewer than 3 counted points restarts at point 0.
#include <QString>
#include <span>

#include "core/drawable/MakeObj.h"
#include "core/model/CustomMaker.h"
#include "core/model/Exe.h"
#include "core/model/KindNames.h"
#include "core/model/LeafObj.h"
#include "core/model/Link.h"
#include "presentation/MetaShape.h"

namespace lumora {

class TObjClassList;

class TTracksEx : public TLeafObj {
  LUMORA_OBJECT(TTracksEx, TLeafObj)
public:
  static constexpr bool kRecordsTrack = true;
  static constexpr const char *kIconSvg = "trace.svg";
  static constexpr const char16_t *kKindName = kinds::Trace.utf16();
  // The trace kinds FType holds.
  static constexpr const char16_t *kDragKind = u"ドラッグ軌跡";
  static constexpr const char16_t *kPenKind = TPenShape::kKindName;
  static constexpr const char16_t *kTrayKind = TTRayShape::kKindName;
  static constexpr const char16_t *kAnimKind = TAnimShape::kKindName;
  // The shape a drag leaves.
  static constexpr const char16_t *kFreeShape = TFreeShape::kKindName;

  static TObjInfo GetObjInfo();
  // Layer 10, priority 50, ActType [atShow, awTrace], width 1, black, no
  // face colour, no grabs.
  static TObjParam DefaultParam();

  ~TTracksEx() override;

  // ---- The state ----
  int32_t Count() const { return std::max(Param.ObjValue(), 0); }
  TRealPoint PenPos() const { return FBCenter; }
  void SetPenPos(TRealPoint aPoint) { FBCenter = aPoint; }
  const QString &TraceType() const { return FType; }
  // Whether recording is on.
  bool Recording() const { return FTraceOn; }
  // Point 1: where the path starts (a pen trace measures its offsets from
  // it); (0, 0) for an array shorter than 2.
  TRealPoint StartPoint() const { return FPolygon.size() > 1 ? FPolygon[1] : TRealPoint{}; }
  void SetStartPoint(TRealPoint aPoint);
  bool WithAnim() const { return FWithAnim; }
  int64_t TargetId() const { return FTargetId; }
  // The shape being built; null when none, and forgotten once it has left
  // the page.
  TMetaShape *MetaDraw();

  // ---- Operations ----
  // count 2, path [break, pen, break]; the bounds the pen position grown
  // by 5.
  void ResetAtPen();
  // count 2, the array cut to at most 50 entries (at least 3), path
  // [break, aPoint, break]; recording off; empty bounds.
  void ResetAt(TRealPoint aPoint);
  // Recording on; a fresh path starts at the pen.
  void TraceOn();
  // An animation frame: the pen goes to aPoint, which is counted.
  void AppendPoint(TRealPoint aPoint);
  // With a shape: two more entries (a break, a new stroke) and the pen
  // position added (False). Otherwise the shape of kind aKind is made from
  // the path in the recorder's pen and put in front of the recorder in the
  // pool that holds it (the page, or a user part on it); its undo is
  // recorded. Answers whether that pool was found.
  bool CreateShape(const QString &aKind);
  // The path becomes a "フリー軌跡" shape; with aObj the shape is told
  // "図形追加", the recorder links to it and restarts at the pen.
  void Commit(TCommonObj *aObj);
  // Commit(aTray) with 3 points or more, else ResetAt(pen). A pen shape
  // with nothing drawn whose making is the last undo step goes, and its
  // step with it.
  void Finish(TCommonObj *aTray);
  // The path of an animation becomes an "アニメ軌跡" shape left on the
  // page (a shape being built is freed first).
  void EndAnimation();

  // ---- TCommonObj ----
  bool Data(const QString &aCommand, const QVariantList &aArg) override;
  using TLeafObj::Move;
  // The path and the pen move by aOffset (relative), or so that the pen
  // lands on aOffset; breaks stay breaks.
  void Move(TRealPoint aOffset, TObjList *aVList, bool aRelative) override;
  // A mouse step of the traced object (aShift [ssMiddle, ssDouble]: an
  // animation frame at the absolute position aOffset). Drawing when the
  // left button is held while recording, or the right or middle button
  // is; the pen follows in any case.
  void Move(TRealPoint aOffset, TShiftState aShift) override;
  // The bits of the own Param.ActType.
  bool ICan(TActKind aTask) override;
  // Never hit.
  TCommonObj *Search(TRealPoint, TSearch) override { return nullptr; }
  void DragDraw(TCanvas &, TGrabRect &, const TGrabRect &) override {}
  void HideDragImage(TCanvas &, const TGrabRect &) override {}
  void Close() override {}
  void UpdateLink(TCommonObj *) override {}
  void ReMakeFrontObj(TCommonObj *, TObjList *) override {}
  // The maker's Update.
  void ReMake() override;
  // ReMake, then the maker's Invalidate(False).
  void Update() override;
  // The shape's bounds while there is one, else the own.
  TRect GetBoundsRect() const override;
  using TLeafObj::DrawObj;
  // The shape's drawing while there is one, else the own path.
  void DrawObj(TCanvas &aCanvas) override;
  // Nothing while a shape is built or below 3 points; else the counted
  // points of aPolygon as polylines in LineColor and Round(Width x zoom).
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  using TLeafObj::Paint;
  // The shape's maker paints while there is a shape, else the own.
  void Paint(TCanvas &aCanvas) override;
  // Draws itself into a capture under aObj: not for itself, invisible, in
  // front of aObj, or apart from it.
  bool TakeBackImage(TPoint aPoint, TCanvas &aCanvas, TCommonObj *aObj, double aZoom) override;
  // The pen position scaled by (zoom / aZoom) into the last counted point.
  void UnZoom(long double aZoom) override;
  // The see-through drawings, only with 3 points or more.
  void ClearDraw_() override;
  void ClearDraw_(TCanvas *aCanvas, TPoint aOffset, double aZoom) override;
  // The point array (breaks made exact).
  void ReadPayload(TMetaStream &aStream) override;
  void LoadOption(TMetaStream &aStream) override;
  void SaveOption(TMetaStream &aStream) override;
  // The record, then the presentation state: recording off, the
  // animation flag, the layer, the pen position (see the top).
  void LoadFromMStream(TMetaStream &aStream) override;
  // The reduced record (see the top).
  void SaveToMStream(TMetaStream &aStream) override;

protected:
  TTracksEx() : TTracksEx(DefaultParam()) {}
  // aParam under the kind name; 8 entries holding a fresh path at (0, 0).
  explicit TTracksEx(const TObjParam &aParam);
  // The maker, the link and the executor.
  void CreateMode(TSysMode aMode) override;
  void AfterConstruction() override;

private:
  // FMetaDraw while the page (the making context's root) still lists it.
  TMetaShape *LiveShape() const;
  bool IsKind(const char16_t *aKind) const { return FType == QStringView(aKind); }
  // The undo of a start: drag, pen and tray traces.
  void RecordUndo();
  // The undo of a shape made: drag, pen and tray traces.
  void RecordShapeUndo(TCommonObj *aShape);
  // aShape off the pool that holds it (the page or a user part on it),
  // every link to it dropped, freed.
  void DropShape(TMetaShape *aShape);
  // The count, the array grown so that a break follows the counted points.
  void SetCount(int32_t aCount);
  // The own path takes the pen: perhaps one more point by the recording
  // rule, the last counted point the pen, its dot into the bounds.
  void RecordPen();

  QString FType;
  TCommonObj *FMetaDraw = nullptr;
  bool FTraceOn = false;
  bool FWithAnim = false;
  int64_t FTargetId = 0;
};

// The recorder's maker: its picture is the path (or, see-through, the path
// blended over the page under it, as every see-through maker keeps it).
class TTracksExMake : public TMakeObj {
public:
  using TMakeObj::TMakeObj;

  // The bounds: the pen dots of the counted points; the pen position and
  // the rotation centre the last of them (the first for an animation).
  void SetCenter() override;
};

// The recorder's link: it holds the shape last committed; nothing links
// by the user's gesture.
class TTracksExLink : public TSingleLink {
public:
  using TSingleLink::TSingleLink;
  bool DoLink(TCommonObj *) override { return false; }
};

// A run ends at a recorder.
class TTracksExec : public TExe {
public:
  using TExe::TExe;
  bool Exec(TCircuit &aCircuit, TCommonObj *aAction) override;
};

void RegisterTracksExClasses(TObjClassList &aList);

} // namespace lumora
