/*
 * Runs and drags a set of linked objects as one. A run reaches TFor_GrpEx, which ends it if the
 * group already stands in the circuit and otherwise picks the members by a number found in the
 * circuit or by the group's mode. A press on a member leads through OwnEvent to TExMultiObjEvent,
 * which collects the visible members into a temporary TGroupContnr and makes that the handler's
 * active object. The drag then moves the container, and the container moves its members. The event
 * owns the container and must detach it from the handler, the grips and the selection before
 * freeing it.
 */
#include "presentation/ForGroup.h"

#include <QRandomGenerator>
#include <algorithm>

#include "core/book/Iterators.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/Interfaces.h"
#include "core/model/KindNames.h"
#include "core/model/Link.h"
#include "core/model/MakeInfo.h"
#include "core/model/ObjPool.h"
#include "core/stream/MetaStream.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "core/system/Utilities.h"
#include "platform/graphics/Canvas.h"
#include "presentation/CalcValue.h"
#include "presentation/ExUndo.h"
#include "presentation/ExecSupport.h"
#include "presentation/GroupLink.h"

namespace lumora {

namespace {

// Whether the context aObj was made in shows its pages in presentation
// mode.
bool Presenting(const TCommonObj &aObj) {
  TCoreContext *context = aObj.Context();
  return context && context->MakeInfo().SysMode == smExec;
}

// The member runs its executor; a member without one does nothing.
void RunMember(TCommonObj *aMember, TCircuit &aCircuit, TCommonObj *aAction) {
  if (!aMember) return;
  if (TExe *exe = aMember->Ex()) exe->Exec(aCircuit, aAction);
}

} // namespace

// ---- TFor_Group ----

TObjInfo TFor_Group::GetObjInfo() {
  TObjInfo info;
  info.IndexNo = 1510;
  info.ClassName = QStringLiteral("アクション");
  info.Name = kinds::Group.toString();
  info.FormType = {otLink};
  info.ActType = {atDrag, etAll, etOrder, etOrder2, etOriginal};
  info.Caption = QStringLiteral("グループ");
  info.Hint = QStringLiteral("グループにまとめる");
  info.FilePath = QStringLiteral("func_group.jpg");
  return info;
}

TObjParam TFor_Group::DefaultParam() {
  TObjParam param;
  param.ObjName = kinds::Group.toString();
  param.Layer = 10;
  param.Priority = 30;
  param.Width = 1;
  param.Grabs = 1;
  param.LineColor = clBlack;
  param.FaceColor = clNone;
  param.ActType = {atDrag, etAll, etOriginal};
  return param;
}

TFor_Group::TFor_Group() : TMultiLinkAction(DefaultParam()) {}

TFor_Group::~TFor_Group() {
  FEx.reset();
  FLink.reset();
  FMaker.reset();
}

void TFor_Group::CreateMode(TSysMode aMode) {
  FMaker = std::make_unique<TActMake>(this);
  FLink = std::make_unique<TGroupLink>(this, nullptr);
  if (aMode == smExec) FEx = std::make_unique<TFor_GrpEx>(this);
}

void TFor_Group::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) {
  TMultiLinkAction::DrawObj(aCanvas, aPolygon);
  const QString caption = QStringLiteral("ｸﾞﾙｰﾌﾟ");
  const TRealPoint c = BCenter();
  DrawFrameCaption(aCanvas, IconRect(c), RoundReal(c.ry - 5), caption);
}

bool TFor_Group::Data(const QString &aCommand, const QVariantList &aArg) {
  if (aCommand != QStringView(kOwnValueCommand) || !Presenting(*this)) return false;
  return TMultiLinkAction::Data(aCommand, aArg);
}

bool TFor_Group::Value(const QString &aCommand, QVariantList &aArg) {
  if (aCommand != QStringView(kOwnValueCommand)) return false;
  return TMultiLinkAction::Value(aCommand, aArg);
}

