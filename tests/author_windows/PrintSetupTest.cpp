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
#include <QProcess>
#include <QTest>

#include "author_windows/AuthorWindowsContext.h"
#include "author_windows/PrintSetup.h"
#include "core/book/BookMessages.h"
#include "core/book/PrintInfoObj.h"
#include "core/system/SysInfo.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Color.h"
#include "platform/system/Exception.h"
#include "platform/system/Stream.h"
#include "shell/books/AuthorBook.h"
#include "tests/shell/ShellFixtures.h"
#include "tests/support/MessageBoxes.h"
#include "tests/support/StartedContext.h"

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
  // The board as it paints.
  QImage Board() {
    form_->BaseForm()->FormPaint();
    return form_->BaseForm()->Picture().Image().copy();
  }
  // The centre of cell k of the sheet, on the board.
  QPoint CellCentre(int k) const {
    const std::vector<TRealPoint> &p = prt_->Polygon();
    const double cw = p[9].rx - p[6].rx, ch = p[8].ry - p[4].ry;
    const int col = k % prt_->F横頁数, row = k / prt_->F横頁数;
    const double x = p[6].rx + col * (p[11].rx - p[6].rx) + cw / 2;
    const double y = p[4].ry + row * (p[10].ry - p[4].ry) + ch / 2;
    return QPointF(x, y).toPoint();
  }

  QPointer<TPrintSetupForm> form_;
  TPrtInf *prt_ = nullptr;
};

// At shut-down the window may be freed after the context it was opened in:
// it then touches neither that context nor the one running by then, even
// when that one names it (as a mix-up of the two would find it).
TEST_F(PrintSetupTest, AWindowFreedAfterItsContextLeavesContextsAlone) {
  ASSERT_NO_FATAL_FAILURE(Open(1));
  TPrintSetupForm *const form = form_.data();
  TCoreContext::Reset();
  TCoreContext &next = StartShell(CoreStartup({.RegisterClasses = RegisterShellClasses,
                                               .SystemState = true,
                                               .ProgramFolder = dir_.path()}));
  AuthorWindowsContextOf(next).PrintSetup = form;
  delete form;
  EXPECT_EQ(TPrintSetupForm::Current(next), form);
  AuthorWindowsContextOf(next).PrintSetup = nullptr;
}

TEST_F(PrintSetupTest, OpensOnDefaultsAndEchoesStartNoChangeRound) {
  ASSERT_NO_FATAL_FAILURE(Open(5));
  TConcreteMediator &m = PrintMediator(TCoreContext::Get());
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

TEST_F(PrintSetupTest, TheBoardsPoolRefusesToGiveUpTheLayoutObject) {
  ASSERT_NO_FATAL_FAILURE(Open(2));
  TPrintObjPool *pool = form_->ObjPool();
  ASSERT_NE(pool, nullptr);
  ASSERT_EQ(pool->Count(), 1);
  TCommonObj *obj = prt_;
  try {
    pool->RemoveObj(obj);
    ADD_FAILURE() << "the layout object was given up";
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("印刷 不正削除"));
  }
  EXPECT_EQ(pool->Count(), 1);
  // Closing the window frees the pool, not the book's object.
  form_->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(book_->GetSysObj0(0) == prt_ || book_->GetSysObj0(1) == prt_, true);
  EXPECT_EQ(prt_->Param.ObjName, QStringLiteral("印刷設定"));
}

TEST_F(PrintSetupTest, TheWindowDrawsItsOwnLayoutObjectOnlyWhileOpen) {
  ASSERT_NO_FATAL_FAILURE(Open(2));
  // Whether aObj, drawn over the sheet of the window's object, shows page
  // 1 in the first cell.
  const std::vector<TRealPoint> sheet = prt_->Polygon();
  const QPoint cell = CellCentre(0);
  const auto showsPage = [&](TPrtInf &aObj) {
    TBitmap bitmap(1200, 1000);
    bitmap.Canvas().Brush().SetStyle(bsSolid);
    bitmap.Canvas().Brush().SetColor(clWhite);
    bitmap.Canvas().FillRect(TRect{0, 0, 1200, 1000});
    aObj.DrawObj(bitmap.Canvas(), sheet);
    return bitmap.Pixel(cell.x(), cell.y()) == TColor(0x0000FF + 1);
  };
  EXPECT_TRUE(showsPage(*prt_));
  // Another layout object is none of the window's.
  std::unique_ptr<TPrtInf> other = NewObject<TPrtInf>();
  EXPECT_FALSE(showsPage(*other));
  // Closed and freed, the window leaves nothing of its own in the object,
  // which draws and re-makes itself without it.
  form_->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(form_.isNull());
  EXPECT_FALSE(showsPage(*prt_));
  const std::vector<TRealPoint> closed = prt_->Polygon();
  prt_->ReMake();
  EXPECT_EQ(prt_->Polygon(), closed);
}

