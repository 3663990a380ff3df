#pragma once
// The application of the benchmarks that make widgets (a page form, a
// mouse handler): offscreen, made once.
#include <QApplication>
#include <cstdlib>

namespace lumora::bench {

// The offscreen widget application of a benchmark that shows windows,
// made on first use.
inline QApplication &OffscreenApp() {
  static QApplication *app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "lumora_bench";
    static char *argv[] = {name, nullptr};
    return new QApplication(argc, argv);
  }();
  return *app;
}

} // namespace lumora::bench
