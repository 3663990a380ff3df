#include "core/drawable/ExecServices.h"

#include "core/model/CoreContext.h"

namespace lumora {

TExecServices &ExecServices() {
  return TCoreContext::Get().Store<TExecServices>();
}

IExecUndo *ExecUndo() {
  const TExecServices *services = TCoreContext::Optional<TExecServices>();
  return services ? services->Undo : nullptr;
}

void SetExecUndo(IExecUndo *aUndo) {
  if (aUndo || TCoreContext::Optional<TExecServices>()) ExecServices().Undo = aUndo;
}

} // namespace lumora