TEST_F(PrintSetupTest, PortraitPaperResizesTheWindowAndLaysOutAgain) {
  ASSERT_NO_FATAL_FAILURE(Open(5));
  EXPECT_EQ(form_->Panel1->height(), 126);
  form_->PrnSizeButtons->button(1)->click();
  EXPECT_EQ(form_->height(), 126 + 639);
  EXPECT_EQ(PrintMediator(TCoreContext::Get()).GetPrintSpecValues().用紙, 1);
  EXPECT_EQ(prt_->Spec()->用紙, 1);
  // The defaults again for the page on portrait paper: the cell fills the
  // width between the offsets.
  EXPECT_NEAR(PrintMediator(TCoreContext::Get()).GetPrintSpecValues().余白左, 5, 1e-4);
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
  const float left = PrintMediator(TCoreContext::Get()).GetPrintSpecValues().余白左;
  const QPoint grip = QPointF(before[6].rx, (before[4].ry + before[8].ry) / 2).toPoint();
  ASSERT_TRUE(prt_->PtInGrab(6, grip.x(), grip.y()));
  // Pressed, dragged and let go on the board's handler, as the mouse does.
  QWidget *handler = form_->GrabHandle();
  QTest::mousePress(handler, Qt::LeftButton, {}, grip);
  QTest::mouseMove(handler, grip + QPoint(10, 0));
  QTest::mouseRelease(handler, Qt::LeftButton, {}, grip + QPoint(10, 0));
  // The grip goes where the mouse let go.
  const double x6 = before[6].rx + 10;
  EXPECT_NEAR(prt_->Polygon()[6].rx, x6, 1e-6);
  EXPECT_NEAR(prt_->Polygon()[9].rx - x6, before[9].rx - before[6].rx, 1e-6);
  const double a = PrintMediator(TCoreContext::Get()).GetPrintSpecValues().PPM() *
                   PrintMediator(TCoreContext::Get()).GetPrintSpecValues().PreviewZoom();
  EXPECT_NEAR(PrintMediator(TCoreContext::Get()).GetPrintSpecValues().余白左, x6 / a, 1e-3);
  EXPECT_GT(PrintMediator(TCoreContext::Get()).GetPrintSpecValues().余白左, left + 9 / a);
  ASSERT_TRUE(prt_->Spec().has_value());
  EXPECT_NEAR(prt_->Spec()->余白左, x6 / a, 1e-3);
  EXPECT_EQ(prt_->Spec()->横頁数, 2);
}

