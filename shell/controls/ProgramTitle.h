#pragma once
// The program's title, the caption of its windows and message boxes.
#include <QString>

namespace lumora {

class TCoreContext;

// The program's title: the product name and the subject.
QString ProgramTitle();
// The same as aContext's settings give it (the command module's product
// title, when set, replaces the built-in one).
QString ProgramTitle(const TCoreContext &aContext);

} // namespace lumora
