#pragma once
// The presentation mouse handler: laid over the base form while a book is
// presented, it lets teacher and pupils select, drag, resize and turn the
// objects of the page shown and run an executable object by a click on it.
// It is built on the plain handler's state machine; every presentation
// state replaces itself through TExecEventMaker, so that an object's own
// state class (and a tray's) takes part in every change.
//
// While the handler is shown its grips and the sprite layer are the
// drawable executor's presentation services (ExecServices); hidden, it
// takes them out again.
#include <QPoint>
#include <memory>
#include <vector>

#include "core/drawable/ExecServices.h"
#include "core/geometry/Geometry.h"
#include "core/model/CoreContext.h"
#include "presentation/ExecSupport.h"
#include "shell/input/Drag.h"
#include "shell/input/Grips.h"
#include "shell/input/MultiTrac.h"
#include "shell/input/SimpleHandler.h"

namespace lumora {

class TCustomCompo;

// The presentation grip set: only grips whose mode has gmShow are drawn
// and hit.
class TExGrabs : public TGripGrabs {
public:
  using TGripGrabs::TGripGrabs;
  // Draws the grips whose mode has gmShow.
  void DrawGrabs(TCanvas &aCanvas) override;
  // A new object drops the active grip.
  void SetOwnObj(TCommonObj *Value) override;
  // Records only while the set is visible.
  void Show() override;
  // The last grip (searching from the last) that has gmShow and holds the
  // point.
  TGrab *PtInGrab(int X, int Y) override;
  // The same without the gmShow test.
  TGrab *PtInGrab2(int X, int Y);
  // Whether aObj (an IRepresent) claims the point with one of its own
  // grips, or one of its grab points lies closer than aRange to it.
  bool NearGrab(TCommonObj *aObj, int X, int Y, double aRange);
  using TGripGrabs::NearGrab;

  // The object's place in the page order (for sorting the grip sets of a
  // multi-selection).
  int FIdx = -1;
};

// The grip set of one object of a multi-selection: every grip is drawn.
class TMultiObjExGrabs : public TExGrabs {
public:
  using TExGrabs::TExGrabs;
  void DrawGrabs(TCanvas &aCanvas) override;
};

// The presentation drag engine: the dragged object moves itself (relative
// moves) and is shown through the sprite layer while it moves.
class TExDrag : public TDrag {
public:
  TExDrag(TCoreContext &aContext, TGripGrabs *aGripGrabs, TRootObj aObjPool);

  // Moves the grips' object by aPoint.
  void MoveGrab(TRealPoint aPoint) override;
  // Inherited opening; the move counters start again.
  void Open(TCommonObj *aObj) override;
  // Left button held, a dragged object with atDrag whose CanDrag holds;
  // gsOpen drags at once, gsStandby and gsMultiSelect after DelayTime
  // moves.
  bool CanDrag(TGrabState aState, TShiftState aShift) override;
  // Shift locks the moved grip to its anchor grip's horizontal or
  // vertical line; without Shift the offset is unchanged.
  TRealPoint Adjust(int aNo, TRealPoint aOffset, TShiftState aShift) override;
  // Shows the moved object on the sprite layer (re-made from aRect when
  // nothing moved and aRect is given).
  void DragDraw(const TGrabRect &aRect) override;
  // Rebuilds the object's grips and shows them.
  void RefreshGrabs() override;
  // While the grips show: opens them again on aObj.
  void UpdateGrab(TCommonObj *aObj) override;
  // Ends the drag: the object shows again on the page, its sprite goes and
  // the grips are detached.
  void Close(bool aIndirect) override;
  // Resizes by drag point aNo; true when the object took the new points.
  bool Sizzing(int aNo, TRealPoint aOffset) override;
  // Turns the object by the angle grip aNo dragged by aOffset asks for.
  bool Rotate(int aNo, TRealPoint aOffset) override;

