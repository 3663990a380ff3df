#include "platform/system/IdleHook.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>
#include <utility>

namespace lumora {

TIdleHook::TIdleHook(std::function<void()> aHandler) : FHandler(std::move(aHandler)) {
  QCoreApplication *app = QCoreApplication::instance();
  if (!app) return;
  QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(app->thread());
  if (!dispatcher) return;
  // The dispatcher says when the loop is about to block: everything
  // pending has been handled.
  FConnection = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher,
                                 [this] { Run(); });
}

TIdleHook::~TIdleHook() {
  QObject::disconnect(FConnection);
}

void TIdleHook::Wake() {
  if (QCoreApplication *app = QCoreApplication::instance())
    QMetaObject::invokeMethod(
        app, [] {}, Qt::QueuedConnection);
}

void TIdleHook::Run() {
  if (FRunning || !FHandler) return;
  FRunning = true;
  try {
    FHandler();
  } catch (...) {
    // The handler reports its own failures; what escapes it ends here.
  }
  FRunning = false;
}

} // namespace lumora
