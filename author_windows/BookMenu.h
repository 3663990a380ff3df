#pragma once
// The book menu: the bookshelf the program shows at start-up and whenever
// a book is closed, with the books and sub-folders of a folder under the
// shared documents folder, each book shown with the thumbnail stored in
// its file. A click on a book opens it in the mode the menu was made for
// ("編集" authoring, "実行" presentation, any other inserts its pages into
// the open book); a click on a folder shows that folder. A context menu
// creates a new book, opens an entry, creates a folder, or deletes a book
// or a folder with its content. Closing the window quits the program.
//
// The shelf reads each file's header and thumbnail only, never a whole
// book.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "shell/startup/Startup.h"

class QAction;
class QMenu;
class QPushButton;
class QScrollArea;
class QStatusBar;

namespace lumora {

class TBookshelf;
class TCommonObj;
class TCoreContext;
class TPicture;
class TSysInfo;

// What aContext keeps of the menus: the mode the next menu opens books in
// ("編集" when a menu is made), the folder last shown (fully expanded),
// where the next menu starts, whether the teaching-material folder existed
// when the last menu was made, and the shelf's scroll position when the
// last menu went.
QString &MenuMode(TCoreContext &aContext);
QString &MenuFolder(TCoreContext &aContext);
bool &MenuRootExisted(TCoreContext &aContext);
int &MenuScrollPos(TCoreContext &aContext);
// The teaching-material folder "教材" of the data folder of aContext's
// system state (empty without one).
QString MaterialFolderPath(const TCoreContext &aContext);

// The messages of the menu.
namespace msg {
QString NoNewFileWhileInserting();
QString QuitWhileInserting(const QString &aFile);
QString DeleteFile(const QString &aName);
QString DeleteFolder(const QString &aName);
QString FolderNameTaken();
QString FolderNotMade();
} // namespace msg

// Deletes a folder with everything in it: files, and sub-folders the same
// way; a symbolic link is removed as a link, never followed. The folder
// itself goes only when all of its content went. Answers whether it went.
bool DeleteFolderTree(const QString &aFolder);

class TBookMenuForm : public QWidget, public IBookMenu {
public:
  // Creates the teaching-material folder when missing and fills the shelf
  // (FormOpen). A folder that cannot be listed starts a new book instead
  // and the menu closes itself.
  // The menu is of the program context aContext, which it must not outlive.
  explicit TBookMenuForm(TCoreContext &aContext, QWidget *aParent = nullptr);
  ~TBookMenuForm() override;

  // ---- IBookMenu ----
  int MenuCount() const override;
  QWidget *Window() override { return this; }

  TBookshelf *BookList() const { return FBookList.get(); }
  // The folder above which no up entry is offered.
  const QString &RootPath() const { return FRootPath; }

  // The shelf of folder aPath: the up entry (except in the root folder),
  // the sub-folders, then the books. Answers the number of entries.
  int ShowFolder(const QString &aPath);
  void LayoutShelf();
  // A folder is shown; a book is opened by the mode and the menu closes.
  void OpenEntry(const QString &aPath);
  // The press on an entry (null for none): a left press sets the
  // picture-refresh flag from Shift and Ctrl; a right press pops the
  // context menu up for the entry.
  void FormMouseDown(TCommonObj *aSender, Qt::MouseButton aButton, Qt::KeyboardModifiers aModifiers,
                     QPoint aGlobal);
  // The release on an entry opens it.
  void FormMouseUp(TCommonObj *aSender);
  // True in presentation; while inserting into an open book the teacher is
  // asked first.
  bool ConfirmQuit();
  void NewFileClick();
  void FileOpenFromMenuClick();
  void FolderCreateMenuClick();
  void FileDeleteMenuClick();
  // The path under the last right press (empty for none).
  const QString &RFile() const { return rFile; }

  // How a book is opened: mode and file. By default through the command
  // module (open for authoring or presentation, insert otherwise).
  std::function<void(const QString &aMode, const QString &aFile)> OpenBook;
  // A new book; by default the command module's NewFile.
  std::function<void()> NewBook;
  // Ends the program; by default the command module's quit.
  std::function<void()> QuitAll;
  // The input box: caption and prompt; the text typed (empty when
  // cancelled).
  std::function<QString(const QString &aCaption, const QString &aPrompt)> AskText;

  QWidget *OpePanel;
  QPushButton *NewFileBtn;
  QPushButton *QuitBtn;
  QScrollArea *ThumbBox;
  QStatusBar *StatusBar;
  QMenu *PopupMenu1;
  QAction *NewFile;
  QAction *FileOpenFromMenu;
  QAction *FolderCreateMenu;
  QAction *FileDeleteMenu;

protected:
  void showEvent(QShowEvent *aEvent) override;
  void closeEvent(QCloseEvent *aEvent) override;
  void resizeEvent(QResizeEvent *aEvent) override;
  bool eventFilter(QObject *aWatched, QEvent *aEvent) override;

private:
  void FormOpen();
  void AddFolderEntries(const QString &aPath);
  // Lays the shelf out and puts back the scroll position of the last menu
  // (once, when the menu first shows).
  void RestoreShelf();
  // The menu frees itself once the choice is made.
  void CloseMenu();
  // The system state of the menu's context; null when it keeps none.
  TSysInfo *Sys() const;

  TCoreContext &FContext;
  std::unique_ptr<TBookshelf> FBookList;
  QWidget *FShelfHost = nullptr;
  std::unique_ptr<TPicture> FUpHolder;
  std::unique_ptr<TPicture> FBkHolder;
  QString FRootPath;
  QString rFile;
  bool FChosen = false;
  int FScrollToRestore = -1;
  Qt::MouseButton FPressButton = Qt::NoButton;
  Qt::KeyboardModifiers FPressModifiers;
  QPoint FPressGlobal;
};

// Start-up: the book menu factory of aContext, and the command module's
// "BookMenu" and "FileInsertMenu" show a menu (authoring or presentation,
// inserting).
void InstallBookMenu(TCoreContext &aContext);
// A menu of aContext in mode aMode when there is none: shown, with the
// mode window hidden, when it has entries. Answers the menu (null when none
// shows).
TBookMenuForm *MenuConstruct(TCoreContext &aContext, const QString &aMode);

} // namespace lumora
