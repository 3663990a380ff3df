#include "text/InputControl.h"

#include <QApplication>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <optional>

#include "core/fonts/MetaFont.h"
#include "core/system/SymbolChars.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"
#include "platform/system/Exception.h"
#include "platform/ui/Clipboard.h"
#include "text/Attr.h"
#include "text/Caret.h"
#include "text/Cp932Admit.h"
#include "text/Drawer.h"
#include "text/EditorIf.h"
#include "text/Selector.h"
#include "text/StrAttr.h"
#include "text/TextContext.h"
#include "text/TextStore.h"

namespace lumora {

namespace {

constexpr uint16_t kBackspace = 8;
constexpr uint16_t kTab = 9;
constexpr uint16_t kReturn = 13;
constexpr uint16_t kLeft = 37;
constexpr uint16_t kUp = 38;
constexpr uint16_t kRight = 39;
constexpr uint16_t kDown = 40;
constexpr uint16_t kDelete = 46;
constexpr int kCaretWidth = 2;
// A press and a move within this many pixels in both directions is a click.
constexpr int kDragSlop = 5;

bool AllDigits(const QString &aText) {
  for (const QChar c : aText)
    if (!IsDigitText(QStringView(&c, 1))) return false;
  return true;
}

QString FaceOf(const TStrAttr *aAttr) {
  return aAttr && aAttr->Font() ? aAttr->Font()->Name() : QString();
}

TShiftState ShiftOf(Qt::KeyboardModifiers aModifiers, Qt::MouseButtons aButtons) {
  TShiftState shift;
  if (aModifiers & Qt::ShiftModifier) shift.Include(ssShift);
  if (aModifiers & Qt::ControlModifier) shift.Include(ssCtrl);
  if (aModifiers & Qt::AltModifier) shift.Include(ssAlt);
  if (aButtons & Qt::LeftButton) shift.Include(ssLeft);
  if (aButtons & Qt::RightButton) shift.Include(ssRight);
  if (aButtons & Qt::MiddleButton) shift.Include(ssMiddle);
  return shift;
}

// The control characters the key path hands to ProcessKeys, and the arrow
// codes it hands to MoveCaret; 0 for any other key.
uint16_t ControlCode(int aKey) {
  switch (aKey) {
  case Qt::Key_Backspace:
    return kBackspace;
  case Qt::Key_Tab:
    return kTab;
  case Qt::Key_Return:
  case Qt::Key_Enter:
    return kReturn;
  case Qt::Key_Delete:
    return kDelete;
  case Qt::Key_Left:
    return kLeft;
  case Qt::Key_Up:
    return kUp;
  case Qt::Key_Right:
    return kRight;
  case Qt::Key_Down:
    return kDown;
  default:
    return 0;
  }
}

// Typed text the character path takes: printable, without Ctrl or Alt held
// (those belong to the editor's shortcuts).
bool IsTypedText(const QKeyEvent &aEvent) {
  const QString text = aEvent.text();
  if (text.isEmpty()) return false;
  if (aEvent.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  for (const QChar c : text)
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
  return true;
}

} // namespace

bool IsLumoraFace(const QString &aFace) {
  return aFace.contains(QLatin1String("lumora"), Qt::CaseInsensitive);
}

// ---- TEditorForm ----

TEditorForm::TEditorForm(QWidget *aParent, TCoreContext *aContext)
    : QWidget(aParent), FContext(aContext) {}

TTextContext *TEditorForm::LiveText() const {
  TCoreContext *context = FContext.Get();
  return context ? TextContextIfAny(*context) : nullptr;
}

QScrollBar *TEditorForm::CreateScrollBar() {
  if (!FScrollBar) {
    FScrollBar = new QScrollBar(Qt::Vertical, this);
    FScrollBar->setGeometry(width() - FScrollBar->sizeHint().width(), 0,
                            FScrollBar->sizeHint().width(), height());
  }
  return FScrollBar;
}

void TEditorForm::resizeEvent(QResizeEvent *aEvent) {
  QWidget::resizeEvent(aEvent);
  if (FScrollBar) {
    const int w = FScrollBar->sizeHint().width();
    FScrollBar->setGeometry(width() - w, 0, w, height());
    FScrollBar->raise();
  }
}

// ---- TAbIO ----

TAbIO::TAbIO(QWidget *aOwner, IDrawer &aDrawer, TAbCaret &aCaret)
    : QWidget(aOwner), FCaret(&aCaret), FIFText(&aCaret.IFText()), FDrawer(&aDrawer),
      FSelector(std::make_unique<TSelector>(aCaret, aCaret.IFText())) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setCursor(Qt::IBeamCursor);
  FDrawer->SetSelector(FSelector.get());
}

TAbIO::~TAbIO() {
  // The painter and the caret object outlive the control.
  FDrawer->SetSelector(nullptr);
}

void TAbIO::SetUndoIF(IUndo *aUndo) {
  FUndo = aUndo;
  FSelector->FUndo = aUndo;
}

// ---- TBaseIO ----

TBaseIO::TBaseIO(QWidget *aOwner, IDrawer &aDrawer, TAbCaret &aCaret, QScrollBar *aScroller)
    : TAbIO(aOwner, aDrawer, aCaret), FScrollBar(aScroller), FBlink(new QTimer(this)),
      FCanvasBitmap(std::make_unique<TBitmap>()) {
  FCanvasBitmap->SetSize(8, 8);
  setAttribute(Qt::WA_InputMethodEnabled);
  setFocusPolicy(Qt::StrongFocus);
  if (aOwner)
    setGeometry(x(), y(), std::max(aOwner->width() - 5, 0), std::max(aOwner->height() - 5, 0));
  raise();
  const int flash = QApplication::cursorFlashTime();
  FBlink->setInterval(flash > 0 ? flash / 2 : 500);
  connect(FBlink, &QTimer::timeout, this, [this] {
    FBlinkOn = !FBlinkOn;
    Invalidate(CaretRect());
  });
}

TTextContext *TBaseIO::Text() const {
  const auto *form = qobject_cast<const TEditorForm *>(parentWidget());
  return form ? form->LiveText() : nullptr;
}

TBaseIO::~TBaseIO() {
  if (FCaret->CaretIO() == this) FCaret->SetCaretIO(nullptr);
}

TCanvas &TBaseIO::Canvas() {
  return FCanvasBitmap->Canvas();
}

// -- caret --

QRect TBaseIO::CaretRect() const {
  return QRect(FCaretPoint.x() - FScrollX, FCaretPoint.y(), kCaretWidth, std::max(FCaretHeight, 1));
}

void TBaseIO::FollowCaretAcross() {
  // A line that does not wrap (a label's) runs on past the right edge while
  // it is typed into. The view keeps the caret and what is being composed
  // after it in sight, with a quarter of the width to spare when it has to
  // move, and never slides past the line's start.
  const int view = width();
  if (view <= 0) return;
  const int spare = view / 4;
  const int left = FCaretPoint.x();
  const int right = left + kCaretWidth + PreeditWidth();
  int scroll = FScrollX;
  if (right - scroll > view) scroll = right - view + spare;
  if (left < scroll) scroll = left - spare;
  scroll = std::max(scroll, 0);
  if (scroll == FScrollX) return;
  FScrollX = scroll;
  Invalidate(rect());
}

TPoint TBaseIO::GetCaretPos() {
  return {FCaretPoint.x(), FCaretPoint.y() + FCaretHeight / 2};
}

void TBaseIO::ResetBlink() {
  FBlinkOn = true;
  if (FCaretVisible)
    FBlink->start();
  else
    FBlink->stop();
}

void TBaseIO::SetCaret(int32_t aL, TPoint aPos) {
  if (QPoint(aPos.X, aPos.Y) == FCaretPoint) return;
  Invalidate(CaretRect());
  // As high as the font of the first item with text at or after aL.
  const int32_t last = FIFText->Count();
  int32_t i = std::clamp(aL, 0, last);
  while (i < last && FIFText->GetItemText(i).isEmpty())
    ++i;
  const TStrAttr *attr = FIFText->GetItemAttr(i);
  if (attr && attr->Font()) CreateCaret(attr->Font()->Height());
  FCaretPoint = QPoint(std::max(aPos.X, 0), std::max(aPos.Y, 0));
  FollowCaretAcross();
  ResetBlink();
  Invalidate(CaretRect());
  FCaret->ApplyFont(Canvas());
  if (hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle | Qt::ImFont);
}

void TBaseIO::CreateCaret(int32_t aHeight) {
  Invalidate(CaretRect());
  FCaretHeight = std::abs(aHeight);
  Invalidate(CaretRect());
}

void TBaseIO::SetCaretVisible(bool aValue) {
  if (FCaretVisible == aValue) return;
  FCaretVisible = aValue;
  ResetBlink();
  Invalidate(CaretRect());
}

// -- painting --

void TBaseIO::Invalidate(const QRect &aRect) {
  const QRect r = aRect.intersected(rect());
  if (r.isEmpty()) return;
  FInvalidated += r;
  update(r);
}

void TBaseIO::PaintTo(TCanvas &aCanvas) {
  aCanvas.SetClipRect(aCanvas.ClipRect());
  FDrawer->DrawTo(aCanvas, FScrollX);
  aCanvas.ClearClip();
}

void TBaseIO::RedrawRect(const QRect &aRect) {
  FDrawer->Redraw();
  Invalidate(aRect.translated(-FScrollX, 0));
}

bool TBaseIO::LineEndsSoft(int32_t aLine) const {
  TAttr &layout = *FIFText->Attr();
  const int32_t last = FIFText->Count();
  int32_t i = layout.LineToidx(aLine);
  while (i < last && FIFText->GetItemAttr(i)->EOLAttr == eaUnKnown)
    ++i;
  if (i >= last) return false;
  const TEOLAttr kind = FIFText->GetItemAttr(i)->EOLAttr;
  return kind == eaAutoRet || kind == eaWrapped;
}

void TBaseIO::NoteWrappedParagraph() {
  if (LineEndsSoft(FCaret->Current().Line)) FRepaintBelow = true;
}

void TBaseIO::RepaintChanged(ILCCaret &aCaret) {
  // The changed area runs from the top of the first touched line to the
  // bottom of the last: the caret tops ChangedRect gives would leave out the
  // upper part of a line holding a taller run that the edit moved, and take
  // in the top of the line below.
  TRect r = aCaret.ChangedRect();
  TAttr &layout = *FIFText->Attr();
  const TAbLog &log = aCaret.Log();
  r.Top = layout.LCToPos(Canvas(), {log.TopLeft().Line, 0}, false).Y;
  r.Bottom = layout.LCToPos(Canvas(), {log.BottomRight().Line + 1, 0}, false).Y;
  r.Right = FScrollX + width();
  // An edit in a wrapped paragraph may move text onto the lines below, or
  // take a line away from it: those lines are repainted too.
  NoteWrappedParagraph();
  if (log.MultiLine() || FRepaintBelow) {
    r.Left = 0;
    r.Bottom = height();
  }
  FRepaintBelow = false;
  if (r.Bottom <= r.Top) r.Bottom = height();
  RedrawRect(ToQRect(r));
  if (!log.Loging()) UpdateScrollBar();
}

void TBaseIO::UpdateDraw() {
  RepaintChanged(*FCaret);
  Invalidate(rect());
}

void TBaseIO::Update() {
  repaint();
}

void TBaseIO::paintEvent(QPaintEvent *aEvent) {
  QPainter painter(this);
  painter.fillRect(aEvent->rect(), Qt::white);
  {
    TCanvas canvas(&painter);
    PaintTo(canvas);
  }
  painter.setClipping(false);
  const QPoint shown = CaretRect().topLeft();
  int caretX = shown.x();
  if (!FPreedit.isEmpty()) {
    // The composition, underlined, over the text at the caret.
    const TFont font = CompositionFont();
    const QFont qfont = MakeQFont(LogFontOf(font));
    const QFontMetrics metrics(qfont);
    const int w = metrics.horizontalAdvance(FPreedit);
    const QRect box(shown.x(), shown.y(), w, PreeditHeight());
    painter.fillRect(box, Qt::white);
    painter.setFont(qfont);
    painter.setPen(Qt::black);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, FPreedit);
    painter.drawLine(box.left(), box.bottom(), box.right(), box.bottom());
    caretX += metrics.horizontalAdvance(FPreedit.left(FPreeditCursor));
  }
  if (FCaretVisible && FBlinkOn && hasFocus() && isEnabled())
    painter.fillRect(QRect(caretX, shown.y(), kCaretWidth, FCaretHeight), Qt::black);
}

