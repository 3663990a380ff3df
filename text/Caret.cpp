/*
 * Edits a text kept as a run of formatted items, addressed through a caret given as line and
 * column. A position passes through the layout to become an item index and an offset in it, the
 * store is changed there, and the drawer wraps again where needed. While a log is open the
 * position lives in FLog and the real caret stays hidden; closing the outermost log moves it once.
 * Methods that set FLog without opening a scope rely on the caller's. An item marked eaUnKnown
 * runs on into the next, so one line can span several items.
 */
#include "text/Caret.h"

#include <QRegularExpression>
#include <algorithm>
#include <limits>
#include <utility>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "text/Attr.h"
#include "text/Drawer.h"
#include "text/Selector.h"
#include "text/StrAttr.h"
#include "text/TextStore.h"

namespace lumora {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

bool IsFractionText(const QString &aText) {
  return aText.contains(QLatin1String("@frac_")) || aText.contains(QLatin1String("@frac("));
}

// Spaces and control characters at both ends of a pasted text.
QString TrimPasted(const QString &aText) {
  // A text of nothing but such characters ends with from equal to to and gives an empty string.
  qsizetype from = 0, to = aText.size();
  while (from < to && aText.at(from).unicode() <= 0x20)
    ++from;
  while (to > from && aText.at(to - 1).unicode() <= 0x20)
    --to;
  return aText.mid(from, to - from);
}

} // namespace

// One trailing break ends the last line instead of opening another: "a\r\nb\r\n" gives "a" and
// "b", while "a\n\n" gives "a" and an empty line. A lone break gives one empty line, an empty text
// no line at all.
QStringList SplitTextLines(const QString &aText) {
  // The pair stands first among the alternatives, so CR LF counts as one break and not two.
  static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
  QStringList lines = aText.split(breaks);
  if (!lines.isEmpty() && lines.last().isEmpty() && lines.size() > 1) lines.removeLast();
  if (aText.isEmpty()) lines.clear();
  return lines;
}

// ---- TLogPos ----

void TLogPos::SetCol(int32_t aValue) {
  // Besides the position, every set widens the box from FTopLeft to FBottomRight, which
  // ChangedRect later turns into pixels.
  FCurrent.Col = aValue;
  FTopLeft.Col = std::min(FTopLeft.Col, aValue);
  FBottomRight.Col = std::max(FBottomRight.Col, aValue);
}

void TLogPos::SetLine(int32_t aValue) {
  FCurrent.Line = aValue;
  FTopLeft.Line = std::min(FTopLeft.Line, aValue);
  FBottomRight.Line = std::max(FBottomRight.Line, aValue);
}

void TLogPos::SetLogLC(TCaretPos aValue) {
  SetCol(aValue.Col);
  SetLine(aValue.Line);
}

// Logs nest: only the outermost call reads the real caret and starts the box afresh, so an edit
// built from other edits keeps one position and one box throughout.
void TLogPos::BeginLog(ILCCaret *aLCCaret) {
  if (++FDepth != 1) return;
  FCaret = aLCCaret;
  FCaret->SetCaretVisible(false);
  FCurrent = FCaret->LCPos();
  FTopLeft = FBottomRight = FCurrent;
}

void TLogPos::EndLog() {
  if (--FDepth > 0) return;
  // Surplus calls must not leave a negative depth, or the next BeginLog would not count as the
  // outermost.
  FDepth = 0;
  if (!FCaret) return; // never opened: there is no caret to move
  FCaret->SetLCPos(FCurrent);
  FCaret->SetCaretVisible(true);
}

bool TLogPos::Move(int32_t aLine, int32_t aCol) {
  const TCaretPos to{FCurrent.Line + aLine, FCurrent.Col + aCol};
  if (to.Line < 0 || to.Col < 0) return false;
  SetLogLC(to);
  return true;
}

// ---- TAbCaret ----

TAbCaret::TAbCaret(IIFStrings &aText, IDrawer &aDrawer) : FIFText(&aText), FDrawer(&aDrawer) {}

TAbCaret::~TAbCaret() = default;

TAttr &TAbCaret::Layout() const {
  return *FIFText->Attr();
}

