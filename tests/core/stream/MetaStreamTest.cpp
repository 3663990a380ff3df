/*
 * Checks the stored bytes of the values TMetaStream handles: strings, numbers, object parameters,
 * points, grab forms, line types and fonts. Most tests compare written bytes with a hex fixture,
 * rewind, read back and check the value, the result and the position, since the stream holds no
 * type marks and readers must follow the order of the writers. The two parameter fixtures, one for
 * the current and one for the old layout, serve their own tests and the truncation test. The later
 * tests feed short or impossible data, which must end in EReadError, and the last one checks the
 * trace log.
 */
#include "core/stream/MetaStream.h"

#include "core/fonts/MetaFont.h"
#include "platform/graphics/Font.h"
#include "platform/system/Exception.h"
#include "platform/text/CodePage932.h"
#include "tests/core/stream/StreamFixture.h"

#include <functional>
#include <gtest/gtest.h>

namespace lumora {
namespace {

using test::Hex;
using test::HexOf;

TEST(MetaStreamTest, StringFormsHaveTheirStoredBytesAndReadBackAlike) {
  struct Case {
    QString text;
    bool byteForm;
    const char *hex;
  };
  // The count is in CP932 bytes, not characters: three kanji take 6. The byte form counts its
  // terminator too, so abc is 3 as text and 4 as bytes. An empty value is a bare zero count in
  // both forms, without a terminator.
  const Case cases[] = {
      {QString(), false, "00000000"},
      {QString(), true, "00000000"},
      {QStringLiteral("abc"), false, "03000000 616263"},
      {QStringLiteral("abc"), true, "04000000 616263 00"},
      {QStringLiteral("四角形"), false, "06000000 8E6C8A708C60"},
      {QStringLiteral("四角形"), true, "07000000 8E6C8A708C60 00"},
      // A value ending in NUL gets a terminator of its own, as reading
      // drops one: it reads back whole.
      {QStringLiteral("ab") + QChar(0), false, "04000000 616200 00"},
      {QStringLiteral("ab") + QChar(0), true, "04000000 616200 00"},
      {QStringLiteral("四") + QChar(0), false, "04000000 8E6C00 00"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.hex);
    TMetaStream s;
    // The argument type selects the form: a QByteArray is written with a terminator, a QString
    // without one unless it ends in NUL itself.
    const int written = c.byteForm ? s.WriteBuffer(ToCp932(c.text)) : s.WriteBuffer(c.text);
    EXPECT_EQ(HexOf(s), HexOf(Hex(c.hex)));
    EXPECT_EQ(written, s.Size());
    // Either reader takes either form.
    s.SetPosition(0);
    QString text;
    // The result is the stored count, terminator included, and not the length of the text: the
    // byte form of abc gives 4.
    EXPECT_EQ(s.ReadBuffer(text), s.Size() - 4);
    EXPECT_EQ(text, c.text);
    s.SetPosition(0);
    QByteArray bytes;
    s.ReadBuffer(bytes);
    EXPECT_EQ(bytes, ToCp932(c.text));
    EXPECT_EQ(s.Position(), s.Size());
  }
}

TEST(MetaStreamTest, StringCountOfZeroOrLessKeepsTheDestination) {
  // The counts are 0, -1 and the lowest Int32. None is an error for strings: only the 4 count
  // bytes are consumed and the destination is not cleared, so a caller that reuses a variable
  // keeps its old value.
  for (const char *hex : {"00000000", "FFFFFFFF", "00000080"}) {
    SCOPED_TRACE(hex);
    TMetaStream s;
    test::Load(s, Hex(hex));
    QString text = QStringLiteral("keep");
    QByteArray bytes = "keep";
    EXPECT_LE(s.ReadBuffer(text), 0);
    EXPECT_EQ(s.Position(), 4);
    s.SetPosition(0);
    EXPECT_LE(s.ReadBuffer(bytes), 0);
    EXPECT_EQ(text, u"keep");
    EXPECT_EQ(bytes, "keep");
  }
}

TEST(MetaStreamTest, OnlyOneTrailingNulIsDropped) {
  TMetaStream s;
  // The count of 5 covers abc and two NULs; one NUL is dropped and the other stays as the fourth
  // character.
  test::Load(s, Hex("05000000 616263 0000"));
  QString text;
  EXPECT_EQ(s.ReadBuffer(text), 5);
  EXPECT_EQ(text, QStringLiteral("abc") + QChar(0));
}

TEST(MetaStreamTest, NumbersHaveTheirStoredBytes) {
  TMetaStream s;
  // The casts pick the overload and with it the stored width, so changing an argument's type
  // changes the format. Multi-byte values are little-endian: 0x1234 is stored as 34 12.
  EXPECT_EQ(s.WriteBuffer(true), 1);
  EXPECT_EQ(s.WriteBuffer(uint16_t(0x1234)), 2);
  EXPECT_EQ(s.WriteBuffer(int32_t(-2)), 4);
  EXPECT_EQ(s.WriteBuffer(uint32_t(0xDEADBEEF)), 4);
  EXPECT_EQ(s.WriteBuffer(int64_t(0x0102030405060708)), 8);
  EXPECT_EQ(s.WriteBuffer(1.5f), 4);
  EXPECT_EQ(s.WriteBuffer(1.0), 8);
  s.WriteVersion(3.2f);
  EXPECT_EQ(HexOf(s), HexOf(Hex("01 3412 FEFFFFFF EFBEADDE 0807060504030201 0000C03F "
                                "000000000000F03F CDCC4C40")));

  s.SetPosition(0);
  bool b = false;
  uint16_t w = 0;
  int32_t i = 0;
  uint32_t c = 0;
  int64_t l = 0;
  float f = 0;
  double d = 0;
  float v = 0;
  // The reads must follow the order of the writes, because nothing in the stream tells one type
  // from another. The comma operator runs them from left to right.
  s.ReadBuffer(b), s.ReadBuffer(w), s.ReadBuffer(i), s.ReadBuffer(c), s.ReadBuffer(l);
  s.ReadBuffer(f), s.ReadBuffer(d);
  // ReadVersion both returns the value and stores it in its argument; v is checked below.
  EXPECT_EQ(s.ReadVersion(v), 3.2f);
  EXPECT_TRUE(b);
  EXPECT_EQ(w, 0x1234);
  EXPECT_EQ(i, -2);
  EXPECT_EQ(c, 0xDEADBEEF);
  EXPECT_EQ(l, 0x0102030405060708);
  EXPECT_EQ(f, 1.5f);
  EXPECT_EQ(d, 1.0);
  EXPECT_EQ(v, 3.2f);

  // Any byte but 0 reads as true.
  test::Load(s, Hex("02"));
  b = false;
  s.ReadBuffer(b);
  EXPECT_TRUE(b);
}

// Distinctive values in every field of the 48-byte block.
TObjParam SampleParam() {
  TObjParam p;
  p.ObjName = QStringLiteral("四角形");
  p.Layer = 0x0A;
  p.Priority = 0x01020304;
  p.Rocking = true;
  // Gives 0x80000002, bits 1 and 31, stored as 02 00 00 80. Using the top bit shows that all 32
  // bits of the set survive.
  p.ActType = {atShow, awNoSave};
  p.Width = 3;
  p.Grabs = 8;
  p.LineColor = 0x00112233;
  p.FaceColor = clNone;
  p.Transparency = 50;
  p.Coating = true;
  p.Text = QStringLiteral("ab");
  // The value and the transform share one 64-bit field: -5 fills the low 32 bits, and the
  // transform set, 2 + 4 = 6, goes into the high half.
  p.SetObjValue(-5);
  p.SetTransform({tfLineSym, tfUpend});
  return p;
}

// The name precedes the block as a byte string and the text follows it as a text string; the two
// reference fields inside the block are stored as zero. In all 11 + 4 + 48 + 6 = 69 bytes.
const char *const kSampleParamHex = "07000000 8E6C8A708C60 00" // kind name, byte string
                                    "30000000"                 // 48
                                    "00000000"                 // 0 name reference
                                    "0A 000000"                // 4 Layer, padding
                                    "04030201"                 // 8 Priority
                                    "01"                       // 12 Rocking
                                    "02000080"                 // 13 ActType
                                    "03 0000"                  // 17 Width, padding
                                    "08000000"                 // 20 Grabs
                                    "33221100"                 // 24 LineColor
                                    "FFFFFF1F"                 // 28 FaceColor
                                    "32 01 0000"               // 32 Transparency, Coating
                                    "00000000"                 // 36 text reference
                                    "FBFFFFFF"                 // 40 ObjValue
                                    "06 000000"                // 44 Transform
                                    "02000000 6162";           // Text

TEST(MetaStreamTest, ObjParamBlockHasItsExactBytes) {
  const TObjParam p = SampleParam();
  // Different views of the same 64-bit field: Word(2) is the lowest 16 bits of the high half, and
  // Byte(0) is the lowest byte of -5, 0xFB.
  EXPECT_EQ(p.Value1(), -5);
  EXPECT_EQ(p.Value2(), 6);
  EXPECT_EQ(p.Word(2), 6);
  EXPECT_EQ(p.Byte(0), 0xFB);

  TMetaStream s;
  const int written = s.WriteBuffer(p);
  EXPECT_EQ(written, s.Size());
  EXPECT_EQ(HexOf(s), HexOf(Hex(kSampleParamHex)));

  // Reading replaces every field.
  TObjParam read;
  read.ObjName = QStringLiteral("old");
  read.Text = QStringLiteral("old text");
  // Sets all 64 bits, so that any part of the field the reader failed to replace would show up as
  // ones.
  read.SetValue64(-1);
  read.Layer = 99;
  s.SetPosition(0);
  // For a parameter record the result covers everything read, with name, block and text, unlike
  // the bare count that a string read returns.
  EXPECT_EQ(s.ReadBuffer(read), s.Size());
  EXPECT_EQ(read, p);

  // An empty text in the stream leaves the record's text empty, not stale.
  TObjParam noText = p;
  noText.Text.clear();
  TMetaStream t;
  t.WriteBuffer(noText);
  t.SetPosition(0);
  // The record still holds the text ab from the read above. A plain string read keeps its
  // destination on a zero count, so the record reader has to see to the clearing.
  t.ReadBuffer(read);
  EXPECT_EQ(read, noText);
}

// The old 64-byte layout with distinctive values, then a font record and the
// text. Layer, Width and Transparency are Integers there.
const char *const kParam15Hex = "04000000 52656374" // kind name "Rect", text string
                                "40000000"          // 64
                                "00000000"          // 0 name reference
                                "0B010000"          // 4 Layer 0x10B
                                "07000000"          // 8 Priority
                                "01"                // 12 Rocking
                                "06000000"          // 13 ActType
                                "000000"            // padding
                                "02010000"          // 20 Width 0x102
                                "04000000"          // 24 Grabs
                                "FF000000"          // 28 LineColor
                                "00FF0000"          // 32 FaceColor
                                "64000000"          // 36 Transparency
                                "01 02 0000"        // 40 Coating, 41 Transform
                                "2A000000"          // 44 ObjValue
                                "99999999"          // 48 text reference, unused
                                "05000000"          // 52 CaseNo
                                "12345678"          // 56 font reference, unused
                                "01 000000"         // 60 Vertical
                                "05000000 466F6E7400 03000000 4D5300 0C000000 FF000000 01"
                                "03000000 6F6C64"; // Text "old"

TEST(MetaStreamTest, OldParamLayoutIsReadByBothReaders) {
  TObjParam expected;
  expected.ObjName = QStringLiteral("Rect");
  // Layer takes one byte in the record, so the stored 0x10B keeps its low byte 0x0B. Width is cut
  // the same way, from 0x102 to 2.
  expected.Layer = 0x0B;
  expected.Priority = 7;
  expected.Rocking = true;
  // The stored 6 is bits 1 and 2 of the set.
  expected.ActType = {atShow, atAction};
  expected.Width = 2;
  expected.Grabs = 4;
  expected.LineColor = clRed;
  expected.FaceColor = clLime;
  expected.Transparency = 100;
  expected.Coating = true;
  expected.SetObjValue(42);
  expected.SetTransform({tfLineSym});
  // Word 3 is the top 16 bits of the 64-bit field. The old layout stores just the value and one
  // transform byte, so the reader must leave these bits as they were.
  expected.SetWord(3, 0xABCD); // not in the old layout: kept

  const QByteArray bytes = Hex(kParam15Hex);
  // ReadBuffer gets the same bytes as ReadParam15 and has to recognize the old layout by itself;
  // the block size is 64 here and 48 in the current layout.
  for (bool viaParam15 : {true, false}) {
    SCOPED_TRACE(viaParam15);
    TMetaStream s;
    test::Load(s, bytes);
    TObjParam read;
    // Set before reading, as the check is that the reader preserves it.
    read.SetWord(3, 0xABCD);
    EXPECT_EQ(viaParam15 ? s.ReadParam15(read) : s.ReadBuffer(read), bytes.size());
    // Reaching the end shows that the font record between block and text was consumed, though the
    // parameter record takes nothing from it that is checked here.
    EXPECT_EQ(s.Position(), bytes.size());
    EXPECT_EQ(read.Text, u"old");
    // The text was checked on the line above; expected has none, so it is cleared before the
    // records are compared.
    read.Text.clear();
    EXPECT_EQ(read, expected);
  }
}

TEST(MetaStreamTest, OldParamBlockOfOtherSizesSkipsOrZeroFills) {
  struct Case {
    QByteArray hex;
    int32_t priority;
  };
  // The size field 0x44 is 68: 12 bytes up to Priority, 52 zero bytes to fill the 64, and 4 extra.
  // The size 0x0C is 12, which ends right behind Priority. In both cases the empty font tag and
  // the empty text must still be found after the block.
  const Case cases[] = {
      // 68 bytes: the 4 beyond the record are skipped; no font, empty text.
      {"00000000 44000000 00000000 00000000 09000000" + QByteArray(52 * 2, '0') +
           "AAAAAAAA 00000000 00000000",
       9},
      // 12 bytes: the rest of the record reads as zero.
      {"00000000 0C000000 00000000 00000000 08000000 00000000 00000000", 8},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.hex.toStdString());
    TMetaStream s;
    test::Load(s, QByteArray::fromHex(c.hex));
    TObjParam read;
    // A leftover 5 would show that a field absent from the short block was not zeroed.
    read.Grabs = 5;
    s.ReadParam15(read);
    EXPECT_EQ(s.Position(), s.Size());
    EXPECT_EQ(read.Priority, c.priority);
    EXPECT_EQ(read.Grabs, 0);
  }
}

TEST(MetaStreamTest, PointArrays) {
  TMetaStream s;
  // The prefix counts bytes, not points: one point is two doubles, 16 bytes, and 4 more for the
  // prefix make 20.
  EXPECT_EQ(s.WriteBuffer(std::vector<TRealPoint>{{1.5, -2.0}}), 20);
  EXPECT_EQ(HexOf(s), HexOf(Hex("10000000 000000000000F83F 00000000000000C0")));

  struct Case {
    const char *hex;
    size_t points;
  };
  // The number of points is the byte count divided by 16, rounded down: 0x14 is 20 bytes, which
  // gives one point and 4 skipped bytes. Skipping keeps the position right for whatever follows.
  const Case cases[] = {
      {"10000000 000000000000F83F 00000000000000C0", 1},
      {"00000000", 0},
      {"08000000 0102030405060708", 0}, // below 16: no point, the bytes are skipped
      {"14000000 000000000000F83F 00000000000000C0 AABBCCDD", 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.hex);
    test::Load(s, Hex(c.hex));
    // Starts with five points to show that the vector is replaced even by an empty array, where a
    // string would keep its old content.
    std::vector<TRealPoint> points(5);
    // The result includes the 4 bytes of the prefix.
    EXPECT_EQ(s.ReadBuffer(points), s.Size());
    EXPECT_EQ(s.Position(), s.Size());
    ASSERT_EQ(points.size(), c.points);
    if (c.points) {
      EXPECT_EQ(points[0], (TRealPoint{1.5, -2.0}));
    }
  }
}

TEST(MetaStreamTest, GrabFormsAndLineTypes) {
  TMetaStream s;
  const TGrabForm form{TGrabType::gfRect, TGrabType::gfCenter, TGrabType::gfNon};
  // A count and one byte for each form: 4 + 3 = 7.
  EXPECT_EQ(s.WriteBuffer(form), 7);
  const TLineType line{2, 0x123456, TLStyle::lsDash};
  // Width and color take 4 bytes each and the style one byte plus 3 of padding, so 12.
  EXPECT_EQ(s.WriteBuffer(line), 12);
  EXPECT_EQ(HexOf(s), HexOf(Hex("03000000 010700  02000000 56341200 03 000000")));

  s.SetPosition(0);
  TGrabForm readForm{TGrabType::gfOwn};
  TLineType readLine;
  EXPECT_EQ(s.ReadBuffer(readForm), 7);
  EXPECT_EQ(s.ReadBuffer(readLine), 12);
  EXPECT_EQ(readForm, form);
  EXPECT_EQ(readLine, line);

  // Forms and styles this program does not know are read as the last
  // known ones instead of refusing the object that holds them.
  TMetaStream unknown;
  // The known forms end at 7, gfCenter, so 08 and FF both become gfCenter, and the style 0x40
  // becomes lsDouble2. The sizes read stay 7 and 12, so the stream remains in step.
  test::Load(unknown, Hex("03000000 0108FF  01000000 00000000 40 000000"));
  EXPECT_EQ(unknown.ReadBuffer(readForm), 7);
  EXPECT_EQ(readForm, (TGrabForm{TGrabType::gfRect, TGrabType::gfCenter, TGrabType::gfCenter}));
  EXPECT_EQ(unknown.ReadBuffer(readLine), 12);
  EXPECT_EQ(readLine.Style, TLStyle::lsDouble2);
}

TEST(MetaStreamTest, FontRecords) {
  TFont font;
  font.SetName(QStringLiteral("ＭＳ 明朝"));
  font.SetSize(12);
  font.SetColor(clRed);
  font.SetStyle(fsBold | fsItalic);
  TMetaStream s;
  // The tag takes 4 + 5 bytes, the name 4 + 10, size and color 4 each and the style 1: 32 in all.
  // The name counts 10 because its four full-width characters take two bytes each, next to a space
  // and the terminator.
  EXPECT_EQ(s.WriteBuffer(font), 32);
  const char *const fontHex = "05000000 466F6E7400 0A000000 826C8272 20 96BE92A9 00 "
                              "0C000000 FF000000 03";
  EXPECT_EQ(HexOf(s), HexOf(Hex(fontHex)));

  s.SetPosition(0);
  TFont read;
  // Callers cannot use this result as the length of the record: it is 9 while 32 bytes are
  // consumed.
  EXPECT_EQ(s.ReadBuffer(read), 9); // the tag's size, whatever follows
  EXPECT_EQ(s.Position(), s.Size());
  EXPECT_EQ(read.Name(), font.Name());
  EXPECT_EQ(read.Size(), 12);
  EXPECT_EQ(read.Color(), clRed);
  EXPECT_EQ(read.Style(), fsBold | fsItalic);

  // The font of page objects is made when a record is there.
  s.SetPosition(0);
  // Starts as null; the reader creates the object, and the pointer owns it.
  std::unique_ptr<TMetaFont> meta;
  EXPECT_EQ(s.ReadBuffer(meta), 9);
  ASSERT_TRUE(meta);
  TFont spec;
  meta->FontSpec(spec);
  EXPECT_EQ(spec.Name(), font.Name());
  EXPECT_EQ(spec.Size(), 12);
  TMetaStream again;
  again.WriteBuffer(meta.get());
  // TFont and TMetaFont are written in the same form, so either can read what the other wrote.
  EXPECT_EQ(HexOf(again), HexOf(s));

  TMetaStream none;
  // A null font becomes the empty tag, which the readers take as no font.
  EXPECT_EQ(none.WriteBuffer(static_cast<const TMetaFont *>(nullptr)), 4);
  EXPECT_EQ(HexOf(none), HexOf(Hex("00000000")));
}

TEST(MetaStreamTest, FontRecordsWithoutAFontLeaveTheTargetAlone) {
  struct Case {
    const char *hex;
    int result;
    int64_t position;
  };
  // An empty tag is consumed and gives 4. A different tag gives 4 + 4 = 8, its own size, but the
  // position returns to where it was, so the caller can read the same bytes as something else.
  const Case cases[] = {
      {"00000000 0C000000", 4, 4},          // empty tag
      {"04000000 466E7400 0C000000", 8, 0}, // another tag: put back
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.hex);
    TMetaStream s;
    test::Load(s, Hex(c.hex));
    TFont font;
    EXPECT_EQ(s.ReadBuffer(font), c.result);
    EXPECT_EQ(s.Position(), c.position);
    EXPECT_EQ(font, TFont());
    // Needed for the empty tag, which the first read has consumed.
    s.SetPosition(0);
    std::unique_ptr<TMetaFont> meta;
    EXPECT_EQ(s.ReadBuffer(meta), c.result);
    EXPECT_FALSE(meta);
  }
}

