/*
 * Turns mouse input on a page into calls on one current state object, and swaps that state for the
 * next. A state's constructor routes the handler's hooks to its own methods, and its destructor
 * clears them, so two ordinary states must never overlap. A maker lives for one change: its
 * constructor settles the class, asking the object first and then its link or a tray behind it,
 * and ConstructEvent frees the old state before it builds the new one. Cursor choice and grip
 * tests read the handler's grab state, which the states share through it.
 */
#include "shell/input/MouseEvents.h"

#include "core/model/CustomCompo.h"
#include "core/model/CustomMaker.h"
#include "core/model/Interfaces.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "platform/ui/Cursors.h"
#include "shell/controls/ButtonMediator.h"
#include "shell/controls/CurrentMode.h"
#include "shell/input/Drag.h"
#include "shell/input/Grips.h"
#include "shell/input/MouseHandler.h"

namespace lumora {

namespace {

// The grip under the point when the grips are shown.
TGrab *GripAt(TMouseEventHandler *aHandler, int X, int Y) {
  TGripGrabs *grips = aHandler->GripGrabs();
  return grips && grips->Visible() ? grips->PtInGrab(X, Y) : nullptr;
}

} // namespace

std::unique_ptr<TCustomEvent> TObjEventClass::Create(TMouseEventHandler *aOwner,
                                                     TCommonObj *aObj) const {
  // A class described without a factory yields null, so the caller has to cope with getting no
  // state.
  return Factory ? Factory(aOwner, aObj) : nullptr;
}

// ---- TCustomEvent ----

TEventClass TCustomEvent::StaticClass() {
  // One static record per class: its address is the class's identity, which TMouseEventMaker
  // compares to tell whether the current state can stay.
  static const TObjEventClass info{"TCustomEvent", nullptr, nullptr};
  return &info;
}

TCustomEvent::TCustomEvent(TMouseEventHandler *aOwner, TCommonObj *aObj)
    : FObj(aObj), FHandler(aOwner), FDrag(aOwner ? aOwner->Drag() : nullptr) {
  // Runs before the body of a derived constructor, so hooks that a subclass installs there
  // survive.
  if (FHandler) FHandler->ClearHooks();
}

TCustomEvent::TCustomEvent(TMouseEventHandler *aOwner, TCommonObj *aObj, TKeepHooks)
    : FObj(aObj), FHandler(aOwner), FDrag(aOwner ? aOwner->Drag() : nullptr),
      FClearHooksOnFree(false) {}

TCustomEvent::~TCustomEvent() {
  if (FHandler && FClearHooksOnFree) FHandler->ClearHooks();
}

void TCustomEvent::SetTergetObj(TCommonObj *aObj) {
  // FObj is not changed here; a state that can be retargeted has to store the new object in its
  // ChangeObj override.
  if (aObj != FObj) ChangeObj(aObj);
}

void TCustomEvent::ChangeObj(TCommonObj *) {}

TSysInfo *TCustomEvent::Sys() const {
  return FHandler->Sys();
}

TGrabState TCustomEvent::GrabState() const {
  return FHandler->GrabState();
}
void TCustomEvent::SetGrabState(TGrabState aState) {
  FHandler->SetGrabState(aState);
}
TObjMode TCustomEvent::ObjMode() const {
  return FHandler->ObjMode();
}
void TCustomEvent::SetObjMode(TObjMode aMode) {
  FHandler->SetObjMode(aMode);
}
void TCustomEvent::SetCursor(TCursor aCursor) {
  FHandler->SetCursor(aCursor);
}

void TCustomEvent::InstallHooks() {
  // The hooks capture this, so they must not outlive the state; the destructor clears them. The
  // calls are virtual and resolved when an event arrives, which is why a base constructor may
  // install them.
  FHandler->OnMouseDown = [this](TMouseButton b, TShiftState s, int x, int y) {
    MouseDown(b, s, x, y);
  };
  FHandler->OnMouseMove = [this](TShiftState s, int x, int y) { MouseMove(s, x, y); };
  FHandler->OnMouseUp = [this](TMouseButton b, TShiftState s, int x, int y) {
    MouseUp(b, s, x, y);
  };
  FHandler->OnDblClick = nullptr;
}

void TCustomEvent::UpdateCursor(int X, int Y, TShiftState aShift) {
  const TGrabState state = GrabState();
  if (state == gsNormal || state == gsOpen || state == gsStandby) {
    if (TGrab *grip = GripAt(FHandler, X, Y)) {
      // Ctrl alone shows the turning cursor, as does the rotate program mode without Ctrl. Alt
      // suppresses both, leaving the grip's own cursor.
      const bool ctrlOnly = aShift.Contains(ssCtrl) && !aShift.Contains(ssAlt);
      if (FObj && (ctrlOnly || (!aShift.Contains(ssAlt) && ProgramButtonsIn(Sys(), omRotate))))
        SetCursor(crRound);
      else
        SetCursor(grip->Cursor() == crDefault ? crCross : grip->Cursor());
      return;
    }
    // Any hit inside FObj counts here, even when Search returns something other than FObj itself.
    // A cursor of 0 from the object means it has no preference and gives crHand.
    if (FObj && FObj->Search(TRealPoint{double(X), double(Y)}, k_noRock)) {
      TCursor cursor = 0;
      if (IRepresent *represent = Supports<IRepresent>(FObj)) cursor = represent->Cursor(X, Y);
      SetCursor(cursor != 0 ? cursor : crHand);
      return;
    }
    SetCursor(SearchCursor(X, Y, k_noRock));
    return;
  }
  if (state == gsMoving)
    SetCursor(crHand);
  else if (state == gsKeyin)
    SetCursor(crHandPoint);
  else
    SetCursor(SearchCursor(X, Y, k_noRock));
}

TEventMakerClass TCustomEvent::EventMaker() {
  return &TMouseEventMaker::Make;
}

TCommonObj *TCustomEvent::SearchObj(int X, int Y, TSearch aKind) {
  TCommonObj *root = FHandler->Root();
  return root ? root->Search(TRealPoint{double(X), double(Y)}, aKind) : nullptr;
}

TCursor TCustomEvent::SearchCursor(int X, int Y, TSearch aKind) {
  return SearchObj(X, Y, aKind) ? crHandPoint : crDefault;
}

void TCustomEvent::GetObjList(TObjList &aList) {
  aList.clear();
  // The list gets exactly one entry, which is null when the state has no object.
  aList.push_back(FObj);
}

// ---- TCustomObjEvent ----

TCustomObjEvent::TCustomObjEvent(TMouseEventHandler *aOwner, TCommonObj *aObj)
    : TCustomEvent(aOwner, aObj) {
  InstallHooks();
}

void TCustomObjEvent::OpenAt(int X, int Y) {
  if (!FObj || !FDrag) return;
  FDrag->Open(FObj);
  const TRect bounds = FObj->BoundsRect();
  // Whole-pixel halves, rounded toward zero as integer division does. The
  // bounds' own corner counts: an object made about the origin (a movie)
  // lies centred on the point as one made from it does.
  const int w = bounds.Right - bounds.Left, h = bounds.Bottom - bounds.Top;
  // For bounds from 10 to 31, w is 21 and its half 10, so X = 100 gives 100 - 10 - 10 = 80: the
  // left edge goes to 90 and the right to 111.
  const TRealPoint offset{double(X - bounds.Left - w / 2), double(Y - bounds.Top - h / 2)};
  if (offset.rx != 0 || offset.ry != 0) FDrag->MoveGrab(offset);
  // Must follow the move, because the object is remade from the drag rectangle; the grips are
  // refreshed after that, to fit the result.
  if (FObj->Maker()) FObj->Maker()->ReMake(FDrag->DragRect());
  FDrag->RefreshGrabs();
  SetGrabState(gsOpen);
}

// ---- TCustomGrabEvent ----

TCustomGrabEvent::TCustomGrabEvent(TMouseEventHandler *aOwner, TCommonObj *aObj)
    : TCustomEvent(aOwner, aObj) {
  InstallHooks();
}

TObjMode TCustomGrabEvent::CheckGrab(TObjMode aObjMode, int X, TShiftState aShift, int Y) {
  TGrab *grip = GripAt(FHandler, X, Y);
  const bool left = aShift.Contains(ssLeft);
  const TGrabState state = GrabState();
  // With the left button held the code goes on even without a grip, so a drag whose pointer has
  // run off its grip still gets a mode.
  if (!left && !grip) {
    // Compares by enumerator order: the states from gsNormal to gsStandby must stay contiguous in
    // TGrabState.
    if (state < gsNormal || state > gsStandby) {
      SetCursor(SearchCursor(X, Y, k_noRock));
    } else if (FObj && FObj->Search(TRealPoint{double(X), double(Y)}, k_allObj) == FObj) {
      SetCursor(aShift.Contains(ssCtrl) ? crHandPoint : crHand);
    } else {
      SetCursor(SearchCursor(X, Y, k_noRock));
    }
    return omNon;
  }
  const bool ctrl = aShift.Contains(ssCtrl), alt = aShift.Contains(ssAlt);
  TObjMode mode;
  // An omRotate passed in wins over every key, even Ctrl+Alt. Otherwise Ctrl alone turns, Ctrl+Alt
  // gives omNon, and no Ctrl resizes only in gsOpen.
  if ((ctrl && !alt) || aObjMode == omRotate)
    mode = omRotate;
  else if (ctrl && alt)
    mode = omNon;
  else if (state == gsOpen)
    mode = omSizing;
  else
    mode = omNon;
  if (mode == omRotate)
    SetCursor(crRound);
  else if (mode == omSizing)
    SetCursor(grip && grip->Cursor() != crDefault ? grip->Cursor() : crCross);
  else
    SetCursor(crCross);
  // While hovering, the cursor already previews the mode, but the caller is told omNon until the
  // button is down.
  return left ? mode : omNon;
}

// ---- TMouseEventMaker ----

std::unique_ptr<TEventMaker> TMouseEventMaker::Make(TMouseEventHandler *aHandler,
                                                    TEventClass aEvent, TCommonObj *aObj) {
  return std::make_unique<TMouseEventMaker>(aHandler, aEvent, aObj);
}

TMouseEventMaker::TMouseEventMaker(TMouseEventHandler *aHandler, TEventClass aEvent,
                                   TCommonObj *aObj)
    : FHandler(aHandler), FObj(aObj), FMouseEvent(aHandler->MouseEvent()) {
  // No class asked keeps the state as it is, whatever the object's links.
  if (!FMouseEvent || !aEvent) return;
  TEventClass resolved = aEvent;
  if (aObj) {
    if (TEventClass own = aObj->OwnEvent(aHandler, aEvent))
      resolved = own;
    else
      resolved = LinkedEventClass(aEvent);
  }
  // A null FEventClass tells ConstructEvent to hand back the current state, which has just been
  // retargeted instead of rebuilt.
  if (resolved == FMouseEvent->ClassType()) {
    FMouseEvent->SetTergetObj(aObj);
    FEventClass = nullptr;
  } else {
    FEventClass = resolved;
  }
}

TEventClass TMouseEventMaker::LinkedEventClass(TEventClass aEvent) {
  TCommonObj *linked = FObj ? FObj->GetLinkedObj() : nullptr;
  TEventClass result = nullptr;
  // In author mode a link counts only when FObj itself has awTray, and FTray stays null, so no
  // tray adopts the new state.
  if (CurrentSysMode(FHandler->Context()) == smAuthor) {
    if (linked && FObj->Param.ActType.Contains(awTray)) result = linked->OwnEvent(FHandler, aEvent);
    return result ? result : aEvent;
  }
  if (linked && (FObj->Param.ActType.Contains(awTray) || linked->Param.ActType.Contains(awTray))) {
    FTray = linked;
    result = linked->OwnEvent(FHandler, aEvent);
  } else if (auto *page = dynamic_cast<TCustomCompo *>(FHandler->Root())) {
    // Without a usable direct link, the page is searched for trays under the centre of FObj. Each
    // match replaces the one before, so the last tray the iterator delivers wins.
    TCommonObj *candidate = nullptr;
    TTrayIterator trays(page, FObj);
    while (trays.HasNext()) {
      TCommonObj *o = trays.GetObject();
      TCommonObj *t = o ? o->GetLinkedObj() : nullptr;
      if (t && t->Search(FObj->BCenter(), k_allObj) == t) candidate = t;
    }
    if (candidate) {
      FTray = candidate;
      result = candidate->OwnEvent(FHandler, aEvent);
    }
  }
  // A tray that does not list FObj cannot supply the class. FTray remains set, though, so it is
  // still offered the state that gets built.
  if (FTray && FTray->IndexOf(FObj) < 0) return aEvent;
  return result ? result : aEvent;
}

std::unique_ptr<TCustomEvent> TMouseEventMaker::ConstructEvent() {
  std::unique_ptr<TCustomEvent> current = FHandler->TakeMouseEvent();
  if (!FEventClass) return current;
  if (current) {
    // Called while the state is still whole, so the callback can rely on it.
    if (current->OnDestroy) current->OnDestroy(FHandler);
    // Has to come before Create: the old destructor clears the handler's hooks and would otherwise
    // wipe those of the new state. FMouseEvent must not be used from here on.
    current.reset();
  }
  BetweenStates();
  // The result may be null, and the old state is already gone by then. Only a tray that implements
  // ITray gets to adopt the new state.
  std::unique_ptr<TCustomEvent> made = FEventClass->Create(FHandler, FObj);
  if (made)
    if (auto *tray = dynamic_cast<ITray *>(FTray)) tray->AdoptEvent(made.get());
  return made;
}

// ---- TTrayIterator ----

namespace {

// The filter behind TTrayIterator: one frame per composite level, each testing objects against the
// page and start priority held by the iterator.
class TTrayHasNext : public TLmHasNext {
public:
  TTrayHasNext(THasNext *aParent, TCustomCompo *aCompo) : TLmHasNext(aParent, aCompo) {
    // Nested frames inherit the start object and its position.
    THasNext *p = aParent;
    // Climbs past the enclosing frames until the parent is the iterator itself. If that is no
    // TTrayIterator, FIterator stays null and IsTarget rejects everything.
    while (auto *frame = dynamic_cast<TTrayHasNext *>(p))
      p = frame->Parent();
    FIterator = dynamic_cast<TTrayIterator *>(p);
  }
  bool IsTarget(TCommonObj *o) override {
    if (!FIterator || !o) return false;
    TCommonObj *t = o->GetLinkedObj();
    if (!t || t->GetLinkedObj() != o) return false;
    if (!Supports<IRepresent>(o)) return false;
    if (!t->Param.ActType.Contains(awTray)) return false;
    const TObjInfo &info = t->ObjInfo();
    if (!info.FormType.Contains(otExec) || !info.ActType.Contains(awTray)) return false;
    // Strictly less, so with a start priority of 5 the objects at 0 to 4 qualify, while the start
    // object itself does not.
    return FIterator->Page()->PriorityOf(o) < FIterator->StartPriority();
  }

private:
  TTrayIterator *FIterator = nullptr;
};

} // namespace

TTrayIterator::TTrayIterator(TCustomCompo *aPage, TCommonObj *aObj)
    : TLmIterator(HasNextClass<TTrayHasNext>()), FPage(aPage), FObj(aObj),
      FPriority(aPage ? aPage->PriorityOf(aObj) : -1) {
  // Begun in the body, not in the base constructor: the frames cast their parent to TTrayIterator
  // and read FPage and FPriority, which must be set by then. Without a page the walk is never
  // begun.
  if (aPage) Begin(aPage);
}

} // namespace lumora
