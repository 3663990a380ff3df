/*
 * Turns mouse and key input into a selected range and a recorded highlight of it. SetEnd moves the
 * end and notes in CanUpdate whether it changed; Refresh acts on that note, and UpdateSelect
 * converts the ordered range from lines and columns to items and draws them into FSelectFile.
 * PaintTo plays that picture while FSelected holds. The mouse methods do not record, so Refresh
 * has to follow them, whereas ExtendTo does both.
 */
#include "text/Selector.h"

#include <algorithm>

#include "platform/graphics/Canvas.h"
#include "platform/ui/Clipboard.h"
#include "text/Attr.h"
#include "text/CaretInterfaces.h"
#include "text/Drawer.h"
#include "text/StrAttr.h"
#include "text/TextStore.h"

namespace lumora {

namespace {

bool Before(TCaretPos a, TCaretPos b) {
  return a.Line < b.Line || (a.Line == b.Line && a.Col < b.Col);
}

} // namespace

TSelector::TSelector(ILCCaret &aCaret, IIFStrings &aText) : FCaret(&aCaret), FText(&aText) {}

void TSelector::CancelSelect() {
  // The anchor and the moving end keep their positions, so a later SetEnd still measures from the
  // old anchor.
  FSelectTop = FSelectEnd = {-1, -1};
  FSelectFile.Clear();
  FSelected = false;
}

void TSelector::MouseDown(TMouseButton aButton, TShiftState aShift, int32_t aLine, int32_t aCol) {
  if (aButton != mbLeft) return;
  if (aShift.Contains(ssShift)) {
    // Shift extends from the kept anchor to the caret and ignores aLine and aCol, so the caret
    // must have been moved before this call.
    SetEnd(FCaret->LCPos());
  } else {
    CancelSelect();
    FBeginLC = FEndLC = {aLine, aCol};
  }
}

void TSelector::MouseMove(TShiftState aShift) {
  if (aShift.Contains(ssLeft)) SetEnd(FCaret->LCPos());
}

void TSelector::SetEnd(TCaretPos aPos) {
  CanUpdate = aPos != FEndLC;
  FSelected = aPos != FBeginLC;
  FEndLC = aPos;
}

void TSelector::ExtendTo(IDrawer &aDrawer, TCaretPos aPos) {
  SetEnd(aPos);
  Refresh(aDrawer, true);
}

bool TSelector::Refresh(IDrawer &aDrawer, bool aSelected) {
  if (!aSelected && !CanUpdate) {
    CancelSelect();
    return false;
  }
  // An end moved back onto the anchor selects nothing, so its picture is dropped; with a selection
  // and CanUpdate clear, the recorded picture stays as it is.
  if (!aSelected || !FSelected) {
    CancelSelect();
  } else if (CanUpdate) {
    const TRange r = SelectRenge();
    UpdateSelect(aDrawer, r.Top, r.Last);
  }
  CanUpdate = false;
  return true;
}

void TSelector::SelectAll() {
  if (FText->Count() <= 0) return; // only the end-of-text item
  FBeginLC = {0, 0};
  // A text has no more display lines than items, so the item count taken as a line lies past the
  // last text line and stands for the end-of-text item.
  FEndLC = {FText->Count(), 0};
  FSelected = CanUpdate = true;
}

void TSelector::SelectCell() {
  TAttr &layout = *FText->Attr();
  const int32_t item = layout.LCPosToIdx(FBeginLC).Line;
  FBeginLC = layout.IdxToLCPos({item, 0});
  FEndLC = layout.IdxToLCPos({item, MBLength(FText->GetItemText(item))});
  FSelected = CanUpdate = true;
}

TRange TSelector::SelectRenge() const {
  return Before(FEndLC, FBeginLC) ? TRange{FEndLC, FBeginLC} : TRange{FBeginLC, FEndLC};
}

void TSelector::SetMargin(const TRect &aDrawRect, const TRect &aMargin) {
  FDrawRect = aDrawRect;
  FMargin = aMargin;
}

void TSelector::PaintTo(TCanvas &aCanvas, int32_t aLeft, int32_t aTop) {
  if (FSelected) FSelectFile.Play(aCanvas, {aLeft, aTop});
}

QString TSelector::LineText(int32_t aLine, int32_t aFrom, int32_t aTo) const {
  TAttr &layout = *FText->Attr();
  QString out;
  int32_t col = 0;
  for (int32_t i = layout.LineToidx(aLine);; ++i) {
    const QString text = FText->GetItemText(i);
    const TStrAttr *attr = FText->GetItemAttr(i);
    const int32_t n = MBLength(text);
    const int32_t from = std::max(aFrom, col);
    const int32_t to = std::min(aTo, col + n);
    // Columns run on across the items of a line and MBMidStr counts from 1: with items "abc" and
    // "def", columns 2 to 5 give "c" from the first and "de" from the second.
    if (from < to)
      out += attr->EOLAttr == eaCustom ? text : MBMidStr(text, from - col + 1, to - from);
    col += n;
    if (attr->EOLAttr != eaUnKnown || i >= FText->Count() || col >= aTo) break;
  }
  return out;
}

void TSelector::CopyToClipboard() {
  const TRange r = SelectRenge();
  TLogScope scope(FCaret->Log(), FCaret);
  FCaret->Log().SetLogLC(r.Top);
  QString text;
  if (r.Top.Line == r.Last.Line)
    text = LineText(r.Top.Line, r.Top.Col, r.Last.Col);
  else
    FCaret->GetRangeText(r.Top, r.Last, text);
  ClipboardSetText(text);
}

void TSelector::PutCtlChars(uint16_t aCtrl) {
  if (aCtrl != 8 && aCtrl != 13 && aCtrl != 46) return;
  {
    TAbLog &log = FCaret->Log();
    TLogScope scope(log, FCaret);
    const TRange r = SelectRenge();
    if (FUndo) FUndo->Add(kUndoDelete, r.Top);
    QString cut;
    if (FCaret->DeleteRange(r.Top, r.Last, cut) < 1) {
      // Nothing but the end-of-text item is left: an empty first line is made again.
      log.SetLogLC({0, 0});
      FCaret->SplitLine();
    }
    log.SetLogLC(r.Top);
    if (aCtrl == 13) {
      FCaret->SplitLine();
      log.SetLogLC({r.Top.Line + 1, 0});
    }
  }
  CancelSelect();
}

void TSelector::UpdateSelect(IDrawer &aDrawer, TCaretPos aBegin, TCaretPos aEnd) {
  TMetafileCanvas canvas(FSelectFile); // replaces the previous picture when it ends
  if (aBegin.Line >= 0) FSelectTop = aBegin;
  if (aEnd.Line >= 0) FSelectEnd = aEnd;
  // The early returns from here on leave an empty picture, since the canvas replaces the old one
  // even when nothing was drawn.
  if (FSelectTop.Line < 0 || FSelectTop.Col < 0) return;

  TAttr &layout = *FText->Attr();
  const int32_t last = FText->Count();
  TCaretPos e = layout.LCPosToIdx(FSelectEnd);
  const int32_t t0 = layout.LineToidx(FText->GetDrawTop());
  if (e.Line < t0) return;
  TCaretPos s = layout.LCPosToIdx(FSelectTop);
  // A start at the end of "abc" in item 0, {0, 3}, has nothing to highlight there and moves to {1,
  // 0}; FSelectTop follows it.
  if (s.Line < last && FText->GetItemAttr(s.Line)->IsEOItem(s.Col)) {
    s = {s.Line + 1, 0};
    FSelectTop = layout.IdxToLCPos(s);
  }
  if (s.Line < t0) s = {t0, 0};
  // A range ending at a line start does not highlight that line; the item
  // before it is highlighted to its end, so an empty line there still shows
  // up to the right edge.
  bool toItemEnd = false;
  if (e.Col == 0 && e.Line > s.Line) {
    e = {e.Line - 1, MBLength(FText->GetItemText(e.Line - 1))};
    toItemEnd = true;
  }
  FSelected = s != e;
  if (!FSelected) return;

  FText->GetItemAttr(s.Line)->SetAttrTo(canvas, 1);
  const TPoint start = layout.LCToPos(canvas, layout.IdxToLCPos(s), false);
  const TRect clip = aDrawer.ClipRect();
  // The text area's right edge, the same for every line of the highlight.
  const int32_t right = clip.Right;
  const int32_t lineLeft = clip.Left;
  const int32_t pictureBottom = FDrawRect.Height() > 0 ? FDrawRect.Height() : clip.Bottom;
  TRect box{start.X + clip.Left, start.Y + clip.Top, right, start.Y + clip.Top};
  for (int32_t i = s.Line; i <= e.Line; ++i) {
    if (i > s.Line && i < e.Line && box.Bottom > pictureBottom) break;
    const TStrAttr *attr = FText->GetItemAttr(i);
    const int32_t from = i == s.Line ? s.Col : -1;
    const int32_t to = i == e.Line && !toItemEnd ? e.Col : -1;
    // DrawSelect sets the box to what it highlighted, so the right edge is restored before each
    // item.
    box.Right = right;
    const int32_t width = attr->DrawSelect(canvas, box, from, to);
    // After an item that ends its line the box goes below it, back to the left edge. A run inside
    // a line moves the box right by its width, and the -1 of an item that drew nothing moves it
    // nowhere.
    if (attr->EOLAttr != eaUnKnown && attr->EOLAttr != eaCustom) {
      box.Top = box.Bottom;
      box.Left = lineLeft;
    } else if (width > 0) {
      box.Left += width;
    }
  }
}

} // namespace lumora
