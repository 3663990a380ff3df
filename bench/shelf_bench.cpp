// The bookshelf of a folder of 100 saved books of several megabytes each
// (30 pages of 100 objects, with 12 pictures of noise stored inside), as
// the book menu fills it: every file's header and stored thumbnail read,
// the thumbnail decoded and laid into a big thumbnail. The baseline,
// measured in the same round, reads each file's header and thumbnail bytes
// alone, without decoding; shelf_ratio is the shelf over the baseline. A
// shelf that read whole books would take about book_mb / thumb_kb * 1000
// times the baseline's bytes.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <memory>

#include "author_windows/Thumbnails.h"
#include "bench/BenchKinds.h"
#include "bench/TempFolder.h"
#include "bench/WidgetApp.h"
#include "core/book/MetaBook.h"
#include "core/geometry/Geometry.h"
#include "core/model/CoreContext.h"
#include "core/pictures/StillFactory.h"
#include "tests/kinds/TestStart.h"
#include "tests/support/StartedContext.h"

using namespace lumora;

namespace {

constexpr int kBooks = 100;
constexpr int kPages = 30;
constexpr int kObjectsPerPage = 100;
constexpr int kPictures = 12;

struct TBench {
  QTemporaryDir dir;
  QString folder;
  qint64 bookBytes = 0;
  qint64 thumbBytes = 0;
  std::unique_ptr<TBookshelf> shelf;
};

// The header string, the main index and the stored thumbnail's bytes of a
// book file, read without decoding; the number of bytes read.
qint64 ReadHeadAndThumb(const QString &aPath) {
  QFile file(aPath);
  if (!file.open(QIODevice::ReadOnly)) std::abort();
  const auto int32 = [&file] {
    int32_t v = 0;
    if (file.read(reinterpret_cast<char *>(&v), 4) != 4) std::abort();
    return v;
  };
  qint64 read = 0;
  const int32_t head = int32();
  read += 4 + file.read(head).size();
  int32();
  const int32_t thumb = int32();
  read += 8;
  if (!file.seek(thumb)) std::abort();
  const int32_t tag = int32();
  read += 4 + file.read(tag).size();
  const int32_t size = int32();
  const QByteArray picture = file.read(size);
  benchmark::DoNotOptimize(picture.constData());
  return read + 4 + picture.size();
}

TBench &Bench() {
  static TBench *bench = [] {
    bench::OffscreenApp();
    SetPixelsPerInch(96);
    test::StartTestCore({.RegisterClasses = bench::RegisterBenchBookClasses,
                         .SystemState = true,
                         .VersionsYes = true,
                         .Silent = true});
    auto *b = new TBench;
    // The fixture is never freed: its folder goes when the program exits.
    bench::RemoveAtExit(b->dir.path());
    b->folder = b->dir.path() + QStringLiteral("/shelf");
    QDir().mkpath(b->folder);
    // Pictures of noise, which no compression makes small.
    QStringList pictures;
    QRandomGenerator random(7);
    for (int i = 0; i < kPictures; ++i) {
      QImage image(320, 240, QImage::Format_RGB32);
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
          image.setPixel(x, y, 0xFF000000u | (random.generate() & 0xFFFFFFu));
      const QString file = b->dir.path() + QStringLiteral("/noise%1.png").arg(i);
      image.save(file);
      TStill_ *still = StillMaker(TCoreContext::Get())._Create(file);
      pictures << (still ? still->fFilePath : file);
    }
    std::unique_ptr<bench::TBenchBook> book = NewObject<bench::TBenchBook>();
    book->ReName(0);
    SetCurrentBook(book.get());
    bench::AddBenchPages<bench::TBenchPage>(*book, kPages + 1, kObjectsPerPage, pictures);
    TOpenBook(book.get(), QString()).Open(nullptr);
    book->SetPage(1);
    book->MakeThumbnail();
    const QString first = b->folder + QStringLiteral("/book000.lmm");
    if (!book->SaveToFile(first, QString())) std::abort();
    SetCurrentBook(nullptr);
    for (int i = 1; i < kBooks; ++i)
      if (!QFile::copy(first, b->folder + QStringLiteral("/book%1.lmm").arg(i, 3, 10, QChar('0'))))
        std::abort();
    b->bookBytes = QFileInfo(first).size();
    b->thumbBytes = ReadHeadAndThumb(first);
    b->shelf = NewObject<TBookshelf>();
    return b;
  }();
  return *bench;
}

template <class F> double Seconds(F &&aRun) {
  const auto start = std::chrono::steady_clock::now();
  aRun();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ShelfOfBooks(benchmark::State &state) {
  TBench &b = Bench();
  std::unique_ptr<bench::TBenchBook> reader = NewObject<bench::TBenchBook>();
  const QStringList files = QDir(b.folder).entryList({QStringLiteral("*.lmm")}, QDir::Files);
  double shelf = 0, baseline = 0;
  for (auto _ : state) {
    const double s = Seconds([&] {
      b.shelf->Clear();
      b.shelf->CreateThumb(*reader, b.folder, {QStringLiteral(".lmm")}, true);
    });
    if (b.shelf->Count() != kBooks) state.SkipWithError("not every book was shelved");
    baseline += Seconds([&] {
      for (const QString &file : files)
        benchmark::DoNotOptimize(ReadHeadAndThumb(b.folder + u'/' + file));
    });
    shelf += s;
    state.SetIterationTime(s);
  }
  state.counters["shelf_ratio"] = shelf / baseline;
  state.counters["book_mb"] = double(b.bookBytes) / 1e6;
  state.counters["thumb_kb"] = double(b.thumbBytes) / 1e3;
  state.counters["baseline_ms"] = baseline * 1e3 / double(state.iterations());
}
BENCHMARK(BM_ShelfOfBooks)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace
