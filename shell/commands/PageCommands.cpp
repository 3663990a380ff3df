/*
 * Turns, selects, adds and removes pages of a book, then brings the mode buttons, the palette and
 * the page view in line with the result. Page 0 is the common page; ordinary pages count from 1.
 * The questions about deleting and about the page number go through function objects stored in the
 * program context, so the commands do not open a dialog themselves. Adding or removing a page also
 * sets the close-dialog request.
 */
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

bool AskWithCloseDialog(const TCoreContext &aContext, const QString &aMessage) {
  TCloseOKDlg dialog(aContext, aMessage);
  return dialog.Execute() == TCloseResult::crOK;
}

// The dialog starts with the current page as its upper limit, so the limit is raised to aCount
// before it is shown. The close box and Escape also end with kCancel and give -1.
int AskPageNo(const TCoreContext &aContext, int aPage, int aCount) {
  TPageNoDlg dialog(nullptr, aPage, WindowColor(aContext));
  dialog.NoEdit->SetMaxValue(aCount);
  if (dialog.exec() == TPageNoDlg::kCancel) return -1;
  return dialog.NoEdit->Value();
}

// The page questions, kept in the program's context so that a test's
// replacement goes with its reset.
struct TPagePrompts {
  // Both functions hold a reference to the context they are stored in, so they must not be used
  // after it is gone.
  explicit TPagePrompts(const TCoreContext &aContext)
      : Delete([&aContext](const QString &aMessage) {
          return AskWithCloseDialog(aContext, aMessage);
        }),
        PageNo([&aContext](int aPage, int aCount) { return AskPageNo(aContext, aPage, aCount); }) {}
  TPageDeletePrompt Delete;
  TPageNoPrompt PageNo;
};

// The defaults are made on first use. Later calls find the same object, so a function assigned
// through the returned reference stays in force.
TPagePrompts &PagePrompts(TCoreContext &aContext) {
  if (TPagePrompts *prompts = aContext.Find<TPagePrompts>()) return *prompts;
  return aContext.Put(std::make_unique<TPagePrompts>(aContext));
}

} // namespace

TPageDeletePrompt &PageDeletePrompt(TCoreContext &aContext) {
  return PagePrompts(aContext).Delete;
}

TPageNoPrompt &PageNoPrompt(TCoreContext &aContext) {
  return PagePrompts(aContext).PageNo;
}

// With aJump set, aPage is not used: (true, 3, 7) gives a text starting with 3, (false, 0, 7) one
// starting with 7.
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
  const TCoreContext &context = ContextOf(aBook);
  ClearProgramButtons(context);
  IPaletteWindow *palette = PaletteWindow(context);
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
  // From page 2 the book goes to 1, but from 1 it stays, since 0 is the common page and has its
  // own command.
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

// The palette's page list is not refreshed here; a caller that needs it runs PageListUpdate
// afterwards, as PageNoExecute does.
void PageSelectExecute(TMetaBook &aBook, TMouseEventHandler &aHandler, int aPage) {
  aBook.SetPage(aPage);
  ClearProgramButtons(aHandler.Context());
  RepaintPage(aHandler);
}

void GotoPage(TMetaBook &aBook, TMouseEventHandler &aHandler, int aPage) {
  // Through the page-select command where there is one, so that the menu
  // filter holds for it as for the other commands (no page change in link
  // mode or while the property box shows).
  const TCoreContext &context = aHandler.Context();
  if (TCommandModule *module = CommandModule(context); module && &aBook == CurrentBook(context))
    if (TAction *select = module->Actions().Action(QStringLiteral("PageSelect"))) {
      // The tag carries the page number to the action, so it is set before Execute. The return
      // follows even if the filter refuses the command; falling through would turn the page
      // regardless.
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
  if (IPaletteWindow *palette = PaletteWindow(aHandler.Context())) palette->RepaintThumbs();
  CloseDlgRequest(aHandler.Context()) = true;
}

bool RemovePageExecute(TAuthorBook &aBook, TMouseEventHandler &aHandler) {
  const int page = aBook.Page();
  if (page <= 0) return false; // the common page stays
  int jumpPage = 0;
  TCommonObj *jump = nullptr;
  // Looked up before the question, because the result picks its wording.
  const bool warn = aBook.IsCanPageDelete(jumpPage, jump);
  TCoreContext &context = aHandler.Context();
  if (!PageDeletePrompt(context)(PageDeleteMessage(warn, jumpPage, page))) return false;
  // The jump's text is emptied only after the confirmation, so a cancelled deletion leaves it
  // intact. A null jump or another kind of object fails the cast and is skipped.
  if (warn)
    if (auto *action = dynamic_cast<TActionObj *>(jump)) action->ActParam.Text.clear();
  // The palette and the snapping map are told while the page still exists, before RemovePage.
  IPaletteWindow *palette = PaletteWindow(context);
  if (palette) palette->EraseActive1();
  if (TSysInfo *sys = SysInfoOf(context))
    if (IAdsorbMap *snap = sys->Adsorb()) snap->ClosePage();
  aBook.RemovePage(page);
  PageListUpdate(aBook);
  RepaintPage(aHandler);
  CloseDlgRequest(context) = true;
  // Count() is read after the removal, so the thumbnails are repainted here only when it has come
  // down to two or less.
  if (palette && aBook.Count() <= 2) palette->RepaintThumbs();
  return true;
}

void PageNoExecute(TMetaBook &aBook, TMouseEventHandler &aHandler) {
  const int page = PageNoPrompt(aHandler.Context())(aBook.Page(), aBook.Count());
  if (page < 0) return;
  GotoPage(aBook, aHandler, page);
  PageListUpdate(aBook);
}

} // namespace lumora
