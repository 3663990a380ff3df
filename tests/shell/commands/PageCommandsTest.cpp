// The page commands on an author book: turning pages at both ends, the
// common page, adding and deleting pages with the delete question, and the
// page-number dialog.
#include "shell/commands/PageCommands.h"
#include "core/model/CoreContext.h"

#include <QPushButton>
#include <QStringList>
#include <QTest>

#include "core/model/LeafObj.h"
#include "shell/commands/PageNoDlg.h"
#include "shell/controls/XSpinEdit.h"
#include "shell/modes/ModeCreator.h"
#include "tests/shell/commands/CommandFixture.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

// A page jump ("ページ制御"): its action text names the page it goes to.
class TPageJump : public TActionObj {
  LUMORA_OBJECT(TPageJump, TActionObj)
public:
  static constexpr bool kJumpsToPage = true;
  static TObjInfo GetObjInfo() {
    TObjInfo info;
    info.IndexNo = 301;
    info.ClassName = QStringLiteral("アクション");
    info.Name = QStringLiteral("ページ制御");
    info.FormType = {otAction};
    return info;
  }
  using TActionObj::DrawObj;
  // Draws nothing, as these tests look only at the action's parameters. Overriding one overload
  // hides the base's others, so the using-declaration above brings them back.
  void DrawObj(TCanvas &, std::span<const TRealPoint>) override {}

protected:
  TPageJump() {
    Param.ObjName = QStringLiteral("ページ制御");
    FVisible = true;
  }
};

// Stands in for the user at the delete question: the text of each question is kept in asked_, and
// answer_ is given back as the reply. GoogleTest makes a new fixture for each test, so both start
// afresh.
class PageCommandsTest : public CommandFixture {
protected:
  void SetUp() override {
    CommandFixture::SetUp();
    // answer_ is read when the question comes, not when the prompt is installed, so a test may
    // change it between two deletions.
    PageDeletePrompt(TCoreContext::Get()) = [this](const QString &aMessage) {
      asked_ << aMessage;
      return answer_;
    };
  }
  void RegisterKinds() override {
    CommandFixture::RegisterKinds();
    ObjClassList().Add<TPageJump>();
  }
  // Pages 1 .. aLast (the common page besides), page 1 shown.
  void Pages(int aLast) {
    // Count() includes the common page at index 0, hence <=: Pages(3) adds until Count() is 4,
    // giving indexes 0 to 3. A book that already has more keeps them.
    while (book_->Count() <= aLast)
      book_->AddPage();
    book_->SetPage(1);
  }

  QStringList asked_;
  bool answer_ = true;
};

TEST_F(PageCommandsTest, PageKeysStopAtTheEnds) {
  Pages(3);
  struct Case {
    int from;
    bool next;
    int to;
  };
  // Going back from page 1 stays there and does not reach the common page, though going forward
  // from the common page leads to page 1. At page 3, the last, going forward stays.
  for (const Case &c : {Case{1, false, 1}, Case{2, false, 1}, Case{0, false, 0}, Case{3, true, 3},
                        Case{1, true, 2}, Case{0, true, 1}}) {
    SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.from).arg(c.next).toStdString());
    book_->SetPage(c.from);
    if (c.next)
      NextPageExecute(*book_, *handler_);
    else
      PrePageExecute(*book_, *handler_);
    EXPECT_EQ(book_->Page(), c.to);
  }
  // The common page from any page above it; page-number jumps by number.
  book_->SetPage(2);
  CommonPageExecute(*book_, *handler_);
  EXPECT_EQ(book_->Page(), 0);
  GotoPage(*book_, *handler_, 3);
  EXPECT_EQ(book_->Page(), 3);
  GotoPage(*book_, *handler_, 9);
  EXPECT_EQ(book_->Page(), 3);
}

TEST_F(PageCommandsTest, AddingAPageFollowsTheCurrentAndMarksTheDocument) {
  Pages(2);
  // Pages(2) leaves a count of 3 with page 1 shown. The new page makes it 4 and is shown as page
  // 2, right after the old current page.
  NewPageExecute(*book_, *handler_);
  EXPECT_EQ(book_->Count(), 4);
  EXPECT_EQ(book_->Page(), 2);
  EXPECT_TRUE(CloseDlgRequest(TCoreContext::Get()));
}

TEST_F(PageCommandsTest, DeletingAsksWithThePageNumberAndNeverTakesTheCommonPage) {
  Pages(3);
  book_->SetPage(0);
  EXPECT_FALSE(RemovePageExecute(*book_, *handler_));
  // The common page is refused before the question, not by its answer: answer_ is still true here.
  EXPECT_TRUE(asked_.isEmpty());
  EXPECT_EQ(book_->Count(), 4);
  // Declined: the page stays.
  book_->SetPage(2);
  answer_ = false;
  EXPECT_FALSE(RemovePageExecute(*book_, *handler_));
  EXPECT_EQ(asked_, QStringList{QStringLiteral("2頁を削除します。")});
  EXPECT_EQ(book_->Count(), 4);
  // The close request tells whether the document counts as changed: a declined deletion must leave
  // it false, the confirmed one below turns it true.
  EXPECT_FALSE(CloseDlgRequest(TCoreContext::Get()));
  answer_ = true;
  // Taken before page 2 goes, to show that the same page object moves down from index 3 to 2 and
  // is not made anew.
  TMetaPage *third = book_->Pages(3);
  EXPECT_TRUE(RemovePageExecute(*book_, *handler_));
  EXPECT_EQ(book_->Count(), 3);
  EXPECT_EQ(book_->Pages(2), third);
  EXPECT_TRUE(CloseDlgRequest(TCoreContext::Get()));
}

TEST_F(PageCommandsTest, APageJumpToTheLastPageIsWarnedAboutAndEmptiedWhenConfirmed) {
  Pages(3);
  book_->SetPage(1);
  std::unique_ptr<TPageJump> made = NewObject<TPageJump>();
  made->ActParam.Text = QStringLiteral("3");
  made->ActParam.Value = 3;
  // The page takes ownership; jump only points at the object. It stays valid to the end because
  // page 3 is deleted, not page 1, which holds it.
  auto *jump = static_cast<TPageJump *>(book_->Pages(1)->AddObj(std::move(made)));
  book_->SetPage(3);
  answer_ = false;
  EXPECT_FALSE(RemovePageExecute(*book_, *handler_));
  // An assertion, since asked_[0] is read next. The one question is the warning about the jump;
  // declining it ends the command with no second question.
  ASSERT_EQ(asked_.size(), 1);
  EXPECT_EQ(asked_[0],
            QStringLiteral("1ページ内の\"頁送り\"が無効になります\rそれでも続行しますか "));
  EXPECT_EQ(jump->ActParam.Text, QStringLiteral("3"));
  answer_ = true;
  EXPECT_TRUE(RemovePageExecute(*book_, *handler_));
  EXPECT_TRUE(jump->ActParam.Text.isEmpty());
  EXPECT_EQ(book_->Count(), 3);
}

TEST_F(PageCommandsTest, PageNumberDialogGoesToTheChosenPageUnlessCancelled) {
  Pages(3);
  int shownPage = -1, shownCount = -1;
  int answer = 3;
  PageNoPrompt(TCoreContext::Get()) = [&](int aPage, int aCount) {
    shownPage = aPage;
    shownCount = aCount;
    return answer;
  };
  PageNoExecute(*book_, *handler_);
  EXPECT_EQ(shownPage, 1);
  EXPECT_EQ(shownCount, 4);
  EXPECT_EQ(book_->Page(), 3);
  // A negative answer means cancelled: the page stays at 3, where the first answer took it.
  answer = -1;
  PageNoExecute(*book_, *handler_);
  EXPECT_EQ(book_->Page(), 3);
}

TEST_F(PageCommandsTest, PageNumberDialogAnswersOneForOkTwoForCancelAndFillsAnEmptyEdit) {
  TPageNoDlg dialog(nullptr, 2, WindowColor(TCoreContext::Get()));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("ページ指定"));
  EXPECT_EQ(dialog.NoEdit->MinValue(), 1);
  EXPECT_EQ(dialog.NoEdit->Value(), 2);
  // A cleared edit shows "0", and no page is below 1 or above the count.
  dialog.NoEdit->setText(QString());
  QTest::mouseClick(dialog.Button1, Qt::LeftButton);
  EXPECT_EQ(dialog.result(), TPageNoDlg::kOK);
  EXPECT_EQ(dialog.NoEdit->text(), QStringLiteral("1"));
  dialog.NoEdit->SetMaxValue(4);
  dialog.NoEdit->setText(QStringLiteral("9"));
  // Called directly in place of leaving the edit: 9 is above the maximum of 4 just set and is
  // brought down to it.
  dialog.NoEditExit();
  EXPECT_EQ(dialog.NoEdit->Value(), 4);
  QTest::mouseClick(dialog.Button2, Qt::LeftButton);
  EXPECT_EQ(dialog.result(), TPageNoDlg::kCancel);
  // The close box counts as Cancel.
  dialog.setResult(0);
  // The result was put back to 0 above, so kCancel can come only from this call and not from the
  // earlier click. QDialog's own reject() would leave 0.
  dialog.reject();
  EXPECT_EQ(dialog.result(), TPageNoDlg::kCancel);
}

} // namespace
} // namespace lumora::test
