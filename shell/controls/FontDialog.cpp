/*
 * Builds a font dialog in code and keeps its name field, list of faces and sample in step. The
 * fields themselves hold the choice: Font() and Color() read it from them on each call, SetFont()
 * and SetColor() write it into them. User changes and the setters alike end in ShowSample(), which
 * draws the sample from what Font() and Color() give at that moment. Typing in the name field
 * moves the list through FollowName(), and picking in the list fills the name field, so each side
 * is kept from answering the other. The fields keep their values after Execute(), where the choice
 * is read back.
 */
#include "shell/controls/FontDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/ui/FileDialogs.h"

namespace lumora {

namespace {

struct TNamedColor {
  const char16_t *Name;
  // Holds no alpha: QColor(QRgb) ignores that byte and makes the colour opaque, so 0x800000 gives
  // a solid dark red.
  QRgb Rgb;
};

// The sixteen basic colours, in the order font dialogs list them.
constexpr TNamedColor kFontColors[] = {
    {u"黒", 0x000000},   {u"茶", 0x800000},   {u"緑", 0x008000},   {u"オリーブ", 0x808000},
    {u"紺", 0x000080},   {u"紫", 0x800080},   {u"青緑", 0x008080}, {u"灰色", 0x808080},
    {u"銀色", 0xC0C0C0}, {u"赤", 0xFF0000},   {u"黄緑", 0x00FF00}, {u"黄", 0xFFFF00},
    {u"青", 0x0000FF},   {u"赤紫", 0xFF00FF}, {u"水色", 0x00FFFF}, {u"白", 0xFFFFFF},
};

// The position carries the style: an odd index is italic, 2 and above is bold, so 3 is both.
// Font() and SetFont() count on this order.
const char16_t *const kFontStyles[] = {u"標準", u"斜体", u"太字", u"太字 斜体"};

QIcon Swatch(const QColor &aColor) {
  QPixmap pixmap(16, 12);
  pixmap.fill(aColor);
  return QIcon(pixmap);
}

} // namespace

TFontDialog::TFontDialog(QWidget *aParent) : QDialog(aParent) {
  setObjectName(QStringLiteral("FontDialog1"));
  setWindowTitle(QStringLiteral("フォント"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  NameEdit = new QLineEdit(this);
  NameEdit->setObjectName(QStringLiteral("FontName"));
  NameList = new QListWidget(this);
  NameList->setObjectName(QStringLiteral("FontNames"));
  // One entry a face: the foundries' variants of a face are one choice.
  QStringList faces;
  for (const QString &family : QFontDatabase::families()) {
    // A family such as "Gothic [One]" is cut at the " [" to "Gothic"; a name without it stays
    // whole.
    const QString face = family.section(QStringLiteral(" ["), 0, 0);
    if (!faces.contains(face)) faces << face;
  }
  NameList->addItems(faces);
  StyleBox = new QComboBox(this);
  StyleBox->setObjectName(QStringLiteral("FontStyle"));
  for (const char16_t *style : kFontStyles)
    StyleBox->addItem(QString::fromUtf16(style));
  SizeEdit = new QSpinBox(this);
  SizeEdit->setObjectName(QStringLiteral("FontSize"));
  SizeEdit->setRange(1, 999);
  StrikeOutBox = new QCheckBox(QStringLiteral("取り消し線(&K)"), this);
  StrikeOutBox->setObjectName(QStringLiteral("FontStrikeOut"));
  UnderlineBox = new QCheckBox(QStringLiteral("下線(&U)"), this);
  UnderlineBox->setObjectName(QStringLiteral("FontUnderline"));
  ColorBox = new QComboBox(this);
  ColorBox->setObjectName(QStringLiteral("FontColor"));
  // Each entry carries its QColor as item data, which Color() and SetColor() read back; the name
  // is for display.
  for (const TNamedColor &c : kFontColors)
    ColorBox->addItem(Swatch(QColor(c.Rgb)), QString::fromUtf16(c.Name), QColor(c.Rgb));
  Sample = new QLabel(QStringLiteral("AaBbあアｱ亜"), this);
  Sample->setObjectName(QStringLiteral("FontSample"));
  Sample->setAlignment(Qt::AlignCenter);
  // The sample shows what fits: a large size does not widen the dialog.
  Sample->setMinimumSize(200, 60);
  Sample->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);

  auto *grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("フォント名(&F):"), this), 0, 0);
  grid->addWidget(new QLabel(QStringLiteral("スタイル(&Y):"), this), 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("サイズ(&S):"), this), 0, 2);
  grid->addWidget(NameEdit, 1, 0);
  grid->addWidget(NameList, 2, 0, 3, 1);
  grid->addWidget(StyleBox, 1, 1);
  grid->addWidget(SizeEdit, 1, 2);
  auto *effects = new QGroupBox(QStringLiteral("文字飾り"), this);
  auto *effectLines = new QVBoxLayout(effects);
  effectLines->addWidget(StrikeOutBox);
  effectLines->addWidget(UnderlineBox);
  effectLines->addWidget(new QLabel(QStringLiteral("色(&C):"), effects));
  effectLines->addWidget(ColorBox);
  grid->addWidget(effects, 2, 1, 1, 2);
  auto *sample = new QGroupBox(QStringLiteral("サンプル"), this);
  (new QVBoxLayout(sample))->addWidget(Sample);
  grid->addWidget(sample, 3, 1, 1, 2);
  // The list spans rows 2 to 4 and row 4 alone stretches, so spare height goes to the list and not
  // to the boxes in rows 2 and 3.
  grid->setRowStretch(4, 1);
  const auto labels = findChildren<QLabel *>();
  // The labels are found again by how their text begins, so a changed caption needs the same
  // change here; without its buddy the label's Alt key would reach no field.
  for (QLabel *label : labels) {
    const QString text = label->text();
    if (text.startsWith(QStringLiteral("フォント名"))) label->setBuddy(NameEdit);
    if (text.startsWith(QStringLiteral("スタイル"))) label->setBuddy(StyleBox);
    if (text.startsWith(QStringLiteral("サイズ"))) label->setBuddy(SizeEdit);
    if (text.startsWith(QStringLiteral("色"))) label->setBuddy(ColorBox);
  }

  auto *buttons = new QDialogButtonBox(this);
  QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  ok->setDefault(true);
  buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto *all = new QVBoxLayout(this);
  all->addLayout(grid);
  all->addWidget(buttons);

  setTabOrder(NameEdit, NameList);
  setTabOrder(NameList, StyleBox);
  setTabOrder(StyleBox, SizeEdit);
  setTabOrder(SizeEdit, StrikeOutBox);
  setTabOrder(StrikeOutBox, UnderlineBox);
  setTabOrder(UnderlineBox, ColorBox);

  // textEdited comes from typing and not from setText(), so the list filling the name field below
  // does not lead back here.
  connect(NameEdit, &QLineEdit::textEdited, this, [this](const QString &aText) {
    FollowName(aText);
    ShowSample();
  });
  connect(NameList, &QListWidget::currentTextChanged, this, [this](const QString &aText) {
    // While the name field has the focus its text belongs to the user, and a list change must not
    // overwrite a half-typed name.
    if (!aText.isEmpty() && !NameEdit->hasFocus()) NameEdit->setText(aText);
    ShowSample();
  });
  connect(StyleBox, &QComboBox::currentIndexChanged, this, [this] { ShowSample(); });
  connect(SizeEdit, &QSpinBox::valueChanged, this, [this] { ShowSample(); });
  connect(StrikeOutBox, &QCheckBox::toggled, this, [this] { ShowSample(); });
  connect(UnderlineBox, &QCheckBox::toggled, this, [this] { ShowSample(); });
  connect(ColorBox, &QComboBox::currentIndexChanged, this, [this] { ShowSample(); });
  // Both setters write into the fields and redraw the sample, so they come after everything has
  // been created.
  SetFont(font());
  SetColor(Qt::black);
}

