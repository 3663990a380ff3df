#include "presentation/ExecContext.h"

#include "core/model/CoreContext.h"
#include "presentation/ExecSupport.h"
#include "presentation/SpriteList.h"

namespace lumora {

TExecContext::TExecContext() = default;

TExecContext::~TExecContext() = default;

TExecContext &ExecContext() {
  TCoreContext &context = TCoreContext::Get();
  if (TExecContext *exec = context.Find<TExecContext>()) return *exec;
  return context.Put(std::make_unique<TExecContext>());
}

TExecContext *ExecContextIfAny() {
  return TCoreContext::Optional<TExecContext>();
}

} // namespace lumora
