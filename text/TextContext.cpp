#include "text/TextContext.h"

#include <memory>

#include "core/model/CoreContext.h"

namespace lumora {

TTextContext &TextContext() {
  return TextContextOf(TCoreContext::Get());
}

TTextContext *TextContextIfAny() {
  return TCoreContext::Optional<TTextContext>();
}

TTextContext &TextContextOf(TCoreContext &aContext) {
  return aContext.Need<TTextContext>();
}

TTextContext *TextContextIfAny(const TCoreContext &aContext) {
  return aContext.Find<TTextContext>();
}

} // namespace lumora
