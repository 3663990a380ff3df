#pragma once
// The program's entry sequence: builds the long-lived windows and objects
// in a fixed order, opens the document named on the command line (or an
// empty new book), runs the event loop and shuts down. main() starts the
// program's context (StartProgram) before it.
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>

#include "shell/controls/ShellContext.h"

class QApplication;
class QObject;
class QMainWindow;
class QWidget;

namespace lumora {

class IExecCreator;
class TAuthorBook;
class TAuthorCreator;
class TBaseForm;
class TCoreContext;
class TMetaBook;
class TCommandModule;
class TVersionDlg;

// The entry sequence up to the event loop, and the shutting down after it:
// made, it has shown the start-up picture, built the long-lived objects,
// opened the document (a full path; empty for none) and shown the window of
// the page; freed, it closes the book and frees the windows and objects in
// the reverse order. The program's context must have started. RunProgram
// runs the event loop between the two; a benchmark starts and ends the
// program this way many times in one process. The windows and objects are
// made in the program context aContext and must go before it.
class TProgramWindows {
public:
  TProgramWindows(TCoreContext &aContext, const QString &aDocument);
  ~TProgramWindows();
  TProgramWindows(const TProgramWindows &) = delete;
  TProgramWindows &operator=(const TProgramWindows &) = delete;

  // The base form (the page surface) and the author book.
  TBaseForm &Base() const;
  TAuthorBook &Book() const;

private:
  std::unique_ptr<IExecCreator> FExecCreator;
  std::unique_ptr<TAuthorCreator> FAuthorCreator;
  std::unique_ptr<TCommandModule> FCommands;
  std::unique_ptr<TVersionDlg> FVersionDlg;
  std::unique_ptr<QObject> FTextFormDlg;
  std::unique_ptr<QObject> FUserStampEntry;
  std::unique_ptr<QObject> FDimensionInput;
  std::unique_ptr<QWidget> FPalette;
  // Makes the palette window after the page's first paint.
  std::unique_ptr<QObject> FPaletteLater;
  QPointer<QWidget> FBookMenu;
  TBaseForm *FBase = nullptr;
  TCoreContext &FContext;
};

// The book menu as start-up needs it: the number of entries its first
// listing found and its window, which frees itself once a book is chosen.
class IBookMenu {
public:
  virtual ~IBookMenu() = default;
  virtual int MenuCount() const = 0;
  virtual QWidget *Window() = 0;
};
// Without a document: false when the menu has no entries; otherwise the
// menu, disabled and hidden, waits in the screen's centre until the
// start-up picture of aContext has gone, then shows, enabled, and true is
// answered.
bool ShowBookMenuAfterSplash(const TCoreContext &aContext, IBookMenu &aMenu);

// The entry sequence, with the document named on the command line (a full
// path; empty for none), in the started program context aContext;
// answers the exit code of the event loop.
int RunProgram(TCoreContext &aContext, QApplication &aApp, const QString &aDocument);

} // namespace lumora
