/*
 * Keeps the window pointer in a context's presentation part; reading it, or clearing it with null,
 * goes through ExecContextIfAny and tolerates a context without that part.
 */
#include "presentation/ExecWindow.h"

#include "presentation/ExecContext.h"

namespace lumora {

IExecWindow *ExecWindow(const TCoreContext &aContext) {
  const TExecContext *exec = ExecContextIfAny(aContext);
  return exec ? exec->ExecWindow : nullptr;
}

void SetExecWindow(TCoreContext &aContext, IExecWindow *aWindow) {
  if (aWindow)
    ExecContextOf(aContext).ExecWindow = aWindow;
  else if (TExecContext *exec = ExecContextIfAny(aContext))
    exec->ExecWindow = nullptr;
}

} // namespace lumora