TCommonObj *TFor_Group::LinkObjFrom(TCommonObj *aObj, int aX, int aY) {
  // The pair (-1, -1) is tested before the object, so it answers the group even when aObj is null.
  if (aX == -1 && aY == -1) return this;
  if (!aObj) return nullptr;
  if (aObj->ClassType().SendsSignal() || aObj->ICan(atShow)) return this;
  return nullptr;
}

void TFor_Group::UpdateLink(TCommonObj *aCompo) {
  UpdateLinkInStoredOrder(aCompo);
}

void TFor_Group::LoadOption_Old(TMetaStream &aStream) {
  int32_t n = 0;
  aStream.ReadBuffer(n);
  // Each name takes at least its length field.
  CheckReadable(aStream, n, 4);
  FLinkNames.clear();
  for (int32_t i = 0; i < n; ++i) {
    QString name;
    aStream.ReadBuffer(name);
    FLinkNames << name;
  }
  FTargetId.assign(size_t(n), 0);
}

const TObjEventClass *TFor_Group::OwnEvent(TMouseEventHandler *, const TObjEventClass *aEvent) {
  if (!Presenting(*this) || !aEvent) return nullptr;
  TEventClass own = TExMultiObjEvent::StaticClass();
  return own->InheritsFrom(aEvent) ? own : nullptr;
}

TActType TFor_Group::ExeType() const {
  const TActType acts = Param.ActType;
  // The first hit wins: a record that carries both etAll and etOrder counts as etAll.
  if (acts.Contains(etAll)) return {etAll};
  if (acts.Contains(etOrder)) return {etOrder};
  if (acts.Contains(etOrder2)) return {etOrder2};
  return {};
}

void TFor_Group::SetExeType(TActType aValue) {
  // A mixed set such as {etAll, etOrder} equals none of these and is ignored whole, so the old
  // mode stays.
  const bool accepted = aValue == TActType{etAll} || aValue == TActType{etOrder} ||
                        aValue == TActType{etOrder2} || aValue == TActType{atNon} || aValue.Empty();
  if (!accepted) return;
  // The old mode bits go first, so one mode at most remains and the other abilities survive:
  // {atDrag, etAll, etOriginal} set to {etOrder} becomes {atDrag, etOrder, etOriginal}.
  for (TActKind k : {etAll, etOrder, etOrder2, atNon})
    Param.ActType.Exclude(k);
  Param.ActType = Param.ActType + aValue;
}

TObjList TFor_Group::Members() {
  return PartnersBesides(FLink.get(), this);
}

// ---- TFor_GrpEx ----

void TFor_GrpEx::SetOrder(int32_t aValue) {
  // With 3 links, 4 wraps to 1 and 0 wraps to 3. Without a link the count is 0 and setting 0
  // leaves the counter at 0, which RunInTurn puts back to 1.
  const int32_t count = FSelf && FSelf->GetLink() ? FSelf->GetLink()->LinkCount() : 0;
  if (aValue > count)
    FOrder = 1;
  else if (aValue <= 0)
    FOrder = count;
  else
    FOrder = aValue;
}

// aMembers must not be empty, which Exec checks before it calls; the index below relies on it.
void TFor_GrpEx::RunInTurn(TCircuit &aCircuit, TCommonObj *aAction, const TObjList &aMembers) {
  const int32_t count = int32_t(aMembers.size());
  // SetOrder bounds the counter by the link count and the member list may have shrunk since the
  // last run, so the counter is checked against this list again.
  if (FOrder < 1 || FOrder > count) FOrder = 1;
  TCommonObj *member = aMembers[size_t(FOrder - 1)];
  // The counter moves on before the member runs, so whatever that run does finds the next turn
  // already set. With 3 members the turns go 1, 2, 3, 1.
  FOrder = FOrder >= count ? 1 : FOrder + 1;
  if (aCircuit) aCircuit->push_back(FSelf);
  RunMember(member, aCircuit, aAction);
}

