/*
 * Finds the page's mouse handler and drawing surface through the grab handle of the system state.
 * The object overloads go to the object's context, the context overloads to its system state, and
 * a missing link on the way gives null.
 */
#include "shell/input/PageSurface.h"

#include <QWidget>

#include "core/model/CommonObj.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "shell/input/MouseHandler.h"

namespace lumora {

TMouseEventHandler *PageHandlerOf(const TSysInfo *aSys) {
  return aSys ? dynamic_cast<TMouseEventHandler *>(aSys->GrabHandle()) : nullptr;
}

TMouseEventHandler *PageHandlerOf(const TCoreContext &aContext) {
  return PageHandlerOf(SysInfoOf(aContext));
}

TMouseEventHandler *PageHandlerOf(const TCommonObj &aObj) {
  const TCoreContext *context = aObj.Context();
  return context ? PageHandlerOf(*context) : nullptr;
}

QWidget *PageSurfaceOf(const TCoreContext &aContext) {
  const TSysInfo *system = SysInfoOf(aContext);
  if (!system) return nullptr;
  // The cast to QWidget fails on a null or non-widget handle, and then the page window is tried; a
  // handler without a parent is its own surface.
  if (auto *handler = dynamic_cast<QWidget *>(system->GrabHandle()))
    return handler->parentWidget() ? handler->parentWidget() : handler;
  return dynamic_cast<QWidget *>(system->ObjBase());
}

QWidget *PageSurfaceOf(const TCommonObj &aObj) {
  const TCoreContext *context = aObj.Context();
  return context ? PageSurfaceOf(*context) : nullptr;
}

} // namespace lumora
