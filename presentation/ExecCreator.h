#pragma once
// The presentation creator: owns the presentation book, the saved-pages
// book, the presentation handler and window, and for each stay in
// presentation the undo stack; switches the program from authoring to
// presentation through the book stream. Also the mode actions ("Execute",
// "Authoring", "PageSave", "ResetPage", "NextPage", "PrePage") until the
// command module takes them over, and the installation of presentation
// into the program.
#include <QObject>
#include <functional>
#include <memory>
#include <vector>

#include "core/system/SysInterfaces.h"

namespace lumora {

class IGraphicPanel;
class TAction;
class TBaseForm;
class TCoreContext;
class TExecBook;
class TExecForm;
class TExecHandler;
class TExUndo;
class TMetaBook;
class TSaveBook;
enum TPosition : int;

class TExecutCreator : public IExecCreator {
public:
  // Reads the settings, makes the book stream when there is none, the
  // presentation book and the saved-pages book, and the presentation
  // handler over aBase (hidden until presentation starts), all in the
  // program context aContext.
  TExecutCreator(TCoreContext &aContext, TBaseForm *aBase);
  ~TExecutCreator() override;
  TExecutCreator(const TExecutCreator &) = delete;
  TExecutCreator &operator=(const TExecutCreator &) = delete;

  TExecHandler *ExecHandler() const { return FHandler; }
  TExecBook *Book() const { return FBook.get(); }
  TSaveBook *SavedPages() const { return FSaveBook.get(); }
  TExecForm *Form() const { return FForm.get(); }
  // Makes the presentation window over the page surface; tests replace it
  // with one that fails.
  std::function<std::unique_ptr<TExecForm>(TBaseForm *aBase)> MakeForm;

  // Author to presentation: the author book written into the book stream
  // and read into the presentation book (or, when the stream is empty, the
  // system state's file opened), shown fitted at the author's page. When
  // presentation cannot start (its window cannot be made, the stream cannot
  // be read whole), the program is back in authoring with the author book
  // as it was and lumora::Exception with msg::CannotPresent is raised; what
  // the file opener raises passes on as it is.
  void AuthorToExecute();
  // Makes the presentation window when there is none, puts it in place
  // and makes the presentation handler the system state's.
  void ExecConstruct(int aPosition);
  void CloseExec(bool aCanQuit);
  void ExecPageChanged();
  // The zoom that fits the current book to aPanel; the work page (and its
  // common page) are shown at it when it is not 1.
  long double FitExecZoom(IGraphicPanel *aPanel);

  // ---- IModeCreator / IExecCreator ----
  bool WindowExists() const override;
  bool WindowShowing() const override;
  int ModePage() const override;
  void CloseMode(bool aCanQuit) override { CloseExec(aCanQuit); }
  void EnterMode() override { AuthorToExecute(); }
  bool CloseQuery() override;
  bool Sizeable() const override;
  void SetSizeable(bool aValue) override;
  void ResetPage() override;
  void OpenExecBook(const QString &aFileName) override;
  void ClearSavedPages() override;
  void SavePage() override;

private:
  bool InExec() const;
  // The system state of the creator's context; null when it keeps none.
  TSysInfo *Sys() const;
  // The switch itself, from the author book aAuthor at aPage; aOpening is
  // set while the file opener runs.
  void Present(TMetaBook *aAuthor, int &aPage, bool &aOpening);
  // Undoes a switch that failed: presentation's book and window go, and
  // the author book is read back from the book stream, at aPage.
  void BackToAuthoring(int aPage);
  void CreateExecBooks();
  void CloseExecBook();
  void MakeActions();

  TCoreContext &FContext;
  TBaseForm *FBase;
  std::unique_ptr<TExecBook> FBook;
  std::unique_ptr<TSaveBook> FSaveBook;
  TExecHandler *FHandler = nullptr; // a child of the base form
  std::unique_ptr<TExecForm> FForm;
  std::unique_ptr<TExUndo> FUndo;
  std::vector<std::unique_ptr<TAction>> FActions;
  // The mode switches the actions put off run while this stands: it goes
  // first as the creator is freed.
  std::unique_ptr<QObject> FLater = std::make_unique<QObject>();
};

// Makes presentation part of the program: its part of the context
// (TExecContext), its book classes registered for presentation mode and the
// presentation creator made at start-up, all in aContext.
void InstallPresentation(TCoreContext &aContext);

} // namespace lumora
