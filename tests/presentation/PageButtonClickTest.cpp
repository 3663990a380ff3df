// The page buttons and page jumps as the presentation handler runs them: a
// click on a forward button pages on once the event loop is at rest, and
// a click that reaches a random page whose range is no number shows the
// teacher a Japanese message naming the action, and nothing jumps.
#include <QTest>
#include <gtest/gtest.h>

#include "core/book/MetaBook.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/ObjPool.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "presentation/ExecHandler.h"
#include "presentation/PageActions.h"
#include "presentation/PageControl.h"
#include "presentation/StampButtons.h"
#include "shell/books/AuthorBook.h"
#include "tests/shell/ShellFixtures.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

class PageButtonClickTest : public HandlerFixture<TExecHandler> {
protected:
  std::unique_ptr<IMessageBox> NewMessageBox() override {
    auto box = std::make_unique<TRecordBox>();
    messages_ = box.get();
    return box;
  }
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(HandlerFixture::SetUp());
    SysInfo().SetGrabHandle(handler_);
    SysInfo().SetSysMode(smExec);
    book_->CreatePageAt(1);
    book_->SetPage(1);
  }
  template <class T = TCommonObj> T *Make(const QString &aKind) {
    std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(aKind);
    return made ? dynamic_cast<T *>(Page().AddObj(std::move(made))) : nullptr;
  }

  TRecordBox *messages_ = nullptr;
};

TEST_F(PageButtonClickTest, AClickOnTheForwardButtonPagesOnAtRest) {
  auto *forward = Make<TStampCompo>(QStringLiteral("次ページボタン"));
  ASSERT_NE(forward, nullptr);
  forward->Move(TRealPoint{200, 150});
  const TPoint at = RealPointToPoint(forward->BCenter());
  Click(at.X, at.Y);
  EXPECT_EQ(book_->Page(), 1);
  EXPECT_EQ(PageControl(TCoreContext::Get()).DelayAction(), TPageAction::GotoPage);
  PageControl(TCoreContext::Get()).Idle();
  EXPECT_EQ(book_->Page(), 2);
  EXPECT_TRUE(messages_->shown.isEmpty());
}

TEST_F(PageButtonClickTest, ARandomRangeThatIsNoNumberIsSaidInJapaneseAndNothingJumps) {
  auto *random = Make<TRandom_Page>(QStringLiteral("ランダムページ制御"));
  ASSERT_NE(random, nullptr);
  random->ActParam.Text = QStringLiteral("十");
  TTestRect *figure = PlaceFigure(&Page(), 100, 100);
  figure->Param.ActType = {atShow, atAction};
  figure->SetLinkedObj(random);
  QTest::mouseClick(handler_, Qt::LeftButton, {}, QPoint(150, 120));
  ASSERT_EQ(messages_->shown.size(), 1);
  EXPECT_EQ(messages_->shown[0],
            random->Name + QStringLiteral("：終了頁「十」は整数ではありません。"));
  EXPECT_FALSE(PageControl(TCoreContext::Get()).DelayAction());
  EXPECT_EQ(book_->Page(), 1);
}

} // namespace
} // namespace lumora::test
