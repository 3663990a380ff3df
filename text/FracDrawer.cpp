/*
 * Finds stacked fractions written as ordinary characters in a line of text, and measures and draws
 * such lines on a canvas. The splitting and height rules rest on HasFraction, and the renderer
 * walks a text by splitting off its first fraction again and again until nothing is left. Draw
 * sets the font, selects it, prepares the rectangles and then draws run by run, moving the left
 * edges of TextRect and FracRect together. Widths and heights come from the font the canvas has at
 * that moment, so selection must come before measuring; a scope object does it and puts the canvas
 * state back.
 */
#include "text/FracDrawer.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"
#include "text/StrAttr.h"
#include "text/TextShared.h"
#include "text/TextStore.h"

namespace lumora {

namespace {

const QString kOpening = QStringLiteral("@frac_");
const QString kOldOpening = QStringLiteral("@frac(");
constexpr int32_t kOpeningLength = 6;
// Larger than any position a search can give, so the comparisons with the limit need no separate
// case for a missing next opening.
constexpr int32_t kNoLimit = INT32_MAX;

// The 1-based position of aWhat in aText; 0 when absent.
int32_t Pos(QStringView aWhat, QStringView aText) {
  return int32_t(aText.indexOf(aWhat) + 1);
}

// Selects a meta font into a canvas for one scope and gives the canvas its
// font, spacing and pen back afterwards, also when drawing fails.
class TSelectedFont {
public:
  // The canvas font, pen and spacing are copied in the initialisers, before SetTxtFont in the body
  // changes the selection. The meta font is held by reference and must outlive this object.
  TSelectedFont(TCanvas &aCanvas, TMetaFont &aFont)
      : FCanvas(aCanvas), FFont(aFont), FSaved(aCanvas.Font()), FPen(aCanvas.Pen()),
        FExtra(aCanvas.GetTextCharacterExtra()) {
    FOld = FFont.SetTxtFont(FCanvas);
  }
  ~TSelectedFont() {
    if (!(FCanvas.Font() == FSaved)) FCanvas.Font() = FSaved;
    FFont.ReleaseFont(FCanvas, FOld);
    FCanvas.SetTextCharacterExtra(FExtra);
    FCanvas.Pen() = FPen;
  }
  // A copy would release the same font selection a second time.
  TSelectedFont(const TSelectedFont &) = delete;
  TSelectedFont &operator=(const TSelectedFont &) = delete;

private:
  TCanvas &FCanvas;
  TMetaFont &FFont;
  TFont FSaved;
  TPen FPen;
  int FExtra;
  HFONT FOld;
};

} // namespace

// ---- TTextInfo ----

TTextInfo::TTextInfo() : FFont(QStringLiteral("ＭＳ ゴシック")) {
  FFont.SetDrawMode({tdMathFont});
}

TTextInfo::~TTextInfo() = default;

TRealLine TTextInfo::SetDrawRect(TCanvas &aCanvas, const TRealRect &aRect, bool aHasFrac) {
  LWidth = 0.5;
  Origin = aRect.rTopLeft();
  // FText must already be set, since the height below is measured from it and not passed in.
  FDrawRect = {aRect.rLeft + LWidth + 1, aRect.rTop + LWidth + 1, aRect.rRight - 2 * LWidth,
               aRect.rBottom - 2 * LWidth};
  int32_t fh = TFracDraw::FracHeight(FText, aCanvas.TextHeight(FText));
  const double height = FDrawRect.ryb - FDrawRect.rya;
  // A run taller than the rectangle is cut to the rectangle's height; an empty result falls back
  // to the height of a space, so the layout still has a line to place.
  if (fh != 0 && height < fh) fh = RoundReal(height);
  if (fh == 0) fh = aCanvas.TextHeight(QStringLiteral(" "));
  const double d = FCellHeight * FZoom - fh;
  switch (FLayout) {
  case tlNone:
    if (d > 0) FDrawRect.rya += d; // the run sits at the bottom of its line cell
    break;
  case tlTop:
  case tlSys:
    if (d > 0) FDrawRect.rya += d;
    // A plain run in a text holding fractions comes down beside them.
    if (FHasFrac && !aHasFrac) FDrawRect.rya += fh / 2.0;
    break;
  case tlCenter:
    FDrawRect.rya = (FDrawRect.rya + FDrawRect.ryb - fh) / 2;
    break;
  case tlBottom:
    // A run more than twice the font height is lowered by a quarter of its own height: with fh 42
    // and font height 20 the top is 32 above the bottom edge, and the run reaches 10 below it.
    if (fh > std::abs(2 * FFont.Height()))
      FDrawRect.rya = FDrawRect.ryb - fh + fh / 4;
    else
      FDrawRect.rya = FDrawRect.ryb - fh;
    break;
  case tlLabel:
    break;
  }
  FDrawRect.ryb = FDrawRect.rya + fh;
  if (FAlign == taCenter)
    FDrawRect.rxa = (FDrawRect.rxa + FDrawRect.rxb - aCanvas.TextWidth(FText)) / 2;
  return FDrawRect;
}

// ---- The notation ----

int32_t TFracDraw::HasFraction(const QString &aText) {
  // The older form is tried only when the text has no current opening at all, not when a current
  // one proves incomplete.
  int32_t p = Pos(kOpening, aText);
  if (p == 0) p = Pos(kOldOpening, aText);
  if (p == 0) return 0;
  // What follows the opening, up to the next current opening.
  QStringView s = QStringView(aText).mid(p + kOpeningLength - 1);
  const int32_t next = Pos(kOpening, s);
  const int32_t limit = next == 0 ? kNoLimit : next;
  const int32_t b = Pos(u",", s);
  const int32_t c = Pos(u"__", s);
  const int32_t e = Pos(u")", s);
  // An absent mark is 0 and so passes the limit tests. "@frac_1,2__" gives b 2 and c 4 and passes
  // by c > b; "@frac(1,2)" gives b 2, c 0 and e 4 and passes by e > b; "@frac_12" gives three
  // zeros and fails. Without a comma, any end mark is greater than 0 and is enough.
  if (b < limit && c < limit && (c > b || e >= limit || e > b)) return p;
  if (limit == kNoLimit) return -1;
  // The next current opening may hold one.
  const QString rest = s.mid(limit - 1).toString();
  if (rest.isEmpty()) return -1;
  const int32_t q = HasFraction(rest);
  // Turns the position in rest into one in aText by adding the characters cut off in front. In
  // "@frac_x@frac_1,2__" 7 are cut and q is 1, so the answer is 8.
  if (q >= 1) return q + int32_t(aText.size() - rest.size());
  return -1;
}

// Callers may pass one string as both aText and aRight, but aLeft must be a different one, because
// it is cleared before aText is read.
QString TFracDraw::Fraction(const QString &aText, QString &aLeft, QString &aRight) {
  aLeft.clear();
  aRight = aText;
  const int32_t p = HasFraction(aText);
  if (p < 1) return {};
  const QString text = aText; // aText may be aRight itself
  aLeft = text.left(p - 1);
  aRight = text.mid(p - 1);
  int32_t q = Pos(u"__", aRight);
  // Counts the closing mark into the notation: "__" is two characters, hence the extra 1, while
  // ")" is one.
  q = q > 0 ? q + 1 : Pos(u")", aRight);
  const QString notation = aRight.left(q);
  aRight = aRight.mid(q);
  return notation;
}

bool TFracDraw::Fraction(const QString &aText, QStringList &aList) {
  bool found = false;
  QString rest = aText;
  // Each notation found shortens rest, and an empty one breaks out, so the loop ends.
  while (!rest.isEmpty()) {
    QString left;
    const QString notation = Fraction(rest, left, rest);
    if (!left.isEmpty()) aList.append(left);
    if (notation.isEmpty()) {
      if (!rest.isEmpty()) aList.append(rest);
      break;
    }
    aList.append(notation);
    found = true;
  }
  return found;
}

int32_t TFracDraw::FracHeight(const QString &aText, int32_t aHeight) {
  if (HasFraction(aText) <= 0) return aHeight;
  // For a height of 20 this is 40 + 1 + 1 = 42. The sum is formed in 64 bits so that doubling a
  // large height cannot overflow before the clamp.
  return int32_t(
      std::clamp<int64_t>(2 * int64_t(aHeight) + aHeight / 16 + 1, INT32_MIN, INT32_MAX));
}

void TFracDraw::Parts(const QString &aNotation, QString &aNumerator, QString &aDenominator) {
  aNumerator.clear();
  aDenominator.clear();
  int32_t a = Pos(u"_", aNotation);
  if (a == 0) a = Pos(u"(", aNotation);
  const int32_t b = Pos(u",", aNotation);
  int32_t c = Pos(u"__", aNotation);
  if (c == 0) c = Pos(u")", aNotation);
  // In "@frac_1,2__" a is 6, b is 8 and c is 10. Being 1-based, a and b are also the 0-based
  // indexes of the characters after the marks, so mid(6, 1) gives "1" and mid(8, 1) gives "2".
  if (a > 0 && b > 0 && c > 0 && a < b && b < c) {
    aNumerator = aNotation.mid(a, b - a - 1);
    aDenominator = aNotation.mid(b, c - b - 1);
  }
}

int32_t TFracDraw::DrawWidth(TCanvas &aCanvas, const QString &aText, const TFont &aFont,
                             double aCharExtra) {
  TFracDraw renderer(aCanvas, tlNone, nullptr, 1.0);
  renderer.Prepare({0, 0, double(INT32_MAX), double(INT32_MAX)}, aText, aCharExtra);
  renderer.SetFont(aFont);
  return renderer.DrawWidth(aText, aCharExtra);
}

// ---- The renderer ----

TFracDraw::TFracDraw(TCanvas &aCanvas, TTextLayout aLayout, const TAbStrings *aStrings,
                     double aZoom)
    : FDrawInfo(std::make_unique<TTextInfo>()), fCanvas(&aCanvas) {
  FDrawInfo->FZoom = aZoom;
  FDrawInfo->FFont.SetFontSpec(aCanvas.Font());
  FDrawInfo->FLayout = aLayout;
  if (aStrings) {
    QString all;
    for (int32_t i = 0; i < aStrings->Count(); ++i)
      all += aStrings->Strings(i) + QStringLiteral("\r\n");
    // Lets a plain run know that another line holds a fraction, which the top layouts use to lower
    // it. Without aStrings the flag stays false.
    FDrawInfo->FHasFrac = HasFraction(all) > 0;
  }
}

TFracDraw::~TFracDraw() = default;

std::unique_ptr<TFont> TFracDraw::Font() const {
  auto font = std::make_unique<TFont>();
  FDrawInfo->FFont.FontSpec(*font);
  return font;
}

void TFracDraw::SetFont(const TFont &aFont) {
  FDrawInfo->FFont.SetFontSpec(aFont);
}

TPoint TFracDraw::Turned(TRealPoint aPoint) const {
  return RealPointToPoint(RotateRealPoint(aPoint, FDrawInfo->Origin, FDrawInfo->Angle));
}

void TFracDraw::Prepare(const TRealRect &aRect, const QString &aText, double aCharExtra) {
  TTextInfo &info = *FDrawInfo;
  info.FText = aText;
  info.FCharExtra = aCharExtra;
  FracRect = TextRect = info.SetDrawRect(*fCanvas, aRect, HasFraction(aText) > 0);
  if (HasFraction(aText) > 0) {
    // Plain text beside a fraction is centred on the fraction's middle.
    const double h = std::abs(info.FFont.Height());
    const TRealPoint m = RealLineMidPoint(FracRect);
    // With a fraction from 0 to 42 and a font height of 20 the middle is 21, so plain text runs
    // from 11 to 31.
    TextRect.rya = m.ry - h / 2;
    TextRect.ryb = TextRect.rya + h;
  }
}

int32_t TFracDraw::FractionWidth(const QString &aNotation) const {
  QString numerator, denominator;
  Parts(aNotation, numerator, denominator);
  // Half the font height is added as side room: parts 10 and 16 wide at height 20 give 26, which
  // leaves 5 on each side of the wider part.
  return std::max(fCanvas->TextWidth(numerator), fCanvas->TextWidth(denominator)) +
         (std::abs(FDrawInfo->FFont.Height()) >> 1);
}

double TFracDraw::DrawPlain(const QString &aText, const TRealLine &aRect) {
  if (aText.isEmpty()) return aRect.rxa;
  // The tighter spacing stays on the canvas for the runs that follow, until the scope in Draw
  // ends. The end position is measured after the change, so the next run starts where this one
  // really stops.
  if (fCanvas->TextWidth(aText) >= RealLineLength(aRect))
    fCanvas->SetTextCharacterExtra(fCanvas->GetTextCharacterExtra() - 1);
  const TPoint at = Turned(aRect.rPointA());
  FDrawInfo->FFont.TextOut(*fCanvas, at.X, at.Y, aText);
  return aRect.rxa + fCanvas->TextWidth(aText);
}

double TFracDraw::DrawFraction(const QString &aNotation) {
  QString numerator, denominator;
  Parts(aNotation, numerator, denominator);
  // All widths are taken before the first DrawPlain, which may tighten the spacing and would shift
  // the centring.
  const int32_t w = FractionWidth(aNotation);
  const int32_t wN = fCanvas->TextWidth(numerator);
  const int32_t wD = fCanvas->TextWidth(denominator);
  const int32_t h = fCanvas->TextHeight(QStringLiteral(" "));
  TRealLine box = FracRect;
  box.rxa = FracRect.rxa + (w - wN) / 2.0;
  DrawPlain(numerator, box);
  box = FracRect;
  box.rxa = FracRect.rxa + (w - wD) / 2.0;
  // With h 20 the denominator starts 42 - 20 = 22 below the top, leaving 2 pixels under the
  // numerator for the bar.
  box.rya = FracRect.rya + FracHeight(aNotation, h) - h;
  DrawPlain(denominator, box);
  // The bar, in the text's colour.
  const int32_t x1 = RoundReal(FracRect.rxa);
  const int32_t y1 = RoundReal(FracRect.rya);
  const int32_t y = y1 + h - h / 30;
  const int32_t x2 = Round(w + x1 - FDrawInfo->FCharExtra);
  TPen &pen = fCanvas->Pen();
  pen.SetStyle(psSolid);
  pen.SetMode(pmCopy);
  pen.SetColor(fCanvas->Font().Color());
  // A font height of 20 gives 1.8, rounded to 2; the line is then ended one pen width early.
  pen.SetWidth(Round(std::abs(FDrawInfo->FFont.Height()) * 0.09));
  const TPoint from = Turned({double(x1), double(y)});
  const TPoint to = Turned({double(x2 - pen.Width()), double(y)});
  fCanvas->MoveTo(from.X, from.Y);
  fCanvas->LineTo(to.X, to.Y);
  return TextRect.rxa + w;
}

TRealPoint TFracDraw::Draw(const TRealRect &aRect, const QString &aText, const TStrAttr &aStrAttr,
                           double) {
  TTextInfo &info = *FDrawInfo;
  if (aStrAttr.Font()) info.FFont.SetFontSpec(*aStrAttr.Font());
  info.FCellHeight = aStrAttr.RealHeight(1.0);
  if (std::abs(info.FZoom) > 0.001) info.FFont.SetSize(Round(info.FFont.Size() * info.FZoom));
  // Leaves before anything is selected or drawn; the renderer's font and cell height have already
  // been changed by then.
  if (!NearRect(aRect)) return {0, 0};
  TSelectedFont selected(*fCanvas, info.FFont);
  Prepare(aRect, aText, aStrAttr.CharExtra(fCanvas, info.FZoom));
  // The clamp keeps the conversion to int within range for extreme spacings.
  fCanvas->SetTextCharacterExtra(int(std::clamp(std::trunc(info.FCharExtra), -1e4, 1e4)));
  const auto advance = [this](double aX) { TextRect.rxa = FracRect.rxa = aX; };
  if (HasFraction(aText) <= 0) {
    advance(DrawPlain(aText, TextRect));
  } else {
    QString rest = aText;
    while (!rest.isEmpty()) {
      QString left;
      const QString notation = Fraction(rest, left, rest);
      if (!left.isEmpty()) advance(DrawPlain(left, TextRect));
      if (notation.isEmpty()) {
        advance(DrawPlain(rest, TextRect));
        break;
      }
      advance(DrawFraction(notation));
    }
  }
  // Takes the left inset of 1.5 off again: with the origin at 100, drawing from 101.5 to 131.5
  // answers 30.
  return {TextRect.rxa - (info.LWidth + 1) - info.Origin.rx, 0};
}

int32_t TFracDraw::DrawWidth(const QString &aText, double aCharExtra) {
  if (aCharExtra < 0) aCharExtra = FDrawInfo->FCharExtra;
  TSelectedFont selected(*fCanvas, FDrawInfo->FFont);
  fCanvas->SetTextCharacterExtra(Round(std::clamp(aCharExtra, -1e4, 1e4)));
  int64_t sum = 0;
  QString rest = aText;
  while (!rest.isEmpty()) {
    QString left;
    const QString notation = Fraction(rest, left, rest);
    sum += fCanvas->TextWidth(left);
    if (notation.isEmpty()) break;
    sum += FractionWidth(notation);
  }
  // After a break rest holds the plain tail, not yet counted; after a text ending in a fraction it
  // is empty.
  sum += fCanvas->TextWidth(rest);
  return int32_t(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

} // namespace lumora
