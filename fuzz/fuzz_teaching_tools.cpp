// Fuzzes the records of the dial teaching tools (the clock, the dial
// scales, the balance), of the charts (pie and band) and of the tape
// diagrams and litre box read on a page, and what runs on the data read:
// the value "固有値" read and set, the object made again, a tick of the
// clock's real-time run, a chart's paint click and point delete, and the
// record written and read back. The first byte picks the class (bits 1-2:
// clock, 1 kg scale, 10 kg scale, balance; with bit 7, bit 1 picks the pie
// or the band chart; with bit 6 (bits 5 and 7 clear), bits 1-2 pick the
// tape diagram, the two-way tape diagram, the litre box, or a litre box
// whose text asks for a billion graduations), the mode (bit 0), the record
// version (bit 3: older than 2.2, for a chart 2.11 and its old item layout)
// and, for the balance, a polygon of four points only (bit 4); the rest
// replaces everything after the record's common part: the option block,
// then, for the clock, its hand byte, for a chart its items. Bad data must end as the
// unreadable-object note (which writes the entry back as read) or be mended, never in a crash, a
// read out of bounds or a huge allocation; a record the tool writes must
// read back to the same bytes.
//
// With bit 5 of the first byte set (and bit 7 clear), bits 1-2 pick the stacked blocks, the
// grid paper, the geoboard or the graph paper instead; the next four bytes
// become the record's value field (the counts or the cell size), with bit
// 4 a length byte and that many bytes of parameter text follow (the older
// text forms), and the rest replaces the option block. Bit 6 also feeds the
// rest to the older reader (LoadOption_Old) of a new object with that text.
//
// With bits 6 and 7 of the first byte set, bits 1-2 pick a ruled tool instead (set
// square, number line, equal-division lines, proportional number line; bit
// 4 the 45-degree set square) and the rest replaces everything after the
// record's version: the parameters, the name, the polygon and the options,
// where those tools keep their state. Each is then drawn, its grips tried,
// its value read and set.
#include <QtEndian>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/drawable/DummyDrawObj.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/Interfaces.h"
#include "core/model/ObjPool.h"
#include "core/pictures/StampFactory.h"
#include "core/stream/MetaStream.h"
#include "core/system/Utilities.h"
#include "fuzz/FuzzApp.h"
#include "fuzz/SeedObjects.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Graphic.h"
#include "platform/system/Exception.h"
#include "teaching_tools/Balance.h"
#include "teaching_tools/BarGraph.h"
#include "teaching_tools/Blocks.h"
#include "teaching_tools/ChartPaper.h"
#include "teaching_tools/CircleGraph.h"
#include "teaching_tools/Clock.h"
#include "teaching_tools/DivisionLines.h"
#include "teaching_tools/Hakari.h"
#include "teaching_tools/Masu.h"
#include "teaching_tools/NLines2.h"
#include "teaching_tools/NumberLine.h"
#include "teaching_tools/NumberLines.h"
#include "teaching_tools/ProportionalLine.h"
#include "teaching_tools/SectionPaper.h"
#include "teaching_tools/SetSquares.h"
#include "tests/kinds/BookKinds.h"
#include "tests/support/StartedContext.h"

using namespace lumora;

