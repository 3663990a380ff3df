/*
 * Lets the user pick a canvas size, from four presets or typed in, and writes it to the book. A
 * choice only changes the controls and clears FApplysw; Apply then stores the size and calls
 * FRelayout. FApplysw true means that nothing is waiting, so OK applies only when it is false.
 * FormCreate saves the book size and window geometry once, at the end of construction, and
 * cancelling puts those back even after several applies. A second tab shows the monitor, window
 * and canvas sizes.
 */
#include "shell/commands/WinSizeForm.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/book/MetaBook.h"
#include "shell/controls/NumEdit.h"

namespace lumora {

namespace {

// The captions must stay in the row order of kSizes, because the index of the checked button picks
// the row that Apply uses.
const char16_t *const kItemCaptions[4] = {
    u"標準\u3000\u3000\u3000\u3000\u3000 ８００×６００",
    u"標準（大）\u3000\u3000 ９６０×７２０",
    u"ワイド\u3000\u3000\u3000\u3000\u3000９６０×６００",
    u"ワイド（大）\u3000１１５２×７２０",
};

// Page sizes beyond this are refused: the page picture would not fit in
// memory.
constexpr int kMaxCanvas = 20000;

QLabel *Number(QWidget *aParent) {
  auto *label = new QLabel(QStringLiteral("0"), aParent);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  return label;
}

} // namespace

TWinSizeForm::TWinSizeForm(TMetaBook *aBook, QWidget *aWindow, std::function<void()> aRelayout,
                           QWidget *aParent)
    : QDialog(aParent), FBook(aBook), FWindow(aWindow), FRelayout(std::move(aRelayout)) {
  setWindowTitle(QStringLiteral("画面プロパティ"));
  setFixedSize(280, 273);

  PageControl1 = new QTabWidget(this);
  // Made without a parent; addTab below hands the page to the tab widget, which then owns it.
  auto *settings = new QWidget;
  RadioGroup1 = new QGroupBox(QStringLiteral("キャンバス"), settings);
  auto *radios = new QVBoxLayout(RadioGroup1);
  for (int i = 0; i < 4; ++i) {
    Items[i] = new QRadioButton(QString::fromUtf16(kItemCaptions[i]), RadioGroup1);
    // An auto-exclusive group would not let its checked button be cleared, which SetItemIndex(-1)
    // needs. The price is that a click on a checked button unchecks it, so the click handler
    // checks it again through SetItemIndex.
    Items[i]->setAutoExclusive(false);
    radios->addWidget(Items[i]);
    connect(Items[i], &QRadioButton::clicked, this, [this, i] {
      SetItemIndex(i);
      MonitorSizeChanged();
    });
  }
  EtcButton = new QRadioButton(QStringLiteral("その他"), settings);
  EtcButton->setAutoExclusive(false);
  WidthEdit = new TNumEdit(settings);
  WidthEdit->setObjectName(QStringLiteral("WidthEdit"));
  HeightEdit = new TNumEdit(settings);
  HeightEdit->setObjectName(QStringLiteral("HeightEdit"));
  auto *etc = new QHBoxLayout;
  etc->addWidget(EtcButton);
  etc->addWidget(WidthEdit);
  etc->addWidget(new QLabel(QStringLiteral("×"), settings));
  etc->addWidget(HeightEdit);
  auto *first = new QVBoxLayout(settings);
  first->addWidget(RadioGroup1);
  first->addLayout(etc);
  PageControl1->addTab(settings, QStringLiteral("設\u3000定"));

  auto *resolution = new QWidget;
  auto *grid = new QGridLayout(resolution);
  MonitorWidth = Number(resolution);
  MonitorHeight = Number(resolution);
  WinWidthCap = Number(resolution);
  WinHeightCap = Number(resolution);
  gWidthCap = Number(resolution);
  gHeightCap = Number(resolution);
  const QString rows[3] = {QStringLiteral("モニタ"), QStringLiteral("ウィンドウ"),
                           QStringLiteral("キャンバス")};
  QLabel *numbers[3][2] = {
      {MonitorWidth, MonitorHeight}, {WinWidthCap, WinHeightCap}, {gWidthCap, gHeightCap}};
  for (int r = 0; r < 3; ++r) {
    grid->addWidget(new QLabel(rows[r], resolution), r, 0);
    grid->addWidget(numbers[r][0], r, 1);
    grid->addWidget(new QLabel(QStringLiteral("×"), resolution), r, 2);
    grid->addWidget(numbers[r][1], r, 3);
  }
  PageControl1->addTab(resolution, QStringLiteral("解像度"));

  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  CancelBtn = new QPushButton(QStringLiteral("キャンセル"), this);
  ApplyBtn = new QPushButton(QStringLiteral("適用"), this);
  auto *buttons = new QHBoxLayout;
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  buttons->addWidget(ApplyBtn);
  auto *all = new QVBoxLayout(this);
  all->addWidget(PageControl1);
  all->addLayout(buttons);

  connect(EtcButton, &QRadioButton::clicked, this, [this] { EtcButtonClick(); });
  connect(WidthEdit, &QLineEdit::textChanged, this, [this] { CanvasSizeEditChanged(); });
  connect(HeightEdit, &QLineEdit::textChanged, this, [this] { CanvasSizeEditChanged(); });
  connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
  connect(ApplyBtn, &QPushButton::clicked, this, [this] { ApplyBtnClick(); });
  // Comes last because it fills controls created above.
  FormCreate();
}

TWinSizeForm::~TWinSizeForm() = default;

void TWinSizeForm::FormCreate() {
  if (FWindow) saveRect = FWindow->geometry();
  if (FBook) {
    saveWidth = FBook->WinWidth;
    saveHeight = FBook->WinHeight;
  }
  PageControl1->setCurrentIndex(0);
  // The edits are already connected, so FUpdating keeps CanvasSizeEditChanged from taking these
  // texts for typed input.
  FUpdating = true;
  WidthEdit->setText(QString::number(saveWidth));
  HeightEdit->setText(QString::number(saveHeight));
  FUpdating = false;
  EnableEdits(false);
  FApplysw = true;
  // Centres the dialog on the window. The 280 by 273 dialog has its centre at (139, 136), so a
  // window centred at (500, 400) puts it at (361, 264).
  if (FWindow) move(FWindow->geometry().center() - rect().center());
}

void TWinSizeForm::showEvent(QShowEvent *aEvent) {
  QDialog::showEvent(aEvent);
  FormShow();
}

// Runs at each show and each tab change, so the numbers pick up a size applied while the first tab
// was open.
void TWinSizeForm::FormShow() {
  const QScreen *screen = FWindow ? FWindow->screen() : this->screen();
  const QSize monitor = screen ? screen->size() : QSize();
  MonitorWidth->setText(QString::number(monitor.width()));
  MonitorHeight->setText(QString::number(monitor.height()));
  WinWidthCap->setText(QString::number(FWindow ? FWindow->width() : 0));
  WinHeightCap->setText(QString::number(FWindow ? FWindow->height() : 0));
  gWidthCap->setText(QString::number(FBook ? FBook->WinWidth : 0));
  gHeightCap->setText(QString::number(FBook ? FBook->WinHeight : 0));
}

void TWinSizeForm::PageControl1Change() {
  FormShow();
}

// Answers -1 when no preset is checked, which Apply takes as a typed size.
int TWinSizeForm::ItemIndex() const {
  for (int i = 0; i < 4; ++i)
    if (Items[i]->isChecked()) return i;
  return -1;
}

// Does by hand what an exclusive group would do; -1 matches no button and so clears all four.
void TWinSizeForm::SetItemIndex(int aIndex) {
  for (int i = 0; i < 4; ++i) {
    const QSignalBlocker quiet(Items[i]);
    Items[i]->setChecked(i == aIndex);
  }
}

// The background is set along with the enabled state, so that locked edits take the dialog's
// button colour instead of white.
void TWinSizeForm::EnableEdits(bool aOn) {
  for (TNumEdit *edit : {WidthEdit, HeightEdit}) {
    edit->setEnabled(aOn);
    QPalette colours = edit->palette();
    colours.setColor(QPalette::Base, aOn ? QColor(Qt::white) : palette().color(QPalette::Button));
    edit->setPalette(colours);
  }
}

// Follows the choice of a preset. The edits keep their old text until Apply writes the preset's
// numbers into them.
void TWinSizeForm::MonitorSizeChanged() {
  EnableEdits(false);
  EtcButton->setChecked(false);
  FApplysw = false;
}

void TWinSizeForm::EtcButtonClick() {
  // The button is not auto-exclusive, so a second click would have switched it off; this keeps it
  // on.
  EtcButton->setChecked(true);
  EnableEdits(true);
  SetItemIndex(-1);
}

void TWinSizeForm::CanvasSizeEditChanged() {
  // Disabled edits mean that a preset is chosen or nothing has been picked yet, so a text change
  // then is not the user's.
  if (FUpdating || !WidthEdit->isEnabled()) return;
  SetItemIndex(-1);
  FApplysw = false;
}

void TWinSizeForm::Apply() {
  const int item = ItemIndex();
  // A preset goes through the edits, so presets and typed sizes share the parsing and range check
  // below.
  if (item >= 0) {
    FUpdating = true;
    WidthEdit->setText(QString::number(kSizes[item][0]));
    HeightEdit->setText(QString::number(kSizes[item][1]));
    FUpdating = false;
  }
  bool wide = false, high = false;
  // An empty or non-numeric text leaves the flag false and is refused below. A width of 20000
  // still passes; 20001 does not.
  const int width = WidthEdit->text().toInt(&wide);
  const int height = HeightEdit->text().toInt(&high);
  // A size that is no positive number (or one far too large) keeps the
  // book's size.
  if (!wide || !high || width <= 0 || height <= 0 || width > kMaxCanvas || height > kMaxCanvas)
    return;
  // The book is written before FRelayout runs, so a callback that reads it finds the new size.
  if (FBook) {
    FBook->WinWidth = width;
    FBook->WinHeight = height;
  }
  if (FRelayout) FRelayout();
}

void TWinSizeForm::ApplyBtnClick() {
  Apply();
  FApplysw = true;
}

void TWinSizeForm::OKBtnClick() {
  // After the Apply button FApplysw is true, which spares a second relayout of the same size.
  if (!FApplysw) Apply();
  accept();
}

void TWinSizeForm::CancelBtnClick() {
  if (FBook) {
    FBook->WinWidth = saveWidth;
    FBook->WinHeight = saveHeight;
  }
  if (FWindow) {
    // Updates are held back so that the window does not repaint while its geometry is being
    // restored.
    FWindow->setUpdatesEnabled(false);
    FWindow->setGeometry(saveRect);
    FWindow->setUpdatesEnabled(true);
  }
  if (FRelayout) FRelayout();
  FApplysw = true;
  // The base version is called by name: the override below leads back here and would recurse
  // without end.
  QDialog::reject();
}

// QDialog calls this for the Escape key and the window's close button, so both restore the saved
// size just as the cancel button does.
void TWinSizeForm::reject() {
  CancelBtnClick();
}

} // namespace lumora
