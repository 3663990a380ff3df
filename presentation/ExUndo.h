#pragma once
// The presentation undo: a stack of records, each naming its object (or the
// page) by 64-bit id, grouped by an undo number so that one gesture is
// undone in one step. The objects of presentation are made anew at every
// switch and page reset, so no record keeps a pointer to one: records hold
// ids, flags and streams, and a record whose object is gone does nothing.
//
// Its halt counter is the program's "an animation runs" lock: while it is
// above 0 nothing is recorded, undo is refused and the presentation window
// can neither be resized nor print.
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/drawable/ExecUndo.h"
#include "core/model/CoreContext.h"

namespace lumora {

class TCommonObj;
class TCoreContext;
class TCustomCompo;
class TMetaBook;
class TMetaPage;
class TExUndo;
class TSysInfo;

// One record: its undo number, operator and the global zoom at its making.
class TExUndoObj {
public:
  TExUndoObj(int aOP, int aNo);
  virtual ~TExUndoObj() = default;
  // True: a new record aUndo adds nothing to this one and is dropped.
  virtual bool IsDisuse(const TExUndoObj &) const { return false; }
  // Takes the change back.
  virtual void ExecuteUndo(TExUndo &aUndo) = 0;
  int UndoNo() const { return FUndoNo; }
  int Operator() const { return FOperator; }
  long double Zoom() const { return FZoom; }
  // The name of the object (or page) recorded, for messages.
  const QString &Name() const { return FName; }

protected:
  friend class TExUndo; // sets the zoom as it keeps the record

  int FUndoNo;
  int FOperator;
  long double FZoom = 1;
  QString FName;
};

class TExUndo : public IExecUndo {
public:
  // Empty and disabled; aCount sets no limit. The operators of its
  // records are those of TExUndoOp. The stack works in the program context
  // aBook was made in.
  TExUndo(TMetaBook *aBook, int aCount);
  // Uninstalls itself when it is the program's presentation undo.
  ~TExUndo() override;

  // Enables recording; the halt counter back to 0.
  void Open() override;
  // Disables recording and halts.
  void Close();
  bool Enabled() const { return FEnabled; }
  // Frees every record; undo number 0.
  void Clear() override;

  // ---- Recording ----
  // Every recording operation does nothing while disabled or halted, and
  // starts a new undo step unless aContinue (then it joins the current
  // one).

  // Records leaving page aOldPage (undo goes back to it).
  void ChgPage(int aOldPage, bool aContinue);
  void ChgPage(int aOldPage) override { ChgPage(aOldPage, false); }
  // Records the whole page (undo puts its objects back); operator euPage.
  void ChgPage(TMetaPage *aPage, bool aContinue = false);
  void PageSnapshot(TMetaPage *aPage, bool aContinue);
  void PageSnapshot(TMetaPage *aPage) override { PageSnapshot(aPage, false); }
  // Records the undo book's work page with aOperator (euAnimation,
  // euFlipBook, euFront).
  void PageSave(int aOperator, bool aContinue = false) override;
  // The state of an object an action is about to change. Null stands for
  // the last active object. A group, and a tray (its board and what it
  // holds), records each of its members as one step; a drawable object
  // itself; any other object its linked object (as a new step), nothing
  // without one.
  void Action(TCommonObj *aObj, bool aContinue) override;
  // Records a snapshot of aObj (operator euEdit; aOperator not kept). The
  // object cutter is not recorded.
  void Edit(int aOperator, TCommonObj *aObj, int aValue) override;
  void Edit(int aOperator, TCommonObj *aObj, bool aContinue);
  // Records a new object (undo takes it off its owner; a parent, when
  // given, is sent "トレースクリア" then).
  void NewObj(TCommonObj *aObj, bool aContinue, TCommonObj *aParent);
  void NewObj(TCommonObj *aObj, bool aContinue) override { NewObj(aObj, aContinue, nullptr); }
  // Records the trace picture aObj of the trace recorder aParent (undo
  // takes the picture off and clears the recorder's trace).
  void AddImage(TCommonObj *aObj, TCommonObj *aParent, bool aContinue);
  // Records an object about to be taken off (undo makes it again at its
  // place among the objects of its layer and priority).
  void Remove(TCommonObj *aObj, bool aContinue) override;
  // Records the place of an object about to be dragged: its first point
  // and its index in the root object's pool. A drawable composite the root
  // does not hold directly snapshots the page (euFront) instead.
  void Drag(TCommonObj *aObj, bool aContinue = false) override;
  // A drag ended: when it moved aObj no more than 0.9 on both axes, its
  // drag records on top are withdrawn.
  void UnDrag(TCommonObj *aObj) override;
  // Withdraws the records on top of operator aOP (at least euMin) that share
  // the top record's undo number. aObj is not used.
  void Cancel(TCommonObj *aObj, int aOP);
  // Steps the undo number back, so that the next record joins an earlier
  // step.
  void DecUndoNo(int aValue);
  // aOP <= 0: the undo number becomes the top record's; aOP > 0: that of
  // the topmost record of another operator. Nothing when there is none.
  void LastUndoNo(int aOP);
  // A flip-book starts: the page is recorded with aOperator, then halt.
  // Both do nothing while disabled.
  void StartParara(int aOperator) override;
  void StopParara(int aOperator) override;

  // ---- Undo ----
  // Takes back every record of the last undo number, newest first; false
  // when there is none or while halted. The selection goes first (the
  // command "ClearSelect"), the page handler repaints after.
  bool ExecuteUndo() override;
  bool CanUndo() const { return !FStack.empty() && FHalt <= 0; }
  // Whether the last step so far is the trace picture aPicture made
  // (AddImage), nothing recorded since.
  bool TopIsImageOf(const TCommonObj *aPicture) const;
  int Count() const { return int(FStack.size()); }
  const TExUndoObj *Top() const { return FStack.empty() ? nullptr : FStack.back().get(); }
  int UndoNo() const { return FUndoNo; }

  // ---- The halt counter ----
  // True: one halt more (from 0 when negative) and the presentation window
  // is locked. False: one less; at 0 (never below) the window may be
  // resized again.
  void Halt(bool aHalt) override;
  void Halt() { Halt(true); }
  void Resume() { Halt(false); }
  int HaltCount() const override { return FHalt; }

  TMetaBook *Book() const { return FUndoBook; }
  // The system state of the book's context; null when there is none.
  TSysInfo *Sys() const;
  // The book's context; null without a book.
  TCoreContext *Context() const { return FContext; }
  // The zoom of the page shown in the book's context (1 without one): a
  // record keeps the zoom it was made at.
  long double Zoom() const;
  // The object of id aId on the book's work page: the page itself, its
  // objects and objects nested in composites; null when gone.
  TCommonObj *FindObj(int64_t aId) const;
  // The same, with the composite whose pool holds it (untouched for the
  // page itself).
  TCommonObj *FindObjIn(int64_t aId, TCustomCompo **aOwner) const;

private:
  bool Recording() const { return FEnabled && FHalt <= 0; }
  void Push(std::unique_ptr<TExUndoObj> aRecord);
  int NextNo(bool aContinue) { return aContinue ? FUndoNo : ++FUndoNo; }
  void PushAct(TCommonObj *aObj, bool aContinue);

  std::vector<std::unique_ptr<TExUndoObj>> FStack;
  bool FEnabled = false;
  int FHalt = 0;
  int FUndoNo = 0;
  TMetaBook *FUndoBook;
  TCoreContext *FContext;
  TKeptContext FMadeIn;
};

} // namespace lumora
