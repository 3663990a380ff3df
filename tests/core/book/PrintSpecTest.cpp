// The N-up print settings' geometry and change protocol, and the print-
// layout object's sheet, paging and grip drags.
#include <gtest/gtest.h>

#include "core/book/PrintInfoObj.h"
#include "core/book/PrintSpec.h"
#include "core/stream/MetaStream.h"
#include "tests/core/book/BookTestClasses.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

// A printer with offsets of 5 mm and a book page of aWidth x aHeight
// pixels on a 96 dpi screen.
TPrinterInfo Printer(int aWidth = 800, int aHeight = 600) {
  TPrinterInfo info;
  info.ResetInfo(5, 5, aWidth, aHeight, 96);
  return info;
}

TEST(PrintSpecTest, CellSizeFromPaperCountsMarginsGapsAndFrame) {
  struct Case {
    int paper, across, down;
    float margin, gap;
    bool frame;
    double fixedWidth, cellWidth, cellHeight;
  } cases[] = {
      {0, 2, 2, 10, 5, true, 25.7, 135.65, 92.15},
      {0, 2, 2, 10, 5, false, 25.0, 136.0, 92.5},
      {1, 1, 3, 10, 5, false, 20.0, 190.0, (297 - 30.0) / 3},
      {3, 3, 1, 0, 0, true, 0.7, (297 - 0.7) / 3, 420 - 0.7},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.paper * 100 + c.across * 10 + c.down);
    TPrintSpec s;
    s.用紙 = c.paper;
    s.横頁数 = c.across;
    s.縦頁数 = c.down;
    s.余白左 = s.余白右 = s.余白上 = s.余白下 = c.margin;
    s.左右間隔 = s.上下間隔 = c.gap;
    s.枠表示 = c.frame;
    s.Set頁サイズ();
    EXPECT_NEAR(s.FixedWidth(), c.fixedWidth, 1e-5);
    EXPECT_NEAR(s.頁幅(), c.cellWidth, 1e-4);
    EXPECT_NEAR(s.頁高(), c.cellHeight, 1e-4);
  }
}

TEST(PrintSpecTest, DefaultsCentreTheBookPageAtItsOwnSize) {
  TPrintSpec s;
  s.SetDefault(Printer());
  EXPECT_EQ(s.用紙, 0);
  EXPECT_EQ(QString::fromUtf16(PaperKind(s.用紙).Caption), QStringLiteral("A4横"));
  EXPECT_EQ(s.横頁数, 1);
  EXPECT_EQ(s.縦頁数, 1);
  EXPECT_NEAR(s.余白左, 42.67, 0.01);
  EXPECT_NEAR(s.余白右, 42.67, 0.01);
  EXPECT_NEAR(s.余白上, 25.625, 1e-4);
  EXPECT_NEAR(s.余白下, 25.625, 1e-4);
  EXPECT_EQ(s.左右間隔, 0);
  EXPECT_EQ(s.上下間隔, 0);

  // A page taller than wide goes on A4 portrait; a page larger than the
  // paper is fitted with each margin at least the printer's offset.
  TPrintSpec tall;
  tall.SetDefault(Printer(600, 2000));
  EXPECT_EQ(tall.用紙, 1);
  EXPECT_GE(tall.余白上, 5);
  EXPECT_NEAR(tall.余白上, 5, 1e-4);
  EXPECT_NEAR(tall.頁幅() / tall.頁高(), 0.3, 1e-4);
}

TEST(PrintSpecTest, TooManyColumnsRestoreThePreviousCountAndMargins) {
  const TPrinterInfo info = Printer();
  TPrintSpec s;
  s.SetDefault(info);
  int last = 1;
  for (int across = 2; across < 40; ++across) {
    const float left = s.余白左, top = s.余白上;
    s.SetChengedNo(T項目No::No横頁数);
    s.SaveValue();
    s.横頁数 = across;
    s.SetDefault余白(info);
    if (s.横頁数 != across) {
      // Taken back: the count and the layout of the count before.
      EXPECT_EQ(s.横頁数, last);
      EXPECT_EQ(s.余白左, left);
      EXPECT_EQ(s.余白上, top);
      EXPECT_GE(s.頁高(), 10);
      break;
    }
    last = across;
  }
  EXPECT_GT(last, 1);
  EXPECT_LT(last, 39);
}

TEST(PrintSpecTest, MarginChangesKeepTheCellsAspect) {
  const TPrinterInfo info = Printer();
  // One column: a new column gap moves nothing.
  TPrintSpec one;
  one.SetDefault(info);
  const float top = one.余白上, bottom = one.余白下;
  one.SetChengedNo(T項目No::No左右間隔);
  one.SaveValue();
  one.左右間隔 = 20;
  one.Update余白X(info);
  EXPECT_EQ(one.余白上, top);
  EXPECT_EQ(one.余白下, bottom);

  // Two columns, left margin +10: each cell 5 mm narrower, the vertical
  // margins grow to keep the aspect.
  TPrintSpec two;
  two.横頁数 = 2;
  two.SetDefault余白(info);
  const double width = two.頁幅();
  two.SetChengedNo(T項目No::No余白左);
  two.SaveValue();
  two.余白左 += 10;
  two.CheckValue(info);
  two.Update余白X(info);
  EXPECT_NEAR(two.頁幅(), width - 5, 1e-3);
  EXPECT_NEAR(two.頁幅() / two.頁高(), info.F縦横比, 1e-3);

  // A left margin lowered below what the top offset allows moves the grid:
  // the right margin takes the change.
  TPrintSpec full;
  const TPrinterInfo tallish = Printer(960, 800); // top and bottom at the offset
  full.SetDefault(tallish);
  ASSERT_NEAR(full.余白上, 5, 1e-4);
  ASSERT_NEAR(full.余白左, 28.5, 1e-4);
  const float right = full.余白右;
  const double cell = full.頁幅();
  full.SetChengedNo(T項目No::No余白左);
  full.SaveValue();
  full.余白左 -= 10;
  full.Update余白X(tallish);
  EXPECT_NEAR(full.余白右, right + 10, 1e-4);
  EXPECT_NEAR(full.頁幅(), cell, 1e-3);
}

TEST(PrintSpecTest, VerticalMarginChangesKeepTheCellsAspect) {
  const TPrinterInfo info = Printer();
  // One row: a new row gap moves nothing.
  TPrintSpec one;
  one.SetDefault(info);
  const float left = one.余白左, right = one.余白右;
  one.SetChengedNo(T項目No::No上下間隔);
  one.SaveValue();
  one.上下間隔 = 20;
  one.Update余白Y(info);
  EXPECT_EQ(one.余白左, left);
  EXPECT_EQ(one.余白右, right);

  // Two rows, bottom margin +10: each cell 5 mm lower, the horizontal
  // margins grow to keep the aspect, the top margin stays.
  TPrintSpec two;
  two.縦頁数 = 2;
  two.SetDefault余白(info);
  const double height = two.頁高();
  const float top = two.余白上;
  two.SetChengedNo(T項目No::No余白下);
  two.SaveValue();
  two.余白下 += 10;
  two.CheckValue(info);
  two.Update余白Y(info);
  EXPECT_NEAR(two.頁高(), height - 5, 1e-3);
  EXPECT_NEAR(two.頁幅() / two.頁高(), info.F縦横比, 1e-3);
  EXPECT_EQ(two.余白上, top);
  EXPECT_GT(two.余白左, left);

  // A top margin lowered on a page whose sides are at the offset moves the
  // grid: the bottom margin takes the change.
  TPrintSpec full;
  const TPrinterInfo wide = Printer(1200, 600); // left and right at the offset
  full.SetDefault(wide);
  ASSERT_NEAR(full.余白左, 5, 1e-4);
  const float bottom = full.余白下;
  const double cell = full.頁高();
  full.SetChengedNo(T項目No::No余白上);
  full.SaveValue();
  full.余白上 -= 10;
  full.Update余白Y(wide);
  EXPECT_NEAR(full.余白下, bottom + 10, 1e-4);
  EXPECT_NEAR(full.頁高(), cell, 1e-3);
}

TEST(PrintSpecTest, RecordRoundTripAndOlderFormFitToTheBook) {
  TPrintSpec s;
  s.SetDefault(Printer());
  s.横頁数 = 2;
  s.縦頁数 = 3;
  s.枠表示 = true;
  s.Set頁サイズ();
  TMetaStream stream;
  s.SaveToStream(stream);
  EXPECT_EQ(stream.Bytes().size(), TPrintSpecRecord::kSize);
  stream.SetPosition(0);
  TPrintSpec back;
  ASSERT_TRUE(back.LoadFromStream(stream));
  EXPECT_EQ(back.ToRecord(), s.ToRecord());
  EXPECT_NEAR(back.頁幅(), s.頁幅(), 1e-6);

  // Short: nothing read.
  TMetaStream cut;
  cut.SetBytes(stream.Bytes().left(45));
  EXPECT_FALSE(back.LoadFromStream(cut));

  // Fitting a layout of square cells to a 4:3 page brings the cells
  // nearer to 4:3.
  TPrintSpec square;
  square.余白左 = square.余白右 = (297 - 200) / 2.0f;
  square.余白上 = square.余白下 = 5;
  square.Set頁サイズ();
  const TPrinterInfo info = Printer();
  square.Setレイアウト(info);
  EXPECT_LT(std::fabs(square.頁幅() / square.頁高() - info.F縦横比), 0.2);
  EXPECT_GT(square.頁幅() / square.頁高(), 1.1);
}

