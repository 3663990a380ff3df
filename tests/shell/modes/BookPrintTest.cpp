// Printing pages of the current book: the page's place and scale on the
// paper, the background left out for the paper colours, one landscape PDF
// job whose pages are the sheets of the dialog's range (read back through
// poppler's pdftoppm), the stepping-only run of the print settings,
// cancelling from the progress window, a job that cannot be written, and
// the page range that the "印刷" command's dialog offers.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/MakeInfo.h"
#include "core/system/SysContext.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Color.h"
#include "platform/ui/MessageBox.h"
#include "shell/books/AuthorBook.h"
#include "shell/commands/CommandModule.h"
#include "shell/commands/UserAction.h"
#include "shell/controls/Action.h"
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

  // Prints with a job log: the first page of the first sheet of each job.
  std::vector<int> Print(const TPrintRange &aRange, bool aScenario = false) {
    std::vector<int> jobs;
    TBookPrint print(TCoreContext::Get(), printer_, aRange, aScenario);
    print.BeforeJob = [&](QPrinter &aPrinter, int aFirst) {
      EXPECT_EQ(aPrinter.pageLayout().orientation(), QPageLayout::Landscape);
      jobs.push_back(aFirst);
    };
    print.Print();
    return jobs;
  }
  QString OutFile() const { return printer_.outputFileName(); }
  // The MediaBox of every page of a PDF file, in file order: landscape
  // when wider than high. Empty when the file cannot be read.
  static std::vector<QSizeF> PdfPages(const QString &aFile) {
    QFile file(aFile);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    std::vector<QSizeF> pages;
    for (qsizetype at = bytes.indexOf("/MediaBox"); at >= 0;
         at = bytes.indexOf("/MediaBox", at + 1)) {
      const QList<QByteArray> numbers =
          bytes.mid(at, 64).split('[').value(1).split(']').value(0).simplified().split(' ');
      if (numbers.size() == 4) pages.emplace_back(numbers[2].toDouble(), numbers[3].toDouble());
    }
    return pages;
  }
  static bool AllLandscape(const std::vector<QSizeF> &aPages) {
    return std::all_of(aPages.begin(), aPages.end(),
                       [](const QSizeF &aPage) { return aPage.width() > aPage.height(); });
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

TEST_F(BookPrintTest, EverySheetIsALandscapePageOfOneJob) {
  struct TCase {
    TPrintRange Range;
    int PerSheet;
    int FirstPage; // of the job
    int Sheets;    // pages of the PDF file
  };
  const TCase cases[] = {
      {{.All = true}, 1, 1, 3},
      {{.All = false, .FromPage = 2, .ToPage = 3}, 1, 2, 2},
      {{.All = false, .FromPage = 0, .ToPage = 9}, 1, 1, 3}, // clamped to the book
      {{.All = false, .FromPage = 3, .ToPage = 3}, 1, 3, 1},
      {{.All = true}, 2, 1, 2},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(QStringLiteral("from %1 to %2 all %3, %4 per sheet")
                     .arg(c.Range.FromPage)
                     .arg(c.Range.ToPage)
                     .arg(c.Range.All)
                     .arg(c.PerSheet)
                     .toStdString());
    book_->PrintPerPage = c.PerSheet;
    book_->SetPage(2);
    EXPECT_EQ(Print(c.Range), std::vector<int>{c.FirstPage});
    const std::vector<QSizeF> pages = PdfPages(OutFile());
    EXPECT_EQ(int(pages.size()), c.Sheets);
    EXPECT_TRUE(AllLandscape(pages));
    QFile::remove(OutFile());
    // The page shown before comes back.
    EXPECT_EQ(book_->Page(), 2);
  }
  EXPECT_EQ(PrintingMg(TCoreContext::Get()), nullptr);
}

TEST_F(BookPrintTest, RangeBeyondTheBookPrintsNothing) {
  EXPECT_TRUE(Print({.All = false, .FromPage = 5, .ToPage = 9}).empty());
  EXPECT_FALSE(QFile::exists(OutFile()));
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
    if (TPrintingMg *progress = PrintingMg(TCoreContext::Get()); aBook->Page() == 2 && progress)
      progress->Cancell = true;
  };
  EXPECT_EQ(Print({.All = true}), std::vector<int>{1});
  // The job was aborted: nothing of it is left in the file.
  EXPECT_FALSE(QFile::exists(OutFile()));
  EXPECT_EQ(book_->Page(), 3);
  EXPECT_EQ(PrintingMg(TCoreContext::Get()), nullptr);
}

