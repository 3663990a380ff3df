/*
 * Follows an object's own context to the class registry, the system state and the zoom. Where an
 * object may lack a context the answer is null or 1.0; SystemOf instead goes through ContextOf and
 * raises.
 */
#include "core/system/ObjectContext.h"

#include <QString>

#include "core/model/ClassRegistry.h"
#include "core/model/CommonObj.h"
#include "core/model/CoreContext.h"
#include "core/system/SysContext.h"

namespace lumora {

// aKind must end in a zero character, since fromUtf16 is given no length.
std::unique_ptr<TCommonObj> MakeKind(const TCommonObj &aObj, const char16_t *aKind) {
  TCoreContext *context = aObj.Context();
  if (!context) return nullptr;
  return context->Classes().CreateObject(QString::fromUtf16(aKind));
}

TSysInfo *SysInfoOf(const TCommonObj &aObj) {
  TCoreContext *context = aObj.Context();
  return context ? SysInfoOf(*context) : nullptr;
}

TSysInfo &SystemOf(const TCommonObj &aObj) {
  return ContextOf(aObj).Store<TSysContext>().Info();
}

double ZoomOf(const TCommonObj &aObj) {
  TCoreContext *context = aObj.Context();
  return context ? SystemZoom(*context) : 1.0;
}

} // namespace lumora
