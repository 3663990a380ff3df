// The teaching tools' own pages, offered through the box's adapters: the
// clock's "針表示" with its two panels, and what their releases set.
#include <gtest/gtest.h>
#include <vector>

#include "author_windows/PropTables.h"
#include "author_windows/StdPanels.h"
#include "media/movie/MoviePlay.h"
#include "teaching_tools/BarGraph.h"
#include "teaching_tools/CircleGraph.h"
#include "teaching_tools/Clock.h"
#include "teaching_tools/Hakari.h"
#include "teaching_tools/Masu.h"
#include "tests/support/MessageBoxes.h"
#include "tests/teaching_tools/DialFixture.h"

namespace lumora::test {
namespace {

// The box as a page object sees it, recording the panels asked for.
class TRecordingPropIF : public TQVPropIF {
public:
  // One recorded AddPanel call. The definitions and values are copies taken at the time of the
  // call, so a later change to the object shows only in a fresh recording; release is kept so that
  // a test can play the user's edit itself.
  struct TPanel {
    QObject *page;
    QString title;
    int height;
    std::vector<TPropInfo> defs;
    std::vector<TPropVariant> values;
    TEventProc release;
  };
  // Builds no widgets and hands back a null entry, so page code run against this box has to manage
  // without one.
  TEntry *AddPanel(QObject *aPage, const QString &aTitle, int aHeight, const TPanelValues &aValues,
                   const TEventProc &aRelease) override {
    panels.push_back({aPage,
                      aTitle,
                      aHeight,
                      {aValues.PropDefs().begin(), aValues.PropDefs().end()},
                      aValues.Values(),
                      aRelease});
    return nullptr;
  }
  // Captions are kept in call order and repeats are not merged, which lets a test check how many
  // were set as well as their text.
  void SetPageCaption(QObject *aPage, const QString &aCaption) override {
    captions.emplace_back(aPage, aCaption);
  }
  std::vector<TPanel> panels;
  std::vector<std::pair<QObject *, QString>> captions;
};

class ToolPagesTest : public DialFixture {
protected:
  // The face files are written here so that they exist before a test body makes its clock or
  // scale.
  void SetUp() override {
    DialFixture::SetUp();
    WriteFace(QStringLiteral("Clock.EMF"));
    WriteFace(QStringLiteral("1kg.EMF"));
  }
  // The panels aObj adds on five dummy pages.
  TRecordingPropIF Panels(TCommonObj &aObj) {
    // The recording is returned by value because the adapter that keep may own ends with this
    // function. The release handlers are therefore called after that, and get the object as an
    // argument.
    TRecordingPropIF box;
    std::unique_ptr<TOwnProp> keep;
    IfOwnProp *own = OwnPropOf(&aObj, keep);
    EXPECT_NE(own, nullptr);
    // EXPECT_NE does not leave the function, so the null case is guarded here; the empty recording
    // then fails the caller's check of the panel count.
    if (own) own->AddCustomPanels(box, pages_);
    return box;
  }
  // Plain objects are enough, as the tests only compare their addresses to see which page was
  // chosen.
  QObject page_[5];
  std::array<QObject *, 5> pages_{&page_[0], &page_[1], &page_[2], &page_[3], &page_[4]};
};

TEST_F(ToolPagesTest, ClockHandsAreIndependentBoxes) {
  std::unique_ptr<TClockModel> clock = Make<TClockModel>();
  TRecordingPropIF box = Panels(*clock);
  ASSERT_EQ(box.captions.size(), 1u);
  EXPECT_EQ(box.captions[0].first, pages_[2]);
  EXPECT_EQ(box.captions[0].second, "針表示");
  ASSERT_EQ(box.panels.size(), 2u);
  const auto &hands = box.panels[0];
  EXPECT_EQ(hands.title, "針表示");
  EXPECT_EQ(hands.height, 63);
  ASSERT_EQ(hands.defs.size(), 3u);
  EXPECT_EQ(hands.defs[0].Cap, "長針を表示");
  EXPECT_EQ(hands.defs[1].Cap, "短針を表示");
  EXPECT_EQ(hands.defs[2].Cap, "秒針を表示");
  EXPECT_TRUE(hands.values[0].AsBool());
  EXPECT_TRUE(hands.values[1].AsBool());
  EXPECT_FALSE(hands.values[2].AsBool());
  // Three groups: ticking one leaves the others.
  EXPECT_NE(hands.defs[0].Gid, hands.defs[1].Gid);
  EXPECT_NE(hands.defs[1].Gid, hands.defs[2].Gid);
  // Values go in the order of the definitions. From on, on, off this turns the first off and the
  // third on and leaves the second, so exactly the hour and second flags must remain.
  hands.release(nullptr, clock.get(),
                {TPropVariant(false), TPropVariant(true), TPropVariant(true)});
  EXPECT_EQ(clock->HandFlags(), TClockModel::kHourHand | TClockModel::kSecondHand);
  EXPECT_FALSE(clock->GrabInfo()->GetVisible(4));
  EXPECT_TRUE(clock->GrabInfo()->GetVisible(6));
}

TEST_F(ToolPagesTest, ClockRunPanelClampsTheSpeedWhenTicked) {
  std::unique_ptr<TClockModel> clock = Make<TClockModel>();
  TRecordingPropIF box = Panels(*clock);
  ASSERT_EQ(box.panels.size(), 2u);
  const auto &run = box.panels[1];
  EXPECT_EQ(run.title, "時計");
  EXPECT_EQ(run.height, 81);
  ASSERT_EQ(run.defs.size(), 4u);
  EXPECT_EQ(run.defs[1].Cap, "有効");
  EXPECT_EQ(run.defs[2].Cap, "倍速(最大500)");
  // The definition carries 43200 and -43200 although the caption names 500, so the cut to 500
  // checked below is the work of the release handler.
  EXPECT_EQ(run.defs[2].Val1, 43200);
  EXPECT_EQ(run.defs[2].Val2, -43200);
  EXPECT_EQ(run.values[2].AsInt(), 1);
  // The cases run in turn on one clock. Ticked, 0 is raised to 1, 900 is cut to 500 and 60 stays;
  // unticked, 0 and 900 are stored as given. Each release must also overwrite what the case before
  // it left.
  const struct {
    bool on;
    int32_t speed;
    int64_t stored;
  } cases[] = {{true, 0, 1}, {true, 900, 500}, {false, 0, 0}, {false, 900, 900}, {true, 60, 60}};
  for (const auto &c : cases) {
    // Only the second and third values matter to these checks; the first and last entries are
    // passed empty to keep the positions.
    run.release(nullptr, clock.get(),
                {TPropVariant(), TPropVariant(c.on), TPropVariant(c.speed), TPropVariant()});
    EXPECT_EQ(clock->EventParam.Option2, c.stored) << c.speed;
    EXPECT_EQ(clock->Param.ActType.Contains(awCustom), c.on);
  }
}

TEST_F(ToolPagesTest, ScaleNeedleBoxHidesAndShowsTheNeedle) {
  std::unique_ptr<TkHakari1> scale = Make<TkHakari1>();
  TRecordingPropIF box = Panels(*scale);
  ASSERT_EQ(box.panels.size(), 1u);
  EXPECT_EQ(box.captions[0].second, "針表示");
  const auto &needle = box.panels[0];
  EXPECT_EQ(needle.title, "針表示");
  EXPECT_EQ(needle.height, 28);
  ASSERT_EQ(needle.defs.size(), 1u);
  EXPECT_EQ(needle.defs[0].Cap, "有　無");
  EXPECT_TRUE(needle.values[0].AsBool());
  // Both releases use the panel recorded at the start, so hiding and showing work without building
  // the page again.
  needle.release(nullptr, scale.get(), {TPropVariant(false)});
  EXPECT_FALSE(scale->NeedleShown());
  needle.release(nullptr, scale.get(), {TPropVariant(true)});
  EXPECT_TRUE(scale->NeedleShown());
}

TEST_F(ToolPagesTest, ChartTickBoxesSetTheTextOfBothCharts) {
  std::unique_ptr<TCircleGraph> pie = Make<TCircleGraph>();
  std::unique_ptr<TBarGraph> band = Make<TBarGraph>();
  // The casts give both pointers one type, which the braced list needs for the loop to deduce its
  // element type.
  for (TCommonObj *chart :
       {static_cast<TCommonObj *>(pie.get()), static_cast<TCommonObj *>(band.get())}) {
    TRecordingPropIF box = Panels(*chart);
    ASSERT_EQ(box.panels.size(), 1u);
    EXPECT_EQ(box.captions[0].first, pages_[2]);
    EXPECT_EQ(box.captions[0].second, "目盛");
    const auto &ticks = box.panels[0];
    EXPECT_EQ(ticks.title, "目盛り");
    EXPECT_EQ(ticks.height, 45);
    ASSERT_EQ(ticks.defs.size(), 2u);
    EXPECT_EQ(ticks.defs[0].Cap, "表示");
    EXPECT_EQ(ticks.defs[1].Cap, "非表示");
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(ticks.defs[0].Pos, (TPoint{0, 5}));
    EXPECT_EQ(ticks.defs[1].Pos, (TPoint{0, 23}));
    // One exclusive group: ticking one clears the other.
    EXPECT_EQ(ticks.defs[0].Gid, 9);
    EXPECT_EQ(ticks.defs[1].Gid, 9);
    EXPECT_TRUE(ticks.values[0].AsBool());
    EXPECT_FALSE(ticks.values[1].AsBool());
    ticks.release(nullptr, chart, {TPropVariant(false), TPropVariant(true)});
    EXPECT_EQ(chart->Param.Text, "2");
    // The panel is recorded anew because ticks still holds the values from before the release;
    // this shows that the stored "2" reads back as the second box ticked.
    EXPECT_TRUE(Panels(*chart).panels[0].values[1].AsBool());
    ticks.release(nullptr, chart, {TPropVariant(true), TPropVariant(false)});
    EXPECT_EQ(chart->Param.Text, "1");
  }
}

TEST_F(ToolPagesTest, LitreBoxGraduationsRefuseCountsOutsideOneToFifty) {
  auto messages = std::make_unique<TRecordBox>();
  // Ownership moves to SetMessageBox on the next line, so this plain pointer is kept to read the
  // messages afterwards.
  TRecordBox *shown = messages.get();
  SetMessageBox(std::move(messages));
  std::unique_ptr<TkMasu> box = Make<TkMasu>();
  TRecordingPropIF panels = Panels(*box);
  ASSERT_EQ(panels.panels.size(), 1u);
  EXPECT_EQ(panels.captions[0].first, pages_[2]);
  EXPECT_EQ(panels.captions[0].second, "目盛");
  const auto &scale = panels.panels[0];
  EXPECT_EQ(scale.title, "目盛り");
  EXPECT_EQ(scale.height, 51);
  ASSERT_EQ(scale.defs.size(), 1u);
  EXPECT_EQ(scale.defs[0].Cap, "1～50 等分");
  EXPECT_EQ(scale.values[0].AsInt(), 10);
  // The nearest values outside the range on either side. Each must leave the 10 divisions alone
  // and show one message, which makes the two expected below.
  for (int bad : {51, 0}) {
    scale.release(nullptr, box.get(), {TPropVariant(int32_t(bad))});
    EXPECT_EQ(box->Divisions(), 10) << bad;
  }
  EXPECT_EQ(shown->shown, QStringList({"1～50 を入力して下さい。", "1～50 を入力して下さい。"}));
  scale.release(nullptr, box.get(), {TPropVariant(int32_t(25))});
  EXPECT_EQ(box->Divisions(), 25);
  EXPECT_EQ(box->Param.Text, "25");
  // Still two, so the accepted 25 brought no message.
  EXPECT_EQ(shown->shown.size(), 2);
}

TEST_F(ToolPagesTest, TheMovieFilePageSetsItsFile) {
  std::unique_ptr<TMoviePlay> movie = NewObject<TMoviePlay>();
  // Set before the panel is recorded, since the recording copies the value at that moment.
  movie->Param.Text = QStringLiteral("/a/m.mp4");
  TRecordingPropIF box = Panels(*movie);
  ASSERT_EQ(box.panels.size(), 1u);
  EXPECT_EQ(box.captions[0].first, pages_[2]);
  EXPECT_EQ(box.captions[0].second, "ﾌｧｲﾙ名");
  const auto &file = box.panels[0];
  EXPECT_EQ(file.title, "ﾌｧｲﾙ名");
  EXPECT_EQ(file.height, 100);
  ASSERT_EQ(file.defs.size(), 1u);
  EXPECT_EQ(file.defs[0].Typ, ItText);
  // Addresses are compared: the definition has to point at the shared table's own entry, and an
  // equal copy would fail.
  EXPECT_EQ(file.defs[0].Item, &PropTables().Kind(InFileName));
  EXPECT_EQ(file.values[0].AsText(), "/a/m.mp4");
  file.release(nullptr, movie.get(), {TPropVariant(QStringLiteral("/b/n.wmv"))});
  EXPECT_EQ(movie->Param.Text, "/b/n.wmv");
}

} // namespace
} // namespace lumora::test
