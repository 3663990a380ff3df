/*
 * Keeps a board and the objects lying on it together as one composite, so that they move, turn and
 * act as a unit. Opening the tray or gathering releases what it held, walks the page from the
 * board on, tests each candidate and lists the accepted ones in the tray's pool behind the board.
 * That pool is the shared state: the maker takes the bounds from it, the executor runs an action
 * on its entries, and the link reports its objects as linked. After the pool changes, the bounds
 * have to be computed again. A separate iterator searches the page for objects that refer to a
 * candidate, which keeps such a candidate off the tray.
 */
#include "presentation/TrayEx.h"

#include <algorithm>

#include "core/book/ActBlockList.h"
#include "core/book/LmCompo.h"
#include "core/drawable/ActionObj.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/CustomMaker.h"
#include "core/model/Interfaces.h"
#include "core/model/KindNames.h"
#include "core/model/LeafObj.h"
#include "core/model/MakeInfo.h"
#include "core/model/NullObj.h"
#include "core/model/ObjPool.h"
#include "core/support/RectOps.h"
#include "core/system/ObjectContext.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "presentation/CalcValue.h"
#include "presentation/ExecSupport.h"
#include "presentation/TrayEvent.h"
#include "shell/input/Adsorb.h"

namespace lumora {

namespace {

// The page shown in the context aObj was made in; null when none.
TCustomCompo *ShownPage(const TCommonObj &aObj) {
  // A root that is not a composite also gives null, so callers test the result before they walk
  // the page.
  TCoreContext *context = aObj.Context();
  return context ? dynamic_cast<TCustomCompo *>(context->MakeInfo().Root()) : nullptr;
}

// The pool entries of aCompo other than aCompo itself, in pool order.
TObjList Entries(TCustomCompo *aCompo) {
  // The list is a snapshot: HoldObj reorders the page's pool while GatherIn and GatherAtIn are
  // still walking the entries.
  TObjList list;
  if (aCompo && aCompo->Pool())
    for (TCommonObj *obj : *aCompo->Pool())
      if (obj && obj != aCompo) list.push_back(obj);
  return list;
}

// The centre of a rectangle.
void Centre(const TRect &r, double &cx, double &cy) {
  // The sum is made in double, so a half survives: Left 10 and Right 25 give 17.5.
  cx = (double(r.Left) + r.Right) / 2;
  cy = (double(r.Top) + r.Bottom) / 2;
}

} // namespace

// ---- TTrayEx ----

TObjInfo TTrayEx::GetObjInfo() {
  TObjInfo info;
  info.IndexNo = -1;
  info.ClassName = QStringLiteral("教具");
  info.Name = kinds::TrayBoard.toString();
  info.FormType = {otExec};
  info.ActType = {awTray};
  info.Caption = QStringLiteral("トレー");
  return info;
}

TTrayEx::TTrayEx() : TTrayBase(DefaultParam()) {
  FVisible = false;
}

// The helpers were built on this tray, so they go first, in the reverse order of CreateMode, while
// the rest of the tray still exists.
TTrayEx::~TTrayEx() {
  FEx.reset();
  FLink.reset();
  FMaker.reset();
}

// The mode is not looked at: the same maker, link and executor serve whichever mode is passed.
void TTrayEx::CreateMode(TSysMode) {
  FMaker = std::make_unique<TTrayExMake>(this);
  FLink = std::make_unique<TTrayExLink>(this, nullptr);
  FEx = std::make_unique<TTrayExec>(this);
}

// The tray's state is given when it derives from the class asked for, so a request for TExObjEvent
// gets TrayEvent and one for TExGrabEvent gets TrayGrabEvent. The grip state is tested first and
// therefore wins for a base class that both share. Null means the tray has no state of its own for
// the request.
const TObjEventClass *TTrayEx::OwnEvent(TMouseEventHandler *, const TObjEventClass *aEvent) {
  if (!aEvent) return nullptr;
  if (TrayGrabEvent::StaticClass()->InheritsFrom(aEvent)) return TrayGrabEvent::StaticClass();
  if (TrayEvent::StaticClass()->InheritsFrom(aEvent)) return TrayEvent::StaticClass();
  return nullptr;
}

// Without a board nothing is gathered. The snapping act is taken over from the board before the
// forced gathering, which lets go of earlier content first.
void TTrayEx::Open(int) {
  FTrayObj = Board();
  if (!FTrayObj) return;
  if (HasAct(FTrayObj, atAdsorb)) Param.ActType.Include(atAdsorb);
  // The tray keeps its place in the page: it is never visible, so no press
  // finds it in front of its board, and the page stays in layer order for
  // the objects added later (copies, placed objects).
  Gather(true, nullptr);
}

// k_Item names the member under the point, while the kinds that reach the default only learn that
// the tray was hit and get the tray itself.
TCommonObj *TTrayEx::Search(TRealPoint aPos, TSearch aKind) {
  switch (aKind) {
  case k_Item:
    return HeldObjAt(aPos);
  // Nothing to run, and never visible: presses and hovers find the board
  // and the held objects themselves.
  case k_ExecObj:
  case k_Visible:
  case k_noRock:
  case k_Tray:
  case k_Coat:
    return nullptr;
  default:
    return HeldObjAt(aPos) ? this : nullptr;
  }
}

// The board is painted first so that the members come out on top of it. A visible member other
// than the board is not painted by this call.
void TTrayEx::DrawObj(TCanvas &aCanvas) {
  TCommonObj *board = Board();
  if (!board) return;
  board->DrawObj(aCanvas);
  for (TCommonObj *member : Children())
    if (member != board && !member->Visible()) member->DrawObj(aCanvas);
}

// The offset must be worked out before the anchor changes. With the anchor at (100, 50), an
// absolute move to (130, 40) becomes the offset (30, -10), and each member then gets that as a
// relative move.
void TTrayEx::Move(TRealPoint aOffset, TObjList *aVList, bool aRelative) {
  if (!Board()) return;
  // Every member moves by the same offset: an absolute move is taken
  // relative to the anchor.
  const TRealPoint offset = aRelative ? aOffset : SubRealPoint(aOffset, Anchor());
  SetAnchor(AddRealPoint(Anchor(), offset));
  for (TCommonObj *member : Children()) {
    member->Move(offset, aVList, true);
    // A member may be linked to a recorder that keeps a track. The recorder's second polygon point
    // has to shift by the same offset, or it would stay behind where the member was; a polygon
    // with fewer than two points has nothing to shift.
    TCommonObj *recorder = member->GetLinkedObj();
    if (!recorder || !recorder->ClassType().RecordsTrack()) continue;
    std::vector<TRealPoint> points = recorder->Polygon();
    if (points.size() < 2) continue;
    points[1] = AddRealPoint(points[1], offset);
    if (IRepresent *represent = Supports<IRepresent>(recorder)) represent->SetPolygon(points);
    if (TCustomMaker *maker = recorder->Maker()) maker->SetCenter();
  }
  if (FMaker) FMaker->SetCenter();
}

// Brings the members up to date but leaves the tray's bounds alone, which is why Gather, GatherAt
// and PutIn call SetCenter after it.
void TTrayEx::ReMake() {
  if (FMaker) FMaker->Update();
}

// The tray answers its own value command with one number, replacing whatever aArg held; other
// commands go to the base class.
bool TTrayEx::Value(const QString &aCommand, QVariantList &aArg) {
  if (aCommand != QStringView(kOwnValueCommand)) return TTrayBase::Value(aCommand, aArg);
  aArg = {HeldValueSum()};
  return true;
}

// Turns all members about one common centre, so their places relative to each other are kept. A
// nested composite first turns its own content about the same centre.
void TTrayEx::RotateInside(double aAngle, TRealPoint aCenter) {
  TRect bounds;
  for (TCommonObj *member : Children()) {
    member->SetRCenter(aCenter);
    auto *compo = dynamic_cast<TCustomCompo *>(member);
    if (compo) compo->RotateInside(aAngle, aCenter);
    if (IRepresent *represent = Supports<IRepresent>(member)) {
      represent->Rotate(aAngle, {});
    } else if (auto *icon = dynamic_cast<TCustomActionObj *>(member);
               icon && !icon->Polygon().empty()) {
      // An icon without IRepresent is not turned itself, only carried along: its first polygon
      // point is rotated and becomes the anchor. A half turn about (100, 100) takes (130, 100) to
      // (70, 100).
      icon->SetAnchor(RotateRealPoint(icon->Polygon().front(), aCenter, aAngle));
    }
    if (TCustomMaker *maker = member->Maker()) {
      maker->SetCenter();
      maker->Update();
    }
    // Read after the member's maker has run, so the union is made of the turned bounds.
    bounds = UnionRect(bounds, member->BoundsRect());
  }
  SetBoundsRect(bounds);
}

// ---- ITray ----

void TTrayEx::AdoptEvent(TCustomEvent *aEvent) {
  // Only a TrayEvent is told its tray here; a TrayGrabEvent fails the cast and is passed over.
  if (auto *event = dynamic_cast<TrayEvent *>(aEvent)) event->SetTray(this);
}

// Modes 3 and 4 are also let through by the loose flag, even where AllowsMode refuses them. The
// object leaves the pool before the bounds and the filters are run, so both see the tray without
// it.
void TTrayEx::TakeOut(TCommonObj *aObj, int aMode) {
  const bool allowed =
      AllowsMode(aMode) || ((TrayFlags() & kLooseBit) && (aMode == 3 || aMode == 4));
  if (!allowed || !aObj) return;
  TAbObjPool *pool = ListPool();
  // The board is the tray's link, never something it holds.
  if (!pool || pool->IndexOf(aObj) <= 0) return;
  pool->Remove(aObj);
  // A link to a trace recorder is left in place; only the link to this tray is undone.
  if (aObj->GetLinkedObj() == this) aObj->SetLinkedObj(nullptr);
  if (TCustomMaker *maker = aObj->Maker()) maker->MoveFront();
  aObj->SetVisible(true);
  aObj->ReMake();
  if (TCustomMaker *maker = aObj->Maker()) maker->Invalidate(false);
  if (FMaker) FMaker->SetCenter();
  RunFilters();
}

bool TTrayEx::PutIn(TCommonObj *aObj, int aMode) {
  // The point (-1, -1) switches off the hit test in CanHoldLeaf, so the object's centre on the
  // board decides rather than a press position.
  if (!CanHold(aObj, aMode, -1, -1, false)) return false;
  HoldObj(aObj);
  ChangeActType_M();
  ReMake();
  if (FMaker) FMaker->SetCenter();
  RunFilters();
  return true;
}

bool TTrayEx::Contains(TCommonObj *aObj) {
  // Index 0 is the board and -1 means not listed, so only a greater index counts as held.
  return aObj && aObj != this && IndexOf(aObj) > 0;
}

// Only the object's centre counts: one that overlaps the board with its centre outside is not over
// it.
bool TTrayEx::IsOver(TCommonObj *aObj) {
  TCommonObj *board = Board();
  return board && aObj && board->Search(aObj->BCenter(), k_allObj) == board;
}

// ---- Taking in and out ----

bool TTrayEx::CanHold(TCommonObj *aObj, int aMode, int X, int Y, bool aForce) {
  // aForce lifts the AllowsMode test for aObj alone; the tests of the object itself still apply.
  if (!aObj || aObj == this) return false;
  if (!aForce && !AllowsMode(aMode)) return false;
  if (!Supports<IRepresent>(aObj)) return false;
  if (auto *compo = dynamic_cast<TCustomCompo *>(aObj)) {
    if (HasAct(aObj, awUser)) return false;
    // A composite is taken whole as soon as one of its members could be.
    for (TCommonObj *member : Entries(compo))
      if (CanHold(member, aMode, X, Y, false)) return true;
  }
  // Reached by a single object, and also by a composite none of whose members passed, which is
  // then tried as a whole.
  return CanHoldLeaf(aObj, X, Y);
}

bool TTrayEx::CanHoldLeaf(TCommonObj *aObj, int X, int Y) {
  // An object already listed is refused, which also keeps the board from being taken onto itself.
  // The search for references comes last because it walks the page.
  TAbObjPool *pool = ListPool();
  if (pool && pool->IndexOf(aObj) >= 0) return false;
  if (!aObj->Visible()) return false;
  // An object linked to anything but a trace recorder is not taken. One
  // linked to this tray already was held when its page was saved: it is
  // taken again, or it could never leave or enter a tray any more.
  const auto linkAllows = [this](TCommonObj *aLinked) {
    return !aLinked || aLinked == this || aLinked->ICan(awTrace);
  };
  if (!linkAllows(aObj->GetLinkedObj())) return false;
  // The hit test applies only when both coordinates are zero or more.
  if (X >= 0 && Y >= 0 && !HitTestObj(aObj, {double(X), double(Y)})) return false;
  TCommonObj *board = Board();
  if (!board || !board->Search(aObj->BCenter(), k_Visible)) return false;
  if (!linkAllows(aObj->GetLinkedObj())) return false;
  return !ReferredTo(aObj);
}

bool TTrayEx::ReferredTo(TCommonObj *aObj) {
  TCustomCompo *page = ShownPage(*this);
  if (!page) return false;
  // HasNext stops at each object that refers to aObj and records its holder, so StopHolder is read
  // only after it returned true. A reference inside a user part is passed over and the walk goes
  // on; without a page nothing counts as referring.
  TCanHoldIterator it(page, aObj);
  while (it.HasNext()) {
    TCustomCompo *holder = it.StopHolder();
    if (!HasAct(holder, awUser)) return true;
  }
  return false;
}

bool TTrayEx::HoldObj(TCommonObj *aObj) {
  TAbObjPool *pool = ListPool();
  if (!aObj || (pool && pool->IndexOf(aObj) >= 0)) return false;
  // An existing link, such as one to a recorder, is kept because Move needs it. ReleaseAll goes by
  // the link to this tray, so it passes such a member over.
  if (!aObj->GetLinkedObj()) aObj->SetLinkedObj(this);
  // The last object held (the filters are invisible and may lie anywhere),
  // else the board.
  TCommonObj *reference = Board();
  for (TCommonObj *member : Children())
    if (member != Board() && !member->ClassType().TrayFilter()) reference = member;
  // Right after the reference in the page's paint order.
  if (TCustomCompo *page = ShownPage(*this); page && page->Pool() && reference) {
    TAbObjectPool *order = page->Pool();
    const int at = order->IndexOf(aObj);
    const int ref = order->IndexOf(reference);
    // Taking the object out of the order shifts what follows it. With the object at 2 and the
    // reference at 5, the reference drops to 4 and index 5 is right after it; with the object at 7
    // the reference stays at 5 and the object goes to 6.
    if (at >= 0 && ref >= 0) order->Move(at, at < ref ? ref : ref + 1);
  }
  if (pool)
    pool->Add(aObj);
  else
    AddObj(aObj);
  return true;
}

// Prepares members to be gathered again: CanHoldLeaf refuses an object that is invisible or still
// in the pool, so both are undone here.
void TTrayEx::ReleaseAll(bool aDoIt) {
  TAbObjPool *pool = ListPool();
  if (!aDoIt || !pool || pool->Count() == 0) return;
  for (TCommonObj *member : Children()) {
    if (member == Board() || member->GetLinkedObj() != this) continue;
    member->SetVisible(true);
    member->SetLinkedObj(nullptr);
    // Let go means no longer carried with the board either.
    pool->Remove(member);
  }
}

bool TTrayEx::Gather(bool aForce, TCustomCompo *aCompo) {
  ReleaseAll(aForce);
  if (!Board()) return false;
  GatherIn(aForce, aCompo ? aCompo : ShownPage(*this));
  ChangeActType_M();
  ReMake();
  if (FMaker) FMaker->SetCenter();
  // Tells whether anything besides the board is in the pool now, not whether this call took
  // something new.
  return Pool() && Pool()->Count() > 1;
}

// Entries before the board lie beneath it and are not tried. In a composite that does not contain
// the board, the walk starts at the first entry, so all of its content is tried.
bool TTrayEx::GatherIn(bool aForce, TCustomCompo *aCompo) {
  if (!aCompo || !aCompo->Pool()) return false;
  const TObjList entries = Entries(aCompo);
  const auto board = std::find(entries.begin(), entries.end(), Board());
  bool took = false;
  for (auto it = board == entries.end() ? entries.begin() : board; it != entries.end(); ++it) {
    TCommonObj *obj = *it;
    auto *compo = dynamic_cast<TCustomCompo *>(obj);
    // Another tray keeps what it holds; a user part is never taken apart.
    if (compo && !HasAct(compo, awTray) && !HasAct(compo, awUser)) {
      // The call stands left of the || so that it runs even when something was taken before; the
      // other way round, gathering would stop after the first success.
      took = GatherIn(aForce, compo) || took;
      continue;
    }
    if (compo) continue;
    if (CanHold(obj, 0, -1, -1, aForce)) took = HoldObj(obj) || took;
  }
  return took;
}

// Adds to the present content without releasing anything first, unlike Gather with aForce.
bool TTrayEx::GatherAt(TPoint aPoint, TCustomCompo *aCompo) {
  if (!Board()) return false;
  const bool took = GatherAtIn(aPoint, aCompo ? aCompo : ShownPage(*this));
  ChangeActType_M();
  ReMake();
  if (FMaker) FMaker->SetCenter();
  return took;
}

bool TTrayEx::GatherAtIn(TPoint aPoint, TCustomCompo *aCompo) {
  if (!aCompo || !aCompo->Pool()) return false;
  const TObjList entries = Entries(aCompo);
  const auto board = std::find(entries.begin(), entries.end(), Board());
  for (auto it = board == entries.end() ? entries.begin() : board; it != entries.end(); ++it) {
    TCommonObj *obj = *it;
    auto *compo = dynamic_cast<TCustomCompo *>(obj);
    if (compo) {
      if (!HasAct(compo, awTray) && !HasAct(compo, awUser)) GatherAtIn(aPoint, compo);
      continue;
    }
    // Ends the walk at the first entry taken, so of two overlapping objects in one composite the
    // one earlier in pool order is held.
    if (CanHold(obj, 0, aPoint.X, aPoint.Y, false) && HoldObj(obj)) return true;
  }
  return false;
}

// The bounds reject quickly before the exact test. Left and Top belong to the object, Right and
// Bottom do not: a span from 10 to 20 accepts 19 but not 20.
bool TTrayEx::HitTestObj(TCommonObj *aObj, TRealPoint aPoint) {
  if (!aObj) return false;
  const TPoint at = RealPointToPoint(aPoint);
  const TRect r = aObj->BoundsRect();
  if (at.X < r.Left || at.X >= r.Right || at.Y < r.Top || at.Y >= r.Bottom) return false;
  if (auto *leaf = dynamic_cast<TRepreLeaf *>(aObj)) return leaf->PtInObj(at);
  std::vector<TRealPoint> closed = aObj->Polygon();
  if (closed.empty()) return false;
  // The polygon is closed by repeating its first point, so its last edge takes part in the test.
  closed.push_back(closed.front());
  return PtInRealPolygon(closed, aPoint);
}

// Walks backwards because later members are painted above earlier ones, so the topmost object
// under the point is found.
TCommonObj *TTrayEx::HeldObjAt(TRealPoint aPoint) {
  const TObjList members = Children();
  for (auto it = members.rbegin(); it != members.rend(); ++it)
    if (HitTestObj(*it, aPoint)) return *it;
  return nullptr;
}

void TTrayEx::RunFilter(TCommonObj *aConductor) {
  TExe *exe = aConductor ? aConductor->Ex() : nullptr;
  if (!exe) return;
  // The circuit holds bare pointers, so the start object has to live until Exec returns; the tray
  // follows it as the circuit's last entry.
  std::unique_ptr<TNullObj> start = NewObject<TNullObj>(TPoint{0, 0});
  TCircuit circuit = std::make_unique<TObjList>();
  circuit->push_back(start.get());
  circuit->push_back(this);
  exe->Exec(circuit, this);
}

// Run after PutIn and TakeOut; Gather and GatherAt do not start the filters.
void TTrayEx::RunFilters() {
  for (TCommonObj *filter : FilterObjs())
    RunFilter(filter);
}

// Counts only selectable members that support IFActProg and answer the command. An answer that is
// not a number adds 0, so 3, 4 and a word give 7.
double TTrayEx::HeldValueSum() {
  const QString valueCommand = QString::fromUtf16(kOwnValueCommand);
  double sum = 0;
  for (TCommonObj *member : Children()) {
    if (!member->ObjInfo().ActType.Contains(atSelectable)) continue;
    if (!Supports<IFActProg>(member)) continue;
    QVariantList value;
    if (!member->Value(valueCommand, value) || value.isEmpty()) continue;
    sum += value.first().toDouble();
  }
  return sum;
}

// Drops the show and drag acts after the content was gathered or put in; ChangeActType_P gives
// back those the board itself has.
void TTrayEx::ChangeActType_M() {
  Param.ActType.Exclude(atShow);
  Param.ActType.Exclude(atDrag);
  if (FMaker) FMaker->Invalidate(false);
}

void TTrayEx::ChangeActType_P() {
  TCommonObj *board = Board();
  if (HasAct(board, atShow)) Param.ActType.Include(atShow);
  if (HasAct(board, atDrag)) Param.ActType.Include(atDrag);
  if (FMaker) FMaker->Invalidate(false);
}

// ---- TTrayExMake ----

void TTrayExMake::SetCenter() {
  auto *tray = dynamic_cast<TTrayEx *>(FSelf);
  if (!tray) return;
  // The board is looked up again here, so the stored pointer follows a change of link.
  tray->FTrayObj = tray->Board();
  TRect bounds;
  for (TCommonObj *member : Entries(tray))
    bounds = UnionRect(bounds, member->BoundsRect());
  tray->SetBoundsRect(bounds);
}

void TTrayExMake::Update() {
  // A failed cast gives null, for which Entries returns an empty list, so nothing is updated.
  for (TCommonObj *member : Entries(dynamic_cast<TCustomCompo *>(FSelf)))
    if (TCustomMaker *maker = member->Maker()) maker->Update();
}

// ---- TTrayExLink ----

TCommonObj *TTrayExLink::GetLinkedObj() {
  return TrayBoardOf(FSelf);
}

void TTrayExLink::SetLinkedObj(TCommonObj *Value) {
  SetTrayBoard(FSelf, Value);
}

// Both the board and the held objects count as linked to the tray.
bool TTrayExLink::IsLinked(TCommonObj *aObj) {
  return TSingleLink::IsLinked(aObj) || TrayListsObj(FSelf, aObj);
}

void TTrayExLink::RemoveLink(TCommonObj *aObj) {
  // The base test is asked for on purpose: this class's IsLinked is also true for a held object,
  // and removing one would then clear the board.
  if (TSingleLink::IsLinked(aObj))
    SetTrayBoard(FSelf, nullptr);
  else
    TrayUnlist(FSelf, aObj);
}

// ---- TTrayExec ----

TTrayEx *TTrayExec::Tray() const {
  return dynamic_cast<TTrayEx *>(FSelf);
}

// The circuit goes on only while the tray has a board, the circuit is below its limit and the tray
// is not in it yet, which stops a run from coming round to the same tray. When it ends, the
// circuit is emptied, so the caller must not use it afterwards.
bool TTrayExec::IsCircuitEnd(TCircuit &aCircuit, TCommonObj *) {
  TTrayEx *tray = Tray();
  if (tray && tray->Board() && aCircuit && aCircuit->size() < TActEx::kMaxCircuit &&
      std::find(aCircuit->rbegin(), aCircuit->rend(), FSelf) == aCircuit->rend())
    return false;
  aCircuit.reset();
  return true;
}

// Runs the action on the tray as a whole: a rotation is done once for all, the rest is passed to
// each entry. False means that nothing was run.
bool TTrayExec::Exec(TCircuit &aCircuit, TCommonObj *aAction) {
  TTrayEx *tray = Tray();
  auto *action = dynamic_cast<TActionObj *>(aAction);
  if (IsCircuitEnd(aCircuit, aAction) || !tray || !tray->Board() || !action) {
    aCircuit.reset();
    return false;
  }
  // A copy by value, declared before the Restore object that refers to it, so it is still alive
  // when that destructor writes it back.
  const TActParam saved = action->ActParam;
  TCircuit work;
  // However a member's run ends, the action's record comes back, the
  // snapping map follows the tray and the circuit is let go.
  struct Restore {
    TTrayEx *tray;
    TActionObj *action;
    const TActParam &saved;
    TCircuit &circuit;
    ~Restore() {
      TSysInfo *sys = tray ? SysInfoOf(*tray) : nullptr;
      auto *snap = sys ? dynamic_cast<TAdsorb__ *>(sys->Adsorb()) : nullptr;
      // An exception leaving a destructor would end the program, so it is caught here.
      try {
        if (snap && snap->Open(tray)) snap->Close(true);
      } catch (...) {
        // The snapping map is only a help: the run ends as it is.
      }
      action->ActParam = saved;
      circuit.reset();
    }
  } restore{tray, action, saved, aCircuit};

  TActParam p1 = saved;
  // The turn is about the board's centre and then struck from the record, or each member would
  // turn a second time in its own run. A record with rotation and move leaves only the move for
  // the members; one with rotation alone is finished here.
  if (p1.ExeType.Contains(exRotate)) {
    const TRealPoint centre = tray->Board()->BCenter();
    tray->RotateInside(p1.Angle, centre);
    if (TCustomMaker *maker = tray->Maker()) maker->Invalidate(false);
    p1.ExeType.Exclude(exRotate);
    action->ActParam = p1;
    if (p1.ExeType.Empty()) return true;
  }
  for (TCommonObj *member : Entries(tray)) {
    // Members work on a copy, made anew when an earlier run has let it go, so aCircuit stays whole
    // for those still to come.
    if (!work) work = std::make_unique<TObjList>(*aCircuit);
    if (TExe *exe = member->Ex()) exe->Exec(work, aAction);
    MirrorHeldObj(member, work, aAction);
  }
  return true;
}

// Adds the shift a held object needs to keep its place relative to the board when the action
// mirrors, turns over or scales. Other actions, and the board itself, need none.
void TTrayExec::MirrorHeldObj(TCommonObj *aMember, TCircuit &aList, TCommonObj *aAction) {
  TTrayEx *tray = Tray();
  auto *action = dynamic_cast<TActionObj *>(aAction);
  TCommonObj *board = tray ? tray->Board() : nullptr;
  if (!board || !action || aMember == board || !aMember->Ex()) return;
  const TExeType types = action->ActParam.ExeType;
  const bool mirror = types.Contains(exLineSymm), upside = types.Contains(exTurnUpside),
             scale = types.Contains(exScaling);
  if (!mirror && !upside && !scale) return;
  TRealPoint move{0, 0};
  double sx = 1, sy = 1, cx = 0, cy = 0, mx = 0, my = 0;
  Centre(board->BoundsRect(), cx, cy);
  Centre(aMember->BoundsRect(), mx, my);
  if (mirror) {
    // With the board's centre at 200 and the member's at 150, the shift is 100 and the member
    // lands at 250, as far to the right as it was to the left.
    move.rx += (cx - mx) * 2;
    sx = -1;
  }
  if (upside) {
    move.ry += (cy - my) * 2;
    sy = -1;
  }
  if (scale) {
    const TRealPoint c = board->BCenter(), m = aMember->BCenter();
    const double rate = action->ActParam.Scaling;
    // Scaling by 2 with centres 200 and 150 shifts by -50, to 100, which doubles the distance. If
    // the action also mirrors, sx turns this into +50 on top of the mirror shift of 100, and the
    // member lands at 300.
    move.rx += (m.rx - c.rx) * sx * (rate - 1);
    move.ry += (m.ry - c.ry) * sy * (rate - 1);
  }
  // The executor's move multiplies by the presentation zoom: the move,
  // measured on the page as drawn, is given at zoom 1.
  const TCoreContext *context = FSelf->Context();
  const double zoom = context ? double(GlobalZoom(*context)) : 1.0;
  // At zoom 2 a shift of 100 is passed on as 50; a zoom of zero or less leaves it undivided.
  if (zoom > 0) move = {move.rx / zoom, move.ry / zoom};
  const TActParam kept = action->ActParam;
  TActParam moving = kept;
  moving.ExeType = {exMove};
  moving.MovePos = move;
  // The record is swapped for a pure move while the member runs. It must be put back afterwards,
  // on failure too, because the next member reads its action types from it.
  action->ActParam = moving;
  try {
    aMember->Ex()->Exec(aList, aAction);
  } catch (...) {
    action->ActParam = kept;
    throw;
  }
  action->ActParam = kept;
}

// ---- TCanHoldIterator ----

TCanHoldIterator::TCanHoldIterator(TCustomCompo *aPage, TCommonObj *aObj)
    : TLmIterator(HasNextClass<TCanHoldHasNext>()), FDestObj(aObj) {
  // The sought object is already stored when the walk begins, since IsTarget compares against it.
  Begin(aPage);
}

TCanHoldHasNext::TCanHoldHasNext(THasNext *aParent, TCustomCompo *aCompo)
    : TCompoHasNext(aParent, aCompo) {
  // Frames nest as the walk enters composites. Climbing past all of them reaches the iterator,
  // which is where the sought object and the holder found are kept.
  THasNext *p = aParent;
  while (auto *frame = dynamic_cast<TCanHoldHasNext *>(p))
    p = frame->Parent();
  FOwner = dynamic_cast<TCanHoldIterator *>(p);
}

// An object refers to the sought one through its link, or by holding it as an animated composite
// or a TLmCompo; merely containing it in another composite is no reference.
bool TCanHoldHasNext::IsTarget(TCommonObj *aObj) {
  TCommonObj *dest = FOwner ? FOwner->DestObj() : nullptr;
  if (!dest || !aObj || aObj == dest) return false;
  bool stop = false;
  if (TLink *link = aObj->GetLink(); link && link->IsLinked(dest)) stop = true;
  if (!stop && aObj->GetLinkedObj() == dest) stop = true;
  auto *compo = dynamic_cast<TCustomCompo *>(aObj);
  const bool holds = compo && compo->IndexOf(dest) >= 0;
  // A tray lists what it holds: that is no reference.
  if (HasAct(aObj, awTray) && dynamic_cast<TTrayBase *>(aObj)) stop = false;
  if (!stop && holds && (HasAct(aObj, awAnimate) || dynamic_cast<TLmCompo *>(aObj))) stop = true;
  if (!stop) return false;
  // The holder is the composite that contains the sought object, else the one being walked.
  // ReferredTo then checks whether it is a user part.
  FOwner->SetStopHolder(holds ? compo : Compo());
  return true;
}

void RegisterTrayExClasses(TObjClassList &aList) {
  aList.Add<TTrayEx>();
}

} // namespace lumora
