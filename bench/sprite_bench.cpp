// One frame of dragging an object through the presentation sprite layer on
// a page of 50 and of 1,000 overlapping figures: the object moves, the
// layer composes the frame (MoveSprite) and the tick copies the changed
// rectangles to the screen picture. Given as "p95_x_blit", the 95th
// percentile of the frame times over one blit of the whole 1024 x 768
// surface measured in the same run; the page of 1,000 also gives
// "p95_1000_to_50", its p95 over that of the page of 50.
//
// One step of dragging 50 band-selected objects together on the page of
// 1,000 (every one moves and is composed, then the tick shows the frame),
// as "mean_x_blit" and "p95_x_blit" over the same blit.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <map>
#include <vector>

#include "bench/Blit.h"
#include "bench/ShellContext.h"
#include "bench/SpriteScreen.h"
#include "bench/WidgetApp.h"
#include "core/book/MetaBook.h"
#include "core/model/CoreContext.h"
#include "core/model/MakeInfo.h"
#include "core/model/ObjPool.h"
#include "platform/graphics/Canvas.h"
#include "platform/ui/MessageBox.h"
#include "presentation/ExecMulti.h"
#include "presentation/SpriteList.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/OpenFile.h"
#include "shell/startup/ProgramStart.h"
#include "shell/startup/Startup.h"
#include "tests/kinds/FigureKinds.h"
#include "tests/kinds/TestStart.h"

using namespace lumora;

namespace {

constexpr int kPageWidth = 1024;
constexpr int kPageHeight = 768;

// The p95 frame time of each page size, in seconds.
std::map<int64_t, double> &P95s() {
  static std::map<int64_t, double> p95s;
  return p95s;
}

void BM_SpriteFrame(benchmark::State &state) {
  const bench::TShellContext context([](TObjClassList &aList) { aList.Add<test::TTestRect>(); });
  {
    std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
    NewEmptyBook(*book);
    book->WinWidth = kPageWidth;
    book->WinHeight = kPageHeight;
    TCustomCompo *page = book->WorkPage;
    TMakeInfo2::Get().RootObj = [page] { return page; };
    // Overlapping figures all over the page; the one dragged lies in the
    // middle of the paint order, so that half the page lies in front of it.
    const int count = int(state.range(0));
    test::TTestRect *dragged = nullptr;
    for (int i = 0; i < count; ++i) {
      auto *rect = static_cast<test::TTestRect *>(page->AddObj(NewObject<test::TTestRect>()));
      const double x = 20 + (i * 37) % (kPageWidth - 140), y = 20 + (i * 53) % (kPageHeight - 100);
      rect->Place({{x, y}, {x + 80, y}, {x + 80, y + 50}, {x, y + 50}});
      rect->SetVisible(true);
      rect->Param.ActType = {atShow, atDrag};
      if (i == count / 2) dragged = rect;
    }
    bench::TSpriteScreen surface(kPageWidth, kPageHeight);
    TSpriteList &layer = surface.layer;
    layer.StartDrag(dragged);
    layer.Tick();

    const double blit = bench::BlitSeconds(kPageWidth, kPageHeight);
    std::vector<double> frames;
    frames.reserve(4096);
    int step = 0;
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      // Back and forth over a 100-pixel stretch, as a hand drags.
      const int next = (step + 7) % 100;
      dragged->Move(TRealPoint{double(next - step), double(next / 2 - step / 2)}, nullptr, true);
      step = next;
      layer.MoveSprite(dragged);
      layer.Tick();
      frames.push_back(
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    layer.EndDrag(dragged);
    layer.Stop();
    const double p95 = bench::P95(frames);
    P95s()[count] = p95;
    state.counters["p95_x_blit"] = p95 / blit;
    state.counters["blit_us"] = blit * 1e6;
    if (count == 1000 && P95s().count(50) && P95s()[50] > 0)
      state.counters["p95_1000_to_50"] = p95 / P95s()[50];
    TMakeInfo2::Get().RootObj = nullptr;
    book->CloseBook();
    SetCurrentBook(nullptr);
  }
}
BENCHMARK(BM_SpriteFrame)->Arg(50)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_BandDragStep(benchmark::State &state) {
  const bench::TShellContext context([](TObjClassList &aList) { aList.Add<test::TTestRect>(); });
  {
    std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
    NewEmptyBook(*book);
    book->WinWidth = kPageWidth;
    book->WinHeight = kPageHeight;
    TCustomCompo *page = book->WorkPage;
    TMakeInfo2::Get().RootObj = [page] { return page; };
    for (int i = 0; i < 1000; ++i) {
      auto *rect = static_cast<test::TTestRect *>(page->AddObj(NewObject<test::TTestRect>()));
      const double x = 20 + (i * 37) % (kPageWidth - 140), y = 20 + (i * 53) % (kPageHeight - 100);
      rect->Place({{x, y}, {x + 80, y}, {x + 80, y + 50}, {x, y + 50}});
      rect->SetVisible(true);
      rect->Param.ActType = {atShow, atDrag};
    }
    // The band's collector over the whole page; the first 50 it met are
    // the selection.
    TMultiDrag band(page);
    band.CreateObjList(TRect{0, 0, kPageWidth, kPageHeight});
    QWidget base;
    base.resize(kPageWidth, kPageHeight);
    QImage screen(kPageWidth, kPageHeight, QImage::Format_ARGB32_Premultiplied);
    TSpriteList &layer = SpriteList();
    layer.SetBase(&base);
    bench::ShowOn(layer, screen);
    TExeMultiTrac tracker(nullptr, nullptr);
    for (TCommonObj *obj : *band.Pool()) {
      if (tracker.Count() == 50) break;
      tracker.AddObj(obj, nullptr);
    }
    tracker.OpenDrag(0, 0);
    layer.Tick();

    const double blit = bench::BlitSeconds(kPageWidth, kPageHeight);
    std::vector<double> steps;
    steps.reserve(4096);
    int step = 0;
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      step = (step + 7) % 100;
      tracker.DragDraw(step, step / 2);
      layer.Tick();
      steps.push_back(
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    tracker.CloseDrag();
    layer.Stop();
    layer.OnPaint = nullptr;
    layer.SetBase(nullptr);
    bench::StepCounters(state, steps, blit);
    TMakeInfo2::Get().RootObj = nullptr;
    book->CloseBook();
    SetCurrentBook(nullptr);
  }
}
BENCHMARK(BM_BandDragStep)->Unit(benchmark::kMicrosecond);

} // namespace
