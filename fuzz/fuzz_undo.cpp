// Fuzzes the author undo with edit sequences taken from the input: every
// four bytes are one step (the operation, then the choices of object,
// point, offset, grip and key) on a small book the program made, holding a
// ruler, a protractor, a stamp, a group and objects kept as their bytes.
// The steps go through the author window's commands; then every step is
// undone and the book saved: it must be the book saved before the steps,
// byte for byte, or the target traps.
#include <QApplication>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/geometry/Geometry.h"
#include "tests/author_windows/EditSequence.h"

using namespace lumora;

namespace {

// A run stays short: the undo stack and the time a step takes bound it.
constexpr int kMostSteps = 40;

// The program folder and the book, removed when the run ends.
QTemporaryDir *Folder() {
  static QTemporaryDir folder;
  return &folder;
}

QString BookFile() {
  return Folder()->path() + QStringLiteral("/book.lmm");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("QT_FONT_DPI", "96", 1);
  static QApplication *app = new QApplication(*argc, *argv);
  (void)app;
  SetPixelsPerInch(96);
  if (!Folder()->isValid()) std::abort();
  test::TEditBench bench(Folder()->path());
  if (!bench.WriteBook(BookFile(), true)) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::vector<test::TEditStep> steps = test::StepsFromBytes(data, size, kMostSteps);
  test::TEditBench bench(Folder()->path());
  if (!bench.Open(BookFile())) __builtin_trap();
  const QByteArray before = bench.Save();
  for (const test::TEditStep &step : steps)
    bench.Run(step);
  if (!bench.UndoAll(4 * kMostSteps + 4)) __builtin_trap();
  if (bench.Save() != before) {
    std::fprintf(stderr, "fuzz_undo: the book differs after undoing %zu steps\n", steps.size());
    __builtin_trap();
  }
  return 0;
}

// As in the other targets: a small quarantine and short allocation stacks
// keep a run fast.
extern "C" const char *__asan_default_options() {
  return "quarantine_size_mb=64:malloc_context_size=4";
}