  // The dragged object becomes aObj (the grips' object when null) and its
  // drag points are loaded.
  void SetOwnObj(TCommonObj *aObj);
  // SetOwnObj, then (with aMoveFront) the object to the front of its page
  // and its grips built.
  void OpenGrab(TCommonObj *aObj, bool aMoveFront);

  // The push pin the object is held by: the object itself when it is a
  // pin; otherwise its one pin partner, none when it has none or two and
  // more (FPinRock counts them, 0, 1 or 2).
  void FindPin();
  TCommonObj *GetPin() const { return FPin; }
  int PinRock() const { return FPinRock; }
  // The turn about the pin when the grip at aPos moved by aOffset: the
  // object's rotation centre becomes the pin's place; 0 without a pin.
  double AngleByPin(TPoint aPos, TRealPoint aOffset) override;

  int DelayTime = 0;
  int DelayCount() const { return FDelayCount; }

protected:
  int FDelayCount = 0;
  bool FMoving = false;
  TCommonObj *FPin = nullptr;
  int FPinRock = 0;
  // The snapper took the object at the opening.
  bool FSnapOpen = false;
  // The object's bounds when the drag opened, grown by every place it was
  // carried through: shown again when it closes (an object whose re-making
  // repaints itself leaves its picture in the page where it passed).
  TRect FOpenRect;
};

class TExecHandler : public TSimpleHandler, public IExecGrips {
  Q_OBJECT
public:
  // Laid over aOwner (the base form, also aBase); aObjList answers the
  // page shown. Construct is called once afterwards.
  TExecHandler(TCoreContext &aContext, QWidget *aOwner, TBaseWindow *aBase, TRootObj aObjList);
  ~TExecHandler() override;

  // The making context, the state-class table, the sprite layer over the
  // base form, the presentation grips and drag, the normal state.
  void Construct(TMouseEventHandler *aHandler) override;
  // A different object: the old selection becomes the system's last
  // active object; the object is selected and made visible.
  void SetActiveObj(TCommonObj *aValue) override;
  // The compound of the page shown that holds aObj; null when none.
  TCommonObj *ParentUseObj(TCommonObj *aObj) override;
  // Makes an object of a kind name through the class registry and adds it
  // to aPool; null when the kind is unknown.
  TCommonObj *CreateObject(const QString &aClass, TCustomCompo *aPool) override;
  void CreateEvent(TEventClass aEvent, TCommonObj *aObj) override;
  // A mode button or menu command: the eyedropper or the paint bucket
  // while their action is checked, else the normal state.
  void CreateEvent(TAction *aAction, TObjMode aObjMode) override;
  void CreateNormalEvent() override;
  // The grips (in the selecting grab states).
  void PaintGrab(TCanvas &aCanvas) override;
  // No selection: the last active object is remembered, the state loses
  // its object, the grips are cleared.
  void ClearActive() override;
  void ObjectCopy(bool) override {}
  void ObjectPaste() override {}
  void OnPropertyDestroy() override {}

  // The press: IsContinue, else the class for what lies under the point;
  // the state's own press runs last in any case; the pressed object's
  // bounds and polygon are kept.
  void MouseDown(TMouseButton aButton, TShiftState aShift, int X, int Y) override;
  // The state's release; an object left outside a page that keeps its
  // objects inside goes back; the successor the state names.
  void MouseUp(TMouseButton aButton, TShiftState aShift, int X, int Y) override;

  // The state class for a press at (X, Y).
  TEventClass ChooseEventClass(TMouseButton aButton, TShiftState aShift, int X, int Y);

  TExDrag *ExDrag() const { return static_cast<TExDrag *>(FDrag.get()); }
  TExGrabs *ExGrabs() const { return static_cast<TExGrabs *>(FGripGrabs.get()); }

  // ---- IExecGrips ----
  TPoint ControlOrigin() const override;
  bool Showing() const override;
  TCommonObj *GripObj() const override;
  void HideGrips() override;
  void UpdateGrab() override;

