/*
 * Keeps picture buttons, their actions and the editing modes in step. Each registered button has
 * an operation in FButtonOpList; a press goes through Click, which first applies the link-mode
 * rule and then lets the operations decide by group whether to release their button. ClearState
 * resets the buttons, and page operations also work out which page actions are enabled. Operations
 * hold shared references to their mediator, a cycle that lasts until Cleanup or Remove drops them.
 * The free functions at the end reach the active window's mediator through the system state.
 */
#include "shell/controls/ButtonMediator.h"

#include <algorithm>

#include "core/book/MetaBook.h"
#include "core/model/CoreContext.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "shell/controls/Action.h"

namespace lumora {

namespace {

const QString kPrePage = QStringLiteral("PrePage");
const QString kNextPage = QStringLiteral("NextPage");
const QString kAdsorbMode = QStringLiteral("AdsorbMode");

} // namespace

// ---- TMediator ----

TMediator::~TMediator() = default;

void TMediator::AddOp(std::unique_ptr<TButtonOp> aOp) {
  FButtonOpList.push_back(std::move(aOp));
}

void TMediator::Cleanup() {
  // The operations' references may be the last ones: hold the mediator
  // until the walk is over.
  const std::shared_ptr<TMediator> keep = weak_from_this().lock();
  // All references go before any operation is freed, so no operation still holds the mediator
  // while the list is emptied.
  for (const std::unique_ptr<TButtonOp> &op : FButtonOpList)
    op->Clear();
  FButtonOpList.clear();
}

// ---- TButtonMediator ----

std::shared_ptr<TButtonMediator> TButtonMediator::Create(TCoreContext &aContext) {
  return std::shared_ptr<TButtonMediator>(new TButtonMediator(&aContext));
}

TButtonMediator::~TButtonMediator() {
  const TCoreContext *context = FContext.Get();
  // The comparison matters when another window has installed its own mediator meanwhile: that one
  // must stay.
  if (TSysInfo *sys = context ? SysInfoOf(*context) : nullptr; sys && sys->BtnMediator == this)
    sys->BtnMediator = nullptr;
}

void TButtonMediator::AddNormal(TP1PicButton *aButton, TAction *aAction, TObjMode aMode,
                                int aGIdx) {
  // The action's name alone selects a page operation, so it must be set before the button is
  // registered.
  const bool page = aAction && (aAction->Name() == kPrePage || aAction->Name() == kNextPage);
  if (page)
    AddOp(std::make_unique<TPageOp>(shared_from_this(), aButton, aAction, aMode, aGIdx, FContext));
  else
    AddOp(std::make_unique<TNormalOp>(shared_from_this(), aButton, aAction, aMode, aGIdx));
}

void TButtonMediator::AddForce(TP1PicButton *aButton, TAction *aAction, TObjMode aMode, int aGIdx) {
  AddOp(std::make_unique<TForceOp>(shared_from_this(), aButton, aAction, aMode, aGIdx));
}

void TButtonMediator::Remove(TP1PicButton *aButton) {
  // The erased operation may hold the last reference; without this one the list would be destroyed
  // during its own erase.
  const std::shared_ptr<TMediator> keep = weak_from_this().lock();
  for (auto it = FButtonOpList.begin(); it != FButtonOpList.end(); ++it) {
    if ((*it)->Button() == aButton) {
      FButtonOpList.erase(it);
      return;
    }
  }
}

TButtonOp *TButtonMediator::FindOp(TP1PicButton *aButton) const {
  // An operation whose button was freed answers null from Button(), so a null argument would
  // otherwise match it.
  if (!aButton) return nullptr;
  for (const std::unique_ptr<TButtonOp> &op : FButtonOpList)
    if (op->Button() == aButton) return op.get();
  return nullptr;
}

// Runs after the button has taken its pressed state. A press that turns link mode on passes the
// first test, as does any press outside link mode. aHandled true means that the press was undone
// here and Click must not release other buttons.
void TButtonMediator::LinkModeGuard(TButtonOp &aOp, bool &aHandled) {
  aHandled = false;
  if (aOp.IsMode(omLink) || !IsMode(omLink)) return;
  if (dynamic_cast<TForceOp *>(&aOp)) {
    // The clear button works in link mode; the snap button only turns
    // snapping off.
    if (aOp.ActionName() != kAdsorbMode) return;
    // SetState is needed because a force operation ignores ClearState(false).
    SetState(aOp.Action(), false);
    aOp.ClearState(false);
  } else {
    aOp.ClearState(false);
  }
  aHandled = true;
}

void TButtonMediator::Click(TP1PicButton *aButton) {
  TButtonOp *pressed = FindOp(aButton);
  if (!pressed) return;
  bool handled = false;
  LinkModeGuard(*pressed, handled);
  if (handled) return;
  // A normal button never releases a force button.
  const bool force = dynamic_cast<TForceOp *>(pressed) != nullptr;
  // Every operation sees the press and decides for itself in IsReleasedBy; the pressed button is
  // excluded there, so it keeps its state.
  for (const std::unique_ptr<TButtonOp> &op : FButtonOpList)
    if (force || !dynamic_cast<TForceOp *>(op.get())) op->Click(aButton);
}

void TButtonMediator::ClearState(bool aForce) {
  for (const std::unique_ptr<TButtonOp> &op : FButtonOpList)
    op->ClearState(aForce);
}

bool TButtonMediator::IsMode(TObjMode aMode) {
  for (const std::unique_ptr<TButtonOp> &op : FButtonOpList)
    if (op->IsMode(aMode)) return true;
  return false;
}

void TButtonMediator::SetActionState(TAction *aAction) {
  for (const std::unique_ptr<TButtonOp> &op : FButtonOpList)
    op->SetActionChecked(aAction);
}

// Only the button pictures change here; the Checked state of the actions is left alone. Disabled
// buttons keep their state.
void TButtonMediator::FollowList(TAction *aShown, std::span<TAction *const> aLists) {
  for (const std::unique_ptr<TButtonOp> &op : FButtonOpList) {
    TAction *action = op->Action();
    TP1PicButton *button = op->Button();
    if (!action || !button || !button->Enabled() ||
        std::find(aLists.begin(), aLists.end(), action) == aLists.end())
      continue;
    const TButtonState state = action == aShown ? bsDown : bsUp;
    if (button->State() == state) continue;
    button->SetState(state);
    button->update();
  }
}

void TButtonMediator::SetState(TAction *aAction, bool aCheck) {
  if (!aAction) return;
  for (const std::unique_ptr<TButtonOp> &op : FButtonOpList) {
    if (op->Action() != aAction) continue;
    // The action is checked before its button is set, so the button state written here is the last
    // word even if a Changed listener altered it.
    aAction->SetChecked(aCheck);
    if (TP1PicButton *button = op->Button()) {
      button->SetState(aCheck ? bsDown : bsUp);
      button->update();
    }
  }
}

// An operation whose button has been freed also answers bsDisabled.
TButtonState TButtonMediator::GetButtonState(TAction *aAction) const {
  if (aAction)
    for (const std::unique_ptr<TButtonOp> &op : FButtonOpList)
      if (op->Action() == aAction) return op->Button() ? op->Button()->State() : bsDisabled;
  return bsDisabled;
}

// Unlike SetState, this stops at the first operation bound to the action and leaves Checked as it
// is.
void TButtonMediator::SetButtonState(TAction *aAction, TButtonState Value) {
  if (!aAction) return;
  for (const std::unique_ptr<TButtonOp> &op : FButtonOpList) {
    if (op->Action() != aAction) continue;
    if (TP1PicButton *button = op->Button()) {
      button->SetState(Value);
      button->update();
    }
    return;
  }
}

// ---- Colleagues ----

TColleague::TColleague(std::shared_ptr<IBtnOperate> AMediator) : FMediator(std::move(AMediator)) {}

TButtonOp::TButtonOp(std::shared_ptr<IBtnOperate> AMediator, TP1PicButton *aButton,
                     TAction *aAction, TObjMode aMode, int aGIdx)
    : TColleague(std::move(AMediator)), FButton(aButton), FAction(aAction), FMode(aMode) {
  if (aButton) {
    // The group is kept in the button's Tag, not in the operation; IsReleasedBy reads it at each
    // press, so a later change of Tag changes the group.
    aButton->SetTag(aGIdx);
    aButton->SetAction(aAction);
  }
}

QString TButtonOp::ActionName() const {
  return FAction ? FAction->Name() : QString();
}

bool TButtonOp::IsMode(TObjMode aMode) {
  return aMode == FMode && FButton && FButton->State() == bsDown;
}

void TButtonOp::SetActionChecked(TAction *aAction) {
  if (FAction && FAction != aAction && FAction->Checked()) FAction->SetChecked(false);
}

// With this button down in group 2, a press in group 2 releases it and one in group 3 does not. In
// group 0 a press of any other button releases it, even an unknown one passed as null.
bool TButtonOp::IsReleasedBy(TP1PicButton *aPressed) const {
  if (!FButton || FButton->State() != bsDown || FButton == aPressed) return false;
  const int group = FButton->Tag();
  return group == 0 || (aPressed && group == aPressed->Tag());
}

// Also enables the action, so a caller that wants it disabled must do that afterwards, as
// TPageOp::ClearState does.
void TButtonOp::CheckAction(bool aChecked) {
  if (!FAction) return;
  FAction->SetChecked(aChecked);
  FAction->SetEnabled(true);
}

void TButtonOp::ShowButton(TButtonState aState) {
  // A disabled button keeps its state, so clearing the group does not make it look usable.
  if (!FButton || !FButton->Enabled()) return;
  FButton->SetState(aState);
  FButton->update();
}

void TNormalOp::Click(TP1PicButton *aColleague) {
  if (!IsReleasedBy(aColleague)) return;
  ShowButton(bsUp);
  CheckAction(false);
}

void TNormalOp::ClearState(bool) {
  CheckAction(false);
  if (FButton && FButton->State() != bsUp) ShowButton(bsUp);
}

void TPageOp::ClearState(bool) {
  // This enables the action, so it has to come before the page limits below.
  CheckAction(false);
  if (!FButton) return;
  if (FAction) {
    // Page numbers are pool indexes: page 0 is the common page, so the
    // last page is count - 1. Without a book or a work page neither way
    // leads anywhere. Pages still waiting in the file count: going to one
    // reads them.
    const TCoreContext *context = FContext.Get();
    const TMetaBook *book = context ? CurrentBook(*context) : nullptr;
    // Without a book, -1 and 0 make both tests below fail. With a count of 5, page 4 allows only
    // the way back, page 1 only the way on, and page 0 also only the way on.
    const int page = book ? book->Page() : -1;
    const int count = book ? book->CountWithPending() : 0;
    if (FAction->Name() == kPrePage)
      FAction->SetEnabled(page > 1);
    else if (FAction->Name() == kNextPage)
      FAction->SetEnabled(page >= 0 && page < count - 1);
  }
  // A button already shown as disabled stays so while its action is disabled; otherwise it goes
  // up.
  if (!(FAction && !FAction->Enabled() && FButton->State() == bsDisabled)) ShowButton(bsUp);
}

void TForceOp::Click(TP1PicButton *aColleague) {
  if (!IsReleasedBy(aColleague)) return;
  ShowButton(bsUp);
  CheckAction(false);
}

void TForceOp::ClearState(bool aForce) {
  // An ordinary clear leaves force buttons down, so their modes outlast it.
  if (!aForce) return;
  ShowButton(bsUp);
  CheckAction(false);
}

// The pointer is not owned; the mediator's destructor resets BtnMediator, so callers should fetch
// it anew rather than keep it.
TButtonMediator *ProgramButtonMediator(const TSysInfo *aSys) {
  return aSys ? aSys->BtnMediator : nullptr;
}

TButtonMediator *ProgramButtonMediator(const TCoreContext &aContext) {
  return ProgramButtonMediator(SysInfoOf(aContext));
}

void ClearProgramButtons(const TSysInfo *aSys, bool aForce) {
  if (TButtonMediator *mediator = ProgramButtonMediator(aSys)) mediator->ClearState(aForce);
}

void ClearProgramButtons(const TCoreContext &aContext, bool aForce) {
  ClearProgramButtons(SysInfoOf(aContext), aForce);
}

bool ProgramButtonsIn(const TSysInfo *aSys, TObjMode aMode) {
  TButtonMediator *mediator = ProgramButtonMediator(aSys);
  return mediator && mediator->IsMode(aMode);
}

} // namespace lumora
