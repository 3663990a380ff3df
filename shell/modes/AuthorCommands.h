#pragma once
// The author window's own commands until the command module takes them
// over: saving the book to its file (or to one the teacher picks), the
// close prompt before a document with changes goes, and quitting. They
// are registered as the command actions "FileSave" and "Quit" when no
// action of that name exists yet.
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "shell/books/CloseOKDlg.h"

namespace lumora {

class TAction;
class TCoreContext;
class TMetaBook;

// The save dialog of aContext: given the suggested file, answers the
// chosen file ("" when cancelled). Replaceable in tests; kept in the
// program context.
using TSaveFileDialog = std::function<QString(const QString &aSuggested)>;
TSaveFileDialog &SaveFileDialog(TCoreContext &aContext);
// The close prompt's answer. Replaceable in tests; kept in the program
// context.
using TClosePrompt = std::function<TCloseResult()>;
TClosePrompt &ClosePrompt(TCoreContext &aContext);

// Whether the document of aContext has changes the close prompt asks
// about: the flag set on entering presentation with changes, or steps in
// the author undo stack.
bool CloseRequested(TCoreContext &aContext);

// Writes aBook to aFile: the selection goes, the book takes the file's
// name, and after a good save the system state's file name follows it,
// the change flag and the undo stack are cleared, all in the context the
// book was made in. False when the book could not be written (the writer
// has said why).
bool SaveBookAs(TMetaBook &aBook, const QString &aFile);
// Saves the current book of aContext to its own file when that exists,
// else asks for a file; false when nothing was saved.
bool SaveCurrentBook(TCoreContext &aContext);
// Asks for a file and saves the current book of aContext there; false when
// cancelled or not saved.
bool SaveCurrentBookAs(TCoreContext &aContext);

// The close prompt of aContext (true: the document may go). Asks only when
// aDlg and the document has changes: yes saves in author mode (a cancelled
// save keeps the document) and goes back to authoring in presentation
// mode; no drops the changes; cancel keeps the document.
bool CloseDlg(TCoreContext &aContext, bool aDlg);

class TAuthorCommands {
public:
  // The commands of aContext. aAfterSave repaints the page display; aQuit
  // closes the author window (which asks before the program ends).
  TAuthorCommands(TCoreContext &aContext, std::function<void()> aAfterSave,
                  std::function<void()> aQuit);
  ~TAuthorCommands();
  TAuthorCommands(const TAuthorCommands &) = delete;
  TAuthorCommands &operator=(const TAuthorCommands &) = delete;

private:
  TCoreContext &FContext;
  std::vector<std::unique_ptr<TAction>> FActions;
};

} // namespace lumora
