#pragma once
// The presentation state of a pressed text table. A table that can be
// neither dragged, sized nor turned does not react to a press of its own;
// a click on one that is selectable selects the cell under the point (its
// frame shows). Presses and releases that find a cell under the point go
// to that cell as the state's object for the call.
#include "presentation/ExecHandler.h"

namespace lumora {

class TExTableEvent : public TExObjEvent {
  LUMORA_EVENT(TExTableEvent, TExObjEvent)
public:
  void MouseDown(TMouseButton aButton, TShiftState aShift, int X, int Y) override;
  void MouseUp(TMouseButton aButton, TShiftState aShift, int X, int Y) override;

protected:
  TExTableEvent(TMouseEventHandler *aOwner, TCommonObj *aObj) : TExObjEvent(aOwner, aObj) {}

  // Whether the state's table can be dragged, sized or turned.
  bool Movable() const;
  // The cell under the point when the state's object is a table.
  TCommonObj *CellAt(int X, int Y) const;
};

} // namespace lumora