// -- scrolling --

void TBaseIO::ScrollLines(int32_t aDelta) {
  if (aDelta == 0) return;
  TAttr &layout = *FIFText->Attr();
  if (aDelta > 0 && layout.LineToidx(FIFText->GetBottomLine()) >= FIFText->Count()) return;
  if (aDelta < 0 && FIFText->GetDrawTop() <= 0) return;
  const int32_t top = (FScrollBar ? FScrollBar->value() : FIFText->GetDrawTop()) + aDelta;
  if (top < 0 || top > FIFText->GetBottomLine()) return;
  // The caret keeps its text line (its pixel point would now show another).
  const TCaretPos caret = FCaret->LCPos();
  FIFText->SetDrawTop(top);
  FDrawer->Update(true);
  Invalidate(rect());
  if (FScrollBar) FScrollBar->setValue(top);
  FCaret->SetLCPos(caret);
}

void TBaseIO::FollowCaretLines() {
  // Without a scroll bar (a table cell shows the lines its row holds), the
  // lines shown follow the caret when typing takes it below the last one
  // or an edit above leaves it over the first.
  const int32_t top = FIFText->GetDrawTop();
  const int32_t bottom = FIFText->GetBottomLine();
  const TCaretPos caret = FCaret->LCPos();
  int32_t want = top;
  if (caret.Line < top)
    want = caret.Line;
  else if (caret.Line >= bottom && caret.Line > top)
    want = top + caret.Line - std::max(bottom, top + 1) + 1;
  if (want == top) return;
  FIFText->SetDrawTop(want);
  FDrawer->Update(true);
  Invalidate(rect());
  FCaret->SetLCPos(caret); // on its text line, now shown
}

