#include "shell/commands/PageCommands.h"

#include "core/book/MetaBook.h"
#include "core/model/CoreContext.h"
#include "core/model/LeafObj.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/CloseOKDlg.h"
#include "shell/commands/CommandModule.h"
#include "shell/commands/EditCommands.h"
#include "shell/commands/PageNoDlg.h"
#include "shell/commands/UserAction.h"
#include "shell/controls/Action.h"
#include "shell/controls/ButtonMediator.h"
#include "shell/controls/XSpinEdit.h"
#include "shell/input/MouseHandler.h"
#include "shell/input/PaletteChoice.h"
#include "shell/modes/ModeCreator.h"

namespace lumora {

namespace {

void ClearMediator() {
  if (TSysContext::Started() && SysInfo().BtnMediator) SysInfo().BtnMediator->ClearState(false);
}

bool AskWithCloseDialog(const QString &aMessage) {
  TCloseOKDlg dialog(aMessage);
  return dialog.Execute() == TCloseResult::crOK;
}

int AskPageNo(int aPage, int aCount) {
  TPageNoDlg dialog(nullptr, aPage);
  dialog.NoEdit->SetMaxValue(aCount);
  if (dialog.exec() == TPageNoDlg::kCancel) return -1;
  return dialog.NoEdit->Value();
}

// The page questions, kept in the program's context so that a test's
// replacement goes with its reset.
struct TPagePrompts {
  TPageDeletePrompt Delete = AskWithCloseDialog;
  TPageNoPrompt PageNo = AskPageNo;
};

TPagePrompts &PagePrompts() {
  return TCoreContext::Get().Need<TPagePrompts>();
}

} // namespace

TPageDeletePrompt &PageDeletePrompt() {
  return PagePrompts().Delete;
}

TPageNoPrompt &PageNoPrompt() {
  return PagePrompts().PageNo;
}

QString PageDeleteMessage(bool aJump, int aJumpPage, int aPage) {
  if (aJump)
    return QString::number(aJumpPage) + QStringLiteral("ページ内の\"頁送り\"が無効になります") +
           QStringLiteral("\r") + QStringLiteral("それでも続行しますか ");
  return QString::number(aPage) + QStringLiteral("頁を削除します。");
}

bool IsSavedPagesBook(const TMetaBook &aBook) {
  return aBook.ClassType().NotPagedThrough();
}

void PageListUpdate(TMetaBook &aBook) {
  ClearMediator();
  IPaletteWindow *palette = PaletteWindow();
  if (palette && palette->Showing())
    palette->SetPageList(QString::fromUtf16(kPageListTitle), aBook.Page());
}

void NextPageExecute(TMetaBook &aBook, TMouseEventHandler &aHandler) {
  if (IsSavedPagesBook(aBook)) return;
  aBook.SetPage(aBook.Page() + 1); // ignored past the last page
  PageListUpdate(aBook);
  RepaintPage(aHandler);
}

void PrePageExecute(TMetaBook &aBook, TMouseEventHandler &aHandler) {
  if (IsSavedPagesBook(aBook) || aBook.Page() < 2) return;
  aBook.SetPage(aBook.Page() - 1);
  PageListUpdate(aBook);
  RepaintPage(aHandler);
}

void CommonPageExecute(TMetaBook &aBook, TMouseEventHandler &aHandler) {
  if (aBook.Page() <= 0) return;
  aBook.SetPage(0);
  RepaintPage(aHandler);
}

void PageSelectExecute(TMetaBook &aBook, TMouseEventHandler &aHandler, int aPage) {
  aBook.SetPage(aPage);
  ClearMediator();
  RepaintPage(aHandler);
}

void GotoPage(TMetaBook &aBook, TMouseEventHandler &aHandler, int aPage) {
  // Through the page-select command where there is one, so that the menu
  // filter holds for it as for the other commands (no page change in link
  // mode or while the property box shows).
  if (TCommandModule *module = CommandModule(); module && &aBook == CurrentBook())
    if (TAction *select = module->Actions().Action(QStringLiteral("PageSelect"))) {
      select->SetTag(aPage);
      select->Execute();
      return;
    }
  PageSelectExecute(aBook, aHandler, aPage);
}

void NewPageExecute(TAuthorBook &aBook, TMouseEventHandler &aHandler) {
  aBook.AddPage();
  RepaintPage(aHandler);
  PageListUpdate(aBook);
  if (IPaletteWindow *palette = PaletteWindow()) palette->RepaintThumbs();
  CloseDlgRequest() = true;
}

bool RemovePageExecute(TAuthorBook &aBook, TMouseEventHandler &aHandler) {
  const int page = aBook.Page();
  if (page <= 0) return false; // the common page stays
  int jumpPage = 0;
  TCommonObj *jump = nullptr;
  const bool warn = aBook.IsCanPageDelete(jumpPage, jump);
  if (!PageDeletePrompt()(PageDeleteMessage(warn, jumpPage, page))) return false;
  if (warn)
    if (auto *action = dynamic_cast<TActionObj *>(jump)) action->ActParam.Text.clear();
  IPaletteWindow *palette = PaletteWindow();
  if (palette) palette->EraseActive1();
  if (TSysContext::Started())
    if (IAdsorbMap *snap = SysInfo().Adsorb()) snap->ClosePage();
  aBook.RemovePage(page);
  PageListUpdate(aBook);
  RepaintPage(aHandler);
  CloseDlgRequest() = true;
  if (palette && aBook.Count() <= 2) palette->RepaintThumbs();
  return true;
}

void PageNoExecute(TMetaBook &aBook, TMouseEventHandler &aHandler) {
  const int page = PageNoPrompt()(aBook.Page(), aBook.Count());
  if (page < 0) return;
  GotoPage(aBook, aHandler, page);
  PageListUpdate(aBook);
}

} // namespace lumora