// With no caret attached, a 4 x 4 bitmap is made on first use and kept, as the layout needs a
// canvas for its measurements.
TCanvas &TAbCaret::MeasureCanvas() {
  if (FCaretIO) return FCaretIO->Canvas();
  if (!FScratch) {
    FScratch = std::make_unique<TBitmap>();
    FScratch->SetSize(4, 4);
  }
  return FScratch->Canvas();
}

// An attached caret stores no line and column: they are worked out from its pixel position at each
// call. Detached, the last position set is returned.
TCaretPos TAbCaret::LCPos() {
  if (!FCaretIO) return FDetachedPos;
  TAttr &layout = Layout();
  return layout.IdxToLCPos(layout.PosToIdx(MeasureCanvas(), FCaretIO->GetCaretPos()));
}

void TAbCaret::SetLCPos(TCaretPos aPos) {
  if (!FCaretIO) {
    FDetachedPos = aPos;
    return;
  }
  TAttr &layout = Layout();
  // The caret-top point, so that a caret as high as the text ends at the
  // bottom of its line.
  const TPoint pt = layout.LCToPos(MeasureCanvas(), aPos, true);
  FCaretIO->SetCaret(layout.LCPosToIdx(aPos).Line, pt);
}

TCaretPos TAbCaret::PosToLC(TPoint aPoint) {
  TAttr &layout = Layout();
  TCaretPos p = layout.IdxToLCPos(layout.PosToIdx(MeasureCanvas(), aPoint));
  if (p.Line < 0) p.Line = 0;
  return p;
}

// During a log the real caret still stands where it was, so reading it would give a stale
// position.
TCaretPos TAbCaret::Current() {
  return FLog.Loging() ? FLog.LogLC() : LCPos();
}

TCaretPos TAbCaret::SelectedPos() {
  if (FCaretIO) {
    const TAbSelector &selector = FCaretIO->Selector();
    if (selector.Selected()) return selector.SelectRenge().Top;
  }
  return Current();
}

void TAbCaret::SetCaretVisible(bool aValue) {
  if (FCaretIO) FCaretIO->SetCaretVisible(aValue);
}

// The bottom edge is the top of the line after the lowest one touched, so that this line is
// covered in full. The swaps keep the rectangle upright when the right end of the box measures
// left of its start.
TRect TAbCaret::ChangedRect() {
  TAttr &layout = Layout();
  TCanvas &canvas = MeasureCanvas();
  const TCaretPos tl = FLog.TopLeft(), br = FLog.BottomRight();
  const TPoint topLeft = layout.LCToPos(canvas, tl, true);
  TRect r;
  r.Left = topLeft.X;
  r.Top = topLeft.Y;
  r.Right = layout.LCToPos(canvas, br, true).X;
  r.Bottom = layout.LCToPos(canvas, {br.Line + 1, br.Col}, true).Y;
  if (r.Bottom < r.Top) std::swap(r.Top, r.Bottom);
  if (r.Left > r.Right) std::swap(r.Left, r.Right);
  return r;
}

// The result tells whether the caret moved in pixels, not whether the position was valid: a step
// that the layout maps back to the same point returns false. Inside the method the real caret is
// used, not the log.
bool TAbCaret::Move(int32_t aLine, int32_t aCol) {
  if (aLine == 0 && aCol == 0) return false;
  if (!FCaretIO) return false;
  const TPoint old = FCaretIO->GetCaretPos();
  const TCaretPos p = LCPos();
  TCaretPos t{p.Line + aLine, p.Col + aCol};
  if (t.Line < 0 || t.Col < 0) return false;
  TAttr &layout = Layout();
  // The item is looked up on the starting line with the new column; the checks below concern the
  // item being left.
  const TCaretPos idx = layout.LCPosToIdx({p.Line, t.Col});
  const int32_t i = idx.Line;
  const int32_t count = FIFText->Count();
  const bool endItem = FIFText->GetItemAttr(i)->EOLAttr == eaEof || i >= count;
  if (aLine > 0) {
    if (endItem && FIFText->GetBottomLine() - FIFText->GetDrawTop() <= count) return false;
    if (!endItem && count < t.Line) return false;
  }
  if (FIFText->GetItemAttr(i)->EOLAttr == eaCustom) {
    t = layout.IdxToLCPos(idx); // an atomic item keeps the caret on its line
  } else if (FIFText->GetBottomLine() < t.Line) {
    return false; // never below the last visible line
  }
  SetLCPos(t);
  const TPoint now = FCaretIO->GetCaretPos();
  if (aLine == 0) return now.X != old.X;
  if (aCol == 0) return now.Y != old.Y;
  const bool emptyLine = LineTextAt(t.Line).isEmpty();
  // An empty line offers no column to move to, so for a diagonal step the vertical change alone
  // decides.
  if (emptyLine) return now.Y != old.Y;
  return now.X != old.X && now.Y != old.Y;
}

