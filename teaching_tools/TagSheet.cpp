/*
 * Keeps a sticky note's polygon and its live Qt controls in step, in both directions:
 * LayoutControls places the title bar and the box from the polygon, and BarUp rebuilds the polygon
 * from where the bar was dropped. Events of the controls reach the note through TTagFilter, which
 * forwards them to TTagSheet::eventFilter. The text lives in the box when there is one and
 * otherwise in FStoredText, so reading, saving and asking for the text also work without widgets.
 * Each use of a control therefore has to allow for its absence.
 */
#include "teaching_tools/TagSheet.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>

#include "core/model/BaseWindow.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/Interfaces.h"
#include "core/model/MakeInfo.h"
#include "core/stream/MetaStream.h"
#include "core/system/ObjectContext.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Color.h"
#include "shell/commands/CommandModule.h"
#include "shell/commands/UserAction.h"
#include "shell/input/PageSurface.h"
#include "text/TextBox.h"

namespace lumora {

namespace {

constexpr int kKeyboardWidth = 550;
constexpr int kKeyboardHeight = 180;
// The keyboard's gap to the note.
constexpr int kGap = 5;

// The QObject the note watches its controls through, and the context object of the connections to
// its lambdas. Destroying it ends both the event filtering and those connections in one step.
class TTagFilter : public QObject {
public:
  explicit TTagFilter(TTagSheet *aSheet) : FSheet(aSheet) {}
  bool eventFilter(QObject *aWatched, QEvent *aEvent) override {
    // The note's answer is passed on unchanged: true keeps the event from the control.
    return FSheet->eventFilter(aWatched, aEvent);
  }

private:
  // Not owned: the note owns this filter and resets it first in its destructor.
  TTagSheet *FSheet;
};

} // namespace

// ---- TTouchKeyboard ----

TTouchKeyboard::TTouchKeyboard(QTextEdit *aTarget, QWidget *aParent)
    : QWidget(aParent), FTarget(aTarget) {
  setObjectName(QStringLiteral("TouchKeyboard"));
  auto *grid = new QGridLayout(this);
  grid->setContentsMargins(2, 2, 2, 2);
  grid->setSpacing(2);
  // Each string is one grid row of ten keys, one character to a key, which is why the two wide
  // keys in row 3 below span five columns each.
  const QStringList rows{QStringLiteral("1234567890"), QStringLiteral("+-×÷=()<>."),
                         QStringLiteral("あいうえおかきくけこ")};
  for (int r = 0; r < rows.size(); ++r)
    for (int c = 0; c < rows[r].size(); ++c) {
      const QString key = rows[r].mid(c, 1);
      auto *button = new QPushButton(key, this);
      // A key must not take the focus when clicked: the box would get a FocusOut, and eventFilter
      // would hide the keyboard after the first key.
      button->setFocusPolicy(Qt::NoFocus);
      QObject::connect(button, &QPushButton::clicked, this, [this, key] {
        // FTarget is a QPointer, so a key pressed after the box is gone does nothing.
        if (FTarget) FTarget->insertPlainText(key);
      });
      grid->addWidget(button, r, c);
    }
  auto *back = new QPushButton(QStringLiteral("←"), this);
  back->setFocusPolicy(Qt::NoFocus);
  QObject::connect(back, &QPushButton::clicked, this, [this] {
    if (FTarget) FTarget->textCursor().deletePreviousChar();
  });
  grid->addWidget(back, 3, 0, 1, 5);
  auto *enter = new QPushButton(QStringLiteral("改行"), this);
  enter->setFocusPolicy(Qt::NoFocus);
  QObject::connect(enter, &QPushButton::clicked, this, [this] {
    if (FTarget) FTarget->insertPlainText(QStringLiteral("\n"));
  });
  grid->addWidget(enter, 3, 5, 1, 5);
  resize(kKeyboardWidth, kKeyboardHeight);
}

// ---- TTagSheet ----

TObjInfo TTagSheet::GetObjInfo() {
  TObjInfo info;
  info.IndexNo = 3900;
  info.ClassName = QStringLiteral("教具");
  info.Name = QString::fromUtf16(kKindName);
  info.Caption = QString::fromUtf16(kKindName);
  info.Hint = QStringLiteral("複数行の文章");
  info.FilePath = QStringLiteral("func_memo.jpg");
  info.FormType = {otLine, otSurface, otText};
  info.ActType = {atShow, atLineColor, atFaceColor};
  return info;
}

TObjParam TTagSheet::DefaultParam() {
  return TextParam(QString::fromUtf16(kKindName), -1);
}

TTagSheet::TTagSheet(const TObjParam &aParam) : TCustomRect(aParam) {
  Param.ObjName = QString::fromUtf16(kKindName);
  // 300 x 270 with corner 0 at the origin; the side middles follow.
  FPolygon = {{0, 0}, {300, 0}, {300, 270}, {0, 270}, {0, 135}, {300, 135}, {150, 0}, {150, 270}};
  // At least the four corners stay, because LayoutControls and BarUp index them. Grabs of 4 drops
  // the side middles, 8 keeps them.
  FPolygon.resize(size_t(std::max(Param.Grabs, 4)));
  FBoundsRect = RealPointsBounds(FPolygon);
  FVisible = true;

  FFilter = std::make_unique<TTagFilter>(this);
  // Window controls need a widget application: without one (a reader run
  // on its own) the note keeps its text and state without controls.
  if (!qobject_cast<QApplication *>(QCoreApplication::instance())) return;
  // Its controls go on the page surface of the context it is made in.
  TCoreContext *context = MakingContextOf(*this);
  QWidget *surface = context ? PageSurfaceOf(*context) : nullptr;
  // While authoring, a note made on the page shown (placed, pasted, put
  // back by undo) shows its controls at once. One read with a book's pages
  // is made while no page is shown: its controls wait for its page to open,
  // so that they never stand over another page.
  const TSysInfo *system = context ? SysInfoOf(*context) : nullptr;
  const bool author = !system || system->SysMode() != smExec;
  const bool shown = author && surface && context->MakeInfo().Root();
  FToolBar = new QWidget(surface);
  FToolBar->setObjectName(QStringLiteral("TagSheetBar"));
  FToolBar->setAutoFillBackground(true);
  FToolBar->setGeometry(0, 0, 300, kBar);
  FToolBar->installEventFilter(FFilter.get());
  FMemo = new QTextEdit(surface);
  FMemo->setObjectName(QStringLiteral("TagSheetMemo"));
  // The bar takes kBar of the note's 270, so the box starts at 20 and is 250 high.
  FMemo->setGeometry(0, kBar, 300, 270 - kBar);
  QFont font = FMemo->font();
  font.setPointSize(20);
  FMemo->setFont(font);
  FMemo->installEventFilter(FFilter.get());
  FWatchedMemo = FMemo.data();
  FWatchedViewport = FMemo->viewport();
  // Both the box and its viewport are watched: a scroll area gets its mouse events on the
  // viewport, while the focus events arrive at the box itself.
  FWatchedViewport->installEventFilter(FFilter.get());
  // The box's context menu is the command module's, for every rich-text
  // box alike.
  FMemo->setContextMenuPolicy(Qt::CustomContextMenu);
  // With the filter as context object, the connection ends when the destructor resets it, before
  // the note's members go.
  QObject::connect(FMemo.data(), &QWidget::customContextMenuRequested, FFilter.get(),
                   [this](const QPoint &aPos) {
                     const TCoreContext *context = Context();
                     TCommandModule *commands = context ? CommandModule(*context) : nullptr;
                     if (commands && FMemo)
                       commands->Actions().PopupRichEdit(FMemo, FMemo->mapToGlobal(aPos));
                   });
  FMinimamButton = new QPushButton(QStringLiteral("-"), FToolBar);
  FMinimamButton->setObjectName(QStringLiteral("TagSheetMinimize"));
  FMinimamButton->setGeometry(0, 0, kBar, kBar);
  QObject::connect(FMinimamButton.data(), &QPushButton::clicked, FFilter.get(),
                   [this] { ToggleMinimized(); });
  // The touch keyboard is made when it is first asked for: most notes never
  // show it, and its keys are many widgets.
  FKeyboardParent = surface;
  FToolBar->setVisible(shown);
  FMemo->setVisible(shown);
}

TTagSheet::~TTagSheet() {
  // No event of the controls going reaches the half-freed note.
  FFilter.reset();
  // These are QPointers: a control already destroyed along with its surface reads as null, and
  // deleting null does nothing. The button goes before the bar that is its parent.
  delete FTouchKeyboard.data();
  delete FMemo.data();
  delete FMinimamButton.data();
  delete FToolBar.data();
}

void TTagSheet::ToggleMinimized() {
  minimized = !minimized;
  LayoutControls();
}

void TTagSheet::LayoutControls() {
  // A note without controls has nothing to place, and the corners are read below.
  if (!FToolBar || !FMemo || FPolygon.size() < 4) return;
  const TPoint c0 = RealPointToPoint(FPolygon[0]);
  if (minimized) {
    FToolBar->setGeometry(c0.X, c0.Y, kBar, kBar);
    FMemo->setGeometry(0, 0, 0, 0);
    FMemo->setVisible(false);
    HideKeyboard();
  } else {
    // The reverse of the sum in BarUp: the polygon covers bar and box together, so the bar's
    // height comes off. With corners (0, 0) and (300, 270) the box gets 300 x 250 at (0, 20), and
    // the bar lies at -1, 301 wide.
    const int width = Round(FPolygon[1].rx - FPolygon[0].rx);
    const int height = Round(FPolygon[2].ry - FPolygon[0].ry) - kBar;
    FToolBar->setGeometry(c0.X - 1, c0.Y, width + 1, kBar);
    FMemo->setGeometry(FToolBar->x() + 1, FToolBar->y() + kBar, width, std::max(height, 0));
    // The bar's visibility tells whether the note is open. Without this test, laying out a closed
    // note would bring its box up over another page.
    if (FToolBar->isVisible()) FMemo->setVisible(true);
  }
  if (FMaker) FMaker->Invalidate(false);
}

void TTagSheet::ShowKeyboard() {
  if (!FMemo) return;
  if (!FTouchKeyboard) FTouchKeyboard = new TTouchKeyboard(FMemo, FKeyboardParent);
  const QWidget *parent = FTouchKeyboard->parentWidget();
  // With the bar at y 500 and a box 250 high at 520, the keyboard would start at 775 and end at
  // 955. On a surface 900 high it moves above the bar instead, to 500 - 5 - 180 = 315.
  int top = FMemo->y() + FMemo->height() + kGap;
  if (parent && top + kKeyboardHeight > parent->height())
    top = (FToolBar ? FToolBar->y() : FMemo->y()) - kGap - kKeyboardHeight;
  int left = FMemo->x();
  if (parent && left + kKeyboardWidth > parent->width())
    left = FMemo->x() + FMemo->width() - kKeyboardWidth;
  FTouchKeyboard->setGeometry(left, top, kKeyboardWidth, kKeyboardHeight);
  FTouchKeyboard->show();
  FTouchKeyboard->raise();
}

void TTagSheet::HideKeyboard() {
  if (FTouchKeyboard) FTouchKeyboard->hide();
}

void TTagSheet::BarDown(QPoint aPos) {
  ReMake();
  mdownFlag = true;
  basePos = aPos;
  baseRect = BoundsRect();
  // Only the bar follows the mouse; the box stays hidden until BarUp places it under the bar
  // again.
  if (FMemo) FMemo->hide();
}

void TTagSheet::BarMove(QPoint aPos) {
  if (!mdownFlag || !FToolBar) return;
  // aPos is measured in the bar, which itself moves, so the difference is just the step still to
  // go and basePos stays fixed. Grabbed at (30, 10), a report of (37, 12) moves the bar by (7, 2),
  // and the pointer is then back at (30, 10) in it.
  FToolBar->move(FToolBar->pos() + (aPos - basePos));
}

void TTagSheet::BarUp() {
  if (!mdownFlag || !FToolBar || !FMemo) return;
  mdownFlag = false;
  FMemo->move(FToolBar->x(), FToolBar->y() + kBar);
  FMemo->show();
  const double left = FToolBar->x(), top = FToolBar->y();
  const double right = left + FToolBar->width() - 1;
  // Bar and box together: a top of 50 with heights 20 and 250 gives 320.
  const double bottom = top + FToolBar->height() + FMemo->height();
  std::vector<TRealPoint> corners{{left + 1, top}, {right, top}, {right, bottom}, {left, bottom}};
  FPolygon[0] = corners[0];
  FPolygon[1] = corners[1];
  FPolygon[2] = corners[2];
  FPolygon[3] = corners[3];
  // The middles exist only when the polygon kept all eight points. Their order is the
  // constructor's: left, right, top, bottom.
  if (FPolygon.size() >= 8) {
    FPolygon[4] = MidRealPoint(FPolygon[3], FPolygon[0]);
    FPolygon[5] = MidRealPoint(FPolygon[1], FPolygon[2]);
    FPolygon[6] = MidRealPoint(FPolygon[0], FPolygon[1]);
    FPolygon[7] = MidRealPoint(FPolygon[2], FPolygon[3]);
  }
  // Each release locks or unlocks the text.
  FMemo->setReadOnly(!FMemo->isReadOnly());
  if (FMaker) FMaker->SetCenter();
  ReMake();
}

bool TTagSheet::eventFilter(QObject *aWatched, QEvent *aEvent) {
  if (aWatched == FToolBar.data()) {
    auto *mouse = dynamic_cast<QMouseEvent *>(aEvent);
    if (mouse && mouse->button() == Qt::LeftButton && aEvent->type() == QEvent::MouseButtonPress) {
      BarDown(mouse->position().toPoint());
      return true;
    }
    // A move event reports no button of its own, so the left button can't be tested here; BarMove
    // checks mdownFlag instead.
    if (mouse && aEvent->type() == QEvent::MouseMove) {
      BarMove(mouse->position().toPoint());
      return true;
    }
    if (mouse && mouse->button() == Qt::LeftButton &&
        aEvent->type() == QEvent::MouseButtonRelease) {
      BarUp();
      return true;
    }
    return false;
  }
  // The null test matters because the watched pointers turn null once their objects are gone and
  // would then equal a null aWatched. The events are only observed: the box still gets its double
  // click and its loss of focus.
  if (aWatched && (aWatched == FWatchedMemo.data() || aWatched == FWatchedViewport.data())) {
    if (aEvent->type() == QEvent::MouseButtonDblClick) ShowKeyboard();
    if (aEvent->type() == QEvent::FocusOut) HideKeyboard();
  }
  return false;
}

void TTagSheet::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint>) {
  // The box takes the note's own face, not the brush the canvas was left
  // with by what was drawn before (the page, or another page's thumbnail);
  // an uncoated note lets the page show through.
  PrepareCanvas(aCanvas);
  if (FMemo) {
    QPalette palette = FMemo->palette();
    palette.setColor(QPalette::Base, aCanvas.Brush().Style() == bsClear
                                         ? QColor(Qt::transparent)
                                         : ToQColor(aCanvas.Brush().Color()));
    FMemo->setPalette(palette);
  }
  // Drawing also places the controls, so a polygon changed elsewhere reaches them at the next
  // draw.
  LayoutControls();
}

