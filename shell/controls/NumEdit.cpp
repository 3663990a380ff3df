/*
 * Guards a line edit in two stages. keyPressEvent() refuses or rewrites single characters before
 * they reach the text; TextChanged() then checks the whole text after a change from any source,
 * pasting and setText() included. Text that passes becomes FSavedText, which is put back when a
 * later change fails.
 */
#include "shell/controls/NumEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLocale>

#include "shell/controls/Beep.h"

namespace lumora {

namespace {
QChar DecimalSeparator() {
  const QString point = QLocale().decimalPoint();
  return point.isEmpty() ? QChar(u'.') : point.front();
}

// Control characters other than Backspace, and Delete (127), which is an
// editing key rather than a character.
bool IsControlChar(QChar c) {
  return (c.unicode() < 32 && c.unicode() != 8) || c.unicode() == 127;
}
} // namespace

TNumEdit::TNumEdit(QWidget *parent) : QLineEdit(parent) {
  setFrame(true);
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Composed input would arrive without key presses and so pass by the key filter.
  setAttribute(Qt::WA_InputMethodEnabled, false);
  connect(this, &QLineEdit::textChanged, this, [this] { TextChanged(); });
}

bool TNumEdit::IsKeyAllowed(QChar key) const {
  // isDigit() also takes the digits of other scripts; the limit of 128 leaves the ASCII ones, so a
  // full-width 5 is refused.
  if (key == u'+' || key == u'-' || key.isDigit() || key.unicode() == 8) return key.unicode() < 128;
  if (FAccuracy != 0 && key == DecimalSeparator()) return true;
  return IsControlChar(key);
}

void TNumEdit::keyPressEvent(QKeyEvent *event) {
  const QString text = event->text();
  // Arrow keys and the like carry no text and skip the filter.
  if (text.size() != 1) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  QChar key = text.front();
  if (!IsKeyAllowed(key)) {
    ControlBeep(OnBeep);
    return;
  }
  if (key.unicode() != 13 && OnKeyPress) {
    OnKeyPress(this, key);
    if (key.isNull()) return;
    if (key != text.front()) {
      // The replacement is not put through IsKeyAllowed() again; TextChanged() still checks the
      // text it leads to.
      QKeyEvent changed(event->type(), event->key(), event->modifiers(), QString(key));
      QLineEdit::keyPressEvent(&changed);
      return;
    }
  }
  QLineEdit::keyPressEvent(event);
}

void TNumEdit::TextChanged() {
  const QString current = text();
  const QChar separator = DecimalSeparator();
  bool separatorSeen = false;
  for (int i = 0; i < current.size(); ++i) {
    const QChar c = current[i];
    bool ok;
    if (c == u'+' || c == u'-')
      ok = i == 0;
    else if (c >= u'0' && c <= u'9')
      ok = true;
    else if (FAccuracy != 0 && c == separator) {
      ok = !separatorSeen;
      separatorSeen = true;
    } else
      ok = false;
    if (!ok) {
      ControlBeep(OnBeep);
      // setText() runs this method again for the shorter text: "12a3" fails at i = 2, and "12" is
      // checked in the nested call. The outer call must then stop, as its copy is stale.
      setText(current.left(i));
      return;
    }
  }
  if (IsValid(current)) {
    FSavedText = current;
    if (OnChanged) OnChanged(this);
  } else {
    // The handler gets FSavedText by reference and may change what is put back next.
    if (OnValidationFailed) OnValidationFailed(this, FSavedText);
    setText(FSavedText);
  }
}

bool TNumEdit::IsValid(const QString &text) const {
  if (text.isEmpty()) return false;
  if (text == QLatin1String("+") || text == QLatin1String("-")) return true;
  // Equal limits, such as the initial 0 and 0, switch the range off.
  if (FMinValue == FMaxValue) return true;
  bool ok = false;
  const double value = QLocale().toDouble(text, &ok);
  if (!ok || value < FMinValue || value > FMaxValue) {
    ControlBeep(OnBeep);
    return false;
  }
  return true;
}

void TNumEdit::Accept() {
  FSavedText = text();
  if (OnChanged) OnChanged(this);
}

void TNumEdit::focusInEvent(QFocusEvent *event) {
  QLineEdit::focusInEvent(event);
  FSavedText = text();
  // A held button means a click gave the focus, and the click places the caret itself.
  if (FAutoSelect && QApplication::mouseButtons() == Qt::NoButton) selectAll();
}

void TNumEdit::focusOutEvent(QFocusEvent *event) {
  QLineEdit::focusOutEvent(event);
  if (text().isEmpty())
    setText(FSavedText);
  else if (text() != FSavedText)
    Accept();
}

} // namespace lumora
