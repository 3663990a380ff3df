#pragma once
// The push pin "留針": in presentation it fastens the objects under its tip.
// Pinning is mutual pool membership: the pin lists its members in its own
// pool and each member lists the pin in its pool; neither owns the other.
// A member freed leaves the pin (TCommonObj's destructor), and a pin freed
// leaves its members.
//
// TPinObj is the author class, TPinObjEx the presentation class; both
// bear the kind name and the registry picks by the form type.
//
// Polygon: point 0 the tip, point 1 the head. Param.ObjValue is the state:
// 0 unpinned (drawn as a needle from the side), 1 pinned (drawn from
// above: the head on the tip with a dot in its middle).
//
// Record: the composite record with no children: the members belong to
// their page and are found again under the tip when the page opens.
#include <memory>

#include "core/drawable/DrawExe.h"
#include "core/drawable/RepreContnr.h"
#include "core/model/CoreContext.h"
#include "core/model/KindNames.h"
#include "presentation/ExecHandler.h"
#include "teaching_tools/TextToolClasses.h"

namespace lumora {

class TObjClassList;

class TPinObj : public TRepreContnr, public IOwnGrab {
  LUMORA_OBJECT(TPinObj, TRepreContnr)
public:
  static constexpr const char16_t *kKindName = kinds::Pin.utf16();
  static constexpr bool kPins = true;
  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();

  // Leaves every member's pool.
  ~TPinObj() override;

  // The head square of side d centred on aPoint: d := Round(0.32 x the
  // pin's length), made odd, plus 5 (13 for a new pin).
  TRect HeadRect(TRealPoint aPoint) const;
  virtual void DrawHead(TCanvas &aCanvas, TRealPoint aPoint);
  virtual void DrawHeadGrab(TCanvas &aCanvas);

  // ---- TCommonObj ----
  void CreateMode(TSysMode aMode) override;
  using TRepreContnr::DrawObj;
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  void DrawDragImage(TCanvas &aCanvas, const TGrabRect &aRect) override;
  void Paint(TCanvas &aCanvas) override;
  using TRepreContnr::Move;
  // Only the pin's points: the tip lands on aOffset unless aRelative.
  void Move(TRealPoint aOffset, TObjList *aVList, bool aRelative) override;
  TCommonObj *Search(TRealPoint aPos, TSearch aKind) override;
  bool ICan(TActKind aTask) override { return aTask == atShow; }
  // The composite record without the members.
  void SaveToStream(TStream &aStream) override;
  void ReMake() override;

  // ---- IOwnGrab ----
  bool PtInGrab(int aGrab, int X, int Y) override;
  void DrawGrab(TCanvas &aCanvas, int aGrab) override;
  TRect GetGrabRect(int aGrab) override;

  // The members, the pin itself left out.
  TObjList Members() const;

protected:
  TPinObj() : TPinObj(DefaultParam()) {}
  explicit TPinObj(const TObjParam &aParam);
  void AfterConstruction() override;
  void DrawNeedle(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon);
  // Takes the pin out of every member's pool and empties its own.
  void LeaveMembers();

private:
  // The context whose list of listers holds the pin.
  TKeptContext FListedIn;
};

class TPinObjMake : public TRepreMake {
public:
  using TRepreMake::TRepreMake;
  // The bounds: the head squares at tip and head, grown by the line width.
  void SetCenter() override;
  void Refresh() override;
  // The grips of the mouse handler rebuilt on the pin.
  void RePaint();
};

class TPinObjEx : public TPinObj {
  LUMORA_OBJECT(TPinObjEx, TPinObj)
public:
  static TObjInfo GetObjInfo();

  bool Draging() const { return FDraging; }
  void SetDraging(bool aValue) { FDraging = aValue; }

  // Toggles the pin: gathers when unpinned, releases when pinned.
  void Alternate();
  // Gathers the eligible objects under the tip from aCompo (the root page
  // when null, after releasing the members). True when the state changed.
  bool Gather(TCustomCompo *aCompo);
  // Releases the members; those the tip has left go into aKeep (when
  // given) and keep the pin.
  void Unpin(TObjList *aKeep);
  // Another object snapped onto the tip.
  void AdsorbFrom(TRealPoint aPos, IRepresent *aObj) override;

  void CreateMode(TSysMode aMode) override;
  void Open(int aPNo) override;
  void ReMake() override;
  using TPinObj::DrawObj;
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  void DrawHead(TCanvas &aCanvas, TRealPoint aPoint) override;
  void DrawHeadGrab(TCanvas &aCanvas) override;
  // Presenting, a pin is also dragged (by its head, or pinned by its tip):
  // the page's search takes only objects that can be acted on.
  bool ICan(TActKind aTask) override {
    return aTask == atShow || (aTask == atDrag && Param.ActType.Contains(atDrag));
  }
  TCommonObj *Search(TRealPoint aPos, TSearch aKind) override;
  TRealPoint GetRCenter() const override;
  TRect GetBoundsRect() const override;
  void SetVisible(bool aValue) override;
  using TPinObj::Move;
  void Move(TRealPoint aOffset, TObjList *aVList, bool aRelative) override;
  void ZoomPolygon(long double aRate) override;
  bool CheckForm(int, std::span<const TRealPoint>, TPoint &) override { return false; }
  bool CanDrag(TCommonObj *aObj) override;
  const TObjEventClass *OwnEvent(TMouseEventHandler *aHandle,
                                 const TObjEventClass *aEvent) override;

protected:
  TPinObjEx() : TPinObjEx(DefaultParam()) {}
  explicit TPinObjEx(const TObjParam &aParam) : TPinObj(aParam) {}
  void DrawPinned(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon);

private:
  bool FDraging = false;
};

// The pin's executor: a drag gathers at its end when unpinned; a run
// toggles the pin before passing on.
class TPinDrawExe : public TDrawExe {
public:
  using TDrawExe::TDrawExe;
  // The members hide while the pin carries them; where they stood is kept.
  void StartDrag() override;
  // The members show again where the pin took them, and the page is shown
  // again where they stood.
  void EndDrag() override;
  bool Exec(TCircuit &aCircuit, TCommonObj *aAction) override;

private:
  TRect FMembersArea;
};

// The presentation state of a pressed pin: a click toggles it.
class TExPinEvent : public TExObjEvent {
  LUMORA_EVENT(TExPinEvent, TExObjEvent)
public:
  void MouseUp(TMouseButton aButton, TShiftState aShift, int X, int Y) override;
  TEventClass ChangeClass() override;

protected:
  TExPinEvent(TMouseEventHandler *aOwner, TCommonObj *aObj) : TExObjEvent(aOwner, aObj) {}
};

} // namespace lumora
