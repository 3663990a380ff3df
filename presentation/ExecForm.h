#pragma once
// The presentation window: hosts the base form in its graphic panel, fits
// that panel to the book's aspect ratio, and offers the presentation tool
// bar (selection tools, pens, colour, undo, page reset, page save, print,
// picture export, page navigation), the row of saved-page buttons, the
// arrow-key nudge of the active object, dropped files and the close
// request. The presentation creator makes it, shows it, asks it for the
// window size a book needs, locks its resizing while animations run and
// closes it when presentation ends; it then frees itself.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "core/book/MetaBook.h"
#include "core/model/CoreContext.h"
#include "platform/graphics/Types.h"
#include "presentation/ExecWindow.h"
#include "shell/modes/ModeForm.h"

namespace lumora {

class TAction;
class TCoreContext;
struct TExecContext;

// The page area of the window: the base form lies in it while the window
// shows; the page zoom is fitted to its client rectangle.
class TGraphicPanel : public QWidget, public IGraphicPanel {
  Q_OBJECT
public:
  explicit TGraphicPanel(QWidget *aParent = nullptr);
  TRect ClientRect() const override;
  bool Showing() const override;
};

class TExecForm : public TModeForm, public IExecWindow {
  Q_OBJECT
public:
  // The presentation window colour of the settings ([スタイル] ウィンド色)
  // when the creator read none.
  static constexpr TColor kDefaultWindowColor = 13159887;
  // The number of saved-page buttons: RetPgBtn and SV1 .. SV30.
  static constexpr int kSavePageButtons = 31;

  // Builds the window (FormCreate): the panels, the tool buttons in their
  // mediator, the keys, the saved-page buttons (hidden). It becomes the
  // presentation window of its context.
  // aOwner may not be aBase, which lies inside the window while it shows
  // (the base form as owner counts as none). The window serves the program
  // context aContext.
  TExecForm(TCoreContext &aContext, TBaseForm *aBase, QWidget *aOwner = nullptr);
  // Cleans up the mediator and forgets the program-wide references; gives
  // the base form back when it still lies in the graphic panel.
  ~TExecForm() override;

  // ---- Panels and controls of presentation mode ----
  QWidget *TopPanel = nullptr;
  QWidget *OpcnLRPnl = nullptr;
  QWidget *SvPagePnl = nullptr;

  TP1PicButton *MenuButton = nullptr;
  TP1PicButton *ModeButton = nullptr;
  TP1PicButton *LineButton = nullptr;
  TP1PicButton *MultiLineBtn = nullptr;
  TP1PicButton *PenButton = nullptr;
  TP1PicButton *SavePageBtn = nullptr;
  TP1PicButton *ExUndoBtn = nullptr;
  TP1PicButton *ResetBtn = nullptr;
  TP1PicButton *PrintButton = nullptr;
  TP1PicButton *SaveByPictBtn = nullptr;
  TP1PicButton *CloseButton = nullptr;
  TP1PicButton *BackPageBtn = nullptr;
  TP1PicButton *GoRightBtn = nullptr;
  TP1PicButton *GoLeftBtn = nullptr;
  TP1PicButton *RetPgBtn = nullptr;
  TP1PicButton *SvToFlBtn = nullptr;

  // ---- Own actions ----
  TAction *StraightLine = nullptr;
  TAction *MultiLine = nullptr;
  TAction *FreeLine = nullptr;
  TAction *PrintPage = nullptr;
  TAction *SavePageToJpeg = nullptr;
  TAction *ExUndoAction = nullptr;
  TAction *Next_Page = nullptr;
  TAction *Back_Page = nullptr;
  TAction *PageListAction = nullptr;
  TAction *SavePageList = nullptr;
  TAction *ClearStateAction = nullptr;
  TAction *MemoShow = nullptr;

  // The command module's close question (true: the program may end); none
  // counts as yes. Asked only when CanQuit.
  std::function<bool()> CloseQuestion;
  // The file dialog of the picture export: given the initial folder and
  // file name, answers the chosen file ("" when cancelled). Replaceable in
  // tests; by default a Qt save dialog with the JPEG filters.
  std::function<QString(const QString &aFolder, const QString &aFileName)> SavePictureDialog;

  // The window colour ([スタイル] ウィンド色 as the presentation creator
  // read it).
  void SetFormColor(TColor aColor);

