// The analogue clock "時計": the time set and read as "固有値", the hands
// dragged with their carries over twelve, the face kept round, the
// real-time run on an injected clock, the property settings and the
// stored record.
#include <QByteArray>
#include <cmath>
#include <gtest/gtest.h>

#include "core/geometry/Geometry.h"
#include "core/model/CoreContext.h"
#include "core/model/CustomMaker.h"
#include "platform/system/Exception.h"
#include "shell/timer/AmmTimer.h"
#include "teaching_tools/Clock.h"
#include "tests/support/TickClocks.h"
#include "tests/teaching_tools/DialFixture.h"

namespace lumora::test {
namespace {

// Drives the clock model without a window and checks what it shows, hits, paints and stores. A
// test sets seconds or a text through Data, or drags a grip with the fixture's DragTo and Apply,
// and then reads the time back from the hands as "固有値". The time set stays in EventParam.Option1,
// unreduced, while the reading wraps at twelve hours, so the two are checked separately. Grabs 0
// to 3 are the ends of the face's axes, 4 the minute hand, 5 the hour hand and 6 the second hand.
// ClockRunTest adds a hand-driven tick clock for the real-time run.
class ClockTest : public DialFixture {
protected:
  void SetUp() override {
    DialFixture::SetUp();
    // The picture must exist before a clock is made, since construction raises without it.
    WriteFace(QStringLiteral("Clock.EMF"));
  }
  void TearDown() override {
    // ClockRunTest hands over the address of its own member, so the tick clock is reset here,
    // while that member still exists.
    TClockModel::SetTickClock(TCoreContext::Get(), nullptr);
    DialFixture::TearDown();
  }
  static QString Read(TClockModel &aClock) {
    QVariantList v;
    EXPECT_TRUE(aClock.Value(QStringLiteral("固有値"), v));
    return v.value(0).toString();
  }
  // Passes on what Data returns, which is false even when the time has been taken over. Tests must
  // judge by the reading or by Option1. The value is the second argument; the first stays empty.
  static bool Set(TClockModel &aClock, const QVariant &aValue) {
    return aClock.Data(QStringLiteral("固有値"), {QVariant(), aValue});
  }
  // A point far out from the centre at the bearing aDeg (degrees, 0 at
  // twelve, clockwise): only a hand's direction counts, and far out the
  // whole-pixel steps of a drag cannot turn it.
  static TRealPoint At(const TClockModel &aClock, double aDeg) {
    const auto &P = aClock.Polygon();
    const TRealPoint c = MidRealPoint(P[0], P[2]);
    const double a = aDeg * kPi / 180;
    // Screen y grows downwards, hence the minus before the cosine. A bearing of 225 gives about
    // -70711 in x and +70711 in y, down to the left.
    return {c.rx + 1e5 * std::sin(a), c.ry - 1e5 * std::cos(a)};
  }
};

// The face has radius 180 about the origin, so the minute and second hands reach 0.9 of it (162)
// and the hour hand half of it (90). Option1 is the time in seconds, 3 * 3600 = 10800.
TEST_F(ClockTest, NewClockShowsThreeOClock) {
  std::unique_ptr<TClockModel> clock = Make<TClockModel>();
  EXPECT_EQ(Read(*clock), "03:00:00");
  const auto &P = clock->Polygon();
  ASSERT_EQ(P.size(), 7u);
  EXPECT_NEAR(P[4].rx, 0, 1e-9);
  EXPECT_NEAR(P[4].ry, -162, 1e-9);
  EXPECT_NEAR(P[6].rx, 0, 1e-9);
  EXPECT_NEAR(P[6].ry, -162, 1e-9);
  EXPECT_NEAR(P[5].rx, 90, 1e-9);
  EXPECT_NEAR(P[5].ry, 0, 1e-9);
  // Bit 1 is the hour hand, 2 the minute hand and 4 the second hand, so 3 leaves the second hand
  // hidden.
  EXPECT_EQ(clock->HandFlags(), 3);
  EXPECT_EQ(clock->EventParam.Option1, 10800);
  EXPECT_EQ(clock->EventParam.Option2, 1);
  EXPECT_EQ(clock->Param.ObjName, "時計");
}

TEST_F(ClockTest, WithoutFacePictureConstructionRaises) {
  ASSERT_TRUE(QFile::remove(QDir(dir_.path()).filePath("Clock.EMF")));
  try {
    Make<TClockModel>();
    FAIL() << "made without a face";
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), "Not Create Image");
  }
}

