#include "shell/commands/CommandModule.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>
#include <QTimer>
#include <QUrl>
#include <algorithm>

#include "core/book/MetaBook.h"
#include "core/drawable/ExecServices.h"
#include "core/model/CoreContext.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "core/system/Utilities.h"
#include "platform/text/IniFile.h"
#include "platform/ui/FileDialogs.h"
#include "shell/books/AuthorBook.h"
#include "shell/commands/GroupCommands.h"
#include "shell/commands/PageCommands.h"
#include "shell/commands/UserAction.h"
#include "shell/commands/VersionDlg.h"
#include "shell/commands/WinSizeForm.h"
#include "shell/controls/Action.h"
#include "shell/controls/ButtonMediator.h"
#include "shell/controls/ColorPicker.h"
#include "shell/controls/P1Graphic.h"
#include "shell/controls/PicButton.h"
#include "shell/controls/ProgramTitle.h"
#include "shell/controls/ShellContext.h"
#include "shell/input/MouseHandler.h"
#include "shell/input/PageSurface.h"
#include "shell/input/PaletteChoice.h"
#include "shell/modes/AuthorForm.h"
#include "shell/modes/BookPrint.h"
#include "shell/modes/ModeCreator.h"

namespace lumora {

namespace {

// Actions that stay enabled without an effect of their own: the menu's
// internal switches and the edit-control commands, which act through
// their keys in edit controls.
const QStringList kFree = {QStringLiteral("PopupMenuSet1"),  QStringLiteral("PopupMenuSet2"),
                           QStringLiteral("PopupMenuSet3"),  QStringLiteral("MainMenuDisable"),
                           QStringLiteral("MainMenuEnable"), QStringLiteral("EditCut1"),
                           QStringLiteral("EditCopy1"),      QStringLiteral("EditPaste1"),
                           QStringLiteral("EditDelete1"),    QStringLiteral("ShortCutAction"),
                           QStringLiteral("Action1")};

// The page "ルモラ道場を開く" opens in the desktop's browser: the program's
// guide, which ships beside it.
// aFolder: the program's folder; a failure is told in aContext under its title.
void OpenGuidePage(const TCoreContext &aContext, const QString &aFolder) {
  const QString path = aFolder + QString::fromUtf16(kGuidePage);
  if (QFileInfo(path).isFile() && QDesktopServices::openUrl(QUrl::fromLocalFile(path))) return;
  SayToUser(aContext, QStringLiteral("ルモラ道場のページ %1 を開けませんでした。")
                          .arg(QDir::toNativeSeparators(path)));
}

// The settings of the program context aContext.
TCommandSettings ProgramSettings(const TCoreContext &aContext) {
  const TSysContext *system = TSysContext::Of(aContext);
  const QString ini = system ? system->Paths().SettingsFile : QString();
  return LoadSettings(DefaultText(), ini.isEmpty() ? TIniFile() : TIniFile(ini));
}

TP1PicButton *SenderButton(TAction *aAction) {
  return aAction ? qobject_cast<TP1PicButton *>(aAction->ActionComponent()) : nullptr;
}

IExecCreator *ExecCreator(const TSysInfo *aSys) {
  return aSys ? aSys->ExecutCreator : nullptr;
}

// Runs aRun once the event that asked for it is over: a mode switch moves
// the page surface into another window, which must not happen under the
// surface's own key or mouse handling.
void Later(std::function<void()> aRun) {
  QTimer::singleShot(0, qApp, std::move(aRun));
}

} // namespace

TCommandModule *CommandModule(const TCoreContext &aContext) {
  const TShellContext *shell = ShellContextIfAny(aContext);
  return shell ? shell->CommandModule : nullptr;
}

TCommandModule::TCommandModule(TCoreContext &aContext)
    : FContext(aContext), FActions(std::make_unique<TUserAction>(aContext)),
      FDocs(aContext, ProgramSettings(aContext)) {
  ShellContextOf(aContext).ProgramTitle = FDocs.Settings().ProductTitle;
  Bind();
  // A command whose effect belongs to a window still to come (the book
  // menu, the palette, the user parts, print settings) shows disabled
  // rather than doing nothing.
  for (TAction *action : FActions->Actions())
    if (!FActions->HasHandler(action->Name()) && kFree.indexOf(action->Name()) < 0)
      action->SetEnabled(false);
  FActions->RegisterActions();
  // Books opened by a mode switch or dropped on a mode window open as the
  // open command opens them while authoring (the recent list, the dialogs'
  // names); presentation keeps its own opening.
  SetFileOpener(aContext, [this](const QString &aFile) {
    if (const TSysInfo *sys = Sys(); sys && sys->SysMode() == smExec)
      OpenInCurrentMode(FContext, aFile);
    else
      FDocs.FileOpenAccept(aFile);
  });
  ShellContextOf(aContext).CommandModule = this;
}

TSysInfo *TCommandModule::Sys() const {
  return SysInfoOf(FContext);
}

TCommandModule::~TCommandModule() {
  if (TShellContext *shell = ShellContextIfAny(FContext)) {
    if (shell->CommandModule == this) shell->CommandModule = nullptr;
    shell->FileOpener = nullptr;
    shell->ProgramTitle.clear();
  }
}

void TCommandModule::Bind() {
  TUserAction &ua = *FActions;
  // An effect that works on the page's mouse handler; nothing without one.
  const auto onPage = [this, &ua](const QString &aName,
                                  std::function<void(TMouseEventHandler &, TAction *)> aRun) {
    ua.SetHandler(aName, [this, aRun = std::move(aRun)](TAction *aAction) {
      if (TMouseEventHandler *handler = PageHandlerOf(Sys())) aRun(*handler, aAction);
    });
  };
  const auto plain = [&ua](const QString &aName, std::function<void(TAction *)> aRun) {
    ua.SetHandler(aName, std::move(aRun));
  };

  // ---- File ----
  plain(QStringLiteral("NewFile"), [this](TAction *) { FDocs.NewFileExecute(); });
  plain(QStringLiteral("FileOpen"), [this](TAction *) { FDocs.FileOpenExecute(); });
  plain(QStringLiteral("FileSave"), [this](TAction *) { FDocs.FileSaveExecute(); });
  plain(QStringLiteral("FileSaveAs1"), [this](TAction *) { FDocs.FileSaveAs1Execute(); });
  plain(QStringLiteral("FileSaveAs3"), [this](TAction *) { FDocs.FileSaveAs3Execute(); });
  plain(QStringLiteral("Quit"), [this](TAction *) { FDocs.QuitExecute(); });
  // The standard exit: the main form closes (and asks nothing more when
  // the close prompt has been answered).
  plain(QStringLiteral("Quit_All"), [this](TAction *) {
    if (FDocs.QuitAll) FDocs.QuitAll();
  });
  plain(QStringLiteral("OpenHolder"), [this](TAction *) { FDocs.OpenHolderExecute(); });
  plain(QStringLiteral("InsertFile"), [this, &ua](TAction *) {
    FDocs.InsertFileExecute();
    if (TAction *keys = ua.Action(QStringLiteral("ShortCutAction"))) keys->SetEnabled(true);
  });
  plain(QStringLiteral("RecentFiles"), [this, &ua](TAction *) {
    const QStringList files = FDocs.RecentFiles();
    for (int k = 1; k <= 10; ++k)
      if (TAction *slot = ua.Action(QStringLiteral("OpenRecentFile%1").arg(k))) {
        const bool used = k <= files.size();
        slot->SetCaption(used ? files[k - 1] : QString());
        slot->SetVisible(used);
      }
  });
  for (int k = 1; k <= 10; ++k)
    plain(QStringLiteral("OpenRecentFile%1").arg(k),
          [this](TAction *aAction) { FDocs.OpenRecentFile(aAction->Caption()); });
  plain(QStringLiteral("VersionInfo"), [this](TAction *) {
    TVersionDlg dialog(FContext);
    dialog.exec();
  });
  plain(QStringLiteral("InternetBrowseURL1"), [this](TAction *) {
    if (const TSysContext *system = TSysContext::Of(FContext))
      OpenGuidePage(FContext, system->Paths().ProgramFolder);
  });
  plain(QStringLiteral("Execute"), [this](TAction *aAction) {
    QPointer<TAction> action(aAction);
    Later([this, action] { FDocs.ExecuteExecute(action); });
  });
  plain(QStringLiteral("Authoring"), [this](TAction *aAction) {
    QPointer<TAction> action(aAction);
    Later([this, action] { FDocs.AuthoringExecute(action); });
  });

  plain(QStringLiteral("PrintDlg2"), [this](TAction *) {
    TMetaBook *book = CurrentBook(FContext);
    if (!book || book->Count() < 2) return;
    book->PrintPerPage = 1;
    QPrinter printer;
    // Qt's print dialog proposes its PDF file, named after the document, in
    // the current folder: the book's own folder (or the data folder) while
    // the dialog is open, never the program's.
    if (const TSysInfo *sys = Sys(); sys && !sys->FileName.isEmpty())
      printer.setDocName(QFileInfo(sys->FileName).fileName());
    const QString current = QDir::currentPath();
    QDir::setCurrent(ExistingFolder(GetDialogFolder(FContext)));
    const auto backToCurrent = qScopeGuard([&current] { QDir::setCurrent(current); });
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    CentreOverWhenShown(dialog, QApplication::activeWindow());
    dialog.setWindowTitle(QStringLiteral("印刷"));
    const int last = book->Count() - 1;
    dialog.setMinMax(1, last);
    // The dialog opens on the page range, the current page alone.
    const int page = std::clamp(book->Page(), 1, last);
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(page, page);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    if (dialog.exec() != QDialog::Accepted) return;
    TPrintRange range;
    range.All = printer.printRange() == QPrinter::AllPages;
    range.FromPage = printer.fromPage();
    range.ToPage = printer.toPage();
    TBookPrint(FContext, printer, range, false).Print();
  });
  // A picture control bound to one of the colour actions takes the colour
  // picker's colour when it is clicked.
  for (const char *name : {"LineClr", "FaceClr"})
    plain(QString::fromLatin1(name), [this](TAction *aAction) {
      auto *control = qobject_cast<TP1CustomGraphic *>(aAction->ActionComponent());
      if (TColorPicker *picker = TColorPicker::Current(FContext); control && picker)
        control->SetBackColor(picker->Color());
    });
  plain(QStringLiteral("ColorPick"), [this](TAction *) {
    TColorPicker *picker = TColorPicker::Current(FContext);
    if (!picker) {
      picker = new TColorPicker(FContext, QApplication::activeWindow());
      if (TMouseEventHandler *handler = PageHandlerOf(Sys()))
        picker->SetColorSample(handler->ColorSample);
    }
    picker->setVisible(!picker->isVisible());
  });

  // ---- Edit ----
  onPage(QStringLiteral("EditUndo"), [](TMouseEventHandler &h, TAction *) { EditUndo1Execute(h); });
  onPage(QStringLiteral("ClearSelect"), [&ua](TMouseEventHandler &h, TAction *) {
    ClearSelectExecute(h, ua.Action(QStringLiteral("SelectAll")));
  });
  onPage(QStringLiteral("ObjRock"), [&ua](TMouseEventHandler &h, TAction *a) {
    TCommonObj *popup = ua.PopupObj();
    ObjRockExecute(h, popup, a);
    ua.ClearPopupObj();
  });
  onPage(QStringLiteral("ObjCut"), [](TMouseEventHandler &h, TAction *) { ObjCutExecute(h); });
  onPage(QStringLiteral("ObjCopy"), [](TMouseEventHandler &h, TAction *) { ObjCopyExecute(h); });
  onPage(QStringLiteral("ObjPaste"), [](TMouseEventHandler &h, TAction *) { ObjPasteExecute(h); });
  onPage(QStringLiteral("ObjTextTablePaste"),
         [](TMouseEventHandler &h, TAction *) { ObjTextTablePasteExecute(h); });
  onPage(QStringLiteral("SelectAll"),
         [](TMouseEventHandler &h, TAction *a) { SelectAllExecute(h, a); });
  onPage(QStringLiteral("ObjDelete"),
         [](TMouseEventHandler &h, TAction *a) { DeleteExecute(h, a); });
  const auto tools = [this, &ua] {
    TPaintTools paint;
    paint.Spoit = ua.Action(QStringLiteral("Spoit"));
    paint.Coating = ua.Action(QStringLiteral("Coating"));
    paint.SpoitButton = FForm ? FForm->SpoitBtn : nullptr;
    paint.BrushButton = FForm ? FForm->BrushButton : nullptr;
    return paint;
  };
  onPage(QStringLiteral("Spoit"), [tools](TMouseEventHandler &h, TAction *a) {
    SpoitExecute(h, tools(), a, SenderButton(a));
  });
  onPage(QStringLiteral("Coating"), [tools](TMouseEventHandler &h, TAction *a) {
    CoatingExecute(h, tools(), a, SenderButton(a));
  });

  // ---- Page ----
  const auto onBook = [&onPage](const QString &aName,
                                std::function<void(TMetaBook &, TMouseEventHandler &)> aRun) {
    onPage(aName, [aRun = std::move(aRun)](TMouseEventHandler &h, TAction *) {
      if (TMetaBook *book = CurrentBook(h.Context())) aRun(*book, h);
    });
  };
  onBook(QStringLiteral("PrePage"), PrePageExecute);
  onBook(QStringLiteral("NextPage"), NextPageExecute);
  onBook(QStringLiteral("CommonPage"), CommonPageExecute);
  onBook(QStringLiteral("PageNo"), PageNoExecute);
  // The page to go to is the action's tag (GotoPage puts it there).
  onPage(QStringLiteral("PageSelect"), [](TMouseEventHandler &h, TAction *a) {
    if (TMetaBook *book = CurrentBook(h.Context())) PageSelectExecute(*book, h, a->Tag());
  });
  onBook(QStringLiteral("AddPage"), [](TMetaBook &b, TMouseEventHandler &h) {
    if (auto *book = dynamic_cast<TAuthorBook *>(&b)) NewPageExecute(*book, h);
  });
  onBook(QStringLiteral("DeletePage"), [](TMetaBook &b, TMouseEventHandler &h) {
    if (auto *book = dynamic_cast<TAuthorBook *>(&b)) RemovePageExecute(*book, h);
  });
  plain(QStringLiteral("WinSize"), [this](TAction *) {
    TMetaBook *book = CurrentBook(FContext);
    if (!book || !FForm) return;
    QPointer<TAuthorForm> form = FForm;
    TWinSizeForm dialog(
        book, form,
        [form] {
          if (form) form->FormResize();
        },
        form);
    dialog.exec();
  });
  plain(QStringLiteral("PageSave"), [this](TAction *) {
    if (IExecCreator *exec = ExecCreator(Sys())) exec->SavePage();
  });
  plain(QStringLiteral("ResetPage"), [this](TAction *) {
    const TSysInfo *sys = Sys();
    if (!sys || sys->SysMode() != smExec) return;
    if (IExecCreator *exec = ExecCreator(sys)) exec->ResetPage();
    if (IExecUndo *undo = ExecUndo(FContext)) undo->Clear();
  });

  // ---- Modes ----
  onPage(QStringLiteral("ObjLink"), [&ua](TMouseEventHandler &h, TAction *a) {
    LinkExecute(h, a, SenderButton(a), ua.Action(QStringLiteral("ShowProperty")));
  });
  onPage(QStringLiteral("Revesing"), [](TMouseEventHandler &h, TAction *) { RevesingExecute(h); });
  onPage(QStringLiteral("TurnUpside"),
         [](TMouseEventHandler &h, TAction *) { TurnUpsideExecute(h); });
  onPage(QStringLiteral("GrabRotate"),
         [](TMouseEventHandler &h, TAction *a) { ObjRotateExecute(h, a, SenderButton(a)); });
  onPage(QStringLiteral("AdsorbMode"),
         [](TMouseEventHandler &h, TAction *a) { AdsorbModeExecute(h, a, SenderButton(a)); });
  // A showing palette goes back beside the author window's page, wherever
  // the teacher dragged it (on another monitor, say).
  plain(QStringLiteral("SetMonitor"), [this](TAction *) {
    if (IPaletteWindow *palette = PaletteWindow(FContext); palette && palette->Showing())
      palette->GoHomePosition();
  });

  // ---- Objects ----
  // Function objects drawn over the figures, or back in their own order.
  plain(QStringLiteral("FunctionTopDraw"), [this, &ua](TAction *aAction) {
    TSysInfo *sys = Sys();
    if (!sys) return;
    sys->FunctionTopDraw = aAction->Checked();
    ua.RepaintObjects();
  });
  onPage(QStringLiteral("ObjectGrouping"), [&ua](TMouseEventHandler &h, TAction *a) {
    if (!ua.PopupTrac()) {
      // Only a multi-selection can be grouped.
      if (!ua.PopupObj()) a->SetEnabled(false);
      return;
    }
    ObjectGroupingExecute(h, ua.PopupTrac(), ua.ObjectGroupList);
    ua.ClearPopupObj();
  });
  onPage(QStringLiteral("ObjectGroupRelease"), [&ua](TMouseEventHandler &h, TAction *) {
    ObjectGroupReleaseExecute(h, ua.PopupObj());
    ua.ClearPopupObj();
  });
  onPage(QStringLiteral("ShowProperty"),
         [&ua](TMouseEventHandler &h, TAction *) { ShowPropertyBoxExecute(h, ua.PopupObj()); });

  // ---- Windows ----
  // Shows the palette and brings it to the front.
  plain(QStringLiteral("ObjectWindow"), [this](TAction *) {
    if (IPaletteWindow *palette = PaletteWindow(FContext)) palette->Show();
  });

  // ---- Keys ----
  struct TArrow {
    const char *Name;
    int Dx, Dy;
  };
  for (const TArrow &arrow :
       {TArrow{"LEFTArrow", -1, 0}, TArrow{"RightArrow", 1, 0}, TArrow{"UpArrow", 0, -1},
        TArrow{"DownArrow", 0, 1}, TArrow{"SftLEFTArrow", -10, 0}, TArrow{"SftRightArrow", 10, 0},
        TArrow{"SftUpArrow", 0, -10}, TArrow{"SftDownArrow", 0, 10}})
    onPage(QString::fromLatin1(arrow.Name), [this, arrow](TMouseEventHandler &h, TAction *) {
      FKeys.ArrowKeyExecute(h, QPoint(arrow.Dx, arrow.Dy));
    });
  onPage(QStringLiteral("TabKey"),
         [this](TMouseEventHandler &h, TAction *) { FKeys.TabKeyExecute(h); });
}

void TCommandModule::AttachAuthorWindow(TAuthorForm &aForm, TMouseEventHandler &aHandler) {
  FForm = &aForm;
  TUserAction &ua = *FActions;
  ua.BuildMainMenu(aForm.ActionMainMenuBar1);
  // The arrow keys and Tab act on the page while the window is active.
  for (const char *name : {"LEFTArrow", "RightArrow", "UpArrow", "DownArrow", "SftLEFTArrow",
                           "SftRightArrow", "SftUpArrow", "SftDownArrow", "TabKey"})
    if (QAction *key = ua.MenuAction(QString::fromLatin1(name))) aForm.addAction(key);
  QObject::connect(aForm.ActionMainMenuBar1, &QMenuBar::hovered, &aForm,
                   [&ua](QAction *) { ua.PopupMenu1Popup(QPoint(-1, -1)); });
  QPointer<TMouseEventHandler> handler(&aHandler);
  aHandler.ShowPopupMenu = [&ua, handler] {
    if (!handler || !ua.AutoPopup()) return;
    const QPoint at = handler->mapFromGlobal(QCursor::pos());
    ua.PopupMenu1Popup(at);
    ua.PopupMenu()->popup(QCursor::pos());
  };
  FDocs.QuitAll = [form = QPointer<TAuthorForm>(&aForm)] {
    if (form) form->close();
  };
  aForm.AcceptDropFiles = [this, handler](const QStringList &aFiles) {
    const QPoint at = handler ? handler->mapFromGlobal(QCursor::pos()) : QPoint();
    FDocs.AcceptDropFiles(aFiles, at);
  };
}

} // namespace lumora
