// The memory a book takes once it is fully read: the program started as
// main() starts it (with the benchmark's objects besides the program's
// classes) opens a book of 1,000 pages and 100,000 objects, 1,000 of them
// still pictures showing 100 different pictures, named on the command
// line, in a fresh process (this program run again for the one benchmark
// BM_BookMemoryChild). Its peak resident memory (VmHWM) is taken at the
// first paint of the first page and again once all the work deferred past
// that paint has ended (the other pages read and made, every thumbnail
// drawn, the event loop about to wait), and compared with its resident
// memory before the open (the program's base). The budget is the pictures
// the book shows, each decoded once (four bytes a pixel), plus 1 KB an
// object; memory_ratio is the growth of the final peak over that budget,
// and must stay at most 1. first_paint_ratio is the same at the first
// paint.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <set>

#include "app/ProgramClasses.h"
#include "app/ProgramMain.h"
#include "bench/BenchKinds.h"
#include "bench/ProgramRun.h"
#include "core/book/MetaBook.h"
#include "core/model/CoreContext.h"
#include "core/model/ObjPool.h"
#include "core/pictures/StillFactory.h"
#include "shell/startup/Startup.h"
#include "tests/support/StartedContext.h"

using namespace lumora;
using namespace lumora::bench;

namespace {

constexpr int kPages = 1000;
constexpr int kObjectsPerPage = 100; // 100,000 in all
constexpr int kPictures = 100;
constexpr double kBytesPerObject = 1024;
constexpr int kPageWidth = 800;
constexpr int kPageHeight = 600;

// The environment that makes this program the child that opens the book
// named there and writes what it measured into the file named there.
constexpr const char *kChildBook = "LUMORA_MEMORY_BENCH_BOOK";
constexpr const char *kChildOut = "LUMORA_MEMORY_BENCH_OUT";

void RegisterClasses(TObjClassList &aList) {
  RegisterProgramClasses(aList);
  RegisterBenchKinds(aList);
}

// An author book of kPages pages (the common page among them) with
// kObjectsPerPage objects on each page after the common page, the first a
// still showing one of the pictures in turn; saved to aPath.
void SaveBook(const QString &aFolder, const QString &aPath) {
  const QStringList pictures = BenchPictures(aFolder, kPictures);
  std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
  NewEmptyBook(*book);
  book->WinWidth = kPageWidth;
  book->WinHeight = kPageHeight;
  for (int p = 2; p <= kPages; ++p) {
    std::unique_ptr<TAuthorPage> page = NewObject<TAuthorPage>();
    page->Name = page->CreateName(true);
    page->Param.SetObjValue(p);
    book->AddObj(std::move(page));
  }
  for (int p = 1; p <= kPages; ++p)
    for (int k = 0; k < kObjectsPerPage; ++k)
      book->Pages(p)->AddObj(BenchObject(k, pictures[p % pictures.size()]));
  TOpenBook(book.get(), QString()).Open(nullptr);
  if (!book->SaveToFile(aPath, QString())) std::abort();
  book->CloseBook();
  SetCurrentBook(nullptr);
}

// A "Vm...:" line of /proc/self/status in kB; -1 when there is none.
double StatusKb(const char *aField) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  const QByteArray field = QByteArray(aField) + ':';
  for (const QByteArray &line : status.readAll().split('\n'))
    if (line.startsWith(field))
      return line.mid(field.size()).trimmed().split(' ').value(0).toDouble();
  return -1;
}

// The bytes of the pictures aBook's stills show, each decoded once, and
// the number of its pages' objects.
std::pair<double, double> BookBudget(TMetaBook &aBook) {
  std::set<QString> pictures;
  double bytes = 0, objects = 0;
  for (int p = 0; p < aBook.Count(); ++p) {
    const TAbObjectPool *pool = aBook.Pages(p) ? aBook.Pages(p)->Pool() : nullptr;
    for (int i = 0; pool && i < pool->Count(); ++i) {
      ++objects;
      TCommonObj *obj = pool->Items(i);
      if (!dynamic_cast<TBenchStill *>(obj) || !pictures.insert(obj->Param.Text).second) continue;
      if (TStill_ *still = StillMaker(TCoreContext::Get()).FindStill(obj->Param.Text))
        if (const TGraphic *picture = still->Graphic())
          bytes += 4.0 * std::abs(picture->Width()) * std::abs(picture->Height());
    }
  }
  return {bytes, objects};
}

