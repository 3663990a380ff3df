#include "core/model/CoreContext.h"

#include "core/fonts/MetaFont.h"
#include "core/geometry/Geometry.h"
#include "core/support/DisplaySettings.h"
#include "platform/system/Exception.h"
#include "platform/system/PlatformContext.h"

namespace lumora {

namespace {
// The one root of the program-wide state: everything else of the program is
// reached from here, made by StartCore and freed by Reset.
std::unique_ptr<TCoreContext> &Instance() {
  static std::unique_ptr<TCoreContext> instance;
  return instance;
}
} // namespace

// The platform is the process's, below every program context.
TCoreContext::TCoreContext()
    : platform_(&TPlatformContext::Get()), classes_(*platform_),
      makeInfo_(std::make_unique<TMakeInfo2>(*this)) {
  classes_.SetMakeInfo(makeInfo_.get());
}

TCoreContext::~TCoreContext() {
  stores_.FreeAll();
}

TCoreContext &TCoreContext::Start() {
  Reset();
  Instance().reset(new TCoreContext());
  return *Instance();
}

void TCoreContext::Reset() {
  auto &instance = Instance();
  if (!instance) return;
  // The stores may still reach the context (and the stores made before
  // them) while they go, so it stays in place until they are gone.
  instance->stores_.FreeAll();
  instance->classes_.SetMakeInfo(nullptr);
  instance->makeInfo_.reset();
  instance.reset();
  // The settings the layers below keep go back to their defaults, so that
  // nothing of one run (or test) reaches the next.
  ResetDisplaySettings();
}

bool TCoreContext::Started() {
  return Instance() != nullptr;
}

// The root itself, for start-up and tests; the program reaches it through
// what it is given.
TCoreContext &TCoreContext::Get() {
  auto &instance = Instance();
  if (!instance) throw Exception(QStringLiteral("The object model has not been started"));
  return *instance;
}

TCoreContext *TCoreContext::StartedOrNull() {
  return Instance().get();
}

TKeptContext::TKeptContext(TCoreContext *aContext)
    : FContext(aContext), FAlive(aContext ? aContext->alive_ : nullptr) {}

// For tests and fuzz targets that drive the making context directly.
TMakeInfo2 &TMakeInfo2::Get() {
  return TCoreContext::Get().MakeInfo();
}

} // namespace lumora