TFontDialog::~TFontDialog() = default;

QFont TFontDialog::Font() const {
  QFont font;
  const QString name = NameEdit->text().trimmed();
  // An empty name leaves the family of a default QFont, the application's font.
  if (!name.isEmpty()) font.setFamilies({name});
  font.setPointSize(SizeEdit->value());
  // Index 3 gives 3 % 2 == 1 and 3 >= 2, italic and bold. With no style chosen the index is -1 and
  // both tests fail.
  font.setItalic(StyleBox->currentIndex() % 2 == 1);
  font.setBold(StyleBox->currentIndex() >= 2);
  font.setStrikeOut(StrikeOutBox->isChecked());
  font.setUnderline(UnderlineBox->isChecked());
  return font;
}

void TFontDialog::SetFont(const QFont &aFont) {
  // The list of families comes first because Font() stores the name there; family() serves a font
  // whose list is empty.
  const QString family = aFont.families().value(0, aFont.family());
  NameEdit->setText(family);
  FollowName(family);
  StyleBox->setCurrentIndex((aFont.bold() ? 2 : 0) + (aFont.italic() ? 1 : 0));
  // A font sized in pixels answers -1 to both calls and gets 9 points. The spin box clamps the
  // rest to its range: 1200 becomes 999.
  const int points = aFont.pointSize() > 0 ? aFont.pointSize() : qRound(aFont.pointSizeF());
  SizeEdit->setValue(points > 0 ? points : 9);
  StrikeOutBox->setChecked(aFont.strikeOut());
  UnderlineBox->setChecked(aFont.underline());
  ShowSample();
}

