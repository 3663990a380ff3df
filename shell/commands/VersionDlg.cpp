/*
 * Paints a fixed-size version dialog from the strings of the application object and the program
 * title of its context. Showing the dialog runs FormShow, which fills the string members through
 * GetVersionInfo; a paint then draws what those members hold. PaintVersion lays its lines out
 * downwards, advancing TopPos by LSpace2 and LSpace1, and leaves TopPos below the last line.
 * TVersionDlg sets both spacings before that call and continues from TopPos with the credits.
 */
#include "shell/commands/VersionDlg.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>

#include "platform/graphics/Font.h"
#include "shell/controls/ProgramTitle.h"

namespace lumora {

// The order must follow TVerResourceKey, because the key is the index: vrFileVersion is 3 and
// finds "FileVersion".
const std::array<const char *, kVerResourceKeyCount> kVerResourceKeyNames = {
    "Comments",     "CompanyName",    "FileDescription", "FileVersion",
    "InternalName", "LegalCopyright", "LegalTrademarks", "OriginalFilename",
    "PrivateBuild", "ProductName",    "ProductVersion",  "SpecialBuild"};

namespace {

constexpr int kTextLeft = 41;
const QString kMakerAddress = QStringLiteral("https://lumora.example.org/");

QFont DialogFont(const QString &aFace, int aPoints) {
  QFont font(FontFamilyFor(aFace));
  font.setPointSize(aPoints);
  return font;
}

// Writes one line with its cell's top-left at (x, y).
void Line(QPainter &aPainter, int x, int y, const QString &aText) {
  // drawText takes the baseline as its y, so the ascent of the painter's current font is added.
  // The font must therefore be set on aPainter before the call.
  const QFontMetrics metrics(aPainter.font());
  aPainter.drawText(x, y + metrics.ascent(), aText);
}

} // namespace

TCustomVersionDlg::TCustomVersionDlg(const TCoreContext &aContext, QWidget *aParent)
    : QDialog(aParent), FContext(aContext) {
  setWindowTitle(QStringLiteral("バージョン情報"));
  setFixedSize(394, 225);
  setFont(DialogFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));
}

TCustomVersionDlg::~TCustomVersionDlg() = default;

// Keys without a case, such as vrComments and vrLegalCopyright, reach the default branch and give
// an empty string.
QString TCustomVersionDlg::GetVersionInfo(TVerResourceKey KeyWord) const {
  QString value;
  switch (KeyWord) {
  case vrCompanyName:
    value = QCoreApplication::organizationName();
    break;
  case vrFileDescription:
    value = ProgramTitle(FContext);
    break;
  case vrFileVersion:
  case vrProductVersion:
    value = QCoreApplication::applicationVersion();
    break;
  case vrInternalName:
    value = QCoreApplication::applicationName();
    break;
  case vrOriginalFilename:
    value = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    break;
  case vrProductName:
    value = QCoreApplication::applicationName();
    break;
  default:
    break;
  }
  return value.left(255);
}

void TCustomVersionDlg::showEvent(QShowEvent *aEvent) {
  FormShow();
  QDialog::showEvent(aEvent);
}

void TCustomVersionDlg::FormShow() {
  Comments = GetVersionInfo(vrComments);
  CompanyName = GetVersionInfo(vrCompanyName);
  FileDescription = GetVersionInfo(vrFileDescription);
  FileVersion = GetVersionInfo(vrFileVersion);
  InternalName = GetVersionInfo(vrInternalName);
  LegalCopyright = GetVersionInfo(vrLegalCopyright);
  LegalTrademarks = GetVersionInfo(vrLegalTrademarks);
  OriginalFilename = GetVersionInfo(vrOriginalFilename);
  PrivateBuild = GetVersionInfo(vrPrivateBuild);
  // ProductTitle has to be set before the dialog shows to appear here; while it is empty the
  // program title stands in, not the vrProductName value.
  ProductName = ProductTitle.isEmpty() ? ProgramTitle(FContext) : ProductTitle;
  ProductVersion = GetVersionInfo(vrProductVersion);
  SpecialBuild = GetVersionInfo(vrSpecialBuild);
}

void TCustomVersionDlg::PaintVersion(QPainter &aPainter) {
  // The picture is decoded at the first paint: the dialog is made at
  // start-up, and most runs never show it.
  if (BackImage.isNull()) BackImage.load(QStringLiteral(":/pictures/VERBOAD.jpg"), "JPEG");
  // If the picture cannot be loaded, BackImage stays null: the text is still painted, and the next
  // paint tries the load again.
  if (!BackImage.isNull()) aPainter.drawImage(0, 0, BackImage);
  aPainter.setPen(Qt::white);
  aPainter.setBackgroundMode(Qt::TransparentMode);
  const QString face = QStringLiteral("ＭＳ Ｐゴシック");
  // Restarted at each paint, since the layout below only adds to it. With spacings of 18 and 23
  // the lines start at 14, 32, 50 and 85, and TopPos ends at 108.
  TopPos = 14;
  aPainter.setFont(DialogFont(face, 11));
  Line(aPainter, kTextLeft, TopPos, QStringLiteral("発売元 ： ") + CompanyName);
  TopPos += LSpace2;
  aPainter.setFont(DialogFont(face, 9));
  Line(aPainter, kTextLeft, TopPos, kMakerAddress);
  TopPos += LSpace2;
  aPainter.setFont(DialogFont(face, 11));
  Line(aPainter, kTextLeft, TopPos, QStringLiteral("製品名 ： ") + ProductName);
  TopPos += 2 * LSpace2 - 1;
  Line(aPainter, kTextLeft, TopPos,
       QStringLiteral("製品バージョン ： ") + ProductVersion +
           QStringLiteral("     ファイル Ver. ") + FileVersion);
  TopPos += LSpace1;
}

void TCustomVersionDlg::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  PaintVersion(painter);
}

void TVersionDlg::paintEvent(QPaintEvent *) {
  LSpace1 = 23;
  LSpace2 = 18;
  QPainter painter(this);
  PaintVersion(painter);
  painter.setFont(DialogFont(QStringLiteral("ＭＳゴシック"), 11));
  const QString credits[4] = {QStringLiteral("企画・制作 ： Lumora 開発チーム"),
                              QStringLiteral("プログラム ： Lumora 開発チーム"),
                              QStringLiteral("画像 ： Lumora 開発チーム"),
                              QStringLiteral("協力 ： 小学校算数の先生方")};
  // TopPos is 108 here, so the credits start at 109, 127, 145 and 163.
  int y = TopPos + 1;
  for (int i = 0; i < 4; ++i) {
    Line(painter, i == 0 ? kTextLeft : 96, y, credits[i]);
    y += 18;
  }
}

} // namespace lumora
