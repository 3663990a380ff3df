#include "presentation/ExecWindow.h"

#include "presentation/ExecContext.h"

namespace lumora {

IExecWindow *ExecWindow() {
  const TExecContext *exec = ExecContextIfAny();
  return exec ? exec->ExecWindow : nullptr;
}

void SetExecWindow(IExecWindow *aWindow) {
  if (aWindow)
    ExecContext().ExecWindow = aWindow;
  else if (TExecContext *exec = ExecContextIfAny())
    exec->ExecWindow = nullptr;
}

} // namespace lumora
