#pragma once
// The platform's part of the program's state: the services the program
// reaches the system through (the message box, the settings registry, the
// process list, the media makers, the loaded cursors), each a store kept
// under its type by the folder that defines it, and the queue of steps
// worker threads hand to the main thread.
//
// One object for the life of the process, made on first use: the steps'
// queue and the serial numbers are reached from any thread. The services
// are set and reached on the main thread; a test that replaces one puts
// the default back by setting none.
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>

#include "platform/system/StoreList.h"

namespace lumora {

struct TMainThreadStep;

class TPlatformContext {
public:
  static TPlatformContext &Get();

  // The service of type T, made by aMake when there is none.
  template <class T, class TMake> T &Service(TMake aMake) {
    if (T *service = services_.Find<T>()) return *service;
    return services_.Put<T>(aMake());
  }
  // The service of type T, or null.
  template <class T> T *FindService() const { return services_.Find<T>(); }
  // Puts aService in place of the service of type T; null frees it, so the
  // next ask makes the default.
  template <class T> void SetService(std::unique_ptr<T> aService) {
    if (aService)
      services_.Put<T>(std::move(aService));
    else
      services_.Free<T>();
  }
  // A function kept as the service of its type (a maker a test replaces);
  // an empty one frees it.
  template <class TFunction> void SetFunction(TFunction aFunction) {
    SetService<TFunction>(aFunction ? std::make_unique<TFunction>(std::move(aFunction)) : nullptr);
  }
  // The steps posted to the main thread, in posting order, and the lock
  // that hands each one over and back (see Synchronize).
  struct TSteps {
    std::mutex Lock;
    std::deque<TMainThreadStep *> Queue;
  };
  TSteps &Steps() { return steps_; }

  // A number not answered before in this process, from any thread.
  uint64_t NextSerial() { return ++serial_; }

  TPlatformContext(const TPlatformContext &) = delete;
  TPlatformContext &operator=(const TPlatformContext &) = delete;

private:
  TPlatformContext() = default;
  ~TPlatformContext() = default;

  TStoreList services_;
  TSteps steps_;
  std::atomic<uint64_t> serial_{0};
};

} // namespace lumora
