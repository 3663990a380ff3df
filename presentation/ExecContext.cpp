/*
 * Gives access to presentation's part of a program context: ExecContextOf makes and stores it on
 * first request, while ExecContextIfAny only looks and gives null when there is none.
 */
#include "presentation/ExecContext.h"

#include "core/model/CoreContext.h"
#include "presentation/ExecSupport.h"
#include "presentation/SpriteList.h"

namespace lumora {

TExecContext::TExecContext(TCoreContext &aCore) : Core(aCore) {}

TExecContext::~TExecContext() = default;

TExecContext &ExecContextOf(TCoreContext &aContext) {
  if (TExecContext *exec = aContext.Find<TExecContext>()) return *exec;
  return aContext.Put(std::make_unique<TExecContext>(aContext));
}

TExecContext *ExecContextIfAny(const TCoreContext &aContext) {
  return aContext.Find<TExecContext>();
}

} // namespace lumora
