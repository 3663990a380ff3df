/*
 * Keeps a list of the objects that implement IFActProg, in the order they were registered, and
 * finds them by index, name, id or role. Objects enter through AddAct, singly or for a whole page
 * through PageUpdate, and since entries hold plain pointers they must leave through RemoveInfo or
 * PageClose before they are freed. Launchers, booters and terminators name their target in
 * Param.Text; the link passes turn that name into a linked object, which works only once the
 * target is registered.
 */
#include "core/book/ActBlockList.h"

#include "core/model/CoreContext.h"

#include "core/model/CommonObj.h"
#include "core/model/CustomCompo.h"
#include "core/model/Link.h"
#include "core/model/ObjPool.h"

namespace lumora {

namespace {

IFActProg *ActProg(TCommonObj *aObj) {
  return dynamic_cast<IFActProg *>(aObj);
}

// The objects of a page in pool order (a copy: registering may re-make).
TObjList PageObjects(TCustomCompo *aPage) {
  TObjList list;
  if (!aPage || !aPage->Pool()) return list;
  for (TCommonObj *obj : *aPage->Pool())
    if (obj && obj != aPage) list.push_back(obj);
  return list;
}

} // namespace

// ---- TActInfo ----

TActInfo::TActInfo(TActClass aClass, TCommonObj *aActObj)
    : FActClass(aClass), FId(aActObj ? aActObj->Id() : 0), FActObj(aActObj) {}

// Read from the object at each call, so a rename shows at once, while FId stays as it was at
// registration.
QString TActInfo::Name() const {
  return FActObj ? FActObj->Name : QString();
}

// ---- TActBlockList ----

TActBlockList::TActBlockList() : FNoActInfo(acInvalid, nullptr) {}

void TActBlockList::Clear() {
  FItems.clear();
}

// An index out of range, such as the -1 of a refused AddAct, gives the shared empty entry of class
// acInvalid and id 0.
const TActInfo &TActBlockList::Items(int aid) const {
  if (aid < 0 || aid >= Count()) return FNoActInfo;
  return *FItems[size_t(aid)];
}

bool TActBlockList::Relinks(const TActInfo &aInfo) const {
  const TActClass c = aInfo.ActClass();
  return c == acLauncher || c == acBooter || c == acTerminator;
}

// The name decides here: the link is set to the object called Param.Text, and a name not found
// leaves the old link standing. With aKeepNamed, a link whose target already bears that name
// stays, even if another entry shares it.
void TActBlockList::UpdateLinks(bool aKeepNamed) {
  // Linking may not change the registry, but walk by index all the same.
  for (int i = 0; i < Count(); ++i) {
    const TActInfo &info = *FItems[size_t(i)];
    TCommonObj *obj = info.ActObj();
    if (!obj || !Relinks(info)) continue;
    const QString &target = obj->Param.Text;
    if (obj->Param.ObjName.isEmpty() || target.isEmpty()) continue;
    if (aKeepNamed) {
      TCommonObj *linked = obj->GetLinkedObj();
      if (linked && linked->Name == target) continue;
    }
    if (TCommonObj *named = ActObj(target)) obj->SetLinkedObj(named);
  }
}

void TActBlockList::UpdateLink() {
  UpdateLinks(false);
}

void TActBlockList::UpdateLinkEx() {
  UpdateLinks(true);
}

// Here an existing link wins over the name: Param.Text takes the linked object's present name, and
// only an unlinked block is looked up by its text.
void TActBlockList::UpdateLink(TCommonObj *aBlock) {
  if (!aBlock) return;
  if (!Relinks(GetActInfoById(aBlock->Id())) || aBlock->Param.ObjName.isEmpty()) return;
  // A link to itself goes first, or the block's own name would be written as its target.
  if (TLink *link = aBlock->GetLink(); link && link->IsLinked(aBlock)) link->RemoveLink(aBlock);
  if (TCommonObj *linked = aBlock->GetLinkedObj())
    aBlock->Param.Text = linked->Name;
  else if (!aBlock->Param.Text.isEmpty())
    aBlock->SetLinkedObj(ActObj(aBlock->Param.Text));
}

int TActBlockList::AddAct(TCommonObj *aActObj) {
  IFActProg *prog = ActProg(aActObj);
  if (!prog) return -1;
  return AddAct(prog->GetActClass(), aActObj->Name, aActObj);
}

int TActBlockList::AddAct(TCommonObj *aActObj, const QString &aName) {
  if (ActProg(aActObj) && aActObj->Name.isEmpty()) aActObj->Name = aName;
  return AddAct(aActObj);
}

bool TActBlockList::IsRunning(TCommonObj *aActObj) const {
  IFActProg *prog = ActProg(aActObj);
  if (!prog) return false;
  IFActProg *sprite = ActProg(prog->GetActSprite());
  return sprite && sprite->ActRunning();
}

bool TActBlockList::Running() const {
  for (const std::unique_ptr<TActInfo> &info : FItems) {
    if (info->ActClass() != acSprite) continue;
    IFActProg *sprite = ActProg(info->ActObj());
    if (sprite && sprite->ActRunning()) return true;
  }
  return false;
}

int TActBlockList::AddAct(TActClass aClass, const QString &, TCommonObj *aActObj) {
  if (!aActObj) return -1;
  // Once only: while a pasted copy still carries the id of the object it
  // was copied from, the entry that id finds may be the other's, and an
  // entry left over when the object is freed would point at nothing.
  for (const std::unique_ptr<TActInfo> &info : FItems)
    if (info->ActObj() == aActObj) return -1;
  const TActInfo &found = GetActInfoById(aActObj->Id());
  // The id found is the live one, but Id() is the one stored at registration. If an entry made
  // with id 5 now has id 9, a new object with id 9 is still added, as 5 differs from 9. An object
  // with id 0 that finds nothing meets the empty entry's 0 and is refused.
  if (found.ActObj() == aActObj || found.Id() == aActObj->Id()) return -1;
  FItems.push_back(std::make_unique<TActInfo>(aClass, aActObj));
  return Count() - 1;
}

void TActBlockList::RemoveInfo(TCommonObj *aActObj) {
  for (auto it = FItems.begin(); it != FItems.end(); ++it)
    if ((*it)->ActObj() == aActObj) {
      // Later entries move down one, so indexes returned by AddAct before this may be stale.
      FItems.erase(it);
      return;
    }
}

void TActBlockList::RemakeBlock(TCommonObj *aActObj) {
  if (!aActObj) return;
  for (const std::unique_ptr<TActInfo> &info : FItems)
    if (info->ActObj() == aActObj) {
      aActObj->ReMake();
      // Leaving right after ReMake keeps the loop valid even if the list changed meanwhile.
      return;
    }
}

void TActBlockList::PageClose(TCustomCompo *aPage) {
  for (TCommonObj *obj : PageObjects(aPage))
    RemoveInfo(obj);
}

void TActBlockList::PageReMake(TCustomCompo *aPage) {
  for (TCommonObj *obj : PageObjects(aPage))
    RemakeBlock(obj);
}

void TActBlockList::PageUpdate(TCustomCompo *aPage) {
  bool added = false;
  for (TCommonObj *obj : PageObjects(aPage)) {
    if (!ActProg(obj)) continue;
    const TActInfo &found = GetActInfoById(obj->Id());
    if (found.ActObj() == obj || found.Id() == obj->Id()) continue;
    // AddAct stands left of the "||" so that it still runs once added is true.
    added = AddAct(obj) >= 0 || added;
  }
  // Linking waits until the whole page is registered, so a launcher can find a target that comes
  // after it in the pool.
  if (added) UpdateLink();
}

// Among equal names the earliest registered entry wins.
const TActInfo &TActBlockList::GetActInfo(const QString &aName) const {
  for (const std::unique_ptr<TActInfo> &info : FItems)
    if (info->ActObj() && info->Name() == aName) return *info;
  return FNoActInfo;
}

const TActInfo &TActBlockList::GetActInfoById(int64_t aId) const {
  for (const std::unique_ptr<TActInfo> &info : FItems)
    if (info->ActObj() && info->ActObj()->Id() == aId) return *info;
  return FNoActInfo;
}

const TActInfo *TActBlockList::GetActBlock(TCommonObj *aActObj) const {
  if (!aActObj) return nullptr;
  for (const std::unique_ptr<TActInfo> &info : FItems) {
    if (info->ActClass() != acStatement || !info->ActObj()) continue;
    if (info->ActObj() == aActObj) return info.get();
    IFActProg *prog = ActProg(info->ActObj());
    // A statement is also found through its work object, not just by itself.
    if (prog && prog->GetActWork() == aActObj) return info.get();
  }
  return nullptr;
}

const TActInfo *TActBlockList::GetActSprite(TCommonObj *aTargetObj) const {
  if (!aTargetObj) return nullptr;
  for (const std::unique_ptr<TActInfo> &info : FItems) {
    if (info->ActClass() != acSprite || !info->ActObj()) continue;
    const TAbObjectPool *pool = info->ActObj()->Pool();
    // The sprite is recognised by its pool holding the target.
    if (pool && pool->IndexOf(aTargetObj) >= 0) return info.get();
  }
  return nullptr;
}

TActBlockList &ActBlockRegistry(const TCoreContext &aContext) {
  return aContext.Store<TActBlockList>();
}

} // namespace lumora
