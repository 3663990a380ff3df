/*
 * Builds a modal question with three buttons and turns the answer into a TCloseResult. Both
 * constructors run Build, which makes the widgets with provisional texts, and then FormCreate,
 * which picks the wording from a given message or the system mode and places the window. Execute
 * runs the dialog and maps its result code. The wording is settled once, at construction, so a
 * later change of mode or file name does not show.
 */
#include "shell/books/CloseOKDlg.h"

#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "core/model/CoreContext.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "shell/controls/ProgramTitle.h"

namespace lumora {

namespace {

constexpr int kDialogMinWidth = 293;
constexpr int kMargin = 8;
constexpr int kLabel1Top = 14;
constexpr int kLabelGap = 7;

// Dialog results of the three buttons; exec() answers QDialog::Rejected
// (0) when the window is closed otherwise.
constexpr int kResultOK = 1;
constexpr int kResultNo = 2;
constexpr int kResultCancel = 3;

} // namespace

TCloseOKDlg::TCloseOKDlg(const TCoreContext &aContext, QWidget *aParent) : QDialog(aParent) {
  Build();
  FormCreate(aContext);
}

TCloseOKDlg::TCloseOKDlg(const TCoreContext &aContext, const QString &aMessage, QWidget *aParent)
    : QDialog(aParent), FMessage1(aMessage) {
  Build();
  FormCreate(aContext);
  // Only after Build, which makes the button. An empty message disables it too, though the wording
  // then still goes by mode.
  CancelBtn->setEnabled(false);
}

TCloseOKDlg::~TCloseOKDlg() = default;

void TCloseOKDlg::Build() {
  setObjectName(QStringLiteral("ダイアログ"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);

  Bevel1 = new QFrame(this);
  Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
  Bevel1->setMinimumWidth(kDialogMinWidth - 2 * kMargin);
  // FormCreate replaces this text in every branch; Label2 either gets a new text there or is
  // hidden.
  Label1 = new QLabel(QStringLiteral("  終わりますか"), Bevel1);
  Label2 = new QLabel(QStringLiteral("終わる前に保存しますか。"), Bevel1);
  auto *labels = new QVBoxLayout(Bevel1);
  const int frame = Bevel1->frameWidth();
  // The form's margin and the frame already push the label down, so both are taken off: with a 2
  // pixel frame, 14 - 8 - 2 leaves 4.
  labels->setContentsMargins(kMargin, kLabel1Top - kMargin - frame, kMargin, kMargin);
  labels->setSpacing(kLabelGap);
  labels->addWidget(Label1, 0, Qt::AlignHCenter);
  labels->addWidget(Label2, 0, Qt::AlignHCenter);

  OKBtn = new QPushButton(QStringLiteral("はい"), this);
  OKBtn->setDefault(true);
  Button1 = new QPushButton(QStringLiteral("いいえ"), this);
  CancelBtn = new QPushButton(QStringLiteral("キャンセル"), this);
  connect(OKBtn, &QPushButton::clicked, this, [this] { done(kResultOK); });
  connect(Button1, &QPushButton::clicked, this, [this] { done(kResultNo); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { done(kResultCancel); });
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(Button1);
  buttons->addWidget(CancelBtn);
  buttons->addStretch();

  auto *form = new QVBoxLayout(this);
  form->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  // The window follows its layout's size hint, so a longer message widens it.
  form->setSizeConstraint(QLayout::SetFixedSize);
  form->addWidget(Bevel1);
  form->addLayout(buttons);
}

void TCloseOKDlg::FormCreate(const TCoreContext &aContext) {
  setWindowTitle(ProgramTitle(aContext));
  const TSysInfo *sys = SysInfoOf(aContext);
  // Without a system state the wording is that of presentation mode.
  if (!sys || sys->SysMode() != smAuthor) {
    Label1->setText(FMessage1.isEmpty() ? QStringLiteral("終わる前に編集へ戻りますか。")
                                        : FMessage1);
    Label2->hide();
  } else if (!FMessage1.isEmpty()) {
    Label1->setText(FMessage1);
    Label2->hide();
  } else {
    Label1->setText(QFileInfo(sys->FileName).fileName() + QStringLiteral(" は変更されています。"));
    Label2->setText(QStringLiteral("保存しますか。"));
  }
  // Auto-sized to the wording, centred on the screen whatever the owner.
  layout()->activate();
  // The layout is activated first because rect() must have its final size here. A 300 x 120 dialog
  // on a 1920 x 1040 area moves to (810, 460).
  if (const QScreen *screen = this->screen())
    move(screen->availableGeometry().center() - rect().center());
}

TCloseResult TCloseOKDlg::Execute() {
  switch (exec()) {
  case kResultOK:
    return TCloseResult::crOK;
  case kResultNo:
    return TCloseResult::crNo;
  // Takes kResultCancel as well as the 0 of a rejected dialog.
  default:
    return TCloseResult::crCancel;
  }
}

void TCloseOKDlg::keyPressEvent(QKeyEvent *aEvent) {
  // Escape presses the cancel button, which a prompt with a given message
  // has disabled.
  if (aEvent->key() == Qt::Key_Escape && aEvent->modifiers() == Qt::NoModifier &&
      !CancelBtn->isEnabled()) {
    // QDialog rejects on Escape whatever the button's state, so the key must not reach it.
    aEvent->accept();
    return;
  }
  QDialog::keyPressEvent(aEvent);
}

} // namespace lumora
