// The property box in the real author window, offscreen: the property
// command opens it on the selected figure, ticking the face's "透明" and
// applying takes the fill off the page, and the editor's undo brings it
// back.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "app/ProgramClasses.h"
#include "author_windows/PropBox.h"
#include "core/book/MetaBook.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/MakeInfo.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "platform/ui/MessageBox.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/BaseForm.h"
#include "shell/books/OpenFile.h"
#include "shell/commands/EditCommands.h"
#include "shell/modes/AuthorForm.h"
#include "shell/modes/AuthorHandler.h"
#include "shell/modes/ModeCreator.h"
#include "shell/startup/ProgramStart.h"
#include "shell/startup/Startup.h"
#include "shell/undo/AbUndo.h"
#include "tests/kinds/FigureKinds.h"
#include "tests/kinds/TestStart.h"
#include "tests/shell/modes/AuthorWindowClose.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

// The fixture starts the shell with its settings in a temporary folder. The test then builds the
// window into base_ and author_, which TearDown hands to CloseAuthorWindow with the earlier
// current folder. Results are checked twice, in the figure's parameters and in pixels grabbed from
// the base form, so a change that reaches only one of them fails.
class PropBoxWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    current_ = QDir::currentPath();
    // Set before StartShell, so a message raised during startup already goes to this box.
    SetMessageBox(std::make_unique<TStderrMessageBox>());
    StartShell(CoreStartup({.RegisterClasses = RegisterProgramClasses,
                            .ProgramFolder = dir_.path(),
                            .SettingsInFolder = true}));
    ObjClassList().Add<TTestRect>();
    TMakeInfo2::Get().NameParent().SetSleeper([](int) {});
    InstallPropertyBox(TCoreContext::Get());
  }
  // GoogleTest runs this even after a failed assertion in SetUp, so author_ and base_ can still be
  // null here.
  void TearDown() override { CloseAuthorWindow(author_, base_, current_); }

  QTemporaryDir dir_;
  QString current_;
  TBaseForm *base_ = nullptr;
  std::unique_ptr<TAuthorCreator> author_;
};

TEST_F(PropBoxWindowTest, TheFaceMadeSeeThroughLeavesThePageAndUndoBringsItBack) {
  base_ = new TBaseForm(TCoreContext::Get());
  author_ = std::make_unique<TAuthorCreator>(TCoreContext::Get(), base_);
  SysInfo().AuthorCreator = author_.get();
  NewEmptyBook(*author_->Book());
  std::unique_ptr<TTestRect> made = NewObject<TTestRect>();
  made->ReName(0);
  // The page takes ownership of the figure; rect is only a borrowed pointer to it.
  auto *rect = static_cast<TTestRect *>(author_->Book()->WorkPage->AddObj(std::move(made)));
  // The corners span 100 by 50 pixels, so the centre is (150, 125), the point that is both clicked
  // and sampled below.
  rect->Place({{100, 100}, {200, 100}, {200, 150}, {100, 150}});
  author_->AuthorConstruct(poDesktopCenter);
  TAuthorForm &form = *author_->Form();
  form.resize(1016, 736);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  // Each call grabs the form anew, so it reads the page as drawn at that moment.
  auto fill = [this] { return base_->grab().toImage().pixelColor(150, 125); };
  const QColor red(255, 0, 0);
  ASSERT_EQ(fill(), red);

  // The figure selected, then the property command.
  TAuthorHandler &handler = *author_->AuthorHandler();
  QTest::mouseClick(&handler, Qt::LeftButton, {}, QPoint(150, 125));
  ASSERT_EQ(handler.ActiveObj(), rect);
  ShowPropertyBoxExecute(handler, nullptr);
  auto *server = dynamic_cast<TPropBoxServer *>(handler.PropServ());
  ASSERT_NE(server, nullptr);
  TPropertyBox *box = server->Box();
  ASSERT_TRUE(box->isVisible());
  EXPECT_EQ(box->windowTitle(), QStringLiteral("プロパティ : ") + rect->Name);

  // The face panel's "透明", ticked by the teacher.
  QCheckBox *seeThrough = nullptr;
  // The tick box is found through the label beside it. Searching only direct children keeps a
  // label in a nested panel from matching.
  for (QCheckBox *check : box->PropPages[0]->findChildren<QCheckBox *>()) {
    QWidget *panel = check->parentWidget();
    for (QLabel *label : panel->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
      if (label->text().trimmed() == QStringLiteral("面")) seeThrough = check;
  }
  ASSERT_NE(seeThrough, nullptr);
  QTest::mouseClick(seeThrough, Qt::LeftButton, {}, seeThrough->rect().center());
  ASSERT_TRUE(seeThrough->isChecked());
  QTest::mouseClick(box->OkBotton, Qt::LeftButton);
  // The tick is the inverse of the parameter: ticked means Coating is false.
  EXPECT_FALSE(rect->Param.Coating);
  EXPECT_NE(fill(), red);
  EXPECT_EQ(fill(), QColor(Qt::white));

  // The box closes by its own button without another apply; the editor's
  // undo gives the fill back.
  box->close();
  EXPECT_EQ(handler.PropServ(), nullptr);
  // One undo must reverse the whole apply, and on the same object, since rect is read again
  // afterwards.
  EditUndo1Execute(handler);
  EXPECT_TRUE(rect->Param.Coating);
  EXPECT_EQ(fill(), red);
}

} // namespace
} // namespace lumora::test
