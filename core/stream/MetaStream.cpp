#include "core/stream/MetaStream.h"

#include "core/fonts/MetaFont.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Icon.h"
#include "platform/graphics/JpegImage.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/Picture.h"
#include "platform/graphics/PngImage.h"
#include "platform/system/Exception.h"
#include "platform/system/LittleEndian.h"
#include "platform/text/CodePage932.h"

#include <QFile>
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <span>
#include <utility>

namespace lumora {

namespace {

const QString kReadError = QStringLiteral("Stream read error");
const QString kWriteError = QStringLiteral("Stream write error");

[[noreturn]] void Corrupt() {
  throw EReadError(kReadError);
}

// Values of the free routines, which work on any stream.
template <typename T> T ReadLE(TStream &s) {
  CheckReadable(s, sizeof(T));
  uint8_t b[sizeof(T)];
  s.ReadBuffer(b, sizeof(T));
  return le::Get<T>(b);
}

template <typename T, class S> void WriteLE(S &s, T value) {
  uint8_t b[sizeof(T)];
  le::Put(b, value);
  s.WriteBuffer(b, sizeof(T));
}

// The n stored bytes of a string at the stream's position (checked first)
// as text, without one trailing NUL; read in place where the stream shows
// its bytes, else through a buffer on the stack when they are few.
QString TakeStoredText(TStream &s, int32_t n) {
  CheckReadable(s, n);
  auto text = [](const char *bytes, int32_t count) {
    return FromCp932(bytes, size_t(count > 0 && bytes[count - 1] == 0 ? count - 1 : count));
  };
  if (const char *bytes = s.Peek(n)) {
    QString result = text(bytes, n);
    s.Seek(n, TSeekOrigin::soCurrent);
    return result;
  }
  char small[256];
  if (n <= int32_t(sizeof small)) {
    s.ReadBuffer(small, n);
    return text(small, n);
  }
  QByteArray b(n, Qt::Uninitialized);
  s.ReadBuffer(b.data(), n);
  return text(b.constData(), n);
}

int32_t ReadStoredText(TStream &s, QString &text) {
  const int32_t n = ReadLE<int32_t>(s);
  if (n > 0) text = TakeStoredText(s, n);
  return n;
}

template <class S> int WriteStoredBytes(S &s, const QByteArray &bytes, bool withNul);

// The code page 932 bytes of the non-ASCII head of a text (up to and with
// its last character above 0x7F). Kind names and the names made from them
// ("kind[id]") repeat through a book: a head converted before is not
// converted again. A table in each thread, indexed by a hash of the text.
const QByteArray &ConvertedHead(QStringView head) {
  constexpr qsizetype kLongest = 48;
  constexpr size_t kSlots = 64;
  struct TSlot {
    QString text;
    QByteArray bytes;
  };
  thread_local std::array<TSlot, kSlots> table;
  thread_local QByteArray uncached;
  if (head.size() > kLongest) {
    uncached = ToCp932(head);
    return uncached;
  }
  uint32_t h = 2166136261u;
  for (const QChar c : head)
    h = (h ^ c.unicode()) * 16777619u;
  TSlot &slot = table[(h ^ (h >> 16)) % kSlots];
  // Compared as UTF-16 units: this runs for nearly every text written.
  if (slot.text.isNull() || slot.text.size() != head.size() ||
      std::memcmp(slot.text.constData(), head.data(), size_t(head.size()) * sizeof(QChar)) != 0) {
    slot.bytes = ToCp932(head);
    slot.text = head.toString();
  }
  return slot.bytes;
}

// Writes a text in code page 932 as a stored string (withNul: as a byte
// string) and answers the bytes written; the same bytes as writing
// ToCp932(text). The conversion is stateless, so a text whose tail is ASCII
// (one byte each, as they are) is written as its converted head and that
// tail, without a buffer for the whole.
template <class S> int WriteStoredText(S &s, QStringView text, bool withNul) {
  const qsizetype n = text.size();
  if (n == 0) {
    WriteLE<int32_t>(s, 0);
    return 4;
  }
  // Reading drops one trailing NUL: a text that ends in one of its own
  // gets a terminator after it, so that it reads back whole.
  withNul = withNul || text.back() == u'\0';
  const char16_t *units = text.utf16();
  qsizetype tail = n; // the ASCII tail starts here
  while (tail > 0 && units[tail - 1] < 0x80)
    --tail;
  constexpr qsizetype kChunk = 128;
  if (n - tail > kChunk) return WriteStoredBytes(s, ToCp932(text), withNul);
  const QByteArray *head = tail > 0 ? &ConvertedHead(text.first(tail)) : nullptr;
  const int64_t headBytes = head ? head->size() : 0;
  const int64_t length = headBytes + (n - tail) + (withNul ? 1 : 0);
  if (length > std::numeric_limits<int32_t>::max()) throw EWriteError(kWriteError);
  char bytes[4 + kChunk + 1];
  le::Put<int32_t>(reinterpret_cast<uint8_t *>(bytes), int32_t(length));
  char *out = bytes + 4;
  if (headBytes > 0 && headBytes <= kChunk - (n - tail)) {
    // The usual short text goes out in one write: count, head and tail.
    std::memcpy(out, head->constData(), size_t(headBytes));
    out += headBytes;
  } else if (headBytes > 0) {
    s.WriteBuffer(bytes, 4);
    s.WriteBuffer(head->constData(), headBytes);
    out = bytes;
  }
  for (qsizetype i = tail; i < n; ++i)
    *out++ = char(units[i]);
  if (withNul) *out++ = 0;
  s.WriteBuffer(bytes, out - bytes);
  return int(4 + length);
}

// Collects what a writer of stored values writes, for keeping.
struct TByteSink {
  QByteArray bytes;
  void WriteBuffer(const void *buffer, int64_t count) {
    bytes.append(static_cast<const char *>(buffer), qsizetype(count));
  }
};

// Writes a kind name as WriteStoredText does. Every object of a kind holds
// the one shared string of its kind name, so the stored bytes of a shared
// string are kept with a reference to it: while that reference is held the
// string's characters cannot change (changing a shared string gives the
// changer a copy of its own), so a string at the same address is the same
// text and its bytes are written as kept, without converting or comparing.
int WriteKindText(TMetaStream &s, const QString &text, bool withNul) {
  struct TSlot {
    QString text;
    QByteArray stored;
    bool withNul = false;
  };
  constexpr size_t kSlots = 16;
  thread_local std::array<TSlot, kSlots> table;
  const QChar *data = text.constData();
  // Only a string in a block of its own (not static text or a view of
  // other bytes) that is shared can be known by its address.
  if (text.isEmpty() || text.capacity() <= 0 || text.isDetached())
    return WriteStoredText(s, text, withNul);
  TSlot &slot = table[(reinterpret_cast<uintptr_t>(data) >> 4) % kSlots];
  if (slot.text.constData() != data || slot.text.size() != text.size() || slot.withNul != withNul) {
    TByteSink sink;
    WriteStoredText(sink, text, withNul);
    slot.stored = std::move(sink.bytes);
    slot.text = text;
    slot.withNul = withNul;
  }
  s.WriteBuffer(slot.stored.constData(), slot.stored.size());
  return int(slot.stored.size());
}

template <class S> int WriteStoredBytes(S &s, const QByteArray &bytes, bool withNul) {
  if (bytes.isEmpty()) {
    WriteLE<int32_t>(s, 0);
    return 4;
  }
  // As for a text: bytes ending in NUL keep it through reading.
  withNul = withNul || bytes.endsWith('\0');
  const int64_t n = bytes.size() + (withNul ? 1 : 0);
  if (n > std::numeric_limits<int32_t>::max()) throw EWriteError(kWriteError);
  WriteLE<int32_t>(s, int32_t(n));
  s.WriteBuffer(bytes.constData(), bytes.size());
  if (withNul) s.WriteBuffer("", 1);
  return int(4 + n);
}

// A block of a stored size of which the first N bytes are the record (the
// rest zero when the size is shorter) and any excess is skipped.
template <size_t N> std::array<uint8_t, N> ReadSizedBlock(TStream &s, int32_t size) {
  CheckReadable(s, size);
  std::array<uint8_t, N> block{};
  const int64_t used = std::min<int64_t>(size, N);
  s.ReadBuffer(block.data(), used);
  s.Skip(size - used);
  return block;
}

template <size_t N> std::span<const uint8_t, N> Span(const std::array<uint8_t, N> &a) {
  return std::span<const uint8_t, N>(a);
}

} // namespace

// ---- Trace ----

TDoLog::TDoLog(const TStream &traced, TStreamTrace &trace)
    : FStream(&traced), FTrace(trace), FStrNo(QString::number(++trace.Counter)) {
  Write(QStringLiteral("--- クリエイト ---[%1]\r\n").arg(FStrNo));
}

TDoLog::~TDoLog() {
  Write(QStringLiteral("--- フリー　　 ---[%1]\r\n").arg(FStrNo));
}

void TDoLog::Write(const QString &aText) const {
  const QByteArray line = ToCp932(aText);
  FTrace.Out.WriteBuffer(line.constData(), line.size());
}

void TDoLog::Line(QStringView rwFlag, const QString &value) const {
  Write(QStringLiteral("%1[%2]POS=%3  VAL=%4\r\n")
            .arg(rwFlag.toString(), FStrNo, QString::number(FStream->Position()), value));
}

void TDoLog::Debug(QStringView f, int32_t v) {
  Line(f, QString::number(v));
}
void TDoLog::Debug(QStringView f, const QString &v) {
  Line(f, v);
}
void TDoLog::Debug(QStringView f, float v) {
  Line(f, QString::number(v));
}
void TDoLog::Debug(QStringView f, int64_t v) {
  Line(f, QString::number(v));
}

// ---- Bounds ----

namespace {

// The bounds check itself: count items of width bytes within remaining.
inline bool Fits(int64_t remaining, int64_t count, int64_t width) {
  int64_t bytes;
  return count >= 0 && width >= 0 && !__builtin_mul_overflow(count, width, &bytes) &&
         bytes <= remaining;
}

inline void Require(int64_t remaining, int64_t count, int64_t width) {
  if (!Fits(remaining, count, width)) Corrupt();
}

} // namespace

bool Readable(const TStream &stream, int64_t count, int64_t width) {
  return Fits(stream.Remaining(), count, width);
}

void CheckReadable(const TStream &stream, int64_t count, int64_t width) {
  Require(stream.Remaining(), count, width);
}

int32_t ReadStreamInt32(TStream &stream) {
  uint8_t d[4];
  stream.ReadBuffer(d, 4);
  return le::Get<int32_t>(d);
}

int32_t ReadCheckedInt32(TStream &stream) {
  CheckReadable(stream, 4);
  return ReadStreamInt32(stream);
}

void WriteStreamInt32(TStream &stream, int32_t value) {
  uint8_t d[4];
  le::Put<int32_t>(d, value);
  stream.WriteBuffer(d, 4);
}

// ---- TMetaStream ----

TMetaStream::TMetaStream(TStreamTrace *aTrace) {
  // The silent sink has no state: one serves every stream, and a stream
  // made for each record read costs no allocation for it. The readers call
  // the sink only when it writes, not once for every value.
  static TNoLog silent;
  if (aTrace) FOwnLog = std::make_unique<TDoLog>(*this, *aTrace);
  FLog = aTrace ? FOwnLog.get() : &silent;
}

TMetaStream::~TMetaStream() = default;

const uint8_t *TMetaStream::Take(int64_t count) {
  // This runs for every value read: the memory stream's own bytes, in
  // place (never a copy of a buffer shared with its source), checked
  // against what remains.
  const char *bytes = TakeInPlace(count);
  if (!bytes) Corrupt();
  return reinterpret_cast<const uint8_t *>(bytes);
}

namespace {

// The kind names of page objects repeat through a book, and each record
// holds its own twice over: a name read before is not decoded again, and
// the objects of a kind share one text. A table in each thread, indexed by
// a hash of the stored bytes.
QString KindName(const uint8_t *bytes, size_t length) {
  constexpr size_t kLongest = 48;
  constexpr size_t kSlots = 64;
  if (length == 0 || length > kLongest)
    return FromCp932(reinterpret_cast<const char *>(bytes), length);
  struct TSlot {
    size_t length = 0; // none
    uint8_t bytes[kLongest];
    QString text;
  };
  thread_local std::array<TSlot, kSlots> table;
  // Most often the name of the record before.
  thread_local TSlot *last = &table[0];
  if (last->length == length && std::memcmp(last->bytes, bytes, length) == 0) return last->text;
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < length; ++i)
    h = (h ^ bytes[i]) * 16777619u;
  TSlot &slot = table[(h ^ (h >> 16)) % kSlots];
  last = &slot;
  if (slot.length == length && std::memcmp(slot.bytes, bytes, length) == 0) return slot.text;
  QString text = FromCp932(reinterpret_cast<const char *>(bytes), length);
  std::memcpy(slot.bytes, bytes, length);
  slot.length = length;
  slot.text = text;
  return text;
}

} // namespace

