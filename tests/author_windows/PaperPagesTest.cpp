// The blocks' page "個 数", the grid paper's "マス数", the geoboard's "点の数"
// and the graph paper's "罫線", offered through the box's adapters, and what
// their releases set or refuse.
#include <gtest/gtest.h>
#include <vector>

#include "author_windows/PropTables.h"
#include "author_windows/StdPanels.h"
#include "teaching_tools/Blocks.h"
#include "teaching_tools/ChartPaper.h"
#include "teaching_tools/SectionPaper.h"
#include "tests/support/MessageBoxes.h"
#include "tests/support/StartedContext.h"
#include "tests/teaching_tools/ToolFixture.h"

namespace lumora::test {
namespace {

// The box as a page object sees it, recording the panels asked for.
class TPanelRecorder : public TQVPropIF {
public:
  // Holds copies of what AddPanel was given, so a test can inspect a panel after the call has
  // ended and run its release by hand.
  struct TPanel {
    QString title;
    int height;
    std::vector<TPropInfo> defs;
    std::vector<TPropVariant> values;
    TEventProc release;
  };
  // The page argument is ignored, so panels from every page land in one list in the order they
  // were added, and tests pick them by index.
  TEntry *AddPanel(QObject *, const QString &aTitle, int aHeight, const TPanelValues &aValues,
                   const TEventProc &aRelease) override {
    panels.push_back({aTitle,
                      aHeight,
                      {aValues.PropDefs().begin(), aValues.PropDefs().end()},
                      aValues.Values(),
                      aRelease});
    // No real entry exists here, which is why the tests also pass null as the first argument of a
    // release.
    return nullptr;
  }
  // Captions of other pages are dropped; page must be set before the adapter runs, or caption
  // stays empty.
  void SetPageCaption(QObject *aPage, const QString &aCaption) override {
    if (aPage == page) caption = aCaption;
  }
  QObject *page = nullptr;
  QString caption;
  std::vector<TPanel> panels;
};

class PaperPagesTest : public ToolFixture {
protected:
  // The box is handed over by move, so shown_ is a non-owning pointer, usable only while that box
  // exists.
  void SetUp() override {
    ToolFixture::SetUp();
    auto box = std::make_unique<TRecordBox>();
    shown_ = box.get();
    SetMessageBox(std::move(box));
  }
  // Anything OwnPropOf leaves in keep is destroyed on return, so the recorded releases run after
  // it has gone. Without an adapter the recorder comes back with no panels.
  TPanelRecorder Panels(TCommonObj &aObj) {
    TPanelRecorder box;
    // Index 2 makes the third of the five pages the one whose caption is checked.
    box.page = pages_[2];
    std::unique_ptr<TOwnProp> keep;
    IfOwnProp *own = OwnPropOf(&aObj, keep);
    EXPECT_NE(own, nullptr);
    if (own) own->AddCustomPanels(box, pages_);
    return box;
  }
  QObject page_[5];
  std::array<QObject *, 5> pages_{&page_[0], &page_[1], &page_[2], &page_[3], &page_[4]};
  TRecordBox *shown_ = nullptr;
};

TEST_F(PaperPagesTest, BlockCountsAreCheckedBeforeTheyApply) {
  std::unique_ptr<TkBlocks> blocks = Make<TkBlocks>();
  TPanelRecorder box = Panels(*blocks);
  EXPECT_EQ(box.caption, "個 数");
  ASSERT_EQ(box.panels.size(), 3u);
  EXPECT_EQ(box.panels[0].title, "高さ数");
  EXPECT_EQ(box.panels[1].title, "よこ数");
  EXPECT_EQ(box.panels[2].title, "奥　数");
  EXPECT_EQ(box.panels[0].height, 51);
  EXPECT_EQ(box.panels[0].defs[0].Cap, "1～10 個");
  // The rows build on each other, as all act on the same blocks: the first sets 3, giving "1:1:3",
  // the four refused values leave that alone, and the last sets 2, giving "1:2:3". Panel 0 thus
  // writes the third number and panel 1 the second.
  const struct {
    int panel, value;
    const char *message;
    const char *read;
  } cases[] = {
      {0, 3, nullptr, "1:1:3"},
      {1, 11, "1～10 を入力して下さい。", "1:1:3"},
      {0, 0, "1～10 を入力して下さい。", "1:1:3"},
      {2, 0, "0以外、-10～10 を入力して下さい。", "1:1:3"},
      {2, -11, "0以外、-10～10 を入力して下さい。", "1:1:3"},
      {1, 2, nullptr, "1:2:3"},
  };
  for (const auto &c : cases) {
    // Emptied for each row, so the comparison below means exactly one message from this release.
    shown_->shown.clear();
    const std::vector<TRealPoint> before = blocks->Polygon();
    box.panels[size_t(c.panel)].release(nullptr, blocks.get(), {TPropVariant(c.value)});
    QVariantList v;
    blocks->Value(QStringLiteral("固有値"), v);
    // value(0) on an empty list yields an invalid variant, so a missing value fails the comparison
    // instead of crashing.
    EXPECT_EQ(v.value(0).toString(), QString::fromUtf8(c.read)) << c.value;
    if (c.message) {
      EXPECT_EQ(shown_->shown, QStringList{QString::fromUtf8(c.message)}) << c.value;
      EXPECT_EQ(blocks->Polygon(), before);
    } else {
      EXPECT_TRUE(shown_->shown.isEmpty());
    }
  }
  // A new face colour from the box paints every cube; an unchanged one
  // keeps the cubes' own colours.
  blocks->Block(2, 1, 0)->SetColor(0x0000FF);
  // Block(2, 1, 0) relies on the counts the table ended with, 3 and 2, whose last indices are 2
  // and 1.
  blocks->Maker()->ReleaseProperty();
  EXPECT_EQ(blocks->Block(2, 1, 0)->Color(), 0x0000FFu);
  blocks->Param.FaceColor = 0x00FF00;
  blocks->Maker()->ReleaseProperty();
  EXPECT_EQ(blocks->Block(2, 1, 0)->Color(), 0x00FF00u);
  EXPECT_EQ(blocks->Block(0, 0, 0)->Color(), 0x00FF00u);
}

TEST_F(PaperPagesTest, GridAndPinCountsRebuildThePaper) {
  std::unique_ptr<TSectionPaper> grid = Make<TSectionPaper>();
  TPanelRecorder cells = Panels(*grid);
  EXPECT_EQ(cells.caption, "マス数");
  ASSERT_EQ(cells.panels.size(), 1u);
  EXPECT_EQ(cells.panels[0].title, "個 数");
  ASSERT_EQ(cells.panels[0].defs.size(), 4u);
  EXPECT_EQ(cells.panels[0].values[1].AsInt(), 5);
  EXPECT_EQ(cells.panels[0].defs[1].Val1, 100);
  EXPECT_EQ(cells.panels[0].defs[1].Val2, 1);
  // Only positions 1 and 3 carry counts; the empty variants keep the list aligned with the four
  // definitions.
  cells.panels[0].release(nullptr, grid.get(),
                          {TPropVariant(), TPropVariant(10), TPropVariant(), TPropVariant(3)});
  EXPECT_EQ(grid->Param.ObjValue(), 62667);
  // The width is the stored value divided by a hundred: 62667 gives 626.67.
  EXPECT_NEAR(grid->Polygon()[1].rx - grid->Polygon()[0].rx, 626.67, 0.01);

  std::unique_ptr<TGeoBoard> board = Make<TGeoBoard>();
  // The panel shows one less than these counts, 4 appearing as 3, and the release adds it back, so
  // 5 gives 6 cells.
  board->xcnt = board->ycnt = 4;
  board->Reckeisan();
  TPanelRecorder pins = Panels(*board);
  EXPECT_EQ(pins.caption, "点の数");
  EXPECT_EQ(pins.panels[0].values[1].AsInt(), 3);
  EXPECT_EQ(pins.panels[0].values[3].AsInt(), 3);
  pins.panels[0].release(nullptr, board.get(),
                         {TPropVariant(), TPropVariant(5), TPropVariant(), TPropVariant(5)});
  EXPECT_EQ(board->CellsAcross(), 6);
  EXPECT_EQ(board->CellsDown(), 6);
}

TEST_F(PaperPagesTest, GraphPaperBoxesShowTheFamiliesDrawn) {
  std::unique_ptr<TChartPaper> paper = Make<TChartPaper>();
  TPanelRecorder box = Panels(*paper);
  EXPECT_EQ(box.caption, "罫線");
  ASSERT_EQ(box.panels.size(), 1u);
  EXPECT_EQ(box.panels[0].title, "間 隔");
  EXPECT_EQ(box.panels[0].height, 118);
  ASSERT_EQ(box.panels[0].defs.size(), 6u);
  EXPECT_EQ(box.panels[0].defs[5].Cap, " 1mm");
  EXPECT_TRUE(box.panels[0].values[5].AsBool());
  EXPECT_FALSE(box.panels[0].values[0].AsBool());
  std::vector<TPropVariant> checked;
  // Each position switches one family of lines: the ticks at 0 and 3 come back as kFrame and k1cm.
  for (bool on : {true, false, false, true, false, false})
    checked.emplace_back(on);
  box.panels[0].release(nullptr, paper.get(), checked);
  EXPECT_EQ(paper->LineSet(), TChartPaper::kFrame | TChartPaper::k1cm);
  // Applied at a zoom where 1 mm is too fine, 1 mm is stored off.
  paper->SetLineSet(52);
  SysInfo().SetZoom(0.2);
  TPanelRecorder small = Panels(*paper);
  EXPECT_FALSE(small.panels[0].values[5].AsBool());
  // The panel's own values go back unedited, so the loss of 1 mm comes from the zoom alone.
  small.panels[0].release(nullptr, paper.get(), small.panels[0].values);
  // The zoom is restored before reading, which shows that 1 mm was removed from the stored set and
  // not merely hidden.
  SysInfo().SetZoom(1);
  EXPECT_EQ(paper->LineSet(), TChartPaper::k5mm | TChartPaper::k5cm);
}

} // namespace
} // namespace lumora::test
