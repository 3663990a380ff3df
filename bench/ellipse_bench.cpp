// One grip-drag step of an ellipse whose axes are 300 pixels long: the
// reshape through the grips' one path (CheckForm, FormatGrab), the object
// re-made at the new points (bounds, centres, its outline sampled again and
// recorded) and its picture painted onto the 1024 x 768 page surface, as a
// ratio to one blit of the whole surface measured in the same run.
#include <benchmark/benchmark.h>
#include <chrono>
#include <optional>
#include <vector>

#include "bench/Blit.h"
#include "bench/ShellContext.h"
#include "bench/SpriteScreen.h"
#include "core/book/MetaBook.h"
#include "core/model/MakeInfo.h"
#include "figures/Ellipses.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/OpenFile.h"
#include "shell/input/Drag.h"

using namespace lumora;

namespace {

constexpr int kPageWidth = 1024;
constexpr int kPageHeight = 768;

void BM_EllipseGripStep(benchmark::State &state) {
  // The figures are among the program's classes.
  const bench::TShellContext context(nullptr);
  {
    const bench::TBenchPage book(kPageWidth, kPageHeight);
    TCustomCompo *page = book.page;
    auto *ellipse = static_cast<TkCircle *>(page->AddObj(NewObject<TkCircle>()));
    // Both axes 300 long, about the middle of the page.
    ellipse->Maker()->ReMake({{512, 234}, {662, 384}, {512, 534}, {362, 384}});

    TBitmap surface(kPageWidth, kPageHeight);
    surface.Canvas().Brush().SetColor(clWhite);
    surface.Canvas().FillRect(TRect{0, 0, kPageWidth, kPageHeight});

    const double blit = bench::BlitSeconds(kPageWidth, kPageHeight);
    std::vector<double> steps;
    steps.reserve(4096);
    int sign = 1;
    bool refused = false;
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      TGrabRect grabs(4);
      ellipse->PolygonToGrab(grabs);
      // Grab 1 out and back by a pixel, as a hand holds the grip.
      const std::optional<TGrabRect> moved = ReshapedGrabs(ellipse, grabs, 1, {double(sign), 0});
      sign = -sign;
      if (moved)
        ellipse->Maker()->ReMake(*moved);
      else
        refused = true;
      ellipse->Paint(surface.Canvas());
      steps.push_back(
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    if (refused) state.SkipWithError("the ellipse refused the drag");
    benchmark::DoNotOptimize(surface.Pixel(512, 384));
    bench::StepCounters(state, steps, blit);
    state.counters["outline_points"] = double(ellipse->CircleData().size());
  }
}
BENCHMARK(BM_EllipseGripStep)->Unit(benchmark::kMicrosecond);

} // namespace
