#include "programs/AnimatorEvents.h"

#include "core/model/CustomMaker.h"
#include "core/model/Link.h"
#include "programs/Animator.h"
#include "shell/input/Drag.h"
#include "shell/input/Grips.h"
#include "shell/input/MouseHandler.h"
#include "shell/undo/AbUndo.h"

namespace lumora {

namespace {

TAbUndo *Undo() {
  return dynamic_cast<TAbUndo *>(AuthorUndo());
}

// The shown key's object when it lies under the point.
TCommonObj *GhostAt(TAnimator *aAnimator, int X, int Y) {
  if (!aAnimator) return nullptr;
  TVirtObj *shown = aAnimator->ActiveVirt(0);
  if (!shown) return nullptr;
  TCommonObj *ghost = shown->OneSelf();
  return ghost->Search(IntRealPoint(X, Y), k_allObj) ? ghost : nullptr;
}

} // namespace

// ---- TAnimator's states ----

const TObjEventClass *TAnimator::OwnEvent(TMouseEventHandler *, const TObjEventClass *aEvent) {
  if (GetMakeInfo().SysMode == smExec || !aEvent) return nullptr;
  if (aEvent->InheritsFrom(TTakeObjEvent::StaticClass())) {
    SetCurrentAnimator(this);
    return TAmnObjEvent::StaticClass();
  }
  if (TAnmLinkEvent::StaticClass()->InheritsFrom(aEvent)) {
    SetCurrentAnimator(this);
    return TAnmLinkEvent::StaticClass();
  }
  return nullptr;
}

// ---- TAmnObjEvent ----

TAmnObjEvent::TAmnObjEvent(TMouseEventHandler *aOwner, TCommonObj *aObj)
    : TAuthorObjEvent(aOwner, aObj), FSelf(dynamic_cast<TAnimator *>(aObj)) {
  if (!FSelf) return;
  FVirtEntry = std::make_unique<TVirtEntry>(FSelf);
  FSelf->SetVirtObjEntry(FVirtEntry.get());
  if (TAbUndo *undo = Undo()) undo->SetAnim(FSelf);
}

TAmnObjEvent::~TAmnObjEvent() {
  FVirtEntry.reset();
  if (TAbUndo *undo = Undo(); undo && FSelf && undo->Anim() == FSelf) undo->SetAnim(nullptr);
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
    if (TAbUndo *undo = Undo()) {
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
  if (TAbUndo *undo = Undo()) undo->SetAnim(FSelf);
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
  if (TAbUndo *undo = Undo()) {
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
  if (!FSelf) FSelf = CurrentAnimator();
  if (!FSelf) return;
  FVirtEntry = std::make_unique<TVirtEntry>(FSelf);
  if (TAbUndo *undo = Undo()) undo->SetAnim(FSelf);
}

TAnmLinkEvent::~TAnmLinkEvent() {
  if (FSelf) FSelf->HideVirtObj();
  FVirtEntry.reset();
  if (TAbUndo *undo = Undo(); undo && FSelf && undo->Anim() == FSelf) undo->SetAnim(nullptr);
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
      if (IAuthorUndo *undo = AuthorUndo()) undo->Add(auLink, FSelf, hit);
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

} // namespace lumora