QString TMetaStream::ReadKindName() {
  const int32_t n = ReadValue<int32_t>();
  if (n <= 0) return QString();
  const uint8_t *bytes = Take(n);
  QString kind = KindName(bytes, bytes[n - 1] == 0 ? size_t(n - 1) : size_t(n));
  if (FOwnLog) FLog->Debug(u"R : ", kind);
  return kind;
}

template <typename T> T TMetaStream::ReadValue() {
  return le::Get<T>(Take(sizeof(T)));
}

template <typename T> void TMetaStream::WriteValue(T value) {
  uint8_t b[sizeof(T)];
  le::Put(b, value);
  WriteBuffer(b, int64_t(sizeof(T)));
}

int TMetaStream::ReadBuffer(bool &value) {
  value = ReadValue<bool>();
  return 1;
}
int TMetaStream::WriteBuffer(bool value) {
  WriteValue(value);
  return 1;
}

int TMetaStream::ReadBuffer(uint16_t &value) {
  value = ReadValue<uint16_t>();
  if (FOwnLog) FLog->Debug(u"R : ", int32_t(value));
  return 2;
}
int TMetaStream::WriteBuffer(uint16_t value) {
  if (FOwnLog) FLog->Debug(u"W : ", int32_t(value));
  WriteValue(value);
  return 2;
}

