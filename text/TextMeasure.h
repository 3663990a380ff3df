#pragma once
// How the layout measures text and selects an item's format into a canvas.
//
// The layout measures every run through one measurer, so that the wrapping
// and the conversions between positions and pixels can be checked without
// the fonts a system happens to have. The standard measurer asks the canvas.
//
// A width counts the canvas's character spacing after every character, the
// last one included, as the platform's text extent does.
#include <QString>
#include <cstdint>
#include <memory>

namespace lumora {

class TCanvas;
class TStrAttr;

class TTextMeasure {
public:
  virtual ~TTextMeasure() = default;
  // Width of aText in the font and character spacing selected into the canvas.
  virtual int32_t TextWidth(const TCanvas &aCanvas, const QString &aText) const;
  // Cell height (ascent plus descent) of the font selected into the canvas.
  virtual int32_t TextHeight(const TCanvas &aCanvas, const QString &aText) const;
};

// The measurer that asks the canvas.
std::shared_ptr<const TTextMeasure> CanvasMeasure();

// Selects an item's format into a canvas at a zoom: its font with the pixel
// height multiplied by the zoom (the face is kept as stored; the canvas maps
// it to an installed one), and its character spacing at that zoom. The
// canvas keeps a font or spacing equal to what it already holds, so
// consecutive runs of one format cost nothing. An item without a font leaves
// the canvas's font.
void SelectFormat(TCanvas &aCanvas, const TStrAttr &aAttr, double aZoom);

} // namespace lumora