void TTagSheet::Open(int) {
  const bool shown = Param.ActType.Contains(atShow);
  if (FToolBar) FToolBar->setVisible(shown);
  // A folded note opens with its bar alone. Close leaves the folded state as it was, so it is
  // found again here.
  if (FMemo) FMemo->setVisible(shown && !minimized);
}

void TTagSheet::Close() {
  if (FToolBar) FToolBar->hide();
  if (FMemo) FMemo->hide();
  HideKeyboard();
}

QString TTagSheet::PlainText() const {
  if (FMemo) return FMemo->toPlainText();
  // A bare document turns the stored HTML into plain text without needing a widget.
  QTextDocument document;
  document.setHtml(RichText());
  return document.toPlainText();
}

QString TTagSheet::RichText() const {
  return FMemo ? FMemo->toHtml() : QString::fromUtf8(FStoredText);
}

void TTagSheet::SaveOption(TMetaStream &aStream) {
  TCustomRect::SaveOption(aStream);
  // A note without controls writes back the very bytes it read. No length goes before the text, so
  // the folded byte must stay the last thing in the record for LoadOption to find the text's end.
  const QByteArray text = FMemo ? FMemo->toHtml().toUtf8() : FStoredText;
  aStream.TStream::WriteBuffer(text.constData(), text.size());
  const uint8_t folded = minimized ? 1 : 0;
  aStream.TStream::WriteBuffer(&folded, 1);
}

