// The program's start-up against a bare Qt window, under Xvfb. In each
// round, (a) a plain window of the page's size that fills itself is shown
// until its first paint, and (b) the program starts as main() starts it
// once the application object exists (Qt's translations, the message box,
// the pixel density, the program's context with every class of the program
// and every part main() installs, then the entry sequence: the start-up
// picture, the long-lived windows and objects, the book named on the
// command line, the author window) until the base form has painted the
// book's first page; then the program is shut down and its context freed,
// untimed. startup_ratio_<pages> is the sum of the starts over the sum of
// the bare windows, for books of 10 and of 200 pages of 100 objects each of
// the program's own kinds (every figure, teaching tool and text kind of the
// palette in turn, every tenth a stamp of one of 20 photo-like pictures,
// all made through the class registry), written to a temporary folder; the
// goal ("goal") is 5. The program's first frame is
// a window larger than the page (the author window, with its tool column
// and memo strips), so same_size_ratio_<pages> gives the starts over a
// bare window of that window's size as well, made in the same round.
//
// The application object exists once per process: it is made once, and
// every start runs inside it. The windows must reach a real X server
// (QT_QPA_PLATFORM=xcb, e.g. under xvfb-run); elsewhere the benchmark is
// skipped with a message, as the offscreen platform paints nothing on a
// screen.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <map>

#include "app/ProgramClasses.h"
#include "app/ProgramMain.h"
#include "bench/ProgramRun.h"
#include "bench/RealPage.h"
#include "bench/TempFolder.h"
#include "core/book/MetaBook.h"
#include "shell/startup/Startup.h"
#include "tests/support/StartedContext.h"

using namespace lumora;
using namespace lumora::bench;

namespace {

constexpr int kObjectsPerPage = 100;
constexpr int kPageWidth = 800;
constexpr int kPageHeight = 600;
constexpr int kPhotos = 20;
constexpr double kStartupGoal = 5;

struct TBench {
  QTemporaryDir dir;
  std::map<int, QString> books;
};

TBench &Bench() {
  static TBench *bench = [] {
    auto *b = new TBench;
    // The fixture is never freed: its folder goes when the program exits.
    RemoveAtExit(b->dir.path());
    // The program's data folder and settings stay inside the temporary
    // folder.
    setenv("LUMORA_DATA", QFile::encodeName(b->dir.path() + "/data").constData(), 1);
    setenv("XDG_CONFIG_HOME", QFile::encodeName(b->dir.path() + "/config").constData(), 1);
    QDir().mkpath(b->dir.path() + QStringLiteral("/data/Lumora算数"));
    QApplication &app = ProgramApp("startup_bench");
    StartProgramContext(app, RegisterProgramClasses);
    QDir().mkpath(b->dir.path() + QStringLiteral("/photos"));
    const QStringList photos = PhotoStamps(b->dir.path() + QStringLiteral("/photos"), kPhotos);
    const QStringList kinds = ShownPaletteKinds();
    for (const int pages : {10, 200}) {
      const QString path = b->dir.path() + QStringLiteral("/book%1.lmm").arg(pages);
      WriteRealBook(path, pages, kObjectsPerPage, {kPageWidth, kPageHeight}, kinds, photos);
      b->books[pages] = path;
    }
    EndProgramContext();
    RemoveTranslators();
    return b;
  }();
  return *bench;
}

// The seconds from the calls main() makes after the application object to
// the end of the first paint of the book's first page.
double StartupSeconds(const QString &aBook, QSize &aShown) {
  TPagePaintWatch watch([] {
    const TMetaBook *book = CurrentBook();
    return book && book->Page() == 1;
  });
  const auto start = TClock::now();
  TCoreContext &context = StartProgramContext(*qApp, RegisterProgramClasses);
  QApplication::setQuitOnLastWindowClosed(false);
  auto program = std::make_unique<TProgramWindows>(context, aBook);
  ProcessUntil([&] { return watch.HasPainted; });
  const double seconds = Seconds(start, watch.Painted);
  for (QWidget *top : QApplication::topLevelWidgets())
    if (top->isVisible() && top->findChild<TBaseForm *>()) aShown = top->size();
  // The pages read and drawn after the first paint are not part of the
  // start: the program ends with them still to come.
  program.reset();
  QApplication::processEvents(); // the start-up picture's queued free
  EndProgramContext();
  RemoveTranslators();
  return seconds;
}

void BM_Startup(benchmark::State &state) {
  if (!UnderX()) {
    state.SkipWithError(kNeedsX);
    return;
  }
  const int pages = int(state.range(0));
  const QString book = Bench().books.at(pages);
  double bare = 0, sameSize = 0, starts = 0;
  QSize shown(kPageWidth, kPageHeight);
  for (auto _ : state) {
    bare += BareWindowSeconds({kPageWidth, kPageHeight});
    const double start = StartupSeconds(book, shown);
    starts += start;
    sameSize += BareWindowSeconds(shown);
    state.SetIterationTime(start);
  }
  const double n = double(state.iterations());
  state.counters["startup_ratio_" + std::to_string(pages)] = starts / bare;
  state.counters["same_size_ratio_" + std::to_string(pages)] = starts / sameSize;
  state.counters["goal"] = kStartupGoal;
  state.counters["shown_width"] = shown.width();
  state.counters["bare_ms"] = bare * 1e3 / n;
  state.counters["startup_ms"] = starts * 1e3 / n;
}
BENCHMARK(BM_Startup)
    ->Arg(10)
    ->Arg(200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);

} // namespace
