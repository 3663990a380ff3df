#include "text/TextContext.h"

#include <memory>

#include "core/model/CoreContext.h"

namespace lumora {

TTextContext &TextContext() {
  TCoreContext &context = TCoreContext::Get();
  if (TTextContext *text = context.Find<TTextContext>()) return *text;
  return context.Put(std::make_unique<TTextContext>());
}

TTextContext *TextContextIfAny() {
  return TCoreContext::Optional<TTextContext>();
}

} // namespace lumora
