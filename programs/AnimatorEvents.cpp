#include "programs/AnimatorEvents.h"

#include "core/model/CoreContext.h"
#include "core/model/CustomMaker.h"
#include "core/model/Link.h"
#include "programs/Animator.h"
#include "programs/ProgramContext.h"
#include "shell/input/Drag.h"
#include "shell/input/Grips.h"
#include "shell/input/MouseHandler.h"
#include "shell/undo/AbUndo.h"

namespace lumora {

namespace {

// The author undo stack of the context aHandler serves; null without one.
// A state reaches it through its handler, since the animation it acts on
// may be gone when it ends.
TAbUndo *Undo(const TMouseEventHandler *aHandler) {
  return aHandler ? dynamic_cast<TAbUndo *>(AuthorUndo(aHandler->Context())) : nullptr;
}

// The shown key's object when it lies under the point.
TCommonObj *GhostAt(TAnimator *aAnimator, int X, int Y) {
  if (!aAnimator) return nullptr;
  TVirtObj *shown = aAnimator->ActiveVirt(0);
  if (!shown) return nullptr;
  TCommonObj *ghost = shown->OneSelf();
  return ghost->Search(IntRealPoint(X, Y), k_allObj) ? ghost : nullptr;
}

// The animation the mouse states act on in the context aObj was made in;
// null without an object.
TAnimator *CurrentAnimatorOf(const TCommonObj *aObj) {
  TCoreContext *context = aObj ? aObj->Context() : nullptr;
  return context ? CurrentAnimator(*context) : nullptr;
}

// The same for a state of aHandler that acts on aObj, or on nothing yet:
// the context of the handler's page then.
TAnimator *CurrentAnimatorOf(TMouseEventHandler *aHandler, const TCommonObj *aObj) {
  return CurrentAnimatorOf(aObj || !aHandler ? aObj : aHandler->Root());
}

// The animator aObj is acted on through: the animator itself, or the
// current animator when aObj is one of its keys' objects.
TAnimator *AnimatorFor(TCommonObj *aObj) {
  if (auto *animator = dynamic_cast<TAnimator *>(aObj)) return animator;
  TAnimator *current = CurrentAnimatorOf(aObj);
  return current && aObj && current->GetProxy(aObj) ? current : nullptr;
}

bool IsKeyObj(TAnimator *aAnimator, TCommonObj *aObj) {
  return aAnimator && aObj && aObj != aAnimator && aAnimator->GetProxy(aObj);
}

// The ghost for a state that takes over from another animation state: the
// one before took its ghost off the page and hid it, so a key's object
// acted on shows again and is placed.
std::unique_ptr<TVirtEntry> PlaceGhost(TAnimator *aAnimator, TCommonObj *aObj) {
  if (!aAnimator) return nullptr;
  const bool key = IsKeyObj(aAnimator, aObj);
  if (key) aObj->SetVisible(true);
  auto entry = std::make_unique<TVirtEntry>(aAnimator);
  if (key) entry->RemakeVirt(aObj);
  return entry;
}

} // namespace

// ---- TRecordingInside ----

void TRecordingInside::Start(const TMouseEventHandler *aHandler, TAnimator *aAnimator) {
  if (!aHandler || !aAnimator) return;
  FContext = TKeptContext(&aHandler->Context());
  FAnimator = aAnimator;
  if (TAbUndo *undo = Undo(aHandler)) undo->SetAnim(aAnimator);
}

TRecordingInside::~TRecordingInside() {
  // The animation, which may be gone by now, is only compared.
  TCoreContext *context = FAnimator ? FContext.Get() : nullptr;
  if (auto *undo = context ? dynamic_cast<TAbUndo *>(AuthorUndo(*context)) : nullptr;
      undo && undo->Anim() == FAnimator)
    undo->SetAnim(nullptr);
}

// ---- TAmnEventMaker ----

std::unique_ptr<TEventMaker> TAmnEventMaker::Make(TMouseEventHandler *aHandler, TEventClass aEvent,
                                                  TCommonObj *aObj) {
  return std::make_unique<TAmnEventMaker>(aHandler, aEvent, aObj);
}

TAmnEventMaker::TAmnEventMaker(TMouseEventHandler *aHandler, TEventClass aEvent, TCommonObj *aObj)
    : TMouseEventMaker(aHandler, aEvent, aObj) {
  TAnimator *animator = CurrentAnimatorOf(aObj);
  if (!animator || !aEvent || !aObj || !FMouseEvent) return;
  if (aEvent->InheritsFrom(TLinkEvent::StaticClass())) {
    // Link mode asked while the animation acts is the animation's own (its
    // target and keys), also from its shown key: a key links nothing.
    if (aObj != animator) FHandler->ClearActive();
    Choose(TAnmLinkEvent::StaticClass(), animator);
    return;
  }
  TVirtObj *shown = animator->ActiveVirt(0);
  TCommonObj *ghost = shown ? shown->OneSelf() : nullptr;
  if (!ghost) return;
  if (aEvent->InheritsFrom(TAuthorObjEvent::StaticClass())) {
    if (aObj == ghost) Choose(TAmnObjEvent::StaticClass(), ghost);
  } else if (aEvent->InheritsFrom(TDeCoatingEvent::StaticClass())) {
    Choose(TAnmCoatingEvent::StaticClass(), aObj == animator ? ghost : aObj);
  } else if (aEvent->InheritsFrom(TDeSpoitEvent::StaticClass())) {
    Choose(TAnmSpoitEvent::StaticClass(), ghost);
  }
  // Selecting and grabbing keep the ghost between them; linking and
  // painting hide every ghost when they end.
  const auto keeps = [](TEventClass aKind) {
    return aKind == TAmnObjEvent::StaticClass() || aKind == TAmnGrabEvent::StaticClass();
  };
  if (keeps(FMouseEvent->ClassType()) &&
      (keeps(FEventClass) || FEventClass == TAnmCoatingEvent::StaticClass() ||
       FEventClass == TAnmSpoitEvent::StaticClass())) {
    FAnimator = animator;
    FShown = ghost;
  }
}

void TAmnEventMaker::BetweenStates() {
  if (FAnimator && FAnimator == CurrentAnimatorOf(FAnimator) && FAnimator->GetProxy(FShown))
    FShown->SetVisible(true);
}

void TAmnEventMaker::Choose(TEventClass aClass, TCommonObj *aObj) {
  FObj = aObj;
  if (FMouseEvent->ClassType() == aClass) {
    FMouseEvent->SetTergetObj(aObj);
    FEventClass = nullptr;
  } else {
    FEventClass = aClass;
  }
}

// ---- TAnimator's states ----

const TObjEventClass *TAnimator::OwnEvent(TMouseEventHandler *, const TObjEventClass *aEvent) {
  if (ContextOf(*this).MakeInfo().SysMode == smExec || !aEvent) return nullptr;
  if (aEvent->InheritsFrom(TTakeObjEvent::StaticClass())) {
    SetCurrentAnimator(ContextOf(*this), this);
    return TAmnObjEvent::StaticClass();
  }
  if (TAnmLinkEvent::StaticClass()->InheritsFrom(aEvent)) {
    SetCurrentAnimator(ContextOf(*this), this);
    return TAnmLinkEvent::StaticClass();
  }
  return nullptr;
}

// ---- TAmnObjEvent ----

TAmnObjEvent::TAmnObjEvent(TMouseEventHandler *aOwner, TCommonObj *aObj)
    : TAuthorObjEvent(aOwner, aObj), FSelf(AnimatorFor(aObj)) {
  if (!FSelf) return;
  GrabEventClass = TAmnGrabEvent::StaticClass();
  FVirtEntry = PlaceGhost(FSelf, aObj);
  FSelf->SetVirtObjEntry(FVirtEntry.get());
  FRecording.Start(FHandler, FSelf);
}

TAmnObjEvent::~TAmnObjEvent() {
  FVirtEntry.reset();
}

bool TAmnObjEvent::IsContinue(TMouseEventHandler *aHandler, TShiftState aShift, int X, int Y) {
  if (!FSelf) return TAuthorObjEvent::IsContinue(aHandler, aShift, X, Y);
  if (TGripGrabs *grips = FHandler->GripGrabs(); grips && grips->PtInGrab(X, Y)) return false;
  if (GhostAt(FSelf, X, Y) || FSelf->PtinSelf(IntRealPoint(X, Y), k_allObj)) return true;
  return TAuthorObjEvent::IsContinue(aHandler, aShift, X, Y);
}

void TAmnObjEvent::MouseDown(TMouseButton aButton, TShiftState aShift, int X, int Y) {
  if (FSelf && aButton == mbLeft) {
    TCommonObj *hit = GhostAt(FSelf, X, Y);
    if (!hit) hit = FSelf;
    if (hit != FObj) ChangeObj(hit);
  }
  TAuthorObjEvent::MouseDown(aButton, aShift, X, Y);
}

void TAmnObjEvent::MouseUp(TMouseButton aButton, TShiftState aShift, int X, int Y) {
  if (!FSelf || aButton != mbLeft) {
    TAuthorObjEvent::MouseUp(aButton, aShift, X, Y);
    return;
  }
  const TGrabState state = GrabState();
  if (state == gsMoving && FObj && FObj != FSelf) {
    // A ghost dragged: recorded as a move of its key.
    if (TAbUndo *undo = Undo(FHandler)) {
      undo->SetAnim(FSelf);
      undo->AddAnim(auDrag, FObj);
    }
    SetCursor(crDefault);
    if (FDrag) {
      FDrag->Close(true);
      FDrag->RefreshGrabs();
    }
    SetGrabState(gsOpen);
    SetObjMode(omNon);
    FSelf->SnapKeys();
    FSelf->ReMake();
    FHandler->update();
    Fid = -1;
    return;
  }
  TAuthorObjEvent::MouseUp(aButton, aShift, X, Y);
  if (TAbUndo *undo = Undo(FHandler)) undo->SetAnim(FSelf);
  if (state == gsMoving || FSelf->Count() == 0) return;
  // A click.
  ++Fid;
  if (TVirtObj *shown = FSelf->ActiveVirt(0)) {
    if (GhostAt(FSelf, X, Y)) return;
    FSelf->UpdateVartObj(shown);
  } else if (FVirtEntry) {
    FVirtEntry->RemakeVirt(FSelf->GetVirtObj(FSelf->Count() - 1)->OneSelf());
  }
  FHandler->update();
}

void TAmnObjEvent::RemoveObj() {
  if (!FSelf || FObj == FSelf) {
    if (FSelf) FSelf->HideVirtObj();
    FVirtEntry.reset();
    TAuthorObjEvent::RemoveObj();
    return;
  }
  TVirtObj *shown = FSelf->ActiveVirt(0);
  if (!shown || shown->OneSelf() != FObj) return;
  if (TAbUndo *undo = Undo(FHandler)) {
    undo->SetAnim(FSelf);
    undo->AddAnim(auDelete, FObj);
  }
  TCommonObj *gone = FObj;
  ChangeObj(FSelf);
  FSelf->RemoveKey(gone);
  FSelf->ReMake();
  FHandler->update();
}

// ---- TAnmLinkEvent ----

TAnmLinkEvent::TAnmLinkEvent(TMouseEventHandler *aOwner, TCommonObj *aObj)
    : TLinkEvent(aOwner, aObj), FSelf(dynamic_cast<TAnimator *>(FObj)) {
  if (!FSelf) FSelf = CurrentAnimatorOf(aOwner, FObj);
  if (!FSelf) return;
  FVirtEntry = std::make_unique<TVirtEntry>(FSelf);
  FRecording.Start(FHandler, FSelf);
}

TAnmLinkEvent::~TAnmLinkEvent() {
  if (FSelf) FSelf->HideVirtObj();
  FVirtEntry.reset();
}

void TAnmLinkEvent::MouseUp(TMouseButton aButton, TShiftState aShift, int X, int Y) {
  if (!FSelf || FObj != FSelf || !FSelf->Target()) {
    TLinkEvent::MouseUp(aButton, aShift, X, Y);
    return;
  }
  FChangeClass = nullptr;
  if (GrabState() != gsStandby) return;
  if (aButton == mbRight) {
    EndLink(nullptr);
    return;
  }
  if (aButton != mbLeft) return;
  if (FSelf->Count() == 0) {
    TCommonObj *hit = SearchObj(X, Y, k_noRock);
    if (hit == FSelf->Target()) {
      // A release on the target while there are no keys unlinks it.
      if (IAuthorUndo *undo = FHandler ? AuthorUndo(FHandler->Context()) : nullptr)
        undo->Add(auLink, FSelf, hit);
      FSelf->GetLink()->DoLink(hit);
      RestartLine(X, Y);
      return;
    }
    if (hit == FSelf) {
      RestartLine(X, Y);
      return;
    }
  }
  TCommonObj *made = FSelf->AddVirtObj(IntRealPoint(X, Y));
  if (made) {
    if (TCustomMaker *maker = FSelf->Maker()) maker->Update();
    FSelf->HideVirtObj();
    if (FVirtEntry) FVirtEntry->RemakeVirt(made);
  }
  if (aShift.Contains(ssCtrl)) {
    RestartLine(X, Y);
    return;
  }
  EndLink(nullptr);
}

// ---- TAmnGrabEvent ----

TAmnGrabEvent::TAmnGrabEvent(TMouseEventHandler *aOwner, TCommonObj *aObj)
    : TGrabEvent(aOwner, aObj), FSelf(AnimatorFor(aObj)) {
  GrabEventClass = StaticClass();
  if (!FSelf) return;
  FVirtEntry = PlaceGhost(FSelf, aObj);
  FRecording.Start(FHandler, FSelf);
}

TAmnGrabEvent::~TAmnGrabEvent() {
  FVirtEntry.reset();
}

void TAmnGrabEvent::MouseUp(TMouseButton aButton, TShiftState aShift, int X, int Y) {
  TGrabEvent::MouseUp(aButton, aShift, X, Y);
  if (!FSelf) return;
  // The edited key is read again from this state at the next zoom.
  FSelf->SnapKeys();
  FSelf->ReMake();
  FHandler->update();
}

void TAmnGrabEvent::ChangeObj(TCommonObj *aObj) {
  SetGrabState(aObj == FObj ? gsOpen : gsStandby);
}

void TAmnGrabEvent::RemoveObj() {
  if (!IsKeyObj(FSelf, FObj)) {
    TGrabEvent::RemoveObj();
    return;
  }
  // The key goes with its object; the object never goes as a page's.
  if (TAbUndo *undo = Undo(FHandler)) {
    undo->SetAnim(FSelf);
    undo->AddAnim(auDelete, FObj);
  }
  TCommonObj *gone = FObj;
  FObj = nullptr;
  if (FVirtEntry) FVirtEntry->DeleteEntry();
  FHandler->SetActiveObj(nullptr);
  FHandler->ClearActive();
  FSelf->RemoveKey(gone);
  FSelf->ReMake();
  FHandler->update();
}

// ---- TAnmCoatingEvent ----

TAnmCoatingEvent::TAnmCoatingEvent(TMouseEventHandler *aOwner, TCommonObj *aObj)
    : TDeCoatingEvent(aOwner, aObj), FAnimator(CurrentAnimatorOf(aOwner, aObj)) {
  if (!FAnimator) return;
  if (FObj == FAnimator) {
    TVirtObj *shown = FAnimator->ActiveVirt(0);
    FObj = shown ? shown->OneSelf() : nullptr;
  }
  FVirtEntry = PlaceGhost(FAnimator, FObj);
  FRecording.Start(FHandler, FAnimator);
}

TAnmCoatingEvent::~TAnmCoatingEvent() {
  if (FAnimator) FAnimator->HideVirtObj();
  FVirtEntry.reset();
}

bool TAnmCoatingEvent::IsContinue(TMouseEventHandler *, TShiftState, int X, int Y) {
  return GhostAt(FAnimator, X, Y) != nullptr;
}

void TAnmCoatingEvent::DoCoating(int X, int Y) {
  TDeCoatingEvent::DoCoating(X, Y);
  if (!IsKeyObj(FAnimator, FObj)) return;
  FAnimator->SnapKeys();
  FAnimator->ReMake();
}

// ---- TAnmSpoitEvent ----

TAnmSpoitEvent::TAnmSpoitEvent(TMouseEventHandler *aOwner, TCommonObj *aObj)
    : TDeSpoitEvent(aOwner, aObj), FAnimator(CurrentAnimatorOf(aOwner, aObj)) {
  FVirtEntry = PlaceGhost(FAnimator, aObj);
}

TAnmSpoitEvent::~TAnmSpoitEvent() {
  if (FAnimator) FAnimator->HideVirtObj();
  FVirtEntry.reset();
}

} // namespace lumora
