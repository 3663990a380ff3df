#pragma once
// The standard line layouts: TAbAttr, whose display lines end at every item
// that is not eaUnKnown; TStdAttr, which also wraps paragraphs to the
// painter's width with the Japanese line-start prohibition (kinsoku), used
// by memos and speech balloons; and TCustomAttr, the text box's, which
// wraps to the painter's width as it is (the presentation painter's width
// is zoomed already) and does not count the spacing after a run's last
// character.
//
// Wrapping splits a run that does not fit at the last character that fits
// (at least one character per line) into a new item of kind eaAutoRet
// before it; rewrapping first joins what wrapping split (UnWrapText), so
// every edit can rewrap its paragraph, and automatic breaks that no longer
// fall where a line is full are removed.
#include <cstdint>
#include <memory>

#include "text/Attr.h"
#include "text/SaveAttr.h"

namespace lumora {

class TAbAttr : public TAttr {
public:
  explicit TAbAttr(IIFStrings &aIFStrings);

  TCaretPos IdxToLCPos(TCaretPos aLCIdx) override;
  // A line beyond the text maps to the end-of-text item; a column past the
  // end of a line stays in the line's last item, beyond its end; the column
  // at the end of a run stays at the end of that run.
  TCaretPos LCPosToIdx(TCaretPos aLCPos) override;
  TStrAttr *SaveAttr(const TCanvas &aCanvas, const TStrAttr &aAttr) override;
  // Joins each item from aIdx on with its successor while both have the
  // same format, up to the end of the paragraph (an eaCrlf item) or the
  // item before the end-of-text item. The joined item takes the second
  // item's attributes (its kind); no font is changed.
  void UnWrapText(int32_t aIdx) override;

protected:
  TSaveAttr FsvAttr;
};

class TStdAttr : public TAbAttr {
public:
  using TAbAttr::TAbAttr;

  bool Kinsoku() const { return FKinsoku; }
  // Switches the line-start prohibition; on a change rewraps the whole text
  // and lets the painter record it again.
  void SetKinsoku(IDrawer *aDrawer, bool aKinsoku) override;
  // Normal form, then every paragraph wrapped to the painter's width (at
  // Zoom); nothing without a painter or with a width of 0 or less.
  void WrapAll(IDrawer *aSender) override;
  // Wraps the paragraph starting at item aLno to the painter's width as it
  // is, then sets the line heights; nothing with a width of 0 or less.
  void WrapLine(IDrawer *aDrawer, int32_t aLno) override;
  // The width of a run while wrapping, in item aLno's format at Zoom.
  virtual int32_t RunWidth(TCanvas &aCanvas, int32_t aLno, const QString &aText);

protected:
  // The width WrapAll wraps to.
  virtual int32_t WrapWidth(IDrawer &aSender);
  // Wraps the paragraph at item a; answers the first item of the next one.
  int32_t WrapParagraph(int32_t a);
  // How many characters of s, in item i's format, stand on a line that
  // already holds x pixels: as many as fit within FWidth, at least one;
  // with kinsoku one line-start-prohibited character after them is added.
  int32_t FitCount(int32_t i, const QString &s, int32_t x);

  bool FKinsoku = false;
  IDrawer *FDrawer = nullptr; // the painter of the last wrapping
  int32_t FWidth = 0;         // the width of the last wrapping
};

class TCustomAttr : public TStdAttr {
public:
  using TStdAttr::TStdAttr;

  // The run's width less the spacing after its last character.
  int32_t RunWidth(TCanvas &aCanvas, int32_t aLno, const QString &aText) override;

protected:
  int32_t WrapWidth(IDrawer &aSender) override;
};

// Whether a line must not start with aChar: the 27 closing marks and
// punctuation of the line-start prohibition.
bool IsLineStartProhibited(QStringView aChar);

} // namespace lumora
