// The dial scales "はかり1Kg" to "はかり10Kg": the weight set by Data and read
// from the needle, the needle and dial grabs, the hit test on the dial
// circle, the hidden needle, and the record.
#include <cmath>
#include <gtest/gtest.h>

#include "core/geometry/Geometry.h"
#include "core/model/CustomMaker.h"
#include "platform/system/Exception.h"
#include "teaching_tools/Hakari.h"
#include "tests/support/StartedContext.h"
#include "tests/teaching_tools/DialFixture.h"

namespace lumora::test {
namespace {

// Checks dial scales whose weight lives in the position of the needle, a full turn standing for
// the whole capacity. Data swings polygon point 4 about the centre, and Value turns its bearing
// back into a weight, so the tests set a weight, disturb the scale by a drag, a mirroring, hiding
// or a record, and read it again. A new scale is centred on (0, 0) with radius 180 and y growing
// downward, which the expected coordinates rely on. The face pictures must exist before a scale is
// made, so they are written during set-up.
class HakariTest : public DialFixture {
protected:
  void SetUp() override {
    DialFixture::SetUp();
    for (const char *name : {"1kg.EMF", "2kg.EMF", "4kg.EMF", "10kg.EMF"})
      WriteFace(QString::fromLatin1(name));
  }
  // A refused Value is a non-fatal failure and the test goes on; an empty list then reads as 0.
  static int Read(THakari &aScale) {
    QVariantList v;
    EXPECT_TRUE(aScale.Value(QStringLiteral("固有値"), v));
    return v.value(0).toInt();
  }
  // The weight travels as the second element; the first is left an invalid QVariant.
  static bool Set(THakari &aScale, const QVariant &aValue) {
    return aScale.Data(QStringLiteral("固有値"), {QVariant(), aValue});
  }
  // The needle's bearing in degrees, 0 up, clockwise.
  static double NeedleDeg(const THakari &aScale) {
    // Points 0 and 2 are opposite grips, so their midpoint is the dial's centre even after a
    // resize.
    const auto &P = aScale.Polygon();
    double d = RealPointAngle(MidRealPoint(P[0], P[2]), P[4]) * 180 / kPi;
    return d < 0 ? d + 360 : d;
  }
};

TEST_F(HakariTest, NewScalesReadZeroWithTheNeedleUp) {
  std::unique_ptr<TkHakari1> one = Make<TkHakari1>();
  EXPECT_EQ(Read(*one), 0);
  EXPECT_NEAR(one->Polygon()[4].rx, 0, 1e-9);
  EXPECT_NEAR(one->Polygon()[4].ry, -162, 1e-9);
  EXPECT_EQ(one->Param.ObjName, "はかり1Kg");
  EXPECT_EQ(one->Param.Text, "1kg.EMF");
  EXPECT_EQ(TkHakari10::GetObjInfo().Origin64, 10000);
  EXPECT_EQ(TkHakari4::GetObjInfo().IndexNo, 1420);
  for (const char *kind : {"はかり1Kg", "はかり2Kg", "はかり4Kg", "はかり10Kg"})
    EXPECT_NE(ObjClassList().CreateObject(QString::fromUtf8(kind)), nullptr) << kind;
}

TEST_F(HakariTest, DataSetsTheNeedleAndValueReadsIt) {
  // Weights wrap at the 1000 of a full turn: 1500 leaves 500, -250 becomes 750, and 2^40 =
  // 1099511627776 leaves 776, which is 279.36 degrees. Text is converted, and text that is no
  // number gives 0.
  const struct {
    QVariant weight;
    double deg;
    int read;
  } cases[] = {
      {250, 90, 250},
      {1500, 180, 500},
      {-250, 270, 750},
      {QStringLiteral("100"), 36, 100},
      {QStringLiteral("abc"), 0, 0},
      {999, 359.64, 999},
      {qint64(1) << 40, 279.36, 776},
  };
  for (const auto &c : cases) {
    std::unique_ptr<TkHakari1> scale = Make<TkHakari1>();
    // Starting from 700 proves that a case expecting 0 really moved the needle.
    Set(*scale, 700);
    EXPECT_TRUE(Set(*scale, c.weight));
    EXPECT_NEAR(NeedleDeg(*scale), c.deg, 1e-6) << c.weight.toString().toStdString();
    EXPECT_EQ(Read(*scale), c.read) << c.weight.toString().toStdString();
  }
  // 250 to the right of the centre.
  std::unique_ptr<TkHakari1> one = Make<TkHakari1>();
  Set(*one, 250);
  EXPECT_NEAR(one->Polygon()[4].rx, 162, 1e-9);
  EXPECT_NEAR(one->Polygon()[4].ry, 0, 1e-9);
  std::unique_ptr<TkHakari10> ten = Make<TkHakari10>();
  // The same 250 turns this dial by only 250 / 10000 of 360 = 9 degrees.
  Set(*ten, 250);
  EXPECT_NEAR(NeedleDeg(*ten), 9, 1e-9);
  EXPECT_EQ(Read(*ten), 250);
}

TEST_F(HakariTest, NeedleDragFollowsThePointer) {
  std::unique_ptr<TkHakari2> scale = Make<TkHakari2>();
  // The target lies 141.4 from the centre, yet the tip lands at 165: the drag takes only the
  // bearing from the pointer.
  const std::optional<TGrabRect> g = DragTo(*scale, Grabs(*scale), 4, {{100, 100}});
  ASSERT_TRUE(g);
  EXPECT_NEAR(RealDistance((*g)[4], {0, 0}), 165, 1e-9); // 11/12 of the radius
  Apply(*scale, *g);
  EXPECT_EQ(Read(*scale), 750); // 135 degrees of 2000
}

TEST_F(HakariTest, DialDragKeepsTheCircleAndTheReading) {
  std::unique_ptr<TkHakari1> scale = Make<TkHakari1>();
  Set(*scale, 300);
  // Grip 1 moves along its own axis, so the 10 in y is dropped. The dial now runs from -180 to
  // 230, and the other diameter follows to 410 to keep it round.
  const std::optional<TGrabRect> g = DragTo(*scale, Grabs(*scale), 1, {{230, 10}});
  ASSERT_TRUE(g);
  EXPECT_NEAR((*g)[3].rx, -180, 1e-9); // the opposite end stays
  EXPECT_NEAR((*g)[1].rx, 230, 1e-9);
  EXPECT_NEAR((*g)[1].ry, 0, 1e-9);
  EXPECT_NEAR(RealDistance((*g)[0], (*g)[2]), 410, 1e-9);
  Apply(*scale, *g);
  EXPECT_EQ(Read(*scale), 300);
  // This would leave a dial only 40 across, from -180 to -140, and the drag is refused.
  EXPECT_FALSE(DragTo(*scale, Grabs(*scale), 1, {{-140, 0}}));
  TPoint none{0, 0};
  EXPECT_FALSE(scale->CheckForm(5, Grabs(*scale), none));
}

TEST_F(HakariTest, MirroredAndTurnedDialReadsWhatDataSet) {
  std::unique_ptr<TkHakari4> scale = Make<TkHakari4>();
  scale->SetObjAngle(0.7);
  scale->ReverseObj();
  scale->ReMake();
  // Set after the turn and mirroring, so Data and Value must agree on the dial's own zero and
  // direction; NeedleDeg, measuring from the page's up, would not do here.
  Set(*scale, 1300);
  EXPECT_EQ(Read(*scale), 1300);
}

TEST_F(HakariTest, OnlyTheDialCircleHits) {
  std::unique_ptr<TkHakari1> scale = Make<TkHakari1>();
  scale->ReMake();
  EXPECT_TRUE(scale->PtInObj({0, 0}));
  EXPECT_TRUE(scale->PtInObj({170, 0}));
  EXPECT_FALSE(scale->PtInObj({170, 170})); // in the square, outside the circle
  EXPECT_FALSE(scale->PtInObj({183, 0}));   // outside the square
  // The needle can be grabbed along its length, not just at the tip (0, -162): 10 to the side
  // hits, 16 misses.
  EXPECT_TRUE(scale->PtInGrab(4, 10, -100));
  EXPECT_FALSE(scale->PtInGrab(4, 16, -100));
  EXPECT_FALSE(scale->PtInGrab(1, 180, 0));
}

TEST_F(HakariTest, HiddenNeedleLeavesDrawingAndGrabButStillReads) {
  std::unique_ptr<TkHakari1> scale = Make<TkHakari1>();
  scale->Move({200, 200});
  Set(*scale, 500); // straight down
  scale->ReMake();
  TBitmap shown = Blank(400, 400);
  scale->Maker()->Paint(shown.Canvas());
  // The needle runs from (200, 200) down to y = 362, so this pixel lies on it; once hidden, the
  // face's grey shows there.
  EXPECT_EQ(shown.Pixel(200, 300), TColor(0x0000FF));
  scale->SetNeedleShown(false);
  scale->ReMake();
  TBitmap hidden = Blank(400, 400);
  scale->Maker()->Paint(hidden.Canvas());
  EXPECT_EQ(hidden.Pixel(200, 300), TColor(0xE0E0E0));
  EXPECT_EQ(scale->GrabInfo()->GetGrabForm(4), TGrabType::gfNon);
  EXPECT_EQ(scale->Param.ObjValue(), 0);
  EXPECT_EQ(Read(*scale), 500);
  scale->SetNeedleShown(true);
  EXPECT_EQ(scale->GrabInfo()->GetGrabForm(4), TGrabType::gfRect);
}

TEST_F(HakariTest, RecordKeepsTheNeedleAndItsFlag) {
  std::unique_ptr<TkHakari10> scale = Make<TkHakari10>();
  Set(*scale, 2500);
  scale->SetNeedleShown(false);
  const QByteArray record = Record(*scale);
  bool consumed = false;
  std::unique_ptr<TCommonObj> back = ReadRecord(QStringLiteral("はかり10Kg"), record, &consumed);
  // Borrowed from back, which keeps ownership and must outlive it.
  auto *read = dynamic_cast<TkHakari10 *>(back.get());
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(consumed);
  EXPECT_EQ(Read(*read), 2500);
  EXPECT_FALSE(read->NeedleShown());
  EXPECT_FALSE(read->GrabInfo()->GetVisible(4));
  // Read with the needle hidden, its grab only loses gmShow: the next
  // record stays as it is.
  const QByteArray again = Record(*read);
  EXPECT_EQ(Record(*ReadRecord(QStringLiteral("はかり10Kg"), again)), again);
}

TEST_F(HakariTest, WithoutDialPictureConstructionRaises) {
  // SetUp writes the pictures again for each test, so the removal does not reach the others.
  ASSERT_TRUE(QFile::remove(QDir(dir_.path()).filePath("2kg.EMF")));
  EXPECT_THROW(Make<TkHakari2>(), Exception);
}

} // namespace
} // namespace lumora::test
