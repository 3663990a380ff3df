#pragma once
// The conductor "伝送路": an action object linked to one target. When a run
// reaches it, it passes attributes of the object the run came from (line,
// surface, picture, shape, grip layout, abilities) or the value computed
// over the run's circuit to its target, then runs the target.
//
// Its settings live in its own parameter record:
//   Param.ObjValue bit 1 or 2   line width and colour (both lines)
//                  bit 3        face colour, coating, transparency (both
//                               surfaces)
//                  bit 4        with bit 3 and two stamps: the picture in
//                               place of the face colour
//                  bit 7        the action that started the run goes on to
//                               the target's run
//                  bit 17       the computed value ("固有値"); a group target
//                               is told which member to run
//   Param.Value2   bit 0        the transform; for the same class also the
//                               value and the shape
//                  bit 1        the grip layout
//   Param.ActType  atNon        abilities are not passed (the default)
//                  awUnCollide  switched off: nothing passes, the run ends
#include <cstdint>
#include <span>

#include "core/drawable/ActionObj.h"
#include "core/model/KindNames.h"

namespace lumora {

class TObjClassList;

class TConductor : public TSingleLinkAction {
  LUMORA_OBJECT(TConductor, TSingleLinkAction)
public:
  static constexpr const char16_t *kKindName = kinds::Conductor.utf16();
  static constexpr bool kPassesSignal = true;
  static constexpr bool kSendsSignal = true;
  static constexpr bool kTakesSignal = true;
  static constexpr bool kTrayFilter = true;
  static constexpr bool kLinkersStayInactive = true;
  static constexpr TKindPanels kPanels = TKindPanels::Filter;
  static constexpr const char16_t *kCaption = u"ﾌｨﾙﾀｰ";

  // Option bits of Param.ObjValue.
  static constexpr int32_t kLineWidth = 1 << 1;
  static constexpr int32_t kLineColor = 1 << 2;
  static constexpr int32_t kSurface = 1 << 3;
  static constexpr int32_t kPicture = 1 << 4;
  static constexpr int32_t kPassAction = 1 << 7;
  static constexpr int32_t kValue = 1 << 17;
  // Option bits of the second value word (Param.Value2).
  static constexpr int32_t kShape = 1 << 0;
  static constexpr int32_t kGripLayout = 1 << 1;

  static TObjInfo GetObjInfo();
  // Layer 10, priority 30, line width 1 in black, no face colour, ActType
  // [atNon], both value words 0.
  static TObjParam DefaultParam();

  ~TConductor() override;

  // The maker and the conductor link; in presentation also the executor.
  void CreateMode(TSysMode aMode) override;
  using TSingleLinkAction::DrawObj;
  // The action icon, then the caption at the centre moved by (-1, -7).
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  // True without a partner list, or when aObj is given.
  bool CanDrag(TCommonObj *aObj) override;
  bool ICan(TActKind aTask) override { return aTask == awAction; }

  bool Has(int32_t aBit) const { return (Param.ObjValue() & aBit) != 0; }
  bool HasShape(int32_t aBit) const { return (Param.Value2() & aBit) != 0; }
  bool SwitchedOff() const { return Param.ActType.Contains(awUnCollide); }
  void SetSwitchedOff(bool aOff);

protected:
  TConductor();
};

// The link of a conductor: never itself, a copy-and-paste action or a
// group; any other object.
class TConductLink : public TActLink {
public:
  using TActLink::TActLink;
  bool CanLink(TCommonObj *aObj) override;
};

// The executor of a conductor, also the base of the distributor's.
class TConductEx : public TActEx {
public:
  using TActEx::TActEx;

  // The run passes the conductor: see the rules at the definition. True
  // when the target was run.
  bool Exec(TCircuit &aCircuit, TCommonObj *aAction) override;
  // A conductor acts only by passing a run.
  bool ActExec(TCommonObj *) override { return false; }

  // aParam: the target's parameters with what the options pass from
  // aSource. Shape and grip layout are applied to the target at once.
  virtual void ConductParam(TCommonObj *aTarget, TCommonObj *aSource, TObjParam &aParam);
  // One transfer from the last showable object of the circuit to aTarget,
  // recorded as one presentation undo step. False when there is no source
  // or the source is the target.
  virtual bool Conduct(TCircuit &aCircuit, TCommonObj *aAction, TCommonObj *aTarget);

protected:
  TConductor *Conductor() const;
  // The value computed over the circuit goes to aTarget as "固有値".
  void PassValue(const TObjList &aCircuit, TCommonObj *aTarget);
  // Tells a group target which member to run: ActParam.ExeType [exExec]
  // and ActParam.Value the integer value of the last showable object of
  // the circuit (ExeType empty and 0 when it has none).
  void ChooseMember(const TObjList &aCircuit);
  // A conductor without a link conducts once to the last active object
  // when it qualifies.
  void ConductToLastActive(TCircuit &aCircuit, TCommonObj *aAction);
  // The target is re-made and repainted and the grips follow it.
  void Refresh(TCommonObj *aTarget);
};

// Registers the conductor in the class registry (author and presentation).
void RegisterConductorClasses(TObjClassList &aList);

} // namespace lumora
