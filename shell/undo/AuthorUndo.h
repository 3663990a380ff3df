#pragma once
// The author undo as every author state, command and the property box
// reach it: one interface, one table of operators, one accessor. The stack
// behind it (TAbUndo) records, before an edit changes anything, the entries
// that put the object back; entries made for one user action share an undo
// number and are undone together.
#include <cstdint>
#include <memory>
#include <vector>

namespace lumora {

class TCommonObj;
class TCustomCompo;

// What an entry records; the stack chooses the record by the operator (an
// operator not listed here records an edit).
enum TAbUndoOp : int {
  auCreate = 1,     // object created (undo deletes it)
  auDelete = 2,     // object deleted (undo makes it again, with its links)
  auNudge = 3,      // object nudged by an arrow key (a run keeps its first)
  auDrag = 5,       // object moved by dragging
  auLink = 8,       // link made (only the two-object Add)
  auEdit = 20,      // object edited: grip drag, paint, mirror, property box
  auPriority = 21,  // paint order changed
  auClock = 25,     // grip released on a clock
  auPlainMove = 104 // object moved in the plain handler
};

class IAuthorUndo {
public:
  virtual ~IAuthorUndo() = default;

  // Records aObj before operator aOperator changes it (a repeat of the top
  // entry is not pushed); with aPriority an edit also records the paint
  // order.
  virtual void Add(int aOperator, TCommonObj *aObj, bool aPriority = false) = 0;
  // Records the link that aClient is about to make to aTarget (aOperator
  // auLink; any other records nothing).
  virtual void Add(int aOperator, TCommonObj *aClient, TCommonObj *aTarget) = 0;
  // Records the objects of a selection under one undo number.
  virtual void AddMulti(int aOperator, const std::vector<TCommonObj *> &aObjs, bool aPriority) = 0;
  // Records the creation of every member of aObjList (pasted copies) under
  // one undo number.
  virtual void AddMultiCreate(TCustomCompo &aObjList) = 0;
  // Withdraws the top entry when it is aOperator for aObj (an edit that did
  // not happen).
  virtual void RemoveTop(int aOperator, TCommonObj *aObj) = 0;

  // Undoes the top undo number; answers the object to select (null: none).
  virtual TCommonObj *ExecuteUndo() = 0;
  // At least one entry, and recording on.
  virtual bool CanUndo() const = 0;
  // Forgets every entry; the undo number back to 0.
  virtual void Clear() = 0;
  // The number of entries held.
  virtual int Count() const = 0;
  // The last undo number handed out.
  virtual int UndoNo() const = 0;
  // The undo number and operator of the top entry; -1 when there is none.
  virtual int TopUndoNo() const = 0;
  virtual int TopOperator() const = 0;

  // The page the entries belong to: recording is off without one; another
  // page than before clears the entries.
  virtual void SetWorkPage(TCustomCompo *aPage) = 0;
  // The animation object whose key objects take the entries; null: none.
  virtual void SetAnim(TCommonObj *aAnim) = 0;
};

// The author undo stack of aContext, one of its stores; null before the
// shell has started it.
IAuthorUndo *AuthorUndo(const TCoreContext &aContext);
// Puts aUndo in aContext as its author undo stack (the start-up puts a
// TAbUndo there; tests may put a double).
IAuthorUndo &InstallAuthorUndo(TCoreContext &aContext, std::unique_ptr<IAuthorUndo> aUndo);
// Records aObj on the author undo stack of aContext before operator
// aOperator changes it; nothing without one.
void RecordAuthorUndo(const TCoreContext &aContext, int aOperator, TCommonObj *aObj);

} // namespace lumora
