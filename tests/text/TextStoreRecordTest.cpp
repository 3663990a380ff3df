// The stored form of a text: byte-exact records against hand-written
// fixtures, the load-time conversion of private font codes, and how the
// reader mends or refuses damaged records.
#include <gtest/gtest.h>

#include "core/fonts/MetaFont.h"
#include "core/stream/MetaStream.h"
#include "platform/system/Exception.h"
#include "tests/core/stream/StreamFixture.h"
#include "tests/text/TextTestSupport.h"

namespace lumora {
namespace {

using test::Hex;
using test::HexOf;
using test::Items;
using test::MakeStore;

QByteArray Saved(const IIFStrings &aStore) {
  TMetaStream stream;
  aStore.SaveToStream(stream);
  return stream.Bytes();
}

// Loads bytes into the store; answers the position the reader left.
int64_t LoadInto(IIFStrings &aStore, const QByteArray &aBytes) {
  TMetaStream stream;
  test::Load(stream, aBytes);
  aStore.LoadFromStream(stream);
  return stream.Position();
}

// A fresh store: N = 4 + 2 + 4 + one attribute record (42 bytes), the text
// block CR LF, C = 1; the end item's record carries the base font.
const char *const kFreshStore =
    "34000000"                      // N = 52
    "02000000 0D0A"                 // T = 2: the empty end item, CR LF
    "01000000"                      // C = 1
    "00000000 04 0000C842 00000000" // LineId 0, eaEof, HeightRate 100, spacing 0
    "05000000 466F6E7400"           // "Font"
    "07000000 476F7468696300"       // "Gothic"
    "0C000000 00000000 00";         // 12 points, black, no style

// "ab" (eaUnKnown), "c" (eaCrlf) and the end item, none with a font.
const char *const kThreeItems = "44000000"                        // N = 68
                                "09000000 6162 0D0A 63 0D0A 0D0A" // T = 9
                                "03000000"                        // C = 3
                                "00000000 00 0000C842 00000000 00000000"
                                "01000000 01 0000C842 00000000 00000000"
                                "00000000 04 0000C842 00000000 00000000";

TEST(TextStoreRecordTest, FreshStoreWritesOneEndItem) {
  auto store = MakeStore();
  EXPECT_EQ(store->Count(), 0);
  EXPECT_EQ(HexOf(Saved(*store)), HexOf(Hex(kFreshStore)));

  // Read back and written again, byte for byte.
  auto other = MakeStore(QStringLiteral("old:C"));
  EXPECT_EQ(LoadInto(*other, Hex(kFreshStore)), 56);
  EXPECT_EQ(Items(*other), u"|:E");
  EXPECT_EQ(HexOf(Saved(*other)), HexOf(Hex(kFreshStore)));
}

TEST(TextStoreRecordTest, ItemsWriteTheirTextsAndKinds) {
  auto store = MakeStore(QStringLiteral("ab:U c:C"), nullptr);
  EXPECT_EQ(HexOf(Saved(*store)), HexOf(Hex(kThreeItems)));

  auto read = MakeStore();
  EXPECT_EQ(LoadInto(*read, Hex(kThreeItems)), 72);
  EXPECT_EQ(Items(*read), u"ab:U c:C |:E");
  // Every loaded item has a font of its own (the default one when none was stored).
  for (int32_t i = 0; i <= read->Count(); ++i) {
    ASSERT_TRUE(read->GetItemAttr(i)->Font());
    EXPECT_EQ(read->GetItemAttr(i)->Font()->Name(), TFont().Name());
  }
  EXPECT_EQ(read->GetItemAttr(1)->LineId, 1);
}

// An item in "ＭＳ ゴシック" holding two private font codes (F140, F141) of
// the older digit and symbol font, in red bold 12 points.
const char *const kPrivateCodes = "54000000"                              // N = 84
                                  "0A000000 41 F140 42 F141 0D0A 0D0A"    // T = 10: "A", w, "B", t
                                  "02000000"                              // C = 2
                                  "00000000 01 0000C842 00000000"         // LineId 0, eaCrlf
                                  "05000000 466F6E7400"                   // "Font"
                                  "0E000000 826C827220835383568362834E00" // "ＭＳ ゴシック"
                                  "0C000000 FF000000 01"                  // 12 points, red, bold
                                  "00000000 04 0000C842 00000000 00000000"; // the end item

TEST(TextStoreRecordTest, PrivateFontCodesBecomeRunsInTheSymbolFace) {
  auto store = MakeStore();
  LoadInto(*store, Hex(kPrivateCodes));
  EXPECT_EQ(Items(*store), u"A:U w:U B:U t:C |:E");
  const QString faces[] = {QStringLiteral("ＭＳ ゴシック"), MathFontName(),
                           QStringLiteral("ＭＳ ゴシック"), MathFontName()};
  for (int32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const TFont &font = *store->GetItemAttr(i)->Font();
    EXPECT_EQ(font.Name(), faces[i]);
    EXPECT_EQ(font.Color(), 0x0000FFu);
    EXPECT_EQ(font.Style(), fsBold);
    EXPECT_EQ(font.Size(), 12);
  }
  EXPECT_EQ(MathFontName(), u"ms lumora2.0");
}

TEST(TextStoreRecordTest, PrivateCodesAreSplitOnlyInTheOldFaces) {
  const QString text = QStringLiteral("1\uE0BC2");
  struct Case {
    QString face;
    TEOLAttr kind;
    const char *items;
  };
  const Case cases[] = {
      {QStringLiteral("ZIzidUV"), eaUnKnown, "1:U w:U 2:U |:E"},
      {QStringLiteral("ＭＳ ゴシック"), eaCrlf, "1:U w:U 2:C |:E"},
      {QStringLiteral("ＭＳ ゴシック"), eaAutoRet, "1:U w:U 2:A |:E"},
      {QStringLiteral("ＭＳ ゴシック"), eaCustom, "1:X w:X 2:X |:E"},
      {QStringLiteral("ＭＳ 明朝"), eaCrlf, "1\uE0BC2:C |:E"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.face.toStdString());
    auto store = MakeStore(QString(), test::BaseFont(c.face));
    TAbStrings &lines = store->GetLines();
    lines.InsertItem(0, text, store->Attr()->New(0, c.kind));
    lines.SplitPrivateRuns(MathFontName());
    EXPECT_EQ(Items(*store), QString::fromUtf8(c.items));
    // Splitting again changes nothing.
    lines.SplitPrivateRuns(MathFontName());
    EXPECT_EQ(Items(*store), QString::fromUtf8(c.items));
  }
  // An end item holding codes is split too, and the walk ends.
  auto store = MakeStore();
  LoadInto(*store, Hex("3E000000 05000000 78 F140 0D0A 01000000"
                       "00000000 04 0000C842 00000000"
                       "05000000 466F6E7400 0E000000 826C827220835383568362834E00"
                       "0C000000 00000000 00"));
  EXPECT_EQ(Items(*store), u"x:U w:C |:E");
}

TEST(TextStoreRecordTest, ATextWithPrivateCodesReadsBackAsItWasSaved) {
  // An old text is converted once, keeping its display line; what is saved
  // then reads back to the same store and the same bytes.
  auto first = MakeStore();
  LoadInto(*first, Hex(kPrivateCodes));
  EXPECT_EQ(test::LineTexts(*first), QStringList{QStringLiteral("AwBt")});
  const QByteArray saved = Saved(*first);
  auto second = MakeStore();
  LoadInto(*second, saved);
  EXPECT_EQ(Items(*second), Items(*first));
  EXPECT_EQ(HexOf(Saved(*second)), HexOf(saved));
}

// An item list from its text block and records, with N and T in front.
QByteArray ItemList(const QByteArray &aText, int32_t aCount, const QByteArray &aRecords) {
  TMetaStream list;
  list.WriteBuffer(int32_t(aText.size()));
  list.WriteBuffer(aText.constData(), aText.size());
  list.WriteBuffer(aCount);
  list.WriteBuffer(aRecords.constData(), aRecords.size());
  TMetaStream out;
  out.WriteBuffer(int32_t(list.Size()));
  out.WriteBuffer(list.Bytes().constData(), list.Size());
  return out.Bytes();
}

QByteArray Record(int kind) {
  return Hex("00000000") + char(kind) + Hex("0000C842 00000000 00000000");
}

TEST(TextStoreRecordTest, DamagedItemListsAreMended) {
  struct Case {
    const char *name;
    QByteArray bytes;
    const char *items;
  };
  const Case cases[] = {
      {"kind bytes this version does not store read as eaCrlf",
       ItemList("a\r\nb\r\n\r\n", 3, Record(6) + Record(0xFF) + Record(4)), "a:C b:C |:E"},
      {"a surplus line takes the attributes of the line before",
       ItemList("a\r\nb\r\n\r\n", 2, Record(0) + Record(4)), "a:U b:C |:E"},
      {"lone CR and lone LF break lines too",
       ItemList("a\rb\nc\r\n", 3, Record(0) + Record(0) + Record(1)), "a:U b:U c:C |:E"},
      {"surplus records are skipped", ItemList("a\r\n", 3, Record(1) + Record(4) + Record(4)),
       "a:C |:E"},
      {"a count below the records reads only that many",
       ItemList("a\r\n\r\n", 1, Record(0) + Record(4)), "a:U |:E"},
      {"a 0-byte text block gives one end item", ItemList("", 1, Record(4)), "|:E"},
      {"an end item with text keeps it on a line of its own", ItemList("x\r\n", 1, Record(4)),
       "x:C |:E"},
      {"a text without a final break", ItemList("ab", 1, Record(1)), "ab:C |:E"},
      {"a NUL character ends the text",
       ItemList(QByteArray("a\0b\r\n\r\n", 7), 2, Record(1) + Record(4)), "a:C |:E"},
      {"a UTF-8 signature selects UTF-8",
       ItemList("\xEF\xBB\xBF\xC3\xA9\r\n\r\n", 2, Record(1) + Record(4)), "\u00E9:C |:E"},
      {"an item list without its count", Hex("07000000 03000000 610D0A"), "a:C |:E"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    auto store = MakeStore(QStringLiteral("old:C"));
    EXPECT_EQ(LoadInto(*store, c.bytes), c.bytes.size());
    EXPECT_EQ(Items(*store), QString::fromUtf8(c.items));
  }
}

TEST(TextStoreRecordTest, SizesThatCannotHoldAnItemListLeaveTheStore) {
  const char *const cases[] = {
      "00000000 0D0A 0D0A",     // N = 0
      "FFFFFFFF 0D0A 0D0A",     // N < 0
      "10000000 02000000 0D0A", // N past the end
  };
  for (const char *hex : cases) {
    SCOPED_TRACE(hex);
    auto store = MakeStore(QStringLiteral("keep:C"));
    EXPECT_EQ(LoadInto(*store, Hex(hex)), 4);
    EXPECT_EQ(Items(*store), u"keep:C |:E");
  }
  // A store without a layout cannot make items: it skips the whole text.
  TIFStrings bare;
  EXPECT_EQ(LoadInto(bare, Hex(kThreeItems)), 72);
  EXPECT_EQ(bare.GetLines().Count(), 0);
}

TEST(TextStoreRecordTest, CorruptItemListsRaiseAndLeaveTheStore) {
  const QByteArray font = Hex("05000000 466F6E7400");
  struct Case {
    const char *name;
    QByteArray bytes;
    const char *message;
  };
  const Case cases[] = {
      {"a font without face",
       ItemList("\r\n", 1,
                Hex("00000000 04 0000C842 00000000") + font + Hex("00000000 0C000000 00000000 00")),
       "Illegal Font Name"},
      {"a font of size 0",
       ItemList("\r\n", 1,
                Hex("00000000 04 0000C842 00000000") + font +
                    Hex("03000000 4D5300 00000000 00000000 00")),
       "Illegal Font Size"},
      {"a record cut short", ItemList("\r\n", 1, Hex("00000000 04 0000C8")), nullptr},
      {"a text block past the item list", Hex("08000000 20000000 0D0A0D0A"), nullptr},
      {"a negative text block", Hex("04000000 FEFFFFFF"), nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    auto store = MakeStore(QStringLiteral("keep:C"));
    TMetaStream stream;
    test::Load(stream, c.bytes + Hex("AA"));
    try {
      store->LoadFromStream(stream);
      ADD_FAILURE() << "no error";
    } catch (const EReadError &e) {
      if (c.message) EXPECT_EQ(e.Message(), QString::fromUtf8(c.message));
    }
    EXPECT_EQ(stream.Position(), c.bytes.size()) << "the stream is behind the item list";
    EXPECT_EQ(Items(*store), u"keep:C |:E");
  }
}

} // namespace
} // namespace lumora
