#pragma once
// The start of the program's context for the shell: the core's stores in
// their order (StartCore), then the shell's own. TCoreContext::Reset()
// tears everything down in the reverse order.
#include <functional>

#include "core/book/CoreStart.h"

namespace lumora {

class TCoreContext;

// StartCore(aStartup), then the shell's stores:
//  10. the shell's part of the context (TShellContext): the references to
//      the program-wide objects the program windows own, the book stream
//      between the modes, the command table and the installed makers;
//  11. the keeper of the mode windows' places (MonitorSetter);
//  12. the start-up picture slot;
//  13. the author undo stack, which AuthorUndo(context) answers from then on.
// Presentation (InstallPresentation) and the author tool windows put their
// parts after these. The objects the start-up makes (TProgramWindows) are
// freed before the context is reset; each forgets its reference as it goes.
// Answers the context made.
TCoreContext &StartShell(const TCoreStartup &aStartup);

// Registers the classes up to the shell in their fixed order: the core's,
// the book's, the author book's.
void RegisterShellClasses(TObjClassList &aList);

// The start of the running program: the classes aRegisterClasses registers
// (the program's: RegisterProgramClasses), the system state of the running
// program (program paths, the program folder as the current folder, the
// start-up settings) and the temporary media folder under the data folder;
// then the shell's stores. Answers the context made, for what is installed
// in it next.
TCoreContext &StartProgram(const std::function<void(TObjClassList &)> &aRegisterClasses);

} // namespace lumora
