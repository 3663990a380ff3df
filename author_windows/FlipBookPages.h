#pragma once
// The flip-book's own page of the property box, "間隔等": the interval in
// tenths of a second with the interval priority, the overlap, and the
// repeat (repeat or back and forth, with the number of rounds).
#include <memory>

#include "author_windows/StdPanels.h"

namespace lumora {

class TCommonObj;

// The flip-book's panels for aObj when it is a flip-book; null otherwise.
std::unique_ptr<TOwnProp> FlipBookPages(TCommonObj *aObj);

} // namespace lumora