int TMetaStream::ReadBuffer(int32_t &value) {
  value = ReadValue<int32_t>();
  if (FOwnLog) FLog->Debug(u"R : ", value);
  return 4;
}
int TMetaStream::WriteBuffer(int32_t value) {
  if (FOwnLog) FLog->Debug(u"W : ", value);
  WriteValue(value);
  return 4;
}

int TMetaStream::ReadBuffer(uint32_t &value) {
  value = ReadValue<uint32_t>();
  if (FOwnLog) FLog->Debug(u"R : ", int64_t(value));
  return 4;
}
int TMetaStream::WriteBuffer(uint32_t value) {
  if (FOwnLog) FLog->Debug(u"W : ", int64_t(value));
  WriteValue(value);
  return 4;
}

int TMetaStream::ReadBuffer(int64_t &value) {
  value = ReadValue<int64_t>();
  if (FOwnLog) FLog->Debug(u"R64 : ", value);
  return 8;
}
int TMetaStream::WriteBuffer(int64_t value) {
  if (FOwnLog) FLog->Debug(u"W64 : ", value);
  WriteValue(value);
  return 8;
}

int TMetaStream::ReadBuffer(float &value) {
  value = ReadValue<float>();
  if (FOwnLog) FLog->Debug(u"R : ", value);
  return 4;
}
int TMetaStream::WriteBuffer(float value) {
  if (FOwnLog) FLog->Debug(u"W : ", value);
  WriteValue(value);
  return 4;
}

