#pragma once
// The regular n-gon's own page of the property box, "正n角形": its corner
// count, 3 to 50.
#include <memory>

#include "author_windows/StdPanels.h"

namespace lumora {

class TCommonObj;

// The n-gon's panels for aObj when it is a regular n-gon; null otherwise.
std::unique_ptr<TOwnProp> PolygonPages(TCommonObj *aObj);

} // namespace lumora
