/*
 * Runs the presentation window: a tool column, a top strip with the saved-page row, a status bar
 * and a graphic panel that takes in the shared page surface while presenting. The constructor
 * builds panels, actions and buttons, and then RegisterButtons ties them together, so that step
 * must come last. Tool buttons work through the button mediator and commands found by name, while
 * the pens go through PenToolExecute and the pen selector. Resizing runs from LayoutPanels to
 * FormResize, which fits the page area to the current book's proportions. On closing,
 * FormCloseQuery shuts the palettes and FormClose gives the surface back.
 */
#include "presentation/ExecForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGestureEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QSwipeGesture>
#include <QWindow>

#include "core/drawable/DrawExe.h"
#include "core/geometry/Geometry.h"
#include "core/model/CommonObj.h"
#include "core/model/CoreContext.h"
#include "core/model/MakeInfo.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "core/system/Utilities.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/JpegImage.h"
#include "platform/system/Exception.h"
#include "platform/system/SafeSave.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageBox.h"
#include "presentation/ExUndo.h"
#include "presentation/ExecBook.h"
#include "presentation/ExecContext.h"
#include "presentation/PenEvents.h"
#include "presentation/PenSelector.h"
#include "presentation/SpriteList.h"
#include "shell/books/BaseForm.h"
#include "shell/commands/PageCommands.h"
#include "shell/controls/Action.h"
#include "shell/controls/ButtonMediator.h"
#include "shell/controls/ColorPicker.h"
#include "shell/controls/P1Graphic.h"
#include "shell/controls/PicButton.h"
#include "shell/controls/ProgramTitle.h"
#include "shell/controls/ToolGlyphs.h"
#include "shell/input/Drag.h"
#include "shell/input/Grips.h"
#include "shell/input/MouseHandler.h"
#include "shell/input/PaletteChoice.h"
#include "shell/modes/CommandActions.h"
#include "shell/modes/ModeCreator.h"

namespace lumora {

namespace {

// Pixel sizes of the window's fixed parts. The placing code and the window size reckoned from a
// book both use them, so a change here moves both together.
constexpr int kTopHeight = 31;
constexpr int kOpcnWidth = 69;
constexpr int kOpeWidth = 70;
// Less than kOpeWidth, so LayoutPanels, which takes the larger of the two, makes the column 70
// wide unless the panel's minimum is raised.
constexpr int kOpeMinWidth = 68;
constexpr int kStatusHeight = 19;
constexpr int kToolSize = 30;
constexpr int kSavePageSize = 18;
constexpr int kMinWidth = 400;
constexpr int kMinHeight = 536;
constexpr TColor kCream = 0xF0FBFF;

// DropFiles looks for this text in a failure message to recognise an old file, so it must keep
// matching the wording of the message raised.
const QString kOldFileMark = QStringLiteral("V2.0以前のファイル");

TP1PicButton *NewButton(QWidget *aParent, const QString &aName, const QString &aSymbol,
                        int aSize = kToolSize, TPicBtnKind aKind = bkButton) {
  return NewToolButton(aParent, aName, aSymbol, aSize, aKind);
}

// The pen selector of aExec while it shows; a closed one waits to be freed.
TPenSelctor *OpenPenSelector(const TExecContext &aExec) {
  TPenSelctor *pen = aExec.PenSelector;
  return pen && pen->isVisible() ? pen : nullptr;
}

// Does nothing when no selector shows, so callers need not ask first.
void ClosePenSelector(const TExecContext &aExec) {
  if (TPenSelctor *pen = OpenPenSelector(aExec)) pen->Close();
}

void CloseColorPicker(const TCoreContext &aContext) {
  if (TColorPicker *picker = TColorPicker::Current(aContext)) picker->close();
}

} // namespace

// Asks with ExecContextIfAny, so a mere question about the window does not make presentation's
// part of the context. Null both when that part is missing and when it has no window.
TExecForm *ExecForm(const TCoreContext &aContext) {
  const TExecContext *exec = ExecContextIfAny(aContext);
  return exec ? exec->ExecForm : nullptr;
}

// ---- TGraphicPanel ----

TGraphicPanel::TGraphicPanel(QWidget *aParent) : QWidget(aParent) {
  setObjectName(QStringLiteral("GraphicPanel"));
  // Opaque: the base form covers it; no pop-up menu.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setContextMenuPolicy(Qt::NoContextMenu);
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, ToQColor(kCream));
  setPalette(palette);
  // StrongFocus takes the focus by Tab as well as by click; the memo panels pass theirs on to this
  // panel.
  setFocusPolicy(Qt::StrongFocus);
}

// In the panel's own coordinates: Left and Top are 0 wherever FormResize has centred it.
// TExecutCreator::FitExecZoom needs just the width and height.
TRect TGraphicPanel::ClientRect() const {
  return Rect(0, 0, width(), height());
}

// False also while the window around the panel is hidden, since Qt counts a child as visible only
// when its ancestors are.
bool TGraphicPanel::Showing() const {
  return isVisible();
}

// ---- TExecForm: creation ----

TExecForm::TExecForm(TCoreContext &aContext, TBaseForm *aBase, QWidget *aOwner)
    // The base form is put into this window's graphic panel, so it can
    // never be the window's parent as well.
    : TModeForm(aContext, aBase, aOwner == aBase ? nullptr : aOwner), FContext(aContext) {
  // The title bar's buttons are named in full, so that the maximise box
  // alone can come and go (SetSizeable) while the others stay.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  setObjectName(QStringLiteral("ExecForm"));
  setWindowTitle(ProgramTitle(FContext));
  setWindowIcon(QApplication::windowIcon());
  QFont font = this->font();
  // A size in pixels, not points, keeps captions in proportion to the buttons, whose sizes are in
  // pixels too.
  font.setPixelSize(12);
  setFont(font);
  // The panels come first because the buttons are made as their children. The buttons and actions
  // are then both there when RegisterButtons binds one to the other.
  BuildPanels();
  BuildActions();
  BuildButtons();
  // A colour to start with; TExecutCreator::ExecConstruct sets the context's window colour once
  // the window is made.
  SetFormColor(kDefaultWindowColor);
  // The base form's colour lies behind the page where the panel's aspect
  // leaves room.
  QPalette basePalette = BasePanel->palette();
  basePalette.setColor(QPalette::Window, ToQColor(TBaseForm::kFormColor));
  BasePanel->setPalette(basePalette);
  BasePanel->setAutoFillBackground(true);

  FBtnMediator = TButtonMediator::Create(FContext);
  RegisterButtons();
  ModeButton->SetState(bsDown);
  FaceCl->SetBackColor(255);

  // The saved-page buttons, hidden; the saved-pages book keeps as many
  // entries as there are buttons.
  FSavePgList.push_back(RetPgBtn);
  // Entry 0 is the button back to the presented page, so the numbered buttons start at 1 and a
  // button's index is also the number of the saved page it shows.
  for (int k = 1; k < kSavePageButtons; ++k) {
    auto *sv = NewButton(SvPagePnl, QStringLiteral("SV%1").arg(k), QString::number(k),
                         kSavePageSize, bkAltBtn);
    // Button k stands at x = 59 + (k - 1) * 22, so at 59, 81, 103 and so on, which leaves 4 pixels
    // between buttons 18 wide. The y is (31 - 18) / 2, rounded down to 6.
    sv->move(59 + (k - 1) * 22, (kTopHeight - kSavePageSize) / 2);
    FSavePgList.push_back(sv);
  }
  for (int k = 0; k < int(FSavePgList.size()); ++k) {
    TP1PicButton *button = FSavePgList[std::size_t(k)];
    button->hide();
    // SVMouseUp hands the tag to SetPage, so it must stay equal to the index in the list.
    button->SetTag(k);
    button->OnMouseUp = [this](QWidget *aSender, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
      SVMouseUp(static_cast<TP1PicButton *>(aSender));
    };
  }
  TExecContext &exec = ExecContextOf(aContext);
  if (TSaveBook *saved = exec.SaveBook) saved->Param.SetObjValue(int(FSavePgList.size()));
  RetPgBtn->hide();
  SvToFlBtn->hide();

  UpdateConstrains();
  CanQuit = true;
  // ExecConstruct makes the presentation book current before it makes the window, so this first
  // size is the one that book needs. ExecConstruct then settles the final size and place.
  if (TMetaBook *book = CurrentBook(FContext)) {
    const int width = kOpeWidth + book->WinWidth;
    const int height = kTopHeight + book->WinHeight + kStatusHeight;
    resize(width, height);
  }
  // Qt delivers swipes only to a widget that has grabbed the gesture; event() acts on them.
  grabGesture(Qt::SwipeGesture);
  // Registered at the end, so a lookup through the context does not find this window half built.
  exec.ExecForm = this;
  exec.ExecWindow = this;
}