int TMetaStream::ReadBuffer(double &value) {
  value = ReadValue<double>();
  return 8;
}
int TMetaStream::WriteBuffer(double value) {
  WriteValue(value);
  return 8;
}

int TMetaStream::ReadBuffer(QString &text) {
  const int32_t n = ReadValue<int32_t>();
  if (n <= 0) return n;
  const uint8_t *bytes = Take(n);
  const size_t length = bytes[n - 1] == 0 ? size_t(n - 1) : size_t(n);
  text = FromCp932(reinterpret_cast<const char *>(bytes), length);
  if (FOwnLog) FLog->Debug(u"R : ", text);
  return n;
}
int TMetaStream::WriteBuffer(const QString &text) {
  if (FOwnLog) FLog->Debug(u"W : ", text);
  return WriteStoredText(*this, text, false);
}

int TMetaStream::ReadBuffer(QByteArray &bytes) {
  const int32_t n = ReadValue<int32_t>();
  if (n <= 0) return n;
  const uint8_t *data = Take(n);
  const qsizetype length = data[n - 1] == 0 ? n - 1 : n;
  bytes = QByteArray(reinterpret_cast<const char *>(data), length);
  return n;
}
int TMetaStream::WriteBuffer(const QByteArray &bytes) {
  return WriteStoredBytes(*this, bytes, true);
}

// ---- Fonts ----

int TMetaStream::ReadFontRecord(TFont *font, bool &read) {
  read = false;
  const int64_t start = Position();
  QString tag;
  const int32_t n = ReadBuffer(tag);
  const int result = 4 + std::max(n, 0);
  if (n <= 0) return result;
  if (tag != u"Font") {
    SetPosition(start);
    return result;
  }
  QString face;
  ReadBuffer(face);
  if (face.isEmpty()) throw EReadError(QStringLiteral("Illegal Font Name"));
  const int32_t size = ReadValue<int32_t>();
  if (size == 0) throw EReadError(QStringLiteral("Illegal Font Size"));
  const TColor color = ReadValue<int32_t>();
  const uint8_t style = ReadValue<uint8_t>();
  if (font) {
    font->SetName(face);
    font->SetColor(color);
    font->SetSize(size);
    font->SetStyle(style);
  }
  read = true;
  return result;
}

int TMetaStream::ReadBuffer(TFont &font) {
  bool read;
  return ReadFontRecord(&font, read);
}

int TMetaStream::WriteBuffer(const TFont &font) {
  int n = WriteBuffer(QByteArrayLiteral("Font"));
  n += WriteStoredText(*this, font.Name(), true);
  n += WriteBuffer(int32_t(font.Size()));
  n += WriteBuffer(int32_t(font.Color()));
  WriteValue<uint8_t>(font.Style());
  return n + 1;
}

int TMetaStream::ReadBuffer(std::unique_ptr<TMetaFont> &font) {
  TFont spec;
  bool read;
  const int result = ReadFontRecord(&spec, read);
  if (read) {
    if (!font) font = std::make_unique<TMetaFont>(QStringLiteral("ＭＳ ゴシック"));
    font->SetFontSpec(spec);
  }
  return result;
}

int TMetaStream::WriteBuffer(const TMetaFont *font) {
  if (!font) return WriteBuffer(int32_t(0));
  TFont spec;
  font->FontSpec(spec);
  return WriteBuffer(spec);
}

// ---- Points, grab forms, line types ----

