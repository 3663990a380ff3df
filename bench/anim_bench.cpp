// One tick of 20 key-frame animations playing at once in presentation on a
// page of 1,000 objects: each animation's timer wakes once and its mover
// takes its frame (points, turn, colours), is re-made and its areas are
// marked for the page's repaint. Given as "p99_x_period", the 99th
// percentile of a tick over the 32 ms tick period, "median_x_blit", the
// median tick over one blit of a 1024 x 768 page image measured in the
// same run, and both in microseconds.
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <vector>

#include "bench/Blit.h"
#include "bench/ShellContext.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/CustomMaker.h"
#include "core/model/MakeInfo.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "presentation/ExecBook.h"
#include "presentation/SpriteList.h"
#include "programs/ActTimer.h"
#include "programs/AnimatorPlay.h"
#include "shell/timer/AmmTimer.h"
#include "tests/kinds/FigureKinds.h"
#include "tests/support/TickClocks.h"

using namespace lumora;

namespace {

constexpr int kPageWidth = 1024;
constexpr int kPageHeight = 768;
constexpr int kObjects = 1000;
constexpr int kMovers = 20;

void BM_AnimationTick(benchmark::State &state) {
  const bench::TShellContext context([](TObjClassList &aList) { aList.Add<test::TTestRect>(); });
  test::TManualClock clock{1000};
  TCoreContext::Get().Put(std::make_unique<TActTimerClock>(TActTimerClock{&clock}));
  SpriteList().SetClock(&clock);
  TMakeInfo2::Get().SysMode = smExec;
  SysInfo().SetSysMode(smExec);
  {
    std::unique_ptr<TExecPage> page = NewObject<TExecPage>();
    TMakeInfo2::Get().RootObj = [&page] { return static_cast<TCommonObj *>(page.get()); };
    std::vector<test::TTestRect *> targets;
    for (int i = 0; i < kObjects; ++i) {
      std::unique_ptr<test::TTestRect> obj = NewObject<test::TTestRect>();
      obj->ReName(0);
      const double x = (i * 37) % (kPageWidth - 80), y = (i * 53) % (kPageHeight - 50);
      obj->Place({{x, y}, {x + 60, y}, {x + 60, y + 40}, {x, y + 40}});
      obj->Param.FaceColor = 0x3080F0;
      obj->Param.Coating = true;
      obj->Param.ActType.Include(atShow);
      obj->SetVisible(true);
      auto *added = static_cast<test::TTestRect *>(page->AddObj(std::move(obj)));
      if (i % (kObjects / kMovers) == 0) targets.push_back(added);
    }
    std::vector<TAnimatex *> anims;
    for (test::TTestRect *target : targets) {
      std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(QStringLiteral("アニメ編集"));
      auto *anim = dynamic_cast<TAnimatex *>(made.get());
      if (!anim) {
        state.SkipWithError("no playing animation class");
        return;
      }
      made->CreateName(true);
      page->AddObj(std::move(made));
      anim->SetLinkedObj(target);
      anim->ActParam.Angle = 6.28;
      std::unique_ptr<TCommonObj> key = target->CopySelf(0);
      key->CreateName(true);
      key->Move(TRealPoint{200, 120});
      key->Param.FaceColor = 0xF08030;
      // Long enough that no run ends while measured.
      anim->AddKey(std::move(key), 3600000)->SaveToMyStream();
      anim->Open(1);
      TCircuit circuit = std::make_unique<TObjList>();
      anim->Ex()->Exec(circuit, nullptr);
      anims.push_back(anim);
    }

    const double blit = bench::BlitSeconds(kPageWidth, kPageHeight);
    std::vector<double> ticks;
    for (auto _ : state) {
      clock.now += TAnimExec::kInterval;
      const auto start = std::chrono::steady_clock::now();
      for (TAnimatex *anim : anims)
        if (TAmmTimer *timer = anim->Player()->Timer()) timer->Wake();
      ticks.push_back(
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    if (!ticks.empty()) {
      std::sort(ticks.begin(), ticks.end());
      const double median = ticks[ticks.size() / 2];
      const double p99 = ticks[std::min(ticks.size() - 1, ticks.size() * 99 / 100)];
      state.counters["median_us"] = median * 1e6;
      state.counters["p99_us"] = p99 * 1e6;
      state.counters["p99_x_period"] = p99 / (TAnimExec::kInterval / 1000.0);
      state.counters["median_x_blit"] = median / blit;
    }
    state.counters["blit_us"] = blit * 1e6;
    for (TAnimatex *anim : anims)
      anim->Close();
    SpriteList().Stop();
    TMakeInfo2::Get().RootObj = nullptr;
  }
  TMakeInfo2::Get().SysMode = smAuthor;
}
BENCHMARK(BM_AnimationTick)->Unit(benchmark::kMicrosecond);

} // namespace
