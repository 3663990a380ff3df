// One tick of 20 sprites moving and tracing on a presentation page of 1,000
// objects: each sprite's timer ticks once (its target moves a step, is
// checked against the collision items of the page's snapper, records a
// trace point and its trace carrier is re-made). Given as "tick_x_blit",
// the mean tick over one blit of the page image measured in the same run.
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <vector>

#include "bench/Blit.h"
#include "bench/ShellContext.h"
#include "core/book/ActBlockList.h"
#include "core/model/CoreContext.h"
#include "core/model/MakeInfo.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "platform/system/TickClock.h"
#include "programs/ActBlock.h"
#include "programs/ActCollision.h"
#include "programs/ActSprite.h"
#include "programs/ActTimer.h"
#include "programs/ProgramContext.h"
#include "tests/kinds/FigureKinds.h"
#include "tests/support/StartedContext.h"
#include "tests/support/TickClocks.h"

using namespace lumora;

namespace {

constexpr int kPageWidth = 1024;
constexpr int kPageHeight = 768;
constexpr int kSprites = 20;
constexpr int kObjects = 1000;

void BM_TraceTick(benchmark::State &state) {
  const bench::TShellContext context([](TObjClassList &aList) { aList.Add<test::TTestRect>(); });
  test::TManualClock clock{1000};
  TCoreContext::Get().Put(std::make_unique<TActTimerClock>(TActTimerClock{&clock}));
  TMakeInfo2::Get().SysMode = smExec;
  SysInfo().SetSysMode(smExec);
  {
    bench::TBenchPage bench(kPageWidth, kPageHeight);
    TCustomCompo *page = bench.page;
    const auto place = [page](double x, double y, double w, double h) {
      std::unique_ptr<test::TTestRect> made = NewObject<test::TTestRect>();
      made->ReName(0);
      // The priority of figures: the trace carriers lie behind them.
      made->Param.Layer = 10;
      made->Param.Priority = 50;
      auto *obj = static_cast<test::TTestRect *>(page->AddObj(std::move(made)));
      obj->Place({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
      obj->SetVisible(true);
      return obj;
    };
    for (int i = 0; i < kObjects - 2 * kSprites; ++i)
      place((i * 37) % (kPageWidth - 40), (i * 53) % (kPageHeight - 30), 40, 30);
    std::vector<TActSprite *> sprites;
    std::vector<std::unique_ptr<TActBlock>> blocks;
    for (int i = 0; i < kSprites; ++i) {
      const double x = 60 + (i % 5) * 180, y = 80 + (i / 5) * 160;
      test::TTestRect *target = place(x, y, 40, 40);
      std::unique_ptr<TCommonObj> made = NewObject<TActSprite>();
      made->ReName(0);
      auto *sprite = static_cast<TActSprite *>(page->AddObj(std::move(made)));
      sprite->SetWorkSpace({0, 0, kPageWidth, kPageHeight});
      sprite->GetLink()->DoLink(target);
      sprite->UpdateLink(nullptr);
      sprite->Open(1);
      sprite->ActParam.Value = 0;
      sprite->ActParam.ExeType.Include(exTrace);
      sprite->Param.Width = 2;
      sprite->Param.LineColor = 0x0000FF;
      sprites.push_back(sprite);
      std::unique_ptr<TActBlock> block = NewObject<TActBlock>();
      block->Name = block->CreateName(true);
      ActBlockRegistry(TCoreContext::Get()).AddAct(block.get());
      block->SetActSprite(sprite);
      // 120 pixels forward and a quarter turn, over about 860 ms: the trace
      // bends at every frame.
      block->Commands()->Command = {coMove_For, coRotate};
      block->Commands()->MoveVal = 120;
      block->Commands()->aglVal = 1.5707963;
      blocks.push_back(std::move(block));
    }
    TActAdsorb *snapper = ActAdsorb(ContextOf(*page));
    snapper->OpenPage(page);

    const double blit = bench::BlitSeconds(kPageWidth, kPageHeight);
    double ticks = 0;
    int64_t count = 0;
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      clock.now += TActTimer::kDefaultInterval;
      for (size_t i = 0; i < sprites.size(); ++i) {
        // A program that ended starts again from where its target stands.
        if (!sprites[i]->Proc()->Timer()) blocks[i]->Ex()->ExecRoot(TPoint{0, 0});
        if (TActTimer *timer = sprites[i]->Proc()->Timer()) timer->Wake();
      }
      ticks += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      ++count;
    }
    if (count > 0) state.counters["tick_x_blit"] = ticks / double(count) / blit;
    state.counters["blit_us"] = blit * 1e6;
    snapper->ClosePage();
    for (TActSprite *sprite : sprites)
      sprite->Close();
    blocks.clear();
  }
  TMakeInfo2::Get().SysMode = smAuthor;
}
BENCHMARK(BM_TraceTick)->Unit(benchmark::kMicrosecond);

} // namespace
