#include "presentation/PresentationClasses.h"

#include "presentation/Conductor.h"
#include "presentation/ExecBook.h"

namespace lumora {

void RegisterPresentationClasses(TObjClassList &aList) {
  RegisterExecBookClasses(aList);
  RegisterConductorClasses(aList);
}

} // namespace lumora