void TAbCaret::Clear() {
  FIFText->ClearText();
  SetLCPos({0, 0});
  // A log that is open would otherwise put the caret back at its old position when it closes.
  FLog.SetLogLC({0, 0});
}

// Joins the line to the one above by letting the item before it run on. Before the last item a
// hard line end is kept instead; item 0 has nothing to join to.
void TAbCaret::JoinLine(int32_t aLine) {
  const int32_t i = Layout().LCPosToIdx({aLine, 0}).Line;
  if (i < 1) return;
  FIFText->GetItemAttr(i - 1)->EOLAttr = FIFText->IsLastItem(i) ? eaCrlf : eaUnKnown;
}

// Drops an emptied item but hands its line end to the item before, so the line still ends; a
// custom item before it keeps its own kind. The first item, the last and the end item stay.
void TAbCaret::RemoveEmptied(int32_t aItem) {
  TStrAttr *attr = FIFText->GetItemAttr(aItem);
  const TEOLAttr kind = attr->EOLAttr;
  if (kind == eaEof || aItem < 1 || FIFText->IsLastItem(aItem)) return;
  TStrAttr *before = FIFText->GetItemAttr(aItem - 1);
  if (before->EOLAttr != eaCustom) before->EOLAttr = kind;
  FIFText->DeleteItem(aItem);
}

// Deletes within one item or one line break and returns how much of the count that used, 0 when
// nothing can go. With "abc", offset 1 and a count of 5, m is min(5, 2) = 2: "bc" goes and 3 are
// left for the next step.
int32_t TAbCaret::DeleteStep(int32_t aCount, QString &aText) {
  TAttr &layout = Layout();
  TCaretPos idx = layout.LCPosToIdx(FLog.LogLC());
  int32_t i = std::clamp(idx.Line, 0, FIFText->Count());
  int32_t c = idx.Col;
  bool brk = false;
  // At the end of an item the deletion acts on what follows: the line break if the item has one,
  // otherwise the start of the next item.
  if (FIFText->GetItemAttr(i)->IsEOItem(c)) {
    if (FIFText->IsLastItem(i)) return 0; // at the very end: nothing follows
    const TEOLAttr k = FIFText->GetItemAttr(i)->EOLAttr;
    brk = k != eaUnKnown && k != eaCustom; // a line break lies here
    ++i;
    c = 0;
  }
  TStrAttr *attr = FIFText->GetItemAttr(i);
  if (c == 0 && attr->EOLAttr == eaCustom) {
    // An atomic item (a fraction) goes whole; the rest of the count is dropped.
    aText = FIFText->GetItemText(i);
    FIFText->DeleteItem(i);
    return std::max(aCount, 1);
  }
  QString s = FIFText->GetItemText(i);
  const int32_t n = MBLength(s);
  if (brk) {
    if (FIFText->IsLastItem(i) || n > 0)
      FIFText->GetItemAttr(i - 1)->EOLAttr = eaUnKnown; // the two lines become one
    else
      RemoveEmptied(i); // the empty line goes; the line end stays
    aText = kCrLf;
    return 1;
  }
  if (n - c <= 0) return 0;
  const int32_t m = std::max(1, std::min(aCount, n - c));
  QString cut;
  MBCutStr(s, c + 1, m, cut);
  aText = cut;
  FIFText->SetItemText(i, s);
  // An emptied item that carries a line end is removed through RemoveEmptied; one that merely runs
  // on is left empty.
  if (s.isEmpty() && attr->EOLAttr != eaUnKnown) RemoveEmptied(i);
  return m;
}