namespace {

using fuzz::MakePaper;
using fuzz::MakeRuled;
using fuzz::MakeTool;
using fuzz::OwnToolRecordHead;
using fuzz::RecordOf;
using fuzz::ToolRecordHead;

// An empty page as a book stores it, cut where its children go.
struct TFrame {
  QByteArray PageRecord;
  QByteArray Holder;
};

TFrame MakeFrame() {
  std::unique_ptr<test::TBookTestPage> page = NewObject<test::TBookTestPage>();
  TMemoryStream stream;
  page->SaveToStream(stream);
  const QByteArray empty(stream.Memory(), qsizetype(stream.Size()));
  const qsizetype own = qFromLittleEndian<int32_t>(empty.constData()) + 4;
  return {empty.left(own), empty.mid(own + 4)};
}

void Fail(const char *aWhat) {
  std::fprintf(stderr, "%s\n", aWhat);
  std::abort();
}

// The entry's size field set from its length.
void SealEntry(QByteArray &aEntry) {
  const int32_t length = int32_t(aEntry.size() - 4);
  std::memcpy(aEntry.data(), &length, 4);
}

// The page holding one entry: none when it does not read; aborts when the
// page loses the entry.
std::unique_ptr<test::TBookTestPage> PageWith(const TFrame &aFrame, const QByteArray &aEntry) {
  QByteArray bytes = aFrame.PageRecord;
  const int32_t count = qToLittleEndian(int32_t(1));
  bytes.append(reinterpret_cast<const char *>(&count), 4);
  bytes.append(aEntry);
  bytes.append(aFrame.Holder);
  TMemoryStream stream;
  stream.SetBytes(bytes);
  std::unique_ptr<test::TBookTestPage> page = NewObject<test::TBookTestPage>();
  try {
    page->LoadFromStream(stream);
  } catch (const Exception &) {
    return nullptr;
  }
  if (page->Count() != 1) Fail("the page lost the tool's entry");
  return page;
}

// The object aEntry reads as on a page (aPage keeps it); null when the page
// does not read, or when the entry stays unreadable, which must then be
// written back as read.
TCommonObj *ReadEntry(const TFrame &aFrame, const QByteArray &aEntry,
                      std::unique_ptr<test::TBookTestPage> &aPage) {
  aPage = PageWith(aFrame, aEntry);
  if (!aPage) return nullptr;
  TCommonObj *obj = aPage->Pool()->Items(0);
  if (dynamic_cast<TDummyDrawObj *>(obj)) {
    if (RecordOf(*obj) != aEntry) Fail("an unreadable entry was not written back as read");
    return nullptr;
  }
  return obj;
}

// What the tool writes reads back whole into a new object of its kind.
void CheckReadBack(const QByteArray &aWritten, const QString &aKind) {
  std::unique_ptr<TCommonObj> copy = ObjClassList().CreateObject(aKind);
  if (!copy) Fail("a ruled tool's kind made nothing");
  TMetaStream again;
  again.SetBytes(aWritten);
  again.SetPosition(0);
  copy->LoadFromStream(again);
  if (again.Position() != again.Size()) Fail("a written record did not read back whole");
}

int RuledInput(const TFrame &aFrame, const uint8_t *data, size_t size) {
  const int kind = (data[0] >> 1) & 3;
  const bool isosceles = data[0] & 16;
  static const QByteArray heads[5] = {
      RecordOf(*MakeRuled(0, false)).left(8), RecordOf(*MakeRuled(1, false)).left(8),
      RecordOf(*MakeRuled(2, false)).left(8), RecordOf(*MakeRuled(3, false)).left(8),
      RecordOf(*MakeRuled(0, true)).left(8)};
  QByteArray entry = heads[kind == 0 && isosceles ? 4 : kind];
  entry.append(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
  SealEntry(entry);
  std::unique_ptr<test::TBookTestPage> page;
  TCommonObj *obj = ReadEntry(aFrame, entry, page);
  if (!obj) return 0;
  // The kind name is part of what is fuzzed: the other kinds are fuzzed
  // above and by their own targets.
  auto *drawable = dynamic_cast<TDrawObj *>(obj);
  if (!dynamic_cast<TTriangle *>(obj) && !dynamic_cast<TNumbers1 *>(obj) &&
      !dynamic_cast<TNumbers2 *>(obj) && !dynamic_cast<TNumbersH *>(obj))
    return 0;
  const QString name = obj->Param.ObjName;
  try {
    obj->Param.Transparency = 0;
    QVariantList value;
    obj->Value(QStringLiteral("固有値"), value);
    obj->ReMake();
    TBitmap bitmap(64, 64);
    drawable->DrawObj(bitmap.Canvas(), drawable->Polygon());
    // Every grip tried as the grips would: the shape check, then the drag.
    const int grabs = std::clamp(obj->Param.Grabs, 0, 16);
    TGrabRect grip(size_t(grabs), TRealPoint{});
    drawable->PolygonToGrab(grip);
    for (int n = 0; n < grabs; ++n) {
      TPoint offset{int(data[size_t(n) % size]) - 128, int(data[size_t(n + 1) % size]) - 128};
      if (drawable->CheckForm(n, grip, offset)) drawable->FormatGrab(n, offset, grip, 1);
    }
    CheckReadBack(RecordOf(*obj), name);
    for (qint64 v : {qint64(0), qint64(3), qint64(2147483647), qint64(-5000000000LL)})
      obj->Data(QStringLiteral("固有値"), {QVariant(), v});
    drawable->DrawObj(bitmap.Canvas(), drawable->Polygon());
  } catch (const Exception &) {
  }
  return 0;
}

std::unique_ptr<TCommonObj> ReadBack(int aClass, const QByteArray &aRecord) {
  std::unique_ptr<TCommonObj> obj = MakePaper(aClass);
  TMetaStream stream;
  stream.SetBytes(aRecord);
  stream.SetPosition(0);
  obj->LoadFromStream(stream);
  if (stream.Position() != stream.Size()) Fail("a written record did not read back whole");
  return obj;
}

// The blocks and the papers (bit 5 of the first byte).
int FuzzPapers(const TFrame &aFrame, const uint8_t *data, size_t size) {
  const int kind = (data[0] >> 1) & 3;
  size_t at = 1;
  std::unique_ptr<TCommonObj> made = MakePaper(kind);
  for (int i = 0; i < 4 && at < size; ++i)
    made->Param.SetByte(i, data[at++]);
  if ((data[0] & 16) && at < size) {
    const size_t n = std::min<size_t>(data[at++], size - at);
    made->Param.Text = QString::fromLatin1(reinterpret_cast<const char *>(data + at), qsizetype(n));
    at += n;
  }
  const QByteArray rest(reinterpret_cast<const char *>(data + at), qsizetype(size - at));
  if (data[0] & 64) {
    std::unique_ptr<TCommonObj> old = MakePaper(kind);
    old->Param.Text = made->Param.Text;
    TMetaStream stream;
    stream.SetBytes(rest);
    stream.SetPosition(0);
    try {
      old->LoadOption_Old(stream);
      old->ReMake();
      TBitmap canvas(64, 64);
      old->DrawObj(canvas.Canvas());
    } catch (const Exception &) {
    }
  }
  // The new object's record up to its option block: 32 bytes, and the
  // blocks' one colour.
  const QByteArray full = RecordOf(*made);
  QByteArray entry = full.left(full.size() - 32 - (kind == 0 ? 4 : 0));
  const float version = (data[0] & 8) ? 2.1f : 2.2f;
  std::memcpy(entry.data() + 4, &version, 4);
  entry.append(rest);
  SealEntry(entry);
  std::unique_ptr<test::TBookTestPage> page;
  TCommonObj *obj = ReadEntry(aFrame, entry, page);
  if (!obj) return 0;
  try {
    QVariantList value;
    obj->Value(QStringLiteral("固有値"), value);
    obj->ReMake();
    TBitmap canvas(64, 64);
    obj->DrawObj(canvas.Canvas());
    if (auto *rep = Supports<IRepresent>(obj)) {
      TGrabRect grabs(size_t(std::clamp(obj->Param.Grabs, 0, 64)));
      rep->PolygonToGrab(grabs);
      rep->AdsorbPointAt({3, 4});
      bool more = false;
      rep->TakeColor({3, 4}, 0x0000FF, more);
    }
    const QByteArray written = RecordOf(*obj);
    const QByteArray rewritten = RecordOf(*ReadBack(kind, written));
    if (RecordOf(*ReadBack(kind, rewritten)) != rewritten)
      Fail("a record read back wrote other bytes");
    obj->Data(QStringLiteral("固有値"), {QVariant(), QStringLiteral("99:-99:x")});
    obj->Data(QStringLiteral("固有値"), {QVariant(), 1e300});
    obj->ReMake();
  } catch (const Exception &) {
  }
  return 0;
}

// The core, the tools' pictures and the page the records are read on, made
// before the first input (see TargetStart).
const TFrame &Frame() {
  static const TFrame frame = [] {
    fuzz::StartBookReader();
    fuzz::StoreToolPictures(QStringLiteral(LUMORA_STAMPS "/"));
    fuzz::SetReadingMode(smAuthor);
    return MakeFrame();
  }();
  return frame;
}

[[maybe_unused]] const bool gFrameFirst = (
    fuzz::TargetStart() = [] { Frame(); }, true);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const TFrame &frame = Frame();
  if (size < 1) return 0;
  if ((data[0] & 192) == 192) return RuledInput(frame, data, size);
  const bool chart = data[0] & 128;
  if (!chart && (data[0] & 32)) return FuzzPapers(frame, data, size);
  const bool tapes = !chart && (data[0] & 64);
  const int kind = chart   ? 5 + ((data[0] >> 1) & 1)
                   : tapes ? 7 + ((data[0] >> 1) & 3)
                           : (data[0] >> 1) & 3;
  const bool old = data[0] & 8;
  fuzz::SetReadingMode((data[0] & 1) ? smExec : smAuthor);
  static const QByteArray heads[7] = {ToolRecordHead(0), ToolRecordHead(1),       ToolRecordHead(2),
                                      ToolRecordHead(3), ToolRecordHead(3, true), ToolRecordHead(5),
                                      ToolRecordHead(6)};
  static const QByteArray tapeHeads[4] = {OwnToolRecordHead(7), OwnToolRecordHead(8),
                                          OwnToolRecordHead(9),
                                          OwnToolRecordHead(10, QStringLiteral("1000000000"))};
  QByteArray entry = tapes ? tapeHeads[kind - 7] : heads[kind == 3 && (data[0] & 16) ? 4 : kind];
  const float version = chart ? (old ? 2.11f : 3.21f) : (old ? 2.1f : 2.2f);
  std::memcpy(entry.data() + 4, &version, 4);
  entry.append(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
  SealEntry(entry);
  std::unique_ptr<test::TBookTestPage> page;
  TCommonObj *obj = ReadEntry(frame, entry, page);
  if (!obj) return 0;
  try {
    obj->Param.Transparency = 0;
    QVariantList value;
    obj->Value(QStringLiteral("固有値"), value);
    obj->ReMake();
    if (auto *clock = dynamic_cast<TClockModel *>(obj)) {
      clock->Open(1);
      clock->ClockTick();
      clock->Close();
    }
    // What the tool writes, it reads back to the same bytes.
    const QByteArray written = RecordOf(*obj);
    std::unique_ptr<TCommonObj> copy = MakeTool(kind);
    TMetaStream again;
    again.SetBytes(written);
    again.SetPosition(0);
    copy->LoadFromStream(again);
    if (again.Position() != again.Size()) Fail("a written record did not read back whole");
    const QByteArray rewritten = RecordOf(*copy);
    std::unique_ptr<TCommonObj> third = MakeTool(kind);
    TMetaStream last;
    last.SetBytes(rewritten);
    last.SetPosition(0);
    third->LoadFromStream(last);
    if (RecordOf(*third) != rewritten) Fail("a record read back wrote other bytes");
    if (IRepresent *chartGrips = chart ? Supports<IRepresent>(obj) : nullptr) {
      bool more = false;
      chartGrips->TakeColor({0, 0}, 0x0000FF, more);
      chartGrips->DelPoint(obj->Param.Grabs - 2);
      obj->Value(QStringLiteral("固有値"), value);
    }
    obj->Data(QStringLiteral("固有値"), {QVariant(), QStringLiteral("99:99:99")});
    obj->Data(QStringLiteral("固有値"), {QVariant(), qint64(-5000000000LL)});
    if (tapes) {
      obj->Data(QStringLiteral("固有値"), {QVariant(), QStringLiteral("150:0.5")});
      obj->Data(QStringLiteral("固有値"), {QVariant(), 2.5});
      bool more = false;
      if (auto *represent = dynamic_cast<IRepresent *>(obj))
        represent->TakeColor(RealPointToPoint(obj->BCenter()), 0, more);
    }
    obj->ReMake();
  } catch (const Exception &) {
  }
  return 0;
}
