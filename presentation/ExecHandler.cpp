/*
 * Turns mouse input on a presentation page into selecting, dragging, sizing, turning, painting and
 * placing objects. A press lets TExecHandler look at the mode and at what lies under the pointer,
 * choose an event state and hand the press to it; moves go to that state, and after its release
 * the state may name a successor. The states share the handler's pressed object, object mode and
 * grab state, as well as its grips (TExGrabs) and its drag (TExDrag). An object drag climbs from
 * gsNormal over gsOpen and gsStandby to gsMoving. TExDrag must be opened before it moves an
 * object, and its Close lets go of the object, so callers that want the grips back call OpenGrab
 * afterwards.
 */
#include "presentation/ExecHandler.h"

#include <QPointer>
#include <algorithm>

#include "core/book/Iterators.h"
#include "core/book/LmCompo.h"
#include "core/book/MetaBook.h"
#include "core/drawable/DrawExe.h"
#include "core/drawable/DrawObj.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CommonObj.h"
#include "core/model/CoreContext.h"
#include "core/model/CustomCompo.h"
#include "core/model/CustomMaker.h"
#include "core/model/Exe.h"
#include "core/model/Interfaces.h"
#include "core/model/MakeInfo.h"
#include "core/model/ObjPool.h"
#include "core/support/RectOps.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "platform/graphics/Canvas.h"
#include "platform/ui/Cursors.h"
#include "presentation/ExTableEvent.h"
#include "presentation/ExUndo.h"
#include "presentation/ExecContext.h"
#include "presentation/ExecMulti.h"
#include "presentation/ExecSupport.h"
#include "presentation/SpriteList.h"
#include "shell/books/BaseForm.h"
#include "shell/controls/Action.h"
#include "shell/controls/ButtonMediator.h"
#include "shell/controls/P1Graphic.h"
#include "shell/controls/ShellContext.h"
#include "shell/input/Adsorb.h"
#include "shell/input/MultiTrac.h"
#include "shell/modes/CommandActions.h"

