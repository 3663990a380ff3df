#pragma once
// The program's title, the caption of its windows and message boxes.
#include <QString>

namespace lumora {

class TCoreContext;

// The built-in title: the product name and the subject (for a message
// shown with no program context to ask).
QString BuiltInProgramTitle();
// The program's title as aContext's settings give it (the command module's
// product title, when set, replaces the built-in one).
QString ProgramTitle(const TCoreContext &aContext);

} // namespace lumora
