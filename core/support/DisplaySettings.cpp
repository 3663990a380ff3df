#include "core/support/DisplaySettings.h"

namespace lumora {

namespace {

TDisplaySettings gDisplaySettings;

} // namespace

TDisplaySettings &DisplaySettings() {
  return gDisplaySettings;
}

void ResetDisplaySettings() {
  gDisplaySettings = TDisplaySettings();
}

} // namespace lumora
