#pragma once
// The effects of the page commands of the author window: next and previous
// page, the common page, going to a page, adding and deleting a page and
// the page-number dialog. Each takes the book and the mouse handler of the
// page it works on; the action table binds them to its actions.
#include <QString>
#include <functional>

namespace lumora {

class TAuthorBook;
class TCoreContext;
class TMetaBook;
class TMouseEventHandler;

// Asks whether to go on with aMessage (the close dialog with a message);
// true when confirmed. Replaceable in tests; kept in the program context.
using TPageDeletePrompt = std::function<bool(const QString &aMessage)>;
TPageDeletePrompt &PageDeletePrompt(TCoreContext &aContext);
// Asks for a page number between 1 and aCount, starting at aPage (the
// page-number dialog); answers the number, or -1 when cancelled.
// Replaceable in tests; kept in the program context.
using TPageNoPrompt = std::function<int(int aPage, int aCount)>;
TPageNoPrompt &PageNoPrompt(TCoreContext &aContext);

// The message of the delete question: the warning when a page jump leads to
// the last page (aJumpPage: the page it lies on), else the plain question
// for aPage.
QString PageDeleteMessage(bool aJump, int aJumpPage, int aPage);

// Whether aBook is the book of the saved pages, which the page keys do not
// turn.
bool IsSavedPagesBook(const TMetaBook &aBook);

// The mode buttons are cleared and a showing palette lists the pages again.
void PageListUpdate(TMetaBook &aBook);
// The next page (nothing past the last one).
void NextPageExecute(TMetaBook &aBook, TMouseEventHandler &aHandler);
// The previous page, only from page 2 on.
void PrePageExecute(TMetaBook &aBook, TMouseEventHandler &aHandler);
// The common page, from any page above it.
void CommonPageExecute(TMetaBook &aBook, TMouseEventHandler &aHandler);
// Page aPage (out of range: nothing changes).
void PageSelectExecute(TMetaBook &aBook, TMouseEventHandler &aHandler, int aPage);
void GotoPage(TMetaBook &aBook, TMouseEventHandler &aHandler, int aPage);
// A page after the current one; the document then has changes.
void NewPageExecute(TAuthorBook &aBook, TMouseEventHandler &aHandler);
// Deletes the current page after the question (never the common page);
// true when it was deleted.
bool RemovePageExecute(TAuthorBook &aBook, TMouseEventHandler &aHandler);
// The page-number dialog, then that page.
void PageNoExecute(TMetaBook &aBook, TMouseEventHandler &aHandler);

} // namespace lumora
