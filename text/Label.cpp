/*
 * Implements the single-line label: a row of runs laid side by side, in which a run marked
 * eaCustom is drawn as one stacked fraction and counts as one caret column. Text is split into
 * runs on import, on RegularForm and on loading an old record, and the marks are set from the text
 * of each run. Caret and mouse code converts between a column of the whole line, an item with a
 * column inside it, and a pixel. Painting goes through PaintRuns, which puts one renderer in the
 * layout's Frac for the runs to share and removes it afterwards. Frac is therefore state that
 * exists during a paint, and code drawing a run outside one makes its own renderer.
 */
#include "text/Label.h"

#include <QString>
#include <algorithm>
#include <cmath>

#include "core/fonts/MetaFont.h"
#include "core/geometry/Geometry.h"
#include "core/model/CoreContext.h"
#include "core/model/MakeInfo.h"
#include "core/stream/MetaStream.h"
#include "core/support/DisplaySettings.h"
#include "core/system/ObjectContext.h"
#include "core/system/SymbolChars.h"
#include "core/system/Utilities.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "shell/input/PaletteChoice.h"
#include "text/AbSpec.h"
#include "text/Caret.h"
#include "text/TextBox.h"
#include "text/TextShared.h"
#include "text/TextStore.h"

namespace lumora {

namespace {

constexpr TRect kLabelBounds{0, 0, 140, 41};

// A label's text holds no line break and no control character but Tab: an
// item holding a line break could not be read back from the stored text.
QString WithoutBreaks(QString aText) {
  aText.removeIf([](QChar c) { return (c.unicode() < 0x20 && c != u'\t') || c.unicode() == 0x7F; });
  return aText;
}

// Whether every character of aText is a full-width math symbol (a
// surrogate pair counts as one character).
bool AllFullWidthSymbols(const QString &aText) {
  // An empty text passes the loop untouched and answers true, so an empty part of a fraction does
  // not keep it out of the math font in LoadOldLabel.
  for (qsizetype i = 0; i < aText.size();) {
    const qsizetype n = aText.at(i).isHighSurrogate() && i + 1 < aText.size() ? 2 : 1;
    if (!IsFullWidthSymbol(QStringView(aText).mid(i, n))) return false;
    i += n;
  }
  return true;
}

// A plain run cut into maximal pieces whose characters agree in being or
// not being full-width math symbols.
QStringList SymbolPieces(const QString &aText) {
  QStringList pieces;
  // Matches neither kind, so the first character opens a piece and pieces.last() is never called
  // on an empty list. With S for a symbol, abSSc gives ab, SS and c.
  int kind = -1;
  for (qsizetype i = 0; i < aText.size();) {
    const qsizetype n = aText.at(i).isHighSurrogate() && i + 1 < aText.size() ? 2 : 1;
    const QStringView c = QStringView(aText).mid(i, n);
    const int k = IsFullWidthSymbol(c) ? 1 : 0;
    if (k != kind) pieces.append(QString());
    pieces.last() += c;
    kind = k;
    i += n;
  }
  return pieces;
}

// Lays the runs of a label out in aArea: every item but the end-of-text
// item draws itself through the layout's fraction renderer, each starting
// where the one before ended, clipped to the area.
// How far right a label's line is drawn while it is typed into, in pixels.
constexpr double kEditReach = 1 << 15;

void PaintRuns(IIFStrings &aText, TCanvas &aCanvas, const TRealRect &aArea, TTextLayout aLayout) {
  aText.SetBottomLine(0);
  aCanvas.Brush().SetStyle(bsClear);
  auto *layout = dynamic_cast<TLabelAttr *>(aText.Attr());
  // Leaves before the clip or the renderer is touched, so there is nothing to put back.
  if (!layout || !NearRect(aArea)) return;
  const bool hadClip = aCanvas.HasClip();
  const TRect saved = aCanvas.ClipRect();
  // The area is cut down to a clip already set on the canvas, never widened past it: an area from
  // 0 to 140 under a clip from 100 to 200 draws from 100 to 140.
  TRect clip{RoundReal(aArea.rLeft), RoundReal(aArea.rTop), RoundReal(aArea.rRight),
             RoundReal(aArea.rBottom)};
  if (hadClip)
    clip = {std::max(clip.Left, saved.Left), std::max(clip.Top, saved.Top),
            std::min(clip.Right, saved.Right), std::min(clip.Bottom, saved.Bottom)};
  // The clip and the renderer go also when drawing fails.
  struct TRestore {
    TCanvas &canvas;
    TLabelAttr &layout;
    bool hadClip;
    TRect saved;
    ~TRestore() {
      // A canvas that had no clip gets it cleared; setting the saved rectangle there would leave a
      // clip behind that the caller never had.
      if (hadClip)
        canvas.SetClipRect(saved);
      else
        canvas.ClearClip();
      layout.Frac.reset();
    }
  } restore{aCanvas, *layout, hadClip, saved};
  aCanvas.SetClipRect(clip);
  // TLabelAttribute::DrawText finds this renderer through its conductor, so the runs share one
  // renderer that knows the whole line and the layout.
  layout->Frac = std::make_unique<TFracDraw>(aCanvas, aLayout, &aText.GetLines(), layout->Zoom);
  TRealRect box = aArea;
  // Each DrawText hands back the box with its left edge moved past the run, and that box is where
  // the next run starts.
  for (int32_t i = 0; i < aText.Count(); ++i)
    box = aText.GetItemAttr(i)->DrawText(aCanvas, box);
}

} // namespace

// ---- TLabelAttribute ----

int32_t TLabelAttribute::Cols() const {
  // However long its text, a fraction is one column, so the caret stands before or after it but
  // not inside. TLabelAttr::ColumnsOf must count the same way.
  return IsFraction() ? 1 : TStrAttribute::Cols();
}

bool TLabelAttribute::IsEOItem(int32_t aCol) const {
  if (IsFraction() && aCol > 0) return true;
  return TStrAttribute::IsEOItem(aCol);
}

// Measures with the fraction renderer at scale 1, in the run's font or, when it has none, the font
// now on the canvas. RunWidth passes this on, so caret and mouse positions agree with it.
int32_t TLabelAttribute::DrawWidth(TCanvas &aCanvas, const QString &aText) const {
  const TFont font = FFont ? *FFont : aCanvas.Font();
  return TFracDraw::DrawWidth(aCanvas, aText, font, CharExtra(&aCanvas, 1.0));
}

// Draws the run at the left of aRect and returns the same box with only its left edge moved on by
// the width drawn.
TRealRect TLabelAttribute::DrawText(TCanvas &aCanvas, const TRealRect &aRect) const {
  auto *layout = dynamic_cast<TLabelAttr *>(FConductor);
  const QString text = FConductor ? FConductor->GetText(this) : QString();
  // Outside a painting the run draws through a renderer of its own.
  std::unique_ptr<TFracDraw> own;
  TFracDraw *frac = layout ? layout->Frac.get() : nullptr;
  if (!frac) {
    own = std::make_unique<TFracDraw>(aCanvas, tlNone, nullptr, FConductor ? FConductor->Zoom : 1);
    frac = own.get();
  }
  const double width = frac->Draw(aRect, text, *this).rx;
  if (FConductor && FConductor->SymbolIndicate) {
    // The symbol marks need the run's font on the canvas at the current zoom. Their height on the
    // page comes from the renderer's TextRect, which is why they follow Draw.
    SetAttrTo(aCanvas, FConductor->Zoom);
    DrawSymbols(aCanvas, text, RoundReal(aRect.rLeft), RoundReal(frac->TextRect.rya),
                RoundReal(width));
  }
  TRealRect next = aRect;
  next.rLeft += width;
  return next;
}

// A fraction is highlighted whole, so aStart and aEnd count only for plain runs, which the base
// class handles. For a fraction aRect is given the drawn width and height, and the answer is that
// width in pixels, or -1 when there is no width.
int32_t TLabelAttribute::DrawSelect(TCanvas &aCanvas, TRect &aRect, int32_t aStart,
                                    int32_t aEnd) const {
  auto *layout = dynamic_cast<TLabelAttr *>(FConductor);
  if (!IsFraction() || !layout) return TStrAttribute::DrawSelect(aCanvas, aRect, aStart, aEnd);
  const QString text = layout->GetText(this);
  // The renderer serves this call only.
  struct TRenderer {
    TLabelAttr &layout;
    std::unique_ptr<TFracDraw> saved;
    // Puts back the renderer of a painting that may be under way; without it the runs still to
    // come would lose the shared one.
    ~TRenderer() { layout.Frac = std::move(saved); }
  } renderer{*layout, std::move(layout->Frac)};
  layout->Frac = std::make_unique<TFracDraw>(aCanvas, tlNone, nullptr, layout->Zoom);
  aRect.Right = aRect.Left + DrawWidth(aCanvas, text);
  SetAttrTo(aCanvas, 1);
  aRect.Bottom = aRect.Top + TFracDraw::FracHeight(text, Round(RealHeight(1.0)));
  // Taken before the brush is changed, so nothing but the renderer needs restoring; aRect already
  // holds the new right and bottom edges.
  if (aRect.Left >= aRect.Right) return -1;
  TBrush &brush = aCanvas.Brush();
  // A copy, since the reference above goes on to change the canvas's own brush.
  const TBrush savedBrush = brush;
  brush.SetStyle(bsSolid);
  brush.SetColor(clHighlight);
  aCanvas.FillRect(aRect);
  brush.SetStyle(bsClear);
  // The run in the highlight's text colour.
  TLabelAttribute shown(nullptr);
  shown.Assign(*this);
  if (shown.Font()) shown.Font()->SetColor(clHighlightText);
  layout->Frac->Draw(
      {double(aRect.Left), double(aRect.Top), double(aRect.Right), double(aRect.Bottom)}, text,
      shown);
  brush = savedBrush;
  return aRect.Width();
}

// Gives the offset inside this run only; LCToPos adds the widths of the runs before it.
TPoint TLabelAttribute::IdxToPos(TCanvas &aCanvas, TCaretPos aIdx, bool aCaretTop) const {
  SetAttrTo(aCanvas, 1);
  const QString text = FConductor ? FConductor->GetText(this) : QString();
  TPoint p;
  if (aCaretTop) {
    const int32_t h = aCanvas.TextHeight(text.isEmpty() ? QStringLiteral(" ") : text);
    p.Y = int32_t(std::floor(RealHeight(1) - h));
  }
  if (aIdx.Col <= 0 || text.isEmpty()) return p;
  // On a fraction, any column above 0 means its right edge.
  p.X = IsFraction() ? DrawWidth(aCanvas, text) : aCanvas.TextWidth(MBLeftStr(text, aIdx.Col));
  return p;
}

// ---- TLabelAttr ----

TLabelAttr::TLabelAttr(IIFStrings &aIFStrings) : TAbAttr(aIFStrings) {}

TLabelAttr::~TLabelAttr() = default;

TAbStrings &TLabelAttr::Strings() const {
  return FText->GetLines();
}

// Goes by the mark, not the text, so after a change of text it is right only once RegularForm or
// MarkRuns has set the marks again.
bool TLabelAttr::IsFraction(int32_t i) const {
  const TStrAttr *attr = GetStrAttr(i);
  return attr && attr->EOLAttr == eaCustom;
}

int32_t TLabelAttr::ColumnsOf(int32_t i) const {
  return IsFraction(i) ? 1 : MBLength(FText->GetItemText(i));
}

// An item whose attribute is not a label's is measured in the canvas's current font with no extra
// spacing.
int32_t TLabelAttr::RunWidth(TCanvas &aCanvas, int32_t i) const {
  const auto *attr = dynamic_cast<const TLabelAttribute *>(GetStrAttr(i));
  const QString text = FText->GetItemText(i);
  if (!attr) return TFracDraw::DrawWidth(aCanvas, text, aCanvas.Font(), 0);
  return attr->DrawWidth(aCanvas, text);
}

// A fraction is taller than its font, so its size, like its height in LineHeight, is worked out
// from its text by FracHeight.
int32_t TLabelAttr::GetFontSize(int32_t aLno) const {
  const int32_t size = TAttr::GetFontSize(aLno);
  return IsFraction(aLno) ? TFracDraw::FracHeight(FText->GetItemText(aLno), size) : size;
}

int32_t TLabelAttr::LineHeight(int32_t aLno) const {
  const int32_t height = TAttr::LineHeight(aLno);
  return IsFraction(aLno) ? TFracDraw::FracHeight(FText->GetItemText(aLno), height) : height;
}

std::unique_ptr<TStrAttr> TLabelAttr::New(TEOLAttr aEOL) {
  auto attr = std::make_unique<TLabelAttribute>(this);
  attr->EOLAttr = aEOL;
  attr->HeightRate = 100;
  attr->SetCelHeight(16);
  attr->LineId = 0;
  attr->FCharExtra = 0;
  return attr;
}

// Turns an item and a column inside it into a column of the whole line; the line is 0 because a
// label has just one. With runs of 3 columns, a fraction and 2 columns, item 2 column 1 becomes 3
// + 1 + 1 = 5. An item number past the end counts the existing runs only.
TCaretPos TLabelAttr::IdxToLCPos(TCaretPos aLCIdx) {
  const int32_t last = FText->Count();
  int32_t col = 0;
  for (int32_t i = 0; i < std::min(aLCIdx.Line, last); ++i)
    col += ColumnsOf(i);
  return {0, col + aLCIdx.Col};
}

// The way back from IdxToLCPos. A column on the border of two runs goes to the start of the later
// one, except after a fraction, where it stays on the fraction as column 1. With runs of 3, a
// fraction and 2, column 3 gives {1, 0}, 4 gives {1, 1} and 5 gives {2, 1}.
TCaretPos TLabelAttr::LCPosToIdx(TCaretPos aLCPos) {
  if (aLCPos.Col == 0) return {aLCPos.Line, 0};
  TCaretPos result = aLCPos;
  const int32_t last = FText->Count();
  int32_t col = aLCPos.Col;
  for (int32_t i = 0; i < last; ++i) {
    const int32_t w = ColumnsOf(i);
    result = {i, col};
    // The last run takes whatever columns are left, even more than it has, so callers must expect
    // a column past its end.
    if (i + 1 >= last || (IsFraction(i) && col <= 1) || col < w) break;
    col -= w;
  }
  return result;
}

// Differs from LCPosToIdx at a border, where it stays at the end of the earlier run: with runs of
// 3, a fraction and 2, column 3 gives {0, 3} instead of {1, 0}.
TCaretPos TLabelAttr::LCPosToIdx2(TCaretPos aLCPos) {
  if (aLCPos.Col == 0) return {aLCPos.Line, 0};
  TCaretPos result = aLCPos;
  const int32_t last = FText->Count();
  int32_t col = aLCPos.Col;
  for (int32_t i = 0; i < last; ++i) {
    const int32_t w = ColumnsOf(i);
    result = {i, col};
    if (i + 1 >= last || col <= w) break;
    col -= w;
  }
  return result;
}

TPoint TLabelAttr::LCToPos(TCanvas &aCanvas, TCaretPos aLCPos, bool aCaretTop) {
  const TCaretPos idx = LCPosToIdx(aLCPos);
  // The upper bound is Count itself, not Count - 1, because the end-of-text item is a valid place
  // for the caret.
  const int32_t item = std::clamp(idx.Line, 0, FText->Count());
  // Summed in 64 bits and clamped at the end, so a very long line cannot overflow the 32-bit pixel
  // position.
  int64_t x = 0;
  for (int32_t i = 0; i < item; ++i)
    x += RunWidth(aCanvas, i);
  TPoint p = GetStrAttr(item)->IdxToPos(aCanvas, {item, idx.Col}, aCaretTop);
  p.X = int32_t(std::clamp<int64_t>(p.X + x, INT32_MIN, INT32_MAX));
  return p;
}

// Finds the run whose right edge reaches the x position, then the nearest gap between characters
// in it. The y position plays no part, and a point left of the text or an empty label gives the
// start.
TCaretPos TLabelAttr::PosToIdx(TCanvas &aCanvas, TPoint aPos) {
  const int32_t x = aPos.X;
  const int32_t last = FText->Count();
  if (x <= 0 || last <= 0) return {0, 0};
  int64_t x0 = 0;
  int32_t width = 0;
  int32_t a = 0;
  for (; a < last; ++a) {
    width = RunWidth(aCanvas, a);
    if (x0 + width >= x) break;
    x0 += width;
  }
  if (a >= last) { // none reaches x: the last run
    a = last - 1;
    // The loop has already added the last run's width, so it is taken off again to make x0 that
    // run's left edge.
    x0 -= width;
  }
  // The middle decides: for a fraction 20 wide starting at 30, x = 40 goes before it and 41 after
  // it, which is the start of the next item.
  if (IsFraction(a)) return x > x0 + width / 2.0 ? TCaretPos{a + 1, 0} : TCaretPos{a, 0};
  const QString text = FText->GetItemText(a);
  const int32_t n = MBLength(text);
  if (n == 0) return {a, 0};
  GetStrAttr(a)->SetAttrTo(aCanvas, 1);
  const auto prefix = [&](int32_t k) { return aCanvas.TextWidth(MBLeftStr(text, k)); };
  int32_t i = 1;
  // Stops at the first character whose right edge reaches x, or at the last one when none does.
  while (i < n && x0 + prefix(i) < x)
    ++i;
  int32_t col = i;
  const int32_t charWidth = aCanvas.TextWidth(MBMidStr(text, i, 1));
  // Pulls back to before the character when x is in its left half. With a right edge at 24, a
  // width of 12 and no extra spacing the border is 18: x = 18 goes before the character, 19 after
  // it.
  if (x0 + prefix(i) - (charWidth + aCanvas.GetTextCharacterExtra()) / 2 >= x) col = i - 1;
  // The end of a run is reported as the start of the next, the choice LCPosToIdx also makes at a
  // border between plain runs.
  if (col == n && a + 1 < last) return {a + 1, 0};
  return {a, col};
}

// Brings the items in step with their text after typing or import: splits out fractions, marks
// every run again, then lets the base class do its part. A negative aid comes back unchanged, any
// other as 0.
int32_t TLabelAttr::RegularForm(int32_t aid) {
  TAbStrings &items = Strings();
  // Every notation a run holds becomes a run of its own.
  for (int32_t i = 0; i < items.Last(); ++i) {
    QStringList runs;
    if (!TFracDraw::Fraction(items.Strings(i), runs) || runs.size() < 2) continue;
    // Inserting backwards at the same place keeps the order: for a, F, b at item 0, b goes to 1,
    // then F goes to 1 and pushes b to 2.
    for (qsizetype k = runs.size() - 1; k >= 1; --k)
      items.InsertObject(i + 1, runs.at(k), New(i, eaAuto));
    items.SetStrings(i, runs.first());
    // Skips the pieces just made, which need no second split.
    i += int32_t(runs.size()) - 1;
  }
  // Replaces the provisional kind given to new pieces, and turns a run whose notation has been
  // broken by an edit back into a plain one.
  for (int32_t i = 0; i < items.Last(); ++i)
    items.Objects(i)->EOLAttr =
        TFracDraw::HasFraction(items.Strings(i)) >= 1 ? eaCustom : eaUnKnown;
  TAttr::RegularForm(-1);
  return aid < 0 ? aid : 0;
}

// Joins neighbouring plain runs with equal attributes, from aIdx on, until a hard line end or the
// last run. Fractions are left alone, since each must remain an item of its own.
void TLabelAttr::UnWrapText(int32_t aIdx) {
  for (int32_t i = std::max(aIdx, 0); i < FText->Count();) {
    TStrAttr *attr = GetStrAttr(i);
    if (attr->EOLAttr == eaCrlf || FText->IsLastItem(i + 1)) return;
    const TStrAttr *next = GetStrAttr(i + 1);
    if (IsFraction(i) || IsFraction(i + 1) || !attr->Equal(next)) {
      ++i;
      continue;
    }
    // The index stays put after a join, so the enlarged run is compared with its new neighbour
    // next. The attributes are taken over before the item they belong to is deleted.
    FText->SetItemText(i, FText->GetItemText(i) + FText->GetItemText(i + 1));
    attr->Assign(*next);
    FText->DeleteItem(i + 1);
  }
}

// A label does not wrap. All that happens here is that an empty one takes the font size of its
// settings, so that typing starts in that size.
void TLabelAttr::WrapAll(IDrawer *) {
  if (!Spec || !Spec->Font()) return;
  if (!FText->GetItemText(0).isEmpty() || !FText->GetItemText(FText->Count()).isEmpty()) return;
  if (TFont *font = GetFont(0)) font->SetSize(Spec->Font()->Size());
}

// ---- The painters ----

void TLabelDrawer::Redraw() {
  // Must come before painting, so that notation just typed is already split and marked when the
  // runs are drawn.
  FAttr->RegularForm(-1);
  CloseCanvas();
  FEditMode = true;
  PaintText(Canvas(), {0, 0}, 1);
  CloseCanvas();
  FEditMode = false;
}

// The text area comes already scaled by aZoom; aPos is then added unscaled.
void TLabelDrawer::PaintText(TCanvas &aCanvas, TRealPoint aPos, double aZoom) {
  TRealRect area = TextArea(aZoom);
  area.rLeft += aPos.rx;
  area.rRight += aPos.rx;
  area.rTop += aPos.ry;
  area.rBottom += aPos.ry;
  // While it is typed into, the line may run on past the box's right edge:
  // the editor slides along it, so it is drawn whole.
  if (FEditMode) area.rRight = std::max(area.rRight, area.rLeft + kEditReach);
  // While editing, the vertical layout is left out; otherwise the label's own setting applies, or
  // centred without one.
  const TTextLayout layout = FEditMode ? tlNone : FAttr->Spec ? FAttr->Spec->Layout() : tlCenter;
  PaintRuns(*FText, aCanvas, area, layout);
}

void TLabelDrawer::Update(bool aSelect) {
  struct TEditing {
    bool &mode;
    // Ends edit mode also when the base class's update throws, so later page painting is not drawn
    // at the editor's reach.
    ~TEditing() { mode = false; }
  } editing{FEditMode};
  FEditMode = true;
  TAbDrawer::Update(aSelect);
}

void TLabelDrawerEx::PaintText(TCanvas &aCanvas, TRealPoint aPos, double aZoom) {
  // The painter for running mode has no edit mode: it keeps to the box and to the label's vertical
  // layout.
  TRealRect area = TextArea(aZoom);
  area.rLeft += aPos.rx;
  area.rRight += aPos.rx;
  area.rTop += aPos.ry;
  area.rBottom += aPos.ry;
  PaintRuns(*FText, aCanvas, area, FAttr->Spec ? FAttr->Spec->Layout() : tlCenter);
}

// ---- TCustomLabel ----

QStringList TCustomLabel::Runs(const QString &aText) {
  QStringList runs;
  TFracDraw::Fraction(WithoutBreaks(aText), runs);
  return runs;
}

// Sets the marks without splitting, which is enough for Import because Runs has already cut the
// text.
void TCustomLabel::MarkRuns() {
  TAbStrings &items = FAbSpec->Text().GetLines();
  for (int32_t i = 0; i < items.Last(); ++i)
    items.Objects(i)->EOLAttr = TFracDraw::HasFraction(items.Strings(i)) > 0 ? eaCustom : eaUnKnown;
}

void TCustomLabel::Import(const QString &aText, const TFont *aFont) {
  if (!FAbSpec) return;
  if (aFont) *FAbSpec->Font() = *aFont;
  TIFStrings &text = FAbSpec->Text();
  text.ClearText();
  // The item that remains after clearing would otherwise keep the extra spacing of the earlier
  // text.
  if (TStrAttr *first = text.GetItemAttr(0)) first->FCharExtra = 0;
  text.Import(Runs(aText), FAbSpec->Font().get());
  MarkRuns();
}

// The argument is not used; the base class is given false. An edit already running is left as it
// is.
void TCustomLabel::StartEdit(bool) {
  if (Editing() || !FAbSpec) return;
  TCustomEditor::StartEdit(false);
  // The base class may decline to start, and then neither the palette nor the focus is touched.
  if (!Editing()) return;
  if (IAbIO *io = FAbSpec->IO()) io->SaveLC();
  const TCoreContext *context = MakingContextOf(*this);
  if (IPaletteWindow *palette = context ? PaletteWindow(*context) : nullptr)
    palette->ShowLetterWin(FAbSpec.get(), this);
  // Comes last so that the focus ends up in the editor after the palette has been shown; losing
  // the focus ends the edit.
  FAbSpec->SetFocus();
}

void TCustomLabel::EndEdit() {
  // Read before the base class ends the edit, since afterwards there is no telling whether one was
  // running.
  const bool editing = Editing();
  TCustomEditor::EndEdit();
  if (!editing) return;
  const TCoreContext *context = MakingContextOf(*this);
  IPaletteWindow *palette = context ? PaletteWindowIfMade(*context) : nullptr;
  // The palette goes back to its page list only if it still shows the letters; a group chosen in
  // the meantime stays.
  if (palette && palette->GetThumGrroup() == QStringView(kLetterGroup))
    palette->SetPageList(QString::fromUtf16(kPageListTitle), 1);
}

void TCustomLabel::DrawLabel(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon, double aZoom,
                             IDrawer *aDrawer) {
  // The first corner of the polygon is the origin of the text, so an empty polygon draws nothing.
  if (!FAbSpec || aPolygon.empty()) return;
  IDrawer *drawer = aDrawer ? aDrawer : FAbSpec->Drawer();
  if (!drawer) return;
  const TRealPoint origin = aPolygon[0];
  drawer->PaintText(aCanvas, origin, aZoom);
  if (!FAbSpec->BorderLine()) return;
  const TRealRect clip = drawer->rClipRect(1.0);
  const TRealRect at{clip.rLeft + origin.rx, clip.rTop + origin.ry, clip.rRight + origin.rx,
                     clip.rBottom + origin.ry};
  if (!NearRect(at)) return;
  aCanvas.Pen().SetStyle(psDot);
  aCanvas.Pen().SetWidth(1);
  aCanvas.Brush().SetStyle(bsClear);
  aCanvas.Rectangle(RoundReal(at.rLeft), RoundReal(at.rTop), RoundReal(at.rRight),
                    RoundReal(at.rBottom));
}

void TCustomLabel::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) {
  DrawLabel(aCanvas, aPolygon, 1.0);
}

