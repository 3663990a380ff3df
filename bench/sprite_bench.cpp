// Dragging in presentation as a pupil drags, on a page of 50 and of 200
// objects of the program's own kinds (every figure, teaching tool and text
// kind of the palette in turn, every tenth a stamp of a photo-like picture,
// all made through the class registry in presentation), shown in the base
// form with the presentation handler laid over it:
//   BM_SpriteFrame: one frame of dragging one object: the platform's mouse
//     move with the button held reaches the handler, the object moves and
//     the sprite layer composes the frame, the layer's tick shows it through
//     the form, and the step ends when the form has painted it;
//   BM_BandDragStep: one step of dragging 50 band-selected objects of the
//     page of 200 together (every one moves and is composed), shown the
//     same way.
// The layer's tick is called as its timer calls it, at once rather than
// up to 16 ms later, so that the step is the work and not the wait for the
// timer. Given as "p95_x_blit" and "mean_x_blit", the step times over one
// blit of the whole 1024 x 768 surface measured in the same run; the goal
// ("goal") is 5, the drag work of the real program. The page of 200 also
// gives "p95_200_to_50", its p95 over that of the page of 50.
#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <map>
#include <vector>

#include "bench/Blit.h"
#include "bench/ProgramRun.h"
#include "bench/RealPage.h"
#include "bench/ShellContext.h"
#include "bench/SpriteScreen.h"
#include "core/book/MetaBook.h"
#include "core/model/CoreContext.h"
#include "core/model/MakeInfo.h"
#include "core/model/ObjPool.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "presentation/ExecHandler.h"
#include "presentation/ExecMulti.h"
#include "presentation/SpriteList.h"
#include "shell/books/BaseForm.h"
#include "tests/support/MouseMoves.h"
#include "tests/support/StartedContext.h"

using namespace lumora;

namespace {

constexpr int kPageWidth = 1024;
constexpr int kPageHeight = 768;
constexpr double kSpriteGoal = 5;

// The p95 frame time of each page size, in seconds.
std::map<int64_t, double> &P95s() {
  static std::map<int64_t, double> p95s;
  return p95s;
}

// A page of aCount objects of the program's kinds made in presentation,
// every one draggable, shown in the base form under the presentation
// handler; presentation ends with it.
class TPresentedPage {
public:
  explicit TPresentedPage(int aCount) : book(kPageWidth, kPageHeight) {
    stamps = bench::PhotoStamps(photos.path(), 5);
    TMakeInfo2::Get().SysMode = smExec;
    SysInfo().SetSysMode(smExec);
    placed = bench::FillRealPage(*book.page, aCount, {kPageWidth, kPageHeight},
                                 bench::ShownPaletteKinds(), stamps);
    for (TCommonObj *obj : placed) {
      obj->SetVisible(true);
      obj->Param.ActType.Include(atShow);
      obj->Param.ActType.Include(atDrag);
    }
    window.resize(kPageWidth, kPageHeight);
    form = new TBaseForm(TCoreContext::Get(), &window);
    form->setGeometry(window.rect());
    handler = new TExecHandler(ContextOf(*book.page), form, form,
                               [] { return CurrentWorkPage(TCoreContext::Get()); });
    handler->Construct(nullptr);
    handler->setGeometry(form->rect());
    SysInfo().SetGrabHandle(handler);
    window.show();
    bench::ProcessUntil([&] { return painted.HasPainted; });
  }
  ~TPresentedPage() {
    SpriteList(TCoreContext::Get()).Stop();
    SysInfo().SetGrabHandle(nullptr);
    delete handler;
    delete form;
    TMakeInfo2::Get().SysMode = smAuthor;
    SysInfo().SetSysMode(smAuthor);
  }
  TPresentedPage(const TPresentedPage &) = delete;
  TPresentedPage &operator=(const TPresentedPage &) = delete;