// Makes presentation's part when the context has none, so callers get a reference without a null
// test. The destructor uses ExecContextIfAny instead, so as not to make a new part while things
// are being taken down.
TExecContext &TExecForm::Exec() const {
  return ExecContextOf(FContext);
}

TExecForm::~TExecForm() {
  // The base form and the mediator go before the window stops being the
  // program-wide presentation window.
  ReleaseBase();
  DropMediator();
  // Freed later than its closing, the window may outlive the program
  // context it was made in: it forgets itself there only while that stands.
  TCoreContext *context = StandingContext();
  if (TExecContext *exec = context ? ExecContextIfAny(*context) : nullptr) {
    // Only its own entries are cleared: a window freed through deleteLater may go after a newer
    // one has registered itself, and that one must stay.
    if (exec->ExecForm == this) exec->ExecForm = nullptr;
    if (exec->ExecWindow == this) exec->ExecWindow = nullptr;
  }
}

// The client panel holds the top strip, the tool column and the base panel; the base panel holds
// the two memo panels and the graphic panel. No Qt layout manages them: LayoutPanels and
// FormResize set their places by hand.
void TExecForm::BuildPanels() {
  auto *client = new TResizePanel(this);
  client->setObjectName(QStringLiteral("ClientPanel"));
  setCentralWidget(client);

  TopPanel = new QWidget(client);
  TopPanel->setObjectName(QStringLiteral("TopPanel"));
  OpcnLRPnl = new QWidget(TopPanel);
  OpcnLRPnl->setObjectName(QStringLiteral("OpcnLRPnl"));
  SvPagePnl = new QWidget(TopPanel);
  SvPagePnl->setObjectName(QStringLiteral("SvPagePnl"));

  OpePanel = new QWidget(client);
  OpePanel->setObjectName(QStringLiteral("OpePanel"));
  OpePanel->setMinimumWidth(kOpeMinWidth);

  auto *base = new TResizePanel(client);
  base->setObjectName(QStringLiteral("BasePanel"));
  BasePanel = base;
  Memo1Panel = new QWidget(BasePanel);
  Memo1Panel->setObjectName(QStringLiteral("Memo1Panel"));
  Memo1BackPict = new TMemoPict(FContext, 0, Memo1Panel);
  Memo2Panel = new QWidget(BasePanel);
  Memo2Panel->setObjectName(QStringLiteral("Memo2Panel"));
  Memo2BackPict = new TMemoPict(FContext, 1, Memo2Panel);
  FGraphicPanel = new TGraphicPanel(BasePanel);
  FBaseHost = FGraphicPanel;
  for (QWidget *memo : {Memo1Panel, Memo2Panel}) {
    memo->hide();
    // Entering a memo panel gives the focus to the page.
    memo->setFocusProxy(FGraphicPanel);
  }

  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  // The constructor reckons the window's height with kStatusHeight and getClient with the bar's
  // actual height; fixing the height keeps the two in agreement.
  StatusBar->setFixedHeight(kStatusHeight);
  StatusBar->setSizeGripEnabled(false);
  StatusPanel0 = new QLabel(StatusBar);
  StatusPanel0->setFixedWidth(70);
  StatusPanel0->setAlignment(Qt::AlignCenter);
  StatusPanel1 = new QLabel(StatusBar);
  StatusPanel1->setFixedWidth(68);
  StatusBar->addWidget(StatusPanel0);
  StatusBar->addWidget(StatusPanel1);
  setStatusBar(StatusBar);

  // Set once the panels exist. A new size of the client panel makes LayoutPanels place the base
  // panel, and the base panel's own change of size then makes FormResize refit the page.
  client->OnResize = [this] { LayoutPanels(); };
  base->OnResize = [this] { FormResize(); };
}

// Makes two sorts of actions: those whose code runs in this window, and those that pass a
// command's name on. The keys are bound at the end; several run these actions, others run commands
// directly.
void TExecForm::BuildActions() {
  const auto own = [this](const QString &aName, const QString &aCaption, const QString &aHint,
                          std::function<void(TAction *)> aRun) {
    auto *action = new TAction(aName, this);
    action->SetCaption(aCaption);
    action->SetHint(aHint);
    action->OnExecute = std::move(aRun);
    return action;
  };
  // Keeps the name, not the command's action, and hands it over when the action runs. The window's
  // action can therefore be made before the command itself is registered.
  const auto command = [this](const QString &aName) {
    return [this, aName](TAction *) { ExecuteCommand(FContext, aName); };
  };
  // A pen action's caption names its pen.
  StraightLine = own(QStringLiteral("StraightLine"), kStraightPenName.toString(),
                     QStringLiteral("直線"), [this](TAction *a) { PenToolExecute(a, nullptr); });
  // Run without a button, a pen action closes the selector and drops the active object; it takes a
  // pressed pen button to open one. RegisterButtons therefore gives the pen buttons a click
  // handler that passes the button along.
  MultiLine = own(QStringLiteral("MultiLine"), kMultiLinePenName.toString(),
                  QStringLiteral("折れ線"), [this](TAction *a) { PenToolExecute(a, nullptr); });
  FreeLine = own(QStringLiteral("FreeLine"), kFreePenName.toString(), QStringLiteral("自由曲線"),
                 [this](TAction *a) { PenToolExecute(a, nullptr); });
  PrintPage = own(QStringLiteral("PrintPage"), QString(), QStringLiteral("印刷"),
                  command(QStringLiteral("PrintDlg1")));
  SavePageToJpeg =
      own(QStringLiteral("SavePageToJpeg"), QStringLiteral("絵で保存"),
          QStringLiteral("この頁を絵で保存"), [this](TAction *) { SavePageToJpegExecute(); });
  ExUndoAction =
      own(QStringLiteral("ExUndo"), QString(), QStringLiteral("アンドゥ"), [this](TAction *) {
        // CloseExec takes the undo stack out of the context, so it may be missing while the window
        // is still there.
        if (IExecUndo *undo = ExecUndo(FContext)) undo->ExecuteUndo();
        // Undo drops the selection and the state with it: a pen goes on.
        KeepPenMode();
      });
  Next_Page = own(QStringLiteral("Next_Page"), QStringLiteral("次ページ"), QString(),
                  command(QStringLiteral("NextPage")));
  Back_Page = own(QStringLiteral("Back_Page"), QStringLiteral("前ページ"), QString(),
                  command(QStringLiteral("PrePage")));
  PageListAction =
      own(QStringLiteral("PageList"), QString(), QStringLiteral("ページ一覧"), [this](TAction *) {
        // Both page-list actions run the same command and differ in the book they make current, so
        // the book has to be set before the command runs.
        if (Exec().ExecBook) SetCurrentBook(FContext, Exec().ExecBook);
        ExecuteCommand(FContext, QStringLiteral("PageList"));
      });
  SavePageList = own(QStringLiteral("SavePageList"), QString(), QStringLiteral("保存ページ一覧"),
                     [this](TAction *) {
                       if (Exec().SaveBook) SetCurrentBook(FContext, Exec().SaveBook);
                       ExecuteCommand(FContext, QStringLiteral("PageList"));
                     });
  ClearStateAction = own(QStringLiteral("ClearState"), QString(), QString(), [this](TAction *) {
    // The page's handler may be missing, in which case there is no active object to drop.
    if (TMouseEventHandler *handler = OwnPageHandler()) handler->ClearActive();
  });
  // The memo panels open only from a pressed picture button, and no button
  // carries the action: they stay collapsed.
  MemoShow =
      own(QStringLiteral("MemoShow"), QString(), QStringLiteral("メモ欄の開閉"), [this](TAction *) {
        Memo1BackPict->hide();
        Memo2BackPict->hide();
        Memo1Panel->hide();
        Memo2Panel->hide();
      });
  // Starts checked, which makes FormShow run the action and so hide both memo panels before it
  // lays the window out.
  MemoShow->SetChecked(true);

  // The keys.
  const auto key = [this](QKeySequence aKey, std::function<void()> aRun) {
    auto *shortcut = new QShortcut(aKey, this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this, aRun] {
      // An exception must not travel out through Qt's signal delivery, so one of the program's own
      // ends here and is shown as a message.
      try {
        aRun();
      } catch (const Exception &e) {
        ShowOwnMessage(e.Message());
      }
    });
  };
  struct TArrow {
    Qt::Key Key;
    int Dx, Dy;
  };
  // An arrow moves the object by 1 and Shift with it by 10: Shift and Left call
  // MoveKeyExecute(-10, 0). Y grows downwards, so Down is +1.
  for (const TArrow &arrow : {TArrow{Qt::Key_Left, -1, 0}, TArrow{Qt::Key_Up, 0, -1},
                              TArrow{Qt::Key_Right, 1, 0}, TArrow{Qt::Key_Down, 0, 1}}) {
    key(QKeySequence(arrow.Key), [this, arrow] { MoveKeyExecute(arrow.Dx, arrow.Dy); });
    key(QKeySequence(Qt::SHIFT | arrow.Key),
        [this, arrow] { MoveKeyExecute(arrow.Dx * 10, arrow.Dy * 10); });
  }
  key(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_N), [this] { Next_Page->Execute(); });
  key(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P), [this] { Back_Page->Execute(); });
  key(QKeySequence(Qt::CTRL | Qt::Key_M),
      [this] { ExecuteCommand(FContext, QStringLiteral("BookMenu")); });
  key(QKeySequence(Qt::ALT | Qt::Key_Return),
      [this] { ExecuteCommand(FContext, QStringLiteral("Authoring")); });
  // Qt tells the main Return key from the keypad's Enter, so the way back to authoring is bound to
  // both.
  key(QKeySequence(Qt::ALT | Qt::Key_Enter),
      [this] { ExecuteCommand(FContext, QStringLiteral("Authoring")); });
  key(QKeySequence(Qt::CTRL | Qt::Key_Z), [this] { ExUndoAction->Execute(); });
  key(QKeySequence(Qt::Key_Delete),
      [this] { ExecuteCommand(FContext, QStringLiteral("ObjDelete")); });
}

