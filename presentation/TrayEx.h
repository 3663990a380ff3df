#pragma once
// The presentation tray (kind "OBJ台", Tray.h has the record): objects
// dropped or clicked onto its board are held, move and turn with the board,
// leave it when dragged off or clicked, and take part in every action that
// reaches the tray. After every change of what it holds it runs its filter
// conductors with itself as the source, so that the summed "固有値" of the
// block programs it holds can be passed on.
//
// Modes (who asks to take in or out):
//   0  gathering: page open (forced) and a click or drag on the board
//   1  an object dropped after a drag
//   3  an object dragged off the board (also the block programs' shape
//      lists)
//   4  a click on an object, and the pen-trace mode of the tray state
//   5  the pen-trace mode, second attempt
// Held objects stay on their page (in paint order right in front of the
// board); the tray only lists them. An object is held when it is linked to
// the tray (or to a trace recorder) and listed in the pool.
#include <cstdint>
#include <span>

#include "core/book/Iterators.h"
#include "core/model/Exe.h"
#include "presentation/Tray.h"
#include "shell/input/MouseEvents.h"

namespace lumora {

class TObjClassList;

class TTrayEx : public TTrayBase, public ITray {
  LUMORA_OBJECT(TTrayEx, TTrayBase)
public:
  // Not in the palette (IndexNo -1), section "教具", kind "OBJ台",
  // FormType [otExec], ActType [awTray], caption "トレー".
  static TObjInfo GetObjInfo();

  ~TTrayEx() override;

  // TTrayExMake, TTrayExLink and the executor TTrayExec.
  void CreateMode(TSysMode aMode) override;
  bool ICan(TActKind aTask) override { return aTask == atShow || aTask == awTray; }
  bool CanDrag(TCommonObj *) override { return true; }
  // The tray never shows itself.
  void SetVisible(bool) override {}
  // TrayGrabEvent for it or one of its bases, else TrayEvent for it or one
  // of its bases; none otherwise.
  const TObjEventClass *OwnEvent(TMouseEventHandler *aHandle,
                                 const TObjEventClass *aEvent) override;
  // The page opens: the tray takes the board's snapping and gathers
  // (forced) every holdable object on the board. Nothing without a board.
  void Open(int aPNo) override;
  // k_Item: the topmost pool member hit (the board included); none for
  // the kinds that look for something to run or something visible;
  // any other kind: the tray when a pool member is hit.
  TCommonObj *Search(TRealPoint aPos, TSearch aKind) override;
  using TTrayBase::DrawObj;
  // With a board: the board, then every other member that is hidden.
  void DrawObj(TCanvas &aCanvas) override;
  // Nothing: the tray has no picture of its own.
  void DrawObj(TCanvas &, std::span<const TRealPoint>) override {}
  using TTrayBase::Move;
  // With a board: the anchor and every pool member move alike; a member's
  // trace recorder ("トレース") moves its second point along.
  void Move(TRealPoint aOffset, TObjList *aVList, bool aRelative) override;
  // The maker's Update, which re-makes every member.
  void ReMake() override;
  // Never draws: the tray is never visible.
  bool TakeBackImage(TPoint, TCanvas &, TCommonObj *, double) override { return false; }
  // "固有値": HeldValueSum as a real number in aArg[0], True.
  bool Value(const QString &aCommand, QVariantList &aArg) override;
  float GetVersion() const override { return 3.2f; }
  // Every member turns by aAngle about aCenter (its rotation centre is set
  // there first); the tray's bounds follow.
  void RotateInside(double aAngle, TRealPoint aCenter) override;

  // ---- ITray ----
  // A TrayEvent is told this tray and its board.
  void AdoptEvent(TCustomEvent *aEvent) override;
  // Takes aObj out (the board never) when the flags allow aMode; the
  // filters run after.
  void TakeOut(TCommonObj *aObj, int aMode) override;
  // Takes aObj in when CanHold allows it; the filters run after. True
  // when it was taken.
  bool PutIn(TCommonObj *aObj, int aMode) override;
  // Whether aObj is a filter or held (the board is not).
  bool Contains(TCommonObj *aObj) override;
  // Whether the board's hit test at aObj's centre answers the board.
  bool IsOver(TCommonObj *aObj) override;