TEST_F(BookPrintTest, JobThatCannotBeWrittenIsReportedByItsFile) {
  struct TCase {
    QString File;
    QString Message;
  };
  const TCase cases[] = {
      // The folder is missing: the job cannot begin.
      {dir_.filePath(QStringLiteral("gone/book.pdf")),
       QStringLiteral("「book.pdf」に印刷できませんでした。")},
      // Every write fails, as on a full disk: the job ends incomplete.
      {QStringLiteral("/dev/full"), QStringLiteral("「full」に印刷できませんでした。")},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.File.toStdString());
    auto box = std::make_unique<TRecordBox>();
    TRecordBox &shown = *box;
    SetMessageBox(std::move(box));
    book_->SetPage(2);
    printer_.setOutputFileName(c.File);
    Print({.All = true});
    EXPECT_EQ(shown.shown, QStringList{c.Message});
    EXPECT_EQ(book_->Page(), 2);
    EXPECT_EQ(PrintingMg(TCoreContext::Get()), nullptr);
  }
  // The device named as output is left alone.
  EXPECT_TRUE(QFileInfo::exists(QStringLiteral("/dev/full")));
}

TEST_F(BookPrintTest, PrintCommandOffersTheBooksPagesFromTheCurrentOne) {
  // What the command's dialog offers, read while it shows; then cancelled.
  struct TSeen {
    bool Shown = false;
    QString Title;
    QPrinter::PrintRange Range = QPrinter::AllPages;
    int From = 0, To = 0, Min = 0, Max = 0;
    bool PageRange = false;
  } seen;
  TCommandModule module(TCoreContext::Get());
  TAction *print = module.Actions().Action(QStringLiteral("PrintDlg2"));
  ASSERT_NE(print, nullptr);
  book_->SetPage(2);
  book_->PrintPerPage = 4;
  QTimer::singleShot(0, [&seen] {
    for (QWidget *window : QApplication::topLevelWidgets()) {
      auto *dialog = qobject_cast<QPrintDialog *>(window);
      if (!dialog || !dialog->isVisible()) continue;
      seen = {true,
              dialog->windowTitle(),
              dialog->printer()->printRange(),
              dialog->printer()->fromPage(),
              dialog->printer()->toPage(),
              dialog->minPage(),
              dialog->maxPage(),
              dialog->testOption(QAbstractPrintDialog::PrintPageRange)};
      dialog->reject();
    }
  });
  EXPECT_TRUE(print->Execute());
  ASSERT_TRUE(seen.Shown);
  EXPECT_EQ(seen.Title, QStringLiteral("印刷"));
  EXPECT_EQ(seen.Range, QPrinter::PageRange);
  EXPECT_EQ(seen.From, 2);
  EXPECT_EQ(seen.To, 2);
  EXPECT_EQ(seen.Min, 1);
  EXPECT_EQ(seen.Max, 3);
  EXPECT_TRUE(seen.PageRange);
  // One page a sheet; cancelled, nothing printed and the page stays.
  EXPECT_EQ(book_->PrintPerPage, 1);
  EXPECT_EQ(book_->Page(), 2);
}

