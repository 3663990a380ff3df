#pragma once
// The author undo stack: every author edit records, before it changes
// anything, the records that put the object back. Records made for one user
// action share an undo number; one undo executes every record of the top
// number.
//
// Records refer to objects (and to their page) by id only, so a record whose
// object has gone does nothing. The stack belongs to one page, known by the
// page's id: a page that replaces it under the same number (after a page was
// deleted or pages were inserted) does not receive its records, while the
// same page read back from the book stream keeps them.
//
// The record class by operator (TAbUndoOp): auCreate TUndoCreate; auDelete
// TUndoDelete with link records; auNudge and auDrag TUndoMove; auLink
// TUndoLink or TUndoGroupLink (two-object Add only); auPriority
// TUndoPriority; auEdit, auClock, auPlainMove and any other TUndoEdit.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/geometry/Geometry.h"
#include "core/model/CoreContext.h"
#include "core/params/ObjParam.h"
#include "core/stream/MetaStream.h"
#include "shell/undo/AuthorUndo.h"

namespace lumora {

class TAbUndo;
class TCommonObj;
class TCustomCompo;
class TLinkIterator;
class TUndoObj;

// Finds an object by id on the stack's work page; null when none.
using TGetMetaObj = std::function<TCommonObj *(int64_t aObjId)>;
// The stack's work page when it has that id; null otherwise.
using TGetPage = std::function<TCustomCompo *(int64_t aPageId)>;

class TUndo {
public:
  virtual ~TUndo() = default;
  // Whether aNew only repeats this record (asked of the top record).
  virtual bool IsDisuse(const TUndoObj &aNew) const = 0;
  // Puts the object back; answers the object to re-make and select.
  virtual TCommonObj *ExecuteUndo() = 0;
  // The number of the user action the record belongs to.
  virtual int UndoNo() const = 0;
};

class TUndoObj : public TUndo {
public:
  TUndoObj(int aNo, int64_t aObjIdx);

  int FUndoNo;
  int64_t FObjIdx;
  uint16_t FOperator = 0;
  // The id of the work page when the record was pushed.
  int64_t FPageId = 0;
  TGetMetaObj GetMetaObj;
  TGetPage GetPage;

  // Same operator and same object.
  bool IsDisuse(const TUndoObj &aNew) const override;
  int UndoNo() const override { return FUndoNo; }

protected:
  // The record's object on the work page; null when it has gone.
  TCommonObj *Target() const;
  // The record's page while it is the work page.
  TCustomCompo *Page() const;
};

// Undo deletes the object from the page it was made on.
class TUndoCreate : public TUndoObj {
public:
  TUndoCreate(int aNo, int64_t aId, int64_t aPageId);
  bool IsDisuse(const TUndoObj &) const override { return false; }
  TCommonObj *ExecuteUndo() override;
};

// Undo reads a saved copy back into the object (a composite with its
// children). The operator is auEdit whatever was asked.
class TUndoEdit : public TUndoObj {
public:
  TUndoEdit(int aNo, TCommonObj &aObj, int aOperator);
  // Same operator and id, and then: a new clock record is a repeat;
  // otherwise only a copy of the same bytes (the object has not changed).
  bool IsDisuse(const TUndoObj &aNew) const override;
  TCommonObj *ExecuteUndo() override;

  TMetaStream FObjStream;
  // A clock recorded with another operator than auClock: its hands move on
  // their own, so a copy of it never differs meaningfully.
  bool FIgnoreStream = false;
  // The object's abilities when it was saved.
  TActType FActType;
};

// Undo makes the object again from the saved copy at its pool index.
class TUndoDelete : public TUndoEdit {
public:
  TUndoDelete(int aNo, TCommonObj &aObj, int aOperator, int aIndex);
  bool IsDisuse(const TUndoObj &) const override { return false; }
  TCommonObj *ExecuteUndo() override;

  int FIndex;
};

// Undo moves the object back so that its reference point (the first
// polygon point; for a composite its first member's) is where it was.
class TUndoMove : public TUndoObj {
public:
  TUndoMove(int aOperator, int aNo, TCommonObj &aObj);
  // A nudge on top swallows further nudges of the same object, so that a
  // run of nudges keeps the position before the run.
  bool IsDisuse(const TUndoObj &aNew) const override;
  TCommonObj *ExecuteUndo() override;

