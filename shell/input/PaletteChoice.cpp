#include "shell/input/PaletteChoice.h"

#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "shell/controls/ShellContext.h"

namespace lumora {

IPaletteWindow *PaletteWindow() {
  const TShellContext *shell = ShellContextIfAny();
  return shell ? shell->PaletteWindow : nullptr;
}

void SetPaletteWindow(IPaletteWindow *aWindow) {
  if (!aWindow) {
    if (TShellContext *shell = ShellContextIfAny()) shell->PaletteWindow = nullptr;
    return;
  }
  ShellContext().PaletteWindow = aWindow;
}

void ErasePaletteChoice() {
  if (IPaletteWindow *palette = PaletteWindow()) {
    palette->EraseActive1();
    palette->RepaintThumbs();
  }
  if (TSysContext::Started()) {
    SysInfo().SetSelectObj(QString());
    SysInfo().SetSelectedFile(QString());
  }
}

} // namespace lumora