// In a text, a field above its limit is reduced by itself: 25:61:70 becomes 1:01:10. Fields equal
// to their limits are kept and carry instead: 24:60:60 is 86400 + 3600 + 60 = 90060 seconds, read
// as 01:01:00. Whole numbers are seconds, of which the low 32 bits count, so 0x100000000 + 3600
// reads as one o'clock. Negative times count back from twelve.
TEST_F(ClockTest, DataSetsTimeAndReadsBackOnTheFace) {
  const struct {
    QVariant value;
    const char *read;
  } cases[] = {
      {QStringLiteral("25:61:70"), "01:01:10"},
      {QStringLiteral("24:60:60"), "01:01:00"},
      {QStringLiteral("10:30"), "10:30:00"},
      {QStringLiteral("abc"), "00:00:00"},
      {45296, "00:34:56"},
      {qint64(0x100000000LL + 3600), "01:00:00"},
      {-1, "11:59:59"},
      {QStringLiteral("-1:0:0"), "11:00:00"},
  };
  for (const auto &c : cases) {
    // A new clock for each case, so that a value that was ignored would show as 03:00:00 and not
    // as the previous case's time.
    std::unique_ptr<TClockModel> clock = Make<TClockModel>();
    EXPECT_FALSE(Set(*clock, c.value)) << c.read;
    EXPECT_EQ(Read(*clock), c.read) << c.value.toString().toStdString();
  }
  std::unique_ptr<TClockModel> clock = Make<TClockModel>();
  EXPECT_FALSE(Set(*clock, QStringLiteral("24:60:60")));
  EXPECT_EQ(clock->EventParam.Option1, 90060);
  // A fractional number is not taken as a time, so Option1 keeps the 90060 set before.
  EXPECT_FALSE(Set(*clock, 4.5));
  EXPECT_EQ(clock->EventParam.Option1, 90060);
  EXPECT_EQ(Read(*clock), "01:01:00");
  EXPECT_FALSE(clock->Data(QStringLiteral("他"), {QVariant(), 5}));
}

TEST_F(ClockTest, HandDragsCarryOverTwelve) {
  struct Case {
    const char *start;
    int grab;
    std::vector<double> bearings;
    const char *read;
  };
  const Case cases[] = {
      // The minute hand from 3:59 clockwise past twelve, and back.
      {"3:59", 4, {357, 0}, "04:00:00"},
      {"4:00", 4, {357, 354}, "03:59:00"},
      {"11:59", 4, {357, 0}, "00:00:00"},
      // The second hand from 3:59:58 to the 3-second mark.
      {"3:59:58", 6, {18}, "04:00:03"},
      // The hour hand alone gives all three.
      {"3:00", 5, {225}, "07:30:00"},
  };
  for (const Case &c : cases) {
    std::unique_ptr<TClockModel> clock = Make<TClockModel>();
    Set(*clock, QString::fromLatin1(c.start));
    std::vector<TRealPoint> targets;
    for (double b : c.bearings)
      targets.push_back(At(*clock, b));
    const std::optional<TGrabRect> dragged = DragTo(*clock, Grabs(*clock), c.grab, targets);
    ASSERT_TRUE(dragged) << c.start;
    Apply(*clock, *dragged);
    EXPECT_EQ(Read(*clock), c.read) << c.start;
    // The drag must also have changed the time set, not just the polygon the reading comes from.
    EXPECT_EQ(TClockModel::TimeText(int32_t(clock->EventParam.Option1)), c.read);
  }
  // At 7:30 the minute hand points straight down, the second hand up.
  std::unique_ptr<TClockModel> clock = Make<TClockModel>();
  Apply(*clock, *DragTo(*clock, Grabs(*clock), 5, {At(*clock, 225)}));
  EXPECT_NEAR(clock->Polygon()[4].rx, 0, 1e-6);
  EXPECT_NEAR(clock->Polygon()[4].ry, 162, 1e-6);
  EXPECT_NEAR(clock->Polygon()[6].ry, -162, 1e-6);
}

