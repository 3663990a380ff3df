#include "shell/input/PaletteChoice.h"

#include <utility>

#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "shell/controls/ShellContext.h"

namespace lumora {

IPaletteWindow *PaletteWindow() {
  TShellContext *shell = ShellContextIfAny();
  if (!shell) return nullptr;
  if (!shell->PaletteWindow && shell->PaletteMaker) {
    // Taken out first: the palette made asks for the palette itself.
    std::exchange(shell->PaletteMaker, nullptr)();
    shell = ShellContextIfAny();
    if (!shell || !shell->PaletteWindow) return nullptr;
    if (const int active = std::exchange(shell->PalettePagesListed, 0); active > 0)
      shell->PaletteWindow->SetPageList(QString::fromUtf16(kPageListTitle), active);
  }
  return shell->PaletteWindow;
}

IPaletteWindow *PaletteWindowIfMade() {
  const TShellContext *shell = ShellContextIfAny();
  return shell ? shell->PaletteWindow : nullptr;
}

void SetPaletteMaker(std::function<void()> aMake) {
  if (!aMake) {
    if (TShellContext *shell = ShellContextIfAny()) {
      shell->PaletteMaker = nullptr;
      shell->PalettePagesListed = 0;
    }
    return;
  }
  ShellContext().PaletteMaker = std::move(aMake);
}

void ListPagesInPalette(int aActive) {
  if (IPaletteWindow *palette = PaletteWindowIfMade()) {
    palette->SetPageList(QString::fromUtf16(kPageListTitle), aActive);
  } else if (TShellContext *shell = ShellContextIfAny(); shell && shell->PaletteMaker) {
    shell->PalettePagesListed = aActive;
  }
}

void SetPaletteWindow(IPaletteWindow *aWindow) {
  if (!aWindow) {
    if (TShellContext *shell = ShellContextIfAny()) shell->PaletteWindow = nullptr;
    return;
  }
  ShellContext().PaletteWindow = aWindow;
}

void ErasePaletteChoice() {
  // A palette still to be made has no choice to drop.
  if (IPaletteWindow *palette = PaletteWindowIfMade()) {
    palette->EraseActive1();
    palette->RepaintThumbs();
  }
  if (TSysContext::Started()) {
    SysInfo().SetSelectObj(QString());
    SysInfo().SetSelectedFile(QString());
  }
}

} // namespace lumora
