#pragma once
// The command module's actions by name, so that the mode windows bind
// their buttons and keys to the commands that exist. The command module
// registers its actions here; an action asked for before it exists is null.
#include <QString>

namespace lumora {

class TAction;

// The action registered under aName; null when there is none.
TAction *CommandAction(const QString &aName);
// Registers aAction under its Name (replacing one of the same name); the
// caller keeps it and unregisters it before it is freed.
void RegisterCommandAction(TAction *aAction);
void UnregisterCommandAction(TAction *aAction);
// Runs the action named aName when it exists and is enabled; answers
// whether it ran.
bool ExecuteCommand(const QString &aName);

} // namespace lumora
