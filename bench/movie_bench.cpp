// Saving and opening a book whose page holds a movie "動画" of 20 MB (its
// bytes carried inside the book), each as a ratio to a baseline measured in
// the same run on the same bytes: the save to a safe write of the book's
// bytes (temporary file, fsync, rename), the open to a read of the book
// file's bytes.
#include <QFile>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>

#include "bench/BenchKinds.h"
#include "bench/TempFolder.h"
#include "core/book/MetaBook.h"
#include "core/geometry/Geometry.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/MakeInfo.h"
#include "platform/system/SafeSave.h"
#include "tests/kinds/TestStart.h"

using namespace lumora;

namespace {

constexpr qsizetype kMovieBytes = 20 * 1024 * 1024;

struct TBench {
  QTemporaryDir dir;
  QString movie;
  QString path;
  std::unique_ptr<bench::TBenchBook> book;
  QByteArray bytes;
};

TBench &Bench() {
  static TBench *bench = [] {
    static int argc = 1;
    static char name[] = "movie_bench";
    static char *argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    new QGuiApplication(argc, argv);
    SetPixelsPerInch(96);
    test::StartTestCore({.RegisterClasses = bench::RegisterBenchBookClasses,
                         .SystemState = true,
                         .VersionsYes = true});
    auto *b = new TBench;
    bench::RemoveAtExit(b->dir.path());
    b->movie = b->dir.path() + QStringLiteral("/movie.mp4");
    QByteArray movie(kMovieBytes, '\0');
    QRandomGenerator random(7);
    random.fillRange(reinterpret_cast<quint32 *>(movie.data()), movie.size() / 4);
    QFile out(b->movie);
    if (!out.open(QIODevice::WriteOnly) || out.write(movie) != movie.size()) std::abort();
    out.close();
    b->book = NewObject<bench::TBenchBook>();
    b->book->ReName(0);
    SetCurrentBook(b->book.get());
    bench::AddBenchPages<bench::TBenchPage>(*b->book, 2, 0, {});
    CreatingFileName() = b->movie;
    std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(QStringLiteral("動画"));
    CreatingFileName().clear();
    if (!made) std::abort();
    made->Move(TRealPoint{400, 300});
    made->ReName(0);
    b->book->Pages(1)->AddObj(std::move(made));
    TOpenBook(b->book.get(), QString()).Open(nullptr);
    b->path = b->dir.path() + QStringLiteral("/movie.lmm");
    if (!b->book->SaveToFile(b->path, QString())) std::abort();
    QFile file(b->path);
    if (!file.open(QIODevice::ReadOnly)) std::abort();
    b->bytes = file.readAll();
    if (b->bytes.size() < kMovieBytes) std::abort();
    return b;
  }();
  return *bench;
}

template <class F> double Seconds(F &&aRun) {
  const auto start = std::chrono::steady_clock::now();
  aRun();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each round saves the book and then writes its bytes safely; the counter
// "ratio" is the saves' time over the safe writes'.
void BM_SaveBookWithMovie(benchmark::State &state) {
  TBench &b = Bench();
  const QString saved = b.dir.path() + QStringLiteral("/saved.lmm");
  const QString copy = b.dir.path() + QStringLiteral("/copy.lmm");
  double save = 0, write = 0;
  for (auto _ : state) {
    save += Seconds([&] {
      if (!b.book->SaveToFile(saved, QString())) std::abort();
    });
    write += Seconds([&] { SaveFileSafely(copy, b.bytes); });
  }
  state.counters["ratio_to_safe_write"] = save / write;
  state.counters["book_bytes"] = double(b.bytes.size());
}
BENCHMARK(BM_SaveBookWithMovie)->Unit(benchmark::kMillisecond)->Iterations(5);

// Each round opens the book into a fresh book and then reads its file's
// bytes; the counter "ratio" is the opens' time over the reads'.
void BM_OpenBookWithMovie(benchmark::State &state) {
  TBench &b = Bench();
  double open = 0, read = 0;
  for (auto _ : state) {
    std::unique_ptr<bench::TBenchBook> book = NewObject<bench::TBenchBook>();
    SetCurrentBook(book.get());
    open += Seconds([&] {
      QString header;
      if (!book->LoadFromFile(b.path, header)) std::abort();
      TOpenBook(book.get(), b.path).Open(nullptr);
    });
    read += Seconds([&] {
      QFile file(b.path);
      if (!file.open(QIODevice::ReadOnly)) std::abort();
      benchmark::DoNotOptimize(file.readAll());
    });
    SetCurrentBook(b.book.get());
  }
  state.counters["ratio_to_read"] = open / read;
}
BENCHMARK(BM_OpenBookWithMovie)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
