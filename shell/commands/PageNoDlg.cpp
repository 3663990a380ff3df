/*
 * Builds the page-number dialog and keeps its edit usable as a page number. Both leaving the edit
 * and pressing OK run NoEditExit, so the caller reads the value only after that check. The caller
 * sets the real upper limit between construction and exec.
 */
#include "shell/commands/PageNoDlg.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/graphics/Color.h"
#include "shell/controls/XSpinEdit.h"

namespace lumora {

TPageNoDlg::TPageNoDlg(QWidget *aOwner, int aPage, TColor aWindowColor) : QDialog(aOwner) {
  setWindowTitle(QStringLiteral("ページ指定"));
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, ToQColor(aWindowColor));
  setPalette(colours);
  setAutoFillBackground(true);

  Label1 = new QLabel(QStringLiteral("ページ"), this);
  NoEdit = new TXSpinEdit(this);
  NoEdit->setObjectName(QStringLiteral("NoEdit"));
  // The limits are set before the value they apply to. The starting page serves as the upper limit
  // for now: aPage 5 gives 1 to 5, and aPage 0, the common page, gives 1 to 1.
  NoEdit->SetMinValue(1);
  NoEdit->SetMaxValue(std::max(aPage, 1));
  NoEdit->SetValue(std::max(aPage, 1));
  NoEdit->installEventFilter(this);
  Button1 = new QPushButton(QStringLiteral("OK"), this);
  Button1->setDefault(true);
  Button2 = new QPushButton(QStringLiteral("キャンセル"), this);

  auto *edit = new QHBoxLayout;
  edit->addWidget(Label1);
  edit->addWidget(NoEdit);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  auto *all = new QVBoxLayout(this);
  all->addLayout(edit);
  all->addLayout(buttons);

  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  if (aOwner) {
    // The size is settled first, because centring on the owner uses the dialog's own rect().
    adjustSize();
    move(aOwner->geometry().center() - rect().center());
  }
}

TPageNoDlg::~TPageNoDlg() = default;

void TPageNoDlg::Button1Click() {
  // Enter can trigger the default button without the edit losing focus, so the check is run here
  // too before closing.
  NoEditExit();
  done(kOK);
}

void TPageNoDlg::Button2Click() {
  done(kCancel);
}

void TPageNoDlg::NoEditExit() {
  if (NoEdit->text().isEmpty()) {
    NoEdit->setText(QStringLiteral("1"));
    return;
  }
  // The edit shows "0" for a cleared text: a page out of 1 .. Count is
  // brought into that range before it is used.
  const int value = NoEdit->Value();
  // With limits 1 to 8, a typed 20 goes back through SetValue, while a number already in range is
  // not written again.
  if (value < NoEdit->MinValue() || value > NoEdit->MaxValue()) NoEdit->SetValue(value);
}

bool TPageNoDlg::eventFilter(QObject *aWatched, QEvent *aEvent) {
  if (aWatched == NoEdit && aEvent->type() == QEvent::FocusOut) NoEditExit();
  // The event is passed on after the check, so the edit still handles its own loss of focus.
  return QDialog::eventFilter(aWatched, aEvent);
}

} // namespace lumora
