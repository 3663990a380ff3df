// The dimension line in the real program: its label typed through the
// palette, kept across the switch to presentation and back, and a palette
// left bound to a line that was deleted and brought back by undo.
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <set>

#include "core/model/CoreContext.h"
#include "figures/DimensionInput.h"
#include "figures/DimensionLine.h"
#include "shell/books/AuthorBook.h"
#include "shell/modes/ModeWindows.h"
#include "tests/support/StartedContext.h"
#include "tests/teaching_tools/ToolsFixture.h"

namespace lumora::test {
namespace {

class DimensionLineWindowsTest : public ToolsWindowsFixture {
protected:
  void RegisterKinds() override { InstallDimensionInput(TCoreContext::Get()); }

  // The dimension lines of aPage.
  static std::vector<TDimensionLine *> Lines(TMetaPage *aPage) {
    std::vector<TDimensionLine *> lines;
    for (int k = 0; aPage && k < aPage->Count(); ++k)
      if (auto *line = dynamic_cast<TDimensionLine *>(aPage->Items(k))) lines.push_back(line);
    return lines;
  }
  // The label controls on the page surface that show.
  std::set<QWidget *> ShownLabels() {
    std::set<QWidget *> shown;
    for (QWidget *w : program_->Base().findChildren<QWidget *>(QStringLiteral("CenterLabel")))
      if (w->isVisible()) shown.insert(w);
    return shown;
  }
  static void Click(QStringView aCaption) {
    TuDimensionInputForm *palette = DimensionInputForm(TCoreContext::Get());
    ASSERT_NE(palette, nullptr);
    for (int k = 0; k < TuDimensionInputForm::kPanelCount; ++k)
      if (palette->Panel(k)->text() == aCaption) {
        QTest::mouseClick(palette->Panel(k), Qt::LeftButton);
        return;
      }
    ADD_FAILURE() << "no panel";
  }
  // A new line on the author page shown (or on its common page), drawn at
  // (300, 250).
  TDimensionLine *Place(bool aOnCommonPage = false) {
    TMetaPage *page = Author()->Book()->WorkPage;
    if (aOnCommonPage) page = page->Page0();
    auto *line = static_cast<TDimensionLine *>(
        page->AddObj(std::unique_ptr<TCommonObj>(NewObject<TDimensionLine>())));
    line->ReName(0);
    line->Move({300, 250});
    line->ReMake();
    return line;
  }
};

TEST_F(DimensionLineWindowsTest, TheLabelTypedThroughThePaletteCrossesToPresentationAndBack) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  TDimensionLine *line = Place();
  QLineEdit *edit = line->CenterLabel();
  ASSERT_NE(edit, nullptr);
  ASSERT_TRUE(edit->isVisible());
  EXPECT_EQ(edit->geometry(), QRect(270, 188, 60, 28));
  QTest::mouseDClick(edit, Qt::LeftButton);
  ASSERT_EQ(DimensionInputForm(TCoreContext::Get())->InputEdit(), edit);
  CloseDlgRequest(TCoreContext::Get()) = false;
  for (const char16_t *caption : {u"2", u"＋", u"3"})
    Click(caption);
  EXPECT_EQ(line->LabelText(), QStringLiteral("2＋3"));
  // Closing the book now asks whether to save the label.
  EXPECT_TRUE(CloseDlgRequest(TCoreContext::Get()));
  DimensionInputForm(TCoreContext::Get())->hide();
  // One on the common page shows behind every page.
  TDimensionLine *common = Place(true);
  common->Move({0, 200});
  common->ReMake();
  ASSERT_NE(common->CenterLabel(), nullptr);
  EXPECT_TRUE(common->CenterLabel()->isVisible());

  // Ctrl+Enter with the caret in the label presents the book.
  ASSERT_TRUE(Activate(Author()->Form()));
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
  ASSERT_TRUE(WaitFor([] {
    return SysInfo().SysMode() == smExec && Exec()->Form() && Exec()->Form()->isVisible();
  }));
  ASSERT_TRUE(Activate(Exec()->Form()));
  std::vector<TDimensionLine *> shown = Lines(Page());
  ASSERT_EQ(shown.size(), 1u);
  std::vector<TDimensionLine *> behind = Lines(Page()->Page0());
  ASSERT_EQ(behind.size(), 1u);
  ASSERT_NE(behind[0]->CenterLabelExec(), nullptr);
  QLabel *panel = shown[0]->CenterLabelExec();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->text(), QStringLiteral("2＋3"));
  // Only the panel shows: the author's edit went with its page.
  EXPECT_EQ(ShownLabels(), (std::set<QWidget *>{behind[0]->CenterLabelExec(), panel}));
  // A line made on the presented page (as undo brings one back) shows its
  // panel without the page opening again.
  auto *made = static_cast<TDimensionLine *>(
      Page()->AddObj(std::unique_ptr<TCommonObj>(NewObject<TDimensionLine>())));
  made->ReName(0);
  made->SetLabelText(QStringLiteral("9"));
  made->ReMake();
  made->SetVisible(true);
  ASSERT_NE(made->CenterLabelExec(), nullptr);
  EXPECT_TRUE(made->CenterLabelExec()->isVisible());
  made->SetVisible(false);
  EXPECT_FALSE(made->CenterLabelExec()->isVisible());

