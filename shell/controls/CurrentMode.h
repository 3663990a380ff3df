#pragma once
// The system mode the shell acts in.
#include "core/model/CoreContext.h"
#include "core/model/MakeInfo.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"

namespace lumora {

// The mode of aContext: its system state's, else (a context without one)
// the mode its objects are made in.
inline TSysMode CurrentSysMode(TCoreContext &aContext) {
  const TSysInfo *sys = SysInfoOf(aContext);
  return sys ? sys->SysMode() : aContext.MakeInfo().SysMode;
}

} // namespace lumora
