/*
 * Keeps the executor's service pointers in the context's store: reading the undo stack never needs
 * the set to exist, and clearing it where none exists does nothing.
 */
#include "core/drawable/ExecServices.h"

#include "core/model/CoreContext.h"

namespace lumora {

TExecServices &ExecServices(const TCoreContext &aContext) {
  return aContext.Store<TExecServices>();
}

IExecUndo *ExecUndo(const TCoreContext &aContext) {
  const TExecServices *services = aContext.Find<TExecServices>();
  return services ? services->Undo : nullptr;
}

void SetExecUndo(TCoreContext &aContext, IExecUndo *aUndo) {
  if (aUndo || aContext.Find<TExecServices>()) ExecServices(aContext).Undo = aUndo;
}

} // namespace lumora
