#include "presentation/ExecWindow.h"

namespace lumora {

namespace {
IExecWindow *gExecWindow = nullptr;
}

IExecWindow *ExecWindow() {
  return gExecWindow;
}

void SetExecWindow(IExecWindow *aWindow) {
  gExecWindow = aWindow;
}

} // namespace lumora
