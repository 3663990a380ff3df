#include "shell/modes/CommandActions.h"

#include <QHash>

#include "shell/controls/Action.h"

namespace lumora {

namespace {

QHash<QString, TAction *> &Actions() {
  static QHash<QString, TAction *> actions;
  return actions;
}

} // namespace

TAction *CommandAction(const QString &aName) {
  return Actions().value(aName, nullptr);
}

void RegisterCommandAction(TAction *aAction) {
  if (aAction) Actions().insert(aAction->Name(), aAction);
}

void UnregisterCommandAction(TAction *aAction) {
  if (!aAction) return;
  auto &actions = Actions();
  auto it = actions.find(aAction->Name());
  if (it != actions.end() && it.value() == aAction) actions.erase(it);
}

bool ExecuteCommand(const QString &aName) {
  TAction *action = CommandAction(aName);
  return action && action->Execute();
}

} // namespace lumora