namespace lumora {

namespace {

// The kind name of a push pin.

TCustomCompo *PageOf(TMouseEventHandler *aHandler) {
  // Null when the root is no compound; CreateObject relies on this to refuse an object that would
  // have no page to own it.
  return dynamic_cast<TCustomCompo *>(aHandler->Root());
}

// The presentation undo, when one runs.
void RecordEdit(const TCoreContext &aContext, int aOperator, TCommonObj *aObj) {
  if (IExecUndo *undo = ExecUndo(aContext)) undo->Edit(aOperator, aObj, 0);
}

// A drag step of aObj on the presentation undo; withdrawn at the release
// when the object did not move.
void RecordDrag(const TCoreContext &aContext, TCommonObj *aObj) {
  if (IExecUndo *undo = ExecUndo(aContext)) undo->Drag(aObj, false);
}

void WithdrawDrag(const TCoreContext &aContext, TCommonObj *aObj) {
  if (IExecUndo *undo = ExecUndo(aContext)) undo->UnDrag(aObj);
}

// The window may be resized again after a select, a click or a drag, but
// not while an animation holds the undo halted.
void MakeSizeable(const TCoreContext &aContext) {
  TSysInfo *sys = SysInfoOf(aContext);
  if (!sys || sys->FormSizeable()) return;
  // Without a running undo nothing can be halted, so resizing is allowed at once. A halt count
  // above 0 leaves the window locked, and a later click or drag asks again.
  if (IExecUndo *undo = ExecUndo(aContext); undo && undo->HaltCount() > 0) return;
  sys->SetFormSizeable(true);
}

// A linked conductor or connector keeps an object from being selected or
// dropped.
bool LinkedToTransmit(TCommonObj *aObj) {
  return aObj && IsTransmitObj(aObj->GetLinkedObj());
}

} // namespace

// ---- TExGrabs ----

void TExGrabs::DrawGrabs(TCanvas &aCanvas) {
  // Grips without gmShow are skipped here and in PtInGrab alike, so that a grip the user cannot
  // see cannot be caught either.
  for (const std::unique_ptr<TGrab> &grab : FObjGrabs)
    if (grab->Mode().Contains(gmShow)) grab->Draw(aCanvas);
}

// The active grip belongs to the former owner and is forgotten when the owner changes. Setting the
// same object again keeps it.
void TExGrabs::SetOwnObj(TCommonObj *Value) {
  if (Value != FObj) FActiveGrab = nullptr;
  FObj = Value;
}

void TExGrabs::Show() {
  if (!FVisible) return;
  TGripGrabs::Show();
}

// Searches from the last grip to the first, the reverse of the drawing order: where grips 0 and 3
// overlap, grip 3 is painted on top and is also the one caught.
TGrab *TExGrabs::PtInGrab(int X, int Y) {
  for (auto it = FObjGrabs.rbegin(); it != FObjGrabs.rend(); ++it)
    if ((*it)->Mode().Contains(gmShow) && (*it)->PtInGrab(X, Y)) return it->get();
  return nullptr;
}

// Goes straight to the base class's search, past the gmShow test that PtInGrab of this class
// makes.
TGrab *TExGrabs::PtInGrab2(int X, int Y) {
  return TGripGrabs::PtInGrab(X, Y);
}

// Works from the object itself and not from the grips now on show, so the normal state can ask
// about an object that is not selected. Grips of form gfOwn are tested by the object first; then
// the distance to the grip points counts. The range is exclusive: with aRange 45, a point 27
// across and 36 down lies exactly 45 away and misses, while 27 and 35 (about 44.2) hits. A
// negative grip count is taken as 0, which leaves no points to be near.
bool TExGrabs::NearGrab(TCommonObj *aObj, int X, int Y, double aRange) {
  IRepresent *represent = Supports<IRepresent>(aObj);
  if (!represent) return false;
  const int count = std::max(aObj->Param.Grabs, 0);
  if (auto *own = Supports<IOwnGrab>(aObj))
    for (int i = count - 1; i >= 0; --i)
      if (aObj->GetGrabForm(i) == TGrabType::gfOwn && own->PtInGrab(i, X, Y)) return true;
  TGrabRect points(size_t(count), TRealPoint{});
  represent->PolygonToGrab(points);
  const TRealPoint at{double(X), double(Y)};
  return std::any_of(points.begin(), points.end(),
                     [&](const TRealPoint &p) { return RealDistance(p, at) < aRange; });
}

// ---- TExDrag ----

TExDrag::TExDrag(TCoreContext &aContext, TGripGrabs *aGripGrabs, TRootObj aObjPool)
    : TDrag(aContext, aGripGrabs, std::move(aObjPool)) {}

// The argument is a step relative to the last position, not a place. The owner of the grips moves,
// or the dragged object when the grips have none. FMoving tells DragDraw that the shape is already
// up to date. The opening bounds grow with each step so that Close can repaint all that was
// touched: (10,10,50,50) moved by (30,0) gives (10,10,80,50).
void TExDrag::MoveGrab(TRealPoint aPoint) {
  TCommonObj *obj = FGripGrabs ? FGripGrabs->OwnObj() : FObj;
  if (!obj) obj = FObj;
  if (!obj) return;
  obj->Move(aPoint, nullptr, true);
  FMoving = true;
  if (obj == FObj && !FOpenRect.IsEmpty()) FOpenRect = UnionRect(FOpenRect, obj->BoundsRect());
}

// Starts a drag afresh: the delay counter and the moving flag are reset and the bounds before the
// first step are kept for the repaint in Close. FSnapOpen remembers whether the snapper took the
// object, since Close may close the snapper only after a successful opening.
void TExDrag::Open(TCommonObj *aObj) {
  TDrag::Open(aObj);
  TAdsorb__ *snapper = FGripGrabs ? FGripGrabs->Adsorb() : nullptr;
  FSnapOpen = snapper && FObj && snapper->Open(FObj);
  FMoving = false;
  FDelayCount = 0;
  FOpenRect = FObj ? FObj->BoundsRect() : TRect{};
}

// Finds the point the object must turn about. A pin is its own pin, with FPinRock left at 0.
// Otherwise the pins among the partners in the object's pool are counted, up to two: one pin
// becomes FPin; with two, FPin is cleared again and FPinRock stays 2, which RotateByGrip reads as
// held fast. With none, the object turns freely.
void TExDrag::FindPin() {
  FPin = nullptr;
  FPinRock = 0;
  if (!FObj) return;
  if (FObj->ClassType().Pins()) {
    FPin = FObj;
    return;
  }
  const TAbObjectPool *partners = FObj->Pool();
  if (!partners) return;
  for (TCommonObj *partner : *partners) {
    if (!partner || partner == FObj || !partner->ClassType().Pins()) continue;
    if (!FPin) FPin = partner;
    if (++FPinRock == 2) break;
  }
  if (FPinRock != 1) FPin = nullptr;
}

// The angle of one step about the pin: aPos is where the grip arrives, and aPos less aOffset is
// where it came from. With the pin at (0,0), aPos (0,10) and aOffset (-10,10), the step led from
// (10,0) to (0,10), a quarter turn. The object's turning centre is moved onto the pin as well,
// even when the angle comes out as 0. Without a pin or its point the answer is 0, which callers
// take as no turn.
double TExDrag::AngleByPin(TPoint aPos, TRealPoint aOffset) {
  if (!FPin || !FObj || FPin->Polygon().empty()) return 0;
  const TRealPoint centre = FPin->Polygon()[0];
  FObj->SetRCenter(centre);
  const TRealPoint now{double(aPos.X), double(aPos.Y)};
  const TRealPoint before{now.rx - aOffset.rx, now.ry - aOffset.ry};
  return RealPointAngle(centre, now) - RealPointAngle(centre, before);
}

// The left button must be in aShift. At a release it no longer is, so a caller that asks then has
// to include ssLeft itself.
bool TExDrag::CanDrag(TGrabState aState, TShiftState aShift) {
  if (!aShift.Contains(ssLeft)) return false;
  TCommonObj *obj = FObj ? FObj : (FGripGrabs ? FGripGrabs->OwnObj() : nullptr);
  if (!obj || !HasAct(obj, atDrag) || !obj->CanDrag(nullptr)) return false;
  return GrabStateDrags(aState, FDelayCount, DelayTime);
}

TRealPoint TExDrag::Adjust(int aNo, TRealPoint aOffset, TShiftState aShift) {
  return ShiftLockedOffset(FObj, FDragRect, aNo, aOffset, aShift, false);
}

// The shape is remade from aRect only when MoveGrab has not just moved the object and aRect is not
// empty; callers that have already changed the shape pass an empty one and get just the sprite
// redrawn.
void TExDrag::DragDraw(const TGrabRect &aRect) {
  if (!FObj) return;
  if (!FMoving && !aRect.empty() && FObj->Maker()) FObj->Maker()->ReMake(aRect);
  const bool visible = FObj->Visible();
  FObj->SetVisible(true);
  // The object is made visible for the sprite's sake alone; the destructor puts its own visibility
  // back, also when MoveSprite throws.
  struct Restore {
    TCommonObj *obj;
    bool visible;
    ~Restore() { obj->SetVisible(visible); }
  } restore{FObj, visible};
  SpriteList(FContext).MoveSprite(FObj);
  FMoving = false;
}

// PolygonToGrab comes first because it brings FDragRect up to date with the object, and the new
// grips are made from FDragRect.
void TExDrag::RefreshGrabs() {
  if (!FObj || !FGripGrabs) return;
  PolygonToGrab();
  FGripGrabs->CreateGrab(FObj, FDragRect, false);
}

// Invalidates twice on purpose: once where the grips were, and once where OpenGrab has put them.
void TExDrag::UpdateGrab(TCommonObj *aObj) {
  if (!FGripGrabs || !FGripGrabs->Visible()) return;
  FGripGrabs->Invalidate(true);
  OpenGrab(aObj, true);
  FGripGrabs->Invalidate(true);
}

// Ends a drag; the argument has no influence. Snapping comes first, since it may still shift the
// object, and the sprite layer and the page repaint follow. The repaint covers the bounds gathered
// since Open, widened by half of Param.Width plus one: a width of 5 adds 2 + 1 = 3 pixels on each
// side. Without an open object just the final OpenGrab runs.
void TExDrag::Close(bool) {
  if (FObj) {
    TCommonObj *obj = FObj;
    obj->SetVisible(true);
    // A pinned object stays on its pin: it does not snap away from it.
    if (TAdsorb__ *snapper = FGripGrabs ? FGripGrabs->Adsorb() : nullptr; snapper && FSnapOpen)
      snapper->Close(FPinRock != 0);
    FSnapOpen = false;
    // The other sprites stay out of the page repaint meanwhile.
    SpriteList(FContext).EndDrag(obj);
    // Counterpart of the StartDrag made when the object or one of its grips was taken; without it
    // an object that runs by itself would stay at rest.
    if (auto *exe = dynamic_cast<TDrawingExe *>(obj->Ex())) exe->EndDrag();
    // The page shows the object again where it was and where it is.
    if (TBaseWindow *base = FContext.MakeInfo().Base; base && !FOpenRect.IsEmpty())
      base->Invalidate(InflateRect(FOpenRect, obj->Param.Width / 2 + 1), false);
    // Empty bounds mark that no drag is open: MoveGrab then gathers nothing, and another Close
    // does not repaint the old area.
    FOpenRect = {};
    if (obj->Maker()) obj->Maker()->Invalidate(false);
  }
  OpenGrab(nullptr, true);
}

// Carries grip aNo along by aOffset. When ReshapedGrabs gives no result the object stays as it was
// and the answer is false. After ReMake the grips are read back from the object, so the next step
// starts from the shape it really took and not from the one asked for.
bool TExDrag::Sizzing(int aNo, TRealPoint aOffset) {
  const std::optional<TGrabRect> made = ReshapedGrabs(FObj, FDragRect, aNo, aOffset);
  if (!made) return false;
  if (FObj->Maker()) FObj->Maker()->ReMake(*made);
  PolygonToGrab();
  if (FObj->Maker()) FObj->Maker()->Invalidate(false);
  if (FGripGrabs) FGripGrabs->SetGrabBounds(FDragRect);
  return true;
}

// Turns without regard to pins or trays; RotateByGrip of the grip state handles those. The angle
// is worked out on a copy of the grips, so that an angle of 0 leaves both the object and FDragRect
// untouched.
bool TExDrag::Rotate(int aNo, TRealPoint aOffset) {
  IRepresent *represent = Supports<IRepresent>(FObj);
  if (!represent) return false;
  TGrabRect turned = FDragRect;
  const double angle = represent->RotateAngle(aNo, aOffset, turned);
  if (angle == 0) return false;
  represent->Rotate(angle, turned);
  if (FObj->Maker()) FObj->Maker()->ReMake(turned);
  PolygonToGrab();
  if (FObj->Maker()) FObj->Maker()->Invalidate(false);
  if (FGripGrabs) FGripGrabs->SetGrabBounds(FDragRect);
  return true;
}

void TExDrag::SetOwnObj(TCommonObj *aObj) {
  // The base opening alone: the move counters and the opening bounds stay.
  TDrag::Open(aObj);
}

// Makes aObj the object of the drag and builds its grips. Null just lets go of the object and
// leaves the visible grips alone; hiding or clearing them is up to the caller. aMoveFront is true
// when an object is newly selected and false after a drag, where the stacking order should not
// change again. The pin is looked up each time grips are made, since the partners may have
// changed.
void TExDrag::OpenGrab(TCommonObj *aObj, bool aMoveFront) {
  SetOwnObj(aObj);
  if (!aObj) return;
  if (aMoveFront && aObj->Maker()) aObj->Maker()->MoveFront();
  if (FDragRect.empty()) return;
  FindPin();
  if (FGripGrabs) FGripGrabs->CreateGrab(aObj, FDragRect, false);
}

// ---- TExCreateObjEvent ----

void TExCreateObjEvent::MouseUp(TMouseButton, TShiftState, int X, int Y) {
  // The mode buttons are released however the placing ends.
  struct Release {
    TSysInfo *sys;
    ~Release() { ClearProgramButtons(sys); }
  } release{Sys()};
  // Both modes are put back before the object is requested: NewObjRequest throws for a kind that
  // may not be placed, and the creation mode must be over by then.
  SetObjMode(omNon);
  if (release.sys) release.sys->SetObjMode(omNon);
  FObj = FHandler->RequestNewObj ? FHandler->RequestNewObj() : nullptr;
  if (!FObj) return;
  TCommonObj *made = FObj;
  // Its bounds, not its origin, centre on the point (an ellipse is made
  // about the origin, a rectangle from it).
  TCustomMaker *maker = made->Maker();
  if (maker) maker->SetCenter();
  const TRect bounds = made->BoundsRect();
  // An object made without points has no bounds to centre.
  if (!bounds.IsEmpty()) {
    // With bounds (0,0,100,40) and a click at (300,200) the step is (250,180), and the object then
    // covers (250,180,350,220) with the click in its middle. Adding as double keeps the half pixel
    // of an odd width.
    const TRealPoint offset{X - (double(bounds.Left) + bounds.Right) / 2,
                            Y - (double(bounds.Top) + bounds.Bottom) / 2};
    made->Move(offset, nullptr, true);
  }
  if (maker) maker->SetCenter();
  made->ReMake();
  if (maker) maker->Invalidate(false);
  FHandler->SetObj(made);
  FHandler->SetActiveObj(made);
  if (auto *drag = dynamic_cast<TExDrag *>(FDrag)) {
    drag->OpenGrab(made, true);
    // Opened and closed once, so that it snaps where it lands.
    drag->Open(made);
    // Close lets go of the object, so the OpenGrab after it is what gives the new object its
    // grips.
    drag->Close(true);
    drag->OpenGrab(made, false);
  }
  // Recorded after centring and snapping, when the object has reached its place.
  if (IExecUndo *undo = ExecUndo(FHandler->Context())) undo->NewObj(made, false);
  // The handler's MouseUp carries this state over the change to the next event, so the new object
  // stays open.
  SetGrabState(gsOpen);
}

// ---- TExCoatingEvent ----

bool TExCoatingEvent::IsCoatable(int X, int Y, TCommonObj *aObj) {
  // Two ways in: a given object must itself be what the search finds at the point and must have no
  // plain link target; with null, the point is searched for something paintable. Either way the
  // form must have a surface and may not be a stamp.
  TCommonObj *obj = aObj;
  if (obj) {
    if (HasPlainLinkTarget(obj)) return false;
    if (obj->Search(TRealPoint{double(X), double(Y)}, k_allObj) != obj) return false;
  } else {
    obj = SearchObj(X, Y, k_Coat);
    if (!obj) return false;
  }
  const TFormType form = obj->ObjInfo().FormType;
  return form.Contains(otSurface) && !form.Contains(otStamp);
}

bool TExCoatingEvent::Coat(int X, int Y) {
  if (!FObj || !FObj->ICan(atShow)) return false;
  IRepresent *represent = Supports<IRepresent>(FObj);
  if (!represent || !FHandler->ColorSample) return false;
  bool more = true;
  const bool took = represent->TakeColor(TPoint{X, Y}, FHandler->ColorSample->BackColor(), more);
  // Tested before the result: TakeColor can end the painting mode even when this colour changed
  // nothing.
  if (!more) SetObjMode(omNon);
  if (!took) return false;
  if (TCustomMaker *maker = FObj->Maker()) {
    maker->Update();
    maker->Invalidate(false);
  }
  return true;
}

void TExCoatingEvent::MouseUp(TMouseButton, TShiftState, int X, int Y) {
  if (GrabState() != gsCoating || !FObj) return;
  // FObj is exchanged for the part under the point while the painting lasts, because IsCoatable
  // and Coat work on FObj. PutBack returns the whole on each way out from there, so the state goes
  // on with the compound and not with its part.
  TCommonObj *whole = FObj;
  // A composite is painted in its part under the point.
  if (dynamic_cast<TCustomCompo *>(whole)) {
    TCommonObj *part = whole->Search(TRealPoint{double(X), double(Y)}, k_Coat);
    if (!part) return;
    FObj = part;
  }
  struct PutBack {
    TCommonObj *&obj;
    TCommonObj *whole;
    ~PutBack() { obj = whole; }
  } putBack{FObj, whole};
  if (!IsCoatable(X, Y, FObj)) return;
  auto *undo = dynamic_cast<TExUndo *>(ExecUndo(FHandler->Context()));
  // The undo step has to be opened before Coat runs, while the object still has its old colour.
  if (undo) undo->Edit(euTransform, FObj, false);
  const bool painted = Coat(X, Y);
  // A paint that changed nothing leaves no step behind.
  if (!painted && undo) undo->Cancel(FObj, euEdit);
}

// ---- TExecHandler ----

TExecHandler::TExecHandler(TCoreContext &aContext, QWidget *aOwner, TBaseWindow *aBase,
                           TRootObj aObjList)
    : TSimpleHandler(aContext, aOwner, aBase, std::move(aObjList)) {}

TExecHandler::~TExecHandler() {
  // A handler is a child of its page window, which may be freed after the
  // program context: it leaves its services and the sprite layer only
  // while that stands.
  TCoreContext *context = StandingContext();
  if (context) Uninstall();
  // The layer is detached only when it still shows on this handler's base control; one that
  // another page has taken over is left running.
  TExecContext *exec = context ? ExecContextIfAny(*context) : nullptr;
  if (TSpriteList *layer = exec ? exec->SpriteList.get() : nullptr;
      layer && FBaseControl && layer->Base() == FBaseControl) {
    layer->Stop();
    layer->SetBase(nullptr);
    layer->OnPaint = nullptr;
  }
  // The order matters: the event state may close a running drag in its destructor, and the drag
  // works on the grips. Each therefore goes before what it uses.
  FMouseEvent.reset();
  FDrag.reset();
  FGripGrabs.reset();
}

// Unlike TExGrabs, this paints its grips without asking for gmShow.
void TMultiObjExGrabs::DrawGrabs(TCanvas &aCanvas) {
  for (const std::unique_ptr<TGrab> &grab : FObjGrabs)
    grab->Draw(aCanvas);
}

// Sets the handler up; until the grips exist, setVisible does not install it. The grips come
// before the drag, which keeps a pointer to them, and both come before the first event state,
// which clears the selection through them.
void TExecHandler::Construct(TMouseEventHandler *) {
  FContext.MakeInfo().Install(FBase, FBase ? FBase->Canvas() : nullptr, this, RootObj);
  Create1Class = TExCreateObjEvent::StaticClass();
  Create2Class = nullptr;
  CreateClass = Create1Class;
  NormalClass = TExNormalEvent::StaticClass();
  TakeObjClass = TExObjEvent::StaticClass();
  MultiObjClass = nullptr;
  CoatingClass = TExCoatingEvent::StaticClass();
  SpoitClass = TExSpoitEvent::StaticClass();
  TableClass = TExTableEvent::StaticClass();
  // The sprite layer shows its frames through the base form's surface.
  TSpriteList &layer = SpriteList(FContext);
  layer.Stop();
  layer.SetBase(FBaseControl);
  // The layer outlives the form in some orders of destruction; the guarded pointer turns null when
  // the form is freed, and painting then does nothing.
  QPointer<TBaseForm> form = dynamic_cast<TBaseForm *>(FBaseControl);
  layer.OnPaint = [form](TCanvas &aCanvas, const TRect &aRect) {
    if (form) form->PaintCanvas(aCanvas, aRect);
  };
  RequestNewObj = [this] { return NewObjRequest(); };
  FGripGrabs = std::make_unique<TExGrabs>(FBase, smExec);
  if (const TShellContext *shell = ShellContextIfAny(FContext);
      shell && shell->PresentationSnapperFactory)
    FGripGrabs->SetAdsorb(shell->PresentationSnapperFactory());
  FDrag = std::make_unique<TExDrag>(FContext, FGripGrabs.get(), RootObj);
  ChangeEvent(TNullEvent::StaticClass());
  CreateNormalEvent();
  FCenter = std::make_unique<TExCenter>(FContext);
  // A hidden handler does not enter itself in the services; setVisible does that once it is shown.
  if (!isHidden()) Install();
}

void TExecHandler::Install() {
  TExecServices &services = ExecServices(FContext);
  services.Grips = this;
  services.SpriteLayer = &SpriteList(FContext);
  FInstalled = true;
}

void TExecHandler::Uninstall() {
  if (!FInstalled) return;
  FInstalled = false;
  TExecServices &services = ExecServices(FContext);
  // Another handler may have installed itself before this one is hidden; its entry must stay, so
  // only this handler's own is cleared.
  if (services.Grips == this) services.Grips = nullptr;
  if (services.SpriteLayer == &SpriteList(FContext)) services.SpriteLayer = nullptr;
}

void TExecHandler::setVisible(bool aVisible) {
  TSimpleHandler::setVisible(aVisible);
  // Only a constructed handler serves presentation.
  if (!FGripGrabs) return;
  if (aVisible)
    Install();
  else
    Uninstall();
}

// The former selection becomes the last active object only when a different one replaces it.
// Choosing the same object again leaves that memory alone, and dropping the selection is the
// business of ClearActive. A selected object is made visible.
void TExecHandler::SetActiveObj(TCommonObj *aValue) {
  if (TSysInfo *sys = Sys(); aValue && FActiveObj && aValue != FActiveObj && sys)
    sys->SetLastActive(FActiveObj);
  FObj = aValue;
  FActiveObj = aValue;
  if (aValue) aValue->SetVisible(true);
}

TCommonObj *TExecHandler::ParentUseObj(TCommonObj *aObj) {
  TCustomCompo *page = PageOf(this);
  if (!page || !aObj) return nullptr;
  TCompoIterator it(page, aObj);
  return it.HasNext() ? it.GetObject() : nullptr;
}

// Makes the object chosen in the palette and puts it on the page, or answers null when no kind or
// file is chosen. The new object may be dragged, sized and turned whatever its class says, while
// atSelectable is granted only if the class has it. A kind outside the three accepted sections
// raises an exception.
TCommonObj *TExecHandler::NewObjRequest() {
  TSysInfo *system = Sys();
  if (!system) return nullptr;
  TSysInfo &sys = *system;
  // The palette's choice goes whatever happens.
  struct Erase {
    // The choice serves for one placing: the destructor empties it after success, refusal and
    // exception alike, so another request without a new choice answers null.
    TSysInfo &sys;
    ~Erase() {
      sys.SetSelectObj(QString());
      sys.SetSelectedFile(QString());
    }
  } erase{sys};
  const QString kind = sys.SelectObj();
  const QString file = sys.SelectedFile();
  if (kind.isEmpty() || file.isEmpty()) return nullptr;
  const TObjInfo info = FContext.Classes().GetInfo(kind);
  const QString section = info.ClassName;
  if (section != QStringLiteral("図形") && section != QStringLiteral("スタンプ") &&
      section != QStringLiteral("教具"))
    throw Exception(kind + QStringLiteral("は置けません。"));
  TCommonObj *made = CreateObject(kind, PageOf(this));
  if (!made) return nullptr;
  made->Data(QStringLiteral("ファイル名"), {file});
  made->Param.ActType.Include(atDrag);
  made->Param.ActType.Include(atSize);
  made->Param.ActType.Include(atRotate);
  if (made->ObjInfo().ActType.Contains(atSelectable)) made->Param.ActType.Include(atSelectable);
  if (section == QStringLiteral("図形")) made->Param.Width = 3;
  // Small stamps are enlarged by half. Points 0 and 2 at (0,0) and (100,100) lie about 141.4
  // apart, below 180, so such a stamp grows to 150 by 150; at (0,0) and (150,100) they lie about
  // 180.3 apart and the size stays.
  const std::vector<TRealPoint> &polygon = made->Polygon();
  if (section == QStringLiteral("スタンプ") && polygon.size() > 2 &&
      RealDistance(polygon[0], polygon[2]) < 180)
    made->Scaling(1.5, made->RCenter());
  if (Supports<IRepresent>(made))
    for (int i = 0; i < made->Param.Grabs; ++i) {
      // TExGrabs neither draws nor catches a grip without gmShow, so it is set on each grip of the
      // new object.
      if (TGrabInfo *grabs = made->GrabInfo()) {
        TGrabMode mode = grabs->GetGrabMode(i);
        mode.Include(gmShow);
        grabs->SetGrabMode(i, mode);
      }
    }
  return made;
}

// The page takes ownership and the pointer returned is borrowed from it. Without a page the object
// just made is destroyed again.
TCommonObj *TExecHandler::CreateObject(const QString &aClass, TCustomCompo *aPool) {
  std::unique_ptr<TCommonObj> made = FContext.Classes().CreateObject(aClass);
  if (!made || !aPool) return nullptr;
  return aPool->AddObj(std::move(made));
}

// A null class leaves the current state in place; a null object stands for the handler's pressed
// object.
void TExecHandler::CreateEvent(TEventClass aEvent, TCommonObj *aObj) {
  if (!aEvent) return;
  RunMaker(aEvent, aObj ? aObj : FObj);
}

void TExecHandler::CreateEvent(TAction *aAction, TObjMode aObjMode) {
  Action = aAction;
  FObjMode = aObjMode;
  const bool checked = aAction && aAction->Checked();
  // Only painting and colour picking with their button down have a state of their own here. A
  // button that was let up, like the other modes, leads back to the normal state.
  TEventClass next = nullptr;
  if (aObjMode == omSpoit && checked)
    next = SpoitClass;
  else if (aObjMode == omCoating && checked)
    next = CoatingClass;
  if (!next) next = TExNormalEvent::StaticClass();
  RunMaker(next, FActiveObj);
}

void TExecHandler::CreateNormalEvent() {
  ChangeEvent(TExNormalEvent::StaticClass());
}

// Grips are painted while things are at rest and left out during a move or a rubber band. In the
// multiple selection its tracker paints in their place. The band is painted outside the switch
// because it is stretched in gsMoving, a state in which the grips do not show.
void TExecHandler::PaintGrab(TCanvas &aCanvas) {
  switch (FGrabState) {
  case gsNormal:
  case gsOpen:
  case gsStandby:
  case gsMultiSelect:
  case gsKeyin:
  case gsCoating:
    if (auto *multi = dynamic_cast<TExecMultiObjEvent *>(FMouseEvent.get())) {
      if (multi->MultiTrac()) multi->MultiTrac()->Paint(aCanvas);
    } else if (FGripGrabs && FGripGrabs->Visible()) {
      FGripGrabs->Paint(aCanvas);
    }
    if (FCenter) FCenter->Paint(aCanvas);
    break;
  default:
    break;
  }
  if (auto *normal = dynamic_cast<TExNormalEvent *>(FMouseEvent.get())) normal->PaintBand(aCanvas);
}

void TExecHandler::ClearActive() {
  // The dropped selection is remembered; dropping none forgets nothing.
  if (TSysInfo *sys = Sys(); FActiveObj && sys) sys->SetLastActive(FActiveObj);
  FActiveObj = nullptr;
  FObj = nullptr;
  if (FMouseEvent) FMouseEvent->SetTergetObj(nullptr);
  if (FGripGrabs) FGripGrabs->Clear();
}

// Decides by rank: creation mode, then a grip of the selection, then empty page, then the object
// found together with the mode. It also leaves the object meant in FObj, which may be a compound
// instead of the part hit; MouseDown passes no object on and relies on that.
TEventClass TExecHandler::ChooseEventClass(TMouseButton, TShiftState aShift, int X, int Y) {
  if (FObjMode == omCreate) {
    FObj = nullptr;
    return CreateClass;
  }
  TCustomCompo *page = PageOf(this);
  TCommonObj *found = page ? page->Search(TRealPoint{double(X), double(Y)}, k_Visible) : nullptr;
  // A pin is pressed as itself, even over a grip of the selection.
  if (FGripGrabs && FGripGrabs->Visible() && FGripGrabs->Count() >= 2 &&
      !(found && found->ClassType().Pins()) && FGripGrabs->PtInGrab(X, Y)) {
    if (FGripGrabs->OwnObj()) FObj = FGripGrabs->OwnObj();
    TEventClass grab = FMouseEvent ? FMouseEvent->GrabEventClass : nullptr;
    return grab ? grab : TExGrabEvent::StaticClass();
  }
  FObj = found;
  if (!FObj) {
    // A press on the empty page also ends the mode that was set.
    FObjMode = omNon;
    return NormalClass;
  }
  // Ctrl stands for turning only while no other mode is set, so it cannot break into painting or
  // linking. When the object turns out not to be turnable, the choice goes on as for a plain
  // press.
  if (aShift.Contains(ssCtrl) && !aShift.Contains(ssAlt) && FObjMode == omNon) FObjMode = omRotate;
  switch (FObjMode) {
  case omCoating:
    if (CoatingClass) return CoatingClass;
    break;
  case omRotate: {
    // A Ctrl-press turns an object that is no plain action (or that is a
    // conductor's end) straight away.
    const bool allowed = LinkedToTransmit(FObj) || !HasAct(FObj, atAction) || HasAct(FObj, awUser);
    if (allowed && HasAct(FObj, atRotate)) {
      TEventClass grab = FMouseEvent ? FMouseEvent->GrabEventClass : nullptr;
      return grab ? grab : TExGrabEvent::StaticClass();
    }
    break;
  }
  case omNon:
  case omLink:
    break;
  default:
    // In the remaining modes the press goes to a state of the same class as the current one.
    return FMouseEvent ? FMouseEvent->ClassType() : NormalClass;
  }
  // A group that links the object moves it with its members.
  if (FObj->CanDrag(nullptr) && page) {
    // The first group found that moves its members decides: its own event class is used if it has
    // one, and otherwise the search ends and the object is treated by itself.
    TLinkIterator links(page, FObj);
    while (links.HasNext()) {
      TCommonObj *group = links.GetObject();
      if (group && group->ClassType().MovesMembers()) {
        if (TEventClass own = group->OwnEvent(this, TExObjEvent::StaticClass())) return own;
        break;
      }
    }
  }
  // An immovable part of a compound selects the compound.
  if (!FObj->GetLinkedObj() && !HasAct(FObj, atDrag) && !HasAct(FObj, atSize) &&
      !HasAct(FObj, atRotate) && !HasAct(FObj, atSelectable) && page) {
    if (TCommonObj *compo = ParentUseObj(FObj)) {
      FObj = compo;
      if (TEventClass own = compo->OwnEvent(this, TExObjEvent::StaticClass())) return own;
    }
  }
  return TExObjEvent::StaticClass();
}

// Chooses the state and then delivers the press to it. The delivery sits in a destructor so that
// it comes after CreateEvent on each way out, including the early return when the current state
// continues.
void TExecHandler::MouseDown(TMouseButton aButton, TShiftState aShift, int X, int Y) {
  // The state's own press runs last, also when choosing the next one
  // raised; the pressed object's place is kept after it.
  struct Last {
    TExecHandler *self;
    TMouseButton button;
    TShiftState shift;
    int x, y;
    void Run() {
      self->DoMouseDown(button, shift, x, y);
      // Read after the press, which may have changed the object. MouseUp uses this place to put
      // back an object that left the page.
      if (TCommonObj *obj = self->FObj) {
        self->SaveRect = obj->BoundsRect();
        self->savePolygon = obj->Polygon();
      }
    }
    // A destructor may not throw by default, and an exception from the press would end the
    // program; noexcept(false) lets it pass to the caller. When another exception is already on
    // its way a second one would be fatal, so it is swallowed there.
    ~Last() noexcept(false) {
      if (std::uncaught_exceptions() == 0)
        Run();
      else
        try {
          Run();
        } catch (...) {
        }
    }
  } last{this, aButton, aShift, X, Y};
  if (FMouseEvent && FMouseEvent->IsContinue(this, aShift, X, Y)) return;
  TEventClass next = ChooseEventClass(aButton, aShift, X, Y);
  if (!next) next = CreateClass;
  CreateEvent(next, nullptr);
}

// The state finishes its release first, so that the page limit is tested on the snapped, final
// place; only then is the next state made.
void TExecHandler::MouseUp(TMouseButton aButton, TShiftState aShift, int X, int Y) {
  DoMouseUp(aButton, aShift, X, Y);
  TMetaBook *book = CurrentBook(FContext);
  TMetaPage *page = book ? book->WorkPage : nullptr;
  if (page && page->PageMove() && FObj) {
    const TRect b = FObj->BoundsRect();
    const TRect window = page->WinRect();
    // The object must lie wholly inside: with a window 1024 wide, bounds from 1000 to 1030 are
    // over the edge, and the object returns to SaveRect. Bounds that end exactly at 1024 are
    // accepted.
    if (!(b.Left >= 0 && b.Top >= 0 && b.Right <= window.Right && b.Bottom <= window.Bottom)) {
      // The object may not leave the page: it goes back to where the press
      // found it.
      if (FObj->Maker()) FObj->Maker()->Invalidate(false);
      FObj->SetBoundsRect(SaveRect);
      // The bounds alone do not restore a turned shape, so the points are put back too, provided
      // their number is still the same.
      if (IRepresent *represent = Supports<IRepresent>(FObj);
          represent && savePolygon.size() == FObj->Polygon().size())
        represent->SetPolygon(savePolygon);
      FObj->ReMake();
      if (FObj->Maker()) FObj->Maker()->Invalidate(false);
      // The grips were made at the place outside the page and have to follow the object back.
      if (FDrag && FGripGrabs && FGripGrabs->OwnObj() == FObj) FDrag->RefreshGrabs();
    }
  }
  if (!FMouseEvent) return;
  TEventClass next = FMouseEvent->ChangeClass();
  // Both values are read before RunMaker, which may replace the state. Entering the normal state
  // sets gsNormal, which would undo the gsOpen that placing an object has just set; gsNone means
  // that nothing is to be put back.
  const bool creating = FMouseEvent->ClassType()->InheritsFrom(TCreateObjEvent::StaticClass());
  const TGrabState saved = creating ? FGrabState : gsNone;
  RunMaker(next, FObj);
  if (saved != gsNone) FGrabState = saved;
}

// ---- IExecGrips ----

TPoint TExecHandler::ControlOrigin() const {
  return {x(), y()};
}

bool TExecHandler::Showing() const {
  return FGripGrabs && FGripGrabs->Visible();
}

TCommonObj *TExecHandler::GripObj() const {
  return FGripGrabs ? FGripGrabs->OwnObj() : nullptr;
}

void TExecHandler::HideGrips() {
  if (FGripGrabs) FGripGrabs->HideGrab();
}

void TExecHandler::UpdateGrab() {
  if (!FGripGrabs || !FGripGrabs->OwnObj() || !FDrag) return;
  FGripGrabs->Invalidate(true);
  ExDrag()->OpenGrab(FGripGrabs->OwnObj(), false);
  FGripGrabs->Invalidate(true);
}

// ---- TExecEventMaker ----

std::unique_ptr<TEventMaker> TExecEventMaker::Make(TMouseEventHandler *aHandler, TEventClass aEvent,
                                                   TCommonObj *aObj) {
  return std::make_unique<TExecEventMaker>(aHandler, aEvent, aObj);
}

// The multiple selection is withheld from the base class and kept in FAsked, since that state is
// built from the objects a band has gathered and not from one object.
TExecEventMaker::TExecEventMaker(TMouseEventHandler *aHandler, TEventClass aEvent, TCommonObj *aObj)
    : TMouseEventMaker(aHandler, aEvent == TExecMultiObjEvent::StaticClass() ? nullptr : aEvent,
                       aObj),
      FAsked(aEvent) {}

std::unique_ptr<TCustomEvent> TExecEventMaker::ConstructEvent() {
  if (FAsked != TExecMultiObjEvent::StaticClass()) return TMouseEventMaker::ConstructEvent();
  auto *normal = dynamic_cast<TExNormalEvent *>(FHandler->MouseEvent());
  // Without the normal state there is no band to read. The current state is handed back, because
  // TakeMouseEvent has removed it from the handler.
  if (!normal) return FHandler->TakeMouseEvent();
  return ConstructEvent(NormalizeRect(normal->Band()));
}

std::unique_ptr<TCustomEvent> TExecEventMaker::ConstructEvent(const TRect &aRect) {
  if (FAsked != TExecMultiObjEvent::StaticClass()) return TMouseEventMaker::ConstructEvent();
  // From here the current state belongs to this method. Each refusal has to return it, or the
  // handler would be left without a state.
  std::unique_ptr<TCustomEvent> current = FHandler->TakeMouseEvent();
  auto *page = dynamic_cast<TCustomCompo *>(FHandler->Root());
  if (aRect.IsEmpty() || !page) return current;
  TMultiDrag gathered(page);
  gathered.CreateObjList(aRect);
  // Nothing the band met may be dragged: the normal state stays.
  const TAbObjectPool *met = gathered.Pool();
  if (!met || std::none_of(met->begin(), met->end(), &TExeMultiTrac::Takes)) return current;
  // The old state is told and destroyed before the new one is made, so that its destructor cannot
  // disturb what the new one sets on the handler.
  if (current->OnDestroy) current->OnDestroy(FHandler);
  current.reset();
  std::unique_ptr<TCustomEvent> made = TExecMultiObjEvent::OverList(FHandler, &gathered);
  // The cast relies on OverList answering a TExecMultiObjEvent.
  if (TMultiTrac *tracker = static_cast<TExecMultiObjEvent *>(made.get())->MultiTrac()) {
    tracker->Refresh();
    tracker->Invalidate();
  }
  return made;
}

// ---- TExNormalEvent ----

TExNormalEvent::TExNormalEvent(TMouseEventHandler *aOwner, TCommonObj *aObj)
    : TCustomEvent(aOwner, aObj) {
  InstallHooks();
  // Entering the normal state drops the selection and resets grab state and mode; whoever wants to
  // keep one of them must put it back afterwards.
  FHandler->ClearActive();
  SetGrabState(gsNormal);
  SetObjMode(omNon);
}

// The band begins as a point and gsRubber waits. If no move turns it into gsMoving, the release
// can still count as a click.
void TExNormalEvent::MouseDown(TMouseButton, TShiftState, int X, int Y) {
  FBand.Start(X, Y);
  SetGrabState(gsRubber);
}

void TExNormalEvent::PaintBand(TCanvas &aCanvas) const {
  FBand.Paint(aCanvas, GrabState() == gsMoving);
}

// In gsNormal only the cursor changes. In gsRubber the first move the band follows switches to
// gsMoving, and the same move goes on to stretch the band, so no movement is lost.
void TExNormalEvent::MouseMove(TShiftState aShift, int X, int Y) {
  switch (GrabState()) {
  case gsNormal: {
    SetCursor(crDefault);
    TCommonObj *obj = SearchObj(X, Y, k_Visible);
    if (!obj) return;
    const TRealPoint at{double(X), double(Y)};
    // The turning cursors need an object that can turn, Ctrl or the rotate mode, and no Alt.
    // Within 45 pixels of a grip crRound then shows, elsewhere on the object the hand.
    const bool turnNow = HasAct(obj, atRotate) && !aShift.Contains(ssAlt) &&
                         (aShift.Contains(ssCtrl) || ObjMode() == omRotate) &&
                         obj->Search(at, k_allObj);
    if (!turnNow) {
      SetCursor(SearchCursor(X, Y, k_Visible));
      return;
    }
    auto *grips = dynamic_cast<TExGrabs *>(FHandler->GripGrabs());
    const bool nearGrip = !HasPlainLinkTarget(obj) && grips && grips->NearGrab(obj, X, Y, 45);
    SetCursor(nearGrip ? crRound : crHandPoint);
    return;
  }
  case gsRubber:
    if (FBand.Follows(aShift.Contains(ssLeft))) SetGrabState(gsMoving);
    break;
  default:
    break;
  }
  if (GrabState() != gsMoving) return;
  FBand.Stretch(FHandler->BaseWindow(), true, X, Y);
  SetCursor(crDefault);
}

// A band that is still a point was a click: an action object under it is run, and otherwise the
// program buttons are released. A real band is wiped here and read afterwards by ChangeClass,
// which asks for the multiple selection if it selects.
void TExNormalEvent::MouseUp(TMouseButton, TShiftState, int X, int Y) {
  if (FBand.IsPoint()) {
    FObj = SearchObj(X, Y, k_ExecObj);
    if (dynamic_cast<TActionObj *>(FObj) && FObj->Ex()) {
      FObj->Ex()->ExecRoot(TPoint{X, Y});
      return;
    }
    ClearProgramButtons(Sys());
  }
  FBand.Invalidate(FHandler->BaseWindow(), GrabState() == gsMoving);
  SetGrabState(gsNormal);
}

TEventClass TExNormalEvent::ChangeClass() {
  if (FBand.Selects()) return TExecMultiObjEvent::StaticClass();
  return nullptr;
}

// ---- TExObjEvent ----

TExCenter *CenterOf(TMouseEventHandler *aHandler) {
  auto *handler = dynamic_cast<TExecHandler *>(aHandler);
  return handler ? handler->Center() : nullptr;
}

TExObjEvent::TExObjEvent(TMouseEventHandler *aOwner, TCommonObj *aObj)
    : TTakeObjEvent(aOwner, aObj), FCenter(CenterOf(aOwner)) {
  // ChooseEventClass reads this from the current state when a grip of the selection is pressed.
  GrabEventClass = TExGrabEvent::StaticClass();
}

TExObjEvent::~TExObjEvent() {
  // The handler, and so this state, may be freed after its context.
  if (const TCoreContext *context = FTracer && FHandler ? FHandler->StandingContext() : nullptr)
    if (TExecContext *exec = ExecContextIfAny(*context)) TDragTracer::Release(*exec);
  // The plain base would leave the handler in gsOpen: presentation keeps
  // the grab state the next state sets.
  if (FHandler && GrabState() == gsMoving && ExDrag()) {
    ExDrag()->Close(true);
    SetGrabState(gsNormal);
  }
  FObj = nullptr;
}

TExDrag *TExObjEvent::ExDrag() const {
  return dynamic_cast<TExDrag *>(FDrag);
}

// The same object again changes nothing, so a selected object stays in gsOpen and its next press
// can lead straight to a drag. Another object begins at gsNormal.
void TExObjEvent::ChangeObj(TCommonObj *aObj) {
  if (!aObj) {
    SetGrabState(gsNormal);
    FObj = nullptr;
    return;
  }
  if (aObj != FObj) {
    FObj = aObj;
    FHandler->SetActiveObj(aObj);
    SetGrabState(gsNormal);
  }
}

bool TExObjEvent::IsContinue(TMouseEventHandler *, TShiftState, int, int) {
  if (GrabState() == gsMoving && ExDrag()) {
    // The next press ends a drag that went on after the release.
    ExDrag()->Close(true);
    ExDrag()->OpenGrab(FObj, false);
  }
  return false;
}

// Decides whether a press selects the object or leaves it for a click to run. An object with
// nothing but atAction fails each test and is run; with atDrag added and no plain link target it
// passes as movable. Without atAction there is nothing to run, so it can be selected. Linked
// actions pass only when their class is dragged as a tool.
bool TExObjEvent::CanSelect() {
  if (!FObj) return false;
  if (HasAct(FObj, awUser)) return true;
  const bool movable = HasAct(FObj, atDrag) || HasAct(FObj, atSize) || HasAct(FObj, atRotate) ||
                       HasAct(FObj, atSelectable);
  if (movable && !HasPlainLinkTarget(FObj)) return true;
  if (!HasAct(FObj, atAction)) return true;
  return FObj->ClassType().DraggedAsTool() && (HasAct(FObj, atDrag) || HasAct(FObj, atSize));
}

// Open comes first, so that the bounds before the drag are known when the object moves to the
// sprite layer. The object meant is FObj; the first argument is not used.
void TExObjEvent::BeginDrag(TCommonObj *, bool aTrace) {
  if (!ExDrag() || !FObj) return;
  ExDrag()->Open(FObj);
  // Only a drag puts the object on the sprite layer (an object placed by
  // the creation state is opened as well, and must not stay a sprite).
  TSpriteList &layer = SpriteList(FHandler->Context());
  layer.StartDrag(FObj);
  layer.MoveSprite(FObj);
  // An object that runs by itself (the clock) rests while it is dragged.
  if (auto *exe = dynamic_cast<TDrawingExe *>(FObj->Ex())) exe->StartDrag();
  if (aTrace) FTracer = TDragTracer::Construct(ExecContextOf(FHandler->Context()), FObj);
}

// Answers whether something was run, so that MouseUp knows whether the click is left for the tray.
// An otActBlock form runs even when it is not shown; other objects must be able to show and have
// atAction.
bool TExObjEvent::ClickToRun(int X, int Y) {
  if (!FObj) return false;
  const bool runnable = FObj->ObjInfo().FormType.Contains(otActBlock) ||
                        (FObj->ICan(atShow) && HasAct(FObj, atAction));
  if (!runnable || !FObj->Ex()) return false;
  FObj->Ex()->ExecRoot(TPoint{X, Y});
  return true;
}

void TExObjEvent::MouseDown(TMouseButton, TShiftState aShift, int X, int Y) {
  if (GrabState() == gsMoving) {
    SetGrabState(gsNormal);
    return;
  }
  if (!Supports<IRepresent>(FObj)) return;
  // Made at the press and used up by the release. A release without it is ignored, for instance
  // the one after the press that ended a drag without a held button.
  FTrayHandling = std::make_unique<TTrayHandling>(FObj, FOnTheTray);
  FOpenPos = {X, Y};
  TExDrag *drag = ExDrag();
  TGripGrabs *grips = FHandler->GripGrabs();
  if (GrabState() == gsNormal) {
    if (CanSelect()) {
      RecordDrag(FHandler->Context(), FObj);
      SetGrabState(gsOpen);
      if (grips) grips->Invalidate(true);
      if (drag) drag->OpenGrab(FObj, true);
      if (grips) grips->Invalidate(true);
      MakeSizeable(FHandler->Context());
      if (FTracer) FTracer->SetOpenPos(FObj);
    } else if (grips && grips->OwnObj() && grips->OwnObj() != FObj) {
      // Asked before Clear, so that the area is repainted only if grips were showing there.
      const bool visible = grips->Visible();
      grips->Clear();
      if (visible) grips->Invalidate(true);
    }
    return;
  }
  // The object was selected before this press. One that can be dragged goes straight to gsStandby;
  // a plain action falls back to gsNormal, where the release runs it.
  if (GrabState() == gsOpen) {
    if (HasAct(FObj, atDrag) || HasAct(FObj, atSize) || !HasAct(FObj, atAction)) {
      if (!drag || !drag->CanDrag(gsOpen, aShift)) return;
      RecordDrag(FHandler->Context(), FObj);
      SetGrabState(gsStandby);
    } else {
      SetGrabState(gsNormal);
    }
  }
}

// The first two moves that pass CanDrag only raise the state, to gsStandby and then to gsMoving;
// the object moves from the third on. FOpenPos is still the press position then, so the distance
// is made up: pressed at x 100 and moved to 102, 104 and 106, the first step is 6.
void TExObjEvent::MouseMove(TShiftState aShift, int X, int Y) {
  TExDrag *drag = ExDrag();
  switch (GrabState()) {
  case gsOpen:
    if (drag && drag->CanDrag(gsOpen, aShift)) {
      SetGrabState(gsStandby);
      SetCursor(crHand);
      return;
    }
    break;
  case gsStandby:
    if (drag && drag->CanDrag(gsStandby, aShift)) {
      if (TGripGrabs *grips = FHandler->GripGrabs()) grips->HideGrab();
      BeginDrag(FObj, true);
      SetGrabState(gsMoving);
      SetCursor(crHand);
      return;
    }
    break;
  case gsMoving: {
    const TRealPoint offset{double(X - FOpenPos.x()), double(Y - FOpenPos.y())};
    if (drag) drag->MoveGrab(offset);
    if (FTracer) FTracer->Move(FObj, offset, aShift);
    if (drag) drag->DragDraw({});
    // Steps are relative, so the origin follows the pointer; otherwise the distance already
    // covered would be added again.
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
  UpdateCursor(X, Y, aShift);
}

void TExObjEvent::MouseUp(TMouseButton aButton, TShiftState aShift, int X, int Y) {
  if (aButton != mbLeft || !Supports<IRepresent>(FObj) || !FTrayHandling) return;
  // The press's tray handling ends with this release.
  const std::unique_ptr<TTrayHandling> trays = std::move(FTrayHandling);
  TExDrag *drag = ExDrag();
  TGripGrabs *grips = FHandler->GripGrabs();
  // The press recorded a drag step; in these two states the object never moved, so the step is
  // taken back.
  if (GrabState() == gsOpen || GrabState() == gsStandby) WithdrawDrag(FHandler->Context(), FObj);
  switch (GrabState()) {
  case gsNormal:
    // The press did not select: the grips let go, and a click runs the
    // object.
    if (grips) grips->SetOwnObj(nullptr);
    if (drag) drag->OpenGrab(nullptr, true);
    ClickToRun(X, Y);
    break;
  case gsOpen: {
    if (grips) grips->Invalidate(true);
    // The button is already up at a release, but CanDrag insists on it, so it is added to a copy.
    TShiftState held = aShift;
    held.Include(ssLeft);
    if (drag && drag->CanDrag(gsOpen, held) && HasAct(FObj, atDrag) && aShift.Contains(ssShift)) {
      // A Shift-release keeps the object on the mouse until the next press.
      SetGrabState(gsMoving);
      FOpenPos = {X, Y};
      if (grips) grips->HideGrab();
      BeginDrag(FObj, true);
    } else if (ClickToRun(X, Y)) {
      // A run that took the object on the mouse (the end block) leaves it
      // there until the next press.
      if (GrabState() != gsMoving) SetGrabState(gsNormal);
    } else {
      trays->ClickOperation();
    }
    break;
  }
  case gsStandby:
    MakeSizeable(FHandler->Context());
    SetGrabState(LinkedToTransmit(FObj) ? gsNormal : gsOpen);
    if (grips) grips->Invalidate(true);
    trays->ClickOperation();
    break;
  case gsMoving:
    if (FTracer) {
      FTracer->Stop(FObj, nullptr);
    } else if (HasAct(FObj, atDrag) && aShift.Contains(ssShift)) {
      // Leaves the drag open: the object stays on the mouse, and the next press ends it through
      // IsContinue.
      FOpenPos = {X, Y};
      return;
    }
    if (drag) {
      drag->Close(true);
      drag->OpenGrab(FObj, false);
    }
    SetGrabState(gsOpen);
    MakeSizeable(FHandler->Context());
    // Close may have snapped the object to another place, so it is remade and centred after it.
    FObj->ReMake();
    if (FObj->Maker()) {
      FObj->Maker()->SetCenter();
      FObj->Maker()->Invalidate(false);
    }
    // Conductor ends and tools do not stay selected after a drag, and no tray operation follows
    // for them; other objects remain in gsOpen.
    if (LinkedToTransmit(FObj) || FObj->ClassType().DraggedAsTool())
      SetGrabState(gsNormal);
    else
      trays->DragOperation();
    break;
  default:
    break;
  }
}

// Goes from the particular to the general: a sizing grip, then empty page, then the selected
// object itself, and last the cursor the search gives. A grip without a cursor of its own shows
// the cross.
void TExObjEvent::UpdateCursor(int X, int Y, TShiftState) {
  const TGrabState state = GrabState();
  if (state == gsMoving) {
    SetCursor(crHand);
    return;
  }
  if (state == gsKeyin) {
    SetCursor(crHandPoint);
    return;
  }
  if (state != gsNormal && state != gsOpen && state != gsStandby) return;
  auto *grips = dynamic_cast<TExGrabs *>(FHandler->GripGrabs());
  TGrab *grip = grips && grips->Visible() ? grips->PtInGrab(X, Y) : nullptr;
  if (grip && HasAct(FObj, atSize)) {
    SetCursor(grip->Cursor() == crDefault ? crCross : grip->Cursor());
    return;
  }
  TCommonObj *under = SearchObj(X, Y, k_Visible);
  if (!under) {
    SetCursor(crDefault);
    return;
  }
  if (under == FObj && (!HasAct(FObj, atAction) || LinkedToTransmit(FObj))) {
    SetCursor(crHand);
    return;
  }
  SetCursor(SearchCursor(X, Y, k_Visible));
}

// Null names no successor. A linked object gives way to the normal state once it has been hidden
// or when its target has awPage.
TEventClass TExObjEvent::ChangeClass() {
  if (!FObj) return nullptr;
  TCommonObj *linked = FObj->GetLinkedObj();
  if (!linked) return nullptr;
  if (FObj->Visible() && !HasAct(linked, awPage)) return nullptr;
  return TExNormalEvent::StaticClass();
}

// A linked object is not removed. Otherwise it is hidden first and also forgotten as the last
// active object, so that this reference does not point to something gone.
void TExObjEvent::RemoveObj() {
  if (!FObj || FObj->GetLinkedObj()) return;
  TCommonObj *gone = FObj;
  gone->SetVisible(false);
  gone->Param.ActType.Exclude(atShow);
  if (gone->Maker()) gone->Maker()->Invalidate(false);
  if (TSysInfo *sys = Sys(); sys && sys->LastActive() == gone) sys->SetLastActive(nullptr);
  TCustomCompo *page = PageOf(FHandler);
  TLinkIterator links(page, gone);
  if (links.HasNext()) {
    // Another object links to it: it stays, hidden, and no longer selected.
    FHandler->ClearActive();
    return;
  }
  TTakeObjEvent::RemoveObj();
}

// ---- TExGrabEvent ----

TExGrabEvent::TExGrabEvent(TMouseEventHandler *aOwner, TCommonObj *aObj)
    : TCustomGrabEvent(aOwner, aObj), FCenter(CenterOf(aOwner)) {}

TExGrabEvent::~TExGrabEvent() {
  // The handler, and so this state, may be freed after its context.
  if (const TCoreContext *context = FTracer && FHandler ? FHandler->StandingContext() : nullptr)
    if (TExecContext *exec = ExecContextIfAny(*context)) TDragTracer::Release(*exec);
}

TExDrag *TExGrabEvent::ExDrag() const {
  return dynamic_cast<TExDrag *>(FDrag);
}

void TExGrabEvent::ChangeObj(TCommonObj *aObj) {
  if (aObj) {
    FObj = aObj;
    return;
  }
  SetGrabState(gsNormal);
  FObj = nullptr;
  FGrab = nullptr;
  FHandler->ClearHooks();
}

// A press on a visible grip stays with this state and skips the choice of a new one; other presses
// are chosen anew.
bool TExGrabEvent::IsContinue(TMouseEventHandler *aHandler, TShiftState, int X, int Y) {
  TGripGrabs *grips = aHandler->GripGrabs();
  return grips && grips->Visible() && grips->PtInGrab(X, Y);
}

// Takes hold of a grip. FGrab stays null when none is found or the object can neither be sized nor
// turned, and the release then does nothing.
void TExGrabEvent::MouseDown(TMouseButton, TShiftState aShift, int X, int Y) {
  FOpenPos = {X, Y};
  FGrab = nullptr;
  if (!FObj || (!HasAct(FObj, atSize) && !HasAct(FObj, atRotate))) return;
  auto *grips = dynamic_cast<TExGrabs *>(FHandler->GripGrabs());
  TExDrag *drag = ExDrag();
  if (!grips || !drag) return;
  FGrab = grips->Visible() ? grips->PtInGrab(X, Y) : nullptr;
  if (!FGrab) {
    // The nearest-grip search looks at the grips on hand, so those of this object must be made
    // first, as after a Ctrl-press on an object not yet selected.
    if (grips->OwnObj() != FObj) drag->OpenGrab(FObj, true);
    FGrab = grips->NearGrab(X, Y, 45);
  }
  if (!FGrab) {
    grips->Invalidate(true);
    return;
  }
  SetGrabState(gsOpen);
  grips->HideGrab();
  FHandler->update();
  drag->SetOwnObj(FObj);
  // A grip drag pauses what runs by itself (the clock) until its release.
  if (auto *exe = dynamic_cast<TDrawingExe *>(FObj->Ex())) exe->StartDrag();
  // RotateByGrip depends on the pins found here, so they are looked up after the drag has its
  // object and before the first move.
  drag->FindPin();
  grips->SetActiveGrab(FGrab);
  SpriteList(FHandler->Context()).Update();
  const TSysInfo *sys = Sys();
  const TObjMode sysMode = sys ? sys->ObjMode() : ObjMode();
  TShiftState held = aShift;
  held.Include(ssLeft);
  const TObjMode mode = CheckGrab(sysMode, X, held, Y);
  // The undo step is taken at the press, before a move changes the shape.
  if (mode == omRotate || mode == omSizing) RecordEdit(FHandler->Context(), euTransform, FObj);
  FTracer = TDragTracer::Construct(ExecContextOf(FHandler->Context()), FObj);
  if (FTracer->Traces(FObj)) FTracer->Start(FObj, X, Y);
}

// Turns the object by one mouse step and answers whether it turned. A tray turns about its own
// centre, an object with one pin about that pin, and others about their turning centre; two pins
// allow no turn. The grips are a working copy that reaches the object through GrabToPolygon at the
// end.
bool TExGrabEvent::RotateByGrip(TExDrag &aDrag, TRealPoint aOffset) {
  IRepresent *represent = Supports<IRepresent>(FObj);
  if (!represent || aDrag.PinRock() >= 2) return false;
  const int no = FGrab->Tag();
  TGrabRect grips = aDrag.DragRect();
  if (no < 0 || size_t(no) >= grips.size()) return false;
  const TRealPoint moved{grips[size_t(no)].rx + aOffset.rx, grips[size_t(no)].ry + aOffset.ry};
  double angle = 0;
  TRealPoint centre;
  if (HasAct(FObj, awTray)) {
    // A tray turns its contents along about its centre.
    angle = aDrag.GetPin()
                ? aDrag.AngleByPin(TPoint{RoundReal(moved.rx), RoundReal(moved.ry)}, aOffset)
                : represent->RotateAngle(no, aOffset, grips);
    centre = FObj->BCenter();
    if (FCenter) FCenter->SetVisible(false);
    if (FCenter && !aDrag.GetPin()) FCenter->SetPos(centre);
    if (angle != 0) {
      // The contents turn by the same angle about the same centre as the tray, and so keep their
      // places in it.
      if (auto *tray = dynamic_cast<TCustomCompo *>(FObj->GetLinkedObj()))
        tray->RotateInside(angle, centre);
      represent->Rotate(angle, grips);
    }
  } else if (TCommonObj *pin = aDrag.GetPin(); pin && !pin->Polygon().empty()) {
    centre = pin->Polygon()[0];
    angle = aDrag.AngleByPin(TPoint{RoundReal(moved.rx), RoundReal(moved.ry)}, aOffset);
    if (FCenter) {
      FCenter->SetPos(centre);
      FCenter->SetVisible(false);
    }
    if (angle != 0) represent->Rotate(angle, grips);
  } else {
    angle = represent->RotateAngle(no, aOffset, grips);
    centre = FObj->RCenter();
    if (angle != 0) {
      represent->Rotate(angle, grips);
      if (FCenter) FCenter->SetPos(centre);
    }
  }
  if (angle == 0) return false;
  // Invalidated before the new points are set, so that the old outline is repainted too.
  if (TCustomMaker *maker = FObj->Maker()) maker->Invalidate(false);
  represent->GrabToPolygon(grips);
  if (TCustomMaker *maker = FObj->Maker()) {
    maker->SetCenter();
    maker->Update();
  }
  // The tracer is given the direction from the centre to the grip, not the angle of this step.
  if (FTracer) FTracer->Rotate(FObj, centre, RealPointAngle(centre, moved));
  return true;
}

void TExGrabEvent::MouseMove(TShiftState aShift, int X, int Y) {
  TExDrag *drag = ExDrag();
  if (!FGrab || !drag || !Supports<IRepresent>(FObj)) {
    CheckGrab(ObjMode(), X, aShift, Y);
    return;
  }
  const TSysInfo *sys = Sys();
  const TObjMode sysMode = sys ? sys->ObjMode() : ObjMode();
  const TObjMode mode = CheckGrab(sysMode, X, aShift, Y);
  TRealPoint offset{double(X - FOpenPos.x()), double(Y - FOpenPos.y())};
  try {
    offset = drag->Adjust(FGrab->Tag(), offset, aShift);
  } catch (...) {
    // A step that cannot be adjusted is dropped, and the next is measured from the pointer's
    // present place instead of adding the dropped distance.
    FOpenPos = {X, Y};
    return;
  }
  if (mode == omRotate && FObj->ICan(atShow) && HasAct(FObj, atRotate)) {
    if (RotateByGrip(*drag, offset)) {
      if (FObj->Maker()) FObj->Maker()->Invalidate(false);
      if (TGripGrabs *grips = FHandler->GripGrabs()) grips->SetGrabBounds(drag->DragRect());
    }
  } else if (mode == omSizing && HasAct(FObj, atSize)) {
    drag->Sizzing(FGrab->Tag(), offset);
  } else {
    return;
  }
  drag->DragDraw({});
  drag->PolygonToGrab();
  // The next step is measured from where the grip really is, not from the pointer. If a locked
  // side lets the grip reach only (110,50) while the pointer is at (110,58), a move to (112,60)
  // gives (2,10), and grip and pointer do not drift apart.
  const TRealPoint at = drag->GetDragGrab(FGrab->Tag());
  if (at.rx > -2147483647.0) FOpenPos = {RoundReal(at.rx), RoundReal(at.ry)};
  if (FCenter && FCenter->Visible())
    SpriteList(FHandler->Context()).ShowCenter(FCenter->Pos(), FCenter);
}

void TExGrabEvent::MouseUp(TMouseButton, TShiftState, int, int) {
  if (!FGrab) return;
  FGrab = nullptr;
  if (FTracer) FTracer->Stop(FObj, nullptr);
  if (FCenter) FCenter->SetVisible(false);
  // Close lets go of the object, lets one that runs by itself go on and repaints; OpenGrab then
  // shows the grips of the final shape without changing the stacking order.
  if (TExDrag *drag = ExDrag()) {
    drag->Close(true);
    drag->OpenGrab(FObj, false);
  }
  // The rotate mode stays after a grip drag only while the rotate button
  // holds it.
  TAction *rotate = CommandAction(FHandler->Context(), QStringLiteral("GrabRotate"));
  if (!rotate || !rotate->Checked()) SetObjMode(omNon);
}

} // namespace lumora
