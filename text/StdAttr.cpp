#include "text/StdAttr.h"

#include <algorithm>
#include <cmath>

#include "core/geometry/Geometry.h"
#include "platform/graphics/Canvas.h"
#include "text/Drawer.h"
#include "text/StrAttr.h"
#include "text/TextStore.h"

namespace lumora {

bool IsLineStartProhibited(QStringView aChar) {
  static const QString kProhibited = QStringLiteral("、。，．？！）〕］｝〉》」』】､｡,.?!)]}｣ﾞﾟ");
  return aChar.size() == 1 && kProhibited.contains(aChar.front());
}

// ---- TAbAttr ----

TAbAttr::TAbAttr(IIFStrings &aIFStrings) : TAttr(aIFStrings), FsvAttr(*this) {}

TCaretPos TAbAttr::IdxToLCPos(TCaretPos aLCIdx) {
  int32_t line = 0, col = 0;
  const int32_t end = std::min(aLCIdx.Line, FText->Count() + 1);
  for (int32_t i = 0; i < end; ++i) {
    if (EndsLine(i)) {
      ++line;
      col = 0;
    } else {
      col += MBLength(FText->GetItemText(i));
    }
  }
  return {line, col + aLCIdx.Col};
}

TCaretPos TAbAttr::LCPosToIdx(TCaretPos aLCPos) {
  if (aLCPos == TCaretPos{0, 0}) return {0, 0};
  const int32_t last = FText->Count();
  int32_t k = 0;
  if (aLCPos.Line > 0) {
    k = LineToidx(aLCPos.Line);
    if (k >= last) return {last, aLCPos.Col};
  }
  int32_t col = aLCPos.Col;
  if (col > 0) {
    int32_t sum = 0;
    while (k < last && !EndsLine(k)) {
      const int32_t n = MBLength(FText->GetItemText(k));
      sum += n;
      if (sum >= aLCPos.Col) break;
      col -= n;
      ++k;
    }
  }
  return {k, col};
}

TStrAttr *TAbAttr::SaveAttr(const TCanvas &aCanvas, const TStrAttr &aAttr) {
  return FsvAttr.Add(&aCanvas, aAttr);
}

void TAbAttr::UnWrapText(int32_t aIdx) {
  for (int32_t i = std::max(aIdx, 0); i < FText->Count();) {
    TStrAttr *attr = GetStrAttr(i);
    if (attr->EOLAttr == eaCrlf || FText->IsLastItem(i + 1)) return;
    const TStrAttr *next = GetStrAttr(i + 1);
    if (!attr->Equal(next)) {
      ++i;
      continue;
    }
    FText->SetItemText(i, FText->GetItemText(i) + FText->GetItemText(i + 1));
    attr->Assign(*next);
    FText->DeleteItem(i + 1);
  }
}

// ---- TStdAttr ----

void TStdAttr::SetKinsoku(IDrawer *aDrawer, bool aKinsoku) {
  if (FKinsoku == aKinsoku) return;
  FKinsoku = aKinsoku;
  WrapAll(aDrawer);
  if (aDrawer) aDrawer->Update(true);
}

int32_t TStdAttr::WrapWidth(IDrawer &aSender) {
  return Round(aSender.DrawWidth() * Zoom);
}

void TStdAttr::WrapAll(IDrawer *aSender) {
  if (!aSender) return;
  FDrawer = aSender;
  FWidth = WrapWidth(*aSender);
  if (FWidth <= 0) return;
  RegularForm(-1);
  // Always forward: a paragraph start reached back to (a stored line end
  // of another kind before it) would otherwise be wrapped again for ever.
  for (int32_t b = 0; b < FText->Count();)
    b = std::max(WrapParagraph(b), b + 1);
}

void TStdAttr::WrapLine(IDrawer *aDrawer, int32_t aLno) {
  if (!aDrawer) return;
  FDrawer = aDrawer;
  FWidth = aDrawer->DrawWidth();
  if (FWidth <= 0) return;
  WrapParagraph(aLno);
  AutoLineHeight(aDrawer->Canvas());
}

namespace {

// Widths beyond any page (a damaged font size or spacing) are held to it, so
// that the sums of a line's runs stay within an int.
constexpr int64_t kWidestRun = 1 << 24;

int32_t HeldWidth(int64_t aWidth) {
  return int32_t(std::clamp(aWidth, -kWidestRun, kWidestRun));
}

} // namespace

int32_t TStdAttr::RunWidth(TCanvas &aCanvas, int32_t aLno, const QString &aText) {
  if (aText.isEmpty()) return 0;
  SetAttrTo(aCanvas, aLno);
  return HeldWidth(Measure().TextWidth(aCanvas, aText));
}

int32_t TStdAttr::FitCount(int32_t i, const QString &s, int32_t x) {
  TCanvas &canvas = FDrawer->Canvas();
  const int32_t n = MBLength(s);
  auto fits = [&](int32_t k) { return x + RunWidth(canvas, i, MBLeftStr(s, k)) <= FWidth; };
  // The longest prefix that fits: double the count while it fits, then
  // halve the interval; prefix widths grow with the prefix, so this finds
  // what counting character by character finds, with far fewer measurings.
  int32_t lo = 0; // fits (none when even one character does not)
  int32_t hi = 1; // the smallest count not known to fit
  while (hi <= n && fits(hi)) {
    lo = hi;
    hi *= 2;
  }
  hi = std::min(hi, n + 1);
  while (hi - lo > 1) {
    const int32_t mid = lo + (hi - lo) / 2;
    (fits(mid) ? lo : hi) = mid;
  }
  int32_t count = std::max(lo, 1);
  // One closing mark or punctuation after the cut stays on the line.
  if (FKinsoku && count < n && IsLineStartProhibited(MBMidStr(s, count + 1, 1))) ++count;
  return count;
}

int32_t TStdAttr::WrapParagraph(int32_t a) {
  if (a >= FText->Count()) {
    if (a <= 0) return a;
    a = FText->Count() - 1;
  }
  a = std::max(a, 0);
  while (a > 0 && GetStrAttr(a - 1)->EOLAttr != eaCrlf)
    --a;
  UnWrapText(a);
  TCanvas &canvas = FDrawer->Canvas();
  int32_t i = a;
  int32_t x = 0;
  while (i < FText->Count()) {
    TStrAttr *attr = GetStrAttr(i);
    const QString s = FText->GetItemText(i);
    const bool joins = attr->EOLAttr == eaUnKnown || attr->EOLAttr == eaAutoRet;
    const int32_t c = RunWidth(canvas, i, s);
    // A custom item is atomic: it stays whole.
    if (x + c <= FWidth || attr->EOLAttr == eaCustom) {
      if (FText->IsLastItem(i + 1)) {
        if (joins) attr->EOLAttr = eaCrlf;
        return i + 1;
      }
      // The line is not full here: an automatic break from before goes.
      if (attr->EOLAttr == eaAutoRet) attr->EOLAttr = eaUnKnown;
      if (EndsLine(i)) return i + 1;
      x += c;
      ++i;
      continue;
    }
    // Cut the run into lines; the last part stays in the item.
    QString rest = s;
    for (;;) {
      const int32_t cut = FitCount(i, rest, x);
      if (cut < MBLength(rest)) {
        QString head, tail;
        MBSplitStr(rest, cut, &head, &tail);
        FText->InsertWrap(i, head, New(i, eaAutoRet));
        ++i;
        rest = tail;
        x = 0;
        continue;
      }
      // All of the rest stands on this line: it fits, or it was kept whole
      // (one character wider than the line, or a prohibited last character
      // pulled up), and then the next run starts a new line.
      FText->SetItemText(i, rest);
      attr = GetStrAttr(i);
      const int32_t w = RunWidth(canvas, i, rest);
      if (FText->IsLastItem(i + 1)) {
        if (joins) attr->EOLAttr = eaCrlf;
        return i + 1;
      }
      if (!joins) return i + 1;
      if (x + w <= FWidth) {
        attr->EOLAttr = eaUnKnown;
        x += w;
      } else {
        attr->EOLAttr = eaAutoRet;
        x = 0;
      }
      ++i;
      break;
    }
  }
  return FText->Count();
}

// ---- TCustomAttr ----

int32_t TCustomAttr::WrapWidth(IDrawer &aSender) {
  return aSender.DrawWidth();
}

int32_t TCustomAttr::RunWidth(TCanvas &aCanvas, int32_t aLno, const QString &aText) {
  if (aText.isEmpty()) return 0;
  return HeldWidth(int64_t(TStdAttr::RunWidth(aCanvas, aLno, aText)) -
                   aCanvas.GetTextCharacterExtra());
}

} // namespace lumora