  // Makes the palette's chosen object (figures, stamps and teaching tools
  // only) on the page shown, with the chosen file; raises kind name +
  // "は置けません。" for any other kind. The choice is erased in any case.
  TCommonObj *NewObjRequest();
  // The rotation-centre indicator the presentation states share.
  TExCenter *Center() const { return FCenter.get(); }

  // The pressed object's bounds and polygon at the last press.
  TRect SaveRect;
  std::vector<TRealPoint> savePolygon;

  // Shown, the handler installs its grips and the sprite layer as the
  // presentation services; hidden, it takes them out.
  void setVisible(bool aVisible) override;

private:
  void Install();
  void Uninstall();
  bool FInstalled = false;
  std::unique_ptr<TExCenter> FCenter;
};

// The state maker of every presentation state.
class TExecEventMaker : public TMouseEventMaker {
public:
  static std::unique_ptr<TEventMaker> Make(TMouseEventHandler *aHandler, TEventClass aEvent,
                                           TCommonObj *aObj);
  TExecEventMaker(TMouseEventHandler *aHandler, TEventClass aEvent, TCommonObj *aObj);
  // A multi-selection asked for by the normal state is made from its band;
  // anything else as the base makes it.
  std::unique_ptr<TCustomEvent> ConstructEvent() override;
  // The multi-selection of the objects in aRect; the state being replaced
  // stays when the band meets none.
  std::unique_ptr<TCustomEvent> ConstructEvent(const TRect &aRect);

private:
  TEventClass FAsked;
};

// Places the palette's choice while presenting: a click puts the new object
// centred on the point, in front, with its grips shown, as one undo step;
// the mode buttons are released in any case.
class TExCreateObjEvent : public TCreateObjEvent {
  LUMORA_EVENT(TExCreateObjEvent, TCreateObjEvent)
public:
  void MouseUp(TMouseButton aButton, TShiftState aShift, int X, int Y) override;
  // Nothing: the release places the object itself.
  void OpenAt(int, int) override {}

protected:
  TExCreateObjEvent(TMouseEventHandler *aOwner, TCommonObj *aObj) : TCreateObjEvent(aOwner, aObj) {}
};

// The paint bucket while presenting: paints a surface (never a stamp) with
// the colour sample's back colour, as one undo step when it changed it.
class TExCoatingEvent : public TCoatingEvent {
  LUMORA_EVENT(TExCoatingEvent, TCoatingEvent)
public:
  void MouseUp(TMouseButton aButton, TShiftState aShift, int X, int Y) override;
  bool IsCoatable(int X, int Y, TCommonObj *aObj) override;
  void DoCoating(int X, int Y) override { Coat(X, Y); }
  bool CanCoat() override { return true; }

protected:
  TExCoatingEvent(TMouseEventHandler *aOwner, TCommonObj *aObj) : TCoatingEvent(aOwner, aObj) {}
  // Paints at the point; false when nothing was painted.
  bool Coat(int X, int Y);
};

// The eyedropper while presenting.
class TExSpoitEvent : public TSpoitEvent {
  LUMORA_EVENT(TExSpoitEvent, TSpoitEvent)
protected:
  TExSpoitEvent(TMouseEventHandler *aOwner, TCommonObj *aObj) : TSpoitEvent(aOwner, aObj) {}
};

// The normal state of presentation: hover cursors; a click runs an action
// object or releases the mode buttons; a drag from the third move draws a
// rubber band that becomes a multi-selection.
class TExNormalEvent : public TCustomEvent {
  LUMORA_EVENT(TExNormalEvent, TCustomEvent)
public:
  void MouseDown(TMouseButton, TShiftState, int X, int Y) override;
  void MouseMove(TShiftState aShift, int X, int Y) override;
  void MouseUp(TMouseButton, TShiftState, int X, int Y) override;
  bool IsContinue(TMouseEventHandler *, TShiftState, int, int) override { return false; }
  // The multi-selection for a band over 1 pixel both ways.
  TEventClass ChangeClass() override;
  TEventMakerClass EventMaker() override { return &TExecEventMaker::Make; }

