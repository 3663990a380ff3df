/*
 * Gives a pressed user part its own grip state and filters the presses on it.
 */
#include "media/userparts/UserObjEvent.h"

#include "core/model/CommonObj.h"

namespace lumora {

TUserObjExEvent::TUserObjExEvent(TMouseEventHandler *aOwner, TCommonObj *aObj)
    : TExObjEvent(aOwner, aObj) {
  GrabEventClass = TUserExGrabEvent::StaticClass();
}

void TUserExGrabEvent::MouseDown(TMouseButton aButton, TShiftState aShift, int X, int Y) {
  // Set before the check, so an ignored press also clears the last grab.
  FOpenPos = {X, Y};
  FGrab = nullptr;
  if (!FObj || (!FObj->Param.ActType.Contains(atSize) && !FObj->Param.ActType.Contains(atRotate)))
    return;
  TExGrabEvent::MouseDown(aButton, aShift, X, Y);
}

} // namespace lumora
