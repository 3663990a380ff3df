#pragma once
// The program context of the benchmarks that work on a page of the shell:
// the offscreen widget application, a silent message box and the context
// started in a folder of its own with the program's classes and the
// benchmark's own; all of it goes again with the object.
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "app/ProgramClasses.h"
#include "bench/WidgetApp.h"
#include "core/model/CoreContext.h"
#include "platform/ui/MessageBox.h"
#include "shell/startup/ProgramStart.h"
#include "shell/startup/Startup.h"
#include "tests/kinds/TestStart.h"

namespace lumora::bench {

class TShellContext {
public:
  explicit TShellContext(std::function<void(TObjClassList &)> aMoreClasses) {
    OffscreenApp();
    SetMessageBox(std::make_unique<test::TSilentBox>());
    StartShell(test::CoreStartup({.RegisterClasses =
                                      [more = std::move(aMoreClasses)](TObjClassList &aList) {
                                        RegisterProgramClasses(aList);
                                        if (more) more(aList);
                                      },
                                  .SystemState = true,
                                  .ProgramFolder = dir_.path()}));
  }
  ~TShellContext() {
    TCoreContext::Reset();
    SetMessageBox(nullptr);
  }
  TShellContext(const TShellContext &) = delete;
  TShellContext &operator=(const TShellContext &) = delete;

private:
  QTemporaryDir dir_;
};

} // namespace lumora::bench
