// The palette's first listing of a folder of 200 photo-like pictures (320 x
// 240 up to 800 x 600, noisy as photos are, half PNG and half JPEG) with no
// "Thumbnails.dat" yet: the small thumbnail list shows one cell per picture
// at once and a worker decodes the pictures afterwards, the visible page
// first. first_paint_ms is the mean time until the list's first page is
// painted (its goal "goal_ms", 100); all_in_ms the mean time until every
// picture arrived and the cache was written (the deferred work's end).
// Against them, uncached too, the least such a listing must do: every
// picture read and decoded straight to its cell's size by the image reader
// (decode_to_cells_ms, and uncached_ratio = all_in / decode_to_cells), and
// the fill that decodes every picture before the list shows (sync_fill_ms).
// cached_fill_ms gives the listing again from the cache the first one
// wrote, for scale.
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <memory>

#include "app/ProgramClasses.h"
#include "author_windows/ThumbCache.h"
#include "author_windows/ThumbFiller.h"
#include "author_windows/Thumbnails.h"
#include "bench/Photos.h"
#include "bench/WidgetApp.h"
#include "core/book/BookClasses.h"
#include "core/drawable/CoreClasses.h"
#include "core/model/CoreContext.h"
#include "tests/kinds/TestStart.h"

using namespace lumora;

namespace {

constexpr int kPictures = 200;
constexpr double kFirstFillGoalMs = 100;

// A progress window that is never shown and never cancels.
struct SilentProgress : IProgress {
  void Init(const QString &, const QString &, bool) override {}
  void Start(int) override {}
  bool ShowModal() override { return true; }
  void Show() override {}
  bool Advance(const QString &) override { return true; }
  bool DoSave() const override { return true; }
};

void RegisterClasses(TObjClassList &aList) {
  RegisterProgramClasses(aList);
}

struct TBench {
  TBench() {
    bench::OffscreenApp();
    test::StartTestCore({.RegisterClasses = RegisterClasses, .SystemState = true, .Silent = true});
    pictures = bench::PhotoFiles(dir.path(), QStringLiteral("pic"), kPictures);
    if (pictures.size() != kPictures) std::abort();
    list = NewObject<TSmallThumbs>();
    // The palette's table: two columns, seven rows.
    list->SetWidth(130);
    list->SetHeight(480);
    filler = std::make_unique<TThumbFiller>(list.get());
  }
  // Lists the folder and paints its first page; the pictures follow.
  void ListAndPaint() {
    Maker().ListThumbFile(QStringLiteral("静止画"), *filler);
    list->PaintThumbPage(1, list->ThumbsAtPage());
  }
  void WaitAllIn() {
    while (!filler->Done())
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  TThumbMaker Maker() {
    TThumbMaker maker(list.get(), dir.path());
    maker.ProgressFactory = [] { return std::make_unique<SilentProgress>(); };
    return maker;
  }
  QTemporaryDir dir;
  QStringList pictures;
  std::unique_ptr<TSmallThumbs> list;
  std::unique_ptr<TThumbFiller> filler;
};

TBench &Bench() {
  static TBench bench;
  return bench;
}

template <class F> double Seconds(F &&aWork) {
  const auto start = std::chrono::steady_clock::now();
  aWork();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Every picture read and decoded to the cell's size: the baseline.
void DecodeToCells(const QStringList &aPictures) {
  for (const QString &file : aPictures) {
    QImageReader reader(file);
    reader.setScaledSize(QSize(41, 41));
    benchmark::DoNotOptimize(reader.read().constBits());
  }
}

void BM_FirstListing(benchmark::State &state) {
  TBench &b = Bench();
  const QString cache = b.dir.path() + "/Thumbnails.dat";
  double painted = 0, allIn = 0, decoded = 0, sync = 0, cached = 0;
  for (auto _ : state) {
    QFile::remove(cache);
    decoded += Seconds([&] { DecodeToCells(b.pictures); });
    const auto start = std::chrono::steady_clock::now();
    b.ListAndPaint();
    const double first =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (b.list->Count() != kPictures) state.SkipWithError("not every picture was listed");
    b.WaitAllIn();
    allIn += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    painted += first;
    state.SetIterationTime(first);
    cached += Seconds([&] { b.ListAndPaint(); });
    if (b.list->Count() != kPictures || !b.filler->Done())
      state.SkipWithError("the cache lost entries");
    QFile::remove(cache);
    sync += Seconds([&] { b.Maker().CreateThumbFile(QStringLiteral("静止画")); });
  }
  const double n = double(state.iterations());
  state.counters["first_paint_ms"] = painted * 1e3 / n;
  state.counters["goal_ms"] = kFirstFillGoalMs;
  state.counters["all_in_ms"] = allIn * 1e3 / n;
  state.counters["uncached_ratio"] = allIn / decoded;
  state.counters["decode_to_cells_ms"] = decoded * 1e3 / n;
  state.counters["sync_fill_ms"] = sync * 1e3 / n;
  state.counters["cached_fill_ms"] = cached * 1e3 / n;
}
// A fixed count of rounds: the manual time (the first paint) is far shorter
// than a round, so a minimum time would run for minutes.
BENCHMARK(BM_FirstListing)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
