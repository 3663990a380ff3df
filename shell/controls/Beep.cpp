#include "shell/controls/Beep.h"

#include <QApplication>

#include "shell/controls/ShellContext.h"

namespace lumora {

void ControlBeep() {
  // The edit controls are made without a context (in property pages and
  // dialogs alike): the hook is that of the context running.
  if (const TShellContext *shell = ShellContextIfAny(); shell && shell->Beep)
    shell->Beep();
  else
    QApplication::beep();
}

void SetControlBeepHook(TCoreContext &aContext, std::function<void()> hook) {
  if (hook)
    ShellContextOf(aContext).Beep = std::move(hook);
  else if (TShellContext *shell = ShellContextIfAny(aContext))
    shell->Beep = nullptr;
}

} // namespace lumora
