/*
 * Builds an integer box out of a line edit with a two-part button laid over its right end. The
 * button halves and the Up and Down keys meet in UpClick and DownClick, which step through
 * SetValue, while typed keys are filtered in keyPressEvent before the base class edits the text.
 * Both ways end in TextChanged, which reports through OnChange and keeps OldValue, the number
 * Value falls back on. Stepped values are bounded at once, typed ones when the focus leaves.
 */
#include "shell/controls/XSpinEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <algorithm>

#include "shell/controls/Beep.h"

namespace lumora {

namespace {
constexpr int kSpinButtonWidth = 15;
constexpr int kSpinButtonHeight = 17;

bool IsSign(const QString &text) {
  return text == QLatin1String("+") || text == QLatin1String("-");
}
} // namespace

TSpinButton::TSpinButton(QWidget *parent) : QWidget(parent) {
  resize(kSpinButtonWidth, kSpinButtonHeight);
  // A child widget without its own cursor takes its parent's, here the edit's text cursor.
  setCursor(Qt::ArrowCursor);
}

void TSpinButton::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  const int w = width();
  const int h = height();
  // An odd height leaves its spare row to the lower half: 17 gives 8 and 9. mousePressEvent halves
  // the same way, so a press at y = 8 steps down.
  const int half = h / 2;
  painter.fillRect(rect(), palette().button());
  painter.setPen(palette().dark().color());
  painter.drawRect(0, 0, w - 1, half - 1);
  painter.drawRect(0, half, w - 1, h - half - 1);
  painter.setPen(Qt::NoPen);
  painter.setBrush(isEnabled() ? palette().buttonText() : palette().mid());
  const int cx = w / 2;
  const QPoint up[] = {{cx, half / 2 - 2}, {cx - 3, half / 2 + 2}, {cx + 4, half / 2 + 2}};
  const int dy = half + (h - half) / 2;
  const QPoint down[] = {{cx - 3, dy - 1}, {cx + 4, dy - 1}, {cx, dy + 3}};
  painter.drawPolygon(up, 3);
  painter.drawPolygon(down, 3);
}

void TSpinButton::mousePressEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton) return;
  if (event->position().y() < height() / 2) {
    if (OnUpClick) OnUpClick();
  } else if (OnDownClick) {
    OnDownClick();
  }
}

TXSpinEdit::TXSpinEdit(QWidget *parent) : QLineEdit(parent) {
  FButton = new TSpinButton(this);
  FButton->OnUpClick = [this] { UpClick(); };
  FButton->OnDownClick = [this] { DownClick(); };
  setText(QStringLiteral("0"));
  OldValue = Value();
  // Connected after the first text is set, so TextChanged does not run for that one.
  connect(this, &QLineEdit::textChanged, this, [this] { TextChanged(); });
  SetMinHeight();
  PlaceButton();
}

int TXSpinEdit::CheckValue(int value) const {
  if (FMinValue == FMaxValue) return value;
  // The setters store the bounds unchecked, and std::clamp needs low before high, so they are put
  // in order here.
  return std::clamp(value, std::min(FMinValue, FMaxValue), std::max(FMinValue, FMaxValue));
}

int TXSpinEdit::Value() {
  bool ok = false;
  const int value = text().toInt(&ok);
  if (ok) return value;
  // With an erase key held, reading also repairs the text, which runs TextChanged and so OnChange.
  if (FEraseHeld) setText(QString::number(OldValue));
  return OldValue;
}

void TXSpinEdit::SetValue(int value) {
  OldValue = CheckValue(value);
  setText(QString::number(OldValue));
}

// The sum is taken in 64 bits, so stepping up from INT32_MAX stays there instead of overflowing;
// SetValue then applies the range.
void TXSpinEdit::UpClick() {
  if (isReadOnly())
    ControlBeep(OnBeep);
  else
    SetValue(int(std::clamp<int64_t>(int64_t(Value()) + FIncrement, INT32_MIN, INT32_MAX)));
}

