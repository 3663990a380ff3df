/*
 * Turns presses, moves and releases on the page into the work of one current state object, such as
 * idle, one object, grip drag or placing. A press first lets the current state go on; otherwise
 * the handler picks a state class from the object mode, the grips or the object under the point,
 * and the press then reaches the state through its hook. A release goes to the state first, which
 * may then name its successor. The states share the handler's grips, drag, active object and grab
 * state, and they record their changes on the undo of the current mode.
 */
#include "shell/input/SimpleHandler.h"

#include <QImage>
#include <cmath>
#include <cstdlib>

#include "core/drawable/ExecServices.h"
#include "core/drawable/ExecUndo.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CommonObj.h"
#include "core/model/CoreContext.h"
#include "core/model/CustomCompo.h"
#include "core/model/CustomMaker.h"
#include "core/model/Interfaces.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "platform/graphics/Canvas.h"
#include "platform/ui/Cursors.h"
#include "shell/controls/ButtonMediator.h"
#include "shell/controls/ColorPicker.h"
#include "shell/controls/CurrentMode.h"
#include "shell/controls/P1Graphic.h"
#include "shell/input/Adsorb.h"
#include "shell/input/Drag.h"
#include "shell/input/Grips.h"
#include "shell/undo/AuthorUndo.h"