// A book of five pages printed to a PDF file comes out as five pages, each
// showing its own page: the page's background fills the page's place on
// the paper and its one figure stands where that page has it.
TEST_F(BookPrintTest, FivePagesPrintAsFivePagesOfOnePdf) {
  constexpr int kPages = 5;
  constexpr TColor kBack = 0xC0FFFF; // $00BBGGRR: light yellow
  for (int number = 4; number <= kPages; ++number) {
    std::unique_ptr<TAuthorPage> page = NewObject<TAuthorPage>();
    page->Name = page->CreateName(true);
    page->Param.SetObjValue(number);
    page->SetPage0(book_->Pages(0));
    book_->AddObj(std::move(page));
  }
  ASSERT_EQ(book_->Count() - 1, kPages);
  book_->Pages(0)->Param.FaceColor = kBack;
  // Each page has its figure 80 to the right of the one before.
  auto figureLeft = [](int aPage) { return 20.0 + 80 * (aPage - 1); };
  for (int number = 1; number <= kPages; ++number)
    PlaceFigure(book_->Pages(number), figureLeft(number), 120);
  book_->SetPage(1);
  const QString pdf = dir_.filePath(QStringLiteral("book.pdf"));
  printer_.setOutputFileName(pdf);
  EXPECT_EQ(Print({.All = true}), std::vector<int>{1});

  // Rendered by poppler at 30 pixels per inch.
  constexpr double kDpi = 30;
  const QString pngs = dir_.filePath(QStringLiteral("png"));
  ASSERT_TRUE(QDir().mkpath(pngs));
  QProcess render;
  render.start(QStringLiteral("pdftoppm"),
               {QStringLiteral("-r"), QString::number(kDpi), QStringLiteral("-png"), pdf,
                pngs + QStringLiteral("/page")});
  ASSERT_TRUE(render.waitForStarted(10000)) << "pdftoppm (poppler-utils) is not installed";
  ASSERT_TRUE(render.waitForFinished(60000));
  ASSERT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
  const QStringList files =
      QDir(pngs).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
  ASSERT_EQ(files.size(), kPages);

  // Where a point of the book page lands on the rendered paper: the
  // printed page's place (the paint rectangle's origin plus the centred
  // page) at the printer's resolution, brought to the rendering's.
  const double res = printer_.resolution();
  const QRectF paint = printer_.pageLayout().paintRect(QPageLayout::Inch);
  const TRect place = TBookPrint::PageRect(QSize(printer_.width(), printer_.height()),
                                           QSize(book_->WinWidth, book_->WinHeight),
                                           res / TBookPrint::ScreenPixelsPerInch());
  const double scale = res / TBookPrint::ScreenPixelsPerInch();
  auto onPaper = [&](double x, double y) {
    return QPoint(int(std::lround((paint.left() + (place.Left + x * scale) / res) * kDpi)),
                  int(std::lround((paint.top() + (place.Top + y * scale) / res) * kDpi)));
  };
  auto near = [](QColor aGot, TColor aWant) {
    const QColor want = ToQColor(aWant);
    return std::abs(aGot.red() - want.red()) < 24 && std::abs(aGot.green() - want.green()) < 24 &&
           std::abs(aGot.blue() - want.blue()) < 24;
  };
  for (int number = 1; number <= kPages; ++number) {
    SCOPED_TRACE(number);
    const QImage paper(QDir(pngs).filePath(files[number - 1]));
    ASSERT_FALSE(paper.isNull());
    EXPECT_GT(paper.width(), paper.height());
    // The page's background inside its place, plain paper outside it.
    EXPECT_TRUE(near(paper.pixelColor(onPaper(200, 20)), kBack));
    EXPECT_TRUE(near(paper.pixelColor(onPaper(-10, 150)), clWhite));
    // Its own figure (inside the 100 x 50 rectangle, clear of the
    // neighbours' places), and the background where the other pages have
    // theirs.
    for (int other = 1; other <= kPages; ++other) {
      const QColor at = paper.pixelColor(onPaper(figureLeft(other) + 40, 145));
      EXPECT_TRUE(near(at, other == number ? kFace : kBack)) << "figure of page " << other;
    }
  }
}

} // namespace
} // namespace lumora::test
