#pragma once
// What main() does once the application object exists, and what it does
// after the event loop: shared with the benchmarks that start the program
// as main() starts it.
#include <QString>
#include <functional>

class QApplication;

namespace lumora {

class TCoreContext;
class TObjClassList;

// Qt's texts in Japanese, the message box, the screen's pixel density, the
// program's context with the classes aRegisterClasses registers (the
// program's own: RegisterProgramClasses) and every part the program
// installs over it, in their order. Answers the context started.
TCoreContext &StartProgramContext(QApplication &aApp,
                                  const std::function<void(TObjClassList &)> &aRegisterClasses);

// The program's context and the message box freed again.
void EndProgramContext();

// The document named on the command line as a full path: start-up makes
// the program folder the current folder. Empty for none.
QString CommandLineDocument();

} // namespace lumora
