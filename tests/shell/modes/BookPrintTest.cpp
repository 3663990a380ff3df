// Printing pages of the current book: the page's place and scale on the
// paper, the background left out for the paper colours, one landscape PDF
// job per sheet over the dialog's range, the stepping-only run of the print
// settings, and cancelling from the progress window.
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/MakeInfo.h"
#include "core/system/SysContext.h"
#include "platform/graphics/Canvas.h"
#include "platform/ui/MessageBox.h"
#include "shell/books/AuthorBook.h"
#include "shell/modes/BookPrint.h"
#include "shell/startup/ProgramStart.h"
#include "shell/startup/Startup.h"
#include "tests/kinds/FigureKinds.h"
#include "tests/kinds/TestStart.h"
#include "tests/shell/ShellFixtures.h"

namespace lumora::test {
namespace {

class BookPrintTest : public BookFixture {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(BookFixture::SetUp());
    book_->WinWidth = 400;
    book_->WinHeight = 300;
    // Pages 1 .. 3.
    for (int number = 2; number <= 3; ++number) {
      std::unique_ptr<TAuthorPage> page = NewObject<TAuthorPage>();
      page->Name = page->CreateName(true);
      page->Param.SetObjValue(number);
      page->SetPage0(book_->Pages(0));
      book_->AddObj(std::move(page));
    }
    book_->SetPage(1);
    printer_.setOutputFormat(QPrinter::PdfFormat);
    printer_.setOutputFileName(dir_.filePath(QStringLiteral("unused.pdf")));
  }
  void TearDown() override {
    BookFixture::TearDown();
    SetMessageBox(nullptr);
  }

  // Prints with a job log: the first page of each sheet, each written to
  // its own PDF file.
  std::vector<int> Print(const TPrintRange &aRange, bool aScenario = false) {
    std::vector<int> sheets;
    TBookPrint print(printer_, aRange, aScenario);
    print.BeforeJob = [&](QPrinter &aPrinter, int aFirst) {
      EXPECT_EQ(aPrinter.pageLayout().orientation(), QPageLayout::Landscape);
      aPrinter.setOutputFileName(SheetFile(aFirst));
      sheets.push_back(aFirst);
    };
    print.Print();
    return sheets;
  }
  QString SheetFile(int aFirst) const {
    return dir_.filePath(QStringLiteral("sheet_%1.pdf").arg(aFirst));
  }
  // The MediaBox of the first page of a PDF file: landscape when wider
  // than high.
  bool LandscapePdf(const QString &aFile) const {
    QFile file(aFile);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.readAll();
    const int at = bytes.indexOf("/MediaBox");
    if (at < 0) return false;
    const QList<QByteArray> numbers =
        bytes.mid(at, 64).split('[').value(1).split(']').value(0).simplified().split(' ');
    return numbers.size() == 4 && numbers[2].toDouble() > numbers[3].toDouble();
  }