  TRealPoint FPoint0;
  // The points of the object and of its members (depth first) as they were.
  struct TSavedPoints {
    int64_t Id;
    std::vector<TRealPoint> Polygon;
  };
  std::vector<TSavedPoints> FPoints;

private:
  // How far the objects of aMoved (as CollectMoved lists them) go back.
  TRealPoint Offset(const std::vector<TCommonObj *> &aMoved) const;
  // The saved points put back when aMoved are still the objects saved.
  void RestorePoints(const std::vector<TCommonObj *> &aMoved) const;
};

// Undo puts the object back at its pool index.
class TUndoPriority : public TUndoObj {
public:
  TUndoPriority(int aNo, TCommonObj &aObj, int aIndex);
  bool IsDisuse(const TUndoObj &) const override { return false; }
  TCommonObj *ExecuteUndo() override;

  int FIndex;
};

// Undo toggles the link of the owner (FObjIdx) to the partner (FDestIdx).
class TUndoLink : public TUndoObj {
public:
  TUndoLink(int aNo, TCommonObj &aOwner, TCommonObj &aPartner);
  bool IsDisuse(const TUndoObj &) const override { return false; }
  // The owner's current partner is unlinked when it has one; otherwise the
  // partner is linked again.
  TCommonObj *ExecuteUndo() override;

  int64_t FDestIdx;
};

// The link record of an owner whose links are a list.
class TUndoGroupLink : public TUndoLink {
public:
  TUndoGroupLink(int aNo, TCommonObj &aOwner, TCommonObj &aPartner);
  // A listed partner is taken out; otherwise it is put back at FLinkNo.
  TCommonObj *ExecuteUndo() override;

  // The partner's place in the owner's list; the list's length when it is
  // absent; 0 without a list.
  int FLinkNo = 0;
};

// The recorder of the key-frame animation editor. While an animation object
// is set, the edits of its key objects are recorded by it: each record is
// wrapped in a TUndoAnim that finds the animation by id when it is undone,
// and finds the key object inside the animation by the id of the object the
// key wraps. Deleting the animation itself is recorded here too; its moves
// and other edits are recorded the ordinary way.
class TAnimUndo {
public:
  explicit TAnimUndo(TAbUndo &aStack) : FStack(aStack) {}
  // False when no animation is set, or aTarget is its target or neither
  // the animation nor one of its key objects; otherwise Add.
  bool AnimUndo(int aOperator, TCommonObj *aTarget);
  // auCreate: a key was made; auDelete: a key or the animation is
  // deleted; auNudge, auDrag: a key moves; others: a key is edited.
  // Answers whether a record was made (a repeat of the top makes none).
  bool Add(int aOperator, TCommonObj *aTarget);
  TCommonObj *Anim() const { return FAnim; }
  void SetAnim(TCommonObj *aAnim) { FAnim = aAnim; }

private:
  // Sets the inner record's lookups inside the animation of aAnimId.
  void LookInside(TUndoObj &aRecord, int64_t aAnimId) const;

  TAbUndo &FStack;
  TCommonObj *FAnim = nullptr;
};

// An animation record: the inner record runs with the animation (found by
// id on the work page) set as the stack's animation; the animation is then
// re-made. The inner record is owned.
class TUndoAnim : public TUndo {
public:
  TUndoAnim(TAbUndo &aStack, int64_t aAnimId, std::unique_ptr<TUndoObj> aUndo);
  bool IsDisuse(const TUndoObj &aNew) const override { return FUndo->IsDisuse(aNew); }
  TCommonObj *ExecuteUndo() override;
  int UndoNo() const override { return FUndo->UndoNo(); }
  int64_t AnimId() const { return FAnimId; }
  const TUndoObj &Inner() const { return *FUndo; }

private:
  TAbUndo &FStack;
  int64_t FAnimId;
  std::unique_ptr<TUndoObj> FUndo;
};

// A key object made (undo takes the key out of the animation).
class TUndoCreate_V : public TUndoCreate {
public:
  using TUndoCreate::TUndoCreate;
  TCommonObj *ExecuteUndo() override;

  int64_t FAnimId = 0;
};

// A key object moved / edited: the ordinary records, found inside the
// animation.
class TUndoMove_V : public TUndoMove {
public:
  using TUndoMove::TUndoMove;
};
class TUndoEdit_V : public TUndoEdit {
public:
  using TUndoEdit::TUndoEdit;
};

// A key deleted: undo makes the object again from its copy and puts it
// back as a key at its index with its time.
class TUndoDelete_V : public TUndoEdit {
public:
  TUndoDelete_V(int aNo, TCommonObj &aObj, int aIndex, int32_t aTime);
  bool IsDisuse(const TUndoObj &) const override { return false; }
  TCommonObj *ExecuteUndo() override;

