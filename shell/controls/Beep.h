#pragma once
// The warning sound of the edit controls, replaceable per control so that
// tests can count it.
#include <functional>

namespace lumora {

// Sounds the warning: aHook when set, else QApplication::beep.
void ControlBeep(const std::function<void()> &aHook);

} // namespace lumora
