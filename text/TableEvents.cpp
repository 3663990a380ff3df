#include "text/TableEvents.h"

#include <QVariant>

#include "core/model/CustomCompo.h"
#include "core/model/CustomMaker.h"
#include "shell/input/Grips.h"
#include "text/TextShared.h"
#include "text/TextTable.h"

namespace lumora {

namespace {

TRealPoint At(int X, int Y) {
  return {double(X), double(Y)};
}

} // namespace

// ---- TTableEvent ----

TTableEvent::TTableEvent(TMouseEventHandler *aOwner, TCommonObj *aObj)
    : TAuthorObjEvent(aOwner, aObj) {
  FHandler->OnDblClick = [this] { DblClick(); };
  FTable = dynamic_cast<TTextTable *>(aObj);
  if (FTable) FTable->SetActiveCell(nullptr);
}

TTableEvent::~TTableEvent() {
  EndCellEdit();
}

bool TTableEvent::TableAlive() const {
  if (!FTable) return false;
  // Only the pointer is compared until the table is known to be on the page.
  auto *page = dynamic_cast<TCustomCompo *>(FHandler ? FHandler->Root() : nullptr);
  return page && page->IndexOf(FTable) >= 0;
}

bool TTableEvent::CellAlive() const {
  return FCell && TableAlive() && FTable->IndexOf(FCell) >= 0;
}

void TTableEvent::DropGoneCell() {
  if (!FCell || CellAlive()) return;
  // The cell went with its row or column (the property box) or its table.
  FCell = nullptr;
  FOpenCell = false;
}

void TTableEvent::EndCellEdit() {
  if (CellAlive()) FCell->Data(kTextEditEnd, {});
  FOpenCell = false;
}

void TTableEvent::ChangeObj(TCommonObj *aObj) {
  DropGoneCell();
  const bool within = aObj && TableAlive() && (aObj == FTable || FTable->IndexOf(aObj) >= 0);
  if (within && FCell) {
    // The table stays the state's object (a cell may go with its row while
    // the state is held); the cell is the selection, with its grip.
    FObj = FTable;
    TGripGrabs *grips = FHandler->GripGrabs();
    if (FHandler->ActiveObj() != FCell || (grips && grips->OwnObj() != FCell)) {
      FHandler->SetActiveObj(FCell);
      // Open: the next press on the table goes on to the cell under it.
      SetGrabState(gsOpen);
    } else if (GrabState() != gsMoving && GrabState() != gsKeyin) {
      SetGrabState(gsOpen);
    }
    FTable->SetActiveCell(FCell);
    return;
  }
  if (!within) {
    EndCellEdit();
    if (TableAlive()) FTable->SetActiveCell(nullptr);
  }
  TAuthorObjEvent::ChangeObj(aObj);
  FTable = dynamic_cast<TTextTable *>(aObj);
  FCell = nullptr;
  if (FTable) FTable->SetActiveCell(nullptr);
}

void TTableEvent::MouseDown(TMouseButton, TShiftState, int X, int Y) {
  DropGoneCell();
  FPressState = GrabState();
  if (!FObj) return;
  if (GrabState() != gsMoving) {
    FOpenPos = {X, Y};
    if (GrabState() == gsNormal)
      SetGrabState(gsOpen);
    else if (GrabState() == gsOpen)
      SetGrabState(gsStandby);
  }
  // The state the press leaves: open when it took the table.
  FPressState = GrabState();
  if (FTable && FCell) EndCellEdit();
}

void TTableEvent::MouseUp(TMouseButton aButton, TShiftState aShift, int X, int Y) {
  DropGoneCell();
  const bool dragged = GrabState() == gsMoving;
  TAuthorObjEvent::MouseUp(aButton, aShift, X, Y);
  // The press that took the table selects it whole; a press on the table
  // already selected takes the cell under the point.
  if (dragged || FPressState == gsOpen || FPressState == gsMoving || !TableAlive()) return;
  if (auto *cell = dynamic_cast<TCustomEditor *>(FCell); cell && CellAlive() && cell->Editing())
    return;
  TCommonObj *cell = FTable->Search(At(X, Y), k_Item);
  if (!cell) {
    // The edit ended with the press and none starts here.
    if (FPressState == gsKeyin) SetGrabState(gsOpen);
    return;
  }
  FCell = cell;
  ChangeObj(cell);
  if (FPressState == gsKeyin && cell->Data(kTextEditStart, {false})) {
    SetGrabState(gsKeyin);
    FOpenCell = true;
  }
}

void TTableEvent::DblClick() {
  DropGoneCell();
  if (!TableAlive() || !FTable->ObjInfo().FormType.Contains(otText)) return;
  // The table selected whole: the cell under the press is the one edited.
  if (!FCell)
    if (TCommonObj *cell = FTable->Search(At(FOpenPos.x(), FOpenPos.y()), k_Item)) {
      FCell = cell;
      ChangeObj(cell);
    }
  if (!CellAlive()) return;
  if (FCell->Data(kTextEditStart, {false})) {
    SetGrabState(gsKeyin);
    FOpenCell = true;
  }
}

void TTableEvent::RemoveObj() {
  DropGoneCell();
  if (!TableAlive()) {
    TAuthorObjEvent::RemoveObj();
    return;
  }
  // A cell is part of its table: the table goes.
  EndCellEdit();
  FTable->SetActiveCell(nullptr);
  FCell = nullptr;
  FTable = nullptr;
  TAuthorObjEvent::RemoveObj();
}

// ---- TTableCoatEvent ----

bool TTableCoatEvent::IsCoatable(int X, int Y, TCommonObj *aObj) {
  if (!TDeCoatingEvent::IsCoatable(X, Y, aObj)) return false;
  TCommonObj *found = aObj ? aObj : SearchObj(X, Y, k_Coat);
  if (auto *table = dynamic_cast<TTextTable *>(found)) return table->CellAt(At(X, Y), k_Coat);
  return true;
}

void TTableCoatEvent::DoCoating(int X, int Y) {
  auto *table = dynamic_cast<TTextTable *>(FObj);
  TCommonObj *cell = table ? table->CellAt(At(X, Y), k_Coat) : nullptr;
  if (!cell) {
    if (!table) TDeCoatingEvent::DoCoating(X, Y);
    return;
  }
  TCommonObj *saved = FObj;
  struct TRestore {
    TCommonObj *&obj;
    TCommonObj *saved;
    ~TRestore() { obj = saved; }
  } restore{FObj, saved};
  FObj = cell;
  // The cell's maker records the table when the cell takes the colour.
  TDeCoatingEvent::DoCoating(X, Y);
}

} // namespace lumora
