/*
 * Admits a link target by ability first, then by four fixed kind names, with awTray asked last; a
 * null object is refused.
 */
#include "programs/ForAction.h"
#include "core/model/KindNames.h"

namespace lumora {

TFor_Action::~TFor_Action() = default;

bool TFor_ActLink::CanLink(TCommonObj *aObj) {
  if (!aObj) return false;
  if (aObj->ICan(atShow)) return true;
  const QString &kind = aObj->Param.ObjName;
  if (kind == kinds::Group || kind == kinds::Conductor || kind == kinds::Distributor ||
      kind == kinds::UserInput)
    return true;
  return aObj->ICan(awTray);
}

} // namespace lumora