void TBaseIO::UpdateScrollBar() {
  if (!FScrollBar) {
    FollowCaretLines();
    return;
  }
  const int32_t count = FIFText->Count();
  int32_t lines = 0;
  for (int32_t i = 0; i < count; ++i)
    if (FIFText->GetItemAttr(i)->EOLAttr != eaUnKnown) ++lines;
  const int32_t top = FIFText->GetDrawTop();
  const int32_t bottom = FIFText->GetBottomLine();
  if (lines != FBarMax) {
    FBarMax = lines;
    const int32_t page = std::max(std::min(bottom - top, lines), 1);
    const int32_t maximum = std::max(lines, page);
    FScrollBar->setRange(0, std::max(maximum - page, 0));
    FScrollBar->setPageStep(std::max(std::min(page, maximum), 1));
    FScrollBar->setEnabled(page < maximum);
    FScrollBar->setValue(top);
  }
  if (!FScrollBar->isEnabled()) {
    if (top != 0) {
      FIFText->SetDrawTop(0);
      FScrollBar->setValue(0);
      FDrawer->Update(true);
      Invalidate(rect());
    }
    return;
  }
  // Keep the caret on the text line it stands on when it has left the view.
  const TCaretPos caret = FCaret->LCPos();
  if (caret.Line >= top && caret.Line < bottom) return;
  if (caret.Line == count) {
    FCaret->SetLCPos({caret.Line, 0});
  } else if (caret.Line >= bottom) {
    FIFText->SetDrawTop(top + 1);
    FScrollBar->setValue(top + 1);
    FDrawer->Update(true);
    Invalidate(rect());
    FCaret->SetLCPos(caret); // on its text line, one line higher on the screen
  }
}