  Key(Qt::Key_Return, Qt::AltModifier);
  ASSERT_TRUE(WaitFor([] {
    return SysInfo().SysMode() == smAuthor && Author()->Form() && Author()->Form()->isVisible();
  }));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  std::vector<TDimensionLine *> back = Lines(Author()->Book()->WorkPage);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0]->LabelText(), QStringLiteral("2＋3"));
  ASSERT_NE(back[0]->CenterLabel(), nullptr);
  EXPECT_EQ(back[0]->CenterLabel()->text(), QStringLiteral("2＋3"));
  std::vector<TDimensionLine *> commonBack = Lines(Author()->Book()->WorkPage->Page0());
  ASSERT_EQ(commonBack.size(), 1u);
  EXPECT_EQ(ShownLabels(),
            (std::set<QWidget *>{back[0]->CenterLabel(), commonBack[0]->CenterLabel()}));
}

// Deleting the line frees the label the palette is bound to; undo brings
// back a new line: the palette types into neither.
TEST_F(DimensionLineWindowsTest, APaletteBoundToADeletedLineTypesNowhere) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  TDimensionLine *line = Place();
  line->SetLabelText(QStringLiteral("5"));
  QTest::mouseDClick(line->CenterLabel(), Qt::LeftButton);
  TuDimensionInputForm *palette = DimensionInputForm(TCoreContext::Get());
  ASSERT_EQ(palette->InputEdit(), line->CenterLabel());

  ASSERT_TRUE(Activate(Author()->Form()));
  Key(Qt::Key_A, Qt::ControlModifier);
  Key(Qt::Key_Delete);
  EXPECT_TRUE(Lines(Author()->Book()->WorkPage).empty());
  EXPECT_EQ(palette->InputEdit(), nullptr);
  EXPECT_TRUE(ShownLabels().empty());
  Click(u"7");

  Key(Qt::Key_Z, Qt::ControlModifier);
  std::vector<TDimensionLine *> back = Lines(Author()->Book()->WorkPage);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0]->LabelText(), QStringLiteral("5"));
  EXPECT_EQ(palette->InputEdit(), nullptr);
  Click(u"8");
  EXPECT_EQ(back[0]->LabelText(), QStringLiteral("5"));
  ASSERT_NE(back[0]->CenterLabel(), nullptr);
  EXPECT_TRUE(back[0]->CenterLabel()->isVisible());
}

// The labels go with their pages: turned away they hide, a line drawn on a
// page not shown (as its thumbnail is made) shows nothing, and both show
// when their page is turned to again.
TEST_F(DimensionLineWindowsTest, LabelsShowOnlyOnThePageShown) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  TAuthorBook *book = Author()->Book();
  TMetaPage *first = book->WorkPage;
  QPointer<QLineEdit> shown = Place()->CenterLabel();
  ASSERT_TRUE(shown && shown->isVisible());
  book->CreatePageAt(1);
  ASSERT_GE(book->Count(), 3);
  book->SetPage(2);
  ASSERT_NE(book->WorkPage, first);
  EXPECT_FALSE(shown->isVisible());
  auto *other = static_cast<TDimensionLine *>(
      first->AddObj(std::unique_ptr<TCommonObj>(NewObject<TDimensionLine>())));
  other->ReName(0);
  other->ReMake();
  QPointer<QLineEdit> hidden = other->CenterLabel();
  ASSERT_TRUE(hidden);
  EXPECT_FALSE(hidden->isVisible());
  EXPECT_TRUE(ShownLabels().empty());
  book->SetPage(1);
  EXPECT_TRUE(shown->isVisible());
  EXPECT_TRUE(hidden->isVisible());
  EXPECT_EQ(ShownLabels().size(), 2u);
}

} // namespace
} // namespace lumora::test
