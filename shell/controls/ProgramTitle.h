#pragma once
// The program's title, the caption of its windows and message boxes, and
// the one way to tell the teacher something under it.
#include <QString>
#include <functional>

namespace lumora {

class TCoreContext;
class TPlatformContext;

// The built-in title: the product name and the subject (for a message
// shown with no program context to ask).
QString BuiltInProgramTitle();
// The program's title as aContext's settings give it (the command module's
// product title, when set, replaces the built-in one).
QString ProgramTitle(const TCoreContext &aContext);

// Tells the user aText in aContext's message box under its title, with OK.
void SayToUser(const TCoreContext &aContext, const QString &aText);
// The same for a caller that may have no context (a window made before any
// context started): with none, aPlatform's message box under the built-in
// title.
void SayToUser(const TCoreContext *aContext, TPlatformContext &aPlatform, const QString &aText);
// Tells as SayToUser(aContext, ...) does, for a message said after
// aContext may have ended: the title is taken now, and the platform lasts
// as long as the process.
std::function<void(const QString &)> SayToUserLater(const TCoreContext &aContext);

} // namespace lumora
