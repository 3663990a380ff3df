#include "presentation/PresentationClasses.h"

#include "presentation/Conductor.h"
#include "presentation/CopyPaste.h"
#include "presentation/Distributor.h"
#include "presentation/ExecBook.h"
#include "presentation/ForAction.h"
#include "presentation/ForGroup.h"

namespace lumora {

void RegisterPresentationClasses(TObjClassList &aList) {
  RegisterExecBookClasses(aList);
  RegisterConductorClasses(aList);
  RegisterDistributorClasses(aList);
  RegisterActionClasses(aList);
  RegisterGroupClasses(aList);
  RegisterCopyClasses(aList);
}

} // namespace lumora
