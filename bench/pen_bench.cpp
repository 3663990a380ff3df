// One move of the free pen on a page of 1,000 overlapping figures in the
// program's base form: the presentation handler passes the move to the pen
// state, the trace recorder records the point on its pen trace, the pen
// tip's sprite frame is composed over the page, the tick shows it and the
// form repairs the piece of the page the new part of the curve changed.
// Given as "mean_x_blit" and "p95_x_blit", the move's time over one blit of
// the whole 1024 x 768 surface measured in the same run.
#include <QWidget>
#include <benchmark/benchmark.h>
#include <chrono>
#include <vector>

#include "bench/Blit.h"
#include "bench/ShellContext.h"
#include "bench/SpriteScreen.h"
#include "core/book/MetaBook.h"
#include "core/model/CoreContext.h"
#include "core/model/MakeInfo.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "figures/Rectangles.h"
#include "presentation/ExUndo.h"
#include "presentation/ExecHandler.h"
#include "presentation/PenEvents.h"
#include "presentation/PenSelector.h"
#include "presentation/SpriteList.h"
#include "shell/books/BaseForm.h"
#include "tests/support/StartedContext.h"

using namespace lumora;

namespace {

constexpr int kPageWidth = 1024;
constexpr int kPageHeight = 768;

void BM_FreePenMove(benchmark::State &state) {
  const bench::TShellContext context(nullptr);
  {
    bench::TBenchPage bench(kPageWidth, kPageHeight);
    // Presentation: the kind "トレース" makes the recorder.
    TMakeInfo2::Get().SysMode = smExec;
    SysInfo().SetSysMode(smExec);
    for (int i = 0; i < 1000; ++i) {
      // The program's own rectangles "四角形", as a teacher's page holds them.
      auto *rect = static_cast<TRectangle *>(bench.page->AddObj(NewObject<TRectangle>()));
      const double x = 20 + (i * 37) % (kPageWidth - 140), y = 20 + (i * 53) % (kPageHeight - 100);
      rect->GrabToPolygon(
          std::vector<TRealPoint>{{x, y}, {x + 80, y}, {x + 80, y + 50}, {x, y + 50}});
      rect->Maker()->SetCenter();
      rect->ReMake();
      rect->SetVisible(true);
    }
    QWidget window;
    window.resize(kPageWidth, kPageHeight);
    auto *form = new TBaseForm(TCoreContext::Get(), &window);
    form->setGeometry(window.rect());
    auto *handler = new TExecHandler(ContextOf(*bench.page), form, form,
                                     [] { return CurrentWorkPage(TCoreContext::Get()); });
    handler->Construct(nullptr);
    SysInfo().SetGrabHandle(handler);
    TExUndo undo(bench.book.get(), 50);
    undo.Open();
    SetExecUndo(TCoreContext::Get(), &undo);
    form->FormPaint();
    QImage screen(kPageWidth, kPageHeight, QImage::Format_ARGB32_Premultiplied);
    bench::ShowOn(SpriteList(TCoreContext::Get()), screen);
    {
      auto *selector = new TPenSelctor(ContextOf(*bench.page), &window);
      if (!selector->ConstructObj(QStringLiteral("曲線"))) {
        state.SkipWithError("the free pen cannot draw: no trace recorder");
        return;
      }
      // Pressed, and moved until the recording runs.
      TShiftState left;
      left.Include(ssLeft);
      const int x0 = 100, y0 = 100;
      handler->MouseDown(mbLeft, left, x0, y0);
      handler->MouseMove(left, x0 + 1, y0 + 1);
      handler->MouseMove(left, x0 + 2, y0 + 2);
      SpriteList(TCoreContext::Get()).Tick();

      const double blit = bench::BlitSeconds(kPageWidth, kPageHeight);
      std::vector<double> moves;
      moves.reserve(4096);
      int step = 0;
      for (auto _ : state) {
        // Back and forth over the page, as a hand writes; a stroke of 400
        // moves, then the next one.
        step = (step + 1) % 400;
        if (step == 0) {
          state.PauseTiming();
          handler->MouseUp(mbLeft, {}, x0, y0);
          handler->MouseDown(mbLeft, left, x0, y0);
          handler->MouseMove(left, x0 + 1, y0 + 1);
          handler->MouseMove(left, x0 + 2, y0 + 2);
          SpriteList(TCoreContext::Get()).Tick();
          state.ResumeTiming();
        }
        const int x = x0 + 2 + (step < 200 ? step : 400 - step) * 4;
        const int y = y0 + 2 + (step * 7) % 300;
        const auto start = std::chrono::steady_clock::now();
        handler->MouseMove(left, x, y);
        SpriteList(TCoreContext::Get()).Tick();
        form->FormPaint();
        moves.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      }
      handler->MouseUp(mbLeft, {}, x0, y0);
      bench::StepCounters(state, moves, blit);
      delete selector;
    }
    SpriteList(TCoreContext::Get()).Stop();
    SpriteList(TCoreContext::Get()).OnPaint = nullptr;
    SetExecUndo(TCoreContext::Get(), nullptr);
  }
}
BENCHMARK(BM_FreePenMove)->Unit(benchmark::kMicrosecond);

} // namespace