void TAbCaret::DeleteChars(int32_t aCount, QString &aText) {
  TLogScope scope(FLog, this);
  aText.clear();
  bool first = true;
  while (aCount > 0) {
    QString step;
    const int32_t used = DeleteStep(aCount, step);
    // Without this stop the count would not shrink and the loop would not end.
    if (used <= 0) break; // nothing left to delete here
    if (first) aText = step;
    first = false;
    aCount -= used;
  }
}

// Opens no log itself, so the caret follows to aFrom only if the caller holds one open. Items are
// emptied, not deleted, which keeps the indexes a and b valid through the loop. With hard-ended
// "abc", "def" and "ghi", from offset 1 of the first to 2 of the third, aText becomes "bc", "def"
// and "gh" joined by CR LF, and the line left reads "ai".
int32_t TAbCaret::DeleteRange(TCaretPos aFrom, TCaretPos aTo, QString &aText) {
  aText.clear();
  FLog.SetLogLC(aFrom);
  TAttr &layout = Layout();
  const int32_t last = FIFText->Count();
  const TCaretPos a = layout.LCPosToIdx(aFrom);
  TCaretPos b = layout.LCPosToIdx(aTo);
  if (a.Line >= last) return FIFText->Count(); // the end item is never changed
  if (a.Line == b.Line) {
    QString s = FIFText->GetItemText(a.Line);
    if (FIFText->GetItemAttr(a.Line)->EOLAttr == eaCustom) {
      // A custom item goes whole or not at all: the range must begin at its start and reach past
      // it.
      if (a.Col <= 0 && b.Col != 0) {
        aText = s;
        FIFText->SetItemText(a.Line, QString());
      }
    } else if (b.Col > a.Col) {
      MBCutStr(s, a.Col + 1, std::min(b.Col, MBLength(s)) - a.Col, aText);
      FIFText->SetItemText(a.Line, s);
    }
    return FIFText->Count();
  }
  // Several items: the first keeps its head, those between are emptied, the
  // last loses its head; the lines join into the first item's line.
  const auto take = [&](int32_t aItem, bool aWhole, int32_t aKeepHead, int32_t aCutHead) {
    // aCutHead of 0 or more removes that many characters from the front; -1 keeps the first
    // aKeepHead and removes the rest. The result tells whether the item ended a line before the
    // caller changes its mark.
    TStrAttr *attr = FIFText->GetItemAttr(aItem);
    const QString s = FIFText->GetItemText(aItem);
    const bool custom = attr->EOLAttr == eaCustom;
    const bool endsLine = attr->EOLAttr != eaUnKnown && !custom;
    QString part;
    if (custom) {
      if (aWhole) {
        part = s;
        FIFText->SetItemText(aItem, QString());
      }
    } else if (aCutHead >= 0) {
      part = MBLeftStr(s, aCutHead);
      FIFText->SetItemText(aItem, MBMidStr(s, aCutHead + 1, kMaxCount));
    } else {
      const int32_t keep = std::max(aKeepHead, 0);
      part = MBMidStr(s, keep + 1, kMaxCount);
      FIFText->SetItemText(aItem, MBLeftStr(s, keep));
    }
    aText += part;
    return endsLine;
  };
  // A range past the end is cut back to the end item, which the loop and the last step both leave
  // alone.
  if (b.Line > last) b = {last, 0};
  for (int32_t i = a.Line; i < b.Line; ++i) {
    const bool endsLine = i == a.Line ? take(i, a.Col <= 0, a.Col, -1) : take(i, true, 0, -1);
    if (FIFText->GetItemAttr(i)->EOLAttr != eaCustom) FIFText->GetItemAttr(i)->EOLAttr = eaUnKnown;
    if (endsLine) aText += kCrLf;
  }
  if (b.Line < last) take(b.Line, b.Col != 0, 0, std::max(b.Col, 0));
  const int32_t result = FIFText->Count();
  layout.RegularForm(-1);
  return result;
}

