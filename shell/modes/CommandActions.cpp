/*
 * Keeps a table of actions by name in the shell context and builds actions whose errors end in a
 * message. A lookup without a shell context answers null. The table holds plain pointers while the
 * caller owns the action, so an action has to be unregistered while it is alive: its own name is
 * the key used to find the entry.
 */
#include "shell/modes/CommandActions.h"

#include <QHash>

#include "core/model/CoreContext.h"
#include "shell/controls/Action.h"
#include "shell/controls/ActionFailure.h"
#include "shell/controls/ShellContext.h"

namespace lumora {

namespace {

TAction *Find(const TShellContext *aShell, const QString &aName) {
  return aShell ? aShell->CommandActions.value(aName, nullptr) : nullptr;
}

// The entry goes only if it still points at aAction. When B has replaced A under one name,
// unregistering A leaves B in place.
void Unregister(TShellContext *aShell, TAction *aAction) {
  if (!aAction || !aShell) return;
  auto &actions = aShell->CommandActions;
  auto it = actions.find(aAction->Name());
  if (it != actions.end() && it.value() == aAction) actions.erase(it);
}

// An action that runs aRun and says what fails in one message, in aContext.
std::unique_ptr<TAction> NewAction(const TCoreContext &aContext, const QString &aName,
                                   std::function<void()> aRun) {
  auto action = std::make_unique<TAction>(aName);
  // The handler refers to aContext without copying it, so the context must outlive the action.
  action->OnExecute = [&aContext, aRun = std::move(aRun)](TAction *aAction) {
    // Read before the run, so a message shows the caption the action had when it started, even if
    // aRun changes it.
    const QString caption = aAction ? aAction->Caption() : QString();
    try {
      aRun();
    } catch (const std::exception &e) {
      SayActionFailed(aContext, caption, e);
    }
  };
  return action;
}

} // namespace

TAction *CommandAction(const TCoreContext &aContext, const QString &aName) {
  return Find(ShellContextIfAny(aContext), aName);
}

void RegisterCommandAction(TCoreContext &aContext, TAction *aAction) {
  if (aAction) ShellContextOf(aContext).CommandActions.insert(aAction->Name(), aAction);
}

void UnregisterCommandAction(const TCoreContext &aContext, TAction *aAction) {
  Unregister(ShellContextIfAny(aContext), aAction);
}

bool ExecuteCommand(const TCoreContext &aContext, const QString &aName) {
  TAction *action = CommandAction(aContext, aName);
  return action && action->Execute();
}

std::unique_ptr<TAction> NewCommandAction(TCoreContext &aContext, const QString &aName,
                                          std::function<void()> aRun) {
  std::unique_ptr<TAction> action = NewAction(aContext, aName, std::move(aRun));
  RegisterCommandAction(aContext, action.get());
  return action;
}

} // namespace lumora
