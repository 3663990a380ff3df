/*
 * Runs the document commands: new, open, save, insert, drop, quit and the mode switches. Every
 * open path ends in FileOpenAccept and every save path in SaveAs. The dialogs only supply a name,
 * and an empty name means the user cancelled. The commands share OpenFileName, SaveFileName and
 * TabletFileName with the system state's FileName, so a command that changes the book must leave
 * these names agreeing with it. CloseDlg has to come before anything that drops the current book,
 * and a no there ends the command with nothing changed by it.
 */
#include "shell/commands/DocCommands.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "core/book/MetaBook.h"
#include "core/model/CommonObj.h"
#include "core/model/CoreContext.h"
#include "core/model/KindNames.h"
#include "core/model/MakeInfo.h"
#include "core/stream/MetaStream.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "core/system/TempFiles.h"
#include "core/system/Utilities.h"
#include "platform/system/Exception.h"
#include "platform/system/Registry.h"
#include "platform/ui/FileDialogs.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/BaseForm.h"
#include "shell/books/BookStream.h"
#include "shell/books/CloseOKDlg.h"
#include "shell/books/FileAlertDlg.h"
#include "shell/books/OpenFile.h"
#include "shell/commands/RecentFiles.h"
#include "shell/controls/Action.h"
#include "shell/controls/ButtonMediator.h"
#include "shell/controls/ProgramTitle.h"
#include "shell/input/PageSurface.h"
#include "shell/modes/AuthorCommands.h"
#include "shell/modes/AuthorForm.h"
#include "shell/modes/AuthorHandler.h"
#include "shell/modes/ModeCreator.h"
#include "shell/undo/AuthorUndo.h"

namespace lumora {

namespace msg {

// SaveAs passes the bare file name to the two overwrite questions, but the book's SavedFile to the
// two reports of a finished save.
QString OverwriteOtherFormat(const QString &aFileName) {
  return QStringLiteral("新しいファイル形式の \n\r") + aFileName + QStringLiteral(" は") +
         QStringLiteral("\n\r") + QStringLiteral("既に存在します。上書きしますか？");
}

QString SavedInOtherFormat(const QString &aFileName) {
  return QStringLiteral("新しいファイル形式で保存しました。\r\n") + aFileName +
         QStringLiteral("\r\n") + QStringLiteral("ファイルメニューでは青色で表示されます。");
}

QString OverwriteTabletFormat(const QString &aFileName) {
  return QStringLiteral("タブレット用ファイル形式の \n\r") + aFileName + QStringLiteral(" は") +
         QStringLiteral("\n\r") + QStringLiteral("既に存在します。上書きしますか？");
}

QString SavedInTabletFormat(const QString &aFileName) {
  return QStringLiteral("タブレット用ファイル形式で保存しました。\r\n") + aFileName;
}

QString HolderOfUnsavedBook() {
  return QStringLiteral("この教材はまだ保存されていないため、ファイルの場所を開けません。");
}

QString HolderMissing(const QString &aFolder) {
  return QStringLiteral("フォルダ「") + aFolder + QStringLiteral("」が見つかりません。");
}

QString HolderNotOpened(const QString &aFolder) {
  return QStringLiteral("フォルダ「") + aFolder + QStringLiteral("」を開けませんでした。");
}

} // namespace msg

namespace {

// Whether presentation runs in the system state aSys (not without it).
bool InExec(const TSysInfo *aSys) {
  // A missing system state counts as authoring, so the commands still work without one.
  return aSys && aSys->SysMode() == smExec;
}

// The extension with its dot, as the settings write them.
QString DotExt(const QString &aFile) {
  // Only the last suffix counts: "a.tar.gz" gives ".gz". A name without a suffix gives an empty
  // string rather than a lone dot, so it equals no dotted extension from the settings.
  const QString suffix = QFileInfo(aFile).suffix();
  return suffix.isEmpty() ? QString() : QStringLiteral(".") + suffix;
}

// Swaps the last extension and keeps the folder. The complete base name is used so that earlier
// dots survive: "D:/b/unit.1.old" with ".new" becomes "D:/b/unit.1.new". aExt must bring its own
// dot.
QString WithExt(const QString &aFile, const QString &aExt) {
  const QFileInfo info(aFile);
  return info.dir().filePath(info.completeBaseName() + aExt);
}

// Puts the page's mouse handling back to its normal event with no object active. Does nothing when
// there is no page handler.
void ClearActive(const TSysInfo *aSys) {
  if (TMouseEventHandler *handler = PageHandlerOf(aSys)) {
    handler->ClearActive();
    handler->CreateNormalEvent();
  }
}

// The object kind a dropped file of a media kind makes; empty for a book
// or any other file.
QString DroppedKind(const QString &aFile) {
  const QString kind = FileKindOfExt(DotExt(aFile));
  // The picture formats share one object kind; SVG below keeps a kind of its own.
  if (kind == u"BMP" || kind == u"ICON" || kind == u"JPEG" || kind == u"EMF" || kind == u"PNG")
    return kinds::Still.toString();
  if (kind == u"SVG") return QStringLiteral("SVG");
  if (kind == u"TEXT") return kinds::TextBox.toString();
  if (kind == u"SOUND") return kinds::Sound.toString();
  if (kind == u"MOVI") return kinds::Movie.toString();
  return QString();
}

} // namespace

// Installs the default dialogs, which callers may replace. A name that is already a full path
// passes through QDir::filePath unchanged, so the folder matters only for an empty or relative
// name.
TDocCommands::TDocCommands(TCoreContext &aContext, TCommandSettings aSettings)
    : FContext(aContext), FSettings(std::move(aSettings)) {
  OpenDialog = [](const QString &aFilter, const QString &aFolder, const QString &aFileName) {
    return AskOpenFileName(nullptr, QStringLiteral("開く"), QDir(aFolder).filePath(aFileName),
                           QtFileFilter(aFilter));
  };
  // This function holds the address of this object, so the object must stay where it was built: a
  // copy would still ask through the first one.
  AskOverwrite = [this](const QString &aText) { return AskFileAlert(FContext, aText); };
  SaveDialog = [](const QString &aFilter, const QString &aFolder, const QString &aFileName) {
    return AskSaveFileName(nullptr, QStringLiteral("名前をつけて保存"),
                           QDir(aFolder).filePath(aFileName), QtFileFilter(aFilter));
  };
  OpenFolder = [](const QString &aFolder) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(aFolder));
  };
}