// A hand is hit along its whole length, not just at its tip. The hit band reaches at least 13 to
// the side but less than 15, and ends before 170, the tip being at 162.
TEST_F(ClockTest, HandGripsHitAlongShownHandsOnly) {
  std::unique_ptr<TClockModel> clock = Make<TClockModel>();
  // 3:00: minute and second hands straight up, the hour hand to the right.
  EXPECT_TRUE(clock->PtInGrab(4, 13, -100));
  EXPECT_FALSE(clock->PtInGrab(4, 15, -100));
  EXPECT_FALSE(clock->PtInGrab(4, 0, -170)); // beyond the tip
  EXPECT_TRUE(clock->PtInGrab(5, 60, 5));
  // At 3:00 the second hand lies exactly on the minute hand, so this point would hit if hidden
  // hands counted.
  EXPECT_FALSE(clock->PtInGrab(6, 0, -100)); // the second hand is hidden
  EXPECT_FALSE(clock->GrabInfo()->GetVisible(6));
  // The first switch is the minute hand's. Hiding it and showing the second hand swaps which of
  // the two grips answers at the same point.
  clock->SetHandsShown(false, true, true);
  EXPECT_TRUE(clock->PtInGrab(6, 0, -100));
  EXPECT_FALSE(clock->PtInGrab(4, 0, -100));
  EXPECT_FALSE(clock->GrabInfo()->GetVisible(4));
  EXPECT_TRUE(clock->GrabInfo()->GetVisible(6));
  // The point is the left end of the face, but the face's own grips are not hit through this test.
  EXPECT_FALSE(clock->PtInGrab(3, -180, 0));
}

TEST_F(ClockTest, FaceDragKeepsCircleAndTime) {
  std::unique_ptr<TClockModel> clock = Make<TClockModel>();
  Set(*clock, QStringLiteral("8:20:40"));
  // The sideways 7 is dropped. With point 0 fixed at -180 and point 2 at 220, the diameter is 400
  // and the centre moves to y = 20; points 1 and 3 have to follow to keep the circle.
  const std::optional<TGrabRect> g = DragTo(*clock, Grabs(*clock), 2, {{7, 220}});
  ASSERT_TRUE(g);
  const TGrabRect &r = *g;
  EXPECT_NEAR(r[0].rx, 0, 1e-9); // the opposite end stays
  EXPECT_NEAR(r[0].ry, -180, 1e-9);
  EXPECT_NEAR(r[2].rx, 0, 1e-9); // the grab slides along its own axis
  EXPECT_NEAR(r[2].ry, 220, 1e-9);
  EXPECT_NEAR(RealDistance(r[1], r[3]), 400, 1e-9);
  const TRealPoint mid = MidRealPoint(r[1], r[3]);
  EXPECT_NEAR(mid.ry, 20, 1e-9);
  EXPECT_LT(r[3].rx, r[1].rx);
  Apply(*clock, r);
  EXPECT_EQ(Read(*clock), "08:20:40");
  // No face step may bring the diameter below 50.
  EXPECT_FALSE(DragTo(*clock, Grabs(*clock), 2, {{0, -131}}));
  EXPECT_TRUE(DragTo(*clock, Grabs(*clock), 2, {{0, -130}}));
}

TEST_F(ClockTest, PointsInTheSquareOutsideTheCircleMiss) {
  std::unique_ptr<TClockModel> clock = Make<TClockModel>();
  clock->ReMake();
  EXPECT_EQ(clock->Search({0, 0}, k_allObj), clock.get());
  EXPECT_EQ(clock->Search({170, 0}, k_allObj), clock.get());
  // (170, 170) lies about 240 from the centre, beyond the radius of 180, though still inside the
  // square around the face.
  EXPECT_EQ(clock->Search({170, 170}, k_allObj), nullptr);
}

