/*
 * Carries a run into a user part, through its inner objects and out again. The input follows its
 * link or hands inner objects copies of the circuit, the list of objects passed so far; the output
 * goes on only along a link. Options come from the circuit's last entry when that is a conductor,
 * while a click point comes from the first, so the order of entries matters. Resetting the circuit
 * ends the run.
 */
#include "media/userparts/UserObjEx.h"

#include <algorithm>

#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/Interfaces.h"
#include "core/model/MakeInfo.h"
#include "core/model/ObjPool.h"
#include "media/userparts/UserObj.h"

namespace lumora {

namespace {

bool InCircuit(const TObjList &aCircuit, const TCommonObj *aObj) {
  return std::find(aCircuit.begin(), aCircuit.end(), aObj) != aCircuit.end();
}

bool IsConnectorOrCentre(const TCommonObj *aObj) {
  return dynamic_cast<const TUserIO *>(aObj) || dynamic_cast<const TUserCenter *>(aObj);
}

// The options a connector passes on with: those of the conductor aFrom.
void TakeOptions(TCommonObj &aSelf, const TCommonObj &aFrom) {
  aSelf.Param.SetObjValue(aFrom.Param.ObjValue());
  aSelf.Param.SetValue2(aFrom.Param.Value2());
  aSelf.Param.ActType = aFrom.Param.ActType;
}

TCommonObj *LastEntry(const TCircuit &aCircuit) {
  return aCircuit && !aCircuit->empty() ? aCircuit->back() : nullptr;
}

TObjInfo ExecInfo(TObjInfo aInfo) {
  aInfo.FormType = {otAction, otExec, otConductor};
  return aInfo;
}

} // namespace

// Visibility counts only for k_Visible and k_ExecObj: a hidden object with atShow and no plain
// link target still answers k_Coat, and a hidden one with a link answers k_DrawObj.
bool QualifiesForHit(TCommonObj *aObj, TSearch aKind) {
  if (!aObj) return false;
  if ((aKind == k_Visible || aKind == k_ExecObj) && !aObj->Visible()) return false;
  const TActType acts = aObj->Param.ActType;
  if (aKind == k_Coat) return !HasPlainLinkTarget(aObj) && acts.Contains(atShow);
  for (TActKind kind : {atAction, atDrag, atSize, atRotate, atSelectable, awButton})
    if (acts.Contains(kind)) return true;
  return aObj->GetLinkedObj() != nullptr;
}

// ---- TUserInputEx / TUserOutputEx ----

TObjInfo TUserInputEx::GetObjInfo() {
  return ExecInfo(TUserInput::GetObjInfo());
}

void TUserInputEx::CreateMode(TSysMode aMode) {
  TUserInput::CreateMode(aMode);
  FEx = std::make_unique<TDoUserInput>(this);
}

TObjInfo TUserOutputEx::GetObjInfo() {
  return ExecInfo(TUserOutput::GetObjInfo());
}

void TUserOutputEx::CreateMode(TSysMode aMode) {
  TUserOutput::CreateMode(aMode);
  FEx = std::make_unique<TDoUserOutput>(this);
}

void TUserOutputEx::UpdateLink(TCommonObj *aCompo) {
  if (TCoreContext *context = Context(); !aCompo && context) aCompo = context->MakeInfo().Root();
  TUserOutput::UpdateLink(aCompo);
}

// ---- TUserCenterEx ----

TObjInfo TUserCenterEx::GetObjInfo() {
  TObjInfo info;
  info.IndexNo = -1;
  info.ClassName = QStringLiteral("オリジナル");
  info.Name = QString::fromUtf16(kKindName);
  info.FormType = {otExec};
  return info;
}

TUserCenterEx::TUserCenterEx() : TUserCenterEx(TUserObjDe::DefaultParam()) {}

// Runs after the constructor has taken the record, so these values win over the record's.
void TUserCenterEx::AfterConstruction() {
  TUserCenter::AfterConstruction();
  Param.Layer = 11;
  Param.Priority = 30;
  Param.ActType = {};
  Param.Grabs = 1;
  FVisible = false;
}

void TUserCenterEx::CreateMode(TSysMode aMode) {
  TUserCenter::CreateMode(aMode);
  FEx = std::make_unique<TDrawExe>(this);
}

// With the first polygon point at (100, 50) this gives (91, 41)-(109, 59); without points the
// stored rectangle is used.
TRect TUserCenterEx::GetBoundsRect() const {
  if (FPolygon.empty()) return FBoundsRect;
  const TPoint p = RealPointToPoint(FPolygon[0]);
  return TRect{p.X - 9, p.Y - 9, p.X + 9, p.Y + 9};
}

// ---- TDoUserInput ----

bool TDoUserInput::IsCircuitEnd(TCircuit &aCircuit, TCommonObj *) {
  // A null circuit counts as ended too, so past this check Exec can rely on having one.
  if (aCircuit && !InCircuit(*aCircuit, FSelf)) return false;
  aCircuit.reset();
  return true;
}

bool TDoUserInput::Exec(TCircuit &aCircuit, TCommonObj *aAction) {
  if (IsCircuitEnd(aCircuit, aAction)) return false;
  if (FSelf->GetLinkedObj()) return TConductEx::Exec(aCircuit, aAction);
  return BroadcastInput(aCircuit, aAction);
}

bool TDoUserInput::BroadcastInput(TCircuit &aCircuit, TCommonObj *aAction) {
  auto *self = dynamic_cast<TUserIO *>(FSelf);
  TCustomUserObj *part = self ? self->Owner() : nullptr;
  if (!part) {
    aCircuit.reset();
    return false;
  }
  const TRealPoint centre = part->RotateCenterPoint();
  FSelf->SetRCenter(centre);
  TCommonObj *feeder = LastEntry(aCircuit);
  const bool fedByConductor = dynamic_cast<TConductor *>(feeder) != nullptr;
  for (TCommonObj *child : part->Children()) {
    if (child == part || IsConnectorOrCentre(child)) continue;
    const bool drawable = Supports<IRepresent>(child) != nullptr;
    // Only a drawable child is conducted to, and only when a conductor fed the input; its executor
    // can run afterwards in either case.
    if (drawable && fedByConductor) {
      TakeOptions(*FSelf, *feeder);
      Conduct(aCircuit, aAction, child);
    }
    if (!drawable && !dynamic_cast<TCustomCompo *>(child)) continue;
    TExe *ex = child->Ex();
    // Checked for each child, since Conduct gets the circuit by reference; once it is null, no
    // later executor runs.
    if (!ex || !aCircuit) continue;
    // Each child runs on its own copy, so one that ends its run leaves the others theirs. The
    // input is added so that a chain leading back here is found by IsCircuitEnd and stops instead
    // of looping.
    TCircuit copy = std::make_unique<TObjList>(*aCircuit);
    copy->push_back(FSelf);
    child->SetRCenter(centre);
    ex->Exec(copy, aAction);
  }
  // The part shows even when no child ran.
  part->Param.ActType.Include(atShow);
  part->SetVisible(true);
  if (TCustomMaker *maker = part->Maker()) maker->Refresh();
  return true;
}

// ---- TDoUserOutput ----

bool TDoUserOutput::Exec(TCircuit &aCircuit, TCommonObj *aAction) {
  if (!FSelf->GetLinkedObj()) {
    aCircuit.reset();
    return false;
  }
  if (IsCircuitEnd(aCircuit, aAction)) return false;
  TCommonObj *feeder = LastEntry(aCircuit);
  if (dynamic_cast<TConductor *>(feeder)) {
    TakeOptions(*FSelf, *feeder);
  } else {
    // Set on every such run, so the options of an earlier conductor don't stay when something else
    // feeds the output.
    FSelf->Param.SetObjValue(kUserIOOptions);
    FSelf->Param.SetValue2(kUserIOShape);
    FSelf->Param.ActType = {};
  }
  return TConductEx::Exec(aCircuit, aAction);
}

// ---- TUserExe ----

bool TUserExe::Exec(TCircuit &aCircuit, TCommonObj *) {
  if (!aCircuit || aCircuit->empty() || !aCircuit->front()) return false;
  const TRealPoint at = aCircuit->front()->GetRCenter();
  TCommonObj *hit = FSelf->Search(at, k_DrawObj);
  // Both the hit and its link target need an executor, though ExecRoot is called on the hit's.
  if (hit && hit != FSelf && hit->GetLinkedObj() && hit->GetLinkedObj()->Ex() && hit->Ex()) {
    hit->Ex()->ExecRoot(RealPointToPoint(at));
    return true;
  }
  aCircuit.reset();
  return false;
}

namespace {
void ForEachChildExe(TCommonObj *aPart, void (TDrawingExe::*aStep)()) {
  auto *part = dynamic_cast<TCustomUserObj *>(aPart);
  if (!part) return;
  // A child without an executor gives null in the cast and is skipped, as is one whose executor
  // isn't a TDrawingExe.
  for (TCommonObj *child : part->Children())
    if (auto *exe = dynamic_cast<TDrawingExe *>(child->Ex())) (exe->*aStep)();
}
} // namespace

void TUserExe::StartDrag() {
  ForEachChildExe(FSelf, &TDrawingExe::StartDrag);
}

void TUserExe::EndDrag() {
  ForEachChildExe(FSelf, &TDrawingExe::EndDrag);
}

void RegisterUserObjExClasses(TObjClassList &aList) {
  aList.Add<TUserInputEx>();
  aList.Add<TUserOutputEx>();
  aList.Add<TUserCenterEx>();
}

} // namespace lumora
