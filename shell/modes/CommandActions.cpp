#include "shell/modes/CommandActions.h"

#include <QHash>

#include "platform/system/Exception.h"
#include "platform/ui/MessageBox.h"
#include "shell/controls/Action.h"
#include "shell/controls/ProgramTitle.h"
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
  action->OnExecute = [aRun = std::move(aRun)](TAction *) {
    const auto say = [](const QString &aText) {
      MessageBox().Show(aText, ProgramTitle(), TMsgButtons::mbOK);
    };
    try {
      aRun();
    } catch (const Exception &e) {
      say(e.Message());
    } catch (const std::exception &) {
      say(QStringLiteral("この操作を行えませんでした。"));
    }
  };
  RegisterCommandAction(action.get());
  return action;
}

} // namespace lumora
