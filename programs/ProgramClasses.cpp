#include "programs/ProgramClasses.h"

#include "core/model/ClassRegistry.h"
#include "programs/ActBlock.h"
#include "programs/ActSprite.h"
#include "programs/Animator.h"
#include "programs/AnimatorPlay.h"
#include "programs/FlipBook.h"

namespace lumora {

void RegisterProgramObjClasses(TObjClassList &aList) {
  aList.Add<TActSprite>();
  aList.Add<TActBlock>();
  aList.Add<TActWork>();
  aList.Add<TActionBlockFactory>();
  RegisterAnimatorClasses(aList);
  RegisterAnimatorPlayClasses(aList);
  RegisterFlipBookClasses(aList);
}

} // namespace lumora