  // The layer's tick as its timer runs it, then the events until the
  // form has painted the frame.
  void ShowFrame() {
    painted.Arm();
    SpriteList(TCoreContext::Get()).Tick();
    bench::ProcessUntil([&] { return painted.HasPainted; });
  }
  // An object in the middle of the paint order that is not a stamp.
  TCommonObj *Middle() const {
    size_t middle = placed.size() / 2;
    while (placed[middle]->Param.ObjName == kinds::Stamp)
      ++middle;
    return placed[middle];
  }

  QTemporaryDir photos;
  QStringList stamps;
  bench::TBenchPage book;
  std::vector<TCommonObj *> placed;
  QWidget window;
  TBaseForm *form = nullptr;
  TExecHandler *handler = nullptr;
  bench::TPagePaintWatch painted{[] { return true; }};
};

// A press or release of the left button over aWidget, as the platform
// sends it.
void SendLeft(QWidget *aWidget, QEvent::Type aType, QPoint aAt) {
  QMouseEvent event(aType, QPointF(aAt), QPointF(aWidget->mapToGlobal(aAt)), Qt::LeftButton,
                    aType == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                    Qt::NoModifier);
  QApplication::sendEvent(aWidget, &event);
}

void BM_SpriteFrame(benchmark::State &state) {
  const bench::TShellContext context(nullptr);
  {
    const int count = int(state.range(0));
    TPresentedPage shown(count);
    TCommonObj *dragged = shown.Middle();
    const TRect at = dragged->BoundsRect();
    const QPoint grip((at.Left + at.Right) / 2, (at.Top + at.Bottom) / 2);
    SendLeft(shown.handler, QEvent::MouseButtonPress, grip);
    const auto moveTo = [&](QPoint aAt) {
      test::MoveHeld(shown.handler, aAt);
      shown.ShowFrame();
    };
    moveTo(grip + QPoint(4, 2));
    moveTo(grip + QPoint(8, 4));

    const double blit = bench::BlitSeconds(kPageWidth, kPageHeight);
    std::vector<double> frames;
    frames.reserve(4096);
    int step = 0;
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      // Back and forth over a 100-pixel stretch, as a hand drags.
      step = (step + 7) % 100;
      moveTo(grip + QPoint(8 + step, 4 + step / 2));
      frames.push_back(
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    SendLeft(shown.handler, QEvent::MouseButtonRelease, grip + QPoint(8 + step, 4 + step / 2));
    if (dragged->BoundsRect().Left == at.Left) state.SkipWithError("the drag moved nothing");
    bench::StepCounters(state, frames, blit);
    const double p95 = state.counters["p95_x_blit"] * blit;
    P95s()[count] = p95;
    state.counters["goal"] = kSpriteGoal;
    if (count == 200 && P95s().count(50) && P95s()[50] > 0)
      state.counters["p95_200_to_50"] = p95 / P95s()[50];
  }
}
BENCHMARK(BM_SpriteFrame)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_BandDragStep(benchmark::State &state) {
  const bench::TShellContext context(nullptr);
  {
    TPresentedPage shown(200);
    TCustomCompo *page = shown.book.page;
    // The band's collector over the whole page; the first 50 it met are
    // the selection.
    TMultiDrag band(page);
    band.CreateObjList(TRect{0, 0, kPageWidth, kPageHeight});
    TExeMultiTrac tracker(nullptr, nullptr);
    for (TCommonObj *obj : *band.Pool()) {
      if (tracker.Count() == 50) break;
      tracker.AddObj(obj, nullptr);
    }
    tracker.OpenDrag(0, 0);
    shown.ShowFrame();

    const double blit = bench::BlitSeconds(kPageWidth, kPageHeight);
    std::vector<double> steps;
    steps.reserve(4096);
    int step = 0;
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      step = (step + 7) % 100;
      tracker.DragDraw(step, step / 2);
      shown.ShowFrame();
      steps.push_back(
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    tracker.CloseDrag();
    state.counters["moved"] = double(tracker.Count());
    state.counters["goal"] = kSpriteGoal;
    bench::StepCounters(state, steps, blit);
  }
}
BENCHMARK(BM_BandDragStep)->Unit(benchmark::kMicrosecond);

} // namespace
