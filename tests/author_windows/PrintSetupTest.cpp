// The print setup window on a real book, offscreen: the mediator's echo
// guard, the paper choice sizing the window, the board's sheet paging and
// empty cells, a grip drag reaching the layout object's stored settings,
// the range in presentation and the print button writing a PDF.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QTest>

#include "author_windows/PrintSetup.h"
#include "core/book/PrintInfoObj.h"
#include "core/system/SysInfo.h"
#include "platform/graphics/Color.h"
#include "shell/books/AuthorBook.h"
#include "tests/shell/ShellFixtures.h"

namespace lumora::test {
namespace {

class PrintSetupTest : public BookFixture {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(BookFixture::SetUp());
    book_->WinWidth = 800;
    book_->WinHeight = 600;
  }
  void TearDown() override {
    delete form_.data();
    BookFixture::TearDown();
  }
  // A book of pages 1 .. aPages, page i filled with a colour of its own,
  // and the window open on its layout object.
  void Open(int aPages) {
    for (int n = 1; n < aPages; ++n)
      book_->AddPage();
    for (int i = 1; i <= aPages; ++i) {
      book_->Pages(i)->Param.FaceColor = 0x0000FF + i;
      book_->Pages(i)->Param.Coating = true;
    }
    book_->SetPage(1);
    prt_ = dynamic_cast<TPrtInf *>(book_->AddPrintObj());
    ASSERT_NE(prt_, nullptr);
    form_ = new TPrintSetupForm(nullptr, prt_);
    form_->show();
    QCoreApplication::processEvents();
  }
  QImage Board() {
    QImage image(form_->Board->size(), QImage::Format_RGB32);
    image.fill(Qt::gray);
    QPainter painter(&image);
    form_->Board->Draw(painter);
    return image;
  }
  // The centre of cell k of the sheet, on the board.
  QPoint CellCentre(int k) const {
    const std::vector<TRealPoint> &p = prt_->Polygon();
    const double cw = p[9].rx - p[6].rx, ch = p[8].ry - p[4].ry;
    const int col = k % prt_->F横頁数, row = k / prt_->F横頁数;
    const double x = p[6].rx + col * (p[11].rx - p[6].rx) + cw / 2;
    const double y = p[4].ry + row * (p[10].ry - p[4].ry) + ch / 2;
    return (QPointF(x, y) + form_->Board->Origin()).toPoint();
  }

