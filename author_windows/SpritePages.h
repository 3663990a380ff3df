#pragma once
// The sprite's own pages of the property box: its trace (on or off, colour,
// width, and the point of the target that leaves it), its rebound ratio on
// collisions and the work space its target stays in.
#include <memory>

#include "author_windows/StdPanels.h"

namespace lumora {

class TCommonObj;

// The sprite's panels for aObj when it is a sprite; null otherwise.
std::unique_ptr<TOwnProp> SpritePages(TCommonObj *aObj);

} // namespace lumora