// ---- TLabelObj ----

TObjInfo TLabelObj::GetObjInfo() {
  TObjInfo info;
  info.IndexNo = 3000;
  info.ClassName = QStringLiteral("文字");
  info.Name = kinds::Label.toString();
  info.FormType = {otLine, otSurface, otText};
  info.ActType = {atShow, atDrag, atSize, atLineColor, atFaceColor, atSelectable, atAdsorb};
  info.Caption = QStringLiteral("ラベル");
  info.Hint = QStringLiteral("分数や1行の文章");
  info.FilePath = QStringLiteral("func_label.jpg");
  return info;
}

TObjParam TLabelObj::DefaultParam() {
  return TextParam(kinds::Label.toString(), 1);
}

TLabelObj::TLabelObj(const TObjParam &aParam) : TCustomLabel(aParam) {
  const bool exec = MakingContext().SysMode == smExec;
  FAbSpec = std::make_unique<TAbSpec>(
      AttrClass<TLabelAttr>(),
      [exec](const TRect &aRect, IIFStrings &aText) -> std::shared_ptr<IDrawer> {
        if (exec) return std::make_shared<TLabelDrawerEx>(aRect, aText);
        return std::make_shared<TLabelDrawer>(aRect, aText);
      },
      BoundsRect());
  FAbSpec->SetLabelObj(true);
  const TTextSettings &settings = TextSettings(MakingContext().Context());
  FAbSpec->Font()->SetName(settings.LabelFontName);
  FAbSpec->Font()->SetSize(settings.LabelFontSize);
  // The setting's vertical position is replaced: a new label is centred.
  FAbSpec->SetLayout(settings.LabelLayout);
  FAbSpec->SetLayout(tlCenter);
  Param.ObjName = kinds::Label.toString();
  SetDefBounds(kLabelBounds);
  FAbSpec->SetMargin({0, 0, 0, 0});
  FVisible = true;
}

