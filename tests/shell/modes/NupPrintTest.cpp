// The N-up print job into PDF files, read back through poppler's pdftoppm:
// sheets and cells, the page range, the page fill, page numbers, the
// document title, and a cancel seen at the next sheet.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/model/ClassRegistry.h"
#include "shell/books/AuthorBook.h"
#include "shell/modes/BookPrint.h"
#include "shell/modes/NupPrint.h"
#include "tests/shell/ShellFixtures.h"

namespace lumora::test {
namespace {

// Distinct page colours ($00BBGGRR), page i gets kColours[i % 8].
const TColor kColours[] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF,
                           0xFF00FF, 0xFFFF00, 0x008000, 0x800000};

class NupPrintTest : public BookFixture {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(BookFixture::SetUp());
    book_->WinWidth = 800;
    book_->WinHeight = 600;
    printer_.setOutputFormat(QPrinter::PdfFormat);
    printer_.setResolution(96);
    printer_.setPageSize(QPageSize(QPageSize::A4));
    printer_.setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
    printer_.setOutputFileName(dir_.filePath(QStringLiteral("nup.pdf")));
    spec_.用紙 = 0;
    spec_.横頁数 = 2;
    spec_.縦頁数 = 2;
    spec_.余白左 = spec_.余白右 = spec_.余白上 = spec_.余白下 = 10;
    spec_.左右間隔 = spec_.上下間隔 = 5;
    spec_.Set頁サイズ();
  }
  // Pages 1 .. aPages, page i filled with kColours[i % 8].
  void Pages(int aPages) {
    for (int number = 2; number <= aPages; ++number) {
      std::unique_ptr<TAuthorPage> page = NewObject<TAuthorPage>();
      page->Name = page->CreateName(true);
      page->Param.SetObjValue(number);
      page->SetPage0(book_->Pages(0));
      book_->AddObj(std::move(page));
    }
    for (int i = 1; i <= aPages; ++i) {
      book_->Pages(i)->Param.FaceColor = kColours[i % 8];
      book_->Pages(i)->Param.Coating = true;
    }
    book_->SetPage(1);
  }
  // The sheets of the PDF as images at 96 dpi.
  std::vector<QImage> Sheets() {
    const QString prefix = dir_.filePath(QStringLiteral("sheet"));
    QProcess pdftoppm;
    pdftoppm.start(QStringLiteral("pdftoppm"),
                   {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"),
                    printer_.outputFileName(), prefix});
    EXPECT_TRUE(pdftoppm.waitForFinished(60000));
    EXPECT_EQ(pdftoppm.exitCode(), 0);
    std::vector<QImage> sheets;
    QStringList files =
        QDir(dir_.path()).entryList({QStringLiteral("sheet*.png")}, QDir::Files, QDir::Name);
    for (const QString &file : files) {
      sheets.emplace_back(QImage(dir_.filePath(file)).convertToFormat(QImage::Format_RGB32));
      QFile::remove(dir_.filePath(file));
    }
    return sheets;
  }
  // The centre of cell (aRow, aCol) in pixels at 96 dpi.
  QPoint CellCentre(int aRow, int aCol) const {
    const double x = spec_.余白左 + aCol * (spec_.頁幅() + spec_.左右間隔) + spec_.頁幅() / 2;
    const double y = spec_.余白上 + aRow * (spec_.頁高() + spec_.上下間隔) + spec_.頁高() / 2;
    return {int(x * 96 / 25.4), int(y * 96 / 25.4)};
  }
  static QColor Expected(int aPage) { return ToQColor(kColours[aPage % 8]); }
  static bool Near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 &&
           std::abs(a.blue() - b.blue()) < 24;
  }
  int Print() { return TNupPrint(TCoreContext::Get(), printer_, spec_).Print(); }
  // A page number written in the first row's cell aCol of aSheet: dark
  // pixels near the cell's bottom from its middle on, none left of it.
  void ExpectNumberFromTheMiddle(const QImage &aSheet, int aCol) const {
    const QPoint centre = CellCentre(0, aCol);
    const int bottom = int((spec_.余白上 + spec_.頁高()) * 96 / 25.4);
    const auto dark = [&](int aFrom, int aTo) {
      for (int x = aFrom; x < aTo; ++x)
        for (int y = bottom - 40; y < bottom; ++y)
          if (qGray(aSheet.pixel(x, y)) < 100) return true;
      return false;
    };
    EXPECT_TRUE(dark(centre.x(), centre.x() + 40));
    EXPECT_FALSE(dark(centre.x() - 60, centre.x() - 2));
  }

  QPrinter printer_;
  TPrintSpec spec_;
};

