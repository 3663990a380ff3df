/*
 * Builds the authoring window and keeps its page, memo strips and scroll box laid out for the
 * current book and zoom. The constructor makes the panels, then the buttons, then ties the buttons
 * to command actions through the mediator. Resizing a panel or choosing a zoom leads to
 * FormResize, which measures the widgets, lets LayoutAuthorPage compute the rectangles and applies
 * them. On a changed zoom it also reopens the work page and drops the undo steps. The page widget
 * FBase is taken into the scroll box by TakeBase when the window is shown or laid out.
 */
#include "shell/modes/AuthorForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <algorithm>
#include <cmath>

#include "core/book/MetaBook.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CommonObj.h"
#include "core/model/CoreContext.h"
#include "core/model/KindNames.h"
#include "core/model/MakeInfo.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "platform/system/Exception.h"
#include "platform/text/IniFile.h"
#include "platform/ui/MessageBox.h"
#include "shell/books/AuthorPageZoom.h"
#include "shell/books/BaseForm.h"
#include "shell/controls/Action.h"
#include "shell/controls/ButtonMediator.h"
#include "shell/controls/PicButton.h"
#include "shell/controls/ProgramTitle.h"
#include "shell/controls/ShellContext.h"
#include "shell/controls/ToolGlyphs.h"
#include "shell/input/MouseHandler.h"
#include "shell/input/PaletteChoice.h"
#include "shell/modes/CommandActions.h"
#include "shell/modes/ModeWindows.h"
#include "shell/undo/AuthorUndo.h"

