#pragma once
// The presentation states of a tray: TrayEvent for a press on the board or
// on a held object (the board selects, drags the whole tray and gathers;
// a held object drags and clicks as any object, or is pen-traced off the
// tray), TrayGrabEvent for turning the whole content with the board's
// rotation handle. The tray's own-event hook hands them out
// (TTrayEx::OwnEvent) and ITray::AdoptEvent tells them their tray.
#include <memory>

#include "presentation/ExecHandler.h"

namespace lumora {

class TTrayEx;
class TPenTracer;

// The state maker the tray states name; it adds nothing to the
// presentation one.
class TTrayEventMaker : public TExecEventMaker {
public:
  using TExecEventMaker::TExecEventMaker;
  static std::unique_ptr<TEventMaker> Make(TMouseEventHandler *aHandler, TEventClass aEvent,
                                           TCommonObj *aObj);
};

class TrayEvent : public TExObjEvent {
  LUMORA_EVENT(TrayEvent, TExObjEvent)
public:
  ~TrayEvent() override;

  // The tray of aObj (aObj itself, or its linked object) and its board;
  // nothing when neither is a presentation tray.
  void FindTray(TCommonObj *aObj);
  // Told by the tray the state was made for.
  void SetTray(TTrayEx *aTray);

  // The target becomes aObj: a held object (or the board not yet under
  // the grips) is selected afresh; the board under the grips opens.
  void ChangeObj(TCommonObj *aObj) override;
  void MouseDown(TMouseButton aButton, TShiftState aShift, int X, int Y) override;
  void MouseMove(TShiftState aShift, int X, int Y) override;
  void MouseUp(TMouseButton aButton, TShiftState aShift, int X, int Y) override;
  // Goes on while an object is pen-traced off the tray.
  bool IsContinue(TMouseEventHandler *aHandler, TShiftState aShift, int X, int Y) override;
  // The state stays after a release.
  TEventClass ChangeClass() override { return nullptr; }
  TEventMakerClass EventMaker() override { return &TTrayEventMaker::Make; }
  // The board drags the whole tray on the sprite layer; other objects as
  // the object state drags them.
  void BeginDrag(TCommonObj *aObj, bool aTrace) override;

  // The pen-trace mode: an object that can be traced with the pen is taken
  // off the tray and draws its trace until it is put back on the board.
  bool StartPenTrace(int X, int Y);
  void TracePress(TMouseButton aButton, TShiftState aShift, int X, int Y);
  void TraceMove(TShiftState aShift, int X, int Y);
  void TraceRelease(TMouseButton aButton, TShiftState aShift, int X, int Y);

  TTrayEx *Tray() const { return FTrayEx; }
  TCommonObj *Board() const { return FTrayObj; }
  TCommonObj *PenTraced() const { return FMyTracer; }

protected:
  TrayEvent(TMouseEventHandler *aOwner, TCommonObj *aObj);

private:
  bool IsBoard(TCommonObj *aObj) const;
  bool RotateOnly(TCommonObj *aObj) const;
  // Whether an object from the board's place in the page on can be taken
  // in at (X, Y) by a click.
  bool HoldableAt(int X, int Y);
  // The hand-point cursor over a held or holdable object, the cross over a
  // grip of a resizable board, the hand over the board; false off it.
  bool UpdateTrayCursor(int X, int Y);
  // The rotation cursor near a grip of a turnable board.
  bool RotationCursor(TShiftState aShift, int X, int Y);
  // After a click, or a drag with flag bit 5: everything on the board is
  // gathered; after any other drag only what lies at the last point.
  void Finish(bool aDragged, int X, int Y);
  // The handler's hooks back to this state.
  void TakeHooksBack();
  // Lets go of the pen tracer made for the board's drag.
  void ReleaseBoardTracer();
  void SetHandlerHooksToTrace();

  TTrayEx *FTrayEx = nullptr;
  TCommonObj *FTrayObj = nullptr;
  int FTrayObjId = -1;
  // The object pen-traced off the tray; null when none.
  TCommonObj *FMyTracer = nullptr;
  TPenTracer *FTracerPen = nullptr;
  // The pen tracer made for a drag of the whole tray; null when none.
  TPenTracer *FBoardTracer = nullptr;
  bool FTraceOn = false;
  // The tray itself is being dragged: its drag is on the undo.
  bool FTrayDrag = false;
};

class TrayGrabEvent : public TExGrabEvent {
  LUMORA_EVENT(TrayGrabEvent, TExGrabEvent)
public:
  // A rotation grip of the board turns the whole tray about the board's
  // centre; anything else as the grip state does it.
  void MouseDown(TMouseButton aButton, TShiftState aShift, int X, int Y) override;
  void MouseMove(TShiftState aShift, int X, int Y) override;
  void MouseUp(TMouseButton aButton, TShiftState aShift, int X, int Y) override;
  TEventMakerClass EventMaker() override { return &TTrayEventMaker::Make; }

  TObjMode Mode() const { return FMode; }

protected:
  TrayGrabEvent(TMouseEventHandler *aOwner, TCommonObj *aObj) : TExGrabEvent(aOwner, aObj) {}

private:
  TTrayEx *FTrayEx = nullptr;
  TCommonObj *FTrayObj = nullptr;
  TObjMode FMode = omNon;
  // The grip of the board being turned; null when the state acts as the
  // plain grip state.
  TGrab *FTrayGrab = nullptr;
};

} // namespace lumora