  QPrinter printer_;
};

TEST_F(BookPrintTest, PageIsCentredOnThePaperAtTheScale) {
  // The page of 400 x 300 at scale 2 on paper 1100 x 850.
  const TRect rect = TBookPrint::PageRect(QSize(1100, 850), QSize(400, 300), 2.0);
  EXPECT_EQ(rect, Rect(150, 125, 950, 725));
  // Odd room splits down.
  EXPECT_EQ(TBookPrint::PageRect(QSize(101, 51), QSize(50, 25), 1.0), Rect(25, 13, 75, 38));
  // The scale is the printer's resolution over the screen's (96 in tests).
  EXPECT_EQ(TBookPrint::ScreenPixelsPerInch(), 96);
}

TEST_F(BookPrintTest, BackgroundIsLeftOutForPaperColours) {
  struct TCase {
    TColor Page;
    bool Coating;
    TColor Common;
    TColor Expected; // the colour inside the page, white for no fill
  };
  const TColor green = 0x00FF00;
  const TCase cases[] = {
      {green, true, clWhite, green},     // the page's own colour
      {0x123456, false, green, green},   // the common page's colour
      {24, true, green, clWhite},        // the paper colours: no fill
      {0xF0FBFF, true, green, clWhite},  //
      {0xFFFFFF, true, green, clWhite},  //
      {clNone, true, green, clWhite},    //
      {green, false, 0xF0FBFF, clWhite}, // a cream common page
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(QStringLiteral("page %1 coating %2 common %3")
                     .arg(c.Page, 0, 16)
                     .arg(c.Coating)
                     .arg(c.Common, 0, 16)
                     .toStdString());
    TMetaPage &page = *book_->WorkPage;
    page.Param.FaceColor = c.Page;
    page.Param.Coating = c.Coating;
    book_->Pages(0)->Param.FaceColor = c.Common;
    QImage paper(300, 200, QImage::Format_ARGB32_Premultiplied);
    paper.fill(Qt::white);
    {
      TCanvas canvas(&paper);
      TBookPrint::FillPageBack(canvas, page, Rect(50, 40, 250, 160));
    }
    EXPECT_EQ(FromQColor(paper.pixelColor(50, 40)), c.Expected);
    EXPECT_EQ(FromQColor(paper.pixelColor(249, 159)), c.Expected);
    // Never beyond the page.
    EXPECT_EQ(FromQColor(paper.pixelColor(49, 100)), clWhite);
    EXPECT_EQ(FromQColor(paper.pixelColor(150, 160)), clWhite);
  }
}

TEST_F(BookPrintTest, ObjectsAreDrawnScaledInsideThePage) {
  auto *figure = static_cast<TTestRect *>(book_->WorkPage->AddObj(NewObject<TTestRect>()));
  // One figure inside the page, one reaching beyond its right edge.
  figure->Place({{10, 10}, {110, 10}, {110, 60}, {10, 60}});
  auto *beyond = static_cast<TTestRect *>(book_->WorkPage->AddObj(NewObject<TTestRect>()));
  beyond->Place({{350, 200}, {500, 200}, {500, 250}, {350, 250}});
  book_->WorkPage->Param.FaceColor = clWhite;
  QImage paper(1100, 850, QImage::Format_ARGB32_Premultiplied);
  paper.fill(Qt::white);
  const TRect rect = TBookPrint::PageRect(paper.size(), QSize(400, 300), 2.0);
  {
    TCanvas canvas(&paper);
    TBookPrint::DrawPageObjects(canvas, *book_->WorkPage, rect, 2.0);
  }
  // (10, 10) - (110, 60) at scale 2 from (150, 125): (170, 145) - (370, 245).
  EXPECT_EQ(FromQColor(paper.pixelColor(270, 195)), kFace);
  EXPECT_EQ(FromQColor(paper.pixelColor(160, 195)), clWhite);
  // The part beyond the page is cut at its edge (x 950).
  EXPECT_EQ(FromQColor(paper.pixelColor(940, 575)), kFace);
  EXPECT_EQ(FromQColor(paper.pixelColor(960, 575)), clWhite);
}

TEST_F(BookPrintTest, OneLandscapeJobPerSheetOverTheRange) {
  struct TCase {
    TPrintRange Range;
    int PerSheet;
    std::vector<int> Sheets;
  };
  const TCase cases[] = {
      {{.All = true}, 1, {1, 2, 3}},
      {{.All = false, .FromPage = 2, .ToPage = 3}, 1, {2, 3}},
      {{.All = false, .FromPage = 0, .ToPage = 9}, 1, {1, 2, 3}}, // clamped to the book
      {{.All = true}, 2, {1, 3}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.PerSheet);
    book_->PrintPerPage = c.PerSheet;
    book_->SetPage(2);
    EXPECT_EQ(Print(c.Range), c.Sheets);
    for (int first : c.Sheets) {
      EXPECT_TRUE(LandscapePdf(SheetFile(first))) << first;
      QFile::remove(SheetFile(first));
    }
    // The page shown before comes back.
    EXPECT_EQ(book_->Page(), 2);
  }
  EXPECT_EQ(PrintingMg(), nullptr);
}

TEST_F(BookPrintTest, ScenarioRunOnlyStepsThroughThePages) {
  std::vector<int> shown;
  book_->OnPage = [&](TMetaBook *aBook) { shown.push_back(aBook->Page()); };
  book_->SetPage(3);
  shown.clear();
  EXPECT_TRUE(Print({.All = true}, true).empty());
  // The page she was on is shown again (and fitted) at the end.
  EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 3}));
  EXPECT_EQ(book_->Page(), 3);
}

TEST_F(BookPrintTest, CancelStopsTheRunAndBringsThePageBack) {
  book_->SetPage(3);
  // The teacher cancels while page 2 is being printed.
  book_->OnPage = [](TMetaBook *aBook) {
    if (aBook->Page() == 2 && PrintingMg()) PrintingMg()->Cancell = true;
  };
  EXPECT_EQ(Print({.All = true}), (std::vector<int>{1, 2}));
  EXPECT_TRUE(LandscapePdf(SheetFile(1)));
  // Sheet 2 was aborted: nothing of it is left.
  EXPECT_FALSE(QFile::exists(SheetFile(2)));
  EXPECT_EQ(book_->Page(), 3);
  EXPECT_EQ(PrintingMg(), nullptr);
}

} // namespace
} // namespace lumora::test