int TMetaStream::ReadBuffer(std::vector<TRealPoint> &points) {
  const int32_t count = ReadValue<int32_t>();
  const uint8_t *p = Take(count); // checks before anything is allocated
  const size_t k = size_t(count) / 16;
  // A coordinate that is no number (NaN, infinite) is damage: every sum,
  // distance and rounding made of it would be one too.
  for (size_t i = 0; i < 2 * k; ++i)
    if (!std::isfinite(le::Get<double>(p + 8 * i))) throw EReadError(kReadError);
  points.resize(k);
  for (size_t i = 0; i < k; ++i, p += 16)
    points[i] = {le::Get<double>(p), le::Get<double>(p + 8)};
  return 4 + count;
}

bool TMetaStream::ReadPoints(std::vector<TRealPoint> &points, double limit) {
  const int32_t count = ReadValue<int32_t>();
  const uint8_t *p = Take(count);
  const size_t k = size_t(count) / 16;
  for (size_t i = 0; i < k; ++i)
    if (!(std::abs(le::Get<double>(p + 16 * i)) <= limit) ||
        !(std::abs(le::Get<double>(p + 16 * i + 8)) <= limit))
      return false;
  points.resize(k);
  for (size_t i = 0; i < k; ++i, p += 16)
    points[i] = {le::Get<double>(p), le::Get<double>(p + 8)};
  return true;
}

int TMetaStream::WriteBuffer(const std::vector<TRealPoint> &points) {
  if (points.size() > size_t(std::numeric_limits<int32_t>::max() / 16))
    throw EWriteError(kWriteError);
  const int32_t count = int32_t(points.size() * 16);
  WriteValue(count);
  // In chunks, so a long polygon takes few writes and no heap buffer.
  uint8_t chunk[64 * 16];
  size_t used = 0;
  for (const TRealPoint &pt : points) {
    le::Put(chunk + used, pt.rx);
    le::Put(chunk + used + 8, pt.ry);
    used += 16;
    if (used == sizeof chunk) {
      WriteBuffer(chunk, int64_t(used));
      used = 0;
    }
  }
  if (used) WriteBuffer(chunk, int64_t(used));
  return 4 + count;
}

int TMetaStream::ReadBuffer(TGrabForm &form) {
  const int32_t k = ReadValue<int32_t>();
  const uint8_t *p = Take(k);
  // Filled in place (nothing fails past the check above), keeping the
  // memory the form had.
  form.resize(static_cast<size_t>(k));
  // A form this program does not know (a later version's, or a damaged
  // byte) is read as the last known one rather than refusing the object.
  for (int32_t i = 0; i < k; ++i)
    form[size_t(i)] = TGrabType(std::min(p[i], kLastGrabType));
  return 4 + k;
}

int TMetaStream::WriteBuffer(std::span<const TGrabType> form) {
  if (form.size() > size_t(std::numeric_limits<int32_t>::max())) throw EWriteError(kWriteError);
  WriteValue(int32_t(form.size()));
  // In chunks, without a heap buffer for the usual few grabs.
  uint8_t chunk[256];
  size_t used = 0;
  for (const TGrabType type : form) {
    chunk[used++] = uint8_t(type);
    if (used == sizeof chunk) {
      WriteBuffer(chunk, int64_t(used));
      used = 0;
    }
  }
  if (used) WriteBuffer(chunk, int64_t(used));
  return 4 + int(form.size());
}

int TMetaStream::ReadBuffer(TLineType &line) {
  const uint8_t *p = Take(12);
  line.Width = le::Get<int32_t>(p);
  line.Color = le::Get<int32_t>(p + 4);
  // An unknown style is read as the last known one, as grab forms are.
  line.Style = TLStyle(std::min(p[8], uint8_t(TLStyle::lsDouble2)));
  return 12;
}

int TMetaStream::WriteBuffer(const TLineType &line) {
  uint8_t b[12] = {};
  le::Put(b, line.Width);
  le::Put(b + 4, line.Color);
  b[8] = uint8_t(line.Style);
  WriteBuffer(b, 12);
  return 12;
}

// ---- The parameter record ----

int TMetaStream::ReadBuffer(TObjParam &param) {
  const int64_t start = Position();
  QString kind = ReadKindName();
  const int32_t size = ReadValue<int32_t>();
  if (size != TObjParam::kBlockSize) {
    SetPosition(start);
    ReadParam15(param);
    return int(Position() - start);
  }
  TObjParam read;
  read.DecodeBlock(std::span<const uint8_t, TObjParam::kBlockSize>(Take(size), size_t(size)));
  ReadBuffer(read.Text);
  read.ObjName = std::move(kind);
  param = std::move(read);
  if (FOwnLog) FLog->Debug(u"R_Param : ", param.ObjName);
  return int(Position() - start);
}