  QPointer<TPrintSetupForm> form_;
  TPrtInf *prt_ = nullptr;
};

TEST_F(PrintSetupTest, OpensOnDefaultsAndEchoesStartNoChangeRound) {
  ASSERT_NO_FATAL_FAILURE(Open(5));
  TConcreteMediator &m = PrintMediator();
  EXPECT_TRUE(m.Active());
  EXPECT_EQ(form_->DownXSpinEdit->Value(), 1);
  EXPECT_EQ(form_->SpaceLeftXSpinEdit->Value(), 43);
  EXPECT_EQ(form_->SpaceTopXSpinEdit->Value(), 26);

  // A left margin of 20 with one column: the mediator writes the new
  // right and vertical margins back, and those writes change nothing
  // more (the item stays the left margin).
  form_->SpaceLeftXSpinEdit->SetValue(53);
  EXPECT_EQ(m.GetPrintSpecValues().ChengedNo(), T項目No::No余白左);
  EXPECT_FALSE(m.Settingback());
  EXPECT_NEAR(m.GetPrintSpecValues().余白左, 53, 1e-4);
  // The layout object holds the settings it will save with the book.
  ASSERT_TRUE(prt_->Spec().has_value());
  EXPECT_NEAR(prt_->Spec()->余白左, 53, 1e-4);
  EXPECT_TRUE(prt_->PageSetDone());

  // Closed, the mediator lets go of the window and the object keeps them.
  form_->close();
  EXPECT_FALSE(m.Active());
  EXPECT_NEAR(prt_->Spec()->余白左, 53, 1e-4);
}

TEST_F(PrintSetupTest, PortraitPaperResizesTheWindowAndLaysOutAgain) {
  ASSERT_NO_FATAL_FAILURE(Open(5));
  EXPECT_EQ(form_->Panel1->height(), 126);
  form_->PrnSizeButtons->button(1)->click();
  EXPECT_EQ(form_->height(), 126 + 639);
  EXPECT_EQ(PrintMediator().GetPrintSpecValues().用紙, 1);
  EXPECT_EQ(prt_->Spec()->用紙, 1);
  // The defaults again for the page on portrait paper: the cell fills the
  // width between the offsets.
  EXPECT_NEAR(PrintMediator().GetPrintSpecValues().余白左, 5, 1e-4);
}

TEST_F(PrintSetupTest, SecondSheetShowsTheLastPageAndEmptyCells) {
  ASSERT_NO_FATAL_FAILURE(Open(5));
  form_->DownXSpinEdit->SetValue(2);
  form_->AcrossYSpinEdit->SetValue(2);
  ASSERT_EQ(prt_->F横頁数, 2);
  ASSERT_EQ(prt_->F縦頁数, 2);
  QImage first = Board();
  EXPECT_EQ(TColor(first.pixelColor(CellCentre(3)).rgb() & 0xFFFFFF),
            TColor(ToQColor(0x0000FF + 4).rgb() & 0xFFFFFF));
  form_->NextPageButton->click();
  EXPECT_EQ(prt_->Fプレビュ頁, 2);
  QImage second = Board();
  EXPECT_EQ(second.pixelColor(CellCentre(0)), ToQColor(0x0000FF + 5));
  for (int k = 1; k < 4; ++k)
    EXPECT_EQ(second.pixelColor(CellCentre(k)), ToQColor(0xFFFF00)) << k;
  form_->BackPageButton->click();
  EXPECT_EQ(prt_->Fプレビュ頁, 1);
}

TEST_F(PrintSetupTest, LeftMarginDragReachesTheStoredSettings) {
  ASSERT_NO_FATAL_FAILURE(Open(5));
  form_->DownXSpinEdit->SetValue(2);
  form_->AcrossYSpinEdit->SetValue(2);
  const std::vector<TRealPoint> before = prt_->Polygon();
  const float left = PrintMediator().GetPrintSpecValues().余白左;
  const QPointF origin = form_->Board->Origin();
  const QPoint grip = (QPointF(before[6].rx, (before[4].ry + before[8].ry) / 2) + origin).toPoint();
  ASSERT_EQ(form_->Board->GripAt(grip), 6);
  QTest::mousePress(form_->Board, Qt::LeftButton, {}, grip);
  QTest::mouseMove(form_->Board, grip + QPoint(10, 0));
  QTest::mouseRelease(form_->Board, Qt::LeftButton, {}, grip + QPoint(10, 0));
  // The grip goes where the mouse let go.
  const double x6 = grip.x() + 10 - origin.x();
  EXPECT_NEAR(prt_->Polygon()[6].rx, x6, 1e-6);
  EXPECT_NEAR(prt_->Polygon()[9].rx - x6, before[9].rx - before[6].rx, 1e-6);
  const double a = PrintMediator().GetPrintSpecValues().PPM() *
                   PrintMediator().GetPrintSpecValues().PreviewZoom();
  EXPECT_NEAR(PrintMediator().GetPrintSpecValues().余白左, x6 / a, 1e-3);
  EXPECT_GT(PrintMediator().GetPrintSpecValues().余白左, left + 9 / a);
  ASSERT_TRUE(prt_->Spec().has_value());
  EXPECT_NEAR(prt_->Spec()->余白左, x6 / a, 1e-3);
  EXPECT_EQ(prt_->Spec()->横頁数, 2);
}

TEST_F(PrintSetupTest, PresentationStartsFromTheCurrentPage) {
  SysInfo().SetSysMode(smExec);
  for (int n = 1; n < 5; ++n)
    book_->AddPage();
  book_->SetPage(3);
  prt_ = dynamic_cast<TPrtInf *>(book_->AddPrintObj());
  ASSERT_NE(prt_, nullptr);
  form_ = new TPrintSetupForm(nullptr, prt_);
  EXPECT_TRUE(form_->SelectedPageCheck->isChecked());
  EXPECT_EQ(form_->StartPageXSpinEdit->Value(), 3);
  EXPECT_EQ(form_->EndPageXSpinEdit->Value(), 3);
  SysInfo().SetSysMode(smAuthor);
}

TEST_F(PrintSetupTest, PrintButtonWritesTheSheetsToTheNamedPdf) {
  ASSERT_NO_FATAL_FAILURE(Open(7));
  form_->DownXSpinEdit->SetValue(2);
  form_->AcrossYSpinEdit->SetValue(2);
  form_->PrnNameComboBox->setCurrentText(TPrintSetupForm::PdfPrinterName());
  const QString file = dir_.filePath(QStringLiteral("out.pdf"));
  form_->AskPdfFile = [&] { return file; };
  form_->PrnButton->click();
  QFile pdf(file);
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  EXPECT_EQ(pdf.readAll().count("/Type /Page\n") + 0, 2);
}

} // namespace
} // namespace lumora::test
