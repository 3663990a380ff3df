// One frame of 20 block programs running at once in presentation on a
// 1024 x 768 page: each sprite's timer ticks once (its figure moves and
// turns a step and is re-made), then the frame is shown: the cached page
// is copied to the screen picture and the 20 figures are drawn over it.
// Given as "frame_x_blit", the mean frame over one blit of the whole cached
// page measured in the same run, and "ticks_x_blit", the ticks alone.
#include <QImage>
#include <QPainter>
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
#include "platform/graphics/Canvas.h"
#include "platform/system/TickClock.h"
#include "programs/ActBlock.h"
#include "programs/ActSprite.h"
#include "programs/ActTimer.h"
#include "programs/ProgramClasses.h"
#include "tests/kinds/FigureKinds.h"
#include "tests/support/StartedContext.h"
#include "tests/support/TickClocks.h"

using namespace lumora;

namespace {

constexpr int kPageWidth = 1024;
constexpr int kPageHeight = 768;
constexpr int kSprites = 20;

struct TProgram {
  std::unique_ptr<test::TTestRect> target;
  std::unique_ptr<TActSprite> sprite;
  std::unique_ptr<TActBlock> block;
};

void BM_ProgramFrame(benchmark::State &state) {
  const bench::TShellContext context([](TObjClassList &aList) {
    RegisterProgramObjClasses(aList);
    aList.Add<test::TTestRect>();
  });
  test::TManualClock clock{1000};
  TCoreContext::Get().Put(std::make_unique<TActTimerClock>(TActTimerClock{&clock}));
  TMakeInfo2::Get().SysMode = smExec;
  SysInfo().SetSysMode(smExec);
  {
    std::vector<TProgram> programs(kSprites);
    for (int i = 0; i < kSprites; ++i) {
      TProgram &p = programs[size_t(i)];
      const double x = 60 + (i % 5) * 180, y = 80 + (i / 5) * 160;
      p.target = NewObject<test::TTestRect>();
      p.target->Place({{x, y}, {x + 60, y}, {x + 60, y + 40}, {x, y + 40}});
      p.target->Param.FaceColor = 0x3080F0;
      p.target->Param.Coating = true;
      p.target->SetVisible(true);
      p.target->ReMake();
      p.sprite = NewObject<TActSprite>();
      p.sprite->CreateName(true);
      p.sprite->SetWorkSpace({0, 0, kPageWidth, kPageHeight});
      p.sprite->GetLink()->DoLink(p.target.get());
      p.sprite->UpdateLink(nullptr);
      p.sprite->Open(1);
      p.block = NewObject<TActBlock>();
      p.block->CreateName(true);
      ActBlockRegistry(TCoreContext::Get()).AddAct(p.block.get());
      p.block->SetActSprite(p.sprite.get());
      // 120 pixels forward while turning a quarter, over about 860 ms.
      p.block->Commands()->Command = {coMove_For, coRotate};
      p.block->Commands()->MoveVal = 120;
      p.block->Commands()->aglVal = 1.5707963;
    }
    // The cached page: its ground and 200 still figures.
    QImage page(kPageWidth, kPageHeight, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::white);
    {
      TCanvas canvas(&page);
      std::unique_ptr<test::TTestRect> still = NewObject<test::TTestRect>();
      for (int i = 0; i < 200; ++i) {
        const double x = (i * 37) % (kPageWidth - 80), y = (i * 53) % (kPageHeight - 50);
        still->Place({{x, y}, {x + 80, y}, {x + 80, y + 50}, {x, y + 50}});
        still->DrawObj(canvas);
      }
      canvas.End();
    }
    QImage screen(kPageWidth, kPageHeight, QImage::Format_ARGB32_Premultiplied);

    const double blit = bench::BlitSeconds(kPageWidth, kPageHeight);
    double ticks = 0, frames = 0;
    int64_t count = 0;
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      clock.now += TActTimer::kDefaultInterval;
      for (TProgram &p : programs) {
        // A program that ended starts again, from where its figure stands.
        if (!p.sprite->Proc()->Timer()) p.block->Ex()->ExecRoot(TPoint{0, 0});
        if (TActTimer *timer = p.sprite->Proc()->Timer()) timer->Wake();
      }
      const auto ticked = std::chrono::steady_clock::now();
      {
        QPainter copy(&screen);
        copy.drawImage(0, 0, page);
      }
      {
        TCanvas canvas(&screen);
        for (TProgram &p : programs)
          p.target->DrawObj(canvas);
        canvas.End();
      }
      benchmark::DoNotOptimize(screen.constBits());
      const auto end = std::chrono::steady_clock::now();
      ticks += std::chrono::duration<double>(ticked - start).count();
      frames += std::chrono::duration<double>(end - start).count();
      ++count;
    }
    if (count > 0) {
      state.counters["frame_x_blit"] = frames / double(count) / blit;
      state.counters["ticks_x_blit"] = ticks / double(count) / blit;
    }
    state.counters["blit_us"] = blit * 1e6;
    for (TProgram &p : programs)
      p.sprite->Close();
  }
  TMakeInfo2::Get().SysMode = smAuthor;
}
BENCHMARK(BM_ProgramFrame)->Unit(benchmark::kMicrosecond);

} // namespace