TEST(PrintSpecTest, PreviewFitsThePaperOntoTheBoard) {
  TPrintSpec s;
  s.SetPreview(2, QSize(1000, 420));
  EXPECT_DOUBLE_EQ(s.PreviewZoom(), 1.0);
  s.Set用紙(1); // portrait: half a millimetre off the height
  EXPECT_DOUBLE_EQ(s.PreviewZoom(), std::min(500 / 210.0, 209.5 / 297));
}

class PrintLayoutTest : public BookTest {
protected:
  std::unique_ptr<TPrtInf> Make() {
    std::unique_ptr<TCommonObj> obj = ObjClassList().CreateObject(QStringLiteral("印刷設定"));
    auto *prt = dynamic_cast<TPrtInf *>(obj.release());
    EXPECT_NE(prt, nullptr);
    return std::unique_ptr<TPrtInf>(prt);
  }
  // The sheet at 2 board pixels per mm: A4 landscape, left 10, top 5,
  // cells 100 x 80, gaps 3, aAcross x aDown cells.
  std::unique_ptr<TPrtInf> Sheet(int aAcross, int aDown) {
    TPrintSpec s;
    s.SetPreview(2, QSize(1000, 420));
    s.横頁数 = aAcross;
    s.縦頁数 = aDown;
    s.余白左 = 10;
    s.余白上 = 5;
    s.左右間隔 = s.上下間隔 = 3;
    s.余白右 = float(297 - 10 - aAcross * 100 - (aAcross - 1) * 3);
    s.余白下 = float(210 - 5 - aDown * 80 - (aDown - 1) * 3);
    s.Set頁サイズ();
    std::unique_ptr<TPrtInf> prt = Make();
    prt->SpecToPolygon(s);
    return prt;
  }
};

TEST_F(PrintLayoutTest, SettingsGiveTheTwelvePoints) {
  std::unique_ptr<TPrtInf> prt = Sheet(2, 2);
  const std::vector<TRealPoint> &p = prt->Polygon();
  ASSERT_EQ(p.size(), 12u);
  EXPECT_DOUBLE_EQ(p[1].rx, 594);
  EXPECT_DOUBLE_EQ(p[1].ry, 0);
  EXPECT_NEAR(p[6].rx, 20, 1e-9);
  EXPECT_NEAR(p[9].rx, 220, 1e-9);
  EXPECT_NEAR(p[11].rx, 226, 1e-9);
  EXPECT_NEAR(p[4].ry, 10, 1e-9);
  EXPECT_NEAR(p[8].ry, 170, 1e-9);
  EXPECT_NEAR(p[10].ry, 176, 1e-9);
  QVariantList margins;
  ASSERT_TRUE(prt->Value(QStringLiteral("余白更新"), margins));
  ASSERT_EQ(margins.size(), 6);
  EXPECT_NEAR(margins[0].toDouble(), 20, 1e-9);
  EXPECT_NEAR(margins[1].toDouble(), 6, 1e-9);
  EXPECT_NEAR(margins[3].toDouble(), 10, 1e-9);
  EXPECT_FALSE(prt->Data(QStringLiteral("xyz"), {}));
}

TEST_F(PrintLayoutTest, PageSetupAndSheetPaging) {
  NewBook(6); // pages 1 to 5
  std::unique_ptr<TPrtInf> prt = Make();
  EXPECT_FALSE(prt->Data(QStringLiteral("頁設定済"), {}));
  ASSERT_TRUE(prt->Data(QStringLiteral("頁設定"), {false, 3, 3, 2, 2}));
  EXPECT_TRUE(prt->Data(QStringLiteral("頁設定済"), {}));
  EXPECT_EQ(prt->F開始頁, 1);
  EXPECT_EQ(prt->F終了頁, 5);
  EXPECT_TRUE(prt->Data(QStringLiteral("プレビュー頁"), {5}));
  EXPECT_EQ(prt->Fプレビュ頁, 2);
  EXPECT_EQ(prt->FirstShownPage(), 5);
  prt->Data(QStringLiteral("プレビュー頁"), {-5});
  EXPECT_EQ(prt->Fプレビュ頁, 1);

  // A range of pages 3 and 4: one sheet.
  prt->Data(QStringLiteral("頁設定"), {true, 3, 4, 2, 2});
  prt->Data(QStringLiteral("プレビュー頁"), {1});
  EXPECT_EQ(prt->Fプレビュ頁, 1);
  EXPECT_EQ(prt->FirstShownPage(), 3);
}

