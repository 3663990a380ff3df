/*
 * Runs the mouse side of author mode as a state machine in which the handler holds one current
 * state and forwards presses, moves and releases to it. A press is offered first to property mode,
 * then to the current state through IsContinue, and otherwise ChooseNext picks the next state from
 * the mode, the grips and the object hit. After a release the state's ChangeClass names its
 * successor. Property mode is a second state laid over the current one; it borrows the handler's
 * mouse hooks and must be dropped before another state installs its own. The states share the
 * handler's drag, grips, copier and active object, and they record undo steps around their edits.
 */
#include "shell/modes/AuthorHandler.h"
#include "shell/input/MultiTrac.h"

#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>

#include "core/book/MetaBook.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CommonObj.h"
#include "core/model/CoreContext.h"
#include "core/model/CustomCompo.h"
#include "core/model/CustomMaker.h"
#include "core/model/Interfaces.h"
#include "core/model/KindNames.h"
#include "core/model/Link.h"
#include "core/model/ObjPool.h"
#include "core/support/RectOps.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "platform/graphics/Canvas.h"
#include "shell/clipboard/Copier.h"
#include "shell/controls/Action.h"
#include "shell/controls/ButtonMediator.h"
#include "shell/controls/P1Graphic.h"
#include "shell/input/Grips.h"
#include "shell/props/PropServer.h"
#include "shell/undo/AuthorUndo.h"

