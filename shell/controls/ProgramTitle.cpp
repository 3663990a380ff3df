#include "shell/controls/ProgramTitle.h"

#include "core/book/LmCompo.h"
#include "shell/controls/ShellContext.h"

namespace lumora {

namespace {

QString TitleOf(const TShellContext *aShell) {
  if (aShell && !aShell->ProgramTitle.isEmpty()) return aShell->ProgramTitle;
  return QString::fromUtf16(kProductName) + QStringLiteral(" 小学校算数");
}

} // namespace

QString ProgramTitle() {
  return TitleOf(ShellContextIfAny());
}

QString ProgramTitle(const TCoreContext &aContext) {
  return TitleOf(ShellContextIfAny(aContext));
}

} // namespace lumora
