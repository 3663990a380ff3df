#pragma once
// The attributes of one text item: its format (font, line height, character
// spacing, cell height) and its end kind, and the stored attribute record.
//
// Stored record (little-endian): Int32 LineId, the end-kind byte, Single
// HeightRate, Single character spacing (percent of the font size), then the
// document stream's font record (Int32 0 alone for an item without a font).
#include <memory>

#include "core/geometry/Geometry.h"
#include "platform/graphics/Types.h"
#include "text/EditorTypes.h"

namespace lumora {

class TAttr;
class TCanvas;
class TFont;
class TMetaStream;

// The screen's pixels per inch as the program was set up with.
int ScreenPixelsPerInch();

class TStrAttr {
public:
  virtual ~TStrAttr() = default;
  TStrAttr(const TStrAttr &) = delete;
  TStrAttr &operator=(const TStrAttr &) = delete;

  // The layout object the item belongs to; null once the layout is freed.
  TAttr *Conductor() const { return FConductor; }
  void SetConductor(TAttr *aConductor) { FConductor = aConductor; }

  // The item's font, possibly absent. SetFont shares the given object (the
  // first item of a new text shares the editor setup's base font) and
  // clears the cached font height.
  const std::shared_ptr<TFont> &Font() const { return FFont; }
  void SetFont(std::shared_ptr<TFont> aFont);

  // The line height in pixels at the font's pixels per inch.
  virtual int32_t LineHeight() const = 0;
  // The number of characters of the item's text.
  virtual int32_t Cols() const = 0;
  // Copies LineId, kind, HeightRate, CelHeight and spacing, and the font's
  // properties into an own font (made when the item has none).
  virtual void Assign(const TStrAttr &aAttr) = 0;
  // Copies the format only: the font (or, without one, HeightRate),
  // CelHeight and spacing; LineId and kind stay.
  virtual void Assign2(const TStrAttr &aAttr) = 0;
  // The character spacing in pixels at a zoom.
  virtual double CharExtra(const TCanvas *aCanvas, double aZoom) const = 0;
  // Draws the item into aRect, the box of its display line from where the
  // run starts to the text area's right edge, on the line's bottom; answers
  // the box for the next run of the line.
  virtual TRealRect DrawText(TCanvas &aCanvas, const TRealRect &aRect) const = 0;
  // Highlights the item's characters from column aStart to column aEnd
  // (aStart -1: from the start; aEnd -1: to the end) from aRect.Left on;
  // sets aRect to the highlighted box and answers the width of the
  // highlighted text, -1 when nothing was drawn.
  virtual int32_t DrawSelect(TCanvas &aCanvas, TRect &aRect, int32_t aStart,
                             int32_t aEnd) const = 0;
  // Same font size, colour, style and face, same HeightRate and spacing,
  // neither being an end-of-text or custom item.
  virtual bool Equal(const TStrAttr *aAttr) const = 0;
  // Whether column aCol is at or past the end of the item.
  virtual bool IsEOItem(int32_t aCol) const = 0;
  // The pixel height of a display line this item ends.
  virtual double RealHeight(double aZoom) const = 0;
  // CelHeight := HeightRate / 100 × |aSize| / 72 (inches).
  virtual void SetCelHeight(float aSize) = 0;
  // Selects the font and the character spacing into a canvas.
  virtual void SetFontTo(TCanvas &aCanvas) const = 0;
  // Selects the item's format into a canvas at a zoom (the layout's
  // SelectFormat), as the painters do before drawing the item.
  virtual void SetAttrTo(TCanvas &aCanvas, double aZoom) const = 0;
  // The pixel offset of column aIdx.Col inside the item at zoom 1; with
  // aCaretTop, Y is where a caret as high as the text starts so that it ends
  // at the bottom of the item's line, else 0.
  virtual TPoint IdxToPos(TCanvas &aCanvas, TCaretPos aIdx, bool aCaretTop) const = 0;
  virtual void LoadFromStream(TMetaStream &aStream) = 0;
  virtual void SaveToStream(TMetaStream &aStream) const = 0;

  int32_t LineId = 0; // stored with the item, never interpreted
  TEOLAttr EOLAttr = eaCrlf;
  float HeightRate = 100;          // line height, percent of the font size
  float CelHeight = 24.0f / 72.0f; // cell height, inches
  float FCharExtra = 0;            // character spacing, percent of the font size

protected:
  explicit TStrAttr(TAttr *aConductor) : FConductor(aConductor) {}

  TAttr *FConductor;
  std::shared_ptr<TFont> FFont;
  double rFontHeight = 0; // cached; cleared whenever the font is replaced
};

// The standard attributes of the text box, memo and balloon layouts.
class TStrAttribute : public TStrAttr {
public:
  explicit TStrAttribute(TAttr *aInductor) : TStrAttr(aInductor) {}

  int32_t LineHeight() const override;
  int32_t Cols() const override;
  void Assign(const TStrAttr &aAttr) override;
  void Assign2(const TStrAttr &aAttr) override;
  double CharExtra(const TCanvas *aCanvas, double aZoom) const override;
  TRealRect DrawText(TCanvas &aCanvas, const TRealRect &aRect) const override;
  int32_t DrawSelect(TCanvas &aCanvas, TRect &aRect, int32_t aStart, int32_t aEnd) const override;
  bool Equal(const TStrAttr *aAttr) const override;
  bool IsEOItem(int32_t aCol) const override;
  double RealHeight(double aZoom) const override;
  void SetCelHeight(float aSize) override;
  void SetFontTo(TCanvas &aCanvas) const override;
  void SetAttrTo(TCanvas &aCanvas, double aZoom) const override;
  TPoint IdxToPos(TCanvas &aCanvas, TCaretPos aIdx, bool aCaretTop) const override;
  // Reads the record into a fresh font. A font record without the tag
  // "Font" leaves the default font; an empty face or a size of 0 raises the
  // stream's error. Kind bytes this version does not store read as eaCrlf.
  void LoadFromStream(TMetaStream &aStream) override;
  void SaveToStream(TMetaStream &aStream) const override;

protected:
  // Copies the font's properties into the own font, making one first.
  void AssignFont(const TFont &aFont);
  // The symbols of the symbol display for aText, drawn at aLeft with its
  // cell's top at aTop in the format selected into the canvas: the item's
  // end-of-line symbol aTextWidth to the right, and a dotted frame round
  // every full-width blank.
  void DrawSymbols(TCanvas &aCanvas, const QString &aText, int32_t aLeft, int32_t aTop,
                   int32_t aTextWidth) const;
};

} // namespace lumora
