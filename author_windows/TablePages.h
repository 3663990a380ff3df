#pragma once
// The text table's own page of the property box, "項目": its panel "項目数"
// with the row count "行" (1 to 99) and the column count "列" (1 to 50).
#include <memory>

#include "author_windows/StdPanels.h"

namespace lumora {

class TCommonObj;

// The table's panels for aObj when it is a text table; null otherwise.
std::unique_ptr<TOwnProp> TablePages(TCommonObj *aObj);

} // namespace lumora
