#pragma once
// The user-part board "ユーザーオリジナル": a window of its own in which a
// user part is built or changed with the author tools, on a drawing surface
// of its own (the editing-board base), with its own stamp and still stores,
// its own author undo stack and its own Save and Quit keys, and with the
// save and open panel at its bottom. While the board is open these stand in
// for the program's; when it closes everything is put back in the reverse
// order, also when the opening fails part-way (TBoardSwap).
//
// A new part built on the board lives on only in the part files saved from
// it: the board frees it when it closes. A part taken from the page is
// edited in place and stands at its old place again afterwards.
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

#include "author_windows/SaveCompo.h"
#include "shell/books/CloseOKDlg.h"
#include "shell/modes/AuthorHandler.h"

class QAction;
class QMenuBar;

namespace lumora {

class TButtonMediator;
class TCoreContext;
class TCustomBaseForm;
class TSysInfo;
class TP1PicButton;
class TP1Graphic;
class TUserObjDe;

// The author mouse handler of the board: the author handler's states in
// the making context of a separate board, creating the palette's choice in
// the part.
class TUserObjHandler : public TAuthorHandler {
  Q_OBJECT
public:
  using TAuthorHandler::Construct;
  using TAuthorHandler::TAuthorHandler;
  void Construct(TMouseEventHandler *aHandler, TUserObjDe *aUserObj);
};

// Program-wide state the board puts in place of the program's own: each
// step records how to put it back; the destructor puts everything back in
// the reverse order.
class TBoardSwap {
public:
  TBoardSwap() = default;
  ~TBoardSwap();
  TBoardSwap(const TBoardSwap &) = delete;
  TBoardSwap &operator=(const TBoardSwap &) = delete;
  // Runs aRestore when the swap is undone (last added, first run).
  void Add(std::function<void()> aRestore) { FRestore.push_back(std::move(aRestore)); }
  // Puts everything back now.
  void Restore();

private:
  std::vector<std::function<void()>> FRestore;
};

class TUserObjForm : public QMainWindow, public ICompoFileHost {
  Q_OBJECT
public:
  // Opens the board over aTarget (a new empty part when null) in aContext,
  // whose state the board stands in for while it is open; aNewObj tells
  // whether the part is new (else it was taken from the page). The board
  // closes before aContext ends.
  TUserObjForm(TCoreContext &aContext, QWidget *aOwner, TUserObjDe *aTarget, bool aNewObj);
  ~TUserObjForm() override;

  // ---- ICompoFileHost ----
  bool IsAvailableObj() override;
  bool SaveToFile(const QString &aFileName, const QStringList &aHeader) override;
  bool LoadFromFile(const QString &aFileName, QStringList &aHeader) override;
  bool LoadEmfFile(const QString &aFileName, QStringList &aHeader) override;
  void FilePanelClose() override;
  void ClearUndo() override;

  void ShowBoardFilePanel();
  void RefreshObj();
  TRect BaseRect() const;
  // Where the palette goes while the board shows: down the tool column.
  TRect BoardHomeRect() const;
  // The palette window's "メニュー" item.
  void SetPaletteMenuEnabled(bool aValue) const;

  // Whether quitting asks "保存しますか。" first.
  bool CanCloseWithoutPrompt() const;
  // The quit and return buttons: the save question, then closing.
  void QuitBtnMouseUp();
  // The guide-line button: a "基準線" at (320, 270).
  void ReferLineBtnMouseUp();
  void SaveButtonMouseUp() { ShowBoardFilePanel(); }
  void FileOpenButtonMouseUp();
  // Closes the board without the question (Ctrl+Q, the close box).
  void QuitExecute() { close(); }
  // A menu of the board opens: the command module's update, then the
  // eyedropper and paint-bucket checks follow the grab state.
  void ActionMainMenuBar1Popup();

  // The save question; by default the close dialog. Tests replace it.
  std::function<TCloseResult()> AskSave;

  TUserObjDe *UserObj() const { return FUserObj; }
  TUserObjHandler *GrabHandle() const { return FGrabHandle; }
  TCustomBaseForm *BaseForm() const { return FBaseForm; }
  TCompoFileForm *LoadSaveForm() const { return FLoadSaveForm; }
  TButtonMediator *BtnMediator() const { return FBtnMediator.get(); }
  bool FilePanelShowing() const;

  QWidget *OpePanel = nullptr;
  QWidget *CompoPanel = nullptr;
  QWidget *FilePanel = nullptr;
  TP1Graphic *FaceCl = nullptr;
  TP1PicButton *ReferLineBtn = nullptr;
  TP1PicButton *AdsorbButton = nullptr;
  TP1PicButton *FileOpenButton = nullptr;
  TP1PicButton *SaveButton = nullptr;
  TP1PicButton *QuitBtn = nullptr;
  TP1PicButton *RetButton = nullptr;
  // The board's own actions.
  QAction *FileOpen = nullptr;
  QAction *FileSaveAs = nullptr;
  QAction *FileSave = nullptr;
  QAction *Quit = nullptr;

protected:
  void closeEvent(QCloseEvent *aEvent) override;
  // Minimising the board minimises the whole program: the program's tool
  // windows (the palette, the property box) go with it and come back when
  // the board does.
  void changeEvent(QEvent *aEvent) override;
  void showEvent(QShowEvent *aEvent) override;
  void resizeEvent(QResizeEvent *aEvent) override;

private:
  void BuildMenus();
  void BuildButtons();
  void LayoutPanels();
  // What closing does before the window goes: the part's editing ends, the
  // program's state comes back, the author window shows.
  void FormClose();
  // The system state of the board's context; null when it has none.
  TSysInfo *System() const;

  TCoreContext &FContext;
  std::unique_ptr<TBoardSwap> FSwap;
  std::shared_ptr<TButtonMediator> FBtnMediator;
  TCustomBaseForm *FBaseForm = nullptr;
  TUserObjHandler *FGrabHandle = nullptr;
  TUserObjDe *FUserObj = nullptr;
  // The part when the board made it or was handed a new one.
  std::unique_ptr<TUserObjDe> FOwnedObj;
  TCompoFileForm *FLoadSaveForm = nullptr;
  bool FNewObj = false;
  bool FClosed = false;
  QPointer<QWidget> FAuthorForm;
  // The tool windows hidden while the board is minimised.
  QList<QPointer<QWidget>> FHiddenTools;
};

// The board open now in aContext; null when none.
TUserObjForm *UserObjBoard(const TCoreContext &aContext);
// Opens the board for a new part made in aContext (which the board then
// owns); false when it could not be opened.
bool OpenNewPartBoard(TCoreContext &aContext);
// Installs the board in aContext: the part's "編集開始" opens it, and the
// command "ユーザーオリジナル" (CompositWindow) edits the selected part or a
// new one.
void InstallUserObjBoard(TCoreContext &aContext);

} // namespace lumora
