#pragma once
// The label "ラベル" (hint "分数や1行の文章"): a single-line text object
// whose line may hold fractions. Its text is one line of runs, each an item
// of the store: plain runs (eaUnKnown) and fraction runs (eaCustom), each of
// the latter one fraction notation (FracDrawer.h), counted as one column
// and drawn stacked; the end-of-text item closes the line. Labels never
// wrap.
//
// TCustomLabel is the single-line base (the place-value cells derive from
// it too); TLabelObj the page object. While a label is edited in place,
// the palette window shows its character-entry box, through which the math
// font's characters and fractions go into the label.
//
// Record: the drawable options, then the editor block (AbSpec.h). Records
// of versions below 2.0 hold the older label record instead: a font, a
// byte, a byte, an Int32 and a byte (not used), and the text, in which
// fractions are written "@frac(" numerator "," denominator ")".
#include <memory>

#include "core/drawable/DrawExe.h"
#include "core/model/KindNames.h"
#include "text/CustomEditor.h"
#include "text/FracDrawer.h"
#include "text/Painter.h"
#include "text/StdAttr.h"

namespace lumora {

// The attributes of one label run.
class TLabelAttribute : public TStrAttribute {
public:
  using TStrAttribute::TStrAttribute;

  // A fraction run: one atomic item.
  bool IsFraction() const { return EOLAttr == eaCustom; }
  // 1 for a fraction run.
  int32_t Cols() const override;
  // Any column above 0 of a fraction run is its end.
  bool IsEOItem(int32_t aCol) const override;
  // The run drawn through the layout's fraction renderer; answers aRect
  // moved right by the drawn width.
  TRealRect DrawText(TCanvas &aCanvas, const TRealRect &aRect) const override;
  // A fraction run is highlighted whole, as high as the fraction.
  int32_t DrawSelect(TCanvas &aCanvas, TRect &aRect, int32_t aStart, int32_t aEnd) const override;
  // X is the drawn width of a fraction run for any column above 0.
  TPoint IdxToPos(TCanvas &aCanvas, TCaretPos aIdx, bool aCaretTop) const override;
  // The drawn width of aText in the run's font and spacing.
  int32_t DrawWidth(TCanvas &aCanvas, const QString &aText) const;
};

// The line layout of labels: one line (line 0), a fraction one column.
class TLabelAttr : public TAbAttr {
public:
  explicit TLabelAttr(IIFStrings &aIFStrings);
  ~TLabelAttr() override;

  // The store's items.
  TAbStrings &Strings() const;

  int32_t GetFontSize(int32_t aLno) const override;
  int32_t LineHeight(int32_t aLno) const override;
  bool IsLabel() const override { return true; }
  // A TLabelAttribute: no font, HeightRate 100, cell height for 16 points,
  // no spacing.
  std::unique_ptr<TStrAttr> New(TEOLAttr aEOL) override;
  using TAbAttr::New;
  TCaretPos IdxToLCPos(TCaretPos aLCIdx) override;
  // A column at a run's end lies at the start of the following run, but
  // a column behind a fraction stays behind it.
  TCaretPos LCPosToIdx(TCaretPos aLCPos) override;
  // A column at a run's end stays at the end of that run.
  TCaretPos LCPosToIdx2(TCaretPos aLCPos) override;
  TPoint LCToPos(TCanvas &aCanvas, TCaretPos aLCPos, bool aCaretTop) override;
  // A mouse x to a run position (y is ignored): the right half of a
  // fraction is behind it, the left half before it.
  TCaretPos PosToIdx(TCanvas &aCanvas, TPoint aPos) override;
  // Every notation a run holds becomes a run of its own (a copy of the
  // run's attributes), every run gets its kind (eaCustom for a fraction,
  // else eaUnKnown), then the normal form; the whole text whatever aid is.
  int32_t RegularForm(int32_t aid) override;
  // Joins neighbouring plain runs of equal attributes; fraction runs are
  // never joined.
  void UnWrapText(int32_t aIdx) override;
  // An empty label takes the editor setup's font size; nothing else.
  void WrapAll(IDrawer *aSender) override;

  // The fraction renderer of the painting under way; null otherwise.
  std::unique_ptr<TFracDraw> Frac;

private:
  bool IsFraction(int32_t i) const;
  // A run's width in columns: 1 for a fraction, else its character count.
  int32_t ColumnsOf(int32_t i) const;
  // The drawn width of run i.
  int32_t RunWidth(TCanvas &aCanvas, int32_t i) const;
};

// The label's painter in author mode: while it draws for the editor (its
// own picture) the runs sit at the top of their cells (tlNone); on the page
// they take the editor setup's vertical layout.
class TLabelDrawer : public TAbDrawer {
public:
  using TAbDrawer::TAbDrawer;
  // The runs are brought to their normal form, then drawn for the editor.
  void Redraw() override;
  void PaintText(TCanvas &aCanvas, TRealPoint aPos, double aZoom) override;
  void Update(bool aSelect) override;
  using TAbDrawer::Update;

  bool EditMode() const { return FEditMode; }

private:
  bool FEditMode = false;
};

// The label's painter in presentation mode.
class TLabelDrawerEx : public TAbDrawerEx {
public:
  using TAbDrawerEx::TAbDrawerEx;
  void PaintText(TCanvas &aCanvas, TRealPoint aPos, double aZoom) override;
};

// The label's executor in presentation mode.
class TLabelExe : public TDrawExe {
public:
  using TDrawExe::TDrawExe;
};

class TCustomLabel : public TCustomEditor {
  LUMORA_ABSTRACT_OBJECT(TCustomLabel, TCustomEditor)
public:
  // The text in aFont (or the setup's font): the store emptied, the text
  // split into plain and fraction runs without line breaks.
  void Import(const QString &aText, const TFont *aFont) override;
  // The editor window without a scroll bar; the caret is remembered and
  // the palette shows its character-entry box for the label.
  void StartEdit(bool aScroll) override;
  // The palette goes back to the page list when it showed the box.
  void EndEdit() override;
  using TCustomEditor::DrawObj;
  // The text at point 0, then the dotted border when set.
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;

protected:
  using TCustomEditor::TCustomEditor;

  // The painter (aDrawer, else the label's own) draws at point 0 at aZoom,
  // then the border.
  void DrawLabel(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon, double aZoom,
                 IDrawer *aDrawer = nullptr);
  // Plain runs and notations of aText, without line breaks.
  static QStringList Runs(const QString &aText);
  // Every run gets its kind, eaCustom when it holds a fraction.
  void MarkRuns();
};

class TLabelObj : public TCustomLabel {
  LUMORA_OBJECT(TLabelObj, TCustomLabel)
public:
  static constexpr const char16_t *kKindName = kinds::Label.utf16();
  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();

  ~TLabelObj() override;

  // The text maker; in presentation mode also the executor.
  void CreateMode(TSysMode aMode) override;
  using TCustomLabel::DrawObj;
  // Background and frame, then the text.
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  void ZMDrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon, double aZoom) override;
  // In presentation mode the runs are laid out again.
  void Open(int aPNo) override;
  void LoadOption(TMetaStream &aStream) override;
  // "固有値" [source, value, mode]: another label's runs, or the value,
  // poured into the runs in order (the text is not cleared first); line
  // breaks never enter a label.
  bool Data(const QString &aCommand, const QVariantList &aArg) override;

protected:
  TLabelObj() : TLabelObj(DefaultParam()) {}
  explicit TLabelObj(const TObjParam &aParam);

private:
  // The older label record.
  void LoadOldLabel(TMetaStream &aStream);
};

} // namespace lumora
