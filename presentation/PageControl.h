#pragma once
// Page control: page changes, page resets and page-open runs asked for by
// objects of the page being presented. They close that page and reload or
// replace its objects, so they must not run while the page is still
// running its own code: the first request is parked and runs when the
// event loop next comes to rest (the program's one idle handler); a
// request made while one is parked runs at once.
//
// A request made while one of these actions runs (a page opened by a jump
// asks for its reset or its page-open run) waits until that action is over:
// run at once, it would close or reload the page whose opening is still
// going through its objects. Such requests are parked in turn, each kind
// once, one per idle time.
//
// The requests are the actions GotoPage (to page Page of the current
// book), ClearPage (the shown page back to its state when presentation
// began, as one step of the presentation undo) and OnPage (every object
// collected for the page-open event starts a run).
//
// It also holds the random source of the random page action and the clock
// of the timer events, which tests replace.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace lumora {

class ITickClock;
class TCommonObj;
class TCoreContext;
class TIdleHook;

enum class TPageAction { GotoPage, ClearPage, OnPage };

class TPageControl {
public:
  // Installs the idle handler; the actions run on the book and page
  // window of aContext.
  explicit TPageControl(TCoreContext &aContext);
  ~TPageControl();
  TPageControl(const TPageControl &) = delete;
  TPageControl &operator=(const TPageControl &) = delete;

  // Executes an action: parked when nothing is parked, else run at once
  // (the parked one stays parked); while an action runs, kept for after it.
  void Execute(TPageAction aAction);
  // The idle handler: runs the parked action, then empties the slot, also
  // when the action failed; the first request kept meanwhile is parked
  // next. A failure is shown to the teacher as a message. One action per
  // call.
  void Idle();
  // The parked action; none when the slot is empty.
  std::optional<TPageAction> DelayAction() const { return fDlayAction; }
  // The requests kept for after the parked one, in order.
  const std::vector<TPageAction> &Following() const { return FFollowing; }

  // The page GotoPage goes to.
  int Page = 0;

  // The page-open event's objects, by id, each once, in the order they
  // came; OnPage runs them and empties the list.
  const std::vector<int64_t> &OnPagePool() const { return FOnPagePool; }
  void AddOnPage(TCommonObj *aObj);

  // A pseudo-random integer from aLow to aHigh inclusive (aLow <= aHigh).
  std::function<int(int aLow, int aHigh)> Random;
  // The clock of the timer events; null: the system clock. Timer events
  // take it when they are made.
  ITickClock *Clock = nullptr;

private:
  // The actions' own handlers.
  void GotoPageExecute();
  void ClearPageExecute();
  void OnPageExecute();
  void Run(TPageAction aAction);
  // Runs aAction with what it asks for kept for later.
  void RunGuarded(TPageAction aAction);

  std::optional<TPageAction> fDlayAction;
  std::vector<TPageAction> FFollowing;
  bool FRunning = false;
  std::vector<int64_t> FOnPagePool;
  std::unique_ptr<TIdleHook> FIdle;
  TCoreContext &FContext;
};

// The object of id aId on the shown page of the current book of aContext or
// on its common page; null when neither holds it (or aId is not above 0).
TCommonObj *ShownObject(const TCoreContext &aContext, int64_t aId);

// The page control of aContext, made on first use.
TPageControl &PageControl(TCoreContext &aContext);

} // namespace lumora