// Looked up afresh on each call and possibly null, which is why the callers test it before use.
TSysInfo *TDocCommands::Sys() const {
  return SysInfoOf(FContext);
}

// Without a system state the folder is empty, and QDir then stands for the program's working
// directory.
QString TDocCommands::InitialFolder() const {
  return Sys() ? Sys()->MaterialFolder() : QString();
}

// ---- New and open ----

void TDocCommands::NewFileExecute() {
  if (!CloseDlg(FContext, true)) return;
  ClearBookStream(FContext);
  TAuthorCreator *creator = AuthorCreatorOf(Sys());
  TMetaBook *current = CurrentBook(FContext);
  // Only a book with pages is closed and emptied, together with its temporary files. This comes
  // before the author window's book is made current, because the current book may be a different
  // one.
  if (current && current->Count() > 0) {
    ClearActive(Sys());
    current->CloseBook();
    current->Clear();
    if (TTempFileList *temp = TTempFileList::Of(FContext)) temp->ClearTemp();
  }
  // The recorded steps belong to the book just dropped, so they go before a new page can be
  // edited.
  if (IAuthorUndo *undo = AuthorUndo(FContext)) undo->Clear();
  if (!creator) return;
  TAuthorBook *book = creator->Book();
  SetCurrentBook(FContext, book);
  if (Sys()) Sys()->SetSysMode(smAuthor);
  book->WinWidth = 800;
  book->WinHeight = 600;
  book->NewPageCreate(QStringLiteral("New File"));
  book->DocName = QStringLiteral("New File");
  // The path is only a proposal and no file is written here. FileSaveExecute and OpenHolderExecute
  // therefore check that the file exists before treating the book as saved. With MyExt ".abc" the
  // name is "New File.abc" in the material folder.
  book->FilePath = QDir(InitialFolder()).filePath(QStringLiteral("New File") + FSettings.MyExt);
  book->MakeThumbnail();
  if (Sys()) Sys()->FileName = book->FilePath;
  OpenFileName.clear();
  SaveFileName.clear();
  if (Sys())
    if (IExecCreator *exec = Sys()->ExecutCreator) exec->ClearSavedPages();
  // A fresh book has nothing to lose, so the request for a close prompt is dropped.
  CloseDlgRequest(FContext) = false;
  creator->AuthorConstruct(poDesktopCenter);
  if (TAuthorForm *form = creator->Form()) {
    form->FormResize();
    form->show();
    // Only a window in its normal state hands over its rectangle; a maximized or minimized one
    // would record a size that is not its normal one.
    if (form->windowState() == Qt::WindowNoState)
      MonitorSetter(FContext).setAuthorRect(form->geometry());
    form->PagePaint();
  }
}

