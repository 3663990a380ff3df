#pragma once
// The author tool windows' part of the program's context (TCoreContext):
// the book menu, the user-stamp entry form and the print setup window,
// reached through the context (the program windows the start-up makes own
// the first two, the print setup window frees itself when closed; each
// registers itself when made and forgets itself when it goes), and what
// the book menu and the property box keep for the whole run. The palette
// window is reached through the shell's PaletteWindow.
//
// The first of InstallPropertyBox, InstallPaletteWindow and InstallBookMenu
// makes it after the shell's stores; a context started without them makes
// it on first use. TCoreContext::Reset() frees it.
#include <QHash>
#include <QImage>
#include <QString>
#include <functional>
#include <memory>

namespace lumora {

class TBookMenuForm;
class TConcreteMediator;
class TCoreContext;
class TPrintSetupForm;
class TUserStampEntryForm;

struct TAuthorWindowsContext {
  // ---- Reached through the context, owned elsewhere (null when none).
  TBookMenuForm *BookMenu = nullptr;
  TUserStampEntryForm *UserStampEntry = nullptr;
  // The print setup window while it is open.
  TPrintSetupForm *PrintSetup = nullptr;
  // Makes the user-stamp entry form on its first ask, while the program
  // windows hold it (it is first needed long after the first page shows).
  std::function<TUserStampEntryForm *()> MakeUserStampEntry;

  // ---- Kept for the whole run.
  // The book menu's mode ("編集", "実行" or "挿入"), the folder it shows,
  // whether the teaching-material folder existed when it first looked, and
  // where its shelf was scrolled when it closed.
  QString MenuMode = QStringLiteral("編集");
  QString MenuFolder;
  bool MenuRootExisted = false;
  int MenuScrollPos = 0;
  // The sheet of the property box shown last.
  int LastPropPage = 0;
  // The program's short date format, fixed by the first user-part save
  // panel (empty before: the system's).
  QString ShortDateFormat;
  // The print settings' mediator, made on first use.
  std::shared_ptr<TConcreteMediator> PrintMediator;
  // The palette's icons drawn so far, by kind and caption (LoadObjectIcon).
  QHash<QString, QImage> ObjectIcons;
};

// The author tool windows' part of aContext, made when there is none.
TAuthorWindowsContext &AuthorWindowsContextOf(TCoreContext &aContext);
// The same, or null when aContext has no such part.
TAuthorWindowsContext *AuthorWindowsContextIfAny(const TCoreContext &aContext);

// ---- Shared by the windows.
// Whether aContext keeps a system state that presents.
bool SystemInExec(const TCoreContext &aContext);

} // namespace lumora
