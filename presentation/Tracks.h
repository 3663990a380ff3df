#pragma once
// The trace "トレース" (palette "軌 跡", section "アクション") in author mode:
// a small start circle that the teacher puts on the object to be traced
// and a box labelled "軌跡" that may stand anywhere. Linking the trace to an
// object makes that object traced: the trace lists the object, the object's
// own link points back at the trace, and the start circle moves onto the
// object's rotation centre. In presentation the same record is read as the
// recorder TTracksEx (TracksEx.h).
//
// Polygon: point 0 the centre of the start circle, point 1 the centre of
// the end box; both grabs are drawn and hit by the trace itself (gfOwn).
// Param.ObjValue is the recorder's point count (2); Param.Value2 its
// presentation layer: 11 draws above ordinary objects (the default), 9
// below ("上に描く" in the property box).
//
// Record: the object record whose payload is only the two points (no grab
// block), then the Int64 id of the traced object (0 when none; read only
// when bytes remain).
#include <span>

#include "core/drawable/DrawObj.h"
#include "core/drawable/LinkableContnr.h"
#include "core/drawable/RepreContnr.h"
#include "core/model/Interfaces.h"
#include "core/model/KindNames.h"

namespace lumora {

class TObjClassList;

class TTracks : public TDrawObj, public IOwnGrab {
  LUMORA_OBJECT(TTracks, TDrawObj)
public:
  static constexpr bool kRecordsTrack = true;
  static constexpr const char *kIconSvg = "trace.svg";
  static constexpr const char16_t *kKindName = kinds::Trace.utf16();
  // The presentation layer drawn above ordinary objects.
  static constexpr int32_t kLayerAbove = 11;

  static TObjInfo GetObjInfo();
  // Layer 10, priority 50, ActType [atShow, awTrace], width 1, black, no
  // face colour, two grabs.
  static TObjParam DefaultParam();

  ~TTracks() override;

  // The start circle: point 0 rounded, 9 to every side.
  TRect StartRect() const;
  // The end box: point 1 rounded, from (-19, -10) to (+20, +13).
  TRect EndRect() const;
  int64_t TargetId() const { return FTargetId; }

  // ---- TCommonObj and the drawable object ----
  // The maker and the link are made with the trace.
  void CreateMode(TSysMode) override {}
  // A trace offers nothing to other objects.
  bool ICan(TActKind) override { return false; }
  // Nothing links into a trace; the trace itself for no object.
  TCommonObj *LinkObjFrom(TCommonObj *aObj, int, int) override { return aObj ? nullptr : this; }
  // The end box.
  TRealPoint BCenter() const override;
  using TDrawObj::Move;
  // The drawable move, then ReMake; the page repaints where it was and
  // where it is.
  void Move(TRealPoint aOffset, TObjList *aVList, bool aRelative) override;
  // The stored id of the traced object.
  int64_t GetLinkedId() const override { return FTargetId; }
  void SetLinkedId(int64_t aId) override { FTargetId = aId > 0 ? aId : 0; }
  // Those of the leaf object.
  void UpdateLink(TCommonObj *aCompo) override { TLeafObj::UpdateLink(aCompo); }
  void UpdateLinkId() override { TLeafObj::UpdateLinkId(); }
  bool CheckForm(int, std::span<const TRealPoint>, TPoint &) override { return true; }
  // Grabs 0 and 1 become points 0 and 1.
  void GrabToPolygon(std::span<const TRealPoint> aGrab) override;
  // Grab aNo moved by aOffset; it is the grab last formatted.
  TGrabRect FormatGrab(int aNo, TPoint aOffset, const TGrabRect &aDragRect, int aWidth) override;
  using TDrawObj::DrawObj;
  // The end box with its link circle and the blue "軌跡".
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  // The start circle's and the end box's rectangles.
  void DrawDragImage(TCanvas &aCanvas, const TGrabRect &aRect) override;
  // The drawable search, else the trace when the point lies in the end box.
  TCommonObj *Search(TRealPoint aPos, TSearch aKind) override;
  // Exactly the two points (a shorter array is padded, a longer cut).
  void ReadPayload(TMetaStream &aStream) override;
  void WritePayload(TMetaStream &aStream) override;
  void LoadOption(TMetaStream &aStream) override;
  void SaveOption(TMetaStream &aStream) override;

  // ---- IOwnGrab ----
  // Grab 0: the start circle; grab 1: the end box; others never.
  bool PtInGrab(int aNo, int X, int Y) override;
  // In red: grab 0 two circles, grab 1 the end box.
  void DrawGrab(TCanvas &aCanvas, int aNo) override;
  // Relative to the grab point: grab 0 the size of the end box, grab 1 that
  // of the start circle; empty for others.
  TRect GetGrabRect(int aNo) override;

protected:
  TTracks() : TTracks(DefaultParam()) {}
  explicit TTracks(const TObjParam &aParam);
  // The drawable set-up, then both grabs gfOwn, the maker and the link.
  void AfterConstruction() override;

  int FGrab = 1;
  int64_t FTargetId = 0;
};

// The bounds are the end box; the repaint reaches 2 and 7 pixels beyond.
class TTracksMake : public TRepreMake {
public:
  using TRepreMake::TRepreMake;
  void SetCenter() override;
  TRect PaintArea() const override;
};

// The container rule; a link made points the object's own link back at the
// trace and puts the start circle on the object's rotation centre, a link
// undone takes the object's link away and the circle back onto the box.
class TTracksLink : public TContnrLink {
public:
  using TContnrLink::TContnrLink;
  bool DoLink(TCommonObj *aObj) override;
};

void RegisterTracksClasses(TObjClassList &aList);

} // namespace lumora
