#pragma once
// The program's one system state and the program paths, a store of the
// program's context (TCoreContext), which must have started. The start of
// the context (StartCore) makes it with StartSystemState for the running
// program; tests call TSysContext::Start with paths of their own, or start
// without it.
#include <QString>
#include <memory>

#include "core/system/ProgramPaths.h"
#include "core/system/SysInfo.h"

namespace lumora {

class TCoreContext;
class TIniFile;

class TSysContext {
public:
  // The data folder a fresh system state starts with, below the shared
  // documents folder, until the settings name another.
  static const QString &DefaultDataFolder();

  // Makes a fresh system state of aContext (an existing one is freed first)
  // with the default data folder, and keeps the paths. Freeing the store
  // frees the system state and the paths (the context itself stays).
  static void Start(TCoreContext &aContext, const TProgramPaths &aPaths);
  // The system state aContext keeps, or null when it keeps none.
  static TSysContext *Of(const TCoreContext &aContext);

  TSysInfo &Info() { return *info_; }
  const TProgramPaths &Paths() const { return paths_; }
  // Set once the missing shared data folder was reported, so that it is
  // reported once per run.
  bool SharedFolderReported = false;

  TSysContext() = default;
  TSysContext(const TSysContext &) = delete;
  TSysContext &operator=(const TSysContext &) = delete;

private:
  std::unique_ptr<TSysInfo> info_;
  TProgramPaths paths_;
};

// The system state aContext keeps, or null when it keeps none.
TSysInfo *SysInfoOf(const TCoreContext &aContext);

// The zoom of the page shown under aContext: 1 while it keeps no system
// state or no positive zoom is set.
double SystemZoom(const TCoreContext &aContext);

// Takes what the program reads from the settings file once at start-up:
// the face of the digit and symbol font ([フォント] 数字・記号).
void LoadStartupSettings(const TIniFile &aIni);

// The start-up of the system state of aContext for the running program: the
// paths of the program and its settings file, the program folder as the
// current folder, leftovers of an interrupted save of the settings removed,
// and the start-up settings read.
void StartSystemState(TCoreContext &aContext);

} // namespace lumora
