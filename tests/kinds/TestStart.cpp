/*
 * Turns a TTestStartup into a running core: CoreStartup packs the classes and an optional system
 * state into a TCoreStartup, and StartTestCore starts it and then applies the switches that need
 * the core to be running.
 */
#include "tests/kinds/TestStart.h"

#include "core/book/LmCompo.h"
#include "core/model/CoreContext.h"
#include "core/model/MakeInfo.h"
#include "core/system/SysContext.h"

namespace lumora::test {

TCoreStartup CoreStartup(const TTestStartup &aStartup) {
  TCoreStartup startup;
  startup.RegisterClasses = aStartup.RegisterClasses;
  if (aStartup.SystemState || !aStartup.ProgramFolder.isEmpty()) {
    // Folder and switch are captured by copy, since the function is called later, when aStartup
    // may be gone.
    startup.StartSystem = [folder = aStartup.ProgramFolder,
                           settings = aStartup.SettingsInFolder](TCoreContext &aContext) {
      TProgramPaths paths;
      if (!folder.isEmpty()) paths.ProgramFolder = folder + u'/';
      if (settings && !folder.isEmpty())
        paths.SettingsFile = folder + QStringLiteral("/lumora.ini");
      TSysContext::Start(aContext, paths);
    };
  }
  return startup;
}

void StartTestCore(const TTestStartup &aStartup) {
  StartCore(CoreStartup(aStartup));
  if (aStartup.NoSleep) TMakeInfo2::Get().NameParent().SetSleeper([](int) {});
  if (aStartup.Silent) SetMessageBox(std::make_unique<TSilentBox>());
  if (aStartup.VersionsYes)
    SetVersionQuestion(TCoreContext::Get(), [](const QString &) { return true; });
}

} // namespace lumora::test
