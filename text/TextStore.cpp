#include "text/TextStore.h"

#include <QFile>
#include <algorithm>
#include <cmath>

#include "core/fonts/MetaFont.h"
#include "core/geometry/Geometry.h"
#include "core/stream/MetaStream.h"
#include "core/system/SymbolChars.h"
#include "core/system/Utilities.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"
#include "platform/system/Exception.h"
#include "platform/text/CodePage932.h"
#include "text/CaretInterfaces.h"

namespace lumora {

namespace {

const QString kOldSymbolFace = QStringLiteral("ZIzidUV");
const QString kOldGothicFace = QStringLiteral("ＭＳ ゴシック");

// UTF-16 code units of a byte block in the given byte order.
QString FromUtf16Bytes(const QByteArray &aBytes, bool aBigEndian) {
  QString s;
  s.reserve(aBytes.size() / 2);
  for (qsizetype i = 0; i + 1 < aBytes.size(); i += 2) {
    const auto a = uint8_t(aBytes[i]), b = uint8_t(aBytes[i + 1]);
    s.append(QChar(char16_t(aBigEndian ? (a << 8 | b) : (b << 8 | a))));
  }
  return s;
}

// The text block as text: code page 932 unless a byte-order signature names
// another encoding; a NUL character ends it.
QString DecodeTextBlock(const QByteArray &aBytes) {
  QString s;
  if (aBytes.startsWith("\xEF\xBB\xBF"))
    s = QString::fromUtf8(aBytes.mid(3));
  else if (aBytes.startsWith("\xFF\xFE"))
    s = FromUtf16Bytes(aBytes.mid(2), false);
  else if (aBytes.startsWith("\xFE\xFF"))
    s = FromUtf16Bytes(aBytes.mid(2), true);
  else
    s = FromCp932(aBytes);
  const qsizetype nul = s.indexOf(QChar(0));
  if (nul >= 0) s.truncate(nul);
  return s;
}

// Copies a font's properties into the item's font, making one when it has none.
void CopyFontInto(TStrAttr &aAttr, const TFont &aFont) {
  if (!aAttr.Font()) {
    auto font = std::make_shared<TFont>(aFont);
    aAttr.SetFont(std::move(font));
    return;
  }
  TFont &own = *aAttr.Font();
  const int ppi = own.PixelsPerInch();
  own = aFont;
  own.SetPixelsPerInch(ppi);
  own.SetSize(aFont.Size());
  aAttr.SetFont(aAttr.Font()); // clears the cached height
}

} // namespace

// ---- TAbStrings ----

void TAbStrings::SetObjects(int32_t i, std::unique_ptr<TStrAttr> aAttr) {
  fItems.at(size_t(i)).Attr = std::move(aAttr);
}

void TAbStrings::InsertObject(int32_t i, const QString &aText, std::unique_ptr<TStrAttr> aAttr) {
  i = std::clamp(i, 0, Count());
  fItems.insert(fItems.begin() + i, TItem{aText, std::move(aAttr)});
}

void TAbStrings::AddObject(const QString &aText, std::unique_ptr<TStrAttr> aAttr) {
  fItems.push_back(TItem{aText, std::move(aAttr)});
}

int32_t TAbStrings::IndexOfObject(const TStrAttr *aAttr) const {
  if (!aAttr) return -1;
  for (size_t i = 0; i < fItems.size(); ++i)
    if (fItems[i].Attr.get() == aAttr) return int32_t(i);
  return -1;
}

int32_t TAbStrings::InsertItem(int32_t a, const QString &aText, std::unique_ptr<TStrAttr> aAttr) {
  int32_t r = std::min(a, Last());
  if (r < Last()) ++r;
  r = std::max(r, 0);
  aAttr->LineId = r;
  InsertObject(r, aText, std::move(aAttr));
  return r;
}

TCaretPos TAbStrings::Append(TCaretPos aPos, const QString &aStr) {
  std::unique_ptr<TStrAttr> attr = FAttr->New(aPos.Line, eaCrlf);
  const int32_t r = InsertItem(aPos.Line, aStr, std::move(attr));
  return {r, MBLength(aStr)};
}

TCaretPos TAbStrings::Insert(TCaretPos aPos, const QString &aStr) {
  if (aStr.isEmpty() || !FAttr || Count() == 0) return aPos;
  int32_t line = std::max(aPos.Line, 0);
  // Typed text never enters the end-of-text item.
  if (line >= Last()) line = Append({Last(), 0}, QString()).Line;
  QString &text = fItems[size_t(line)].Text;
  const int32_t col = std::clamp(aPos.Col, 0, MBLength(text));
  QString left, right;
  MBSplitStr(text, col, &left, &right);
  text = left + aStr + right;
  return {line, col + MBLength(aStr)};
}

void TAbStrings::Concat(int32_t aId1, int32_t aId2) {
  if (aId1 < 0 || aId2 < 0 || aId1 >= Last() || aId2 > Last() || aId1 == aId2) return;
  fItems[size_t(aId2)].Text = fItems[size_t(aId1)].Text + fItems[size_t(aId2)].Text;
  Delete(aId1);
}

void TAbStrings::Delete(int32_t aIdx) {
  if (aIdx < 0 || aIdx >= Last()) return;
  fItems.erase(fItems.begin() + aIdx);
}

void TAbStrings::SaveToFile(const QString &aFileName) const {
  QString text;
  for (int32_t i = 0; i < Last(); ++i)
    text += fItems[size_t(i)].Text + QStringLiteral("\r\n");
  QFile file(aFileName);
  const QByteArray bytes = ToCp932(text);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
    throw EFOpenError(QStringLiteral("ファイルへ書けません：") + aFileName);
}

std::unique_ptr<TStrAttr> TAbStrings::CopyOf(const TStrAttr &aSource, TEOLAttr aKind) const {
  std::unique_ptr<TStrAttr> attr = FAttr->New(aKind);
  attr->Assign(aSource);
  attr->EOLAttr = aKind;
  return attr;
}

void TAbStrings::MendEnd() {
  for (int32_t i = 0; i < Last(); ++i)
    if (fItems[size_t(i)].Attr->EOLAttr == eaEof) fItems[size_t(i)].Attr->EOLAttr = eaCrlf;
  if (Count() == 0) {
    AddObject(QString(), FAttr->New(eaEof));
    return;
  }
  TItem &last = fItems.back();
  // The last line of a stored text is its end item, whatever its record said.
  if (last.Text.isEmpty()) {
    last.Attr->EOLAttr = eaEof;
    return;
  }
  // A last item with text keeps it as a line of its own.
  if (last.Attr->EOLAttr == eaEof) last.Attr->EOLAttr = eaCrlf;
  AddObject(QString(), CopyOf(*last.Attr, eaEof));
}

void TAbStrings::LoadFromStream(TMetaStream &aStream) {
  int32_t t = 0;
  aStream.ReadBuffer(t);
  CheckReadable(aStream, t);
  QByteArray block(t, Qt::Uninitialized);
  aStream.ReadBuffer(block.data(), t);
  const QStringList lines = SplitLines(DecodeTextBlock(block));
  // A text whose count is missing keeps the attributes of new items.
  int32_t c = 0;
  if (Readable(aStream, 4)) aStream.ReadBuffer(c);

  // Read into a list of its own, so that a record that raises leaves the
  // items as they were.
  std::vector<TItem> read;
  read.reserve(size_t(lines.size()));
  for (qsizetype i = 0; i < lines.size(); ++i) {
    std::unique_ptr<TStrAttr> attr;
    if (i < c && aStream.Remaining() > 0) {
      attr = FAttr->New(eaCrlf);
      attr->LoadFromStream(aStream);
    } else if (i > 0) {
      // A line without a record (an item that held a line break) takes the
      // attributes of the line before.
      attr = CopyOf(*read.back().Attr, read.back().Attr->EOLAttr);
    } else {
      attr = FAttr->New(eaCrlf);
    }
    read.push_back(TItem{lines[i], std::move(attr)});
  }
  fItems = std::move(read);
  SplitPrivateRuns(MathFontName());
  MendEnd();
}

void TAbStrings::SaveToStream(TMetaStream &aStream) const {
  QString text;
  for (const TItem &item : fItems)
    text += item.Text + QStringLiteral("\r\n");
  const QByteArray block = ToCp932(text);
  aStream.WriteBuffer(int32_t(block.size()));
  aStream.WriteBuffer(block.constData(), block.size());
  aStream.WriteBuffer(int32_t(Count()));
  for (const TItem &item : fItems)
    item.Attr->SaveToStream(aStream);
}

void TAbStrings::SplitPrivateRuns(const QString &aFontName) {
  for (int32_t i = 0; i < Count();) {
    const TStrAttr &source = *fItems[size_t(i)].Attr;
    const TFont *font = source.Font().get();
    if (!font || (font->Name() != kOldSymbolFace && font->Name() != kOldGothicFace) ||
        !ContainsPrivateFontCode(fItems[size_t(i)].Text)) {
      ++i;
      continue;
    }
    TCodeRuns runs;
    SplitPrivateCodeRuns(fItems[size_t(i)].Text, runs);
    // The runs stay on the source's display line: only the last one ends
    // it, so the text reads as it did and every position on the line keeps
    // its column. Runs of an atomic item stay atomic each.
    const TEOLAttr inner = source.EOLAttr == eaCustom ? eaCustom : eaUnKnown;
    int32_t k = 0;
    for (const TCodeRun &run : runs) {
      const bool last = size_t(k) + 1 == runs.size();
      std::unique_ptr<TStrAttr> attr = CopyOf(source, last ? source.EOLAttr : inner);
      if (run.IsPrivateCode) attr->Font()->SetName(aFontName);
      InsertObject(i + k, run.Text, std::move(attr));
      ++k;
    }
    // The source goes even when it is the end-of-text item (a new empty one
    // is made afterwards), so the walk always moves on.
    fItems.erase(fItems.begin() + i + k);
    i += k;
  }
}

// ---- TIFStrings ----

TIFStrings::TIFStrings() = default;

TIFStrings::TIFStrings(const TAttrClass &aAttrClass, std::shared_ptr<TFont> aFont, float aExtra) {
  FAttr = aAttrClass(*this);
  FLines.FAttr = FAttr.get();
  if (!FAttr) return;
  std::unique_ptr<TStrAttr> eof = FAttr->New(eaEof);
  eof->SetFont(std::move(aFont));
  eof->FCharExtra = aExtra;
  FLines.AddObject(QString(), std::move(eof));
}

TIFStrings::~TIFStrings() = default;

int32_t TIFStrings::Clamp(int32_t i) const {
  if (FLines.Count() == 0) return -1;
  return std::clamp(i, 0, FLines.Last());
}

QString TIFStrings::GetItemText(int32_t i) const {
  i = Clamp(i);
  return i < 0 ? QString() : FLines.Strings(i);
}

TStrAttr *TIFStrings::GetItemAttr(int32_t i) const {
  i = Clamp(i);
  return i < 0 ? nullptr : FLines.Objects(i);
}

QString TIFStrings::TextOfAttr(const TStrAttr *aAttr) const {
  const int32_t i = FLines.IndexOfObject(aAttr);
  return i < 0 ? QString() : FLines.Strings(i);
}

void TIFStrings::SetItemText(int32_t i, const QString &aText) {
  if (i >= 0 && i < FLines.Count()) FLines.SetStrings(i, aText);
}

void TIFStrings::SetItemAttr(int32_t i, std::unique_ptr<TStrAttr> aAttr) {
  if (aAttr && i >= 0 && i < FLines.Count()) FLines.SetObjects(i, std::move(aAttr));
}

void TIFStrings::AssignText(const IIFStrings &aSrc) {
  if (&aSrc == this || !FAttr) return;
  // Each item gets attributes of its own: the source keeps and frees its own.
  std::vector<std::pair<QString, std::unique_ptr<TStrAttr>>> copy;
  for (int32_t i = 0; i <= aSrc.Count(); ++i) {
    std::unique_ptr<TStrAttr> attr = FAttr->New(eaCrlf);
    attr->Assign(*aSrc.GetItemAttr(i));
    copy.emplace_back(aSrc.GetItemText(i), std::move(attr));
  }
  if (copy.empty()) return;
  FLines.Clear();
  for (auto &[text, attr] : copy)
    FLines.AddObject(text, std::move(attr));
}

void TIFStrings::AddItemAtCaret(const QString &aText, std::unique_ptr<TStrAttr> aAttr) {
  if (!FCaret || !FAttr) return;
  const TCaretPos idx = FAttr->LCPosToIdx(FCaret->Current());
  if (!aAttr) aAttr = FAttr->New(idx.Line, eaCrlf);
  const int32_t r = FLines.InsertItem(idx.Line, aText, std::move(aAttr));
  FCaret->Log().SetLogLC(FAttr->IdxToLCPos({r, MBLength(aText)}));
}

void TIFStrings::ClearAttr() {
  if (!FAttr) return;
  FAttr->Spec = nullptr;
  for (int32_t i = 0; i < FLines.Count(); ++i)
    FLines.Objects(i)->SetConductor(nullptr);
  FLines.FAttr = nullptr;
  FAttr.reset();
}

int32_t TIFStrings::ClearText() {
  if (FLines.Count() < 2 || !FAttr) return FLines.Count() - 1;
  std::unique_ptr<TStrAttr> copy = FAttr->New(eaCrlf);
  copy->Assign(*FLines.Objects(FLines.Last()));
  FLines.Clear();
  FLines.AddObject(QString(), std::move(copy));
  return 0;
}

void TIFStrings::RenumberFrom(int32_t a, int32_t aStep) {
  const int32_t last = FLines.Last();
  int32_t id = 0;
  if (a >= 0 && a <= last) {
    const TStrAttr &from = *FLines.Objects(a);
    id = from.LineId + (from.EOLAttr == eaCrlf ? aStep : 0);
  }
  for (int32_t i = std::max(a + 1, 0); i <= last; ++i) {
    TStrAttr &attr = *FLines.Objects(i);
    attr.LineId = id;
    if (attr.EOLAttr == eaCrlf) id += aStep;
  }
}

void TIFStrings::AddImport(const QString &aText, const TFont *aFont) {
  if (!FAttr) return;
  std::unique_ptr<TStrAttr> attr = FAttr->New(FLines.Last(), eaCrlf);
  if (aFont) {
    CopyFontInto(*attr, *aFont);
    attr->SetCelHeight(float(aFont->Size()));
  }
  FLines.InsertItem(FLines.Last(), aText, std::move(attr));
  KeepPrivateCodesAsRead();
}

int32_t TIFStrings::Pour(const QString &aText, int32_t aid, bool aToParagraphEnd) {
  QString rest = aText;
  int32_t target = -1;
  for (int32_t i = std::max(aid, 0); i < FLines.Last(); ++i) {
    const int32_t n = MBLength(FLines.Strings(i));
    QString part;
    if (n == 0) {
      part = rest;
      rest.clear();
    } else {
      MBSplitStr(rest, n, &part, &rest);
    }
    FLines.SetStrings(i, part);
    target = i;
    if (aToParagraphEnd ? FLines.Objects(i)->EOLAttr == eaCrlf : part.isEmpty()) break;
  }
  if (target < 0) // no item to pour into: the text becomes one before the end-of-text item
    return FLines.Append({FLines.Last(), 0}, rest).Line;
  if (!rest.isEmpty()) FLines.SetStrings(target, FLines.Strings(target) + rest);
  return target;
}

void TIFStrings::ImportText(const QString &aText, int32_t aid) {
  ImportTextAt(aText, aid);
}

int32_t TIFStrings::ImportTextAt(const QString &aText, int32_t aid) {
  if (!FAttr) return aid;
  const int32_t at = Pour(aText, aid, false);
  // Splitting private codes into runs adds items before the end: the text
  // ended in the last of them.
  const int32_t after = FLines.Count() - at;
  KeepPrivateCodesAsRead();
  return FLines.Count() - after;
}

int32_t TIFStrings::ImportLine(const QString &aText, int32_t aid) {
  if (!FAttr) return aid + 1;
  return Pour(aText, aid, true) + 1;
}

void TIFStrings::Import(const QStringList &aTextList, const TFont *aFont) {
  if (!FAttr) return;
  if (aFont) {
    TStrAttr &first = *FLines.Objects(0);
    CopyFontInto(first, *aFont);
    first.SetCelHeight(float(aFont->Size()));
  }
  for (const QString &line : aTextList)
    AddImport(line, aFont);
}

void TIFStrings::Import(const QStringList &aTextList, int32_t aLine) {
  if (aLine < 0) {
    Import(aTextList, static_cast<const TFont *>(nullptr));
    return;
  }
  if (!FAttr) return;
  const bool hadItems = FLines.Count() > 1;
  // The end-of-text item itself is never replaced: the lines go before it.
  const bool replaces = aLine < FLines.Last();
  int32_t at = std::min(aLine, FLines.Last());
  for (const QString &line : aTextList)
    at = FLines.Append({at, 0}, line).Line;
  if (hadItems && replaces) FLines.Delete(aLine);
  KeepPrivateCodesAsRead();
}

void TIFStrings::InsertAtCaret(const QString &aStr) {
  if (!FCaret || !FAttr) return;
  TAbLog &log = FCaret->Log();
  const bool label = FAttr->IsLabel();
  const TCaretPos idx = label ? FAttr->LCPosToIdx2(log.LogLC()) : FAttr->LCPosToIdx(log.LogLC());
  TCaretPos r;
  if (label && GetItemAttr(idx.Line)->EOLAttr == eaCustom && idx.Col != 0)
    r = FLines.Append(idx, aStr); // beside the custom item, never into it
  else
    r = FLines.Insert(idx, aStr);
  const TCaretPos at = FAttr->IdxToLCPos(r);
  KeepPrivateCodesAsRead();
  log.SetLogLC(at);
}

int32_t TIFStrings::InsertWrap(int32_t aId, const QString &aStr,
                               std::unique_ptr<TStrAttr> aStrAttr) {
  const int32_t a = std::max(std::min(aId, Count()), 0);
  aStrAttr->LineId = a;
  FLines.InsertObject(a, aStr, std::move(aStrAttr));
  return a + 1;
}

void TIFStrings::InsertItemAtCaret(const QString &aText, std::unique_ptr<TStrAttr> aAttr) {
  if (!FCaret || !FAttr) return;
  const TCaretPos idx = FAttr->LCPosToIdx(FCaret->Current());
  if (!aAttr) aAttr = FAttr->New(idx.Line, eaCrlf);
  InsertWrap(idx.Line, aText, std::move(aAttr));
}

int32_t TIFStrings::WidthIn(int32_t aItem, const QString &aStr) const {
  const TStrAttr *attr = GetItemAttr(aItem);
  if (aStr.isEmpty() || !attr) return 0;
  TBitmap scratch;
  scratch.SetSize(5, 5);
  TCanvas &canvas = scratch.Canvas();
  if (attr->Font()) canvas.Font() = *attr->Font();
  canvas.SetTextCharacterExtra(
      Round(attr->CharExtra(&canvas, 1) / 96.0 * canvas.Font().PixelsPerInch()));
  return canvas.TextWidth(aStr);
}

int32_t TIFStrings::TextWidth(const QString &aStr) {
  // In the format of the item that ends the log's display line.
  int32_t item = 0;
  if (FCaret && FAttr) {
    item = FAttr->LCPosToIdx({FCaret->Log().Line(), 0}).Line;
    while (item < Count() && GetItemAttr(item)->EOLAttr == eaUnKnown)
      ++item;
  }
  return WidthIn(item, aStr);
}

void TIFStrings::PointOf(TCaretPos aPos, TPoint &aPoint) {
  const int32_t item = std::max(std::min(aPos.Line, Count()), 0);
  aPoint.X = WidthIn(item, MBLeftStr(GetItemText(item), aPos.Col));
  int32_t y = 0;
  for (int32_t i = std::max(FDrawTop, 0); i < std::min(item, FBottomLine) && i <= Count(); ++i)
    y += FLines.Objects(i)->LineHeight();
  aPoint.Y = y;
}

void TIFStrings::ChangedRect(TRect &aRect) {
  aRect = {};
  if (!FCaret || !FAttr || FLines.Count() == 0) return;
  const TAbLog &log = FCaret->Log();
  const TCaretPos a = FAttr->LCPosToIdx(log.TopLeft());
  const TCaretPos b = FAttr->LCPosToIdx(log.BottomRight());
  TPoint p, q;
  PointOf(a, p);
  PointOf(b, q);
  // The bottom is that of the lowest touched line.
  q.Y += GetItemAttr(b.Line)->LineHeight();
  aRect = {std::min(p.X, q.X), std::min(p.Y, q.Y), std::max(p.X, q.X), std::max(p.Y, q.Y)};
  const int32_t blank = WidthIn(b.Line, QStringLiteral(" "));
  aRect.Left -= blank;
  aRect.Right += blank;
}

bool TIFStrings::SplitItem(int32_t i, int32_t c, bool aKeepCustom) {
  if (i < 0 || i >= FLines.Last()) return false;
  TStrAttr &attr = *FLines.Objects(i);
  if (aKeepCustom && attr.EOLAttr == eaCustom) return false;
  QString left, right;
  MBSplitStr(FLines.Strings(i), c, &left, &right);
  if (left.isEmpty() || right.isEmpty()) return false;
  std::unique_ptr<TStrAttr> rest = FAttr->New(i, eaCrlf);
  rest->EOLAttr = attr.EOLAttr;
  FLines.SetStrings(i, left);
  attr.EOLAttr = eaUnKnown;
  InsertWrap(i + 1, right, std::move(rest));
  return true;
}

void TIFStrings::ApplyAttr(int32_t i, const TStrAttr &aAttr) {
  if (i < 0 || i > FLines.Last()) return;
  TStrAttr &attr = *FLines.Objects(i);
  const TEOLAttr kind = attr.EOLAttr;
  attr.Assign(aAttr);
  attr.EOLAttr = kind;
}

void TIFStrings::SetRangeAttr(const TRange &aRange, const TStrAttr &aAttr) {
  if (!FAttr || FLines.Count() == 0) return;
  FormatRange(aRange, aAttr);
  // A range put into an old face may hold private codes.
  KeepPrivateCodesAsRead();
}

void TIFStrings::FormatRange(const TRange &aRange, const TStrAttr &aAttr) {
  TCaretPos a = FAttr->LCPosToIdx(aRange.Top);
  if (a.Col >= MBLength(GetItemText(a.Line))) a = {a.Line + 1, 0};
  TCaretPos b = FAttr->LCPosToIdx(aRange.Last);
  if (a.Line > b.Line) return; // the range held no character
  if (a.Line != b.Line) {
    if (SplitItem(a.Line, a.Col, false)) {
      ++a.Line;
      ++b.Line;
    }
    for (int32_t i = a.Line; i < b.Line; ++i)
      ApplyAttr(i, aAttr);
    if (b.Col != 0) {
      SplitItem(b.Line, b.Col, true);
      ApplyAttr(b.Line, aAttr);
    }
    return;
  }
  if (aAttr.EOLAttr == eaCustom && b.Col - a.Col == 1) {
    ApplyAttr(a.Line, aAttr);
    return;
  }
  int32_t line = a.Line;
  if (a.Col == 0) {
    SplitItem(line, b.Col, false);
  } else {
    if (SplitItem(line, a.Col, false)) ++line;
    SplitItem(line, b.Col - a.Col, false);
  }
  ApplyAttr(line, aAttr);
}

void TIFStrings::KeepPrivateCodesAsRead() {
  FLines.SplitPrivateRuns(MathFontName());
}

QString TIFStrings::UnwrapParagraph(int32_t i) {
  if (!FAttr || FLines.Count() == 0) return {};
  int32_t first = Clamp(i);
  while (first > 0 && FLines.Objects(first - 1)->EOLAttr != eaCrlf)
    --first;
  // The log holds line-column positions.
  if (FCaret) FCaret->Log().SetLogLC(FAttr->IdxToLCPos({first, 0}));
  FAttr->UnWrapText(first);
  return GetItemText(first);
}

void TIFStrings::LoadFromStream(TMetaStream &aStream) {
  int32_t n = 0;
  aStream.ReadBuffer(n);
  if (n <= 0 || !Readable(aStream, n)) return;
  // The item list is read from a copy, so the stream always moves by exactly N.
  TMetaStream list;
  list.CopyFrom(aStream, n);
  list.SetPosition(0);
  if (!FAttr) return; // a store without a layout cannot make items
  FLines.LoadFromStream(list);
}

void TIFStrings::SaveToStream(TMetaStream &aStream) const {
  TMetaStream list;
  FLines.SaveToStream(list);
  aStream.WriteBuffer(int32_t(list.Size()));
  aStream.WriteBuffer(list.Bytes().constData(), list.Size());
}

} // namespace lumora