// Makes the buttons without their commands. LayoutPanels places those of the tool column; the ones
// in the top strip whose place does not depend on the window's width are placed here or in the
// constructor.
void TExecForm::BuildButtons() {
  // The operation panel, top part.
  MenuButton = NewButton(OpePanel, QStringLiteral("MenuButton"), QStringLiteral("≡"));
  ModeButton =
      NewButton(OpePanel, QStringLiteral("ModeButton"), QStringLiteral("編"), kToolSize, bkAltBtn);
  Colorbtn =
      NewButton(OpePanel, QStringLiteral("Colorbtn"), QStringLiteral("色"), kToolSize, bkAltBtn);
  ClearButton = NewButton(OpePanel, QStringLiteral("ClearButton"), QStringLiteral("↖"));
  ObjRotateBtn =
      NewButton(OpePanel, QStringLiteral("ObjRotateBtn"), QStringLiteral("⟳"), kToolSize, bkAltBtn);
  MirrorButton = NewButton(OpePanel, QStringLiteral("MirrorButton"), QStringLiteral("⇔"));
  TurnUpButton = NewButton(OpePanel, QStringLiteral("TurnUpButton"), QStringLiteral("⇕"));
  SpoitBtn =
      NewButton(OpePanel, QStringLiteral("SpoitBtn"), QStringLiteral("滴"), kToolSize, bkAltBtn);
  BrushButton =
      NewButton(OpePanel, QStringLiteral("BrushButton"), QStringLiteral("塗"), kToolSize, bkAltBtn);
  LineButton =
      NewButton(OpePanel, QStringLiteral("LineButton"), QStringLiteral("／"), kToolSize, bkAltBtn);
  MultiLineBtn = NewButton(OpePanel, QStringLiteral("MultiLineBtn"), QStringLiteral("折"),
                           kToolSize, bkAltBtn);
  PenButton =
      NewButton(OpePanel, QStringLiteral("PenButton"), QStringLiteral("〜"), kToolSize, bkAltBtn);
  DeleteButton = NewButton(OpePanel, QStringLiteral("DeleteButton"), QStringLiteral("×"));
  MathToolBtn =
      NewButton(OpePanel, QStringLiteral("MathToolBtn"), QStringLiteral("定"), kToolSize, bkAltBtn);
  StampBtn =
      NewButton(OpePanel, QStringLiteral("StampBtn"), QStringLiteral("印"), kToolSize, bkAltBtn);
  FigureButton =
      NewButton(OpePanel, QStringLiteral("FigureButton"), QStringLiteral("△"), kToolSize, bkAltBtn);
  PageListBtn =
      NewButton(OpePanel, QStringLiteral("PageListBtn"), QStringLiteral("頁"), kToolSize, bkAltBtn);
  FaceCl = new TFaceSample(OpePanel);
  FaceCl->setObjectName(QStringLiteral("FaceCl"));
  // Twice 30 plus the gap of 2 gives 62, so the sample spans both button columns.
  FaceCl->resize(2 * kToolSize + 2, 20);

  // The bottom part.
  SavePageBtn = NewButton(OpePanel, QStringLiteral("SavePageBtn"), QStringLiteral("保"));
  ExUndoBtn = NewButton(OpePanel, QStringLiteral("ExUndoBtn"), QStringLiteral("↶"));
  ResetBtn = NewButton(OpePanel, QStringLiteral("ResetBtn"), QStringLiteral("初"));
  PrintButton = NewButton(OpePanel, QStringLiteral("PrintButton"), QStringLiteral("刷"));
  SaveByPictBtn = NewButton(OpePanel, QStringLiteral("SaveByPictBtn"), QStringLiteral("絵"));
  CloseButton = NewButton(OpePanel, QStringLiteral("CloseButton"), QStringLiteral("終"));
  BackPageBtn = NewButton(OpePanel, QStringLiteral("BackPageBtn"), QStringLiteral("◀"));
  NextPageBtn = NewButton(OpePanel, QStringLiteral("NextPageBtn"), QStringLiteral("▶"));

  // The top panel.
  GoRightBtn = NewButton(OpcnLRPnl, QStringLiteral("GoRightBtn"), QStringLiteral("▷"), 22);
  GoLeftBtn = NewButton(OpcnLRPnl, QStringLiteral("GoLeftBtn"), QStringLiteral("◁"), 22);
  // GoBtnMouseUp reads the tag: 0 puts the tool column on the right, any other value on the left.
  GoRightBtn->SetTag(0);
  GoLeftBtn->SetTag(1);
  GoLeftBtn->hide();
  for (TP1PicButton *go : {GoRightBtn, GoLeftBtn}) {
    SetToolHint(go, QStringLiteral("操作パネル移動"));
    // Both stand at the same spot, x = 69 - 22 - 4 = 43 and y = 4, because one of them shows at a
    // time: the one leading to the side where the column is not.
    go->move(kOpcnWidth - 22 - 4, (kTopHeight - 22) / 2);
    go->OnMouseUp = [this](QWidget *aSender, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
      GoBtnMouseUp(static_cast<TP1PicButton *>(aSender)->Tag());
    };
  }
  RetPgBtn = NewButton(SvPagePnl, QStringLiteral("RetPgBtn"), QStringLiteral("元"), kSavePageSize,
                       bkAltBtn);
  // Ends at 32 + 18 = 50, which sets it a little apart from the first numbered button at 59.
  RetPgBtn->move(32, (kTopHeight - kSavePageSize) / 2);
  SetToolHint(RetPgBtn, QStringLiteral("元のページ"));
  SvToFlBtn = NewButton(SvPagePnl, QStringLiteral("SvToFlBtn"), QStringLiteral("F"), kSavePageSize);
  SetToolHint(SvToFlBtn, QStringLiteral("ファイルへ保存する"));
  SvToFlBtn->OnMouseUp = [this](QWidget *, Qt::MouseButton aButton, Qt::KeyboardModifiers, int,
                                int) {
    if (aButton == Qt::LeftButton) SvToFlBtnMouseUp();
  };

  // The buttons of the own actions and the rest.
  SetToolHint(Colorbtn, QStringLiteral("カラーパレット"));
  // The hint is chosen as the mouse passes over the button, since sprites may start or stop while
  // the window is open. TExecutCreator::SavePage does nothing while they are active.
  SavePageBtn->OnMouseMove = [this](QWidget *, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
    SavePageBtn->setToolTip(SpriteList(FContext).Active()
                                ? QStringLiteral("アニメ中はページ保存できません")
                                : QStringLiteral("このページを保存する"));
  };
  // Without tracking, Qt sends move events only while a mouse button is held, and the hint above
  // would go stale.
  SavePageBtn->setMouseTracking(true);
  // After the page was saved, its button shows.
  SavePageBtn->OnClick = [this](TP1CustomPicList *aSender) {
    if (TAction *action = aSender->Action()) action->Execute();
    RefreshSavePageButtons();
  };
  ResetBtn->OnMouseUp = [this](QWidget *, Qt::MouseButton aButton, Qt::KeyboardModifiers, int,
                               int) {
    if (aButton == Qt::LeftButton) ResetBtnMouseUp();
  };
  // close() sends the same close event as the title bar's button, so both ways out take the same
  // path.
  CloseButton->OnClick = [this](TP1CustomPicList *) { close(); };
  MenuButton->OnMouseDown = [this](QWidget *, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
    MonitorSetter(FContext).SaveFormRect(this);
  };
}

