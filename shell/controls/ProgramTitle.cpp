#include "shell/controls/ProgramTitle.h"

#include "core/book/LmCompo.h"
#include "shell/controls/ShellContext.h"

namespace lumora {

QString ProgramTitle() {
  if (const TShellContext *shell = ShellContextIfAny(); shell && !shell->ProgramTitle.isEmpty())
    return shell->ProgramTitle;
  return QString::fromUtf16(kProductName) + QStringLiteral(" 小学校算数");
}

void SetProgramTitle(const QString &aTitle) {
  if (!aTitle.isEmpty())
    ShellContext().ProgramTitle = aTitle;
  else if (TShellContext *shell = ShellContextIfAny())
    shell->ProgramTitle.clear();
}

} // namespace lumora