  // ---- The tray's own operations ----
  // Whether aObj may be taken in for aMode (aForce: whatever the flags);
  // with X and Y both 0 or more, only when the point hits aObj.
  bool CanHold(TCommonObj *aObj, int aMode, int X, int Y, bool aForce);
  // Lists aObj (False when it is listed already): linked to the tray when
  // it has no link, right after the last member in the page's paint order.
  bool HoldObj(TCommonObj *aObj);
  // With aDoIt, every held object linked to the tray is let go: shown,
  // unlinked and no longer listed.
  void ReleaseAll(bool aDoIt);
  // Takes in every holdable object on the board of aCompo's pool (the page
  // when null), from the board's place on; True when the tray then holds
  // or filters anything. No filter runs.
  bool Gather(bool aForce, TCustomCompo *aCompo = nullptr);
  // Takes in the first holdable object at aPoint; True when one was taken.
  bool GatherAt(TPoint aPoint, TCustomCompo *aCompo = nullptr);
  // Whether aPoint (rounded) lies in aObj's bounds and hits aObj.
  bool HitTestObj(TCommonObj *aObj, TRealPoint aPoint);
  // The topmost pool member hit at aPoint (the board included).
  TCommonObj *HeldObjAt(TRealPoint aPoint);
  // Runs the conductor aConductor with the tray as the source.
  void RunFilter(TCommonObj *aConductor);
  // The summed "固有値" of the members that are selectable block programs.
  double HeldValueSum();
  // The tray drags as a whole only while its board is pressed: M takes
  // atShow and atDrag from the tray, P gives it those of the board.
  void ChangeActType_M();
  void ChangeActType_P();

  // The board as the page last opened or re-made it.
  TCommonObj *TrayObj() const { return FTrayObj; }

protected:
  TTrayEx();

private:
  // CanHold's walk from step 4 on.
  bool CanHoldLeaf(TCommonObj *aObj, int X, int Y);
  // Whether an object of aObj's page other than a user part refers to it.
  bool ReferredTo(TCommonObj *aObj);
  bool GatherIn(bool aForce, TCustomCompo *aCompo);
  bool GatherAtIn(TPoint aPoint, TCustomCompo *aCompo);
  void RunFilters();

  TCommonObj *FTrayObj = nullptr;

  friend class TTrayExMake;
};

class TTrayExMake : public TMakeObj {
public:
  using TMakeObj::TMakeObj;
  // The board is the linked object; the tray's bounds are the union of its
  // members' bounds.
  void SetCenter() override;
  // Every member's maker records its object again.
  void Update() override;
};

// The presentation tray's link: nothing is linked while presenting.
class TTrayExLink : public TSingleLink {
public:
  using TSingleLink::TSingleLink;
  TCommonObj *GetLinkedObj() override;
  void SetLinkedObj(TCommonObj *Value) override;
  // The board, a filter or a held object: an object that leaves its page
  // leaves the tray too.
  bool IsLinked(TCommonObj *aObj) override;
  void RemoveLink(TCommonObj *aObj) override;
  bool DoLink(TCommonObj *) override { return false; }
};

// An action reaching the tray is applied to the board and everything in
// the tray.
class TTrayExec : public TExe {
public:
  using TExe::TExe;

  // The run goes on only with a board and a circuit that holds fewer than
  // 1000 entries and not the tray; otherwise the circuit is freed. The
  // tray does not join the circuit.
  bool IsCircuitEnd(TCircuit &aCircuit, TCommonObj *aAction) override;
  // A rotation turns the whole content about the board's centre; every
  // member then carries out the rest of the action, mirrored and scaled
  // members moved so that the arrangement follows the board. The action's
  // record is as it was afterwards and the circuit is freed, whatever a
  // member's run does. False without a board or an action.
  bool Exec(TCircuit &aCircuit, TCommonObj *aAction) override;
  // After a member mirrored, flipped or scaled itself in place: the move
  // that keeps its place relative to the board.
  void MirrorHeldObj(TCommonObj *aMember, TCircuit &aList, TCommonObj *aAction);

private:
  TTrayEx *Tray() const;
};

// The objects of a page that refer to a given object: those whose link
// lists it or whose linked object it is, animation containers holding it,
// and compounds holding it. Stops carry the compound whose members were
// walked (or the compound itself).
class TCanHoldIterator : public TLmIterator {
public:
  TCanHoldIterator(TCustomCompo *aPage, TCommonObj *aObj);
  TCommonObj *DestObj() const { return FDestObj; }
  // Where the last stop was made: the compound found itself, or the
  // compound whose members hold the referring object.
  TCustomCompo *StopHolder() const { return FHolder; }
  void SetStopHolder(TCustomCompo *aHolder) { FHolder = aHolder; }

private:
  TCommonObj *FDestObj;
  TCustomCompo *FHolder = nullptr;
};

class TCanHoldHasNext : public TCompoHasNext {
public:
  TCanHoldHasNext(THasNext *aParent, TCustomCompo *aCompo);
  bool IsTarget(TCommonObj *aObj) override;

private:
  TCanHoldIterator *FOwner = nullptr;
};

// Registers the presentation tray.
void RegisterTrayExClasses(TObjClassList &aList);

} // namespace lumora
