#include "text/TextMeasure.h"

#include <cmath>

#include "core/geometry/Geometry.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"
#include "text/StrAttr.h"

namespace lumora {

int32_t TTextMeasure::TextWidth(const TCanvas &aCanvas, const QString &aText) const {
  return aText.isEmpty() ? 0 : aCanvas.TextWidth(aText);
}

int32_t TTextMeasure::TextHeight(const TCanvas &aCanvas, const QString &aText) const {
  return aCanvas.TextHeight(aText);
}

std::shared_ptr<const TTextMeasure> CanvasMeasure() {
  static const auto measure = std::make_shared<const TTextMeasure>();
  return measure;
}

void SelectFormat(TCanvas &aCanvas, const TStrAttr &aAttr, double aZoom) {
  if (const TFont *font = aAttr.Font().get()) {
    TFont zoomed = *font;
    if (std::abs(aZoom - 1.0) > 1e-9) zoomed.SetHeight(Round(font->Height() * aZoom));
    if (!(aCanvas.Font() == zoomed)) aCanvas.Font() = zoomed;
  }
  const int extra = Round(aAttr.CharExtra(&aCanvas, aZoom));
  if (aCanvas.GetTextCharacterExtra() != extra) aCanvas.SetTextCharacterExtra(extra);
}

} // namespace lumora