  // ---- IExecWindow ----
  // The panel the page is fitted to (the window's GraphicPanel).
  TGraphicPanel *GraphicPanel() override { return FGraphicPanel; }
  void InvalidateMemos() override;
  // Minimum width 400, minimum height 536.
  void UpdateConstrains() override;
  // The window is always sizeable by its border: true.
  bool GetSizeable() const override { return true; }
  // False locks resizing, removes the maximise button, disables the
  // command module's "PrintDlg1" and gives PrintButton the hint
  // "アニメ中は印刷できません"; true undoes it all (hint "印刷").
  void SetSizeable(bool aValue) override;
  // After a page change: the mediator's state cleared, the page text in
  // the status bar ("n/last" or "共通頁"), the caption.
  void PagePaint() override;
  // Pen mode goes on while the pen selector shows, after an undo or a page
  // turn put the page handler back to its normal state: the pen state is
  // made again on the page shown and its pen button is down again.
  void KeepPenMode();

  // The client rectangle a book needs: (0, 0, OpePanel width + WinWidth,
  // SvPagePnl height + WinHeight + status-bar height).
  TRect getClient(TMetaBook *aBook) const;
  // The window rectangle for a client rectangle that does not fit the
  // desktop work area.
  TRect getFormRect(TMetaBook *aBook, TRect aClientRect) const;
  // The same with a given work area and frame (window size minus client
  // size), for tests and for callers that know them.
  TRect getFormRect(TMetaBook *aBook, TRect aClientRect, TRect aWorkArea, QSize aFrameExtra) const;

  // The close request: passes once accepted; with CanQuit it is refused
  // unless CloseQuestion agrees. When it passes, the colour picker and the
  // pen selector close.
  bool FormCloseQuery() override;
  // The end of closing: the base form given back; with CanQuit the program
  // ends, otherwise the mouse handler rests and the window frees itself.
  void FormClose() override;
  // The layout: the graphic panel sized to the book's aspect ratio inside
  // BasePanel, the base form filling it (nothing while resizing is locked).
  void FormResize();
  // The saved-page buttons show the saved-pages book's entries.
  void RefreshSavePageButtons();
  // The saved-page buttons in list order (RetPgBtn, SV1 .. SV30).
  const std::vector<TP1PicButton *> &SavePageButtons() const { return FSavePgList; }
  // A click on a saved-page button (RetPgBtn or SVn).
  void SVMouseUp(TP1PicButton *aButton);
  // Writes the saved pages to their file.
  void SvToFlBtnMouseUp();
  // Page reset of the presentation book.
  void ResetBtnMouseUp();
  // Moves the operation panel right (aTag 0) or left (aTag 1).
  void GoBtnMouseUp(int aTag);
  // Nudges the active object by (aDx, aDy) page pixels.
  void MoveKeyExecute(int aDx, int aDy);
  // The picture export of the page shown; false when nothing was written.
  bool SavePageToJpegExecute();
  // Hands dropped files to AcceptDropFiles and shows a failure; a book of
  // an older format is sent to author mode.
  void DropFiles(const QStringList &aFiles) override;
  // The home rectangle of a palette window (screen coordinates): at the
  // window's top, the palette's edge on the operation panel's outer edge;
  // the pen selector's beside the panel, below the saved-page row. Empty
  // while the window is not showing.
  TRect GetHomeRect(QWidget *aForm) const;

  // Whether resizing is locked (SetSizeable(false)).
  bool LockResize() const { return FLockResize; }

protected:
  void showEvent(QShowEvent *aEvent) override;
  // A move in the normal state is remembered; a restore goes back there.
  void moveEvent(QMoveEvent *aEvent) override;
  void changeEvent(QEvent *aEvent) override;
  bool event(QEvent *aEvent) override;

private:
  void BuildPanels();
  // Places the panels and the buttons in the window's client area.
  void LayoutPanels();
  void BuildButtons();
  void BuildActions();
  void RegisterButtons();
  void FormShow();
  void ToolButtonPressed(TP1PicButton *aButton);
  void ToolButtonReleased(TP1PicButton *aButton);
  // A pen action; aButton is the picture button that invoked it (null for
  // a key).
  void PenToolExecute(TAction *aAction, TP1PicButton *aButton);
  void RehomePalettes();
  // Presentation's part of the window's context.
  TExecContext &Exec() const;

  TCoreContext &FContext;
  TGraphicPanel *FGraphicPanel = nullptr;
  std::vector<TP1PicButton *> FSavePgList;
  bool FLockResize = false;
  bool FICanClose = false;
  // The operation panel lies on the right.
  bool FOpeRight = false;
  QString FPictureFolder;
};

// The presentation window of aContext; null when none.
TExecForm *ExecForm(const TCoreContext &aContext);

} // namespace lumora
