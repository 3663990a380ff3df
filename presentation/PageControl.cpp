/*
 * Defers page jumps, page resets and page-open runs until the program is idle. The first request
 * waits in a one-place slot for the idle handler, which runs it under a running flag; requests
 * raised during that run queue up and move into the slot one per idle pass. The target page and
 * the pool of page-open ids are shared state, to be filled in before the matching action is asked
 * for. Pooled objects are kept as ids and looked up again at the run.
 */
#include "presentation/PageControl.h"

#include <QRandomGenerator>
#include <algorithm>

#include "core/book/MetaBook.h"
#include "core/model/CoreContext.h"
#include "core/model/Exe.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "platform/system/Exception.h"
#include "platform/system/IdleHook.h"
#include "presentation/ExecSupport.h"
#include "shell/controls/ProgramTitle.h"
#include "shell/input/MouseHandler.h"
#include "shell/input/PageSurface.h"

namespace lumora {

TCommonObj *ShownObject(const TCoreContext &aContext, int64_t aId) {
  TMetaBook *book = aId > 0 ? CurrentBook(aContext) : nullptr;
  if (!book) return nullptr;
  // The shown page is searched before page 0, the common page, so it wins if both hold the id.
  for (TMetaPage *page : {book->WorkPage, book->Pages(0)})
    if (page)
      if (TCommonObj *found = page->GetObjs(aId)) return found;
  return nullptr;
}

TPageControl::TPageControl(TCoreContext &aContext)
    : Random([](int aLow, int aHigh) {
        // The upper bound of bounded is exclusive, hence the + 1: 3 to 5 asks for [3, 6) and
        // yields 3, 4 or 5. In 64 bits the + 1 cannot overflow, even for the largest int.
        return int(QRandomGenerator::global()->bounded(qint64(aLow), qint64(aHigh) + 1));
      }),
      FIdle(std::make_unique<TIdleHook>([this] { Idle(); })), FContext(aContext) {}

// Defined here because the header only forward-declares TIdleHook, and the unique_ptr needs the
// complete type to delete it.
TPageControl::~TPageControl() = default;

void TPageControl::Execute(TPageAction aAction) {
  if (FRunning) {
    if (std::find(FFollowing.begin(), FFollowing.end(), aAction) == FFollowing.end())
      FFollowing.push_back(aAction);
    return;
  }
  if (!fDlayAction) {
    fDlayAction = aAction;
    return;
  }
  // Unlike in Idle, an exception from this run reaches the caller.
  RunGuarded(aAction);
}

void TPageControl::RunGuarded(TPageAction aAction) {
  // The destructor clears the flag also when Run throws; left set, it would send every later
  // request to the queue.
  struct TDone {
    bool &Running;
    ~TDone() { Running = false; }
  } done{FRunning};
  FRunning = true;
  Run(aAction);
}

void TPageControl::Idle() {
  if (!fDlayAction) return;
  try {
    RunGuarded(*fDlayAction);
  } catch (const Exception &e) {
    SayToUser(FContext, e.Message());
  } catch (const std::exception &) {
    SayToUser(FContext, QStringLiteral("頁を切り替えられませんでした。"));
  }
  // Emptied only after the run, and after a failure too, so a failing action is not retried at
  // each idle time.
  fDlayAction.reset();
  if (FFollowing.empty()) return;
  // What the action asked for runs at the next idle time, which the event
  // loop is made to come round to.
  fDlayAction = FFollowing.front();
  FFollowing.erase(FFollowing.begin());
  if (FIdle) FIdle->Wake();
}

void TPageControl::Run(TPageAction aAction) {
  switch (aAction) {
  case TPageAction::GotoPage:
    GotoPageExecute();
    break;
  case TPageAction::ClearPage:
    ClearPageExecute();
    break;
  case TPageAction::OnPage:
    OnPageExecute();
    break;
  }
}

void TPageControl::AddOnPage(TCommonObj *aObj) {
  if (!aObj || aObj->Id() <= 0) return;
  if (std::find(FOnPagePool.begin(), FOnPagePool.end(), aObj->Id()) == FOnPagePool.end())
    FOnPagePool.push_back(aObj->Id());
}

// Page is read now, not when the jump was asked for, so the last value set before the run counts.
void TPageControl::GotoPageExecute() {
  TMetaBook *book = CurrentBook(FContext);
  if (!book) return;
  // Pages still in the file count.
  if (Page >= book->Count()) book->FinishPages();
  // Count is read again because FinishPages may have raised it. With 5 pages, 0 to 4 pass and 5 is
  // refused.
  if (Page < 0 || Page >= book->Count()) return;
  TMouseEventHandler *handler = PageHandlerOf(FContext);
  if (handler) handler->ClearActive();
  book->SetPage(Page);
  if (handler) handler->update();
}

void TPageControl::ClearPageExecute() {
  TSysInfo *system = SysInfoOf(FContext);
  if (!system) return;
  if (IExecCreator *creator = system->ExecutCreator) creator->ResetPage();
  if (TMouseEventHandler *handler = PageHandlerOf(FContext)) handler->update();
}

void TPageControl::OnPageExecute() {
  // The objects of the pages shown now; what a run adds comes with the
  // next page-open event.
  const std::vector<int64_t> ids = std::move(FOnPagePool);
  FOnPagePool.clear();
  // Each id is looked up just before its run, as an earlier run may have removed the object; one
  // that is gone is skipped.
  for (const int64_t id : ids)
    if (TCommonObj *obj = ShownObject(FContext, id); obj && obj->Ex())
      obj->Ex()->ExecRoot(TPoint{0, 0});
}

TPageControl &PageControl(TCoreContext &aContext) {
  if (TPageControl *control = aContext.Find<TPageControl>()) return *control;
  return aContext.Put(std::make_unique<TPageControl>(aContext));
}

} // namespace lumora