// Binds the tool buttons from one table, so that a button's command, mode and group stand
// together. The entries without a command get one of the window's own actions after the loop.
void TExecForm::RegisterButtons() {
  TButtonMediator &mediator = *FBtnMediator;
  struct TEntry {
    TP1PicButton *Button;
    const char16_t *Action; // a command of the command module; null: none
    TObjMode Mode;
    int Group;
    bool Force;
  };
  const TEntry entries[] = {
      {MenuButton, u"BookMenu", omNon, 0, false},
      {Colorbtn, u"ColorPick", omNon, 0, false},
      {ClearButton, u"ClearSelect", omNon, 0, true},
      {ObjRotateBtn, u"GrabRotate", omRotate, 1, false},
      {MirrorButton, u"Revesing", omNon, 0, false},
      {TurnUpButton, u"TurnUpside", omNon, 0, false},
      {SpoitBtn, u"Spoit", omSpoit, 1, false},
      {BrushButton, u"Coating", omCoating, 1, false},
      {LineButton, nullptr, omNon, 1, false},
      {MultiLineBtn, nullptr, omNon, 1, false},
      {PenButton, nullptr, omNon, 1, false},
      {DeleteButton, u"ObjDelete", omNon, 0, false},
      {MathToolBtn, u"MathTools", omNon, 5, false},
      {StampBtn, u"Stamp1", omNon, 5, false},
      {FigureButton, u"FigureObjs", omNon, 5, false},
      {PageListBtn, u"PageList", omNon, 5, false},
      {PrintButton, nullptr, omNon, 5, false},
      {SaveByPictBtn, nullptr, omNon, 5, false},
      {ExUndoBtn, nullptr, omNon, 9, true},
      {BackPageBtn, u"PrePage", omNon, 0, false},
      {NextPageBtn, u"NextPage", omNon, 0, false},
  };
  for (const TEntry &entry : entries) {
    TAction *action =
        entry.Action ? CommandAction(FContext, QString::fromUtf16(entry.Action)) : nullptr;
    if (entry.Force)
      mediator.AddForce(entry.Button, action, entry.Mode, entry.Group);
    else
      mediator.AddNormal(entry.Button, action, entry.Mode, entry.Group);
    // A command that does not exist (yet) leaves its button disabled.
    if (entry.Action && !action) entry.Button->SetEnabled(false);
    // The capture copies the button's earlier handler before the assignment replaces it, so the
    // call inside runs the former one and not itself. MenuButton already has such a handler, which
    // saves the window's place before the press goes on.
    entry.Button->OnMouseDown = [this, button = entry.Button, old = entry.Button->OnMouseDown](
                                    QWidget *aSender, Qt::MouseButton aMouse,
                                    Qt::KeyboardModifiers aShift, int x, int y) {
      if (old) old(aSender, aMouse, aShift, x, y);
      ToolButtonPressed(button);
    };
    // Chained in the same way, so that ToolButtonReleased sees the button's state after any
    // earlier release handler has run.
    entry.Button->OnMouseUp = [this, button = entry.Button, old = entry.Button->OnMouseUp](
                                  QWidget *aSender, Qt::MouseButton aMouse,
                                  Qt::KeyboardModifiers aShift, int x, int y) {
      if (old) old(aSender, aMouse, aShift, x, y);
      ToolButtonReleased(button);
    };
  }
  // The pen buttons carry the own pen actions; a click passes the button,
  // whose state decides.
  const std::pair<TP1PicButton *, TAction *> pens[] = {
      {LineButton, StraightLine}, {MultiLineBtn, MultiLine}, {PenButton, FreeLine}};
  for (const auto &pen : pens) {
    TP1PicButton *button = pen.first;
    TAction *action = pen.second;
    button->SetAction(action);
    button->OnClick = [this, action](TP1CustomPicList *aSender) {
      PenToolExecute(action, static_cast<TP1PicButton *>(aSender));
    };
  }
  ExUndoBtn->SetAction(ExUndoAction);
  PrintButton->SetAction(PrintPage);
  SaveByPictBtn->SetAction(SavePageToJpeg);
  SetToolHint(DeleteButton, QStringLiteral("削除|選択部分を削除する"));
  SetToolHint(ExUndoBtn, QStringLiteral("アンドゥ"));
  SetToolHint(ResetBtn, QStringLiteral("ページ・クリア"));
  SetToolHint(CloseButton, QStringLiteral("終了|アプリケーションを終了する"));

  // Outside the mediator: the mode button (back to authoring, shown
  // pressed) and the page-save button.
  const auto bind = [this](TP1PicButton *aButton, const QString &aCommand) {
    TAction *action = CommandAction(FContext, aCommand);
    aButton->SetAction(action);
    if (!action) aButton->SetEnabled(false);
  };
  bind(ModeButton, QStringLiteral("Authoring"));
  bind(SavePageBtn, QStringLiteral("PageSave"));
  // ResetBtn runs its own sequence on release, around the command.
  if (!CommandAction(FContext, QStringLiteral("ResetPage"))) ResetBtn->SetEnabled(false);
}

void TExecForm::SetFormColor(TColor aColor) {
  // Children without a Window colour of their own inherit this one; the base and graphic panels
  // have set theirs and keep it.
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, ToQColor(aColor));
  setPalette(palette);
  setAutoFillBackground(true);
}

