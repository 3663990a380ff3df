#pragma once
// The window of author mode: a menu bar, a column of tool buttons on the
// left, a page area in the middle that hosts the base form scaled by a zoom
// choice between two memo strips, and a status bar. The author creator
// makes it on demand and closes it on every mode switch; its buttons only
// trigger the command module's actions. It lays the page out for the chosen
// zoom and hands the page area's home rectangle to the palette window.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "platform/graphics/Color.h"
#include "platform/graphics/Types.h"
#include "platform/ui/WindowPixels.h"
#include "shell/modes/ModeForm.h"

class QComboBox;
class QLabel;
class QMenuBar;
class QScrollArea;

namespace lumora {

class TCoreContext;
class TIniFile;
class TMetaBook;
class TSysInfo;

// ---- The page layout for a zoom ----

// A scroll box as the layout sees it: its size and the extent of what it
// holds. Its scroll bars (kScrollBar thick) show as a scroll box shows
// them: one where the content is wider (higher) than the box, the other as
// well when the first one's room is then missing.
struct TScrollBoxModel {
  static constexpr int kScrollBar = 17;
  int Width = 0;
  int Height = 0;
  int ContentWidth = 0;
  int ContentHeight = 0;
  bool HorzBar() const;
  bool VertBar() const;
  int ClientWidth() const { return Width - (VertBar() ? kScrollBar : 0); }
  int ClientHeight() const { return Height - (HorzBar() ? kScrollBar : 0); }
};

struct TAuthorLayoutInput {
  int WinWidth = 800; // the current book's page size
  int WinHeight = 600;
  double Zoom = 1.0;   // the zoom factor chosen
  int ClientWidth = 0; // the page area (BasePanel)
  int ClientHeight = 0;
  int FormClientHeight = 0;
  TScrollBoxModel Box; // the scroll box as it stands before the layout
};

struct TAuthorLayout {
  int W = 0; // the page size at the zoom, rounded halves to even
  int H = 0;
  TRect Memo1;  // the left memo strip
  TRect Memo2;  // the bottom memo strip
  TRect Scroll; // the scroll box holding the page
  TRect Anchor; // the 5 x 5 panel that sets the scroll range
  TRect Base;   // the base form inside the scroll box
};

// Places the memo strips, the scroll box and the page for a zoom: the left
// strip takes up to 146 pixels of what the page leaves free, the bottom
// strip up to 84, the page is centred in what remains; a page larger than
// the area fills it and scrolls.
TAuthorLayout LayoutAuthorPage(const TAuthorLayoutInput &aIn);

// The first line width and colours of new figures ([初期値] 線の幅, 線の色,
// 面の色 of the settings; colours by name or number).
struct TInitialValues {
  int LineWidth = 1;
  TColor LineColor = clBlack;
  TColor FaceColor = clWhite;
};
TInitialValues ReadInitialValues(const TIniFile &aIni);

// The zoom factors of the zoom box, by item index.
inline constexpr double kAuthorZooms[] = {0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0};

class TAuthorForm : public TModeForm {
  Q_OBJECT
public:
  // The width of the tool column and the largest memo strips.
  static constexpr int kOpeWidth = 70;
  static constexpr int kMemo1Width = 146;
  static constexpr int kMemo2Height = 84;
  static constexpr int kMenuHeight = 33;

  // Builds the window (FormCreate): the panels, the tool buttons in their
  // mediator (bound to the command module's actions that exist), the first
  // values of new figures from the settings, the home rectangle. The window
  // serves the program context aContext.
  TAuthorForm(TCoreContext &aContext, TBaseForm *aBase);

  // ---- Panels and controls of author mode ----
  QMenuBar *ActionMainMenuBar1 = nullptr;
  QScrollArea *ScrollPanel = nullptr;
  QWidget *Anchor = nullptr;
  QComboBox *SizeChangeComboBox = nullptr;
  QLabel *StatusPanel2 = nullptr;

