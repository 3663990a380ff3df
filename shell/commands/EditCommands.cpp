/*
 * Carries out the editing commands on the page's active object or multi-selection, using the mouse
 * handler passed to each call. The handler's mouse event, object mode and grab state are the
 * shared state: a command checks them, changes the object or selection, and leaves them ready for
 * the next input. Mirroring, turning and arrow-key moves record an undo step before they touch
 * anything. Tool modes first ask ActionIsDown whether they are being switched on or off, which
 * also keeps the toolbar in step. TKeyCommands adds a guard that drops arrow keys arriving during
 * a move.
 */
#include "shell/commands/EditCommands.h"

#include <QString>
#include <climits>

#include "core/drawable/ExecServices.h"
#include "core/model/CommonObj.h"
#include "core/model/CustomCompo.h"
#include "core/model/CustomMaker.h"
#include "core/model/Interfaces.h"
#include "core/model/LeafObj.h"
#include "core/model/ObjPool.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "platform/ui/Clipboard.h"
#include "shell/clipboard/Copier.h"
#include "shell/controls/Action.h"
#include "shell/controls/ButtonMediator.h"
#include "shell/controls/PicButton.h"
#include "shell/input/Adsorb.h"
#include "shell/input/Drag.h"
#include "shell/input/Grips.h"
#include "shell/input/MouseHandler.h"
#include "shell/input/MultiTrac.h"
#include "shell/modes/AuthorHandler.h"
#include "shell/undo/AuthorUndo.h"