// ---- Layout ----

void TExecForm::LayoutPanels() {
  QWidget *client = centralWidget();
  // The panels can be resized while the constructor is still at work. Without NextPageBtn the
  // buttons placed below are not there yet, so the call does nothing.
  if (!client || !NextPageBtn) return;
  const int w = client->width();
  const int h = client->height();
  TopPanel->setGeometry(0, 0, w, kTopHeight);
  // The larger of the panel's minimum, 68, and the usual 70.
  const int opeWidth = std::max(OpePanel->minimumWidth(), kOpeWidth);
  // The two branches mirror each other: the corner strip with the side-switching buttons goes
  // above the tool column, and the saved-page row above the page.
  if (FOpeRight) {
    OpcnLRPnl->setGeometry(w - kOpcnWidth, 0, kOpcnWidth, kTopHeight);
    SvPagePnl->setGeometry(0, 0, w - kOpcnWidth, kTopHeight);
    OpePanel->setGeometry(w - opeWidth, kTopHeight, opeWidth, h - kTopHeight);
    BasePanel->setGeometry(0, kTopHeight, std::max(0, w - opeWidth), std::max(0, h - kTopHeight));
  } else {
    // With the column on the left, a central widget of 870 x 631 leaves the base panel at (70, 31)
    // with 800 x 600. The lower bound of 0 keeps a very small window from giving negative sizes.
    OpcnLRPnl->setGeometry(0, 0, kOpcnWidth, kTopHeight);
    SvPagePnl->setGeometry(kOpcnWidth, 0, std::max(0, w - kOpcnWidth), kTopHeight);
    OpePanel->setGeometry(0, kTopHeight, opeWidth, h - kTopHeight);
    BasePanel->setGeometry(opeWidth, kTopHeight, std::max(0, w - opeWidth),
                           std::max(0, h - kTopHeight));
  }
  // The file button keeps to the right of the saved-page row.
  SvToFlBtn->move(SvPagePnl->width() - kSavePageSize - 8, (kTopHeight - kSavePageSize) / 2);

  // The tool buttons in two columns; the bottom group keeps to the bottom.
  const int left = (OpePanel->width() - 2 * kToolSize - 2) / 2;
  // A cell is 32 pixels, button and gap together. In a column 70 wide left is 4, so the buttons
  // start at x = 4 and 36, and row 5 of the top group lies at 4 + 5 * 32 = 164.
  const auto place = [&](TP1PicButton *aButton, int aRow, int aColumn, int aTop) {
    aButton->move(left + aColumn * (kToolSize + 2), aTop + aRow * (kToolSize + 2));
  };
  const int top = 4;
  place(MenuButton, 0, 0, top);
  place(ModeButton, 0, 1, top);
  place(Colorbtn, 1, 0, top);
  place(ClearButton, 1, 1, top);
  place(ObjRotateBtn, 2, 0, top);
  place(MirrorButton, 2, 1, top);
  place(TurnUpButton, 3, 0, top);
  place(SpoitBtn, 3, 1, top);
  place(BrushButton, 4, 0, top);
  place(DeleteButton, 4, 1, top);
  place(LineButton, 5, 0, top);
  place(MultiLineBtn, 5, 1, top);
  place(PenButton, 6, 0, top);
  place(PageListBtn, 6, 1, top);
  place(MathToolBtn, 7, 0, top);
  place(StampBtn, 7, 1, top);
  place(FigureButton, 8, 0, top);
  // Below the nine rows 0 to 8, at y = 4 + 9 * 32 = 292; 20 pixels high, it ends at 312.
  FaceCl->move(left, top + 9 * (kToolSize + 2));
  // Four rows of 32 and a margin of 2, counted from the panel's lower edge. At the minimum window
  // height of 536 the panel is 536 - 19 - 31 = 486 high and this group starts at 356, clear of the
  // colour sample's end at 312. More rows need a larger kMinHeight.
  const int bottom = OpePanel->height() - 4 * (kToolSize + 2) - 2;
  place(SavePageBtn, 0, 0, bottom);
  place(ExUndoBtn, 0, 1, bottom);
  place(ResetBtn, 1, 0, bottom);
  place(PrintButton, 1, 1, bottom);
  place(SaveByPictBtn, 2, 0, bottom);
  place(CloseButton, 2, 1, bottom);
  place(BackPageBtn, 3, 0, bottom);
  place(NextPageBtn, 3, 1, bottom);
}

// Gives the graphic panel the largest centred rectangle of the book's proportions that fits the
// base panel, and lays the page surface over it. Does nothing without a surface, or while
// SetSizeable(false) holds the layout.
void TExecForm::FormResize() {
  if (!FBase || FLockResize) return;
  TMetaBook *book = CurrentBook(FContext);
  // Painting waits until the panel and the surface both have their new places. A return added
  // before updates are switched on again would leave the window unpainted.
  setUpdatesEnabled(false);
  // Collapsed to no width and no height, the memo panels take no room, so the whole base panel
  // counts below.
  Memo1Panel->resize(0, BasePanel->height());
  Memo2Panel->resize(BasePanel->width(), 0);
  const int cw = BasePanel->width();
  const int ch = BasePanel->height();
  // Without a book, or with one that has no size, the context's current page size stands in. W and
  // H are divisors below.
  const int W = book && book->WinWidth > 0 ? book->WinWidth : CurrentWinWidth(FContext);
  const int H = book && book->WinHeight > 0 ? book->WinHeight : CurrentWinHeight(FContext);
  const long double c = (long double)(ch) / H;
  const long double e = (long double)(cw) / W;
  // The smaller ratio decides, so that the page fits both ways. For a book of 800 x 600, a base
  // panel of 800 x 700 gives c = 1.17 and e = 1: the height becomes 600, with 50 pixels left above
  // and below. A panel of 1000 x 600 gives c = 1 and e = 1.25: the width becomes 800, placed at x
  // = 100.
  if (c >= e) {
    const int height = Round(H * e);
    FGraphicPanel->setGeometry(0, (ch - height) / 2, cw, height);
  } else {
    const int width = Round(c * W);
    FGraphicPanel->setGeometry((cw - width) / 2, 0, width, ch);
  }
  // The surface is sized only while it lies in this window's panel; until FormShow moves it in,
  // its geometry belongs to another parent.
  if (FBase->parentWidget() == FGraphicPanel) FBase->setGeometry(FGraphicPanel->rect());
  setUpdatesEnabled(true);
  // A hidden window has no home place to offer the palettes, as GetHomeRect then returns an empty
  // rectangle. TExecutCreator::Present calls this method again after showing the window.
  if (isVisible()) {
    RehomePalettes();
    if (book) book->Resize(nullptr);
  }
}

void TExecForm::UpdateConstrains() {
  // The same minimum that SetSizeable(true) puts back after a lock.
  setMinimumSize(kMinWidth, kMinHeight);
}

TRect TExecForm::getClient(TMetaBook *aBook) const {
  // Gives the client area that shows the book unscaled: a book of 1024 x 768 needs 1024 + 70 =
  // 1094 by 31 + 768 + 19 = 818. ExecConstruct compares this with the work area. Empty without a
  // book.
  if (!aBook) return {};
  return Rect(0, 0, kOpeWidth + aBook->WinWidth,
              kTopHeight + aBook->WinHeight + StatusBar->height());
}

TRect TExecForm::getFormRect(TMetaBook *aBook, TRect aClientRect) const {
  const QScreen *screen = this->screen();
  // With no screen known, an area of 1024 x 768 is assumed.
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  // What the frame adds to the window. It is zero until the window system has given the window a
  // frame.
  const QSize extra = frameGeometry().size() - geometry().size();
  // QRect::right() and bottom() name the last pixel inside, while Rect takes the edge beyond it: a
  // screen 1920 wide from 0 gives right() = 1919, hence the added 1.
  return getFormRect(aBook, aClientRect,
                     Rect(area.left(), area.top(), area.right() + 1, area.bottom() + 1), extra);
}

