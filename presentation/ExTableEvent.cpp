/*
 * Routes presses and releases on a text table either to the table or to the cell under the point.
 * CellAt reads the state's object, so both handlers look the cell up before TSwapObj puts it in
 * the table's place. The inherited handler then works on the cell, and the table is back when the
 * call ends.
 */
#include "presentation/ExTableEvent.h"

#include "core/model/CommonObj.h"
#include "shell/input/Grips.h"
#include "text/TextTable.h"

namespace lumora {

namespace {

// The state's object is another for one call and comes back after it,
// also when the call raises.
struct TSwapObj {
  TCommonObj *&obj;
  TCommonObj *saved;
  TSwapObj(TCommonObj *&aObj, TCommonObj *aFor) : obj(aObj), saved(aObj) { obj = aFor; }
  ~TSwapObj() { obj = saved; }
};

} // namespace

bool TExTableEvent::Movable() const {
  return FObj && (FObj->ICan(atDrag) || FObj->ICan(atSize) || FObj->ICan(atRotate));
}

TCommonObj *TExTableEvent::CellAt(int X, int Y) const {
  auto *table = dynamic_cast<TTextTable *>(FObj);
  return table ? table->Search({double(X), double(Y)}, k_Item) : nullptr;
}

void TExTableEvent::MouseDown(TMouseButton aButton, TShiftState aShift, int X, int Y) {
  // While the grab state is moving, a press only sets it back to normal and starts nothing else.
  switch (GrabState()) {
  case gsNormal:
    if (!Movable()) return;
    TExObjEvent::MouseDown(aButton, aShift, X, Y);
    return;
  case gsOpen:
    if (TCommonObj *cell = CellAt(X, Y)) {
      const TSwapObj swap(FObj, cell);
      TExObjEvent::MouseDown(aButton, aShift, X, Y);
      return;
    }
    TExObjEvent::MouseDown(aButton, aShift, X, Y);
    return;
  case gsMoving:
    SetGrabState(gsNormal);
    return;
  default:
    TExObjEvent::MouseDown(aButton, aShift, X, Y);
  }
}

void TExTableEvent::MouseUp(TMouseButton aButton, TShiftState aShift, int X, int Y) {
  if (aButton != mbLeft) return;
  TCommonObj *cell = CellAt(X, Y);
  if (!cell) {
    TExObjEvent::MouseUp(aButton, aShift, X, Y);
    return;
  }
  // The cast holds because CellAt returns a cell only when FObj is a TTextTable. The table is
  // fetched before the swap, after which FObj names the cell.
  auto *table = static_cast<TTextTable *>(FObj);
  if (!Movable() && table->ICan(atSelectable)) {
    table->SetActiveCell(cell);
    if (TExDrag *drag = ExDrag()) drag->OpenGrab(cell, true);
    if (TGripGrabs *grips = FHandler->GripGrabs()) grips->Invalidate(true);
    FHandler->SetActiveObj(cell);
  }
  const TSwapObj swap(FObj, cell);
  TExObjEvent::MouseUp(aButton, aShift, X, Y);
}

} // namespace lumora
