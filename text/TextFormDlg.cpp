#include "text/TextFormDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/geometry/Geometry.h"
#include "core/model/CoreContext.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"
#include "shell/controls/FontDialog.h"
#include "shell/controls/XSpinEdit.h"
#include "text/TextContext.h"

namespace lumora {

namespace {

// The line-start prohibited characters the kinsoku box stands for.
const char16_t *const kProhibited = u"、。，．？！）〕］｝〉》」』】､｡,.?!)]}｣ﾞﾟ";

TXSpinEdit *NewSpin(QWidget *aParent) {
  auto *edit = new TXSpinEdit(aParent);
  edit->SetMinValue(0);
  edit->SetMaxValue(0);
  edit->SetValue(0);
  return edit;
}

} // namespace

TTextFormDlg *TextFormDlg(TTextContext *aText) {
  if (!aText) return nullptr;
  if (!aText->TextFormDlg && aText->MakeTextFormDlg) return aText->MakeTextFormDlg();
  return aText->TextFormDlg.data();
}

std::unique_ptr<TTextFormDlg> MakeTextFormDlg(TTextContext &aText) {
  auto dialog = std::make_unique<TTextFormDlg>();
  aText.TextFormDlg = dialog.get();
  return dialog;
}

namespace {

// Holds the dialog made on the first ask; freed, it frees it and stops the
// making.
class TTextFormDlgSlot : public QObject {
public:
  explicit TTextFormDlgSlot(TCoreContext &aContext) : FContext(&aContext) {
    TTextContext &text = TextContextOf(aContext);
    text.MakeTextFormDlg = [this, text = &text]() -> TTextFormDlg * {
      if (!FDialog) FDialog = MakeTextFormDlg(*text);
      return FDialog.get();
    };
  }
  ~TTextFormDlgSlot() override {
    // Start-up's windows may outlive the context they were made in: the
    // making stops only while that runs.
    if (TCoreContext *context = FContext.Get())
      if (TTextContext *text = TextContextIfAny(*context)) text->MakeTextFormDlg = nullptr;
  }

private:
  TKeptContext FContext;
  std::unique_ptr<TTextFormDlg> FDialog;
};

} // namespace

std::unique_ptr<QObject> TextFormDlgOnFirstUse(TCoreContext &aContext) {
  return std::make_unique<TTextFormDlgSlot>(aContext);
}

TTextFormDlg::TTextFormDlg(QWidget *aParent) : QDialog(aParent) {
  setObjectName(QStringLiteral("TextFormDlg"));
  setWindowTitle(QStringLiteral("タブ付きページ"));
  setFixedSize(494, 263);
  QFont tahoma(QStringLiteral("Tahoma"));
  tahoma.setPixelSize(11);
  setFont(tahoma);

  auto *outer = new QVBoxLayout(this);
  auto *panel1 = new QWidget(this);
  auto *grid = new QGridLayout(panel1);

  // Spacing.
  auto *spacingRow = new QHBoxLayout;
  spacingRow->addWidget(new QLabel(QStringLiteral("字間"), panel1));
  CharExtraSpinEdit = NewSpin(panel1);
  spacingRow->addWidget(CharExtraSpinEdit);
  spacingRow->addWidget(new QLabel(QStringLiteral("(×文字幅) ％"), panel1));
  grid->addLayout(spacingRow, 0, 0);

  // Line height.
  auto *lineBox = new QGroupBox(QStringLiteral("　行間　"), panel1);
  auto *lineGrid = new QGridLayout(lineBox);
  LineHeightAutoCheck = new QRadioButton(QStringLiteral("自動"), lineBox);
  LineHeightAutoCheck->setChecked(true);
  LineHeightAutoSpinEdit = NewSpin(lineBox);
  LineHeightFixCheck = new QRadioButton(QStringLiteral("固定"), lineBox);
  LineHeightFixCheck->setEnabled(false);
  LineHeightFixSpinEdit = NewSpin(lineBox);
  LineHeightFixSpinEdit->setEnabled(false);
  lineGrid->addWidget(LineHeightAutoCheck, 0, 0);
  lineGrid->addWidget(LineHeightAutoSpinEdit, 0, 1);
  lineGrid->addWidget(new QLabel(QStringLiteral("%"), lineBox), 0, 2);
  lineGrid->addWidget(LineHeightFixCheck, 1, 0);
  lineGrid->addWidget(LineHeightFixSpinEdit, 1, 1);
  lineGrid->addWidget(new QLabel(QStringLiteral("mm"), lineBox), 1, 2);
  grid->addWidget(lineBox, 1, 0);

  // Vertical position and symbols.
  auto *positionRow = new QHBoxLayout;
  positionRow->addWidget(new QLabel(QStringLiteral("縦位置"), panel1));
  CenterCheck = new QCheckBox(QStringLiteral("中 央"), panel1);
  CenterCheck->setChecked(true);
  positionRow->addWidget(CenterCheck);
  SymbolCheck = new QCheckBox(QStringLiteral("改行表示"), panel1);
  SymbolCheck->setChecked(true);
  positionRow->addWidget(SymbolCheck);
  grid->addLayout(positionRow, 2, 0);

  // Kinsoku.
  auto *kinsokuBox = new QGroupBox(QStringLiteral(" 禁則処理（ぶら下げ） "), panel1);
  auto *kinsokuRow = new QHBoxLayout(kinsokuBox);
  KinsokuCheck = new QCheckBox(kinsokuBox);
  KinsokuCheck->setChecked(true);
  kinsokuRow->addWidget(KinsokuCheck);
  auto *prohibited = new QLabel(QString::fromUtf16(kProhibited), kinsokuBox);
  prohibited->setFrameShape(QFrame::Panel);
  prohibited->setFrameShadow(QFrame::Sunken);
  prohibited->setAutoFillBackground(true);
  QPalette white = prohibited->palette();
  white.setColor(QPalette::Window, Qt::white);
  prohibited->setPalette(white);
  kinsokuRow->addWidget(prohibited, 1);
  grid->addWidget(kinsokuBox, 3, 0);

  // Margins and border.
  auto *marginBox = new QGroupBox(QStringLiteral("　余白(×0.1mm)　"), panel1);
  auto *marginGrid = new QGridLayout(marginBox);
  MarginTopSpinEdit = NewSpin(marginBox);
  MarginLeftSpinEdit = NewSpin(marginBox);
  MarginRightSpinEdit = NewSpin(marginBox);
  MarginBottomSpinEdit = NewSpin(marginBox);
  marginGrid->addWidget(new QLabel(QStringLiteral("上"), marginBox), 0, 1);
  marginGrid->addWidget(MarginTopSpinEdit, 0, 2);
  marginGrid->addWidget(new QLabel(QStringLiteral("左"), marginBox), 1, 0);
  marginGrid->addWidget(MarginLeftSpinEdit, 1, 1);
  marginGrid->addWidget(MarginRightSpinEdit, 1, 3);
  marginGrid->addWidget(new QLabel(QStringLiteral("右"), marginBox), 1, 4);
  marginGrid->addWidget(new QLabel(QStringLiteral("下"), marginBox), 2, 1);
  marginGrid->addWidget(MarginBottomSpinEdit, 2, 2);
  BorderLineCheck = new QCheckBox(QStringLiteral("境界線表示"), marginBox);
  marginGrid->addWidget(BorderLineCheck, 3, 0, 1, 5);
  grid->addWidget(marginBox, 0, 1, 4, 1);
  outer->addWidget(panel1, 1);

  // The buttons.
  auto *panel2 = new QWidget(this);
  panel2->setFixedHeight(37);
  auto *buttons = new QHBoxLayout(panel2);
  buttons->addStretch(1);
  OKBtn = new QPushButton(QStringLiteral("OK"), panel2);
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton(QStringLiteral("キャンセル"), panel2);
  ApplyBtn = new QPushButton(QStringLiteral("適用"), panel2);
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  buttons->addWidget(ApplyBtn);
  outer->addWidget(panel2);
  connect(OKBtn, &QPushButton::clicked, this, [this] { done(kResultOK); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { done(kResultCancel); });
  connect(ApplyBtn, &QPushButton::clicked, this, [this] { done(kResultApply); });

  for (TXSpinEdit *edit : {CharExtraSpinEdit, LineHeightAutoSpinEdit, LineHeightFixSpinEdit})
    edit->OnChange = [this](TXSpinEdit *) {
      if (!FFilling) ModifiedAttr = true;
    };
  for (TXSpinEdit *edit :
       {MarginTopSpinEdit, MarginLeftSpinEdit, MarginRightSpinEdit, MarginBottomSpinEdit})
    edit->OnChange = [this](TXSpinEdit *) {
      if (!FFilling) ModifiedMargin = true;
    };
}

TTextFormDlg::~TTextFormDlg() = default;

void TTextFormDlg::SetQuietly(TXSpinEdit *aEdit, int aValue) {
  FFilling = true;
  aEdit->SetValue(aValue);
  FFilling = false;
}

int TTextFormDlg::CharacterExtra() const {
  return CharExtraSpinEdit->Value();
}

void TTextFormDlg::SetCharacterExtra(int aValue) {
  SetQuietly(CharExtraSpinEdit, aValue);
}

int TTextFormDlg::LineHeight() const {
  return AutoLine() ? LineHeightAutoSpinEdit->Value() : LineHeightFixSpinEdit->Value();
}

void TTextFormDlg::SetLineHeight(int aValue) {
  SetQuietly(AutoLine() ? LineHeightAutoSpinEdit : LineHeightFixSpinEdit, aValue);
}

bool TTextFormDlg::AutoLine() const {
  return LineHeightAutoCheck->isChecked();
}

void TTextFormDlg::SetAutoLine(bool aValue) {
  LineHeightAutoCheck->setChecked(aValue);
  // "固定" is never offered: clearing "自動" leaves neither selected.
  if (!aValue) {
    LineHeightAutoCheck->setAutoExclusive(false);
    LineHeightAutoCheck->setChecked(false);
    LineHeightAutoCheck->setAutoExclusive(true);
  }
}

TTextLayout TTextFormDlg::Layout() const {
  return CenterCheck->isChecked() ? tlCenter : tlTop;
}

void TTextFormDlg::SetLayout(TTextLayout aValue) {
  CenterCheck->setChecked(aValue == tlCenter);
  CenterCheck->setEnabled(aValue != tlSys);
}

TRealRect TTextFormDlg::Margin() const {
  return {MarginLeftSpinEdit->Value() / 10.0, MarginTopSpinEdit->Value() / 10.0,
          MarginRightSpinEdit->Value() / 10.0, MarginBottomSpinEdit->Value() / 10.0};
}

void TTextFormDlg::SetMargin(const TRealRect &aValue) {
  SetQuietly(MarginLeftSpinEdit, RoundReal(aValue.rLeft * 10));
  SetQuietly(MarginTopSpinEdit, RoundReal(aValue.rTop * 10));
  SetQuietly(MarginRightSpinEdit, RoundReal(aValue.rRight * 10));
  SetQuietly(MarginBottomSpinEdit, RoundReal(aValue.rBottom * 10));
}

bool TTextFormDlg::Symbol() const {
  return SymbolCheck->isChecked();
}

void TTextFormDlg::SetSymbol(bool aValue) {
  SymbolCheck->setChecked(aValue);
}

bool TTextFormDlg::Kinsoku() const {
  return KinsokuCheck->isChecked();
}

void TTextFormDlg::SetKinsoku(bool aValue) {
  KinsokuCheck->setChecked(aValue);
}

bool TTextFormDlg::BorderLine() const {
  return BorderLineCheck->isChecked();
}

void TTextFormDlg::SetBorderLine(bool aValue) {
  BorderLineCheck->setChecked(aValue);
}

void TTextFormDlg::SetLabelForm(bool aLabel) {
  KinsokuCheck->setEnabled(!aLabel);
  SymbolCheck->setEnabled(!aLabel);
  LineHeightAutoSpinEdit->setEnabled(!aLabel);
  if (aLabel) SetQuietly(LineHeightAutoSpinEdit, 100);
}

void TTextFormDlg::showEvent(QShowEvent *aEvent) {
  QDialog::showEvent(aEvent);
  ModifiedAttr = false;
  ModifiedMargin = false;
}

int TTextFormDlg::Execute() {
  if (OnExecute) {
    ModifiedAttr = false;
    ModifiedMargin = false;
    return OnExecute(*this);
  }
  const int result = exec();
  // Closing the window by its frame counts as cancel.
  return result == kResultOK || result == kResultApply ? result : kResultCancel;
}

bool TTextFormDlg::ChooseFont(TFont &aFont) {
  if (OnChooseFont) return OnChooseFont(aFont);
  // The program's one font dialog, as the sticky note's font command uses.
  TFontDialog dialog;
  dialog.SetFont(MakeQFont(LogFontOf(aFont)));
  dialog.SetColor(ToQColor(aFont.Color()));
  if (!dialog.Execute(this)) return false;
  const QFont chosen = dialog.Font();
  aFont.SetColor(FromQColor(dialog.Color()));
  aFont.SetName(chosen.family());
  if (chosen.pointSize() > 0) aFont.SetSize(chosen.pointSize());
  uint8_t style = 0;
  if (chosen.bold()) style |= 1;
  if (chosen.italic()) style |= 2;
  if (chosen.underline()) style |= 4;
  if (chosen.strikeOut()) style |= 8;
  aFont.SetStyle(style);
  return true;
}

} // namespace lumora
