/*
 * Gets the tool windows' part out of the context, with or without making it, and tests for
 * presenting.
 */
#include "author_windows/AuthorWindowsContext.h"

#include <memory>

#include "core/model/CoreContext.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"

namespace lumora {

TAuthorWindowsContext &AuthorWindowsContextOf(TCoreContext &aContext) {
  return aContext.Need<TAuthorWindowsContext>();
}

TAuthorWindowsContext *AuthorWindowsContextIfAny(const TCoreContext &aContext) {
  return aContext.Find<TAuthorWindowsContext>();
}

bool SystemInExec(const TCoreContext &aContext) {
  const TSysInfo *sys = SysInfoOf(aContext);
  // Without a system state the answer is false, not an error.
  return sys && sys->SysMode() == smExec;
}

} // namespace lumora
