// Rewrapping a paragraph of 2,000 characters as every keystroke does (the
// painter's WrapLine: the paragraph joined, wrapped to a 400-pixel memo and
// its line heights set), measured on a real canvas in a 12-point Japanese
// face. The counter "x_measure" is its time over that of measuring the
// paragraph's width once in the same format, measured in the same run.
//
// A page of 100 notes, each a framed box with three centred lines of text
// (the first line its own), recorded into one drawing per note as a page
// makes its objects, and those drawings painted onto a page-size bitmap as
// a page paints them (each rendered once). The texts are the same at every
// round, as when a page is made and shown again.
#include <QGuiApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Metafile.h"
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

constexpr int kNotes = 100;

void DrawNote(TCanvas &aCanvas, int aIndex) {
  aCanvas.Font().SetName(QStringLiteral("ＭＳ ゴシック"));
  aCanvas.Font().SetHeight(-12);
  aCanvas.Brush().SetStyle(bsSolid);
  aCanvas.Brush().SetColor(clWhite);
  aCanvas.Rectangle(0, 0, 120, 60);
  const QString lines[3] = {QStringLiteral("「部品%1」　は").arg(aIndex),
                            QStringLiteral("サポートされて"), QStringLiteral("いません")};
  for (int i = 0; i < 3; ++i) {
    const int width = aCanvas.TextWidth(lines[i]);
    aCanvas.TextOut(60 - width / 2, 8 + 15 * i, lines[i]);
  }
}

std::vector<TMetafile> RecordNotes() {
  std::vector<TMetafile> notes(kNotes);
  for (int i = 0; i < kNotes; ++i) {
    TMetafileCanvas canvas(notes[size_t(i)]);
    DrawNote(canvas, i);
  }
  return notes;
}

void BM_NotesRecord(benchmark::State &state) {
  App();
  RecordNotes();
  for (auto _ : state)
    benchmark::DoNotOptimize(RecordNotes());
}
BENCHMARK(BM_NotesRecord)->Unit(benchmark::kMicrosecond);

// Each round paints notes just recorded: a drawing keeps what it rendered
// for the next painting.
void BM_NotesReplay(benchmark::State &state) {
  App();
  TBitmap page(1000, 700);
  for (auto _ : state) {
    state.PauseTiming();
    const std::vector<TMetafile> notes = RecordNotes();
    state.ResumeTiming();
    for (int i = 0; i < kNotes; ++i)
      notes[size_t(i)].Play(page.Canvas(), Point(120 * (i % 8), 60 * (i / 8)));
    benchmark::DoNotOptimize(page.Image().constBits());
  }
}
BENCHMARK(BM_NotesReplay)->Unit(benchmark::kMicrosecond);

} // namespace