void TXSpinEdit::DownClick() {
  if (isReadOnly())
    ControlBeep(OnBeep);
  else
    SetValue(int(std::clamp<int64_t>(int64_t(Value()) - FIncrement, INT32_MIN, INT32_MAX)));
}

void TXSpinEdit::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Up) {
    UpClick();
    return;
  }
  if (event->key() == Qt::Key_Down) {
    DownClick();
    return;
  }
  if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut)) {
    if (FEditorEnabled && !isReadOnly()) QLineEdit::keyPressEvent(event);
    return;
  }
  if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) FEraseHeld = true;
  const QString text = event->text();
  if (text.size() != 1) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  const QChar key = text.front();
  // Both flags must be set before the base class edits: its textChanged signal runs TextChanged,
  // which reads them, inside that call.
  FSelected = hasSelectedText();
  FBackSpacePushed = key.unicode() == 8;
  const bool control = key.unicode() < 32 || key.unicode() == 127;
  // Control characters pass except 13, the Return key, which beeps.
  bool accepted = control && key.unicode() != 13;
  if (FEditorEnabled && (key == u'+' || key == u'-' || (key >= u'0' && key <= u'9')))
    accepted = true;
  if (!accepted) {
    ControlBeep(OnBeep);
    return;
  }
  QLineEdit::keyPressEvent(event);
  if (!IsSign(this->text())) {
    bool ok = false;
    const int value = this->text().toInt(&ok);
    if (ok) OldValue = value;
  }
}

void TXSpinEdit::keyReleaseEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) FEraseHeld = false;
  QLineEdit::keyReleaseEvent(event);
}

void TXSpinEdit::TextChanged() {
  const QString current = text();
  // A lone sign is a number half typed: it is not reported and OldValue stays.
  if (IsSign(current)) return;
  if (OnChange) OnChange(this);
  // An emptied text becomes 0, which enters this method again and stores 0. It stays empty when
  // the last recorded key found a selection and was not Backspace.
  if (current.isEmpty() && (FBackSpacePushed || !FSelected)) {
    setText(QStringLiteral("0"));
    return;
  }
  bool ok = false;
  const int value = current.toInt(&ok);
  if (ok) OldValue = value;
}

void TXSpinEdit::focusOutEvent(QFocusEvent *event) {
  QLineEdit::focusOutEvent(event);
  const int value = Value();
  // With a range of 1..10, a typed 50 stands until here and becomes 10.
  if (CheckValue(value) != value) SetValue(value);
}

void TXSpinEdit::contextMenuEvent(QContextMenuEvent *event) {
  // The menu offers paste and cut, which only an editable box may do.
  if (FEditorEnabled && !isReadOnly()) QLineEdit::contextMenuEvent(event);
}

void TXSpinEdit::SetMinHeight() {
  const int fontHeight = fontMetrics().height();
  const int systemHeight = QFontMetrics(QApplication::font()).height();
  constexpr int kBorder = 1;
  setMinimumHeight(4 * kBorder + fontHeight + std::min(fontHeight, systemHeight) / 4 + 2);
}

void TXSpinEdit::PlaceButton() {
  const bool framed = hasFrame();
  // A framed box 100 wide puts the button at x = 80 and gets a right text margin of 22.
  const int x = width() - kSpinButtonWidth - (framed ? 5 : 0);
  FButton->setGeometry(x, 0, kSpinButtonWidth,
                       std::max(kSpinButtonHeight, height() - (framed ? 5 : 0)));
  // The text ends 2 pixels left of the button.
  setTextMargins(0, 0, width() - x + 2, 0);
}

void TXSpinEdit::resizeEvent(QResizeEvent *event) {
  QLineEdit::resizeEvent(event);
  PlaceButton();
}

void TXSpinEdit::changeEvent(QEvent *event) {
  QLineEdit::changeEvent(event);
  if (event->type() == QEvent::FontChange) SetMinHeight();
}

} // namespace lumora