void TTagSheet::LoadOption(TMetaStream &aStream) {
  TCustomRect::LoadOption(aStream);
  // An older record ends here, with the text and the folded state left as they were.
  if (!(FVersion >= 2.0f)) return;
  if (FMemo) FMemo->clear();
  FStoredText.clear();
  const int64_t left = aStream.Remaining();
  if (left <= 0) return;
  // All but the last byte is text: 101 bytes left mean 100 of text and the folded byte, and a
  // single byte means an empty text. The buffer can start uninitialized because the read fills it.
  QByteArray text(qsizetype(left - 1), Qt::Uninitialized);
  if (left > 1) aStream.TStream::ReadBuffer(text.data(), left - 1);
  uint8_t folded = 0;
  aStream.TStream::ReadBuffer(&folded, 1);
  FStoredText = text;
  if (FMemo) FMemo->setHtml(QString::fromUtf8(text));
  minimized = folded != 0;
  // Comes after the folded state is set, since that picks which of the two layouts is applied.
  LayoutControls();
}

void TTagSheet::PolygonToGrab(std::span<TRealPoint> aGrab) {
  if (aGrab.empty()) return;
  TCustomRect::PolygonToGrab(aGrab);
}

bool TTagSheet::CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) {
  return RectangleCheck(pNo, pRect, pOffset);
}

TGrabRect TTagSheet::FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int) {
  return RectangleFormat(pNo, pOffset, pDragRect);
}

void RegisterTagSheet(TObjClassList &aList) {
  aList.Add<TTagSheet>();
}

} // namespace lumora
