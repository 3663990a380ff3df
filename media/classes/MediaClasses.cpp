/*
 * Passes one class list through the five media registration functions in turn, so a caller adds
 * their classes with a single call.
 */
#include "media/classes/MediaClasses.h"

#include "media/movie/MoviePlay.h"
#include "media/sound/Sound.h"
#include "media/stamps/Stamp.h"
#include "media/stills/Illust.h"
#include "media/userparts/UserObj.h"

namespace lumora {

void RegisterMediaClasses(TObjClassList &aList) {
  RegisterUserObjClasses(aList);
  RegisterStampClasses(aList);
  RegisterSoundClasses(aList);
  RegisterStillClasses(aList);
  RegisterMovieClasses(aList);
}

} // namespace lumora
