/*
 * Sounds a warning through the given hook or through Qt.
 */
#include "shell/controls/Beep.h"

#include <QApplication>

namespace lumora {

void ControlBeep(const std::function<void()> &aHook) {
  if (aHook)
    aHook();
  else
    QApplication::beep();
}

} // namespace lumora