// The child: starts the program on the book and writes "base first_peak
// full_peak picture_bytes objects full_rss" (kB, kB, kB, bytes, count, kB)
// to the out file; then ends at once, the program not shut down.
void BM_BookMemoryChild(benchmark::State &state) {
  const QString path = QString::fromLocal8Bit(qgetenv(kChildBook));
  const QString out = QString::fromLocal8Bit(qgetenv(kChildOut));
  for (auto _ : state) {
    QApplication &app = ProgramApp("book_memory_bench");
    TCoreContext &context = StartProgramContext(app, RegisterClasses);
    QApplication::setQuitOnLastWindowClosed(false);
    // The peak from here on: the base is what the program holds now.
    {
      QFile reset(QStringLiteral("/proc/self/clear_refs"));
      if (reset.open(QIODevice::WriteOnly)) reset.write("5");
    }
    const double base = StatusKb("VmRSS");
    TPagePaintWatch watch([] {
      const TMetaBook *book = CurrentBook();
      return book && book->Page() == 1;
    });
    auto *program = new TProgramWindows(context, path);
    ProcessUntil([&] { return watch.HasPainted; }, 120);
    const double firstPeak = StatusKb("VmHWM");
    WaitUntilIdle(600);
    const double fullPeak = StatusKb("VmHWM");
    const double fullRss = StatusKb("VmRSS");
    const auto [pictureBytes, objects] = BookBudget(program->Book());
    QFile file(out);
    if (!file.open(QIODevice::WriteOnly)) std::abort();
    file.write(QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                   .arg(base)
                   .arg(firstPeak)
                   .arg(fullPeak)
                   .arg(pictureBytes)
                   .arg(objects)
                   .arg(fullRss)
                   .toLatin1());
    file.close();
    // The process ends here: the program need not be taken down piece by
    // piece.
    std::_Exit(0);
  }
}

// Registered only in the child, which is run with a filter naming it.
const bool gChildRegistered = [] {
  if (std::getenv(kChildBook) && std::getenv(kChildOut))
    benchmark::RegisterBenchmark("BM_BookMemoryChild", BM_BookMemoryChild)->Iterations(1);
  return true;
}();

void BM_BookMemory(benchmark::State &state) {
  QTemporaryDir dir;
  // The program's data folder and settings stay inside the temporary
  // folder, for this process and the child.
  setenv("LUMORA_DATA", QFile::encodeName(dir.path() + "/data").constData(), 1);
  setenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path() + "/config").constData(), 1);
  QDir().mkpath(dir.path() + QStringLiteral("/data/Lumora算数"));
  const QString path = dir.path() + QStringLiteral("/memory.lmm");
  const QString out = dir.path() + QStringLiteral("/measured.txt");
  StartProgramContext(ProgramApp("book_memory_bench"), RegisterClasses);
  SaveBook(dir.path(), path);
  EndProgramContext();
  const double fileBytes = double(QFile(path).size());
  double ratio = 0, firstRatio = 0, kept = 0, firstGrowth = 0, fullGrowth = 0, budget = 0,
         objects = 0;
  for (auto _ : state) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildBook), path);
    env.insert(QString::fromLatin1(kChildOut), out);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral("/proc/self/exe"),
                {QStringLiteral("--benchmark_filter=^BM_BookMemoryChild")});
    if (!child.waitForFinished(900000) || child.exitCode() != 0) {
      state.SkipWithError("the child that opens the book failed");
      return;
    }
    QFile file(out);
    if (!file.open(QIODevice::ReadOnly)) std::abort();
    const QList<QByteArray> v = file.readAll().trimmed().split(' ');
    if (v.size() != 6) std::abort();
    const double base = v[0].toDouble();
    objects = v[4].toDouble();
    firstGrowth = (v[1].toDouble() - base) * 1024;
    fullGrowth = (v[2].toDouble() - base) * 1024;
    kept = (v[5].toDouble() - base) * 1024;
    budget = v[3].toDouble() + kBytesPerObject * objects;
    ratio = fullGrowth / budget;
    firstRatio = firstGrowth / budget;
  }
  state.counters["memory_ratio"] = ratio;
  state.counters["first_paint_ratio"] = firstRatio;
  state.counters["first_paint_growth_mb"] = firstGrowth / 1048576;
  state.counters["full_growth_mb"] = fullGrowth / 1048576;
  state.counters["kept_at_end_mb"] = kept / 1048576;
  state.counters["budget_mb"] = budget / 1048576;
  state.counters["objects"] = objects;
  state.counters["file_mb"] = fileBytes / 1048576;
}
BENCHMARK(BM_BookMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