namespace lumora {

namespace {

// Has no effect without a system state or when its Adsorb() is of another type, so callers need
// not check first.
void SetSnapping(const TMouseEventHandler &aHandler, bool aOn) {
  const TSysInfo *sys = aHandler.Sys();
  if (auto *snap = sys ? dynamic_cast<TAdsorb__ *>(sys->Adsorb()) : nullptr)
    snap->SetAdsorbMode(aOn);
}

// Asks the system state whether aState may be taken now (it takes it).
// Without a system state every state is allowed.
bool ValidGrabState(const TMouseEventHandler &aHandler, TGrabState aState) {
  TSysInfo *sys = aHandler.Sys();
  return !sys || sys->IsValidGrabState(aState);
}

// The multi-selection tracker of the current mouse state; null when the
// state is no multi-selection.
TMultiTrac *CurrentTrac(TMouseEventHandler &aHandler) {
  auto *multi = dynamic_cast<TCustomMultiObjEvent *>(aHandler.MouseEvent());
  return multi ? multi->MultiTrac() : nullptr;
}

// Mirror (true) or upside-down turn of the active drawable object.
void TransformActive(TMouseEventHandler &aHandler, bool aMirror) {
  if (!ValidGrabState(aHandler, gsNone)) return;
  TCommonObj *obj = aHandler.ActiveObj();
  auto *leaf = dynamic_cast<TRepreLeaf *>(obj);
  // Objects that are not TRepreLeaf are left alone, and nothing is recorded for them.
  if (!leaf) return;
  const TSysInfo *sys = aHandler.Sys();
  // Outside authoring the step goes to the presentation's undo. Authoring, or a missing system
  // state, uses the author's undo. Either way it is recorded before the change, while the old
  // state is still there.
  if (sys && sys->SysMode() != smAuthor) {
    if (IExecUndo *undo = ExecUndo(aHandler.Context())) undo->Edit(euTransform, leaf, 0);
  } else {
    RecordAuthorUndo(aHandler.Context(), auEdit, leaf);
  }
  TCustomMaker *maker = leaf->Maker();
  // Marks the area the object covers now; the second Invalidate below marks the area after the
  // change. Dropping either could leave stale pixels.
  if (maker) maker->Invalidate(false);
  if (aMirror) {
    leaf->ReverseObj();
    if (maker) maker->SetCenter();
  } else {
    leaf->TurnUpside();
  }
  if (maker) {
    maker->Update();
    maker->Invalidate(false);
  }
  // The grips were placed for the old shape, so they are brought up to date last.
  if (TDrag *drag = aHandler.Drag()) drag->UpdateGrab(leaf);
}

} // namespace

// Repaints both the base window and the handler itself. The rectangle runs to 32767 in each
// direction in place of the page's real size.
void RepaintPage(TMouseEventHandler &aHandler) {
  if (TBaseWindow *base = aHandler.BaseWindow())
    base->Invalidate(TRect{0, 0, SHRT_MAX, SHRT_MAX}, false);
  aHandler.update();
}

// ---- Editing ----

void DeleteExecute(TMouseEventHandler &aHandler, TAction *aDelete) {
  const TGrabState grab = aHandler.GrabState();
  // No deletion during text entry or a move, nor in object modes other than omNon and omActive:
  // rotating or linking leaves the object in place.
  if (grab == gsKeyin || grab == gsMoving) return;
  const TObjMode mode = aHandler.ObjMode();
  if (mode != omNon && mode != omActive) return;
  // The current mouse event does the removing, so it must be called before CreateEvent sets up the
  // next one.
  if (TCustomEvent *state = aHandler.MouseEvent()) state->RemoveObj();
  if (TGripGrabs *grips = aHandler.GripGrabs()) grips->HideGrab();
  aHandler.SetGrabState(gsNormal);
  // aDelete may be null, as it is when ObjCutExecute calls.
  aHandler.CreateEvent(aDelete, omNon);
}

void ObjCopyExecute(TMouseEventHandler &aHandler) {
  ClipboardClear();
  aHandler.ObjectCopy(false);
}

void ObjCutExecute(TMouseEventHandler &aHandler) {
  // The copy must come first, because the deletion takes away the object it is made from.
  aHandler.ObjectCopy(true);
  DeleteExecute(aHandler, nullptr);
}

void ObjPasteExecute(TMouseEventHandler &aHandler) {
  aHandler.ObjectPaste();
}

void ObjTextTablePasteExecute(TMouseEventHandler &aHandler) {
  aHandler.ObjectTextTablePaste();
}

// Gathers the root's objects and replaces the mouse event with a multi-selection over them. An
// empty page keeps the normal event, but the action is still checked at the end.
void SelectAllExecute(TMouseEventHandler &aHandler, TAction *aSelectAll) {
  aHandler.CreateNormalEvent();
  auto *root = dynamic_cast<TCustomCompo *>(aHandler.Root());
  auto *author = dynamic_cast<TAuthorHandler *>(&aHandler);
  if (root && author && author->Copier()) {
    TMultiCopy gathered(root, author->Copier());
    // The rectangle spans nearly the whole int range, so no object is left out because of its
    // position.
    gathered.CreateObjList(TRect{-2147483647, -2147483647, 2147483647, 2147483647});
    if (gathered.Count() > 0) {
      aHandler.ClearActive();
      // The old event is taken out of the handler, told through OnDestroy and freed before its
      // successor is built, so the two never exist together.
      std::unique_ptr<TCustomEvent> current = aHandler.TakeMouseEvent();
      if (current && current->OnDestroy) current->OnDestroy(&aHandler);
      current.reset();
      std::unique_ptr<TCustomEvent> made = TMultiObjEvent::OverList(&aHandler, &gathered);
      // A plain pointer is kept because made is empty after the move; the handler owns the event
      // from then on.
      auto *multi = static_cast<TMultiObjEvent *>(made.get());
      aHandler.SetMouseEvent(std::move(made));
      if (TMultiTrac *trac = multi->MultiTrac()) {
        trac->Refresh();
        trac->Invalidate();
      }
    }
  }
  if (aSelectAll) aSelectAll->SetChecked(true);
}

// Releases the tool buttons and switches snapping off before going back to the normal event. This
// is the way out of a selection made by SelectAllExecute.
void ClearSelectExecute(TMouseEventHandler &aHandler, TAction *aSelectAll) {
  ClearProgramButtons(aHandler.Context());
  SetSnapping(aHandler, false);
  aHandler.CreateNormalEvent();
  if (aSelectAll) aSelectAll->SetChecked(false);
}

void ObjRockExecute(TMouseEventHandler &aHandler, TCommonObj *&aPopupObj, TAction *aObjRock) {
  TCommonObj *obj = aPopupObj ? aPopupObj : aHandler.ActiveObj();
  // The popup object serves one call only. Clearing it through the reference makes the next call
  // fall back to the active object.
  aPopupObj = nullptr;
  if (auto *multi = dynamic_cast<TMultiCopy *>(obj)) {
    // Each member flips on its own, so a mixed selection stays mixed: locked, unlocked becomes
    // unlocked, locked.
    for (TCommonObj *member : *multi->Pool())
      if (member) member->Param.Rocking = !member->Param.Rocking;
    return;
  }
  // The tracker is consulted only when there is neither a popup object nor an active one.
  if (TMultiTrac *trac = obj ? nullptr : CurrentTrac(aHandler)) {
    for (int i = 0; i < trac->Count(); ++i)
      if (TCommonObj *member = trac->GetObjs(i)) member->Param.Rocking = !member->Param.Rocking;
    return;
  }
  // Pages and books carry no editing lock.
  const bool pageObject = obj && (!obj->ObjInfo().FormType.Contains(otPage) ||
                                  dynamic_cast<IRepresent *>(obj) != nullptr);
  if (pageObject) {
    obj->Param.Rocking = !obj->Param.Rocking;
    return;
  }
  // Reached when there is nothing that can be locked; the action is then greyed out.
  if (aObjRock) aObjRock->SetEnabled(false);
}

void EditUndo1Execute(TMouseEventHandler &aHandler) {
  IAuthorUndo *undo = AuthorUndo(aHandler.Context());
  if (!undo || !undo->CanUndo()) return;
  // The selection is dropped before the undo runs, since the step may replace or remove the very
  // object that is active.
  aHandler.ClearActive();
  TCommonObj *obj = undo->ExecuteUndo();
  // Only an ordinary object is selected again. A key frame, or no object at all, leads back to the
  // normal event.
  if (obj && dynamic_cast<IKeyFrame *>(obj)) {
    aHandler.ClearActive();
    aHandler.CreateNormalEvent();
  } else if (obj) {
    aHandler.CreateEvent(TAuthorObjEvent::StaticClass(), obj);
  } else {
    aHandler.ClearActive();
    aHandler.CreateNormalEvent();
  }
  RepaintPage(aHandler);
}

void RevesingExecute(TMouseEventHandler &aHandler) {
  TransformActive(aHandler, true);
}

void TurnUpsideExecute(TMouseEventHandler &aHandler) {
  TransformActive(aHandler, false);
}

// ---- Modes ----

bool ActionIsDown(TAction *aAction, TP1PicButton *aSender, TButtonMediator *aMediator) {
  if (!aAction) return false;
  // A pressed toolbar button decides by its own state. Without one, as from a menu, the action's
  // check mark decides and is passed to the mediator so that the button follows it.
  if (aSender) return aSender->State() == bsDown;
  const bool checked = aAction->Checked();
  if (aMediator) aMediator->SetState(aAction, checked);
  return checked;
}

// Switches rotation on or off. The present grab state is checked against itself, and if it is
// refused the check mark is taken back so that the action does not look active.
void ObjRotateExecute(TMouseEventHandler &aHandler, TAction *aAction, TP1PicButton *aSender) {
  if (!ValidGrabState(aHandler, aHandler.GrabState())) {
    if (aAction) aAction->SetChecked(false);
    return;
  }
  if (ActionIsDown(aAction, aSender, ProgramButtonMediator(aHandler.Context()))) {
    aHandler.CreateEvent(aAction, omRotate);
    aHandler.SetObjMode(omRotate);
  } else {
    aHandler.SetObjMode(omNon);
    aHandler.SetGrabState(gsNormal);
  }
}

void SpoitExecute(TMouseEventHandler &aHandler, const TPaintTools &aTools, TAction *aSender,
                  TP1PicButton *aButton) {
  if (!ValidGrabState(aHandler, gsSpoit)) {
    if (aTools.Spoit) aTools.Spoit->SetChecked(false);
    return;
  }
  // The action is recognised by its name, so renaming it would stop this command. CoatingExecute
  // depends on its action's name in the same way.
  if (!aSender || aSender->Name() != QStringLiteral("Spoit")) return;
  const bool down = ActionIsDown(aSender, aButton, ProgramButtonMediator(aHandler.Context()));
  aSender->SetChecked(down);
  // The two paint tools exclude each other: switching this one on unchecks the other action, and
  // the code at the end releases the other button.
  if (down && aTools.Coating) aTools.Coating->SetChecked(false);
  if (down) {
    aHandler.CreateEvent(aSender, omSpoit);
  } else {
    aHandler.SetObjMode(omNon);
    aHandler.SetGrabState(gsNormal);
  }
  if (aTools.BrushButton && aTools.BrushButton->State() == bsDown)
    aTools.BrushButton->SetState(bsUp);
}

void CoatingExecute(TMouseEventHandler &aHandler, const TPaintTools &aTools, TAction *aSender,
                    TP1PicButton *aButton) {
  if (!ValidGrabState(aHandler, gsNone)) {
    if (aTools.Coating) aTools.Coating->SetChecked(false);
    return;
  }
  if (!aSender || aSender->Name() != QStringLiteral("Coating")) return;
  const bool down = ActionIsDown(aSender, aButton, ProgramButtonMediator(aHandler.Context()));
  aSender->SetChecked(down);
  if (down && aTools.Spoit) aTools.Spoit->SetChecked(false);
  // Leaves a running spoit grab first, so that coating does not start in that state.
  if (aHandler.GrabState() == gsSpoit) aHandler.SetGrabState(gsNormal);
  if (down) {
    aHandler.CreateEvent(aSender, omCoating);
  } else {
    aHandler.SetObjMode(omNon);
    aHandler.SetGrabState(gsNormal);
  }
  if (aTools.SpoitButton && aTools.SpoitButton->State() == bsDown)
    aTools.SpoitButton->SetState(bsUp);
}

void LinkExecute(TMouseEventHandler &aHandler, TAction *aObjLink, TP1PicButton *aSender,
                 TAction *aShowProperty) {
  TCommonObj *active = aHandler.ActiveObj();
  // Having no active object counts like a cell: neither can be linked, so the command ends link
  // mode instead of starting it.
  const bool cell = !active || active->ObjInfo().Name.contains(QStringLiteral("セル"));
  // ActionIsDown stands first so that it runs even for a cell and the mediator still learns the
  // state.
  if (!ActionIsDown(aObjLink, aSender, ProgramButtonMediator(aHandler.Context())) || cell) {
    ClearProgramButtons(aHandler.Context(), true);
    aHandler.SetObjMode(omNon);
    SetSnapping(aHandler, false);
    // The object stays selected and gets a fresh editing event in place of the linking one.
    if (active) aHandler.CreateEvent(TAuthorObjEvent::StaticClass(), active);
    return;
  }
  // Already linking: nothing to start. (The mediator counts as in link
  // mode as soon as the pressed button is down, before this runs.)
  if (aHandler.ObjMode() == omLink) return;
  TButtonMediator *mediator = ProgramButtonMediator(aHandler.Context());
  if (mediator && aObjLink) mediator->SetButtonState(aObjLink, bsDown);
  aHandler.CreateEvent(aShowProperty, omLink);
}

void AdsorbModeExecute(TMouseEventHandler &aHandler, TAction *aAction, TP1PicButton *aSender) {
  // Snapping cannot be changed while linking, so the check mark is taken back.
  if (aHandler.ObjMode() == omLink) {
    if (aAction) aAction->SetChecked(false);
    return;
  }
  SetSnapping(aHandler, ActionIsDown(aAction, aSender, ProgramButtonMediator(aHandler.Context())));
}

void ShowPropertyBoxExecute(TMouseEventHandler &aHandler, TCommonObj *aPopupObj) {
  // The first one found is used: the active object, then the popup object, then the page root, so
  // the box has something to show even with nothing selected.
  TCommonObj *target = aHandler.ActiveObj();
  if (!target) target = aPopupObj;
  if (!target) target = aHandler.Root();
  aHandler.CreateEvent(TPropertyEvent::StaticClass(), target);
  aHandler.SetObjMode(omNon);
}

// ---- Keys ----

bool ArrowKeyOffset(int aKey, bool aShift, QPoint &aOffset) {
  // One unit per press, ten with Shift. Y grows downwards, so Shift+Up gives (0, -10). For other
  // keys the answer is false and aOffset keeps its old value.
  const int step = aShift ? 10 : 1;
  switch (aKey) {
  case Qt::Key_Left:
    aOffset = QPoint(-step, 0);
    return true;
  case Qt::Key_Up:
    aOffset = QPoint(0, -step);
    return true;
  case Qt::Key_Right:
    aOffset = QPoint(step, 0);
    return true;
  case Qt::Key_Down:
    aOffset = QPoint(0, step);
    return true;
  default:
    return false;
  }
}

// Enabling also clears the busy flag; disabling only tells OnSuspend and leaves the flag to
// ArrowKeyExecute.
void TKeyCommands::SetArrowKeyEnabled(bool aValue) {
  if (aValue) FArrowKeyHandling = false;
  if (OnSuspend) OnSuspend(!aValue);
}

void TKeyCommands::ArrowKeyExecute(TMouseEventHandler &aHandler, QPoint aOffset) {
  // A key that arrives while a move is still running is dropped, not queued.
  if (FArrowKeyHandling) return;
  FArrowKeyHandling = true;
  // The flag and the key list come back however the move ends.
  struct Reset {
    TKeyCommands *self;
    ~Reset() { self->SetArrowKeyEnabled(true); }
  } reset{this};
  if (OnSuspend) OnSuspend(true);
  ArrowKeyMove(aHandler, aOffset);
}

void TKeyCommands::ArrowKeyMove(TMouseEventHandler &aHandler, QPoint aOffset) {
  const TRealPoint offset{double(aOffset.x()), double(aOffset.y())};
  if (TCommonObj *obj = aHandler.ActiveObj()) {
    TDrag *drag = aHandler.Drag();
    if (!drag) return;
    // The drag may still be attached to another object, so it is opened on the active one before
    // anything is moved.
    if (drag->Obj() != obj) drag->Open(obj);
    TGripGrabs *grips = aHandler.GripGrabs();
    TGrab *grip = grips ? grips->ActiveGrab() : nullptr;
    if (aHandler.ObjMode() != omRotate) {
      // With an active grip the arrows resize the object from that grip; without one they move it
      // whole. Each case has its own undo kind.
      if (grip) {
        RecordAuthorUndo(aHandler.Context(), auEdit, obj);
        drag->Sizzing(grip->Tag(), offset);
        drag->Close(true);
      } else {
        RecordAuthorUndo(aHandler.Context(), auNudge, obj);
        drag->MoveGrab(offset);
        drag->Close(false);
        if (!dynamic_cast<IRepresent *>(obj)) drag->RefreshGrabs();
      }
    } else if (grip) {
      RecordAuthorUndo(aHandler.Context(), auEdit, obj);
      drag->Rotate(grip->Tag(), offset);
      drag->Close(true);
    }
    return;
  }
  TMultiTrac *trac = CurrentTrac(aHandler);
  if (!trac || trac->Count() == 0) return;
  // The undo step is taken before Move, while the members still have their old positions.
  if (IAuthorUndo *undo = AuthorUndo(aHandler.Context()))
    undo->AddMulti(auNudge, trac->Objects(), false);
  trac->Invalidate();
  trac->Move(offset);
  trac->CloseDrag();
  trac->Invalidate();
}

// Acts on a multi-selection only. The tracker is invalidated before and after AltMode, so both its
// old and its new look are repainted.
void TKeyCommands::TabKeyExecute(TMouseEventHandler &aHandler) {
  TMultiTrac *trac = CurrentTrac(aHandler);
  if (!trac) return;
  trac->Invalidate();
  trac->AltMode(-1);
  trac->Refresh();
  trac->Invalidate();
}

} // namespace lumora
