/*
 * Typed lookups in the context: Need creates the shell's part, Find may return null.
 */
#include "shell/controls/ShellContext.h"

#include "core/model/CoreContext.h"

namespace lumora {

TShellContext &ShellContextOf(TCoreContext &aContext) {
  return aContext.Need<TShellContext>();
}

TShellContext *ShellContextIfAny(const TCoreContext &aContext) {
  return aContext.Find<TShellContext>();
}

} // namespace lumora
