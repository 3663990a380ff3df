// The copy action's page "実行" of the property box: scaling on and off in
// percent, the step's x and y and the limit, each kept in its range and
// written back into the action's code.
#include <gtest/gtest.h>

#include "presentation/CopyPaste.h"
#include "tests/author_windows/PropBoxFixture.h"

namespace lumora::test {
namespace {

// Puts a copy action on the page, opens the property box on it, changes panel values by title and
// record number, and applies them. The results are read back from the action itself and from its
// code text. One test follows accepted values through to the new code, the other checks that
// refused values leave the action as it was.
class CopyPagesTest : public BoxTest {};

TEST_F(CopyPagesTest, ThePanelsSetScalingStepAndLimit) {
  auto *copy = Put<TFor_Copy>();
  // The code reads as 2, 025, 010 and limit 5: the leading 2 goes with a negative x and a positive
  // y, giving -25 and 10. After Apply a leading 3 goes with +40 and -600, hence 3040600*12.
  copy->Param.Text = QStringLiteral("2025010*5");
  copy->ReMake();
  Open(copy);
  TPropertyBox *box = Box();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->PageControl1->tabText(1), QStringLiteral("実行"));
  EXPECT_EQ(Edit(PoolTitled(QStringLiteral("増幅X")), 0)->Value(), TPropVariant(int32_t(-25)));
  EXPECT_EQ(Edit(PoolTitled(QStringLiteral("増幅Y")), 0)->Value(), TPropVariant(int32_t(10)));
  EXPECT_EQ(Edit(PoolTitled(QStringLiteral("制限数")), 0)->Value(), TPropVariant(int32_t(5)));

  // Record 0 switches scaling on and record 1 holds the percentage, so 150 becomes a factor of
  // 1.5.
  SetTitled(QStringLiteral("拡 縮"), 0, true);
  SetTitled(QStringLiteral("拡 縮"), 1, int32_t(150));
  SetTitled(QStringLiteral("増幅X"), 0, int32_t(40));
  // The lowest y still accepted; -601 is refused in the next test.
  SetTitled(QStringLiteral("増幅Y"), 0, int32_t(-600));
  SetTitled(QStringLiteral("制限数"), 0, int32_t(12));
  Apply();
  EXPECT_TRUE(messages_->shown.isEmpty());
  EXPECT_TRUE(copy->ActParam.ExeType.Contains(exScaling));
  EXPECT_DOUBLE_EQ(copy->ActParam.Scaling, 1.5);
  EXPECT_EQ(copy->OffsetPos(), (TPoint{40, -600}));
  EXPECT_EQ(copy->CoPyLimit, 12);
  EXPECT_EQ(copy->Param.Text, QStringLiteral("3040600*12"));
}

TEST_F(CopyPagesTest, AValueBeyondItsRangeChangesNothing) {
  struct Case {
    const char16_t *panel;
    int record;
    int32_t value;
  };
  // Values just outside the ends: x beyond 800 either way, y beyond 600, the limit outside 1 to
  // 999, the percentage outside 1 to 10000.
  const Case cases[] = {
      {u"増幅X", 0, 801}, {u"増幅X", 0, -801},  {u"増幅Y", 0, 601}, {u"増幅Y", 0, -601},
      {u"制限数", 0, 0},  {u"制限数", 0, 1000}, {u"拡 縮", 1, 0},   {u"拡 縮", 1, 10001},
  };
  for (const Case &c : cases) {
    const QString panel = QString::fromUtf16(c.panel);
    SCOPED_TRACE(panel.toStdString() + " " + std::to_string(c.value));
    auto *copy = Put<TFor_Copy>();
    copy->ActParam.Scaling = 1;
    copy->ReMake();
    // Taken after ReMake, so it is the code of an untouched action.
    const QString text = copy->Param.Text;
    Open(copy);
    SetTitled(panel, c.record, c.value);
    Apply();
    EXPECT_EQ(copy->Param.Text, text);
    EXPECT_EQ(copy->OffsetPos(), (TPoint{25, 10}));
    EXPECT_EQ(copy->CoPyLimit, 999);
    EXPECT_DOUBLE_EQ(copy->ActParam.Scaling, 1);
    // Messages and server are dropped so that the next case starts afresh with its own action.
    messages_->shown.clear();
    server_.reset();
  }
}

} // namespace
} // namespace lumora::test
