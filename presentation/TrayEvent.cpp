/*
 * Turns mouse input on a presentation tray into drags, take-ins, releases and rotations. Presses
 * and moves step through the grab states normal, open, standby and moving, and input on an object
 * that is no board goes on to the base event. FTrayEx, FTrayObj and FMyTracer carry the tray, its
 * board and a traced object from one call to the next. While a pen trace runs, the handler's three
 * mouse hooks point to the Trace functions; the usual hooks return once the object is pressed back
 * onto the board. Turning the tray by a grip is a state class of its own, which acts on the tray
 * only after its press has found a grip.
 */
#include "presentation/TrayEvent.h"

#include "core/drawable/DrawObj.h"
#include "core/drawable/ExecUndo.h"
#include "core/model/CustomCompo.h"
#include "core/model/CustomMaker.h"
#include "core/model/Interfaces.h"
#include "core/model/ObjPool.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "presentation/ExecContext.h"
#include "presentation/ExecSupport.h"
#include "presentation/SpriteList.h"
#include "presentation/TrayEx.h"
#include "shell/controls/Action.h"
#include "shell/input/MouseHandler.h"
#include "shell/modes/CommandActions.h"

namespace lumora {

namespace {

// The tray of aObj: aObj itself or its linked object.
TTrayEx *TrayOf(TCommonObj *aObj) {
  // The cast gives null for a null aObj, so only the next line has to test it.
  if (auto *tray = dynamic_cast<TTrayEx *>(aObj)) return tray;
  return aObj ? dynamic_cast<TTrayEx *>(aObj->GetLinkedObj()) : nullptr;
}

TRealPoint At(int X, int Y) {
  return {double(X), double(Y)};
}

// The editing mode of the system state aSys, else aOwn.
TObjMode CurrentObjMode(const TSysInfo *aSys, TObjMode aOwn) {
  return aSys ? aSys->ObjMode() : aOwn;
}

} // namespace

// ---- TTrayEventMaker ----

std::unique_ptr<TEventMaker> TTrayEventMaker::Make(TMouseEventHandler *aHandler, TEventClass aEvent,
                                                   TCommonObj *aObj) {
  return std::make_unique<TTrayEventMaker>(aHandler, aEvent, aObj);
}

// ---- TrayEvent ----

TrayEvent::TrayEvent(TMouseEventHandler *aOwner, TCommonObj *aObj) : TExObjEvent(aOwner, aObj) {
  FObj = aObj;
  if (TExDrag *drag = ExDrag()) drag->DelayTime = 3;
  // May find no tray and leave FTrayEx null; MouseDown then looks again.
  FindTray(aObj);
}

TrayEvent::~TrayEvent() {
  // Has to run before FTracerPen is cleared below: it leaves the context's tracer alone as long as
  // a pen trace is set.
  ReleaseBoardTracer();
  // A pen trace that is still going on ends with the state, while its
  // context stands (the handler may be freed after it).
  const TCoreContext *context = FHandler ? FHandler->StandingContext() : nullptr;
  TExecContext *exec = context ? ExecContextIfAny(*context) : nullptr;
  // The comparison with the current tracer keeps one that was put in place since from being reset.
  // Close comes before the reset, after which FTracerPen must not be used.
  if (FTracerPen && exec && TPenTracer::Current(*exec) == FTracerPen) {
    if (FMyTracer) FTracerPen->Close(FMyTracer, FTrayEx);
    exec->PenTracer.reset();
  }
  FTracerPen = nullptr;
  FMyTracer = nullptr;
}

// An object without a tray changes nothing, so the tray found last stays in use.
void TrayEvent::FindTray(TCommonObj *aObj) {
  if (TTrayEx *tray = TrayOf(aObj)) SetTray(tray);
}

void TrayEvent::SetTray(TTrayEx *aTray) {
  FTrayEx = aTray;
  FTrayObj = aTray ? aTray->Board() : nullptr;
  auto *page = dynamic_cast<TCustomCompo *>(FHandler ? FHandler->Root() : nullptr);
  // The board's index in the page's pool, not its object id; -1 when page, pool or board is
  // missing.
  FTrayObjId = page && page->Pool() && FTrayObj ? page->Pool()->IndexOf(FTrayObj) : -1;
}

bool TrayEvent::IsBoard(TCommonObj *aObj) const {
  // Tests the act and not identity with FTrayObj, so the board of another tray counts too.
  return HasAct(aObj, awTray);
}

bool TrayEvent::RotateOnly(TCommonObj *aObj) const {
  // Compares the whole set: with atDrag added to these three, the object is no longer rotate-only.
  return aObj && aObj->Param.ActType == TActType{atShow, atRotate, awTray};
}

// Makes aObj the object of this state. A board that already shows its grips is not activated again
// but goes to gsOpen, and during a move or key input it leaves FObj and the state untouched. Any
// other object becomes active and starts at gsNormal.
void TrayEvent::ChangeObj(TCommonObj *aObj) {
  if (!aObj) {
    TExObjEvent::ChangeObj(nullptr);
    return;
  }
  TGripGrabs *grips = FHandler->GripGrabs();
  const bool boardUnderGrips =
      aObj == FTrayObj && grips && grips->OwnObj() == aObj && grips->Visible();
  if (aObj != FTrayObj || !boardUnderGrips) {
    FObj = aObj;
    FHandler->SetActiveObj(aObj);
    SetGrabState(gsNormal);
  } else if (GrabState() != gsMoving && GrabState() != gsKeyin) {
    FObj = aObj;
    SetGrabState(gsOpen);
  }
  // Only an object with a link partner can bring in another tray; a plain one keeps the present
  // tray.
  if (aObj->GetLinkedObj()) FindTray(aObj);
}

// Tells whether a click at the point would take something in. MouseDown uses it to show the
// board's grips only where the press meets nothing to take.
bool TrayEvent::HoldableAt(int X, int Y) {
  auto *page = dynamic_cast<TCustomCompo *>(FHandler->Root());
  if (!FTrayEx || !page || !page->Pool()) return false;
  const TObjList entries(page->Pool()->begin(), page->Pool()->end());
  // Objects before the board in the page's pool lie behind it and are passed over: with the board
  // at index 3 of 10, entries 3 to 9 are tested. A board not in the pool gives a negative index,
  // raised to 0.
  const int from = std::max(page->Pool()->IndexOf(FTrayObj), 0);
  for (size_t i = size_t(from); i < entries.size(); ++i)
    if (entries[i] != page && FTrayEx->CanHold(entries[i], 4, X, Y, false)) return true;
  return false;
}

void TrayEvent::MouseDown(TMouseButton aButton, TShiftState aShift, int X, int Y) {
  if (!FTrayEx) FindTray(FObj);
  // A press on the board over an object the click would take in presses
  // that object.
  if (FTrayEx && IsBoard(FObj) && !RotateOnly(FObj)) {
    TCommonObj *hit = SearchObj(X, Y, k_Tray);
    if (hit && hit != FObj && FTrayEx->CanHold(hit, 4, X, Y, false)) ChangeObj(hit);
  }
  // Asked again, because ChangeObj above may have swapped the board for the object lying on it.
  if (!IsBoard(FObj)) {
    // A tracer object takes the press for itself, before the base event can start an ordinary
    // drag.
    if (StartPenTrace(X, Y)) return;
    FOnTheTray = FTrayObj && FObj && FTrayObj->Search(FObj->BCenter(), k_allObj) == FTrayObj;
    TExObjEvent::MouseDown(aButton, aShift, X, Y);
    return;
  }
  if (FTrayEx) FTrayEx->ChangeActType_P();
  FOpenPos = {X, Y};
  TExDrag *drag = ExDrag();
  TGripGrabs *grips = FHandler->GripGrabs();
  // The first press only opens the board. MouseUp leaves the state at gsOpen after a click, so the
  // next press takes the branch below and can get ready for a drag.
  if (GrabState() == gsNormal) {
    SetGrabState(gsOpen);
    if (FObj == FTrayObj && !HoldableAt(X, Y)) {
      if (grips) grips->Invalidate(true);
      // The board stays at the back, behind what it holds.
      if (drag) drag->OpenGrab(FObj, false);
      if (grips) grips->Invalidate(true);
    }
    return;
  }
  if (GrabState() == gsOpen) {
    // Only an object with atAction and without atDrag falls back to gsNormal. One without
    // atAction, or with both, goes to standby when CanDrag agrees.
    if (!HasAct(FObj, atAction) || HasAct(FObj, atDrag)) {
      if (drag && drag->CanDrag(gsOpen, aShift)) SetGrabState(gsStandby);
    } else {
      SetGrabState(gsNormal);
    }
  }
}

void TrayEvent::MouseMove(TShiftState aShift, int X, int Y) {
  if (!IsBoard(FObj)) {
    TExObjEvent::MouseMove(aShift, X, Y);
    return;
  }
  TExDrag *drag = ExDrag();
  // A drag needs two steps, gsOpen to gsStandby and gsStandby to gsMoving, each let through by
  // CanDrag, so one small move does not start it. The states that break out fall through to the
  // cursor choice below.
  switch (GrabState()) {
  case gsOpen:
    if (drag && drag->CanDrag(gsOpen, aShift)) SetGrabState(gsStandby);
    break;
  case gsStandby:
    if (drag && drag->CanDrag(gsStandby, aShift)) {
      if (TGripGrabs *grips = FHandler->GripGrabs()) grips->HideGrab();
      FHandler->update();
      if (FTrayEx && (FObj == FTrayEx || FObj == FTrayObj)) {
        // Dragging the board means dragging the tray with all it lists. FObj is set before
        // BeginDrag, which looks at FObj to tell a tray drag from an ordinary one.
        FObj = FTrayEx;
        BeginDrag(FTrayEx, true);
      }
      SetGrabState(gsMoving);
      SetCursor(crHand);
      return;
    }
    break;
  case gsMoving: {
    // Measured from the last position, not from the press: from (100, 50) to (104, 47) moves by
    // (4, -3), and FOpenPos then becomes (104, 47).
    const TRealPoint offset{double(X - FOpenPos.x()), double(Y - FOpenPos.y())};
    if (drag && (offset.rx != 0 || offset.ry != 0)) {
      drag->MoveGrab(offset);
      drag->DragDraw({});
    }
    FOpenPos = {X, Y};
    SetCursor(crHand);
    return;
  }
  case gsNormal:
  case gsKeyin:
  case gsCoating:
    break;
  default:
    return;
  }
  // The order is the priority: rotation first, then the tray's own cursors, and the base choice
  // only when both return false.
  if (RotationCursor(aShift, X, Y) || UpdateTrayCursor(X, Y)) return;
  UpdateCursor(X, Y, aShift);
}

// True means the cursor has been settled, even when it is crDefault away from the grips; the hand
// cursors are then not tried. Ctrl or the rotate mode turns it on, and Alt turns it off.
bool TrayEvent::RotationCursor(TShiftState aShift, int X, int Y) {
  TCommonObj *board = FTrayObj;
  const bool turning = HasAct(board, atRotate) && !aShift.Contains(ssAlt) &&
                       (aShift.Contains(ssCtrl) || ObjMode() == omRotate) &&
                       !HasPlainLinkTarget(board);
  if (!turning) return false;
  auto *grips = dynamic_cast<TExGrabs *>(FHandler->GripGrabs());
  SetCursor(grips && grips->NearGrab(board, X, Y, 45) ? crRound : crDefault);
  return true;
}

bool TrayEvent::UpdateTrayCursor(int X, int Y) {
  auto *page = dynamic_cast<TCustomCompo *>(FHandler->Root());
  if (!FTrayEx || !FTrayObj || !page || !page->Pool()) return false;
  const TRealPoint at = At(X, Y);
  const TObjList entries(page->Pool()->begin(), page->Pool()->end());
  const int from = std::max(page->Pool()->IndexOf(FTrayObj), 0);
  // Uses the same CanHold test as MouseDown, so the pointing hand appears where a press would go
  // to the object instead of the board. Held objects under the pointer get it too.
  for (size_t i = size_t(from); i < entries.size(); ++i) {
    TCommonObj *obj = entries[i];
    if (obj == FTrayObj || obj == page) continue;
    const bool held = FTrayEx->Contains(obj) && FTrayEx->HitTestObj(obj, at);
    if (held || FTrayEx->CanHold(obj, 4, X, Y, false)) {
      SetCursor(crHandPoint);
      return true;
    }
  }
  // Off the board this returns false, and the caller falls back to the ordinary cursor.
  if (FTrayObj->Search(at, k_allObj) != FTrayObj) return false;
  TGripGrabs *grips = FHandler->GripGrabs();
  const bool onGrip = grips && grips->Visible() && grips->OwnObj() == FTrayObj &&
                      grips->PtInGrab(X, Y) && HasAct(FTrayObj, atSize);
  SetCursor(onGrip ? crCross : crHand);
  return true;
}

void TrayEvent::BeginDrag(TCommonObj *aObj, bool aTrace) {
  if (!IsBoard(FObj) || !FTrayEx) {
    TExObjEvent::BeginDrag(aObj, aTrace);
    return;
  }
  TExDrag *drag = ExDrag();
  if (!drag) return;
  // The whole tray's drag is one undo step, taken back when it moved
  // nothing.
  TCoreContext &context = FHandler->Context();
  // Recorded before the tray moves, so that the step holds the place it started from.
  if (IExecUndo *undo = ExecUndo(context)) undo->Drag(FTrayEx, false);
  // Tells MouseUp that an undo step was begun here; only then does it call UnDrag.
  FTrayDrag = true;
  drag->Open(FTrayEx);
  TSpriteList &layer = SpriteList(context);
  layer.StartDrag(FTrayEx);
  layer.MoveSprite(FTrayEx);
  // The board's trace recorder is told that a trace starts; the tracer is
  // let go when the drag ends, so that it keeps no object of this page.
  if (aTrace && FTrayObj && TTracer::CanTrace(FTrayObj))
    FBoardTracer = TPenTracer::Construct(ExecContextOf(FHandler->Context()), FTrayObj);
}

void TrayEvent::ReleaseBoardTracer() {
  const TCoreContext *context = FHandler ? FHandler->StandingContext() : nullptr;
  // While FTracerPen is set, the current tracer serves the pen trace and must stay. It is also
  // kept when it is no longer the one this state made; FBoardTracer is forgotten in either case.
  if (FBoardTracer && !FTracerPen && context)
    if (TExecContext *exec = ExecContextIfAny(*context);
        exec && TPenTracer::Current(*exec) == FBoardTracer)
      exec->PenTracer.reset();
  FBoardTracer = nullptr;
}

void TrayEvent::Finish(bool aDragged, int X, int Y) {
  if (!FTrayEx) return;
  // A click with flags 0x1F gathers without a point, and a drag with the same flags gathers at the
  // release point. With 0x3F, where the loose bit is set, a drag gathers like a click.
  if (!aDragged || (FTrayEx->TrayFlags() & TTrayBase::kLooseBit))
    FTrayEx->Gather(false, nullptr);
  else
    FTrayEx->GatherAt({X, Y}, nullptr);
}

void TrayEvent::MouseUp(TMouseButton aButton, TShiftState aShift, int X, int Y) {
  if (aButton != mbLeft) return;
  if (!IsBoard(FObj)) {
    TExObjEvent::MouseUp(aButton, aShift, X, Y);
    return;
  }
  if (!FTrayEx) return;
  const uint8_t flags = FTrayEx->TrayFlags();
  FTrayEx->ChangeActType_M();
  switch (GrabState()) {
  case gsOpen:
  case gsStandby:
    // A release before the tray moved counts as a click. With Shift it releases what is held, and
    // ReleaseAll is told whether bit 2 is set, as it is in 0x1F.
    if (aShift.Contains(ssShift))
      FTrayEx->ReleaseAll((flags & TTrayBase::kReleaseBit) != 0);
    else
      Finish(false, X, Y);
    SetGrabState(gsOpen);
    break;
  case gsMoving: {
    Finish(true, X, Y);
    TExDrag *drag = ExDrag();
    if (drag) drag->Close(true);
    if (TGripGrabs *grips = FHandler->GripGrabs()) grips->Invalidate(true);
    SetGrabState(gsNormal);
    FTrayEx->ReMake();
    if (FTrayDrag)
      if (IExecUndo *undo = ExecUndo(FHandler->Context())) undo->UnDrag(FTrayEx);
    FTrayDrag = false;
    ReleaseBoardTracer();
    break;
  }
  default:
    break;
  }
}

bool TrayEvent::IsContinue(TMouseEventHandler *aHandler, TShiftState aShift, int X, int Y) {
  // A running trace keeps this state wherever the pointer goes, without asking the base class.
  if (FMyTracer) return true;
  return TExObjEvent::IsContinue(aHandler, aShift, X, Y);
}

// ---- The pen-trace mode ----

void TrayEvent::SetHandlerHooksToTrace() {
  // The lambdas hold this state by pointer, so the hooks may be called only while it lives.
  FHandler->OnMouseDown = [this](TMouseButton b, TShiftState s, int x, int y) {
    TracePress(b, s, x, y);
  };
  FHandler->OnMouseMove = [this](TShiftState s, int x, int y) { TraceMove(s, x, y); };
  FHandler->OnMouseUp = [this](TMouseButton b, TShiftState s, int x, int y) {
    TraceRelease(b, s, x, y);
  };
}

void TrayEvent::TakeHooksBack() {
  InstallHooks();
}

// Returns false before changing anything when there is no tray, object or tracer, so MouseDown can
// go on with the ordinary press.
bool TrayEvent::StartPenTrace(int X, int Y) {
  if (!FTrayEx || !FObj) return false;
  TPenTracer *tracer = TPenTracer::IsTracer(ExecContextOf(FHandler->Context()), FObj);
  if (!tracer) return false;
  FTracerPen = tracer;
  FOpenPos = {X, Y};
  SetHandlerHooksToTrace();
  // From here until TracePress puts the object back, a non-null FMyTracer marks the trace as
  // running; the Trace functions and IsContinue go by it.
  FMyTracer = FObj;
  tracer->TrayPenMode(FObj, X, Y);
  // Straight off the tray: no take-out rule, no filter run.
  if (TAbObjPool *pool = FTrayEx->ListPool(); pool && pool->IndexOf(FObj) > 0) pool->Remove(FObj);
  FObj->ReMake();
  FTrayEx->ReMake();
  TExDrag *drag = ExDrag();
  TGripGrabs *grips = FHandler->GripGrabs();
  if (GrabState() == gsNormal) {
    SetGrabState(gsOpen);
    if (drag) drag->OpenGrab(FObj, false);
    if (grips) grips->HideGrab();
  } else if (GrabState() == gsOpen) {
    SetGrabState(gsStandby);
  }
  return true;
}

// Where the press lands decides: off the board it begins a stroke, on the board it puts the object
// back and ends the trace.
void TrayEvent::TracePress(TMouseButton, TShiftState aShift, int X, int Y) {
  if (!FMyTracer || !FTracerPen) return;
  FOpenPos = {X, Y};
  const bool onBoard = FTrayObj && FTrayObj->Search(At(X, Y), k_allObj) == FTrayObj;
  if (!onBoard) {
    FTracerPen->Start(FMyTracer, X, Y);
    SetGrabState(gsMoving);
    // Lets TraceRelease tell the release of the first click from one that follows a stroke.
    FTraceOn = true;
    return;
  }
  // A tray whose flags take nothing back ends the trace all the same: the
  // pen would otherwise keep every press of the page for itself.
  if (!FTrayEx->PutIn(FMyTracer, 4)) FTrayEx->PutIn(FMyTracer, 5);
  // Closing the drag and remaking the tray may shift the object, and the tracer gets that shift as
  // a last move before Stop. A centre going from (200, 80) to (190, 85) passes (-10, 5).
  const TRealPoint before = FMyTracer->BCenter();
  TExDrag *drag = ExDrag();
  TGripGrabs *grips = FHandler->GripGrabs();
  if (drag) drag->Close(true);
  if (grips) grips->Invalidate(true);
  FTrayEx->ReMake();
  const TRealPoint after = FMyTracer->BCenter();
  FTracerPen->Move(FMyTracer, SubRealPoint(after, before), aShift);
  FTracerPen->Stop(FMyTracer, FTrayEx);
  TCommonObj *traced = FMyTracer;
  // Cleared after the last tracer call that needs it; traced keeps the object for its grips below.
  FMyTracer = nullptr;
  FTraceOn = false;
  if (drag) drag->OpenGrab(traced, false);
  if (grips) grips->HideGrab();
  TakeHooksBack();
  SetGrabState(gsNormal);
}

void TrayEvent::TraceMove(TShiftState aShift, int X, int Y) {
  if (!FMyTracer) return;
  TExDrag *drag = ExDrag();
  switch (GrabState()) {
  case gsOpen:
    if (drag && drag->CanDrag(gsOpen, aShift)) SetGrabState(gsStandby);
    return;
  case gsStandby:
    if (drag && drag->CanDrag(gsStandby, aShift)) {
      if (TGripGrabs *grips = FHandler->GripGrabs()) grips->HideGrab();
      FHandler->update();
      // The base version is named so that only the traced object is dragged, with no undo step for
      // the tray.
      TExObjEvent::BeginDrag(FMyTracer, false);
      SetGrabState(gsMoving);
      SetCursor(crHand);
    }
    return;
  case gsMoving: {
    SetCursor(crHand);
    const TRealPoint offset{double(X - FOpenPos.x()), double(Y - FOpenPos.y())};
    FOpenPos = {X, Y};
    if (offset.rx == 0 && offset.ry == 0) return;
    if (FTracerPen) FTracerPen->Move(FMyTracer, offset, aShift);
    if (drag) {
      drag->MoveGrab(offset);
      drag->DragDraw({});
    }
    return;
  }
  default:
    return;
  }
}

void TrayEvent::TraceRelease(TMouseButton, TShiftState, int X, int Y) {
  if (!FMyTracer || !FTracerPen) return;
  // Ends the stroke but not the trace: FMyTracer stays set, so after a release off the board
  // another press can start the next stroke.
  FTracerPen->Close(FMyTracer, FTrayEx);
  const bool onBoard = FTrayObj && FTrayObj->Search(At(X, Y), k_allObj) == FTrayObj;
  if (!onBoard) return;
  // No stroke has begun yet, so this release belongs to the click that picked the object up: mode
  // 4 takes it out of the tray.
  if (!FTraceOn && FTrayEx) {
    FTrayEx->TakeOut(FMyTracer, 4);
    FTrayEx->ReMake();
  }
  // The object stays on the mouse until the next press.
  SetGrabState(gsMoving);
  FOpenPos = {X, Y};
  TExDrag *drag = ExDrag();
  if (drag) drag->OpenGrab(FMyTracer, false);
  TExObjEvent::BeginDrag(FMyTracer, false);
  if (TGripGrabs *grips = FHandler->GripGrabs()) grips->Invalidate(true);
}

// ---- TrayGrabEvent ----

void TrayGrabEvent::MouseDown(TMouseButton aButton, TShiftState aShift, int X, int Y) {
  // Null means that the tray is not being turned, so MouseMove and MouseUp go to the base event.
  // It is set again only after every early return below.
  FTrayGrab = nullptr;
  TShiftState held = aShift;
  // Only CheckGrab sees the added left button; the base event gets the shift state as it came.
  held.Include(ssLeft);
  FMode = CheckGrab(CurrentObjMode(Sys(), ObjMode()), X, held, Y);
  TTrayEx *tray = FMode == omRotate ? TrayOf(FObj) : nullptr;
  if (FMode != omRotate || !tray || !tray->Board()) {
    // Rotation asked for on an object without a tray is dropped. A tray without a board keeps the
    // mode, but still goes to the base event.
    if (FMode == omRotate && !tray) FMode = omNon;
    TExGrabEvent::MouseDown(aButton, aShift, X, Y);
    return;
  }
  if (!HasAct(FObj, atSize) && !HasAct(FObj, atRotate)) return;
  FTrayEx = tray;
  FTrayObj = tray->Board();
  auto *grips = dynamic_cast<TExGrabs *>(FHandler->GripGrabs());
  TExDrag *drag = ExDrag();
  if (!grips || !drag) return;
  TGrab *grip = grips->Visible() ? grips->PtInGrab(X, Y) : nullptr;
  // With hidden grips, or a press beside them, the board's own grips are opened and the nearest
  // one within reach is taken. If there is none, the press does nothing.
  if (!grip) {
    drag->OpenGrab(FTrayObj, false);
    grip = grips->NearGrab(X, Y, 140);
  }
  if (!grip) return;
  SetGrabState(gsOpen);
  FOpenPos = {X, Y};
  grips->HideGrab();
  FHandler->update();
  // Every member's state is one undo step.
  if (IExecUndo *undo = ExecUndo(FHandler->Context())) {
    // The tray itself is skipped without being counted, so three members are passed as 0, 1 and 2.
    int continued = 0;
    for (TCommonObj *member : *FTrayEx->Pool())
      if (member && member != FTrayEx) undo->Edit(euTransform, member, continued++);
  }
  drag->SetOwnObj(FTrayObj);
  drag->FindPin();
  SpriteList(FHandler->Context()).StartDrag(FTrayEx);
  grips->SetActiveGrab(grip);
  FTrayGrab = grip;
  SetGrabState(gsMoving);
  if (FCenter) FCenter->SetPos(FTrayObj->BCenter());
}

void TrayGrabEvent::MouseMove(TShiftState aShift, int X, int Y) {
  if (!FTrayGrab || !FTrayEx) {
    TExGrabEvent::MouseMove(aShift, X, Y);
    return;
  }
  TExDrag *drag = ExDrag();
  TCommonObj *board = FTrayEx->Board();
  IRepresent *represent = Supports<IRepresent>(board);
  if (drag && board && board->ICan(atShow) && HasAct(board, atRotate) && represent) {
    const TRealPoint offset{double(X - FOpenPos.x()), double(Y - FOpenPos.y())};
    const int no = FTrayGrab->Tag();
    // The angle around the pin is tried first; only when it is 0 does the board work one out from
    // the grip number and the offset.
    double angle = drag->AngleByPin(TPoint{X, Y}, offset);
    if (angle == 0) {
      TGrabRect grabs = drag->DragRect();
      angle = represent->RotateAngle(no, offset, grabs);
    }
    if (angle != 0) FTrayEx->RotateInside(angle, board->BCenter());
    drag->SetOwnObj(board);
    SpriteList(FHandler->Context()).MoveSprite(FTrayEx);
    drag->PolygonToGrab();
    // The next offset starts at the turned grip, not at the pointer. If the grip lands at (107.6,
    // 61.2), FOpenPos becomes (108, 61), and any gap to the pointer counts in the next move.
    const TRealPoint at = drag->GetDragGrab(no);
    if (at.rx > -2147483647.0) FOpenPos = {RoundReal(at.rx), RoundReal(at.ry)};
  }
  if (FCenter && board) {
    FCenter->SetPos(board->BCenter());
    if (FCenter->Visible()) SpriteList(FHandler->Context()).ShowCenter(FCenter->Pos(), FCenter);
  }
}

void TrayGrabEvent::MouseUp(TMouseButton aButton, TShiftState aShift, int X, int Y) {
  if (!FTrayGrab || !FTrayEx) {
    TExGrabEvent::MouseUp(aButton, aShift, X, Y);
    return;
  }
  FTrayGrab = nullptr;
  if (TExDrag *drag = ExDrag()) {
    // MouseMove left the board as the drag's object; the tray is set again so that Close ends the
    // drag for the whole tray.
    drag->SetOwnObj(FTrayEx);
    drag->Close(true);
  }
  if (FCenter) FCenter->SetVisible(false);
  if (FMode == omRotate)
    if (TGripGrabs *grips = FHandler->GripGrabs()) grips->HideGrab();
  TAction *rotate = CommandAction(FHandler->Context(), QStringLiteral("GrabRotate"));
  // The rotate mode lasts for one turn, unless the GrabRotate command is checked and keeps it on.
  if (!rotate || !rotate->Checked()) SetObjMode(omNon);
}

} // namespace lumora
