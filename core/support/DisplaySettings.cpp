#include "core/support/DisplaySettings.h"

namespace lumora {

namespace {

// Kept here, not in the program's context: geometry and font code below the
// context reads it, and start-up sets it from the screen before the context
// exists; the context's reset puts it back to its defaults.
TDisplaySettings gDisplaySettings;

} // namespace

TDisplaySettings &DisplaySettings() {
  return gDisplaySettings;
}

void ResetDisplaySettings() {
  gDisplaySettings = TDisplaySettings();
}

} // namespace lumora
