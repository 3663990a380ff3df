#pragma once
// The presentation state of a pressed program block. A block chained to
// the next one is a block like any other for the pupil: it is selected and
// can be pulled out of its chain when it may be dragged, where the general
// rule would refuse an object linked to an action and run it instead. The
// delete key takes the block out of the block registry too.
#include "presentation/ExecHandler.h"

namespace lumora {

class TExActBlockEvent : public TExObjEvent {
  LUMORA_EVENT(TExActBlockEvent, TExObjEvent)
public:
  // A block that is not linked, or linked to another block, may be selected
  // exactly when it may be dragged (atDrag in its own abilities); any other
  // object by the rule of the object state.
  bool CanSelect() override;
  // The block leaves the registry, goes as any object goes, and the
  // registry's links are made again; a block that stays on its page (it is
  // linked, or another object links to it) stays registered.
  void RemoveObj() override;

protected:
  TExActBlockEvent(TMouseEventHandler *aOwner, TCommonObj *aObj) : TExObjEvent(aOwner, aObj) {}
};

} // namespace lumora
