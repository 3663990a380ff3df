#pragma once
// The presentation side of user parts: the connectors and centre a part
// is made of while presenting, and the executors that carry runs through
// the part.
//
// A value or an action reaching the input is passed on to the inner
// objects: along the input's own link when it has one, otherwise to every
// inner object (with the options of the conductor that brought it), and
// the part shows. Inner chains leave the part through its output, which
// passes on with the options of the conductor that fed it inside the part
// (a plain conductor's otherwise). A click on a part runs the chain of the
// linked inner object under the click.
#include "core/drawable/DrawExe.h"
#include "media/userparts/UserIO.h"
#include "presentation/Conductor.h"

namespace lumora {

class TObjClassList;
class TCustomUserObj;

class TUserInputEx : public TUserInput {
  LUMORA_OBJECT(TUserInputEx, TUserInput)
public:
  static TObjInfo GetObjInfo();
  void CreateMode(TSysMode aMode) override;
  using TUserInput::DrawObj;
  // Invisible while presenting.
  void DrawObj(TCanvas &, std::span<const TRealPoint>) override {}

protected:
  TUserInputEx() = default;
};

class TUserOutputEx : public TUserOutput {
  LUMORA_OBJECT(TUserOutputEx, TUserOutput)
public:
  static TObjInfo GetObjInfo();
  void CreateMode(TSysMode aMode) override;
  using TUserOutput::DrawObj;
  void DrawObj(TCanvas &, std::span<const TRealPoint>) override {}
  // Without aCompo the page of the making context is searched.
  void UpdateLink(TCommonObj *aCompo) override;

protected:
  TUserOutputEx() = default;
};

class TUserCenterEx : public TUserCenter {
  LUMORA_OBJECT(TUserCenterEx, TUserCenter)
public:
  static TObjInfo GetObjInfo();
  void CreateMode(TSysMode aMode) override;
  void DrawDragImage(TCanvas &, const TGrabRect &) override {}
  TGrabRect FormatGrab(int, TPoint, const TGrabRect &pDragRect, int) override { return pDragRect; }
  // (x - 9, y - 9)-(x + 9, y + 9) around the point.
  TRect GetBoundsRect() const override;

protected:
  // Starts from the part's record, as a presentation centre does.
  TUserCenterEx();
  explicit TUserCenterEx(const TObjParam &aParam) : TUserCenter(aParam) {}
  void AfterConstruction() override;
};

// The input's executor.
class TDoUserInput : public TConductEx {
public:
  using TConductEx::TConductEx;
  bool Exec(TCircuit &aCircuit, TCommonObj *aAction) override;
  // The run ends at the input when it came by the input already.
  bool IsCircuitEnd(TCircuit &aCircuit, TCommonObj *aAction) override;

private:
  bool BroadcastInput(TCircuit &aCircuit, TCommonObj *aAction);
};

// The output's executor.
class TDoUserOutput : public TConductEx {
public:
  using TConductEx::TConductEx;
  bool Exec(TCircuit &aCircuit, TCommonObj *aAction) override;
};

// The presentation part's executor: a click runs the linked inner object
// under the click point.
class TUserExe : public TDrawExe {
public:
  using TDrawExe::TDrawExe;
  bool Exec(TCircuit &aCircuit, TCommonObj *aAction) override;
  // A drag of the part is a drag of each drawn child: what runs by itself
  // inside it pauses and goes on with it.
  void StartDrag() override;
  void EndDrag() override;
};

// Whether a hit on aObj may be the answer of a part's search of aKind.
bool QualifiesForHit(TCommonObj *aObj, TSearch aKind);

void RegisterUserObjExClasses(TObjClassList &aList);

} // namespace lumora