// The item that closes the current line and carries its line end, found by passing over the runs
// before it; the end item if none does.
int32_t TAbCaret::LineEndItem() {
  TAttr &layout = Layout();
  int32_t i = layout.LCPosToIdx({Current().Line, 0}).Line;
  const int32_t last = FIFText->Count();
  while (i < last && FIFText->GetItemAttr(i)->EOLAttr == eaUnKnown)
    ++i;
  return std::min(i, last);
}

void TAbCaret::DeleteLine(bool aUnwrap) {
  int32_t item = LineEndItem();
  if (aUnwrap) {
    FIFText->UnwrapParagraph(item);
    // Unwrapping can change the items, so the index found before it is not reused.
    item = LineEndItem();
  }
  FIFText->DeleteItem(item); // the store never deletes the end item
}

void TAbCaret::SplitLine() {
  if (FIFText->Count() <= 0) {
    FIFText->InsertItemAtCaret(QString(), nullptr);
    return;
  }
  // "hello" split at offset 2 puts "he" in a new item at i, while the old item, pushed to i + 1,
  // keeps its own attributes and line end with "llo".
  const TCaretPos idx = Layout().LCPosToIdx(FLog.LogLC());
  const int32_t i = std::clamp(idx.Line, 0, FIFText->Count());
  QString left, right;
  MBSplitStr(FIFText->GetItemText(i), idx.Col, &left, &right);
  // The head becomes an item of its own ending the line, in the item's format.
  FIFText->InsertItemAtCaret(left, nullptr);
  FIFText->GetItemAttr(i)->EOLAttr = eaCrlf;
  FIFText->SetItemText(i + 1, right);
}

void TAbCaret::SetText(const QString &aText) {
  Clear();
  {
    TLogScope scope(FLog, this);
    for (const QString &line : SplitTextLines(aText)) {
      FIFText->InsertItemAtCaret(line, nullptr);
      // Each item is inserted at the logged position, so the log steps down a line to keep the
      // order.
      FLog.SetLogLC({FLog.Line() + 1, 0});
    }
    FDrawer->UpdateWrap();
    FLog.SetLogLC({0, 0});
  }
}

void TAbCaret::InsertString(const QString &aText) {
  TLogScope scope(FLog, this);
  FIFText->InsertAtCaret(aText);
}

void TAbCaret::InsertStringWrap(const QString &aText) {
  TLogScope scope(FLog, this);
  InsertString(aText);
  // Wrapping can leave the logged column beyond its line, which FixColumn then corrects; the order
  // matters.
  FDrawer->WrapLine(FLog);
  FixColumn();
}

// Carries a column that is too large down over the following lines. Column 25 with lines of 10
// characters becomes 15, then 5, two lines lower. A column equal to the length stays at that
// line's end.
void TAbCaret::FixColumn() {
  int32_t c = FLog.Col();
  while (c > 0) {
    const QString line = GetLineText();
    // A line with a fraction counts as endless, so the column stays on it instead of being
    // measured against the length of its markup.
    const int32_t n = IsFractionText(line) ? std::numeric_limits<int32_t>::max() : MBLength(line);
    if (n >= c) break;
    FLog.SetLine(FLog.Line() + 1);
    c -= n;
    if (OnEndItem()) break;
  }
  FLog.SetCol(c);
}

TCaretPos TAbCaret::InsertItemBelow(const QString &aText, std::unique_ptr<TStrAttr> aAttr) {
  FLog.SetLogLC({FLog.Line() + 1, 0});
  FIFText->InsertItemAtCaret(aText, std::move(aAttr));
  FDrawer->WrapLine(FLog);
  return Current();
}

// Pasting "A", "B" and "C" as three lines at offset 2 of "hello" gives "heA", "B" and "Cllo": the
// first joins the head, the last goes before the tail, and those between become items of their
// own.
void TAbCaret::InsertLines(const QString &aText) {
  if (aText.isEmpty()) return;
  TLogScope scope(FLog, this);
  QStringList lines = SplitTextLines(TrimPasted(aText));
  // Trimming removed the closing break, so the untrimmed text is asked; the empty line added puts
  // the tail on a line of its own.
  if (aText.endsWith(kCrLf)) lines.append(QString());
  if (lines.isEmpty()) lines.append(QString());
  SplitLine();
  InsertString(lines.first());
  for (qsizetype k = 1; k + 1 < lines.size(); ++k) {
    FLog.SetLogLC({FLog.Line() + 1, 0});
    FIFText->InsertItemAtCaret(lines.at(k), nullptr);
  }
  FLog.SetCol(0);
  if (FLog.Line() < FIFText->Count()) FLog.Move(1, 0);
  // A text of one line goes in once, at the end of the head; the caret then
  // stands at the start of the line's tail.
  if (lines.size() > 1) InsertString(lines.last());
  FDrawer->UpdateWrap();
}

