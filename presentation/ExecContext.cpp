#include "presentation/ExecContext.h"

#include "core/model/CoreContext.h"
#include "presentation/ExecSupport.h"
#include "presentation/SpriteList.h"

namespace lumora {

TExecContext::TExecContext() = default;

TExecContext::~TExecContext() = default;

TExecContext &ExecContext() {
  return TCoreContext::Get().Need<TExecContext>();
}

TExecContext *ExecContextIfAny() {
  return TCoreContext::Optional<TExecContext>();
}

} // namespace lumora