TRect TExecForm::getFormRect(TMetaBook *aBook, TRect aClientRect, TRect aWorkArea,
                             QSize aFrameExtra) const {
  // Starts from the whole work area and changes the right edge alone, so the window keeps the work
  // area's full height.
  TRect result = aWorkArea;
  // The sizes checked here are divisors below; when one of them is not positive, the work area is
  // returned unchanged.
  if (!aBook || aBook->WinWidth <= 0 || aBook->WinHeight <= 0 || aWorkArea.Right <= 0 ||
      aWorkArea.Bottom <= 0)
    return result;
  const long double x = (long double)(aClientRect.Right) / aWorkArea.Right;
  const long double y = (long double)(aClientRect.Bottom) / aWorkArea.Bottom;
  int right;
  if (y >= x) {
    // The height left for the page once frame, top strip and status bar are taken off.
    const long double height =
        aWorkArea.Bottom - aFrameExtra.height() - kTopHeight - StatusBar->height();
    // The width follows from that height by the book's proportions. For a work area of 1920 x 1040
    // from (0, 0), a frame adding 16 x 39 and a book of 1600 x 1200, the page height is 1040 - 39
    // - 31 - 19 = 951, the page width 1268 and the right edge 16 + 1268 + 70 = 1354.
    right = aFrameExtra.width() + Round(height / aBook->WinHeight * aBook->WinWidth) + kOpeWidth;
  } else {
    right = Round(aBook->WinWidth * x) + kOpeWidth;
  }
  // The window is fitted to the work area, so it never reaches beyond it.
  result.Right = std::min(right, aWorkArea.Right);
  return result;
}

// ---- Sizeable ----

void TExecForm::SetSizeable(bool aValue) {
  // Makes FormResize return at once, so the page area stays where it is for as long as resizing is
  // locked.
  FLockResize = !aValue;
  setUpdatesEnabled(false);
  // Printing is locked and released together with the size; the hint tells the user why.
  if (TAction *print = CommandAction(FContext, QStringLiteral("PrintDlg1")))
    print->SetEnabled(aValue);
  PrintPage->SetHint(aValue ? QStringLiteral("印刷") : QStringLiteral("アニメ中は印刷できません"));
  if (aValue) {
    // setFixedSize in the other branch sets the minimum and the maximum alike, so both have to be
    // opened again here.
    setMinimumSize(kMinWidth, kMinHeight);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  } else {
    setFixedSize(size());
  }
  if (windowFlags().testFlag(Qt::WindowMaximizeButtonHint) != aValue) {
    // The maximise box comes and goes on the window as it stands: every
    // undo locks and unlocks resizing, and through setWindowFlags the
    // window would be hidden and shown again each time, which a window
    // manager answers by placing it anew, off by its title bar.
    const Qt::WindowFlags flags = windowFlags().setFlag(Qt::WindowMaximizeButtonHint, aValue);
    // Without a native window nothing is on screen yet, and the plain setWindowFlags disturbs
    // nothing.
    if (QWindow *handle = windowHandle()) {
      // Changes just the flags the widget remembers, without touching the native window; setFlags
      // on the handle then does that part. Both are needed for the two to agree.
      overrideWindowFlags(flags);
      handle->setFlags(flags);
    } else {
      setWindowFlags(flags);
    }
  }
  setUpdatesEnabled(true);
}

// ---- Page display ----

void TExecForm::PagePaint() {
  // The palette's page list follows the page shown (bringing it up to date
  // also releases the mode buttons).
  TMetaBook *book = CurrentBook(FContext);
  // ClearState is called here just when the page list is not brought up to date, since that update
  // releases the mode buttons itself.
  IPaletteWindow *palette = PaletteWindow(FContext);
  if (book && palette && palette->Showing())
    PageListUpdate(*book);
  else if (FBtnMediator)
    FBtnMediator->ClearState(false);
  StatusPanel0->setText(book ? book->StrPage() : QString());
  setWindowTitle(ProgramTitle(FContext));
}

void TExecForm::KeepPenMode() {
  // Puts a pen back to work after something has released it, such as a page change or an undo.
  // Nothing happens when no selector shows or when Rearm declines.
  TPenSelctor *pen = OpenPenSelector(Exec());
  if (!pen || !pen->Rearm()) return;
  const std::pair<TP1PicButton *, TAction *> pens[] = {
      {LineButton, StraightLine}, {MultiLineBtn, MultiLine}, {PenButton, FreeLine}};
  for (const auto &[button, action] : pens) {
    // The action's caption is what links a button to the selector's pen, so captions and pen names
    // must stay the same. A button already down is left alone.
    if (action->Caption() != pen->FPenSpec.ObjNmae || button->State() == bsDown) continue;
    button->SetState(bsDown);
    button->update();
  }
}

void TExecForm::InvalidateMemos() {
  Memo1BackPict->update();
  Memo2BackPict->update();
}

// ---- Show and close ----

void TExecForm::showEvent(QShowEvent *aEvent) {
  QMainWindow::showEvent(aEvent);
  // Spontaneous show events come from the window system, for instance on restoring a minimised
  // window. The set-up belongs to shows made by the program.
  if (!aEvent->spontaneous()) FormShow();
}

void TExecForm::FormShow() {
  UpdateConstrains();
  setAcceptDrops(true);
  // CloseExec sets this pointer back to null when it closes the window.
  if (TSysInfo *sys = SysInfoOf(FContext)) sys->BtnMediator = FBtnMediator.get();
  // The callback holds this window, so FormClose calls ForgetHomeRect before the window goes.
  SetHomeRect([this](QWidget *aForm) { return GetHomeRect(aForm); });
  if (MemoShow->Checked()) MemoShow->Execute();
  if (FBase) {
    // Qt hides a widget when its parent changes, which is why show() has to follow.
    FBase->setParent(FGraphicPanel);
    FBase->setGeometry(FGraphicPanel->rect());
    FBase->show();
  }
  ClearStateAction->Execute();
  RefreshSavePageButtons();
  // Comes after the surface has moved in, since FormResize sizes it only as a child of the graphic
  // panel.
  LayoutPanels();
  // LayoutPanels reaches FormResize through the base panel's change of size, which does not happen
  // when that size stays the same; the direct call covers that case.
  FormResize();
}

bool TExecForm::FormCloseQuery() {
  // An answer once given holds: a further attempt to close asks no question and does not shut the
  // palettes again.
  if (FICanClose) return true;
  // CanQuit carries what the caller passed to CloseExec. When it is false the window closes
  // without asking.
  if (CanQuit) {
    FGraphicPanel->setFocus();
    if (CloseQuestion && !CloseQuestion()) return false;
  }
  // The palette goes with the window.
  if (IPaletteWindow *palette = PaletteWindow(FContext)) palette->Close();
  // Reached only after the question let the window close; a refusal returns earlier and leaves the
  // palettes open.
  CloseColorPicker(FContext);
  ClosePenSelector(Exec());
  FICanClose = true;
  return true;
}

void TExecForm::FormClose() {
  // The surface goes back first: as a child of this window it would be destroyed along with it.
  ReleaseBase();
  ForgetHomeRect();
  // deleteLater waits for the event loop, because the window is still handling its own close
  // event. CloseExec gives up its ownership before it calls close(), so the window is not freed
  // twice.
  if (!QuitOrRest()) deleteLater();
}

void TExecForm::moveEvent(QMoveEvent *aEvent) {
  QMainWindow::moveEvent(aEvent);
  // A window moved in the normal state keeps its place for the next time.
  if (isVisible() && windowState() == Qt::WindowNoState)
    MonitorSetter(FContext).setExeFormRect(geometry());
}

