#pragma once
// Printing pages of the current book: one landscape print job whose
// pages are the sheets of PrintPerPage book pages, each book page centred
// on the paper at the printer's resolution over the screen's, with the
// progress window "いんさつちゅう" whose cancel button stops the run and
// aborts the job.
#include <QDialog>
#include <QSize>
#include <QString>
#include <functional>

#include "platform/graphics/Types.h"

class QPainter;
class QPrinter;

namespace lumora {

class TCanvas;
class TCoreContext;
class TMetaBook;
class TMetaPage;

// The page range of the print dialog: all pages, or From .. To.
struct TPrintRange {
  bool All = true;
  int FromPage = 1;
  int ToPage = 1;
};

// The progress window shown while a book prints; its cancel button sets
// Cancell. While it exists it is the PrintingMg() of its context.
class TPrintingMg : public QDialog {
  Q_OBJECT
public:
  explicit TPrintingMg(TCoreContext &aContext, QWidget *aParent = nullptr);
  ~TPrintingMg() override;

  // Set when the teacher cancels.
  bool Cancell = false;

protected:
  void reject() override;

private:
  TCoreContext &FContext;
};

// The progress window of aContext while a print runs; null otherwise.
TPrintingMg *PrintingMg(const TCoreContext &aContext);

class TBookPrint {
public:
  // Prints in the program context aContext. aRange is the dialog's page
  // range; with ScPrn (the print settings' run) the pages are only stepped
  // through and nothing is drawn. aPrinter is the printer the jobs go to
  // (kept by the caller).
  TBookPrint(TCoreContext &aContext, QPrinter &aPrinter, const TPrintRange &aRange, bool ScPrn);

  // Prints the range of the current book (see the file comment). The page
  // shown before is shown again afterwards (also after a cancelled run),
  // since printing brings the pages to zoom 1.
  void Print();

  bool ScenarioPrn;
  // Called with the printer before the job begins, with the first page of
  // its first sheet.
  std::function<void(QPrinter &aPrinter, int aFirstPage)> BeforeJob;

  // The screen's pixels per inch, for the scale (from the program's
  // pixels per millimetre).
  static int ScreenPixelsPerInch();

  // The steps of one page of a sheet, on any canvas:
  // the page's place on the paper: the surface size times aScale, centred;
  static TRect PageRect(QSize aPaper, QSize aSurface, double aScale);
  // its background (its own face colour when it is filled or has no common
  // page, else the common page's), left out for the paper colours 24,
  // $F0FBFF, $FFFFFF and clNone;
  static void FillPageBack(TCanvas &aCanvas, const TMetaPage &aPage, const TRect &aRect);
  // its objects at aScale in aRect, clipped to it.
  static void DrawPageObjects(TCanvas &aCanvas, TMetaPage &aPage, const TRect &aRect,
                              double aScale);

private:
  enum class TSheetEnd { Printed, Cancelled, Failed };
  // The sheet whose first page is aFirst, as the next page of the job of
  // aPainter (begun here at the first sheet).
  TSheetEnd PrintSheet(QPainter &aPainter, TMetaBook &aBook, int aFirst, int aLast);
  // Ends the job: whole, or aborted after a cancel or a failure.
  void EndJob(QPainter &aPainter, bool aWhole);
  // The message of a job that could not begin (aStarting) or be written;
  // it names the output file when printing to one.
  void ShowFailure(bool aStarting) const;
  // The PDF file the job writes; empty for a printer.
  QString OutputFile() const;
  // The output file was written to its end (always true for a printer).
  bool OutputWhole() const;
  void RemoveOutput() const;
  bool Cancelled() const;

  TCoreContext &FContext;
  QPrinter &FPrinter;
  TPrintRange FRange;
};

} // namespace lumora