bool TDocCommands::FileOpenExecute() {
  // The question comes before the dialog, so a user who wants to keep the document is not made to
  // choose a file first.
  if (!CloseDlg(FContext, true)) return false;
  const QString file = OpenDialog(FSettings.OpenFilter(), InitialFolder(), OpenFileName);
  return !file.isEmpty() && FileOpenAccept(file);
}

// Reads aFile into the current book. The file names, the recent-file list and the page display are
// updated only after the read has succeeded. On failure the answer is false and an empty new book
// takes the place, except that a refusal during presentation is thrown to the caller.
bool TDocCommands::FileOpenAccept(const QString &aFile) {
  const QString before = OpenFileName;
  // The mode is taken before the read, since it picks both the opening purpose and the way a
  // refusal is reported.
  const bool exec = InExec(Sys());
  TMetaBook *book = CurrentBook(FContext);
  if (!book) return false;
  const TOpenResult opening = TOpenFile(*book, BookBaseForm(FContext), aFile,
                                        exec ? QStringLiteral("実行") : QStringLiteral("編集"))
                                  .Open();
  if (!opening.Opened()) {
    const bool refused = opening.Read == TBookRead::brRefused;
    if (refused && exec) {
      // Presentation hands the refusal to its caller, back in authoring.
      AuthoringExecute(nullptr);
      throw Exception(opening.Message);
    }
    // The reason is said before the empty book takes the place.
    ShowOpening(FContext, opening);
    // A refused file leaves no open name, and the new book is also written to the book stream.
    if (refused) {
      OpenFileName.clear();
      NewFileExecute();
      if (TAuthorCreator *creator = AuthorCreatorOf(Sys()))
        FillBookStream(FContext, creator->Book());
    } else {
      NewFileExecute();
      OpenFileName = before;
    }
    return false;
  }
  OpenFileName = aFile;
  // Both save dialogs propose the opened file's own name with their own extension. For
  // "D:/b/unit.old" and MyExt ".new" the save dialog shows "D:/b/unit.new".
  SaveFileName = WithExt(aFile, FSettings.MyExt);
  TabletFileName = WithExt(aFile, FSettings.iPadExt);
  AddRecentFile(Registry(FContext.Platform()), aFile);
  if (TAuthorCreator *creator = AuthorCreatorOf(Sys()); creator && creator->Form())
    creator->Form()->PagePaint();
  // A book damaged part-way is open with the pages read: said once it shows.
  ShowOpening(FContext, opening);
  return true;
}

QStringList TDocCommands::RecentFiles() const {
  return ReadRecentFiles(Registry(FContext.Platform()));
}

bool TDocCommands::OpenRecentFile(const QString &aFile) {
  // A file that has gone is turned away before the prompt, so no question is asked for an open
  // that cannot happen.
  if (!QFileInfo(aFile).isFile()) return false;
  // Unsaved changes are never dropped without asking.
  if (!CloseDlg(FContext, true)) return false;
  OpenFileName = aFile;
  return FileOpenAccept(aFile);
}

// ---- Save ----

bool TDocCommands::FileSaveExecute() {
  // The open name wins and the system state's name is the fallback. If neither names an existing
  // file, as with a new book, the save-as dialog asks for one. The program buttons are cleared
  // whether or not the save succeeded.
  QString own = OpenFileName;
  if (own.isEmpty() && Sys()) own = Sys()->FileName;
  const bool saved =
      !own.isEmpty() && QFileInfo(own).isFile() ? FileSaveAs1Accept(own) : FileSaveAs1Execute();
  ClearProgramButtons(Sys());
  return saved;
}

bool TDocCommands::FileSaveAs1Execute() {
  const QString file = SaveDialog(FSettings.SaveFilter(), InitialFolder(), SaveFileName);
  return !file.isEmpty() && FileSaveAs1Accept(file);
}

