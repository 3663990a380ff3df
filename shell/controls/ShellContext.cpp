#include "shell/controls/ShellContext.h"

#include "core/model/CoreContext.h"

namespace lumora {

TShellContext &ShellContext() {
  TCoreContext &context = TCoreContext::Get();
  if (TShellContext *shell = context.Find<TShellContext>()) return *shell;
  return context.Put(std::make_unique<TShellContext>());
}

TShellContext *ShellContextIfAny() {
  return TCoreContext::Optional<TShellContext>();
}

} // namespace lumora