TLabelObj::~TLabelObj() {
  // Done here, while FAbSpec and the rest of the label still exist; members and base classes are
  // destroyed after this body.
  ReleaseEditing();
}

void TLabelObj::CreateMode(TSysMode aMode) {
  FMaker = std::make_unique<TEditorMake>(this);
  if (aMode == smExec) FEx = std::make_unique<TLabelExe>(this);
}

void TLabelObj::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) {
  ZMDrawObj(aCanvas, aPolygon, 1.0);
}

void TLabelObj::ZMDrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon, double aZoom) {
  // The box is drawn from four corners, so a shorter polygon draws neither box nor text.
  if (aPolygon.size() < 4) return;
  const std::array<TPoint, 4> corners{RealPointToPoint(aPolygon[0]), RealPointToPoint(aPolygon[1]),
                                      RealPointToPoint(aPolygon[2]), RealPointToPoint(aPolygon[3])};
  PrepareCanvas(aCanvas);
  aCanvas.Polygon(corners);
  IDrawer *drawer = FAbSpec ? FAbSpec->Drawer() : nullptr;
  // The painter lays the text out in the box as drawn, then keeps the
  // object's own box for the page.
  if (drawer && aZoom != 1.0) drawer->SetRect(RealPointsBounds(aPolygon));
  DrawLabel(aCanvas, aPolygon, aZoom);
  if (drawer && aZoom != 1.0) drawer->SetRect(TextArea());
}

