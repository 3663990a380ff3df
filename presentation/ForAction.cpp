/*
 * Implements an action object that hands a run over to its one linked target. CreateMode builds
 * the maker and the link, and the executor only in presentation mode; the link decides what may be
 * a target. Data switches the action's record between show and hide from a computed result, and
 * the executor passes the action object on to the target's executor.
 */
#include "presentation/ForAction.h"

#include "core/drawable/ExecUndo.h"
#include "core/model/ClassRegistry.h"
#include "core/model/MakeInfo.h"
#include "core/system/Utilities.h"
#include "platform/graphics/Canvas.h"
#include "presentation/CalcValue.h"
#include "presentation/Calculator.h"

namespace lumora {

// ---- TFor_Action ----

TObjInfo TFor_Action::GetObjInfo() {
  TObjInfo info;
  info.IndexNo = 1500;
  info.ClassName = QStringLiteral("アクション");
  info.Name = QString::fromUtf16(kKindName);
  info.FormType = {otAction};
  info.ActType = {awAction};
  info.Caption = QStringLiteral("アクション");
  info.Hint = QStringLiteral("表示/非表示/移動などを行う");
  info.FilePath = QStringLiteral("func_action.jpg");
  return info;
}

TObjParam TFor_Action::DefaultParam() {
  TObjParam param;
  param.ObjName = QString::fromUtf16(kKindName);
  param.Layer = 10;
  param.Priority = 30;
  param.Width = 1;
  param.Grabs = 1;
  param.LineColor = clBlack;
  param.FaceColor = clNone;
  param.ActType = {awAction};
  return param;
}

TFor_Action::TFor_Action() : TSingleLinkAction(DefaultParam()) {}

// The helpers were built with a pointer to this object, so they go first, in the reverse of the
// order in which CreateMode makes them.
TFor_Action::~TFor_Action() {
  FEx.reset();
  FLink.reset();
  FMaker.reset();
}

void TFor_Action::CreateMode(TSysMode aMode) {
  FMaker = std::make_unique<TActMake>(this);
  FLink = std::make_unique<TFor_ActLink>(this, nullptr);
  if (aMode == smExec) FEx = std::make_unique<TForActEx>(this);
}

void TFor_Action::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) {
  TSingleLinkAction::DrawObj(aCanvas, aPolygon);
  const TRealPoint c = BCenter();
  DrawFrameCaption(aCanvas, IconRect(c), RoundReal(c.ry - 7), QStringLiteral("Action"));
}

bool TFor_Action::Data(const QString &aCommand, const QVariantList &aArg) {
  if (aCommand != QStringView(kOwnValueCommand)) return TSingleLinkAction::Data(aCommand, aArg);
  // Only a computed result (a comparison's True or False) turns the action.
  if (aArg.size() >= 3 && aArg[2].toString() == QString::fromUtf16(kCalcValueTag)) {
    // The match is exact: "True" and "true" show, while "TRUE", "12" or an empty text hide.
    const QString result = aArg[1].toString();
    if (result == QStringLiteral("True") || result == QStringLiteral("true")) {
      ActParam.ExeType.Include(exShow);
      ActParam.ExeType.Exclude(exHide);
    } else {
      ActParam.ExeType.Include(exHide);
      ActParam.ExeType.Exclude(exShow);
    }
  }
  return false;
}

// ---- TFor_ActLink ----

bool TFor_ActLink::CanLink(TCommonObj *aObj) {
  if (!aObj) return false;
  if (aObj->ICan(atShow)) return true;
  if (aObj->ClassType().TakesSignal()) return true;
  return aObj->ICan(awTray);
}

// ---- TForActEx ----

bool TForActEx::Exec(TCircuit &aCircuit, TCommonObj *) {
  if (IsCircuitEnd(aCircuit, nullptr)) return false;
  try {
    // The action joins the circuit before the target runs, because a target such as a group
    // searches the circuit for an acting object to take a member number from.
    aCircuit->push_back(FSelf);
    TCommonObj *target = FSelf->GetLinkedObj();
    // The undo step is taken before the target's executor runs; taken later, it would hold the
    // state the action has already changed.
    if (IExecUndo *undo = ExecUndo(FInfo->Context())) undo->Action(target, false);
    TExe *exe = target->Ex();
    // A target without an executor answers False, yet the page is still re-made below.
    const bool answer = exe && exe->Exec(aCircuit, FSelf);
    if (TCommonObj *page = FInfo->Context().MakeInfo().Root()) page->ReMake();
    return answer;
  } catch (...) {
    // Whatever the target does, the run that reached the action goes on.
    return false;
  }
}

void RegisterActionClasses(TObjClassList &aList) {
  aList.Add<TFor_Action>();
}

} // namespace lumora
