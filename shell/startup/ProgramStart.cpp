/*
 * Builds the program's context in layers: StartProgram fills a TCoreStartup, StartShell hands it
 * to the core start and then adds the shell's stores to the context that comes back.
 */
#include "shell/startup/ProgramStart.h"

#include <memory>

#include "core/book/BookClasses.h"
#include "core/drawable/CoreClasses.h"
#include "core/model/CoreContext.h"
#include "core/system/SysContext.h"
#include "shell/books/AuthorBook.h"
#include "shell/controls/ShellContext.h"
#include "shell/modes/ModeCreator.h"
#include "shell/startup/Opening.h"
#include "shell/undo/AbUndo.h"

namespace lumora {

TCoreContext &StartShell(const TCoreStartup &aStartup) {
  TCoreContext &context = StartCore(aStartup);
  // The context owns each store from here on, so no caller frees them.
  context.Put(std::make_unique<TShellContext>());
  context.Put(std::make_unique<TMonitorSetter>());
  context.Put(std::make_unique<TOpeningSlot>());
  StartAbUndo(context);
  return context;
}

void RegisterShellClasses(TObjClassList &aList) {
  RegisterCoreClasses(aList);
  RegisterBookClasses(aList);
  RegisterAuthorBookClasses(aList);
}

TCoreContext &StartProgram(const std::function<void(TObjClassList &)> &aRegisterClasses) {
  // This local lives only until StartShell returns; the functions are stored here, not run.
  TCoreStartup startup;
  startup.RegisterClasses = aRegisterClasses;
  startup.StartSystem = StartSystemState;
  startup.TempFolder = true;
  return StartShell(startup);
}

} // namespace lumora
