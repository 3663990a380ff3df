#pragma once
// The shell's part of the program's context (TCoreContext): the program-wide
// objects of the shell, reached through their accessors (CommandModule,
// PaletteWindow, BookStream, ...), and the makers the program installs
// for the windows built above the shell.
//
// Most objects named here are owned elsewhere and only reached through the
// context: the command module, the palette and the mode windows by the
// program windows the start-up makes (the undo stacks are reached through
// AuthorUndo and ExecUndo). Each one registers itself when it is made
// and forgets itself when it goes. The book stream between the modes,
// the command-action table, the file opener and the settings kept for the
// run belong to the context and go with it.
//
// StartShell (shell/startup/ProgramStart.h) makes it first of the shell's
// stores; a context started without the shell makes it on first use.
// TCoreContext::Reset() frees it, so every test starts from a clean state.
#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Color.h"
#include "platform/system/Stream.h"

class QObject;
class QWidget;

namespace lumora {

class IBookMenu;
class IExecCreator;
class IPaletteWindow;
class TAbPropServ;
class TAdsorb__;
class TAction;
class TBaseForm;
class TBookStreamCopy;
class TColorPicker;
class TCommandModule;
class TCommonObj;
class TCoreContext;
class TMultiTrac;
class TOpenAuthorPage;
class TPagesToWrite;
class TPrintingMg;

// Opens a book file into the current book in the current mode (see
// RunFileOpener).
using TFileOpen = std::function<void(const QString &aFileName)>;
// Makers of the windows built above the shell (see Startup.h, PropServer.h).
using TExecCreatorFactory =
    std::function<std::unique_ptr<IExecCreator>(TCoreContext &aContext, TBaseForm *aBase)>;
using TFormFactory = std::function<std::unique_ptr<QObject>()>;
using TWidgetFactory = std::function<std::unique_ptr<QWidget>()>;
using TBookMenuFactory = std::function<IBookMenu *(bool aMakeMenu)>;
using TPropBoxFactory = std::function<std::unique_ptr<TAbPropServ>(
    TCommonObj *aObj, const TMultiTrac *aTrac, std::function<void()> aObserver)>;

struct TShellContext {
  // ---- Reached through the context, owned elsewhere (null when none).
  TCommandModule *CommandModule = nullptr;
  IPaletteWindow *PaletteWindow = nullptr;
  // Makes the palette window on its first ask (SetPaletteMaker), and the
  // page highlighted in the page list it is then to show (0: none).
  std::function<void()> PaletteMaker;
  int PalettePagesListed = 0;
  // The print manager's window while a print runs.
  TPrintingMg *PrintingMg = nullptr;
  // The page opener of the author book.
  TOpenAuthorPage *PageOpener = nullptr;
  // The colour picker shown last.
  TColorPicker *ColorPicker = nullptr;

  // ---- Owned by the context.
  // The book stream between the modes; null until a mode creator makes it.
  std::unique_ptr<TMemoryStream> BookStream;
  // The page thumbnails of the book in the stream (KeepStreamThumbnails).
  std::vector<TBitmap> BookStreamThumbs;
  // The pages of the book in the stream still to be written into it
  // (FillBookStreamFirstPages); null when it holds the whole book.
  std::shared_ptr<TPagesToWrite> BookStreamRest;
  // Copies of the stream read before it held the whole book, to be given
  // the whole of it (ReadBookStream).
  std::vector<TBookStreamCopy *> BookStreamCopies;
  // The TAuthorPage::TWrittenAfterClose scopes open.
  int PagesWrittenAfterClose = 0;
  // The commands of the command module and the mode creators, by name.
  QHash<QString, TAction *> CommandActions;
  // The command module's file opener; empty for the default opening.
  TFileOpen FileOpener;
  // The window colour of the settings.
  TColor WindowColor = 14014425;
  // Ask about saving before the program ends (see CloseDlgRequest).
  bool CloseDlgRequest = false;
  // The product title of the settings; empty for the built-in one.
  QString ProgramTitle;

  // ---- Installed by the program before the start-up runs.
  // Makes the presentation creator over the base form (presentation is
  // built above the shell); without it the program has no presentation
  // mode.
  TExecCreatorFactory ExecCreatorFactory;
  TFormFactory TextFormDlgFactory;
  // Make the user-stamp entry form "ユーザースタンプ登録" (with the small
  // dialogs) and the palette window (after the command module); without
  // them there are none.
  TFormFactory UserStampEntryFactory;
  TFormFactory DimensionInputFactory;
  TWidgetFactory PaletteWindowFactory;
  // Readies what the palette window gives the program before the window
  // itself is made: the stamp folder and the commands that show it.
  std::function<void()> PaletteReadier;
  // Gives the book menu's commands their handlers and, when aMakeMenu,
  // makes the book menu (after the version dialog). A menu whose listing
  // found nothing has started a new book. Without it the program starts
  // with an empty new book.
  TBookMenuFactory BookMenuFactory;
  TPropBoxFactory PropBoxFactory;
  // Makes the snapper of the presentation page; empty for none.
  std::function<std::unique_ptr<TAdsorb__>()> PresentationSnapperFactory;
};

// The shell's part of aContext, made when there is none.
TShellContext &ShellContextOf(TCoreContext &aContext);
// The shell's part of aContext, or null when it has none.
TShellContext *ShellContextIfAny(const TCoreContext &aContext);

} // namespace lumora