// -- refusing what code page 932 cannot hold --

void TBaseIO::Refuse(const QString &aMessage) {
  FLastRefusal = aMessage;
  if (OnRefused) {
    OnRefused(aMessage);
    return;
  }
  // A tooltip takes no focus, so the edit goes on.
  const QRect caret = CaretRect();
  QToolTip::showText(mapToGlobal(caret.bottomLeft()), aMessage, this);
}

bool TBaseIO::Admit(QString &aText) {
  TCp932Admission admission;
  try {
    admission = AdmitCp932Text(aText);
  } catch (const Exception &) {
    Refuse(QStringLiteral("文字コードの変換を準備できなかったため、入力できません。"));
    return false;
  }
  if (!admission.Admitted()) {
    Refuse(RefusedCharMessage(admission.Refused));
    return false;
  }
  aText = admission.Text;
  return true;
}

// -- editing --

void TBaseIO::ProcessKeys(const QString &aKeys, bool aBeginLog) {
  if (aKeys.isEmpty()) return;
  TAbLog &log = FCaret->Log();
  {
    std::optional<TLogScope> scope;
    if (aBeginLog) scope.emplace(log, FCaret);
    if (LineEndsSoft(log.Line())) FRepaintBelow = true;
    for (const QChar key : aKeys) {
      const uint16_t c = key.unicode();
      if (FSelector->Selected()) {
        FSelector->PutCtlChars(c);
        continue;
      }
      FDrawer->UnWrapLine(log);
      if (c == kBackspace || c == kDelete)
        DeleteChar(c);
      else if (c == kReturn)
        NewLine();
    }
    // An emptied display line: the paragraph above is wrapped again.
    if (FCaret->GetLineText().isEmpty()) {
      if (log.Move(-1, 0)) {
        FDrawer->WrapLine(log);
        log.Move(1, 0);
      }
      if (FCaret->OnEndItem() && log.Line() > 0) {
        log.SetLine(log.Line() - 1);
        log.SetCol(MBLength(FCaret->GetLineText()));
      }
    }
    FDrawer->UpdateWrap();
    if (!aBeginLog) return; // the caller's transaction goes on
  }
  RepaintChanged(*FCaret);
}

