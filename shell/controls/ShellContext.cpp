#include "shell/controls/ShellContext.h"

#include "core/model/CoreContext.h"

namespace lumora {

TShellContext &ShellContext() {
  return TCoreContext::Get().Need<TShellContext>();
}

TShellContext *ShellContextIfAny() {
  return TCoreContext::Optional<TShellContext>();
}

} // namespace lumora
