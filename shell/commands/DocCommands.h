#pragma once
// The document commands of the command module: a new book, opening (from
// the open dialog, the recent-file list or a dropped file), saving, saving
// as, saving for tablets, quitting and the mode switches. They keep the
// file names the dialogs show between runs, and add every book opened to
// the recent-file list.
#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>

#include "shell/commands/CommandSettings.h"

namespace lumora {

class TAction;
class TCoreContext;
class TSysInfo;

class TDocCommands {
public:
  // The commands of the program context aContext.
  TDocCommands(TCoreContext &aContext, TCommandSettings aSettings);

  const TCommandSettings &Settings() const { return FSettings; }

  // The file names the open, save and tablet-save dialogs show.
  QString OpenFileName;
  QString SaveFileName;
  QString TabletFileName;
  // Where the dialogs start: the teaching-material folder.
  QString InitialFolder() const;

  // The file dialogs: given the filter (in the "title|patterns" form),
  // the folder and the file name, answer the chosen file ("" when
  // cancelled). Replaceable in tests; by default Qt's dialogs.
  using TFileDialog = std::function<QString(const QString &aFilter, const QString &aFolder,
                                            const QString &aFileName)>;
  TFileDialog OpenDialog;
  TFileDialog SaveDialog;
  // The question before a file of another format is replaced; true for OK.
  // By default the file alert dialog.
  std::function<bool(const QString &aText)> AskOverwrite;

  // ---- New and open ----
  // A new empty book of 800 x 600 named "New File" in the author window
  // (after the close prompt).
  void NewFileExecute();
  // The close prompt (a no keeps the document and opens nothing), then the
  // open dialog, then the book opened.
  bool FileOpenExecute();
  // Opens aFile in the current mode. A file that cannot be read leaves a
  // new empty book and says why; a good one goes to the recent-file list.
  // The callers ask the close prompt first; the mode switch, which opens
  // the document it left, asks nothing.
  bool FileOpenAccept(const QString &aFile);
  // The recent-file list, newest first.
  QStringList RecentFiles() const;
  // Opens the recent file aFile when it exists, after the close prompt.
  bool OpenRecentFile(const QString &aFile);

  // ---- Save ----
  // Saves over the open book's own file when it exists, else asks.
  bool FileSaveExecute();
  // The save-as dialog, then FileSaveAs1Accept.
  bool FileSaveAs1Execute();
  // Saves the current book as aFile: a file of another extension than the
  // program's that exists is replaced only after the question; saving to
  // another extension is reported. Answers whether it was written.
  bool FileSaveAs1Accept(const QString &aFile);
  // The tablet dialog, then FileSaveAs3Accept.
  bool FileSaveAs3Execute();
  // The same for the tablet form: the book keeps its own name.
  bool FileSaveAs3Accept(const QString &aFile);

  // ---- The document's folder and inserting ----
  // Shows the folder of the open book's file in the desktop's file
  // manager; a book not saved yet, a folder gone or a failed start is said
  // in a message.
  void OpenHolderExecute();
  // Opens aFolder in the file manager; true when it started. By default
  // the desktop's handler of folder addresses. Replaceable in tests.
  std::function<bool(const QString &aFolder)> OpenFolder;
  // Inserts the pages of the book named by the system state's file name
  // before the current page (after the insert question). Afterwards the
  // system state names the open book again. True when pages were inserted.
  bool InsertFileExecute();

  // ---- Dropped files ----
  // The first file only: a picture, sound, movie or text file becomes an
  // object at aAt (page coordinates); any other file opens as a book after
  // the open check and the close prompt. Raises lumora::Exception with the
  // check's message.
  void AcceptDropFiles(const QStringList &aFiles, QPoint aAt);

  // ---- Quitting and the mode switches ----
  // The close prompt, then QuitALL.
  void QuitExecute();
  // Closes the book and ends the program (the author window's close).
  std::function<void()> QuitAll;
  // "  終わりますか" with OK and No; true for OK.
  bool CloseQuery();
  void ExecuteExecute(TAction *aAction);
  void AuthoringExecute(TAction *aAction);

private:
  // The save itself; aTablet keeps the book's name and the system state's
  // file name.
  bool SaveAs(const QString &aFile, bool aTablet);
  // The system state of the commands' context; null when it keeps none.
  TSysInfo *Sys() const;

  TCoreContext &FContext;
  TCommandSettings FSettings;
};

// The messages of the document commands.
namespace msg {
QString OverwriteOtherFormat(const QString &aFileName);
QString SavedInOtherFormat(const QString &aFileName);
QString OverwriteTabletFormat(const QString &aFileName);
QString SavedInTabletFormat(const QString &aFileName);
QString HolderOfUnsavedBook();
QString HolderMissing(const QString &aFolder);
QString HolderNotOpened(const QString &aFolder);
} // namespace msg

} // namespace lumora
