#pragma once
// The program's title, the caption of its windows and message boxes.
#include <QString>

namespace lumora {

class TCoreContext;

// The program's title: the product name and the subject.
QString ProgramTitle();
// The same as aContext's settings give it.
QString ProgramTitle(const TCoreContext &aContext);
// The command module's product title from the settings replaces the
// built-in one; an empty title gives the built-in one back.
void SetProgramTitle(const QString &aTitle);

} // namespace lumora