  int FNo;
  int32_t FTime;
  int64_t FAnimId = 0;
};

// The animation deleted: undo makes it again with its keys at its page
// index and links it to its target again.
class TUndoDelete_M : public TUndoDelete {
public:
  using TUndoDelete::TUndoDelete;
  TCommonObj *ExecuteUndo() override;
};

// The author undo stack: last in, first out; it owns its records.
class TAbUndo : public IAuthorUndo {
public:
  // An empty stack of aContext, recording off until a work page is set.
  TAbUndo(TCoreContext &aContext, int aUndoCount);
  ~TAbUndo() override;
  TAbUndo(const TAbUndo &) = delete;
  TAbUndo &operator=(const TAbUndo &) = delete;

  // Records aClient before operator aOperator changes it; with aPriority an
  // edit also records the paint order. Nothing while recording is off, for
  // movies and objects not saved, and (creation, edit, paint order) for
  // objects with a negative id.
  void Add(int aOperator, TCommonObj *aClient, bool aPriority = false) override;
  // Records the link (auLink) from aClient to aTarget.
  void Add(int aOperator, TCommonObj *aClient, TCommonObj *aTarget) override;
  // The objects of a multi-selection under one undo number, by priority
  // ascending and, for equal priority, id descending.
  void AddMulti(int aOperator, const std::vector<TCommonObj *> &aObjs, bool aPriority) override;
  // A creation record for every member of aObjList (pasted copies) under
  // one undo number, in pool order.
  void AddMultiCreate(TCustomCompo &aObjList) override;
  void AddAnim(int aOperator, TCommonObj *aTarget);
  // Undoes the top undo number: link records last, each owner/partner
  // pair once. Answers the object to select; null when none.
  TCommonObj *ExecuteUndo() override;
  bool CanUndo() const override { return !FRecords.empty() && FEnabled; }
  // Frees every record; UndoNo := 0.
  void Clear() override;
  TCommonObj *GetTarget(int64_t aObjId) const;
  // The objects of the work page that link to aClient.
  std::unique_ptr<TLinkIterator> LinkIterator(TCommonObj *aClient) const;
  // Withdraws the top record when it is aOperator for aObj (an edit that did
  // not happen). When the last entry asked for was dropped as a repeat there
  // is nothing of it to withdraw, and nothing is.
  void RemoveTop(int aOperator, TCommonObj *aObj) override;
  void IncNo() { ++FUndoNo; }
  bool IsDisuse(const TUndoObj &aObj) const;

  bool Enabled() const { return FEnabled; }
  int Max() const { return FMax; }
  int UndoNo() const override { return FUndoNo; }
  int Count() const override { return int(FRecords.size()); }
  int TopUndoNo() const override;
  int TopOperator() const override;
  // The records, oldest first.
  const std::vector<std::unique_ptr<TUndo>> &Records() const { return FRecords; }
  TCustomCompo *WorkPage() const { return FWorkPage; }
  // Recording stays off for a null page and in presentation mode. The
  // records are kept for the page of the same id and cleared for another.
  void SetWorkPage(TCustomCompo *aValue) override;
  TCommonObj *Anim() const { return FAnimUndo->Anim(); }
  void SetAnim(TCommonObj *aValue) override { FAnimUndo->SetAnim(aValue); }

  // Pushes aRecord with this stack's lookups (the animation recorder pushes
  // its own records here).
  void Push(std::unique_ptr<TUndo> aRecord);

private:
  friend class TAnimUndo;
  // Pushes aRecord unless the top calls it a repeat.
  void PushUnlessRepeat(std::unique_ptr<TUndoObj> aRecord);
  // A deletion record, preceded by the link records of the object. A
  // member of an object on the page is recorded as an edit of that object,
  // which brings it back whole, its other members as they were.
  void PushDelete(int aNo, TCommonObj &aObj);
  // The pool index of aObj on the work page (-1 when absent).
  int IndexOnPage(TCommonObj &aObj) const;
  // The object of the work page that holds aObj as a member, at any
  // depth; null for an object of the page itself or of no page.
  TCommonObj *HolderOnPage(TCommonObj &aObj) const;

  // The context the stack records in: it is one of its stores, or kept
  // aside by a window that may outlive it.
  TKeptContext FContext;
  bool FEnabled = false;
  int FMax;
  int64_t FPageId = -1;
  int FUndoNo = 0;
  TCustomCompo *FWorkPage = nullptr;
  std::unique_ptr<TAnimUndo> FAnimUndo;
  std::vector<std::unique_ptr<TUndo>> FRecords;
  bool FLastDropped = false;
  // Whether a change is recorded now: enabled, and in author mode.
  bool Recording() const;
};

// Makes the program's stack (capacity 99) in aContext; AuthorUndo(aContext)
// answers it from then on.
void StartAbUndo(TCoreContext &aContext);

} // namespace lumora