bool TDocCommands::FileSaveAs1Accept(const QString &aFile) {
  return SaveAs(aFile, false);
}

bool TDocCommands::FileSaveAs3Execute() {
  const QString file = SaveDialog(FSettings.TabletSaveFilter(), InitialFolder(), TabletFileName);
  return !file.isEmpty() && FileSaveAs3Accept(file);
}

bool TDocCommands::FileSaveAs3Accept(const QString &aFile) {
  return SaveAs(aFile, true);
}

// Shared by both save forms. It asks if needed, writes, then updates the names. Any early return
// leaves the names, the undo list and the close request as they were.
bool TDocCommands::SaveAs(const QString &aFile, bool aTablet) {
  TMetaBook *book = CurrentBook(FContext);
  if (!book || aFile.isEmpty()) return false;
  ClearActive(Sys());
  const QString name = QFileInfo(aFile).fileName();
  // The tablet save tests the extension of the save dialog's name.
  const QString tested = aTablet ? DotExt(SaveFileName) : DotExt(aFile);
  // The comparison is case-sensitive, so ".ABC" counts as another format than ".abc".
  const bool other = tested != FSettings.MyExt;
  // The question is asked only when the file exists and its format differs. An AskOverwrite that
  // is not set counts as a no.
  if (other && QFileInfo::exists(aFile) &&
      !(AskOverwrite &&
        AskOverwrite(aTablet ? msg::OverwriteTabletFormat(name) : msg::OverwriteOtherFormat(name))))
    return false;
  const QString previousName = book->Param.Text;
  // The title is set before writing, so a failed write has to put the previous one back.
  if (!aTablet) book->Param.Text = name;
  if (!book->SaveToFile(aFile, QString())) {
    book->Param.Text = previousName;
    return false; // the writer has said why
  }
  // Saved beside a damaged file, the book is that new file from now on:
  // the next save goes there and asks nothing more.
  const QString written = book->SavedFile;
  if (other)
    SayToUser(FContext,
              aTablet ? msg::SavedInTabletFormat(written) : msg::SavedInOtherFormat(written));
  // A tablet save is a side copy: the open name and the system state's name stay, and the next
  // plain save still goes to the book's own file.
  if (aTablet) {
    TabletFileName = written;
  } else {
    if (Sys()) Sys()->FileName = written;
    OpenFileName = written;
    SaveFileName = written;
  }
  CloseDlgRequest(FContext) = false;
  if (IAuthorUndo *undo = AuthorUndo(FContext)) undo->Clear();
  if (TAuthorCreator *creator = AuthorCreatorOf(Sys()); creator && creator->Form())
    creator->Form()->PagePaint();
  return true;
}

// ---- The document's folder and inserting ----

void TDocCommands::OpenHolderExecute() {
  // The book's file as saving finds it: a new book is named in the system
  // state before it has a file.
  QString own = OpenFileName;
  if (own.isEmpty() && Sys()) own = Sys()->FileName;
  if (own.isEmpty()) {
    SayToUser(FContext, msg::HolderOfUnsavedBook());
    return;
  }
  const QString folder = QFileInfo(own).absolutePath();
  // The folder is tested before the file, so a vanished folder gets its own message instead of the
  // one for an unsaved book.
  if (!QFileInfo(folder).isDir()) {
    SayToUser(FContext, msg::HolderMissing(QDir::toNativeSeparators(folder)));
    return;
  }
  if (!QFileInfo(own).isFile()) {
    SayToUser(FContext, msg::HolderOfUnsavedBook());
    return;
  }
  if (!OpenFolder || !OpenFolder(folder))
    SayToUser(FContext, msg::HolderNotOpened(QDir::toNativeSeparators(folder)));
}

