#pragma once
// The own pages of the stacked blocks and the papers, offered through
// adapters (OwnPropAdapters) as the other teaching tools' pages are.
#include <memory>

#include "author_windows/StdPanels.h"

namespace lumora {

class TCommonObj;

// The blocks' page "個 数": layers, across and depth; null for any other
// object.
std::unique_ptr<TOwnProp> BlockPages(TCommonObj *aObj);
// The grid paper's page "マス数" (cells) and the geoboard's "点の数"
// (pins); null for any other object.
std::unique_ptr<TOwnProp> SectionPaperPages(TCommonObj *aObj);
// The graph paper's page "罫線": the frame and the line families shown.
std::unique_ptr<TOwnProp> ChartPaperPages(TCommonObj *aObj);

} // namespace lumora