void TExecForm::changeEvent(QEvent *aEvent) {
  QMainWindow::changeEvent(aEvent);
  if (aEvent->type() != QEvent::WindowStateChange) return;
  // Qt sends events of this type as QWindowStateChangeEvent, so the type test above makes the cast
  // valid.
  const auto *change = static_cast<QWindowStateChangeEvent *>(aEvent);
  // Restored from maximised or minimised: back to the remembered place.
  const QRect remembered = MonitorSetter(FContext).execRect();
  if (change->oldState() != Qt::WindowNoState && windowState() == Qt::WindowNoState &&
      !remembered.isEmpty())
    setGeometry(remembered);
}

// ---- Home position of the palettes ----

TRect TExecForm::GetHomeRect(QWidget *aForm) const {
  // Finds the screen place for a palette: over the tool column, flush with the window's edge on
  // that side. An empty rectangle means the window is not showing.
  if (!isVisible()) return {};
  const QPoint opeTopLeft = OpePanel->mapTo(this, QPoint(0, 0));
  // The column counts as left when it starts in the left half. In a window 870 wide, a start at 0
  // is left, and one at 800 is right because 800 is not below 435.
  const bool left = opeTopLeft.x() < width() / 2;
  const int formWidth = aForm ? aForm->width() : 0;
  // On the right, the palette's right edge meets the column's: a column from 800 to 870 and a
  // palette 200 wide give x = 670.
  int x = left ? opeTopLeft.x() : opeTopLeft.x() + OpePanel->width() - formWidth;
  int y = 0;
  // The pen selector stays open while the teacher goes on using the tool
  // column and the saved-page row: it goes beside the column, on the
  // page's side, below that row, so that it hides none of their buttons.
  if (qobject_cast<const TPenSelctor *>(aForm)) {
    // Its frame, when already known, lies beside the panel as well.
    x = left ? opeTopLeft.x() + OpePanel->width()
             : opeTopLeft.x() - std::max(formWidth, aForm->frameGeometry().width());
    // The column's top edge, 31 pixels down, lies just under the saved-page row; the other
    // palettes start at the window's top.
    y = opeTopLeft.y();
  }
  // Palettes are moved in screen coordinates, so the place is converted from the window's own.
  const QPoint at = mapToGlobal(QPoint(x, y));
  const int bottom = mapToGlobal(QPoint(0, height())).y();
  // Left and Right are equal on purpose: the caller takes the place from Left and Top, and Bottom
  // tells where the window ends.
  return Rect(at.x(), at.y(), at.x(), bottom);
}

void TExecForm::RehomePalettes() {
  if (TColorPicker *picker = TColorPicker::Current(FContext)) {
    const TRect home = GetHomeRect(picker);
    // A home has no width, so emptiness alone does not mean that there is none. A Left or Top
    // other than 0 also marks a place to move to.
    if (!home.IsEmpty() || home.Left || home.Top) picker->move(home.Left, home.Top);
  }
  TPenSelctor::InitTopLeft(FContext);
}

void TExecForm::GoBtnMouseUp(int aTag) {
  // The button pressed gives way to its opposite, which then offers the way back.
  FOpeRight = aTag == 0;
  GoRightBtn->setVisible(!FOpeRight);
  GoLeftBtn->setVisible(FOpeRight);
  LayoutPanels();
  // Has to follow LayoutPanels, because GetHomeRect reads the tool column's new place.
  RehomePalettes();
}

// ---- Tool buttons ----

void TExecForm::ToolButtonPressed(TP1PicButton *aButton) {
  const bool pen = aButton == LineButton || aButton == MultiLineBtn || aButton == PenButton;
  // While a pen is in use, pressing another tool button ends the pen: the selector closes, the
  // selection is cleared and the press does not reach the mediator.
  if (!pen && OpenPenSelector(Exec())) {
    ClosePenSelector(Exec());
    ExecuteCommand(FContext, QStringLiteral("ClearSelect"));
    return;
  }
  // Pen buttons get here even with the selector open, so changing from one pen to another keeps it
  // open.
  FBtnMediator->Click(aButton);
}

void TExecForm::ToolButtonReleased(TP1PicButton *aButton) {
  if (aButton == BrushButton) {
    // Looks at the state the press left behind: when the coating button is no longer down, the
    // tool was switched off and the selection is cleared.
    if (FBtnMediator->GetButtonState(CommandAction(FContext, QStringLiteral("Coating"))) != bsDown)
      ExecuteCommand(FContext, QStringLiteral("ClearSelect"));
  } else if (aButton == Colorbtn) {
    // The colour picker and the pen selector give way to each other; PenToolExecute closes the
    // picker when a pen starts.
    if (TColorPicker *picker = TColorPicker::Current(FContext); picker && picker->isVisible())
      ClosePenSelector(Exec());
  } else if (aButton == ClearButton) {
    ClosePenSelector(Exec());
  } else if (aButton == MathToolBtn || aButton == StampBtn || aButton == FigureButton ||
             aButton == PageListBtn) {
    CloseColorPicker(FContext);
    ClosePenSelector(Exec());
  }
}

void TExecForm::PenToolExecute(TAction *aAction, TP1PicButton *aButton) {
  // A button that is down after the click starts its pen. A button that is up, or no button, falls
  // through to ending the pen.
  if (aButton && aButton->State() == bsDown) {
    TPenSelctor *pen = OpenPenSelector(Exec());
    if (!pen) {
      // Shown straight away, because OpenPenSelector recognises only a visible selector as open.
      pen = new TPenSelctor(FContext, this);
      pen->show();
    }
    CloseColorPicker(FContext);
    // An open selector is used again and just given the other pen; the caption is the pen's name.
    pen->ConstructObj(aAction->Caption());
    return;
  }
  ClosePenSelector(Exec());
  // Drops the active object together with the selector, so that the page handler does not go on
  // with the pen's work.
  if (TMouseEventHandler *handler = OwnPageHandler()) handler->ClearActive();
}

// ---- Nudging with keys ----

void TExecForm::MoveKeyExecute(int aDx, int aDy) {
  TMouseEventHandler *handler = OwnPageHandler();
  TCommonObj *obj = handler ? handler->ActiveObj() : nullptr;
  // Keys do nothing unless the page's handler has an active object.
  if (!obj) return;
  auto *exe = dynamic_cast<TDrawExe *>(obj->Ex());
  if (!exe) return;
  const TRealPoint offset{double(aDx), double(aDy)};
  // With an active grip on an object that can be sized, an arrow key goes to that grip first:
  // Right offers it the offset (1, 0). If the drag takes it, the object is not moved as well.
  TGripGrabs *grips = handler->GripGrabs();
  if (grips && grips->ActiveGrab() && obj->ICan(atSize) && handler->Drag() &&
      handler->Drag()->Sizzing(grips->ActiveGrab()->Tag(), offset))
    return;
  TCommonObj *linked = obj->LinkedObj();
  // An object linked to one whose class pins is held in place, so the keys leave it where it is.
  if (linked && linked->ClassType().Pins()) return;
  if (grips) {
    // Done before the move, while the grips still stand at the object's old place.
    if (grips->Visible()) grips->HideGrab();
    grips->Invalidate(true);
  }
  TActParam param;
  param.ExeType = {exMove};
  param.MovePos = offset;
  exe->Move(param);
  // A linked object that allows awTrace gets the same offset, so the distance between the two
  // stays the same.
  if (linked && linked->ICan(awTrace)) {
    TShiftState shift;
    shift.Include(ssRight);
    linked->Move(offset, shift);
  }
}

// ---- Saved pages ----

void TExecForm::RefreshSavePageButtons() {
  TSaveBook *saved = Exec().SaveBook;
  const int count = saved ? saved->Count() : 0;
  // The count takes in page 0, which has no numbered button: a count of 4 shows buttons 1 to 3.
  // With 0 or 1 there is no saved page to show, and the row stays hidden.
  const bool shown = count >= 2 && count <= int(FSavePgList.size());
  for (int k = 1; k < int(FSavePgList.size()); ++k)
    FSavePgList[std::size_t(k)]->setVisible(shown && k < count);
  SvToFlBtn->setVisible(shown);
  RetPgBtn->setVisible(shown);
  // When the row appears, the return button is the one down, standing for the presented page.
  if (shown) RetPgBtn->SetState(bsDown);
}