bool TDocCommands::InsertFileExecute() {
  // The caller names the book to insert in the system state; the open
  // book's own name is the open dialog's (none for a new book).
  const QString remembered = OpenFileName;
  const QString file = Sys() ? Sys()->FileName : QString();
  TMetaBook *book = CurrentBook(FContext);
  bool inserted = false;
  if (book && !file.isEmpty()) {
    // An Exception raised while inserting becomes a message, so the code below still runs and puts
    // the system state's file name back.
    try {
      TOpenFile inserter(*book, BookBaseForm(FContext), file, QStringLiteral("挿入"));
      inserted = inserter.Insert();
      if (!inserted && !inserter.OpenError().isEmpty()) SayToUser(FContext, inserter.OpenError());
    } catch (const Exception &e) {
      SayToUser(FContext, e.Message());
    }
  }
  TAuthorCreator *creator = AuthorCreatorOf(Sys());
  TAuthorForm *form = creator ? creator->Form() : nullptr;
  if (form && !InExec(Sys())) {
    form->show();
    form->PagePaint();
  }
  if (inserted) {
    // The inserted pages are not yet in the book's file, so the close request that a save drops is
    // raised here.
    CloseDlgRequest(FContext) = true;
    if (creator) FillBookStream(FContext, creator->Book());
    if (TBaseForm *base = BookBaseForm(FContext); base && base->isVisible()) base->setFocus();
  }
  // A new book, not saved yet, keeps the path it was given.
  if (Sys()) Sys()->FileName = remembered.isEmpty() && book ? book->FilePath : remembered;
  OpenFileName = remembered;
  return inserted;
}

// ---- Dropped files ----

void TDocCommands::AcceptDropFiles(const QStringList &aFiles, QPoint aAt) {
  if (aFiles.isEmpty()) return;
  const QString file = aFiles.first();
  // A path of 255 characters is still taken; one of 256 is ignored without a message.
  if (file.isEmpty() || file.size() > 255) return;
  const QString kind = DroppedKind(file);
  if (!kind.isEmpty()) {
    TMouseEventHandler *handler = PageHandlerOf(Sys());
    if (!handler || !handler->RequestNewObj) return;
    // RequestNewObj takes no arguments, so the file and the kind must be in the context and the
    // system state before it is called.
    FContext.CreatingFileName = file;
    Sys()->SetSelectObj(kind);
    Sys()->SetSelectedFile(file);
    TCommonObj *made = handler->RequestNewObj();
    if (!made) return;
    made->Move(TRealPoint{double(aAt.x()), double(aAt.y())}, nullptr, false);
    made->ReMake();
    if (made->Maker()) made->Maker()->Invalidate(false);
    return;
  }
  CheckOpenableFile(file, BookFileExts()); // raises with the reason
  if (CloseDlg(FContext, true)) FileOpenAccept(file);
}

// ---- Quitting and the mode switches ----

void TDocCommands::QuitExecute() {
  // The mouse returns to its normal event before the prompt, so this has happened even when the
  // user decides to stay.
  if (TMouseEventHandler *handler = PageHandlerOf(Sys())) handler->CreateNormalEvent();
  if (CloseDlg(FContext, true) && QuitAll) QuitAll();
}

bool TDocCommands::CloseQuery() {
  TCloseOKDlg dialog(FContext, QStringLiteral("  終わりますか"));
  return dialog.Execute() == TCloseResult::crOK;
}

void TDocCommands::ExecuteExecute(TAction *aAction) {
  // The action is disabled during the switch, so it cannot be triggered again before EnterMode has
  // returned.
  if (aAction) aAction->SetEnabled(false);
  if (Sys() && !InExec(Sys()))
    if (IExecCreator *exec = Sys()->ExecutCreator) {
      // Read before EnterMode, so that the message names the book the switch began with even if
      // the name changes on the way.
      const QString file = Sys()->FileName;
      // A presentation that could not start has put the program back to
      // authoring; what went wrong is said once.
      try {
        exec->EnterMode();
      } catch (const Exception &e) {
        SayToUser(FContext, e.Message());
      } catch (const std::exception &) {
        SayToUser(FContext, msg::CannotPresent(file));
      }
    }
  if (aAction) aAction->SetEnabled(true);
}

// The counterpart of ExecuteExecute, active only while presenting. FileOpenAccept calls it with a
// null action, hence the tests around SetEnabled.
void TDocCommands::AuthoringExecute(TAction *aAction) {
  if (aAction) aAction->SetEnabled(false);
  if (Sys() && InExec(Sys()))
    if (IModeCreator *author = Sys()->AuthorCreator) {
      const QString file = Sys()->FileName;
      try {
        author->EnterMode();
      } catch (const Exception &e) {
        SayToUser(FContext, e.Message());
      } catch (const std::exception &) {
        SayToUser(FContext, msg::CannotSwitchMode(file));
      }
    }
  if (aAction) aAction->SetEnabled(true);
}

} // namespace lumora
