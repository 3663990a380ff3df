#pragma once
// The two modes over one book: the author creator owns the author book, its
// mouse handler and window; the presentation creator (built above the
// shell) owns the presentation books, handler and window. A switch writes
// the book of the mode being left into the book stream and reads it into
// the other mode's book, so every object is made again by its mode's class.
// The mode windows' geometry and the window colour of the settings are
// kept in ModeWindows.h.
#include <QPointer>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>

#include "core/system/SysInterfaces.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Types.h"
#include "shell/controls/ShellContext.h"
#include "shell/modes/ModeWindows.h"

class QWidget;

namespace lumora {

class TAuthorBook;
class TAuthorCommands;
class TAuthorForm;
class TAuthorHandler;
class TBaseForm;
class TCoreContext;
class TIniFile;
class TMetaBook;
class TSysInfo;
class TSysInfo;

// Opens a book file into the current book of aContext in its current mode,
// with the messages a teacher sees when it cannot be read. The command
// module's file opener replaces it; a mode switch with an empty book stream
// calls it.
void SetFileOpener(TCoreContext &aContext, TFileOpen aOpener);
void RunFileOpener(TCoreContext &aContext, const QString &aFileName);
// The opening RunFileOpener does without an opener of its own: in author
// mode with the messages of the command line, in presentation raising the
// reader's refusal to the caller.
void OpenInCurrentMode(const TCoreContext &aContext, const QString &aFileName);

namespace msg {
// A switch to presentation that failed; the author book stays as it was.
QString CannotPresent(const QString &aFile);
// A switch back to authoring whose book stream could not be read back:
// aReopened when the book was opened again from its file, else a new book
// takes its place.
QString CannotReturnToAuthoring(const QString &aFile, bool aReopened);
// Any other switch that failed.
QString CannotSwitchMode(const QString &aFile);
} // namespace msg

class TAuthorCreator : public IModeCreator {
public:
  // Reads the settings, makes the book stream when there is none, the
  // author book (current book from then on) and the author handler over
  // aBase (the system state's handler), all in the program context
  // aContext.
  TAuthorCreator(TCoreContext &aContext, TBaseForm *aBase);
  // The handler's null state; the window, the handler and the book go; the
  // book stream is freed when it still exists.
  ~TAuthorCreator() override;
  TAuthorCreator(const TAuthorCreator &) = delete;
  TAuthorCreator &operator=(const TAuthorCreator &) = delete;

  TAuthorHandler *AuthorHandler() const { return FHandler; }
  // Runs for every author window made, before it is placed (the command
  // module gives it its menus).
  std::function<void(TAuthorForm &aForm, TAuthorHandler &aHandler)> OnFormMade;
  TAuthorBook *Book() const { return FBook.get(); }
  TAuthorForm *Form() const { return FForm.get(); }

  // Makes the author window when there is none and puts it in place; the
  // author handler becomes the system state's and shows.
  void AuthorConstruct(TPosition aPosition);
  // Presentation to author: the book stream read into the author book (or,
  // when it is empty, the system state's file opened), the page shown in
  // presentation shown again. A stream that cannot be read back whole
  // leaves the author book none of it: the system state's file is opened
  // instead (a new book when there is none), the author window shows, and
  // lumora::Exception with msg::CannotReturnToAuthoring is raised.
  void ExecuteToAuthor();
  // Remembers the window's place, closes it and writes the author book into
  // the book stream, then closes the book.
  void CloseAuthor(bool aCanQuit);
  // The author book's page change.
  void AuthorPageChanged();

  // ---- IModeCreator ----
  bool WindowExists() const override;
  bool WindowShowing() const override;
  int ModePage() const override;
  void CloseMode(bool aCanQuit) override { CloseAuthor(aCanQuit); }
  void EnterMode() override { ExecuteToAuthor(); }
  bool CloseQuery() override;

private:
  void CreateAuthorBook();
  void StoreAuthorBook();
  // The system state of the creator's context; null when it keeps none.
  TSysInfo *Sys() const;

  TCoreContext &FContext;
  TBaseForm *FBase;
  std::unique_ptr<TAuthorBook> FBook;
  TAuthorHandler *FHandler = nullptr; // a child of the base form
  std::unique_ptr<TAuthorCommands> FCommands;
  std::unique_ptr<TAuthorForm> FForm;
  // The window a switch to presentation closed, freed with the pages the
  // book left (once the presented page has painted).
  std::unique_ptr<TAuthorForm> FLeftForm;
};

// The author creator of the system state aSys (none without it).
TAuthorCreator *AuthorCreatorOf(const TSysInfo *aSys);

// Shows only aHandler of the mouse handlers over the base form, makes it
// the system state's handler and puts it into its normal state.
void ActivateHandler(TBaseForm *aBase, class TMouseEventHandler *aHandler);

} // namespace lumora
