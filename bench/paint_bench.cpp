// Painting a page of stamps of the program's own kind (bench/StampPage.h,
// as stamp_bench.cpp builds it) on a 1024 x 768 page, for 50 and 1,000
// stamps. Every figure is also given as the counter "x_blit": its time over
// that of one blit of a 1024 x 768 premultiplied image, measured in the
// same run.
//   BM_PageRepaint: the whole page repainted as a page shown again is:
//     every stamp the page holds drawn again into the page cache, which
//     is then shown (not a copy of a cache that is already good).
//   BM_MoveOne: one stamp moved, the page cache repaired and shown.
//   BM_MoveOneLifted: the same with the stamps below it kept painted.
//   BM_PaintObjects: every stamp painted from its maker's image.
//   BM_RemakeObjects: every stamp's maker closed, opened and made again,
//     as a page turned away from and back to is.
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <vector>

#include "bench/Blit.h"
#include "bench/StampPage.h"
#include "core/book/PageCache.h"
#include "core/pictures/CustomStamp.h"
#include "core/support/RectOps.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/CoverPass.h"

using namespace lumora;

namespace {

constexpr int kPageWidth = 1024;
constexpr int kPageHeight = 768;
constexpr int kStampWidth = 64;
constexpr double kZoom = 1.25;

// The given number of stamps on the page.
class StampPage : public bench::TStampBenchPage {
public:
  explicit StampPage(int aStamps)
      : TStampBenchPage(aStamps, {kPageWidth, kPageHeight}, kStampWidth, kZoom) {}
};

double BlitSeconds() {
  return bench::BlitSeconds(kPageWidth, kPageHeight);
}

// Runs aStep for the state and reports its time over a blit's.
template <class F> void Measure(benchmark::State &state, F aStep) {
  const double blit = BlitSeconds();
  double spent = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    aStep();
    spent += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["x_blit"] = spent / double(state.iterations()) / blit;
}

TRect Painted(TCustomStamp &aStamp) {
  return InflateRect(aStamp.BoundsRect(), 3, 3);
}

bool Meets(const TRect &a, const TRect &b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// A page of remade stamps and its cache, shown on a window image.
struct CachedPage {
  explicit CachedPage(int aStamps) : page(aStamps) { window.fill(Qt::gray); }
  void Show() {
    const QImage &frame = cache.Frame(
        QSize(kPageWidth, kPageHeight), {}, Qt::white,
        [](TCanvas &aCanvas) {
          aCanvas.Brush().SetColor(clWhite);
          aCanvas.FillRect(Rect(0, 0, kPageWidth, kPageHeight));
        },
        [this](TCanvas &aCanvas, const TRect &aArea, int aFrom, int aTo) {
          const auto &stamps = page.Stamps();
          const size_t last = aTo < 0 ? stamps.size() : std::min(size_t(aTo), stamps.size());
          TCoverPass cover(aCanvas); // as the page paints its objects
          for (size_t i = size_t(aFrom); i < last; ++i)
            if (Meets(Painted(*stamps[i]), aArea)) stamps[i]->Paint(aCanvas);
        });
    QPainter p(&window);
    p.drawImage(0, 0, frame);
  }
  StampPage page;
  TPageCache cache;
  QImage window{kPageWidth, kPageHeight, QImage::Format_ARGB32_Premultiplied};
};

void BM_PageRepaint(benchmark::State &state) {
  CachedPage page(int(state.range(0)));
  page.Show();
  Measure(state, [&] {
    page.cache.Invalidate(Rect(0, 0, kPageWidth, kPageHeight));
    page.Show();
  });
}
BENCHMARK(BM_PageRepaint)->Arg(50)->Arg(1000)->Unit(benchmark::kMillisecond);

// Moves the stamp by aStep both ways (aStep changes sign), as a drag
// reports it: where it was and where it is are dirty; then shows the page.
void MoveAndShow(CachedPage &aPage, TCustomStamp &aMoved, double &aStep) {
  aPage.cache.Invalidate(Painted(aMoved));
  aMoved.Move({aStep, aStep});
  aMoved.ReMake();
  aPage.cache.Invalidate(Painted(aMoved));
  aStep = -aStep;
  aPage.Show();
}

void BM_MoveOne(benchmark::State &state) {
  CachedPage page(int(state.range(0)));
  page.Show();
  TCustomStamp &moved = *page.page.Stamps()[page.page.Stamps().size() / 2];
  double step = 7;
  Measure(state, [&] { MoveAndShow(page, moved, step); });
}
BENCHMARK(BM_MoveOne)->Arg(50)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The same move while a drag holds it: the stamps below the moved one stay
// painted in the cache, so a repair paints only it and those in front.
void BM_MoveOneLifted(benchmark::State &state) {
  CachedPage page(int(state.range(0)));
  page.Show();
  const size_t index = page.page.Stamps().size() / 2;
  TCustomStamp &moved = *page.page.Stamps()[index];
  page.cache.Lift(int(index));
  double step = 7;
  Measure(state, [&] { MoveAndShow(page, moved, step); });
}
BENCHMARK(BM_MoveOneLifted)->Arg(50)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_PaintObjects(benchmark::State &state) {
  CachedPage page(int(state.range(0)));
  TBitmap bitmap(kPageWidth, kPageHeight);
  Measure(state, [&] {
    bitmap.Canvas().Brush().SetColor(clWhite);
    bitmap.Canvas().FillRect(Rect(0, 0, kPageWidth, kPageHeight));
    {
      TCoverPass cover(bitmap.Canvas()); // as the page paints its objects
      for (auto &stamp : page.page.Stamps())
        stamp->Paint(bitmap.Canvas());
    }
    benchmark::DoNotOptimize(bitmap.Image().constBits());
  });
}
BENCHMARK(BM_PaintObjects)->Arg(50)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_RemakeObjects(benchmark::State &state) {
  StampPage page(int(state.range(0)));
  Measure(state, [&] { page.Reopen(); });
}
BENCHMARK(BM_RemakeObjects)->Arg(50)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