  TP1PicButton *BookMenuButton = nullptr;
  TP1PicButton *ExecButton = nullptr;
  TP1PicButton *ReferLineButton = nullptr;
  TP1PicButton *AdsorbButton = nullptr;
  TP1PicButton *PropButton = nullptr;
  TP1PicButton *ObjLinkBtn = nullptr;
  TP1PicButton *PartsWinBtn = nullptr;
  TP1PicButton *TextBtn = nullptr;
  TP1PicButton *FuncButton = nullptr;
  TP1PicButton *UserObjBtn = nullptr;
  TP1PicButton *SaveButton = nullptr;
  TP1PicButton *QuitBtn = nullptr;
  TP1PicButton *PrePageBtn = nullptr;
  // Bound to the block-program command, outside the mediator.
  TP1PicButton *ProgrammingBtn = nullptr;

  // ---- Fields ----
  bool ResourceSW = false;
  bool FOpenColorParette = false;
  bool FCanClose = false;
  int LineWidth = 1;
  TColor LineColor = clBlack;
  TColor FaceColor = clWhite;

  // The command module's close prompt (true: the document may close);
  // none counts as yes.
  std::function<bool(bool aDlg)> CloseDlg;
  // Closes the colour picker when there is one (after a yes to closing).
  std::function<void()> CloseColorPicker;

  // The zoom factor of the zoom box's selected item.
  double Zoom() const;
  // Selects the zoom item aIndex (0 = "50%" ... 7 = "400%") and lays the
  // page out (SizeChangeComboBoxChange).
  void SetZoomIndex(int aIndex);

  // The outer window size a book needs at the chosen zoom: the page, the
  // tool column, the memo strips, the menu and status bars and the frame.
  TRect getClient(TMetaBook *aBook) const;
  void UpdateConstrains(int aMinWidth, int aMinHeight);
  // The free-resource text of the status bar: empty on this platform.
  QString ResourceMeter() const;

  // Lays the page out for the chosen zoom (also after a new file and a new
  // page size).
  void FormResize();
  // The page display: the page text, the caption with the file name, the
  // resource meter.
  void PagePaint();
  // Asks the close prompt (CloseDlg(CanQuit)); a yes closes the palette
  // window and the colour picker. The answer is kept in FCanClose.
  bool FormCloseQuery() override;
  // The end of closing: with CanQuit the program ends; otherwise the mouse
  // handler rests in its null state.
  void FormClose() override;
  // Takes the base form into the scroll box and shows it there.
  void TakeBase();

  // ---- Handlers of the tool buttons and the status bar ----
  void BtnMouseDown(TP1PicButton *aSender);
  void ObjRotateBtnMouseDown(TP1PicButton *aSender);
  void AltButtonMouseUp(TP1PicButton *aSender);
  void PageBtnMouseUp();
  void ClearButtonMouseUp();
  void FaceClMouseUp();
  void ReferButtonMouseUp();
  void StatusBarDblClick();
  void StatusBarMouseUp(Qt::KeyboardModifiers aShift);
  void Memo1PanelDblClick() { MemoDblClick(0); }
  void Memo2PanelDblClick() { MemoDblClick(1); }

  // Where the palette window goes home: along the page area's left edge.
  TRect HomeRect() const;

protected:
  void showEvent(QShowEvent *aEvent) override;
  void moveEvent(QMoveEvent *aEvent) override;
  void changeEvent(QEvent *aEvent) override;
  bool eventFilter(QObject *aWatched, QEvent *aEvent) override;

private:
  // The system state of the window's context; null when it keeps none.
  TSysInfo *Sys() const;
  void BuildPanels();
  void BuildButtons();
  void RegisterButtons();
  void LayoutOpePanel();
  void MemoDblClick(int aNo);
  void InstallHomeRect();
  TScrollBoxModel CurrentBox() const;

  QWidget *FScrollContent = nullptr;
  bool FLayingOut = false;
  // The window's pixels, readied as it is shown.
  TWindowPixels FPixels;
  TCoreContext &FContext;
};

} // namespace lumora
