// The standard line layout: conversions between index, line-column and
// pixel positions, format selection at a zoom, normal form, unwrapping and
// automatic line heights. Measured with the fixed measurer: a character of
// a 10-point item is 10 pixels wide; a line of 10 points is 96 × 10 / 72
// = 13.33 pixels high.
#include <gtest/gtest.h>

#include "tests/text/TextTestSupport.h"

namespace lumora {
namespace {

using test::Items;
using test::MakeLayoutStore;

TPoint Pt(int32_t x, int32_t y) {
  return {x, y};
}

class LayoutTest : public ::testing::Test {
protected:
  LayoutTest() { fBitmap.SetSize(5, 5); }
  TCanvas &Canvas() { return fBitmap.Canvas(); }

private:
  TBitmap fBitmap;
};

TEST_F(LayoutTest, IndexAndLineColumnPositionsConvert) {
  auto store = MakeLayoutStore(QStringLiteral("ab:U cd:C ef:C"));
  TAttr &layout = *store->Attr();
  struct Case {
    TCaretPos idx, lc;
  };
  // Index to line-column.
  for (const Case &c :
       {Case{{1, 1}, {0, 3}}, Case{{0, 2}, {0, 2}}, Case{{2, 1}, {1, 1}}, Case{{3, 0}, {2, 0}}}) {
    SCOPED_TRACE(testing::Message() << c.idx.Line << "," << c.idx.Col);
    EXPECT_EQ(layout.IdxToLCPos(c.idx), c.lc);
  }
  // Line-column to index: the end of a run stays in it; lines and columns
  // beyond the text stay at the end-of-text item or the line's last item.
  for (const Case &c : {Case{{1, 1}, {0, 3}}, Case{{0, 2}, {0, 2}}, Case{{2, 1}, {1, 1}},
                        Case{{1, 4}, {0, 6}}, Case{{3, 4}, {9, 4}}, Case{{3, 0}, {2, 0}}}) {
    SCOPED_TRACE(testing::Message() << c.lc.Line << "," << c.lc.Col);
    EXPECT_EQ(layout.LCPosToIdx(c.lc), c.idx);
  }
  const std::pair<int32_t, int32_t> lines[] = {{-1, 0}, {0, 0}, {1, 2}, {2, 3}, {5, 3}};
  for (auto [line, idx] : lines)
    EXPECT_EQ(layout.LineToidx(line), idx) << line;
}

TEST_F(LayoutTest, PointsGoToTheNearerSideOfACharacter) {
  auto store = MakeLayoutStore(QStringLiteral("ab:U cd:C ef:C"));
  TAttr &layout = *store->Attr();
  struct Case {
    TPoint at;
    TCaretPos idx;
  };
  // Line 0 spans y 0-12, line 1 y 13-25, the end-of-text line y 26-39.
  const Case cases[] = {
      {Pt(0, 5), {0, 0}},   {Pt(-5, 5), {0, 0}},   {Pt(14, 5), {0, 1}},
      {Pt(15, 5), {0, 1}}, // the middle of "b" is still its left half
      {Pt(16, 5), {1, 0}}, // the right half of "b": the end of the run is the next run's start
      {Pt(20, 5), {1, 0}},  {Pt(25, 5), {1, 0}},   {Pt(26, 5), {1, 1}},
      {Pt(100, 5), {1, 2}}, {Pt(5, 13), {2, 0}},   {Pt(6, 25), {2, 1}},
      {Pt(30, 30), {3, 0}}, {Pt(30, 400), {3, 0}}, // below the text
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.X << "," << c.at.Y);
    EXPECT_EQ(layout.PosToIdx(Canvas(), c.at), c.idx);
  }
  // With spacing of 5 pixels each character's cell is 15 wide.
  for (int32_t i = 0; i <= store->Count(); ++i)
    store->GetItemAttr(i)->FCharExtra = 50;
  EXPECT_EQ(layout.PosToIdx(Canvas(), Pt(8, 5)), (TCaretPos{0, 0}));
  EXPECT_EQ(layout.PosToIdx(Canvas(), Pt(9, 5)), (TCaretPos{0, 1}));
}

TEST_F(LayoutTest, LineColumnPositionsGiveTheirPixels) {
  auto store = MakeLayoutStore(QStringLiteral("ab:U cd:C ef:C"));
  TAttr &layout = *store->Attr();
  EXPECT_EQ(layout.LCToPos(Canvas(), {0, 0}, false), Pt(0, 0));
  EXPECT_EQ(layout.LCToPos(Canvas(), {0, 3}, false), Pt(30, 0));
  EXPECT_EQ(layout.LCToPos(Canvas(), {1, 1}, false), Pt(10, 13));
  // A caret as high as the text ends at the bottom of its line.
  EXPECT_EQ(layout.LCToPos(Canvas(), {1, 1}, true), Pt(10, 16));
  // Measured from the first drawn line; lines above it lie above 0.
  store->SetDrawTop(1);
  EXPECT_EQ(layout.LCToPos(Canvas(), {1, 2}, false), Pt(20, 0));
  EXPECT_EQ(layout.LCToPos(Canvas(), {0, 1}, false), Pt(10, -14));
  EXPECT_EQ(layout.PosToIdx(Canvas(), Pt(6, 5)), (TCaretPos{2, 1}));
}

TEST_F(LayoutTest, TheZoomScalesTheFontAndSpacingButKeepsTheFace) {
  auto store = MakeLayoutStore<TStdAttr>(QStringLiteral("ab:C"));
  auto &layout = static_cast<TStdAttr &>(*store->Attr());
  store->GetItemAttr(0)->FCharExtra = 50;
  store->GetItemAttr(0)->Font()->SetName(QStringLiteral("ＭＳ ゴシック"));
  layout.Zoom = 2;
  layout.SetAttrTo(Canvas(), 0);
  EXPECT_EQ(Canvas().Font().Size(), 20);
  EXPECT_EQ(Canvas().Font().Name(), u"ＭＳ ゴシック");
  EXPECT_EQ(Canvas().GetTextCharacterExtra(), 10);
  EXPECT_EQ(store->GetItemAttr(0)->Font()->Size(), 10) << "the item keeps its size";
  EXPECT_EQ(layout.RunWidth(Canvas(), 0, QStringLiteral("ab")), 60);
  EXPECT_EQ(layout.LineHeight(0), 26); // Floor(2 × 13.33)
  EXPECT_EQ(layout.GetFontSize(0), 20);
  // Conversions stay at zoom 1.
  EXPECT_EQ(layout.LCToPos(Canvas(), {0, 1}, false), Pt(15, 0));
}

TEST_F(LayoutTest, RegularFormMergesRunsOfOneFormat) {
  struct Case {
    const char *items;
    int32_t aid;
    const char *normal;
    int32_t result;
  };
  const Case cases[] = {
      {"a:U b:C", -1, "ab:C |:E", -1},
      {"a:A b:C", -1, "ab:C |:E", -1},
      {"a:U |:U b:C", -1, "ab:C |:E", -1},
      {"a:C b:U", -1, "a:C b:C |:E", -1},
      {"ab:U", -1, "ab:C |:E", -1}, // a single run too ends before the end item
      {"|:U", -1, "|:E", -1},
      {"a:U F:X b:C", -1, "a:U F:X b:C |:E", -1},
      // One paragraph: from its first item, the others untouched.
      {"a:C b:U c:C d:U e:C", 2, "a:C bc:C d:U e:C |:E", 1},
      {"a:U b:C", 5, "a:U b:C |:E", 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.items);
    auto store = MakeLayoutStore(QString::fromUtf8(c.items));
    EXPECT_EQ(store->Attr()->RegularForm(c.aid), c.result);
    EXPECT_EQ(Items(*store), QString::fromUtf8(c.normal));
  }
  // Runs of other formats stay apart, and an empty run between them goes.
  auto store = MakeLayoutStore(QStringLiteral("a:U |:U b:C"));
  store->GetItemAttr(0)->Font()->SetStyle(fsBold);
  store->Attr()->RegularForm(-1);
  EXPECT_EQ(Items(*store), u"a:U b:C |:E");
  store->GetItemAttr(1)->EOLAttr = eaUnKnown;
  store->Attr()->RegularForm(-1);
  EXPECT_EQ(Items(*store), u"a:U b:C |:E");
}

TEST_F(LayoutTest, UnWrapTextJoinsOneParagraphAndKeepsTheFonts) {
  auto store = MakeLayoutStore(QStringLiteral("ab:A cd:A ef:C gh:A ij:C"));
  for (int32_t i = 0; i <= store->Count(); ++i)
    store->GetItemAttr(i)->Font()->SetSize(14); // a formatted text, not the base size
  store->Attr()->UnWrapText(0);
  EXPECT_EQ(Items(*store), u"abcdef:C gh:A ij:C |:E");
  EXPECT_EQ(store->GetItemAttr(0)->Font()->Size(), 14);
  // Runs of other formats stay.
  store->GetItemAttr(2)->Font()->SetStyle(fsItalic);
  store->Attr()->UnWrapText(1);
  EXPECT_EQ(Items(*store), u"abcdef:C gh:A ij:C |:E");
  // The last paragraph joins up to the item before the end-of-text item.
  auto last = MakeLayoutStore(QStringLiteral("ab:A cd:U"));
  last->Attr()->UnWrapText(0);
  EXPECT_EQ(Items(*last), u"abcd:U |:E");
}

TEST_F(LayoutTest, AutoLineHeightGivesALineItsLargestFont) {
  auto store = MakeLayoutStore(QStringLiteral("a:U |:U b:C c:C"));
  const int sizes[] = {12, 48, 36, 10};
  for (int i = 0; i < 4; ++i)
    store->GetItemAttr(i)->Font()->SetSize(sizes[i]);
  store->GetItemAttr(1)->HeightRate = 150;
  const float endHeight = store->GetItemAttr(4)->CelHeight;
  store->Attr()->AutoLineHeight(Canvas());
  EXPECT_FLOAT_EQ(store->GetItemAttr(0)->CelHeight, 0.5f);
  EXPECT_FLOAT_EQ(store->GetItemAttr(1)->CelHeight, 0.75f) << "its own line height rate";
  EXPECT_FLOAT_EQ(store->GetItemAttr(2)->CelHeight, 0.5f);
  EXPECT_FLOAT_EQ(store->GetItemAttr(3)->CelHeight, 10.0f / 72);
  EXPECT_FLOAT_EQ(store->GetItemAttr(4)->CelHeight, endHeight);
}

} // namespace
} // namespace lumora
