#include "shell/modes/BookPrint.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/book/MetaBook.h"
#include "core/geometry/Geometry.h"
#include "core/model/BaseWindow.h"
#include "core/model/CoreContext.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "platform/graphics/Canvas.h"
#include "shell/controls/ProgramTitle.h"
#include "shell/controls/ShellContext.h"

namespace lumora {

namespace {

// Page colours that paper shows by itself: no fill is printed for them.
bool IsPaperColor(TColor aColor) {
  return aColor == 24 || aColor == 0xF0FBFF || aColor == 0xFFFFFF || aColor == clNone;
}

// The background of a page: its own face colour when it is filled (or has
// no common page), else the face colour of its common page.
TColor PageBackColor(const TMetaPage &aPage) {
  const TMetaPage *common = aPage.Page0();
  return aPage.Param.Coating || !common ? aPage.Param.FaceColor : common->Param.FaceColor;
}

// The client size of the page surface: the base form's, else the book's
// page size.
QSize SurfaceSize(const TCoreContext &aContext, const TMetaBook &aBook) {
  if (const TSysInfo *sys = SysInfoOf(aContext))
    if (auto *base = dynamic_cast<QWidget *>(sys->ObjBase());
        base && base->width() > 0 && base->height() > 0)
      return base->size();
  return {aBook.WinWidth, aBook.WinHeight};
}

} // namespace

// ---- TPrintingMg ----

TPrintingMg::TPrintingMg(TCoreContext &aContext, QWidget *aParent)
    : QDialog(aParent), FContext(aContext) {
  setWindowTitle(QStringLiteral("いんさつちゅう"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  auto *layout = new QVBoxLayout(this);
  setFont(QFont(QStringLiteral("ＭＳ Ｐゴシック")));
  auto *frame = new QFrame(this);
  frame->setFrameShape(QFrame::Panel);
  frame->setFrameShadow(QFrame::Sunken);
  auto *inner = new QVBoxLayout(frame);
  inner->addWidget(new QLabel(QStringLiteral("印刷準備中．．．．．"), frame), 0, Qt::AlignCenter);
  layout->addWidget(frame);
  auto *cancel = new QPushButton(QStringLiteral("中止"), this);
  layout->addWidget(cancel, 0, Qt::AlignCenter);
  connect(cancel, &QPushButton::clicked, this, &TPrintingMg::reject);
  ShellContextOf(FContext).PrintingMg = this;
}

TPrintingMg::~TPrintingMg() {
  if (TShellContext *shell = ShellContextIfAny(FContext); shell && shell->PrintingMg == this)
    shell->PrintingMg = nullptr;
}

void TPrintingMg::reject() {
  // The window stays until the print loop sees the flag and closes it.
  Cancell = true;
}

TPrintingMg *PrintingMg(const TCoreContext &aContext) {
  const TShellContext *shell = ShellContextIfAny(aContext);
  return shell ? shell->PrintingMg : nullptr;
}

// ---- TBookPrint ----

TRect TBookPrint::PageRect(QSize aPaper, QSize aSurface, double aScale) {
  const int width = int(std::lround(aSurface.width() * aScale));
  const int height = int(std::lround(aSurface.height() * aScale));
  return Bounds((aPaper.width() - width) / 2, (aPaper.height() - height) / 2, width, height);
}

void TBookPrint::FillPageBack(TCanvas &aCanvas, const TMetaPage &aPage, const TRect &aRect) {
  const TColor back = PageBackColor(aPage);
  if (IsPaperColor(back)) return;
  aCanvas.Brush().SetColor(back);
  aCanvas.Brush().SetStyle(bsSolid);
  aCanvas.FillRect(aRect);
}

void TBookPrint::DrawPageObjects(TCanvas &aCanvas, TMetaPage &aPage, const TRect &aRect,
                                 double aScale) {
  QPainter &painter = aCanvas.Painter();
  painter.save();
  painter.setClipRect(ToQRect(aRect));
  // The page's own ZoomDraw would fill the whole clip with its colour;
  // the background is FillPageBack's business, so only the objects are
  // drawn here: the common page's under the page's own when the page
  // shows it.
  TMetaPage *common = aPage.Page0();
  if (common && common != &aPage && !aPage.Param.Coating)
    common->TCustomCompo::ZoomDraw(aCanvas, aScale, aRect.Left, aRect.Top);
  aPage.TCustomCompo::ZoomDraw(aCanvas, aScale, aRect.Left, aRect.Top);
  painter.restore();
}

TBookPrint::TBookPrint(TCoreContext &aContext, QPrinter &aPrinter, const TPrintRange &aRange,
                       bool ScPrn)
    : ScenarioPrn(ScPrn), FContext(aContext), FPrinter(aPrinter), FRange(aRange) {}

int TBookPrint::ScreenPixelsPerInch() {
  return std::max(1, int(std::lround(GetPixelsPerMM() * 25.4)));
}

bool TBookPrint::Cancelled() const {
  // The progress window's cancel button is pressed between the steps.
  QCoreApplication::processEvents();
  const TPrintingMg *progress = PrintingMg(FContext);
  return progress && progress->Cancell;
}

void TBookPrint::Print() {
  TMetaBook *book = CurrentBook(FContext);
  if (!book) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  TPrintingMg progress(FContext, QApplication::activeWindow());
  progress.show();
  progress.raise();
  QCoreApplication::processEvents();

  const int lastPage = book->Count() - 1;
  int first = 1;
  int last = lastPage;
  if (!FRange.All) {
    first = std::max(1, FRange.FromPage);
    last = std::min(lastPage, FRange.ToPage);
  }
  const int perSheet = std::max(1, book->PrintPerPage);
  const int remembered = book->Page();
  bool stepped = false;
  // One job for the whole run, begun at the first sheet: every sheet is a
  // page of it. Jobs of their own would each write the whole output file
  // anew when printing to a file, leaving only the last sheet.
  QPainter painter;
  TSheetEnd end = TSheetEnd::Printed;
  for (int p = first; p <= last; p += perSheet) {
    stepped = true;
    book->SetPrintPage(p);
    if (!ScenarioPrn && (end = PrintSheet(painter, *book, p, last)) != TSheetEnd::Printed) break;
    if (Cancelled()) {
      end = TSheetEnd::Cancelled;
      break;
    }
  }
  if (painter.isActive()) EndJob(painter, end == TSheetEnd::Printed);
  // The teacher comes back to the page she was on, also after a cancel.
  // Printing puts a page to zoom 1, so the page is shown again even when
  // the last one printed is the one she was on: it is fitted again.
  if (remembered >= 0 && stepped) book->SetPage(remembered);
  progress.close();
  QApplication::restoreOverrideCursor();
}

void TBookPrint::ShowFailure(bool aStarting) const {
  const QString file = OutputFile();
  QString text;
  if (!file.isEmpty())
    text = QStringLiteral("「%1」に印刷できませんでした。").arg(QFileInfo(file).fileName());
  else if (aStarting)
    text = QStringLiteral("印刷を始められませんでした。プリンターを確かめて下さい。");
  else
    text = QStringLiteral("印刷できませんでした。プリンターを確かめて下さい。");
  SayToUser(FContext, text);
}

QString TBookPrint::OutputFile() const {
  return FPrinter.outputFormat() == QPrinter::PdfFormat ? FPrinter.outputFileName() : QString();
}

bool TBookPrint::OutputWhole() const {
  const QString name = OutputFile();
  if (name.isEmpty()) return true;
  // The PDF writer does not report failed writes (a full disk): a file
  // written whole ends with the PDF end mark.
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly) || file.size() < 16) return false;
  if (!file.seek(file.size() - 16)) return false;
  return file.read(16).trimmed().endsWith("%%EOF");
}

void TBookPrint::RemoveOutput() const {
  // Only a plain file: never a device the teacher named as output.
  const QString name = OutputFile();
  if (!name.isEmpty() && QFileInfo(name).isFile()) QFile::remove(name);
}

void TBookPrint::EndJob(QPainter &aPainter, bool aWhole) {
  if (aWhole) {
    if (!aPainter.end() || !OutputWhole()) {
      ShowFailure(false);
      RemoveOutput();
    }
    return;
  }
  // Cancelled, or a sheet could not be written: the job is aborted. An
  // engine that cannot abort (the PDF writer) has written the run so far:
  // an aborted print to a file leaves nothing behind.
  const bool aborted = FPrinter.abort();
  aPainter.end();
  if (!aborted) RemoveOutput();
}

TBookPrint::TSheetEnd TBookPrint::PrintSheet(QPainter &aPainter, TMetaBook &aBook, int aFirst,
                                             int aLast) {
  if (!aPainter.isActive()) {
    FPrinter.setDocName(QString());
    FPrinter.setPageOrientation(QPageLayout::Landscape);
    if (BeforeJob) BeforeJob(FPrinter, aFirst);
    if (!aPainter.begin(&FPrinter)) {
      ShowFailure(true);
      return TSheetEnd::Failed;
    }
  } else if (!FPrinter.newPage()) {
    ShowFailure(false);
    return TSheetEnd::Failed;
  }
  TCanvas canvas(&aPainter);
  const double scale = double(FPrinter.resolution()) / ScreenPixelsPerInch();
  const TRect pageRect =
      PageRect(QSize(FPrinter.width(), FPrinter.height()), SurfaceSize(FContext, aBook), scale);
  for (int k = 1; k <= std::max(1, aBook.PrintPerPage); ++k) {
    const int page = aFirst + k - 1;
    if (page > aLast) break;
    if (Cancelled()) return TSheetEnd::Cancelled;
    aBook.SetPrintPage(page);
    TMetaPage *work = aBook.WorkPage;
    if (!work) break;
    FillPageBack(canvas, *work, pageRect);
    if (Cancelled()) return TSheetEnd::Cancelled;
    DrawPageObjects(canvas, *work, pageRect, scale);
    if (Cancelled()) return TSheetEnd::Cancelled;
  }
  return TSheetEnd::Printed;
}

} // namespace lumora
