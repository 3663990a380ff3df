// The place-value tables "位取表_千" .. "位取表_兆": their cells and
// headers, one character per digit cell, the corner-only grab model, the
// property box reaching the cells, the cell values, the record and the
// oldest record form.
#include <QTest>

#include "core/book/LegacyBook.h"
#include "core/book/MetaBook.h"
#include "platform/system/Stream.h"
#include "shell/books/AuthorBook.h"
#include "teaching_tools/BigNumber.h"
#include "tests/kinds/LegacyBookWriter.h"
#include "tests/support/OldTableRecords.h"
#include "tests/support/StartedContext.h"
#include "tests/teaching_tools/ToolFixture.h"
#include "text/InputControl.h"
#include "text/TextStore.h"

namespace lumora::test {
namespace {

// Lets a test compare a whole table row with one string: Typed gives a cell's text and Row joins
// the cells. ReadOld loads records of the old form into book_, which has to stay alive while a
// test uses the page it returned.
class BigNumberTest : public ToolFixture {
protected:
  // SetCurrentBook goes through the started context, so the book is dropped and cleared before the
  // base class tears down. In a test that never called ReadOld, book_ is null and the reset does
  // nothing.
  void TearDown() override {
    book_.reset();
    SetCurrentBook(nullptr);
    ToolFixture::TearDown();
  }
  // The cell's text: its items joined, a line break as LF, the last one
  // left out.
  static QString Typed(TCustomEditor &aCell) {
    TIFStrings &text = aCell.AbSpec()->Text();
    QString typed;
    for (int32_t i = 0; i < text.Count(); ++i) {
      typed += text.GetItemText(i);
      if (text.GetItemAttr(i)->EOLAttr == eaCrlf) typed += QLatin1Char('\n');
    }
    // Strips every trailing LF, not just one, so a cell that holds nothing but line breaks reads
    // as empty.
    while (typed.endsWith(QLatin1Char('\n')))
      typed.chop(1);
    return typed;
  }
  // Empty cells keep their place between the commas: four empty cells give ",,,".
  static QString Row(TBigNumber__ &aTable, int aRow) {
    QStringList texts;
    for (int c = 0; c < aTable.ColCount(); ++c)
      texts << Typed(*aTable.GetCell(c, aRow));
    return texts.join(QLatin1Char(','));
  }
  // The polygon goes on after the four outer corners (23 points in TBigNum4), so only those four
  // are measured. It needs at least four points, as first(4) does not check.
  static TRect Corners(const TCommonObj &aObj) {
    return RealPointsBounds(std::span(aObj.Polygon()).first(4));
  }
  // Writes an old book with an empty first page and both records on the second, loads it and
  // returns that second page. Null means that the load failed or gave fewer than two pages. The
  // page belongs to book_, so the next call or TearDown ends its life.
  TMetaPage *ReadOld(const TOldObject &aObject, const TOldObject &aAfter) {
    TOldBook old;
    old.Pages = {OldPageBody({}), OldPageBody({OldObjectRecord(aObject), OldObjectRecord(aAfter)})};
    book_ = NewObject<TAuthorBook>();
    SetCurrentBook(book_.get());
    TMemoryStream stream;
    stream.SetBytes(OldBookBytes(old));
    TLegacyBookLoader loader(book_.get());
    if (!loader.LoadFromBookStream(stream, QString()) || book_->Count() < 2) return nullptr;
    return book_->Pages(1);
  }

