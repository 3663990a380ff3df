/*
 * Picks the title for message boxes, preferring the one in the shell's part of the context, and
 * shows texts under it with an OK button.
 */
#include "shell/controls/ProgramTitle.h"

#include "core/book/LmCompo.h"
#include "core/model/CoreContext.h"
#include "platform/system/PlatformContext.h"
#include "platform/ui/MessageBox.h"
#include "shell/controls/ShellContext.h"

namespace lumora {

QString BuiltInProgramTitle() {
  return QString::fromUtf16(kProductName) + QStringLiteral(" 小学校算数");
}

QString ProgramTitle(const TCoreContext &aContext) {
  // Only looks for the shell's part, so asking for a title never creates one.
  const TShellContext *shell = ShellContextIfAny(aContext);
  if (shell && !shell->ProgramTitle.isEmpty()) return shell->ProgramTitle;
  return BuiltInProgramTitle();
}

void SayToUser(const TCoreContext &aContext, const QString &aText) {
  MessageBox(aContext.Platform()).Show(aText, ProgramTitle(aContext), TMsgButtons::mbOK);
}

void SayToUser(const TCoreContext *aContext, TPlatformContext &aPlatform, const QString &aText) {
  if (aContext)
    SayToUser(*aContext, aText);
  else
    MessageBox(aPlatform).Show(aText, BuiltInProgramTitle(), TMsgButtons::mbOK);
}

std::function<void(const QString &)> SayToUserLater(const TCoreContext &aContext) {
  // The title is held by value and the platform by reference; the context itself is not captured,
  // so the function can outlive it.
  return [title = ProgramTitle(aContext), &platform = aContext.Platform()](const QString &aText) {
    MessageBox(platform).Show(aText, title, TMsgButtons::mbOK);
  };
}

} // namespace lumora
