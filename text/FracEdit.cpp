/*
 * Shows a small window for typing a numerator and a denominator and writes them into the edited
 * text as one fraction notation. The constructor saves the text's caret position; an insertion
 * returns to it, writes, and saves the place behind the new item, which the next one then uses. A
 * key press passes eventFilter before its box changes, and the change runs Edit1Change, which
 * picks one face for both boxes. The text context holds the open form: a new form closes the
 * previous one and takes its place, and the destructor removes the entry.
 */
#include "text/FracEdit.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <algorithm>

#include "core/support/DisplaySettings.h"
#include "core/system/SymbolChars.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"
#include "text/CaretInterfaces.h"
#include "text/EditorIf.h"
#include "text/InputControl.h"
#include "text/TextContext.h"

namespace lumora {

namespace {

const QString kGothic = QStringLiteral("ＭＳ ゴシック");
constexpr int kButtonWidth = 45;
constexpr int kPanelHeight = 23;
constexpr int kEditLeft = 18;
constexpr int kEditTop = 5;
constexpr int kEditGap = 6;
constexpr int kClientWidth = 128;

QFont FaceFont(const QString &aFace, int aSize) {
  TFont font;
  font.SetName(aFace);
  font.SetSize(aSize);
  return MakeQFont(LogFontOf(font));
}

QFont PixelFont(const QString &aFace, int aHeight) {
  TFont font;
  font.SetName(aFace);
  font.SetHeight(aHeight);
  return MakeQFont(LogFontOf(font));
}

// Whether every character of aText is a numeric symbol (a surrogate pair
// counts as one character).
bool AllNumericSymbols(const QString &aText) {
  // Empty text gives true, so BoxFace tests for emptiness first.
  for (qsizetype i = 0; i < aText.size();) {
    const qsizetype n = aText.at(i).isHighSurrogate() && i + 1 < aText.size() ? 2 : 1;
    if (!IsNumericSymbol(QStringView(aText).mid(i, n))) return false;
    i += n;
  }
  return true;
}

} // namespace

TFracForm *FracForm(const TCoreContext &aContext) {
  const TTextContext *context = TextContextIfAny(aContext);
  return context ? qobject_cast<TFracForm *>(context->FracForm.data()) : nullptr;
}

void CloseFracFormIfOpen(const TCoreContext &aContext) {
  if (TFracForm *form = FracForm(aContext)) form->close();
}

TFracForm::TFracForm(TCoreContext &aContext, TEditorIf *aEditorIf, TColor aColor, QWidget *aParent)
    : QWidget(aParent), FContext(&aContext) {
  setObjectName(QStringLiteral("FracForm"));
  setWindowTitle(QStringLiteral("分数入力"));
  // close() frees the form through Qt's deferred deletion, so OKButtonClick can still return
  // normally after calling it.
  setAttribute(Qt::WA_DeleteOnClose);
  setAutoFillBackground(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, ToQColor(aColor));
  setPalette(colours);
  setFont(PixelFont(QStringLiteral("ＭＳ Ｐゴシック"), -12));

  Bevel1 = new QFrame(this);
  Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
  BottomPanel = new QWidget(this);
  const auto button = [this](const QString &aCaption, int aLeft) {
    auto *b = new QPushButton(aCaption, BottomPanel);
    b->setGeometry(aLeft, 0, kButtonWidth, kPanelHeight);
    // Without this a click would take the focus from the box being filled, and AddText picks its
    // target by focus.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
  };
  OKButton = button(QStringLiteral("OK"), 0);
  UndoBtn = button(QStringLiteral("戻す"), kButtonWidth);
  ApplyBtn = button(QStringLiteral("適用"), 2 * kButtonWidth);
  connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
  connect(UndoBtn, &QPushButton::clicked, this, [this] { UndoBtnClick(); });
  connect(ApplyBtn, &QPushButton::clicked, this, [this] { ApplyBtnClick(); });

  // The boxes are as high as their largest face needs: no text is cut.
  const QString math = kDefaultMathFontName;
  // These are the starting font and the two Edit1Change switches between, so a change of face
  // needs no new layout. The initial 21 is the minimum: a font 24 high gives 28.
  for (const QFont &f : {PixelFont(math, -19), FaceFont(kGothic, 14), FaceFont(math, 11)})
    FEditHeight = std::max(FEditHeight, QFontMetrics(f).height() + 4);
  const auto edit = [this, &math](const QString &aHint, int aTop) {
    auto *e = new QLineEdit(this);
    e->setFrame(false);
    e->setToolTip(aHint);
    e->setAccessibleName(aHint);
    e->setGeometry(kEditLeft, aTop, 95, FEditHeight);
    QPalette p = e->palette();
    p.setColor(QPalette::Base, ToQColor(clInfoBk));
    e->setPalette(p);
    e->setFont(PixelFont(math, -19));
    // The filter sees a key before the line edit does, so FKeyin is already set when textChanged
    // asks for the face.
    e->installEventFilter(this);
    connect(e, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    return e;
  };
  Edit1 = edit(QStringLiteral("分子"), kEditTop);
  Edit2 = edit(QStringLiteral("分母"), kEditTop + FEditHeight + kEditGap);
  setTabOrder(Edit1, Edit2);
  FEditFace = math;
  // With boxes 21 high, Edit2 starts at 32 and its bottom() is 52, so the form is 52 + 1 + 5 + 23
  // = 81 high.
  setFixedHeight(Edit2->geometry().bottom() + 1 + kEditTop + kPanelHeight);
  resize(std::max(kClientWidth, 3 * kButtonWidth), height());

  if (aEditorIf) FTextIO = aEditorIf->IO();
  // FTextIO is a plain pointer that cannot tell when its control is gone. The QPointer turns null
  // then, and TextIO() tests it before handing out the interface.
  if (FTextIO) FTextControl = dynamic_cast<QObject *>(FTextIO);
  if (IAbIO *io = TextIO()) io->SaveLC();

  // The one box of the program; a press in the editor's input control
  // closes it.
  if (TFracForm *other = FracForm(aContext); other && other != this) other->close();
  TTextContext &text = TextContextOf(aContext);
  text.FracForm = this;
  // The context keeps the closer, so the context it names outlives it.
  text.CloseFracForm = [&aContext] { CloseFracFormIfOpen(aContext); };
  Edit1->clear();
  Edit2->clear();
  FKeyin = false;
}

TFracForm::~TFracForm() {
  const TCoreContext *context = FContext.Get();
  // A replaced form is destroyed after its successor has registered, so only the form still named
  // in the context may clear the entry.
  if (TTextContext *text = context ? TextContextIfAny(*context) : nullptr;
      text && text->FracForm == this) {
    text->FracForm = nullptr;
    text->CloseFracForm = nullptr;
  }
  if (OnDestroy) OnDestroy();
}

IAbIO *TFracForm::TextIO() const {
  return FTextControl ? FTextIO : nullptr;
}

// setText raises no key press, so FKeyin stays as it was and added numeric symbols can keep the
// math face.
void TFracForm::AddText(const QString &aStr) {
  if (Edit1->hasFocus())
    Edit1->setText(Edit1->text() + aStr);
  else if (Edit2->hasFocus())
    Edit2->setText(Edit2->text() + aStr);
}

QString TFracForm::BoxFace() const {
  const QString both = Edit1->text() + Edit2->text();
  // FKeyin outlasts the character that set it: after "12", typing "x" and deleting it still gives
  // the gothic face.
  if (FKeyin || both.isEmpty() || !AllNumericSymbols(both)) return kGothic;
  return kDefaultMathFontName;
}

QString TFracForm::Notation() const {
  if (Edit1->text().isEmpty() && Edit2->text().isEmpty()) return {};
  // One filled box is enough: 1 and 2 give "@frac_1,2__", and 3 alone gives "@frac_3,__".
  return QStringLiteral("@frac_") + Edit1->text() + u',' + Edit2->text() + QStringLiteral("__");
}

void TFracForm::Insert(const QString &aNotation) {
  if (aNotation.isEmpty()) return;
  IAbIO *io = TextIO();
  if (!io) return;
  io->SetSavedLC();
  // BoxFace() must be read before the boxes are cleared, since empty boxes always give the gothic
  // face.
  io->InsertCustom(aNotation, BoxFace());
  // The position behind the new fraction is the one remembered now.
  io->SaveLC();
  io->SetSavedLC();
  Edit1->clear();
  Edit2->clear();
  FKeyin = false;
}

void TFracForm::Edit1Change() {
  FEditFace = BoxFace();
  FEditSize = FEditFace == kDefaultMathFontName ? 11 : 14;
  const QFont font = FaceFont(FEditFace, FEditSize);
  Edit1->setFont(font);
  Edit2->setFont(font);
  if (Edit1->text().isEmpty() && Edit2->text().isEmpty()) FKeyin = false;
}

void TFracForm::OKButtonClick() {
  const QString notation = Notation();
  if (!notation.isEmpty())
    Insert(notation);
  else if (IAbIO *io = TextIO())
    io->SetSavedLC();
  close();
}

void TFracForm::ApplyBtnClick() {
  Insert(Notation());
  // InsertCustom moves the focus to the editor, so it is brought back for the next fraction.
  Edit1->setFocus();
}

void TFracForm::UndoBtnClick() {
  Edit1->clear();
  Edit2->clear();
  FKeyin = false;
  Edit1->setFocus();
}

bool TFracForm::eventFilter(QObject *aWatched, QEvent *aEvent) {
  if ((aWatched == Edit1 || aWatched == Edit2) && aEvent->type() == QEvent::KeyPress) {
    // A typed key other than a digit or Backspace: the boxes show the
    // gothic face until they are emptied.
    const QString key = static_cast<QKeyEvent *>(aEvent)->text();
    if (!key.isEmpty() && key != QStringLiteral("\b") && !IsDigitText(key)) FKeyin = true;
  }
  // The key is only observed; the line edit still handles it.
  return QWidget::eventFilter(aWatched, aEvent);
}

void TFracForm::showEvent(QShowEvent *aEvent) {
  QWidget::showEvent(aEvent);
  // The numerator takes the keys at once.
  window()->activateWindow();
  Edit1->setFocus();
  if (OnShow) OnShow();
}

void TFracForm::paintEvent(QPaintEvent *) {
  // The bar between the boxes.
  QPainter painter(this);
  painter.setPen(QPen(Qt::black, 2));
  // Half of kEditGap above Edit2, so the bar runs midway between the boxes.
  const int y = Edit2->y() - 3;
  painter.drawLine(Edit1->x() - 3, y, Edit1->x() + Edit1->width() + 2, y);
}

void TFracForm::resizeEvent(QResizeEvent *aEvent) {
  QWidget::resizeEvent(aEvent);
  // The 46 is the left margin of 18 plus 28 on the right: a width of 135 gives boxes of 89.
  const int editWidth = std::max(width() - 46, 1);
  Edit1->resize(editWidth, Edit1->height());
  Edit2->resize(editWidth, Edit2->height());
  BottomPanel->setGeometry(0, height() - kPanelHeight, width(), kPanelHeight);
  Bevel1->setGeometry(0, 0, width(), height() - kPanelHeight);
  // The frame spans the area the boxes stand in, so it must stay beneath them.
  Bevel1->lower();
}

} // namespace lumora
