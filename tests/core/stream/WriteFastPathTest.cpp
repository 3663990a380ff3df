// The quick ways of writing records: the memory stream's room behind its
// content, texts written without a buffer for the whole, and object records
// written straight into a document stream. Each must give the bytes of the
// plain way.
#include <QByteArray>
#include <vector>

#include "core/stream/MetaStream.h"
#include "platform/system/Exception.h"
#include "platform/system/HeapTidy.h"
#include "platform/text/CodePage932.h"
#include "tests/core/model/ModelTestClasses.h"
#include "tests/core/stream/StreamFixture.h"

namespace lumora::test {
namespace {

TEST(MemoryStreamRoomTest, ContentIsWhatWasWrittenWhateverTheRoom) {
  TMemoryStream stream;
  for (int i = 0; i < 300; ++i)
    stream.WriteBuffer("ab", 2);
  EXPECT_EQ(stream.Size(), 600);
  EXPECT_EQ(stream.Bytes(), QByteArray("ab").repeated(300));

  // A copy taken of the content keeps it while the stream goes on.
  const QByteArray copy = stream.Bytes();
  stream.SetPosition(0);
  stream.WriteBuffer("XY", 2);
  stream.Seek(0, TSeekOrigin::soEnd);
  stream.WriteBuffer("!", 1);
  EXPECT_EQ(copy, QByteArray("ab").repeated(300));
  EXPECT_EQ(stream.Bytes(), "XY" + QByteArray("ab").repeated(299) + "!");

  // Shrinking drops the end for good: reading stops there and writing
  // goes on from there.
  stream.SetSize(4);
  EXPECT_EQ(stream.Position(), 4);
  char rest[8];
  EXPECT_EQ(stream.Read(rest, 8), 0);
  stream.WriteBuffer("cd", 2);
  EXPECT_EQ(stream.Bytes(), QByteArray("XYabcd"));
  EXPECT_EQ(stream.Remaining(), 0);
  EXPECT_EQ(stream.Peek(1), nullptr);
  stream.SetPosition(4);
  ASSERT_NE(stream.Peek(2), nullptr);
  EXPECT_EQ(QByteArray(stream.Peek(2), 2), QByteArray("cd"));
}

// Streams of megabytes (a whole book) ask for large pages for their room;
// what they hold is the same, grown write by write or given its room first.
TEST(MemoryStreamRoomTest, RoomOfMegabytesHoldsWhatWasWritten) {
  QByteArray chunk(64 * 1024, Qt::Uninitialized);
  for (int i = 0; i < chunk.size(); ++i)
    chunk[i] = char(i * 7 + i / 251);
  const int chunks = int((kLargeRoom * 3 / 2) / size_t(chunk.size()));
  for (const bool roomFirst : {false, true}) {
    SCOPED_TRACE(roomFirst ? "room given first" : "grown by writing");
    TMemoryStream stream;
    if (roomFirst) {
      stream.SetSize(int64_t(kLargeRoom) * 2);
      stream.SetSize(0);
    }
    for (int i = 0; i < chunks; ++i) {
      chunk[0] = char(i);
      stream.WriteBuffer(chunk.constData(), chunk.size());
    }
    ASSERT_EQ(stream.Size(), int64_t(chunks) * chunk.size());
    const QByteArray &bytes = stream.Bytes();
    for (int i = 0; i < chunks; ++i) {
      chunk[0] = char(i);
      ASSERT_EQ(bytes.mid(qsizetype(i) * chunk.size(), chunk.size()), chunk) << "chunk " << i;
    }
  }
}

TEST(MemoryStreamRoomTest, TypedValuesOverAViewCopyTheViewFirst) {
  const QByteArray source = Hex("01020304 05060708");
  TMetaStream stream;
  stream.SetView(source.constData(), source.size());
  stream.WriteBuffer(int32_t(-1));
  stream.Seek(0, TSeekOrigin::soEnd);
  stream.WriteBuffer(uint16_t(0x0A0B));
  EXPECT_EQ(source, Hex("01020304 05060708"));
  EXPECT_EQ(HexOf(stream), HexOf(Hex("ffffffff 05060708 0b0a")));
}

// Texts as stored strings: the count and ToCp932 of the text.
TEST(StoredTextTest, GivesTheBytesOfTheWholeConversion) {
  QString everyAscii;
  for (char16_t c = 1; c < 0x80; ++c)
    everyAscii += QChar(c);
  const QString texts[] = {
      QString(),
      QStringLiteral("abc"),
      QStringLiteral("ベンチ矩形"),
      QStringLiteral("ベンチ矩形[AB12]"),
      QStringLiteral("ベンチ矩形[AB13]"), // the head converted before
      QStringLiteral("静止画") + everyAscii,
      everyAscii + QStringLiteral("－～≒") + everyAscii,
      QStringLiteral("é") + QStringLiteral("x"), // no code page 932 form
      QStringLiteral("枠") + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("!"),
      QStringLiteral("頁").repeated(60) + QStringLiteral("[1]"), // a long head
      QStringLiteral("頁") + QStringLiteral("z").repeated(300),  // a long tail
  };
  for (const QString &text : texts) {
    SCOPED_TRACE(text.toStdString());
    const QByteArray converted = ToCp932(text);
    const QByteArray expected = Int32Bytes(int32_t(converted.size())) + converted;

    TMetaStream typed;
    EXPECT_EQ(typed.WriteBuffer(text), expected.size());
    EXPECT_EQ(HexOf(typed), HexOf(expected));

    TMemoryStream sized;
    WriteSizedString(sized, text);
    EXPECT_EQ(HexOf(sized), HexOf(expected));

    // As the kind name of a parameter record: a byte string.
    TObjParam param;
    param.ObjName = text;
    TMetaStream record;
    record.WriteBuffer(param);
    TMetaStream kind;
    kind.WriteBuffer(converted);
    EXPECT_EQ(HexOf(record.Bytes().left(kind.Size())), HexOf(kind));

    TMetaStream back;
    back.SetBytes(typed.Bytes());
    QString read;
    back.ReadBuffer(read);
    EXPECT_EQ(read, FromCp932(converted.constData(), size_t(converted.size())));
  }
}

// The kind name of a parameter record as a byte string: the count, the
// code page 932 bytes and a NUL.
QByteArray StoredKind(const QString &aKind) {
  const QByteArray converted = ToCp932(aKind) + '\0';
  return Int32Bytes(int32_t(converted.size())) + converted;
}

QByteArray KindBytesOf(const TObjParam &aParam) {
  TMetaStream record;
  record.WriteBuffer(aParam);
  return record.Bytes().left(StoredKind(aParam.ObjName).size());
}

// Kind names are shared by the objects of a kind and written from bytes
// kept for the shared string: whatever a holder does to its copy, every
// record holds the kind name it has now.
TEST(StoredTextTest, SharedKindNamesAreWrittenAsTheyAreNow) {
  QString kind = QStringLiteral("ベンチ") + QStringLiteral("矩形"); // a block of its own
  std::vector<TObjParam> params(3);
  for (TObjParam &param : params)
    param.ObjName = kind;
  const QString before = kind;
  EXPECT_EQ(HexOf(KindBytesOf(params[0])), HexOf(StoredKind(before)));

  // Changing a shared name in place gives that holder a copy of its own.
  params[1].ObjName[0] = QChar(u'テ');
  kind += QStringLiteral("改");
  EXPECT_EQ(HexOf(KindBytesOf(params[1])), HexOf(StoredKind(params[1].ObjName)));
  EXPECT_EQ(HexOf(KindBytesOf(params[2])), HexOf(StoredKind(before)));

  // The kept string is released by none of this: a name made after all its
  // holders are gone is another string, written as it is.
  params.clear();
  QString other = QStringLiteral("別の") + QStringLiteral("種類");
  TObjParam first, second;
  first.ObjName = other;
  second.ObjName = other;
  EXPECT_EQ(HexOf(KindBytesOf(first)), HexOf(StoredKind(other)));
  EXPECT_EQ(HexOf(KindBytesOf(second)), HexOf(StoredKind(other)));
  // A text too long for one piece goes through the whole conversion.
  first.ObjName = QStringLiteral("頁").repeated(200);
  second.ObjName = first.ObjName;
  EXPECT_EQ(HexOf(KindBytesOf(second)), HexOf(StoredKind(first.ObjName)));
}

class DirectRecordTest : public ModelTest {};

// An object's record written into a document stream at its end is the
// record the object writes into a stream of any other kind.
TEST_F(DirectRecordTest, RecordInPlaceMatchesTheCopiedRecord) {
  std::unique_ptr<TTestFigure> figure = Figure(QStringLiteral("図形[7]"), Square(1, 2, 30), 0, 1);
  figure->Param.Text = QStringLiteral("説明 text");

  TMemoryStream plain;
  plain.WriteBuffer("head", 4);
  figure->SaveToStream(plain);

  TMetaStream direct;
  direct.WriteBuffer("head", 4);
  figure->SaveToStream(direct);
  EXPECT_EQ(HexOf(direct), HexOf(plain));
  EXPECT_EQ(direct.Position(), direct.Size());

  // Not at the end: the record is written over what follows, as before.
  TMetaStream middle;
  middle.WriteBuffer(plain.Memory(), plain.Size());
  middle.SetPosition(4);
  figure->SaveToStream(middle);
  TMemoryStream plainMiddle;
  plainMiddle.WriteBuffer(plain.Memory(), plain.Size());
  plainMiddle.SetPosition(4);
  figure->SaveToStream(plainMiddle);
  EXPECT_EQ(HexOf(middle), HexOf(plainMiddle));

  // And it reads back.
  direct.SetPosition(4);
  std::unique_ptr<TTestFigure> read = NewObject<TTestFigure>();
  read->LoadFromStream(direct);
  EXPECT_EQ(read->Name, figure->Name);
  EXPECT_EQ(read->Param.Text, figure->Param.Text);
  EXPECT_EQ(read->Polygon(), figure->Polygon());
  EXPECT_EQ(direct.Position(), direct.Size());
}

} // namespace
} // namespace lumora::test
