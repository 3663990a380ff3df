#pragma once
// The mouse states a presentation user part gives the presentation mouse
// handler: a pressed part (whose grips are the part's own grip state) and
// a pressed grip of a part.
#include "presentation/ExecHandler.h"

namespace lumora {

class TUserObjExEvent : public TExObjEvent {
  LUMORA_EVENT(TUserObjExEvent, TExObjEvent)
protected:
  // The object state's, with the part's grip state.
  TUserObjExEvent(TMouseEventHandler *aOwner, TCommonObj *aObj);
};

class TUserExGrabEvent : public TExGrabEvent {
  LUMORA_EVENT(TUserExGrabEvent, TExGrabEvent)
public:
  // A part that can be neither sized nor turned ignores the press.
  void MouseDown(TMouseButton aButton, TShiftState aShift, int X, int Y) override;

protected:
  using TExGrabEvent::TExGrabEvent;
};

} // namespace lumora
