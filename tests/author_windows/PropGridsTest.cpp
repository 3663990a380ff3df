// The grab grid and the time grid: their rows, colours, coordinates, the
// visibility click, the time check and which cells can be selected.
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include "core/model/CoreContext.h"
#include "tests/author_windows/PropFixture.h"

namespace lumora::test {
namespace {

// The grids under test are made straight on a bare page, without the program context or a value
// tree. Grids made with new are left to the page as their parent, so the tests never delete them.
// A grid on the stack is gone before the page, because fixture members outlive the test body.
class GridTest : public ::testing::Test {
protected:
  void SetUp() override {
    page_ = std::make_unique<QWidget>();
    page_->resize(185, 600);
    page_->show();
  }
  std::unique_ptr<QWidget> page_;
};

// Row 0 is the header, so a count of n gives n + 1 rows, and point i stands in row i + 1. The
// limit of 28 visible rows includes the header: with 30 points, 27 of them show at once and the
// rest are reached by scrolling.
TEST_F(GridTest, ACountShowsItsRowsUpToTwentyEightWithAScrollBar) {
  auto *grid = new TGrabGrid(page_.get());
  grid->show();
  EXPECT_EQ(grid->Count(), 8); // as made
  grid->SetCount(3);
  EXPECT_EQ(grid->rowCount(), 4);
  EXPECT_EQ(grid->VisibleRowCount(), 4);
  // Qt lays out item views lazily, so the scroll bar's range is only up to date once the pending
  // events have run.
  QApplication::processEvents();
  EXPECT_EQ(grid->verticalScrollBar()->maximum(), 0);

  grid->SetCount(30);
  EXPECT_EQ(grid->rowCount(), 31);
  EXPECT_EQ(grid->VisibleRowCount(), 28);
  const int h = grid->FontHeight();
  // Each visible row takes the font height plus 9 and one more pixel, and the whole grid has 2
  // pixels on top of that.
  EXPECT_EQ(grid->height(), 28 * (h + 9 + 1) + 2);
  QApplication::processEvents();
  EXPECT_GT(grid->verticalScrollBar()->maximum(), 0);
  // Cell takes the column first and then the row, the reverse of Qt's item(row, column).
  EXPECT_EQ(grid->Cell(0, 30), QStringLiteral("30"));
  EXPECT_EQ(grid->Cell(1, 0), QStringLiteral("表示"));
}

TEST_F(GridTest, GrabColoursRepeatEveryNinePoints) {
  const TColor colours[] = {0x0000FF, 0xFF0000, 0x008000, 0x800080, 0x008080,
                            0x808000, 0x000080, 0xFFFF00, 0x000000};
  // Indexes 0 to 17 are covered, so point 9 must come back to 0x0000FF, the colour of point 0.
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(TGrabGrid::GrabColor(i), colours[i]);
    EXPECT_EQ(TGrabGrid::GrabColor(i + 9), colours[i]);
  }
}

// Both signs are needed to pin the rule: rounding half to even would give 12 and -12, and adding
// 0.5 and rounding down would turn -12.5 into -12. Column 2 holds x and column 3 holds y.
TEST_F(GridTest, CoordinatesShowRoundedHalfAwayFromZero) {
  TGrabGrid grid(page_.get());
  grid.SetCount(2);
  grid.SetPos(0, {12.5, -12.5});
  grid.SetPosX(1, QStringLiteral("abc")); // no number: 0
  EXPECT_EQ(grid.Cell(2, 1), QStringLiteral("13"));
  EXPECT_EQ(grid.Cell(3, 1), QStringLiteral("-13"));
  EXPECT_EQ(grid.Cell(2, 2), QStringLiteral("0"));
  EXPECT_EQ(grid.GetPosY(0), QStringLiteral("-13"));
}

TEST_F(GridTest, AClickOnARowsCheckSquareTogglesItAndReportsABoolean) {
  auto *grid = new TGrabGrid(page_.get());
  grid->setGeometry(0, 0, 180, grid->height());
  grid->show();
  grid->SetCount(3);
  std::vector<TPropVariant> reports;
  // The handler is set after the rows are made, so that the list holds the clicks' reports alone.
  grid->OnChange = [&](const TPropVariant &v) { reports.push_back(v); };
  QApplication::processEvents();
  // CheckRect takes a grid row while Visible takes a point index, so row 2 here is point 1 below.
  const QRect box = grid->CheckRect(2);
  ASSERT_TRUE(box.isValid());
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, box.center());
  EXPECT_TRUE(grid->Visible(1));
  EXPECT_FALSE(grid->Visible(0));
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], TPropVariant(true));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, box.center());
  EXPECT_FALSE(grid->Visible(1));
  EXPECT_EQ(reports.back(), TPropVariant(false));
  // The colour swatch beside it is no check square.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, box.center() - QPoint(box.width(), 0));
  EXPECT_EQ(reports.size(), 2u);
  EXPECT_TRUE(grid->selectedItems().isEmpty()); // nothing of the grab grid is selectable
}