TEST_F(PrintSetupTest, TheLayoutObjectDrawsAndHitsItsOwnLineGrips) {
  ASSERT_NO_FATAL_FAILURE(Open(3));
  form_->DownXSpinEdit->SetValue(2);
  ASSERT_EQ(prt_->F縦頁数, 1);
  const std::vector<TRealPoint> &p = prt_->Polygon();
  const QImage board = Board();
  // Grips on the top edge for columns, on the left edge for rows: magenta
  // for the first cell's lines, silver for the others.
  const auto at = [&](double x, double y) { return board.pixelColor(int(x), int(y)); };
  EXPECT_EQ(at(p[9].rx, 4), QColor(Qt::magenta));
  EXPECT_EQ(at(p[8].rx + 4, p[8].ry), QColor(Qt::magenta));
  EXPECT_EQ(at(p[6].rx, 4), ToQColor(0xC0C0C0));
  EXPECT_EQ(at(p[7].rx, 4), ToQColor(0xC0C0C0));
  // With one row the second row's line lies on the first's and gives way.
  const int y8 = int(std::lround(p[8].ry));
  EXPECT_TRUE(prt_->PtInGrab(8, 200, y8));
  EXPECT_FALSE(prt_->PtInGrab(10, 200, y8));
  EXPECT_TRUE(prt_->PtInGrab(6, int(p[6].rx) + 3, 300));
  EXPECT_FALSE(prt_->PtInGrab(6, int(p[6].rx) + 7, 300));
  EXPECT_FALSE(prt_->PtInGrab(0, 0, 0));
  // The corners cannot be dragged.
  TPoint offset{10, 10};
  EXPECT_FALSE(prt_->CheckForm(2, p, offset));
  // The sheet never moves. Selected, it is taken only near the cells'
  // outline, so a press in the middle lets it go; the next press takes it.
  const std::vector<TRealPoint> before = p;
  const QPoint inside((int(p[6].rx) + int(p[9].rx)) / 2, (int(p[4].ry) + int(p[8].ry)) / 2);
  QWidget *handler = form_->GrabHandle();
  for (int press = 0; press < 2; ++press) {
    QTest::mousePress(handler, Qt::LeftButton, {}, inside);
    QTest::mouseMove(handler, inside + QPoint(30, 20));
    QTest::mouseRelease(handler, Qt::LeftButton, {}, inside + QPoint(30, 20));
    EXPECT_EQ(prt_->Polygon(), before) << press;
  }
  EXPECT_EQ(form_->GrabHandle()->ActiveObj(), prt_);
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

TEST_F(PrintSetupTest, TheFrameTakesThePalettesColourAndTheChosenWidth) {
  ASSERT_NO_FATAL_FAILURE(Open(4));
  EXPECT_EQ(form_->FrameColor(), TColor(0xC0C0C0));
  // The frame's controls work while the frame is on.
  EXPECT_FALSE(form_->FrameGroupBox->isEnabled());
  form_->FrameViewCheckBox->setChecked(true);
  EXPECT_TRUE(form_->FrameGroupBox->isEnabled());
  // The basic colours' row: blue is the thirteenth swatch.
  form_->ClPaletteMouseDown(QPoint(12 * 7 + 3, 3));
  EXPECT_EQ(form_->FrameColor(), TColor(0xFF0000));
  EXPECT_EQ(form_->ClSample->palette().window().color(), QColor(Qt::blue));
  form_->LineWidthButtons->button(2)->click();
  EXPECT_EQ(form_->LineWidthIndex(), 2);
  // The sample shows a bar 5 pixels high across x 3..19, centred.
  const QImage sample = form_->LineCl->grab().toImage();
  const int top = (form_->LineCl->height() - 5) / 2;
  for (int y = top; y < top + 5; ++y)
    EXPECT_EQ(sample.pixelColor(10, y), QColor(Qt::blue)) << y;
  EXPECT_NE(sample.pixelColor(10, top - 1), QColor(Qt::blue));
  EXPECT_NE(sample.pixelColor(10, top + 5), QColor(Qt::blue));
  EXPECT_NE(sample.pixelColor(1, top + 2), QColor(Qt::blue));

  // The printed frame is blue.
  form_->PrnNameComboBox->setCurrentText(TPrintSetupForm::PdfPrinterName());
  const QString file = dir_.filePath(QStringLiteral("frame.pdf"));
  form_->AskPdfFile = [&] { return file; };
  form_->PrnButton->click();
  QProcess pdftoppm;
  pdftoppm.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-r"), QStringLiteral("48"), QStringLiteral("-png"),
                  QStringLiteral("-singlefile"), file, dir_.filePath(QStringLiteral("frame"))});
  ASSERT_TRUE(pdftoppm.waitForFinished(60000));
  const QImage sheet(dir_.filePath(QStringLiteral("frame.png")));
  ASSERT_FALSE(sheet.isNull());
  int blue = 0;
  for (int y = 0; y < sheet.height(); ++y)
    for (int x = 0; x < sheet.width(); ++x) {
      const QColor c = sheet.pixelColor(x, y);
      if (c.blue() > 200 && c.red() < 60 && c.green() < 60) ++blue;
    }
  EXPECT_GT(blue, 100);
}

