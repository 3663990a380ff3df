#pragma once
// The distributor "分配器": an action object linked to many targets. When a
// run reaches it, it computes over the run's circuit with the formula
// calculator and hands the result, with a conductor's attribute transfer,
// to every target in link order, then runs each target with its own copy
// of the circuit. It also carries out the calculator's special formulas:
// reading a table cell and dealing its ":"-separated parts over the
// targets, writing a table cell, running a named object of another page,
// and dealing out a number puzzle.
//
// Its options are a conductor's (presentation/Conductor.h), in its own
// parameter record: a new distributor passes line and surface attributes,
// the action and the value (Param.ObjValue 131210) and the shape and grip
// layout (Param.Value2 3). A run fed by a conductor uses that conductor's
// option words and ActType instead, and the distributor's own come back
// when the run ends.
//
// Stored: the multi-link option block (Int32 n, n Int64 target ids).
#include <cstdint>
#include <span>

#include "core/drawable/ActionObj.h"
#include "core/model/KindNames.h"
#include "presentation/Conductor.h"
#include "presentation/GroupLink.h"

namespace lumora {

class TObjClassList;

class TDistributor : public TMultiLinkAction {
  LUMORA_OBJECT(TDistributor, TMultiLinkAction)
public:
  static constexpr const char16_t *kKindName = kinds::Distributor.utf16();
  static constexpr bool kTakesSignal = true;
  // The option words every new distributor starts with.
  static constexpr int32_t kDefaultOptions =
      TConductor::kLineWidth | TConductor::kSurface | TConductor::kPassAction | TConductor::kValue;
  static constexpr int32_t kDefaultShape = TConductor::kShape | TConductor::kGripLayout;

  static TObjInfo GetObjInfo();
  // Layer 10, priority 30, ActType [etAll, etOriginal], line width 1 in
  // black, no face colour.
  static TObjParam DefaultParam();

  ~TDistributor() override;

  // The maker and the distributor's link; in presentation also the
  // executor.
  void CreateMode(TSysMode aMode) override;
  using TMultiLinkAction::DrawObj;
  // The action icon, then the kind name centred across the icon, its top
  // 5 pixels over the centre.
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  bool ICan(TActKind aTask) override { return aTask == etAll; }
  // Itself for (-1, -1); for another object, itself when that object can be
  // shown, is a distributor, an action, a conductor or an original's
  // connector; null otherwise.
  TCommonObj *LinkObjFrom(TCommonObj *aObj, int aX, int aY) override;
  // The stored target ids in stored order: a target's place in the link
  // order decides what it is dealt, so it must survive saving and reading.
  void UpdateLink(TCommonObj *aCompo) override;

protected:
  TDistributor();
  // aParam with the default option words.
  explicit TDistributor(const TObjParam &aParam);
};

// Any object but a page action or a copy-and-paste action; a group too.
class TDistriLink : public TGroupLink {
public:
  using TGroupLink::TGroupLink;
  bool CanLink(TCommonObj *aObj) override;
};

// The executor: see the rules at the definition of Exec.
class TDistributEx : public TConductEx {
public:
  using TConductEx::TConductEx;

  bool Exec(TCircuit &aCircuit, TCommonObj *aAction) override;

  // The distributor's own parameters, kept while a run uses a conductor's
  // options.
  TObjParam MyParam;

private:
  TDistributor *Distributor() const;
  // The ":"-separated parts of aText (each trimmed), part i to target i
  // in link order as "固有値" from aSource, until the parts or the targets
  // run out.
  void DealText(const QString &aText, TCommonObj *aSource);
  // The object named aName on page aPage or in a composite on it (depth
  // first, pool order); null when none.
  static TCommonObj *FindNamed(TCommonObj *aPage, const QString &aName);
};

// Registers the distributor in the class registry.
void RegisterDistributorClasses(TObjClassList &aList);

} // namespace lumora
