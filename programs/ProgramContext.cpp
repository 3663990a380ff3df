/*
 * Reaches the block registry and the presentation undo stack through an object's context. Only
 * BlockRegistryOf hands out a reference; the others answer null as soon as a step is missing.
 */
#include "programs/ProgramContext.h"

#include "core/book/ActBlockList.h"
#include "core/drawable/ExecUndo.h"
#include "core/model/CommonObj.h"
#include "core/model/CoreContext.h"

namespace lumora {

TActBlockList &BlockRegistryOf(const TCommonObj &aObj) {
  return ContextOf(aObj).Store<TActBlockList>();
}

TActBlockList *FoundBlockRegistryOf(const TCommonObj &aObj) {
  TCoreContext *context = aObj.Context();
  return context ? context->Find<TActBlockList>() : nullptr;
}

TActBlockList *LiveBlockRegistry(const TKeptContext &aMadeIn) {
  const TCoreContext *context = aMadeIn.Get();
  return context ? context->Find<TActBlockList>() : nullptr;
}

// Takes a pointer so that a null object can be passed straight in.
IExecUndo *ExecUndoOf(const TCommonObj *aObj) {
  const TCoreContext *context = aObj ? aObj->Context() : nullptr;
  return context ? ExecUndo(*context) : nullptr;
}

} // namespace lumora
