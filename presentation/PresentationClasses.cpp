#include "presentation/PresentationClasses.h"

#include "presentation/Conductor.h"
#include "presentation/CopyPaste.h"
#include "presentation/Distributor.h"
#include "presentation/ExecBook.h"
#include "presentation/ForAction.h"
#include "presentation/ForGroup.h"
#include "presentation/MetaShape.h"
#include "presentation/PageActions.h"
#include "presentation/StampButtons.h"
#include "presentation/Tracks.h"
#include "presentation/TracksEx.h"
#include "presentation/Tray.h"
#include "presentation/TrayEx.h"

namespace lumora {

void RegisterPresentationClasses(TObjClassList &aList) {
  RegisterExecBookClasses(aList);
  RegisterConductorClasses(aList);
  RegisterDistributorClasses(aList);
  RegisterActionClasses(aList);
  RegisterGroupClasses(aList);
  RegisterCopyClasses(aList);
  // The trace: its author class, then its recorder of the same kind.
  RegisterTracksClasses(aList);
  RegisterTracksExClasses(aList);
  RegisterShapeClasses(aList);
  RegisterPageActionClasses(aList);
  RegisterStampButtonClasses(aList);
  // The tray: its author class, then its presentation class.
  RegisterTrayClasses(aList);
  RegisterTrayExClasses(aList);
}

} // namespace lumora