QColor TFontDialog::Color() const {
  return ColorBox->currentData().value<QColor>();
}

void TFontDialog::SetColor(const QColor &aColor) {
  // A colour of its own stays a choice after the basic ones, so that the
  // dialog gives it back unchanged.
  const int basic = int(std::size(kFontColors));
  // Drops the extra colour of an earlier call, so that at most one follows the basic ones.
  while (ColorBox->count() > basic)
    ColorBox->removeItem(basic);
  int index = -1;
  for (int i = 0; i < basic; ++i)
    if (ColorBox->itemData(i).value<QColor>().rgb() == aColor.rgb()) index = i;
  if (index < 0) {
    ColorBox->addItem(Swatch(aColor), QStringLiteral("その他"), aColor);
    index = basic;
  }
  ColorBox->setCurrentIndex(index);
  ShowSample();
}

bool TFontDialog::Execute(QWidget *aOver) {
  // A handler answers alone: the dialog is then neither placed nor run here.
  if (OnExecute) return OnExecute(*this);
  // The size has to be settled before it is used for centring.
  adjustSize();
  const QWidget *over = aOver ? aOver->window() : nullptr;
  // Without a window to sit over, the free area of the primary screen is both the area to centre
  // in and the bounds.
  if (QScreen *screen = over ? over->screen() : QGuiApplication::primaryScreen()) {
    const QRect bounds = screen->availableGeometry();
    move(CentredRect(size(), over ? over->frameGeometry() : bounds, bounds).topLeft());
  }
  NameEdit->setFocus();
  NameEdit->selectAll();
  return exec() == QDialog::Accepted;
}

void TFontDialog::ShowSample() {
  if (!Sample) return;
  Sample->setFont(Font());
  QPalette colours = Sample->palette();
  colours.setColor(QPalette::WindowText, Color());
  Sample->setPalette(colours);
}

void TFontDialog::FollowName(const QString &aText) {
  const QString name = aText.trimmed();
  if (name.isEmpty()) return;
  // Both searches ignore case. The whole name goes first: with "Arial Black" listed above "Arial",
  // typing "arial" must land on "Arial". When neither search finds a face, the list keeps its
  // current entry.
  QList<QListWidgetItem *> found = NameList->findItems(name, Qt::MatchFixedString);
  if (found.isEmpty()) found = NameList->findItems(name, Qt::MatchStartsWith);
  if (found.isEmpty()) return;
  // Unblocked, the list would emit currentTextChanged, and a family set by SetFont() that merely
  // starts a listed face would be replaced by that face's name.
  const QSignalBlocker quiet(NameList);
  NameList->setCurrentItem(found.first());
  NameList->scrollToItem(found.first());
}

} // namespace lumora
