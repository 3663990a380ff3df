#include "shell/modes/CommandActions.h"

#include <QHash>

#include "shell/controls/Action.h"
#include "shell/controls/ActionFailure.h"
#include "shell/controls/ShellContext.h"

namespace lumora {

TAction *CommandAction(const QString &aName) {
  const TShellContext *shell = ShellContextIfAny();
  return shell ? shell->CommandActions.value(aName, nullptr) : nullptr;
}

void RegisterCommandAction(TAction *aAction) {
  if (aAction) ShellContext().CommandActions.insert(aAction->Name(), aAction);
}

void UnregisterCommandAction(TAction *aAction) {
  TShellContext *shell = ShellContextIfAny();
  if (!aAction || !shell) return;
  auto &actions = shell->CommandActions;
  auto it = actions.find(aAction->Name());
  if (it != actions.end() && it.value() == aAction) actions.erase(it);
}

bool ExecuteCommand(const QString &aName) {
  TAction *action = CommandAction(aName);
  return action && action->Execute();
}

std::unique_ptr<TAction> NewCommandAction(const QString &aName, std::function<void()> aRun) {
  auto action = std::make_unique<TAction>(aName);
  action->OnExecute = [aRun = std::move(aRun)](TAction *aAction) {
    const QString caption = aAction ? aAction->Caption() : QString();
    try {
      aRun();
    } catch (const std::exception &e) {
      SayActionFailed(caption, e);
    }
  };
  RegisterCommandAction(action.get());
  return action;
}

} // namespace lumora
