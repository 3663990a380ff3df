#include "presentation/PresentationClasses.h"

#include "presentation/Conductor.h"
#include "presentation/Distributor.h"
#include "presentation/ExecBook.h"

namespace lumora {

void RegisterPresentationClasses(TObjClassList &aList) {
  RegisterExecBookClasses(aList);
  RegisterConductorClasses(aList);
  RegisterDistributorClasses(aList);
}

} // namespace lumora
