#include "presentation/Conductor.h"

#include <algorithm>

#include "core/book/ActBlockList.h"
#include "core/drawable/DrawObj.h"
#include "core/drawable/ExecServices.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CustomMaker.h"
#include "core/model/Interfaces.h"
#include "core/model/MakeInfo.h"
#include "core/model/ObjPool.h"
#include "core/system/ObjectContext.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "core/system/SysInterfaces.h"
#include "core/system/Utilities.h"
#include "platform/graphics/Canvas.h"
#include "presentation/CalcValue.h"
#include "presentation/Calculator.h"
#include "presentation/ExecSupport.h"

namespace lumora {

namespace {

// A user part's output: a member of the part that sends its signal on.
bool IsPartOutput(const TCommonObj &aObj) {
  return aObj.ClassType().PartOfUserPart() && aObj.ClassType().SendsSignal();
}

bool IsConductor(TCommonObj *aObj) {
  return dynamic_cast<TConductor *>(aObj) != nullptr;
}

} // namespace

// ---- TConductor ----

TObjInfo TConductor::GetObjInfo() {
  TObjInfo info;
  info.IndexNo = 1600;
  info.ClassName = QStringLiteral("アクション");
  info.Name = QString::fromUtf16(kKindName);
  info.FormType = {otAction, otConductor};
  info.ActType = {};
  info.Caption = QString::fromUtf16(kCaption);
  info.Hint = QStringLiteral("属性を伝える");
  info.FilePath = QStringLiteral("CONDUCTOR.BMP");
  return info;
}

TObjParam TConductor::DefaultParam() {
  TObjParam param;
  param.ObjName = QString::fromUtf16(kKindName);
  param.Layer = 10;
  param.Priority = 30;
  param.Width = 1;
  param.Grabs = 1;
  param.LineColor = clBlack;
  param.FaceColor = clNone;
  param.ActType = {atNon};
  param.SetObjValue(0);
  param.SetValue2(0);
  return param;
}

TConductor::TConductor() : TSingleLinkAction(DefaultParam()) {}

TConductor::~TConductor() {
  FEx.reset();
  FLink.reset();
  FMaker.reset();
}

void TConductor::CreateMode(TSysMode aMode) {
  FMaker = std::make_unique<TActMake>(this);
  FLink = std::make_unique<TConductLink>(this, nullptr);
  if (aMode == smExec) FEx = std::make_unique<TConductEx>(this);
}

void TConductor::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) {
  TSingleLinkAction::DrawObj(aCanvas, aPolygon);
  const QString caption = QString::fromUtf16(kCaption);
  const TRealPoint c = BCenter();
  // The caption is centred across the icon, its top 7 pixels over the
  // centre (one pixel left of it, as the icon's ports are).
  const int x = RoundReal(c.rx - 1) - aCanvas.TextWidth(caption) / 2;
  const int y = RoundReal(c.ry - 7);
  const TBrushStyle style = aCanvas.Brush().Style();
  aCanvas.Brush().SetStyle(bsClear);
  aCanvas.TextOut(x, y, caption);
  aCanvas.Brush().SetStyle(style);
}

bool TConductor::CanDrag(TCommonObj *aObj) {
  return !(FLink && FLink->GetPartners()) || aObj != nullptr;
}

void TConductor::SetSwitchedOff(bool aOff) {
  if (aOff)
    Param.ActType.Include(awUnCollide);
  else
    Param.ActType.Exclude(awUnCollide);
}

// ---- TConductLink ----

bool TConductLink::CanLink(TCommonObj *aObj) {
  if (!aObj || aObj == FSelf) return false;
  return !aObj->ClassType().RelaysAction() && !aObj->ClassType().ReachedByOwnLinks();
}

// ---- TConductEx ----

TConductor *TConductEx::Conductor() const {
  return dynamic_cast<TConductor *>(FSelf);
}