bool TFor_GrpEx::Exec(TCircuit &aCircuit, TCommonObj *aAction) {
  auto *group = dynamic_cast<TFor_Group *>(FSelf);
  const TObjList members = group ? group->Members() : TObjList{};
  // A group that already stands in the circuit has been reached through one of its own members;
  // ending the run here keeps such a loop from recursing without end.
  if (members.empty() || !aCircuit || CircuitHolds(*aCircuit, FSelf)) {
    aCircuit.reset();
    return false;
  }
  const int32_t count = int32_t(members.size());

  // A conductor (the last acting object of the run) may name the member.
  auto *chooser = dynamic_cast<TActionObj *>(FindCapableObj(*aCircuit, awAction));
  // A number outside the list is ignored and the mode decides: with 3 members, 2 picks the second,
  // while 0 or 4 falls through.
  if (chooser && chooser->ActParam.ExeType.Contains(exExec) && chooser->ActParam.Value >= 1 &&
      chooser->ActParam.Value <= count) {
    // RunInTurn moves the counter, so it is kept and put back: at turn 3 a chosen member 1 runs,
    // and turn 3 is still next.
    const int32_t saved = FOrder;
    SetOrder(chooser->ActParam.Value);
    RunInTurn(aCircuit, aAction, members);
    FOrder = saved;
    return true;
  }

  const TActType mode = group->ExeType();
  if (mode.Contains(etAll)) {
    SetOrder(0);
    // The group goes in before the copies are made, so each member's circuit holds it and a way
    // back to the group is recognised.
    aCircuit->push_back(FSelf);
    for (TCommonObj *member : members) {
      // Each member's run may end its own circuit: it gets a copy.
      TCircuit own = std::make_unique<TObjList>(*aCircuit);
      RunMember(member, own, aAction);
    }
    // The members ran on copies, so the caller's own circuit is ended here; the other modes hand
    // it to the one member that runs.
    aCircuit.reset();
  } else if (mode.Contains(etOrder)) {
    RunInTurn(aCircuit, aAction, members);
  } else if (mode.Contains(etOrder2)) {
    aCircuit->push_back(FSelf);
    // The pick runs from 0 to count - 1 and serves directly as an index; the turn counter, which
    // starts at 1, is left alone.
    const auto pick = QRandomGenerator::global()->bounded(count);
    RunMember(members[size_t(pick)], aCircuit, aAction);
  }
  // With no mode set, no member runs and the circuit is left as it came, but the answer is still
  // True.
  return true;
}

// ---- TGroupContnr ----

TObjInfo TGroupContnr::GetObjInfo() {
  TObjInfo info;
  info.IndexNo = -1;
  info.Name = QStringLiteral("汎用コンテナ");
  info.FormType = {otExec, otComplex};
  info.ActType = {atShow, atDrag, atSize, awCustom};
  return info;
}

TObjParam TGroupContnr::DefaultParam() {
  TObjParam param;
  param.ObjName = QStringLiteral("汎用コンテナ");
  param.Layer = 15;
  param.Priority = 50;
  param.ActType = {atShow, atDrag, atSize, awCustom};
  param.Width = 0;
  param.Grabs = 4;
  param.LineColor = clNone;
  param.FaceColor = clNone;
  return param;
}

TGroupContnr::TGroupContnr() : TExContnr(DefaultParam()) {}

std::unique_ptr<TAbObjectPool> TGroupContnr::NewPool() const {
  return std::make_unique<TAbObjPool>();
}

void TGroupContnr::CreateMode(TSysMode) {
  FMaker = std::make_unique<TGroupContnrMake>(this);
}

