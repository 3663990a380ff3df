#include "presentation/PresentationClasses.h"

#include "presentation/Conductor.h"
#include "presentation/Distributor.h"
#include "presentation/ExecBook.h"
#include "presentation/ForAction.h"
#include "presentation/ForGroup.h"
#include "presentation/MetaShape.h"
#include "presentation/Tracks.h"
#include "presentation/TracksEx.h"

namespace lumora {

void RegisterPresentationClasses(TObjClassList &aList) {
  RegisterExecBookClasses(aList);
  RegisterConductorClasses(aList);
  RegisterDistributorClasses(aList);
  RegisterActionClasses(aList);
  RegisterGroupClasses(aList);
  // The trace: its author class, then its recorder of the same kind.
  RegisterTracksClasses(aList);
  RegisterTracksExClasses(aList);
  RegisterShapeClasses(aList);
}

} // namespace lumora
