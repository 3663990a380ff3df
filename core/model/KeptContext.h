#pragma once
#include <memory>

namespace lumora {

class TCoreContext;

// The context something was made in, kept by what may outlive it (an
// executor, a window freed from the event loop, a page object): it answers
// the context while that stands, and null once it is freed, even when
// another context has started since.
class TKeptContext {
public:
  TKeptContext() = default;
  explicit TKeptContext(TCoreContext *aContext);

  TCoreContext *Get() const { return FAlive.expired() ? nullptr : FContext; }

private:
  TCoreContext *FContext = nullptr;
  std::weak_ptr<const bool> FAlive;
};

} // namespace lumora
