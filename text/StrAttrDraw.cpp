// Drawing of one text item: its run of text on the bottom of its line box,
// the end-of-line and blank symbols, and the highlight of a selected part.
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "core/geometry/Geometry.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "text/Attr.h"
#include "text/StrAttr.h"
#include "text/TextMeasure.h"

namespace lumora {

namespace {

constexpr TColor kSymbolColor = 0x808080;
const QString kBlank = QStringLiteral(" ");
const QString kWideBlank = QStringLiteral("\u3000");

const TTextMeasure &MeasureOf(const TAttr *aConductor) {
  return aConductor ? aConductor->Measure() : *CanvasMeasure();
}

// Draws aText at (x, y) showing only what lies inside aClip; the canvas's
// own clip stays as it was.
void ClippedTextOut(TCanvas &aCanvas, const TRect &aClip, int x, int y, const QString &aText) {
  if (aText.isEmpty()) return;
  QPainter &p = aCanvas.Painter();
  p.save();
  p.setClipRect(QRect(aClip.Left, aClip.Top, aClip.Width(), aClip.Height()), Qt::IntersectClip);
  aCanvas.TextOut(x, y, aText);
  p.restore();
}

// The end-of-line symbol of an item of kind aKind whose text ends at x0.
void DrawEndSymbol(TCanvas &aCanvas, TEOLAttr aKind, int x0, int y0, int cw, int ch) {
  switch (aKind) {
  case eaCrlf: { // a return arrow: down, then left, with its head
    const int w = std::max(int(std::trunc(cw * 0.7)), 3);
    const int h = std::max(int(std::trunc(ch * 0.7)), 5);
    const int y = y0 + int(std::trunc(h * 0.2));
    const int w2 = std::max(int(std::trunc(w * 0.3)), 5);
    const int h2 = std::max(int(std::trunc(w2 * 0.5)), 2);
    aCanvas.MoveTo(x0 + w, y);
    aCanvas.LineTo(x0 + w, y + h);
    aCanvas.LineTo(x0, y + h);
    aCanvas.LineTo(x0 + w2, y + h - h2);
    break;
  }
  case eaWrapped: { // a right arrow
    const int w = std::max(int(std::trunc(cw * 0.9)), 3);
    const int h = std::max(ch, 5);
    const int y = y0 + int(std::trunc(h * 0.5));
    aCanvas.MoveTo(x0, y);
    aCanvas.LineTo(x0 + w, y);
    aCanvas.LineTo(x0 + int(std::trunc(w * 0.5)), y + int(std::trunc(h * 0.15)));
    break;
  }
  case eaEof: { // "[EOF]" at half the point size, at least 9 points
    TFont &font = aCanvas.Font();
    const int size = font.Size();
    const TColor color = font.Color();
    const int extra = aCanvas.GetTextCharacterExtra();
    font.SetSize(std::max(std::abs(size) / 2, 9));
    font.SetColor(kSymbolColor);
    aCanvas.SetTextCharacterExtra(0);
    aCanvas.TextOut(x0, y0, QStringLiteral("[EOF]"));
    font.SetSize(size);
    font.SetColor(color);
    aCanvas.SetTextCharacterExtra(extra);
    break;
  }
  default:
    break;
  }
}

} // namespace

TRealRect TStrAttribute::DrawText(TCanvas &aCanvas, const TRealRect &aRect) const {
  const double zoom = FConductor ? FConductor->Zoom : 1.0;
  SetAttrTo(aCanvas, zoom);
  const QString text = FConductor ? FConductor->GetText(this) : QString();
  const TTextMeasure &measure = MeasureOf(FConductor);

  // Every run sits on the bottom of its line box.
  double offset = 3;
  if (EOLAttr != eaEof) {
    offset =
        (aRect.rBottom - aRect.rTop) - measure.TextHeight(aCanvas, text.isEmpty() ? kBlank : text);
    if (offset <= 0) offset = 0;
  }
  const int32_t blankWidth = measure.TextWidth(aCanvas, kBlank);
  TRect box{RoundReal(aRect.rLeft), RoundReal(aRect.rTop), RoundReal(aRect.rRight),
            RoundReal(aRect.rBottom)};
  box.Right += RoundReal(blankWidth / 2.0);
  const int32_t y = Round(offset + aRect.rTop);
  ClippedTextOut(aCanvas, box, box.Left, y, text);

  const int32_t textWidth = text.isEmpty() ? 0 : measure.TextWidth(aCanvas, text);
  if (FConductor && FConductor->SymbolIndicate)
    DrawSymbols(aCanvas, text, box.Left, box.Top + Round(offset), textWidth);

  TRealRect next = aRect;
  if (EOLAttr == eaUnKnown) next.rLeft += textWidth;
  return next;
}

void TStrAttribute::DrawSymbols(TCanvas &aCanvas, const QString &aText, int32_t aLeft, int32_t aTop,
                                int32_t aTextWidth) const {
  const TTextMeasure &measure = MeasureOf(FConductor);
  TPen &pen = aCanvas.Pen();
  const TPen savedPen = pen;
  const TBrush savedBrush = aCanvas.Brush();
  pen.SetColor(kSymbolColor);
  pen.SetWidth(1);
  pen.SetStyle(psSolid);
  const int32_t blankWidth = measure.TextWidth(aCanvas, kBlank);
  const int32_t extra = aCanvas.GetTextCharacterExtra();
  const int32_t cw = std::max(blankWidth - extra, 9);
  const int32_t ch = measure.TextHeight(aCanvas, kBlank);
  const bool joined = aText.endsWith(u'\\') || (!aText.isEmpty() && aText.back().isHighSurrogate());
  if (!joined) DrawEndSymbol(aCanvas, EOLAttr, aLeft + aTextWidth, aTop, cw, ch);
  // Every full-width blank gets a dotted frame.
  pen.SetStyle(psDot);
  aCanvas.Brush().SetStyle(bsClear);
  const int32_t wideWidth = measure.TextWidth(aCanvas, kWideBlank) - extra;
  const int32_t wideHeight = measure.TextHeight(aCanvas, kWideBlank);
  for (qsizetype i = aText.indexOf(kWideBlank); i >= 0; i = aText.indexOf(kWideBlank, i + 1)) {
    const int32_t left = aLeft + measure.TextWidth(aCanvas, aText.left(i));
    aCanvas.Rectangle(left + 1, aTop + 1, left + wideWidth - 1, aTop + wideHeight - 1);
  }
  pen = savedPen;
  aCanvas.Brush() = savedBrush;
}

int32_t TStrAttribute::DrawSelect(TCanvas &aCanvas, TRect &aRect, int32_t aStart,
                                  int32_t aEnd) const {
  SetAttrTo(aCanvas, 1);
  aRect.Bottom = aRect.Top + int32_t(std::floor(RealHeight(1)));
  const TTextMeasure &measure = MeasureOf(FConductor);
  QString t = FConductor ? FConductor->GetText(this) : QString();
  if (aStart > 0) {
    t = MBMidStr(t, aStart + 1, kMaxCount);
    if (aStart < aEnd) aEnd -= aStart;
    if (t.isEmpty() && EOLAttr == eaUnKnown) aRect.Right = aRect.Left;
  }
  if (aEnd == 0) {
    aRect.Right = aRect.Left;
  } else {
    if (aEnd > 0 && EOLAttr != eaCustom) t = MBLeftStr(t, aEnd);
    // An empty line-ending item keeps the incoming right edge: its
    // highlight reaches the text area's edge. An atomic item is highlighted
    // whole.
    if (!t.isEmpty()) aRect.Right = aRect.Left + measure.TextWidth(aCanvas, t);
  }
  if (aRect.Left >= aRect.Right) return -1;

  TBrush &brush = aCanvas.Brush();
  const TBrush savedBrush = brush;
  brush.SetStyle(bsSolid);
  brush.SetColor(clHighlight);
  aCanvas.FillRect(aRect);
  brush.SetStyle(bsClear);
  TFont &font = aCanvas.Font();
  const TColor color = font.Color();
  font.SetColor(clHighlightText);
  const int32_t h = measure.TextHeight(aCanvas, t.isEmpty() ? kBlank : t);
  int32_t y = aRect.Bottom - h;
  if (y - aRect.Top < 1) y = aRect.Top;
  ClippedTextOut(aCanvas, aRect, aRect.Left, y, t);
  font.SetColor(color);
  brush = savedBrush;
  return t.isEmpty() ? 0 : measure.TextWidth(aCanvas, t);
}

} // namespace lumora
