#pragma once
// A millisecond count for timing: 32 bits wide, wrapping after about 49.7
// days, so differences between two readings are taken modulo 2^32. The real
// count comes from the monotonic clock; tests hand their own clock to the
// code they drive.
#include <cstdint>

namespace lumora {

class ITickClock {
public:
  virtual ~ITickClock() = default;
  // Milliseconds since an arbitrary fixed moment, modulo 2^32.
  virtual uint32_t Now() const = 0;
};

// The monotonic clock (std::chrono::steady_clock), unaffected by changes of
// the wall-clock time.
class TSteadyTickClock : public ITickClock {
public:
  uint32_t Now() const override;
};

// The program's one real clock; it holds no state and lives for the whole run.
ITickClock &SystemTickClock();

} // namespace lumora
