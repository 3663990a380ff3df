#pragma once
// The layout object of a text store, as far as the store needs it: it makes
// the attributes of new items and answers an item's text. The line layout
// derives from it and adds the conversions between index and line-column
// positions, wrapping and the selecting of formats into canvases.
#include <QString>
#include <memory>

#include "text/EditorTypes.h"

namespace lumora {

class IIFStrings;
class TEditorIf;
class TStrAttr;

class TAttr {
public:
  explicit TAttr(IIFStrings &aIFStrings) : FText(&aIFStrings) {}
  virtual ~TAttr() = default;
  TAttr(const TAttr &) = delete;
  TAttr &operator=(const TAttr &) = delete;

  // The store the layout belongs to.
  IIFStrings &Text() const { return *FText; }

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
  // Joins the wrapped items of the paragraph starting at item aIdx.
  virtual void UnWrapText(int32_t aIdx) = 0;

  double Zoom = 1.0;
  bool SymbolIndicate = false;
  TEditorIf *Spec = nullptr; // set by the specification that owns the store

protected:
  IIFStrings *FText;
};

} // namespace lumora
