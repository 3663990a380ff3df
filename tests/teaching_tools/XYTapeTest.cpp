// The two-way tape diagram "XYﾃｰﾌﾟ図": the grid from the two units, "x:y"
// read and set, the handle, side and corner drags, colouring on borders,
// drawing and the record, including counts beyond the 100 x 100 grid.
#include <gtest/gtest.h>

#include "core/model/CustomMaker.h"
#include "platform/system/Exception.h"
#include "teaching_tools/NLines2.h"
#include "tests/teaching_tools/DialFixture.h"

namespace lumora::test {
namespace {

class XYTapeTest : public DialFixture {
protected:
  static QString Read(TkNLines2 &aTape) {
    QVariantList v;
    EXPECT_TRUE(aTape.Value(QStringLiteral("固有値"), v));
    return v.value(0).toString();
  }
  static bool Set(TkNLines2 &aTape, const QString &aText) {
    return aTape.Data(QStringLiteral("固有値"), {QVariant(), aText});
  }
  // The stored size of aRecord, made from aFrom, set to its own length.
  static void Resize(QByteArray &aRecord, const QByteArray &aFrom) {
    int32_t size = 0;
    memcpy(&size, aFrom.constData(), 4);
    size += int32_t(aRecord.size() - aFrom.size());
    memcpy(aRecord.data(), &size, 4);
  }
  static double XUnit(const TkNLines2 &aTape) {
    return RealDistance(aTape.Polygon()[4], aTape.Polygon()[8]);
  }
  static double YUnit(const TkNLines2 &aTape) {
    return RealDistance(aTape.Polygon()[6], aTape.Polygon()[9]);
  }
};

TEST_F(XYTapeTest, NewGridAndTheValueBothWays) {
  std::unique_ptr<TkNLines2> tape = Make<TkNLines2>();
  EXPECT_EQ(tape->Columns(), 5);
  EXPECT_EQ(tape->Rows(), 4);
  EXPECT_EQ(Read(*tape), "4.99:4");
  EXPECT_NEAR(RealDistance(tape->Polygon()[0], tape->Polygon()[1]), 399, 1e-9);

  EXPECT_TRUE(Set(*tape, QStringLiteral("3:2")));
  EXPECT_NEAR(XUnit(*tape), 133, 1e-9);
  EXPECT_NEAR(YUnit(*tape), 80, 1e-9);
  EXPECT_EQ(Read(*tape), "3:2");
  tape->ReMake();
  EXPECT_EQ(tape->Columns(), 3);
  EXPECT_EQ(tape->Rows(), 2);

  // Not two numbers: False and nothing changes, not even the x unit.
  for (const char *bad : {"5", "4:abc", "x:2", ""}) {
    EXPECT_FALSE(Set(*tape, QString::fromUtf8(bad))) << bad;
    EXPECT_NEAR(XUnit(*tape), 133, 1e-9) << bad;
    EXPECT_EQ(Read(*tape), "3:2") << bad;
  }
  EXPECT_TRUE(Set(*tape, QStringLiteral("0.5:2.5"))); // below 1 counts as 1
  EXPECT_EQ(Read(*tape), "1:2.5");
}

TEST_F(XYTapeTest, HandleSideAndCornerDrags) {
  std::unique_ptr<TkNLines2> tape = Make<TkNLines2>();
  TGrabRect g = Grabs(*tape);
  EXPECT_FALSE(DragTo(*tape, g, 8, {{g[0].rx + 3, g[8].ry}}));
  EXPECT_FALSE(DragTo(*tape, g, 8, {{g[1].rx + 3, g[8].ry}}));
  EXPECT_FALSE(DragTo(*tape, g, 9, {{g[9].rx, g[0].ry + 4}}));

  // Corner 2 doubling the width doubles the x unit: the counts stay.
  std::optional<TGrabRect> r = DragTo(*tape, g, 2, {{g[0].rx + 798, g[2].ry}});
  ASSERT_TRUE(r);
  Apply(*tape, *r);
  EXPECT_NEAR(XUnit(*tape), 160, 1e-9);
  EXPECT_NEAR(YUnit(*tape), 40, 1e-9);
  EXPECT_EQ(tape->Columns(), 5);
  EXPECT_EQ(tape->Rows(), 4);

  // A side keeps the unit: columns are added.
  g = Grabs(*tape);
  r = DragTo(*tape, g, 5, {{g[0].rx + 1000, g[5].ry}});
  ASSERT_TRUE(r);
  Apply(*tape, *r);
  EXPECT_NEAR(XUnit(*tape), 160, 1e-9);
  EXPECT_EQ(tape->Columns(), 7);
  // 100 units or more across, or no wider than one: refused.
  EXPECT_FALSE(DragTo(*tape, Grabs(*tape), 7, {{g[7].rx, g[0].ry + 40}}));

  // On a rectangle 1000 wide the x handle at 6 pixels brings the right
  // edge in to 100 units.
  g = Grabs(*tape);
  r = DragTo(*tape, g, 8, {{g[0].rx + 6, g[8].ry + 3}});
  ASSERT_TRUE(r);
  EXPECT_NEAR((*r)[1].rx - (*r)[0].rx, 600, 1e-9);
  EXPECT_NEAR((*r)[2].rx - (*r)[0].rx, 600, 1e-9);
  EXPECT_NEAR((*r)[8].ry, g[8].ry, 1e-9);
  Apply(*tape, *r);
  EXPECT_EQ(tape->Columns(), 100);
}

TEST_F(XYTapeTest, PaintColoursEveryCellHoldingThePointAndDrawsBlackAsBlack) {
  std::unique_ptr<TkNLines2> tape = Make<TkNLines2>();
  tape->Move({250, 100}); // x 51 to 450, y 20 to 180; columns every 80, rows every 40
  bool more = false;
  EXPECT_TRUE(tape->TakeColor({131, 50}, 0x0000FF, more)); // the border of columns 0 and 1
  EXPECT_TRUE(more);
  EXPECT_EQ(tape->CellColor(0, 0), 0x0000FF);
  EXPECT_EQ(tape->CellColor(1, 0), 0x0000FF);
  EXPECT_EQ(tape->CellColor(2, 0), -1);
  EXPECT_TRUE(tape->TakeColor({300, 150}, 0, more)); // column 3, row 3 black
  EXPECT_EQ(tape->CellColor(3, 3), 1);
  more = false;
  EXPECT_FALSE(tape->TakeColor({20, 20}, 0xFF, more));
  EXPECT_TRUE(more);

  tape->ReMake();
  TBitmap bitmap = Blank(500, 200);
  tape->DrawObj(bitmap.Canvas(), tape->Polygon());
  EXPECT_EQ(bitmap.Pixel(100, 40), TColor(0x0000FF));
  EXPECT_EQ(bitmap.Pixel(160, 40), TColor(0x0000FF));
  EXPECT_EQ(bitmap.Pixel(250, 40), clWhite);
  EXPECT_EQ(bitmap.Pixel(300, 150), clBlack);
  EXPECT_EQ(bitmap.Pixel(211, 100), clBlack); // column line at 2 units
  EXPECT_EQ(bitmap.Pixel(300, 100), clBlack); // row line at 2 units
  EXPECT_EQ(bitmap.Pixel(300, 101), clWhite);
  EXPECT_EQ(bitmap.Pixel(51, 90), clBlack); // the outline
}

TEST_F(XYTapeTest, RecordHoldsTheCountsAndTheColoursColumnByColumn) {
  std::unique_ptr<TkNLines2> tape = Make<TkNLines2>();
  ASSERT_TRUE(Set(*tape, QStringLiteral("2:2")));
  tape->ReMake();
  bool more = false;
  const std::array<TPoint, 4> c = tape->Cell(1, 0);
  ASSERT_TRUE(tape->TakeColor({c[0].X + 10, c[0].Y + 10}, 0, more)); // (1, 0) black
  const std::array<TPoint, 4> d = tape->Cell(0, 1);
  ASSERT_TRUE(tape->TakeColor({d[0].X + 10, d[0].Y + 10}, 0x00FF00, more));
  const QByteArray record = Record(*tape);
  const QByteArray tail = QByteArray::fromHex("02000000"
                                              "02000000"
                                              "ffffffff00ff0000"
                                              "00000000ffffffff");
  EXPECT_TRUE(record.endsWith(tail)) << record.right(40).toHex().toStdString();
  bool consumed = false;
  std::unique_ptr<TCommonObj> back = ReadRecord(QStringLiteral("XYﾃｰﾌﾟ図"), record, &consumed);
  auto *read = dynamic_cast<TkNLines2 *>(back.get());
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(consumed);
  EXPECT_EQ(read->CellColor(1, 0), 1);
  EXPECT_EQ(read->CellColor(0, 1), 0x00FF00);
  EXPECT_EQ(Record(*read), record);
}

TEST_F(XYTapeTest, StoredCountsAreChecked) {
  std::unique_ptr<TkNLines2> tape = Make<TkNLines2>();
  const QByteArray record = Record(*tape);
  const QByteArray head = record.left(record.size() - 8 - 5 * 4 * 4);
  // Negative counts, and counts beyond the bytes, are refused.
  for (const char *counts : {"ffffffff01000000", "01000000ffffffff", "ffffff7fffffff7f"}) {
    QByteArray bad = head + QByteArray::fromHex(counts) + QByteArray(80, '\0');
    Resize(bad, record);
    EXPECT_THROW(ReadRecord(QStringLiteral("XYﾃｰﾌﾟ図"), bad), Exception) << counts;
  }
  // 101 x 2: the cells of column 100 are read past, the rest kept.
  QByteArray wide = head + QByteArray::fromHex("6500000002000000");
  for (int i = 0; i < 101 * 2; ++i) {
    const int32_t color = i;
    wide.append(reinterpret_cast<const char *>(&color), 4);
  }
  Resize(wide, record);
  bool consumed = false;
  std::unique_ptr<TCommonObj> back = ReadRecord(QStringLiteral("XYﾃｰﾌﾟ図"), wide, &consumed);
  auto *read = dynamic_cast<TkNLines2 *>(back.get());
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(consumed);
  EXPECT_EQ(read->CellColor(0, 0), 1); // 0 read as black
  EXPECT_EQ(read->CellColor(0, 1), 1);
  EXPECT_EQ(read->CellColor(99, 1), 199);
  // Written again from its own geometry: 5 x 4 cells.
  EXPECT_EQ(Record(*read).right(5 * 4 * 4 + 8).left(8), QByteArray::fromHex("0500000004000000"));
}

} // namespace
} // namespace lumora::test
