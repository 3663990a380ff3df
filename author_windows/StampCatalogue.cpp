/*
 * Holds the stamp records in memory, walks those the filter accepts, and converts them to the
 * file's bytes and back. The cursor is an index into the full list, and Seek carries it forward to
 * the next accepted record for First, Next, Eof and Current. Reading fills a separate list that
 * replaces the records once the bytes have passed every check. A load that fails notes the file's
 * absolute path, which SaveToFile compares with its target before it writes.
 */
#include "author_windows/StampCatalogue.h"

#include <QFileInfo>
#include <algorithm>
#include <cstring>

#include "platform/system/Exception.h"
#include "platform/system/LittleEndian.h"
#include "platform/system/SafeSave.h"
#include "platform/system/Stream.h"
#include "platform/text/CodePage932.h"
#include "platform/ui/MessageBox.h"

namespace lumora {

namespace {

// Must equal the length of kMagic without its terminator, since kMagic is a bare pointer that
// carries no size.
constexpr int kMagicSize = 8;
// Four empty strings and the width: the least a record takes.
constexpr int kMinRecord = 5 * 4;

// Reads the stored fields one by one, each checked against what is left.
class TFieldReader {
public:
  // Keeps a reference, so the array has to outlive the reader.
  explicit TFieldReader(const QByteArray &aBytes) : FBytes(aBytes) {}
  int64_t Left() const { return FBytes.size() - FPos; }
  int32_t Int32() {
    Need(4);
    const int32_t v =
        le::Get<int32_t>(reinterpret_cast<const uint8_t *>(FBytes.constData()) + FPos);
    FPos += 4;
    return v;
  }
  QString String() {
    const int32_t n = Int32();
    // The length limit is tested first, so a negative or oversized count fails before FPos moves
    // or text is converted.
    if (n < 0 || n > TStampCatalogue::kMaxString) Fail();
    Need(n);
    const QString text = FromCp932(FBytes.constData() + FPos, size_t(n));
    FPos += n;
    return text;
  }
  QByteArray Bytes(int aCount) {
    Need(aCount);
    const QByteArray part = FBytes.mid(FPos, aCount);
    FPos += aCount;
    return part;
  }
  [[noreturn]] static void Fail() { throw EReadError(QStringLiteral("Stream read error")); }

private:
  void Need(int64_t aCount) const {
    if (aCount < 0 || aCount > Left()) Fail();
  }
  const QByteArray &FBytes;
  int64_t FPos = 0;
};

void AppendString(QByteArray &aBytes, const QString &aText) {
  QByteArray cp = ToCp932(aText);
  // No longer than the reader takes: a longer one would make the whole
  // catalogue unreadable. Cut between characters.
  for (qsizetype keep = aText.size(); cp.size() > TStampCatalogue::kMaxString;) {
    // A UTF-16 unit gives at most two bytes here, so dropping half the excess never cuts too much.
    // For 2500 two-byte characters, 5000 bytes are 904 too many; 452 go and 2048 stay, exactly
    // 4096 bytes. At least one unit goes each round, so the loop ends.
    keep -= std::max<qsizetype>(1, (cp.size() - TStampCatalogue::kMaxString) / 2);
    if (keep > 0 && aText.at(keep - 1).isHighSurrogate()) --keep;
    cp = ToCp932(QStringView(aText).left(std::max<qsizetype>(keep, 0)));
  }
  le::Append<int32_t>(aBytes, int32_t(cp.size()));
  aBytes.append(cp);
}

} // namespace

bool TCatalogueFilter::Accepts(const TCatalogueRecord &aRecord) const {
  if (!Classes.isEmpty() && !Classes.contains(aRecord.Class)) return false;
  if (ExcludedCaptions.contains(aRecord.Caption)) return false;
  return File.isEmpty() || aRecord.File == File;
}

void TStampCatalogue::Append(const TCatalogueRecord &aRecord) {
  FRecords.push_back(aRecord);
}

bool TStampCatalogue::DeleteFirst(const TCatalogueFilter &aMatch) {
  for (size_t i = 0; i < FRecords.size(); ++i)
    if (aMatch.Accepts(FRecords[i])) {
      FRecords.erase(FRecords.begin() + std::ptrdiff_t(i));
      // Keeps the cursor on its record: with the cursor at 5, deleting record 2 moves it to 4.
      // Deleting the record under the cursor leaves the index for the one that follows.
      if (FCursor > int(i)) --FCursor;
      return true;
    }
  return false;
}

void TStampCatalogue::Clear() {
  FRecords.clear();
  FCursor = 0;
}

void TStampCatalogue::SetFilter(const TCatalogueFilter &aFilter) {
  FFilter = aFilter;
  First();
}

void TStampCatalogue::SetFiltered(bool aOn) {
  FFiltered = aOn;
  First();
}

int TStampCatalogue::FilteredCount() const {
  int n = 0;
  for (const TCatalogueRecord &r : FRecords)
    if (!FFiltered || FFilter.Accepts(r)) ++n;
  return n;
}

// Gives Count() when nothing further is accepted, which Eof takes as the end. With filtering off
// it returns aFrom itself, or 0 for a negative start.
int TStampCatalogue::Seek(int aFrom) const {
  int i = std::max(aFrom, 0);
  while (i < Count() && FFiltered && !FFilter.Accepts(FRecords[size_t(i)]))
    ++i;
  return i;
}

void TStampCatalogue::First() {
  FCursor = Seek(0);
}

void TStampCatalogue::Next() {
  if (!Eof()) FCursor = Seek(FCursor + 1);
}

bool TStampCatalogue::Eof() const {
  return Seek(FCursor) >= Count();
}

// At the end Seek gives Count(), and at() then throws std::out_of_range.
const TCatalogueRecord &TStampCatalogue::Current() const {
  return FRecords.at(size_t(Seek(FCursor)));
}

QByteArray TStampCatalogue::ToBytes() const {
  QByteArray bytes(kMagic, kMagicSize);
  le::Append<int32_t>(bytes, kVersion);
  le::Append<int32_t>(bytes, int32_t(FRecords.size()));
  for (const TCatalogueRecord &r : FRecords) {
    AppendString(bytes, r.Class);
    AppendString(bytes, r.Caption);
    AppendString(bytes, r.File);
    AppendString(bytes, r.Hint);
    le::Append<int32_t>(bytes, r.Size);
  }
  return bytes;
}

void TStampCatalogue::ReadBytes(const QByteArray &aBytes) {
  TFieldReader in(aBytes);
  if (in.Bytes(kMagicSize) != QByteArray(kMagic, kMagicSize)) TFieldReader::Fail();
  if (in.Int32() != kVersion) TFieldReader::Fail();
  const int32_t count = in.Int32();
  // Bounds the reserve below: with 100 bytes left, a count above 5 cannot be true and is refused.
  if (count < 0 || count > in.Left() / kMinRecord) TFieldReader::Fail();
  std::vector<TCatalogueRecord> records;
  records.reserve(size_t(count));
  for (int32_t i = 0; i < count; ++i) {
    TCatalogueRecord r;
    r.Class = in.String();
    r.Caption = in.String();
    r.File = in.String();
    r.Hint = in.String();
    r.Size = in.Int32();
    records.push_back(std::move(r));
  }
  if (in.Left() != 0) TFieldReader::Fail();
  FRecords = std::move(records);
  First();
}

bool TStampCatalogue::LoadFromFile(TPlatformContext &aPlatform, const QString &aFileName) {
  Clear();
  // Forgets an earlier failure, so a file that now reads, or is gone, may be saved again.
  FUnreadFile.clear();
  if (!QFileInfo::exists(aFileName)) return true;
  try {
    TMemoryStream stream;
    stream.LoadFromFile(aFileName);
    ReadBytes(stream.Bytes());
    return true;
  } catch (const Exception &) {
    Clear();
    FUnreadFile = QFileInfo(aFileName).absoluteFilePath();
    MessageBox(aPlatform).Show(aFileName + QStringLiteral(" を読み込めませんでした。"), QString());
    return false;
  }
}

bool TStampCatalogue::SaveToFile(TPlatformContext &aPlatform, const QString &aFileName) const {
  // Compared as absolute paths, so a relative name for the same file is recognised too.
  const bool unread =
      !FUnreadFile.isEmpty() && QFileInfo(aFileName).absoluteFilePath() == FUnreadFile;
  try {
    if (!unread) {
      SaveFileSafely(aFileName, ToBytes());
      return true;
    }
  } catch (const Exception &) {
  }
  MessageBox(aPlatform).Show(aFileName + QStringLiteral(" に保存できませんでした。"), QString());
  return false;
}

} // namespace lumora
