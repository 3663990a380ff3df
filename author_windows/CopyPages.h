#pragma once
// The copy action's own page of the property box, "実行": whether and how
// much the copies are scaled, the step between copies (x and y) and the
// most copies.
#include <memory>

#include "author_windows/StdPanels.h"

namespace lumora {

class TCommonObj;

// The copy action's panels for aObj when it is a copy action; null
// otherwise.
std::unique_ptr<TOwnProp> CopyPages(TCommonObj *aObj);

} // namespace lumora
