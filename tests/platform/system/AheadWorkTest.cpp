// Work made ahead on the thread pool: the thread that takes the value runs
// work no pool thread has started, waits for work one has, and never runs
// work twice; work dropped unstarted never runs.
#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/system/AheadWork.h"
#include "tests/support/BusyPool.h"

namespace lumora::test {
namespace {

TEST(AheadWorkTest, WorkNoPoolThreadStartedRunsInTheTakingThreadOnce) {
  struct Case {
    const char *what;
    bool raises;
    int value; // what Take answers
  } const cases[] = {{"plain", false, 7}, {"raising", true, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    TBusyPool busy;
    std::atomic<int> runs{0};
    QThread *ranIn = nullptr;
    TAhead<int> ahead([&, c] {
      ++runs;
      ranIn = QThread::currentThread();
      if (c.raises) throw std::runtime_error("no value");
      return 7;
    });
    EXPECT_EQ(ahead.Take(), c.value);
    EXPECT_EQ(ranIn, QThread::currentThread());
    // The pool's turn comes: the work has run already.
    busy.Release();
    EXPECT_EQ(runs, 1);
  }
}

TEST(AheadWorkTest, WorkAPoolThreadRunsIsWaitedFor) {
  std::promise<void> begun;
  std::promise<void> go;
  std::atomic<int> runs{0};
  QThread *ranIn = nullptr;
  TAhead<std::unique_ptr<int>> ahead([&] {
    ++runs;
    ranIn = QThread::currentThread();
    begun.set_value();
    go.get_future().wait();
    return std::make_unique<int>(42);
  });
  begun.get_future().wait();
  go.set_value();
  const std::unique_ptr<int> value = ahead.Take();
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(*value, 42);
  EXPECT_NE(ranIn, QThread::currentThread());
  EXPECT_EQ(runs, 1);
}

TEST(AheadWorkTest, WorkDroppedBeforeAnyThreadStartedItNeverRuns) {
  TBusyPool busy;
  std::atomic<int> runs{0};
  auto ahead = std::make_unique<TAhead<int>>([&] { return ++runs; });
  ahead.reset();
  busy.Release();
  EXPECT_EQ(runs, 0);
}

} // namespace
} // namespace lumora::test