void TBaseIO::DeleteChar(uint16_t aKey) {
  TAbLog &log = FCaret->Log();
  const TCaretPos p = log.LogLC();
  if (FCaret->OnEndItem()) return;
  QString cut;
  if (aKey == kBackspace) {
    if (p.Line == 0 && p.Col == 0) return;
    if (FUndo) FUndo->Add(kUndoBackspace, p);
    TAttr &layout = *FIFText->Attr();
    if (p.Col == 0 && FCaret->AtLineStart()) {
      // The line break before the line goes.
      const int32_t prev = layout.LCPosToIdx({p.Line, 0}).Line - 1;
      FIFText->GetItemAttr(prev)->EOLAttr = eaUnKnown;
      log.SetLogLC(layout.IdxToLCPos({prev, MBLength(FIFText->GetItemText(prev))}));
      return;
    }
    if (!log.Move(0, -1)) {
      log.Move(-1, 0);
      log.SetCol(std::max(MBLength(FCaret->GetLineText()) - 1, 0));
    }
    FCaret->DeleteChars(1, cut);
    return;
  }
  // Nothing follows the end of the text: nothing is deleted or recorded.
  if (FCaret->AtTextEnd()) return;
  if (FUndo) FUndo->Add(kUndoDelete, p);
  FCaret->DeleteChars(1, cut);
}

void TBaseIO::NewLine() {
  TAbLog &log = FCaret->Log();
  const TCaretPos p = log.LogLC();
  if (FUndo) FUndo->Add(kUndoReturn, p);
  FCaret->SplitLine();
  log.SetLogLC({p.Line + 1, 0});
}

void TBaseIO::MoveCaret(const QString &aKeys) {
  for (const QChar key : aKeys) {
    const uint16_t c = key.unicode();
    const TCaretPos p0 = FCaret->LCPos();
    bool moved = false;
    bool first = false;
    switch (c) {
    case kLeft:
      first = moved = FCaret->Move(0, -1);
      if (!moved) moved = FCaret->Move(-1, 9999);
      break;
    case kUp:
      moved = FCaret->Move(-1, 0);
      break;
    case kDown:
      moved = FCaret->Move(1, 0);
      break;
    case kRight:
      first = moved = FCaret->Move(0, 1);
      if (!moved) {
        if (FCaret->Move(1, 0)) {
          FCaret->SetLCPos({FCaret->LCPos().Line, 0});
          moved = true;
        } else {
          FCaret->SetLCPos({p0.Line, 0});
        }
      }
      break;
    default:
      continue;
    }
    if (moved && FUndo) FUndo->Add(kUndoMove, p0);
    if (first) return;
    if (!moved) {
      if (c == kLeft || c == kUp) {
        if (FIFText->GetDrawTop() != 0) ScrollLines(-1);
      } else {
        ScrollLines(1);
      }
    }
  }
}

void TBaseIO::TypeText(const QString &aText) {
  if (FReadOnly) return;
  InsertText(aText);
}

void TBaseIO::InsertText(const QString &aText) {
  QString text = aText;
  if (text.isEmpty() || !Admit(text)) return;
  if (FSelector->Selected()) ProcessKeys(QString(QChar(kDelete)), true);
  TAttr &layout = *FIFText->Attr();
  const TCaretPos at = FCaret->LCPos();
  const TStrAttr *attr = FIFText->GetItemAttr(layout.LCPosToIdx2(at).Line);
  QString face;
  if (!FaceOf(attr).contains(kDefaultMathFontName, Qt::CaseInsensitive)) {
    // Typed digits go into the arithmetic font when the settings say so.
    const TTextContext *part = Text();
    if (part && part->DigitFontPreferred && AllDigits(text)) face = kDefaultMathFontName;
  } else if (!AllDigits(text)) {
    face = BaseFace();
  }
  if (!face.isEmpty()) {
    if (FUndo) FUndo->Add(kUndoType, at);
    InsertFontText(text, face);
    return;
  }
  {
    TAbLog &log = FCaret->Log();
    TLogScope scope(log, FCaret);
    if (LineEndsSoft(log.Line())) FRepaintBelow = true;
    if (FUndo) FUndo->Add(kUndoType, log.LogLC());
    FCaret->InsertStringWrap(text);
  }
  RepaintChanged(*FCaret);
}

