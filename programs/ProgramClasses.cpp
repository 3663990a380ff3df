/*
 * Fills the class list with the sprite, block and work classes and the card, shape, condition,
 * animator and flip-book groups, and gives the shell context its presentation snapper.
 */
#include "programs/ProgramClasses.h"

#include "core/model/ClassRegistry.h"
#include "programs/ActBlock.h"
#include "programs/ActCardBlock.h"
#include "programs/ActCards.h"
#include "programs/ActCollision.h"
#include "programs/ActConditions.h"
#include "programs/ActLaunch.h"
#include "programs/ActMotion.h"
#include "programs/ActShapes.h"
#include "programs/ActSprite.h"
#include "programs/Animator.h"
#include "programs/AnimatorPlay.h"
#include "programs/FlipBook.h"
#include "shell/controls/ShellContext.h"

namespace lumora {

void RegisterProgramObjClasses(TObjClassList &aList) {
  aList.Add<TActSprite>();
  aList.Add<TActBlock>();
  aList.Add<TActWork>();
  aList.Add<TActionBlockFactory>();
  aList.Add<TActLaunch>();
  aList.Add<TActStart>();
  aList.Add<TActBooter>();
  aList.Add<TActHaltBlock>();
  aList.Add<TActRotatorBlock>();
  aList.Add<TActMoverBlock>();
  aList.Add<TActSetupBlock>();
  aList.Add<TActTerminate>();
  aList.Add<TActSetupWork>();
  aList.Add<TTerminateWork>();
  // These groups are filled by functions of their own, so a class added to one of them needs no
  // new line here.
  RegisterCardBlockClasses(aList);
  RegisterCardClasses(aList);
  RegisterShapeListClasses(aList);
  RegisterConditionClasses(aList);
  RegisterAnimatorClasses(aList);
  RegisterAnimatorPlayClasses(aList);
  RegisterFlipBookClasses(aList);
}

// Sets the factory anew on each call. The lambda captures nothing, so it holds no reference to
// aContext.
void InstallBlockPrograms(TCoreContext &aContext) {
  // The presentation page snaps blocks by their ports and keeps the
  // sprites' collision items.
  ShellContextOf(aContext).PresentationSnapperFactory = [] {
    // A new snapper for each call, owned by the caller.
    return std::make_unique<TActAdsorb>();
  };
}

} // namespace lumora
