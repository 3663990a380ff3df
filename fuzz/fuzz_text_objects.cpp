// Fuzzes the option block of the text objects (the drawable options, then
// the editor block with its text store, or a memo's older text record) and
// what runs on the data read: the text as "固有値", the maker's recording
// and the record written again. The first byte picks the class (text box,
// system text box, memo; a label when bit 4 is set, whose older record
// holds fractions as "@frac(" notations), the mode and the record version
// (current or older than 2.0); the rest is the option block. With bit 5 of
// the first byte the speech balloon and the text table are read instead
// (see FuzzTable). Bad data must end in
// lumora::Exception or be mended, never in a crash, a read out of bounds
// or a huge allocation; a record the object writes must read back to the
// same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/ProgramClasses.h"
#include "core/drawable/CoreClasses.h"
#include "core/model/CoreContext.h"
#include "core/stream/MetaStream.h"
#include "fuzz/FuzzApp.h"
#include "fuzz/SeedObjects.h"
#include "platform/graphics/Bitmap.h"
#include "platform/system/Exception.h"
#include "tests/kinds/TestStart.h"
#include "text/BalloonMemo.h"
#include "text/Label.h"
#include "text/TextBox.h"
#include "text/TextTable.h"

using namespace lumora;

namespace {

using fuzz::MakeText;
using fuzz::TextRecordHead;

void RegisterClasses(TObjClassList &aList) {
  // The program's classes come first: of two classes of one kind name the
  // first is the one made.
  RegisterProgramClasses(aList);
}

void Check(bool aHolds) {
  if (!aHolds) std::abort();
}

QByteArray Record(TCommonObj &aObj) {
  TMetaStream stream;
  aObj.SaveToMStream(stream);
  return stream.Bytes();
}

// Bits 1 and 2 of the first byte with bit 5 set: 0 (or 3) the balloon, 1
// the table's record, 2 the table's oldest record.
int TableSelector(uint8_t aFirst) {
  return ((aFirst >> 1) & 3) % 3;
}

// A table whose polygon has aPoints points (those of a grid of columns
// 20 apart, cut there) and aGrabs grabs.
std::unique_ptr<TTextTable> Table(int aPoints, int aGrabs) {
  std::unique_ptr<TTextTable> table = NewObject<TTextTable>();
  const double width = 20.0 * std::max(aPoints - 7, 1);
  std::vector<TRealPoint> points{{0, 0},         {width, 0},      {width, 90}, {0, 90},
                                 {width / 2, 0}, {width / 2, 90}, {0, 30}};
  for (int k = 1; int(points.size()) < aPoints; ++k)
    points.push_back({20.0 * k, 30});
  points.resize(size_t(aPoints));
  table->Param.Grabs = aGrabs;
  table->SetPolygon(points);
  return table;
}

// A table read from aBytes; with aWhole every byte must be read (a record
// the table wrote itself).
std::unique_ptr<TTextTable> ReadTable(const QByteArray &aBytes, bool aWhole) {
  std::unique_ptr<TTextTable> table = NewObject<TTextTable>();
  TMetaStream stream;
  stream.SetBytes(aBytes);
  stream.SetPosition(0);
  table->LoadFromStream(stream);
  if (aWhole) Check(stream.Position() == stream.Size());
  return table;
}

// The text table. The second byte g gives the polygon's points, g % 64,
// and the grab count, one more with bit 6. The oldest record (selector 2)
// is the rest of the input, read by the oldest reader; a current record
// (selector 1) takes the third byte as the length
// of its option block, which follows, and the rest as its cells (an Int32
// count and the cell records); bit 3 of the first byte makes it a record
// of version 2.10.
void FuzzTable(const uint8_t *data, size_t size) {
  if (size < 3) return;
  const bool oldest = TableSelector(data[0]) == 2;
  const int points = data[1] % 64;
  std::unique_ptr<TTextTable> table = Table(points, points + ((data[1] & 64) ? 1 : 0));
  try {
    if (oldest) {
      TMetaStream rest;
      rest.SetBytes(QByteArray(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2)));
      rest.SetPosition(0);
      table->LoadOption_Old(rest);
    } else {
      TMetaStream own;
      table->SaveToMStream(own);
      QByteArray record = own.Bytes();
      const float version = (data[0] & 8) ? 2.10f : 3.21f;
      std::memcpy(record.data() + 4, &version, 4);
      const size_t options = std::min<size_t>(data[2], size - 3);
      record.append(reinterpret_cast<const char *>(data + 3), qsizetype(options));
      const int32_t length = int32_t(record.size() - 4);
      std::memcpy(record.data(), &length, 4);
      record.append(reinterpret_cast<const char *>(data + 3 + options),
                    qsizetype(size - 3 - options));
      table = ReadTable(record, false);
    }
  } catch (const Exception &) {
    return;
  }
  // A table read has a polygon of its grab count, its columns within it.
  Check(int64_t(table->Polygon().size()) == table->Param.Grabs && table->ColCount() >= 1);
  QVariantList value;
  Check(table->Value(QStringLiteral("固有値"), value));
  table->ReMake();
  TBitmap bitmap(64, 64);
  table->DrawObj(bitmap.Canvas(), table->Polygon());
  // What the table writes, a copy reads back whole, with the same grid and
  // the cells that are stored; and so on once more. (Bytes may differ
  // where the cells' own records mend what they read, a name's trailing
  // NUL for one.)
  TMetaStream stream;
  table->SaveToStream(stream);
  std::unique_ptr<TTextTable> copy = ReadTable(stream.Bytes(), true);
  int stored = 0;
  for (TCommonObj *cell : table->Cells())
    stored += !cell->Param.ActType.Contains(awNoSave);
  Check(copy->Param.Grabs == table->Param.Grabs && copy->Count() == stored);
  TMetaStream again;
  copy->SaveToStream(again);
  ReadTable(again.Bytes(), true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool started =
      (test::StartTestCore({.RegisterClasses = RegisterClasses, .NoSleep = true}), true);
  (void)started;
  if (size < 1) return 0;
  TMakeInfo2::Get().SysMode = (data[0] & 1) ? smExec : smAuthor;
  // Bit 5: the balloon (bits 1 and 2 make 0 or 3) or the table (1, 2).
  const bool more = data[0] & 32;
  if (more && TableSelector(data[0]) != 0) {
    FuzzTable(data, size);
    return 0;
  }
  const int kind = more ? 4 : (data[0] & 16) ? 3 : (data[0] >> 1) % 3;
  const bool old = data[0] & 8;
  static const QByteArray heads[5] = {TextRecordHead(0), TextRecordHead(1), TextRecordHead(2),
                                      TextRecordHead(3), TextRecordHead(4)};
  QByteArray record = heads[kind];
  const float version = old ? 1.5f : 3.2f;
  std::memcpy(record.data() + 4, &version, 4);
  record.append(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
  const int32_t length = int32_t(record.size() - 4);
  std::memcpy(record.data(), &length, 4);

  std::unique_ptr<TCustomEditor> obj = MakeText(kind);
  TMetaStream stream;
  stream.SetBytes(record);
  stream.SetPosition(0);
  try {
    obj->LoadFromMStream(stream);
  } catch (const Exception &) {
    return 0;
  }
  QVariantList value;
  Check(obj->Value(QStringLiteral("固有値"), value));
  // A label's runs as its editing brings them to normal form: every
  // notation a run of its own.
  if (auto *label = dynamic_cast<TLabelObj *>(obj.get()))
    label->AbSpec()->LayoutObj().RegularForm(-1);
  obj->ReMake();
  // What the object writes, it reads back to the same bytes.
  const QByteArray written = Record(*obj);
  std::unique_ptr<TCustomEditor> copy = MakeText(kind);
  TMetaStream again;
  again.SetBytes(written);
  again.SetPosition(0);
  copy->LoadFromMStream(again);
  Check(again.Position() == again.Size());
  // Reading mends what it reads (lines the layout split when the object was
  // made again are joined, private codes of old texts are split into their
  // font), so what the copy writes is what it reads back.
  const QByteArray rewritten = Record(*copy);
  std::unique_ptr<TCustomEditor> third = MakeText(kind);
  TMetaStream last;
  last.SetBytes(rewritten);
  last.SetPosition(0);
  third->LoadFromMStream(last);
  Check(last.Position() == last.Size());
  Check(Record(*third) == rewritten);
  return 0;
}
