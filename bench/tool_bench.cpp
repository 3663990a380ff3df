// One grip-drag step of a protractor of radius 300 in presentation: the
// grab drag (FormatGrab), the re-make through the maker and one sprite
// frame (compose and tick), as a ratio to one blit of the whole 1024 x 768
// surface measured in the same run. And one tick of a running clock at the
// highest speed (a second more, the hands recorded again over the cached
// face), in the same ratio. And the re-make of a 1,000 pixel number line at
// the fine scale "細" with a unit of 10 pixels (1,000 ticks), in the same
// ratio.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <vector>

#include "bench/Blit.h"
#include "bench/ShellContext.h"
#include "bench/SpriteScreen.h"
#include "bench/WidgetApp.h"
#include "core/book/MetaBook.h"
#include "core/model/CoreContext.h"
#include "core/model/MakeInfo.h"
#include "core/pictures/StampFactory.h"
#include "platform/graphics/Canvas.h"
#include "platform/ui/MessageBox.h"
#include "presentation/SpriteList.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/BaseForm.h"
#include "shell/books/OpenFile.h"
#include "shell/startup/ProgramStart.h"
#include "shell/startup/Startup.h"
#include "teaching_tools/Clock.h"
#include "teaching_tools/NumberLine.h"
#include "teaching_tools/Protractor.h"
#include "teaching_tools/ToolClasses.h"
#include "tests/kinds/TestStart.h"

using namespace lumora;

namespace {

constexpr int kPageWidth = 1024;
constexpr int kPageHeight = 768;

void BM_ProtractorGripStep(benchmark::State &state) {
  // The teaching tools are among the program's classes.
  const bench::TShellContext context(nullptr);
  {
    const bench::TBenchPage book(kPageWidth, kPageHeight);
    TCustomCompo *page = book.page;
    auto *protractor = static_cast<TProtractor *>(page->AddObj(NewObject<TProtractor>()));
    protractor->PlaceAt({512, 420});
    // Radius 300: grab 1 (an end of the diameter) 125 pixels further out.
    const auto drag = [protractor](int aGrab, TPoint aBy) {
      TGrabRect grabs(4);
      protractor->PolygonToGrab(grabs);
      if (protractor->CheckForm(aGrab, grabs, aBy))
        protractor->Maker()->ReMake(protractor->FormatGrab(aGrab, aBy, grabs, 0));
    };
    drag(1, TPoint{125, 0});

    bench::TSpriteScreen surface(kPageWidth, kPageHeight);
    TSpriteList &layer = surface.layer;
    layer.StartDrag(protractor);
    layer.Tick();

    const double blit = bench::BlitSeconds(kPageWidth, kPageHeight);
    std::vector<double> steps;
    steps.reserve(4096);
    int sign = 1;
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      // Out and back by a pixel, as a hand holds the grip.
      drag(1, TPoint{sign, 0});
      sign = -sign;
      layer.MoveSprite(protractor);
      layer.Tick();
      steps.push_back(
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    layer.EndDrag(protractor);
    layer.Stop();
    bench::StepCounters(state, steps, blit);
  }
}
BENCHMARK(BM_ProtractorGripStep)->Unit(benchmark::kMicrosecond);

void BM_ClockTickAtTopSpeed(benchmark::State &state) {
  const bench::TShellContext context(nullptr);
  {
    // The face picture from the source tree's stamps.
    StampMaker()._Create(QStringLiteral(LUMORA_STAMPS "/Clock.EMF"));
    const bench::TBenchPage book(kPageWidth, kPageHeight);
    auto *clock = static_cast<TClockModel *>(book.page->AddObj(NewObject<TClockModel>()));
    clock->Move({512, 384});
    clock->SetHandsShown(true, true, true);
    clock->SetRealClock(true, TClockModel::kMaxSpeed);
    clock->ReMake();
    // The page shown on a surface, so that each tick is timed until the
    // hands are painted anew, as the teacher sees them.
    QWidget window;
    window.resize(kPageWidth, kPageHeight);
    auto *form = new TBaseForm(&window);
    form->setGeometry(window.rect());
    form->FormPaint();
    const double blit = bench::BlitSeconds(kPageWidth, kPageHeight);
    std::vector<double> steps;
    steps.reserve(4096);
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      clock->ClockTick();
      form->FormPaint();
      steps.push_back(
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    bench::StepCounters(state, steps, blit);
  }
}
BENCHMARK(BM_ClockTickAtTopSpeed)->Unit(benchmark::kMicrosecond);

void BM_NumberLineRemakeFine(benchmark::State &state) {
  const bench::TShellContext context(nullptr);
  {
    const bench::TBenchPage book(kPageWidth, kPageHeight);
    auto *line = static_cast<TNumbers1 *>(book.page->AddObj(NewObject<TNumbers1>()));
    // 1,000 long and 30 high, the zero point at the left end, a unit of 10.
    const double x0 = 12, x1 = 1012, y0 = 300, y1 = 330, ym = 315;
    line->GrabToPolygon(std::vector<TRealPoint>{{x0, y0},
                                                {x1, y0},
                                                {x1, y1},
                                                {x0, y1},
                                                {x0, ym},
                                                {x1, ym},
                                                {(x0 + x1) / 2, y0},
                                                {(x0 + x1) / 2, y1},
                                                {x0 + 10, ym},
                                                {x0, ym}});
    line->SetScale(3);
    line->ReMake();
    const double blit = bench::BlitSeconds(kPageWidth, kPageHeight);
    std::vector<double> steps;
    steps.reserve(4096);
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      line->ReMake();
      steps.push_back(
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    bench::StepCounters(state, steps, blit);
  }
}
BENCHMARK(BM_NumberLineRemakeFine)->Unit(benchmark::kMicrosecond);

} // namespace
