#pragma once
// The page actions of the palette section "アクション":
//   "ページ制御" (TFor_Page): a jump by ActParam.Value pages (ActParam.Text
//     empty) or to page ActParam.Value (any text);
//   "ランダムページ制御" (TRandom_Page): a jump to a random page of a range:
//     the low half of ActParam.Value is the lowest page, the high half the
//     highest (0: fixed at the first run, from ActParam.Text when that is
//     a number, else the page count);
//   "ONページ" (TOnPage): each time its page is opened in presentation, its
//     linked objects run once the page has come to rest;
//   "タイマーイベント" (TLMTimer): Param.ObjValue milliseconds after a run
//     reaches it (50 for 0), its linked objects run, each with its own copy
//     of that run's circuit.
// Page changes go through the page control (PageControl.h), which runs them
// at the next idle time. TPageEx.GoPage is the jump the page buttons use
// too.
//
// The jump actions store the single-link action record, the other two the
// multi-link record (ActionObj.h). They link to nothing (the jumps) or to
// objects that cannot be shown: actions, groups, conductors (the events).
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/drawable/ActionObj.h"
#include "core/geometry/Geometry.h"
#include "core/model/Link.h"

namespace lumora {

class TCoreContext;
class TObjClassList;
class TWindowTimer;

// ---- The jumps ----

class TFor_Page : public TSingleLinkAction {
  LUMORA_OBJECT(TFor_Page, TSingleLinkAction)
public:
  static constexpr bool kJumpsToPage = true;
  static TObjInfo GetObjInfo();
  // Layer 10, priority 30, ActType [awPage], line width 1 in black, no
  // face colour, Text "Page".
  static TObjParam DefaultParam();
  ~TFor_Page() override;

  // The maker and the link that links nothing; in presentation also the
  // executor.
  void CreateMode(TSysMode aMode) override;
  using TSingleLinkAction::DrawObj;
  // The icon with its top port only, and "ﾍﾟｰｼﾞ" in blue at the centre
  // moved by (-14, -5).
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;

protected:
  TFor_Page();
  // ActParam.Value := 1.
  void AfterConstruction() override;
};

class TRandom_Page : public TSingleLinkAction {
  LUMORA_OBJECT(TRandom_Page, TSingleLinkAction)
public:
  static constexpr const char16_t *kKindName = u"ランダムページ制御";
  static TObjInfo GetObjInfo();
  // As the jump's, ActType [awRandomPage].
  static TObjParam DefaultParam();
  ~TRandom_Page() override;

  void CreateMode(TSysMode aMode) override;
  using TSingleLinkAction::DrawObj;
  // As the jump's, labelled "R_頁".
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;

protected:
  TRandom_Page();
  // ActParam.Value := 1 (lowest page 1, highest not fixed).
  void AfterConstruction() override;
};

// The link of the jumps: nothing can be linked, nothing is drawn.
class TFor_PageLink : public TSingleLink {
public:
  using TSingleLink::TSingleLink;
  bool CanLink(TCommonObj *) override { return false; }
  bool DoLink(TCommonObj *) override { return true; }
  void DragLinkLine(int, int) override {}
  TRect DrawLinkLine(TCanvas &, const TRect &) override { return {}; }
};

// The jump of every page action and page button.
class TPageEx : public TActEx {
public:
  using TActEx::TActEx;

  // The jump in aContext. Relative with aValue 0: the page reset is asked
  // for, nothing else. Relative otherwise: aValue counts from the current
  // book's page. The
  // target is brought into 1 .. the page count (which counts the common
  // page), then GotoPage is asked for with it: one past the last page is
  // refused there, so a jump beyond the last page does nothing, one before
  // page 1 goes to page 1.
  static void GoPage(TCoreContext &aContext, int aValue, bool aRelative);
  // GoPage with ActParam.Value, relative when ActParam.Text is empty; the
  // run ends here (the circuit is freed). True.
  bool Exec(TCircuit &aCircuit, TCommonObj *aAction) override;
  bool ActExec(TCommonObj *) override { return false; }
};

class TRandomPageEx : public TPageEx {
public:
  using TPageEx::TPageEx;

  // A lowest page of 0 becomes 1 (stored). A highest page of 0 is fixed
  // and stored: the number in ActParam.Text, else the page count; a text
  // that is no number raises lumora::Exception naming the action, and
  // nothing jumps. Then a page of the range other than the page shown is
  // drawn and jumped to (the page count itself is refused by GotoPage). A
  // range that holds no other page, or whose highest page lies below its
  // lowest, jumps nowhere. The run ends here. True.
  bool Exec(TCircuit &aCircuit, TCommonObj *aAction) override;
};

// ---- The page-open event ----

class TOnPage : public TMultiLinkAction {
  LUMORA_OBJECT(TOnPage, TMultiLinkAction)
public:
  static constexpr const char16_t *kKindName = u"ONページ";
  static TObjInfo GetObjInfo();
  // Layer 11, priority 30, no abilities, line width 1 in black, no face
  // colour.
  static TObjParam DefaultParam();
  ~TOnPage() override;

