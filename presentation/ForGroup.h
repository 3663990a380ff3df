#pragma once
// The group "グループ": an action object linked to many objects. A run that
// reaches it runs its members: all at once, one after the other on
// successive runs, or one at random; a conductor before it may choose the
// member. Pressing one member of a draggable group drags every visible
// member together (TExMultiObjEvent) through a temporary container
// (TGroupContnr, "汎用コンテナ") that is never registered nor stored.
//
// The group stores only the multi-link action record (ActionObj.h). Books
// of the oldest layout give its members by name (Int32 n, n strings).
#include <QStringList>
#include <cstdint>
#include <span>
#include <vector>

#include "core/book/LegacyBook.h"
#include "core/drawable/ActionObj.h"
#include "core/drawable/RepreContnr.h"
#include "presentation/ExecHandler.h"

namespace lumora {

class TObjClassList;

class TFor_Group : public TMultiLinkAction, public IOldGroupLinks {
  LUMORA_OBJECT(TFor_Group, TMultiLinkAction)
public:
  static constexpr bool kTakesSignal = true;
  static constexpr bool kMovesMembers = true;
  static constexpr bool kReachedByOwnLinks = true;
  static constexpr bool kUndoneByMembers = true;
  static constexpr TKindPanels kPanels = TKindPanels::Group;
  static TObjInfo GetObjInfo();
  // Layer 10, priority 30, ActType [atDrag, etAll, etOriginal], line width
  // 1 in black, no face colour.
  static TObjParam DefaultParam();

  ~TFor_Group() override;

  // The maker and the group link; in presentation also the executor.
  void CreateMode(TSysMode aMode) override;
  using TMultiLinkAction::DrawObj;
  // The action icon, then "ｸﾞﾙｰﾌﾟ" centred across the centre, 5 above it.
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  // A group orders its members: True only for etOrder.
  bool ICan(TActKind aTask) override { return aTask == etOrder; }
  // "固有値" as by every object (set only in presentation); nothing else.
  bool Data(const QString &aCommand, const QVariantList &aArg) override;
  bool Value(const QString &aCommand, QVariantList &aArg) override;
  // Itself for (-1, -1); for an action, a conductor, an original output or
  // a showable object, the group; none otherwise.
  TCommonObj *LinkObjFrom(TCommonObj *aObj, int aX, int aY) override;
  // Int32 n, then n member names into LinkNames; the target ids get n
  // empty entries, which the older books' reader fills. A count that is
  // negative or promises more names than the record holds raises
  // EReadError before anything is read.
  void LoadOption_Old(TMetaStream &aStream) override;
  // The stored member ids in stored order: a member's place in the link
  // order is its turn, so it must survive saving and reading.
  void UpdateLink(TCommonObj *aCompo) override;
  // In presentation, TExMultiObjEvent when it derives from aEvent (a press
  // on a member drags the group); otherwise none.
  const TObjEventClass *OwnEvent(TMouseEventHandler *aHandle,
                                 const TObjEventClass *aEvent) override;

  // The run mode: [etAll] all members, [etOrder] in turn, [etOrder2] at
  // random, or [] (nothing runs). Set accepts those and [atNon]; it
  // replaces only the bits etAll, etOrder, etOrder2 and atNon.
  TActType ExeType() const;
  void SetExeType(TActType aValue);

  // The members in pool order.
  TObjList Members();

  // ---- IOldGroupLinks ----
  QStringList &LinkNames() override { return FLinkNames; }
  std::vector<int64_t> &LinkedIds() override { return FTargetId; }

protected:
  TFor_Group();

  QStringList FLinkNames;
};

// The run of a group.
class TFor_GrpEx : public TActEx {
public:
  using TActEx::TActEx;

  // The run ends (circuit freed, False) when the group has no members or
  // already stands in the circuit. A conductor that chose member n (1 ..
  // member count) runs that member whatever the mode and the turn counter
  // is kept; otherwise the mode decides. True.
  bool Exec(TCircuit &aCircuit, TCommonObj *aAction) override;
  bool ActExec(TCommonObj *) override { return false; }

