#pragma once
// How the objects of a program reach the block registry: the one of the
// program context they were made in (see core/system/ObjectContext.h).
#include "core/system/ObjectContext.h"

namespace lumora {

class TActBlockList;

// The block registry of aObj's context; raises lumora::Exception when there
// is none.
TActBlockList &BlockRegistryOf(const TCommonObj &aObj);
// The same, or null when aObj has no context or its context no registry.
TActBlockList *FoundBlockRegistryOf(const TCommonObj &aObj);

} // namespace lumora
