#include "programs/ActBlockEvent.h"

#include "core/book/ActBlockList.h"
#include "core/book/Iterators.h"
#include "core/model/CommonObj.h"
#include "core/model/CustomCompo.h"
#include "programs/ActBlock.h"
#include "programs/ProgramContext.h"

namespace lumora {

namespace {

bool IsBlock(const TCommonObj *aObj) {
  return aObj && aObj->ObjInfo().FormType.Contains(otActBlock);
}

} // namespace

bool TExActBlockEvent::CanSelect() {
  if (IsBlock(FObj)) {
    TCommonObj *linked = FObj->GetLinkedObj();
    if (!linked || IsBlock(linked)) return FObj->Param.ActType.Contains(atDrag);
  }
  return TExObjEvent::CanSelect();
}

void TExActBlockEvent::RemoveObj() {
  TCommonObj *block = FObj;
  TActBlockList *registry = block ? FoundBlockRegistryOf(*block) : nullptr;
  if (!block || !registry) {
    TExObjEvent::RemoveObj();
    return;
  }
  // A linked block, or one another object links to, stays on its page (the
  // object state only hides the latter): it is still a block of the program.
  bool stays = block->GetLinkedObj() != nullptr;
  if (auto *page = dynamic_cast<TCustomCompo *>(FHandler->Root()); page && !stays) {
    TLinkIterator links(page, block);
    stays = links.HasNext();
  }
  if (!stays) registry->RemoveInfo(block);
  TExObjEvent::RemoveObj();
  registry->UpdateLink();
}

} // namespace lumora
