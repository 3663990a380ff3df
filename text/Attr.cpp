/*
 * Converts between items, display lines and pixels, and keeps the items of the store in normal
 * form. The conversions count the items whose kind ends a line, through EndsLine, and read a
 * line's height from that ending item; AutoLineHeight gives the items of a line a common cell
 * height. LCToPos and PosToIdx work at zoom 1 and put Y 0 at the store's first drawn line.
 * RegularForm walks the items and lets MergeNext delete or join them, so indexes taken before it
 * runs may no longer fit.
 */
#include "text/Attr.h"

#include <algorithm>
#include <cmath>

#include "core/geometry/Geometry.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"
#include "text/StrAttr.h"
#include "text/TextStore.h"

namespace lumora {

namespace {

// The text whose height places a caret: one blank stands for an empty text.
QString HeightText(const QString &aText) {
  return aText.isEmpty() ? QStringLiteral(" ") : aText;
}

} // namespace

// Passing null brings the canvas measure back, so Measure() has an object to refer to.
void TAttr::SetMeasure(std::shared_ptr<const TTextMeasure> aMeasure) {
  FMeasure = aMeasure ? std::move(aMeasure) : CanvasMeasure();
}

int32_t TAttr::GetFontSize(int32_t aLno) const {
  const TFont *font = GetFont(aLno);
  if (!font) return 0;
  return Round(font->Size() * double(font->PixelsPerInch()) / 96.0 * Zoom);
}

std::unique_ptr<TStrAttr> TAttr::New(TEOLAttr aEOL) {
  auto attr = std::make_unique<TStrAttribute>(this);
  attr->EOLAttr = aEOL;
  return attr;
}

std::unique_ptr<TStrAttr> TAttr::New(int32_t aPreLine, TEOLAttr aEOL) {
  const TStrAttr *source = FText->GetItemAttr(aPreLine);
  std::unique_ptr<TStrAttr> attr = New(aEOL == eaAuto ? eaCrlf : aEOL);
  if (!source) return attr;
  attr->Assign(*source);
  // Assign has copied the source's kind as well, so an explicit kind has to be set after it;
  // eaAuto leaves the copied one.
  if (aEOL != eaAuto) attr->EOLAttr = aEOL;
  attr->LineId = aPreLine;
  if (attr->Font()) attr->SetCelHeight(float(attr->Font()->Size()));
  return attr;
}

QString TAttr::GetText(const TStrAttr *aObj) const {
  return FText->TextOfAttr(aObj);
}

TFont *TAttr::GetFont(int32_t aLno) const {
  const TStrAttr *attr = GetStrAttr(aLno);
  return attr ? attr->Font().get() : nullptr;
}

void TAttr::SetFont(int32_t aLno, std::shared_ptr<TFont> aValue) {
  if (TStrAttr *attr = GetStrAttr(aLno)) attr->SetFont(std::move(aValue));
}

TStrAttr *TAttr::GetStrAttr(int32_t aLno) const {
  return FText->GetItemAttr(aLno);
}

void TAttr::SetStrAttr(int32_t aLno, std::unique_ptr<TStrAttr> aValue) {
  FText->SetItemAttr(aLno, std::move(aValue));
}

bool TAttr::EndsLine(int32_t i) const {
  return GetStrAttr(i)->EOLAttr != eaUnKnown;
}

int32_t TAttr::LineToidx(int32_t aLine) {
  if (aLine <= 0) return 0;
  const int32_t last = FText->Count();
  int32_t ends = 0;
  for (int32_t i = 0; i < last; ++i)
    if (EndsLine(i) && ++ends == aLine) return i + 1;
  return last;
}

TPoint TAttr::LCToPos(TCanvas &aCanvas, TCaretPos aLCPos, bool aCaretTop) {
  const int32_t top = LineToidx(FText->GetDrawTop());
  const int32_t first = LineToidx(aLCPos.Line);
  double y = 0;
  for (int32_t i = top; i < first; ++i)
    if (EndsLine(i)) y += GetStrAttr(i)->RealHeight(1);
  // At most one of the two loops runs, as first lies either behind top or before it; this one
  // makes Y negative.
  for (int32_t i = first; i < top; ++i) // a line above the first drawn one
    if (EndsLine(i)) y -= GetStrAttr(i)->RealHeight(1);
  if (aCaretTop) {
    const int32_t item = LCPosToIdx(aLCPos).Line;
    const TStrAttr *attr = GetStrAttr(item);
    attr->SetAttrTo(aCanvas, 1);
    y += attr->RealHeight(1) - Measure().TextHeight(aCanvas, HeightText(FText->GetItemText(item)));
  }
  TPoint p;
  p.Y = int32_t(std::floor(y));
  const int32_t last = FText->Count();
  int32_t col = aLCPos.Col;
  // Each run uses up its share of the columns. With runs "abc" and "de", column 4 takes all of the
  // first and "d" of the second. The walk stops at the line's end, so a larger column gives the
  // right end of the line.
  for (int32_t i = first; col > 0; ++i) {
    const QString part = MBLeftStr(FText->GetItemText(i), col);
    if (!part.isEmpty()) {
      GetStrAttr(i)->SetAttrTo(aCanvas, 1);
      p.X += Measure().TextWidth(aCanvas, part);
      col -= MBLength(part);
    }
    if (EndsLine(i) || i >= last) break;
  }
  return p;
}

TCaretPos TAttr::PosToIdx(TCanvas &aCanvas, TPoint aPos) {
  const int32_t last = FText->Count();
  // The line at the height: the first whose bottom lies below the point.
  int32_t a = LineToidx(FText->GetDrawTop());
  double bottom = 0;
  for (int32_t i = a;; ++i) {
    // Runs inside a line add no height. The loop stops at the latest on the end-of-text item,
    // whose kind has to end a line for that.
    if (!EndsLine(i)) continue;
    bottom += GetStrAttr(i)->RealHeight(1);
    // A point above the first drawn line has a negative Y and so lands on that first line.
    if (std::floor(bottom) > aPos.Y) break;
    if (i >= last) return {last, 0}; // below the text
    a = i + 1;
  }
  const TTextMeasure &measure = Measure();
  int32_t col = 0;
  if (aPos.X > 0) {
    int32_t x0 = 0;
    // Whole runs left of the point are passed and their widths summed in x0; the line's last run
    // is kept even when the point lies to the right of it.
    while (a < last && !EndsLine(a)) {
      GetStrAttr(a)->SetAttrTo(aCanvas, 1);
      const int32_t w = measure.TextWidth(aCanvas, FText->GetItemText(a));
      if (x0 + w >= aPos.X) break;
      x0 += w;
      ++a;
    }
    const QString text = FText->GetItemText(a);
    const int32_t n = MBLength(text);
    if (n > 0) {
      GetStrAttr(a)->SetAttrTo(aCanvas, 1);
      auto width = [&](int32_t k) {
        return k <= 0 ? 0 : measure.TextWidth(aCanvas, MBLeftStr(text, k));
      };
      // The first character whose right edge reaches the point (the last
      // one when none does); widths grow with the prefix.
      int32_t lo = 1, hi = n;
      while (lo < hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (x0 + width(mid) >= aPos.X)
          hi = mid;
        else
          lo = mid + 1;
      }
      const int32_t w = width(lo);
      // Half of the hit character decides the side. With right edges at 10 and 20, X 14 hits the
      // second character and is at most 20 - 5, giving column 1; X 16 gives column 2.
      const int32_t half = (w - width(lo - 1)) / 2;
      col = aPos.X <= x0 + w - half ? lo - 1 : lo;
    }
  }
  // The end of a run is the start of the run after it on the same line.
  if (a < last && !EndsLine(a) && col == MBLength(FText->GetItemText(a)) && a + 1 < last)
    return {a + 1, 0};
  return {a, col};
}

int32_t TAttr::LineHeight(int32_t aLno) const {
  return int32_t(std::floor(GetStrAttr(aLno)->RealHeight(Zoom)));
}

// The base layout remembers nothing and answers null.
TStrAttr *TAttr::SaveAttr(const TCanvas &, const TStrAttr &) {
  return nullptr;
}

// Uses the layout's Zoom, where the position conversions above select formats at 1.
TStrAttr *TAttr::SetAttrTo(TCanvas &aCanvas, int32_t aLine) {
  TStrAttr *attr = GetStrAttr(aLine);
  if (attr) attr->SetAttrTo(aCanvas, Zoom);
  return attr;
}

// Expects an item of kind eaUnKnown or eaAutoRet. Answering a again makes the caller look at the
// item that has moved into that place.
int32_t TAttr::MergeNext(int32_t a) {
  TStrAttr *attr = GetStrAttr(a);
  if (FText->GetItemText(a).isEmpty()) {
    FText->DeleteItem(a);
    // The run before may now meet a run it can merge with.
    if (a > 0) {
      const TEOLAttr before = GetStrAttr(a - 1)->EOLAttr;
      if (before == eaUnKnown || before == eaAutoRet) return a - 1;
    }
    return a;
  }
  const TStrAttr *next = GetStrAttr(a + 1);
  if (next->EOLAttr == eaCustom) return a + 1;
  // The end-of-text item is not merged into. Item a becomes the paragraph's end instead, and on
  // the next look its new kind lets the caller move on.
  if (FText->IsLastItem(a + 1)) {
    attr->EOLAttr = eaCrlf;
    return a;
  }
  if (!attr->Equal(next)) return a + 1;
  // The joined text goes into the successor, so its kind survives and that of item a is dropped:
  // "ab" with eaAutoRet before "cd" with eaCrlf becomes "abcd" with eaCrlf.
  FText->SetItemText(a + 1, FText->GetItemText(a) + FText->GetItemText(a + 1));
  FText->DeleteItem(a);
  return a;
}

int32_t TAttr::RegularForm(int32_t aid) {
  if (FText->Count() < 1) return aid;
  auto merges = [&](int32_t i) {
    const TEOLAttr kind = GetStrAttr(i)->EOLAttr;
    return kind == eaUnKnown || kind == eaAutoRet;
  };
  if (aid < 0) {
    for (int32_t i = 0; i < FText->Count();)
      i = merges(i) ? MergeNext(i) : i + 1;
    return aid;
  }
  // The walk back stops behind an eaCrlf item or at item 0. MergeNext therefore cannot step back
  // past first, and first remains valid as the answer.
  int32_t first = std::min(aid, FText->Count());
  while (first > 0 && GetStrAttr(first - 1)->EOLAttr != eaCrlf)
    --first;
  // Count is read again on each turn because MergeNext deletes items.
  for (int32_t i = first; i < FText->Count() && GetStrAttr(i)->EOLAttr != eaCrlf;)
    i = merges(i) ? MergeNext(i) : i + 1;
  return first;
}

void TAttr::AutoLineHeight(TCanvas &) {
  const int32_t last = FText->Count();
  int32_t start = 0;
  int32_t max = 0;
  for (int32_t i = 0; i < last; ++i) {
    TStrAttr &attr = *GetStrAttr(i);
    const int32_t size = attr.Font() ? std::abs(attr.Font()->Size()) : 0;
    switch (attr.EOLAttr) {
    case eaUnKnown:
      if (!FText->GetItemText(i).isEmpty()) max = std::max(max, size);
      break;
    case eaCrlf:
    case eaAutoRet:
    case eaWrapped:
    case eaCustom:
    case eaAuto:
      max = std::max(max, size);
      // Sizes 12, 24 and 18 on one line give all three items 24. A line on which no font size
      // counted keeps the heights it had.
      if (max > 0)
        for (int32_t j = start; j <= i; ++j)
          GetStrAttr(j)->SetCelHeight(float(max));
      max = 0;
      start = i + 1;
      break;
    default:
      break;
    }
  }
}

} // namespace lumora
