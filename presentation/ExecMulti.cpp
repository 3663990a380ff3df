/*
 * Turns mouse input during a presentation into a joint drag of the selected objects. A press
 * brings the selection to the front and records which objects lie on trays. The first move with
 * the left button held opens the drag, later moves shift the objects on the sprite layer, and the
 * release settles the trays before the sprites are given back. The event holds the state of the
 * gesture, while the tracker holds the grab sets in paint order and the list of dragged objects.
 * OpenDrag has to come before DragDraw, and CloseDrag has to follow.
 */
#include "presentation/ExecMulti.h"

#include <algorithm>

#include "core/book/Iterators.h"
#include "core/drawable/DrawExe.h"
#include "core/drawable/ExecUndo.h"
#include "core/model/BaseWindow.h"
#include "core/model/CommonObj.h"
#include "core/model/CustomCompo.h"
#include "core/model/CustomMaker.h"
#include "core/model/Interfaces.h"
#include "core/model/MakeInfo.h"
#include "core/model/ObjPool.h"
#include "core/support/RectOps.h"
#include "presentation/ExecHandler.h"
#include "presentation/ExecSupport.h"
#include "presentation/SpriteList.h"
#include "shell/input/Adsorb.h"

namespace lumora {

namespace {

bool IsPin(const TCommonObj *aObj) {
  return aObj && aObj->ClassType().Pins();
}

// A pin drags as its linked object does; alone, or linked to another pin,
// it drags.
bool PinCanDrag(TCommonObj *aPin) {
  TCommonObj *linked = aPin->GetLinkedObj();
  return !linked || IsPin(linked) || linked->CanDrag(nullptr);
}

// The objects a pin holds: those it links and those whose pool holds it.
std::vector<TCommonObj *> PinnedBy(TCommonObj *aPin, const std::vector<TCommonObj *> &aAmong) {
  // Pool members come first, then the linked object, then the entries of aAmong that point back to
  // the pin. The order matters to OpenDrag, which stops at the first pin it finds here.
  std::vector<TCommonObj *> held;
  if (const TAbObjectPool *pool = aPin->Pool())
    for (TCommonObj *obj : *pool)
      if (obj && obj != aPin) held.push_back(obj);
  if (TCommonObj *linked = aPin->GetLinkedObj(); linked && linked != aPin)
    if (std::find(held.begin(), held.end(), linked) == held.end()) held.push_back(linked);
  for (TCommonObj *obj : aAmong) {
    if (obj == aPin || std::find(held.begin(), held.end(), obj) != held.end()) continue;
    const TAbObjectPool *pool = obj->Pool();
    // The id lookup is compared with the pointer as well, so another object found under the same
    // id does not count as this pin.
    if ((pool && pool->GetObjs(aPin->Id()) == aPin) || obj->GetLinkedObj() == aPin)
      held.push_back(obj);
  }
  return held;
}

// Null when the object has no executor or one of another type, so callers test the result. aObj
// itself must not be null.
TDrawingExe *DrawExeOf(TCommonObj *aObj) {
  return dynamic_cast<TDrawingExe *>(aObj->Ex());
}

} // namespace

// ---- TMultiDrag ----

bool TMultiDrag::IsGroupMember(TCustomCompo *aPage, TCommonObj *aObj) {
  if (!aPage || !aObj) return false;
  TLinkIterator links(aPage, aObj);
  while (links.HasNext())
    if (TCommonObj *linker = links.GetObject(); linker && linker->ClassType().MovesMembers())
      return true;
  return false;
}

// The list is not emptied here: a further call with another rectangle adds to it, and the IndexOf
// test keeps an object from entering twice.
void TMultiDrag::CreateObjList(const TRect &aRect) {
  if (!FPage) return;
  TRectIterator objs(FPage, aRect);
  while (objs.HasNext()) {
    TCommonObj *obj = objs.GetObject();
    if (!obj || ListPool()->IndexOf(obj) >= 0 || IsGroupMember(FPage, obj)) continue;
    ListPool()->Add(obj);
  }
}

// ---- TExeMultiTrac ----

TExeMultiTrac::TExeMultiTrac(TBaseWindow *aBaseControl, TMouseEventHandler *aHandler)
    : TMultiTrac(aBaseControl), FHandler(aHandler) {}

// Members that Takes refuses get no grab set, so a pool of five with two hidden members leaves
// three sets.
int TExeMultiTrac::Add(TCustomCompo *aList) {
  Clear();
  ClearList();
  if (aList && aList->Pool())
    for (TCommonObj *member : *aList->Pool())
      if (member) AddObj(member, FHandler);
  AltMode(0);
  FSaveRect.resize(FList.size());
  return Count();
}

bool TExeMultiTrac::Takes(TCommonObj *aObj) {
  return aObj && aObj->Visible() && HasAct(aObj, atShow) && HasAct(aObj, atDrag);
}

void TExeMultiTrac::AddObj(TCommonObj *aObj, TMouseEventHandler *aHandler) {
  if (!Takes(aObj)) return;
  TGrabRect points;
  if (IRepresent *represent = Supports<IRepresent>(aObj)) {
    // The array is sized before PolygonToGrab receives it. A negative Grabs is raised to 0 first,
    // as the cast to size_t would turn it into a huge count.
    points.resize(size_t(std::max(aObj->Param.Grabs, 0)));
    represent->PolygonToGrab(points);
  } else {
    const TGrabRect &polygon = aObj->Polygon();
    // At least one point is asked for and no more than the polygon has: Grabs 8 on a 4-point
    // polygon gives 4, Grabs 0 gives 1. An empty polygon gives none, and the centre then serves as
    // the only point.
    const size_t n = std::min(size_t(std::max(aObj->Param.Grabs, 1)), polygon.size());
    points.assign(polygon.begin(), polygon.begin() + ptrdiff_t(n));
  }
  if (points.empty()) points.push_back(aObj->BCenter());
  auto made = std::make_unique<TMultiObjExGrabs>(FBaseControl, smExec);
  made->CreateGrab(aObj, points, true);
  auto *root = dynamic_cast<TCustomCompo *>(aHandler ? aHandler->Root() : nullptr);
  // A negative index means that the place on the page is unknown, as when the handler has no root
  // composite.
  made->FIdx = root ? root->IndexOf(aObj) : -1;
  MultiRect = UnionRect(MultiRect, made->ClipRect());
  Invalidate();
  auto *grabs = static_cast<TExGrabs *>(Own(std::move(made)));
  auto idx = [](TGripGrabs *g) { return static_cast<TExGrabs *>(g)->FIdx; };
  // The sets stay in paint order, back to front; unknown places go last.
  if (!FShowList.empty() && idx(FShowList.back()) < 0 && root)
    for (TGripGrabs *g : FShowList)
      static_cast<TExGrabs *>(g)->FIdx = root->IndexOf(g->OwnObj());
  if (grabs->FIdx < 0) {
    FShowList.push_back(grabs);
  } else {
    // The new set goes before the first one with a higher or unknown index: 4 added to 2, 5, 9
    // lands before 5. An equal index stays ahead of the new set.
    const auto at = std::find_if(FShowList.begin(), FShowList.end(),
                                 [&](TGripGrabs *g) { return idx(g) < 0 || idx(g) > grabs->FIdx; });
    FShowList.insert(at, grabs);
  }
  FList = FShowList;
  FSaveRect.resize(FList.size());
}

void TExeMultiTrac::MoveFront() {
  IExecUndo *undo = FHandler ? ExecUndo(FHandler->Context()) : nullptr;
  if (undo) undo->PageSave(euFront, false);
  // Bringing to the front is part of that one step.
  if (undo) undo->Halt(true);
  // Each object goes to the front in turn, so the last one handled ends on top of the others.
  for (TCommonObj *obj : Objects())
    if (!HasAct(obj, awTray) && obj->Maker()) obj->Maker()->MoveFront();
  if (undo) undo->Halt(false);
}

void TExeMultiTrac::OpenDrag(int aX, int aY) {
  // The sprite layer is the handler's: without one nothing is dragged.
  if (!FHandler) return;
  std::vector<TCommonObj *> list = Objects();
  const std::vector<TCommonObj *> selected = list;
  // The walk runs over the copy because list shrinks meanwhile. A pin that can drag stays and the
  // objects it holds leave; a pin that cannot drag leaves and its objects stay. With P holding A
  // and B, either P alone is dragged or A and B are.
  for (TCommonObj *pin : selected) {
    if (!IsPin(pin)) continue;
    for (TCommonObj *held : PinnedBy(pin, selected)) {
      if (IsPin(held)) break;
      if (!PinCanDrag(pin)) {
        std::erase(list, pin);
        break;
      }
      std::erase(list, held);
    }
  }
  FDragged.clear();
  FOpenRects.clear();
  for (TCommonObj *obj : list) {
    // The bounds are read before the drag starts, and both lists grow together, so CloseDrag can
    // match them by index.
    FOpenRects.push_back(obj->BoundsRect());
    if (TDrawingExe *exe = DrawExeOf(obj)) exe->StartDrag();
    SpriteList(FHandler->Context()).StartDrag(obj);
    FDragged.push_back(obj);
  }
  FOpenPos = {aX, aY};
}

void TExeMultiTrac::DragDraw(int aX, int aY) {
  if (!FHandler) return;
  // The offset is a step, not the way from the press: from (100, 50) to (104, 50) it is (4, 0),
  // and a next point of (110, 53) gives (6, 3).
  const TRealPoint offset{double(aX - FOpenPos.x()), double(aY - FOpenPos.y())};
  FOpenPos = {aX, aY};
  TSpriteList &layer = SpriteList(FHandler->Context());
  std::vector<TCommonObj *> moved;
  // The sprite layer decides what moves: a selected object without a sprite, such as one left out
  // because its pin is dragged, stays untouched here.
  for (TCommonObj *obj : Objects())
    if (layer.FindSprite(obj)) {
      obj->Move(offset, nullptr, true);
      moved.push_back(obj);
    }
  if (moved.empty()) return;
  // Every object moves before the frame is composed: one frame shows them
  // all where they now are (a frame per object would show the others a
  // step behind). They show as sprites while it is composed.
  std::vector<bool> visible;
  visible.reserve(moved.size());
  for (TCommonObj *obj : moved) {
    visible.push_back(obj->Visible());
    obj->SetVisible(true);
  }
  // One call composes the frame for the whole set. The list is not empty at this point, so front()
  // is valid.
  layer.MoveSprite(moved.front());
  for (size_t i = 0; i < moved.size(); ++i)
    moved[i]->SetVisible(visible[i]);
}

void TExeMultiTrac::ReMake() {
  for (TCommonObj *obj : Objects())
    obj->ReMake();
}

void TExeMultiTrac::CloseDrag() {
  if (!FHandler) return;
  TGripGrabs *grips = FHandler->GripGrabs();
  TAdsorb__ *snapper = grips ? grips->Adsorb() : nullptr;
  TCoreContext &context = FHandler->Context();
  TBaseWindow *base = context.MakeInfo().Base;
  // The old bounds are widened by half the line width plus one, so that the outer part of the
  // stroke is repainted too: a width of 5 adds 3 on each side.
  for (size_t i = 0; i < FDragged.size(); ++i) {
    TCommonObj *obj = FDragged[i];
    if (TDrawingExe *exe = DrawExeOf(obj)) exe->EndDrag();
    SpriteList(context).EndDrag(obj);
    if (snapper && snapper->Open(obj)) snapper->Close(false);
    // The page shows the object again where it was and where it is.
    if (base && i < FOpenRects.size() && !FOpenRects[i].IsEmpty())
      base->Invalidate(InflateRect(FOpenRects[i], obj->Param.Width / 2 + 1), false);
    if (obj->Maker()) obj->Maker()->Invalidate(false);
  }
  // Emptying the list also tells the event's destructor that no drag is left to end.
  FDragged.clear();
  FOpenRects.clear();
}

// ---- TExecMultiObjEvent ----

TExecMultiObjEvent::TExecMultiObjEvent(TMouseEventHandler *aOwner, TCommonObj *aObj)
    : TCustomMultiObjEvent(
          aOwner, aObj,
          std::make_unique<TExeMultiTrac>(aOwner ? aOwner->BaseWindow() : nullptr, aOwner)) {}

TExecMultiObjEvent::TExecMultiObjEvent(TMouseEventHandler *aOwner, TCustomCompo *aList)
    : TCustomMultiObjEvent(
          aOwner, aList,
          std::make_unique<TExeMultiTrac>(aOwner ? aOwner->BaseWindow() : nullptr, aOwner)) {}

TExecMultiObjEvent::~TExecMultiObjEvent() {
  // A drag cut short still gives every sprite back to the page.
  if (Tracker() && !Tracker()->Dragged().empty()) Tracker()->CloseDrag();
}

std::unique_ptr<TCustomEvent> TExecMultiObjEvent::OverList(TMouseEventHandler *aOwner,
                                                           TCustomCompo *aList) {
  // The constructor is protected, which rules out std::make_unique here.
  return std::unique_ptr<TCustomEvent>(new TExecMultiObjEvent(aOwner, aList));
}

TEventMakerClass TExecMultiObjEvent::EventMaker() {
  return &TExecEventMaker::Make;
}

bool TExecMultiObjEvent::IsContinue(TMouseEventHandler *, TShiftState, int X, int Y) {
  if (GrabState() != gsMultiSelect) return false;
  // FObj changes even when the answer is false: it then holds the unselected object under the
  // point, or null over an empty place.
  FObj = SearchObj(X, Y, k_noRock);
  return FObj && FMultiTrac && FMultiTrac->ObjIndex(FObj) >= 0;
}

// A press during a running drag is ignored, since it would reset the state and the open position
// under the moving objects.
void TExecMultiObjEvent::MouseDown(TMouseButton, TShiftState, int X, int Y) {
  if (GrabState() == gsMultiMoving || !FMultiTrac) return;
  SetGrabState(gsMultiSelect);
  FMultiTrac->SetOpenPos(QPoint(X, Y));
  // AnyDraggable adds one per selected object, so with three objects its first call after the
  // press leaves the count at 2.
  FMultiTrac->DelayCount = -1;
  FMultiTrac->MoveFront();
  FMultiTrac->Invalidate();
  // Built at the press because its constructor notes who lies on a tray before anything moves. The
  // notes are matched by index at the release, so the selection has to stay the same until then.
  FTrayHandling = std::make_unique<TTrayHandling>(Tracker());
}

bool TExecMultiObjEvent::AnyDraggable() {
  bool any = false;
  // The loop does not stop at the first draggable object, because the delay count must take in the
  // whole selection. FMultiTrac must be set, which MouseMove checks.
  for (TCommonObj *obj : FMultiTrac->Objects()) {
    ++FMultiTrac->DelayCount;
    if (IsPin(obj) ? PinCanDrag(obj) : obj->CanDrag(nullptr)) any = true;
  }
  return any;
}

void TExecMultiObjEvent::MouseMove(TShiftState aShift, int X, int Y) {
  if (!FMultiTrac) return;
  if (GrabState() == gsMultiMoving) {
    FMultiTrac->DragDraw(X, Y);
    SetCursor(crHand);
    return;
  }
  if (GrabState() == gsMultiSelect && FMultiTrac->PtInObj(X, Y)) {
    SetCursor(crHand);
    // The drag opens at the press point, so the distance covered before it opened is not lost: a
    // press at (100, 50) and a first move to (103, 51) shift the objects by (3, 1) at once.
    if (aShift.Contains(ssLeft) && AnyDraggable()) {
      FMultiTrac->Invalidate();
      Tracker()->OpenDrag(Tracker()->OpenPos().x(), Tracker()->OpenPos().y());
      SetGrabState(gsMultiMoving);
      FMultiTrac->DragDraw(X, Y);
    }
    return;
  }
  SetCursor(SearchCursor(X, Y, k_noRock));
}

void TExecMultiObjEvent::MouseUp(TMouseButton, TShiftState, int, int) {
  // The press's tray handling ends with this release.
  const std::unique_ptr<TTrayHandling> trays = std::move(FTrayHandling);
  // A release without a drag ends here, with the tray notes already taken out of the member and
  // freed on return.
  if (GrabState() != gsMultiMoving || !FMultiTrac) return;
  // Trays are settled while the objects are at their dropped places and still on the sprite layer.
  // Refresh follows CloseDrag because closing may snap an object to another place.
  if (trays) trays->MultiDragOperation();
  FMultiTrac->Invalidate();
  FMultiTrac->ReMake();
  FMultiTrac->CloseDrag();
  FMultiTrac->Refresh();
  FMultiTrac->Invalidate();
  SetGrabState(gsMultiSelect);
  // Recording was resumed when the selection came to the front: an
  // animation's halt is not lifted here.
}

void TExecMultiObjEvent::ResetObj() {
  FObj = nullptr;
  if (FMultiTrac) FMultiTrac->Clear();
}

void TExecMultiObjEvent::GetObjList(TObjList &aList) {
  aList.clear();
  if (!FMultiTrac) return;
  for (TCommonObj *obj : FMultiTrac->Objects())
    aList.push_back(obj);
}

} // namespace lumora
