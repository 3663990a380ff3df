#pragma once
// The author mouse states of text tables, which a table hands out as its
// own (TTextTable::OwnEvent).
//
// TTableEvent: a click selects the table whole, so that it moves, resizes,
// copies and deletes like any object; a click on the table selected (or on
// one of its cells) selects the cell under the point (its frame shows), a
// click while a cell was edited edits the cell under the point, and a
// double click edits the current cell, or the cell under it when none is
// ("編集開始"). A press ends the current cell's edit ("編集終了"), and so
// does the state's end. The Delete key removes the table, never a cell.
//
// TTableCoatEvent: the paint bucket colours the cell under the point.
#include "shell/modes/AuthorHandler.h"

namespace lumora {

class TTextTable;

class TTableEvent : public TAuthorObjEvent {
  LUMORA_EVENT(TTableEvent, TAuthorObjEvent)
public:
  // Ends the current cell's edit.
  ~TTableEvent() override;

  // Within the table the current cell stays selected (the handler's active
  // object and the table's active cell) while the table is the state's
  // object; another object starts afresh.
  void ChangeObj(TCommonObj *aObj) override;
  void MouseDown(TMouseButton aButton, TShiftState aShift, int X, int Y) override;
  void MouseUp(TMouseButton aButton, TShiftState aShift, int X, int Y) override;
  void DblClick() override;
  void RemoveObj() override;

  TTextTable *Table() const { return FTable; }
  TCommonObj *CurrentCell() const { return FCell; }
  bool OpenCell() const { return FOpenCell; }

protected:
  TTableEvent(TMouseEventHandler *aOwner, TCommonObj *aObj);

  // Whether the table is still on the page shown (and holds the cell): a
  // table taken off the page (undo, another page) is not touched.
  bool TableAlive() const;
  bool CellAlive() const;
  // Forgets a current cell its table no longer holds.
  void DropGoneCell();
  // Sends the current cell "編集終了" when it is alive.
  void EndCellEdit();

  TTextTable *FTable = nullptr;
  TCommonObj *FCell = nullptr;
  bool FOpenCell = false;
  // The state the last press left: gsOpen when it took the table.
  TGrabState FPressState = gsNormal;
};

class TTableCoatEvent : public TDeCoatingEvent {
  LUMORA_EVENT(TTableCoatEvent, TDeCoatingEvent)
public:
  // The base test; on a table only where a cell lies under the point.
  bool IsCoatable(int X, int Y, TCommonObj *aObj) override;
  // The cell under the point is coated; the table records its picture.
  void DoCoating(int X, int Y) override;

protected:
  TTableCoatEvent(TMouseEventHandler *aOwner, TCommonObj *aObj) : TDeCoatingEvent(aOwner, aObj) {}
};

} // namespace lumora
