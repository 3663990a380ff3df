#include "programs/ForAction.h"
#include "core/model/KindNames.h"

namespace lumora {

TFor_Action::~TFor_Action() = default;

bool TFor_ActLink::CanLink(TCommonObj *aObj) {
  if (!aObj) return false;
  if (aObj->ICan(atShow)) return true;
  const QString &kind = aObj->Param.ObjName;
  if (kind == kinds::Group || kind == kinds::Conductor || kind == QStringLiteral("分配器") ||
      kind == QStringLiteral("オリジ入力"))
    return true;
  return aObj->ICan(awTray);
}

} // namespace lumora
