// Rows shared out between the calling thread and the band helper: every
// row made once whichever thread takes it, a band the helper fails made
// again by the caller, and a failure of the caller's raised only once the
// helper has let go of the work. Each case runs many times, since which
// thread takes which band differs from run to run.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/system/Bands.h"

namespace lumora::test {
namespace {

constexpr int kRuns = 200;
// Runs of rows that take a while.
constexpr int kSlowRuns = 40;
constexpr int64_t kBig = 1'000'000;

// A row that takes long enough for the helper to join in now and then.
void SlowRow() {
  std::this_thread::sleep_for(std::chrono::microseconds(20));
}

TEST(BandsTest, EveryRowIsMadeOnceWhicheverThreadTakesIt) {
  for (const int count : {0, 1, 11, 23, 24, 100, 1001})
    for (const int64_t pixels : {int64_t(0), kBig})
      for (int run = 0; run < kRuns; ++run) {
        std::vector<std::atomic<int>> made(static_cast<size_t>(count));
        std::atomic<int> workers{0};
        InBands(count, pixels, [&] {
          ++workers;
          return [&](int aFrom, int aTo) {
            for (int row = aFrom; row < aTo; ++row)
              ++made[size_t(row)];
          };
        });
        for (int row = 0; row < count; ++row)
          ASSERT_EQ(made[size_t(row)], 1) << count << " rows, row " << row;
        // One worker a thread.
        ASSERT_LE(workers, 2);
      }
}

TEST(BandsTest, BandsTheHelperFailsAreMadeByTheCaller) {
  const std::thread::id caller = std::this_thread::get_id();
  for (int run = 0; run < kSlowRuns; ++run) {
    std::vector<std::atomic<int>> value(240);
    EXPECT_NO_THROW(InBands(240, kBig, [&] {
      return [&](int aFrom, int aTo) {
        for (int row = aFrom; row < aTo; ++row) {
          if (std::this_thread::get_id() != caller && row == aFrom + 1)
            throw std::runtime_error("helper");
          SlowRow();
          value[size_t(row)] = row + 1;
        }
      };
    }));
    for (int row = 0; row < 240; ++row)
      ASSERT_EQ(value[size_t(row)], row + 1) << row;
  }
}

TEST(BandsTest, ACallersFailureIsRaisedAfterTheHelperLetsGo) {
  const std::thread::id caller = std::this_thread::get_id();
  for (int run = 0; run < kSlowRuns; ++run) {
    // Lives in this frame only: a helper still at work after the call
    // returned would touch it when freed (the sanitizer sees that).
    auto rows = std::make_unique<std::vector<int>>(240);
    EXPECT_THROW(InBands(240, kBig,
                         [&] {
                           return [&](int aFrom, int aTo) {
                             if (std::this_thread::get_id() == caller)
                               throw std::runtime_error("caller");
                             for (int row = aFrom; row < aTo; ++row) {
                               SlowRow();
                               (*rows)[size_t(row)] = row;
                             }
                           };
                         }),
                 std::runtime_error);
    rows.reset();
  }
  // The helper serves the next work as before.
  std::atomic<int> made{0};
  InBands(240, kBig, [&] { return [&](int aFrom, int aTo) { made += aTo - aFrom; }; });
  EXPECT_EQ(made, 240);
}

} // namespace
} // namespace lumora::test
