#include "text/TextContext.h"

#include <memory>

#include "core/model/CoreContext.h"

namespace lumora {

TTextContext &TextContext() {
  return TCoreContext::Get().Need<TTextContext>();
}

TTextContext *TextContextIfAny() {
  return TCoreContext::Optional<TTextContext>();
}

} // namespace lumora