void TLabelObj::Open(int aPNo) {
  TCustomLabel::Open(aPNo);
  if (ContextOf(*this).MakeInfo().SysMode == smExec && FAbSpec && FAbSpec->Drawer())
    FAbSpec->Drawer()->UpdateWrap();
}

void TLabelObj::LoadOption(TMetaStream &aStream) {
  TCustomLabel::LoadOption(aStream);
  // Written as a negation so that a version that is not a number also counts as old. The old
  // record follows what the base class reads, so the order of the two must stay.
  if (!(FVersion >= 2.0f) && FAbSpec) LoadOldLabel(aStream);
}

// Rebuilds the text from an old record: fractions and stretches of symbols or other characters
// each become an item with a font of its own.
void TLabelObj::LoadOldLabel(TMetaStream &aStream) {
  const TOldTextRecord record = ReadOldText(aStream);
  const TFont &font = record.Font;
  const QString &stored = record.Text;

  FAbSpec->SetMargin({1.4, 0, 0, 0});
  FAbSpec->SetLayout(tlCenter);
  FAbSpec->SetKinsoku(false);
  FAbSpec->SetWordWrap({twNon});
  *FAbSpec->Font() = font;
  TIFStrings &text = FAbSpec->Text();
  text.ClearText();
  TAbStrings &items = text.GetLines();
  TAttr &layout = FAbSpec->LayoutObj();
  const QString math = kDefaultMathFontName;
  const QString gothic = QStringLiteral("ＭＳ ゴシック");
  bool first = true;
  // Each piece in the read font, in its own face, spacing and kind.
  const auto add = [&](const QString &aPiece, const QString &aFace, float aExtra, TEOLAttr aKind) {
    std::unique_ptr<TStrAttr> attr = layout.New(items.Last(), eaCrlf);
    // A separate font object for each piece, because the face differs between pieces and is set on
    // the object itself.
    auto pieceFont = std::make_shared<TFont>(font);
    pieceFont->SetName(aFace);
    attr->SetFont(std::move(pieceFont));
    attr->SetCelHeight(float(font.Size()));
    attr->FCharExtra = aExtra;
    attr->EOLAttr = aKind;
    // Inserting at Last() puts the piece just before the end-of-text item, so the pieces keep
    // their reading order.
    items.InsertItem(items.Last(), aPiece, std::move(attr));
    // Only the very first piece can widen the left margin: in the math font at size 20 it becomes
    // 1.4 + 2.0 = 3.4.
    if (first && aFace == math) FAbSpec->SetMargin({1.4 + std::abs(font.Size()) / 10.0, 0, 0, 0});
    first = false;
  };
  for (const QString &run : Runs(stored)) {
    if (TFracDraw::HasFraction(run) > 0) {
      QString numerator, denominator;
      TFracDraw::Parts(run, numerator, denominator);
      // Both parts must consist of symbols for the math font; one other character puts the whole
      // fraction in the gothic face.
      const bool symbols = AllFullWidthSymbols(numerator) && AllFullWidthSymbols(denominator);
      add(run, symbols ? math : gothic, 40, eaCustom);
      continue;
    }
    for (const QString &piece : SymbolPieces(run))
      add(piece, AllFullWidthSymbols(piece) ? math : gothic, AllFullWidthSymbols(piece) ? 25 : 0,
          eaUnKnown);
  }
  // The older faces' private codes become runs in the math font, as a
  // stored text's do when read.
  items.SplitPrivateRuns(MathFontName());
}

