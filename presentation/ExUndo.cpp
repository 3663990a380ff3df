#include "presentation/ExUndo.h"

#include <QWidget>
#include <algorithm>
#include <cmath>
#include <exception>

#include "core/book/ActBlockList.h"
#include "core/book/MetaBook.h"
#include "core/model/CoreContext.h"
#include "core/model/CustomCompo.h"
#include "core/model/CustomMaker.h"
#include "core/model/EntryRebuild.h"
#include "core/model/Interfaces.h"
#include "core/model/Link.h"
#include "core/model/MakeInfo.h"
#include "core/model/ObjPool.h"
#include "core/stream/MetaStream.h"
#include "core/system/ObjectContext.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "platform/ui/MessageBox.h"
#include "presentation/ExecBook.h"
#include "presentation/ExecContext.h"
#include "presentation/ExecSupport.h"
#include "shell/input/Adsorb.h"
#include "shell/modes/CommandActions.h"

namespace lumora {

namespace {

// The kind name of the object cutter, whose changes are never recorded.
// The kind names of the group and of the object tray.
// What a trace recorder is told when its trace picture goes.
const QString kTraceClear = QStringLiteral("トレースクリア");
// Zooms that differ by no more than this count as the same.
constexpr long double kSameZoom = 0.0005L;
// A drag that moved its object no more than this on both axes is no step.
// (The slack keeps a move of exactly 0.9 from counting through the
// rounding of the coordinates.)
constexpr double kNoDrag = 0.9 + 1e-9;
// A drag record within this of the one below it adds nothing.
constexpr double kSameDrag = 1.0 + 1e-9;

// Whether a record made at aZoom was made at another zoom than aNow.
bool ZoomChanged(long double aZoom, long double aNow) {
  return aZoom > 0 && std::fabs(aZoom - aNow) > kSameZoom;
}

// The object of id aId in aCompo's tree (aCompo itself included), and the
// composite whose pool holds it.
TCommonObj *FindIn(TCommonObj *aCompo, int64_t aId, TCustomCompo **aOwner) {
  if (!aCompo || aId == 0) return nullptr;
  if (aCompo->Id() == aId) return aCompo;
  auto *compo = dynamic_cast<TCustomCompo *>(aCompo);
  if (!compo) return nullptr;
  for (TCommonObj *child : PoolOf(compo)) {
    if (child->Id() == aId) {
      if (aOwner) *aOwner = compo;
      return child;
    }
  }
  for (TCommonObj *child : PoolOf(compo))
    if (dynamic_cast<TCustomCompo *>(child))
      if (TCommonObj *found = FindIn(child, aId, aOwner)) return found;
  return nullptr;
}

// Whether aObj is aRoot or lies in its tree.
bool InTree(TCommonObj *aRoot, const TCommonObj *aObj) {
  if (!aRoot || !aObj) return false;
  if (aRoot == aObj) return true;
  if (!dynamic_cast<TCustomCompo *>(aRoot)) return false;
  for (TCommonObj *child : PoolOf(aRoot))
    if (InTree(child, aObj)) return true;
  return false;
}

// A restored object, recorded at aZoom, brought to the current zoom.
void RestoreZoom(TCommonObj *aObj, long double aZoom, long double aNow) {
  if (!aObj || !ZoomChanged(aZoom, aNow)) return;
  if (aObj->Param.ActType.Contains(awTrace))
    aObj->UnZoom(aZoom);
  else if (IRepresent *represent = Supports<IRepresent>(aObj))
    represent->ZoomPolygon(aNow / aZoom);
}

void Invalidate(TCommonObj *aObj) {
  if (aObj && aObj->Maker()) aObj->Maker()->Invalidate(false);
}

// The selection and its grips go (those of aUndo's system state when the
// command is not there).
void ClearSelect(const TExUndo &aUndo) {
  if (const TCoreContext *context = aUndo.Context();
      context && ExecuteCommand(*context, QStringLiteral("ClearSelect")))
    return;
  if (TSysInfo *sys = aUndo.Sys()) sys->ClearActive(nullptr);
}

// Before aObj is freed: nothing of the system state aSys may keep naming
// it.
void Forget(TSysInfo *aSys, TCommonObj *aObj) {
  if (!aSys || !aObj) return;
  if (aSys->LastActive() == aObj) aSys->SetLastActive(nullptr);
  if (auto *adsorb = dynamic_cast<TAdsorb__ *>(aSys->Adsorb())) adsorb->RemoveObj(aObj);
}

// aObj taken out of aOwner's pool: every object of the pool that links to
// it lets go of it (and so does any link in aOwner's tree); it is freed
// when aOwner owned it, else only no longer listed. aSys forgets it.
void TakeOut(TSysInfo *aSys, TCustomCompo *aOwner, TCommonObj *aObj) {
  Invalidate(aObj);
  for (TCommonObj *other : PoolOf(aOwner))
    if (other != aObj && other->GetLinkedObj() == aObj) other->SetLinkedObj(nullptr);
  RemoveLinksTo(aOwner, aObj);
  Forget(aSys, aObj);
  aOwner->Extract(aObj);
}

bool SameRank(const TCommonObj &a, const TCommonObj &b) {
  return a.Param.Layer == b.Param.Layer && a.Param.Priority == b.Param.Priority;
}

// The run of objects of aObj's layer and priority in aPool: its first
// index and the index behind it ([-1, -1) when there is none). The pool is
// kept in layer and priority order, so the run is unbroken.
std::pair<int, int> RunOf(const TObjList &aPool, const TCommonObj &aObj) {
  int start = -1;
  for (int i = 0; i < int(aPool.size()); ++i) {
    if (!SameRank(*aPool[size_t(i)], aObj)) continue;
    start = i;
    break;
  }
  if (start < 0) return {-1, -1};
  int end = start;
  while (end < int(aPool.size()) && SameRank(*aPool[size_t(end)], aObj))
    ++end;
  return {start, end};
}

// ---- Records ----

// Leaving a page: undo shows it again.
class TUndoPage : public TExUndoObj {
public:
  TUndoPage(int aNo, int aPage) : TExUndoObj(euPage, aNo), FPage(aPage) {}
  void ExecuteUndo(TExUndo &aUndo) override {
    if (TMetaBook *book = aUndo.Book()) book->SetPage(FPage);
  }

private:
  int FPage;
};

// The whole page: undo puts the page back as it was, record and objects.
class TUndoPageSv : public TExUndoObj {
public:
  TUndoPageSv(int aOP, int aNo, TMetaPage *aPage) : TExUndoObj(aOP, aNo), FObjIdx(aPage->Id()) {
    FName = aPage->Name;
    // Objects that are never saved leave the page: they are in neither.
    for (TCommonObj *obj : PoolOf(aPage)) {
      if (!obj->Param.ActType.Contains(awNoSave)) continue;
      Forget(SysInfoOf(*aPage), obj);
      aPage->RemoveObj(obj);
    }
    aPage->SaveToStream(FPageStream);
  }
  void ExecuteUndo(TExUndo &aUndo) override {
    TMetaBook *book = aUndo.Book();
    auto *page = dynamic_cast<TMetaPage *>(aUndo.FindObj(FObjIdx));
    if (!book || !page) return;
    const int number = page->Param.ObjValue();
    // Every object of the page is about to be freed: the selection, the
    // grips and the snapping map let go of them.
    if (TSysInfo *sys = aUndo.Sys()) {
      if (InTree(page, sys->LastActive())) sys->SetLastActive(nullptr);
      sys->ClosePage();
    }
    if (auto *exec = dynamic_cast<TExecPage *>(page)) exec->SetOpened(false);
    ActBlockRegistry(ContextOf(*page)).PageClose(page);
    page->Close();
    // The page's record and every object are read anew: what the page
    // holds now is replaced as a whole.
    FPageStream.SetPosition(0);
    page->LoadFromStream(FPageStream);
    page->ReMake();
    page->UpdateLink(nullptr);
    for (TCommonObj *obj : PoolOf(page))
      RestoreZoom(obj, FZoom, aUndo.Zoom());
    book->SetPage(number);
    Invalidate(page);
  }

private:
  int64_t FObjIdx;
  TMetaStream FPageStream;
};

// One object's state: undo reads it back.
class TUndoEdit : public TExUndoObj {
public:
  TUndoEdit(int aNo, TCommonObj *aObj)
      : TExUndoObj(euEdit, aNo), FObjIdx(aObj->Id()), FVisible(aObj->Visible()) {
    FName = aObj->Name;
    aObj->SaveToStream(FObjStream);
  }
  void ExecuteUndo(TExUndo &aUndo) override {
    TCommonObj *obj = aUndo.FindObj(FObjIdx);
    if (!obj) return;
    Invalidate(obj);
    FObjStream.SetPosition(0);
    ReloadEntry(*obj, FObjStream);
    RestoreZoom(obj, FZoom, aUndo.Zoom());
    obj->SetVisible(FVisible);
    if (obj->Maker()) obj->Maker()->SetCenter();
    obj->ReMake();
    Invalidate(obj);
  }

private:
  int64_t FObjIdx;
  TMetaStream FObjStream;
  bool FVisible;
};

// An object an action is about to change.
class TUndoAct : public TUndoEdit {
public:
  using TUndoEdit::TUndoEdit;
};

// The place of a dragged object: undo moves it back, to its paint order,
// and out of a tray it was dropped into.
class TUndoDrag : public TExUndoObj {
public:
  TUndoDrag(int aNo, TCommonObj *aObj, int aSaveIdx)
      : TExUndoObj(euDrag, aNo), FObjIdx(aObj->Id()), FPoint0(FirstPoint(*aObj)),
        FSaveIdx(aSaveIdx), FLinked(aObj->GetLinkedObj() != nullptr) {
    FName = aObj->Name;
  }
  int64_t ObjIdx() const { return FObjIdx; }
  TRealPoint Point0() const { return FPoint0; }
  static TRealPoint FirstPoint(const TCommonObj &aObj) {
    return aObj.Polygon().empty() ? TRealPoint{0, 0} : aObj.Polygon().front();
  }
  // A second record of the same press (the object has not moved since)
  // is dropped.
  bool IsDisuse(const TExUndoObj &aUndo) const override {
    const auto *drag = dynamic_cast<const TUndoDrag *>(&aUndo);
    return drag && drag->FObjIdx == FObjIdx &&
           std::fabs(drag->FPoint0.rx - FPoint0.rx) <= kSameDrag &&
           std::fabs(drag->FPoint0.ry - FPoint0.ry) <= kSameDrag;
  }
  void ExecuteUndo(TExUndo &aUndo) override {
    TCommonObj *obj = aUndo.FindObj(FObjIdx);
    if (!obj) return;
    if (TSysInfo *sys = aUndo.Sys()) sys->ClearActive(nullptr);
    TRealPoint point = FPoint0;
    if (ZoomChanged(FZoom, aUndo.Zoom())) {
      const long double rate = aUndo.Zoom() / FZoom;
      point = TRealPoint{double(point.rx * rate), double(point.ry * rate)};
    }
    Invalidate(obj);
    const TRealPoint now = FirstPoint(*obj);
    obj->Move(TRealPoint{point.rx - now.rx, point.ry - now.ry});
    if (obj->Maker()) obj->Maker()->SetCenter();
    obj->ReMake();
    Invalidate(obj);
    if (TAbObjectPool *pool = obj->Owner(); pool && pool->IndexOf(obj) >= 0) {
      const int at = pool->IndexOf(obj);
      const int to = std::clamp(FSaveIdx, 0, pool->Count() - 1);
      if (at != to) pool->Move(at, to);
    }
    // Dropped into a tray by this drag: it leaves the tray again.
    TCommonObj *tray = obj->GetLinkedObj();
    if (!FLinked && tray && tray->ClassType().HoldsDropped()) {
      obj->SetLinkedObj(nullptr);
      if (TAbObjPool *held = tray->ListPool()) held->Remove(obj);
    }
    ClearSelect(aUndo);
  }

private:
  int64_t FObjIdx;
  TRealPoint FPoint0;
  int FSaveIdx;
  bool FLinked;
};

// A removed object: undo makes it again at its place among the objects of
// its layer and priority.
class TUndoRemove : public TExUndoObj {
public:
  TUndoRemove(int aNo, TCommonObj *aObj, TCustomCompo *aOwner)
      : TExUndoObj(euRemove, aNo), FObjIdx(aObj->Id()), FOwnerIdx(aOwner ? aOwner->Id() : 0) {
    FName = aObj->Name;
    aObj->SaveToStream(FObjStream);
    if (!aOwner) return;
    const TObjList pool = PoolOf(aOwner);
    const auto [start, end] = RunOf(pool, *aObj);
    for (int i = std::max(start, 0); i < end; ++i) {
      if (pool[size_t(i)] == aObj) {
        FSaveIdx = i - start;
        break;
      }
    }
  }
  void ExecuteUndo(TExUndo &aUndo) override {
    auto *owner = dynamic_cast<TCustomCompo *>(aUndo.FindObj(FOwnerIdx));
    if (!owner) return;
    // Made as the book reader makes a page's object (a kept placeholder
    // comes back holding its bytes).
    FObjStream.SetPosition(0);
    std::unique_ptr<TCommonObj> obj = RebuildEntry(ContextOf(*owner), FObjStream);
    if (!obj) return;
    const auto [start, end] = RunOf(PoolOf(owner), *obj);
    TCommonObj *made = start < 0 ? owner->AddObj(std::move(obj))
                                 : owner->Insert(std::min(start + FSaveIdx, end), std::move(obj));
    if (!made) return;
    made->UpdateLink(owner);
    RestoreZoom(made, FZoom, aUndo.Zoom());
    if (made->Maker()) made->Maker()->SetCenter();
    made->ReMake();
    made->SetVisible(true);
    Invalidate(made);
  }

private:
  int64_t FObjIdx;
  int64_t FOwnerIdx;
  TMetaStream FObjStream;
  // The index within the run of objects of equal layer and priority.
  int FSaveIdx = 0;
};

// A trace picture a trace recorder made: undo takes it off and clears the
// recorder's trace.
class TUndoTracks : public TExUndoObj {
public:
  TUndoTracks(int aNo, TCommonObj *aObj, TCommonObj *aTracks)
      : TExUndoObj(euRemove, aNo), FObjIdx(aObj->Id()), FTrackIdx(aTracks->Id()) {
    FName = aObj->Name;
  }
  void ExecuteUndo(TExUndo &aUndo) override {
    TCustomCompo *owner = nullptr;
    TCommonObj *tracks = aUndo.FindObjIn(FTrackIdx, &owner);
    if (!tracks) return;
    // The picture lies beside the recorder, or in the recorder's own pool.
    TCommonObj *holder = owner;
    TCommonObj *picture = owner ? owner->Pool()->GetObjs(FObjIdx) : nullptr;
    if (!picture && tracks->Pool()) {
      picture = tracks->Pool()->GetObjs(FObjIdx);
      holder = tracks;
    }
    if (picture && picture != tracks && picture != holder) {
      if (tracks->GetLinkedObj() == picture) tracks->SetLinkedObj(nullptr);
      if (auto *compo = dynamic_cast<TCustomCompo *>(holder)) {
        TakeOut(aUndo.Sys(), compo, picture);
      } else if (TAbObjPool *listed = holder->ListPool()) {
        Invalidate(picture);
        listed->Remove(picture);
      }
    }
    tracks->Data(kTraceClear, {});
  }
  int64_t ObjIdx() const { return FObjIdx; }

private:
  int64_t FObjIdx;
  int64_t FTrackIdx;
};

// A new object: undo takes it off again.
class TUndoNewObj : public TExUndoObj {
public:
  TUndoNewObj(int aNo, TCommonObj *aObj, TCommonObj *aParent)
      : TExUndoObj(euRemove, aNo), FObjIdx(aObj->Id()), FParentIdx(aParent ? aParent->Id() : 0) {
    FName = aObj->Name;
  }
  void ExecuteUndo(TExUndo &aUndo) override {
    TCustomCompo *owner = nullptr;
    TCommonObj *obj = aUndo.FindObjIn(FObjIdx, &owner);
    if (!obj || !owner) return;
    TakeOut(aUndo.Sys(), owner, obj);
    if (FParentIdx == 0) return;
    if (TCommonObj *parent = aUndo.FindObj(FParentIdx)) parent->Data(kTraceClear, {});
  }

private:
  int64_t FObjIdx;
  int64_t FParentIdx;
};

} // namespace

// ---- TExUndoObj ----

TExUndoObj::TExUndoObj(int aOP, int aNo) : FUndoNo(aNo), FOperator(aOP) {}

// ---- TExUndo ----

TExUndo::TExUndo(TMetaBook *aBook, int)
    : FUndoBook(aBook), FContext(aBook ? aBook->Context() : nullptr), FMadeIn(FContext) {}

TExUndo::~TExUndo() {
  // Owned outside the context, the stack may outlive it: it is taken out
  // there only while that stands.
  if (TCoreContext *context = FMadeIn.Get(); context && ExecUndo(*context) == this)
    SetExecUndo(*context, nullptr);
}

TSysInfo *TExUndo::Sys() const {
  return FContext ? SysInfoOf(*FContext) : nullptr;
}

void TExUndo::Open() {
  FEnabled = true;
  FHalt = 0;
}

void TExUndo::Close() {
  FEnabled = false;
  Halt(true);
}

void TExUndo::Clear() {
  FStack.clear();
  FUndoNo = 0;
}

long double TExUndo::Zoom() const {
  return FContext ? GlobalZoom(*FContext) : 1.0L;
}

void TExUndo::Push(std::unique_ptr<TExUndoObj> aRecord) {
  aRecord->FZoom = Zoom();
  if (!FStack.empty() && FStack.back()->IsDisuse(*aRecord)) return;
  FStack.push_back(std::move(aRecord));
}

void TExUndo::ChgPage(int aOldPage, bool aContinue) {
  if (!Recording()) return;
  const int no = NextNo(aContinue);
  Push(std::make_unique<TUndoPage>(no, aOldPage));
}

void TExUndo::ChgPage(TMetaPage *aPage, bool aContinue) {
  if (!Recording() || !aPage) return;
  const int no = NextNo(aContinue);
  Push(std::make_unique<TUndoPageSv>(euPage, no, aPage));
}

void TExUndo::PageSnapshot(TMetaPage *aPage, bool aContinue) {
  ChgPage(aPage, aContinue);
}

void TExUndo::PageSave(int aOperator, bool aContinue) {
  if (!Recording() || !FUndoBook || !FUndoBook->WorkPage) return;
  const int no = NextNo(aContinue);
  Push(std::make_unique<TUndoPageSv>(aOperator, no, FUndoBook->WorkPage));
}

void TExUndo::PushAct(TCommonObj *aObj, bool aContinue) {
  if (!aObj) return;
  const int no = NextNo(aContinue);
  Push(std::make_unique<TUndoAct>(no, aObj));
}

void TExUndo::Action(TCommonObj *aObj, bool aContinue) {
  if (!Recording()) return;
  if (TSysInfo *sys = Sys(); !aObj && sys) aObj = sys->LastActive();
  if (!aObj) return;
  if (aObj->ClassType().UndoneByMembers()) {
    // The members (a tray's board and what it holds) as one step of their
    // own.
    bool cont = false;
    for (TCommonObj *member : PoolOf(aObj)) {
      PushAct(member, cont);
      cont = true;
    }
  } else if (Supports<IRepresent>(aObj)) {
    PushAct(aObj, aContinue);
  } else {
    PushAct(aObj->GetLinkedObj(), false);
  }
}

void TExUndo::Edit(int aOperator, TCommonObj *aObj, int aValue) {
  Edit(aOperator, aObj, aValue != 0);
}

void TExUndo::Edit(int, TCommonObj *aObj, bool aContinue) {
  if (!Recording() || !aObj || !aObj->ClassType().Undoable()) return;
  const int no = NextNo(aContinue);
  Push(std::make_unique<TUndoEdit>(no, aObj));
}

void TExUndo::NewObj(TCommonObj *aObj, bool aContinue, TCommonObj *aParent) {
  if (!Recording() || !aObj || !aObj->ClassType().Undoable()) return;
  const int no = NextNo(aContinue);
  Push(std::make_unique<TUndoNewObj>(no, aObj, aParent));
}

void TExUndo::AddImage(TCommonObj *aObj, TCommonObj *aParent, bool aContinue) {
  if (!Recording() || !aObj || !aParent || !aObj->ClassType().Undoable()) return;
  const int no = NextNo(aContinue);
  Push(std::make_unique<TUndoTracks>(no, aObj, aParent));
}

void TExUndo::Remove(TCommonObj *aObj, bool aContinue) {
  if (!Recording() || !aObj) return;
  TCustomCompo *owner = nullptr;
  if (!FindObjIn(aObj->Id(), &owner) || !owner) owner = FUndoBook ? FUndoBook->WorkPage : nullptr;
  const int no = NextNo(aContinue);
  Push(std::make_unique<TUndoRemove>(no, aObj, owner));
}

void TExUndo::Drag(TCommonObj *aObj, bool aContinue) {
  if (!Recording() || !aObj) return;
  TAbObjectPool *pool = aObj->Owner();
  const int index = pool ? pool->IndexOf(aObj) : -1;
  if (index >= 0) {
    const int no = NextNo(aContinue);
    Push(std::make_unique<TUndoDrag>(no, aObj, index));
  } else if (dynamic_cast<TRepreCompo *>(aObj)) {
    PageSave(euFront, aContinue);
  }
}

void TExUndo::UnDrag(TCommonObj *aObj) {
  if (!aObj || FStack.empty()) return;
  const auto *drag = dynamic_cast<const TUndoDrag *>(FStack.back().get());
  if (!drag || drag->ObjIdx() != aObj->Id()) return;
  const TRealPoint now = TUndoDrag::FirstPoint(*aObj);
  if (std::fabs(now.rx - drag->Point0().rx) <= kNoDrag &&
      std::fabs(now.ry - drag->Point0().ry) <= kNoDrag)
    Cancel(aObj, euDrag);
}

bool TExUndo::TopIsImageOf(const TCommonObj *aPicture) const {
  if (!aPicture || FStack.empty()) return false;
  const auto *image = dynamic_cast<const TUndoTracks *>(FStack.back().get());
  return image && image->ObjIdx() == aPicture->Id();
}

void TExUndo::Cancel(TCommonObj *, int aOP) {
  if (aOP < euMin || FStack.empty()) return;
  const int no = FStack.back()->UndoNo();
  while (!FStack.empty() && FStack.back()->Operator() == aOP && FStack.back()->UndoNo() == no)
    FStack.pop_back();
}

void TExUndo::DecUndoNo(int aValue) {
  FUndoNo -= aValue;
}

void TExUndo::LastUndoNo(int aOP) {
  for (auto it = FStack.rbegin(); it != FStack.rend(); ++it) {
    if (aOP > 0 && (*it)->Operator() == aOP) continue;
    FUndoNo = (*it)->UndoNo();
    return;
  }
}

void TExUndo::StartParara(int aOperator) {
  if (!FEnabled) return;
  PageSave(aOperator, false);
  Halt(true);
}

void TExUndo::StopParara(int) {
  if (FEnabled) Halt(false);
}

void TExUndo::Halt(bool aHalt) {
  TSysInfo *sys = Sys();
  if (aHalt) {
    FHalt = std::max(FHalt, 0) + 1;
    if (sys) sys->SetFormSizeable(false);
    return;
  }
  if (--FHalt > 0) return;
  FHalt = 0;
  if (sys) sys->SetFormSizeable(true);
}

TCommonObj *TExUndo::FindObj(int64_t aId) const {
  return FindObjIn(aId, nullptr);
}

TCommonObj *TExUndo::FindObjIn(int64_t aId, TCustomCompo **aOwner) const {
  if (!FUndoBook) return nullptr;
  return FindIn(FUndoBook->WorkPage, aId, aOwner);
}

bool TExUndo::ExecuteUndo() {
  if (FStack.empty() || FHalt > 0) return false;
  // The selection and its grips go first: they may name objects undo
  // replaces.
  ClearSelect(*this);
  Halt(true);
  struct Release {
    TExUndo *undo;
    ~Release() { undo->Halt(false); }
  } release{this};
  bool done = false;
  QString failed;
  const int n = FStack.back()->UndoNo();
  while (!FStack.empty() && FStack.back()->UndoNo() == n) {
    std::unique_ptr<TExUndoObj> record = std::move(FStack.back());
    FStack.pop_back();
    const int op = record->Operator();
    const bool page = op == euMin || op == euPage || (op >= euAnimation && op <= euFront);
    const bool object = op >= euEdit && op <= euRemove;
    try {
      if (page || object) record->ExecuteUndo(*this);
    } catch (const std::exception &) {
      // The rest of the step is still taken back; the teacher hears of the
      // first object that could not be.
      if (failed.isNull()) failed = record->Name();
    }
    done = true;
  }
  // Only a record on a book's page can fail, and a book has a context.
  if (!failed.isNull() && FContext)
    MessageBox(FContext->Platform())
        .Show(failed + QStringLiteral(" を元に戻せませんでした。"), QStringLiteral("アンドゥ"));
  if (TSysInfo *sys = Sys())
    if (auto *handler = dynamic_cast<QWidget *>(sys->GrabHandle())) handler->update();
  return done;
}

} // namespace lumora
