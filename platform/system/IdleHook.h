#pragma once
// The program's idle handler: one handler that the main thread's event
// loop calls each time it has handled everything pending and is about to
// wait for the next event. Work that must not run inside the event that
// asked for it (a page change asked by an object of the page being shown)
// is parked and run from here.
//
// The program has exactly one idle handler. It is not called again while
// it runs: a message box it shows waits in an event loop of its own, which
// would otherwise call it from inside itself.
#include <QMetaObject>
#include <functional>

namespace lumora {

class TIdleHook {
public:
  // Installs aHandler on the event loop of the application's main thread;
  // without an application object the loop never calls it (Run still
  // does).
  explicit TIdleHook(std::function<void()> aHandler);
  // Removes the handler from the event loop.
  ~TIdleHook();
  TIdleHook(const TIdleHook &) = delete;
  TIdleHook &operator=(const TIdleHook &) = delete;

  // Runs the handler once, as the event loop does before it waits. Nothing
  // while the handler is running. An exception the handler lets through
  // stops here: the event loop cannot take one.
  void Run();
  // Whether the handler is running now.
  bool Running() const { return FRunning; }
  // Makes the event loop come round once more, so that it calls the
  // handler again even when nothing else is waiting for it (the handler
  // has left work for its next call).
  void Wake();

private:
  std::function<void()> FHandler;
  QMetaObject::Connection FConnection;
  bool FRunning = false;
};

} // namespace lumora