void TExecForm::SVMouseUp(TP1PicButton *aButton) {
  if (!aButton) return;
  // Lets the other buttons up, since one button at a time marks the page shown.
  for (TP1PicButton *button : FSavePgList) {
    if (button == aButton) continue;
    button->SetState(bsUp);
    button->repaint();
    // The row fills from the left, so after the first hidden button there are no visible ones left
    // to change.
    if (button->isHidden()) break;
  }
  if (aButton == RetPgBtn) {
    // The saved-pages book is closed before the presentation book becomes current again.
    if (TSaveBook *saved = Exec().SaveBook) saved->CloseBook();
    if (TExecBook *book = Exec().ExecBook) {
      SetCurrentBook(FContext, book);
      if (TSysInfo *sys = SysInfoOf(FContext)) sys->OpenAdsorb(book->WorkPage);
    }
    // Saving the page becomes possible again, but only if the button has a command and that
    // command is enabled.
    SavePageBtn->SetEnabled(SavePageBtn->Action() && SavePageBtn->Action()->Enabled());
    SvToFlBtn->SetEnabled(true);
  } else if (TSaveBook *saved = Exec().SaveBook) {
    SetCurrentBook(FContext, saved);
    // The tag is the button's index in the row, which is the number of the saved page.
    saved->SetPage(aButton->Tag());
    // While a saved page is shown, neither saving the page nor writing the file is offered; the
    // return button brings both back.
    SavePageBtn->SetEnabled(false);
    SvToFlBtn->SetEnabled(false);
  }
  // The loop above skipped the pressed button, so it is set down here.
  aButton->SetState(bsDown);
  ExecuteCommand(FContext, QStringLiteral("ClearSelect"));
  // The book just made current may have other proportions, so the page area is fitted again.
  FormResize();
  if (FBase) FBase->update();
}

void TExecForm::SvToFlBtnMouseUp() {
  ExecuteCommand(FContext, QStringLiteral("ClearSelect"));
  TSaveBook *saved = Exec().SaveBook;
  if (!saved) return;
  // A saved page still on show is closed first, because the book is opened anew below to be
  // written as a whole.
  if (saved->Page() > 0) saved->CloseBook();
  SetCurrentBook(FContext, saved);
  TOpenSaveBook(saved, saved->Param.Text).Open(nullptr);
  // Link ids are brought up to date before writing, so that the file holds the new ones.
  saved->UpdateLinkId();
  saved->SaveToFile();
  saved->CloseBook();
  // Painting and later commands work on the current book, so the presentation book has to take
  // that place again.
  if (TExecBook *book = Exec().ExecBook) SetCurrentBook(FContext, book);
}

void TExecForm::ResetBtnMouseUp() {
  ClosePenSelector(Exec());
  // TExecutCreator::ResetPage returns at once unless the presentation book is current, as when a
  // saved page is shown. The book must therefore be set before the command runs.
  if (TExecBook *book = Exec().ExecBook) SetCurrentBook(FContext, book);
  ExecuteCommand(FContext, QStringLiteral("ResetPage"));
  ExecuteCommand(FContext, QStringLiteral("ClearSelect"));
  // Takes the same path as a press of the return button, which closes the saved-pages book and
  // enables the file button again.
  SVMouseUp(RetPgBtn);
  RetPgBtn->SetState(bsDown);
  if (FBase) FBase->update();
}

// ---- Picture export ----

bool TExecForm::SavePageToJpegExecute() {
  TMetaBook *book = CurrentBook(FContext);
  if (!book) return false;
  QString folder = GetCommonDocumentsFolder(FContext);
  QString fileName;
  // The folder for stills is tried only when the documents folder exists. If it cannot be made,
  // the dialog starts in the documents folder without a proposed name.
  if (QDir(folder).exists()) {
    TSysInfo &sys = *SysInfoOf(FContext);
    const QString still = QDir::cleanPath(sys.StillFolder());
    if (QDir().mkpath(still)) {
      folder = still;
      // completeBaseName drops only the last suffix: page 3 of lesson.v2.dat gives lesson.v2_P3,
      // followed by the new id in square brackets and .jpg.
      fileName = QFileInfo(sys.FileName).completeBaseName() + QStringLiteral("_P") +
                 QString::number(book->Page()) + u'[' + FContext.MakeInfo().CreateId() + u']' +
                 QStringLiteral(".jpg");
    }
  }
  // Set from the default the first time only; later the folder of the last picture chosen is
  // offered again.
  if (FPictureFolder.isEmpty()) FPictureFolder = folder;
  // SavePictureDialog, when set, answers in place of the window's own file dialog.
  const QString chosen =
      SavePictureDialog
          ? SavePictureDialog(FPictureFolder, fileName)
          : AskSaveFileName(
                this, QString(), QDir(FPictureFolder).filePath(fileName),
                QStringLiteral(
                    "JPEG イメージファイル (*.jpg);;JPEG イメージファイル (*.jpeg *.jpg)"));
  // An empty name means that nothing was chosen, and the remembered folder stays as it was.
  if (chosen.isEmpty()) return false;
  FPictureFolder = QFileInfo(chosen).absolutePath();
  // The picture has the size of the page area on screen, but at least 1 x 1, so a collapsed panel
  // does not ask for an empty bitmap.
  TBitmap bitmap(std::max(1, FGraphicPanel->width()), std::max(1, FGraphicPanel->height()));
  // Painted from the book and not copied from the screen, so palettes lying over the page do not
  // appear in the picture.
  book->Paint(bitmap.Canvas());
  try {
    SaveFileSafely(chosen, TJpegImage::Encode(bitmap.Image(), 95));
  } catch (const Exception &) {
    // A picture that was not written is said, never passed over.
    ShowOwnMessage(QStringLiteral("絵を保存できませんでした：") + chosen);
    return false;
  }
  return true;
}

// ---- Dropped files and gestures ----

void TExecForm::DropFiles(const QStringList &aFiles) {
  // Dropped files are ignored until someone has set a receiver; ExecConstruct sets one that opens
  // the first file.
  if (!AcceptDropFiles) return;
  try {
    AcceptDropFiles(aFiles);
  } catch (const Exception &e) {
    // A failure about an old file is answered with the advice to open it in authoring mode; other
    // messages are shown as they came.
    ShowOwnMessage(e.Message().contains(kOldFileMark)
                       ? QStringLiteral("V2.0以前のファイルは編集モードで読込んで下さい。")
                       : e.Message());
  } catch (const std::exception &) {
    // Names the dropped files, one to a line, in place of the library's own error text.
    ShowOwnMessage(aFiles.join(u'\n') + QStringLiteral(" を開けませんでした。"));
  }
}

bool TExecForm::event(QEvent *aEvent) {
  if (aEvent->type() == QEvent::Gesture) {
    auto *gesture = static_cast<QGestureEvent *>(aEvent);
    // Acts only once the swipe has finished, so one swipe turns at most one page. Earlier stages
    // go on to QMainWindow.
    if (auto *swipe = static_cast<QSwipeGesture *>(gesture->gesture(Qt::SwipeGesture));
        swipe && swipe->state() == Qt::GestureFinished) {
      if (swipe->horizontalDirection() == QSwipeGesture::Left)
        ExecuteCommand(FContext, QStringLiteral("PrePage"));
      else if (swipe->horizontalDirection() == QSwipeGesture::Right)
        ExecuteCommand(FContext, QStringLiteral("NextPage"));
      // A finished swipe counts as handled even when it is neither left nor right and no page is
      // turned.
      return true;
    }
  }
  return QMainWindow::event(aEvent);
}

} // namespace lumora
