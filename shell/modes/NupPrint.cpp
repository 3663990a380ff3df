/*
 * Prints the current book several pages to a sheet, on a printer or into a PDF file. Print fixes
 * the page range and the number of sheets, then has PrintSheet lay out one grid of cells after
 * another, and DrawCell fills each cell through TBookPrint. One painter is handed through the
 * whole job: for a PDF it stays active from the first sheet to the end, for a printer it is begun
 * and ended with every sheet. Drawing selects print pages in the book itself, so Print notes the
 * page the book was on and sets it again afterwards.
 */
#include "shell/modes/NupPrint.h"

#include <QApplication>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <cmath>
#include <memory>

#include "core/book/MetaBook.h"
#include "core/model/CoreContext.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Color.h"
#include "shell/controls/ProgramTitle.h"
#include "shell/modes/BookPrint.h"

namespace lumora {

TNupPrint::TNupPrint(TCoreContext &aContext, QPrinter &aPrinter, const TPrintSpec &aSpec)
    : FContext(aContext), FPrinter(aPrinter), FSpec(aSpec) {}

// Both ends are clamped to 1..Count - 1. In a book whose Count is 11, a wanted range of 0 to 99
// becomes 1 to 10. A start beyond the end is passed on as it is, and Print takes it as nothing to
// do.
std::pair<int, int> TNupPrint::Range(const TPrintSpec &aSpec, const TMetaBook &aBook) {
  const int lastPage = aBook.Count() - 1;
  if (!aSpec.指定範囲印刷) return {1, lastPage};
  return {std::max(1, aSpec.開始頁), std::min(lastPage, aSpec.終了頁)};
}

QString TNupPrint::PageNumberText(int aPage) {
  return QStringLiteral("- %1 -").arg(aPage);
}

QFont TNupPrint::PageNumberFont(double aPrintScale) {
  QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
  // Qt accepts only point sizes above 0, hence the lower bound of 1. A scale of 0.5 gives 9
  // points.
  font.setPointSize(std::max(1, int(std::lround(aPrintScale * 9 * 2))));
  return font;
}

bool TNupPrint::ToFile() const {
  return FPrinter.outputFormat() == QPrinter::PdfFormat;
}

// Runs the waiting events first, because the print loop blocks the main loop and a click on the
// cancel button would otherwise not be handled. Other handlers of the program can therefore run in
// here too.
bool TNupPrint::Cancelled() const {
  QCoreApplication::processEvents();
  const TPrintingMg *progress = PrintingMg(FContext);
  return progress && progress->Cancell;
}

void TNupPrint::ShowFailure() const {
  const QString text = ToFile()
                           ? QStringLiteral("「%1」に印刷できませんでした。")
                                 .arg(QFileInfo(FPrinter.outputFileName()).fileName())
                           : QStringLiteral("印刷できませんでした。プリンターを確かめて下さい。");
  SayToUser(FContext, text);
}

int TNupPrint::Print() {
  TMetaBook *book = CurrentBook(FContext);
  if (!book) return 0;
  auto [first, last] = Range(FSpec, *book);
  FSpec.終了頁 = last;
  const int perSheet = std::max(1, FSpec.横頁数) * std::max(1, FSpec.縦頁数);
  // Left before the wait cursor and the progress window are set up, so there is nothing to undo. A
  // book holding only page 0 ends here, with last 0 and first 1.
  if (last < first) return 0;
  // Rounds up, so a partly filled last sheet counts. Pages 1 to 10 at 4 a sheet give (9 + 4) / 4 =
  // 3 sheets, the third with two pages.
  const int sheets = (last - first + perSheet) / perSheet;
  const int remembered = book->Page();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The progress window of this job, unless the caller shows one.
  std::unique_ptr<TPrintingMg> progress;
  if (!PrintingMg(FContext)) {
    progress = std::make_unique<TPrintingMg>(FContext, QApplication::activeWindow());
    progress->show();
    progress->raise();
  }
  const bool toFile = ToFile();
  // Name, orientation and copies belong to the document, so they are set before PrintSheet begins
  // the painter.
  FPrinter.setDocName(QStringLiteral("Lumora"));
  FPrinter.setPageOrientation(FSpec.Landscape() ? QPageLayout::Landscape : QPageLayout::Portrait);
  FPrinter.setCopyCount(std::max(1, FSpec.部数));
  QPainter painter;
  int printed = 0;
  for (int sheet = 1; sheet <= sheets; ++sheet, first += perSheet) {
    // The cancel button is seen here, before anything of the sheet.
    if (Cancelled()) break;
    if (BeforeSheet) BeforeSheet(sheet);
    const TSheetEnd end = PrintSheet(painter, *book, first, last, !toFile || sheet == 1);
    if (end == TSheetEnd::Failed) {
      if (painter.isActive()) painter.end();
      // A count of -1 marks a failed job, which the caller gets as 0. PrintSheet has already told
      // the user.
      printed = -1;
      break;
    }
    if (end == TSheetEnd::Cancelled) {
      // A printer's document of this sheet goes; the sheets before stay.
      if (!toFile) FPrinter.abort();
      if (painter.isActive()) painter.end();
      break;
    }
    ++printed;
    // A printer takes one document per sheet.
    if (!toFile && painter.isActive()) painter.end();
  }
  // Still active here only for a PDF, which is finished by this end.
  if (painter.isActive() && !painter.end()) {
    ShowFailure();
    printed = -1;
  }
  if (remembered >= 0) book->SetPage(remembered);
  if (progress) progress->close();
  QApplication::restoreOverrideCursor();
  return std::max(0, printed);
}

TNupPrint::TSheetEnd TNupPrint::PrintSheet(QPainter &aPainter, TMetaBook &aBook, int aFirst,
                                           int aLast, bool aFirstOfJob) {
  if (aFirstOfJob) {
    if (!aPainter.begin(&FPrinter)) {
      ShowFailure();
      return TSheetEnd::Failed;
    }
  } else if (!FPrinter.newPage()) {
    ShowFailure();
    return TSheetEnd::Failed;
  }
  // From here on lengths in millimetres become device pixels: at 254 dpi, kx is 10 pixels a
  // millimetre.
  TCanvas canvas(&aPainter);
  const double kx = FPrinter.logicalDpiX() / kMMPerInch;
  const double ky = FPrinter.logicalDpiY() / kMMPerInch;
  // The printable area's offsets on the paper: the painter starts there.
  const QRectF paper = FPrinter.paperRect(QPrinter::DevicePixel);
  const QRectF page = FPrinter.pageRect(QPrinter::DevicePixel);
  const double ox = page.left() - paper.left(), oy = page.top() - paper.top();
  const double cw = FSpec.頁幅() * kx, ch = FSpec.頁高() * ky;
  // Scales by the side that the orientation makes decisive: the width of the cell in landscape,
  // its height in portrait. A cell 500 pixels wide for a book window 1000 wide gives 0.5. The max
  // guards the division against an empty window size.
  double zoom =
      FSpec.Landscape() ? cw / std::max(1, aBook.WinWidth) : ch / std::max(1, aBook.WinHeight);
  if (const TSysInfo *sys = SysInfoOf(FContext); sys && sys->Zoom() > 0)
    zoom /= double(sys->Zoom());
  // The margins count from the paper's edge but the painter from the printable area, so the offset
  // is taken off. A 10 mm margin at 10 pixels a millimetre with an offset of 40 starts at 60; a
  // margin smaller than the offset starts at 0.
  double left = std::max(0.0, FSpec.余白左 * kx - ox);
  double top = std::max(0.0, FSpec.余白上 * ky - oy);
  if (FSpec.枠表示) {
    // Half a millimetre inside, so the frame's line is not cut.
    left += 0.5 * kx;
    top += 0.5 * ky;
  }
  int p = aFirst;
  double y = top;
  // Fills the cells row by row, left to right. Both loops also stop after aLast, which leaves the
  // rest of the last sheet blank.
  for (int row = 0; row < FSpec.縦頁数 && p <= aLast; ++row) {
    double x = left;
    for (int col = 0; col < FSpec.横頁数 && p <= aLast; ++col) {
      const TRect cell = Rect(int(std::lround(x)), int(std::lround(y)), int(std::lround(x + cw)),
                              int(std::lround(y + ch)));
      DrawCell(canvas, aBook, p, cell, zoom);
      if (FSpec.枠表示) {
        aPainter.save();
        QPen pen(ToQColor(FrameColor));
        pen.setWidth(std::max(1, int(std::lround((2 * LineWidthIndex + 1) * zoom))));
        aPainter.setPen(pen);
        aPainter.setBrush(Qt::NoBrush);
        aPainter.drawRect(
            QRect(cell.Left, cell.Top, cell.Right - cell.Left, cell.Bottom - cell.Top));
        aPainter.restore();
      }
      if (FSpec.頁NO表示) {
        aPainter.save();
        const QFont font = PageNumberFont(PrintScale);
        aPainter.setFont(font);
        aPainter.setPen(Qt::black);
        // Measured against the printer, since the height in pixels depends on its resolution.
        const QFontMetrics metrics(font, &FPrinter);
        const int textLeft = cell.Left + (cell.Right - cell.Left) / 2;
        // drawText places the baseline, so the ascent is added to the top. With a cell bottom of
        // 500, a height of 20 and an ascent of 16, the top is 478 and the baseline 494.
        const int textTop = cell.Bottom - int(std::lround(1.1 * metrics.height()));
        aPainter.drawText(QPoint(textLeft, textTop + metrics.ascent()), PageNumberText(p));
        aPainter.restore();
      }
      ++p;
      x += std::round(FSpec.左右間隔 * kx + cw);
    }
    y += std::round(FSpec.上下間隔 * ky + ch);
  }
  return TSheetEnd::Printed;
}

void TNupPrint::DrawCell(TCanvas &aCanvas, TMetaBook &aBook, int aPage, const TRect &aCell,
                         double aZoom) {
  // The page is selected before WorkPage is read. Without a work page the cell stays empty, though
  // PrintSheet still draws its frame and number.
  aBook.SetPrintPage(aPage);
  TMetaPage *work = aBook.WorkPage;
  if (!work) return;
  TBookPrint::FillPageBack(aCanvas, *work, aCell);
  TBookPrint::DrawPageObjects(aCanvas, *work, aCell, aZoom);
}

} // namespace lumora