namespace lumora {

namespace {

constexpr int kToolSize = 30;
constexpr int kStatusHeight = 19;
constexpr int kMinWidth = 450;
constexpr int kMinHeight = 680;
// Sent as the message name in MemoDblClick; the receiving object matches on the text, so it must
// not be reworded or translated.
const QString kMemoEditStart = QStringLiteral("SYS編集開始");
const QString kResourceDots = QStringLiteral("・・・・・・");

// Rounds to the nearest integer, halves to the even one.
int RoundEven(double aValue) {
  // With the default rounding mode 2.5 gives 2 and 3.5 gives 4, where std::round would give 3 and
  // 4.
  return int(std::nearbyint(aValue));
}

// The page area's scroll bars are as thick as the layout counts them.
class TScrollBarStyle : public QProxyStyle {
public:
  // LayoutAuthorPage reckons with kScrollBar; a platform style with another thickness would make
  // the real viewport differ from the computed one.
  int pixelMetric(PixelMetric aMetric, const QStyleOption *aOption,
                  const QWidget *aWidget) const override {
    if (aMetric == PM_ScrollBarExtent) return TScrollBoxModel::kScrollBar;
    return QProxyStyle::pixelMetric(aMetric, aOption, aWidget);
  }
};

// The main menu bar stands at one fixed height: the window's layout asks
// it for its height at each width, which it answers without laying out
// its menu titles again (they could only wrap into rows it has no room
// for).
class TAuthorMenuBar : public QMenuBar {
public:
  using QMenuBar::QMenuBar;
  // Relies on BuildPanels having called setFixedHeight, which sets the maximum height too. Without
  // that the answer would be Qt's huge default maximum.
  int heightForWidth(int) const override { return maximumHeight(); }
};

// The status bar reports double clicks and releases with their keys.
class TAuthorStatusBar : public QStatusBar {
public:
  using QStatusBar::QStatusBar;
  std::function<void()> OnDblClick;
  std::function<void(Qt::KeyboardModifiers)> OnMouseUp;

protected:
  // The base class handles the event first; the callback may be unset and is then skipped.
  void mouseDoubleClickEvent(QMouseEvent *aEvent) override {
    QStatusBar::mouseDoubleClickEvent(aEvent);
    if (OnDblClick) OnDblClick();
  }
  void mouseReleaseEvent(QMouseEvent *aEvent) override {
    QStatusBar::mouseReleaseEvent(aEvent);
    if (OnMouseUp) OnMouseUp(aEvent->modifiers());
  }
};

// Sets both the window and the button role, and turns on background filling, because a plain child
// widget does not paint its palette's window colour by itself.
void SetColor(QWidget *aWidget, TColor aColor) {
  QPalette palette = aWidget->palette();
  palette.setColor(QPalette::Window, ToQColor(aColor));
  palette.setColor(QPalette::Button, ToQColor(aColor));
  aWidget->setPalette(palette);
  aWidget->setAutoFillBackground(true);
}

// The object name matters: LayoutOpePanel finds the bevels again by it, as no member keeps them.
QFrame *NewBevel(QWidget *aParent, const QString &aName) {
  auto *bevel = new QFrame(aParent);
  bevel->setObjectName(aName);
  bevel->setFrameShape(QFrame::HLine);
  bevel->setFrameShadow(QFrame::Sunken);
  return bevel;
}

} // namespace

// ---- Layout ----

bool TScrollBoxModel::HorzBar() const {
  // Each bar can bring the other. A page exactly as wide as the box but taller needs the vertical
  // bar, which takes kScrollBar of the width, so the page no longer fits across and the horizontal
  // bar appears too.
  const bool horz = ContentWidth > Width;
  const bool vert = ContentHeight > Height;
  if (horz) return true;
  // The vertical bar takes room across and may bring the horizontal one.
  return vert && ContentWidth > Width - kScrollBar;
}

bool TScrollBoxModel::VertBar() const {
  // The mirror of HorzBar: content that fits in height alone gets this bar when the horizontal one
  // takes the missing kScrollBar pixels. Both tests start from the full size, so neither method
  // calls the other.
  const bool horz = ContentWidth > Width;
  const bool vert = ContentHeight > Height;
  if (vert) return true;
  return horz && ContentHeight > Height - kScrollBar;
}

// Pure arithmetic on aIn, without touching a widget. Take a client of 1000 by 700, a page of 800
// by 600 and a box showing no bars. If the strip limits allow it, m1 is 200 and m2 is 100, left is
// 0 + 200 and top is 0. The scroll box then covers 200,0 to 1000,600, with the memo strips left of
// it and below it.
TAuthorLayout LayoutAuthorPage(const TAuthorLayoutInput &aIn) {
  TAuthorLayout out;
  const double zw = aIn.WinWidth * aIn.Zoom;
  const double zh = aIn.WinHeight * aIn.Zoom;
  // The rounded sizes place the widgets, while the comparisons for overflow further down use the
  // unrounded zw and zh.
  const int W = RoundEven(zw);
  const int H = RoundEven(zh);
  const int cw = aIn.ClientWidth;
  const int ch = aIn.ClientHeight;
  out.W = W;
  out.H = H;

  // The allowances for the scroll box's bars, from the box as it stands.
  TScrollBoxModel box = aIn.Box;
  // Zero when the box at its present size shows no bar there; the line after it then adds the
  // thickness if a bar is due and the page is wider than the client.
  int a1 = box.Width - box.ClientWidth();
  if (a1 <= 0 && box.HorzBar() && zw > cw) a1 = TScrollBoxModel::kScrollBar;
  int a2 = box.Height - box.ClientHeight();
  if (a2 <= 0 && box.VertBar() && zh > ch) a2 = TScrollBoxModel::kScrollBar;

  // The memo strips get what the page leaves over, from zero up to their full size. A page 1200
  // wide in a client of 1000 leaves -200, which becomes 0, so the strip vanishes.
  int m1 = std::min(std::max(cw - W, 0), TAuthorForm::kMemo1Width);
  int m2 = std::min(std::max(ch - H, 0), TAuthorForm::kMemo2Height);

  int top = std::max(0, RoundEven((ch - H - a1 - m2) / 2.0));
  // The strip is taken off before halving and added back afterwards, so the page is centred in the
  // space right of the strip, not in the whole client.
  int left = std::max(0, RoundEven((cw - W - a2 - m1) / 2.0)) + m1;
  // From here the local box is changed step by step, and its bars are worked out from its current
  // size at every query. Reordering these lines can change the answers of the later ones.
  box.Width = std::min(cw, W + a1);
  box.Height = std::min(ch, H + a1);
  if (box.ClientHeight() < box.Height) box.Height = std::min(box.Height + a1, ch);
  if (box.ClientWidth() < box.Width) box.Width += a2;

  // The page is taller than the view, so the box is widened for the vertical bar. That leaves less
  // for the left strip, hence m1 and left are worked out again from the box's width instead of the
  // page's.
  if (zh > box.ClientHeight()) {
    box.Width = std::min(W + a2, cw);
    m1 = std::min(std::max(cw - box.Width, 0), TAuthorForm::kMemo1Width);
    left = std::max(0, RoundEven((cw - box.Width - m1) / 2.0)) + m1;
  }
  // The same for a page wider than the view: the box grows in height for the horizontal bar, and
  // the lower strip and top follow. It comes second because the width may just have changed. m2
  // needs no lower limit, as the box is never taller than ch.
  if (zw > box.ClientWidth()) {
    box.Height = std::min(H + a1, ch);
    m2 = std::min(ch - box.Height, TAuthorForm::kMemo2Height);
    top = std::max(0, RoundEven((ch - box.Height - m2) / 2.0));
  }

  // The left strip runs down the full form client height, while the lower one starts one pixel
  // inside it and ends one pixel beyond the right edge.
  out.Memo1 = {0, 0, m1, aIn.FormClientHeight};
  out.Memo2 = {m1 - 1, ch - m2, cw + 1, ch};
  out.Scroll = {left, top, left + box.Width, top + box.Height};
  // The anchor covers the page's last 25 pixels in both directions.
  out.Anchor = {W - 25, H - 25, W, H};
  out.Base = {0, 0, W, H};
  return out;
}

// Missing or unreadable entries fall back one by one, so one bad value does not spoil the others.
TInitialValues ReadInitialValues(const TIniFile &aIni) {
  const QString section = QStringLiteral("初期値");
  TInitialValues values;
  bool ok = false;
  // A missing key reads as "1". Text that is not a whole number, such as "2.5", leaves ok false
  // and keeps the default LineWidth of TInitialValues.
  const int width =
      aIni.ReadString(section, QStringLiteral("線の幅"), QStringLiteral("1")).trimmed().toInt(&ok);
  if (ok) values.LineWidth = width;
  // aDefault stands in for a missing key, aFallback for text that StringToColor cannot read.
  const auto color = [&](const QString &aKey, const QString &aDefault, TColor aFallback) {
    return StringToColor(aIni.ReadString(section, aKey, aDefault)).value_or(aFallback);
  };
  values.LineColor = color(QStringLiteral("線の色"), QStringLiteral("clBlack"), clBlack);
  values.FaceColor = color(QStringLiteral("面の色"), QStringLiteral("clWhite"), clWhite);
  return values;
}

// ---- The window ----

TSysInfo *TAuthorForm::Sys() const {
  return SysInfoOf(FContext);
}

TAuthorForm::TAuthorForm(TCoreContext &aContext, TBaseForm *aBase)
    : TModeForm(aContext, aBase), FContext(aContext) {
  setObjectName(QStringLiteral("AuthorForm"));
  resize(1016, 740);
  // The order is fixed: the buttons are made as children of OpePanel, and RegisterButtons further
  // down needs both the buttons and the mediator.
  BuildPanels();
  BuildButtons();

  // The program-wide window colour on the form and its bars; the page area
  // in the base form's colour.
  const TColor color = WindowColor(FContext);
  SetColor(this, color);
  SetColor(ActionMainMenuBar1, color);
  SetColor(StatusBar, color);
  SetColor(OpePanel, color);
  SetColor(BasePanel, TBaseForm::kFormColor);

  FBtnMediator = TButtonMediator::Create(FContext);
  RegisterButtons();

  const TSysContext *system = TSysContext::Of(aContext);
  // Without a system context, or with an empty path, no settings are read and the defaults of
  // TInitialValues apply.
  const QString settings = system ? system->Paths().SettingsFile : QString();
  const TInitialValues initial =
      !settings.isEmpty() ? ReadInitialValues(TIniFile(settings)) : TInitialValues{};
  LineWidth = initial.LineWidth;
  LineColor = initial.LineColor;
  FaceColor = initial.FaceColor;

  setWindowTitle(ProgramTitle(FContext));
  ResourceSW = false;
  InstallHomeRect();
  UpdateConstrains(kMinWidth, kMinHeight);
  CanQuit = true;
}

void TAuthorForm::BuildPanels() {
  ActionMainMenuBar1 = new TAuthorMenuBar(this);
  ActionMainMenuBar1->setObjectName(QStringLiteral("ActionMainMenuBar1"));
  ActionMainMenuBar1->setNativeMenuBar(false);
  // The fixed height is also what TAuthorMenuBar answers to the layout, through maximumHeight.
  ActionMainMenuBar1->setFixedHeight(kMenuHeight);
  setMenuBar(ActionMainMenuBar1);

  auto *client = new TResizePanel(this);
  client->setObjectName(QStringLiteral("ClientPanel"));
  setCentralWidget(client);

  OpePanel = new QWidget(client);
  OpePanel->setObjectName(QStringLiteral("OpePanel"));
  OpePanel->setMinimumWidth(68);

  auto *base = new TResizePanel(client);
  BasePanel = base;
  BasePanel->setObjectName(QStringLiteral("BasePanel"));
  BasePanel->setFocusPolicy(Qt::ClickFocus);

  Memo1Panel = new QWidget(BasePanel);
  Memo1Panel->setObjectName(QStringLiteral("Memo1Panel"));
  // The numbers 0 and 1 are the same ones that MemoDblClick uses to tell the left memo from the
  // lower one.
  Memo1BackPict = new TMemoPict(FContext, 0, Memo1Panel);
  Memo1BackPict->setObjectName(QStringLiteral("Memo1BackPict"));
  Memo2Panel = new QWidget(BasePanel);
  Memo2Panel->setObjectName(QStringLiteral("Memo2Panel"));
  Memo2BackPict = new TMemoPict(FContext, 1, Memo2Panel);
  Memo2BackPict->setObjectName(QStringLiteral("Memo2BackPict"));
  // Both the panel and the picture covering it are watched, since a double click lands on
  // whichever is under the pointer.
  for (QWidget *memo : {Memo1Panel, Memo2Panel}) {
    SetColor(memo, clWhite);
    memo->installEventFilter(this);
  }
  for (TP1Graphic *pict : {Memo1BackPict, Memo2BackPict}) {
    pict->SetBackColor(clWhite);
    pict->installEventFilter(this);
  }

  ScrollPanel = new QScrollArea(BasePanel);
  ScrollPanel->setObjectName(QStringLiteral("ScrollPanel"));
  ScrollPanel->setFrameShape(QFrame::NoFrame);
  // The content keeps the size FormResize gives it; a resizable one would be stretched to the
  // viewport.
  ScrollPanel->setWidgetResizable(false);
  // A widget does not own a style set on it, so the form becomes its parent. The style is set on
  // the bars as well because Qt does not pass a widget's style on to its children.
  auto *barStyle = new TScrollBarStyle();
  barStyle->setParent(this);
  for (QWidget *part : {static_cast<QWidget *>(ScrollPanel),
                        static_cast<QWidget *>(ScrollPanel->horizontalScrollBar()),
                        static_cast<QWidget *>(ScrollPanel->verticalScrollBar())})
    part->setStyle(barStyle);
  SetColor(ScrollPanel->viewport(), TBaseForm::kFormColor);
  // Made without a parent: setWidget below hands it to the scroll area, which owns it from then
  // on.
  FScrollContent = new QWidget();
  FScrollContent->setObjectName(QStringLiteral("ScrollContent"));
  FBaseHost = FScrollContent;
  Anchor = new QWidget(FScrollContent);
  Anchor->setObjectName(QStringLiteral("Anchor"));
  Anchor->setGeometry(0, 0, 5, 5);
  FScrollContent->resize(5, 5);
  ScrollPanel->setWidget(FScrollContent);

  SizeChangeComboBox = new QComboBox(OpePanel);
  SizeChangeComboBox->setObjectName(QStringLiteral("SizeChangeComboBox"));
  // The position in this list is the index into kAuthorZooms that Zoom uses, so the two must keep
  // the same order and length.
  for (const char *item : {"50%", "75%", "100%", "125%", "150%", "200%", "300%", "400%"})
    SizeChangeComboBox->addItem(QString::fromLatin1(item));
  // Index 2 is "100%". It is set before the signal is connected, so building the list starts no
  // layout.
  SizeChangeComboBox->setCurrentIndex(2);
  // Choosing a zoom leaves the keyboard focus where it was.
  SizeChangeComboBox->setFocusPolicy(Qt::NoFocus);
  connect(SizeChangeComboBox, &QComboBox::currentIndexChanged, this, [this] { FormResize(); });

  auto *status = new TAuthorStatusBar(this);
  status->setObjectName(QStringLiteral("StatusBar"));
  status->setFixedHeight(kStatusHeight);
  status->setSizeGripEnabled(false);
  status->OnDblClick = [this] { StatusBarDblClick(); };
  status->OnMouseUp = [this](Qt::KeyboardModifiers aShift) { StatusBarMouseUp(aShift); };
  StatusBar = status;
  StatusPanel0 = new QLabel(StatusBar);
  StatusPanel0->setFixedWidth(70);
  StatusPanel0->setAlignment(Qt::AlignCenter);
  StatusPanel1 = new QLabel(StatusBar);
  StatusPanel1->setFixedWidth(410);
  StatusPanel2 = new QLabel(StatusBar);
  StatusPanel2->setFixedWidth(230);
  StatusPanel2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  StatusBar->addWidget(StatusPanel0);
  StatusBar->addWidget(StatusPanel1);
  StatusBar->addWidget(StatusPanel2);
  setStatusBar(StatusBar);

  // Setting BasePanel's geometry resizes it in turn, and its own OnResize then runs FormResize.
  // The width is held at zero or more for a window narrower than the tool column.
  client->OnResize = [this, client] {
    OpePanel->setGeometry(0, 0, kOpeWidth, client->height());
    BasePanel->setGeometry(kOpeWidth, 0, std::max(0, client->width() - kOpeWidth),
                           client->height());
    LayoutOpePanel();
  };
  base->OnResize = [this] { FormResize(); };
}

void TAuthorForm::BuildButtons() {
  // The object name and the member name are given separately; the glyph is the text drawn when
  // looked up by NewToolButton's symbol argument.
  const auto button = [this](TP1PicButton *&aField, const char *aName, const QString &aSymbol,
                             TPicBtnKind aKind = bkButton) {
    aField = NewToolButton(OpePanel, QString::fromLatin1(aName), aSymbol, kToolSize, aKind);
  };
  button(BookMenuButton, "BookMenuButton", QStringLiteral("≡"));
  button(ExecButton, "ExecButton", QStringLiteral("発"));
  button(Colorbtn, "Colorbtn", QStringLiteral("色"), bkAltBtn);
  button(ClearButton, "ClearButton", QStringLiteral("↖"));
  button(ReferLineButton, "ReferLineButton", QStringLiteral("┼"));
  button(AdsorbButton, "AdsorbButton", QStringLiteral("磁"), bkAltBtn);
  button(ObjRotateBtn, "ObjRotateBtn", QStringLiteral("⟳"), bkAltBtn);
  button(MirrorButton, "MirrorButton", QStringLiteral("⇔"));
  button(TurnUpButton, "TurnUpButton", QStringLiteral("⇕"));
  button(SpoitBtn, "SpoitBtn", QStringLiteral("滴"), bkAltBtn);
  button(BrushButton, "BrushButton", QStringLiteral("塗"), bkAltBtn);
  button(PropButton, "PropButton", QStringLiteral("属"), bkAltBtn);
  button(ObjLinkBtn, "ObjLinkBtn", QStringLiteral("繋"), bkAltBtn);
  button(DeleteButton, "DeleteButton", QStringLiteral("×"));
  button(PartsWinBtn, "PartsWinBtn", QStringLiteral("部"));
  button(MathToolBtn, "MathToolBtn", QStringLiteral("定"), bkAltBtn);
  button(StampBtn, "StampBtn", QStringLiteral("印"), bkAltBtn);
  button(FigureButton, "FigureButton", QStringLiteral("△"), bkAltBtn);
  button(TextBtn, "TextBtn", QStringLiteral("文"), bkAltBtn);
  button(FuncButton, "FuncButton", QStringLiteral("機"), bkAltBtn);
  button(PageListBtn, "PageListBtn", QStringLiteral("頁"), bkAltBtn);
  button(UserObjBtn, "UserObjBtn", QStringLiteral("ユ"), bkAltBtn);
  button(ProgrammingBtn, "ProgrammingBtn", QStringLiteral("ブ"), bkAltBtn);
  button(SaveButton, "SaveButton", QStringLiteral("保"));
  button(QuitBtn, "QuitBtn", QStringLiteral("終"));
  button(PrePageBtn, "PrePageBtn", QStringLiteral("◀"));
  button(NextPageBtn, "NextPageBtn", QStringLiteral("▶"));
  SetToolHint(ReferLineButton, QStringLiteral("ガイドライン"));
  SetToolHint(TurnUpButton, QStringLiteral("上下反転"));

  // The face colour sample is no tool button: it is not in the mediator's table and answers the
  // mouse through FaceClMouseUp alone.
  auto *sample = new TFaceSample(OpePanel);
  sample->setObjectName(QStringLiteral("FaceCl"));
  sample->resize(kToolSize, kToolSize);
  sample->SetBackColor(clWhite);
  sample->OnMouseUp = [this](QWidget *, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
    FaceClMouseUp();
  };
  FaceCl = sample;
  for (int k = 1; k <= 3; ++k)
    NewBevel(OpePanel, QStringLiteral("Bevel%1").arg(k));
}

// Actions are looked up once, here, so a command has to be registered before the form is made for
// its button to be tied to it. The mediator must exist as well.
void TAuthorForm::RegisterButtons() {
  struct TEntry {
    TP1PicButton *Button;
    const char16_t *Action;
    TObjMode Mode;
    int Group;
    bool Force;
  };
  // An entry with no action name, like the guide line button, stays enabled; one whose named
  // action is not found is disabled after being added.
  const TEntry entries[] = {
      {BookMenuButton, u"BookMenu", omNon, -1, false},
      {ExecButton, u"Execute", omNon, -1, false},
      {Colorbtn, u"ColorPick", omNon, 0, false},
      {ClearButton, u"ClearSelect", omNon, 0, true},
      {ReferLineButton, nullptr, omNon, -1, false},
      {AdsorbButton, u"AdsorbMode", omNon, 0, true},
      {ObjRotateBtn, u"GrabRotate", omRotate, 1, false},
      {MirrorButton, u"Revesing", omNon, 0, false},
      {TurnUpButton, u"TurnUpside", omNon, 0, false},
      {SpoitBtn, u"Spoit", omSpoit, 1, false},
      {BrushButton, u"Coating", omCoating, 1, false},
      {PropButton, u"ShowProperty", omProperty, 1, false},
      {ObjLinkBtn, u"ObjLink", omLink, 1, false},
      {DeleteButton, u"ObjDelete", omNon, 0, false},
      {PartsWinBtn, u"CompositWindow", omNon, 0, false},
      {MathToolBtn, u"MathTools", omNon, 5, false},
      {StampBtn, u"Stamp1", omNon, 5, false},
      {FigureButton, u"FigureObjs", omNon, 5, false},
      {TextBtn, u"TextObjs", omNon, 5, false},
      {FuncButton, u"FunctionObjs", omNon, 5, false},
      {PageListBtn, u"PageList", omNon, 5, false},
      {UserObjBtn, u"UserObj", omNon, 5, false},
      {SaveButton, u"FileSave", omNon, 0, false},
      {QuitBtn, u"Quit", omNon, 0, false},
      {PrePageBtn, u"PrePage", omNon, 0, false},
      {NextPageBtn, u"NextPage", omNon, 0, false},
  };
  for (const TEntry &entry : entries) {
    TAction *action =
        entry.Action ? CommandAction(FContext, QString::fromUtf16(entry.Action)) : nullptr;
    if (entry.Force)
      FBtnMediator->AddForce(entry.Button, action, entry.Mode, entry.Group);
    else
      FBtnMediator->AddNormal(entry.Button, action, entry.Mode, entry.Group);
    // A command that does not exist (yet) leaves its button disabled.
    if (entry.Action && !action) entry.Button->SetEnabled(false);
    // A local copy, because the handler runs long after the table on the stack is gone.
    TP1PicButton *button = entry.Button;
    button->OnMouseDown = [this, button](QWidget *, Qt::MouseButton, Qt::KeyboardModifiers, int,
                                         int) {
      if (button == ObjRotateBtn)
        ObjRotateBtnMouseDown(button);
      else
        BtnMouseDown(button);
    };
  }
  // Adds a release handler beside the press handler set in the loop, so these buttons act at both
  // moments.
  const auto onUp = [](TP1PicButton *aButton, std::function<void()> aRun) {
    aButton->OnMouseUp = [aRun = std::move(aRun)](QWidget *, Qt::MouseButton, Qt::KeyboardModifiers,
                                                  int, int) { aRun(); };
  };
  onUp(DeleteButton, [this] { BtnMouseDown(DeleteButton); });
  for (TP1PicButton *alt : {ObjRotateBtn, SpoitBtn, BrushButton})
    onUp(alt, [this, alt] { AltButtonMouseUp(alt); });
  for (TP1PicButton *page : {PrePageBtn, NextPageBtn})
    onUp(page, [this] { PageBtnMouseUp(); });
  onUp(ClearButton, [this] { ClearButtonMouseUp(); });
  onUp(ReferLineButton, [this] { ReferButtonMouseUp(); });

  // Outside the mediator: the block-program button.
  TAction *programming = CommandAction(FContext, QStringLiteral("ProgrammingObj"));
  // Tied to its action directly, so a press on it does not pass through BtnMouseDown and does not
  // move the focus.
  ProgrammingBtn->SetAction(programming);
  if (!programming) ProgrammingBtn->SetEnabled(false);
}

// Called from the client panel's OnResize, because the lower group depends on the panel's height.
// The upper group ends with the zoom box at y 402 to 424, and the lower one starts 72 above the
// bottom edge, so the two stay apart from a height of 496 up.
void TAuthorForm::LayoutOpePanel() {
  // Two columns of buttons from the top; the save, quit and page buttons
  // keep to the bottom edge.
  constexpr int kLeft = 3;
  // A button is 30 wide, so the left column ends at 33 and a gap of 4 is left before the right
  // one.
  constexpr int kRight = 37;
  constexpr int kStep = 32;
  int y = 4;
  // Each call moves y on, so the order of the calls below is the order on the screen.
  const auto row = [&](QWidget *aLeft, QWidget *aRight) {
    aLeft->move(kLeft, y);
    if (aRight) aRight->move(kRight, y);
    y += kStep;
  };
  const auto bevel = [&](int aNo) {
    if (auto *frame = OpePanel->findChild<QFrame *>(QStringLiteral("Bevel%1").arg(aNo)))
      frame->setGeometry(2, y, kOpeWidth - 4, 4);
    y += 6;
  };
  row(BookMenuButton, ExecButton);
  bevel(1);
  row(Colorbtn, FaceCl);
  row(ClearButton, ReferLineButton);
  row(AdsorbButton, ObjRotateBtn);
  row(MirrorButton, TurnUpButton);
  row(SpoitBtn, BrushButton);
  row(PropButton, ObjLinkBtn);
  row(DeleteButton, PartsWinBtn);
  bevel(2);
  row(MathToolBtn, StampBtn);
  row(FigureButton, TextBtn);
  row(FuncButton, PageListBtn);
  row(UserObjBtn, ProgrammingBtn);
  SizeChangeComboBox->setGeometry(kLeft, y + 2, kOpeWidth - 2 * kLeft, 22);

  // Counted upwards from the edge: in a panel 600 high the page buttons stand at 566, save and
  // quit at 534 and the third bevel at 528.
  int bottom = OpePanel->height() - 4 - kToolSize;
  PrePageBtn->move(kLeft, bottom);
  NextPageBtn->move(kRight, bottom);
  bottom -= kStep;
  SaveButton->move(kLeft, bottom);
  QuitBtn->move(kRight, bottom);
  if (auto *frame = OpePanel->findChild<QFrame *>(QStringLiteral("Bevel3")))
    frame->setGeometry(2, bottom - 6, kOpeWidth - 4, 4);
}

double TAuthorForm::Zoom() const {
  const int index = SizeChangeComboBox->currentIndex();
  // An empty choice has index -1; that, or an index past the table, counts as full size.
  if (index < 0 || index >= int(std::size(kAuthorZooms))) return 1.0;
  return kAuthorZooms[index];
}

void TAuthorForm::SetZoomIndex(int aIndex) {
  // The combo box signals a change of index alone, so choosing the present one again would lay
  // nothing out. Either branch leads to FormResize.
  if (SizeChangeComboBox->currentIndex() == aIndex)
    FormResize();
  else
    SizeChangeComboBox->setCurrentIndex(aIndex);
}

// The outer window size at which the book fits with both memo strips at full size. Left and top
// are 0, so Right and Bottom are the width and height. A book 800 wide at zoom 1.5 gives 1200 plus
// the tool column, the window frame and the left strip.
TRect TAuthorForm::getClient(TMetaBook *aBook) const {
  if (!aBook) return {};
  const double z = Zoom();
  // The frame is what the window manager adds; it measures zero until the window has been framed.
  const int frameWidth = frameGeometry().width() - geometry().width();
  const int frameHeight = frameGeometry().height() - geometry().height();
  return {0, 0, RoundEven(aBook->WinWidth * z) + kOpeWidth + frameWidth + kMemo1Width,
          RoundEven(aBook->WinHeight * z) + ActionMainMenuBar1->height() + StatusBar->height() +
              frameHeight + kMemo2Height};
}

void TAuthorForm::UpdateConstrains(int aMinWidth, int aMinHeight) {
  setMinimumSize(aMinWidth, aMinHeight);
}

QString TAuthorForm::ResourceMeter() const {
  // The free-resource query exists only on systems of the 16-bit family;
  // here the meter stays empty.
  return QString();
}

// Copies the live widget sizes into the model, so it has to be called after the content has its
// new size.
TScrollBoxModel TAuthorForm::CurrentBox() const {
  TScrollBoxModel box;
  box.Width = ScrollPanel->width();
  box.Height = ScrollPanel->height();
  box.ContentWidth = FScrollContent->width();
  box.ContentHeight = FScrollContent->height();
  return box;
}

void TAuthorForm::FormResize() {
  TMetaBook *book = CurrentBook(FContext);
  // Nothing is laid out without a page widget or a book. A call that arrives during a layout is
  // dropped, not queued, which stops the resizes made below from starting another round.
  if (!FBase || !book || FLayingOut) return;
  FLayingOut = true;
  // Painting is held back while the parts move, so half-placed panels do not show. It is switched
  // on again further down, and nothing in between may return early.
  setUpdatesEnabled(false);
  Anchor->setGeometry(0, 0, 5, 5);
  TakeBase();
  // The scroll box is measured holding the page at its new size: measured
  // with the old one, coming back from a large zoom would keep the old
  // page's scroll bars in the layout and cover part of the memo strips.
  const double zoom = Zoom();
  // At least 5 by 5, the size of the resting anchor, even for a tiny page.
  FScrollContent->resize(std::max(RoundEven(book->WinWidth * zoom), 5),
                         std::max(RoundEven(book->WinHeight * zoom), 5));

  TAuthorLayoutInput in;
  in.WinWidth = book->WinWidth;
  in.WinHeight = book->WinHeight;
  in.Zoom = zoom;
  in.ClientWidth = BasePanel->width();
  in.ClientHeight = BasePanel->height();
  in.FormClientHeight = centralWidget() ? centralWidget()->height() : BasePanel->height();
  in.Box = CurrentBox();
  const TAuthorLayout layout = LayoutAuthorPage(in);

  const auto place = [](QWidget *aWidget, const TRect &aRect) {
    aWidget->setGeometry(aRect.Left, aRect.Top, aRect.Right - aRect.Left, aRect.Bottom - aRect.Top);
  };
  place(Memo1Panel, layout.Memo1);
  Memo1BackPict->setGeometry(Memo1Panel->rect());
  place(Memo2Panel, layout.Memo2);
  Memo2BackPict->setGeometry(Memo2Panel->rect());
  place(ScrollPanel, layout.Scroll);
  FScrollContent->resize(std::max(layout.W, 5), std::max(layout.H, 5));
  place(Anchor, layout.Anchor);
  place(FBase, layout.Base);

  // The work page opens again at a new zoom (its objects scaled in place).
  TMetaPage *page = book->WorkPage;
  bool rezoomed = false;
  TSysInfo *sys = Sys();
  if (sys) {
    // An exact comparison works because zooms are taken from a fixed table, not computed. When
    // just the window size changed it is false, and the page and the undo steps stay as they are.
    rezoomed = sys->Zoom() != zoom;
    sys->SetZoom(zoom);
  }
  // rezoomed can become true only where sys is set, so sys is used below without another check.
  if (rezoomed && page) {
    const TShellContext *shell = ShellContextIfAny(FContext);
    if (TOpenAuthorPage *opener = shell ? shell->PageOpener : nullptr) {
      opener->Open(page);
      sys->OpenAdsorb(page);
    }
    // The undo steps hold the places of the old zoom, which the objects no
    // longer have: they go, and the changes they stood for are still asked
    // about before the book is closed.
    if (IAuthorUndo *undo = AuthorUndo(FContext); undo && undo->Count() > 0) {
      // The flag is raised before the steps go: CloseRequested looks at both, and clearing the
      // stack alone would make the book look unchanged.
      CloseDlgRequest(FContext) = true;
      undo->Clear();
    }
  }
  setUpdatesEnabled(true);
  if (page) page->SetZoom(zoom);
  if (rezoomed) {
    // The cached drawing was made at the old zoom and has to go before the repaint.
    FBase->DropPageCache();
    FBase->update();
  }
  if (IPaletteWindow *palette = PaletteWindowIfMade(FContext); palette && palette->Showing())
    palette->GoHomePosition();
  FLayingOut = false;
}

void TAuthorForm::TakeBase() {
  if (!FBase) return;
  // Qt hides a widget whenever its parent is set, so this is done only for a page widget standing
  // elsewhere, and show follows in either case.
  if (FBase->parentWidget() != FScrollContent) {
    FBase->setParent(FScrollContent);
    FBase->move(0, 0);
  }
  FBase->show();
}

// Refreshes the texts that name the page and file, in the window title and the status bar. Without
// a book both names are empty and the title keeps its empty brackets.
void TAuthorForm::PagePaint() {
  TMetaBook *book = CurrentBook(FContext);
  const QString page = book ? book->StrPage() : QString();
  StatusPanel0->setText(page);
  // Param.Text is the name SaveBookAs sets, so a save under a new name shows here at the next
  // call.
  const QString file = book ? QFileInfo(book->Param.Text).fileName() : QString();
  setWindowTitle(ProgramTitle(FContext) + QStringLiteral("  《") + file + QStringLiteral("》 ") +
                 page);
  StatusPanel2->setText(ResourceMeter());
}

void TAuthorForm::InstallHomeRect() {
  // The callback ignores the widget it is given and works the place out afresh at each call, so it
  // follows a window that has been moved or resized.
  SetHomeRect([this](QWidget *) { return HomeRect(); });
}

TRect TAuthorForm::HomeRect() const {
  // A line down the left memo strip, from the page area's top to the
  // window's bottom edge: the palette stands there at its narrowest width,
  // right of the tool column and left of the page.
  const QPoint topLeft = BasePanel->mapToGlobal(QPoint(0, 0));
  // The frame geometry of a top-level window is in screen coordinates, as is mapToGlobal's answer,
  // so the two can be combined.
  const QRect frame = frameGeometry();
  const int bottom = frame.y() + frame.height();
  return {topLeft.x() + 2, topLeft.y(), topLeft.x() + 2, bottom};
}

// ---- Buttons ----

void TAuthorForm::BtnMouseDown(TP1PicButton *aSender) {
  // The mediator goes first and the focus moves after it, so whatever the click did to the focus
  // is overruled.
  if (FBtnMediator) FBtnMediator->Click(aSender);
  // The page area takes the focus, so that the keys reach the page.
  if (FBase && FBase->isVisible())
    FBase->setFocus();
  else
    BasePanel->setFocus();
}

void TAuthorForm::ObjRotateBtnMouseDown(TP1PicButton *aSender) {
  TSysInfo *sys = Sys();
  // The state is read before the click, which may change it, and put back afterwards. A picking or
  // painting state is not put back, so pressing the rotate button does end those two.
  const TGrabState before = sys ? sys->GrabState() : gsNone;
  BtnMouseDown(aSender);
  if (sys && before != gsSpoit && before != gsCoating) sys->SetGrabState(before);
}

void TAuthorForm::AltButtonMouseUp(TP1PicButton *aSender) {
  // Rotating, the eyedropper and the brush do not stay on for a
  // multi-selection.
  const TSysInfo *sys = Sys();
  if (!sys) return;
  const TGrabState state = sys->GrabState();
  if (state == gsMultiSelect || state == gsMultiMoving) {
    // Only the button's look is released here; the grab state itself is left alone.
    aSender->SetState(bsUp);
    aSender->repaint();
  }
}

void TAuthorForm::PageBtnMouseUp() {
  // The press has already gone to the mediator; the release brings the page texts up to date.
  PagePaint();
}

void TAuthorForm::ClearButtonMouseUp() {
  if (FBase && FBase->isVisible())
    FBase->setFocus();
  else
    BasePanel->setFocus();
}

void TAuthorForm::FaceClMouseUp() {
  // Releases alternate through this flag: one that finds it clear just sets it, and one that finds
  // it set runs ColorPick and clears it.
  if (!FOpenColorParette) {
    FOpenColorParette = true;
    return;
  }
  ExecuteCommand(FContext, QStringLiteral("ColorPick"));
  FOpenColorParette = false;
}

void TAuthorForm::ReferButtonMouseUp() {
  // A release that leaves the button up makes no line.
  if (ReferLineButton->State() != bsDown) return;
  TMouseEventHandler *handler = OwnPageHandler();
  if (!handler) return;
  // Null when the root is of another type; CreateObject is then called with a null pool.
  auto *pool = dynamic_cast<TCustomCompo *>(handler->Root());
  TCommonObj *line = nullptr;
  try {
    line = handler->CreateObject(kinds::GuideLine.toString(), pool);
  } catch (const std::exception &) {
    line = nullptr; // a guide line that cannot be made changes nothing
  }
  if (!line) return;
  // The new line is put at 400, 300 before it is remade and entered in the snap map.
  line->Move(TRealPoint{400, 300}, nullptr, false);
  line->ReMake();
  if (line->Maker()) line->Maker()->Invalidate(false);
  if (TSysInfo *sys = Sys())
    if (IAdsorbMap *snap = sys->Adsorb()) snap->AddObj(line);
  // The new guide line is not left selected, and the handler returns to normal events.
  handler->SetActiveObj(nullptr);
  handler->CreateNormalEvent();
}

void TAuthorForm::StatusBarDblClick() {
  ResourceSW = !ResourceSW;
  // The dots stay until PagePaint next writes the meter's text over them.
  StatusPanel2->setText(kResourceDots);
  StatusBar->repaint();
}

void TAuthorForm::StatusBarMouseUp(Qt::KeyboardModifiers aShift) {
  // Both Ctrl and Alt must be held; with one of them or neither the release does nothing here.
  if (!(aShift & Qt::ControlModifier) || !(aShift & Qt::AltModifier)) return;
  try {
    FContext.Classes().SavePaletteList();
  } catch (const Exception &e) {
    // A failed save of the palette list is shown to the user and goes no further, since the
    // exception must not pass through Qt's event handling.
    ShowOwnMessage(e.Message());
  }
}

void TAuthorForm::MemoDblClick(int aNo) {
  TMetaBook *book = CurrentBook(FContext);
  TCommonObj *memo = book ? book->GetSysObj(aNo) : nullptr;
  // No book, or a book without this memo object, makes the double click do nothing.
  if (!memo) return;
  QObject *pict = aNo == 0 ? Memo1BackPict : Memo2BackPict;
  memo->Data(kMemoEditStart, {QVariant::fromValue(pict), 7, aNo, 1});
}

// The memos are opened from here but the event is not consumed: the base class's answer decides,
// so the widget may still receive it.
bool TAuthorForm::eventFilter(QObject *aWatched, QEvent *aEvent) {
  if (aEvent->type() == QEvent::MouseButtonDblClick) {
    if (aWatched == Memo1Panel || aWatched == Memo1BackPict) Memo1PanelDblClick();
    if (aWatched == Memo2Panel || aWatched == Memo2BackPict) Memo2PanelDblClick();
  }
  return QMainWindow::eventFilter(aWatched, aEvent);
}

// ---- Show and close ----

void TAuthorForm::showEvent(QShowEvent *aEvent) {
  QMainWindow::showEvent(aEvent);
  // The window's pixels are readied beside the main thread, not a page at a
  // time under its first paint; the page is drawn meanwhile.
  if (!aEvent->spontaneous())
    FPixels.Ready(*this, [base = QPointer<TBaseForm>(FBase)] {
      if (base && base->isVisible()) base->FormPaint();
    });
  InstallHomeRect();
  // The system state gets a plain pointer to a mediator this form owns, set again at every show so
  // that it refers to the window now in use.
  if (TSysInfo *sys = Sys()) sys->BtnMediator = FBtnMediator.get();
  if (FBtnMediator) FBtnMediator->ClearState(false);
  setAcceptDrops(true);
  // The page widget has to be in the scroll box before FormResize places it, and it is taken in
  // here even when there is no book and FormResize returns at once.
  TakeBase();
  if (TMetaBook *book = CurrentBook(FContext))
    Anchor->setGeometry(book->WinWidth - 5, book->WinHeight - 5, 5, 5);
  FormResize();
  PagePaint();
  ExecuteCommand(FContext, QStringLiteral("RecentFiles"));
}

bool TAuthorForm::FormCloseQuery() {
  // With no callback set the window may close. Otherwise the callback decides, and is told
  // CanQuit.
  bool answer = CloseDlg ? CloseDlg(CanQuit) : true;
  if (answer) {
    // The palette and colour picker go once closing is agreed; a refused close leaves them open.
    if (IPaletteWindow *palette = PaletteWindowIfMade(FContext)) palette->Close();
    if (CloseColorPicker) CloseColorPicker();
  }
  FCanClose = answer;
  return answer;
}

void TAuthorForm::FormClose() {
  QuitOrRest();
}

void TAuthorForm::moveEvent(QMoveEvent *aEvent) {
  QMainWindow::moveEvent(aEvent);
  // A window moved in the normal state keeps its place for the next time.
  if (isVisible() && windowState() == Qt::WindowNoState)
    MonitorSetter(FContext).setAuthorRect(geometry());
  // The palette the teacher has not dragged away keeps beside the page
  // area; this also puts it right once the window manager has framed and
  // placed a window just shown.
  if (IPaletteWindow *palette = PaletteWindowIfMade(FContext);
      isVisible() && palette && palette->Showing() && palette->AtHome())
    palette->GoHomePosition();
}

void TAuthorForm::changeEvent(QEvent *aEvent) {
  QMainWindow::changeEvent(aEvent);
  // Back from maximised or minimised: the place the teacher left it.
  if (aEvent->type() == QEvent::WindowStateChange && windowState() == Qt::WindowNoState) {
    // The place comes from moveEvent, which stores it in the normal state only, so moves made by
    // maximising do not replace it. While nothing is stored the rectangle is empty and the window
    // stays where the system put it.
    const QRect rect = MonitorSetter(FContext).authorRect();
    if (!rect.isEmpty()) setGeometry(rect);
  }
}

} // namespace lumora
