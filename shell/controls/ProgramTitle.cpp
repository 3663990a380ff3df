#include "shell/controls/ProgramTitle.h"

#include "core/book/LmCompo.h"
#include "shell/controls/ShellContext.h"

namespace lumora {

QString BuiltInProgramTitle() {
  return QString::fromUtf16(kProductName) + QStringLiteral(" 小学校算数");
}

QString ProgramTitle(const TCoreContext &aContext) {
  const TShellContext *shell = ShellContextIfAny(aContext);
  if (shell && !shell->ProgramTitle.isEmpty()) return shell->ProgramTitle;
  return BuiltInProgramTitle();
}

} // namespace lumora
