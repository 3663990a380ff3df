#pragma once
// The presentation undo as everything that records on it or undoes reaches
// it: one interface, one table of operators, one accessor. Presentation
// installs its stack (TExUndo) while it runs; without one nothing is
// recorded.
#include <cstdint>

namespace lumora {

class TCommonObj;
class TCoreContext;
class TMetaPage;

// The operators of the presentation undo records.
enum TExUndoOp : int {
  euMin = 100,       // the lowest one; a record with it is taken back as a page
  euPage = 101,      // page left, page reset
  euEdit = 103,      // object edited, action
  euDrag = 104,      // object dragged
  euTransform = 105, // asked before a mirror, turn, rotation or resize (kept as euEdit)
  euRemove = 106,    // object removed, new object, trace picture
  euAnimation = 108, // page snapshot before an animation
  euFlipBook = 109,  // page snapshot before a flip-book
  euFront = 110      // page snapshot before a group moves to the front
};

// The presentation undo stack.
class IExecUndo {
public:
  virtual ~IExecUndo() = default;
  // Records an edit snapshot of aObj; euTransform comes before a mirror
  // or an upside-down turn.
  virtual void Edit(int aOperator, TCommonObj *aObj, int aValue) = 0;
  // Records the removal of aObj, so that undo puts it back; a new step
  // unless aContinue.
  virtual void Remove(TCommonObj *aObj, bool aContinue) = 0;
  // Forgets every step (after the page was reset).
  virtual void Clear() {}
  // Records a new object (undo takes it off its page); a new step unless
  // aContinue.
  virtual void NewObj(TCommonObj * /*aObj*/, bool /*aContinue*/) {}
  // Records the state of an object an action is about to change (null: the
  // last active object).
  virtual void Action(TCommonObj * /*aObj*/, bool /*aContinue*/) {}
  // Records the whole shown page with aOperator (euAnimation before an
  // animation).
  virtual void PageSave(int /*aOperator*/, bool /*aContinue*/) {}
  // A flip-book starts (the page is recorded with aOperator, then
  // recording halts) / stops.
  virtual void StartParara(int /*aOperator*/) {}
  virtual void StopParara(int /*aOperator*/) {}
  // The "an animation runs" lock: true takes one more, false gives one
  // back.
  virtual void Halt(bool /*aHalt*/) {}
  // How many locks are taken; recording and undo wait while any is.
  virtual int HaltCount() const { return 0; }

  // Enables recording (the book is open).
  virtual void Open() {}
  // Records leaving page number aOldPage (undo goes back to it).
  virtual void ChgPage(int /*aOldPage*/) {}
  // Records the whole of aPage before it is reset (undo puts its objects
  // back).
  virtual void PageSnapshot(TMetaPage * /*aPage*/) {}
  // Records the place of an object about to be dragged / withdraws it when
  // the drag did not move the object.
  virtual void Drag(TCommonObj * /*aObj*/, bool /*aContinue*/) {}
  virtual void UnDrag(TCommonObj * /*aObj*/) {}
  // Takes back the last step; false when there is none or while locked.
  virtual bool ExecuteUndo() { return false; }
};

// The presentation undo stack of aContext while presentation runs; null
// otherwise.
IExecUndo *ExecUndo(const TCoreContext &aContext);
// Installs aUndo as the presentation undo stack of aContext (null: none).
void SetExecUndo(TCoreContext &aContext, IExecUndo *aUndo);

} // namespace lumora