void TAbCaret::ApplyFont(TCanvas &aCanvas) {
  FIFText->GetItemAttr(LineEndItem())->SetFontTo(aCanvas);
}

void TAbCaret::SetRangeAttr(const TRange &aRange, const TStrAttr &aAttr) {
  TLogScope scope(FLog, this);
  FIFText->SetRangeAttr(aRange, aAttr);
}

void TAbCaret::SetLineText(const QString &aText) {
  FIFText->SetItemText(LineEndItem(), aText);
}

QString TAbCaret::GetLineText() {
  return LineTextAt(Current().Line);
}

QString TAbCaret::LineTextAt(int32_t aLine) {
  int32_t i = Layout().LCPosToIdx({aLine, 0}).Line;
  const int32_t last = FIFText->Count();
  QString text;
  for (; i < last && FIFText->GetItemAttr(i)->EOLAttr == eaUnKnown; ++i)
    text += FIFText->GetItemText(i);
  return text + FIFText->GetItemText(std::min(i, last));
}

// Column 0 of a wrapped line is not enough: the item before must not run on into this one.
bool TAbCaret::AtLineStart() {
  const TCaretPos c = Current();
  if (c.Col != 0) return false;
  if (c.Line <= 0) return true;
  const int32_t i = Layout().LCPosToIdx({c.Line, 0}).Line;
  return i >= 1 && FIFText->GetItemAttr(i - 1)->EOLAttr != eaUnKnown;
}

bool TAbCaret::OnEndItem() {
  const int32_t i = Layout().LCPosToIdx(Current()).Line;
  if (i > FIFText->Count()) return true;
  return FIFText->GetItemAttr(i)->EOLAttr == eaEof;
}

bool TAbCaret::AtTextEnd() {
  if (OnEndItem()) return true;
  const TCaretPos idx = Layout().LCPosToIdx(Current());
  // The end of the item just before the last one counts too, as no more text follows it.
  return FIFText->GetItemAttr(idx.Line)->IsEOItem(idx.Col) && FIFText->IsLastItem(idx.Line + 1);
}

// Uses the log as a reading position, so a log must be open for the steps to take effect, and it
// is left on the last line read. From column 1 of hard-ended "abc", over soft-ended "de", to
// column 1 of "fg", the result is "bc", CR LF, "def".
void TAbCaret::GetRangeText(TCaretPos aFrom, TCaretPos aTo, QString &aText) {
  aText.clear();
  FLog.SetLogLC(aFrom);
  if (aTo.Line <= aFrom.Line) {
    aText = MBMidStr(GetLineText(), aFrom.Col + 1, std::max(aTo.Col - aFrom.Col, 0));
    return;
  }
  // Hard line ends give CR LF; soft ends and continuing runs join.
  const auto stepDown = [&]() {
    // Read before the step, because LineEndItem looks at the line the log stands on.
    const bool hard = FIFText->GetItemAttr(LineEndItem())->EOLAttr == eaCrlf;
    FLog.SetCol(0);
    FLog.Move(1, 0);
    return hard;
  };
  aText = MBMidStr(GetLineText(), aFrom.Col + 1, kMaxCount);
  bool hard = stepDown();
  for (int32_t line = aFrom.Line + 1; line < aTo.Line; ++line) {
    if (hard) aText += kCrLf;
    aText += GetLineText();
    hard = stepDown();
  }
  if (hard) aText += kCrLf;
  // A range ending at column 0 holds nothing of its last line.
  if (aTo.Col > 0) aText += MBLeftStr(GetLineText(), aTo.Col);
}

} // namespace lumora