void TGroupContnr::Move(TRealPoint aOffset, TObjList *aVList, bool aRelative) {
  const std::vector<TRealPoint> &polygon = Polygon();
  TRealPoint offset = aOffset;
  // An absolute target becomes a shift from the first point: a frame starting at (10, 20) and
  // moved to (15, 18) gives (5, -2). With an empty polygon aOffset is used as it is.
  if (!aRelative && !polygon.empty()) offset = SubRealPoint(aOffset, polygon.front());
  std::vector<TRealPoint> moved = polygon;
  for (TRealPoint &p : moved)
    p = AddRealPoint(p, offset);
  SetPolygon(moved);
  // The members get the computed shift as a relative move; given the absolute target instead, they
  // would lose their places relative to each other.
  for (TCommonObj *member : Children())
    member->Move(offset, aVList, true);
  if (TCustomMaker *maker = Maker()) {
    maker->SetCenter();
    maker->Update();
  }
}

void TGroupContnr::Clear() {
  if (TAbObjPool *pool = ListPool()) pool->Clear();
}

void TGroupContnr::FitToMembers() {
  // The members must have been added before this call. The corners start at the top left, which
  // makes that corner the point an absolute Move measures from.
  const TRect r = GetBoundsRect();
  const std::vector<TRealPoint> frame = {{double(r.Left), double(r.Top)},
                                         {double(r.Right), double(r.Top)},
                                         {double(r.Right), double(r.Bottom)},
                                         {double(r.Left), double(r.Bottom)}};
  SetPolygon(frame);
  Param.Grabs = 4;
  InitGrabInfo();
  if (TCustomMaker *maker = Maker()) maker->SetCenter();
}

bool TGroupContnrMake::MoveFront() {
  auto *owner = dynamic_cast<TCustomCompo *>(FSelf);
  TAbObjectPool *pool = owner ? owner->Pool() : nullptr;
  if (!pool) return false;
  bool answer = false;
  // The walk goes over a copy, so a change to the pool during the calls cannot upset the
  // iteration.
  const TObjList members(pool->begin(), pool->end());
  for (TCommonObj *member : members) {
    if (!member || member == owner || !member->Visible() || !member->ICan(atShow)) continue;
    TCustomMaker *maker = member->Maker();
    answer = maker && maker->MoveFront();
  }
  return answer;
}

// ---- TExMultiObjEvent ----

TExMultiObjEvent::TExMultiObjEvent(TMouseEventHandler *aOwner, TCommonObj *aObj)
    : TExObjEvent(aOwner, aObj),
      FRootObj(dynamic_cast<TCustomCompo *>(aOwner ? aOwner->Root() : nullptr)),
      FGroup(NewObject<TGroupContnr>()) {
  // When no draggable group holds aObj nothing is collected, and the state keeps aObj as its
  // object, as for a single object.
  if (aObj && Collect(aObj) > 0) TakeContainer(aObj);
}

TExMultiObjEvent::~TExMultiObjEvent() {
  // Nothing may keep the container once it goes: the drag ends on it, the
  // grips and the selection let go of it, and the pressed member becomes
  // the object last active.
  TCommonObj *held = FGroup.get();
  if (FHandler && held) {
    TExDrag *drag = ExDrag();
    if (drag && drag->Obj() == held) {
      // A drag in motion is closed and the state returns to normal; one that is not moving only
      // has its grab opened without an object.
      if (GrabState() == gsMoving) {
        drag->Close(true);
        SetGrabState(gsNormal);
      } else {
        drag->OpenGrab(nullptr, false);
      }
    }
    if (TGripGrabs *grips = FHandler->GripGrabs(); grips && grips->OwnObj() == held) grips->Clear();
    if (FHandler->ActiveObj() == held) {
      FHandler->ClearActive();
    }
    if (TSysInfo *system = SysInfoOf(FHandler->Context()); system && system->LastActive() == held)
      system->SetLastActive(FPressed);
  }
  // The base destructor runs after this body, so the pointer is cleared before the container is
  // freed and cannot dangle there.
  if (FObj == held) FObj = nullptr;
  FGroup.reset();
}

