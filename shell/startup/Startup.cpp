#include "shell/startup/Startup.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QMainWindow>
#include <QMoveEvent>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QWindow>
#include <algorithm>

#include "core/book/MetaBook.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "platform/graphics/Color.h"
#include "platform/system/AfterPaint.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/BaseForm.h"
#include "shell/books/OpenFile.h"
#include "shell/commands/CommandModule.h"
#include "shell/commands/VersionDlg.h"
#include "shell/controls/ProgramTitle.h"
#include "shell/controls/ShellContext.h"
#include "shell/input/PaletteChoice.h"
#include "shell/modes/AuthorForm.h"
#include "shell/modes/AuthorHandler.h"
#include "shell/modes/ModeCreator.h"
#include "shell/startup/Opening.h"
#include "shell/startup/P1Timer.h"

namespace lumora {

namespace {

// The start-up picture, painted at once, then its timer started; it frees
// itself when the timer fires or on a click.
void ShowStartupPicture(TCoreContext &aContext) {
  auto *opening = new TOpening(aContext);
  opening->repaint();
  opening->P1Timer1->SetEnabled(true);
}

bool StartupPictureShowing(const TCoreContext &aContext) {
  return Opening(aContext) != nullptr;
}

// With LUMORA_SCREENSHOT set to a file name, the program writes a picture of
// the page as the display shows it in the window (all of it when it fits,
// else the part scrolled into view), once the start-up picture has gone and
// the page was painted, and then closes: the smoke test reads the pixels of
// a known book from it.
void ScheduleScreenshot(const TCoreContext &aContext, TBaseForm &aBase) {
  const QString target = qEnvironmentVariable("LUMORA_SCREENSHOT");
  if (target.isEmpty()) return;
  auto *poll = new QTimer(qApp);
  poll->setInterval(200);
  QObject::connect(poll, &QTimer::timeout, qApp, [poll, target, &aContext, &aBase] {
    // The base form lies in the mode window that shows it.
    QWidget *window = aBase.parentWidget() ? aBase.window() : nullptr;
    if (StartupPictureShowing(aContext) || !window || !window->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    aBase.repaint();
    QApplication::processEvents();
    // The form's shown part, from its own coordinates into the window's.
    const QRect shown = aBase.visibleRegion().boundingRect();
    const QPoint at = aBase.mapTo(window, shown.topLeft());
    QScreen *screen = window->screen();
    const QPixmap shot =
        screen && !shown.isEmpty()
            ? screen->grabWindow(window->winId(), at.x(), at.y(), shown.width(), shown.height())
            : QPixmap();
    if (shot.isNull() || !shot.save(target)) qWarning("screenshot not written");
    QApplication::quit();
  });
  poll->start();
}

} // namespace

TProgramWindows::TProgramWindows(TCoreContext &aContext, const QString &aDocument)
    : FContext(aContext) {
  TShellContext &shell = ShellContextOf(aContext);
  // 1. The application object (made by main) names the program and its
  // version, which the version dialog shows.
  QApplication::setApplicationName(QString::fromUtf16(kProductName));
  QApplication::setOrganizationName(QString::fromUtf16(kProductName));
  QApplication::setApplicationVersion(QStringLiteral(LUMORA_VERSION));

  // 2. The start-up picture, painted at once; it closes itself after its
  // time or on a click.
  ShowStartupPicture(aContext);

  // 3. The palette numbers of the registry.
  QFile paletteIdx(QStringLiteral(":/texts/PALETTEIDX"));
  if (paletteIdx.open(QIODevice::ReadOnly))
    aContext.Classes().LoadPaletteIdx(QString::fromUtf8(paletteIdx.readAll()));

  // 4. The title, ProgramTitle(aContext), is put on each window and message by
  // its maker. It is not Qt's display name, which Qt would add again to
  // every caption that does not end with it.

  // 5. The base form, the drawing base of the pages.
  auto base = std::make_unique<TBaseForm>(aContext);

  // 5. The text format dialog "タブ付きページ", first of the small dialogs;
  // what the factory answers makes the dialog itself on its first use.
  if (shell.TextFormDlgFactory) FTextFormDlg = shell.TextFormDlgFactory();
  // 5. The user-stamp entry form "ユーザースタンプ登録"; likewise made on
  // its first use.
  if (shell.UserStampEntryFactory) FUserStampEntry = shell.UserStampEntryFactory();
  // 5. The digit-and-symbol palette "数字・記号入力", bound to no label;
  // likewise made on its first use.
  if (shell.DimensionInputFactory) FDimensionInput = shell.DimensionInputFactory();
  // ---- Objects of the subsystems still to come, created here in this
  // order once they exist:
  //   5. TUserStampEntryForm
  //      "ユーザースタンプ登録" (media);
  //   7. the command module TUserAction, the palette window TObjSelect, then
  //      (after the version dialog) the book menu TBookMenuForm;
  //   8. without an argument, ShowBookMenuAfterSplash shows the book menu
  //      once the start-up picture has gone.
  // ---- end of the objects still to come.
  FBase = base.release();
  // 6. The presentation creator (when presentation is part of the
  // program), then the author creator, which makes the author book and the
  // author handler over the base form.
  if (shell.ExecCreatorFactory) FExecCreator = shell.ExecCreatorFactory(aContext, FBase);
  FAuthorCreator = std::make_unique<TAuthorCreator>(aContext, FBase);
  if (TSysInfo *sys = SysInfoOf(aContext)) {
    sys->ExecutCreator = FExecCreator.get();
    sys->AuthorCreator = FAuthorCreator.get();
  }
  // 7. The command module, which takes the command names over from the
  // mode creators' stand-ins and gives each author window its menus.
  FCommands = std::make_unique<TCommandModule>(aContext);
  FAuthorCreator->OnFormMade = [this](TAuthorForm &aForm, TAuthorHandler &aHandler) {
    FCommands->AttachAuthorWindow(aForm, aHandler);
  };
  // 7. The palette window after the command module, whose object and stamp
  // actions show their lists in it; the book menu after the version dialog.
  // The window is hidden until such an action: the stamp folder and the
  // actions are readied now, the window made once the first page has
  // painted (or at once when something asks for it before).
  if (shell.PaletteWindowFactory) {
    if (shell.PaletteReadier) shell.PaletteReadier();
    SetPaletteMaker(aContext, [this, &shell] { FPalette = shell.PaletteWindowFactory(); });
  }
  FVersionDlg = std::make_unique<TVersionDlg>(aContext);
  // A book named on the command line opens in place of the menu, which
  // would be freed unseen: only the menu's commands are made ready then.
  IBookMenu *menu = shell.BookMenuFactory ? shell.BookMenuFactory(aDocument.isEmpty()) : nullptr;
  if (menu) FBookMenu = menu->Window();

  // 8. The document named on the command line opens in author mode;
  // without one (and while there is no book menu) the program starts with
  // an empty new book.
  TAuthorBook &book = *FAuthorCreator->Book();
  // A book menu whose listing found nothing has made a new book already;
  // one with entries is shown in place of the author window.
  const bool menuMadeBook = FBookMenu && menu->MenuCount() <= 0;
  bool menuShown = false;
  if (!aDocument.isEmpty()) {
    // The open and save commands take its name as they take that of a
    // book opened from the menu.
    if (OpenCommandLineDocument(book, aDocument, FBase)) FCommands->Docs().OpenFileName = aDocument;
  } else if (FBookMenu && !menuMadeBook) {
    NewEmptyBook(book);
    menuShown = ShowBookMenuAfterSplash(aContext, *menu);
  } else if (!menuMadeBook) {
    NewEmptyBook(book);
  }

  // 9. The author window hosts the base form in its page area; closing it
  // ends the program.
  FAuthorCreator->AuthorConstruct(poDesktopCenter);
  QMainWindow *window = FAuthorCreator->Form();
  if (!menuShown) window->show();
  if (shell.PaletteMaker)
    FPaletteLater =
        std::make_unique<TAfterPaintWatch>(FBase, false, [this] { PaletteWindow(FContext); });
}

TProgramWindows::~TProgramWindows() {
  // 10. The mode creators go, author first (with the author book, its
  // handler and window), then presentation; the base form after them.
  if (TSysInfo *sys = SysInfoOf(FContext)) {
    sys->AuthorCreator = nullptr;
    sys->ExecutCreator = nullptr;
  }
  // The palette lists the pages of the author book: it goes first (and
  // is not made now when it was never asked for).
  FPaletteLater.reset();
  SetPaletteMaker(FContext, nullptr);
  FPalette.reset();
  FCommands.reset();
  FAuthorCreator.reset();
  FExecCreator.reset();
  SetCurrentBook(FContext, nullptr);
  delete FBase;
  FBase = nullptr;
  delete Opening(FContext); // when the loop ended before the picture's time
  delete FBookMenu;
  FDimensionInput.reset();
  FUserStampEntry.reset();
  FVersionDlg.reset();
  FTextFormDlg.reset();
}

TBaseForm &TProgramWindows::Base() const {
  return *FBase;
}

TAuthorBook &TProgramWindows::Book() const {
  return *FAuthorCreator->Book();
}

bool ShowBookMenuAfterSplash(const TCoreContext &aContext, IBookMenu &aMenu) {
  if (aMenu.MenuCount() <= 0) return false;
  QWidget *menu = aMenu.Window();
  QPointer<QWidget> guard(menu);
  menu->setEnabled(false);
  if (QScreen *screen = QApplication::primaryScreen()) {
    QRect frame = menu->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    menu->move(frame.topLeft());
  }
  menu->hide();
  // The start-up picture closes itself after its time or on a click.
  while (StartupPictureShowing(aContext) && guard)
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  if (!guard) return false;
  menu->show();
  menu->setEnabled(true);
  menu->activateWindow();
  return true;
}

int RunProgram(TCoreContext &aContext, QApplication &aApp, const QString &aDocument) {
  // A mode switch closes one mode window before it shows the other: the
  // program ends only when a window that may quit is closed.
  QApplication::setQuitOnLastWindowClosed(false);
  TProgramWindows program(aContext, aDocument);
  ScheduleScreenshot(aContext, program.Base());
  // The event loop.
  return aApp.exec();
}

} // namespace lumora