bool TConductEx::Exec(TCircuit &aCircuit, TCommonObj *aAction) {
  // The options are read from the executor's own object, so that other
  // action objects that pass runs as a conductor does (a user part's
  // connectors) share this run.
  if (!FSelf) {
    aCircuit.reset();
    return false;
  }
  TCommonObj *target = FSelf->GetLinkedObj();
  const bool pass = (FSelf->Param.ObjValue() & TConductor::kPassAction) != 0;

  if (FSelf->Param.ActType.Contains(awUnCollide)) {
    // An action handed on through a switched-off conductor may switch the
    // conductor it links to.
    auto *next = dynamic_cast<TConductor *>(target);
    auto *action = dynamic_cast<TActionObj *>(aAction);
    if (pass && next && action) {
      const TExeType t = action->ActParam.ExeType;
      if (t.Contains(exShow))
        next->SetSwitchedOff(false);
      else if (t.Contains(exHide))
        next->SetSwitchedOff(true);
      else if (t.Contains(exAlt))
        next->SetSwitchedOff(!next->SwitchedOff());
    }
    aCircuit.reset();
    return false;
  }

  if (!target) {
    ConductToLastActive(aCircuit, aAction);
    aCircuit.reset();
    return false;
  }

  if (IsCircuitEnd(aCircuit, aAction)) return false;
  // A target that already took part in this run (past the click entry)
  // ends it: two conductors linked to each other transfer once.
  const auto at = std::find(aCircuit->begin(), aCircuit->end(), target);
  if (at != aCircuit->end() && at != aCircuit->begin()) return false;

  if (target->ICan(atShow)) {
    Conduct(aCircuit, aAction, target);
  } else if ((FSelf->Param.ObjValue() & TConductor::kValue) != 0) {
    if (target->ICan(etOrder))
      ChooseMember(*aCircuit);
    else
      Conduct(aCircuit, aAction, target);
  }

  TCommonObj *action = pass ? aAction : nullptr;
  // A descendant's transfer (the distributor's) may have ended the run.
  if (!aCircuit) return true;
  aCircuit->push_back(FSelf);
  if (TExe *next = target->Ex()) next->Exec(aCircuit, action);
  return true;
}

bool TConductEx::Conduct(TCircuit &aCircuit, TCommonObj *, TCommonObj *aTarget) {
  if (!aCircuit || !aTarget) return false;
  TCommonObj *source = FindCapableObj(*aCircuit, atShow);
  if (!source || source == aTarget) return false;
  if (IExecUndo *undo = ExecUndo(FInfo->Context())) undo->Edit(euTransform, aTarget, 0);

  if (aTarget->ICan(atShow)) {
    TObjParam param = aTarget->Param;
    ConductParam(aTarget, source, param);
    aTarget->Param = param;
  }
  if ((FSelf->Param.ObjValue() & TConductor::kValue) != 0) PassValue(*aCircuit, aTarget);
  Refresh(aTarget);
  return true;
}

void TConductEx::ConductParam(TCommonObj *aTarget, TCommonObj *aSource, TObjParam &aParam) {
  aParam = aTarget->Param;
  if (!aSource) return;
  // The option words are read from the executor's own object: a
  // distributor fed by a conductor carries that conductor's for the run.
  const TObjParam &options = FSelf->Param;
  auto has = [&](int32_t aBit) { return (options.ObjValue() & aBit) != 0; };
  auto hasShape = [&](int32_t aBit) { return (options.Value2() & aBit) != 0; };
  const TObjParam &src = aSource->Param;
  const TFormType sf = aSource->ObjInfo().FormType;
  const TFormType tf = aTarget->ObjInfo().FormType;
  auto both = [&](TObjType k) { return sf.Contains(k) && tf.Contains(k); };
  auto lineLike = [](TFormType f) { return f.Contains(otLine) || f.Contains(otAtLine); };

  if (lineLike(sf) && lineLike(tf) &&
      (has(TConductor::kLineWidth) || has(TConductor::kLineColor))) {
    aParam.Width = src.Width;
    aParam.LineColor = src.LineColor;
  }

  if (both(otSurface) && has(TConductor::kSurface)) {
    if (both(otStamp) && has(TConductor::kPicture))
      aParam.Text = src.Text;
    else
      aParam.FaceColor = src.FaceColor;
    aParam.Coating = src.Coating;
    aParam.Transparency = src.Transparency;
  }

  if (hasShape(TConductor::kShape)) {
    aParam.SetTransform(src.Transform());
    if (&aTarget->ClassType() == &aSource->ClassType()) {
      const TTransform transform = src.Transform();
      aParam.SetObjValue(src.ObjValue());
      aParam.SetTransform(transform);
      IRepresent *rep = Supports<IRepresent>(aTarget);
      if (!tf.Contains(otComplex) && rep) {
        const TRealPoint targetCentre = aTarget->BCenter();
        const TRealPoint sourceCentre = aSource->BCenter();
        TCustomMaker *maker = aTarget->Maker();
        if (maker) maker->Invalidate(true);
        const bool newCount = aTarget->Param.Grabs != src.Grabs;
        aParam.Grabs = src.Grabs;
        aTarget->Param.Grabs = src.Grabs;
        if (newCount) rep->InitGrabInfo();
        // The shape is taken where the target stands: its centre stays.
        const TRealPoint shift = SubRealPoint(targetCentre, sourceCentre);
        std::vector<TRealPoint> polygon = aSource->Polygon();
        for (TRealPoint &p : polygon)
          p = AddRealPoint(p, shift);
        rep->SetPolygon(polygon);
        if (maker) maker->SetCenter();
      }
    }
  }

  if (hasShape(TConductor::kGripLayout)) {
    IRepresent *to = Supports<IRepresent>(aTarget);
    IRepresent *from = Supports<IRepresent>(aSource);
    if (to && from && to->GetGrabInfo() && from->GetGrabInfo())
      to->GetGrabInfo()->Assign(*from->GetGrabInfo());
  }

  if (!options.ActType.Contains(atNon)) {
    const TActType allowed = aTarget->ObjInfo().ActType + aTarget->Param.ActType;
    TActType acts = src.ActType * allowed;
    if (aTarget->Param.ActType.Contains(atShow))
      acts.Include(atShow);
    else
      acts.Exclude(atShow);
    aParam.ActType = acts;
    auto *to = dynamic_cast<TDrawObj *>(aTarget);
    auto *from = dynamic_cast<TDrawObj *>(aSource);
    if (to && from) to->EventParam.Adsorb = from->EventParam.Adsorb;
  }
}

