#include "platform/system/TickClock.h"

#include <chrono>

namespace lumora {

uint32_t TSteadyTickClock::Now() const {
  const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
  // The low 32 bits: the count wraps like the system's millisecond count.
  return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count());
}

ITickClock &SystemTickClock() {
  // Stateless (it reads the system's clock): one serves every caller.
  static TSteadyTickClock clock;
  return clock;
}

} // namespace lumora
