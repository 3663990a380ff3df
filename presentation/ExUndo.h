#pragma once
// The presentation undo: a stack of records, each naming its object (or the
// page) by 64-bit id, grouped by an undo number so that one gesture is
// undone in one step. The objects of presentation are made anew at every
// switch and page reset, so no record keeps a pointer to one.
//
// Its halt counter is the program's "an animation runs" lock: while it is
// above 0 nothing is recorded, undo is refused and the presentation window
// cannot be resized.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/drawable/ExecServices.h"

namespace lumora {

class TCommonObj;
class TCustomCompo;
class TMetaBook;
class TMetaPage;
class TExUndo;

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

protected:
  int FUndoNo;
  int FOperator;
  long double FZoom;
};

class TExUndo : public IExecUndo {
public:
  // Operators of the records.
  static constexpr int kPage = 101;
  static constexpr int kEdit = 103;
  static constexpr int kRemove = 106;

  // Empty and disabled; aCount sets no limit.
  TExUndo(TMetaBook *aBook, int aCount);
  // Uninstalls itself from the program-wide references.
  ~TExUndo() override;

  // Enables recording; the halt counter back to 0.
  void Open();
  // Disables recording and halts.
  void Close();
  bool Enabled() const { return FEnabled; }
  // Frees every record; undo number 0.
  void Clear() override;

  // Records leaving page aOldPage (undo goes back to it).
  void ChgPage(int aOldPage, bool aContinue = false);
  // Records the whole page (undo puts its objects back).
  void PageSnapshot(TMetaPage *aPage, bool aContinue = false);
  // Records a snapshot of aObj (operator 103; aOperator not kept). The
  // object cutter is not recorded.
  void Edit(int aOperator, TCommonObj *aObj, int aValue) override;
  void Edit(int aOperator, TCommonObj *aObj, bool aContinue);
  // Records a new object (undo takes it off its owner).
  void NewObj(TCommonObj *aObj, bool aContinue);
  // Records an object about to be taken off (undo makes it again at its
  // stacking rank).
  void Remove(TCommonObj *aObj, bool aContinue) override;

  // Takes back every record of the last undo number, newest first; false
  // when there is none or while halted.
  bool ExecuteUndo();
  bool CanUndo() const { return !FStack.empty() && FHalt <= 0; }
  int Count() const { return int(FStack.size()); }
  const TExUndoObj *Top() const { return FStack.empty() ? nullptr : FStack.back().get(); }
  int UndoNo() const { return FUndoNo; }

  // The halt counter (nests; never below 0).
  void Halt();
  void Resume();
  int HaltCount() const { return FHalt; }

  TMetaBook *Book() const { return FUndoBook; }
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

  std::vector<std::unique_ptr<TExUndoObj>> FStack;
  bool FEnabled = false;
  int FHalt = 0;
  int FUndoNo = 0;
  TMetaBook *FUndoBook;
};

// The program's one (null when none); the one set is also the executor's
// undo in ExecServices().Undo.
TExUndo *ExUndo();
void SetExUndo(TExUndo *aUndo);

} // namespace lumora
