/*
 * Saves the current book, asks before a changed one goes, and supplies the FileSave and Quit
 * commands where none are registered. SaveCurrentBook goes straight to SaveBookAs when the book's
 * file exists and otherwise through SaveCurrentBookAs, which asks for a name first; the write
 * itself is made in SaveBookAs. Two pieces of shared state mark a change: the flag behind
 * CloseDlgRequest and the author undo stack. A good save clears both, and so does the answer "no"
 * in CloseDlg.
 */
#include "shell/modes/AuthorCommands.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include "core/book/MetaBook.h"
#include "core/model/CoreContext.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "core/system/Utilities.h"
#include "platform/ui/FileDialogs.h"
#include "shell/controls/Action.h"
#include "shell/controls/ButtonMediator.h"
#include "shell/controls/ProgramTitle.h"
#include "shell/input/MouseHandler.h"
#include "shell/input/PageSurface.h"
#include "shell/modes/CommandActions.h"
#include "shell/modes/ModeCreator.h"
#include "shell/undo/AuthorUndo.h"

namespace lumora {

namespace {

QString BookFilter(const TCoreContext &aContext) {
  return QStringLiteral("%1 (*.lmm)").arg(ProgramTitle(aContext));
}

// The save dialog and the close prompt, kept in the program's context so
// that a test's replacement goes with its reset.
struct TDocumentPrompts {
  // The lambdas hold aContext by reference, which works because DocumentPrompts stores the struct
  // in that same context.
  explicit TDocumentPrompts(const TCoreContext &aContext)
      : SaveFileDialog([&aContext](const QString &aSuggested) {
          return AskSaveFileName(nullptr, QStringLiteral("名前を付けて保存"), aSuggested,
                                 BookFilter(aContext));
        }),
        ClosePrompt([&aContext] { return TCloseOKDlg(aContext).Execute(); }) {}
  TSaveFileDialog SaveFileDialog;
  TClosePrompt ClosePrompt;
};

TDocumentPrompts &DocumentPrompts(TCoreContext &aContext) {
  // Built at the first call and found again afterwards, so a function assigned through the
  // returned references stays in force for later calls.
  if (TDocumentPrompts *prompts = aContext.Find<TDocumentPrompts>()) return *prompts;
  return aContext.Put(std::make_unique<TDocumentPrompts>(aContext));
}

} // namespace

TSaveFileDialog &SaveFileDialog(TCoreContext &aContext) {
  return DocumentPrompts(aContext).SaveFileDialog;
}

TClosePrompt &ClosePrompt(TCoreContext &aContext) {
  return DocumentPrompts(aContext).ClosePrompt;
}

bool CloseRequested(TCoreContext &aContext) {
  const IAuthorUndo *undo = AuthorUndo(aContext);
  return CloseDlgRequest(aContext) || (undo && undo->Count() > 0);
}

bool SaveBookAs(TMetaBook &aBook, const QString &aFile) {
  if (aFile.isEmpty()) return false;
  TCoreContext &context = ContextOf(aBook);
  TSysInfo *sys = SysInfoOf(context);
  if (TMouseEventHandler *handler = PageHandlerOf(sys)) {
    // The selection ends before the write, and stays ended when the write then fails.
    handler->ClearActive();
    handler->CreateNormalEvent();
  }
  aBook.Param.Text = QFileInfo(aFile).fileName();
  if (!aBook.SaveToFile(aFile, QString())) return false;
  // The book may have gone beside a damaged file rather than over it.
  if (sys) sys->FileName = aBook.SavedFile;
  // Reached after a good write alone: a failed one leaves the flag and the undo steps, so
  // CloseRequested still reports the changes.
  CloseDlgRequest(context) = false;
  if (IAuthorUndo *undo = AuthorUndo(context)) undo->Clear();
  return true;
}

bool SaveCurrentBookAs(TCoreContext &aContext) {
  TMetaBook *book = CurrentBook(aContext);
  if (!book) return false;
  const TSysInfo *sys = SysInfoOf(aContext);
  QString suggested = sys ? sys->FileName : QString();
  if (suggested.isEmpty())
    suggested = QDir(GetDialogFolder(aContext)).filePath(QStringLiteral("New File.lmm"));
  const QString file = SaveFileDialog(aContext)(suggested);
  return !file.isEmpty() && SaveBookAs(*book, file);
}

bool SaveCurrentBook(TCoreContext &aContext) {
  TMetaBook *book = CurrentBook(aContext);
  if (!book) return false;
  TSysInfo *sys = SysInfoOf(aContext);
  const QString own = sys ? sys->FileName : QString();
  // A name whose file has been deleted or moved away fails isFile, so the teacher is asked again
  // instead of the file being made anew unasked.
  const bool saved = !own.isEmpty() && QFileInfo(own).isFile() ? SaveBookAs(*book, own)
                                                               : SaveCurrentBookAs(aContext);
  ClearProgramButtons(sys);
  return saved;
}

bool CloseDlg(TCoreContext &aContext, bool aDlg) {
  if (!aDlg || !CloseRequested(aContext)) return true;
  switch (ClosePrompt(aContext)()) {
  case TCloseResult::crOK: {
    TSysInfo *sys = SysInfoOf(aContext);
    // In presentation nothing is saved here: the window returns to authoring and the document
    // stays, with its change flag and undo steps untouched.
    if (sys && sys->SysMode() == smExec) {
      if (IModeCreator *author = sys->AuthorCreator) author->EnterMode();
      return false;
    }
    const bool saved = SaveCurrentBookAs(aContext);
    // A cancelled or failed save sets the flag even when undo steps alone had raised the prompt,
    // so the next close asks again.
    CloseDlgRequest(aContext) = !saved;
    return saved;
  }
  case TCloseResult::crNo:
    CloseDlgRequest(aContext) = false;
    if (IAuthorUndo *undo = AuthorUndo(aContext)) undo->Clear();
    return true;
  case TCloseResult::crCancel:
    break;
  }
  return false;
}

TAuthorCommands::TAuthorCommands(TCoreContext &aContext, std::function<void()> aAfterSave,
                                 std::function<void()> aQuit)
    : FContext(aContext) {
  // The actions keep callbacks that capture this, so they have to go with this object.
  const auto add = [this, &aContext](const QString &aName, const QString &aHint,
                                     std::function<void()> aRun) {
    if (CommandAction(aContext, aName)) return; // the command module has its own
    FActions.push_back(NewCommandAction(aContext, aName, std::move(aRun)));
    FActions.back()->SetHint(aHint);
  };
  add(QStringLiteral("FileSave"), QStringLiteral("上書き保存|ファイルを上書き保存する"),
      [this, aAfterSave] {
        if (SaveCurrentBook(FContext) && aAfterSave) aAfterSave();
      });
  add(QStringLiteral("Quit"), QStringLiteral("終了|アプリケーションを終了する"), [this, aQuit] {
    if (TMouseEventHandler *handler = PageHandlerOf(FContext)) handler->CreateNormalEvent();
    if (aQuit) aQuit();
  });
}

TAuthorCommands::~TAuthorCommands() {
  // The names are withdrawn while the actions still exist; FActions frees them after this body has
  // run.
  for (const std::unique_ptr<TAction> &action : FActions)
    UnregisterCommandAction(FContext, action.get());
}

} // namespace lumora
