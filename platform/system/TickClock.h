#pragma once
// A millisecond count for timing: 32 bits wide, wrapping after about 49.7
// days, so differences between two readings are taken modulo 2^32. The real
// count comes from the monotonic clock; tests hand their own clock to the
// code they drive.
#include <chrono>
#include <cstdint>
#include <optional>

namespace lumora {

class ITickClock {
public:
  virtual ~ITickClock() = default;
  // Milliseconds since an arbitrary fixed moment, modulo 2^32.
  virtual uint32_t Now() const = 0;
  // The moment of the monotonic clock at which Now() first reads aReading
  // (within half the count's range of the reading now), for a clock that
  // follows it; none for one that does not.
  virtual std::optional<std::chrono::steady_clock::time_point> MomentOf(uint32_t aReading) const {
    (void)aReading;
    return std::nullopt;
  }
};

// The monotonic clock (std::chrono::steady_clock), unaffected by changes of
// the wall-clock time.
class TSteadyTickClock : public ITickClock {
public:
  uint32_t Now() const override;
  std::optional<std::chrono::steady_clock::time_point> MomentOf(uint32_t aReading) const override;
};

// The program's one real clock; it holds no state and lives for the whole run.
ITickClock &SystemTickClock();

} // namespace lumora
