#include "presentation/ExUndo.h"

#include <QWidget>
#include <cmath>

#include "core/book/ActBlockList.h"
#include "core/book/MetaBook.h"
#include "core/model/CustomCompo.h"
#include "core/model/CustomMaker.h"
#include "core/model/Interfaces.h"
#include "core/model/MakeInfo.h"
#include "core/model/ObjPool.h"
#include "core/stream/MetaStream.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "presentation/ExecBook.h"
#include "presentation/ExecWindow.h"
#include "shell/input/UndoHooks.h"

namespace lumora {

namespace {

TExUndo *gExUndo = nullptr;

// The kind name of the object cutter, whose changes are never recorded.
const QString kCutterName = QStringLiteral("オブジェ・カッター");
// Zooms that differ by no more than this count as the same.
constexpr long double kSameZoom = 0.0005L;

long double GlobalZoom() {
  return TSysContext::Started() ? SysInfo().Zoom() : 1.0L;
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

// A restored object, recorded at aZoom, brought to the current zoom.
void RestoreZoom(TCommonObj *aObj, long double aZoom) {
  const long double global = GlobalZoom();
  if (!aObj || aZoom <= 0 || std::fabs(aZoom - global) <= kSameZoom) return;
  if (aObj->Param.ActType.Contains(awTrace))
    aObj->UnZoom(aZoom);
  else if (IRepresent *represent = Supports<IRepresent>(aObj))
    represent->ZoomPolygon(global / aZoom);
}

void Invalidate(TCommonObj *aObj) {
  if (aObj && aObj->Maker()) aObj->Maker()->Invalidate(false);
}

// ---- Records ----

// Leaving a page: undo shows it again.
class TUndoPage : public TExUndoObj {
public:
  TUndoPage(int aNo, int aPage) : TExUndoObj(TExUndo::kPage, aNo), FPage(aPage) {}
  void ExecuteUndo(TExUndo &aUndo) override {
    if (TMetaBook *book = aUndo.Book()) book->SetPage(FPage);
  }

private:
  int FPage;
};

// The whole page: undo puts its objects back as they were.
class TUndoPageSv : public TExUndoObj {
public:
  TUndoPageSv(int aOP, int aNo, TMetaPage *aPage) : TExUndoObj(aOP, aNo), FObjIdx(aPage->Id()) {
    // Objects that are never saved leave the page: they are in neither.
    for (TCommonObj *obj : PoolOf(aPage))
      if (obj->Param.ActType.Contains(awNoSave)) aPage->RemoveObj(obj);
    aPage->SaveToStream(FPageStream);
  }
  void ExecuteUndo(TExUndo &aUndo) override {
    TMetaBook *book = aUndo.Book();
    auto *page = dynamic_cast<TMetaPage *>(aUndo.FindObj(FObjIdx));
    if (!book || !page) return;
    const int number = page->Param.ObjValue();
    auto *exec = dynamic_cast<TExecPage *>(page);
    if (exec) exec->SetOpened(false);
    ActBlockRegistry().PageClose(page);
    page->Close();
    FPageStream.SetPosition(0);
    page->LoadFromStream(FPageStream);
    page->ReMake();
    page->UpdateLink(nullptr);
    for (TCommonObj *obj : PoolOf(page))
      RestoreZoom(obj, FZoom);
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
      : TExUndoObj(TExUndo::kEdit, aNo), FObjIdx(aObj->Id()), FVisible(aObj->Visible()) {
    aObj->SaveToStream(FObjStream);
  }
  void ExecuteUndo(TExUndo &aUndo) override {
    TCommonObj *obj = aUndo.FindObj(FObjIdx);
    if (!obj) return;
    Invalidate(obj);
    FObjStream.SetPosition(0);
    obj->LoadFromStream(FObjStream);
    RestoreZoom(obj, FZoom);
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

// A new object: undo takes it off again.
class TUndoNewObj : public TExUndoObj {
public:
  TUndoNewObj(int aNo, TCommonObj *aObj) : TExUndoObj(TExUndo::kRemove, aNo), FObjIdx(aObj->Id()) {}
  void ExecuteUndo(TExUndo &aUndo) override {
    TCustomCompo *owner = nullptr;
    TCommonObj *obj = aUndo.FindObjIn(FObjIdx, &owner);
    if (!obj || !owner) return;
    Invalidate(obj);
    for (TCommonObj *other : PoolOf(owner))
      if (other != obj && other->GetLinkedObj() == obj) other->SetLinkedObj(nullptr);
    owner->RemoveObj(obj);
  }

private:
  int64_t FObjIdx;
};

// A removed object: undo makes it again at its rank among the objects of
// its layer and priority.
class TUndoRemove : public TExUndoObj {
public:
  TUndoRemove(int aNo, TCommonObj *aObj, TCustomCompo *aOwner)
      : TExUndoObj(TExUndo::kRemove, aNo), FObjIdx(aObj->Id()),
        FOwnerIdx(aOwner ? aOwner->Id() : 0) {
    aObj->SaveToStream(FObjStream);
    if (!aOwner) return;
    const TObjList pool = PoolOf(aOwner);
    const int start = RunStart(pool, *aObj);
    for (int i = start; i >= 0 && i < int(pool.size()) && pool[size_t(i)] != aObj; ++i)
      if (SameRank(*pool[size_t(i)], *aObj)) ++FSaveIdx;
  }
  void ExecuteUndo(TExUndo &aUndo) override {
    auto *owner = dynamic_cast<TCustomCompo *>(aUndo.FindObj(FOwnerIdx));
    if (!owner) return;
    FObjStream.SetPosition(0);
    std::unique_ptr<TCommonObj> obj = TMakeInfo2::Get().LoadFromStream(FObjStream);
    if (!obj) return;
    FObjStream.SetPosition(0);
    obj->LoadFromStream(FObjStream);
    const TObjList pool = PoolOf(owner);
    const int start = RunStart(pool, *obj);
    TCommonObj *made = nullptr;
    if (start < 0) {
      made = owner->AddObj(std::move(obj));
    } else {
      int end = start;
      while (end < int(pool.size()) && SameRank(*pool[size_t(end)], *obj))
        ++end;
      made = owner->Insert(std::min(start + FSaveIdx, end), std::move(obj));
    }
    if (!made) return;
    RestoreZoom(made, FZoom);
    if (made->Maker()) made->Maker()->SetCenter();
    made->ReMake();
    made->SetVisible(true);
  }

private:
  static bool SameRank(const TCommonObj &a, const TCommonObj &b) {
    return a.Param.Layer == b.Param.Layer && a.Param.Priority == b.Param.Priority;
  }
  // The first index of the objects of aObj's layer and priority; -1 when
  // there are none.
  static int RunStart(const TObjList &aPool, const TCommonObj &aObj) {
    for (int i = 0; i < int(aPool.size()); ++i)
      if (SameRank(*aPool[size_t(i)], aObj)) return i;
    return -1;
  }

  int64_t FObjIdx;
  int64_t FOwnerIdx;
  TMetaStream FObjStream;
  int FSaveIdx = 0;
};

} // namespace

// ---- Program-wide reference ----

TExUndo *ExUndo() {
  return gExUndo;
}

void SetExUndo(TExUndo *aUndo) {
  gExUndo = aUndo;
  ExecServices().Undo = aUndo;
  // The mouse states record removals through the shell's hook.
  SetExecUndo(aUndo);
}

// ---- TExUndoObj ----

TExUndoObj::TExUndoObj(int aOP, int aNo) : FUndoNo(aNo), FOperator(aOP), FZoom(GlobalZoom()) {}

// ---- TExUndo ----

TExUndo::TExUndo(TMetaBook *aBook, int) : FUndoBook(aBook) {}

TExUndo::~TExUndo() {
  if (gExUndo == this) SetExUndo(nullptr);
}

void TExUndo::Open() {
  FEnabled = true;
  FHalt = 0;
}

void TExUndo::Close() {
  FEnabled = false;
  Halt();
}

void TExUndo::Clear() {
  FStack.clear();
  FUndoNo = 0;
}

void TExUndo::Push(std::unique_ptr<TExUndoObj> aRecord) {
  if (!FStack.empty() && FStack.back()->IsDisuse(*aRecord)) return;
  FStack.push_back(std::move(aRecord));
}

void TExUndo::ChgPage(int aOldPage, bool aContinue) {
  if (!Recording()) return;
  const int no = NextNo(aContinue);
  Push(std::make_unique<TUndoPage>(no, aOldPage));
}

void TExUndo::PageSnapshot(TMetaPage *aPage, bool aContinue) {
  if (!Recording() || !aPage) return;
  const int no = NextNo(aContinue);
  Push(std::make_unique<TUndoPageSv>(kPage, no, aPage));
}

void TExUndo::Edit(int aOperator, TCommonObj *aObj, int aValue) {
  Edit(aOperator, aObj, aValue != 0);
}

void TExUndo::Edit(int, TCommonObj *aObj, bool aContinue) {
  if (!Recording() || !aObj || aObj->Param.ObjName == kCutterName) return;
  const int no = NextNo(aContinue);
  Push(std::make_unique<TUndoEdit>(no, aObj));
}

void TExUndo::NewObj(TCommonObj *aObj, bool aContinue) {
  if (!Recording() || !aObj || aObj->Param.ObjName == kCutterName) return;
  const int no = NextNo(aContinue);
  Push(std::make_unique<TUndoNewObj>(no, aObj));
}

void TExUndo::Remove(TCommonObj *aObj, bool aContinue) {
  if (!Recording() || !aObj) return;
  TCustomCompo *owner = nullptr;
  FindObjIn(aObj->Id(), &owner);
  const int no = NextNo(aContinue);
  Push(std::make_unique<TUndoRemove>(no, aObj, owner));
}

void TExUndo::Halt() {
  if (FHalt < 0) FHalt = 0;
  ++FHalt;
  if (IExecWindow *window = ExecWindow()) window->SetSizeable(false);
}

void TExUndo::Resume() {
  --FHalt;
  if (FHalt > 0) return;
  FHalt = 0;
  if (IExecWindow *window = ExecWindow()) window->SetSizeable(true);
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
  if (TSysContext::Started()) SysInfo().ClearActive(nullptr);
  Halt();
  struct Release {
    TExUndo *undo;
    ~Release() { undo->Resume(); }
  } release{this};
  bool done = false;
  const int n = FStack.back()->UndoNo();
  while (!FStack.empty() && FStack.back()->UndoNo() == n) {
    std::unique_ptr<TExUndoObj> record = std::move(FStack.back());
    FStack.pop_back();
    const int op = record->Operator();
    if ((op >= 100 && op <= 101) || (op >= 103 && op <= 106) || (op >= 108 && op <= 110))
      record->ExecuteUndo(*this);
    done = true;
  }
  if (TSysContext::Started())
    if (auto *handler = dynamic_cast<QWidget *>(SysInfo().GrabHandle())) handler->update();
  return done;
}

} // namespace lumora
