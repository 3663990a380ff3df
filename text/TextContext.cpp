#include "text/TextContext.h"

#include <memory>

#include "core/model/CoreContext.h"

namespace lumora {

TTextContext &TextContextOf(TCoreContext &aContext) {
  return aContext.Need<TTextContext>();
}

TTextContext *TextContextIfAny(const TCoreContext &aContext) {
  return aContext.Find<TTextContext>();
}

} // namespace lumora
