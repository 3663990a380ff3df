// The editor block of a text object, byte for byte: the fields in their
// order and widths, the round trip, blocks written before the version
// field existed, and the stored values a damaged block mends.
#include <QByteArray>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

#include "core/stream/MetaStream.h"
#include "platform/graphics/Font.h"
#include "text/AbSpec.h"
#include "text/StdAttr.h"

namespace lumora::test {
namespace {

// The spaces are dropped before decoding, so a literal may be grouped as a reader likes, and the
// digits still pair up into bytes.
QByteArray Hex(const char *aHex) {
  return QByteArray::fromHex(QByteArray(aHex).replace(' ', ""));
}

// Every test builds its setups here, so two of them differ only in what the test itself sets or
// loads. A block that is compared or patched therefore starts from the same defaults as the setup
// it is read into.
std::unique_ptr<TAbSpec> NewSetup() {
  return std::make_unique<TAbSpec>(AttrClass<TCustomAttr>(), dcDrawer, TRect{0, 0, 160, 56});
}

QByteArray Block(TAbSpec &aSpec) {
  TMetaStream stream;
  aSpec.SaveToStream(stream);
  return stream.Bytes();
}

// Saves the text store alone. The store follows the fixed fields directly, so these bytes serve
// both as the expected tail of a written block and as the tail of a block put together by hand.
QByteArray StoreBytes(TAbSpec &aSpec) {
  TMetaStream stream;
  aSpec.Text().SaveToStream(stream);
  return stream.Bytes();
}

// Reads aBytes into a new setup; aConsumed tells whether every byte was read.
std::unique_ptr<TAbSpec> ReadBlock(const QByteArray &aBytes, bool *aConsumed = nullptr) {
  auto setup = NewSetup();
  TMetaStream stream;
  stream.SetBytes(aBytes);
  // Loading starts at the stream's current position, so it is set to the first byte explicitly.
  // The check for a fully read block relies on this too, as it compares the end position with the
  // size.
  stream.SetPosition(0);
  setup->LoadFromStream(stream);
  if (aConsumed) *aConsumed = stream.Position() == stream.Size();
  return setup;
}

// Nearly every field gets a value other than its default, so a field that is skipped or swapped
// shows up in the bytes. The margins 1.5, 2.0 and 0.25 have exact binary forms, which lets the
// test compare them without a tolerance.
TEST(AbSpecBlock, FieldsInOrderThenTheStoreAndTheRoundTripIsExact) {
  auto setup = NewSetup();
  setup->Text().Import(QStringList{QStringLiteral("12"), QStringLiteral("34")}, 0);
  setup->SetKinsoku(true);
  setup->SetMargin({1.5, 2.0, 0, 0.25});
  setup->SetBorderLine(true);
  setup->SetWordWrap({twWordWrap, twAutoReturn});
  setup->SetSymbolIndicate(true);
  setup->SetTextAlign(taCenter);
  setup->SetLayout(tlTop);
  setup->SetReadOnly(true);

  // Numbers are stored with the low byte first: 1.0 as a Single is 0x3f800000 and appears as 00 00
  // 80 3f. The widths add up to 4 + 1 + 4 x 8 + 6 = 43 bytes, and the text store begins at offset
  // 43.
  const QByteArray header = Hex("0000803f"         // Single 1.0
                                "01"               // kinsoku
                                "000000000000f83f" // left 1.5 mm
                                "0000000000000040" // top 2.0
                                "0000000000000000" // right 0
                                "000000000000d03f" // bottom 0.25
                                "01"               // border line
                                "06"               // wrap: twWordWrap, twAutoReturn
                                "01"               // symbols
                                "04"               // taCenter
                                "01"               // tlTop
                                "01");             // read-only
  const QByteArray written = Block(*setup);
  // Compared as spaced hex so that a failure prints readable bytes. It is an ASSERT because the
  // tail comparison means nothing once the header differs.
  ASSERT_EQ(written.left(header.size()).toHex(' '), header.toHex(' '));
  EXPECT_EQ(written.mid(header.size()), StoreBytes(*setup));

  bool consumed = false;
  auto back = ReadBlock(written, &consumed);
  EXPECT_TRUE(consumed);
  // Saving the loaded setup again compares all stored fields at once, including those without a
  // check of their own below.
  EXPECT_EQ(Block(*back), written);
  EXPECT_TRUE(back->ReadOnly());
  EXPECT_EQ(back->Layout(), tlTop);
  EXPECT_EQ(back->TextIF()->GetItemText(1), QStringLiteral("34"));
}

// The old block has 38 bytes before the store instead of 43: the four version bytes and the
// read-only byte are absent. If the reader took a version from it regardless, all later fields
// would shift, and the kinsoku, margin and consumed checks would fail.
TEST(AbSpecBlock, ABlockWithoutVersionIsReadFromItsFirstByteAndIsNotReadOnly) {
  auto empty = NewSetup();
  // The older block: kinsoku first, no version, no read-only byte.
  const QByteArray old = Hex("01"
                             "000000000000f03f"
                             "0000000000000000"
                             "0000000000000000"
                             "0000000000000000"
                             "00"
                             "04"
                             "00"
                             "02"
                             "02") +
                         StoreBytes(*empty);
  bool consumed = false;
  auto setup = ReadBlock(old, &consumed);
  EXPECT_TRUE(consumed);
  EXPECT_TRUE(setup->Kinsoku());
  EXPECT_DOUBLE_EQ(setup->Margin().rLeft, 1.0);
  EXPECT_FALSE(setup->ReadOnly());
  // Zero marks a setup that came from a block without a version, while a new setup has 1.0. Saving
  // writes 1.0 again, as the next check shows.
  EXPECT_EQ(setup->SpecVersion(), 0.0f);
  // Written again, it carries the version.
  EXPECT_TRUE(Block(*setup).startsWith(Hex("0000803f01")));
}

TEST(AbSpecBlock, StoredValuesOutOfRangeAreMended) {
  auto setup = NewSetup();
  const QByteArray good = Block(*setup);
  constexpr int kWrapAt = 38, kAlignAt = 40, kLayoutAt = 41, kLeftAt = 5;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  QByteArray nanBytes(8, 0);
  std::memcpy(nanBytes.data(), &nan, 8);
  // Each case damages one field and lists all four results, so the mend must not spill over into
  // its neighbours. Layout 5 is the counterexample that has to survive, although 4 just below it
  // is mended to tlCenter. Wrap ff loses only its top bit and becomes 7f.
  struct TCase {
    const char *name;
    int at;
    QByteArray bytes;
    TTextLayout layout;
    TTextAlign align;
    uint8_t wrap;
    double left;
  } cases[] = {
      {"label layout", kLayoutAt, Hex("04"), tlCenter, taLeftJustify, 0x04, 0},
      {"layout beyond tlSys", kLayoutAt, Hex("09"), tlCenter, taLeftJustify, 0x04, 0},
      {"tlSys kept", kLayoutAt, Hex("05"), tlSys, taLeftJustify, 0x04, 0},
      {"align beyond taCenter", kAlignAt, Hex("07"), tlCenter, taLeftJustify, 0x04, 0},
      {"unknown wrap bits", kWrapAt, Hex("ff"), tlCenter, taLeftJustify, 0x7f, 0},
      {"margin not a number", kLeftAt, nanBytes, tlCenter, taLeftJustify, 0x04, 0},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.name);
    QByteArray bytes = good;
    // The replacement is as long as the bytes it covers, so later offsets stay put and the block
    // can still be read to its end.
    bytes.replace(c.at, c.bytes.size(), c.bytes);
    bool consumed = false;
    auto back = ReadBlock(bytes, &consumed);
    EXPECT_TRUE(consumed);
    EXPECT_EQ(back->Layout(), c.layout);
    EXPECT_EQ(back->TextAlign(), c.align);
    EXPECT_EQ(back->WordWrap().ToBits(), c.wrap);
    // A NaN left in place would fail here, since it compares unequal to everything, itself
    // included.
    EXPECT_EQ(back->Margin().rLeft, c.left);
  }
}

TEST(AbSpecBlock, ACutBlockRaisesAndLeavesTheSetupAsItWas) {
  auto setup = NewSetup();
  setup->SetBorderLine(true);
  const QByteArray good = Block(*setup);
  auto target = NewSetup();
  TMetaStream stream;
  // Twenty bytes end inside the top margin, with seven of its eight bytes present, so the stream
  // runs out in the middle of a field.
  stream.SetBytes(good.left(20));
  stream.SetPosition(0);
  EXPECT_ANY_THROW(target->LoadFromStream(stream));
  EXPECT_FALSE(target->BorderLine());
}

TEST(AbSpecDefaults, ANewSetupHasTheDocumentedValues) {
  auto setup = NewSetup();
  EXPECT_EQ(setup->SpecVersion(), 1.0f);
  EXPECT_EQ(setup->Font()->Name(), QStringLiteral("ＭＳ ゴシック"));
  EXPECT_EQ(setup->Font()->Size(), 24);
  EXPECT_EQ(setup->CharExtra(), 5);
  // Stored as 04. The mending cases expect this wrap, the alignment and the layout below for
  // undamaged fields, so a changed default must be changed there as well.
  EXPECT_EQ(setup->WordWrap(), TTextWrap({twAutoReturn}));
  EXPECT_EQ(setup->TextAlign(), taLeftJustify);
  EXPECT_EQ(setup->Layout(), tlCenter);
  EXPECT_FALSE(setup->ReadOnly());
  EXPECT_FALSE(setup->Modified());
  EXPECT_TRUE(setup->Empty());
  EXPECT_EQ(setup->IO(), nullptr);
}

} // namespace
} // namespace lumora::test
