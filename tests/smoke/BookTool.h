#pragma once
// What the small book tools of the end-to-end checks share: the program's
// classes and system state started as the program starts them.
#include "app/ProgramClasses.h"
#include "core/model/CoreContext.h"
#include "core/system/SysContext.h"
#include "shell/startup/ProgramStart.h"
#include "shell/startup/Startup.h"

namespace lumora::tool {

// Registers every class of the program and starts its system state and
// shell, so that books are written and read as the program does.
inline void StartBookTool() {
  TCoreStartup startup;
  startup.RegisterClasses = RegisterProgramClasses;
  startup.StartSystem = StartSystemState;
  StartShell(startup);
}

} // namespace lumora::tool
