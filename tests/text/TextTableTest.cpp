// The text table "文字表" and its edit cells "編集セル": the grid laid out
// from the table's polygon, resizing by rows and columns, the grab model,
// the string commands, pasting text as a table, records (the oldest form
// included, and the records refused) and the painter of a cell drawn while
// another edit holds its own.
#include <QGuiApplication>
#include <QTest>
#include <cstring>

#include "core/book/LegacyBook.h"
#include "core/drawable/DummyDrawObj.h"
#include "core/model/ClassRegistry.h"
#include "core/model/GrabInfo.h"
#include "core/model/ObjPool.h"
#include "platform/ui/Clipboard.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/OpenFile.h"
#include "shell/clipboard/Copier.h"
#include "tests/kinds/LegacyBookWriter.h"
#include "tests/support/OldTableRecords.h"
#include "tests/support/StartedContext.h"
#include "tests/text/TextObjectFixture.h"
#include "text/InputControl.h"
#include "text/TextTable.h"

namespace lumora::test {
namespace {

const QString kCellValue = QStringLiteral("セル固有値");

class TextTable : public TextObjectFixture {
protected:
  // A cell's text as typed: its lines joined by LF, the breaks that
  // wrapping made left out.
  static QString CellText(TTextTable &aTable, int aCol, int aRow) {
    TEditorCell *cell = aTable.Cell(aCol, aRow);
    return cell ? Typed(*cell) : QStringLiteral("<none>");
  }
  static QString Typed(TCustomEditor &aObj) {
    TIFStrings &text = aObj.AbSpec()->Text();
    QString typed;
    for (int32_t i = 0; i < text.Count(); ++i) {
      typed += text.GetItemText(i);
      if (text.GetItemAttr(i)->EOLAttr == eaCrlf) typed += QLatin1Char('\n');
    }
    while (typed.endsWith(QLatin1Char('\n')))
      typed.chop(1);
    return typed;
  }
  static TGrabRect Grabs(TTextTable &aTable) {
    TGrabRect grabs(size_t(aTable.Param.Grabs));
    aTable.PolygonToGrab(grabs);
    return grabs;
  }
  // The table's own record inside a record of the table with its cells.
  static float Version(const QByteArray &aRecord) {
    float version = 0;
    std::memcpy(&version, aRecord.constData() + 4, 4);
    return version;
  }
  static void SetVersion(QByteArray &aRecord, float aVersion) {
    std::memcpy(aRecord.data() + 4, &aVersion, 4);
  }
};

TEST_F(TextTable, ANewTableHasThreeRowsOfFourCells) {
  auto table = Make<TTextTable>();
  EXPECT_EQ(table->Param.Grabs, 11);
  EXPECT_EQ(table->Polygon(), TTextTable::DefaultPolygon());
  EXPECT_EQ(table->ColCount(), 4);
  EXPECT_EQ(table->RowCount(), 3);
  EXPECT_EQ(table->Count(), 12);
  EXPECT_EQ(table->Cell(0, 0)->BoundsRect(), (TRect{0, 0, 50, 30}));
  EXPECT_EQ(table->Cell(3, 2)->BoundsRect(), (TRect{150, 60, 200, 90}));
  EXPECT_EQ(table->RowHeight(table->Polygon()), 30);
  // Every cell is an empty text object, centred, with kinsoku.
  TEditorCell *cell = table->Cell(1, 1);
  EXPECT_EQ(cell->Param.ObjName, QStringLiteral("編集セル"));
  EXPECT_EQ(Text(*cell), QString());
  EXPECT_EQ(cell->AbSpec()->Layout(), tlCenter);
  EXPECT_TRUE(cell->AbSpec()->Kinsoku());
  EXPECT_TRUE(cell->Param.Coating);
  EXPECT_TRUE(cell->GrabInfo()->GetVisible(0));
  EXPECT_EQ(cell->GrabColor(), TColor(0x808080));
  EXPECT_EQ(Make<TTextTable>(smExec)->Cell(0, 0)->GrabColor(), TColor(0xF0CAA6));
  // The first grabs of a cell are the middles of its edges.
  TGrabRect grabs(8);
  cell->PolygonToGrab(grabs);
  EXPECT_EQ(grabs[0], (TRealPoint{75, 30}));
  EXPECT_EQ(grabs[3], (TRealPoint{50, 45}));
}

TEST_F(TextTable, RowsAndColumnsComeAndGoThroughRsTableXY) {
  auto table = Make<TTextTable>();
  for (int i = 0; i < table->Count(); ++i)
    SetText(*static_cast<TEditorCell *>(table->Pool()->Items(i)), QString::number(i));
  // [0, 6]: two columns more, the rows as they were; the new cells empty.
  table->Rs_TableXY(0, 6);
  EXPECT_EQ(table->ColCount(), 6);
  EXPECT_EQ(table->RowCount(), 3);
  EXPECT_EQ(table->Param.Grabs, 13);
  EXPECT_EQ(table->Polygon().size(), 13u);
  EXPECT_EQ(table->Polygon()[1], (TRealPoint{300, 0}));
  EXPECT_EQ(table->Polygon()[12], (TRealPoint{300, 30}));
  EXPECT_EQ(table->Cell(5, 2)->BoundsRect(), (TRect{250, 60, 300, 90}));
  EXPECT_EQ(CellText(*table, 3, 1), QStringLiteral("7"));
  EXPECT_EQ(CellText(*table, 4, 1), QString());
  EXPECT_EQ(CellText(*table, 5, 2), QString());
  // Back to four, then [2, 4] deletes the last row.
  table->Rs_TableXY(3, 4);
  EXPECT_EQ(table->ColCount(), 4);
  table->Rs_TableXY(2, 4);
  EXPECT_EQ(table->RowCount(), 2);
  EXPECT_EQ(table->Count(), 8);
  EXPECT_EQ(table->Polygon()[2], (TRealPoint{200, 60}));
  EXPECT_EQ(CellText(*table, 3, 1), QStringLiteral("7"));
  // One row: every cell is as high as the header; no body row height.
  table->Rs_TableXY(1, 0);
  EXPECT_EQ(table->RowCount(), 1);
  EXPECT_EQ(table->RowHeight(table->Polygon()), 0);
  table->LayoutCells();
  for (int c = 0; c < 4; ++c)
    EXPECT_EQ(table->Cell(c, 0)->BoundsRect(), (TRect{c * 50, 0, c * 50 + 50, 30}));
  // A row added again is as high as the header row it copies.
  table->Rs_TableXY(2, 4);
  EXPECT_EQ(table->Cell(2, 1)->BoundsRect(), (TRect{100, 30, 150, 60}));
  EXPECT_EQ(CellText(*table, 2, 1), QString());
  // Counts of 0 or less and equal counts change nothing.
  const QByteArray before = Record(*table);
  table->Rs_TableXY(-1, 0);
  table->Rs_TableXY(2, 4);
  EXPECT_EQ(Record(*table), before);
}

TEST_F(TextTable, GrabsReshapeTheGridWithinTheirLimits) {
  auto table = Make<TTextTable>();
  const TGrabRect grabs = Grabs(*table);
  const struct {
    const char *name;
    int grab;
    TPoint offset;
    bool accepted;
  } cases[] = {
      {"corner to 21 wide", 2, {-179, 0}, true},
      {"corner to 20 wide", 2, {-180, 0}, false},
      {"corner to 20 high", 0, {0, 70}, false},
      {"corner past the opposite one", 0, {400, 0}, false},
      {"boundary onto the previous one", 9, {-50, 0}, true},
      {"boundary left of the previous one", 9, {-51, 0}, false},
      {"last boundary left of the previous one", 10, {-51, 0}, false},
      {"first boundary 20 right of the left edge", 7, {-30, 0}, false},
      {"first boundary 21 right of the left edge", 7, {-29, 0}, true},
      {"bottom onto the header divider", 5, {0, -60}, false},
      {"bottom below it", 5, {0, -59}, true},
      {"top, divider onto the bottom", 4, {0, 60}, false},
      {"top, divider above the bottom", 4, {0, 59}, true},
      {"left end past the first boundary", 6, {50, 0}, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    TPoint offset = c.offset;
    EXPECT_EQ(table->CheckForm(c.grab, grabs, offset), c.accepted);
  }
  // The second column's right boundary: the columns after it move along.
  TGrabRect moved = table->FormatGrab(8, {20, 5}, grabs, 1);
  EXPECT_EQ(moved[8], (TRealPoint{120, 30}));
  EXPECT_EQ(moved[10], (TRealPoint{220, 30}));
  EXPECT_EQ(moved[7], grabs[7]);
  EXPECT_EQ(moved[1], (TRealPoint{220, 0}));
  EXPECT_EQ(moved[4].rx, 110);
  // The first boundary also moves the header divider and the body down.
  moved = table->FormatGrab(7, {10, 10}, grabs, 1);
  EXPECT_EQ(moved[6], (TRealPoint{0, 40}));
  EXPECT_EQ(moved[9], (TRealPoint{160, 40}));
  EXPECT_EQ(moved[3], (TRealPoint{0, 100}));
  // The bottom edge of a table of rows moves only the bottom.
  moved = table->FormatGrab(5, {7, 30}, grabs, 1);
  EXPECT_EQ(moved[2], (TRealPoint{200, 120}));
  EXPECT_EQ(moved[5], (TRealPoint{100, 120}));
  EXPECT_EQ(moved[6], grabs[6]);
  // A corner scales the grid about the opposite corner.
  moved = table->FormatGrab(2, {200, 90}, grabs, 1);
  EXPECT_EQ(moved[2], (TRealPoint{400, 180}));
  EXPECT_EQ(moved[8], (TRealPoint{200, 60}));
  // The grid follows the new points, also when they are set as the
  // page's zoom sets them.
  table->Maker()->ReMake(moved);
  EXPECT_EQ(table->Cell(3, 2)->BoundsRect(), (TRect{300, 120, 400, 180}));
  std::vector<TRealPoint> half = table->Polygon();
  for (TRealPoint &p : half)
    p = {p.rx / 4, p.ry / 4};
  table->SetPolygon(half);
  EXPECT_EQ(table->Cell(3, 2)->BoundsRect(), (TRect{75, 30, 100, 45}));
}

TEST_F(TextTable, ValuesGoToTheActiveCellOrByRowAndColumn) {
  auto table = Make<TTextTable>();
  const QVariant sender = QVariant::fromValue<TCommonObj *>(table.get());
  EXPECT_FALSE(table->Data(kOwnValue, {sender, QStringLiteral("5")}));
  EXPECT_FALSE(table->Data(kOwnValue, {sender, QStringLiteral("5"), QString()}));
  table->SetActiveCell(table->Cell(2, 1));
  EXPECT_TRUE(table->Data(kOwnValue, {sender, 12.5, QString()}));
  EXPECT_EQ(CellText(*table, 2, 1), QStringLiteral("12.5"));
  // "セル固有値" [values, row, column], counted from 1.
  EXPECT_TRUE(table->Data(kCellValue, {QStringLiteral("a:b:c"), 2, 4}));
  EXPECT_EQ(CellText(*table, 3, 1), QStringLiteral("a"));
  EXPECT_EQ(CellText(*table, 0, 2), QStringLiteral("b"));
  EXPECT_EQ(CellText(*table, 1, 2), QStringLiteral("c"));
  QVariantList all;
  ASSERT_TRUE(table->Value(kOwnValue, all));
  // Every cell in pool order, the empty ones before the first value left
  // out.
  EXPECT_EQ(all.first().toString(), QStringLiteral("12.5:a:b:c::"));
}

TEST_F(TextTable, TextPastedAsATableFillsItsCells) {
  ClipboardSetText(QStringLiteral("1\t2\t3\r\nたて\tよこ\tおく\r\n"));
  TClipObj clip(TCoreContext::Get(), TRealPoint{40, 50});
  clip.TextTableFlag = true;
  std::unique_ptr<TCommonObj> made = clip.PasteTo(TRealPoint{40, 50});
  auto *table = dynamic_cast<TTextTable *>(made.get());
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->Param.ObjName, QStringLiteral("文字表"));
  EXPECT_EQ(table->RowCount(), 2);
  EXPECT_EQ(table->ColCount(), 3);
  EXPECT_EQ(table->Count(), 6);
  EXPECT_EQ(CellText(*table, 0, 0), QStringLiteral("1"));
  EXPECT_EQ(CellText(*table, 2, 0), QStringLiteral("3"));
  EXPECT_EQ(CellText(*table, 1, 1), QStringLiteral("よこ"));
  EXPECT_EQ(table->Polygon()[0], (TRealPoint{40, 50}));
  EXPECT_EQ(table->Cell(2, 1)->BoundsRect(), (TRect{140, 80, 190, 110}));
  ClipboardClear();
}

TEST_F(TextTable, RecordsRoundTripWithTheirCells) {
  auto table = Make<TTextTable>();
  SetText(*table->Cell(1, 0), QStringLiteral("たし算"));
  table->Cell(2, 2)->Param.FaceColor = 0x00FFFF;
  table->Rs_TableXY(3, 5);
  table->Move({30, 40}, nullptr, true);
  const QByteArray record = Record(*table);
  EXPECT_FLOAT_EQ(Version(record), 3.21f);
  bool consumed = false;
  std::unique_ptr<TCommonObj> back = ReadRecord(QStringLiteral("文字表"), record, &consumed);
  auto *read = dynamic_cast<TTextTable *>(back.get());
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(consumed);
  EXPECT_EQ(read->Count(), 15);
  EXPECT_EQ(CellText(*read, 1, 0), QStringLiteral("たし算"));
  EXPECT_EQ(read->Cell(2, 2)->Param.FaceColor, TColor(0x00FFFF));
  EXPECT_EQ(read->Cell(4, 2)->BoundsRect(), (TRect{230, 100, 280, 130}));
  EXPECT_EQ(Record(*read), record);
  // The cells are text-object records of their own kind, after the
  // table's.
  std::unique_ptr<TCommonObj> cell =
      ReadRecord(QStringLiteral("編集セル"), Record(*read->Cell(1, 0)), &consumed);
  EXPECT_TRUE(consumed);
  EXPECT_EQ(Typed(static_cast<TEditorCell &>(*cell)), QStringLiteral("たし算"));

  // A later version read is kept; an earlier one is written as 3.21.
  QByteArray later = record;
  SetVersion(later, 3.5f);
  EXPECT_FLOAT_EQ(Version(Record(*ReadRecord(QStringLiteral("文字表"), later))), 3.5f);
  QByteArray older = record;
  SetVersion(older, 2.5f);
  EXPECT_FLOAT_EQ(Version(Record(*ReadRecord(QStringLiteral("文字表"), older))), 3.21f);
}

// Records before 2.14 become selectable when they can move; cells before
// 2.12 show their frame grab.
TEST_F(TextTable, OlderRecordsGainSelectionAndCellFrames) {
  const struct {
    TActType act;
    float version;
    bool selectable;
  } cases[] = {
      {{atShow, atDrag}, 2.13f, true},        {{atShow, atSize}, 2.13f, true},
      {{atShow, atRotate}, 2.13f, true},      {{atShow}, 2.13f, false},
      {{atShow, atSelectable}, 2.13f, false}, {{atShow, atDrag}, 2.14f, false},
      {{atShow, atSelectable}, 2.14f, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.version << " " << c.selectable);
    auto table = Make<TTextTable>();
    table->Param.ActType = c.act;
    QByteArray record = Record(*table);
    SetVersion(record, c.version);
    std::unique_ptr<TCommonObj> back = ReadRecord(QStringLiteral("文字表"), record);
    EXPECT_EQ(back->Param.ActType.Contains(atSelectable), c.selectable);
    EXPECT_FLOAT_EQ(Version(Record(*back)), 3.21f);
  }
  auto table = Make<TTextTable>();
  TEditorCell *cell = table->Cell(0, 0);
  cell->GrabInfo()->SetVisible(0, false);
  for (const float version : {2.11f, 2.12f}) {
    QByteArray record = Record(*cell);
    SetVersion(record, version);
    std::unique_ptr<TCommonObj> back = ReadRecord(QStringLiteral("編集セル"), record);
    EXPECT_EQ(back->GrabInfo()->GetVisible(0), version < 2.12f);
  }
}

// A table whose polygon is not of Param.Grabs points could not place its
// cells: on a page it becomes the placeholder keeping its bytes, and the
// object after it is read.
TEST_F(TextTable, ATableWhosePolygonMissesItsGrabsIsKeptAsItsBytes) {
  std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
  NewEmptyBook(*book);
  TMetaPage *page = book->Pages(1);
  auto made = ObjClassList().CreateObject(QStringLiteral("文字表"));
  auto *table = static_cast<TTextTable *>(page->AddObj(std::move(made)));
  std::vector<TRealPoint> points = table->Polygon();
  points.pop_back();
  table->SetPolygon(points);
  const QByteArray bad = Record(*table);
  auto *box = static_cast<TEditorObj *>(page->AddObj(NewObject<TEditorObj>()));
  SetText(*box, QStringLiteral("のこる"));
  TMetaStream stream;
  page->SaveToStream(stream);
  stream.SetPosition(0);
  std::unique_ptr<TAuthorBook> other = NewObject<TAuthorBook>();
  NewEmptyBook(*other);
  TMetaPage *again = other->Pages(1);
  again->LoadFromStream(stream);
  ASSERT_EQ(again->Count(), 2);
  auto *kept = dynamic_cast<TDummyDrawObj *>(again->Items(0));
  ASSERT_NE(kept, nullptr);
  EXPECT_TRUE(kept->Unreadable());
  EXPECT_EQ(Record(*kept), bad);
  EXPECT_EQ(Text(*again->Items(1)), QStringLiteral("のこる"));
  book.reset();
  other.reset();
  SetCurrentBook(nullptr);
}

// ---- The oldest records ----

// The option block of an old table "表" of 3 columns and 2 rows, as hex:
// the click target and snap radius, the table font "ＭＳ ゴシック" 12 with
// its settings, four line types, the counts, then the six cells, each a
// font, settings, the face colour and the text (一 to 六).
QByteArray OldTableOption() {
  // Per cell: alignment, layout, face colour, word wrap, then the text.
  return OldTableBlock(3, 2,
                       {
                           "0002c0ffc01201"
                           "0200000088ea", // 一, face $C0FFC0 (the top byte dropped)
                           "0002ffffff0001"
                           "0200000093f1", // 二
                           "0002ffffff0001"
                           "020000008e4f", // 三
                           "0002ffffff0001"
                           "020000008e6c", // 四
                           "0002c0c0ff0001"
                           "020000008cdc", // 五, face $FFC0C0
                           "0002ffffff0001"
                           "02000000985a", // 六
                       });
}

class OldTextTable : public TextTable {
protected:
  void TearDown() override {
    book_.reset();
    SetCurrentBook(nullptr);
    TextTable::TearDown();
  }
  static TOldObject OldTable(const QByteArray &aOption, int aCols) {
    TOldObject old;
    old.Kind = QStringLiteral("表");
    old.Grabs = aCols + 7;
    old.Polygon = {{10, 10}, {160, 10}, {160, 70}, {10, 70}, {85, 10}, {85, 70}, {10, 30}};
    for (int c = 1; c <= aCols; ++c)
      old.Polygon.push_back({10.0 + 50 * c, 30});
    old.GrabForm.assign(old.Polygon.size(), 0);
    old.Option = aOption;
    return old;
  }
  // Page 1 of an old book holding the objects, read as the program reads
  // it.
  TMetaPage *ReadOld(const std::vector<TOldObject> &aObjects) {
    std::vector<QByteArray> records;
    for (const TOldObject &obj : aObjects)
      records.push_back(OldObjectRecord(obj));
    TOldBook old;
    old.Pages = {OldPageBody({}), OldPageBody(records)};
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

TEST_F(OldTextTable, TheOldestRecordGivesItsCellsAndFaceColours) {
  TMetaPage *page = ReadOld({OldTable(OldTableOption(), 3)});
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->Count(), 1);
  auto *table = dynamic_cast<TTextTable *>(page->Items(0));
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->ColCount(), 3);
  EXPECT_EQ(table->RowCount(), 2);
  EXPECT_EQ(table->Count(), 6);
  EXPECT_EQ(table->Polygon(), OldTable({}, 3).Polygon);
  const char16_t *texts[] = {u"一", u"二", u"三", u"四", u"五", u"六"};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(CellText(*table, i % 3, i / 3), QString::fromUtf16(texts[i]));
  EXPECT_EQ(table->Cell(0, 0)->Param.FaceColor, TColor(0xC0FFC0));
  EXPECT_EQ(table->Cell(1, 1)->Param.FaceColor, TColor(0xFFC0C0));
  EXPECT_EQ(table->Cell(2, 0)->Param.FaceColor, TColor(0xFFFFFF));
  EXPECT_EQ(table->Cell(1, 1)->BoundsRect(), (TRect{60, 30, 110, 70}));
  EXPECT_EQ(table->Cell(0, 0)->BoundsRect(), (TRect{10, 10, 60, 30}));
}

// More columns or rows than the panel allows, or a polygon that does not
// fit the columns, is no table: the placeholder keeps it and the next
// object is read.
TEST_F(OldTextTable, OversizedOrMisfittingOldTablesBecomePlaceholders) {
  const QByteArray good = OldTableOption();
  // The column and row counts stand 4 + 4 + 4 x 12 bytes behind n.
  const qsizetype counts = good.indexOf(QByteArray::fromHex("0300000002000000"));
  ASSERT_GT(counts, 0);
  const auto withCounts = [&](int32_t aCols, int32_t aRows) {
    QByteArray option = good;
    std::memcpy(option.data() + counts, &aCols, 4);
    std::memcpy(option.data() + counts + 4, &aRows, 4);
    return option;
  };
  const struct {
    const char *name;
    TOldObject table;
  } cases[] = {
      {"51 columns", OldTable(withCounts(51, 1), 51)},
      {"100 rows", OldTable(withCounts(1, 100), 1)},
      {"no columns", OldTable(withCounts(0, 2), 3)},
      {"a polygon for 4 columns", OldTable(good, 4)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    TOldObject memo;
    memo.Kind = QStringLiteral("メモ");
    memo.Grabs = 8;
    memo.Polygon = {{300, 10}, {400, 10}, {400, 60}, {300, 60},
                    {300, 35}, {400, 35}, {350, 10}, {350, 60}};
    memo.GrabForm.assign(8, 0);
    memo.Option = OldMemoOption(QStringLiteral("あと"));
    TMetaPage *page = ReadOld({c.table, memo});
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->Count(), 2);
    EXPECT_NE(dynamic_cast<TDummyDrawObj *>(page->Items(0)), nullptr);
    EXPECT_EQ(Text(*page->Items(1)), QStringLiteral("あと"));
  }
}

// ---- Cells ----

// A repaint of the table while a cell is edited in place draws the cell
// with a painter of the drawing's own: the one the caret and the input
// control hold stays, and typing goes on.
TEST_F(TextTable, RepaintingWhileACellIsEditedKeepsTheEditsPainter) {
  auto table = Make<TTextTable>();
  TEditorCell *cell = table->Cell(1, 1);
  ASSERT_EQ(cell->AbSpec()->Drawer(), nullptr);
  ASSERT_TRUE(cell->Data(QStringLiteral("編集開始"), {false}));
  ASSERT_TRUE(cell->Editing());
  IDrawer *editing = cell->AbSpec()->Drawer();
  ASSERT_NE(editing, nullptr);
  TBaseIO *control = cell->AbSpec()->Control();
  ASSERT_NE(control, nullptr);
  for (int i = 0; i < 3; ++i) {
    table->ReMake();
    table->Maker()->Update();
    TBitmap bitmap(300, 200);
    table->DrawObj(bitmap.Canvas(), table->Polygon());
  }
  EXPECT_EQ(cell->AbSpec()->Drawer(), editing);
  QTest::keyClicks(control, QStringLiteral("42"));
  table->ReMake();
  QTest::keyClicks(control, QStringLiteral("7"));
  ASSERT_TRUE(cell->Data(QStringLiteral("編集終了"), {}));
  EXPECT_FALSE(cell->Editing());
  EXPECT_EQ(cell->AbSpec()->Drawer(), nullptr);
  EXPECT_EQ(Text(*cell), QStringLiteral("427"));
}

// A cell's lines break at the same characters whatever the zoom it is
// drawn at: the painter spans the zoomed cell and the runs are measured at
// that zoom.
TEST_F(TextTable, CellLinesBreakAlikeAtEveryZoom) {
  auto table = Make<TTextTable>();
  TEditorCell *cell = table->Cell(0, 0);
  SetText(*cell, QStringLiteral("あいう"));
  const auto breaks = [cell] {
    TIFStrings &text = cell->AbSpec()->Text();
    int n = 0;
    for (int32_t i = 0; i < text.Count(); ++i)
      n += text.GetItemAttr(i)->EOLAttr == eaAutoRet;
    return n;
  };
  TBitmap bitmap(500, 300);
  table->DrawObj(bitmap.Canvas(), table->Polygon());
  const int atOne = breaks();
  EXPECT_GT(atOne, 0);
  for (const double zoom : {0.5, 2.0}) {
    SCOPED_TRACE(zoom);
    table->ZoomDraw(bitmap.Canvas(), zoom, 0, 0);
    EXPECT_EQ(breaks(), atOne);
  }
}

TEST_F(TextTable, CellsDrawTheirTextAndGridInTheTablesPicture) {
  auto table = Make<TTextTable>();
  table->Cell(0, 1)->Param.FaceColor = 0xFF0000;
  SetText(*table->Cell(2, 0), QStringLiteral("■"));
  table->ReMake();
  TBitmap bitmap(220, 110);
  bitmap.Canvas().Brush().SetColor(clWhite);
  bitmap.Canvas().FillRect(TRect{0, 0, 220, 110});
  table->Paint(bitmap.Canvas());
  EXPECT_EQ(bitmap.Pixel(25, 45), TColor(0xFF0000)); // a cell's face
  EXPECT_EQ(bitmap.Pixel(75, 45), clWhite);
  EXPECT_EQ(bitmap.Pixel(50, 45), clBlack); // the grid
  EXPECT_EQ(bitmap.Pixel(75, 60), clBlack);
  int ink = 0; // the text in cell (2, 0)
  for (int y = 2; y < 28; ++y)
    for (int x = 102; x < 148; ++x)
      ink += (bitmap.Pixel(x, y) & 0xFF) < 0x80;
  EXPECT_GT(ink, 20);
  EXPECT_EQ(bitmap.Pixel(210, 100), clWhite); // outside
}

} // namespace
} // namespace lumora::test
