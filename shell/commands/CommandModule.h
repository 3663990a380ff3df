#pragma once
// The program's command module: the actions with their menus and filter,
// the document commands over the settings, and the effect of every action
// bound to them. The start-up makes it once both mode creators exist; the
// author window, each time it is made, takes its main menu, its page
// context menu and its mediator from here.
#include <QPointer>
#include <memory>

#include "shell/commands/DocCommands.h"
#include "shell/commands/EditCommands.h"

namespace lumora {

// The program's guide page beside the program, which "ルモラ道場を開く"
// opens in the desktop's browser.
inline constexpr char16_t kGuidePage[] = u"guide.html";

class TAuthorForm;
class TCoreContext;
class TMouseEventHandler;
class TSysInfo;
class TUserAction;

class TCommandModule {
public:
  // Reads the settings (the embedded defaults text and the settings ini),
  // makes the actions and registers them under their names, taking the
  // names over from the mode creators' own stand-ins; all of the program
  // context aContext, which it must not outlive.
  explicit TCommandModule(TCoreContext &aContext);
  ~TCommandModule();
  TCommandModule(const TCommandModule &) = delete;
  TCommandModule &operator=(const TCommandModule &) = delete;

  TUserAction &Actions() const { return *FActions; }
  TDocCommands &Docs() { return FDocs; }

  // The author window's main menu, context menu on the page and mediator.
  void AttachAuthorWindow(TAuthorForm &aForm, TMouseEventHandler &aHandler);

private:
  void Bind();
  // The system state of the module's context; null when it keeps none.
  TSysInfo *Sys() const;

  TCoreContext &FContext;
  std::unique_ptr<TUserAction> FActions;
  TDocCommands FDocs;
  TKeyCommands FKeys;
  QPointer<TAuthorForm> FForm;
};

// The command module of aContext; null while there is none.
TCommandModule *CommandModule(const TCoreContext &aContext);

} // namespace lumora
