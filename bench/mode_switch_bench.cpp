// The switch between the modes as a teacher meets it, under Xvfb: the
// program started as main() starts it with a book of 200 pages named on
// the command line, each of 100 objects of the program's own kinds (every
// figure, teaching tool and text kind of the palette in turn, every tenth
// a stamp of one of 20 photo-like pictures, all made through the class
// registry), its deferred work
// let finish; then in each round, (a) a bare window of the author window's
// size is shown in the same process until its first paint, (b) Ctrl+Enter
// pressed on the page switches to presentation, timed to the end of the
// first paint of the page there and to the end of all follow-up work (the
// pages and thumbnails deferred past that paint done and the event loop
// about to wait), and (c) Alt+Enter switches back, timed the same way.
// Every figure is also given over the bare window's first paint:
//   present_paint_ratio, present_idle_ratio: Ctrl+Enter;
//   author_paint_ratio, author_idle_ratio: Alt+Enter;
// and the follow-up work after the first paint over the time to that paint
// (present_followup_ratio, author_followup_ratio).
// The windows must reach a real X server (QT_QPA_PLATFORM=xcb, e.g. under
// xvfb-run); elsewhere the benchmark is skipped with a message.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>
#include <cstdlib>

#include "app/ProgramClasses.h"
#include "app/ProgramMain.h"
#include "bench/ProgramRun.h"
#include "bench/RealPage.h"
#include "core/book/MetaBook.h"
#include "presentation/ExecForm.h"
#include "shell/modes/AuthorForm.h"
#include "shell/startup/Opening.h"
#include "shell/startup/Startup.h"
#include "tests/support/StartedContext.h"

using namespace lumora;
using namespace lumora::bench;

namespace {

constexpr int kPages = 200;
constexpr int kObjectsPerPage = 100;
constexpr int kPhotos = 20;

// Shows aWindow and makes it the active one, so that its keys reach its
// shortcuts as on a desktop.
void Activate(QWidget *aWindow) {
  if (!aWindow) std::abort();
  aWindow->show();
  ProcessUntil([&] { return aWindow->windowHandle() && aWindow->windowHandle()->isExposed(); });
  QApplication::setActiveWindow(aWindow);
  aWindow->activateWindow();
  ProcessUntil([&] { return QApplication::activeWindow() == aWindow; });
}

struct TSwitch {
  double paint = 0; // to the end of the page's first paint
  double idle = 0;  // to the end of the follow-up work
};

// Presses aKey with aMods on the page and times the switch into aMode.
TSwitch Switch(TProgramWindows &aProgram, TPagePaintWatch &aWatch, TSysMode aMode,
               Qt::KeyboardModifiers aMods) {
  aWatch.Arm();
  const auto start = TClock::now();
  QTest::keyClick(&aProgram.Base(), Qt::Key_Return, aMods);
  ProcessUntil([&] { return aWatch.HasPainted; });
  const auto idle = WaitUntilIdle(60);
  if (SysInfo().SysMode() != aMode) std::abort();
  return {Seconds(start, aWatch.Painted), Seconds(start, idle)};
}

void BM_ModeSwitch(benchmark::State &state) {
  if (!UnderX()) {
    state.SkipWithError(kNeedsX);
    return;
  }
  QTemporaryDir dir;
  setenv("LUMORA_DATA", QFile::encodeName(dir.path() + "/data").constData(), 1);
  setenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path() + "/config").constData(), 1);
  QDir().mkpath(dir.path() + QStringLiteral("/data/Lumora算数"));
  QApplication &app = ProgramApp("mode_switch_bench");
  TCoreContext &context = StartProgramContext(app, RegisterProgramClasses);
  const QString path = dir.path() + QStringLiteral("/book.lmm");
  QDir().mkpath(dir.path() + QStringLiteral("/photos"));
  WriteRealBook(path, kPages, kObjectsPerPage, {800, 600}, ShownPaletteKinds(),
                PhotoStamps(dir.path() + QStringLiteral("/photos"), kPhotos));
  QApplication::setQuitOnLastWindowClosed(false);
  auto program = std::make_unique<TProgramWindows>(context, path);
  delete Opening(TCoreContext::Get()); // the start-up picture takes no keys
  // Page 1 shown in the mode the switch goes to.
  TSysMode target = smAuthor;
  TPagePaintWatch watch([&] {
    const TMetaBook *book = CurrentBook();
    return SysInfo().SysMode() == target && book && book->Page() == 1;
  });
  ProcessUntil([&] { return watch.HasPainted; });
  WaitUntilIdle(120);
  TAuthorCreator *author = AuthorCreator();
  if (!author || !author->Form()) std::abort();
  const QSize size = author->Form()->size();

  double bare = 0;
  TSwitch present, back;
  for (auto _ : state) {
    bare += BareWindowSeconds(size);
    Activate(author->Form());
    target = smExec;
    const TSwitch there = Switch(*program, watch, smExec, Qt::ControlModifier);
    Activate(ExecCreator()->Form());
    target = smAuthor;
    const TSwitch home = Switch(*program, watch, smAuthor, Qt::AltModifier);
    present.paint += there.paint;
    present.idle += there.idle;
    back.paint += home.paint;
    back.idle += home.idle;
    state.SetIterationTime(there.paint);
  }
  const double n = double(state.iterations());
  state.counters["bare_ms"] = bare * 1e3 / n;
  state.counters["present_paint_ms"] = present.paint * 1e3 / n;
  state.counters["present_idle_ms"] = present.idle * 1e3 / n;
  state.counters["author_paint_ms"] = back.paint * 1e3 / n;
  state.counters["author_idle_ms"] = back.idle * 1e3 / n;
  state.counters["present_paint_ratio"] = present.paint / bare;
  state.counters["present_idle_ratio"] = present.idle / bare;
  state.counters["author_paint_ratio"] = back.paint / bare;
  state.counters["author_idle_ratio"] = back.idle / bare;
  state.counters["present_followup_ratio"] = (present.idle - present.paint) / present.paint;
  state.counters["author_followup_ratio"] = (back.idle - back.paint) / back.paint;

  // Closing the windows at the end must not end the benchmark program.
  if (author->Form()) author->Form()->CanQuit = false;
  if (TExecutCreator *exec = ExecCreator(); exec && exec->Form()) exec->Form()->CanQuit = false;
  program.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EndProgramContext();
  RemoveTranslators();
}
// Fifteen rounds: one round's times swing by a third with whatever else
// runs on the machine.
BENCHMARK(BM_ModeSwitch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace
