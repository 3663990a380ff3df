// The page-size dialog: a chosen size is applied to the author book and
// laid out; another size by the edits; Cancel puts back the size and the
// window bounds the dialog started with.
#include "shell/commands/WinSizeForm.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "shell/controls/NumEdit.h"
#include "tests/shell/commands/CommandFixture.h"

namespace lumora::test {
namespace {

// Clicks through the page-size dialog with simulated mouse presses and checks what reaches the
// book, the window and a layout counter. SetUp gives the window known bounds, then builds the form
// with a callback that counts layouts, so a test can tell an apply that laid out from one that was
// skipped. The first test walks the fixed sizes and then cancels, the second types a size and
// mixes OK with Apply.
class WinSizeFormTest : public CommandFixture {
protected:
  void SetUp() override {
    CommandFixture::SetUp();
    // Must come before the form is built, since Cancel is expected to bring back exactly this
    // rectangle.
    window_->setGeometry(40, 50, 900, 700);
    form = std::make_unique<TWinSizeForm>(book_.get(), window_.get(), [this] { ++layouts; });
  }
  QSize BookSize() const { return {book_->WinWidth, book_->WinHeight}; }

  std::unique_ptr<TWinSizeForm> form;
  int layouts = 0;
};

TEST_F(WinSizeFormTest, ChosenSizesApplyAndCancelRestoresTheStart) {
  EXPECT_EQ(form->windowTitle(), QStringLiteral("画面プロパティ"));
  EXPECT_EQ(form->RadioGroup1->title(), QStringLiteral("キャンバス"));
  EXPECT_FALSE(form->WidthEdit->isEnabled());
  EXPECT_EQ(form->WidthEdit->text(), QStringLiteral("800"));
  const QSize sizes[4] = {{800, 600}, {960, 720}, {960, 600}, {1152, 720}};
  for (int i = 0; i < 4; ++i) {
    QTest::mouseClick(form->Items[i], Qt::LeftButton);
    EXPECT_EQ(form->ItemIndex(), i);
    EXPECT_FALSE(form->Applied());
    QTest::mouseClick(form->ApplyBtn, Qt::LeftButton);
    EXPECT_EQ(BookSize(), sizes[i]);
    EXPECT_EQ(form->WidthEdit->text(), QString::number(sizes[i].width()));
    EXPECT_TRUE(form->Applied());
  }
  // One layout for each Apply: the first choice, 800 x 600, equals the starting size and still
  // counts.
  EXPECT_EQ(layouts, 4);
  EXPECT_TRUE(form->Items[3]->text().startsWith(QStringLiteral("ワイド（大）")));
  // Moves the window off its starting bounds so that the restore shows; Cancel also lays out once
  // more, which makes five.
  window_->setGeometry(10, 10, 1300, 900);
  QTest::mouseClick(form->CancelBtn, Qt::LeftButton);
  EXPECT_EQ(BookSize(), QSize(800, 600));
  EXPECT_EQ(window_->geometry(), QRect(40, 50, 900, 700));
  EXPECT_EQ(layouts, 5);
  EXPECT_EQ(form->result(), QDialog::Rejected);
}

TEST_F(WinSizeFormTest, OtherSizesComeFromTheEditsAndBadNumbersKeepTheSize) {
  QTest::mouseClick(form->Items[1], Qt::LeftButton);
  QTest::mouseClick(form->EtcButton, Qt::LeftButton);
  EXPECT_TRUE(form->WidthEdit->isEnabled());
  EXPECT_EQ(form->ItemIndex(), -1);
  form->WidthEdit->setText(QStringLiteral("1024"));
  form->HeightEdit->setText(QStringLiteral("768"));
  EXPECT_FALSE(form->Applied());
  // No Apply came first, so OK itself has to apply the pending 1024 x 768 before it accepts.
  QTest::mouseClick(form->OKBtn, Qt::LeftButton);
  EXPECT_EQ(BookSize(), QSize(1024, 768));
  EXPECT_EQ(form->result(), QDialog::Accepted);
  // A width of 0 is no page size.
  form->HeightEdit->setText(QStringLiteral("0"));
  QTest::mouseClick(form->ApplyBtn, Qt::LeftButton);
  EXPECT_EQ(BookSize(), QSize(1024, 768));
  // OK after Apply does not apply again.
  const int before = layouts;
  QTest::mouseClick(form->OKBtn, Qt::LeftButton);
  EXPECT_EQ(layouts, before);
}

} // namespace
} // namespace lumora::test
