#include "shell/books/FileAlertDlg.h"

#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <algorithm>
#include <memory>

#include "core/book/LmCompo.h"
#include "core/model/BaseWindow.h"
#include "core/model/CoreContext.h"
#include "core/system/SysContext.h"

namespace lumora {

namespace {

constexpr int kClientWidth = 354;
constexpr int kClientHeight = 117;
constexpr int kQuestionWidth = 383;
constexpr int kButtonTop = 82;
constexpr int kButtonHeight = 27;
// The buttons' distances from the right edge, at the design width.
constexpr int kOKRight = kClientWidth - (178 + 81);
constexpr int kCancelRight = kClientWidth - (264 + 82);
constexpr int kButtonBottom = kClientHeight - (kButtonTop + kButtonHeight);

QFont Tahoma(int aPixels) {
  QFont font(QStringLiteral("Tahoma"));
  font.setPixelSize(aPixels);
  return font;
}

// The form the dialog is centred on: the base form of aContext, when it
// exists.
QWidget *Owner(const TCoreContext &aContext) {
  const TSysInfo *sys = SysInfoOf(aContext);
  return sys ? dynamic_cast<QWidget *>(sys->ObjBase()) : nullptr;
}

bool Ask(QWidget *aOwner, const QString &aText) {
  TFileAlertDlg dialog(aOwner);
  dialog.FitText(aText, QSize(kQuestionWidth - 20, 72), 14, 20);
  return dialog.exec() == QDialog::Accepted;
}

std::unique_ptr<TFileAlertDlg> NewOk(QWidget *aOwner, const QString &aText) {
  auto dialog = std::make_unique<TFileAlertDlg>(aOwner);
  dialog->CancelBtn->hide();
  // A 279 x 59 frame at the least; the dialog 23 wider than its frame.
  dialog->FitText(aText, QSize(279, 59), 12, 23);
  return dialog;
}

} // namespace

TFileAlertDlg::TFileAlertDlg(QWidget *aParent) : QDialog(aParent) {
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setWindowTitle(QStringLiteral("ファイル保存"));
  setFont(Tahoma(11));

  Bevel1 = new QFrame(this);
  Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
  Bevel1->setGeometry(10, 9, 335, 59);
  IconImage = new QLabel(this);
  IconImage->setGeometry(24, 18, 34, 34);
  Label1 = new QLabel(this);
  Label1->setFont(Tahoma(12));
  Label1->move(78, 18);

  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  OKBtn->resize(81, kButtonHeight);
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton(QStringLiteral("キャンセル"), this);
  CancelBtn->resize(82, kButtonHeight);
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  setFixedSize(kClientWidth, kClientHeight);
  AnchorButtons(size());
}

TFileAlertDlg::~TFileAlertDlg() = default;

void TFileAlertDlg::resizeEvent(QResizeEvent *aEvent) {
  AnchorButtons(aEvent->size());
  QDialog::resizeEvent(aEvent);
}

void TFileAlertDlg::AnchorButtons(QSize aSize) {
  const int top = aSize.height() - kButtonBottom - kButtonHeight;
  // Alone, the OK button sits 5 pixels inside the frame's right edge.
  const int okRight = CancelBtn->isHidden() ? Bevel1->x() + 5 : kOKRight;
  OKBtn->move(aSize.width() - okRight - OKBtn->width(), top);
  CancelBtn->move(aSize.width() - kCancelRight - CancelBtn->width(), top);
}

void TFileAlertDlg::FitText(const QString &aText, QSize aMinFrame, int aTextPadding,
                            int aDialogExtra) {
  // A label breaks at LF alone; the CR after it would show as a glyph.
  QString text = aText;
  text.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
  Label1->setText(text);
  Label1->adjustSize();
  // The frame and the dialog grow with the text, so that every line shows
  // whole above the buttons.
  const QRect label = Label1->geometry();
  const int frameLeft = 10;
  const int frameWidth = std::max(aMinFrame.width(), label.right() + aTextPadding - frameLeft);
  const int frameBottom = std::max(9 + aMinFrame.height(), label.bottom() + 12);
  Bevel1->setGeometry(frameLeft, 9, frameWidth, frameBottom - 9);
  setFixedSize(frameWidth + aDialogExtra, frameBottom + 14 + kButtonHeight + kButtonBottom);
}

bool AskFileAlert(const TCoreContext &aContext, const QString &aText) {
  return Ask(Owner(aContext), aText);
}

std::unique_ptr<TFileAlertDlg> NewFileAlertOk(const TCoreContext &aContext, const QString &aText) {
  return NewOk(Owner(aContext), aText);
}

void ShowFileAlertOk(const TCoreContext &aContext, const QString &aText) {
  NewOk(Owner(aContext), aText)->exec();
}

void InstallFileAlertDlg(TCoreContext &aContext) {
  // The question is kept in aContext itself.
  SetVersionQuestion(aContext,
                     [&aContext](const QString &aText) { return AskFileAlert(aContext, aText); });
}

} // namespace lumora