namespace lumora {

namespace {

// Whether the mode buttons are in aMode; without mode buttons, whether the
// handler is.
bool ButtonsIn(TMouseEventHandler *aHandler, TObjMode aMode) {
  if (TButtonMediator *mediator = ProgramButtonMediator(aHandler->Context()))
    return mediator->IsMode(aMode);
  return aHandler->ObjMode() == aMode;
}

TRealPoint At(int X, int Y) {
  return TRealPoint{double(X), double(Y)};
}

bool IsUserPart(TCommonObj *aObj) {
  return aObj && aObj->ClassType().UserMadePart();
}

// The link that aObj can make by hand: none for objects without one.
TLink *HandLink(TCommonObj *aObj) {
  if (!aObj) return nullptr;
  TLink *link = aObj->GetLink();
  // A TNullLink counts as no link, so callers test one pointer. A null from GetLink also comes out
  // as null, because the cast of a null pointer fails.
  return dynamic_cast<TNullLink *>(link) ? nullptr : link;
}

void LoadDragCopyCursor(TPlatformContext &aPlatform) {
  LoadScreenCursor(aPlatform, crDragCopy, "CAT_DRAG_COPY", 1, 1);
}

} // namespace

// ---- TAuthorHandler ----

TAuthorHandler::TAuthorHandler(TCoreContext &aContext, QWidget *aOwner, TBaseWindow *aBase,
                               TRootObj aObjList)
    : TMouseEventHandler(aContext, aOwner, aBase, std::move(aObjList)) {
  LoadDragCopyCursor(aContext.Platform());
}

TAuthorHandler::~TAuthorHandler() {
  // Property mode gives the hooks back and closes its box while the
  // handler is still whole; the base frees the state, drag and grips.
  FPropertyEvent.reset();
  // The property state's destructor has already closed its box through ClosePropBox; this releases
  // a box that stands without such a state.
  FPropbserv.reset();
}

// Sets the handler up for work. The event classes come before the first ChangeEvent, and
// RequestNewObj is set before it is handed to the copier. When aHandler is an author handler with
// a copier of its own, that copier is passed to the new one; another kind of handler, or null, is
// ignored.
void TAuthorHandler::Construct(TMouseEventHandler *aHandler) {
  Context().MakeInfo().Install(FBase, FBase ? FBase->Canvas() : nullptr, this, RootObj);
  Create1Class = TCreateObjEvent::StaticClass();
  Create2Class = TCreate2Event::StaticClass();
  CreateClass = TCreate2Event::StaticClass();
  NormalClass = TNormalEvent::StaticClass();
  TakeObjClass = TAuthorObjEvent::StaticClass();
  MultiObjClass = TMultiObjEvent::StaticClass();
  CoatingClass = TDeCoatingEvent::StaticClass();
  SpoitClass = TDeSpoitEvent::StaticClass();
  RequestNewObj = [this] { return MakeNewObj(); };
  FGripGrabs = std::make_unique<TAuthorGrabs>(FBase, smAuthor);
  FDrag = std::make_unique<TObjDrag>(FContext, FGripGrabs.get(), RootObj);
  if (TSysInfo *sys = Sys()) sys->SetGrabHandle(this);
  ChangeEvent(TNullEvent::StaticClass());
  FCopier = std::make_unique<TCopier>(Context(), dynamic_cast<TCustomCompo *>(Root()));
  FCopier->RequestNewObj = RequestNewObj;
  if (auto *previous = dynamic_cast<TAuthorHandler *>(aHandler); previous && previous->FCopier)
    FCopier->Clear(previous->FCopier.get());
}

// Ends property mode if it is on. The work is done by TPropertyEvent's destructor, which closes
// the box and gives back the saved mode and the four mouse hooks; with no property state this does
// nothing.
void TAuthorHandler::DropPropertyEvent() {
  FPropertyEvent.reset();
}

// The property state goes first because its destructor writes the saved hooks back. Done after
// ChangeEvent, that would overwrite the hooks of the new state with those of the old one.
void TAuthorHandler::CreateNullEvent() {
  DropPropertyEvent();
  ChangeEvent(TNullEvent::StaticClass());
}

void TAuthorHandler::CreateNormalEvent() {
  DropPropertyEvent();
  ChangeEvent(TNormalEvent::StaticClass());
}

// Gives up whatever step is under way and returns to the normal state. An object still being
// created is also taken off the page, while one already placed stays, because Placed has by then
// left omCreate.
void TAuthorHandler::AbandonStep() {
  auto *create = dynamic_cast<TCreate2Event *>(MouseEvent());
  // Read before the next two calls: SetObjMode(omNon) would make the test for omCreate fail, and
  // ClearActive takes the target away from the state.
  TCommonObj *unplaced = create && ObjMode() == omCreate ? create->TergetObj() : nullptr;
  SetObjMode(omNon);
  ClearActive();
  if (FDrag) FDrag->Open(nullptr); // takes an outline off the page
  if (unplaced) {
    // The state lets go of the object before it is removed, so that create, which lives until
    // CreateNormalEvent, does not keep a pointer to it.
    create->ResetObj();
    if (FDrag) FDrag->RemoveObj(unplaced);
  }
  CreateNormalEvent();
}

// Enters the state aEvent for aObj, or for FObj when aObj is null. A property class leaves the
// current mouse state in place and lays the property state over it; another class ends property
// mode and replaces the mouse state through its maker.
void TAuthorHandler::CreateEvent(TEventClass aEvent, TCommonObj *aObj) {
  if (!aEvent) return;
  if (aEvent->InheritsFrom(TPropertyEvent::StaticClass())) {
    TCommonObj *target = aObj ? aObj : FObj;
    // A property state that is already there is given the new target instead of being replaced. A
    // second one built beside it would save the first one's hooks as the ones to restore, and they
    // would point into a destroyed state.
    if (FPropertyEvent) {
      FPropertyEvent->SetTergetObj(target);
    } else {
      std::unique_ptr<TCustomEvent> made = aEvent->Create(this, target);
      FPropertyEvent.reset(static_cast<TPropertyEvent *>(made.release()));
    }
    FPropertyEvent->OpenBox();
    return;
  }
  DropPropertyEvent();
  RunMaker(aEvent, aObj ? aObj : FObj);
}

// Answers a tool button. The mode is written at once, and the cases then choose the state that
// fits it; modes without a case change just Action and FObjMode.
void TAuthorHandler::CreateEvent(TAction *aAction, TObjMode aObjMode) {
  Action = aAction;
  const TObjMode previous = FObjMode;
  FObjMode = aObjMode;
  const bool checked = aAction && aAction->Checked();
  // Asked before the switch, while the old state still stands; the cases below may replace it.
  const bool linking = dynamic_cast<TLinkEvent *>(FMouseEvent.get()) != nullptr;
  switch (aObjMode) {
  case omNon:
    CreateEvent(TNormalEvent::StaticClass(), FActiveObj);
    break;
  case omSpoit:
  case omCoating:
    if (linking) ClearProgramButtons(FContext);
    // Set again so that the chosen mode holds whatever clearing the buttons did to it. The
    // button's checked state was likewise read before the clearing, so the press still counts
    // below.
    FObjMode = aObjMode;
    if (checked)
      CreateEvent(aObjMode == omSpoit ? SpoitClass : CoatingClass, FActiveObj);
    else
      CreateEvent(TNormalEvent::StaticClass(), FActiveObj);
    break;
  case omLink:
    // Linking can start from the active object when it has a real link and is no key frame.
    // Otherwise the buttons are released and the handler rests in the null state.
    if (HandLink(FActiveObj) && !dynamic_cast<IKeyFrame *>(FActiveObj)) {
      CreateEvent(TLinkEvent::StaticClass(), FActiveObj);
    } else {
      ClearProgramButtons(FContext);
      FObjMode = omNon;
      DropPropertyEvent();
      ChangeEvent(TNullEvent::StaticClass());
    }
    break;
  case omRotate:
    // An object that is selected with its grips open stays selected, and only the mode changes to
    // rotating. Without one the normal state is entered, whose constructor sets the mode back to
    // omNon.
    if (!(FActiveObj && FGrabState == gsOpen)) CreateEvent(TNormalEvent::StaticClass(), FActiveObj);
    break;
  case omProperty:
    // The property state keeps the mode from before the button, to give
    // it back when the box closes.
    FObjMode = previous;
    CreateEvent(TPropertyEvent::StaticClass(), FActiveObj);
    break;
  case omQuit:
    CreateNullEvent();
    break;
  default:
    break;
  }
}

// Draws the editing marks over the page. A multiple selection draws its own marks and ends the
// method; otherwise the grips, the drag outline, the selection band and the link line are each
// drawn when present.
void TAuthorHandler::PaintGrab(TCanvas &aCanvas) {
  TCustomEvent *state = FMouseEvent.get();
  if (auto *multi = dynamic_cast<TMultiObjEvent *>(state)) {
    if (multi->MultiTrac()) multi->MultiTrac()->Paint(aCanvas);
    return;
  }
  if (FGripGrabs && FGripGrabs->Visible()) FGripGrabs->Paint(aCanvas);
  if (FDrag) FDrag->PaintRubber(aCanvas);
  if (auto *normal = dynamic_cast<TNormalEvent *>(state)) normal->PaintBand(aCanvas);
  if (auto *link = dynamic_cast<TLinkEvent *>(state)) link->PaintLinkLine(aCanvas);
}

void TAuthorHandler::ClosePropBox() {
  // Taken out first: a box closed from here does not report back.
  std::unique_ptr<TAbPropServ> server = std::move(FPropbserv);
  if (server && server->Showing()) server->Close();
}

// Opens the property box for aObj, or for the tracked objects of a multiple selection, after
// closing the box that is open.
void TAuthorHandler::OpenPropBox(TCommonObj *aObj) {
  ClosePropBox();
  const TMultiTrac *trac = nullptr;
  if (auto *multi = dynamic_cast<TMultiObjEvent *>(FMouseEvent.get())) trac = multi->MultiTrac();
  // Each box gets its own number, so that a late report from a replaced box is ignored. If box 1
  // reports after box 2 was opened, its serial 1 no longer equals FBoxSerial 2 and nothing is
  // closed.
  const int serial = ++FBoxSerial;
  FPropbserv = TPropServer::OpenBox(Context(), aObj, trac, [this, serial] {
    // The teacher closed the box that is still the current one.
    if (serial == FBoxSerial && FPropbserv) OnPropertyDestroy();
  });
}

// Drops the selection without touching the objects themselves: the box, both object pointers, the
// current state's target and the grips. The box goes first, so that it does not stay open on an
// object that is no longer selected.
void TAuthorHandler::ClearActive() {
  ClosePropBox();
  FObj = nullptr;
  FActiveObj = nullptr;
  if (FMouseEvent && FMouseEvent->TergetObj()) FMouseEvent->SetTergetObj(nullptr);
  if (FGripGrabs) FGripGrabs->Clear();
}

// Ending the property state closes its box as well; the second call covers a box that has no
// property state, and finds nothing when the first one has done the work.
void TAuthorHandler::OnPropertyDestroy() {
  DropPropertyEvent();
  ClosePropBox();
}

bool TAuthorHandler::HasClipData() {
  return FCopier && FCopier->Count() > 0;
}

// Copies or cuts the active object, or, when there is none, the objects of a multiple selection.
// With neither, nothing happens.
void TAuthorHandler::ObjectCopy(bool aCut) {
  if (!FCopier) return;
  if (FActiveObj) {
    FCopier->Copy(FActiveObj, aCut);
    return;
  }
  auto *multi = dynamic_cast<TMultiObjEvent *>(FMouseEvent.get());
  if (!multi || !multi->MultiTrac()) return;
  TObjList tracked;
  multi->GetObjList(tracked);
  TMultiCopy copy(dynamic_cast<TCustomCompo *>(Root()), FCopier.get());
  copy.Copy(std::vector<TCommonObj *>(tracked.begin(), tracked.end()), aCut);
}

void TAuthorHandler::ObjectPaste() {
  auto *root = dynamic_cast<TCustomCompo *>(Root());
  if (!FCopier || !root) return;
  // A single object is pasted with an offset of 5 pixels each way and becomes the active object.
  // Other counts take the path below, where an empty copier ends at the test of copy.Count().
  if (FCopier->Count() == 1) {
    FCopier->SetOffset(QPoint(5, 5));
    std::unique_ptr<TCommonObj> made = FCopier->Paste(root);
    PlacePasted(root, std::move(made));
    return;
  }
  SetCursor(crHourGlass);
  // Puts the cursor back when the method is left, including the early return and an exception.
  struct Restore {
    TAuthorHandler *self;
    ~Restore() { self->SetCursor(crDefault); }
  } restore{this};
  if (auto *multi = dynamic_cast<TMultiObjEvent *>(FMouseEvent.get()))
    if (multi->MultiTrac()) multi->MultiTrac()->Invalidate();
  TMultiCopy copy(root, FCopier.get());
  copy.Paste(root);
  copy.Regist(root);
  // Nothing was pasted, so the method leaves before the current state and selection are taken
  // apart.
  if (copy.Count() == 0) return;
  for (TCommonObj *obj : *copy.Pool())
    if (obj && obj->Maker()) obj->Maker()->Invalidate(false);
  DropPropertyEvent();
  // The state is swapped by hand here because the new one is built over a list and not through a
  // maker. OnDestroy is therefore called explicitly, and the old state is destroyed before
  // OverList builds the next one.
  if (FMouseEvent) {
    if (FMouseEvent->OnDestroy) FMouseEvent->OnDestroy(this);
    FMouseEvent.reset();
  }
  FActiveObj = nullptr;
  if (FGripGrabs) FGripGrabs->Clear();
  if (IAuthorUndo *undo = AuthorUndo(FContext)) undo->AddMultiCreate(copy);
  SetMouseEvent(TMultiObjEvent::OverList(this, &copy));
  update();
}

void TAuthorHandler::ObjectTextTablePaste() {
  auto *root = dynamic_cast<TCustomCompo *>(Root());
  if (!FCopier || !root) return;
  PlacePasted(root, FCopier->PasteToTextTable(root));
}

// Puts a pasted object on the page, selects it and records its creation. A failed paste arrives as
// null and changes nothing. AddObj takes over ownership, so the raw pointer it returns is used
// from there on.
void TAuthorHandler::PlacePasted(TCustomCompo *aRoot, std::unique_ptr<TCommonObj> aObj) {
  if (!aObj) return;
  TCommonObj *obj = aRoot->AddObj(std::move(aObj));
  if (obj->Param.Transparency != 0) obj->ReMake();
  if (obj->Maker()) obj->Maker()->Invalidate(false);
  CreateEvent(TAuthorObjEvent::StaticClass(), obj);
  RecordAuthorUndo(Context(), auCreate, obj);
}

void TAuthorHandler::ObjectGroup() {
  std::unique_ptr<TCommonObj> made = FContext.Classes().CreateObject(kinds::UserPart.toString());
  if (!made) return;
  made->Name = made->CreateName(false);
  FGroupObj = std::move(made);
}

// Handles a press that belongs to property mode, Alt without Ctrl, and returns true when it used
// the press up. A link or creation under way keeps its presses, whatever keys are held.
bool TAuthorHandler::PropertyPress(TShiftState aShift, int X, int Y) {
  TCustomEvent *state = FMouseEvent.get();
  if (dynamic_cast<TLinkEvent *>(state) || dynamic_cast<TCreate2Event *>(state)) return false;
  // A box the teacher closed ends property mode.
  if (FPropertyEvent && !(FPropbserv && FPropbserv->Showing())) DropPropertyEvent();
  if (!aShift.Contains(ssAlt) || aShift.Contains(ssCtrl)) return false;
  TCommonObj *root = Root();
  TCommonObj *obj = root ? root->Search(At(X, Y), k_Visible) : nullptr;
  // A press beside the objects means the page itself, provided that the root is the page being
  // worked on.
  if (!obj && root && root == CurrentWorkPage(FContext)) obj = root;
  if (!obj) return false;
  if (FPropertyEvent) {
    // With property mode already on, a press goes one level deeper, to the item under the pointer.
    // For example, the first Alt press on a composed object opens the object's box, and a second
    // one on a part of it can open the part's.
    TCommonObj *item = obj->Search(At(X, Y), k_Item);
    FPropertyEvent->SetTergetObj(item ? item : obj);
  } else {
    std::unique_ptr<TCustomEvent> made = TPropertyEvent::StaticClass()->Create(this, obj);
    FPropertyEvent.reset(static_cast<TPropertyEvent *>(made.release()));
  }
  FPropertyEvent->OpenBox();
  // System objects and those with Rocking set get a property box but do not become the active
  // object.
  if (!obj->ObjInfo().FormType.Contains(otSystem) && !obj->Param.Rocking) SetActiveObj(obj);
  FGrabState = gsNormal;
  return true;
}

// Chooses the state for a press that the current one did not claim. Create mode comes first, then
// a grip of the object held, and last the object under the pointer. The choice is left in FObj,
// which the closing CreateEvent picks up because it is passed null.
void TAuthorHandler::ChooseNext(TShiftState aShift, int X, int Y) {
  TCustomEvent *state = FMouseEvent.get();
  TEventClass next = nullptr;
  TCommonObj *held = state ? state->TergetObj() : nullptr;
  if (FObjMode == omCreate) {
    FObj = nullptr;
    next = CreateClass;
  } else if (held && (Supports<IRepresent>(held) || Supports<IOwnGrab>(held)) && FGripGrabs &&
             FGripGrabs->Visible() && FGripGrabs->Count() >= 1 && FGripGrabs->PtInGrab(X, Y)) {
    // The press is on a visible grip of the object held, so that object stays the target and its
    // state names the class that works with grips. Tested before the search, this lets a grip win
    // over another object lying under it.
    FObj = held;
    next = state->GrabEventClass;
  } else {
    FObj = state ? state->SearchObj(X, Y, k_noRock) : nullptr;
    // Ctrl on a second object turns a single selection into a multiple one; in other states, or
    // without Ctrl, the object is taken alone.
    const auto oneOrMore = [&] {
      const bool oneState = state && state->ClassType()->InheritsFrom(TTakeObjEvent::StaticClass());
      return aShift.Contains(ssCtrl) && oneState ? MultiObjClass : TakeObjClass;
    };
    // A press on empty page ends modes such as coating or linking and goes back to the normal
    // state.
    if (!FObj) {
      FObjMode = omNon;
      next = NormalClass;
    } else {
      switch (FObjMode) {
      case omCoating:
        // While a colour is being picked the same kind of state goes on; otherwise an object that
        // can be shown is painted, and one that cannot is just selected.
        if (FGrabState == gsSpoit)
          next = state ? state->ClassType() : nullptr;
        else if (FObj->ICan(atShow))
          next = CoatingClass;
        else
          next = oneOrMore();
        break;
      case omNon:
      case omRotate:
        next = oneOrMore();
        break;
      case omLink:
        next = TLinkEvent::StaticClass();
        break;
      default:
        next = state ? state->ClassType() : nullptr;
        break;
      }
    }
  }
  // Reached when there is no state to ask or when the state names no class for its grips.
  if (!next) next = CreateClass;
  CreateEvent(next, nullptr);
}

void TAuthorHandler::MouseDown(TMouseButton aButton, TShiftState aShift, int X, int Y) {
  if (aButton == mbRight) {
    const bool creating = dynamic_cast<TCreate2Event *>(FMouseEvent.get()) != nullptr;
    // The right button opens the popup menu except while linking, creating or in property mode,
    // where the press goes on to the states; TLinkEvent, for one, ends a link with it. Without a
    // menu handler the press still ends here.
    if (FObjMode != omLink && !creating && !FPropertyEvent) {
      if (ShowPopupMenu) ShowPopupMenu();
      return;
    }
  }
  if (PropertyPress(aShift, X, Y)) return;
  // The state may change at this point, so the press is delivered afterwards and reaches the state
  // that will also follow the drag.
  if (!(FMouseEvent && FMouseEvent->IsContinue(this, aShift, X, Y))) ChooseNext(aShift, X, Y);
  // During text entry (gsKeyin) the focus stays where it is; taking it to the page would pull it
  // away from the text being typed.
  if (FGrabState != gsKeyin && FBaseControl) FBaseControl->setFocus();
  DoMouseDown(aButton, aShift, X, Y);
}

void TAuthorHandler::MouseUp(TMouseButton aButton, TShiftState aShift, int X, int Y) {
  // The state handles the release first, because ChangeClass below answers from what the release
  // left behind, such as FChangeClass in TMultiObjEvent and TLinkEvent.
  DoMouseUp(aButton, aShift, X, Y);
  if (FCopier) FCopier->LastClick = QPoint(X, Y);
  if (FMouseEvent) {
    TCommonObj *target = FMouseEvent->TergetObj();
    // A state may have let go of its target on release; FObj then names the object for the
    // successor. TLinkEvent's EndLink relies on this.
    RunMaker(FMouseEvent->ChangeClass(), target ? target : FObj);
  }
  if (FBaseControl) FBaseControl->update();
}

// ---- TNormalEvent ----

TNormalEvent::TNormalEvent(TMouseEventHandler *aOwner, TCommonObj *aObj)
    : TCustomEvent(aOwner, aObj) {
  // Entering the normal state drops the selection, so the object passed in is not kept, even when
  // CreateEvent hands over the active one.
  FHandler->ClearActive();
  FObj = nullptr;
  SetObjMode(omNon);
  InstallHooks();
}

// Starts a selection band. The state is gsRubber until the pointer has moved enough for
// FBand.Follows, then gsMoving, which is when the band counts as drawn.
void TNormalEvent::MouseDown(TMouseButton, TShiftState, int X, int Y) {
  FBand.Start(X, Y);
  SetGrabState(gsRubber);
}

void TNormalEvent::PaintBand(TCanvas &aCanvas) const {
  FBand.Paint(aCanvas, GrabState() == gsMoving);
}

void TNormalEvent::MouseMove(TShiftState aShift, int X, int Y) {
  switch (GrabState()) {
  case gsNormal:
    SetCursor(SearchCursor(X, Y, k_noRock));
    return;
  case gsRubber:
    // The move that turns the press into a band also stretches it, since the code below tests the
    // state anew.
    if (FBand.Follows(aShift.Contains(ssLeft))) SetGrabState(gsMoving);
    break;
  default:
    break;
  }
  if (GrabState() != gsMoving) return;
  FBand.Stretch(FHandler->BaseWindow(), true, X, Y);
  SetCursor(crDefault);
}

void TNormalEvent::MouseUp(TMouseButton, TShiftState, int, int) {
  // Invalidated before the state changes, because the flag passed tells whether a band was on the
  // screen.
  FBand.Invalidate(FHandler->BaseWindow(), GrabState() == gsMoving);
  SetGrabState(gsNormal);
  ClearProgramButtons(FHandler->Context());
}

// Asks for a multiple selection when the band selects. Whether objects really lie inside it is
// found out later, in TNormalEventMaker::ConstructEvent.
TEventClass TNormalEvent::ChangeClass() {
  if (FBand.Selects()) return TMultiObjEvent::StaticClass();
  return nullptr;
}

TEventMakerClass TNormalEvent::EventMaker() {
  return &TNormalEventMaker::Make;
}

// ---- TNormalEventMaker ----

std::unique_ptr<TEventMaker> TNormalEventMaker::Make(TMouseEventHandler *aHandler,
                                                     TEventClass aEvent, TCommonObj *aObj) {
  return std::make_unique<TNormalEventMaker>(aHandler, aEvent, aObj);
}

// For a multiple selection the base maker is given no class, and the request is kept in FAsked.
// ConstructEvent then builds that state itself, since it needs the band of the state it replaces.
TNormalEventMaker::TNormalEventMaker(TMouseEventHandler *aHandler, TEventClass aEvent,
                                     TCommonObj *aObj)
    : TMouseEventMaker(aHandler, aEvent == TMultiObjEvent::StaticClass() ? nullptr : aEvent, aObj),
      FAsked(aEvent) {}

std::unique_ptr<TCustomEvent> TNormalEventMaker::ConstructEvent() {
  if (FAsked != TMultiObjEvent::StaticClass()) return TMouseEventMaker::ConstructEvent();
  // The current state is taken out of the handler here. Each early return below gives the same
  // state back, so a band that catches nothing leaves the normal state in place.
  std::unique_ptr<TCustomEvent> current = FHandler->TakeMouseEvent();
  auto *normal = dynamic_cast<TNormalEvent *>(current.get());
  if (!normal) return current;
  // Normalized before the test for emptiness, since a band can be drawn to the left or upward as
  // well.
  const TRect band = NormalizeRect(normal->Band());
  if (band.IsEmpty()) return current;
  auto *root = dynamic_cast<TCustomCompo *>(FHandler->Root());
  auto *author = dynamic_cast<TAuthorHandler *>(FHandler);
  if (!root || !author || !author->Copier()) return current;
  TMultiCopy gathered(root, author->Copier());
  gathered.CreateObjList(band);
  if (gathered.Count() == 0) return current;
  // From here on the change is certain. The old state reports its end and is destroyed before the
  // new one is built.
  if (current->OnDestroy) current->OnDestroy(FHandler);
  current.reset();
  std::unique_ptr<TCustomEvent> made = TMultiObjEvent::OverList(FHandler, &gathered);
  if (auto *multi = dynamic_cast<TMultiObjEvent *>(made.get()); multi && multi->MultiTrac())
    multi->MultiTrac()->Refresh();
  return made;
}

// ---- TAuthorObjEvent ----

TAuthorObjEvent::TAuthorObjEvent(TMouseEventHandler *aOwner, TCommonObj *aObj)
    : TTakeObjEvent(aOwner, aObj) {}

// Returns false, so each press is judged afresh by ChooseNext. On the way it notes whether a Ctrl
// press after at most three drag moves should lead to a multiple selection.
bool TAuthorObjEvent::IsContinue(TMouseEventHandler *, TShiftState aShift, int, int) {
  FChangeClass =
      aShift.Contains(ssCtrl) && FDragCount <= 3 ? TMultiObjEvent::StaticClass() : nullptr;
  return false;
}

void TAuthorObjEvent::MouseMove(TShiftState aShift, int X, int Y) {
  TTakeObjEvent::MouseMove(aShift, X, Y);
  if (GrabState() != gsMoving) return;
  // Counts the moves of the running drag. With Ctrl held, three moves still drag the object
  // itself; from the fourth on the release makes a copy, and the cursor shows it. MouseUp uses the
  // same limit.
  ++FDragCount;
  if (aShift.Contains(ssCtrl) && FDragCount > 3) SetCursor(crDragCopy);
}

void TAuthorObjEvent::MouseUp(TMouseButton, TShiftState aShift, int X, int Y) {
  // The press never became a drag, so the object is just selected, with no undo step.
  if (GrabState() == gsStandby) {
    SetGrabState(gsOpen);
    return;
  }
  if (GrabState() != gsMoving || !FObj) return;
  auto *root = dynamic_cast<TCustomCompo *>(FHandler->Root());
  if (aShift.Contains(ssCtrl) && FDragCount > 3 && root) {
    // A copy where the outline was; the object itself stays.
    if (FDrag) {
      FDrag->PolygonToGrab();
      FDrag->RefreshGrabs(); // drops the outline
    }
    // The copy is shifted by the way from press to release: pressed at (100, 80) and released at
    // (130, 95), it lies 30 to the right and 15 below the original.
    std::unique_ptr<TCommonObj> copy = TCopier::Copipe(FHandler->Context(), root, FObj,
                                                       QPoint(X - FOpenPos.x(), Y - FOpenPos.y()));
    SetCursor(crDefault);
    if (!copy) {
      SetGrabState(gsOpen);
      return;
    }
    TCommonObj *made = root->AddObj(std::move(copy));
    if (made->Maker()) made->Maker()->Invalidate(false);
    ChangeObj(made);
    SetGrabState(gsOpen);
    SetObjMode(omNon);
    return;
  }
  // The step is recorded while the object still has its old points, since FDrag->Close below
  // applies the new ones.
  if (IAuthorUndo *undo = AuthorUndo(FHandler->Context())) {
    undo->SetAnim(nullptr);
    undo->Add(auDrag, FObj);
  }
  SetCursor(crDefault);
  if (TGripGrabs *grips = FHandler->GripGrabs()) grips->Invalidate(false);
  if (FDrag) {
    FDrag->Close(true);
    FDrag->RefreshGrabs();
  }
  SetGrabState(gsOpen);
  // With the rotate button down the mode stays, so that the next press can rotate again.
  if (!ButtonsIn(FHandler, omRotate)) SetObjMode(omNon);
}

// ---- TEditorObjEvent ----

TEditorObjEvent::TEditorObjEvent(TMouseEventHandler *aOwner, TCommonObj *aObj)
    : TAuthorObjEvent(aOwner, aObj) {
  FHandler->OnDblClick = [this] { DblClick(); };
}

void TEditorObjEvent::DblClick() {
  // Text editing starts on a double click for text objects, and gsKeyin is set just when the
  // object confirms that editing began. That state keeps the handler's MouseDown from taking the
  // focus.
  if (!FObj || !FObj->ObjInfo().FormType.Contains(otText)) return;
  if (FObj->Data(QStringLiteral("編集開始"), {})) SetGrabState(gsKeyin);
}

// ---- TMultiObjEvent ----

TMultiObjEvent::TMultiObjEvent(TMouseEventHandler *aOwner, TCommonObj *aObj)
    : TCustomMultiObjEvent(
          aOwner, aObj,
          std::make_unique<TAuthorMultiTrac>(aOwner ? aOwner->BaseWindow() : nullptr)) {}

TMultiObjEvent::TMultiObjEvent(TMouseEventHandler *aOwner, TCustomCompo *aList)
    : TCustomMultiObjEvent(
          aOwner, aList,
          std::make_unique<TAuthorMultiTrac>(aOwner ? aOwner->BaseWindow() : nullptr)) {}

std::unique_ptr<TCustomEvent> TMultiObjEvent::OverList(TMouseEventHandler *aOwner,
                                                       TCustomCompo *aList) {
  return std::unique_ptr<TCustomEvent>(new TMultiObjEvent(aOwner, aList));
}

bool TMultiObjEvent::IsContinue(TMouseEventHandler *, TShiftState aShift, int X, int Y) {
  // A press stays with the selection when Ctrl is held or the state waits in gsMultiSelect, and an
  // object is under the pointer. That object is kept in FObj for the release. A press on empty
  // page returns false and so leads to the normal state.
  if (!aShift.Contains(ssCtrl) && GrabState() != gsMultiSelect) return false;
  FObj = SearchObj(X, Y, k_noRock);
  return FObj != nullptr;
}

void TMultiObjEvent::MouseDown(TMouseButton, TShiftState, int X, int Y) {
  if (GrabState() == gsMultiMoving) return;
  FDragCount = 0;
  FOpenPos = QPoint(X, Y);
  SetGrabState(gsMultiSelect);
  // Starts the delay that CanDrag counts through.
  if (FMultiTrac) FMultiTrac->DelayCount = -1;
}

bool TMultiObjEvent::CanDrag(TShiftState aShift) {
  if (!FMultiTrac || FMultiTrac->Count() == 0 || !aShift.Contains(ssLeft)) return false;
  // Each call counts one move. From the -1 set at the press, the first gives 0 and no drag, the
  // second gives 1 and the drag starts, so a small jitter during a click moves nothing.
  return ++FMultiTrac->DelayCount > 0;
}

void TMultiObjEvent::MouseMove(TShiftState aShift, int X, int Y) {
  if (GrabState() == gsMultiSelect && FMultiTrac && FMultiTrac->PtInObj(X, Y)) {
    if (CanDrag(aShift)) SetGrabState(gsMultiMoving);
    SetCursor(crHand);
    return;
  }
  // Draws the outlines at the distance from the press point and counts the moves for the copy
  // limit, which is the same as in TAuthorObjEvent: more than three with Ctrl.
  if (GrabState() == gsMultiMoving && FOpenPos.x() > 0 && FOpenPos.y() > 0) {
    if (FMultiTrac) FMultiTrac->DragDraw(X - FOpenPos.x(), Y - FOpenPos.y());
    ++FDragCount;
    SetCursor(aShift.Contains(ssCtrl) && FDragCount > 3 ? crDragCopy : crHand);
    return;
  }
  SetCursor(SearchCursor(X, Y, k_noRock));
}

void TMultiObjEvent::MouseUp(TMouseButton aButton, TShiftState aShift, int X, int Y) {
  FChangeClass = false;
  if (!FMultiTrac) return;
  if (GrabState() == gsMultiSelect) {
    if (aButton != mbLeft) return;
    // A Ctrl click toggles the object: one that has grips in the selection is taken out, another
    // is added. The selection is invalidated before and after, so that both the old and the new
    // marks are redrawn.
    if (aShift.Contains(ssCtrl)) {
      if (!FObj) return;
      const bool wasEmpty = FMultiTrac->Count() == 0;
      FMultiTrac->Invalidate();
      if (TGripGrabs *grabs = FMultiTrac->GetGrabs(FObj))
        FMultiTrac->Remove(grabs);
      else
        FMultiTrac->AddObj(FObj, FHandler);
      FMultiTrac->AltMode(0);
      FMultiTrac->Refresh();
      FMultiTrac->Invalidate();
      if (wasEmpty) {
        SetObjMode(omNon);
        FObj = nullptr;
        FChangeClass = true;
      }
      return;
    }
    if (FMultiTrac->Count() == 0) return;
    if (CanDrag(aShift)) {
      SetGrabState(gsMultiMoving);
    } else if (FObj && FObj->Search(At(X, Y), k_allObj)) {
      if (aShift.Contains(ssShift))
        SetGrabState(gsMultiMoving);
      else
        FChangeClass = true;
    }
    return;
  }
  if (GrabState() != gsMultiMoving) return;
  SetCursor(crDefault);
  if (FMultiTrac->Count() == 0) return;
  auto *root = dynamic_cast<TCustomCompo *>(FHandler->Root());
  if (aShift.Contains(ssCtrl) && FDragCount > 3 && root) {
    FMultiTrac->AltMode(0); // drops the outlines
    TMultiCopy::Copipe(FHandler->Context(), root, *FMultiTrac,
                       QPoint(X - FOpenPos.x(), Y - FOpenPos.y()));
    FMultiTrac->AltMode(0);
    if (IAuthorUndo *undo = AuthorUndo(FHandler->Context()))
      undo->AddMulti(auCreate, FMultiTrac->Objects(), false);
    FMultiTrac->Refresh();
    for (int i = 0; i < FMultiTrac->Count(); ++i)
      if (TCommonObj *obj = FMultiTrac->GetObjs(i); obj && obj->Maker())
        obj->Maker()->Invalidate(false);
    FMultiTrac->Invalidate();
    SetGrabState(gsMultiSelect);
  } else {
    // A press that never moved the outlines makes no undo step and leaves the objects as they are.
    if (FDragCount > 0) CloseDrag();
    SetGrabState(gsMultiSelect);
    FMultiTrac->DelayCount = -1;
  }
  SetObjMode(omNon);
}

// A selection being moved keeps its state and marks the mode as moving. Otherwise a requested
// change leads to the clicked object alone, or to the normal state when the selection is empty or
// no object was hit.
TEventClass TMultiObjEvent::ChangeClass() {
  if (GrabState() == gsMultiMoving) {
    SetObjMode(omMoving);
    return nullptr;
  }
  if (!FChangeClass) return nullptr;
  const bool empty = !FMultiTrac || FMultiTrac->Count() == 0 || !FObj;
  return empty ? TNormalEvent::StaticClass() : TAuthorObjEvent::StaticClass();
}

void TMultiObjEvent::CloseDrag() {
  // The undo step comes before FMultiTrac->CloseDrag, so that it is recorded while the objects are
  // still at their old places.
  if (IAuthorUndo *undo = AuthorUndo(FHandler->Context()))
    undo->AddMulti(auDrag, FMultiTrac->Objects(), false);
  // Taken before the drag is closed; afterwards ClipRect gives the new area, and both are needed
  // to find the overlapping objects.
  const TRect before = FMultiTrac->ClipRect();
  FMultiTrac->Invalidate();
  FMultiTrac->CloseDrag();
  // The objects that lay over the old or the new area are recorded again.
  if (auto *root = dynamic_cast<TCustomCompo *>(FHandler->Root()); root && root->Pool()) {
    TObjList overlap;
    root->Pool()->GetOverlapObj(overlap, before, FMultiTrac->ClipRect());
    for (TCommonObj *obj : overlap) {
      // The moved objects themselves are left out, as are those without a maker.
      if (!obj || FMultiTrac->ObjIndex(obj) >= 0 || !obj->Maker()) continue;
      // Remembered so that an object that was hidden before is hidden again afterwards.
      const bool visible = obj->Visible();
      obj->SetVisible(false);
      obj->Maker()->Update();
      obj->SetVisible(visible);
      obj->Maker()->Invalidate(false);
    }
  }
  FMultiTrac->Refresh();
  FMultiTrac->Invalidate();
}

void TMultiObjEvent::ResetObj() {
  FObj = nullptr;
  if (FMultiTrac) FMultiTrac->Clear();
}

void TMultiObjEvent::GetObjList(TObjList &aList) {
  aList.clear();
  if (!FMultiTrac) return;
  for (int i = 0; i < FMultiTrac->Count(); ++i)
    if (TCommonObj *obj = FMultiTrac->GetObjs(i)) aList.push_back(obj);
}

// Deletes the selected objects from the page. The undo step is recorded while they are still
// listed, and the selection lets go of them before they are removed, so that no grips are left
// pointing at a deleted object.
void TMultiObjEvent::RemoveObj() {
  if (!FMultiTrac || FMultiTrac->Count() == 0) return;
  if (IAuthorUndo *undo = AuthorUndo(FHandler->Context()))
    undo->AddMulti(auDelete, FMultiTrac->Objects(), false);
  TObjList gone;
  // A copy of the list, because the selection is emptied before the loop below runs.
  GetObjList(gone);
  FMultiTrac->Invalidate();
  FMultiTrac->ClearList();
  FMultiTrac->Clear();
  FObj = nullptr;
  for (TCommonObj *obj : gone)
    if (FDrag) FDrag->RemoveObj(obj);
  FHandler->ClearActive();
  FHandler->update();
}

// ---- TCreate2Event ----

TCreate2Event::TCreate2Event(TMouseEventHandler *aOwner, TCommonObj *aObj)
    : TCustomObjEvent(aOwner, aObj) {
  // The new object is requested in create mode. If that fails, by null or by an exception, the
  // mode goes back to omNon, so that IsContinue does not hold on to a creation without an object.
  SetObjMode(omCreate);
  try {
    FObj = FHandler->RequestNewObj ? FHandler->RequestNewObj() : nullptr;
  } catch (...) {
    // A refused creation (a second movie, ...) leaves create mode.
    SetObjMode(omNon);
    throw;
  }
  if (!FObj) {
    SetObjMode(omNon);
    return;
  }
  SetGrabState(gsSizing);
  const TObjInfo &info = FObj->ObjInfo();
  // Chooses how the object is placed. Complex objects follow the pointer without a press, objects
  // not shown and system objects are put down by a click, and hand-drawn ones record the path.
  // Others keep the hooks they have, where MouseMove decides between a click and drawing out.
  if (info.FormType.Contains(otComplex)) {
    FHandler->OnMouseDown = nullptr;
    FHandler->OnMouseMove = [this](TShiftState s, int x, int y) { ComplexMove(s, x, y); };
    FHandler->OnMouseUp = [this](TMouseButton b, TShiftState s, int x, int y) {
      ComplexUp(b, s, x, y);
    };
  } else if (!FObj->ICan(atShow) || info.FormType.Contains(otSystem)) {
    FHandler->OnMouseDown = [this](TMouseButton b, TShiftState s, int x, int y) {
      ClickedDown(b, s, x, y);
    };
    FHandler->OnMouseMove = [this](TShiftState s, int x, int y) { ClickedMove(s, x, y); };
    FHandler->OnMouseUp = [this](TMouseButton b, TShiftState s, int x, int y) {
      ClickedUp(b, s, x, y);
    };
  } else if (Supports<IHandDrawn>(FObj)) {
    FHandler->OnMouseDown = [this](TMouseButton b, TShiftState s, int x, int y) {
      PathDown(b, s, x, y);
    };
    FHandler->OnMouseMove = [this](TShiftState s, int x, int y) { PathMove(s, x, y); };
    FHandler->OnMouseUp = [this](TMouseButton b, TShiftState s, int x, int y) {
      PathUp(b, s, x, y);
    };
  }
}

bool TCreate2Event::IsContinue(TMouseEventHandler *, TShiftState, int, int) {
  // Presses stay with this state until Placed leaves create mode, which lets a shape be drawn in
  // several steps.
  return ObjMode() == omCreate;
}

// Ends a creation for each way of placing. Leaving omCreate and setting the active object make
// ChangeClass lead to TAuthorObjEvent with the new object selected. The undo step comes last, when
// the object is at its final place.
void TCreate2Event::Placed() {
  if (Dragged()) KeepOnPage();
  SetObjMode(omNon);
  TCommonObj *made = FObj;
  FHandler->SetObj(made);
  FHandler->SetActiveObj(made);
  SetGrabState(gsOpen);
  RecordAuthorUndo(FHandler->Context(), auCreate, made);
}

namespace {

// The least shift along one axis that brings [aLow, aHigh] inside
// [0, aSize]; none when it is longer than that.
int ShiftInside(int aLow, int aHigh, int aSize) {
  // With a page 800 wide, -20 to 80 gives 20, 750 to 850 gives -50, and -10 to 900 gives 0, since
  // a length of 910 cannot fit.
  if (aHigh - aLow > aSize) return 0;
  if (aLow < 0) return -aLow;
  if (aHigh > aSize) return aSize - aHigh;
  return 0;
}

} // namespace

void TCreate2Event::KeepOnPage() {
  if (!FObj || !FDrag) return;
  const TRect b = FObj->BoundsRect();
  const TRealPoint offset{
      double(ShiftInside(b.Left, b.Right, CurrentWinWidth(FHandler->Context()))),
      double(ShiftInside(b.Top, b.Bottom, CurrentWinHeight(FHandler->Context())))};
  // Both values come from whole pixels, so the comparison with 0 is exact. An object already
  // inside, or too large on both axes, is not moved.
  if (offset.rx == 0 && offset.ry == 0) return;
  FDrag->Open(FObj);
  FDrag->MoveGrab(offset);
  FDrag->Close(false);
  FDrag->RefreshGrabs();
}

void TCreate2Event::PrepareDrag() {
  if (!FDrag) return;
  FDrag->Open(FObj);
  // Shifts the drag points so that the first one lies at the press. With the press at (120, 90)
  // and the first point at (100, 100), FOpenDiff is (20, -10). ClickedUp needs the value to take
  // the shift back.
  const TRealPoint first = FDrag->GetDragGrab(0);
  FOpenDiff = TRealPoint{FOpenPos.x() - first.rx, FOpenPos.y() - first.ry};
  FDrag->MoveGrab(FOpenDiff);
  if (TGripGrabs *grips = FHandler->GripGrabs()) grips->Clear();
}

void TCreate2Event::ComplexMove(TShiftState, int X, int Y) {
  ++FDragCount;
  if (FDrag && FObj) {
    if (FDrag->Obj() != FObj) FDrag->Open(FObj);
    // The pointer position itself is the offset, not the way from a press, since complex objects
    // are placed without one. ComplexUp moves the object's own points by the release point in the
    // same manner.
    FDrag->DragDraw(FDrag->OffsetGrabs(QPoint(X, Y)));
  }
}

void TCreate2Event::ComplexUp(TMouseButton, TShiftState, int X, int Y) {
  if (!FObj || !FDrag) return;
  // The outline the moves drew is only a picture (Open takes it off): the
  // object's own points go to the release point.
  FDrag->Open(FObj);
  FDrag->PolygonToGrab();
  FDrag->MoveGrab(At(X, Y));
  if (FObj->Maker()) FObj->Maker()->ReMake(FDrag->DragRect());
  FDrag->RefreshGrabs();
  Placed();
}

void TCreate2Event::ClickedDown(TMouseButton, TShiftState, int X, int Y) {
  if (!FObj || ObjMode() != omCreate) return;
  FOpenPos = QPoint(X, Y);
  FDragCount = 0;
  PrepareDrag();
}

void TCreate2Event::ClickedMove(TShiftState, int X, int Y) {
  if (!FObj || !FDrag || ObjMode() != omCreate) return;
  ++FDragCount;
  FDrag->DragDraw(FDrag->OffsetGrabs(QPoint(X - FOpenPos.x(), Y - FOpenPos.y())));
}

void TCreate2Event::ClickedUp(TMouseButton, TShiftState, int X, int Y) {
  if (!FObj || !FDrag || ObjMode() != omCreate) return;
  FDrag->Open(FObj); // drops the outline
  // Takes back the shift that PrepareDrag made at the press, so that it is not added to the move
  // to the release point: after (20, -10) the points go back by (-20, 10).
  FDrag->MoveGrab(TRealPoint{-FOpenDiff.rx, -FOpenDiff.ry});
  if (FObj->Maker()) FObj->Maker()->ReMake(FDrag->DragRect());
  FObj->Move(At(X, Y), nullptr, false);
  FDrag->PolygonToGrab();
  FDrag->Close(true);
  FDrag->RefreshGrabs();
  Placed();
}

void TCreate2Event::PathDown(TMouseButton aButton, TShiftState, int X, int Y) {
  auto *hand = Supports<IHandDrawn>(FObj);
  if (!hand || aButton != mbLeft || ObjMode() != omCreate) return;
  FOpenPos = QPoint(X, Y);
  FDragCount = 0;
  // Set by a left press alone, so that moves and releases that did not begin with one add nothing
  // to the path.
  FDrawingPath = true;
  hand->StartPath(At(X, Y));
  if (FObj->Maker()) FObj->Maker()->Invalidate(false);
}

void TCreate2Event::PathMove(TShiftState aShift, int X, int Y) {
  auto *hand = Supports<IHandDrawn>(FObj);
  if (!hand || !FDrawingPath || !aShift.Contains(ssLeft) || ObjMode() != omCreate) return;
  ++FDragCount;
  hand->DrawPathTo(At(X, Y), aShift);
  // The bounds only grow while the path is drawn.
  if (FObj->Maker()) FObj->Maker()->Invalidate(false);
}

void TCreate2Event::PathUp(TMouseButton aButton, TShiftState, int X, int Y) {
  auto *hand = Supports<IHandDrawn>(FObj);
  if (!hand || !FDrawingPath || aButton != mbLeft || ObjMode() != omCreate) return;
  FDrawingPath = false;
  hand->EndPath(At(X, Y));
  if (FObj->Maker()) FObj->Maker()->Invalidate(false);
  if (FDrag) {
    // Opens the drag on the finished path, so that the refreshed grips fit it and not the object
    // as it was before drawing.
    FDrag->Open(FObj);
    FDrag->RefreshGrabs();
  }
  Placed();
}

void TCreate2Event::MouseDown(TMouseButton, TShiftState, int X, int Y) {
  // Just notes where the press was. Whether the object is drawn out or placed by a click is
  // decided by the moves that follow.
  if (ObjMode() != omCreate) return;
  FOpenPos = QPoint(X, Y);
  FDragCount = 0;
}

void TCreate2Event::MouseMove(TShiftState aShift, int X, int Y) {
  if (!FObj || ObjMode() != omCreate) return;
  if (!aShift.Contains(ssLeft) && !FDrawingOut) return;
  // The first two moves are ignored, so a click with a slightly unsteady hand still places the
  // object as a click does.
  if (++FDragCount < 3 || FDrawingOut) return;
  // An object that takes no drawn shape is placed at the release as a
  // click places it.
  if (!TakesShape()) return;
  // Drawn out from the third move on.
  FDrawingOut = true;
  PrepareDrag();
  // From here on moves and releases go to the drawing methods, and MouseUp no longer places the
  // object by a click. The current move is drawn at once by the call below, so it is not lost.
  FHandler->OnMouseMove = [this](TShiftState s, int x, int y) { DrawOutMove(s, x, y); };
  FHandler->OnMouseUp = [this](TMouseButton b, TShiftState s, int x, int y) {
    DrawOutUp(b, s, x, y);
  };
  DrawOutMove(aShift, X, Y);
}

void TCreate2Event::MouseUp(TMouseButton, TShiftState, int X, int Y) {
  if (!FObj || ObjMode() != omCreate) return;
  PlaceByClick(X, Y);
}

void TCreate2Event::PlaceByClick(int X, int Y) {
  if (FDrag) {
    // An outline drawn out before is dropped: the object's own points.
    FDrag->Open(FObj);
    FDrag->PolygonToGrab();
  }
  OpenAt(X, Y);
  if (FDrag) FDrag->Close(true);
  Placed();
}

bool TCreate2Event::TakesShape() {
  // An object takes a drawn shape when it has grips and its active grip for this step is one of
  // them. With 4 grips, 0 to 3 qualify; -1 or 4 means placing by click.
  IRepresent *represent = Supports<IRepresent>(FObj);
  if (!represent || FObj->Param.Grabs <= 0) return false;
  const int grab = represent->ActiveGrab(CreateNo);
  return grab >= 0 && grab < FObj->Param.Grabs;
}

// Sizes the outline with the grip of the current step. Each move first takes back the shift of the
// move before, so shifts do not add up. CreateNext keeps whether the object accepted the size, and
// DrawOutUp ignores a release while it is false.
void TCreate2Event::DrawOutMove(TShiftState aShift, int X, int Y) {
  if (!FObj || !FDrag || ObjMode() != omCreate) return;
  IRepresent *represent = Supports<IRepresent>(FObj);
  if (!represent) return;
  const int grab = represent->ActiveGrab(CreateNo);
  if (grab < 0) return;
  // The drag points as the press put them.
  if (FBoxShift.rx != 0 || FBoxShift.ry != 0)
    FDrag->MoveGrab(TRealPoint{-FBoxShift.rx, -FBoxShift.ry});
  FBoxShift = TRealPoint{0, 0};
  CreateNext = SizeTo(grab, X, Y, aShift);
  if (CreateNext || CreateNo != 0) return;
  // A first step the object refuses as drawn, to the left or upward: the
  // same box drawn from its top-left corner to its bottom-right one.
  const int left = std::min(X, FOpenPos.x()), top = std::min(Y, FOpenPos.y());
  // The pointer is already to the right of and below the press, so a swap of corners would give
  // the same refused box.
  if (left == FOpenPos.x() && top == FOpenPos.y()) return;
  // Pressed at (200, 150) and drawn to (140, 100), the shift is (-60, -50): the points start at
  // (140, 100) and the grip is then sized to (200, 150), which is the same box drawn the other
  // way.
  FBoxShift = TRealPoint{double(left - FOpenPos.x()), double(top - FOpenPos.y())};
  FDrag->MoveGrab(FBoxShift);
  CreateNext = SizeTo(grab, std::max(X, FOpenPos.x()), std::max(Y, FOpenPos.y()), aShift);
}

bool TCreate2Event::SizeTo(int aGrab, int X, int Y, TShiftState aShift) {
  // Turns the pointer position into a distance from where the grip stands: a grip at (100, 100)
  // and a pointer at (130, 90) give (30, -10), which Adjust may still change according to the keys
  // held.
  const TRealPoint from = FDrag->GetDragGrab(aGrab);
  const TRealPoint offset = FDrag->Adjust(aGrab, TRealPoint{X - from.rx, Y - from.ry}, aShift);
  return FDrag->Sizzing(aGrab, offset);
}

// Finishes one step of a drawn shape and asks the object whether it is complete. If not, the state
// stays in create mode with the outline carried over, and the next step works on the following
// grip.
void TCreate2Event::DrawOutUp(TMouseButton aButton, TShiftState, int X, int Y) {
  if (!FObj || !FDrag || ObjMode() != omCreate || !CreateNext) return;
  IRepresent *represent = Supports<IRepresent>(FObj);
  if (aButton == mbLeft)
    ++CreateNo;
  else if (aButton == mbRight && represent && CreateNo + 2 >= represent->MinGrabs())
    ++CreateNo;
  auto *drag = dynamic_cast<TObjDrag *>(FDrag);
  TGrabRect points = drag ? drag->GetGrabs() : FDrag->DragRect();
  // Makes room for the next step by repeating the last point. After the first left release
  // CreateNo is 1, so two points become three, and the new one starts where the last one ended. An
  // empty list is left alone, as it has no last point.
  while (!points.empty() && int(points.size()) < CreateNo + 2)
    points.push_back(points.back());
  const bool ends = !represent || represent->IsCreateEnd(aButton, CreateNo, points, TPoint{X, Y});
  FDrag->SetDragRect(points);
  FBoxShift = TRealPoint{0, 0}; // the outline holds it now
  FDrag->DragDraw(points);
  if (!ends) return;
  FDrag->Close(true);
  FDrag->RefreshGrabs();
  Placed();
}

TEventClass TCreate2Event::ChangeClass() {
  // Stays while the object is still being made. Afterwards a placed object is selected, and a
  // creation that produced none returns to the normal state.
  if (ObjMode() == omCreate) return nullptr;
  return FHandler->ActiveObj() ? TAuthorObjEvent::StaticClass() : TNormalEvent::StaticClass();
}

// ---- TDeCoatingEvent ----

bool TDeCoatingEvent::IsCoatable(int X, int Y, TCommonObj *aObj) {
  // With aObj given, the point must hit that object itself and not a member of it; without one,
  // the object to be painted is searched for at the point. Surfaces can be painted, stamps cannot.
  TCommonObj *obj = aObj;
  if (obj) {
    if (obj->Search(At(X, Y), k_allObj) != obj) return false;
  } else {
    obj = SearchObj(X, Y, k_Coat);
    if (!obj) return false;
  }
  const TFormType form = obj->ObjInfo().FormType;
  return form.Contains(otSurface) && !form.Contains(otStamp);
}

void TDeCoatingEvent::DoCoating(int X, int Y) {
  // Without a colour sample there is no colour to paint with.
  if (!FObj || !FObj->ICan(atShow) || !FHandler->ColorSample) return;
  // The step is recorded before the paint; a click that colours nothing
  // (a part that takes no colour) withdraws it again, so that the next
  // undo takes back a real edit. A step the stack did not push (a repeat of
  // its top entry) is not withdrawn.
  IAuthorUndo *undo = AuthorUndo(FHandler->Context());
  const int entries = undo ? undo->Count() : 0;
  RecordAuthorUndo(FHandler->Context(), auEdit, FObj);
  // With 4 entries before, a count of 5 means that the step was pushed; a count still at 4 means
  // that it repeated the top entry, which then belongs to an earlier edit.
  const bool recorded = undo && undo->Count() > entries;
  const auto withdraw = [&] {
    if (recorded) undo->RemoveTop(auEdit, FObj);
  };
  IRepresent *represent = Supports<IRepresent>(FObj);
  if (!represent) return withdraw();
  const TColor color = FHandler->ColorSample->BackColor();
  bool more = true;
  const bool took = represent->TakeColor(TPoint{X, Y}, color, more);
  // The object can end the coating mode through the flag, whether or not it took the colour.
  if (!more) SetObjMode(omNon);
  if (!took) return withdraw();
  if (FObj->Maker()) {
    FObj->Maker()->Update();
    FObj->Maker()->Invalidate(false);
  }
  if (TGripGrabs *grips = FHandler->GripGrabs()) grips->Invalidate(false);
}

// ---- TLinkEvent ----

TLinkEvent::TLinkEvent(TMouseEventHandler *aOwner, TCommonObj *aObj)
    : TCustomObjEvent(aOwner, aObj) {
  // With an object given, linking starts from it at once and the line follows the pointer. Without
  // one the first press picks the source.
  if (aObj) {
    SetGrabState(gsStandby);
    FObj = aObj->LinkObjFrom(nullptr, -1, -1);
  } else {
    SetGrabState(gsNormal);
  }
}

TLinkEvent::~TLinkEvent() {
  // Takes the line off the page if one is showing; an x below 0 in FLinkPos stands for no line.
  if (FHandler && FLinkPos.x() >= 0 && FHandler->BaseWindow())
    FHandler->BaseWindow()->InvalidateOverlay(LineArea());
  if (FHandler) FHandler->update();
}

bool TLinkEvent::IsContinue(TMouseEventHandler *aHandler, TShiftState, int, int) {
  // Linking goes on for as long as its button is down, so one source can be linked several times
  // in a row.
  return ButtonsIn(aHandler, omLink);
}

void TLinkEvent::ChangeObj(TCommonObj *aObj) {
  if (!FObj) FObj = aObj;
  SetGrabState(aObj == FObj ? gsOpen : gsStandby);
}

TRect TLinkEvent::LineArea() const {
  if (!FObj || FLinkPos.x() < 0 || FLinkPos.y() < 0) return TRect();
  const TRealPoint from = FObj->BCenter();
  const int x0 = int(from.rx), y0 = int(from.ry);
  // Leaves a margin around the line, one pixel more at the right and bottom, where a rectangle
  // ends before its edge. From (100, 100) to (40, 160) the area is (38, 98, 103, 163).
  return TRect{std::min(x0, FLinkPos.x()) - 2, std::min(y0, FLinkPos.y()) - 2,
               std::max(x0, FLinkPos.x()) + 3, std::max(y0, FLinkPos.y()) + 3};
}

// Moves the free end of the line. The old area is invalidated before FLinkPos changes and the new
// one after, since LineArea computes from it. A call with (-1, -1) just removes the line.
void TLinkEvent::DragLinkLine(int X, int Y) {
  TBaseWindow *base = FHandler->BaseWindow();
  if (base && FLinkPos.x() >= 0) base->InvalidateOverlay(LineArea());
  FLinkPos = QPoint(X, Y);
  if (base && FLinkPos.x() >= 0 && FLinkPos.y() >= 0) base->InvalidateOverlay(LineArea());
}

void TLinkEvent::PaintLinkLine(TCanvas &aCanvas) const {
  if (!FObj || FLinkPos.x() < 0 || FLinkPos.y() < 0) return;
  TPen &pen = aCanvas.Pen();
  pen.SetStyle(psSolid);
  pen.SetMode(pmCopy);
  pen.SetWidth(1);
  pen.SetColor(clBlack);
  const TRealPoint from = FObj->BCenter();
  aCanvas.MoveTo(Round(from.rx), Round(from.ry));
  aCanvas.LineTo(FLinkPos.x(), FLinkPos.y());
}

void TLinkEvent::MouseDown(TMouseButton, TShiftState, int X, int Y) {
  // The first press on an object that can be found makes it the source; later presses keep the
  // source.
  if (!FObj) {
    TCommonObj *source = SearchObj(X, Y, k_noRock);
    if (!source) return;
    FObj = source;
    FOpenPos = QPoint(X, Y);
    FHandler->SetActiveObj(source);
  }
  SetGrabState(gsStandby);
}

void TLinkEvent::MouseMove(TShiftState aShift, int X, int Y) {
  if (!FObj) return;
  if (GrabState() == gsStandby)
    DragLinkLine(X, Y);
  else
    UpdateCursor(X, Y, aShift);
}

void TLinkEvent::RestartLine(int X, int Y) {
  DragLinkLine(-1, -1);
  if (FDrag) FDrag->RefreshGrabs();
  FHandler->update();
  DragLinkLine(X, Y);
}

void TLinkEvent::EndLink(TCommonObj *aTarget) {
  // Done while FObj is still set, because LineArea needs the source to find the area of the old
  // line; with FObj cleared first, the line would stay on the page.
  DragLinkLine(-1, -1);
  SetGrabState(gsStandby);
  if (FHandler->Action) FHandler->Action->SetChecked(false);
  SetObjMode(omNon);
  if (FDrag) FDrag->RefreshGrabs();
  TCommonObj *source = FObj;
  FObj = nullptr;
  // After a finished link the source is selected again just when its class asks for it. Otherwise
  // no successor is named here.
  if (source && aTarget && !source->ClassType().SelectedAfterLinking()) return;
  // Linking ended without a target: back to the source selected.
  FHandler->SetObj(source);
  FChangeClass = TAuthorObjEvent::StaticClass();
  ClearProgramButtons(FHandler->Context());
}

// Ends or continues a link. The right button or a click on empty page ends it, and Ctrl keeps
// linking going through misses and finished links. A click on another object tries to link to it.
void TLinkEvent::MouseUp(TMouseButton aButton, TShiftState aShift, int X, int Y) {
  FChangeClass = nullptr;
  if (GrabState() != gsStandby) return;
  if (aButton == mbRight) {
    EndLink(nullptr);
    return;
  }
  if (aButton != mbLeft) return;
  TCommonObj *hit = SearchObj(X, Y, k_noRock);
  if (!hit) {
    if (!aShift.Contains(ssCtrl)) EndLink(nullptr);
    return;
  }
  if (!FObj) return;
  // A click inside the source, when that is a user part, makes the member under the pointer the
  // new source. Another source clicked on itself just starts the line again.
  if (hit == FObj && IsUserPart(FObj))
    if (TCommonObj *member = FObj->LinkObjFrom(nullptr, X, Y)) FObj = member;
  if (hit == FObj && !IsUserPart(FObj)) {
    RestartLine(X, Y);
    return;
  }
  // The object hit names the real target, which may be another object than itself, or null when it
  // offers none.
  TCommonObj *target = hit->LinkObjFrom(FObj, X, Y);
  TLink *link = HandLink(FObj);
  if (target && link && link->CanLink(target)) {
    // Recorded before DoLink, while the source still has its former link.
    if (IAuthorUndo *undo = AuthorUndo(FHandler->Context())) undo->Add(auLink, FObj, target);
    link->DoLink(target);
    if (FObj->Maker()) FObj->Maker()->Invalidate(false);
  }
  // Checked against what the source is linked to now, so that a refused target does not end
  // linking but leaves the line ready for another try.
  if (!aShift.Contains(ssCtrl) && target && FObj->GetLinkedObj() == target) {
    EndLink(target);
    return;
  }
  RestartLine(X, Y);
}

// ---- TPropertyEvent ----

TPropertyEvent::TPropertyEvent(TMouseEventHandler *aOwner, TCommonObj *aObj)
    : TCustomEvent(aOwner, aObj, TKeepHooks{}), FSaveMode(aOwner->ObjMode()),
      FSaveDown(aOwner->OnMouseDown), FSaveMove(aOwner->OnMouseMove), FSaveUp(aOwner->OnMouseUp),
      FSaveDbl(aOwner->OnDblClick) {
  // The mode and the hooks were saved in the initializer list, so they can be cleared now. Just
  // the move hook is set again, which keeps presses and double clicks from reaching the state
  // underneath through the hooks.
  FHandler->ClearHooks();
  SetObjMode(omProperty);
  FHandler->OnMouseMove = [this](TShiftState s, int x, int y) { MouseMove(s, x, y); };
  SetCursor(crDefault);
}

TPropertyEvent::~TPropertyEvent() {
  if (auto *author = dynamic_cast<TAuthorHandler *>(FHandler)) author->ClosePropBox();
  // The saved mode returns only if no other was chosen meanwhile. A tool button, for example, sets
  // the new mode before this state is dropped, and that mode must survive.
  if (FHandler->ObjMode() == omProperty) FHandler->SetObjMode(FSaveMode);
  // Hands the hooks back to the state underneath, which was never replaced. This is why property
  // mode has to end before another state installs hooks of its own.
  FHandler->OnMouseDown = FSaveDown;
  FHandler->OnMouseMove = FSaveMove;
  FHandler->OnMouseUp = FSaveUp;
  FHandler->OnDblClick = FSaveDbl;
}

void TPropertyEvent::MouseMove(TShiftState, int X, int Y) {
  SetCursor(SearchCursor(X, Y, k_Visible));
}

void TPropertyEvent::OpenBox() {
  auto *author = dynamic_cast<TAuthorHandler *>(FHandler);
  if (!author) return;
  // For a multiple selection the box is opened without an object; OpenPropBox then passes the
  // tracked objects along.
  if (dynamic_cast<TMultiObjEvent *>(FHandler->MouseEvent())) {
    author->OpenPropBox(nullptr);
    return;
  }
  if (!FObj || !FObj->ClassType().HasPropBox()) return;
  author->OpenPropBox(FObj);
}

} // namespace lumora
