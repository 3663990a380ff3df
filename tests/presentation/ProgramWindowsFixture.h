#pragma once
// The real program windows (start-up's TProgramWindows with the command
// module, the author and the presentation window) in a started program
// context, driven as a teacher drives them: the helpers wait for the event
// loop within a bound, activate windows and press keys and mouse buttons.
#include <QApplication>
#include <QDeadlineTimer>
#include <QMouseEvent>
#include <QTest>
#include <functional>
#include <memory>

#include "app/ProgramClasses.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/MakeInfo.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "presentation/ExecCreator.h"
#include "presentation/ExecForm.h"
#include "shell/books/BaseForm.h"
#include "shell/commands/CommandModule.h"
#include "shell/modes/AuthorForm.h"
#include "shell/modes/ModeCreator.h"
#include "shell/startup/Opening.h"
#include "shell/startup/ProgramStart.h"
#include "shell/startup/Startup.h"
#include "tests/kinds/TestStart.h"
#include "tests/shell/ShellFixtures.h"
#include "tests/support/EventWait.h"
#include "tests/support/MouseMoves.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {

// Shows aWindow and makes it the active window, so that its keys reach
// its shortcuts as they do on a desktop.
inline bool Activate(QWidget *aWindow) {
  if (!aWindow) return false;
  aWindow->show();
  if (!QTest::qWaitForWindowExposed(aWindow, 5000)) return false;
  QApplication::setActiveWindow(aWindow);
  aWindow->activateWindow();
  return QTest::qWaitForWindowActive(aWindow, 5000);
}

class ProgramWindowsFixture : public RecordingFixture {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    appName_ = QCoreApplication::applicationName();
    orgName_ = QCoreApplication::organizationName();
    appVersion_ = QCoreApplication::applicationVersion();
    // The close prompt answers no.
    InstallServices();
    StartShell(CoreStartup({.RegisterClasses = RegisterProgramClasses,
                            .SystemState = true,
                            .ProgramFolder = dir_.path()}));
    InstallClosePrompt();
    // Presentation is part of the program, as main() makes it.
    InstallPresentation(TCoreContext::Get());
    RegisterKinds();
    TMakeInfo2::Get().NameParent().SetSleeper([](int) {});
  }
  void TearDown() override {
    // Closing the windows at the end must not end the (test) program.
    if (TAuthorCreator *author = Author(); author && author->Form())
      author->Form()->CanQuit = false;
    if (TExecutCreator *exec = Exec(); exec && exec->Form()) exec->Form()->CanQuit = false;
    program_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    RemoveServices();
    QCoreApplication::setApplicationName(appName_);
    QCoreApplication::setOrganizationName(orgName_);
    QCoreApplication::setApplicationVersion(appVersion_);
  }

  // The kinds a test adds to the program's own.
  virtual void RegisterKinds() {}

  // The program as start-up builds it, without a document; the start-up
  // picture goes at once so that it takes no keys.
  void StartProgram() {
    program_ = std::make_unique<TProgramWindows>(TCoreContext::Get(), QString());
    delete Opening(TCoreContext::Get());
    ASSERT_NE(CommandModule(TCoreContext::Get()), nullptr);
    ASSERT_NE(Author(), nullptr);
    ASSERT_NE(Exec(), nullptr);
    ASSERT_NE(Author()->Form(), nullptr);
    ASSERT_TRUE(Activate(Author()->Form()));
  }

  static TAuthorCreator *Author() {
    return SystemStarted() ? dynamic_cast<TAuthorCreator *>(SysInfo().AuthorCreator) : nullptr;
  }
  static TExecutCreator *Exec() {
    return SystemStarted() ? dynamic_cast<TExecutCreator *>(SysInfo().ExecutCreator) : nullptr;
  }
  // A key pressed on the page surface of the active window.
  void Key(Qt::Key aKey, Qt::KeyboardModifiers aMods = Qt::NoModifier) {
    QTest::keyClick(&program_->Base(), aKey, aMods);
  }
  QString appName_, orgName_, appVersion_;
  std::unique_ptr<TProgramWindows> program_;
};

} // namespace lumora::test