void TConductEx::PassValue(const TObjList &aCircuit, TCommonObj *aTarget) {
  TCalculator calc(aCircuit);
  QString tag;
  if (calc.Is二項演算()) {
    calc.数値計算();
    tag = QString::fromUtf16(kCalcValueTag);
  }
  if (calc.演算Break()) return;
  // The result goes as a variant argument: a number computed or read as
  // text reaches a receiver that takes numbers as that number, and one that
  // takes texts as the text.
  aTarget->Data(QString::fromUtf16(kOwnValueCommand),
                {QVariant::fromValue<TCommonObj *>(calc.Client()), VariantArg(calc.Result()), tag});
  aTarget->ReMakeFrontObj(nullptr, nullptr);
}

void TConductEx::ChooseMember(const TObjList &aCircuit) {
  TConductor *self = Conductor();
  if (!self) return;
  self->ActParam.ExeType = {};
  self->ActParam.Value = 0;
  TCommonObj *source = FindCapableObj(aCircuit, atShow);
  if (!source) return;
  // Whatever the source does while answering, the run goes on without a
  // member choice.
  TCalcValue value;
  if (!ReadOwnValue(source, value)) return;
  self->ActParam.Value = value.ToInt32();
  self->ActParam.ExeType = {exExec};
}

void TConductEx::ConductToLastActive(TCircuit &aCircuit, TCommonObj *aAction) {
  TSysInfo *system = FSelf ? SysInfoOf(*FSelf) : nullptr;
  if (!system) return;
  TSysInfo &sys = *system;
  TCommonObj *obj = sys.LastActive();
  TConductor *self = Conductor();
  if (!obj || !self || !self->Link() || obj == FSelf) return;

  IMouseHandler *handler = sys.GrabHandle();
  bool qualifies = Supports<IFActProg>(obj) != nullptr;
  if (!qualifies) {
    TCommonObj *userPart = sys.LastUserObj();
    qualifies = userPart && userPart->IndexOf(FSelf) >= 0;
  }
  if (!qualifies && handler) {
    // A conductor inside an original compound that has no output of its
    // own sends to the last active object.
    TCommonObj *compound = handler->ParentUseObj(FSelf);
    if (compound && compound->ClassType().UserMadePart()) {
      bool hasOut = false;
      if (TAbObjectPool *pool = compound->Pool())
        for (TCommonObj *member : *pool)
          if (member && IsPartOutput(*member)) hasOut = true;
      qualifies = !hasOut;
    }
  }
  if (!qualifies) return;

  if (TCommonObj *linked = obj->GetLinkedObj()) {
    if (linked->ClassType().HoldsDropped()) return;
    const bool linkedConductor = IsConductor(linked) && linked->GetLinkedObj();
    if (!linkedConductor && !linked->Param.ActType.Contains(awTray) && !linked->ClassType().Pins())
      return;
  }
  if (aCircuit && (CircuitHolds(*aCircuit, FSelf) || CircuitHolds(*aCircuit, obj))) return;
  if (!obj->Visible()) return;

  // Linked for this one run only.
  self->Link()->SetLinkedObj(obj);
  if (handler) handler->SetActiveObj(obj);
  Exec(aCircuit, aAction);
  self->Link()->SetLinkedObj(nullptr);
  sys.SetLastActive(obj);
}

void TConductEx::Refresh(TCommonObj *aTarget) {
  aTarget->ReMake();
  if (TCustomMaker *maker = aTarget->Maker()) maker->Invalidate(false);
  IExecGrips *grips = ExecServices(ContextOf(*FSelf)).Grips;
  if (!grips || !grips->Showing()) return;
  if (!aTarget->Visible()) {
    grips->HideGrips();
    return;
  }
  TCommonObj *owner = grips->GripObj();
  bool mine = owner == aTarget;
  if (const TSysInfo *sys = SysInfoOf(*FSelf); !owner && sys)
    mine = sys->ActiveObj() == aTarget || sys->LastActive() == aTarget;
  if (mine) grips->UpdateGrab();
}

void RegisterConductorClasses(TObjClassList &aList) {
  aList.Add<TConductor>();
}

} // namespace lumora
