#pragma once
// The N-up print job of the print setup: each sheet carries the settings'
// grid of page cells, each cell one book page scaled to the cell, with an
// optional frame and page number. A printer gets one document per sheet;
// a PDF file gets the sheets as its pages. The progress window's cancel is
// seen at the start of every sheet: nothing of that sheet or later prints.
#include <QFont>
#include <QString>
#include <functional>

#include "core/book/PrintSpec.h"
#include "platform/graphics/Types.h"

class QPainter;
class QPrinter;

namespace lumora {

class TCanvas;
class TCoreContext;
class TMetaBook;

class TNupPrint {
public:
  // A job in the program context aContext.
  TNupPrint(TCoreContext &aContext, QPrinter &aPrinter, const TPrintSpec &aSpec);

  // Prints the settings' range of the current book; the number of sheets
  // printed whole.
  int Print();

  // The first and last page the settings print in aBook (the last page at
  // most the book's last; page 0 never).
  static std::pair<int, int> Range(const TPrintSpec &aSpec, const TMetaBook &aBook);
  // The text of a page number, and its font for a print scale of
  // aPrintScale ("ＭＳ Ｐゴシック", 18 points at 1).
  static QString PageNumberText(int aPage);
  static QFont PageNumberFont(double aPrintScale);

  // The frame: its colour and line width index (0..2: 1, 2 or 3 pixels at
  // the page zoom).
  TColor FrameColor = 0xC0C0C0;
  int LineWidthIndex = 0;
  // The printed page's size relative to the screen (the font of the page
  // numbers is 9 points at 1).
  double PrintScale = 1;
  // Called before each sheet with its number from 1 (after the cancel
  // check of the sheet before).
  std::function<void(int aSheet)> BeforeSheet;

private:
  enum class TSheetEnd { Printed, Cancelled, Failed };
  TSheetEnd PrintSheet(QPainter &aPainter, TMetaBook &aBook, int aFirst, int aLast,
                       bool aFirstOfJob);
  void DrawCell(TCanvas &aCanvas, TMetaBook &aBook, int aPage, const TRect &aCell, double aZoom);
  bool Cancelled() const;
  bool ToFile() const;
  void ShowFailure() const;

  TCoreContext &FContext;
  QPrinter &FPrinter;
  TPrintSpec FSpec;
};

} // namespace lumora