TEST_F(PrintSetupTest, PrinterPropertiesAreOffForPdfAndAnUnknownPrinterIsReported) {
  auto box = std::make_unique<TRecordBox>();
  TRecordBox *shown = box.get();
  SetMessageBox(std::move(box));
  ASSERT_NO_FATAL_FAILURE(Open(2));
  form_->PrnNameComboBox->setCurrentText(TPrintSetupForm::PdfPrinterName());
  EXPECT_EQ(form_->PrnPropertyButton->text(), QStringLiteral("プロパティ"));
  EXPECT_FALSE(form_->PrnPropertyButton->isEnabled());
  EXPECT_EQ(form_->PrinterOffsetMM(), QPointF(5, 5));
  // A printer gone since the list was made: one message, no dialog.
  int dialogs = 0;
  form_->ShowPrinterProperties = [&](QPrinter &) { return ++dialogs > 0; };
  form_->PrnNameComboBox->addItem(QStringLiteral("消えたプリンタ"));
  form_->PrnNameComboBox->setCurrentText(QStringLiteral("消えたプリンタ"));
  EXPECT_TRUE(form_->PrnPropertyButton->isEnabled());
  form_->PrnPropertyButton->click();
  EXPECT_EQ(dialogs, 0);
  EXPECT_EQ(shown->shown, QStringList{QStringLiteral("Printer.GetPrinter エラー")});
  SetMessageBox(nullptr);
}

TEST_F(PrintSetupTest, ADamagedLayoutRecordNeverPassesForAWholeBook) {
  for (int n = 1; n < 3; ++n)
    book_->AddPage();
  auto *prt = dynamic_cast<TPrtInf *>(book_->AddPrintObj());
  ASSERT_NE(prt, nullptr);
  TPrintSpecRecord spec;
  spec.横頁数 = 2;
  spec.縦頁数 = 2;
  spec.余白左 = 19;
  prt->SetSpec(spec);
  const QString path = dir_.filePath(QStringLiteral("layout.lmm"));
  ASSERT_TRUE(book_->SaveToFile(path, QString()));
  TMemoryStream own;
  prt->SaveToStream(own);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray good = file.readAll();
  file.close();
  const qsizetype at = good.indexOf(own.Bytes());
  ASSERT_GE(at, 0);
  const qsizetype counts = at + own.Size() - TPrintSpecRecord::kSize + 4;

  struct Case {
    const char *name;
    qsizetype offset;
    int32_t value; // written over the stored Int32 at offset
    bool sizeField;
    bool whole;
  } const cases[] = {
      // The record's own size off by 30 or 10 bytes: what follows is read
      // from the wrong place, and pages are lost. That is never a whole book.
      {"size 30 short", at, -30, true, false},
      {"size 10 short", at, -10, true, false},
      {"size 10 long", at, 10, true, false},
      // Cell counts no sheet can hold, inside a sound record: the book is
      // read whole (the window bounds the counts when it shows them).
      {"columns huge", counts, 0x7FFFFFF0, false, true},
      {"rows negative", counts + 4, -5, false, true},
  };
  for (const Case &c : cases) {
    QByteArray bytes = good;
    int32_t value = c.value;
    if (c.sizeField) {
      int32_t size = 0;
      memcpy(&size, bytes.constData() + c.offset, 4);
      value = size + c.value;
    }
    memcpy(bytes.data() + c.offset, &value, 4);
    const QString bad = dir_.filePath(QStringLiteral("bad.lmm"));
    QFile out(bad);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
    out.close();
    std::unique_ptr<TAuthorBook> back = NewObject<TAuthorBook>();
    QString header;
    EXPECT_TRUE(back->LoadFromFile(bad, header)) << c.name;
    back->FinishPages();
    if (c.whole) {
      EXPECT_EQ(back->ReadResult, TBookRead::brComplete) << c.name;
      EXPECT_EQ(back->Count(), 4) << c.name;
    } else {
      EXPECT_EQ(back->ReadResult, TBookRead::brDamaged) << c.name;
      EXPECT_LT(back->PagesRead, back->PagesStored) << c.name;
      EXPECT_TRUE(msg::DamagedPartly(bad, back->PagesRead - 1, back->PagesStored - 1, back->Lost)
                      .contains(bad))
          << c.name;
    }
    SetCurrentBook(book_.get());
  }
}

} // namespace
} // namespace lumora::test