  // The member that runs next in turn, from 1. Setting a value above the
  // member count gives 1, one of 0 or less the member count.
  int32_t Order() const { return FOrder; }
  void SetOrder(int32_t aValue);

private:
  // The member at the turn counter runs with the circuit; the counter
  // moves on, after the last member back to 1.
  void RunInTurn(TCircuit &aCircuit, TCommonObj *aAction, const TObjList &aMembers);

  int32_t FOrder = 1;
};

// The temporary container a group drag moves: it lists the members (they
// stay their page's) and moves them all by the offset it is moved by.
class TGroupContnr : public TExContnr {
  LUMORA_OBJECT(TGroupContnr, TExContnr)
public:
  // Not in the palette: IndexNo -1, kind "汎用コンテナ".
  static TObjInfo GetObjInfo();
  // Layer 15, priority 50, ActType [atShow, atDrag, atSize, awCustom], no
  // line and no face colour.
  static TObjParam DefaultParam();

  // The members are listed, never owned.
  using TCustomCompo::AddObj;
  TCommonObj *AddObj(TCommonObj *aObj) { return TCommonObj::AddObj(aObj); }

  // The maker TGroupContnrMake in every mode.
  void CreateMode(TSysMode aMode) override;
  using TExContnr::Move;
  // By aOffset (relative) or by aOffset minus the first polygon point:
  // the container's polygon and every member move by that offset; the
  // container's bounds follow.
  void Move(TRealPoint aOffset, TObjList *aVList, bool aRelative) override;
  // Forgets the members (frees none).
  void Clear();
  // The frame of the members' bounds becomes the container's polygon
  // (four grab points).
  void FitToMembers();

protected:
  TGroupContnr();
  std::unique_ptr<TAbObjectPool> NewPool() const override;
};

class TGroupContnrMake : public TExContnrMake {
public:
  using TExContnrMake::TExContnrMake;
  // Every visible, showable member is brought to the front of its page;
  // the last one's answer (False when none).
  bool MoveFront() override;
};

// Pressing one member of a draggable group: the state drags a temporary
// container holding every visible member of the groups that hold it.
class TExMultiObjEvent : public TExObjEvent {
  LUMORA_EVENT(TExMultiObjEvent, TExObjEvent)
public:
  ~TExMultiObjEvent() override;
  // The object state's change; then the container is collected anew for
  // aObj and, when it holds anything, becomes the state's and the
  // handler's object.
  void ChangeObj(TCommonObj *aObj) override;
  // The object state's press; notes whether it recorded the page.
  void MouseDown(TMouseButton aButton, TShiftState aShift, int X, int Y) override;
  // The object state's release; a press that moved nothing takes back the
  // page it recorded.
  void MouseUp(TMouseButton aButton, TShiftState aShift, int X, int Y) override;

  TGroupContnr *Container() const { return FGroup.get(); }

protected:
  TExMultiObjEvent(TMouseEventHandler *aOwner, TCommonObj *aObj);
  // Fills the container for aItem: every visible drawable member of each
  // draggable group of the page that holds it. The number collected.
  int Collect(TCommonObj *aItem);
  // The container takes aPressed's layer and priority and becomes the
  // state's and the handler's object.
  void TakeContainer(TCommonObj *aPressed);

  TCustomCompo *FRootObj = nullptr;
  // The member pressed last.
  TCommonObj *FPressed = nullptr;
  // The press recorded the page (the container is on no page, so its drag
  // is recorded as a snapshot of the page).
  bool FPageRecorded = false;
  std::unique_ptr<TGroupContnr> FGroup;
};

// Registers "グループ" in the class registry (the container is never
// registered).
void RegisterGroupClasses(TObjClassList &aList);

} // namespace lumora
