// Rewrapping a paragraph of 2,000 characters as every keystroke does (the
// painter's WrapLine: the paragraph joined, wrapped to a 400-pixel memo and
// its line heights set), measured on a real canvas in a 12-point Japanese
// face. The counter "x_measure" is its time over that of measuring the
// paragraph's width once in the same format, measured in the same run.
#include <QGuiApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <memory>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"
#include "text/Drawer.h"
#include "text/StdAttr.h"
#include "text/TextStore.h"

using namespace lumora;

namespace {

constexpr int kChars = 2000;
constexpr int kWidth = 400;

QGuiApplication &App() {
  static QGuiApplication *app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "lumora_bench";
    static char *argv[] = {name, nullptr};
    return new QGuiApplication(argc, argv);
  }();
  return *app;
}

class TBenchDrawer : public IDrawer {
public:
  TBenchDrawer() { fBitmap.SetSize(8, 8); }
  TCanvas &Canvas() override { return fBitmap.Canvas(); }
  int32_t DrawWidth() override { return kWidth; }
  void Update(bool) override {}

private:
  TBitmap fBitmap;
};

QString Paragraph() {
  const QString sentence =
      QStringLiteral("りんごが３こあります。みかんを２こもらうと、ぜんぶでなんこですか。");
  QString text;
  while (text.size() < kChars)
    text += sentence;
  return text.left(kChars);
}

// A memo's store holding the paragraph, wrapped once.
std::unique_ptr<TIFStrings> MakeParagraph(TBenchDrawer &aDrawer) {
  auto font = std::make_shared<TFont>();
  font->SetName(QStringLiteral("ＭＳ ゴシック"));
  font->SetSize(12);
  auto store = std::make_unique<TIFStrings>(AttrClass<TStdAttr>(), font, 0.0f);
  store->GetLines().Append({0, 0}, Paragraph());
  store->Attr()->SetKinsoku(nullptr, true);
  store->Attr()->WrapAll(&aDrawer);
  return store;
}

// Seconds of one measuring of the whole paragraph (the best of several rounds).
double MeasureSeconds(TIFStrings &aStore, TBenchDrawer &aDrawer) {
  auto &layout = static_cast<TStdAttr &>(*aStore.Attr());
  const QString text = Paragraph();
  double best = 1e9;
  for (int round = 0; round < 20; ++round) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i)
      benchmark::DoNotOptimize(layout.RunWidth(aDrawer.Canvas(), 0, text));
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    best = std::min(best, spent.count() / 20);
  }
  return best;
}

void BM_RewrapParagraph(benchmark::State &state) {
  App();
  TBenchDrawer drawer;
  auto store = MakeParagraph(drawer);
  const double measure = MeasureSeconds(*store, drawer);
  double spent = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    store->Attr()->WrapLine(&drawer, 0);
    const std::chrono::duration<double> once = std::chrono::steady_clock::now() - start;
    spent += once.count();
  }
  state.counters["lines"] = store->Count();
  state.counters["x_measure"] = spent / double(state.iterations()) / measure;
}
BENCHMARK(BM_RewrapParagraph)->Unit(benchmark::kMicrosecond);

} // namespace
