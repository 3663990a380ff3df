#pragma once
// The warning sound of the edit controls, replaceable so that tests can
// count it.
#include <functional>

namespace lumora {

class TCoreContext;

// Sounds the warning (QApplication::beep unless a hook is set).
void ControlBeep();
// Replaces the warning sound (kept in aContext); an empty function
// restores the default.
void SetControlBeepHook(TCoreContext &aContext, std::function<void()> hook);

} // namespace lumora