  std::unique_ptr<TAuthorBook> book_;
};

TEST_F(BigNumberTest, NewTablesHaveTheirSizeHeadersAndDigitCells) {
  auto thousand = Make<TBigNum1>();
  EXPECT_EQ(Corners(*thousand), (TRect{0, 0, 200, 100}));
  // 4 columns by 2 rows; in 200 x 100 pixels each cell is 50 x 50.
  EXPECT_EQ(thousand->Count(), 8);
  EXPECT_EQ(Row(*thousand, 0), QStringLiteral("千,百,十,一"));
  EXPECT_EQ(Row(*thousand, 1), QStringLiteral(",,,"));
  for (int c = 0; c < 4; ++c) {
    EXPECT_TRUE(thousand->GetCell(c, 0)->ReadOnly());
    EXPECT_FALSE(thousand->GetCell(c, 1)->ReadOnly());
  }
  // The row line lies at y = 50, and the cell's bounds start one pixel above it.
  EXPECT_EQ(thousand->GetCell(0, 1)->BoundsRect().Top, 49);

  auto trillion = Make<TBigNum4>();
  EXPECT_EQ(Corners(*trillion), (TRect{0, 0, 800, 150}));
  // 16 columns by 3 rows, the last row being the digits.
  EXPECT_EQ(trillion->Count(), 48);
  EXPECT_EQ(trillion->Polygon().size(), 23u);
  // Columns run in groups of four. The three upper groups have their place names in row 0 and the
  // group's name in row 1, over its last column. The lowest group has no name of its own, so its
  // place names stand in row 1 and row 0 stays empty there.
  const QString row1 = Row(*trillion, 1);
  EXPECT_EQ(row1, QStringLiteral(",,,兆,,,,億,,,,万,千,百,十,一"));
  EXPECT_EQ(Row(*trillion, 0), QStringLiteral("千,百,十,一,千,百,十,一,千,百,十,一,,,,"));
}

TEST_F(BigNumberTest, ADigitCellKeepsTheCharacterTypedLast) {
  auto table = Make<TBigNum1>();
  TBigNumCell *cell = table->GetCell(2, 1);
  ASSERT_TRUE(cell->Data(QStringLiteral("編集開始"), {false}));
  ASSERT_TRUE(cell->Editing());
  TBaseIO *control = cell->AbSpec()->Control();
  ASSERT_NE(control, nullptr);
  QTest::keyClicks(control, QStringLiteral("3"));
  // The second key replaces the first digit instead of following it.
  QTest::keyClicks(control, QStringLiteral("5"));
  EXPECT_EQ(Typed(*cell), QStringLiteral("5"));
  QTest::keyClick(control, Qt::Key_Return);
  EXPECT_EQ(Typed(*cell), QStringLiteral("5"));
  // Typed hides trailing line breaks, so the item count is what shows that Return added nothing.
  EXPECT_EQ(cell->AbSpec()->Text().Count(), 1);
  ASSERT_TRUE(cell->Data(QStringLiteral("編集終了"), {}));
  EXPECT_EQ(Typed(*cell), QStringLiteral("5"));

  // A header cell is never edited.
  TBigNumCell *header = table->GetCell(0, 0);
  // The answer of Data is left unchecked; what counts is that the cell does not go into editing.
  header->Data(QStringLiteral("編集開始"), {false});
  EXPECT_FALSE(header->Editing());
}

TEST_F(BigNumberTest, HeaderCellsAreFoundOnlyByTheFillTool) {
  auto table = Make<TBigNum1>();
  // Cells are 50 pixels wide and high, so x = 75 is column 1, y = 25 the header row and y = 75 the
  // digit row.
  const TRealPoint header{75, 25}, digit{75, 75};
  EXPECT_EQ(table->Search(header, k_Item), nullptr);
  EXPECT_EQ(table->Search(digit, k_Item), table->GetCell(1, 1));
  EXPECT_EQ(table->CellAt(header, k_Coat), table->GetCell(1, 0));
}

// The table starts at 400 x 150, with 8 columns and 3 rows of 50 pixels. Grabs 0 to 3 are the
// corners, clockwise from the top left. Both sides must stay above 20 pixels: an offset of -379
// leaves a width of 21 and passes, -380 leaves 20 and is refused. In height, 129 leaves 21 and 130
// leaves 20. Grab 4 is no corner, so it is refused whatever the offset.
TEST_F(BigNumberTest, ACornerDragScalesRowsAndColumnsOrIsRefused) {
  auto table = Make<TBigNum2>();
  TGrabRect grabs(4);
  table->PolygonToGrab(grabs);
  struct Case {
    int grab;
    TPoint offset;
    bool allowed;
  } cases[] = {{2, {400, 150}, true}, {2, {-379, 0}, true}, {2, {-380, 0}, false},
               {0, {0, 130}, false},  {0, {0, 129}, true},  {4, {10, 10}, false},
               {1, {-390, 0}, false}, {3, {10, -129}, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.grab);
    TPoint offset = c.offset;
    EXPECT_EQ(table->CheckForm(c.grab, grabs, offset), c.allowed);
  }
  // FormatGrab only works out the new grab points; the table takes its new size when GrabToPolygon
  // is given them.
  const TGrabRect moved = table->FormatGrab(2, {400, 150}, grabs, 1);
  table->GrabToPolygon(moved);
  EXPECT_EQ(Corners(*table), (TRect{0, 0, 800, 300}));
  // Every column and row doubles.
  TRect r;
  // 800 x 300 over 8 columns and 3 rows makes cells of 100 x 100, so the last cell starts at (700,
  // 200).
  table->CellRect(table->GetCell(7, 2), r);
  EXPECT_EQ(r, (TRect{700, 200, 800, 300}));
  table->CellRect(table->GetCell(0, 0), r);
  EXPECT_EQ(r, (TRect{0, 0, 100, 100}));
}

TEST_F(BigNumberTest, ThePropertyBoxReachesEveryCell) {
  auto table = Make<TBigNum1>();
  table->Maker()->OpenProperty();
  // Set on the table alone while the property box is open; the cells are looked at after the
  // release.
  table->Param.LineColor = 0x0000FF;
  table->Param.Width = 3;
  table->Maker()->ReleaseProperty();
  for (TCommonObj *cell : table->Cells()) {
    EXPECT_EQ(cell->Param.LineColor, TColor(0x0000FF));
    EXPECT_EQ(cell->Param.Width, 3);
  }
}

TEST_F(BigNumberTest, RulesShowUnlessTheLineColourIsNone) {
  auto table = Make<TBigNum1>();
  // Black rules give a pixel of 0 at the divider, while clNone must leave something other than
  // black there.
  for (const TColor line : {TColor(0), clNone}) {
    SCOPED_TRACE(line);
    table->Param.LineColor = line;
    TBitmap bitmap = Blank(240, 140);
    table->DrawObj(bitmap.Canvas(), table->Polygon());
    // The divider above the digit row, inside a column.
    const bool ruled = (bitmap.Pixel(25, 50) & 0xFFFFFF) == 0;
    EXPECT_EQ(ruled, line != clNone);
  }
}

TEST_F(BigNumberTest, CellValuesFillTheDigitsFromAGivenCell) {
  auto table = Make<TBigNum1>();
  // Colons part the values, which go into neighbouring cells to the right. The position counts
  // from 1, so 2, 2 is GetCell(1, 1) and the first digit cell stays empty.
  ASSERT_TRUE(table->Data(QStringLiteral("セル固有値"), {QStringLiteral("7:8:9"), 2, 2}));
  EXPECT_EQ(Row(*table, 1), QStringLiteral(",7,8,9"));
}

TEST_F(BigNumberTest, TheRecordRoundTrips) {
  auto table = Make<TBigNum4>();
  // One digit and one header colour differ from a new table, so a reader that merely made a fresh
  // table would fail below.
  table->GetCell(5, 2)->SetText(QStringLiteral("6"), false);
  table->GetCell(3, 0)->Param.FaceColor = 0x00FFFF;
  const QByteArray record = Record(*table);
  std::unique_ptr<TCommonObj> read = ReadRecord(QStringLiteral("位取表_兆"), record);
  auto *back = dynamic_cast<TBigNum4 *>(read.get());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Polygon(), table->Polygon());
  for (int r = 0; r < 3; ++r)
    EXPECT_EQ(Row(*back, r), Row(*table, r));
  // Row 1 of this table is still a header row, here the cell with a group's name; digits start in
  // row 2.
  EXPECT_TRUE(back->GetCell(3, 1)->ReadOnly());
  EXPECT_FALSE(back->GetCell(5, 2)->ReadOnly());
  EXPECT_EQ(back->GetCell(3, 0)->Param.FaceColor, TColor(0x00FFFF));
  // Writing the read table again must give the same bytes, which also covers fields not compared
  // above.
  EXPECT_EQ(Record(*back), record);
}

// The oldest record of a thousands table, written for 4 columns and 3
// rows: the third row's cell records lie beyond the table's 8 cells.
QByteArray OldBigNumOption() {
  // Per cell: alignment, layout, face colour, word wrap, then the text.
  return OldTableBlock(4, 3,
                       {
                           "0002ffffff1f0102000000"
                           "90e7", // 千 (face none: the table's)
                           "0002ffffff1f0102000000"
                           "9553", // 百
                           "0002ffffff1f0102000000"
                           "8f5c", // 十
                           "0002ffffff1f0102000000"
                           "88ea", // 一
                           "0002c0ffc0000102000000"
                           "8252", // ３, face $C0FFC0
                           "0002ffffff000101000000"
                           "35",                     // 5
                           "0002ffffff000100000000", // empty
                           "0002ffffff000100000000", // empty
                           "0002ffffff000102000000"
                           "8254", // beyond the table
                           "0002ffffff000102000000"
                           "8254",
                           "0002ffffff000102000000"
                           "8254",
                           "0002ffffff000102000000"
                           "8254",
                       });
}

TEST_F(BigNumberTest, TheOldestRecordReadsItsCellsAndDropsTheRestOfThem) {
  TOldObject old;
  old.Kind = QStringLiteral("位取表_千");
  old.Grabs = 4;
  old.Polygon = {{10, 10}, {210, 10}, {210, 110}, {10, 110}};
  old.GrabForm.assign(4, 0);
  // The block holds 4 x 3 = 12 cell records for a table of 8 cells. The last four must be read
  // past without being stored, or the next object would start in the middle of them.
  old.Option = OldBigNumOption();
  // A second table behind it is read from where the first one's record
  // ends.
  TMetaPage *page = ReadOld(old, old);
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->Count(), 2);
  // Both records are the same, so the second table passes only if reading the first one stopped
  // exactly at its end.
  for (int k = 0; k < 2; ++k) {
    auto *table = dynamic_cast<TBigNum1 *>(page->Items(k));
    ASSERT_NE(table, nullptr) << k;
    EXPECT_EQ(Corners(*table), (TRect{10, 10, 210, 110}));
    EXPECT_EQ(Row(*table, 0), QStringLiteral("千,百,十,一"));
    EXPECT_EQ(Row(*table, 1), QStringLiteral("３,5,,"));
    // The full-width and the half-width digit come back in different fonts, so each cell is
    // checked for its own.
    EXPECT_EQ(table->GetCell(0, 1)->AbSpec()->Text().GetItemAttr(0)->Font()->Name(),
              QStringLiteral("ms lumora2.0"));
    EXPECT_EQ(table->GetCell(1, 1)->AbSpec()->Text().GetItemAttr(0)->Font()->Name(),
              QStringLiteral("ＭＳ ゴシック"));
    EXPECT_EQ(table->GetCell(0, 1)->Param.FaceColor, TColor(0xC0FFC0));
    // A face colour of none in the record falls back to the table's, unlike the cell above, which
    // brings its own.
    EXPECT_EQ(table->GetCell(0, 0)->Param.FaceColor, table->Param.FaceColor);
  }
}

