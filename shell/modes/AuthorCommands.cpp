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
#include "shell/modes/CommandActions.h"
#include "shell/modes/ModeCreator.h"
#include "shell/undo/AuthorUndo.h"

namespace lumora {

namespace {

QString BookFilter() {
  return QStringLiteral("%1 (*.lmm)").arg(ProgramTitle());
}

// The save dialog and the close prompt, kept in the program's context so
// that a test's replacement goes with its reset.
struct TDocumentPrompts {
  TSaveFileDialog SaveFileDialog = [](const QString &aSuggested) {
    return AskSaveFileName(nullptr, QStringLiteral("名前を付けて保存"), aSuggested, BookFilter());
  };
  TClosePrompt ClosePrompt = [] { return TCloseOKDlg().Execute(); };
};

TDocumentPrompts &DocumentPrompts() {
  return TCoreContext::Get().Need<TDocumentPrompts>();
}

} // namespace

TSaveFileDialog &SaveFileDialog() {
  return DocumentPrompts().SaveFileDialog;
}

TClosePrompt &ClosePrompt() {
  return DocumentPrompts().ClosePrompt;
}

bool CloseRequested() {
  const IAuthorUndo *undo = AuthorUndo();
  return CloseDlgRequest() || (undo && undo->Count() > 0);
}

bool SaveBookAs(TMetaBook &aBook, const QString &aFile) {
  if (aFile.isEmpty()) return false;
  if (TSysContext::Started())
    if (auto *handler = dynamic_cast<TMouseEventHandler *>(SysInfo().GrabHandle())) {
      handler->ClearActive();
      handler->CreateNormalEvent();
    }
  aBook.Param.Text = QFileInfo(aFile).fileName();
  if (!aBook.SaveToFile(aFile, QString())) return false;
  if (TSysContext::Started()) SysInfo().FileName = aFile;
  CloseDlgRequest() = false;
  if (IAuthorUndo *undo = AuthorUndo()) undo->Clear();
  return true;
}

bool SaveCurrentBookAs() {
  TMetaBook *book = CurrentBook();
  if (!book) return false;
  QString suggested = TSysContext::Started() ? SysInfo().FileName : QString();
  if (suggested.isEmpty())
    suggested = QDir(GetDialogFolder()).filePath(QStringLiteral("New File.lmm"));
  const QString file = SaveFileDialog()(suggested);
  return !file.isEmpty() && SaveBookAs(*book, file);
}

bool SaveCurrentBook() {
  TMetaBook *book = CurrentBook();
  if (!book) return false;
  const QString own = TSysContext::Started() ? SysInfo().FileName : QString();
  const bool saved =
      !own.isEmpty() && QFileInfo(own).isFile() ? SaveBookAs(*book, own) : SaveCurrentBookAs();
  if (TSysContext::Started() && SysInfo().BtnMediator) SysInfo().BtnMediator->ClearState(false);
  return saved;
}

bool CloseDlg(bool aDlg) {
  if (!aDlg || !CloseRequested()) return true;
  switch (ClosePrompt()()) {
  case TCloseResult::crOK: {
    const bool exec = TSysContext::Started() && SysInfo().SysMode() == smExec;
    if (exec) {
      if (IModeCreator *author = SysInfo().AuthorCreator) author->EnterMode();
      return false;
    }
    const bool saved = SaveCurrentBookAs();
    CloseDlgRequest() = !saved;
    return saved;
  }
  case TCloseResult::crNo:
    CloseDlgRequest() = false;
    if (IAuthorUndo *undo = AuthorUndo()) undo->Clear();
    return true;
  case TCloseResult::crCancel:
    break;
  }
  return false;
}

TAuthorCommands::TAuthorCommands(std::function<void()> aAfterSave, std::function<void()> aQuit) {
  const auto add = [this](const QString &aName, const QString &aHint, std::function<void()> aRun) {
    if (CommandAction(aName)) return; // the command module has its own
    FActions.push_back(NewCommandAction(aName, std::move(aRun)));
    FActions.back()->SetHint(aHint);
  };
  add(QStringLiteral("FileSave"), QStringLiteral("上書き保存|ファイルを上書き保存する"),
      [aAfterSave] {
        if (SaveCurrentBook() && aAfterSave) aAfterSave();
      });
  add(QStringLiteral("Quit"), QStringLiteral("終了|アプリケーションを終了する"), [aQuit] {
    if (TSysContext::Started())
      if (auto *handler = dynamic_cast<TMouseEventHandler *>(SysInfo().GrabHandle()))
        handler->CreateNormalEvent();
    if (aQuit) aQuit();
  });
}

TAuthorCommands::~TAuthorCommands() {
  for (const std::unique_ptr<TAction> &action : FActions)
    UnregisterCommandAction(action.get());
}

} // namespace lumora
