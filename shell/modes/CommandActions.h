#pragma once
// The command module's actions by name, so that the mode windows bind
// their buttons and keys to the commands that exist. The command module
// registers its actions here; an action asked for before it exists is null.
#include <QString>
#include <functional>
#include <memory>

namespace lumora {

class TAction;
class TCoreContext;

// The action of aContext registered under aName; null when there is none.
TAction *CommandAction(const TCoreContext &aContext, const QString &aName);
// Registers aAction under its Name (replacing one of the same name); the
// caller keeps it and unregisters it before it is freed.
void RegisterCommandAction(TCoreContext &aContext, TAction *aAction);
void UnregisterCommandAction(const TCoreContext &aContext, TAction *aAction);
// A new action named aName, registered, that runs aRun: what fails is said
// in one message (the exception's own text for lumora::Exception, a plain
// Japanese one otherwise), never thrown into the window's event handling.
// The caller keeps it and unregisters it before it is freed.
std::unique_ptr<TAction> NewCommandAction(TCoreContext &aContext, const QString &aName,
                                          std::function<void()> aRun);

// Runs the action named aName when it exists and is enabled; answers
// whether it ran.
bool ExecuteCommand(const TCoreContext &aContext, const QString &aName);

} // namespace lumora
