/*
 * Guards and toggles a group's links: DoLink asks CanLink first, then removes or adds the partner
 * in the inherited list.
 */
#include "presentation/GroupLink.h"

#include "core/model/CommonObj.h"
#include "core/model/ObjPool.h"

namespace lumora {

bool TGroupLink::CanLink(TCommonObj *aObj) {
  if (!aObj) return false;
  // Either sign of a page action refuses the object: what it answers to awPage, or its stored
  // ActType.
  const bool pageAction = aObj->ICan(awPage) || aObj->Param.ActType.Contains(awPage);
  return !aObj->ClassType().ReachedByOwnLinks() && !aObj->ClassType().RelaysAction() && !pageAction;
}

bool TGroupLink::DoLink(TCommonObj *aObj) {
  if (!aObj) return true;
  const bool r = CanLink(aObj);
  if (r) {
    if (IsLinked(aObj))
      RemoveLink(aObj);
    else
      AddLink(aObj);
  }
  return r;
}

void TGroupLink::AddLink(TCommonObj *aObj) {
  if (!aObj || IsLinked(aObj)) return;
  TAbObjPool *pool = GetPartners();
  if (!pool || pool->Count() == 0)
    ListPartner(aObj);
  else
    pool->Add(aObj);
}

} // namespace lumora