TEST_F(ClockTest, PaintsTheFaceAndTheShownHandsOverIt) {
  std::unique_ptr<TClockModel> clock = Make<TClockModel>();
  clock->Move({200, 200});
  Set(*clock, QStringLiteral("3:00:30"));
  clock->ReMake();
  TBitmap bitmap = Blank(400, 400);
  clock->Maker()->Paint(bitmap.Canvas());
  // The minute hand red straight up, the hour hand blue to the right, the
  // face's grey between them; the hidden second hand (pointing down) is not
  // drawn.
  EXPECT_EQ(bitmap.Pixel(200, 100), TColor(0x0000FF));
  EXPECT_EQ(bitmap.Pixel(260, 200), TColor(0xFF0000));
  EXPECT_EQ(bitmap.Pixel(150, 150), TColor(0xE0E0E0));
  EXPECT_EQ(bitmap.Pixel(200, 300), TColor(0xE0E0E0));
  EXPECT_EQ(bitmap.Pixel(395, 395), clWhite);
  clock->SetHandsShown(true, true, true);
  clock->ReMake();
  clock->Maker()->Paint(bitmap.Canvas());
  // Same pixel as before, now covered by the second hand, which at 30 seconds points straight
  // down.
  EXPECT_EQ(bitmap.Pixel(200, 300), TColor(0x808080));
}

class ClockRunTest : public ClockTest {
protected:
  // Order matters: the tick clock is set before the clock is made, and the mode, the awCustom
  // switch and the speed are in place before Open, which starts the timer.
  std::unique_ptr<TClockModel> Running(int64_t aSpeed) {
    TClockModel::SetTickClock(TCoreContext::Get(), &ticks);
    std::unique_ptr<TClockModel> clock = Make<TClockModel>(smExec);
    clock->Param.ActType.Include(awCustom);
    clock->EventParam.Option2 = aSpeed;
    clock->Open(0);
    return clock;
  }
  TManualClock ticks;
};

// The interval is 1000 / speed milliseconds, rounded: 60 gives 17. For the timer the speed is held
// to 1 to 500, so 0 and -30 tick once a second and 900 ticks every 2 ms, while Option2 keeps the
// number given.
TEST_F(ClockRunTest, TicksAtTheSpeedWithoutTouchingTheTimeSet) {
  const struct {
    int64_t speed;
    uint32_t interval;
  } cases[] = {{60, 17}, {500, 2}, {1, 1000}, {0, 1000}, {-30, 1000}, {900, 2}};
  for (const auto &c : cases) {
    std::unique_ptr<TClockModel> clock = Running(c.speed);
    ASSERT_NE(clock->Timer(), nullptr) << c.speed;
    EXPECT_EQ(clock->Timer()->Interval(), c.interval) << c.speed;
    EXPECT_EQ(clock->EventParam.Option2, c.speed); // the stored speed stays
  }
  std::unique_ptr<TClockModel> clock = Running(60);
  for (int i = 0; i < 3; ++i) {
    // No real time passes, so the clock is moved on by one full interval before each wake; each
    // wake here shows one second more.
    ticks.now += 17;
    clock->Timer()->Wake();
  }
  EXPECT_EQ(Read(*clock), "03:00:03");
  EXPECT_EQ(clock->EventParam.Option1, 10800);
  clock->Close();
  EXPECT_EQ(clock->Timer(), nullptr);
  clock->Open(0);
  // The run never wrote to Option1, so reopening starts again from the time set and not from
  // 03:00:03.
  EXPECT_EQ(clock->ShownTime(), 10800);
  ticks.now += 17;
  clock->Timer()->Wake();
  EXPECT_EQ(clock->ShownTime(), 10801);
}

// The drag disables the timer and keeps it, unlike Close, after which there is none.
TEST_F(ClockRunTest, PresentationDragPausesTheRun) {
  std::unique_ptr<TClockModel> clock = Running(60);
  ASSERT_TRUE(clock->Timer()->Enabled());
  auto *exe = dynamic_cast<TDrawExe *>(clock->Ex());
  ASSERT_NE(exe, nullptr);
  exe->StartDrag();
  EXPECT_FALSE(clock->Timer()->Enabled());
  exe->EndDrag();
  EXPECT_TRUE(clock->Timer()->Enabled());
}

// Each clock lacks one of the two conditions: the first has the switch but is in author mode, the
// second is in presentation without the switch.
TEST_F(ClockRunTest, NoTimerInAuthorModeOrWithTheSwitchOff) {
  std::unique_ptr<TClockModel> author = Make<TClockModel>();
  author->Param.ActType.Include(awCustom);
  author->Open(0);
  EXPECT_EQ(author->Timer(), nullptr);
  std::unique_ptr<TClockModel> off = Make<TClockModel>(smExec);
  off->Open(0);
  EXPECT_EQ(off->Timer(), nullptr);
}

