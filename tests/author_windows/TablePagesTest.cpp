// The text table's own page of the property box: "項目数" shows the row
// and column counts, refuses counts outside 1..99 rows and 1..50 columns
// with a message, applies the others as one undo step.
#include "author_windows/StdPanels.h"
#include "tests/author_windows/PropBoxFixture.h"
#include "tests/support/StartedContext.h"
#include "text/TextTable.h"

namespace lumora::test {
namespace {

class TablePagesTest : public BoxTest {
protected:
  void SetUp() override {
    BoxTest::SetUp();
    RegisterTextTable(ObjClassList());
  }
};

TEST_F(TablePagesTest, RowsAndColumnsWithinTheirRangesResizeTheTable) {
  auto *table = Put<TTextTable>();
  Open(table);
  EXPECT_EQ(Box()->PageControl1->tabText(2), QStringLiteral("項目"));
  TValuePool *pool = PoolTitled(QStringLiteral("項目数"));
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(Edit(pool, 0)->Value(), TPropVariant(int32_t(3)));
  EXPECT_EQ(Edit(pool, 1)->Value(), TPropVariant(int32_t(4)));

  // The fields take no count beyond their ranges: the last one stays.
  SetTitled(QStringLiteral("項目数"), 0, int32_t(100));
  SetTitled(QStringLiteral("項目数"), 1, int32_t(51));
  EXPECT_EQ(Edit(pool, 0)->Value(), TPropVariant(int32_t(3)));
  EXPECT_EQ(Edit(pool, 1)->Value(), TPropVariant(int32_t(4)));
  // Nor does the release: a count outside is refused with a message.
  const struct {
    int32_t rows, cols;
    const char16_t *message;
  } refused[] = {{100, 4, u"1～99 を入力して下さい。"},
                 {0, 4, u"1～99 を入力して下さい。"},
                 {3, 51, u"1～50 を入力して下さい。"},
                 {3, 0, u"1～50 を入力して下さい。"}};
  for (const auto &c : refused) {
    SCOPED_TRACE(testing::Message() << c.rows << " x " << c.cols);
    pool->Entry()->Release(pool, table, {c.rows, c.cols});
    ASSERT_EQ(messages_->shown.size(), 1);
    EXPECT_EQ(messages_->shown.takeFirst(), QString::fromUtf16(c.message));
    EXPECT_EQ(table->RowCount(), 3);
    EXPECT_EQ(table->ColCount(), 4);
  }

  const size_t steps = ProgramAbUndo()->Records().size();
  SetTitled(QStringLiteral("項目数"), 0, int32_t(99));
  SetTitled(QStringLiteral("項目数"), 1, int32_t(50));
  Apply();
  EXPECT_TRUE(messages_->shown.isEmpty());
  EXPECT_EQ(table->RowCount(), 99);
  EXPECT_EQ(table->ColCount(), 50);
  EXPECT_EQ(table->Param.Grabs, 57);
  EXPECT_GT(ProgramAbUndo()->Records().size(), steps);
  server_.reset();
  ProgramAbUndo()->ExecuteUndo();
  EXPECT_EQ(table->RowCount(), 3);
  EXPECT_EQ(table->ColCount(), 4);
  EXPECT_EQ(table->Cell(3, 2)->BoundsRect(), (TRect{150, 60, 200, 90}));
}

} // namespace
} // namespace lumora::test
