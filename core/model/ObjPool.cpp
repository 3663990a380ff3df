/*
 * Keeps object pointers in paint order and works out where an entry belongs from its layer and
 * priority. Methods that place by rank ask OrderedIndex for the index, while those told an index
 * clear FOrdered, since the list may no longer be sorted afterwards. Edits to the list go through
 * Changing, which advances the stamp. The owning pool keeps a second vector of unique_ptr parallel
 * to that list, so whatever changes one must change the other at the same index; moves made in the
 * base class reach it through Moved.
 */
#include "core/model/ObjPool.h"

#include <algorithm>
#include <utility>

#include "core/model/CommonObj.h"
#include "core/support/RectOps.h"

namespace lumora {

// ---- TAbObjectPool ----

int TAbObjectPool::IndexOf(const TCommonObj *aObj) const {
  const auto it = std::find(FItems.begin(), FItems.end(), aObj);
  return it == FItems.end() ? -1 : int(it - FItems.begin());
}

void TAbObjectPool::Move(int aCurIndex, int aNewIndex) {
  if (aCurIndex == aNewIndex) return;
  FOrdered = false;
  // at() throws for an index outside the list, before any entry has moved.
  TCommonObj *obj = FItems.at(size_t(aCurIndex));
  Changing().erase(FItems.begin() + aCurIndex);
  // Count() is already one less here, so the target refers to the list without the entry: with A B
  // C D, Move(1, 3) leaves A C D, inserts at 3 and gives A C D B.
  const int to = std::clamp(aNewIndex, 0, Count());
  Changing().insert(FItems.begin() + to, obj);
  Moved(aCurIndex, to);
}

TCommonObj *TAbObjectPool::GetObjs(int64_t Id) const {
  for (TCommonObj *obj : FItems)
    if (obj && obj->Id() == Id) return obj;
  return nullptr;
}

TCommonObj *TAbObjectPool::GetParts(int Id) const {
  return Id >= 0 && Id < Count() ? FItems[size_t(Id)] : nullptr;
}

// With priorities 1 2 2 3 in one layer, a new object of priority 2 gets index 3, or index 1 when
// behind is set.
int TAbObjectPool::OrderedIndex(const TCommonObj *aObj, bool behind) const {
  const uint8_t layer = aObj->Param.Layer;
  const int32_t priority = aObj->Param.Priority;
  // AddObj passes by the entries of lower layer, and of the same layer and
  // equal or lower priority; InsertObj only by those of lower priority.
  auto skipped = [&](const TCommonObj *entry) {
    const TObjParam &p = entry->Param;
    if (p.Layer != layer) return p.Layer < layer;
    return behind ? p.Priority < priority : p.Priority <= priority;
  };
  if (FOrdered) // the skipped entries form a prefix
    return int(std::partition_point(FItems.begin(), FItems.end(), skipped) - FItems.begin());
  // Unsorted, the walk stops at the first entry not skipped, whatever follows: with priorities 5
  // 1, an object of priority 3 goes to index 0.
  for (int i = 0; i < Count(); ++i)
    if (!skipped(FItems[size_t(i)])) return i;
  return Count();
}

// The ordered search covers just the range of equal layer and priority, so it relies on Param
// being unchanged since the object was placed.
bool TAbObjectPool::Holds(const TCommonObj *aObj) const {
  if (!FOrdered) return IndexOf(aObj) >= 0;
  // In an ordered pool an object stands among its equals.
  const auto first = FItems.begin() + OrderedIndex(aObj, true);
  const auto last = FItems.begin() + OrderedIndex(aObj, false);
  return std::find(first, last, aObj) != last;
}

void TAbObjectPool::GetOverlapObj(TObjList &pObjList, const TRect &pRect1,
                                  const TRect &pRect2) const {
  for (TCommonObj *obj : FItems) {
    // Lets a caller pass the same list to several calls without collecting an object twice.
    if (std::find(pObjList.begin(), pObjList.end(), obj) != pObjList.end()) continue;
    const TRect r = obj->BoundsRect();
    if (RectsIntersect(r, pRect1) || RectsIntersect(r, pRect2)) pObjList.push_back(obj);
  }
}

void TAbObjectPool::MoveBack(TCommonObj *aObj) {
  // IndexOf walks the whole list, so the object is found even if its Param no longer matches its
  // place.
  const int i = aObj ? IndexOf(aObj) : -1;
  if (i < 0) return;
  Changing().erase(FItems.begin() + i);
  // A second entry of the same object (only a listing pool can have one)
  // keeps its place; this one is gone then.
  if (Holds(aObj)) return;
  const int to = OrderedIndex(aObj, true);
  Changing().insert(FItems.begin() + to, aObj);
  Moved(i, to);
}

bool TAbObjectPool::MoveFront(TCommonObj *aObj) {
  const int i = aObj ? IndexOf(aObj) : -1;
  if (i < 0) return false;
  Changing().erase(FItems.begin() + i);
  if (Holds(aObj)) return true; // as in MoveBack
  // Computed after the erase, as Moved expects an index of the shortened list. With priorities A1
  // B2 C2 D3, moving B leaves A C D, gives 2 and ends as A C B D.
  const int to = OrderedIndex(aObj, false);
  Changing().insert(FItems.begin() + to, aObj);
  Moved(i, to);
  return true;
}

void TAbObjectPool::MoveOrder(TCommonObj *aObj, int aOrder) {
  if (aOrder <= 0) {
    MoveFront(aObj);
    return;
  }
  const int i = IndexOf(aObj);
  if (i < 0) return;
  // Count() - 1 is the last index once Move has taken the entry out; with five entries an order of
  // 9 becomes 4.
  const int target = std::min(aOrder, Count() - 1);
  if (target != i) Move(i, target);
}

// ---- TAbObjPool ----

void TAbObjPool::Add(TCommonObj *aObj) {
  FOrdered = false;
  Changing().push_back(aObj);
}

void TAbObjPool::Insert(int aIndex, TCommonObj *aObj) {
  FOrdered = false;
  aIndex = std::clamp(aIndex, 0, Count());
  std::vector<TCommonObj *> &items = Changing();
  items.insert(items.begin() + aIndex, aObj);
}

TCommonObj *TAbObjPool::Extract(TCommonObj *aObj) {
  const int i = IndexOf(aObj);
  if (i < 0) return nullptr;
  std::vector<TCommonObj *> &items = Changing();
  items.erase(items.begin() + i);
  return aObj;
}

int TAbObjPool::Remove(TCommonObj *aObj) {
  const int i = IndexOf(aObj);
  if (i >= 0) Delete(i);
  return i;
}

void TAbObjPool::Delete(int aIndex) {
  // Called for its range check: it throws on a bad index, which erase would not detect.
  Items(aIndex);
  std::vector<TCommonObj *> &items = Changing();
  items.erase(items.begin() + aIndex);
}

void TAbObjPool::Clear() {
  Changing().clear();
}

void TAbObjPool::SetObjs(int64_t Id, TCommonObj *Value) {
  // AddObj leaves a listed object where it is, so Value must come out first to be placed anew by
  // its current Param.
  if (GetObjs(Id)) Extract(Value);
  AddObj(Value);
}

void TAbObjPool::SetParts(int Id, TCommonObj *Value) {
  if (Id >= 0 && Id < Count()) {
    // Value may have another layer or priority than the entry it replaces.
    FOrdered = false;
    Changing()[size_t(Id)] = Value;
  } else {
    AddObj(Value);
  }
}

TCommonObj *TAbObjPool::AddObj(TCommonObj *aObj) {
  if (!aObj || Holds(aObj)) return aObj;
  std::vector<TCommonObj *> &items = Changing();
  items.insert(items.begin() + OrderedIndex(aObj, false), aObj);
  return aObj;
}

TCommonObj *TAbObjPool::InsertObj(TCommonObj *aObj) {
  if (!aObj || Holds(aObj)) return aObj;
  std::vector<TCommonObj *> &items = Changing();
  items.insert(items.begin() + OrderedIndex(aObj, true), aObj);
  return aObj;
}

// ---- TOwnedObjPool ----

TOwnedObjPool::~TOwnedObjPool() {
  Clear();
}

TCommonObj *TOwnedObjPool::PutAt(int aIndex, std::unique_ptr<TCommonObj> aObj) {
  TCommonObj *obj = aObj.get();
  std::vector<TCommonObj *> &items = Changing();
  items.insert(items.begin() + aIndex, obj);
  FOwned.insert(FOwned.begin() + aIndex, std::move(aObj));
  return obj;
}

void TOwnedObjPool::Moved(int aFrom, int aTo) {
  // Repeats on the owners the move already made in the list; holding the object in a local keeps
  // the erase from freeing it.
  std::unique_ptr<TCommonObj> obj = std::move(FOwned[size_t(aFrom)]);
  FOwned.erase(FOwned.begin() + aFrom);
  FOwned.insert(FOwned.begin() + aTo, std::move(obj));
}

TCommonObj *TOwnedObjPool::Add(std::unique_ptr<TCommonObj> aObj) {
  if (!aObj) return nullptr;
  FOrdered = false;
  return PutAt(Count(), std::move(aObj));
}

TCommonObj *TOwnedObjPool::Insert(int aIndex, std::unique_ptr<TCommonObj> aObj) {
  if (!aObj) return nullptr;
  FOrdered = false;
  return PutAt(std::clamp(aIndex, 0, Count()), std::move(aObj));
}

std::unique_ptr<TCommonObj> TOwnedObjPool::Extract(TCommonObj *aObj) {
  const int i = IndexOf(aObj);
  return i < 0 ? nullptr : ExtractAt(i);
}

std::unique_ptr<TCommonObj> TOwnedObjPool::ExtractAt(int aIndex) {
  Items(aIndex);
  // Moved out first, so erasing the emptied slot frees nothing.
  std::unique_ptr<TCommonObj> obj = std::move(FOwned[size_t(aIndex)]);
  std::vector<TCommonObj *> &items = Changing();
  items.erase(items.begin() + aIndex);
  FOwned.erase(FOwned.begin() + aIndex);
  return obj;
}

int TOwnedObjPool::Remove(TCommonObj *aObj) {
  const int i = IndexOf(aObj);
  if (i >= 0) Delete(i);
  return i;
}

void TOwnedObjPool::Delete(int aIndex) {
  ExtractAt(aIndex); // freed here, out of the pool
}

void TOwnedObjPool::Clear() {
  // Taken out first, so that an object freed here no longer sees itself
  // in the pool.
  std::vector<std::unique_ptr<TCommonObj>> owned;
  // FOwned is empty from here on, so the loop works on a local vector that calls back into the
  // pool cannot alter.
  owned.swap(FOwned);
  Changing().clear();
  // Freeing walks memory the objects left cold: the objects a few steps
  // ahead are asked for first (their own lines eight steps ahead, the
  // blocks their fields point to four steps ahead), so that each step
  // finds its lines at hand.
  const size_t n = owned.size();
  for (size_t i = 0; i < n; ++i) {
    if (i + 8 < n) {
      const char *ahead = reinterpret_cast<const char *>(owned[i + 8].get());
      __builtin_prefetch(ahead);
      __builtin_prefetch(ahead + 64);
      __builtin_prefetch(ahead + 128);
    }
    if (i + 4 < n && owned[i + 4]) owned[i + 4]->PrefetchParts();
    // Resetting in place keeps the indexes valid for the look-ahead and fixes the order of
    // freeing.
    owned[i].reset();
  }
}

std::vector<std::unique_ptr<TCommonObj>> TOwnedObjPool::TakeAll() {
  Changing().clear();
  return std::exchange(FOwned, {});
}

TCommonObj *TOwnedObjPool::SetObjs(int64_t, std::unique_ptr<TCommonObj> Value) {
  return AddObj(std::move(Value));
}

std::unique_ptr<TCommonObj> TOwnedObjPool::SetParts(int Id, std::unique_ptr<TCommonObj> Value) {
  if (Id < 0 || Id >= Count()) {
    AddObj(std::move(Value));
    return nullptr;
  }
  if (!Value) return nullptr;
  FOrdered = false;
  // The pointer is read before the swap, after which Value holds the replaced object that is
  // handed back.
  Changing()[size_t(Id)] = Value.get();
  std::swap(FOwned[size_t(Id)], Value);
  return Value;
}

TCommonObj *TOwnedObjPool::AddObj(std::unique_ptr<TCommonObj> aObj) {
  if (!aObj) return nullptr;
  // Found in its own statement because argument evaluation order is not fixed: within the PutAt
  // call, aObj could already be moved from and get() would give null.
  const int at = OrderedIndex(aObj.get(), false);
  return PutAt(at, std::move(aObj));
}

TCommonObj *TOwnedObjPool::InsertObj(std::unique_ptr<TCommonObj> aObj) {
  if (!aObj) return nullptr;
  const int at = OrderedIndex(aObj.get(), true);
  return PutAt(at, std::move(aObj));
}

} // namespace lumora