int TMetaStream::ReadParamNames(QString &kind, QString &text) {
  const int64_t start = Position();
  QString readKind = ReadKindName();
  const int32_t size = ReadValue<int32_t>();
  if (size != TObjParam::kBlockSize) {
    SetPosition(start);
    TObjParam old;
    ReadParam15(old);
    kind = std::move(old.ObjName);
    text = std::move(old.Text);
    return int(Position() - start);
  }
  Take(size);
  QString readText;
  ReadBuffer(readText);
  kind = std::move(readKind);
  text = std::move(readText);
  if (FOwnLog) FLog->Debug(u"R_Param : ", kind);
  return int(Position() - start);
}

int TMetaStream::ReadParam15(TObjParam &param) {
  const int64_t start = Position();
  QString kind = ReadKindName();
  const auto block = ReadSizedBlock<TObjParam15::kBlockSize>(*this, ReadValue<int32_t>());
  bool fontRead;
  ReadFontRecord(nullptr, fontRead); // a font stored with the old record is not used
  QString text;
  ReadBuffer(text);
  TObjParam15 old;
  old.DecodeBlock(Span(block));
  old.CopyTo(param);
  param.ObjName = std::move(kind);
  param.Text = std::move(text);
  if (FOwnLog) FLog->Debug(u"R_Param : ", param.ObjName);
  return int(Position() - start);
}

int TMetaStream::WriteBuffer(const TObjParam &param) {
  if (FOwnLog) FLog->Debug(u"W_Param : ", param.ObjName);
  int n = WriteKindText(*this, param.ObjName, true);
  n += WriteBuffer(int32_t(TObjParam::kBlockSize));
  std::array<uint8_t, TObjParam::kBlockSize> block;
  param.EncodeBlock(block);
  WriteBuffer(block.data(), block.size());
  n += TObjParam::kBlockSize;
  return n + WriteBuffer(param.Text);
}

float TMetaStream::ReadVersion(float &value) {
  value = ReadValue<float>();
  if (FOwnLog) FLog->Debug(u"R_V : ", value);
  return value;
}

void TMetaStream::WriteVersion(float value) {
  if (FOwnLog) FLog->Debug(u"W_V : ", value);
  WriteValue(value);
}

// ---- Tagged pictures ----

int TMetaStream::LoadPict(TPicture *picture) {
  QString tag;
  if (ReadBuffer(tag) <= 0) return 0;
  const int32_t size = ReadValue<int32_t>();
  if (size <= 0) return size;
  const uint8_t *data = Take(size);
  if (!picture) return size;

  TMemoryStream scratch;
  scratch.SetBytes(QByteArray(reinterpret_cast<const char *>(data), size));
  if (tag == u"bmp") {
    picture->Bitmap().LoadFromStream(scratch);
  } else if (tag == u"emf") {
    auto metafile = std::make_unique<TSafetyMetafile>();
    metafile->LoadFromStream(scratch);
    picture->SetGraphic(std::move(metafile));
  } else if (tag == u"ico") {
    picture->Icon().LoadFromStream(scratch);
  } else if (tag == u"jpg") {
    TJpegImage jpeg;
    jpeg.LoadFromStream(scratch);
    picture->Assign(jpeg);
  } else if (tag == u"png") {
    TPngImage png;
    png.LoadFromStream(scratch);
    picture->Assign(png);
  }
  return size;
}

bool TMetaStream::CodecPictBytes(QString &aTag, QByteArray &aBytes) {
  bool found = false;
  try {
    SetPosition(0);
    if (ReadBuffer(aTag) > 0 && (aTag == u"jpg" || aTag == u"png") && Readable(*this, 4)) {
      const int32_t count = ReadValue<int32_t>();
      if (count > 0 && Readable(*this, count)) {
        aBytes = QByteArray(reinterpret_cast<const char *>(Take(count)), count);
        found = true;
      }
    }
  } catch (const Exception &) {
    found = false;
  }
  SetPosition(0);
  return found;
}

QSize TMetaStream::PictHeaderSize(QString *aTag) {
  QString tag;
  QSize size;
  try {
    SetPosition(0);
    if (ReadBuffer(tag) > 0 && Readable(*this, 4)) {
      const int32_t count = ReadValue<int32_t>();
      if (count > 0 && Readable(*this, count)) {
        const QByteArray bytes =
            QByteArray::fromRawData(reinterpret_cast<const char *>(Take(count)), count);
        if (tag == u"bmp")
          size = TBitmap::HeaderSize(bytes);
        else if (tag == u"jpg")
          size = TJpegImage::HeaderSize(bytes);
        else if (tag == u"png")
          size = TPngImage::HeaderSize(bytes);
      }
    }
  } catch (const Exception &) {
    size = QSize();
  }
  SetPosition(0);
  if (aTag) *aTag = tag;
  return size;
}

int TMetaStream::SavePict(const TPicture *picture) {
  return SaveGraphic(picture ? picture->Graphic() : nullptr);
}

