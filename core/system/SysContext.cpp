/*
 * Builds the system state, stores it in the program context and reads the start-up font setting.
 * StartSystemState runs these steps in order; SysInfoOf and SystemZoom look the store up on each
 * call, so they answer null or 1.0 once it is freed.
 */
#include "core/system/SysContext.h"

#include "core/fonts/MetaFont.h"
#include "core/model/CoreContext.h"
#include "platform/system/SafeSave.h"
#include "platform/text/IniFile.h"

namespace lumora {

const QString &TSysContext::DefaultDataFolder() {
  static const QString folder = QStringLiteral("/Lumora算数");
  return folder;
}

void TSysContext::Start(TCoreContext &aContext, const TProgramPaths &aPaths) {
  aContext.Free<TSysContext>();
  auto context = std::make_unique<TSysContext>();
  context->info_ = std::make_unique<TSysInfo>(aContext.MakeInfo());
  context->info_->SetLumoraHolder(DefaultDataFolder());
  context->paths_ = aPaths;
  // The store must be filled before this, as the move leaves the local pointer null.
  aContext.Put(std::move(context));
  // Looks the system state up at each call, so it gives null after the store is freed; it holds
  // aContext by reference.
  aContext.ScreenCanvas = [&aContext] {
    const TSysInfo *system = SysInfoOf(aContext);
    return system ? system->Canvas() : nullptr;
  };
}

TSysContext *TSysContext::Of(const TCoreContext &aContext) {
  return aContext.Find<TSysContext>();
}

TSysInfo *SysInfoOf(const TCoreContext &aContext) {
  TSysContext *system = TSysContext::Of(aContext);
  return system ? &system->Info() : nullptr;
}

void LoadStartupSettings(const TIniFile &aIni) {
  SetMathFontName(aIni.ReadString(QStringLiteral("フォント"), QStringLiteral("数字・記号"),
                                  QStringLiteral("ms lumora2.0")));
}

void StartSystemState(TCoreContext &aContext) {
  TSysContext::Start(aContext, CurrentProgramPaths());
  // Start has to come first, since Of is dereferenced here and the reference points into the
  // store.
  const TProgramPaths &paths = TSysContext::Of(aContext)->Paths();
  EnterProgramFolder(paths);
  RemoveStraySaveFiles(paths.SettingsFile);
  LoadStartupSettings(TIniFile(paths.SettingsFile));
}

double SystemZoom(const TCoreContext &aContext) {
  TSysContext *system = TSysContext::Of(aContext);
  if (!system) return 1.0;
  const long double zoom = system->Info().Zoom();
  return zoom > 0 ? double(zoom) : 1.0;
}

} // namespace lumora
