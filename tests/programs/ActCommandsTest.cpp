// The command record of a block's work: its 132-byte stored record and the
// old 104-byte one by hand-written bytes, counts that do not fit, and the
// move vector, turn and time the sprite asks it for.
#include <QByteArray>
#include <cmath>
#include <gtest/gtest.h>

#include "core/geometry/Geometry.h"
#include "core/stream/MetaStream.h"
#include "platform/system/Exception.h"
#include "programs/ActCommands.h"

namespace lumora::test {
namespace {

// Checks how a command record is written to and read from a stream, then how its commands become
// vectors, times and action flags. Expected bytes are kept as spaced hex text, which is stripped
// of blanks and decoded before it is compared or loaded. Save and Load carry records through an
// in-memory stream, while tests that need the final stream position build the stream themselves.
// The later tests use no stream: they set fields directly and compare what the calculations return
// and what they leave in the time argument.
QByteArray Hex(const char *aText) {
  return QByteArray::fromHex(QByteArray(aText).replace(' ', ""));
}

// A new record: [coTitle], speeds 0.14, one turn per second.
const char *const kNewRecord = "80000000 0000803f 01000000 0000000000000000"
                               " 10000000 00000000000000000000000000000000"
                               " ec51b81e85ebc13f 0000000000000000 0000000000000000"
                               " ec51b81e85ebc13f 0000000000000000 0000000000000000"
                               " 0000000000000000 c3718bb665bc793f 0000000000000000"
                               " 10000000 00000000000000000000000000000000";

// The old layout: [coMove_For] (bit 10), HaltTime 1.5, the point (100, 0),
// MoveVal 100, aglSpeed 0.01 stored.
const char *const kOldRecord = "00040000 000000000000f83f"
                               " 10000000 0000000000005940 0000000000000000"
                               " ec51b81e85ebc13f 0000000000000000 0000000000005940"
                               " ec51b81e85ebc13f 0000000000000000 0000000000000000"
                               " 0000000000000000 7b14ae47e17a843f 0000000000000000";

// The bytes are copied into the returned array because the stream, and the memory it owns, ends
// with this function.
QByteArray Save(const TActCommands &aCommands) {
  TMetaStream stream;
  aCommands.SaveToStream(stream);
  return QByteArray(static_cast<const char *>(stream.Memory()), int(stream.Size()));
}

// Writing leaves the position at the end, so it is set back to 0 before reading. The stream holds
// nothing but aBytes, so the array's length is what the reader sees as remaining: 104 selects the
// old layout, 132 the new one.
void Load(TActCommands &aCommands, const QByteArray &aBytes) {
  TMetaStream stream;
  stream.WriteBuffer(aBytes.constData(), aBytes.size());
  stream.SetPosition(0);
  aCommands.LoadFromStream(stream);
}

TEST(ActCommands, NewRecordSavesItsExactBytes) {
  TActCommands commands(nullptr);
  const QByteArray bytes = Save(commands);
  ASSERT_EQ(bytes.size(), 132);
  // Hex text is compared rather than raw bytes so that a failure prints readably. The leading 0x80
  // is 128, the record's 132 bytes less the 4 of the size field itself.
  EXPECT_EQ(bytes.toHex(), Hex(kNewRecord).toHex());
}

TEST(ActCommands, RecordRoundTripsAndTurnsAtOneTurnPerSecond) {
  TActCommands commands(nullptr);
  commands.Command = {coMove_For, coRotate, coParable};
  commands.HaltTime = 2.5;
  commands.MovePos = {-3, 7.25};
  commands.MoveVal = 100;
  commands.aglVal = kPi / 2;
  commands.aglSpeed = 0.01;
  commands.Option.SetChars(0, u'A');
  commands.Option.SetChars(3, u'J');
  TActCommands read(nullptr);
  Load(read, Save(commands));
  EXPECT_EQ(read.Command.ToBits(), commands.Command.ToBits());
  EXPECT_EQ(read.HaltTime, 2.5);
  EXPECT_EQ(read.MovePos.rx, -3);
  EXPECT_EQ(read.MovePos.ry, 7.25);
  EXPECT_EQ(read.MoveVal, 100);
  EXPECT_EQ(read.aglVal, kPi / 2);
  EXPECT_EQ(read.aglSpeed, TActCommands::kTurnSpeed); // 0.01 is not kept
  EXPECT_TRUE(read.Option == commands.Option);
}

TEST(ActCommands, OldLayoutIsReadWhenNoMoreThan112BytesRemain) {
  const QByteArray old = Hex(kOldRecord);
  ASSERT_EQ(old.size(), 104);
  TActCommands commands(nullptr);
  // A value other than zero is set first, so that an option left alone can be told from one
  // cleared by the load.
  commands.Option.SetValue64(77);
  Load(commands, old);
  EXPECT_TRUE(commands.Command.Contains(coMove_For));
  EXPECT_EQ(commands.HaltTime, 1.5);
  EXPECT_EQ(commands.MovePos.rx, 100);
  EXPECT_EQ(commands.MoveVal, 100);
  EXPECT_EQ(commands.aglSpeed, TActCommands::kTurnSpeed);
  EXPECT_EQ(commands.Option.Value64(), 77); // the old layout has no option

  // 8 bytes more (112) still read as the old layout, leaving them unread.
  TMetaStream stream;
  stream.WriteBuffer(old.constData(), old.size());
  stream.WriteBuffer(int64_t(0));
  stream.SetPosition(0);
  TActCommands again(nullptr);
  again.LoadFromStream(stream);
  EXPECT_EQ(stream.Position(), 104);
}

// Counts before the point and the option that are not 16: what fits is
// read, the rest of the record is passed over by its size.
TEST(ActCommands, CountsThatDoNotFitReadWhatFits) {
  // With 32 point bytes the values 1 to 4 are written and the first two are taken, so rx is 1;
  // with 0 the point stays at its default. An option of 4 bytes fills only the front of the 16,
  // and one of 40 is cut to 16.
  struct TCase {
    int32_t pointBytes;
    int32_t optionBytes;
  } cases[] = {{32, 16}, {0, 16}, {16, 4}, {16, 40}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(testing::Message() << c.pointBytes << " " << c.optionBytes);
    TMetaStream stream;
    // This holds the place of the size, which is known only once the record is complete.
    stream.WriteBuffer(int32_t(0));
    stream.WriteBuffer(1.0f);
    stream.WriteBuffer(uint32_t(1u << coMove_xy));
    stream.WriteBuffer(0.0);
    stream.WriteBuffer(c.pointBytes);
    for (int i = 0; i < c.pointBytes / 8; ++i)
      stream.WriteBuffer(double(i + 1));
    // Nine doubles follow the point in both layouts; MoveVal is among them, so reading 0.5 back
    // shows that the point's odd length was skipped correctly.
    for (int i = 0; i < 9; ++i)
      stream.WriteBuffer(0.5);
    stream.WriteBuffer(c.optionBytes);
    for (int i = 0; i < c.optionBytes; ++i)
      stream.WriteBuffer(static_cast<const void *>("\x11"), 1);
    const int64_t end = stream.Position();
    stream.SetPosition(0);
    // The size leaves out its own 4 bytes. For the case 32, 16 the record is 148 bytes long and
    // 144 is stored.
    stream.WriteBuffer(int32_t(end - 4));
    // After the size is patched the position is 4, so without this the trailing marker would
    // overwrite the record's second field.
    stream.SetPosition(end);
    stream.WriteBuffer(int32_t(0x5A5A5A5A)); // what follows the record
    stream.SetPosition(0);
    TActCommands commands(nullptr);
    commands.LoadFromStream(stream);
    EXPECT_EQ(stream.Position(), end);
    EXPECT_EQ(commands.MovePos.rx, c.pointBytes >= 16 ? 1 : 0);
    EXPECT_EQ(commands.MoveVal, 0.5);
    EXPECT_EQ(commands.Option.Bytes[0], 0x11);
    EXPECT_EQ(commands.Option.Bytes[15], c.optionBytes >= 16 ? 0x11 : 0);
  }
}

TEST(ActCommands, CountsBeyondTheRecordAreRefused) {
  QByteArray bytes = Hex(kNewRecord);
  // Offset 20 follows the size, the float, the command bits and HaltTime (4 + 4 + 4 + 8). The
  // count becomes 127, while only 108 bytes of the record come after it.
  bytes[16 + 4] = char(0x7F); // the point count, far beyond the record
  TActCommands commands(nullptr);
  EXPECT_THROW(Load(commands, bytes), EReadError);
  QByteArray size = Hex(kNewRecord);
  // The size becomes 255, but only 128 bytes follow the field.
  size[0] = char(0xFF); // a size beyond the stream
  EXPECT_THROW(Load(commands, size), EReadError);
}

TEST(ActCommands, MoveVectorsAndTimes) {
  // Angles are in degrees: a quarter turn takes (0, -100) to (100, 0). The directional commands
  // use MoveVal as their length, whereas coSwap, coMove_xy and coMove_absxy yield MovePos as it
  // stands, even though MoveVal is also set.
  struct TCase {
    TComType command;
    double angle;
    TRealPoint vector;
  } cases[] = {
      {{coMove_For}, 0, {0, -100}}, {{coMove_Bak}, 0, {0, 100}},
      {{coMove_Rgt}, 0, {-100, 0}}, {{coMove_Lft}, 0, {100, 0}},
      {{coMove_For}, 90, {100, 0}}, {{coSwap, coMove_For}, 0, {30, 40}},
      {{coMove_xy}, 0, {30, 40}},   {{coMove_absxy}, 0, {30, 40}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(testing::Message() << c.command.ToBits() << " at " << c.angle);
    TActCommands commands(nullptr);
    commands.Command = c.command;
    commands.MoveVal = 100;
    commands.MovePos = {30, 40};
    double time = 0;
    const TRealPoint v = commands.ActMove(c.angle, time);
    EXPECT_NEAR(v.rx, c.vector.rx, 1e-9);
    EXPECT_NEAR(v.ry, c.vector.ry, 1e-9);
    const double length = std::hypot(c.vector.rx, c.vector.ry);
    // Time is the vector's length over the default speed of 0.14, so (30, 40) has length 50 and
    // takes about 357.14.
    EXPECT_NEAR(time, length / 0.14, 1e-9);
  }
  TActCommands commands(nullptr);
  commands.Command = {coMove_For};
  commands.MoveVal = 100;
  double time = 0;
  commands.ActMove(0, time);
  EXPECT_NEAR(time, 714.2857142857, 1e-6);
  // frSpeed drives every kind of move when chosen.
  commands.Command = {coMove_xy, coMove_frSpeed};
  commands.MovePos = {0, 50};
  // 50 / 0.5 gives 100; the default speed would give about 357, so the result shows which speed
  // was used.
  commands.frSpeed = 0.5;
  commands.ActMove(0, time);
  EXPECT_NEAR(time, 100, 1e-9);
  // No move: (0, 0) in no time.
  commands.Command = {coHalt};
  // The time still holds 100 from the call before, so the 0 expected below must be written by this
  // call.
  const TRealPoint none = commands.ActMove(0, time);
  EXPECT_EQ(none.rx, 0);
  EXPECT_EQ(time, 0);
  // A speed of 0 gives a time that is not finite.
  commands.Command = {coMove_For};
  commands.xySpeed = 0;
  commands.ActMove(0, time);
  EXPECT_FALSE(std::isfinite(time));
}

TEST(ActCommands, TurnAndActionBits) {
  TActCommands commands(nullptr);
  commands.aglVal = kPi;
  double time = 0;
  EXPECT_EQ(commands.ActRotate(time), kPi);
  // Half a turn at one turn per second takes 500, so times are in milliseconds and kTurnSpeed is
  // in radians per millisecond.
  EXPECT_NEAR(time, 500, 1e-9);
  // SetAngle takes degrees, and both its result and the stored Angle are in radians.
  EXPECT_NEAR(commands.SetAngle(90), kPi / 2, 1e-12);
  EXPECT_NEAR(commands.Angle, kPi / 2, 1e-12);

  TActParam param;
  param.ExeType = {exTrace};
  param.Value = 3;
  commands.Command = {coHalt};
  // coHalt has no matching action flag, so the parameter comes back equal to the one passed in.
  EXPECT_TRUE(commands.ComTypeToActParam(param) == param);
  commands.Command = {coShow, coHide, coMove_Bak, coRotate};
  const TActParam acted = commands.ComTypeToActParam(param);
  // Flags are added to those already set: exTrace survives, and coMove_Bak becomes the general
  // exMove without its direction.
  EXPECT_EQ(acted.ExeType, (TExeType{exTrace, exShow, exHide, exMove, exRotate}));
  EXPECT_EQ(acted.Value, 3);
}

} // namespace
} // namespace lumora::test
