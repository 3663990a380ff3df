// The first paint of a page of 200 objects of the program's own kinds
// (every figure, teaching tool and text kind of the palette in turn, every
// tenth a stamp of a photo-like picture, all made through the class
// registry) as the author turns to it: the author's next-page and
// previous-page commands turn between two such pages of a book shown in the
// base form under the author handler. Turning away from a page gives its
// objects' drawings back, so each turn makes every object's drawing again,
// as opening a page does. A step runs from the command to the end of the
// form's paint of the page; the work deferred after it ends before the
// next step, outside the time.
// Given as "ms", the step's time; "x_blit", that time over one blit of the
// whole 1024 x 768 page image measured in the same run; its goal
// ("goal_ms") is a frame at 60 Hz.
#include <QTemporaryDir>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <vector>

#include "bench/Blit.h"
#include "bench/ProgramRun.h"
#include "bench/RealPage.h"
#include "bench/ShellContext.h"
#include "core/book/MetaBook.h"
#include "core/model/CoreContext.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/BaseForm.h"
#include "shell/commands/PageCommands.h"
#include "shell/modes/AuthorHandler.h"

using namespace lumora;

namespace {

constexpr int kPageWidth = 1024;
constexpr int kPageHeight = 768;
constexpr int kObjects = 200;
constexpr double kFrameMs = 1000.0 / 60;

void BM_FirstPaint(benchmark::State &state) {
  const bench::TShellContext context(nullptr);
  {
    QTemporaryDir photos;
    const QStringList stamps = bench::PhotoStamps(photos.path(), 5);
    const bench::TBenchPage book(kPageWidth, kPageHeight);
    // Page 1 and the page added after it, filled alike but for where the
    // kinds fall.
    book.book->AddPage();
    const QStringList kinds = bench::ShownPaletteKinds();
    size_t placed = 0;
    for (int p = 1; p <= 2; ++p)
      placed += bench::FillRealPage(*book.book->Pages(p), kObjects, {kPageWidth, kPageHeight},
                                    kinds, stamps, p)
                    .size();
    book.book->SetPage(1);

    bench::TFormWindow<TAuthorHandler> shown(ContextOf(*book.page), kPageWidth, kPageHeight);
    TAuthorHandler *handler = shown.handler;
    bench::TPagePaintWatch painted([] { return true; });
    shown.window.show();
    bench::ProcessUntil([&] { return painted.HasPainted; });
    bench::WaitUntilIdle();

    const auto turn = [&] {
      painted.Arm();
      const bench::TClock::time_point start = bench::TClock::now();
      if (book.book->Page() == 1)
        NextPageExecute(*book.book, *handler);
      else
        PrePageExecute(*book.book, *handler);
      bench::ProcessUntil([&] { return painted.HasPainted; });
      return bench::Seconds(start, painted.Painted);
    };
    // Both pages once, so that each has been turned away from.
    turn();
    bench::WaitUntilIdle();
    turn();
    bench::WaitUntilIdle();

    const double blit = bench::BlitSeconds(kPageWidth, kPageHeight);
    double spent = 0;
    for (auto _ : state) {
      const double step = turn();
      state.SetIterationTime(step);
      spent += step;
      bench::WaitUntilIdle();
    }
    if (book.book->Page() != 1 && book.book->Page() != 2)
      state.SkipWithError("the commands left the two pages");
    const double mean = spent / double(state.iterations());
    state.counters["ms"] = mean * 1e3;
    state.counters["x_blit"] = mean / blit;
    state.counters["goal_ms"] = kFrameMs;
    state.counters["objects"] = double(placed) / 2;
    state.counters["kinds"] = double(kinds.size());
  }
}
BENCHMARK(BM_FirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace
