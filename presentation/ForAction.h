#pragma once
// The action "アクション": an action object linked to one target. A run
// that reaches it makes the target carry out the action record it holds
// (show, hide, move, ...). Its link takes a showable object, a group, a
// conductor, a distributor, an original input or a tray. It is also the
// base of the block programs' work object.
//
// It stores only the single-link action record (ActionObj.h).
#include <span>

#include "core/drawable/ActionObj.h"
#include "core/model/KindNames.h"

namespace lumora {

class TObjClassList;

class TFor_Action : public TSingleLinkAction {
  LUMORA_OBJECT(TFor_Action, TSingleLinkAction)
public:
  static constexpr const char16_t *kKindName = kinds::Action.utf16();
  static constexpr bool kSendsSignal = true;
  static TObjInfo GetObjInfo();
  // Layer 10, priority 30, ActType [awAction], line width 1 in black, no
  // face colour.
  static TObjParam DefaultParam();

  ~TFor_Action() override;

  // The maker and the action link; in presentation also the executor.
  void CreateMode(TSysMode aMode) override;
  using TSingleLinkAction::DrawObj;
  // The action icon, then "Action" at the centre moved by (-14, -7).
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  // "固有値" (a value a conductor or distributor passes on) answers False;
  // a computed result ("計算値") of "True" or "true" makes the action a
  // show action, any other result a hide action. Other commands as by
  // every object.
  bool Data(const QString &aCommand, const QVariantList &aArg) override;

protected:
  TFor_Action();
  explicit TFor_Action(const TObjParam &aParam) : TSingleLinkAction(aParam) {}
};

class TFor_ActLink : public TActLink {
public:
  using TActLink::TActLink;
  // A showable object, "グループ", "伝送路", "分配器", "オリジ入力", or an
  // object that answers awTray.
  bool CanLink(TCommonObj *aObj) override;
};

// The executor: the linked object acts the action's record.
class TForActEx : public TActEx {
public:
  using TActEx::TActEx;

  // Ends at the circuit-end test (False). Otherwise the action joins the
  // circuit, the target's state is recorded as one presentation undo
  // step, the target's executor runs with this action object, and the
  // page is re-made. The answer is the target's; False when anything on
  // the way raises.
  bool Exec(TCircuit &aCircuit, TCommonObj *aAction) override;
  // The work of a block program ends its run here; nothing for a plain
  // action.
  virtual void ActTerminate(TCommonObj * /*aSender*/) {}
  bool ActExec(TCommonObj *) override { return false; }
};

// Registers "アクション" in the class registry.
void RegisterActionClasses(TObjClassList &aList);

} // namespace lumora
