#pragma once
// The number-line tools' own pages of the property box, offered through
// the box's adapters (OwnPropAdapters) as the other teaching tools' are:
// the number line's "目盛" (coarse, medium or fine scale), the
// equal-division lines' "目盛" (the count, 1 to 50) and the proportional
// number line's "等分線" (equal-division ticks shown).
#include <memory>

#include "author_windows/StdPanels.h"

namespace lumora {

class TCommonObj;

// Null for any object other than the one each serves.
std::unique_ptr<TOwnProp> NumberLinePages(TCommonObj *aObj);
std::unique_ptr<TOwnProp> DivisionLinePages(TCommonObj *aObj);
std::unique_ptr<TOwnProp> ProportionalLinePages(TCommonObj *aObj);

} // namespace lumora