TEST_F(PrintLayoutTest, GripDrags) {
  const double aspect = 800.0 / 600;
  std::unique_ptr<TPrtInf> prt = Sheet(2, 2);
  std::vector<TRealPoint> g = prt->Polygon();
  const std::vector<TRealPoint> start = g;

  // Cells narrower than 45 px or lower than 23 px are refused, and so are
  // the corners.
  EXPECT_FALSE(prt->DragGrip(9, {start[6].rx + 44, 0}, g, aspect));
  EXPECT_FALSE(prt->DragGrip(8, {0, start[4].ry + 22}, g, aspect));
  EXPECT_FALSE(prt->DragGrip(2, {10, 10}, g, aspect));
  EXPECT_EQ(g, start);

  // The top margin line down 10 px: the cells follow, the bottom margin
  // shrinks by 10.
  ASSERT_TRUE(prt->DragGrip(4, {0, start[4].ry + 10}, g, aspect));
  for (int i : {4, 8, 10})
    EXPECT_NEAR(g[i].ry, start[i].ry + 10, 1e-9) << i;
  EXPECT_NEAR(g[3].ry - g[5].ry, (start[3].ry - start[5].ry) - 10, 1e-9);
  // Past the bottom edge it is refused.
  EXPECT_FALSE(prt->DragGrip(4, {0, start[3].ry - 1}, g, aspect));

  // The cell width follows the page's aspect.
  g = start;
  ASSERT_TRUE(prt->DragGrip(9, {start[6].rx + 120, 0}, g, aspect));
  EXPECT_NEAR(g[8].ry - g[4].ry, 120 / aspect, 1e-9);
  EXPECT_NEAR(g[11].rx - g[9].rx, 6, 1e-9);

  // One column: the column-gap grip drives the cell width.
  std::unique_ptr<TPrtInf> single = Sheet(1, 2);
  std::vector<TRealPoint> s = single->Polygon();
  ASSERT_TRUE(single->DragGrip(11, {s[6].rx + 150, 0}, s, aspect));
  EXPECT_NEAR(s[9].rx, s[6].rx + 150, 1e-9);
  EXPECT_EQ(s[11].rx, s[9].rx);
}

// The common page's print-layout object of aBook.
TPrtInf *PrintObject(TMetaBook &aBook) {
  for (int no = 0;; ++no) {
    TCommonObj *obj = aBook.GetSysObj0(no);
    if (!obj) return nullptr;
    if (auto *prt = dynamic_cast<TPrtInf *>(obj)) return prt;
  }
}

TEST_F(PrintLayoutTest, SettingsStayWithTheBookThroughSaves) {
  TBookTestBook *book = NewBook(8);
  TPrtInf *prt = PrintObject(*book);
  if (!prt) prt = dynamic_cast<TPrtInf *>(book->AddPrintObj());
  ASSERT_NE(prt, nullptr);
  TPrintSpec s;
  s.横頁数 = 2;
  s.縦頁数 = 2;
  s.余白左 = 17.5f;
  prt->SetSpec(s.ToRecord());
  const QString path = BookPath(QStringLiteral("print.lmm"));
  ASSERT_TRUE(book->SaveToFile(path, QString()));
  // Opened and saved again without the setup window: still there.
  std::unique_ptr<TBookTestBook> back = Load(path);
  ASSERT_NE(back, nullptr);
  const QString again = BookPath(QStringLiteral("again.lmm"));
  ASSERT_TRUE(back->SaveToFile(again, QString()));
  std::unique_ptr<TBookTestBook> third = Load(again);
  ASSERT_NE(third, nullptr);
  TPrtInf *kept = PrintObject(*third);
  ASSERT_NE(kept, nullptr);
  ASSERT_TRUE(kept->Spec().has_value());
  EXPECT_EQ(*kept->Spec(), s.ToRecord());
}

} // namespace
} // namespace lumora::test
