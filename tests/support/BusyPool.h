#pragma once
// The program's thread pool held busy, so that work queued on it stays
// queued: a test sees work not started yet without racing the pool.
#include <QThreadPool>
#include <atomic>
#include <future>
#include <memory>
#include <vector>

namespace lumora::test {

// Every thread of the pool busy until Release, so that work queued after
// it stays queued.
class TBusyPool {
public:
  TBusyPool() {
    QThreadPool &pool = *QThreadPool::globalInstance();
    std::vector<std::future<void>> started;
    for (int i = 0; i < pool.maxThreadCount(); ++i) {
      auto begun = std::make_shared<std::promise<void>>();
      started.push_back(begun->get_future());
      pool.start([begun, release = FRelease] {
        begun->set_value();
        release.wait();
      });
    }
    for (std::future<void> &one : started)
      one.wait();
  }
  ~TBusyPool() { Release(); }
  void Release() {
    if (!FReleased.exchange(true)) FGo.set_value();
    QThreadPool::globalInstance()->waitForDone();
  }

private:
  std::promise<void> FGo;
  std::shared_future<void> FRelease = FGo.get_future().share();
  std::atomic<bool> FReleased{false};
};

} // namespace lumora::test
