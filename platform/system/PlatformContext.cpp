#include "platform/system/PlatformContext.h"

namespace lumora {

TPlatformContext &TPlatformContext::Get() {
  // The platform's root, below the program's context, which cannot own it:
  // made on first use from whichever thread comes first (workers post steps
  // through it) and kept until the process ends.
  static TPlatformContext context;
  return context;
}

} // namespace lumora