void TBaseIO::InsertFontText(const QString &aText, const QString &aFontName) {
  QString text = aText;
  if (text.isEmpty() || !Admit(text)) return;
  {
    TAbLog &log = FCaret->Log();
    TLogScope scope(log, FCaret);
    TAttr &layout = *FIFText->Attr();
    // The format of the character before the caret, in the given face.
    const TCaretPos idx = layout.LCPosToIdx(log.LogLC());
    const int32_t source = idx.Col >= 1 ? idx.Line : std::max(idx.Line - 1, 0);
    std::unique_ptr<TStrAttr> attr = layout.New(source, eaCrlf);
    auto font = std::make_shared<TFont>(attr->Font() ? *attr->Font() : TFont());
    font->SetName(aFontName);
    attr->SetFont(font);
    FCaret->InsertString(text);
    // The caret has not moved yet: it stands where the text starts.
    const TCaretPos p = FCaret->LCPos();
    FCaret->SetRangeAttr({p, {p.Line, p.Col + MBLength(text)}}, *attr);
    FDrawer->UpdateWrap();
  }
  RepaintChanged(*FCaret);
  setFocus();
}

void TBaseIO::AddFontText(const QString &aText, const QString &aFontName) {
  QString text = aText;
  if (text.isEmpty() || !Admit(text)) return;
  // Only a selection is deleted first: with none, Delete would take a character.
  if (FSelector->Selected()) ProcessKeys(QString(QChar(kDelete)), true);
  InsertFontText(text, aFontName);
}

void TBaseIO::InsertCustom(const QString &aText, const QString &aFontName) {
  QString text = aText;
  if (text.isEmpty() || !Admit(text)) return;
  if (FSelector->Selected()) ProcessKeys(QString(QChar(kDelete)), true);
  FSaveLC = FCaret->LCPos();
  {
    TAbLog &log = FCaret->Log();
    TLogScope scope(log, FCaret);
    log.SetLogLC(FSaveLC);
    TAttr &layout = *FIFText->Attr();
    const TCaretPos idx = layout.LCPosToIdx(FSaveLC);
    const int32_t source = idx.Col >= 1 ? idx.Line : std::max(idx.Line - 1, 0);
    std::unique_ptr<TStrAttr> attr = layout.New(source, eaCustom);
    attr->EOLAttr = eaCustom;
    auto font = std::make_shared<TFont>(attr->Font() ? *attr->Font() : TFont());
    font->SetName(aFontName);
    attr->SetFont(font);
    FCaret->InsertString(text);
    if (layout.IsLabel()) {
      // A label's normal form makes the notation a run of its own, one
      // column wide: that run takes the face, and the caret goes behind it.
      layout.RegularForm(-1);
      const TCaretPos behind{FSaveLC.Line, FSaveLC.Col + 1};
      TStrAttr *item = FIFText->GetItemAttr(layout.LCPosToIdx2(behind).Line);
      if (item && item->EOLAttr == eaCustom) item->Assign2(*attr);
      log.SetLogLC(behind);
    } else {
      FCaret->SetRangeAttr({FSaveLC, {FSaveLC.Line, FSaveLC.Col + MBLength(text)}}, *attr);
    }
    FDrawer->UpdateWrap();
  }
  RepaintChanged(*FCaret);
  setFocus();
}

void TBaseIO::PasteClipboard() {
  if (FReadOnly) return;
  QString text = ClipboardText();
  if (text.isEmpty() || !Admit(text)) return;
  if (FSelector->Selected()) FSelector->PutCtlChars(kDelete);
  InsertPasteText(text);
}

void TBaseIO::InsertPasteText(const QString &aText) {
  QString text = aText;
  if (text.isEmpty()) {
    Invalidate(rect());
    return;
  }
  if (!Admit(text)) return;
  // A label holds one line: a line break inside a run could not be read
  // back from the stored text.
  if (FIFText->Attr() && FIFText->Attr()->IsLabel()) {
    text.remove(u'\r');
    text.remove(u'\n');
    if (text.isEmpty()) return;
  }
  // Any line break makes the paste one of several lines.
  if (!text.contains(u'\r') && !text.contains(u'\n')) {
    InsertText(text);
    return;
  }
  TAbLog &log = FCaret->Log();
  {
    TLogScope scope(log, FCaret);
    if (FUndo) FUndo->Add(kUndoPaste, log.LogLC());
    // The paste leaves only its own record.
    struct TRecording {
      IUndo *Undo;
      explicit TRecording(IUndo *aUndo) : Undo(aUndo) {
        if (Undo) Undo->SetEnabled(false);
      }
      ~TRecording() {
        if (Undo) Undo->SetEnabled(true);
      }
    } recording(FUndo);
    FCaret->InsertLines(text);
  }
  // The lines below the paste moved down.
  const TRect r = FCaret->ChangedRect();
  RedrawRect(QRect(0, r.Top, width(), height() - r.Top));
  UpdateScrollBar();
}

void TBaseIO::SetSelectionAttr(const TStrAttr &aAttr) {
  if (!FSelector->Selected()) FSelector->SelectAll();
  const TRange range = FSelector->SelectRenge();
  {
    TAbLog &log = FCaret->Log();
    TLogScope scope(log, FCaret);
    FCaret->SetRangeAttr(range, aAttr);
    FSelector->CanUpdate = true;
    FSelector->Refresh(*FDrawer, true);
    FDrawer->UpdateWrap();
    log.SetLogLC(range.Last);
    log.SetLogLC(range.Top);
  }
  // A new format may change the height of every line from the range on.
  FRepaintBelow = true;
  RepaintChanged(*FCaret);
}

void TBaseIO::SelectAll() {
  FSelector->SelectAll();
  if (FSelector->Selected()) {
    FSelector->Refresh(*FDrawer, true);
    Invalidate(rect());
  }
}

void TBaseIO::CancelSelect() {
  FSelector->CancelSelect();
  Invalidate(rect());
}

void TBaseIO::CopySelection() {
  if (FSelector->Selected()) FSelector->CopyToClipboard();
}

void TBaseIO::SetReadOnly(bool aValue) {
  FReadOnly = aValue;
  setEnabled(!aValue);
}

void TBaseIO::SaveLC() {
  FSaveLC = FCaret->LCPos();
}

void TBaseIO::SetSavedLC() {
  FCaret->Log().SetLogLC(FSaveLC);
  FCaret->SetLCPos(FSaveLC);
}

QString TBaseIO::BaseFace() const {
  TAttr *layout = FIFText->Attr();
  if (layout && layout->Spec && layout->Spec->Font()) return layout->Spec->Font()->Name();
  // The end-of-text item shares the editor setup's base font.
  return FaceOf(FIFText->GetItemAttr(FIFText->Count()));
}

TFont TBaseIO::CompositionFont() const {
  TFont font = FCanvasBitmap->Canvas().Font();
  if (IsLumoraFace(font.Name())) font.SetName(BaseFace());
  return font;
}

// -- events --

bool TBaseIO::event(QEvent *aEvent) {
  switch (aEvent->type()) {
  case QEvent::ShortcutOverride: {
    // The editing keys and typed text reach the control before any shortcut.
    auto *key = static_cast<QKeyEvent *>(aEvent);
    if (ControlCode(key->key()) != 0 || IsTypedText(*key)) {
      aEvent->accept();
      return true;
    }
    break;
  }
  case QEvent::KeyPress: {
    // Tab edits here instead of moving the focus.
    auto *key = static_cast<QKeyEvent *>(aEvent);
    if (isEnabled() && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
      keyPressEvent(key);
      return true;
    }
    break;
  }
  default:
    break;
  }
  return TAbIO::event(aEvent);
}

bool TBaseIO::focusNextPrevChild(bool) {
  return false;
}

void TBaseIO::keyPressEvent(QKeyEvent *aEvent) {
  const uint16_t code = ControlCode(aEvent->key());
  switch (code) {
  case kDelete:
    if (!FReadOnly) ProcessKeys(QString(QChar(kDelete)), true);
    return;
  case kLeft:
  case kUp:
  case kRight:
  case kDown:
    MoveCaret(QString(QChar(code)));
    return;
  case kBackspace:
  case kTab:
  case kReturn:
    if (!FReadOnly) ProcessKeys(QString(QChar(code)), true);
    return;
  default:
    break;
  }
  if (IsTypedText(*aEvent)) {
    TypeText(aEvent->text());
    return;
  }
  aEvent->ignore();
}

void TBaseIO::inputMethodEvent(QInputMethodEvent *aEvent) {
  // The result goes in once, whole; the composition is only shown. The
  // area of the composition shown before is repainted with the new one.
  const QRect before = PreeditArea();
  // The composition shown so far has ended: the caret follows the text
  // typed, not it.
  FPreedit.clear();
  if (!aEvent->commitString().isEmpty()) TypeText(aEvent->commitString());
  FPreedit = aEvent->preeditString();
  FPreeditCursor = int(FPreedit.size());
  for (const QInputMethodEvent::Attribute &a : aEvent->attributes())
    if (a.type == QInputMethodEvent::Cursor)
      FPreeditCursor = std::clamp(a.start, 0, int(FPreedit.size()));
  FollowCaretAcross();
  Invalidate(before.united(PreeditArea()));
  aEvent->accept();
}

int TBaseIO::PreeditHeight() const {
  const QFontMetrics metrics(MakeQFont(LogFontOf(CompositionFont())));
  return std::max(FCaretHeight, metrics.height());
}