// With the switch on, 0 is raised to 1 and 900 lowered to 500, but a negative speed is stored as
// it is. With it off, any of these speeds is stored unchanged.
TEST_F(ClockTest, RealClockPanelClampsOnlyWhenTicked) {
  const struct {
    bool on;
    int64_t speed, stored;
  } cases[] = {{true, 0, 1},  {true, 900, 500},  {true, -20, -20},
               {false, 0, 0}, {false, 900, 900}, {true, 60, 60}};
  for (const auto &c : cases) {
    std::unique_ptr<TClockModel> clock = Make<TClockModel>();
    clock->SetRealClock(c.on, c.speed);
    EXPECT_EQ(clock->EventParam.Option2, c.stored) << c.speed;
    EXPECT_EQ(clock->Param.ActType.Contains(awCustom), c.on);
  }
}

TEST_F(ClockTest, RecordCarriesTheHandByte) {
  std::unique_ptr<TClockModel> clock = Make<TClockModel>();
  clock->SetHandsShown(true, true, true);
  clock->SetRealClock(true, 60);
  Set(*clock, 14400);
  const QByteArray record = Record(*clock);
  // The drawable options and the hand byte: Click 0, Adsorb 23.0, Option1
  // 14400, Option2 60, flags 7.
  const QByteArray tail = QByteArray::fromHex("0000000000000000"
                                              "0000000000003740"
                                              "4038000000000000"
                                              "3c00000000000000"
                                              "07");
  EXPECT_TRUE(record.endsWith(tail)) << record.toHex().toStdString();
  std::unique_ptr<TCommonObj> back = ReadRecord(QStringLiteral("時計"), record);
  auto *read = dynamic_cast<TClockModel *>(back.get());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->HandFlags(), 7);
  EXPECT_EQ(read->EventParam.Option1, 14400);
  EXPECT_EQ(read->EventParam.Option2, 60);
  EXPECT_TRUE(read->Param.ActType.Contains(awCustom));
  EXPECT_TRUE(read->GrabInfo()->GetVisible(6));
  // Writing the clock read back must give the same bytes, which also covers fields not checked one
  // by one above.
  EXPECT_EQ(Record(*read), record);
}

TEST_F(ClockTest, RecordWithoutHandByteTakesTheFlagsFromTheValue) {
  std::unique_ptr<TClockModel> clock = Make<TClockModel>();
  clock->Param.SetObjValue(0x105); // low byte: hour and second hands
  QByteArray record = Record(*clock);
  // Drop the hand byte and shorten the stored size by one.
  record.chop(1);
  // The first four bytes hold the length of what follows them, so it has to shrink with the
  // dropped byte for the record to stay consistent.
  int32_t size = 0;
  memcpy(&size, record.constData(), 4);
  --size;
  memcpy(record.data(), &size, 4);
  bool consumed = false;
  std::unique_ptr<TCommonObj> back = ReadRecord(QStringLiteral("時計"), record, &consumed);
  auto *read = dynamic_cast<TClockModel *>(back.get());
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(consumed);
  // 5 is 4 + 1, second and hour hands; the minute hand's bit 2 is missing, so grab 4 is hidden.
  EXPECT_EQ(read->HandFlags(), 5);
  EXPECT_FALSE(read->GrabInfo()->GetVisible(4));

  // A record older than 2.2 whose options go on keeps the default flags.
  clock->SetHandsShown(true, true, true);
  QByteArray old = Record(*clock);
  const float version = 2.1f;
  // The version is a float directly after the length. Only it is changed, so the hand byte 7 is
  // still in the record, yet the flags read are the default 3.
  memcpy(old.data() + 4, &version, 4);
  std::unique_ptr<TCommonObj> older = ReadRecord(QStringLiteral("時計"), old);
  ASSERT_NE(dynamic_cast<TClockModel *>(older.get()), nullptr);
  EXPECT_EQ(static_cast<TClockModel &>(*older).HandFlags(), 3);
}

} // namespace
} // namespace lumora::test
