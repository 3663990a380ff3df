// Filling the small thumbnail list from a folder of 200 generated JPEG
// pictures (320 x 240), once by decoding every picture and fitting it into
// its 41 x 41 cell, once from the folder's "Thumbnails.dat". Both are
// measured in every round: cached_ratio is the sum of the cached fills
// over the sum of the decoding fills.
#include <QColor>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

#include "app/ProgramClasses.h"
#include "author_windows/ThumbCache.h"
#include "author_windows/Thumbnails.h"
#include "bench/WidgetApp.h"
#include "core/book/BookClasses.h"
#include "core/drawable/CoreClasses.h"
#include "core/model/CoreContext.h"
#include "tests/kinds/TestStart.h"

using namespace lumora;

namespace {

constexpr int kPictures = 200;

// A progress window that is never shown and never cancels.
struct SilentProgress : IProgress {
  void Init(const QString &, const QString &, bool) override {}
  void Start(int) override {}
  bool ShowModal() override { return true; }
  void Show() override {}
  bool Advance(const QString &) override { return true; }
  bool DoSave() const override { return true; }
};

void RegisterClasses(TObjClassList &aList) {
  RegisterProgramClasses(aList);
}

struct TBench {
  TBench() {
    bench::OffscreenApp();
    test::StartTestCore({.RegisterClasses = RegisterClasses, .SystemState = true, .Silent = true});
    for (int i = 0; i < kPictures; ++i) {
      QImage image(320, 240, QImage::Format_RGB32);
      image.fill(QColor::fromHsv(i * 360 / kPictures, 200, 220));
      for (int y = 0; y < 240; y += 8)
        for (int x = 0; x < 320; ++x)
          image.setPixel(x, y, 0xFF000000u | uint32_t(x * y));
      image.save(QString("%1/pic%2.jpg").arg(dir.path()).arg(i, 3, 10, QChar('0')), "JPG", 90);
    }
    list = NewObject<TSmallThumbs>();
  }
  TThumbMaker Maker() {
    TThumbMaker maker(list.get(), dir.path());
    maker.ProgressFactory = [] { return std::make_unique<SilentProgress>(); };
    return maker;
  }
  QTemporaryDir dir;
  std::unique_ptr<TSmallThumbs> list;
};

TBench &Bench() {
  static TBench bench;
  return bench;
}

template <class F> double Seconds(F &&aWork) {
  const auto start = std::chrono::steady_clock::now();
  aWork();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_FillFromFolder(benchmark::State &state) {
  TBench &b = Bench();
  const QString cache = b.dir.path() + "/Thumbnails.dat";
  double decoded = 0, cached = 0;
  for (auto _ : state) {
    QFile::remove(cache);
    decoded += Seconds([&] { b.Maker().CreateThumbFile(QStringLiteral("静止画")); });
    if (b.list->Count() != kPictures) state.SkipWithError("not every picture was listed");
    const double c = Seconds([&] { b.Maker().CreateThumbFile(QStringLiteral("静止画")); });
    if (b.list->Count() != kPictures) state.SkipWithError("the cache lost entries");
    cached += c;
    state.SetIterationTime(c);
  }
  state.counters["cached_ratio"] = cached / decoded;
  state.counters["decode_fill_ms"] = decoded * 1e3 / double(state.iterations());
}
BENCHMARK(BM_FillFromFolder)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace
