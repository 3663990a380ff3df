// 20 key-frame animations playing at once in presentation on a page of 200
// objects of the program's own kinds (every figure, teaching tool and text
// kind of the palette in turn, every tenth a stamp of a photo-like picture,
// all made through the class registry), shown in the base form under the
// presentation handler. The animations' own timers run on the system clock
// in the event loop, as in the program: each wake-up moves its animation's
// object a frame (points, turn, colours), re-makes it and marks its areas,
// and the form paints them. A step is one frame of the first animation, as
// the teacher sees it: a wake-up of its timer that moves it (a tick, or the
// wake-up that ends a step between two keys and shows the key reached),
// noted when the form's paint after it has ended. Its interval from the
// frame before is recorded, every other timer's work and paint falling
// between.
// Given as "p99_interval_ms", the 99th percentile of the intervals, with
// its goal ("goal_ms", 34: the 32 ms period and 2 ms of slack), and
// "p99_x_period", that percentile over the period; "median_interval_ms"
// for scale; "drawn_share", the share of the sprites the sprite layer drew
// in its last compose at each tick (the others stood as they were; 0 while
// only the animations move, whose movers the page shows);
// "median_work_ms" and "p99_work_ms", the processor time the program's
// thread spent from one frame to the next: the work of a period, which the
// intervals also show stretched by whatever else the machine runs.
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <memory>
#include <vector>

#include "bench/ProgramRun.h"
#include "bench/RealPage.h"
#include "bench/ShellContext.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/MakeInfo.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "presentation/ExecHandler.h"
#include "presentation/SpriteList.h"
#include "programs/AnimatorPlay.h"
#include "shell/books/BaseForm.h"
#include "shell/timer/AmmTimer.h"
#include "tests/support/StartedContext.h"

using namespace lumora;

namespace {

constexpr int kPageWidth = 1024;
constexpr int kPageHeight = 768;
constexpr int kObjects = 200;
constexpr int kMovers = 20;
constexpr double kIntervalGoalMs = 34;
constexpr int kKeys = 16;
constexpr int32_t kKeyTime = 4000;

// The processor time this thread has run, in seconds.
double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Notes the end of each paint of the base form that shows a frame marked
// Pending since the paint before: the paint event is handed to the form
// here and the time taken after it.
class TFrameWatch : public QObject {
public:
  TFrameWatch() { qApp->installEventFilter(this); }
  ~TFrameWatch() override { qApp->removeEventFilter(this); }

  bool Pending = false;
  int Frames = 0;
  bench::TClock::time_point Last;
  // The processor time the program's thread had spent by then.
  double LastCpu = 0;

protected:
  bool eventFilter(QObject *aObject, QEvent *aEvent) override {
    if (!Pending || aEvent->type() != QEvent::Paint) return false;
    auto *form = qobject_cast<TBaseForm *>(aObject);
    if (!form) return false;
    static_cast<QObject *>(form)->event(aEvent);
    Pending = false;
    ++Frames;
    Last = bench::TClock::now();
    LastCpu = ThreadCpuSeconds();
    return true;
  }
};

void BM_AnimationTickInterval(benchmark::State &state) {
  const bench::TShellContext context(nullptr);
  TMakeInfo2::Get().SysMode = smExec;
  SysInfo().SetSysMode(smExec);
  {
    QTemporaryDir photos;
    const QStringList stamps = bench::PhotoStamps(photos.path(), 5);
    const bench::TBenchPage book(kPageWidth, kPageHeight);
    const std::vector<TCommonObj *> placed = bench::FillRealPage(
        *book.page, kObjects, {kPageWidth, kPageHeight}, bench::ShownPaletteKinds(), stamps);
    for (TCommonObj *obj : placed)
      obj->SetVisible(true);
    QWidget window;
    window.resize(kPageWidth, kPageHeight);
    auto *form = new TBaseForm(TCoreContext::Get(), &window);
    form->setGeometry(window.rect());
    auto *handler = new TExecHandler(ContextOf(*book.page), form, form,
                                     [] { return CurrentWorkPage(TCoreContext::Get()); });
    handler->Construct(nullptr);
    handler->setGeometry(form->rect());
    SysInfo().SetGrabHandle(handler);
    bench::TPagePaintWatch painted([] { return true; });
    window.show();
    bench::ProcessUntil([&] { return painted.HasPainted; });

    // Every tenth object from the fifth goes 200 to the right and 120 down
    // in another colour and back, 4 s each way, as a teacher's animation
    // moves: every frame its object stands somewhere else.
    std::vector<TAnimatex *> anims;
    for (int i = 0; i < kMovers; ++i) {
      TCommonObj *target = placed[size_t(i * int(placed.size()) / kMovers + 5)];
      std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(kinds::Animator.toString());
      auto *anim = dynamic_cast<TAnimatex *>(made.get());
      if (!anim) {
        state.SkipWithError("no playing animation class");
        break;
      }
      made->CreateName(true);
      book.page->AddObj(std::move(made));
      anim->SetLinkedObj(target);
      anim->ActParam.Angle = 6.28;
      // Long enough that no run ends while measured.
      for (int k = 0; k < kKeys; ++k) {
        std::unique_ptr<TCommonObj> key = target->CopySelf(0);
        key->CreateName(true);
        if (k % 2 == 0) {
          key->Move(TRealPoint{200, 120});
          key->Param.FaceColor = 0xF08030;
        }
        anim->AddKey(std::move(key), kKeyTime)->SaveToMyStream();
      }
      anim->Open(1);
      TCircuit circuit = std::make_unique<TObjList>();
      anim->Ex()->Exec(circuit, nullptr);
      anims.push_back(anim);
    }
    // The first animation's frames: each wake-up of its timer that moves
    // it marks a frame, which counts once the form's next paint, showing
    // it, has ended.
    TAmmTimer *first = anims.empty() ? nullptr : anims.front()->Player()->Timer();
    if (!first) state.SkipWithError("the animation's timer does not run");
    TFrameWatch shown;
    // How many of the sprites the compose of each tick drew.
    double drawn = 0, sprites = 0;
    const auto moved = [&] {
      shown.Pending = true;
      drawn += SpriteList(TCoreContext::Get()).LastComposed();
      sprites += SpriteList(TCoreContext::Get()).Count();
    };
    if (first) {
      first->SetOnTimer([inner = first->OnTimer(), &moved](TAmmTimer *aTimer) {
        inner(aTimer);
        moved();
      });
      first->SetOnCount([inner = first->OnCount(), &moved](TAmmTimer *aTimer, bool &aContinue) {
        inner(aTimer, aContinue);
        moved();
      });
    }
    const auto nextTick = [&] {
      const int from = shown.Frames;
      // The animations' timers wake the thread: it sleeps between them.
      bench::ProcessUntil([&] { return shown.Frames > from; }, 20, true);
    };
    if (first) nextTick();

    std::vector<double> intervals, works;
    for (auto _ : state) {
      const bench::TClock::time_point before = shown.Last;
      const double cpuBefore = shown.LastCpu;
      nextTick();
      const double interval = bench::Seconds(before, shown.Last);
      intervals.push_back(interval);
      works.push_back(shown.LastCpu - cpuBefore);
      state.SetIterationTime(interval);
    }
    if (!intervals.empty()) {
      std::sort(intervals.begin(), intervals.end());
      const double median = intervals[intervals.size() / 2];
      const double p99 = intervals[std::min(intervals.size() - 1, intervals.size() * 99 / 100)];
      state.counters["median_interval_ms"] = median * 1e3;
      state.counters["p99_interval_ms"] = p99 * 1e3;
      state.counters["p99_x_period"] = p99 * 1e3 / double(TAnimExec::kInterval);
      state.counters["goal_ms"] = kIntervalGoalMs;
      state.counters["drawn_share"] = sprites > 0 ? drawn / sprites : 0;
      std::sort(works.begin(), works.end());
      state.counters["median_work_ms"] = works[works.size() / 2] * 1e3;
      state.counters["p99_work_ms"] =
          works[std::min(works.size() - 1, works.size() * 99 / 100)] * 1e3;
    }
    for (TAnimatex *anim : anims)
      anim->Close();
    SpriteList(TCoreContext::Get()).Stop();
    SysInfo().SetGrabHandle(nullptr);
    delete handler;
    delete form;
  }
  TMakeInfo2::Get().SysMode = smAuthor;
  SysInfo().SetSysMode(smAuthor);
}
// 150 frames: about five seconds of playing.
BENCHMARK(BM_AnimationTickInterval)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(150);

} // namespace
