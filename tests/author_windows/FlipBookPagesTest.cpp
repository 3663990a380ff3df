// The flip-book's own page "間隔等": the interval with its priority, the
// overlap and the repeat pair, shown from the object and applied back.
#include <gtest/gtest.h>

#include "programs/FlipBook.h"
#include "tests/author_windows/PropBoxFixture.h"

namespace lumora::test {
namespace {

using FlipBookPagesTest = BoxTest;

// Puts a flip-book on the page, opens the property box on it and checks both directions: the
// fields filled from the object, then field edits that Apply writes into its Param and ActParam.
// Fields are found by group title and zero-based index, so reordering the entries of a group
// breaks these tests.
TEST_F(FlipBookPagesTest, ANewFlipBookShowsItsDefaultsAndAStoredZeroIntervalBecomesOneSecond) {
  auto *book = Put<TParara>();
  // Stored before Open, because the box takes its values from the object then: the 0 comes out as
  // kInterval, shown as 10.
  book->Param.SetObjValue(0);
  Open(book);
  EXPECT_EQ(Box()->PageControl1->tabText(1), QStringLiteral("間隔等"));
  EXPECT_EQ(book->Interval(), TParara::kInterval);
  TValuePool *time = PoolTitled(QStringLiteral("時 間"));
  ASSERT_NE(time, nullptr);
  EXPECT_EQ(Edit(time, 0)->Value(), TPropVariant(int32_t(10)));
  EXPECT_EQ(Edit(time, 1)->Value(), TPropVariant(true));
  EXPECT_EQ(Edit(PoolTitled(QStringLiteral("重ねる")), 0)->Value(), TPropVariant(false));
  TValuePool *repeat = PoolTitled(QStringLiteral("繰返し"));
  ASSERT_NE(repeat, nullptr);
  EXPECT_EQ(Edit(repeat, 0)->Value(), TPropVariant(false));
  EXPECT_EQ(Edit(repeat, 1)->Value(), TPropVariant(false));
  EXPECT_EQ(Edit(repeat, 2)->Value(), TPropVariant(int32_t(1)));
}

TEST_F(FlipBookPagesTest, ApplyingSetsTheIntervalOverlapAndRepeat) {
  auto *book = Put<TParara>();
  Open(book);
  SetTitled(QStringLiteral("時 間"), 0, int32_t(25));
  SetTitled(QStringLiteral("時 間"), 1, false);
  SetTitled(QStringLiteral("重ねる"), 0, true);
  SetTitled(QStringLiteral("繰返し"), 1, true);
  SetTitled(QStringLiteral("繰返し"), 2, int32_t(3));
  Apply();
  EXPECT_EQ(book->Interval(), 25);
  // Clearing the second time box takes etOrder out of the action types.
  EXPECT_FALSE(book->Param.ActType.Contains(etOrder));
  EXPECT_TRUE(book->ActParam.ExeType.Contains(exMove));
  EXPECT_TRUE(book->ActParam.ExeType.Contains(exExec));
  // The second repeat box gives mode -1; the number 3 is held apart, in Value2().
  EXPECT_EQ(book->ActParam.Value, -1);
  EXPECT_EQ(book->ActParam.Value2(), 3);

  // Neither repeat box: the repeat is off, its mode 0.
  Open(book);
  // The box was opened afresh, so this tick is worked out from the stored object.
  EXPECT_EQ(Edit(PoolTitled(QStringLiteral("繰返し")), 1)->Value(), TPropVariant(true));
  SetTitled(QStringLiteral("繰返し"), 1, false);
  Apply();
  EXPECT_FALSE(book->ActParam.ExeType.Contains(exExec));
  EXPECT_EQ(book->ActParam.Value, 0);
}

} // namespace
} // namespace lumora::test
