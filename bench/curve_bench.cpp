// A page of 200 closed curves of 20 control points each, spread over the
// 1024 x 768 page surface, as a ratio to one blit of the whole surface
// measured in the same run:
//   BM_ClosedCurvePageDraw   every curve draws itself onto the surface:
//                            its spline built and sampled, the outline
//                            filled and stroked (what re-making the page's
//                            pictures costs);
//   BM_ClosedCurvePagePaint  the page painted as the screen paints it: each
//                            curve's maker replays its recorded picture.
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <numbers>
#include <vector>

#include "bench/Blit.h"
#include "bench/ShellContext.h"
#include "bench/SpriteScreen.h"
#include "core/model/CustomMaker.h"
#include "figures/Curves.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

using namespace lumora;

namespace {

constexpr int kPageWidth = 1024;
constexpr int kPageHeight = 768;
constexpr int kCurves = 200;
constexpr int kPoints = 20;

// 200 wobbly rings on a 20 x 10 grid, their radii 18 to 30 pixels, the
// same at every run.
std::vector<TClosedCurve *> AddCurves(TCustomCompo &aPage) {
  std::vector<TClosedCurve *> curves;
  uint32_t seed = 12345;
  for (int c = 0; c < kCurves; ++c) {
    const TRealPoint centre{30 + 48.5 * (c % 20), 40 + 72.0 * (c / 20)};
    std::vector<TRealPoint> ring;
    for (int i = 0; i < kPoints; ++i) {
      seed = seed * 1103515245u + 12345u;
      const double r = 18 + double((seed >> 16) % 13);
      const double a = 2 * std::numbers::pi * i / kPoints;
      ring.push_back({centre.rx + r * std::sin(a), centre.ry - r * std::cos(a)});
    }
    auto *curve = static_cast<TClosedCurve *>(aPage.AddObj(NewObject<TClosedCurve>()));
    curve->Param.Grabs = kPoints;
    curve->Param.FaceColor = 0x80C0FF;
    curve->InitGrabInfo();
    curve->Maker()->ReMake(TGrabRect(ring.begin(), ring.end()));
    curves.push_back(curve);
  }
  return curves;
}

template <class TDraw> void RunPage(benchmark::State &state, TDraw aDraw) {
  const bench::TShellContext context(nullptr);
  {
    const bench::TBenchPage book(kPageWidth, kPageHeight);
    const std::vector<TClosedCurve *> curves = AddCurves(*book.page);
    TBitmap surface(kPageWidth, kPageHeight);
    const double blit = bench::BlitSeconds(kPageWidth, kPageHeight);
    std::vector<double> steps;
    steps.reserve(1024);
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      surface.Canvas().Brush().SetColor(clWhite);
      surface.Canvas().FillRect(TRect{0, 0, kPageWidth, kPageHeight});
      for (TClosedCurve *curve : curves)
        aDraw(*curve, surface.Canvas());
      steps.push_back(
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    benchmark::DoNotOptimize(surface.Pixel(512, 384));
    bench::StepCounters(state, steps, blit);
  }
}

void BM_ClosedCurvePageDraw(benchmark::State &state) {
  RunPage(state, [](TClosedCurve &aCurve, TCanvas &aCanvas) {
    aCurve.DrawObj(aCanvas, aCurve.Polygon());
  });
}
BENCHMARK(BM_ClosedCurvePageDraw)->Unit(benchmark::kMicrosecond);

void BM_ClosedCurvePagePaint(benchmark::State &state) {
  RunPage(state, [](TClosedCurve &aCurve, TCanvas &aCanvas) { aCurve.Paint(aCanvas); });
}
BENCHMARK(BM_ClosedCurvePagePaint)->Unit(benchmark::kMicrosecond);

} // namespace