int TMetaStream::SaveGraphic(const TGraphic *graphic) {
  if (!graphic || graphic->Empty()) return WriteBuffer(QString());
  QString tag;
  if (dynamic_cast<const TMetafile *>(graphic))
    tag = QStringLiteral("emf");
  else if (dynamic_cast<const TBitmap *>(graphic))
    tag = QStringLiteral("bmp");
  else if (dynamic_cast<const TJpegImage *>(graphic))
    tag = QStringLiteral("jpg");
  else if (dynamic_cast<const TPngImage *>(graphic))
    tag = QStringLiteral("png");
  else if (dynamic_cast<const TIcon *>(graphic))
    tag = QStringLiteral("ico");
  else
    tag = QStringLiteral("***");
  TMemoryStream scratch;
  graphic->SaveToStream(scratch);
  if (scratch.Size() > std::numeric_limits<int32_t>::max()) throw EWriteError(kWriteError);
  const int32_t size = int32_t(scratch.Size());
  int n = WriteBuffer(tag);
  n += WriteBuffer(size);
  if (size > 0) WriteBuffer(scratch.Memory(), size);
  return n + size;
}

int64_t TMetaStream::SavedBitmapSize(QSize aSize) {
  TMetaStream head;
  const int64_t tagged = head.WriteBuffer(QStringLiteral("bmp")) + head.WriteBuffer(int32_t(0));
  return tagged + TBitmap::SavedSize(aSize.width(), aSize.height());
}

int TMetaStream::SaveSvg(TStream &svg) {
  if (svg.Size() > std::numeric_limits<int32_t>::max()) throw EWriteError(kWriteError);
  const int32_t size = int32_t(svg.Size());
  int n = WriteBuffer(QStringLiteral("svg"));
  n += WriteBuffer(size);
  if (size > 0) CopyFrom(svg, 0);
  return n + size;
}

// ---- Free routines ----

void ReadSizedString(TStream &stream, int32_t maxLength, QString &text) {
  text.clear();
  const int64_t start = stream.Position();
  const int32_t n = ReadLE<int32_t>(stream);
  if (n <= 0) return;
  if (n > maxLength || !Readable(stream, n)) {
    stream.SetPosition(start);
    return;
  }
  text = TakeStoredText(stream, n);
}

void WriteSizedString(TStream &stream, const QString &text) {
  WriteStoredText(stream, text, false);
}

void PatchStreamPos(TStream &stream, int64_t slot) {
  const int64_t q = stream.Position();
  if (q > std::numeric_limits<int32_t>::max() || slot < 0 || slot + 4 > stream.Size())
    throw EWriteError(kWriteError);
  stream.SetPosition(slot);
  WriteLE<int32_t>(stream, int32_t(q));
  stream.SetPosition(q);
}

void CopyFileByStream(const QString &destination, const QString &source) {
  TFileStream in(source, fmOpenRead);
  QFile out(destination);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw EFOpenError(
        QStringLiteral("Cannot create file \"%1\". %2").arg(destination, out.errorString()));
  try {
    char chunk[64 * 1024];
    for (int64_t left = in.Size(); left > 0;) {
      const int64_t n = std::min<int64_t>(left, sizeof chunk);
      in.ReadBuffer(chunk, n);
      if (out.write(chunk, n) != n) throw EWriteError(kWriteError);
      left -= n;
    }
    if (!out.flush()) throw EWriteError(kWriteError);
    out.close();
    if (out.error() != QFileDevice::NoError) throw EWriteError(kWriteError);
  } catch (...) {
    out.close();
    QFile::remove(destination);
    throw;
  }
}

QString FileKindOfExt(const QString &ext) {
  struct TKind {
    const char *ext;
    const char *kind;
  };
  static const TKind kinds[] = {
      {".BMP", "BMP"},   {".ICN", "ICON"},  {".JPG", "JPEG"},  {".JPEG", "JPEG"}, {".EMF", "EMF"},
      {".SVG", "SVG"},   {".PNG", "PNG"},   {".AVI", "MOVI"},  {".WMV", "MOVI"},  {".MP4", "MOVI"},
      {".WAV", "SOUND"}, {".MP3", "SOUND"}, {".WMA", "SOUND"}, {".SND", "SOUND"}, {".TXT", "TEXT"},
  };
  for (const TKind &k : kinds)
    if (ext.compare(QLatin1String(k.ext), Qt::CaseInsensitive) == 0) return QLatin1String(k.kind);
  return QString();
}

std::unique_ptr<TGraphic> CreateGraphicOfKind(const QString &kind) {
  const QString k = kind.toUpper();
  if (k == u"BMP") return std::make_unique<TBitmap>();
  if (k == u"ICON") return std::make_unique<TIcon>();
  if (k == u"JPEG") return std::make_unique<TJpegImage>();
  if (k == u"EMF") return std::make_unique<TSafetyMetafile>();
  if (k == u"PNG") return std::make_unique<TPngImage>();
  return nullptr;
}

