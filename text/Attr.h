#pragma once
// The layout object of a text store: it makes the attributes of new items,
// decides how the items form display lines, converts between index
// positions (item, column), line-column positions (display line, column)
// and pixels, selects an item's format into a canvas, computes line heights
// and keeps the items in normal form. The standard layouts derive from it
// (StdAttr.h) and add the wrapping.
//
// In the standard layouts a display line ends at every item whose kind is
// not eaUnKnown; a paragraph runs from the item after an eaCrlf item (or
// item 0) to the next eaCrlf item. Conversions work at zoom 1, as editing
// does; heights are pixels at the item fonts' pixels per inch.
#include <QString>
#include <memory>

#include "platform/graphics/Types.h"
#include "text/EditorTypes.h"
#include "text/TextMeasure.h"

namespace lumora {

class IDrawer;
class IIFStrings;
class TCanvas;
class TEditorIf;
class TFont;
class TStrAttr;

class TAttr {
public:
  explicit TAttr(IIFStrings &aIFStrings) : FText(&aIFStrings), FMeasure(CanvasMeasure()) {}
  virtual ~TAttr() = default;
  TAttr(const TAttr &) = delete;
  TAttr &operator=(const TAttr &) = delete;

  // The store the layout belongs to.
  IIFStrings &Text() const { return *FText; }
  // What every run is measured with; the canvas unless replaced.
  const TTextMeasure &Measure() const { return *FMeasure; }
  void SetMeasure(std::shared_ptr<const TTextMeasure> aMeasure);

  // The point size of item aLno × its font's pixels per inch / 96 × Zoom,
  // rounded; 0 for an item without a font.
  virtual int32_t GetFontSize(int32_t aLno) const;
  // Whether the items stay on one display line (the label layout).
  virtual bool IsLabel() const { return false; }
  // A fresh item: HeightRate 100, CelHeight for 24 points, no spacing,
  // LineId 0, no font.
  virtual std::unique_ptr<TStrAttr> New(TEOLAttr aEOL);
  // A copy of item aPreLine (clamped to the items there are): its kind
  // unless aEOL is eaAuto, LineId aPreLine, CelHeight from the copied font's
  // size. Fresh as New(aEOL) when the store has no item.
  virtual std::unique_ptr<TStrAttr> New(int32_t aPreLine, TEOLAttr aEOL);
  // The text of the item whose attributes are aObj; empty when none.
  virtual QString GetText(const TStrAttr *aObj) const;

  // Index position to line-column position, and back.
  virtual TCaretPos IdxToLCPos(TCaretPos aLCIdx) = 0;
  virtual TCaretPos LCPosToIdx(TCaretPos aLCPos) = 0;
  // The conversion the store's insertion uses; the label layout differs.
  virtual TCaretPos LCPosToIdx2(TCaretPos aLCPos) { return LCPosToIdx(aLCPos); }
  // The pixel position of a line-column position relative to the top of the
  // store's first drawn line (negative above it). With aCaretTop, Y is
  // where a caret as high as the item's text starts, so that it ends at the
  // bottom of a taller line.
  virtual TPoint LCToPos(TCanvas &aCanvas, TCaretPos aLCPos, bool aCaretTop);
  // The index of the first item of display line aLine: 0 for lines up to 0,
  // the end-of-text item for lines beyond the text.
  virtual int32_t LineToidx(int32_t aLine);
  // The index position at a point relative to the first drawn line: a point
  // in the left half of a character is before it, in the right half after
  // it; the end of a run is reported as the start of the run after it on
  // the same line; a point below the text is (end-of-text item, 0).
  virtual TCaretPos PosToIdx(TCanvas &aCanvas, TPoint aPos);
  // Floor of item aLno's RealHeight at Zoom.
  virtual int32_t LineHeight(int32_t aLno) const;
  // Remembers aAttr as the format last selected into the canvas (for
  // painters that want to know); the standard layouts keep a copy.
  virtual TStrAttr *SaveAttr(const TCanvas &aCanvas, const TStrAttr &aAttr);
  // Selects item aLine's format into the canvas at Zoom; answers the item's
  // attributes.
  virtual TStrAttr *SetAttrTo(TCanvas &aCanvas, int32_t aLine);
  // Normal form: empty eaUnKnown and eaAutoRet items go, such items merge
  // with a successor of equal format, and the item before the end-of-text
  // item ends with eaCrlf. With aid >= 0 only the paragraph of item aid,
  // answering its first item; with aid < 0 the whole text, answering aid.
  virtual int32_t RegularForm(int32_t aid);
  // Gives every item of a display line the cell height of the largest font
  // on it (scaled by its own HeightRate); empty runs that do not end their
  // line do not count. The end-of-text item keeps its own.
  virtual void AutoLineHeight(TCanvas &aCanvas);
  // Wrapping; a layout that does not wrap ignores them.
  virtual void SetKinsoku(IDrawer *, bool) {}
  // Joins the wrapped items of the paragraph starting at item aIdx.
  virtual void UnWrapText(int32_t aIdx) = 0;
  virtual void WrapAll(IDrawer *) {}
  virtual void WrapLine(IDrawer *, int32_t) {}

  double Zoom = 1.0;
  bool SymbolIndicate = false;
  TEditorIf *Spec = nullptr; // set by the editor setup that owns the store

protected:
  virtual TFont *GetFont(int32_t aLno) const;
  virtual void SetFont(int32_t aLno, std::shared_ptr<TFont> aValue);
  virtual TStrAttr *GetStrAttr(int32_t aLno) const;
  virtual void SetStrAttr(int32_t aLno, std::unique_ptr<TStrAttr> aValue);
  // Item i's kind ends a display line.
  bool EndsLine(int32_t i) const;
  // Merges item a with its successor as the normal form does; answers the
  // next item to look at.
  int32_t MergeNext(int32_t a);

  IIFStrings *FText;

private:
  std::shared_ptr<const TTextMeasure> FMeasure;
};

} // namespace lumora