  void CreateMode(TSysMode aMode) override;
  using TMultiLinkAction::DrawObj;
  // The icon with its bottom port only, "ON頁" centred 5 above the centre.
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  // In presentation, the page-open event is asked for (its executor runs
  // without a circuit).
  void Open(int aPNo) override;
  // Null when a link is drawn from an object; itself otherwise.
  TCommonObj *LinkObjFrom(TCommonObj *aObj, int aX, int aY) override;
  // The multi-link options; a layer of 10 becomes 11.
  void LoadOption(TMetaStream &aStream) override;

protected:
  TOnPage();
};

// Links what cannot be shown: not null, not another page-open event, not
// "ページ制御" nor "コピー＆複数ペースト".
class TOnPageLink : public TMultiLink {
public:
  using TMultiLink::TMultiLink;
  bool CanLink(TCommonObj *aObj) override;
};

class TOnPageE : public TActEx {
public:
  using TActEx::TActEx;
  // False when nothing is linked. Otherwise the linked objects join the
  // page control's page-open list and OnPage is asked for; True. The
  // circuit is the caller's.
  bool Exec(TCircuit &aCircuit, TCommonObj *aAction) override;
  bool ActExec(TCommonObj *) override { return false; }
};

class TOnPageEx : public TOnPageE {
public:
  using TOnPageE::TOnPageE;
  bool IsCircuitEnd(TCircuit &, TCommonObj *) override { return true; }
};

// ---- The timer event ----

class TLMTimer : public TMultiLinkAction {
  LUMORA_OBJECT(TLMTimer, TMultiLinkAction)
public:
  static constexpr const char16_t *kKindName = u"タイマーイベント";
  // The delay when none is set.
  static constexpr int32_t kDefaultDelay = 5000;
  // The delay of a timer set to 0.
  static constexpr int32_t kShortestDelay = 50;

  static TObjInfo GetObjInfo();
  // Layer 10, priority 30, no abilities, line width 1 in black, no face
  // colour, Param.ObjValue 5000.
  static TObjParam DefaultParam();
  ~TLMTimer() override;

  void CreateMode(TSysMode aMode) override;
  using TMultiLinkAction::DrawObj;
  // The icon with both ports, "ﾀｲﾏｰ" centred 5 above the centre.
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  // Leaving the page disarms a pending run.
  void Close() override;

  // The delay in whole seconds (the property box's "秒"), and its setter
  // (0 .. 999; False and nothing changes outside).
  int32_t DelaySeconds() const;
  bool SetDelaySeconds(int32_t aSeconds);

protected:
  TLMTimer();
};

// Links what cannot be shown: not null, not another timer, not "グループ"
// nor "コピー＆複数ペースト".
class TLMTimeLink : public TMultiLink {
public:
  using TMultiLink::TMultiLink;
  bool CanLink(TCommonObj *aObj) override;
};

class TLMTimerEx : public TActEx {
public:
  // The page timer runs by the page control's clock.
  explicit TLMTimerEx(TCommonObj *aSelf);
  ~TLMTimerEx() override;

  // False when nothing is linked or the circuit ends here (it is freed
  // then). Otherwise the timer joins the circuit, the circuit is kept (by
  // the ids of its objects, the click point of its start) with the action,
  // and the page timer is armed for the delay; True. A second run while
  // armed arms it again with its own circuit.
  bool Exec(TCircuit &aCircuit, TCommonObj *aAction) override;
  bool ActExec(TCommonObj *) override { return false; }

  // Stops the page timer and forgets the kept circuit.
  void Disarm();
  // The page timer has run out: it stops; every linked object still on the
  // shown pages runs, in link order, with its own copy of the kept
  // circuit (the objects of it still there) and the action; then the end
  // handler, when set.
  void Fire();

  TWindowTimer &PageTimer() const { return *FPageTimer; }
  bool Armed() const;
  // The kept circuit: the ids of its objects (0 for the start).
  std::vector<int64_t> KeptIds() const;

private:
  struct TKept {
    int64_t Id = 0;
    bool Start = false; // the null object at the click point
    TPoint At;
  };

  std::unique_ptr<TWindowTimer> FPageTimer;
  std::vector<TKept> FCircuit;
  int64_t FAction = 0;
  // Cleared when the executor is freed: a run started by Fire may free it.
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

// Registers the page actions in the class registry.
void RegisterPageActionClasses(TObjClassList &aList);

} // namespace lumora
