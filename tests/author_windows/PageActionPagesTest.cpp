// The own panels of the timer event ("タイマー": its delay in seconds, 0 to
// 999, on the tab it names "実行") and of the page-clear button ("実　行":
// whether a page opened again is reset).
#include <gtest/gtest.h>

#include "presentation/PageActions.h"
#include "presentation/StampButtons.h"
#include "tests/author_windows/PropBoxFixture.h"

namespace lumora::test {
namespace {

using PageActionPagesTest = BoxTest;

TEST_F(PageActionPagesTest, TheTimerPanelSetsTheDelayInSecondsFromZeroTo999) {
  auto *timer = Put<TLMTimer>();
  Open(timer);
  EXPECT_EQ(Box()->PageControl1->tabText(1), QStringLiteral("実行"));
  TValuePool *pool = PoolTitled(QStringLiteral("タイマー"));
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(Edit(pool, 1)->Value(), TPropVariant(int32_t(5)));
  for (int32_t seconds : {12, 0}) {
    SetTitled(QStringLiteral("タイマー"), 1, seconds);
    Apply();
    EXPECT_EQ(timer->Param.ObjValue(), seconds * 1000);
    Open(timer);
  }
  timer->Param.SetObjValue(2500);
  Open(timer);
  EXPECT_EQ(Edit(PoolTitled(QStringLiteral("タイマー")), 1)->Value(), TPropVariant(int32_t(2)))
      << "to the nearest second, halves to even";
  // Beyond 999 the field takes nothing: the delay stays.
  for (int32_t refused : {1000, -1}) {
    SetTitled(QStringLiteral("タイマー"), 1, refused);
    Apply();
    EXPECT_EQ(timer->Param.ObjValue(), 2500) << refused;
    Open(timer);
  }
}

TEST_F(PageActionPagesTest, ThePageClearPanelSwitchesTheResetOnPageOpen) {
  auto *button = Put<TPageClearButton>();
  ASSERT_NE(button->Stamp(), nullptr);
  for (bool on : {true, false}) {
    Open(button);
    TValuePool *pool = PoolTitled(QStringLiteral("実　行"));
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(Edit(pool, 1)->Value(), TPropVariant(!on));
    SetTitled(QStringLiteral("実　行"), 1, on);
    Apply();
    EXPECT_EQ(button->Param.ObjValue(), on ? 9 : 0);
  }
}

} // namespace
} // namespace lumora::test
