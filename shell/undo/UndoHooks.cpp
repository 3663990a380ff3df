/*
 * Keeps the author and presentation undo stack pointers in the shell context. Reading one, or
 * setting null, goes through ShellContextIfAny and tolerates a missing context, while setting a
 * real stack goes through ShellContext().
 */
#include "shell/undo/UndoHooks.h"

#include "shell/controls/ShellContext.h"

namespace lumora {

IAuthorUndo *AuthorUndo() {
  const TShellContext *shell = ShellContextIfAny();
  return shell ? shell->AuthorUndo : nullptr;
}
void SetAuthorUndo(IAuthorUndo *aUndo) {
  if (aUndo)
    ShellContext().AuthorUndo = aUndo;
  else if (TShellContext *shell = ShellContextIfAny())
    shell->AuthorUndo = nullptr;
}
IExecUndo *ExecUndo() {
  const TShellContext *shell = ShellContextIfAny();
  return shell ? shell->ExecUndo : nullptr;
}
void SetExecUndo(IExecUndo *aUndo) {
  if (aUndo)
    ShellContext().ExecUndo = aUndo;
  else if (TShellContext *shell = ShellContextIfAny())
    shell->ExecUndo = nullptr;
}

} // namespace lumora
