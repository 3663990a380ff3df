#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

#include "app/ProgramClasses.h"
#include "core/drawable/ExecUndo.h"
#include "core/model/CoreContext.h"
#include "platform/system/Stream.h"
#include "presentation/ExUndo.h"
#include "presentation/ExecBook.h"
#include "presentation/ExecContext.h"
#include "presentation/ExecCreator.h"
#include "presentation/ExecSupport.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/BookStream.h"
#include "shell/controls/Action.h"
#include "shell/controls/ProgramTitle.h"
#include "shell/controls/ShellContext.h"
#include "shell/modes/CommandActions.h"
#include "shell/modes/ModeCreator.h"
#include "shell/startup/ProgramStart.h"
#include "shell/startup/Startup.h"
#include "tests/kinds/TestStart.h"

namespace lumora::test {
namespace {

// The program-wide objects live in the program's context: one reset
// forgets every one of them, and a new start begins from the defaults.
class ProgramContextTest : public ::testing::Test {
protected:
  void Start() {
    StartShell(
        CoreStartup({.RegisterClasses = RegisterProgramClasses, .ProgramFolder = dir_.path()}));
    InstallPresentation(TCoreContext::Get());
  }
  void TearDown() override { TCoreContext::Reset(); }

  QTemporaryDir dir_;
};

TEST_F(ProgramContextTest, OneResetForgetsEveryProgramWideObjectAndANewStartIsFresh) {
  ASSERT_TRUE(dir_.isValid());
  Start();
  TCoreContext &first = TCoreContext::Get();
  const QString title = ProgramTitle(first);
  // Objects owned outside the context, registered in it.
  std::unique_ptr<TExecBook> book = NewObject<TExecBook>();
  auto undo = std::make_unique<TExUndo>(book.get(), 50);
  std::unique_ptr<TAction> action = NewCommandAction(first, QStringLiteral("Probe"), [] {});
  {
    SetExecBook(TCoreContext::Get(), book.get());
    SetExecUndo(first, undo.get());
    ASSERT_EQ(CommandAction(first, QStringLiteral("Probe")), action.get());
    FillBookStream(first, nullptr);
    BookStream(first)->WriteBuffer("x", 1);
    SetWindowColor(first, 0x123456);
    ShellContextOf(first).ProgramTitle = QStringLiteral("別の題");
    CloseDlgRequest(first) = true;
    MonitorSetter(TCoreContext::Get()).setAuthorRect({1, 2, 3, 4});
    ShellContextOf(TCoreContext::Get()).TextFormDlgFactory = [] {
      return std::unique_ptr<QObject>();
    };
    ASSERT_EQ(ExecUndo(first), undo.get());
    ASSERT_NE(BookStream(first), nullptr);
    ASSERT_EQ(ProgramTitle(first), QStringLiteral("別の題"));
  }
  // An object that goes forgets itself.
  book.reset();
  EXPECT_EQ(ExecBook(TCoreContext::Get()), nullptr);

  TCoreContext::Reset();
  // Without a context the title is the built-in one.
  EXPECT_EQ(BuiltInProgramTitle(), title);
  // Nor is there a presentation part to hold a drag tracer.
  EXPECT_EQ(TCoreContext::Optional<TExecContext>(), nullptr);
  // An object freed after the reset finds nothing to forget.
  undo.reset();

  Start();
  TCoreContext &second = TCoreContext::Get();
  EXPECT_EQ(ExecBook(second), nullptr);
  EXPECT_EQ(BookStream(second), nullptr);
  EXPECT_TRUE(BookStreamEmpty(second));
  EXPECT_EQ(WindowColor(second), TColor(14014425));
  EXPECT_EQ(ProgramTitle(second), title);
  EXPECT_FALSE(CloseDlgRequest(second));
  EXPECT_TRUE(MonitorSetter(TCoreContext::Get()).authorRect().isEmpty());
  EXPECT_EQ(CommandAction(second, QStringLiteral("Probe")), nullptr);
  EXPECT_FALSE(ShellContextOf(TCoreContext::Get()).TextFormDlgFactory);
}

} // namespace
} // namespace lumora::test
