// The command module as the start-up makes it: the product title of the
// settings, the names taken over from the stand-ins, and commands without
// an effect yet shown disabled.
#include <QGuiApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/ProgramClasses.h"
#include "core/model/CoreContext.h"
#include "core/system/SysContext.h"
#include "platform/system/Registry.h"
#include "platform/ui/MessageBox.h"
#include "shell/commands/CommandModule.h"
#include "shell/commands/UserAction.h"
#include "shell/controls/Action.h"
#include "shell/controls/ProgramTitle.h"
#include "shell/modes/CommandActions.h"
#include "shell/startup/ProgramStart.h"
#include "tests/kinds/TestStart.h"

namespace lumora::test {
namespace {

class CommandModuleTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    SetRegistry(std::make_unique<TMemoryRegistry>());
    StartShell(CoreStartup({.RegisterClasses = RegisterProgramClasses,
                            .ProgramFolder = dir_.path(),
                            .SettingsInFolder = true}));
  }
  void TearDown() override {
    SetRegistry(nullptr);
    TCoreContext::Reset();
  }
  QTemporaryDir dir_;
};

TEST_F(CommandModuleTest, TakesTheTitleAndTheCommandNamesAndDisablesCommandsWithoutEffect) {
  const QString builtIn = ProgramTitle(TCoreContext::Get());
  TAction standIn(QStringLiteral("FileSave"));
  RegisterCommandAction(TCoreContext::Get(), &standIn);
  {
    TCommandModule module(TCoreContext::Get());
    EXPECT_EQ(ProgramTitle(TCoreContext::Get()), QStringLiteral("LumoraEX 小学校算数"));
    TUserAction &actions = module.Actions();
    EXPECT_EQ(CommandAction(TCoreContext::Get(), QStringLiteral("FileSave")),
              actions.Action(QStringLiteral("FileSave")));
    struct Case {
      const char *name;
      bool enabled;
    };
    const Case cases[] = {{"FileSave", true},
                          {"NewFile", true},
                          {"ObjDelete", true},
                          {"NextPage", true},
                          {"LEFTArrow", true},
                          {"BookMenu", false},
                          {"FigureObjs", false},
                          {"Stamp1", false},
                          {"PrintDlg1", false},
                          {"ObjectGrouping", true},
                          {"CompositWindow", false},
                          {"FunctionTopDraw", true},
                          {"ObjectWindow", true},
                          {"PageSelect", true},
                          {"OpenHolder", true},
                          {"InsertFile", true},
                          {"Quit_All", true},
                          {"LineClr", true},
                          {"FaceClr", true},
                          {"InternetBrowseURL1", true},
                          // The saved-page list lives in the palette, made later.
                          {"PageLoad", false}};
    for (const Case &c : cases) {
      TAction *action = actions.Action(QString::fromLatin1(c.name));
      ASSERT_NE(action, nullptr) << c.name;
      EXPECT_EQ(action->Enabled(), c.enabled) << c.name;
    }
    // The second-monitor command only where there is a second monitor.
    EXPECT_EQ(actions.Action(QStringLiteral("SetMonitor"))->Enabled(),
              QGuiApplication::screens().size() > 1);
  }
  // Gone: the names and the title are given back.
  EXPECT_EQ(ProgramTitle(TCoreContext::Get()), builtIn);
  EXPECT_EQ(CommandAction(TCoreContext::Get(), QStringLiteral("NewFile")), nullptr);
  UnregisterCommandAction(TCoreContext::Get(), &standIn);
}

// "ルモラ道場を開く" without the guide page beside the program: one
// Japanese message names the page (the end-to-end check sees the page handed
// to the desktop's browser).
TEST_F(CommandModuleTest, TheGuideCommandNamesAMissingPage) {
  auto box = std::make_unique<TStderrMessageBox>();
  TStderrMessageBox *messages = box.get();
  SetMessageBox(std::move(box));
  {
    TCommandModule module(TCoreContext::Get());
    TAction *guide = module.Actions().Action(QStringLiteral("InternetBrowseURL1"));
    ASSERT_NE(guide, nullptr);
    guide->Execute();
    ASSERT_EQ(messages->Shown().size(), 1);
    EXPECT_EQ(messages->Shown()[0], QStringLiteral("ルモラ道場のページ %1 を開けませんでした。")
                                        .arg(dir_.filePath(QString::fromUtf16(kGuidePage))));
  }
  SetMessageBox(nullptr);
}

} // namespace
} // namespace lumora::test
