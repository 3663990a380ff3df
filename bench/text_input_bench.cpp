// One character typed into a memo of 3,000 characters through the in-place
// input control, as a keystroke costs to the end of its repaint: the undo
// record (a snapshot of the whole store), the insertion, the rewrap of the
// paragraph, the text recorded again, and the control's own paint of the
// area the keystroke invalidated, on the control shown in its window. The
// counter "x_paint" is its time over that of painting the whole text once
// into the control's area (recording it and replaying the recording),
// measured in the same run. The text is 30 paragraphs of 100 characters in
// a 12-point Japanese face, wrapped to 400 pixels.
#include <QApplication>
#include <QRegion>
#include <QWindow>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <memory>

#include "bench/WidgetApp.h"
#include "core/stream/MetaStream.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"
#include "text/Caret.h"
#include "text/InputControl.h"
#include "text/Painter.h"
#include "text/StdAttr.h"
#include "text/TextStore.h"
#include "text/TextUndo.h"

using namespace lumora;

namespace {

constexpr int kParagraphs = 30;
constexpr int kParagraphChars = 100;
constexpr int kWidth = 400;
constexpr int kHeight = 600;

QString Paragraph() {
  const QString sentence =
      QStringLiteral("りんごが３こあります。みかんを２こもらうと、ぜんぶでなんこですか。");
  QString text;
  while (text.size() < kParagraphChars)
    text += sentence;
  return text.left(kParagraphChars);
}

// The memo being edited, wired as the editor setup wires it.
struct TMemo {
  TMemo() {
    auto font = std::make_shared<TFont>();
    font->SetName(QStringLiteral("ＭＳ ゴシック"));
    font->SetSize(12);
    Store = std::make_unique<TIFStrings>(AttrClass<TStdAttr>(), font, 0.0f);
    TAbStrings &lines = Store->GetLines();
    int32_t at = 0;
    for (int i = 0; i < kParagraphs; ++i)
      at = lines.Append({at, 0}, Paragraph()).Line;
    Drawer = std::make_unique<TDrawer>(TRect{0, 0, kWidth, kHeight}, *Store);
    Caret = std::make_unique<TAbCaret>(*Store, *Drawer);
    Form.resize(kWidth + 5, kHeight + 5);
    Control = new TBaseIO(&Form, *Drawer, *Caret);
    // The control covers the text's area, as in a text box being edited.
    Control->setGeometry(0, 0, kWidth, kHeight);
    Undo = std::make_unique<textundo::TAbUndo>(Control, *Store, *Caret, INT_MAX);
    Control->SetUndoIF(Undo.get());
    Caret->SetCaretIO(Control);
    Store->SetCaret(Caret.get());
    Control->SetCaret(0, {0, 0});
    Drawer->UpdateWrap();
    Drawer->Update(false);
    Store->SaveToStream(Original);
    // Shown, so that a repaint paints through the window's backing store.
    Form.show();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!Form.windowHandle() || !Form.windowHandle()->isExposed()) {
      if (std::chrono::steady_clock::now() > limit) std::abort();
      QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QApplication::processEvents();
  }

  // Back to the text as it was.
  void Restore() {
    Undo->Clear();
    Original.SetPosition(0);
    Store->LoadFromStream(Original);
    Drawer->UpdateWrap();
    Drawer->Update(false);
  }

  std::unique_ptr<TIFStrings> Store;
  std::unique_ptr<TDrawer> Drawer;
  std::unique_ptr<TAbCaret> Caret;
  TEditorForm Form;
  TBaseIO *Control;
  std::unique_ptr<textundo::TAbUndo> Undo;
  TMetaStream Original;
};

// Seconds of painting the whole text once (the best of several rounds).
double PaintSeconds(TMemo &aMemo) {
  TBitmap target;
  target.SetSize(kWidth, kHeight);
  double best = 1e9;
  for (int round = 0; round < 10; ++round) {
    const auto start = std::chrono::steady_clock::now();
    aMemo.Drawer->Redraw();
    aMemo.Control->PaintTo(target.Canvas());
    target.Canvas().End();
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    best = std::min(best, spent.count());
  }
  return best;
}

void BM_TypeOneCharacter(benchmark::State &state) {
  bench::OffscreenApp();
  TMemo memo;
  const double paint = PaintSeconds(memo);
  // Typing in the fourth paragraph, in the shown part of the control (line
  // 12, column 40).
  const TCaretPos at{12, 40};
  double spent = 0, repainted = 0;
  int typed = 0;
  for (auto _ : state) {
    if (typed % 50 == 0) {
      // Back to the text as it was, outside the timing.
      state.PauseTiming();
      memo.Restore();
      memo.Caret->SetLCPos(at);
      memo.Control->ResetInvalidated();
      state.ResumeTiming();
    }
    const auto start = std::chrono::steady_clock::now();
    memo.Control->InsertText(QStringLiteral("あ"));
    // The paint the keystroke asked for, done now rather than in the
    // event loop's next round.
    const QRegion invalidated = memo.Control->Invalidated();
    memo.Control->repaint(invalidated);
    memo.Control->ResetInvalidated();
    const std::chrono::duration<double> once = std::chrono::steady_clock::now() - start;
    spent += once.count();
    for (const QRect &r : invalidated)
      repainted += double(r.width()) * r.height();
    ++typed;
  }
  state.counters["chars"] = kParagraphs * kParagraphChars;
  // The pixels a keystroke repainted, on average.
  state.counters["repainted_px"] = repainted / double(state.iterations());
  state.counters["x_paint"] = spent / double(state.iterations()) / paint;
}
BENCHMARK(BM_TypeOneCharacter)->Unit(benchmark::kMicrosecond);

} // namespace
