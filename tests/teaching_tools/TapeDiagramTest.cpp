// The tape diagram "テープ図": cells from the length and the unit, the
// value, the two own grips and their drags, colouring, drawing and the
// record.
#include <gtest/gtest.h>

#include "core/drawable/DrawExe.h"
#include "core/model/CustomMaker.h"
#include "platform/system/Exception.h"
#include "teaching_tools/NumberLines.h"
#include "tests/support/StartedContext.h"
#include "tests/teaching_tools/DialFixture.h"

namespace lumora::test {
namespace {

// These tests make a strip, move its grips or set its value, and check the polygon, cell count,
// value, pixels and record that follow. The polygon holds it all: points 0 to 1 give the length,
// points 4 to 8 the unit, and the cells come from dividing the first by the second. DragTo only
// proposes a new set of grips and may refuse, so a drag counts once its result goes through Apply.
// Cell colours are kept apart from the geometry and outlive a change of length.
class TapeDiagramTest : public DialFixture {
protected:
  // An empty list gives an invalid QVariant from value(0), so a failed read is reported by the
  // expectation without an index fault.
  static QVariant Read(TNumberLines &aTape) {
    QVariantList v;
    EXPECT_TRUE(aTape.Value(QStringLiteral("固有値"), v));
    return v.value(0);
  }
  static double Length(const TNumberLines &aTape) {
    return RealDistance(aTape.Polygon()[0], aTape.Polygon()[1]);
  }
  // The tape with its right end dragged to aLength (the unit kept).
  static void Stretch(TNumberLines &aTape, double aLength) {
    TGrabRect g = Grabs(aTape);
    // Grip 5 sits on the right edge. Its target is measured from grip 4 on the left edge and keeps
    // its own y, so aLength is the new length itself.
    std::optional<TGrabRect> r = DragTo(aTape, g, 5, {{g[4].rx + aLength, g[5].ry}});
    // ASSERT_TRUE needs a void function and leaves only this helper: after a refused drag the
    // calling test goes on with the old length.
    ASSERT_TRUE(r);
    Apply(aTape, *r);
  }
  static QByteArray Hex(const char *aText) { return QByteArray::fromHex(aText); }
};

TEST_F(TapeDiagramTest, NewStripHoldsFiveUnitsAndDataSetsTheLength) {
  std::unique_ptr<TNumberLines> tape = Make<TNumberLines>();
  EXPECT_DOUBLE_EQ(Length(*tape), 250);
  EXPECT_DOUBLE_EQ(tape->Unit(), 50);
  EXPECT_EQ(tape->Cells(), 5);
  EXPECT_EQ(tape->EventParam.Value2(), 500);
  EXPECT_EQ(tape->EventParam.Value1(), 7);
  const QVariant five = Read(*tape);
  EXPECT_EQ(five.metaType().id(), QMetaType::Double);
  EXPECT_DOUBLE_EQ(five.toDouble(), 5);

  // The number is the second entry of the list and counts units: 2.5 x 50 gives 125 pixels, which
  // is two full cells and a half one.
  EXPECT_TRUE(tape->Data(QStringLiteral("固有値"), {QVariant(), 2.5}));
  EXPECT_NEAR(Length(*tape), 125, 1e-9);
  EXPECT_DOUBLE_EQ(tape->Unit(), 50);
  EXPECT_EQ(tape->Cells(), 3);
  EXPECT_DOUBLE_EQ(Read(*tape).toDouble(), 2.5);
  EXPECT_NE(ObjClassList().CreateObject(QStringLiteral("テープ図")), nullptr);
}

TEST_F(TapeDiagramTest, ARemainderOverOnePixelMakesAnotherCell) {
  const struct {
    double length;
    // With the unit at 50, 251 leaves a remainder of exactly 1 and stays at 5 cells, while 252
    // leaves 2 and gets a sixth. 300 divides evenly into 6.
    int cells;
  } cases[] = {{250, 5}, {251, 5}, {252, 6}, {290, 6}, {300, 6}};
  for (const auto &c : cases) {
    std::unique_ptr<TNumberLines> tape = Make<TNumberLines>();
    Stretch(*tape, c.length);
    EXPECT_NEAR(Length(*tape), c.length, 1e-9);
    EXPECT_EQ(tape->Cells(), c.cells) << c.length;
  }
  // The capped ratio still leaves a remainder, which adds one cell to the 1000.
  EXPECT_EQ(TNumberLines::CellCount(1e9, 1), 1001); // the ratio stops at 1000
}

TEST_F(TapeDiagramTest, UnitHandleDragsAndCornersKeepTheCount) {
  std::unique_ptr<TNumberLines> tape = Make<TNumberLines>();
  TGrabRect g = Grabs(*tape);
  // Asked for 2 pixels, the unit grip stops at 3.
  std::optional<TGrabRect> r = DragTo(*tape, g, 8, {{g[0].rx + 2, g[8].ry}});
  ASSERT_TRUE(r);
  EXPECT_NEAR(RealDistance((*r)[4], (*r)[8]), 3, 1e-9);
  // The 7 pixels downwards are dropped: kept, they would make the unit about 25.96 instead of 25.
  // The length stays 250, hence 10 cells.
  r = DragTo(*tape, g, 8, {{g[0].rx + 25, g[8].ry + 7}});
  ASSERT_TRUE(r);
  Apply(*tape, *r);
  EXPECT_NEAR(tape->Unit(), 25, 1e-9);
  EXPECT_EQ(tape->Cells(), 10);

  // A corner scales the unit with the length.
  g = Grabs(*tape);
  // The width goes from 250 to 500, so the unit of 25 doubles to 50 and 500 / 50 is still 10.
  r = DragTo(*tape, g, 2, {{g[0].rx + 500, g[2].ry}});
  ASSERT_TRUE(r);
  Apply(*tape, *r);
  EXPECT_NEAR(tape->Unit(), 50, 1e-9);
  EXPECT_EQ(tape->Cells(), 10);
  // Too close to the opposite edges: refused.
  g = Grabs(*tape);
  EXPECT_FALSE(DragTo(*tape, g, 2, {{g[2].rx, g[0].ry + 8}}));
  EXPECT_FALSE(DragTo(*tape, g, 6, {{g[6].rx, g[3].ry - 8}}));
}

TEST_F(TapeDiagramTest, UnitBelowOneFromARecordGivesNoCellsAndReadsOne) {
  std::unique_ptr<TNumberLines> tape = Make<TNumberLines>();
  TGrabRect g = Grabs(*tape);
  // Set directly, because a drag would hold the unit at 3 pixels or more.
  g[8] = {g[4].rx + 0.5, g[4].ry};
  tape->GrabToPolygon(g);
  std::unique_ptr<TCommonObj> back = ReadRecord(QStringLiteral("テープ図"), Record(*tape));
  auto *read = dynamic_cast<TNumberLines *>(back.get());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Cells(), 0);
  // The type differs as well as the value: an Int here, a Double whenever the other tests read a
  // length in units.
  const QVariant one = Read(*read);
  EXPECT_EQ(one.metaType().id(), QMetaType::Int);
  EXPECT_EQ(one.toInt(), 1);
  TBitmap bitmap = Blank(300, 100);
  read->DrawObj(bitmap.Canvas(), read->Polygon()); // draws without cells
}

TEST_F(TapeDiagramTest, ColoursCellsAndKeepsThemThroughShrinkingAndRegrowing) {
  std::unique_ptr<TNumberLines> tape = Make<TNumberLines>();
  tape->Move({200, 100}); // x 106 to 356, y 100 to 130
  bool more = false;
  // (340 - 106) / 50 is 4.68, so cell 4; the next point, at 160, gives 1.08, so cell 1.
  EXPECT_TRUE(tape->TakeColor({340, 115}, 0x0000FF, more));
  EXPECT_TRUE(more);
  EXPECT_TRUE(tape->TakeColor({160, 115}, 0x00FF00, more));
  // Cleared first, so that the miss below the strip can be seen to leave it false.
  more = false;
  EXPECT_FALSE(tape->TakeColor({160, 150}, 0x00FF00, more));
  EXPECT_FALSE(more);
  // Only cells 0 and 1 remain, yet the colour of cell 4 must survive out of sight until the strip
  // is long enough again.
  Stretch(*tape, 100);
  EXPECT_EQ(tape->Cells(), 2);
  Stretch(*tape, 250);
  ASSERT_EQ(tape->Cells(), 5);
  EXPECT_EQ(tape->Colors()[4], 0x0000FF);
  EXPECT_EQ(tape->Colors()[1], 0x00FF00);
  EXPECT_EQ(tape->Colors()[0], -1);

  TBitmap bitmap = Blank(400, 200);
  tape->DrawObj(bitmap.Canvas(), tape->Polygon());
  EXPECT_EQ(bitmap.Pixel(340, 115), TColor(0x0000FF)); // cell 4
  EXPECT_EQ(bitmap.Pixel(180, 115), TColor(0x00FF00)); // cell 1
  EXPECT_EQ(bitmap.Pixel(130, 115), clWhite);          // cell 0, the face
  EXPECT_EQ(bitmap.Pixel(156, 115), clBlack);          // the line at 1 unit
  EXPECT_EQ(bitmap.Pixel(306, 105), clBlack);          // the line at 4 units
  EXPECT_EQ(bitmap.Pixel(106, 115), clBlack);          // the outline
  EXPECT_EQ(bitmap.Pixel(200, 140), clWhite);          // below the strip
}

TEST_F(TapeDiagramTest, OwnGripsDrawThickAndOnlyTheyAreOfferedInPresentation) {
  std::unique_ptr<TNumberLines> tape = Make<TNumberLines>(smExec);
  tape->Move({200, 100});
  TBitmap bitmap = Blank(400, 200);
  tape->DrawGrab(bitmap.Canvas(), 5);
  tape->DrawGrab(bitmap.Canvas(), 8);
  // The right edge is at x 356, so the grip is a line three pixels wide centred on it; the unit
  // grip is centred on 106 + 50 = 156 in the same way.
  for (int x : {355, 356, 357})
    EXPECT_EQ(bitmap.Pixel(x, 115), TColor(0x800000)) << x;
  EXPECT_EQ(bitmap.Pixel(359, 115), clWhite);
  for (int x : {155, 156, 157})
    EXPECT_EQ(bitmap.Pixel(x, 115), TColor(0x808000)) << x;

  // The grip catches points beside its line, here 4 pixels off, but not at its ends: y 101 is
  // refused although x 356 is on the line.
  EXPECT_TRUE(tape->PtInGrab(5, 360, 115));
  EXPECT_FALSE(tape->PtInGrab(5, 356, 101)); // the ends are cut off
  EXPECT_TRUE(tape->PtInGrab(8, 150, 128));
  EXPECT_FALSE(tape->PtInGrab(8, 170, 115));
  for (int i = 0; i < 9; ++i) {
    const TGrabMode mode = tape->GrabInfo()->GetGrabMode(i);
    EXPECT_EQ(mode.Contains(gmShow), i == 5 || i == 8) << i;
    EXPECT_EQ(mode.Contains(gmAdsorb), i <= 3) << i;
  }
  EXPECT_EQ(tape->GetGrabForm(8), TGrabType::gfOwn);
  EXPECT_EQ(tape->GrabInfo()->GetCursor(5), -22);
}

TEST_F(TapeDiagramTest, RecordCarriesTheCellsAndTheirColours) {
  std::unique_ptr<TNumberLines> tape = Make<TNumberLines>();
  bool more = false;
  ASSERT_TRUE(tape->TakeColor({-30, 15}, 0, more)); // cell 1 black
  ASSERT_TRUE(tape->TakeColor({110, 15}, 0x123456, more));
  const QByteArray record = Record(*tape);
  // The tail starts with a little-endian 4, one less than the five cells, then 32 zero bytes for
  // each cell, then one four-byte colour each. Unpainted cells hold -1, and the black one is still
  // 0 at this first writing.
  QByteArray tail =
      Hex("04000000") + QByteArray(5 * 32, '\0') + Hex("ffffffff00000000ffffffffffffffff56341200");
  EXPECT_TRUE(record.endsWith(tail)) << record.right(64).toHex().toStdString();

  // The own grips are written as plain ones.
  tape->GrabInfo()->SetGrabForm(5, TGrabType::gfRect);
  tape->GrabInfo()->SetGrabForm(8, TGrabType::gfRect);
  TMetaStream plain;
  // The qualified call passes by the tape's own SaveToStream and writes the grips as they now
  // stand, so equal bytes show that the override stores them as gfRect.
  tape->TDrawObj::SaveToStream(plain);
  EXPECT_EQ(plain.Bytes(), record);

  bool consumed = false;
  std::unique_ptr<TCommonObj> back = ReadRecord(QStringLiteral("テープ図"), record, &consumed);
  auto *read = dynamic_cast<TNumberLines *>(back.get());
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(consumed);
  // Black comes back as 1, not 0.
  EXPECT_EQ(read->Colors(), (std::vector<int32_t>{-1, 1, -1, -1, 0x123456}));
  // The record holds plain grips, so reading has to give 5 and 8 their own form again.
  EXPECT_EQ(read->GetGrabForm(5), TGrabType::gfOwn);
  EXPECT_EQ(read->GetGrabForm(8), TGrabType::gfOwn);
  EXPECT_EQ(read->GrabInfo()->GetCursor(8), -22);
  // Written again, the black cell reads 1.
  tail.replace(5 * 32 + 8, 4, Hex("01000000"));
  // The bytes replaced above start at 168: 4 for the leading number, 160 zeros and 4 for the
  // colour of cell 0.
  const QByteArray again = Record(*read);
  EXPECT_TRUE(again.endsWith(tail));
  // From the second writing on the record is stable, since 1 is read back as 1.
  EXPECT_EQ(Record(*ReadRecord(QStringLiteral("テープ図"), again)), again);
}

TEST_F(TapeDiagramTest, CellCountsBeyondTheRecordAreRefused) {
  std::unique_ptr<TNumberLines> tape = Make<TNumberLines>();
  const QByteArray record = Record(*tape);
  // Each of the five cells takes 32 + 4 bytes at the end, and the number itself takes the 4 before
  // them.
  const qsizetype at = record.size() - 5 * 36 - 4;
  // In order: the largest int, 5 (six cells where the record holds five), -2 and the smallest int.
  for (const char *m : {"ffffff7f", "05000000", "feffffff", "00000080"}) {
    QByteArray bad = record;
    bad.replace(at, 4, Hex(m));
    EXPECT_THROW(ReadRecord(QStringLiteral("テープ図"), bad), Exception) << m;
  }
}

} // namespace
} // namespace lumora::test