TEST(MetaStreamTest, FontRecordsWithoutFaceOrSizeAreRefused) {
  struct Case {
    const char *hex;
    const char *message;
  };
  // A name count of 0 and a name of a lone NUL both come out empty and are refused alike. The
  // third record has a valid name but size 0.
  const Case cases[] = {
      {"05000000 466F6E7400 00000000 0C000000 00000000 00", "Illegal Font Name"},
      {"05000000 466F6E7400 01000000 00 0C000000 00000000 00", "Illegal Font Name"},
      {"05000000 466F6E7400 03000000 4D5300 00000000 00000000 00", "Illegal Font Size"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.hex);
    TMetaStream s;
    test::Load(s, Hex(c.hex));
    TFont font;
    try {
      s.ReadBuffer(font);
      ADD_FAILURE() << "no exception";
    } catch (const Exception &e) {
      EXPECT_EQ(e.Message(), QString::fromLatin1(c.message));
    }
    // Also holds for the third record, where the name MS was read before the size was refused:
    // nothing is applied to the font until the record has passed.
    EXPECT_EQ(font, TFont());
  }
}

// Every reader, run over a well-formed fixture: every shorter prefix must
// raise the stream's read error, and the destination stays as it was.
TEST(MetaStreamTest, TruncatedDataRaisesTheReadError) {
  struct Case {
    const char *name;
    QByteArray bytes;
    std::function<void(TMetaStream &)> read;
  };
  const Case cases[] = {
      {"int32", Hex("01020304"),
       [](TMetaStream &s) {
         int32_t v;
         s.ReadBuffer(v);
       }},
      {"double", Hex("000000000000F03F"),
       [](TMetaStream &s) {
         double v;
         s.ReadBuffer(v);
       }},
      {"text", Hex("03000000 616263"),
       [](TMetaStream &s) {
         QString v;
         s.ReadBuffer(v);
       }},
      {"bytes", Hex("04000000 61626300"),
       [](TMetaStream &s) {
         QByteArray v;
         s.ReadBuffer(v);
       }},
      {"points", Hex("10000000 000000000000F83F 00000000000000C0"),
       [](TMetaStream &s) {
         std::vector<TRealPoint> v{{7, 7}};
         try {
           // The check runs while the error is on its way, then the error is thrown on so that the
           // surrounding EXPECT_THROW sees it. On a complete read this branch is not entered.
           s.ReadBuffer(v);
         } catch (...) {
           EXPECT_EQ(v.size(), 1u);
           throw;
         }
       }},
      {"grabs", Hex("02000000 0102"),
       [](TMetaStream &s) {
         TGrabForm v;
         s.ReadBuffer(v);
       }},
      {"line", Hex("02000000 56341200 03 000000"),
       [](TMetaStream &s) {
         TLineType v;
         s.ReadBuffer(v);
       }},
      {"font", Hex("05000000 466F6E7400 03000000 4D5300 0C000000 FF000000 01"),
       [](TMetaStream &s) {
         TFont v;
         s.ReadBuffer(v);
       }},
      {"param", Hex(kSampleParamHex),
       [](TMetaStream &s) {
         TObjParam v;
         try {
           // The text comes last, so even a record that lacks just its final byte must leave v at
           // its defaults. The reader therefore cannot fill the target as it goes.
           s.ReadBuffer(v);
         } catch (...) {
           EXPECT_EQ(v, TObjParam());
           throw;
         }
       }},
      {"param15", Hex(kParam15Hex),
       [](TMetaStream &s) {
         TObjParam v;
         s.ReadParam15(v);
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Starts with the empty stream and stops one byte short of the fixture; the 4 bytes of int32
    // are tried with 0, 1, 2 and 3.
    for (qsizetype n = 0; n < c.bytes.size(); ++n) {
      SCOPED_TRACE(n);
      TMetaStream s;
      test::Load(s, c.bytes.left(n));
      EXPECT_THROW(c.read(s), EReadError);
    }
    TMetaStream whole;
    test::Load(whole, c.bytes);
    // The complete fixture must read without an error, which shows that the failures above came
    // from the missing bytes alone.
    EXPECT_NO_THROW(c.read(whole));
  }
}

TEST(MetaStreamTest, ImpossibleCountsAndValuesAreRefusedBeforeAllocating) {
  const auto readPoints = [](TMetaStream &s) {
    std::vector<TRealPoint> v;
    s.ReadBuffer(v);
  };
  struct Case {
    const char *name;
    const char *hex;
    std::function<void(TMetaStream &)> read;
  };
  // FFFFFF7F is 2147483647, the highest Int32, with a byte or two behind it. The point sizes
  // 0x7FFFFFF0 and -16 are multiples of 16, so they are not refused for being uneven. Negative
  // counts are errors for points and grabs, unlike for strings. The NaN is the last of four
  // doubles, so points after the first are checked as well.
  const Case cases[] = {
      {"text", "FFFFFF7F 6162",
       [](TMetaStream &s) {
         QString v;
         s.ReadBuffer(v);
       }},
      {"points", "F0FFFF7F 00", readPoints},
      {"negative points", "F0FFFFFF", readPoints},
      {"a point that is no number",
       "20000000 0000000000000000 0000000000000000 0000000000000000 000000000000F87F", readPoints},
      {"an infinite point", "10000000 000000000000F0FF 0000000000000000", readPoints},
      {"grabs", "FFFFFF7F 01",
       [](TMetaStream &s) {
         TGrabForm v;
         s.ReadBuffer(v);
       }},
      {"negative grabs", "FFFFFFFF",
       [](TMetaStream &s) {
         TGrabForm v;
         s.ReadBuffer(v);
       }},
      {"param15 size", "00000000 FFFFFFFF",
       [](TMetaStream &s) {
         TObjParam v;
         // An empty name followed by a block size of -1, given to the general reader rather than
         // to ReadParam15.
         s.ReadBuffer(v);
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TMetaStream s;
    test::Load(s, Hex(c.hex));
    EXPECT_THROW(c.read(s), EReadError);
  }
}

TEST(MetaStreamTest, TracedStreamWritesToTheTraceStream) {
  TMemoryStream out;
  TStreamTrace trace(out);
  {
    // Lives in a block of its own: its destructor writes the closing line of the trace, which must
    // be there before the text is taken below.
    TMetaStream s(&trace);
    EXPECT_TRUE(s.Logging());
    s.WriteBuffer(int32_t(5));
  }
  // The trace is stored as CP932 bytes and has to be decoded before it is compared with the
  // Japanese markers.
  const QString text = FromCp932(out.Bytes());
  EXPECT_TRUE(text.contains(QStringLiteral("--- クリエイト ---")));
  // The trace numbers the streams traced to it from 1.
  EXPECT_TRUE(text.contains(QStringLiteral("W : [1]POS=0  VAL=5\r\n"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("--- フリー　　 ---")));
}

} // namespace
} // namespace lumora
