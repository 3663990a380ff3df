// One step of dragging an object on a page of 50 and of 200 objects of the
// program's own kinds (every figure, teaching tool and text kind of the
// palette in turn, every tenth a stamp of a photo-like picture, all made
// through the class registry), as the author edits it: the author handler
// over the shown base form takes the platform's mouse move with the button
// held, and the step ends when the form has painted what the move changed.
// Given as "x_blit", the step's time over one blit of the whole 1024 x 768
// page image measured in the same run; its goal ("goal") is 5, the drag
// work of the real program.
#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>

#include "bench/Blit.h"
#include "bench/ProgramRun.h"
#include "bench/RealPage.h"
#include "bench/ShellContext.h"
#include "core/book/MetaBook.h"
#include "core/model/CoreContext.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/BaseForm.h"
#include "shell/modes/AuthorHandler.h"
#include "tests/support/MouseMoves.h"

using namespace lumora;

namespace {

constexpr int kPageWidth = 1024;
constexpr int kPageHeight = 768;
constexpr double kDragGoal = 5;

// A press or release of the left button over aWidget, as the platform
// sends it.
void SendButton(QWidget *aWidget, QEvent::Type aType, QPoint aAt) {
  QMouseEvent event(aType, QPointF(aAt), QPointF(aWidget->mapToGlobal(aAt)), Qt::LeftButton,
                    aType == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                    Qt::NoModifier);
  QApplication::sendEvent(aWidget, &event);
}

void BM_DragStep(benchmark::State &state) {
  const bench::TShellContext context(nullptr);
  {
    QTemporaryDir photos;
    const QStringList stamps = bench::PhotoStamps(photos.path(), 5);
    const bench::TBenchPage book(kPageWidth, kPageHeight);
    // Objects all over the page; the one dragged is a figure in the middle
    // of the paint order.
    const QStringList kinds = bench::ShownPaletteKinds();
    const std::vector<TCommonObj *> placed = bench::FillRealPage(
        *book.page, int(state.range(0)), {kPageWidth, kPageHeight}, kinds, stamps);
    size_t middle = placed.size() / 2;
    while (placed[middle]->Param.ObjName == kinds::Stamp)
      ++middle;
    TCommonObj *dragged = placed[middle];

    bench::TFormWindow<TAuthorHandler> shown(ContextOf(*book.page), kPageWidth, kPageHeight);
    TAuthorHandler *handler = shown.handler;
    bench::TPagePaintWatch painted([] { return true; });
    shown.window.show();
    bench::ProcessUntil([&] { return painted.HasPainted; });

    // A click selects the figure; the press that follows holds it, and each
    // move is a step.
    const TRect at = dragged->BoundsRect();
    const QPoint grip((at.Left + at.Right) / 2, (at.Top + at.Bottom) / 2);
    SendButton(handler, QEvent::MouseButtonPress, grip);
    SendButton(handler, QEvent::MouseButtonRelease, grip);
    SendButton(handler, QEvent::MouseButtonPress, grip);
    const auto moveTo = [&](QPoint aAt) {
      painted.Arm();
      test::MoveHeld(handler, aAt);
      bench::ProcessUntil([&] { return painted.HasPainted; });
    };
    moveTo(grip + QPoint(4, 2));

    const double blit = bench::BlitSeconds(kPageWidth, kPageHeight);
    double spent = 0;
    int step = 0;
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      // Back and forth over a 100-pixel stretch, as a hand drags.
      step = (step + 7) % 100;
      moveTo(grip + QPoint(4 + step, 2 + step / 2));
      spent += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    SendButton(handler, QEvent::MouseButtonRelease, grip + QPoint(4 + step, 2 + step / 2));
    if (dragged->BoundsRect().Left == at.Left) state.SkipWithError("the drag moved nothing");
    state.counters["x_blit"] = spent / double(state.iterations()) / blit;
    state.counters["goal"] = kDragGoal;
    state.counters["objects"] = double(placed.size());
    state.counters["kinds"] = double(kinds.size());
  }
}
BENCHMARK(BM_DragStep)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

} // namespace
