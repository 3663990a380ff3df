// Fuzzes the place-value tables' readers: the oldest table record (the
// table's settings, then the line types, the counts and one record per
// cell, the records beyond the table's own cells dropped) read into a new
// table, and the current record (the table's own record with its cells)
// read on a page. The first byte picks the table (bits 0-1: 千, 万, 億,
// 兆), the mode (bit 2) and the reader (bit 3: the current record, of
// which the rest replaces everything behind the table's common part; else
// the oldest record). Bad data must end in an exception or as the
// unreadable-object note written back as read, never in a crash, a read
// out of bounds or a huge allocation; what a table read writes, it reads
// back to the same bytes.
//
// With bit 4 of the first byte set, the rest replaces the option block of
// a sticky note "ふせん" instead (bit 3: a record older than 2.0): its
// text runs to the record's last byte but one, the folded byte ends it.
#include <QtEndian>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/drawable/DummyDrawObj.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/ObjPool.h"
#include "core/stream/MetaStream.h"
#include "fuzz/FuzzApp.h"
#include "platform/graphics/Bitmap.h"
#include "platform/system/Exception.h"
#include "platform/system/Stream.h"
#include "tests/kinds/BookKinds.h"
#include "tests/support/StartedContext.h"

using namespace lumora;

namespace {

const QString kKinds[4] = {QStringLiteral("位取表_千"), QStringLiteral("位取表_万"),
                           QStringLiteral("位取表_億"), QStringLiteral("位取表_兆")};

[[noreturn]] void Fail(const char *aWhat) {
  std::fprintf(stderr, "%s\n", aWhat);
  std::abort();
}

QByteArray RecordOf(TCommonObj &aObj) {
  TMetaStream stream;
  aObj.SaveToStream(stream);
  return stream.Bytes();
}

// What the table writes reads back to the same bytes.
void RoundTrip(TCommonObj &aObj, const QString &aKind) {
  const QByteArray written = RecordOf(aObj);
  std::unique_ptr<TCommonObj> copy = ObjClassList().CreateObject(aKind);
  TMetaStream again;
  again.SetBytes(written);
  again.SetPosition(0);
  copy->LoadFromStream(again);
  if (RecordOf(*copy) != written) Fail("a written table read back to other bytes");
}

void Exercise(TCommonObj &aObj) {
  aObj.ReMake();
  TBitmap canvas(64, 64);
  aObj.DrawObj(canvas.Canvas());
  aObj.Data(QStringLiteral("セル固有値"), {QStringLiteral("1:2:3:4:5"), 1, 1});
  QVariantList value;
  aObj.Value(QStringLiteral("固有値"), value);
}

// The page of one entry, read; the entry written back when it could not
// be read, else exercised and read back.
std::unique_ptr<test::TBookTestPage> ReadEntry(const QByteArray &aEntry) {
  // An empty page's record split around its child count: the page's own
  // record, and its holder of system objects behind the children.
  static const std::pair<QByteArray, QByteArray> frame = [] {
    std::unique_ptr<test::TBookTestPage> page = NewObject<test::TBookTestPage>();
    TMemoryStream out;
    page->SaveToStream(out);
    const QByteArray empty(out.Memory(), qsizetype(out.Size()));
    const qsizetype head = qFromLittleEndian<int32_t>(empty.constData()) + 4;
    return std::pair{empty.left(head), empty.mid(head + 4)};
  }();
  QByteArray bytes = frame.first;
  const int32_t count = qToLittleEndian(int32_t(1));
  bytes.append(reinterpret_cast<const char *>(&count), 4);
  bytes.append(aEntry);
  bytes.append(frame.second);
  TMemoryStream stream;
  stream.SetBytes(bytes);
  std::unique_ptr<test::TBookTestPage> read = NewObject<test::TBookTestPage>();
  try {
    read->LoadFromStream(stream);
  } catch (const Exception &) {
    return nullptr;
  }
  if (read->Count() != 1) return nullptr;
  TCommonObj *obj = read->Pool()->Items(0);
  if (dynamic_cast<TDummyDrawObj *>(obj)) {
    if (RecordOf(*obj) != aEntry) Fail("an unreadable entry was not written back as read");
    return nullptr;
  }
  return read;
}

int FuzzNote(bool aOld, const QByteArray &aRest) {
  std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(QStringLiteral("ふせん"));
  const QByteArray full = RecordOf(*made);
  // The new note's record up to its option block: the drawable block, no
  // text, the folded byte.
  QByteArray entry = full.left(full.size() - 32 - 1);
  const float version = aOld ? 1.5f : 3.0f;
  std::memcpy(entry.data() + 4, &version, 4);
  entry.append(aRest);
  const int32_t length = qToLittleEndian(int32_t(entry.size() - 4));
  std::memcpy(entry.data(), &length, 4);
  std::unique_ptr<test::TBookTestPage> page = ReadEntry(entry);
  if (!page) return 0;
  try {
    TCommonObj *obj = page->Pool()->Items(0);
    Exercise(*obj);
    RoundTrip(*obj, QStringLiteral("ふせん"));
  } catch (const Exception &) {
  }
  return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool started = (fuzz::StartBookReader(), true);
  (void)started;
  if (size < 1) return 0;
  const bool note = data[0] & 16;
  const QString kind = note ? QStringLiteral("ふせん") : kKinds[data[0] & 3];
  fuzz::SetReadingMode((data[0] & 4) ? smExec : smAuthor);
  const QByteArray rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
  if (note) return FuzzNote(data[0] & 8, rest);
  if (!(data[0] & 8)) {
    std::unique_ptr<TCommonObj> table = ObjClassList().CreateObject(kind);
    TMetaStream stream;
    stream.SetBytes(rest);
    stream.SetPosition(0);
    try {
      table->LoadOption_Old(stream);
    } catch (const Exception &) {
      return 0;
    }
    try {
      Exercise(*table);
      RoundTrip(*table, kind);
    } catch (const Exception &) {
    }
    return 0;
  }
  // The current record: the new table's own record up to its option
  // block, then the rest.
  std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(kind);
  TMetaStream own;
  made->TCommonObj::SaveToStream(own);
  QByteArray entry = own.Bytes();
  entry.append(rest);
  const int32_t length = qToLittleEndian(int32_t(entry.size() - 4));
  std::memcpy(entry.data(), &length, 4);
  std::unique_ptr<test::TBookTestPage> read = ReadEntry(entry);
  if (!read) return 0;
  TCommonObj *obj = read->Pool()->Items(0);
  try {
    Exercise(*obj);
    RoundTrip(*obj, kind);
  } catch (const Exception &) {
  }
  return 0;
}