namespace lumora {

namespace {

// Records a change on the undo of the current mode: a new object placed
// while presenting goes on the presentation undo, which takes only that.
void RecordUndo(TCoreContext &aContext, int aOperator, TCommonObj *aObj) {
  // While presenting, every operator but auCreate is dropped here and never reaches the author
  // undo; a removal must therefore go to ExecUndo directly, as TTakeObjEvent::RemoveObj does.
  if (CurrentSysMode(aContext) == smExec) {
    if (aOperator == auCreate)
      if (IExecUndo *undo = ExecUndo(aContext)) undo->NewObj(aObj, false);
    return;
  }
  if (IAuthorUndo *undo = AuthorUndo(aContext)) undo->Add(aOperator, aObj);
}

} // namespace

// ---- TSimpleHandler ----

TSimpleHandler::~TSimpleHandler() {
  // The order matters: a state's destructor may still call the handler, and the drag holds a plain
  // pointer to the grips, so the grips go last.
  FMouseEvent.reset();
  FDrag.reset();
  FGripGrabs.reset();
}

void TSimpleHandler::Construct(TMouseEventHandler *) {
  Context().MakeInfo().Install(FBase, FBase ? FBase->Canvas() : nullptr, this, RootObj);
  Create1Class = TCreateObjEvent::StaticClass();
  CreateClass = TCreateObjEvent::StaticClass();
  Create2Class = nullptr;
  MultiObjClass = nullptr;
  NormalClass = TEmptylEvent::StaticClass();
  TakeObjClass = TTakeObjEvent::StaticClass();
  // The grips come before the drag, which is given their address. The idle state is made last,
  // because its constructor calls ClearActive on this handler.
  FGripGrabs = std::make_unique<TGrabs>(FBase, CurrentSysMode(FContext));
  FDrag = std::make_unique<TObjDrag>(FContext, FGripGrabs.get(), RootObj);
  // This handle is what PageHandlerOf and PageSurfaceOf look up.
  if (TSysInfo *sys = Sys()) sys->SetGrabHandle(this);
  ChangeEvent(TEmptylEvent::StaticClass());
  FGrabState = gsNormal;
}

void TSimpleHandler::CreateEvent(TEventClass aEvent, TCommonObj *aObj) {
  if (!aEvent) return;
  // Without an object the state gets FObj, which MouseDown has just set to the object found or
  // selected.
  RunMaker(aEvent, aObj ? aObj : FObj);
}

TEventClass TSimpleHandler::TakeObjEventClass() const {
  return FActiveObj ? TakeObjClass : nullptr;
}

void TSimpleHandler::PaintGrab(TCanvas &aCanvas) {
  if (FGripGrabs && FGripGrabs->Visible()) FGripGrabs->Paint(aCanvas);
  if (FDrag) FDrag->PaintRubber(aCanvas);
  if (auto *multi = dynamic_cast<TCustomMultiObjEvent *>(FMouseEvent.get()))
    if (multi->MultiTrac()) multi->MultiTrac()->Paint(aCanvas);
}

void TSimpleHandler::ClearActive() {
  FActiveObj = nullptr;
  // The state keeps a target pointer of its own, so clearing FActiveObj alone would leave it set.
  if (FMouseEvent) FMouseEvent->SetTergetObj(nullptr);
  if (FGripGrabs) FGripGrabs->Clear();
}

void TSimpleHandler::MouseDown(TMouseButton aButton, TShiftState aShift, int X, int Y) {
  // The state's own press runs last, also when choosing the next one
  // raised.
  struct Last {
    TSimpleHandler *self;
    TMouseButton button;
    TShiftState shift;
    int x, y;
    // Running in a destructor, the press happens on every way out, and after CreateEvent, so a new
    // state gets the very press that chose it. Destructors are noexcept by default, hence
    // noexcept(false) to let an exception out. During unwinding a second exception would end the
    // program, so it is swallowed there and the first one goes on.
    ~Last() noexcept(false) {
      if (std::uncaught_exceptions() == 0)
        self->DoMouseDown(button, shift, x, y);
      else
        try {
          self->DoMouseDown(button, shift, x, y);
        } catch (...) {
        }
    }
  } last{this, aButton, aShift, X, Y};
  if (FMouseEvent && FMouseEvent->IsContinue(this, aShift, X, Y)) return;
  TEventClass next = nullptr;
  if (FObjMode == omCreate) {
    next = CreateClass;
  } else if (FGripGrabs && FGripGrabs->Visible() && FGripGrabs->Count() > 1 &&
             FGripGrabs->PtInGrab(X, Y)) {
    // Grips are tested before the objects, so a grip lying over another object still acts on the
    // selected one. No search is made; the active object is passed on.
    FObj = FActiveObj;
    next = FMouseEvent ? FMouseEvent->GrabEventClass : nullptr;
  } else {
    TCommonObj *root = Root();
    FObj = root ? root->Search(TRealPoint{double(X), double(Y)}, k_noRock) : nullptr;
    if (FObj) {
      next = TakeObjClass;
    } else {
      FObjMode = omNon;
      next = NormalClass;
    }
  }
  if (next) CreateEvent(next, nullptr);
}

void TSimpleHandler::MouseUp(TMouseButton aButton, TShiftState aShift, int X, int Y) {
  DoMouseUp(aButton, aShift, X, Y);
  // The successor is asked for after the release has run, since the answer can depend on it:
  // TCreateObjEvent names one only once an object is active.
  if (FMouseEvent) RunMaker(FMouseEvent->ChangeClass(), FObj);
}

// ---- TEmptylEvent ----

TEmptylEvent::TEmptylEvent(TMouseEventHandler *aOwner, TCommonObj *aObj)
    : TCustomObjEvent(aOwner, aObj) {
  FHandler->ClearActive();
  SetObjMode(omNon);
}

void TEmptylEvent::MouseDown(TMouseButton, TShiftState, int, int) {
  SetGrabState(gsRubber);
  FDelayCount = -2;
}

void TEmptylEvent::MouseMove(TShiftState, int X, int Y) {
  // From press to release the grab state is gsRubber, so the cursor follows the objects under the
  // pointer only between presses.
  if (GrabState() == gsNormal) SetCursor(SearchCursor(X, Y, k_noRock));
}

void TEmptylEvent::MouseUp(TMouseButton, TShiftState, int, int) {
  SetGrabState(gsNormal);
}

// ---- TTakeObjEvent ----

TTakeObjEvent::TTakeObjEvent(TMouseEventHandler *aOwner, TCommonObj *aObj)
    : TCustomObjEvent(aOwner, aObj) {
  FHandler->SetActiveObj(aObj);
  SetGrabState(gsNormal);
  GrabEventClass = TGrabEvent::StaticClass();
}

TTakeObjEvent::~TTakeObjEvent() {
  // After RemoveObj or ChangeObj with null, FObj is null and the grab state is left as it is.
  if (FObj && FHandler) FHandler->SetGrabState(gsOpen);
}

void TTakeObjEvent::ChangeObj(TCommonObj *aObj) {
  if (!aObj) {
    SetGrabState(gsNormal);
    FObj = nullptr;
    FHandler->ClearHooks();
    return;
  }
  TGripGrabs *grips = FHandler->GripGrabs();
  // Another object, or grips that belong to another object, selects anew from gsNormal. The same
  // object goes to gsOpen, except during a move or text entry, which must not be broken off.
  if (aObj != FObj || (grips && grips->OwnObj() != aObj)) {
    FObj = aObj;
    FHandler->SetActiveObj(aObj);
    SetGrabState(gsNormal);
    return;
  }
  if (GrabState() != gsMoving && GrabState() != gsKeyin) SetGrabState(gsOpen);
}

void TTakeObjEvent::MouseDown(TMouseButton, TShiftState, int X, int Y) {
  // A press during a move is ignored, because it would shift FOpenPos, the origin the drag is
  // measured from.
  if (!FObj || GrabState() == gsMoving) return;
  FOpenPos = {X, Y};
  if (GrabState() == gsNormal)
    SetGrabState(gsOpen);
  else if (GrabState() == gsOpen)
    SetGrabState(gsStandby);
}

void TTakeObjEvent::MouseMove(TShiftState aShift, int X, int Y) {
  // Each move advances at most one step, and only when the drag allows it: from gsOpen the first
  // move can reach gsStandby, the second gsMoving, and the third is the earliest that draws.
  switch (GrabState()) {
  case gsOpen:
    if (FDrag && FDrag->CanDrag(gsOpen, aShift)) SetGrabState(gsStandby);
    break;
  case gsStandby:
    if (FDrag && FDrag->CanDrag(gsStandby, aShift)) SetGrabState(gsMoving);
    break;
  case gsMoving: {
    // Measured from the press and not from the last move, so steps do not add up. A press at (100,
    // 100) and the pointer at (130, 88) give (30, -12), or (30, 0) with Shift.
    int dx = X - FOpenPos.x(), dy = Y - FOpenPos.y();
    if (aShift.Contains(ssShift)) {
      // One axis only: the larger move; equal moves keep the horizontal.
      if (std::abs(dx) < std::abs(dy))
        dx = 0;
      else
        dy = 0;
    }
    if (FDrag) FDrag->DragDraw(FDrag->OffsetGrabs(QPoint(dx, dy)));
    break;
  }
  case gsNormal:
  case gsKeyin:
  case gsCoating:
    break;
  default:
    return;
  }
  UpdateCursor(X, Y, aShift);
}

void TTakeObjEvent::MouseUp(TMouseButton, TShiftState, int, int) {
  if (GrabState() == gsStandby) {
    SetGrabState(gsOpen);
  } else if (GrabState() == gsMoving) {
    // The move is recorded ahead of Close and RefreshGrabs. While presenting, RecordUndo drops it.
    RecordUndo(FHandler->Context(), auPlainMove, FObj);
    SetCursor(crDefault);
    if (FDrag) {
      FDrag->Close(true);
      FDrag->RefreshGrabs();
    }
    SetGrabState(gsOpen);
    SetObjMode(omNon);
  }
}

void TTakeObjEvent::RemoveObj() {
  if (!FObj) return;
  TCoreContext &context = FHandler->Context();
  if (CurrentSysMode(context) == smAuthor)
    RecordUndo(context, auDelete, FObj);
  else if (IExecUndo *undo = ExecUndo(context))
    undo->Remove(FObj, false);
  // The pointer is kept aside so that the state and the handler let go of the object before the
  // drag is told to remove it.
  TCommonObj *gone = FObj;
  FObj = nullptr;
  FHandler->SetActiveObj(nullptr);
  FHandler->ClearActive();
  if (FDrag) FDrag->RemoveObj(gone);
  FHandler->update();
}

bool TTakeObjEvent::CanCoat() {
  const TSysInfo *sys = Sys();
  if (!sys || sys->ObjMode() != omCoating || !FObj) return false;
  // Only a form with a surface that is not also a stamp takes colour.
  const TFormType form = FObj->ObjInfo().FormType;
  return form.Contains(otSurface) && !form.Contains(otStamp);
}

// ---- TCreateObjEvent ----

TCreateObjEvent::TCreateObjEvent(TMouseEventHandler *aOwner, TCommonObj *aObj)
    : TCustomObjEvent(aOwner, aObj) {
  // Only the release places the object.
  FHandler->OnMouseDown = nullptr;
  FHandler->OnMouseMove = nullptr;
}

void TCreateObjEvent::MouseUp(TMouseButton, TShiftState, int X, int Y) {
  // The mode is left before the object is asked for, so the next press does not create again even
  // when no object comes back.
  SetObjMode(omNon);
  FObj = FHandler->RequestNewObj ? FHandler->RequestNewObj() : nullptr;
  if (!FObj) return;
  // An object with IRepresent is opened at the point; any other is rebuilt first and then moved
  // there.
  if (Supports<IRepresent>(FObj)) {
    OpenAt(X, Y);
  } else {
    FObj->ReMake();
    FObj->Move(TRealPoint{double(X), double(Y)}, nullptr, false);
  }
  RecordUndo(FHandler->Context(), auCreate, FObj);
  // ChangeObj with null clears FObj, so the new object is held here and then handed to the
  // handler. Being active, it makes ChangeClass answer the one-object state when the handler's
  // MouseUp asks.
  TCommonObj *made = FObj;
  ChangeObj(nullptr);
  FHandler->SetObj(made);
  FHandler->SetActiveObj(made);
}

void TCreateObjEvent::ChangeObj(TCommonObj *aObj) {
  if (aObj) return;
  FObj = nullptr;
  SetGrabState(gsNormal);
  FHandler->ClearHooks();
}

TEventClass TCreateObjEvent::ChangeClass() {
  auto *simple = dynamic_cast<TSimpleHandler *>(FHandler);
  return simple ? simple->TakeObjEventClass() : nullptr;
}

// ---- TGrabEvent ----

TGrabEvent::TGrabEvent(TMouseEventHandler *aOwner, TCommonObj *aObj)
    : TCustomGrabEvent(aOwner, aObj) {}

bool TGrabEvent::IsContinue(TMouseEventHandler *aHandler, TShiftState, int X, int Y) {
  // One visible grip under the point is enough to go on, whereas entering this state from the
  // handler's MouseDown takes more than one grip.
  TGripGrabs *grips = aHandler->GripGrabs();
  return grips && grips->Visible() && grips->PtInGrab(X, Y);
}

void TGrabEvent::MouseDown(TMouseButton, TShiftState aShift, int X, int Y) {
  FMouseDown = true;
  TGripGrabs *grips = FHandler->GripGrabs();
  FGrab = grips ? grips->PtInGrab(X, Y) : nullptr;
  if (!FGrab) return;
  IRepresent *represent = Supports<IRepresent>(FObj);
  // Alt and Ctrl together delete the point under the grip. The edit is recorded before the try and
  // taken off the author undo again when DelPoint refuses. After a deletion FGrab is null, so the
  // moves that follow do nothing.
  if (aShift.Contains(ssAlt) && aShift.Contains(ssCtrl) && represent) {
    RecordUndo(FHandler->Context(), auEdit, FObj);
    if (represent->DelPoint(FGrab->Tag())) {
      if (FDrag) {
        FDrag->PolygonToGrab();
        FDrag->RefreshGrabs();
      }
      FGrab = nullptr;
    } else if (IAuthorUndo *undo = AuthorUndo(FHandler->Context())) {
      undo->RemoveTop(auEdit, FObj);
    }
    FAdsorbGrab = false;
  } else {
    FAdsorbGrab = true;
  }
  SetGrabState(gsOpen);
  FOpenPos = {X, Y};
  if (FDrag) FDrag->PolygonToGrab();
  if (FGrab && grips) {
    grips->SetActiveGrab(FGrab);
    grips->Refresh();
  }
}

void TGrabEvent::MouseMove(TShiftState aShift, int X, int Y) {
  if (!FGrab) return;
  if (!FMouseDown) {
    UpdateCursor(X, Y, aShift);
    return;
  }
  const TSysInfo *sys = Sys();
  const TObjMode sysMode = sys ? sys->ObjMode() : omNon;
  const TObjMode mode = CheckGrab(sysMode, X, aShift, Y);
  if (mode == omNon) return;
  RecordUndo(FHandler->Context(), auEdit, FObj);
  if (!FDrag) return;
  const TRealPoint offset = FDrag->Adjust(
      FGrab->Tag(), TRealPoint{double(X - FOpenPos.x()), double(Y - FOpenPos.y())}, aShift);
  // An adjusted offset below 0.1 on both axes changes nothing: (0.05, 0.05) is dropped, (0.05, 3)
  // goes through. FAdsorbGrab stays set until the first offset that counts.
  if (std::fabs(offset.rx) < 0.1 && std::fabs(offset.ry) < 0.1) return;
  FAdsorbGrab = false;
  if (mode == omRotate) {
    if (FObj && FObj->ICan(atShow)) FDrag->Rotate(FGrab->Tag(), offset);
  } else if (mode == omSizing) {
    FDrag->Sizzing(FGrab->Tag(), offset);
  }
}

void TGrabEvent::MouseUp(TMouseButton, TShiftState, int, int) {
  if (FObj && FObj->ClassType().GrabRecordsOwnUndo())
    RecordUndo(FHandler->Context(), auClock, FObj);
  if (FDrag) {
    FDrag->Close(true);
    FDrag->RefreshGrabs();
  }
  FMouseDown = false;
}

void TGrabEvent::RemoveObj() {
  if (!FObj) return;
  RecordUndo(FHandler->Context(), auDelete, FObj);
  TCommonObj *gone = FObj;
  FObj = nullptr;
  FHandler->SetActiveObj(nullptr);
  if (FDrag) FDrag->RemoveObj(gone);
  FHandler->ClearActive();
  FHandler->update();
}

// ---- TSpoitEvent ----

TSpoitEvent::TSpoitEvent(TMouseEventHandler *aOwner, TCommonObj *aObj)
    : TCustomEvent(aOwner, aObj) {
  SetCursor(crSpoit);
}

TSpoitEvent::~TSpoitEvent() {
  if (!FHandler) return;
  FHandler->SetGrabState(gsNormal);
  FHandler->SetCursor(crDefault);
}

bool TSpoitEvent::IsContinue(TMouseEventHandler *aHandler, TShiftState, int X, int Y) {
  // With the eyedropper button up the state does not go on, and the handler chooses the next state
  // from the same press.
  if (!ProgramButtonsIn(aHandler->Sys(), omSpoit)) return false;
  TBaseWindow *base = aHandler->BaseWindow();
  TCanvas *canvas = base ? base->Canvas() : nullptr;
  if (canvas && aHandler->ColorSample) {
    // Painting on the canvas is ended before its image is read. A device that is no QImage, or a
    // point outside the image, leaves the sample as it was; the press still counts as taken.
    canvas->End();
    if (auto *image = dynamic_cast<QImage *>(canvas->Device());
        image && image->rect().contains(X, Y))
      aHandler->ColorSample->SetBackColor(FromQColor(image->pixelColor(X, Y)));
  }
  if (TColorPicker *picker = TColorPicker::Current(aHandler->Context())) picker->GradPalette();
  return true;
}

// ---- TCoatingEvent ----

TCoatingEvent::TCoatingEvent(TMouseEventHandler *aOwner, TCommonObj *aObj)
    : TCustomObjEvent(aOwner, aObj) {
  if (GrabState() != gsOpen) SetGrabState(gsNormal);
  FHandler->ClearActive();
  FObj = aObj;
}

TCoatingEvent::~TCoatingEvent() {
  if (FHandler) FHandler->SetGrabState(gsNormal);
}

void TCoatingEvent::ChangeObj(TCommonObj *aObj) {
  // Null is ignored, so the last object stays the target. The same object again opens it; another
  // one starts from gsNormal.
  if (!aObj) return;
  if (aObj == FObj) {
    SetGrabState(gsOpen);
    return;
  }
  FObj = aObj;
  FHandler->ClearActive();
  SetGrabState(gsNormal);
}

void TCoatingEvent::MouseDown(TMouseButton, TShiftState, int, int) {
  if (FObj) SetGrabState(gsCoating);
}

void TCoatingEvent::MouseMove(TShiftState aShift, int X, int Y) {
  if (IsCoatable(X, Y, nullptr))
    SetCursor(crBrush);
  else
    UpdateCursor(X, Y, aShift);
}

void TCoatingEvent::MouseUp(TMouseButton, TShiftState, int X, int Y) {
  // The colour is applied at the release, and only when the point is still coatable for the object
  // held since the press; releasing elsewhere colours nothing. MouseMove passes null instead, as
  // it is not tied to that object.
  if (GrabState() == gsCoating && IsCoatable(X, Y, FObj)) DoCoating(X, Y);
}

// ---- TCustomMultiObjEvent ----

TCustomMultiObjEvent::TCustomMultiObjEvent(TMouseEventHandler *aOwner, TCommonObj *aObj,
                                           std::unique_ptr<TMultiTrac> aMultiTrac)
    : TCustomEvent(aOwner, aObj), FMultiTrac(std::move(aMultiTrac)) {
  SetGrabState(gsMultiSelect);
  GrabEventClass = TGrabEvent::StaticClass();
  InstallHooks();
  // The overlay is repainted where the tracker's pictures were. The hook captures this state and
  // must not be called after it is gone.
  OnDestroy = [this](TMouseEventHandler *aHandler) {
    if (FMultiTrac && aHandler->BaseWindow())
      aHandler->BaseWindow()->InvalidateOverlay(FMultiTrac->ClipRect());
  };
  // Without an object the handler's active object is neither added nor dropped.
  if (!aObj) return;
  TCommonObj *active = FHandler->ActiveObj();
  if (active && active != aObj && FMultiTrac) {
    // Only the object selected before joins here, not aObj itself. AltMode(0) then makes the
    // tracker work on the shown and the action objects alike.
    FMultiTrac->AddObj(active, FHandler);
    FMultiTrac->AltMode(0);
  }
  FHandler->SetActiveObj(nullptr);
}

TCustomMultiObjEvent::TCustomMultiObjEvent(TMouseEventHandler *aOwner, TCustomCompo *aList,
                                           std::unique_ptr<TMultiTrac> aMultiTrac)
    : TCustomMultiObjEvent(aOwner, static_cast<TCommonObj *>(nullptr), std::move(aMultiTrac)) {
  // The parameter was moved from in the delegated constructor, so the member is used.
  if (FMultiTrac && aList) FMultiTrac->Add(aList);
}

TCustomMultiObjEvent::~TCustomMultiObjEvent() = default;

} // namespace lumora
