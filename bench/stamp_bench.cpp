// Drawing 1,000 stamps of the program's own kind (bench/StampPage.h:
// photo-like pictures and a see-through one, every other stamp turned, at
// the page's zoom of 1.25) onto a 1024 x 768 page; the counter "fps" is
// whole pages per second.
//   BM_RenderStamps: every stamp rendered straight onto the page (ZoomDraw
//     at zoom 1: oversampled, turned, reduced, drawn through the key
//     colour), as printing and page pictures draw; with fresh:0 from the
//     renderings the store keeps (those of the shown page), as a page
//     shown before is printed.
//   BM_RemakeStamps: every stamp's maker closed, opened and made again, as
//     a page turned away from and back to is, and the page then painted
//     from the makers, as the window shows it: what the teacher waits for.
//     "remake_ms" and "paint_ms" are the two parts; "kept_mb" is what the
//     store's renderings take then.
// With fresh:1 the renderings the store keeps are forgotten before every
// round, so every picture is rendered anew at every size and turn it shows
// at, as at a page's first showing or at a zoom it was not shown at before.
//   BM_RepaintStamps: the page painted from the makers' recordings, as a
//     window repaint does, from the top down as the page paints its
//     objects; "x_blit" is that paint over one blit of the page.
//
// The repaint is bound by memory: it reads the visible parts of 1,000
// pictures that take some 20 MB, through a processor cache that the other
// programs on the machine share, so its time swings with whatever else
// runs. Its baseline is therefore measured in the same run, between the
// paints: every iteration paints the page once (the iteration's time), and
// after every fourth one the page is blitted once to warm the blit and
// four times more, the fastest of which is one sample (a blit whose images
// are in the cache, as the best-of-many baseline of the other benchmarks).
// Both are the thread's processor time, so time spent running other
// programs is left out. "x_blit" is the median paint over the median blit;
// "paint_ms" and "blit_us" are those medians. How fast the same page paints
// also depends on where its pictures land in memory, which differs every
// time the page is made (up to 1.5 times between two makings on this
// machine), so the page is made seven times, each one painted 400 times,
// and the median of the seven ("BM_RepaintStamps_median") is the figure.
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <vector>

#include "bench/StampPage.h"
#include "core/model/CoreContext.h"
#include "core/pictures/CustomStamp.h"
#include "core/pictures/StampFactory.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/CoverPass.h"

using namespace lumora;

namespace {

constexpr int kStamps = 1000;
constexpr int kPageWidth = 1024;
constexpr int kPageHeight = 768;
constexpr int kStampWidth = 64;
constexpr double kZoom = 1.25;

// The 1,000 stamps of the page.
class StampPage : public bench::TStampBenchPage {
public:
  StampPage() : TStampBenchPage(kStamps, {kPageWidth, kPageHeight}, kStampWidth, kZoom) {}
};

void ClearPage(TBitmap &aPage) {
  aPage.Canvas().Brush().SetColor(clWhite);
  aPage.Canvas().FillRect(Rect(0, 0, kPageWidth, kPageHeight));
}

void BM_RenderStamps(benchmark::State &state) {
  StampPage page;
  TBitmap bitmap(kPageWidth, kPageHeight);
  for (auto _ : state) {
    if (state.range(0)) StampMaker(TCoreContext::Get()).Renderings().Clear();
    ClearPage(bitmap);
    for (auto &stamp : page.Stamps())
      stamp->ZoomDraw(bitmap.Canvas(), 1, 0, 0);
    benchmark::DoNotOptimize(bitmap.Image().constBits());
  }
  state.counters["fps"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderStamps)->ArgName("fresh")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The page painted from the makers, from the top down as the page paints
// its objects.
void PaintPage(StampPage &aPage, TBitmap &aBitmap) {
  ClearPage(aBitmap);
  {
    TCoverPass cover(aBitmap.Canvas());
    for (auto &stamp : aPage.Stamps())
      stamp->Paint(aBitmap.Canvas());
  }
  benchmark::DoNotOptimize(aBitmap.Image().constBits());
}

void BM_RemakeStamps(benchmark::State &state) {
  StampPage page;
  TBitmap bitmap(kPageWidth, kPageHeight);
  double remade = 0, painted = 0;
  for (auto _ : state) {
    if (state.range(0)) StampMaker(TCoreContext::Get()).Renderings().Clear();
    const auto start = std::chrono::steady_clock::now();
    page.Reopen();
    const auto made = std::chrono::steady_clock::now();
    PaintPage(page, bitmap);
    const auto end = std::chrono::steady_clock::now();
    remade += std::chrono::duration<double>(made - start).count();
    painted += std::chrono::duration<double>(end - made).count();
  }
  const double n = double(state.iterations());
  state.counters["fps"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
  state.counters["remake_ms"] = remade / n * 1e3;
  state.counters["paint_ms"] = painted / n * 1e3;
  state.counters["kept_mb"] =
      double(StampMaker(TCoreContext::Get()).Renderings().Bytes()) / (1 << 20);
}
BENCHMARK(BM_RemakeStamps)->ArgName("fresh")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The processor time this thread has run, in seconds: the time it waits
// while the machine runs others is left out.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The median of aSamples (reordered).
double Median(std::vector<double> &aSamples) {
  if (aSamples.empty()) return 0;
  const auto middle = aSamples.begin() + qsizetype(aSamples.size() / 2);
  std::nth_element(aSamples.begin(), middle, aSamples.end());
  return *middle;
}

void BM_RepaintStamps(benchmark::State &state) {
  StampPage page;
  TBitmap bitmap(kPageWidth, kPageHeight);
  QImage blitSource(kPageWidth, kPageHeight, QImage::Format_ARGB32_Premultiplied);
  blitSource.fill(QColor(10, 200, 30));
  QImage blitTarget(kPageWidth, kPageHeight, QImage::Format_ARGB32_Premultiplied);
  const auto blit = [&] {
    QPainter p(&blitTarget);
    p.drawImage(0, 0, blitSource);
  };
  const auto repaint = [&] { PaintPage(page, bitmap); };
  // Warm-up: the first paints fault in and settle what they touch.
  for (int i = 0; i < 10; ++i) {
    repaint();
    blit();
  }
  std::vector<double> paints, blits;
  for (auto _ : state) {
    const double start = ThreadSeconds();
    repaint();
    const double painted = ThreadSeconds() - start;
    state.SetIterationTime(painted);
    paints.push_back(painted);
    if (paints.size() % 4 != 0) continue;
    blit();
    double best = 1e9;
    for (int i = 0; i < 4; ++i) {
      const double blitStart = ThreadSeconds();
      blit();
      best = std::min(best, ThreadSeconds() - blitStart);
    }
    blits.push_back(best);
    benchmark::DoNotOptimize(blitTarget.constBits());
  }
  const double paint = Median(paints), blitSeconds = Median(blits);
  state.counters["fps"] = benchmark::Counter(paint > 0 ? 1 / paint : 0);
  state.counters["paint_ms"] = benchmark::Counter(paint * 1e3);
  state.counters["blit_us"] = benchmark::Counter(blitSeconds * 1e6);
  state.counters["x_blit"] = benchmark::Counter(blitSeconds > 0 ? paint / blitSeconds : 0);
}
BENCHMARK(BM_RepaintStamps)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(400)
    ->Repetitions(7);

} // namespace