// The cases run on one grid and build on each other, starting from 20. A refused text leaves the
// last accepted number in place, and the cell shows it again; "0x" therefore gives 15, from the
// case before. Leading zeros are dropped, so "000" shows as "0".
TEST_F(GridTest, TheTimeGridStoresOnlyWholeNumbersFromZeroUp) {
  TValue1Grid grid(page_.get(), QStringLiteral("時間"));
  grid.SetCount(3);
  grid.SetValues(1, 20);
  std::vector<TPropVariant> reports;
  grid.OnChange = [&](const TPropVariant &v) { reports.push_back(v); };
  struct Case {
    const char *text;
    int stored;
  };
  const Case cases[] = {{"-5", 20}, {"abc", 20}, {"000", 0}, {"15", 15}, {"0x", 15}, {"00", 0}};
  for (const Case &c : cases) {
    grid.CellEdited(3, 2, QString::fromLatin1(c.text));
    EXPECT_EQ(grid.Values(1), c.stored) << c.text;
    EXPECT_EQ(grid.Cell(3, 2), QString::number(c.stored)) << c.text;
  }
  // Three of the six texts are accepted, and only those are reported: "000", "15" and "00".
  const std::vector<TPropVariant> expected = {int32_t(0), int32_t(15), int32_t(0)};
  EXPECT_EQ(reports, expected);
  grid.CellEdited(3, 1, QStringLiteral("5")); // the first row keeps "---"
  EXPECT_EQ(grid.Cell(3, 1), QStringLiteral("---"));
}

// This goes through the view's own line editor instead of calling CellEdited directly, so it also
// covers the way from a keystroke to the check.
TEST_F(GridTest, ATimeTypedIntoTheCellIsChecked) {
  auto *grid = new TValue1Grid(page_.get(), QStringLiteral("時間"));
  grid->setGeometry(0, 0, 180, grid->height());
  grid->show();
  grid->SetCount(3);
  QApplication::processEvents();
  grid->setCurrentCell(2, 3);
  grid->editItem(grid->item(2, 3));
  auto *editor = grid->findChild<QLineEdit *>();
  ASSERT_NE(editor, nullptr);
  // Selecting the old text first makes the typed digits replace it instead of adding to it.
  editor->selectAll();
  QTest::keyClicks(editor, QStringLiteral("42"));
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents(); // the view commits the edit queued
  EXPECT_EQ(grid->Values(1), 42);
  EXPECT_EQ(grid->Cell(3, 2), QStringLiteral("42"));
}

class TimeFieldTest : public WidgetTest {};

TEST_F(TimeFieldTest, TheHeaderRowAndTheFirstDataRowCannotBeSelected) {
  TValuePool *pool = Add(SubAnimeTimes);
  auto *times = Editor<TAnimaTime>(pool, 0);
  TValue1Grid *grid = times->Times();
  EXPECT_EQ(grid->Caption(), QStringLiteral("時間"));
  EXPECT_EQ(grid->Cell(3, 0), QStringLiteral("時間"));
  EXPECT_FALSE(grid->CanSelectCell(3, 0));
  EXPECT_FALSE(grid->CanSelectCell(3, 1));
  EXPECT_TRUE(grid->CanSelectCell(3, 2));
  EXPECT_FALSE(grid->CanSelectCell(2, 2)); // only the time column
  QApplication::processEvents();
  const QRect first = grid->visualItemRect(grid->item(1, 3));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, first.center());
  EXPECT_TRUE(grid->selectedItems().isEmpty());
  const QRect second = grid->visualItemRect(grid->item(2, 3));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, second.center());
  EXPECT_EQ(grid->selectedItems().size(), 1);
  // The panel is as high as the grid.
  EXPECT_EQ(static_cast<QWidget *>(pool->Panel())->height(), grid->height());

  // The vector starts at -1 so that an entry left alone can be told from a stored 0. Time 2 of the
  // grid comes out as entry 1, one place lower than its grid index.
  std::vector<int> keyTimes(5, -1);
  grid->SetValues(2, 7);
  times->GetTimes(keyTimes);
  EXPECT_EQ(keyTimes, (std::vector<int>{0, 7, -1, -1, -1}));
}

TEST_F(TimeFieldTest, TheGrabGridShowsTheTargetsGripsAndHandsBackTheirVisibility) {
  auto *page = static_cast<TCustomCompo *>(CurrentWorkPage(TCoreContext::Get()));
  TTestRect *target = PlaceFigure(page, 10, 20);
  target->InitGrabInfo();
  target->GrabInfo()->SetVisible(2, true);
  // The target must be set before the panel is added, because Add shows the values at once and the
  // grid takes its grips from the target then.
  root_->TargetObj = target;
  TValuePool *pool = Add(SubGrabs);
  std::vector<TPropVariant> got;
  entries_.Entry(0)->Release = [&](TValuePool *, TCommonObj *, const std::vector<TPropVariant> &v) {
    got = v;
  };
  Open();
  TGrabGrid *grid = Editor<TGrabEdit>(pool, 0)->Grabs();
  ASSERT_EQ(grid->Count(), 4);
  EXPECT_EQ(grid->Cell(2, 2), QStringLiteral("110"));
  EXPECT_EQ(grid->Cell(3, 3), QStringLiteral("70"));
  EXPECT_TRUE(grid->Visible(2));
  EXPECT_FALSE(grid->Visible(0));

  QApplication::processEvents();
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CheckRect(1).center());
  EXPECT_TRUE(pool->Modified());
  EXPECT_EQ(root_->Release(), 1);
  // Point 2 was visible from the start and the click on row 1 switched on point 0, so all four
  // states come back and not just the changed one.
  const std::vector<TPropVariant> expected = {true, false, true, false};
  EXPECT_EQ(got, expected);
}

// SetUpValue returns false when there are no grips to show. The grid then keeps its initial 8
// points, and this does not count as a change by the user.
TEST_F(TimeFieldTest, AGrabGridWithoutGripsStaysAsMade) {
  TValuePool *pool = Add(SubGrabs); // no target
  TGrabEdit *edit = Editor<TGrabEdit>(pool, 0);
  EXPECT_FALSE(edit->SetUpValue({}, true));
  EXPECT_EQ(edit->Grabs()->Count(), 8);
  Open();
  EXPECT_FALSE(pool->Modified());
}

} // namespace
} // namespace lumora::test
