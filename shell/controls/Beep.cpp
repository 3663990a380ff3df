#include "shell/controls/Beep.h"

#include <QApplication>

#include "shell/controls/ShellContext.h"

namespace lumora {

void ControlBeep() {
  if (const TShellContext *shell = ShellContextIfAny(); shell && shell->Beep)
    shell->Beep();
  else
    QApplication::beep();
}

void SetControlBeepHook(std::function<void()> hook) {
  if (hook)
    ShellContext().Beep = std::move(hook);
  else if (TShellContext *shell = ShellContextIfAny())
    shell->Beep = nullptr;
}

} // namespace lumora