  const TRect &Band() const { return FBand.Rect(); }
  // Paints the band, dashed, over the page while it shows.
  void PaintBand(TCanvas &aCanvas) const;

protected:
  TExNormalEvent(TMouseEventHandler *aOwner, TCommonObj *aObj);

  TRubberBand FBand{psDash};
};

// A pressed object: selected (grips shown), dragged, or run by a click.
class TExObjEvent : public TTakeObjEvent {
  LUMORA_EVENT(TExObjEvent, TTakeObjEvent)
public:
  ~TExObjEvent() override;
  void ChangeObj(TCommonObj *aObj) override;
  void MouseDown(TMouseButton aButton, TShiftState aShift, int X, int Y) override;
  void MouseMove(TShiftState aShift, int X, int Y) override;
  void MouseUp(TMouseButton aButton, TShiftState aShift, int X, int Y) override;
  void UpdateCursor(int X, int Y, TShiftState aShift) override;
  // Never: every press chooses its state anew; a sticky drag ends here.
  bool IsContinue(TMouseEventHandler *aHandler, TShiftState aShift, int X, int Y) override;
  // None while the object has no linked object, or is visible and its
  // linked object is no page action; else the normal state.
  TEventClass ChangeClass() override;
  TEventMakerClass EventMaker() override { return &TExecEventMaker::Make; }
  // The delete key: hides the object, and removes it from its page unless
  // another object links to it.
  void RemoveObj() override;

  // Whether a press may select the object (open its grips).
  virtual bool CanSelect();
  // Opens the drag on the object and makes it the sprite layer's moving
  // sprite.
  virtual void BeginDrag(TCommonObj *aObj, bool aTrace);
  // Runs an executable object at the point; false when it is none.
  bool ClickToRun(int X, int Y);

protected:
  TExObjEvent(TMouseEventHandler *aOwner, TCommonObj *aObj);
  TExDrag *ExDrag() const;

  TExCenter *FCenter = nullptr;
  bool FChangeClass = false;
  // The drag tracer of the current drag.
  TTracer *FTracer = nullptr;
  // Set by the tray state: the object lay on its tray at the press.
  bool FOnTheTray = false;
  std::unique_ptr<TTrayHandling> FTrayHandling;
};

// A pressed grip: resizes or turns the object.
class TExGrabEvent : public TCustomGrabEvent {
  LUMORA_EVENT(TExGrabEvent, TCustomGrabEvent)
public:
  void ChangeObj(TCommonObj *aObj) override;
  void MouseDown(TMouseButton aButton, TShiftState aShift, int X, int Y) override;
  void MouseMove(TShiftState aShift, int X, int Y) override;
  void MouseUp(TMouseButton aButton, TShiftState aShift, int X, int Y) override;
  // Goes on while a grip lies under the point.
  bool IsContinue(TMouseEventHandler *aHandler, TShiftState, int X, int Y) override;
  TEventClass ChangeClass() override { return TExObjEvent::StaticClass(); }
  TEventMakerClass EventMaker() override { return &TExecEventMaker::Make; }

  ~TExGrabEvent() override;

protected:
  TExGrabEvent(TMouseEventHandler *aOwner, TCommonObj *aObj);
  TExDrag *ExDrag() const;
  // Turns the object by its grip moved by aOffset: about its one pin, or
  // about its own centre; false when it did not turn.
  bool RotateByGrip(TExDrag &aDrag, TRealPoint aOffset);

  TExCenter *FCenter = nullptr;
  TGrab *FGrab = nullptr;
  TTracer *FTracer = nullptr;
};

} // namespace lumora