void TExMultiObjEvent::ChangeObj(TCommonObj *aObj) {
  TExObjEvent::ChangeObj(aObj);
  // The container itself must not be collected for: the code below would empty it and drop the
  // members it is carrying.
  if (!aObj || aObj == FGroup.get()) return;
  // Membership is looked up before Clear, which forgets the old members.
  const bool inGroup = FGroup && FGroup->Pool() && FGroup->Pool()->IndexOf(aObj) >= 0;
  // An object outside the container puts the state back to normal. Another member of it leaves a
  // running move or key entry alone and otherwise sets the open state.
  if (!inGroup)
    SetGrabState(gsNormal);
  else if (GrabState() != gsMoving && GrabState() != gsKeyin)
    SetGrabState(gsOpen);
  if (FGroup) FGroup->Clear();
  if (Collect(aObj) > 0) TakeContainer(aObj);
}

void TExMultiObjEvent::MouseDown(TMouseButton aButton, TShiftState aShift, int X, int Y) {
  auto *undo = dynamic_cast<TExUndo *>(ExecUndo(FHandler->Context()));
  // Whether the press records a step is decided in the base call, so the step count before and
  // after tells; once set, the flag stays until a left release clears it.
  const int before = undo ? undo->Count() : 0;
  TExObjEvent::MouseDown(aButton, aShift, X, Y);
  FPageRecorded = FPageRecorded || (undo && undo->Count() > before);
}

void TExMultiObjEvent::MouseUp(TMouseButton aButton, TShiftState aShift, int X, int Y) {
  // The state is read before the base release, which may end the move; afterwards a finished drag
  // could not be told from a click.
  const bool dragged = GrabState() == gsMoving;
  TExObjEvent::MouseUp(aButton, aShift, X, Y);
  if (aButton != mbLeft) return;
  // A click leaves nothing to undo, as a click on a single object does.
  if (!dragged && GrabState() != gsMoving && FPageRecorded)
    if (auto *undo = dynamic_cast<TExUndo *>(ExecUndo(FHandler->Context())))
      undo->Cancel(FGroup.get(), euFront);
  // A release that leaves the move running keeps the flag, so the recorded page is still known at
  // a later release.
  if (GrabState() != gsMoving) FPageRecorded = false;
}

int TExMultiObjEvent::Collect(TCommonObj *aItem) {
  if (!FRootObj || !FGroup || !aItem) return 0;
  int count = 0;
  // The pool may be null until something is added, so it is fetched again after each AddObj.
  TAbObjectPool *held = FGroup->Pool();
  TLinkIterator links(FRootObj, aItem);
  while (links.HasNext()) {
    auto *group = dynamic_cast<TFor_Group *>(links.GetObject());
    if (!group || !group->Param.ActType.Contains(atDrag)) continue;
    // The pressed object goes in without the visibility test, and only once a draggable group is
    // found to hold it.
    if (!held || held->IndexOf(aItem) < 0) {
      FGroup->AddObj(aItem);
      held = FGroup->Pool();
      ++count;
    }
    for (TCommonObj *member : group->Members()) {
      if (!Supports<IRepresent>(member) || !member->Visible()) continue;
      // An object shared by several groups is added once: pressing A, held by {A, B} and {A, B,
      // C}, collects A, B and C and counts 3.
      if (held && held->IndexOf(member) >= 0) continue;
      FGroup->AddObj(member);
      held = FGroup->Pool();
      ++count;
    }
  }
  return count;
}

// Call this only after Collect has added something, since the frame is taken from the members'
// bounds. The frame is set before the handler receives the container as its active object.
void TExMultiObjEvent::TakeContainer(TCommonObj *aPressed) {
  FPressed = aPressed;
  FGroup->Param.Layer = aPressed->Param.Layer;
  FGroup->Param.Priority = aPressed->Param.Priority;
  FGroup->FitToMembers();
  FObj = FGroup.get();
  FHandler->SetActiveObj(FGroup.get());
}

void RegisterGroupClasses(TObjClassList &aList) {
  aList.Add<TFor_Group>();
}

} // namespace lumora
