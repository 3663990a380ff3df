// The grid paper "方眼紙", the geoboard "ジオボード" and the graph paper
// "グラフ用紙": cell sizes set by Data, the panel's counts and drags, the
// grid, pins and line families drawn, the snap points, printing a page at
// 600 dpi, and the records with their older and damaged forms.
#include <gtest/gtest.h>

#include "core/system/Utilities.h"
#include "platform/graphics/DisplayList.h"
#include "teaching_tools/ChartPaper.h"
#include "teaching_tools/SectionPaper.h"
#include "tests/kinds/BookKinds.h"
#include "tests/support/StartedContext.h"
#include "tests/teaching_tools/ToolFixture.h"

namespace lumora::test {
namespace {

class PapersTest : public ToolFixture {
protected:
  void TearDown() override {
    SysInfo().SetZoom(1);
    ToolFixture::TearDown();
  }
  static double Read(TCommonObj &aObj) {
    QVariantList v;
    EXPECT_TRUE(aObj.Value(QStringLiteral("固有値"), v));
    return v.value(0).toDouble();
  }
  static TGrabRect Grabs(TCommonObj &aObj) {
    TGrabRect g(8);
    Supports<IRepresent>(&aObj)->PolygonToGrab(g);
    return g;
  }
  // The run of non-white pixels of row aY that holds aX.
  static int RunAt(const TBitmap &aBitmap, int aX, int aY) {
    if (aBitmap.Pixel(aX, aY) == clWhite) return 0;
    int a = aX, b = aX;
    while (a > 0 && aBitmap.Pixel(a - 1, aY) != clWhite)
      --a;
    while (b + 1 < aBitmap.Width() && aBitmap.Pixel(b + 1, aY) != clWhite)
      ++b;
    return b - a + 1;
  }
};

TEST_F(PapersTest, ANewGridPaperHasOneCentimetreCells) {
  std::unique_ptr<TSectionPaper> paper = Make<TSectionPaper>();
  EXPECT_EQ(paper->Param.ObjValue(), 37795);
  EXPECT_EQ(paper->CellsAcross(), 5);
  EXPECT_DOUBLE_EQ(Read(*paper), 24.74);
  paper->Move({104, 104}); // corner 0 at (10, 10)
  TBitmap bitmap = Blank(220, 220);
  paper->DrawObj(bitmap.Canvas());
  EXPECT_EQ(bitmap.Pixel(48, 100), clBlack); // 10 + 37.795
  EXPECT_EQ(bitmap.Pixel(100, 48), clBlack);
  EXPECT_EQ(bitmap.Pixel(30, 100), clWhite);
  // The last column is narrower: its line at 161, the edge at 198.
  EXPECT_EQ(bitmap.Pixel(161, 100), clBlack);
  EXPECT_EQ(bitmap.Pixel(190, 100), clWhite);
  // Both papers share the palette number; each is made by its kind name.
  EXPECT_EQ(TSectionPaper::GetObjInfo().IndexNo, TChartPaper::GetObjInfo().IndexNo);
  for (const char *kind : {"方眼紙", "ジオボード", "グラフ用紙"})
    EXPECT_EQ(ObjClassList().CreateObject(QString::fromUtf8(kind))->Param.ObjName,
              QString::fromUtf8(kind));
}

TEST_F(PapersTest, DataAndTheCellCountsSetTheCellSize) {
  std::unique_ptr<TSectionPaper> paper = Make<TSectionPaper>();
  EXPECT_TRUE(paper->Data(QStringLiteral("固有値"), {QVariant(), 16}));
  EXPECT_EQ(paper->Param.ObjValue(), 47000);
  EXPECT_EQ(paper->CellsAcross(), 4);
  EXPECT_DOUBLE_EQ(Read(*paper), 16);
  // A huge count meets the smallest cell; below 1 counts as 1.
  paper->Data(QStringLiteral("固有値"), {QVariant(), 1e15});
  EXPECT_EQ(paper->Param.ObjValue(), TSectionPaper::kMinCell);
  paper->Data(QStringLiteral("固有値"), {QVariant(), -4});
  EXPECT_EQ(paper->Param.ObjValue(), 188000);

  std::unique_ptr<TSectionPaper> wide = Make<TSectionPaper>();
  wide->xcnt = 10;
  wide->ycnt = 3;
  wide->Reckeisan();
  const auto &P = wide->Polygon();
  EXPECT_EQ(wide->Param.ObjValue(), 62667);
  EXPECT_NEAR(P[0].rx, -94, 1e-9);
  EXPECT_NEAR(P[0].ry, -94, 1e-9);
  EXPECT_NEAR(P[2].rx, -94 + 1880.0 / 3, 1e-9);
  EXPECT_NEAR(P[2].ry, 94, 1e-9);
  EXPECT_NEAR(wide->BCenter().rx, -94 + 940.0 / 3, 1e-9);

  // A corner drag scales the cells, a side drag keeps them.
  std::unique_ptr<TSectionPaper> dragged = Make<TSectionPaper>();
  const TGrabRect grown = dragged->FormatGrab(2, {94, 94}, Grabs(*dragged), 0);
  EXPECT_NEAR(dragged->Param.ObjValue(), 37795 * 1.5, 1);
  dragged->Maker()->ReMake(grown);
  EXPECT_NEAR(dragged->CellSize(), 37.795 * 1.5, 1e-3);
  const int32_t cell = dragged->Param.ObjValue();
  dragged->Maker()->ReMake(dragged->FormatGrab(5, {60, 0}, Grabs(*dragged), 0));
  EXPECT_EQ(dragged->Param.ObjValue(), cell);
  EXPECT_NEAR(dragged->Polygon()[1].rx, 94 + 94 + 60, 1e-9);
}

TEST_F(PapersTest, StoredCellSizesAreMended) {
  std::unique_ptr<TSectionPaper> paper = Make<TSectionPaper>();
  paper->Param.SetObjValue(0);
  bool whole = false;
  std::unique_ptr<TCommonObj> read = ReadRecord(QStringLiteral("方眼紙"), Record(*paper), &whole);
  EXPECT_TRUE(whole);
  EXPECT_EQ(read->Param.ObjValue(), TSectionPaper::kMinCell);
  TBitmap bitmap = Blank(200, 200);
  read->DrawObj(bitmap.Canvas());
  // The old form kept the cell size as text; a text that is no number
  // gives the default cell.
  const struct {
    const char *text;
    int32_t value;
  } cases[] = {{"50000", 50000}, {"abc", 37795}, {"0", 2000}, {"-5", 37795}};
  for (const auto &c : cases) {
    std::unique_ptr<TSectionPaper> old = Make<TSectionPaper>();
    old->Param.Text = QString::fromUtf8(c.text);
    TMetaStream stream;
    for (int i = 0; i < 4; ++i)
      stream.WriteBuffer(QString());
    stream.SetPosition(0);
    old->LoadOption_Old(stream);
    EXPECT_EQ(old->Param.ObjValue(), c.value) << c.text;
  }
  // Every paper reads back to the same bytes.
  std::unique_ptr<TSectionPaper> grid = Make<TSectionPaper>();
  std::unique_ptr<TGeoBoard> board = Make<TGeoBoard>();
  std::unique_ptr<TChartPaper> chart = Make<TChartPaper>();
  for (TCommonObj *obj : std::initializer_list<TCommonObj *>{grid.get(), board.get(), chart.get()})
    EXPECT_EQ(Record(*ReadRecord(obj->Param.ObjName, Record(*obj))), Record(*obj))
        << obj->Param.ObjName.toStdString();
}

TEST_F(PapersTest, AGeoboardShowsItsInnerPins) {
  std::unique_ptr<TGeoBoard> board = Make<TGeoBoard>();
  board->xcnt = board->ycnt = 4;
  board->Reckeisan();
  board->Move({104, 104});
  board->Param.Width = 2;
  for (bool mirrored : {false, true}) {
    if (mirrored) {
      board->ReverseObj();
      board->ReMake();
    }
    TBitmap bitmap = Blank(220, 220);
    board->DrawObj(bitmap.Canvas());
    int black = 0;
    for (int y = 0; y < 220; ++y)
      for (int x = 0; x < 220; ++x)
        black += bitmap.Pixel(x, y) == clBlack;
    int pin = 0;
    for (int y = 47; y < 68; ++y)
      for (int x = 47; x < 68; ++x)
        pin += bitmap.Pixel(x, y) == clBlack;
    EXPECT_GT(pin, 0);
    EXPECT_EQ(black, 9 * pin) << mirrored;
    for (int r = 1; r <= 3; ++r)
      for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(bitmap.Pixel(10 + 47 * k, 10 + 47 * r), clBlack) << mirrored;
    EXPECT_EQ(bitmap.Pixel(57 + 3, 57), clBlack); // radius 2 x width
    EXPECT_EQ(bitmap.Pixel(57 + 6, 57), clWhite);
  }
}

TEST_F(PapersTest, AGeoboardFarBeyondThePageRecordsOnlyThePinsSeen) {
  // A board of 300 x 300 cells moved so that only its bottom-right corner
  // lies on the page: a recording holds the pins a page of 800 x 600 shows
  // there, not the 89,401 of the whole board, and a bitmap still shows
  // every pin it holds.
  std::unique_ptr<TGeoBoard> board = Make<TGeoBoard>();
  board->xcnt = board->ycnt = 300;
  board->Reckeisan();
  board->Param.Width = 1;
  const std::vector<TRealPoint> &p = board->Polygon();
  const double side = RealDistance(p[0], p[1]);
  const double cell = side / 300;
  ASSERT_GT(cell, 1);
  board->Move({100 - side - p[0].rx, 100 - side - p[0].ry});
  board->ReMake();
  TDisplayList list;
  {
    TCanvas canvas(&list);
    board->DrawObj(canvas);
    canvas.End();
  }
  const double seen = (100 / cell + 3) * (100 / cell + 3);
  EXPECT_GT(list.CommandCount(), 0);
  EXPECT_LT(list.CommandCount(), 2 * seen + 50);
  TBitmap small = Blank(120, 120);
  board->DrawObj(small.Canvas());
  // The last inner pin.
  const TPoint pin = RealPointToPoint({p[2].rx - cell, p[2].ry - cell});
  ASSERT_TRUE(pin.X >= 0 && pin.X < 120 && pin.Y >= 0 && pin.Y < 120) << pin.X << ", " << pin.Y;
  EXPECT_EQ(small.Pixel(pin.X, pin.Y), clBlack);
}

TEST_F(PapersTest, GridPapersSnapToTheirLattice) {
  std::unique_ptr<TSectionPaper> paper = Make<TSectionPaper>();
  const TRealPoint inside = paper->AdsorbPointAt({-94 + 37.795 * 2 + 5, -94 + 37.795 - 4});
  EXPECT_NEAR(inside.rx, -94 + 37.795 * 2, 1e-9);
  EXPECT_NEAR(inside.ry, -94 + 37.795, 1e-9);
  EXPECT_EQ(paper->AdsorbPointAt({-110, 3}), (TRealPoint{-94, 0}));
  // Turned a quarter, the lattice turns with it.
  std::vector<TRealPoint> turned(paper->Polygon());
  RotateRealPoints(turned, {0, 0}, std::numbers::pi / 2);
  paper->SetPolygon(turned);
  const TRealPoint p = paper->AdsorbPointAt(RotateRealPoint(inside, {0, 0}, std::numbers::pi / 2));
  const TRealPoint want = RotateRealPoint(inside, {0, 0}, std::numbers::pi / 2);
  EXPECT_NEAR(p.rx, want.rx, 1e-6);
  EXPECT_NEAR(p.ry, want.ry, 1e-6);
}

TEST_F(PapersTest, GraphPaperDrawsItsFamilies) {
  std::unique_ptr<TChartPaper> paper = Make<TChartPaper>();
  EXPECT_EQ(paper->LineSet(), 52);
  EXPECT_FALSE(TChartPaper::GetObjInfo().ActType.Contains(atRotate));
  paper->Move({199, 199}); // corner 0 at (10, 10)
  const TColor line = paper->Param.LineColor;
  const TColor mm1 = ChangeColorBrightness(line, 0.59), cm5 = ChangeColorBrightness(line, 0.36);
  TBitmap bitmap = Blank(400, 400);
  paper->DrawObj(bitmap.Canvas());
  EXPECT_EQ(bitmap.Pixel(100, 10), cm5); // the first lines on the edges
  EXPECT_EQ(bitmap.Pixel(10, 100), cm5);
  EXPECT_EQ(bitmap.Pixel(100, 14), mm1); // 10 + 3.78
  EXPECT_EQ(bitmap.Pixel(100, 12), clWhite);

  // The frame: three times as wide, the lines 5 mm inward.
  paper->SetLineSet(52 | TChartPaper::kFrame);
  TBitmap framed = Blank(400, 400);
  paper->DrawObj(framed.Canvas());
  const TColor frame = ChangeColorBrightness(line, 0.5);
  EXPECT_EQ(framed.Pixel(100, 10), frame);
  int frameRows = 0;
  for (int y = 5; y < 16; ++y)
    frameRows += framed.Pixel(200, y) == frame;
  EXPECT_EQ(frameRows, 3);
  EXPECT_EQ(framed.Pixel(100, 29), cm5); // 10 + 18.9

  // Uncoated: no frame while lines show; the outline when none do.
  paper->Param.Coating = false;
  TBitmap open = Blank(400, 400);
  paper->DrawObj(open.Canvas());
  EXPECT_EQ(open.Pixel(100, 10), clWhite);
  paper->SetLineSet(0);
  TBitmap bare = Blank(400, 400);
  paper->DrawObj(bare.Canvas());
  EXPECT_EQ(bare.Pixel(100, 10), frame);

  // Turning through a grab does nothing.
  TGrabRect grabs = Grabs(*paper);
  EXPECT_EQ(paper->RotateAngle(1, {30, 40}, grabs), 0);
}

TEST_F(PapersTest, GraphPaperSnapsToItsFinestFamilyShown) {
  std::unique_ptr<TChartPaper> paper = Make<TChartPaper>();
  const TRealPoint c0 = paper->Polygon()[0];
  paper->SetLineSet(TChartPaper::k1mm);
  const TRealPoint p = paper->AdsorbPointAt(AddRealPoint(c0, {10.2, 3.6}));
  EXPECT_NEAR(p.rx - c0.rx, 11.34, 0.01);
  EXPECT_NEAR(p.ry - c0.ry, 3.78, 0.01);
  // At a zoom of 0.2 the 1 mm lines are too fine: the 5 mm step.
  paper->SetLineSet(52);
  SysInfo().SetZoom(0.2);
  EXPECT_FALSE(paper->FamilyShown(TChartPaper::k1mm));
  EXPECT_TRUE(paper->FamilyShown(TChartPaper::k5mm));
  const TRealPoint q = paper->AdsorbPointAt(AddRealPoint(c0, {10.2, 3.6}));
  EXPECT_NEAR(q.rx - c0.rx, 18.9, 0.01);
  EXPECT_NEAR(q.ry - c0.ry, 0, 0.01);
  // No family shown: no snap point inside; outside the nearest corner.
  paper->SetLineSet(TChartPaper::kFrame);
  EXPECT_EQ(paper->AdsorbPointAt(AddRealPoint(c0, {10.2, 3.6})).rx, double(INT_MAX));
  EXPECT_EQ(paper->AdsorbPointAt(AddRealPoint(c0, {-3, -3})), c0);
}

TEST_F(PapersTest, APrintedPageKeepsTheLineWidthsAt600Dpi) {
  std::unique_ptr<TBookTestPage> page = NewObject<TBookTestPage>();
  page->Param.FaceColor = clWhite;
  std::unique_ptr<TSectionPaper> made = Make<TSectionPaper>();
  made->Move({100, 100}); // corner 0 at (6, 6)
  made->Param.Width = 1;
  auto *paper = static_cast<TSectionPaper *>(page->AddObj(std::move(made)));
  const double zoom = 600.0 / 96;
  TBitmap printed = Blank(1300, 1300);
  page->ZoomPrint(printed.Canvas(), zoom, 0, 0);
  // The first inner column line at 6.25 x (6 + 37.795).
  EXPECT_EQ(RunAt(printed, Round(zoom * (6 + 37.795)), 600), Round(zoom));
  EXPECT_EQ(paper->Param.Width, 1);
  paper->Param.Width = 3;
  TBitmap thick = Blank(1300, 1300);
  page->ZoomPrint(thick.Canvas(), zoom, 0, 0);
  EXPECT_EQ(RunAt(thick, Round(zoom * (6 + 37.795)), 600), Round(3 * zoom));
}

} // namespace
} // namespace lumora::test
