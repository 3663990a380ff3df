#pragma once
// The own pages of the program blocks in the property box: the block's
// title, its link by name, and the command record of its work (moves,
// turns, pauses, the setup block's placing, speeds and trace), for the
// launcher, booter, start, move, rotate, halt, setup, end and card blocks,
// the card and shape judgements and the plain "ACTブロック"; and the pages
// of the card list (its count and values), the shape list (form, size,
// count, fronts and backs) and a shape (its two faces).
#include <memory>

#include "author_windows/StdPanels.h"

namespace lumora {

class TCommonObj;

// The block's panels for aObj when it is one of those blocks; null
// otherwise.
std::unique_ptr<TOwnProp> ActPages(TCommonObj *aObj);

} // namespace lumora
