/*
 * Turns a request for a message into a modal QMessageBox and its answer back into a TMsgResult.
 * Show runs the BeforeShow hook, has MakeBox build the box, and blocks until the user answers.
 */
#include "shell/controls/QtMessageBox.h"

#include <QAbstractButton>
#include <QApplication>

namespace lumora {

namespace {

QMessageBox::StandardButtons ButtonSet(TMsgButtons aButtons) {
  switch (aButtons) {
  case TMsgButtons::mbOK:
    return QMessageBox::Ok;
  case TMsgButtons::mbOKCancel:
    return QMessageBox::Ok | QMessageBox::Cancel;
  case TMsgButtons::mbYesNo:
    return QMessageBox::Yes | QMessageBox::No;
  case TMsgButtons::mbYesNoCancel:
    return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
  case TMsgButtons::mbYesCancel:
    return QMessageBox::Yes | QMessageBox::Cancel;
  }
  return QMessageBox::Ok;
}

} // namespace

std::unique_ptr<QMessageBox> TQtMessageBox::MakeBox(const QString &text, const QString &caption,
                                                    TMsgButtons buttons, QWidget *aParent) {
  const QString title = caption.isEmpty() ? QApplication::applicationName() : caption;
  auto box = std::make_unique<QMessageBox>(QMessageBox::NoIcon, title, ShownText(text),
                                           ButtonSet(buttons), aParent);
  static const std::pair<QMessageBox::StandardButton, const char16_t *> kNames[] = {
      {QMessageBox::Ok, u"OK"},
      {QMessageBox::Cancel, u"キャンセル"},
      {QMessageBox::Yes, u"はい"},
      {QMessageBox::No, u"いいえ"},
  };
  // button() gives null for a button the box does not have, so one table serves every button set.
  for (const auto &[which, name] : kNames)
    if (QAbstractButton *button = box->button(which)) button->setText(QString::fromUtf16(name));
  return box;
}

TMsgResult TQtMessageBox::Show(const QString &text, const QString &caption, TMsgButtons buttons) {
  // Must come before activeWindow() is asked below, since the hook may close the window that would
  // be the parent.
  if (BeforeShow) BeforeShow();
  const std::unique_ptr<QMessageBox> box =
      MakeBox(text, caption, buttons, QApplication::activeWindow());
  // exec() returns the standard button pressed, which is matched to the program's own result.
  switch (box->exec()) {
  case QMessageBox::Ok:
    return TMsgResult::mrOk;
  case QMessageBox::Yes:
    return TMsgResult::mrYes;
  case QMessageBox::No:
    return TMsgResult::mrNo;
  default:
    return TMsgResult::mrCancel; // Cancel, or the box closed
  }
}

} // namespace lumora
