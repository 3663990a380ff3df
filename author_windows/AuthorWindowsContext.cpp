#include "author_windows/AuthorWindowsContext.h"

#include <memory>

#include "core/model/CoreContext.h"

namespace lumora {

TAuthorWindowsContext &AuthorWindowsContext() {
  TCoreContext &context = TCoreContext::Get();
  if (TAuthorWindowsContext *windows = context.Find<TAuthorWindowsContext>()) return *windows;
  return context.Put(std::make_unique<TAuthorWindowsContext>());
}

TAuthorWindowsContext *AuthorWindowsContextIfAny() {
  return TCoreContext::Optional<TAuthorWindowsContext>();
}

} // namespace lumora
