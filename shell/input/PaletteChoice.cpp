/*
 * Keeps the palette window of a shell context and makes it on first demand. A maker and a page
 * number wait in the shell context until PaletteWindow is called; the maker then sets the window
 * and the waiting page list is shown in it.
 */
#include "shell/input/PaletteChoice.h"

#include <utility>

#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "shell/controls/ShellContext.h"

namespace lumora {

namespace {

// The palette of aShell (null for none), made first when it is still to be
// made.
IPaletteWindow *PaletteOf(TShellContext *aShell) {
  if (!aShell) return nullptr;
  if (!aShell->PaletteWindow && aShell->PaletteMaker) {
    // Taken out first: the palette made asks for the palette itself.
    std::exchange(aShell->PaletteMaker, nullptr)();
    // A maker that set no window is already used up, so later calls give null until a new maker or
    // a window is set.
    if (!aShell->PaletteWindow) return nullptr;
    // Zero means no list is waiting. ListPagesInPalette with page 3 before the palette exists
    // stores 3; the first PaletteWindow takes it, leaves 0 and shows the list with page 3
    // highlighted.
    if (const int active = std::exchange(aShell->PalettePagesListed, 0); active > 0)
      aShell->PaletteWindow->SetPageList(QString::fromUtf16(kPageListTitle), active);
  }
  return aShell->PaletteWindow;
}

} // namespace

IPaletteWindow *PaletteWindow(const TCoreContext &aContext) {
  return PaletteOf(ShellContextIfAny(aContext));
}

IPaletteWindow *PaletteWindowIfMade(const TCoreContext &aContext) {
  const TShellContext *shell = ShellContextIfAny(aContext);
  return shell ? shell->PaletteWindow : nullptr;
}

void SetPaletteMaker(TCoreContext &aContext, std::function<void()> aMake) {
  if (!aMake) {
    if (TShellContext *shell = ShellContextIfAny(aContext)) {
      shell->PaletteMaker = nullptr;
      // The waiting page goes with its maker, so that a maker set later does not show an old list.
      shell->PalettePagesListed = 0;
    }
    return;
  }
  ShellContextOf(aContext).PaletteMaker = std::move(aMake);
}

void ListPagesInPalette(const TCoreContext &aContext, int aActive) {
  TShellContext *shell = ShellContextIfAny(aContext);
  if (!shell) return;
  if (IPaletteWindow *palette = shell->PaletteWindow)
    palette->SetPageList(QString::fromUtf16(kPageListTitle), aActive);
  else if (shell->PaletteMaker)
    shell->PalettePagesListed = aActive;
}

void SetPaletteWindow(TCoreContext &aContext, IPaletteWindow *aWindow) {
  if (!aWindow) {
    if (TShellContext *shell = ShellContextIfAny(aContext)) shell->PaletteWindow = nullptr;
    return;
  }
  ShellContextOf(aContext).PaletteWindow = aWindow;
}

void ErasePaletteChoice(const TCoreContext &aContext) {
  // A palette still to be made has no choice to drop.
  if (IPaletteWindow *palette = PaletteWindowIfMade(aContext)) {
    palette->EraseActive1();
    palette->RepaintThumbs();
  }
  // The system object's choice is emptied whether or not a palette was there.
  if (TSysInfo *sys = SysInfoOf(aContext)) {
    sys->SetSelectObj(QString());
    sys->SetSelectedFile(QString());
  }
}

} // namespace lumora
