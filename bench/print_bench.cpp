// Printing 100 book pages 4-up into a PDF file against drawing the same 100
// pages into page images of the book's size, both measured in every round:
// pdf_ratio is the sum of the printing times over the sum of the drawing
// times. Every page holds 30 objects of the program's own kinds (every
// figure, teaching tool and text kind of the palette in turn, every tenth
// a stamp of a photo-like picture, all made through the class registry),
// so that both sides draw what a teacher prints.
#include <QImage>
#include <QPrinter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

#include "app/ProgramClasses.h"
#include "bench/RealPage.h"
#include "bench/WidgetApp.h"
#include "core/book/MetaBook.h"
#include "core/model/CoreContext.h"
#include "core/model/MakeInfo.h"
#include "platform/graphics/Canvas.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/OpenFile.h"
#include "shell/modes/BookPrint.h"
#include "shell/modes/NupPrint.h"
#include "shell/startup/ProgramStart.h"
#include "tests/kinds/TestStart.h"

using namespace lumora;

namespace {

constexpr int kPages = 100;
constexpr int kObjectsPerPage = 30;

struct TBench {
  TBench() {
    bench::OffscreenApp();
    StartShell(test::CoreStartup({.RegisterClasses = RegisterProgramClasses,
                                  .SystemState = true,
                                  .ProgramFolder = dir.path()}));
    book = NewObject<TAuthorBook>();
    NewEmptyBook(*book);
    for (int n = 1; n < kPages; ++n)
      book->AddPage();
    const QStringList stamps = bench::PhotoStamps(dir.path(), 10);
    const QStringList kinds = bench::ShownPaletteKinds();
    for (int i = 1; i <= kPages; ++i) {
      book->Pages(i)->Param.FaceColor = 0x203040 + i * 0x010101;
      book->Pages(i)->Param.Coating = true;
      objects += int(bench::FillRealPage(*book->Pages(i), kObjectsPerPage,
                                         {book->WinWidth, book->WinHeight}, kinds, stamps, i)
                         .size());
    }
    book->SetPage(1);
    spec.横頁数 = 2;
    spec.縦頁数 = 2;
    spec.余白左 = spec.余白右 = spec.余白上 = spec.余白下 = 10;
    spec.左右間隔 = spec.上下間隔 = 5;
    spec.Set頁サイズ();
  }
  QTemporaryDir dir;
  std::unique_ptr<TAuthorBook> book;
  TPrintSpec spec;
  int objects = 0;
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

void BM_PrintFourUp(benchmark::State &state) {
  TBench &b = Bench();
  double printed = 0, drawn = 0;
  for (auto _ : state) {
    const double p = Seconds([&] {
      QPrinter printer;
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setResolution(96);
      printer.setOutputFileName(b.dir.filePath(QStringLiteral("bench.pdf")));
      if (TNupPrint(TCoreContext::Get(), printer, b.spec).Print() != kPages / 4)
        state.SkipWithError("not every sheet printed");
    });
    drawn += Seconds([&] {
      QImage image(b.book->WinWidth, b.book->WinHeight, QImage::Format_ARGB32_Premultiplied);
      for (int i = 1; i <= kPages; ++i) {
        image.fill(Qt::white);
        TCanvas canvas(&image);
        b.book->SetPrintPage(i);
        const TRect rect = Rect(0, 0, image.width(), image.height());
        TBookPrint::FillPageBack(canvas, *b.book->WorkPage, rect);
        TBookPrint::DrawPageObjects(canvas, *b.book->WorkPage, rect, 1.0);
      }
    });
    printed += p;
    state.SetIterationTime(p);
  }
  state.counters["pdf_ratio"] = printed / drawn;
  state.counters["objects"] = b.objects;
}
BENCHMARK(BM_PrintFourUp)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace
