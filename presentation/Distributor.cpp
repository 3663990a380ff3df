#include "presentation/Distributor.h"

#include <QStringList>
#include <QVariant>
#include <memory>

#include "core/book/MetaBook.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CustomCompo.h"
#include "core/model/CustomMaker.h"
#include "core/model/NullObj.h"
#include "core/model/ObjPool.h"
#include "core/system/Utilities.h"
#include "platform/graphics/Canvas.h"
#include "presentation/CalcValue.h"
#include "presentation/Calculator.h"
#include "presentation/ExecBook.h"
#include "presentation/ForAction.h"

namespace lumora {

namespace {

// The palette section the distributor sits in.
const QString kActionSection = QStringLiteral("アクション");
const QString kCellValueCommand = QStringLiteral("セル固有値");

bool IsKind(TCommonObj *aObj, QStringView aKind) {
  return aObj && aObj->ObjInfo().Name == aKind;
}

// A value handed to a target as "固有値": a number dealt as text still
// reads as that number.
QVariantList OwnValueArgs(TCommonObj *aSender, const QVariant &aValue, const QString &aTag) {
  return {QVariant::fromValue<TCommonObj *>(aSender), VariantArg(aValue), aTag};
}

// Puts the distributor's own option words back however the run ends.
class TOwnOptions {
public:
  TOwnOptions(TCommonObj *aSelf, const TObjParam &aOwn) : FSelf(aSelf), FOwn(aOwn) {}
  ~TOwnOptions() { Restore(); }
  TOwnOptions(const TOwnOptions &) = delete;
  TOwnOptions &operator=(const TOwnOptions &) = delete;
  void Restore() {
    FSelf->Param.SetObjValue(FOwn.ObjValue());
    FSelf->Param.SetValue2(FOwn.Value2());
    FSelf->Param.ActType = FOwn.ActType;
  }

private:
  TCommonObj *FSelf;
  TObjParam FOwn;
};

} // namespace

// ---- TDistributor ----

TObjInfo TDistributor::GetObjInfo() {
  TObjInfo info;
  info.IndexNo = 1650;
  info.ClassName = kActionSection;
  info.Name = QString::fromUtf16(kKindName);
  info.FormType = {otLink, otConductor};
  info.ActType = {etAll, etOriginal};
  info.Caption = QString::fromUtf16(kKindName);
  info.Hint = QStringLiteral("配給する");
  info.FilePath = QStringLiteral("DISTRIBUTOR.BMP");
  return info;
}

TObjParam TDistributor::DefaultParam() {
  TObjParam param;
  param.ObjName = QString::fromUtf16(kKindName);
  param.Layer = 10;
  param.Priority = 30;
  param.Width = 1;
  param.Grabs = 1;
  param.LineColor = clBlack;
  param.FaceColor = clNone;
  param.ActType = {etAll, etOriginal};
  return param;
}

TDistributor::TDistributor() : TDistributor(DefaultParam()) {}

TDistributor::TDistributor(const TObjParam &aParam) : TMultiLinkAction(aParam) {
  Param.SetObjValue(kDefaultOptions);
  Param.SetValue2(kDefaultShape);
}

TDistributor::~TDistributor() {
  FEx.reset();
  FLink.reset();
  FMaker.reset();
}

void TDistributor::CreateMode(TSysMode aMode) {
  FMaker = std::make_unique<TActMake>(this);
  FLink = std::make_unique<TDistriLink>(this, nullptr);
  if (aMode == smExec) FEx = std::make_unique<TDistributEx>(this);
}

void TDistributor::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) {
  TMultiLinkAction::DrawObj(aCanvas, aPolygon);
  const QString caption = QString::fromUtf16(kKindName);
  const TRealPoint c = BCenter();
  const int x = RoundReal(c.rx) - aCanvas.TextWidth(caption) / 2;
  const int y = RoundReal(c.ry - 5);
  const TBrushStyle style = aCanvas.Brush().Style();
  aCanvas.Brush().SetStyle(bsClear);
  aCanvas.TextOut(x, y, caption);
  aCanvas.Brush().SetStyle(style);
}

TCommonObj *TDistributor::LinkObjFrom(TCommonObj *aObj, int aX, int aY) {
  if (aX == -1 && aY == -1) return this;
  if (!aObj || aObj == this) return nullptr;
  if (aObj->ICan(atShow) || dynamic_cast<TDistributor *>(aObj)) return this;
  const TObjClass &kind = aObj->ClassType();
  if (kind.SendsSignal() || kind.PassesSignal()) return this;
  return nullptr;
}

void TDistributor::UpdateLink(TCommonObj *aCompo) {
  UpdateLinkInStoredOrder(aCompo);
}

// ---- TDistriLink ----

bool TDistriLink::CanLink(TCommonObj *aObj) {
  if (!aObj) return false;
  const bool pageAction = aObj->ICan(awPage) || aObj->Param.ActType.Contains(awPage);
  return !pageAction && !aObj->ClassType().RelaysAction();
}

// ---- TDistributEx ----

TDistributor *TDistributEx::Distributor() const {
  return dynamic_cast<TDistributor *>(FSelf);
}

void TDistributEx::DealText(const QString &aText, TCommonObj *aSource) {
  TLink *link = FSelf->GetLink();
  if (!link) return;
  const QStringList parts = aText.split(u':');
  for (int i = 0; i < parts.size() && i < link->LinkCount(); ++i) {
    TCommonObj *target = link->GetLink(i);
    if (!target) break;
    target->Data(QString::fromUtf16(kOwnValueCommand),
                 OwnValueArgs(aSource, parts[i].trimmed(), QString()));
    target->ReMakeFrontObj(nullptr, nullptr);
    Refresh(target);
  }
}

TCommonObj *TDistributEx::FindNamed(TCommonObj *aPage, const QString &aName) {
  if (!aPage || !aPage->Pool()) return nullptr;
  for (TCommonObj *obj : PoolOf(aPage)) {
    if (!obj) continue;
    if (obj->Name == aName) return obj;
    if (dynamic_cast<TCustomCompo *>(obj))
      if (TCommonObj *inner = FindNamed(obj, aName)) return inner;
  }
  return nullptr;
}

// A run that reaches the distributor:
//  1. it ends at the action objects' circuit-end test (no target, already
//     passed, a circuit too long);
//  2. a table whose value a conductor with the value option brought here
//     is dealt out over the targets, and that is all;
//  3. a conductor fed in lends its option words for this run;
//  4. the calculator's special formulas: a table cell read is dealt out
//     (done); a cell written goes to the first table among the targets
//     (then 5); a named object of page n runs the distributor again as its
//     source (done), and a page outside the book or an empty name falls
//     back to 5; a puzzle is dealt to text targets (done unless one is not
//     one, then 5);
//  5. unless the calculation stopped, every target in link order takes the
//     source's attributes and the result, and runs with its own copy of
//     the circuit. With an action only targets of the source's kind take
//     anything; an action that shows, hides or toggles switches a
//     conductor target instead of running it.
bool TDistributEx::Exec(TCircuit &aCircuit, TCommonObj *aAction) {
  if (!Distributor() || IsCircuitEnd(aCircuit, aAction)) return false;
  const TObjList &circuit = *aCircuit;
  TLink *link = FSelf->GetLink();

  // A conductor with the value option from a table: the table's cells.
  if (circuit.size() >= 2) {
    auto *last = dynamic_cast<TConductor *>(circuit.back());
    TCommonObj *table = circuit[circuit.size() - 2];
    if (last && last->Has(TConductor::kValue) && table &&
        table->ObjInfo().FormType.Contains(otTable)) {
      TCalcValue value;
      if (ReadOwnValue(table, value)) {
        DealText(value.Text(), table);
        aCircuit.reset();
        return true;
      }
    }
  }

  MyParam = FSelf->Param;
  TOwnOptions own(FSelf, MyParam);
  TCommonObj *feeder = FindCapableObj(circuit, awAction);
  if (dynamic_cast<TConductor *>(feeder)) {
    FSelf->Param.SetObjValue(feeder->Param.ObjValue());
    FSelf->Param.SetValue2(feeder->Param.Value2());
    FSelf->Param.ActType = feeder->Param.ActType;
  }

  TCalculator calc(circuit);
  if (calc.Is二項演算()) calc.数値計算();
  const QString &frag = calc.Frag();
  const int row = TCalcValue(calc.GetValues(0)).ToInt32();
  const int column = TCalcValue(calc.GetValues(1)).ToInt32();

  if (frag == QStringView(kCalcTakeCell) && calc.Client()) {
    QVariantList arg{QString(), row, column};
    if (calc.Client()->Value(kCellValueCommand, arg) && !arg.isEmpty()) {
      DealText(TCalcValue(arg[0]).Text(), calc.Client());
      aCircuit.reset();
      return true;
    }
  } else if (frag == QStringView(kCalcSetCell)) {
    for (int i = 0; link && i < link->LinkCount(); ++i) {
      TCommonObj *target = link->GetLink(i);
      if (!target || !target->ObjInfo().FormType.Contains(otTable)) continue;
      target->Data(kCellValueCommand, {calc.Result(), row, column, calc.Result()});
      target->ReMakeFrontObj(nullptr, nullptr);
      Refresh(target);
      break;
    }
  } else if (frag == QStringView(kCalcLink)) {
    // Page numbers count from 0, the common page; a negative number names
    // no page.
    const int page = TCalcValue(calc.GetValues(0)).ToInt32();
    const QString name = TCalcValue(calc.GetValues(1)).Text();
    TMetaBook *book = ExecBook(ContextOf(*FSelf));
    if (book && page >= 0 && !name.isEmpty()) {
      book->FinishPages();
      TCommonObj *found = page < book->Count() ? FindNamed(book->Pages(page), name) : nullptr;
      if (found && found->Ex()) {
        own.Restore();
        aCircuit.reset();
        std::unique_ptr<TNullObj> start = NewObject<TNullObj>(TPoint{0, 0});
        TCircuit again = std::make_unique<TObjList>(TObjList{start.get(), found});
        Exec(again, nullptr);
        return true;
      }
    }
  } else if (frag == QStringView(kCalcPuzzle)) {
    const std::vector<QVariant> &values = calc.Values();
    bool dealt = true;
    for (size_t i = 0; i < values.size(); ++i) {
      TCommonObj *target = link ? link->GetLink(int(i)) : nullptr;
      if (!target || !target->ObjInfo().FormType.Contains(otText)) {
        dealt = false;
        break;
      }
      target->Data(QString::fromUtf16(kOwnValueCommand),
                   OwnValueArgs(nullptr, values[i], QString()));
      Refresh(target);
    }
    if (dealt) {
      aCircuit.reset();
      return true;
    }
  }

  if (calc.演算Break()) {
    aCircuit.reset();
    return false;
  }
  TCommonObj *source = calc.Client();
  if (!source) source = FindCapableObj(circuit, atShow);
  if (!source && !circuit.empty()) source = circuit.front();
  const bool passValue = calc.Client() && (FSelf->Param.ObjValue() & TConductor::kValue) != 0;
  auto *action = dynamic_cast<TActionObj *>(aAction);

  // The targets first: a target's run may change the link.
  std::vector<TCommonObj *> targets;
  for (int i = 0; link && i < link->LinkCount(); ++i)
    if (TCommonObj *target = link->GetLink(i)) targets.push_back(target);

  for (TCommonObj *target : targets) {
    if (action && IsKind(aAction, QStringView(TFor_Action::kKindName))) {
      if (auto *conductor = dynamic_cast<TConductor *>(target)) {
        const TExeType t = action->ActParam.ExeType;
        if (t.Contains(exShow) || t.Contains(exHide) || t.Contains(exAlt)) {
          if (t.Contains(exShow))
            conductor->SetSwitchedOff(false);
          else if (t.Contains(exHide))
            conductor->SetSwitchedOff(true);
          else
            conductor->SetSwitchedOff(!conductor->SwitchedOff());
          continue;
        }
      }
    }
    const bool sameKind = source && source->ObjInfo().Name == target->ObjInfo().Name;
    if ((!aAction || sameKind) && target != source && target->ICan(atShow)) {
      TObjParam param = target->Param;
      ConductParam(target, source, param);
      target->Param = param;
      if (passValue) {
        target->Data(QString::fromUtf16(kOwnValueCommand),
                     OwnValueArgs(source, calc.Result(), frag));
        target->ReMakeFrontObj(nullptr, nullptr);
      }
      Refresh(target);
    }
    if (TExe *next = target->Ex()) {
      TCircuit copy = std::make_unique<TObjList>(circuit);
      copy->push_back(FSelf);
      next->Exec(copy, aAction);
    }
  }
  aCircuit.reset();
  return true;
}

void RegisterDistributorClasses(TObjClassList &aList) {
  aList.Add<TDistributor>();
}

} // namespace lumora
