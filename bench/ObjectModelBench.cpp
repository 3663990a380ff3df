// Creating, writing and reading back a composite of 100,000 small objects.
#include <benchmark/benchmark.h>

#include "core/drawable/CoreClasses.h"
#include "core/model/CoreContext.h"
#include "core/model/CustomCompo.h"
#include "core/model/LeafObj.h"
#include "core/model/ObjPool.h"
#include "core/stream/MetaStream.h"
#include "tests/kinds/TestStart.h"
#include "tests/support/StartedContext.h"

using namespace lumora;

namespace {

constexpr int kObjects = 100'000;

// The smallest object measured here: a 10 x 10 square whose ReMake does nothing. Its kind name
// appears in GetObjInfo, in the constructor and in MakePage, and must stay the same in all three.
class TBenchLeaf : public TRepreLeaf {
  LUMORA_OBJECT(TBenchLeaf, TRepreLeaf)
public:
  static TObjInfo GetObjInfo() {
    TObjInfo info;
    info.Name = QStringLiteral("ベンチ図形");
    info.FormType = {otSurface};
    return info;
  }
  void ReMake() override {}

protected:
  TBenchLeaf() {
    Param.ObjName = QStringLiteral("ベンチ図形");
    Param.Grabs = 4;
    Param.Layer = 10;
    FPolygon = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  }
};

class TBenchPage : public TCustomCompo {
  LUMORA_OBJECT(TBenchPage, TCustomCompo)
public:
  static TObjInfo GetObjInfo() {
    TObjInfo info;
    info.Name = QStringLiteral("ベンチ頁");
    return info;
  }
  // Refuses removal and leaves the caller's pointer as it was.
  bool RemoveObj(TCommonObj *&) override { return false; }

protected:
  TBenchPage() = default;
  std::unique_ptr<TAbObjectPool> NewPool() const override {
    return std::make_unique<TOwnedObjPool>();
  }
};

void RegisterClasses(TObjClassList &aList) {
  RegisterCoreClasses(aList);
  aList.Add<TBenchLeaf>();
  aList.Add<TBenchPage>();
}

// Must run before MakePage, which creates the leaves by their registered name.
void StartModel() {
  test::StartTestCore({.RegisterClasses = RegisterClasses});
}

// Every object gets the next priority, so that each is added at the end of
// the pool in a single pass.
std::unique_ptr<TBenchPage> MakePage() {
  std::unique_ptr<TBenchPage> page = NewObject<TBenchPage>();
  for (int i = 0; i < kObjects; ++i) {
    // Goes through the class list by name, so the lookup is part of the creation time.
    std::unique_ptr<TCommonObj> obj = ObjClassList().CreateObject(QStringLiteral("ベンチ図形"));
    // Set before Add, because the pool places the object by its priority.
    obj->Param.Priority = i;
    page->OwnedPool()->Add(std::move(obj));
  }
  return page;
}

void BM_CreateObjects(benchmark::State &state) {
  StartModel();
  for (auto _ : state) {
    // The page dies at the end of each iteration, so freeing its 100,000 objects is timed too. At
    // 62 ids per millisecond, one id for each object alone takes about 1.6 seconds.
    std::unique_ptr<TBenchPage> page = MakePage();
    benchmark::DoNotOptimize(page.get());
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
  TCoreContext::Reset();
}

void BM_WriteComposite(benchmark::State &state) {
  StartModel();
  // Made outside the timed loop, so that the pauses of the id generator do not count as writing.
  std::unique_ptr<TBenchPage> page = MakePage();
  int64_t bytes = 0;
  for (auto _ : state) {
    TMetaStream stream;
    page->SaveToStream(stream);
    bytes = stream.Size();
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
  state.SetBytesProcessed(state.iterations() * bytes);
  // The size of the whole composite with all its objects, not of a single record.
  state.counters["record_bytes"] = double(bytes);
  // The page would otherwise live until the function returns, after the context it was made in is
  // reset.
  page.reset();
  TCoreContext::Reset();
}

void BM_ReadComposite(benchmark::State &state) {
  StartModel();
  TMetaStream stream;
  // The temporary page is freed at the end of this statement; only its bytes are kept for the
  // loop.
  MakePage()->SaveToStream(stream);
  for (auto _ : state) {
    stream.SetPosition(0);
    std::unique_ptr<TBenchPage> page = NewObject<TBenchPage>();
    page->LoadFromStream(stream);
    // A short read would look fast, so a wrong count is reported as an error.
    if (page->Count() != kObjects) state.SkipWithError("not every object was read");
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
  state.SetBytesProcessed(state.iterations() * stream.Size());
  TCoreContext::Reset();
}

} // namespace

// Creation is paced by the id generator (62 ids per millisecond, a pause
// after 56): measured in wall time.
BENCHMARK(BM_CreateObjects)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteComposite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadComposite)->Unit(benchmark::kMillisecond);
