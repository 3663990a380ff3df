#pragma once
// How the objects of a program reach the block registry and the
// presentation undo stack: those of the program context they were made in
// (see core/system/ObjectContext.h); the author undo stack is
// AuthorUndo(aContext).
#include "core/system/ObjectContext.h"

namespace lumora {

class IExecUndo;
class TActBlockList;
class TKeptContext;

// The block registry of aObj's context; raises lumora::Exception when there
// is none.
TActBlockList &BlockRegistryOf(const TCommonObj &aObj);
// The same, or null when aObj has no context or its context no registry.
TActBlockList *FoundBlockRegistryOf(const TCommonObj &aObj);
// The block registry of the context aMadeIn keeps while that stands, else
// null: for destructors, as an object may be freed after the context it was
// made in (its maker's making context is gone with it).
TActBlockList *LiveBlockRegistry(const TKeptContext &aMadeIn);
// The presentation undo stack of aObj's context; null when aObj is null or
// has no context, or its context no stack.
IExecUndo *ExecUndoOf(const TCommonObj *aObj);

} // namespace lumora
