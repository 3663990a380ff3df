#pragma once
// The key-frame animation's own page of the property box: the rotation
// while it plays ("回 転": on or off, the angle in degrees, and the centre
// as an offset from the target's centre, typed or picked with the mouse).
#include <memory>

#include "author_windows/StdPanels.h"

namespace lumora {

class TCommonObj;

// The animation's panel for aObj when it is an animation with a target;
// null otherwise.
std::unique_ptr<TOwnProp> AnimatorPages(TCommonObj *aObj);

} // namespace lumora
