#include "platform/system/TickClock.h"

#include <chrono>

namespace lumora {

uint32_t TSteadyTickClock::Now() const {
  const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
  // The low 32 bits: the count wraps like the system's millisecond count.
  return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count());
}

std::optional<std::chrono::steady_clock::time_point>
TSteadyTickClock::MomentOf(uint32_t aReading) const {
  using std::chrono::milliseconds;
  const auto now = std::chrono::steady_clock::now();
  const int64_t nowMs = std::chrono::duration_cast<milliseconds>(now.time_since_epoch()).count();
  // The wrapping difference, taken as signed: a reading just behind is past.
  const int32_t ahead = int32_t(aReading - uint32_t(nowMs));
  return std::chrono::steady_clock::time_point(milliseconds(nowMs + ahead));
}

ITickClock &SystemTickClock() {
  // Stateless (it reads the system's clock): one serves every caller.
  static TSteadyTickClock clock;
  return clock;
}

} // namespace lumora