TEST_F(NupPrintTest, SheetsCarryThePagesInTheirCells) {
  Pages(7);
  EXPECT_EQ(Print(), 2);
  std::vector<QImage> sheets = Sheets();
  ASSERT_EQ(sheets.size(), 2u);
  EXPECT_GT(sheets[0].width(), sheets[0].height());
  for (int cell = 0; cell < 4; ++cell) {
    SCOPED_TRACE(cell);
    const QPoint at = CellCentre(cell / 2, cell % 2);
    EXPECT_TRUE(Near(sheets[0].pixelColor(at), Expected(1 + cell)));
    const QColor second = sheets[1].pixelColor(at);
    EXPECT_TRUE(cell < 3 ? Near(second, Expected(5 + cell)) : Near(second, Qt::white));
  }
  // Between the cells the paper stays white.
  const QPoint gap((CellCentre(0, 0).x() + CellCentre(0, 1).x()) / 2, CellCentre(0, 0).y());
  EXPECT_TRUE(Near(sheets[0].pixelColor(gap), Qt::white));
  QFile pdf(printer_.outputFileName());
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  // The document title, as the PDF's Title (UTF-16 big-endian).
  const QByteArray bytes = pdf.readAll();
  QByteArray title("\xFE\xFF", 2);
  for (char c : QByteArray("Lumora"))
    title.append('\0').append(c);
  EXPECT_TRUE(bytes.contains(title) || bytes.contains(title.toHex().toUpper()) ||
              bytes.contains("(Lumora)"));
}

TEST_F(NupPrintTest, RangeWhitePagesAndPageNumbers) {
  Pages(7);
  book_->Pages(4)->Param.FaceColor = 0xFFFFFF;
  spec_.指定範囲印刷 = true;
  spec_.開始頁 = 3;
  spec_.終了頁 = 99;
  spec_.頁NO表示 = true;
  EXPECT_EQ(Print(), 2);
  std::vector<QImage> sheets = Sheets();
  ASSERT_EQ(sheets.size(), 2u);
  EXPECT_TRUE(Near(sheets[0].pixelColor(CellCentre(0, 0)), Expected(3)));
  EXPECT_TRUE(Near(sheets[0].pixelColor(CellCentre(0, 1)), Qt::white)); // page 4, white
  EXPECT_TRUE(Near(sheets[1].pixelColor(CellCentre(0, 0)), Expected(7)));
  EXPECT_TRUE(Near(sheets[1].pixelColor(CellCentre(0, 1)), Qt::white));

  // Page 4's number sits in its white cell, starting at the middle.
  ExpectNumberFromTheMiddle(sheets[0], 1);
}

TEST_F(NupPrintTest, ABluePageIsFilledUnderItsObjectsAndPageFiveIsNumbered) {
  Pages(7);
  // Page 2 is blue with a red figure in its middle; page 5 is white.
  book_->Pages(2)->Param.FaceColor = 0xFF0000;
  TTestRect *figure = PlaceFigure(static_cast<TCustomCompo *>(book_->Pages(2)), 350, 275);
  figure->Param.FaceColor = 0x0000FF;
  figure->Param.Coating = true;
  figure->ReMake();
  book_->Pages(5)->Param.FaceColor = 0xFFFFFF;
  spec_.頁NO表示 = true;
  EXPECT_EQ(Print(), 2);
  std::vector<QImage> sheets = Sheets();
  ASSERT_EQ(sheets.size(), 2u);
  // The figure's centre (400, 300) at the cell's zoom (cell width over the
  // page's 800), and a point beside it.
  const double mm = 96 / 25.4, zoom = spec_.頁幅() * mm / 800;
  const QPoint figureCentre(int((spec_.余白左 + spec_.頁幅() + spec_.左右間隔) * mm + 400 * zoom),
                            int(spec_.余白上 * mm + 300 * zoom));
  EXPECT_TRUE(Near(sheets[0].pixelColor(figureCentre), Qt::red));
  EXPECT_TRUE(Near(sheets[0].pixelColor(figureCentre - QPoint(int(100 * zoom), 0)), Qt::blue));

  // Page 5 opens the second sheet: its number starts at the cell's middle.
  ExpectNumberFromTheMiddle(sheets[1], 0);
  const QFont font = TNupPrint::PageNumberFont(1);
  EXPECT_EQ(font.family(), QStringLiteral("ＭＳ Ｐゴシック"));
  EXPECT_EQ(font.pointSize(), 18);
}

TEST_F(NupPrintTest, CancelDuringTheFirstSheetIsSeenAtTheSecond) {
  Pages(19); // five sheets
  TPrintingMg progress(TCoreContext::Get());
  // The progress window's words, and its button sets the flag.
  QStringList texts;
  for (const QLabel *label : progress.findChildren<QLabel *>())
    texts << label->text();
  EXPECT_TRUE(texts.contains(QStringLiteral("印刷準備中．．．．．")));
  QPushButton *stop = progress.findChild<QPushButton *>();
  ASSERT_NE(stop, nullptr);
  EXPECT_EQ(stop->text(), QStringLiteral("中止"));
  stop->click();
  EXPECT_TRUE(progress.Cancell);
  progress.Cancell = false;
  std::vector<int> begun;
  TNupPrint print(TCoreContext::Get(), printer_, spec_);
  print.BeforeSheet = [&](int aSheet) {
    begun.push_back(aSheet);
    progress.Cancell = true;
  };
  EXPECT_EQ(print.Print(), 1);
  EXPECT_EQ(begun, std::vector<int>{1});
  std::vector<QImage> sheets = Sheets();
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_TRUE(Near(sheets[0].pixelColor(CellCentre(1, 1)), Expected(4)));
}

} // namespace
} // namespace lumora::test
