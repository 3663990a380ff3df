// The number-line tools' own pages of the property box: the number line's
// scale boxes, the equal-division lines' count (refused outside 1..50 with
// a message) and the proportional number line's ticks box.
#include "author_windows/StdPanels.h"
#include "teaching_tools/DivisionLines.h"
#include "teaching_tools/NumberLine.h"
#include "teaching_tools/ProportionalLine.h"
#include "tests/author_windows/PropBoxFixture.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

// Registers three number-line kinds and checks the third tab of each one's property box. Each test
// puts a tool, opens the box on it, changes a field and applies, then reads the result from the
// tool itself. The scale and the ticks setting end up as a digit in Param.Text, while the division
// count is read through Parts().
class NumberLinePagesTest : public BoxTest {
protected:
  void SetUp() override {
    BoxTest::SetUp();
    RegisterNumberLine(ObjClassList());
    RegisterDivisionLines(ObjClassList());
    RegisterProportionalLine(ObjClassList());
  }
};

TEST_F(NumberLinePagesTest, NumberLineScaleIsOneOfThreeBoxes) {
  auto *line = Put<TNumbers1>();
  Open(line);
  EXPECT_EQ(Box()->PageControl1->tabText(2), QStringLiteral("目盛"));
  TValuePool *pool = PoolTitled(QStringLiteral("目盛り"));
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(Edit(pool, 0)->Value(), TPropVariant(true));
  EXPECT_EQ(Edit(pool, 2)->Value(), TPropVariant(false));
  // The stored scale is the box's index plus one: index 2 gives "3" here, and index 1 gives "2"
  // below.
  SetTitled(QStringLiteral("目盛り"), 2, true);
  // One group: ticking "細" clears "粗".
  EXPECT_EQ(Edit(pool, 0)->Value(), TPropVariant(false));
  Apply();
  EXPECT_EQ(line->Scale(), 3);
  EXPECT_EQ(line->Param.Text, QStringLiteral("3"));

  Open(line);
  // Reopening turns the stored "3" back into the third box's tick.
  EXPECT_EQ(Edit(PoolTitled(QStringLiteral("目盛り")), 2)->Value(), TPropVariant(true));
  SetTitled(QStringLiteral("目盛り"), 1, true);
  Apply();
  EXPECT_EQ(line->Param.Text, QStringLiteral("2"));
}

TEST_F(NumberLinePagesTest, DivisionCountOutsideOneToFiftyIsRefused) {
  auto *lines = Put<TNumbers2>();
  Open(lines);
  EXPECT_EQ(Box()->PageControl1->tabText(2), QStringLiteral("目盛"));
  TValuePool *pool = PoolTitled(QStringLiteral("目盛り"));
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(Edit(pool, 0)->Value(), TPropVariant(int32_t(10)));
  // 0 and 51 lie just outside the two ends of the range. Release is called on the entry directly,
  // so the refusal comes without an Apply.
  for (int32_t refused : {80, 0, 51}) {
    pool->Entry()->Release(pool, lines, {TPropVariant(refused)});
    ASSERT_EQ(messages_->shown.size(), 1) << refused;
    // Taking the message out leaves the list empty, so each round counts only its own.
    EXPECT_EQ(messages_->shown.takeFirst(), QStringLiteral("1～50 を入力して下さい。"));
    EXPECT_EQ(lines->Parts(), 10);
  }
  SetTitled(QStringLiteral("目盛り"), 0, int32_t(3));
  Apply();
  EXPECT_TRUE(messages_->shown.isEmpty());
  EXPECT_EQ(lines->Parts(), 3);
}

TEST_F(NumberLinePagesTest, ProportionalTicksBoxHidesTheTicks) {
  auto *line = Put<TNumbersH>();
  Open(line);
  EXPECT_EQ(Box()->PageControl1->tabText(2), QStringLiteral("等分線"));
  TValuePool *pool = PoolTitled(QStringLiteral("等分線"));
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(Edit(pool, 0)->Value(), TPropVariant(true));
  SetTitled(QStringLiteral("等分線"), 0, false);
  Apply();
  // Here "3" stands for hidden ticks, whereas on the number line it is the third scale: the text's
  // meaning depends on the class.
  EXPECT_EQ(line->Param.Text, QStringLiteral("3"));
  EXPECT_FALSE(line->TicksShown());
}

} // namespace
} // namespace lumora::test