int TBaseIO::PreeditWidth() const {
  if (FPreedit.isEmpty()) return 0;
  return QFontMetrics(MakeQFont(LogFontOf(CompositionFont()))).horizontalAdvance(FPreedit);
}

QRect TBaseIO::PreeditArea() const {
  // From the caret to the right edge, the underline included.
  const QPoint at = CaretRect().topLeft();
  return QRect(at.x(), at.y(), width() - at.x(), PreeditHeight() + 1);
}

QVariant TBaseIO::inputMethodQuery(Qt::InputMethodQuery aQuery) const {
  switch (aQuery) {
  case Qt::ImEnabled:
    return isEnabled() && !FReadOnly;
  case Qt::ImCursorRectangle:
    return CaretRect();
  case Qt::ImFont:
    return MakeQFont(LogFontOf(CompositionFont()));
  case Qt::ImSurroundingText:
    return FCaret->GetLineText();
  case Qt::ImCursorPosition:
  case Qt::ImAnchorPosition: {
    const QString line = FCaret->GetLineText();
    // Columns count characters; the position counts code units.
    const int col = std::clamp(int(FCaret->Current().Col), 0, MBLength(line));
    return int(MBLeftStr(line, col).size());
  }
  case Qt::ImHints:
    return int(Qt::ImhMultiLine);
  default:
    return TAbIO::inputMethodQuery(aQuery);
  }
}

void TBaseIO::mousePressEvent(QMouseEvent *aEvent) {
  if (aEvent->button() != Qt::LeftButton) return;
  if (const TTextContext *text = Text(); text && text->CloseFracForm) text->CloseFracForm();
  setFocus(Qt::MouseFocusReason);
  SetCaretVisible(true);
  if (FUndo) FUndo->Add(kUndoClick);
  const QPoint pos = aEvent->position().toPoint();
  FOpenPos = pos;
  const TCaretPos p = FCaret->PosToLC({pos.x() + FScrollX, pos.y()});
  FCaret->SetLCPos(p);
  const TShiftState shift = ShiftOf(aEvent->modifiers(), aEvent->buttons());
  FSelector->MouseDown(mbLeft, shift, p.Line, p.Col);
  if (!shift.Contains(ssShift)) {
    FSelector->Refresh(*FDrawer, false);
    Invalidate(rect());
  }
}

void TBaseIO::mouseMoveEvent(QMouseEvent *aEvent) {
  if (!(aEvent->buttons() & Qt::LeftButton) || FOpenPos.x() < 0 || FOpenPos.y() < 0) return;
  const QPoint pos = aEvent->position().toPoint();
  if (pos.y() > height())
    ScrollLines(1);
  else if (pos.y() < 0)
    ScrollLines(-1);
  if (std::abs(pos.x() - FOpenPos.x()) <= kDragSlop &&
      std::abs(pos.y() - FOpenPos.y()) <= kDragSlop && !FSelector->Selected()) {
    Invalidate(rect());
    return;
  }
  const TCaretPos p = FCaret->PosToLC({pos.x() + FScrollX, pos.y()});
  FSelector->ExtendTo(*FDrawer, p);
  FCaret->SetLCPos(p);
  Invalidate(rect());
}

void TBaseIO::mouseReleaseEvent(QMouseEvent *aEvent) {
  if (aEvent->button() != Qt::LeftButton) return;
  FSelector->MouseUp();
  if (aEvent->modifiers() & Qt::ShiftModifier) FSelector->CanUpdate = true;
  if (FSelector->Refresh(*FDrawer, FSelector->Selected())) {
    FSelector->CanUpdate = false;
    Invalidate(rect());
    FOpenPos = QPoint(-1, -1);
  }
}

void TBaseIO::mouseDoubleClickEvent(QMouseEvent *aEvent) {
  mousePressEvent(aEvent);
  if (aEvent->button() == Qt::LeftButton) FSelector->DblClick();
}

void TBaseIO::focusInEvent(QFocusEvent *aEvent) {
  TAbIO::focusInEvent(aEvent);
  SetCaretVisible(true);
  Invalidate(rect());
}

void TBaseIO::focusOutEvent(QFocusEvent *aEvent) {
  TAbIO::focusOutEvent(aEvent);
  SetCaretVisible(false);
  FPreedit.clear();
  Invalidate(rect());
}

void TBaseIO::changeEvent(QEvent *aEvent) {
  TAbIO::changeEvent(aEvent);
  if (aEvent->type() == QEvent::EnabledChange) Invalidate(rect());
}

} // namespace lumora
