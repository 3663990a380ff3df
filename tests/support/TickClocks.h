#pragma once
// A tick clock that a test moves by hand, in place of the monotonic clock.
#include <cstdint>

#include "platform/system/TickClock.h"

namespace lumora::test {

// Answers now, which stays where the test puts it.
class TManualClock : public ITickClock {
public:
  explicit TManualClock(uint32_t aNow = 0);
  uint32_t Now() const override;

  uint32_t now;
};

} // namespace lumora::test
