#pragma once
// How the objects of a program reach the block registry and the undo
// stacks: those of the program context they were made in (see
// core/system/ObjectContext.h).
#include "core/system/ObjectContext.h"

namespace lumora {

class IAuthorUndo;
class IExecUndo;
class TActBlockList;

// The block registry of aObj's context; raises lumora::Exception when there
// is none.
TActBlockList &BlockRegistryOf(const TCommonObj &aObj);
// The same, or null when aObj has no context or its context no registry.
TActBlockList *FoundBlockRegistryOf(const TCommonObj &aObj);
// The presentation undo stack of aObj's context; null when aObj is null or
// has no context, or its context no stack.
IExecUndo *ExecUndoOf(const TCommonObj *aObj);
// The author undo stack of aObj's context; null likewise.
IAuthorUndo *AuthorUndoOf(const TCommonObj *aObj);

} // namespace lumora
