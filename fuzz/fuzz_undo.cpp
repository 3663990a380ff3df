// Fuzzes the author undo with edit sequences taken from the input. The
// first byte chooses the book and the operations: a small book the program
// made (a ruler, a protractor, a stamp, a group and objects kept as their
// bytes) with the first operations, or a book holding one object of each
// kind of a slice of the kinds a teacher can place (the first byte / 3
// picks the slice; together the slices hold every kind), with every
// operation the author undo records or with grouping and releasing too.
// Every further four bytes are one step (the operation, then the choices
// of object, point, offset, grip and key), run through the author window's
// commands, until the steps have acted on a number of objects (see
// kMostActedOn); the book is saved, then every step is undone and the book
// saved again: it must be the book saved before the steps, byte for byte,
// or the target traps. Grouping and releasing are not recorded, so a
// sequence that grouped or released is only run (a group that cannot be
// made or released traps).
#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/geometry/Geometry.h"
#include "tests/author_windows/EditSequence.h"

using namespace lumora;

namespace {

// A run stays short: the undo stack and the time a step takes bound it. A
// book of every kind takes seconds to open and save under the sanitizers,
// and a step on a selection of all of them the better part of a second:
// the kinds are spread over books of a dozen or so each, and the steps are
// few, so that an input takes a quarter of a second with a core to itself,
// well within the fuzzer's limit of a second also on a shared core (many
// short inputs explore more than a few long ones).
constexpr int kMostSteps = 12;
constexpr int kMostEveryKindSteps = 8;
constexpr int kKindSlices = 12;
// What a step costs grows with the objects it acts on: each see-through
// one is drawn and blended again, by the step and once more by its undo,
// and each pasted one read and saved. A step counts the objects selected
// before or after it, whichever are more (a click or select all, which
// only select, and a step on nothing count one); the steps of an input stop
// once they have counted this many, so that its work is bounded whatever
// its bytes ask for (a selection of forty objects nudged forty times would
// take half a minute).
constexpr int kMostActedOn = 8;

// What the step counts towards kMostActedOn, given the objects selected
// before and after it.
int ActedOn(const test::TEditStep &aStep, int aBefore, int aAfter) {
  if (aStep.Op == test::TEditOp::Select || aStep.Op == test::TEditOp::SelectAll) return 1;
  return std::max({1, aBefore, aAfter});
}

// The program folder and the books, removed when the run ends.
QTemporaryDir *Folder() {
  static QTemporaryDir folder;
  return &folder;
}

QString BookFile() {
  return Folder()->path() + QStringLiteral("/book.lmm");
}

QString EveryKindFile(int aSlice) {
  return Folder()->path() + QStringLiteral("/every%1.lmm").arg(aSlice);
}

// The bytes each book saves as once opened, the same for every input that
// opens it: the small book first, then the slices of every kind.
QByteArray &SavedOnOpening(int aBook) {
  static QByteArray saved[1 + kKindSlices];
  return saved[aBook];
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("QT_FONT_DPI", "96", 1);
  static QApplication *app = new QApplication(*argc, *argv);
  (void)app;
  SetPixelsPerInch(96);
  if (!Folder()->isValid()) std::abort();
  {
    test::TEditBench bench(Folder()->path());
    if (!bench.WriteBook(BookFile(), true)) std::abort();
  }
  std::vector<test::TKindRow> placed;
  std::vector<test::TEditBench::TNotPlaced> notPlaced;
  for (int slice = 0; slice < kKindSlices; ++slice) {
    test::TEditBench bench(Folder()->path());
    if (!bench.WriteEveryKindBook(EveryKindFile(slice), QStringLiteral(LUMORA_STAMPS), placed,
                                  notPlaced, slice, kKindSlices))
      std::abort();
  }
  // Each book opened and saved once: the bytes every input that opens it
  // must come back to, and whatever the program makes on first use made
  // before the first input's time is counted.
  for (int book = 0; book <= kKindSlices; ++book) {
    test::TEditBench bench(Folder()->path());
    if (!bench.Open(book == 0 ? BookFile() : EveryKindFile(book - 1))) std::abort();
    SavedOnOpening(book) = bench.Save();
  }
  for (const test::TEditBench::TNotPlaced &kind : notPlaced)
    std::fprintf(stderr, "fuzz_undo: %s not placed: %s\n", kind.Row.Kind.toUtf8().constData(),
                 kind.What.toUtf8().constData());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  const int mode = data[0] % 3;
  const int ops = mode == 0 ? test::kPlainOps : mode == 1 ? test::kRecordedOps : test::kAllOps;
  const std::vector<test::TEditStep> steps =
      test::StepsFromBytes(data + 1, size - 1, mode == 0 ? kMostSteps : kMostEveryKindSteps, ops);
  const int book = mode == 0 ? 0 : 1 + data[0] / 3 % kKindSlices;
  test::TEditBench bench(Folder()->path());
  if (!bench.Open(book == 0 ? BookFile() : EveryKindFile(book - 1))) __builtin_trap();
  const QByteArray &before = SavedOnOpening(book);
  size_t ran = 0;
  for (int actedOn = 0; ran < steps.size() && actedOn < kMostActedOn; ++ran) {
    const int selected = bench.SelectedCount();
    bench.Run(steps[ran]);
    actedOn += ActedOn(steps[ran], selected, bench.SelectedCount());
  }
  if (!bench.Faults.isEmpty()) {
    std::fprintf(stderr, "fuzz_undo: %s\n",
                 bench.Faults.join(QStringLiteral("; ")).toUtf8().constData());
    __builtin_trap();
  }
  // Saved in between, as a teacher may before undoing: what the save
  // leaves out must still come back.
  bench.Save();
  if (!bench.UndoAll(4 * kMostSteps + 4)) __builtin_trap();
  if (!bench.Unrecorded && bench.Save() != before) {
    std::fprintf(stderr, "fuzz_undo: the book differs after undoing %zu steps\n", ran);
    __builtin_trap();
  }
  return 0;
}

// As in the other targets: a small quarantine and short allocation stacks
// keep a run fast.
extern "C" const char *__asan_default_options() {
  return "quarantine_size_mb=64:malloc_context_size=4";
}
