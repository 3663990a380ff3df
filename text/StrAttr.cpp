/*
 * Holds the format of one text item, turns it into pixel measures and canvas settings, and reads
 * and writes its stored record. Sizes derive from the font, HeightRate and CelHeight, while the
 * text itself comes from the layout in FConductor, without which an item counts as empty. Assign,
 * Assign2 and Equal serve the copying and joining of items, and Equal leaves the ordinary end
 * kinds out of account.
 */
#include "text/StrAttr.h"

#include <algorithm>
#include <cmath>

#include "core/geometry/Geometry.h"
#include "core/stream/MetaStream.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"
#include "text/Attr.h"
#include "text/TextMeasure.h"

namespace lumora {

int ScreenPixelsPerInch() {
  return int(std::lround(GetPixelsPerMM() * 25.4));
}

void TStrAttr::SetFont(std::shared_ptr<TFont> aFont) {
  FFont = std::move(aFont);
  rFontHeight = 0;
}

namespace {} // namespace

int32_t TStrAttribute::LineHeight() const {
  if (!FFont) return 0;
  // The sign of the size does not count: size -12 at rate 150 with 192 pixels per inch gives 36
  // pixels.
  return Round(std::abs(FFont->Size()) * double(HeightRate) / 100.0 / 96.0 *
               FFont->PixelsPerInch());
}

int32_t TStrAttribute::Cols() const {
  return FConductor ? MBLength(FConductor->GetText(this)) : 0;
}

void TStrAttribute::AssignFont(const TFont &aFont) {
  if (!FFont) FFont = std::make_shared<TFont>();
  // The pixels per inch stay the own font's: only the properties are copied.
  const int ppi = FFont->PixelsPerInch();
  *FFont = aFont;
  // The copy above brought aFont's pixels per inch along; the size is set after they are restored,
  // so that it ends as aFont's.
  FFont->SetPixelsPerInch(ppi);
  FFont->SetSize(aFont.Size());
  rFontHeight = 0;
}

void TStrAttribute::Assign(const TStrAttr &aAttr) {
  if (&aAttr == this) return;
  LineId = aAttr.LineId;
  EOLAttr = aAttr.EOLAttr;
  HeightRate = aAttr.HeightRate;
  CelHeight = aAttr.CelHeight;
  FCharExtra = aAttr.FCharExtra;
  // A source without a font leaves the own font in place.
  if (aAttr.Font()) AssignFont(*aAttr.Font());
}

void TStrAttribute::Assign2(const TStrAttr &aAttr) {
  if (&aAttr == this) return;
  if (aAttr.Font())
    AssignFont(*aAttr.Font());
  else
    HeightRate = aAttr.HeightRate;
  CelHeight = aAttr.CelHeight;
  FCharExtra = aAttr.FCharExtra;
}

double TStrAttribute::CharExtra(const TCanvas *, double aZoom) const {
  if (!FFont) return 0;
  // A stored spacing is kept as read, but one that is no number counts as
  // none, and one beyond what a line can show as the nearest that it can:
  // from characters drawn over one another to ten widths apart.
  const double percent =
      std::isfinite(FCharExtra) ? std::clamp(double(FCharExtra), -100.0, 1000.0) : 0.0;
  constexpr double kWidest = 10000; // pixels: wider than any page
  // The spacing is cut to whole pixels before zooming, so it keeps its proportion: size 24 at 10
  // percent gives 2.4, cut to 2, and 3 at zoom 1.5.
  const double extra = std::trunc(std::abs(FFont->Size()) * percent / 100.0) * aZoom;
  return std::isfinite(extra) ? std::clamp(extra, -kWidest, kWidest) : 0.0;
}

bool TStrAttribute::Equal(const TStrAttr *aAttr) const {
  if (!aAttr) return false;
  // Atomic and end-of-text items match nothing, not even themselves, which keeps UnWrapText from
  // joining them to a neighbour.
  if (EOLAttr == eaEof || EOLAttr == eaCustom) return false;
  if (aAttr->EOLAttr == eaEof || aAttr->EOLAttr == eaCustom) return false;
  if (HeightRate != aAttr->HeightRate || FCharExtra != aAttr->FCharExtra) return false;
  const TFont *a = FFont.get();
  const TFont *b = aAttr->Font().get();
  // Two items without fonts match; one with a font and one without do not.
  if (!a || !b) return a == b;
  return a->Size() == b->Size() && a->Color() == b->Color() && a->Style() == b->Style() &&
         a->Name() == b->Name();
}

bool TStrAttribute::IsEOItem(int32_t aCol) const {
  // An empty item is at its end from column 0 on.
  return aCol >= Cols();
}

double TStrAttribute::RealHeight(double aZoom) const {
  const int ppi = FFont ? FFont->PixelsPerInch() : ScreenPixelsPerInch();
  // CelHeight is in inches: 24/72 at 96 pixels per inch and zoom 1 gives 32 pixels.
  return ppi * double(CelHeight) * aZoom;
}

void TStrAttribute::SetCelHeight(float aSize) {
  // HeightRate must hold its final value before this call: rate 150 and size 24 give half an inch.
  CelHeight = float(double(HeightRate) / 100.0 * std::abs(double(aSize)) / 72.0);
}

void TStrAttribute::SetFontTo(TCanvas &aCanvas) const {
  if (FFont) aCanvas.Font() = *FFont;
  aCanvas.SetTextCharacterExtra(Round(CharExtra(&aCanvas, 1)));
}

void TStrAttribute::SetAttrTo(TCanvas &aCanvas, double aZoom) const {
  SelectFormat(aCanvas, *this, aZoom);
}

TPoint TStrAttribute::IdxToPos(TCanvas &aCanvas, TCaretPos aIdx, bool aCaretTop) const {
  // The measuring below goes by the format selected into the canvas, so this comes first.
  SetAttrTo(aCanvas, 1);
  const QString text = FConductor ? FConductor->GetText(this) : QString();
  const TTextMeasure &measure = FConductor ? FConductor->Measure() : *CanvasMeasure();
  TPoint p;
  if (aCaretTop) {
    // An empty item is measured as a blank, so that its caret still has a height. With a line of
    // 32 pixels and text of 28, the caret starts at 4.
    const int32_t h = measure.TextHeight(aCanvas, text.isEmpty() ? QStringLiteral(" ") : text);
    p.Y = int32_t(std::floor(RealHeight(1) - h));
  }
  if (aIdx.Col > 0 && !text.isEmpty()) p.X = measure.TextWidth(aCanvas, MBLeftStr(text, aIdx.Col));
  return p;
}

void TStrAttribute::LoadFromStream(TMetaStream &aStream) {
  int32_t lineId = 0;
  aStream.ReadBuffer(lineId);
  uint8_t kind = 0;
  aStream.ReadBuffer(&kind, 1);
  float heightRate = 0;
  float charExtra = 0;
  aStream.ReadBuffer(heightRate);
  aStream.ReadBuffer(charExtra);
  auto font = std::make_shared<TFont>();
  font->SetPixelsPerInch(ScreenPixelsPerInch());
  aStream.ReadBuffer(*font);
  // Only what was read whole is taken.
  LineId = lineId;
  EOLAttr = kind <= eaCustom ? TEOLAttr(kind) : eaCrlf;
  HeightRate = heightRate;
  FCharExtra = charExtra;
  SetFont(std::move(font));
  // The record holds no cell height, so it is worked out again here, once HeightRate and the font
  // are in place.
  SetCelHeight(float(FFont->Size()));
}

void TStrAttribute::SaveToStream(TMetaStream &aStream) const {
  // The order and widths of these writes must match the reads in LoadFromStream.
  aStream.WriteBuffer(int32_t(LineId));
  const uint8_t kind = EOLAttr;
  aStream.WriteBuffer(&kind, 1);
  aStream.WriteBuffer(float(HeightRate));
  aStream.WriteBuffer(float(FCharExtra));
  if (FFont)
    aStream.WriteBuffer(*FFont);
  else
    aStream.WriteBuffer(int32_t(0));
}

} // namespace lumora
