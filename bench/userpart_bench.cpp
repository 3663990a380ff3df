// Saving a user part of 500 children made through the class registry, 20
// of them still pictures showing different photos (the sizes a teacher
// places, noisy as photos are), the others rectangles, as a part file
// (".lmo"), and, for scale, writing the same file's bytes safely (temporary
// file, fsync, rename, folder fsync) in the same run: save_ratio is the sum
// of the part saves over the sum of the safe writes, measured alternately;
// its goal is 1.25.
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>

#include "app/ProgramClasses.h"
#include "bench/BenchKinds.h"
#include "bench/TempFolder.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/Interfaces.h"
#include "media/userparts/UserObj.h"
#include "platform/system/SafeSave.h"
#include "platform/system/Stream.h"
#include "tests/kinds/TestStart.h"
#include "tests/support/StartedContext.h"

using namespace lumora;

namespace {

constexpr int kChildren = 500;
constexpr int kPictures = 20;
constexpr double kSaveGoal = 1.25;

struct TBench {
  QTemporaryDir dir;
  QString path;
  std::unique_ptr<TCommonObj> part;
  QByteArray bytes;
};

TUserObjDe &Part(TBench &aBench) {
  return *static_cast<TUserObjDe *>(aBench.part.get());
}

TBench &Bench() {
  static TBench *bench = [] {
    static int argc = 1;
    static char name[] = "userpart_bench";
    static char *argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    new QGuiApplication(argc, argv);
    SetPixelsPerInch(96);
    test::StartTestCore({.RegisterClasses = RegisterProgramClasses, .SystemState = true});
    auto *b = new TBench;
    bench::RemoveAtExit(b->dir.path());
    b->path = b->dir.path() + QStringLiteral("/part.lmo");
    const QStringList pictures =
        bench::PhotoFiles(b->dir.path(), QStringLiteral("photo"), kPictures);
    if (pictures.size() != kPictures) std::abort();
    CreatingFileName().clear();
    b->part = ObjClassList().CreateObject(QStringLiteral("オリジナル"));
    auto *part = dynamic_cast<TUserObjDe *>(b->part.get());
    if (!part) std::abort();
    // The part's input, output and centre, then the figures and pictures.
    const int own = part->Count();
    for (int i = 0; own + i < kChildren; ++i) {
      const double x = 10 + (i % 25) * 30, y = 10 + (i / 25) * 30;
      std::unique_ptr<TCommonObj> child;
      if (i < kPictures) {
        CreatingFileName() = pictures[i];
        child = ObjClassList().CreateObject(QStringLiteral("静止画"));
        CreatingFileName().clear();
        if (!child) std::abort();
        child->Data(QStringLiteral("ファイル名"), {pictures[i]});
        child->Move(TRealPoint{x, y}, nullptr, false);
      } else {
        child = ObjClassList().CreateObject(QStringLiteral("長方形"));
        auto *shape = dynamic_cast<IRepresent *>(child.get());
        if (!shape) std::abort();
        const TRealPoint corners[] = {{x, y},      {x + 20, y},     {x + 20, y + 20},
                                      {x, y + 20}, {x, y + 10},     {x + 20, y + 10},
                                      {x + 10, y}, {x + 10, y + 20}};
        shape->SetPolygon(corners);
      }
      child->ReName(0);
      part->AddObj(std::move(child));
    }
    part->ReMake();
    part->SetDescription({QStringLiteral("part.lmo"), QStringLiteral("ベンチ"), QString(),
                          QString(), QString(), QStringLiteral("part.lmo")});
    if (!part->SaveToFile(b->path, QString())) std::abort();
    QFile file(b->path);
    if (!file.open(QIODevice::ReadOnly)) std::abort();
    b->bytes = file.readAll();
    return b;
  }();
  return *bench;
}

template <class F> double Seconds(F &&aRun) {
  const auto start = std::chrono::steady_clock::now();
  aRun();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_SavePartFile(benchmark::State &state) {
  TBench &b = Bench();
  const QString copy = b.dir.path() + QStringLiteral("/copy.lmo");
  double saves = 0, writes = 0;
  for (auto _ : state) {
    const double save = Seconds([&] {
      if (!Part(b).SaveToFile(b.path, QString())) std::abort();
    });
    state.SetIterationTime(save);
    saves += save;
    writes += Seconds([&] { SaveFileSafely(copy, b.bytes); });
  }
  state.counters["children"] = double(Part(b).Count());
  state.counters["file_bytes"] = double(b.bytes.size());
  state.counters["save_ratio"] = saves / writes;
  state.counters["goal"] = kSaveGoal;
  state.counters["safe_write_ms"] = writes * 1e3 / double(state.iterations());
}
BENCHMARK(BM_SavePartFile)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

// The part file's thumbnail as a save makes it: the children drawn larger,
// averaged down and stored.
void BM_PartThumbnail(benchmark::State &state) {
  TBench &b = Bench();
  for (auto _ : state) {
    TMemoryStream out;
    Part(b).SaveThumbnail(out);
    benchmark::DoNotOptimize(out.Size());
  }
}
BENCHMARK(BM_PartThumbnail)->Unit(benchmark::kMicrosecond);

} // namespace
