#pragma once
// The two modes over one book: the author creator owns the author book, its
// mouse handler and window; the presentation creator (built above the
// shell) owns the presentation books, handler and window. A switch writes
// the book of the mode being left into the book stream and reads it into
// the other mode's book, so every object is made again by its mode's class.
// Also here: the keeper of the mode windows' geometry and the window colour
// of the settings.
#include <QPointer>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>

#include "core/system/SysInterfaces.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Types.h"
#include "shell/controls/ShellContext.h"

class QWidget;

namespace lumora {

class TAuthorBook;
class TAuthorCommands;
class TAuthorForm;
class TAuthorHandler;
class TBaseForm;
class TIniFile;
class TMetaBook;

// Where a mode window is put when it is made.
enum TPosition : int { poDesigned, poDefaultPosOnly, poDesktopCenter };

// The window colour of the settings ([スタイル] ウィンド色).
TColor WindowColor();
void SetWindowColor(TColor aColor);

// Reads the book window size ([スタイル] ウィンド幅, ウィンド高; 800 x 600
// by default) and the window colour (aDefaultColor by default) from the
// settings file.
struct TStyleSettings {
  int Width = 800;
  int Height = 600;
  TColor Color = 0;
};
TStyleSettings ReadStyleSettings(const TIniFile &aIni, TColor aDefaultColor);
// The same from the program's settings file (defaults without one).
TStyleSettings ReadStyleSettings(TColor aDefaultColor);

// Whether the command module must ask about saving before the program
// ends: set when presentation starts while the author book has changes.
bool &CloseDlgRequest();

// Opens a book file into the current book in the current mode, with the
// messages a teacher sees when it cannot be read. The command module's file
// opener replaces it; a mode switch with an empty book stream calls it.
void SetFileOpener(TFileOpen aOpener);
void RunFileOpener(const QString &aFileName);
// The opening RunFileOpener does without an opener of its own: in author
// mode with the messages of the command line, in presentation raising the
// reader's refusal to the caller.
void OpenInCurrentMode(const QString &aFileName);

// The last normal-state rectangles and states of the mode windows, kept
// for the whole run, so a window comes back where the teacher left it. One
// store of the program's context (MonitorSetter()), made by StartShell.
class TMonitorSetter {
public:
  void SetForm(QWidget *aForm, QWidget *aPanel);
  // With aForm null the active window is taken: when it shows, both
  // remembered rectangles are forgotten and the next mode window takes
  // its state, centred.
  void SaveFormRect(QWidget *aForm);
  // The author window takes the state of the next mode window and the
  // size aBook needs (getClient), cut to the work area from its top left
  // corner when that is too small.
  void SetupAuthorRect(TAuthorForm &aForm, TMetaBook *aBook);
  QRect authorRect() const { return fAuthorRect; }
  QRect execRect() const { return fExeFormRect; }
  void setAuthorRect(const QRect &aValue) { fAuthorRect = aValue; }
  void setExeFormRect(const QRect &aValue) { fExeFormRect = aValue; }
  // The state the next mode window takes, and the states the two windows
  // had when last closed.
  Qt::WindowStates FWindowState = Qt::WindowNoState;
  Qt::WindowStates fAuthorState = Qt::WindowNoState;
  Qt::WindowStates fExeState = Qt::WindowNoState;
  QWidget *Form() const { return fForm; }
  QWidget *Panel() const { return fPanel; }

private:
  QPointer<QWidget> fForm;
  QPointer<QWidget> fPanel;
  QRect fAuthorRect;
  QRect fExeFormRect;
};
TMonitorSetter &MonitorSetter();

// Moves a window to the middle of its screen's work area (its top left
// corner when it is larger).
void CentreOnWorkArea(QWidget &aForm);

// The normal-state rectangle of a window: for a maximised one, its normal
// geometry.
QRect NormalRect(const QWidget &aForm);

class TAuthorCreator : public IModeCreator {
public:
  // Reads the settings, makes the book stream when there is none, the
  // author book (current book from then on) and the author handler over
  // aBase (the system state's handler).
  explicit TAuthorCreator(TBaseForm *aBase);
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
  // presentation shown again.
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

  TBaseForm *FBase;
  std::unique_ptr<TAuthorBook> FBook;
  TAuthorHandler *FHandler = nullptr; // a child of the base form
  std::unique_ptr<TAuthorCommands> FCommands;
  std::unique_ptr<TAuthorForm> FForm;
};

// Shows only aHandler of the mouse handlers over the base form, makes it
// the system state's handler and puts it into its normal state.
void ActivateHandler(TBaseForm *aBase, class TMouseEventHandler *aHandler);

} // namespace lumora