namespace {

// The path of a picture resource, or the empty string.
QString FindPictureResource(const QString &name, const QString &kind) {
  QStringList exts;
  if (kind == u"BMP")
    exts = {QStringLiteral("bmp")};
  else if (kind == u"ICON")
    exts = {QStringLiteral("ico"), QStringLiteral("icn")};
  else if (kind == u"JPEG")
    exts = {QStringLiteral("jpg"), QStringLiteral("jpeg")};
  else if (kind == u"EMF")
    exts = {QStringLiteral("emf")};
  else if (kind == u"PNG")
    exts = {QStringLiteral("png")};
  for (const QString &n : {name, name.toUpper(), name.toLower()})
    for (const QString &e : exts)
      for (const QString &x : {e, e.toUpper()}) {
        const QString path = kPictureResourcePrefix.toString() + n + u'.' + x;
        if (QFile::exists(path)) return path;
      }
  return QString();
}

} // namespace

namespace {

// The resource name (fileName without folder and extension) and the kind
// of its extension.
std::pair<QString, QString> PictureResourceName(const QString &fileName) {
  const qsizetype slash = std::max(fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u'\\'));
  const QString bare = fileName.mid(slash + 1);
  const qsizetype dot = bare.lastIndexOf(u'.');
  return {dot < 0 ? bare : bare.left(dot), FileKindOfExt(dot < 0 ? QString() : bare.mid(dot))};
}

} // namespace

bool HasPictureResource(const QString &fileName) {
  const auto [name, kind] = PictureResourceName(fileName);
  return !name.isEmpty() && !kind.isEmpty() && !FindPictureResource(name, kind).isEmpty();
}

bool LoadPictureResource(TPicture &picture, const QString &fileName) {
  const auto [name, kind] = PictureResourceName(fileName);
  if (kind.isEmpty()) return false;
  std::unique_ptr<TGraphic> graphic = CreateGraphicOfKind(kind);
  if (!graphic) return false;

  const QString path = FindPictureResource(name, kind);
  if (path.isEmpty()) {
    if (kind == u"ICON") {
      picture.SetGraphic(std::move(graphic));
      return true;
    }
    throw Exception(QStringLiteral("Resource %1 not found").arg(name));
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw Exception(QStringLiteral("Resource %1 not found").arg(name));
  TMemoryStream bytes;
  bytes.SetBytes(file.readAll());
  graphic->LoadFromStream(bytes);
  picture.SetGraphic(std::move(graphic));
  return true;
}

int LoadPictFromStream(TStream &source, TPicture *picture) {
  const int64_t start = source.Position();
  QString tag;
  ReadSizedString(source, 100000, tag);
  const int64_t tagBytes = source.Position() - start;
  if (tagBytes == 0) Corrupt(); // an impossible tag count
  if (tagBytes == 4) return 0;  // the empty tag: nothing follows
  const int32_t size = ReadLE<int32_t>(source);
  TMetaStream scratch;
  scratch.WriteBuffer(tag);
  scratch.WriteBuffer(size);
  if (size > 0) {
    CheckReadable(source, size);
    scratch.CopyFrom(source, size);
  }
  scratch.SetPosition(0);
  return scratch.LoadPict(picture);
}

void ReadActParam(TStream &stream, TActParam &param) {
  const int32_t size = ReadLE<int32_t>(stream);
  CheckReadable(stream, size); // a negative size is corrupt too
  TActParam read;
  switch (size) {
  case TActParam::kBlockSize: {
    const auto block = ReadSizedBlock<TActParam::kBlockSize>(stream, size);
    read.DecodeBlock(Span(block));
    break;
  }
  case TOld1_ActParam::kBlockSize: {
    TOld1_ActParam old;
    old.DecodeBlock(Span(ReadSizedBlock<TOld1_ActParam::kBlockSize>(stream, size)));
    read = old.Convert();
    break;
  }
  case TOld2_ActParam::kBlockSize: {
    TOld2_ActParam old;
    old.DecodeBlock(Span(ReadSizedBlock<TOld2_ActParam::kBlockSize>(stream, size)));
    read = old.Convert();
    break;
  }
  default:
    stream.Skip(size);
    ReadStoredText(stream, param.Text);
    return;
  }
  ReadStoredText(stream, read.Text);
  param = std::move(read);
}

void ReadOldActParam(TStream &stream, TActParam &param) {
  const int32_t size = ReadLE<int32_t>(stream);
  TActParam_Old old;
  old.DecodeBlock(Span(ReadSizedBlock<TActParam_Old::kBlockSize>(stream, size)));
  TActParam read = old.Convert();
  ReadStoredText(stream, read.Text);
  param = std::move(read);
}

void WriteActParam(TStream &stream, const TActParam &param) {
  WriteLE<int32_t>(stream, TActParam::kBlockSize);
  std::array<uint8_t, TActParam::kBlockSize> block;
  param.EncodeBlock(block);
  stream.WriteBuffer(block.data(), block.size());
  WriteStoredText(stream, param.Text, false);
}

} // namespace lumora
