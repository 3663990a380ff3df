/*
 * Passes one class list by reference through seven register functions in turn, shell first and
 * media last, so that what they add collects in the same list, in call order.
 */
#include "app/ProgramClasses.h"

#include "figures/FigureClasses.h"
#include "media/classes/MediaClasses.h"
#include "presentation/PresentationClasses.h"
#include "programs/ProgramClasses.h"
#include "shell/startup/ProgramStart.h"
#include "teaching_tools/ToolClasses.h"
#include "text/TextObjects.h"

namespace lumora {

void RegisterProgramClasses(TObjClassList &aList) {
  RegisterShellClasses(aList);
  RegisterPresentationClasses(aList);
  RegisterTextObjects(aList);
  RegisterFigures(aList);
  RegisterTeachingTools(aList);
  RegisterProgramObjClasses(aList);
  RegisterMediaClasses(aList);
}

} // namespace lumora