// Every heading shows whole inside its cell: the ink of its character lies
// clear of the cell's rules and stands in the middle of the cell's height.
TEST_F(BigNumberTest, HeadingsShowWholeInsideTheirCells) {
  std::unique_ptr<TBigNumber__> tables[] = {Make<TBigNum1>(), Make<TBigNum2>(), Make<TBigNum3>(),
                                            Make<TBigNum4>()};
  for (const auto &table : tables) {
    SCOPED_TRACE(table->Param.ObjName.toStdString());
    TBitmap bitmap = Blank(table->BoundsRect().Right + 10, table->BoundsRect().Bottom + 10);
    table->DrawObj(bitmap.Canvas(), table->Polygon());
    int headings = 0;
    // Stops before the last row, which holds the digits and has no headings.
    for (int row = 0; row + 1 < table->RowCount(); ++row)
      for (int col = 0; col < table->ColCount(); ++col) {
        TBigNumCell *cell = table->GetCell(col, row);
        if (Typed(*cell).isEmpty()) continue;
        SCOPED_TRACE(Typed(*cell).toStdString());
        ++headings;
        const TRect box = RealPointsBounds(std::span(cell->Polygon()).first(4));
        // Start values that any ink replaces: if none is found, bottom stays at -1 and the
        // assertion below fails.
        int top = box.Bottom, bottom = -1;
        // Leaves out a margin at each edge so that the rules are not taken for ink. For a cell
        // from 0 to 50, rows 2 to 48 are scanned, and a pixel counts as ink when its low colour
        // byte is below 0x80.
        for (int y = box.Top + 2; y < box.Bottom - 1; ++y)
          for (int x = box.Left + 2; x < box.Right - 1; ++x)
            if ((bitmap.Pixel(x, y) & 0xFF) < 0x80) {
              top = std::min(top, y);
              bottom = std::max(bottom, y);
            }
        ASSERT_GE(bottom, 0) << "no ink";
        // Ink on the first or last scanned row would mean that the character runs into the edge,
        // so in a cell from 0 to 50 it must lie within rows 3 to 47.
        EXPECT_GT(top, box.Top + 2);
        EXPECT_LT(bottom, box.Bottom - 2);
        // The middle of the ink may be up to 4 pixels off the middle of the cell, as characters
        // differ in shape.
        EXPECT_NEAR((top + bottom) / 2.0, (box.Top + box.Bottom) / 2.0, 4);
      }
    // Each column has a place name and each group but the lowest a name of its own: 8 columns give
    // 8 + 2 - 1 = 9, and 16 give 16 + 4 - 1 = 19. The count also catches headings that were
    // skipped above because they came out empty.
    EXPECT_EQ(headings, table->ColCount() == 4 ? 4 : table->ColCount() + table->ColCount() / 4 - 1);
  }
}

} // namespace
} // namespace lumora::test