// Handles the command that sets the label's text and leaves others to the base class. The runs
// come from another label, item by item, or else from the text in the second argument. The command
// counts as handled even when there is no text object to fill.
bool TLabelObj::Data(const QString &aCommand, const QVariantList &aArg) {
  if (aCommand != kTextOwnValue) return TCustomLabel::Data(aCommand, aArg);
  if (!FAbSpec) return true;
  auto *source =
      aArg.isEmpty() ? nullptr : dynamic_cast<TLabelObj *>(aArg.at(0).value<TCommonObj *>());
  QStringList runs;
  // The source is used only when a third argument is present and does not ask for the calculated
  // value; otherwise the passed text counts.
  if (source && source != this && source->AbSpec() && aArg.size() >= 3 &&
      VariantToStr(aArg.at(2)) != kTextCalcValue) {
    TIFStrings &from = source->AbSpec()->Text();
    for (int32_t i = 0; i < from.Count(); ++i)
      runs << WithoutBreaks(from.GetItemText(i));
  } else {
    runs << WithoutBreaks(aArg.size() > 1 ? VariantToStr(aArg.at(1)) : QString());
  }
  // Each run continues after the one before.
  TIFStrings &text = FAbSpec->Text();
  int32_t at = 0;
  for (const QString &run : runs)
    at = text.ImportTextAt(run, at) + 1;
  // Splits and marks the fractions in the new text, which the import loop above does not do
  // itself.
  FAbSpec->LayoutObj().RegularForm(-1);
  return true;
}

} // namespace lumora
