/*
 * Returns now as it stands, so time moves only when set.
 */
#include "tests/support/TickClocks.h"

namespace lumora::test {

TManualClock::TManualClock(uint32_t aNow) : now(aNow) {}

uint32_t TManualClock::Now() const {
  return now;
}

} // namespace lumora::test
