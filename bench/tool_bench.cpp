// One grip-drag step of a protractor of radius 300 in presentation: the
// grab drag (FormatGrab), the re-make through the maker and one sprite
// frame (compose and tick), as a ratio to one blit of the whole 1024 x 768
// surface measured in the same run. And one tick of a running clock at the
// highest speed (a second more, the hands recorded again over the cached
// face), in the same ratio. And one grip-drag step of a presentation pie
// chart of radius 300 with 20 sectors (FormatGrab, the re-make with its
// re-sort, one sprite frame), in the same ratio. And drawing a 10 x 10 x 10
// "ブロック" and a 1024 x 768 "グラフ用紙" with every family onto the page's
// bitmap, in the same ratio. And one repaint of a two-way tape diagram of
// 100 x 100 coloured cells (the grid rebuilt, drawn into the maker's picture
// and the page painted), in the same ratio. And the re-make of a 1,000
// pixel number line at the fine scale "細" with a unit of 10 pixels (1,000
// ticks), in the same ratio. And a click on a push pin over 1,000
// rectangles (the gathering or the release, its undo record, the pin
// painted again) under whose tip lie objects of every figure, tool and
// text kind, made through the class registry, in the same ratio; "members"
// gives the objects it gathered.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <functional>
#include <vector>

#include "bench/Blit.h"
#include "bench/RealPage.h"
#include "bench/ShellContext.h"
#include "bench/SpriteScreen.h"
#include "bench/WidgetApp.h"
#include "core/book/MetaBook.h"
#include "core/model/CoreContext.h"
#include "core/model/MakeInfo.h"
#include "core/pictures/StampFactory.h"
#include "core/stream/MetaStream.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/ui/MessageBox.h"
#include "presentation/ExUndo.h"
#include "presentation/SpriteList.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/BaseForm.h"
#include "shell/books/OpenFile.h"
#include "shell/startup/ProgramStart.h"
#include "shell/startup/Startup.h"
#include "teaching_tools/Blocks.h"
#include "teaching_tools/ChartPaper.h"
#include "teaching_tools/CircleGraph.h"
#include "teaching_tools/Clock.h"
#include "teaching_tools/NLines2.h"
#include "teaching_tools/NumberLine.h"
#include "teaching_tools/PinObj.h"
#include "teaching_tools/Protractor.h"
#include "teaching_tools/ToolClasses.h"
#include "tests/kinds/TestStart.h"
#include "tests/support/StartedContext.h"

using namespace lumora;

namespace {

constexpr int kPageWidth = 1024;
constexpr int kPageHeight = 768;

void BM_ProtractorGripStep(benchmark::State &state) {
  // The teaching tools are among the program's classes.
  const bench::TShellContext context(nullptr);
  {
    const bench::TBenchPage book(kPageWidth, kPageHeight);
    TCustomCompo *page = book.page;
    auto *protractor = static_cast<TProtractor *>(page->AddObj(NewObject<TProtractor>()));
    protractor->PlaceAt({512, 420});
    // Radius 300: grab 1 (an end of the diameter) 125 pixels further out.
    const auto drag = [protractor](int aGrab, TPoint aBy) {
      TGrabRect grabs(4);
      protractor->PolygonToGrab(grabs);
      if (protractor->CheckForm(aGrab, grabs, aBy))
        protractor->Maker()->ReMake(protractor->FormatGrab(aGrab, aBy, grabs, 0));
    };
    drag(1, TPoint{125, 0});

    bench::TSpriteScreen surface(ContextOf(*protractor), kPageWidth, kPageHeight);
    TSpriteList &layer = surface.layer;
    layer.StartDrag(protractor);
    layer.Tick();

    const double blit = bench::BlitSeconds(kPageWidth, kPageHeight);
    std::vector<double> steps;
    steps.reserve(4096);
    int sign = 1;
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      // Out and back by a pixel, as a hand holds the grip.
      drag(1, TPoint{sign, 0});
      sign = -sign;
      layer.MoveSprite(protractor);
      layer.Tick();
      steps.push_back(
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    layer.EndDrag(protractor);
    layer.Stop();
    bench::StepCounters(state, steps, blit);
  }
}
BENCHMARK(BM_ProtractorGripStep)->Unit(benchmark::kMicrosecond);

// Times each aStep with the page's repaint after it, on a form showing the
// current page on a page-sized surface: the step counters as ratios to a
// blit of the page.
void TimeRepaintedSteps(benchmark::State &state, const std::function<void()> &aStep) {
  QWidget window;
  window.resize(kPageWidth, kPageHeight);
  auto *form = new TBaseForm(TCoreContext::Get(), &window);
  form->setGeometry(window.rect());
  form->FormPaint();
  const double blit = bench::BlitSeconds(kPageWidth, kPageHeight);
  std::vector<double> steps;
  steps.reserve(4096);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    aStep();
    form->FormPaint();
    steps.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  bench::StepCounters(state, steps, blit);
}

void BM_ClockTickAtTopSpeed(benchmark::State &state) {
  const bench::TShellContext context(nullptr);
  {
    // The face picture from the source tree's stamps.
    StampMaker(TCoreContext::Get())._Create(QStringLiteral(LUMORA_STAMPS "/Clock.EMF"));
    const bench::TBenchPage book(kPageWidth, kPageHeight);
    auto *clock = static_cast<TClockModel *>(book.page->AddObj(NewObject<TClockModel>()));
    clock->Move({512, 384});
    clock->SetHandsShown(true, true, true);
    clock->SetRealClock(true, TClockModel::kMaxSpeed);
    clock->ReMake();
    // Each tick is timed until the hands are painted anew, as the teacher
    // sees them.
    TimeRepaintedSteps(state, [clock] { clock->ClockTick(); });
  }
}
BENCHMARK(BM_ClockTickAtTopSpeed)->Unit(benchmark::kMicrosecond);

void BM_PieChartGripStep(benchmark::State &state) {
  const bench::TShellContext context(nullptr);
  {
    const bench::TBenchPage book(kPageWidth, kPageHeight);
    const auto drag = [](TCircleGraph *aPie, int aGrab, TPoint aBy) {
      TGrabRect grabs(size_t(aPie->Param.Grabs));
      aPie->PolygonToGrab(grabs);
      if (aPie->CheckForm(aGrab, grabs, aBy))
        aPie->Maker()->ReMake(aPie->FormatGrab(aGrab, aBy, grabs, 0));
    };
    // Divided by the teacher: radius 300 about the page's centre (grab 2
    // pulled down by 504), then 19 spares dragged out every 18 degrees, 20
    // sectors.
    std::unique_ptr<TCircleGraph> authored = NewObject<TCircleGraph>();
    authored->Move({512, 132});
    drag(authored.get(), 2, TPoint{0, 504});
    for (int k = 1; k < 20; ++k) {
      const std::vector<TRealPoint> &P = authored->Polygon();
      const TRealPoint c = MidRealPoint(P[0], P[2]);
      const double a = k * 18 * 3.14159265358979 / 180;
      const TRealPoint to{c.rx + 1000 * std::sin(a), c.ry - 1000 * std::cos(a)};
      drag(authored.get(), authored->Param.Grabs - 1, RealPointToPoint(SubRealPoint(to, P.back())));
    }
    // Read for presentation, where every update sorts the sectors.
    TMetaStream record;
    authored->SaveToStream(record);
    record.SetPosition(0);
    SysInfo().SetSysMode(smExec);
    auto *pie = static_cast<TCircleGraph *>(book.page->AddObj(NewObject<TCircleGraph>()));
    pie->LoadFromStream(record);
    SysInfo().SetSysMode(smAuthor);
    pie->ReMake();
    const int grip = 4 + 5; // a boundary in the middle of the list

    bench::TSpriteScreen surface(ContextOf(*pie), kPageWidth, kPageHeight);
    TSpriteList &layer = surface.layer;
    layer.StartDrag(pie);
    layer.Tick();

    const double blit = bench::BlitSeconds(kPageWidth, kPageHeight);
    std::vector<double> steps;
    steps.reserve(4096);
    int sign = 1;
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      // Along the rim and back, as a hand holds the grip.
      drag(pie, grip, TPoint{0, 3 * sign});
      sign = -sign;
      layer.MoveSprite(pie);
      layer.Tick();
      steps.push_back(
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    layer.EndDrag(pie);
    layer.Stop();
    state.counters["sectors"] = double(pie->Graphs().size());
    bench::StepCounters(state, steps, blit);
  }
}
BENCHMARK(BM_PieChartGripStep)->Unit(benchmark::kMicrosecond);
// One drawing of aObj onto a page-sized bitmap per step.
void DrawSteps(benchmark::State &state, TCommonObj &aObj) {
  TBitmap page(kPageWidth, kPageHeight);
  const double blit = bench::BlitSeconds(kPageWidth, kPageHeight);
  std::vector<double> steps;
  steps.reserve(4096);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    aObj.DrawObj(page.Canvas());
    steps.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  bench::StepCounters(state, steps, blit);
}

void BM_BlocksDraw10x10x10(benchmark::State &state) {
  const bench::TShellContext context(nullptr);
  {
    const bench::TBenchPage book(kPageWidth, kPageHeight);
    auto *blocks = static_cast<TkBlocks *>(book.page->AddObj(NewObject<TkBlocks>()));
    // 800 x 700 once grown upward from its bottom-left corner.
    blocks->Move({100, 690});
    blocks->SetCounts(10, 10, 10);
    DrawSteps(state, *blocks);
  }
}
BENCHMARK(BM_BlocksDraw10x10x10)->Unit(benchmark::kMicrosecond);

void BM_GraphPaperDrawEveryFamily(benchmark::State &state) {
  const bench::TShellContext context(nullptr);
  {
    const bench::TBenchPage book(kPageWidth, kPageHeight);
    auto *paper = static_cast<TChartPaper *>(book.page->AddObj(NewObject<TChartPaper>()));
    const std::vector<TRealPoint> page{
        {0, 0}, {kPageWidth, 0}, {kPageWidth, kPageHeight}, {0, kPageHeight}};
    paper->SetPolygon(page);
    paper->SetLineSet(63);
    paper->ReMake();
    DrawSteps(state, *paper);
  }
}
BENCHMARK(BM_GraphPaperDrawEveryFamily)->Unit(benchmark::kMicrosecond);
void BM_XYTapeRepaintFullGrid(benchmark::State &state) {
  const bench::TShellContext context(nullptr);
  {
    const bench::TBenchPage book(kPageWidth, kPageHeight);
    // 1000 x 800 with the units 10 and 8: 100 columns and 100 rows, every
    // cell coloured, read from a record as a book would bring it.
    std::unique_ptr<TkNLines2> made = NewObject<TkNLines2>();
    TGrabRect grabs(10);
    made->PolygonToGrab(grabs);
    grabs = made->FormatGrab(2, TPoint{601, 640}, grabs, 0);
    made->GrabToPolygon(grabs);
    made->Data(QStringLiteral("固有値"), {QVariant(), QStringLiteral("100:100")});
    TMetaStream options;
    made->SaveOption(options);
    TMetaStream record;
    made->SaveToStream(record);
    QByteArray bytes = record.Bytes();
    bytes.chop(options.Size() - 32);
    const int32_t side = 100;
    bytes.append(reinterpret_cast<const char *>(&side), 4);
    bytes.append(reinterpret_cast<const char *>(&side), 4);
    for (int32_t k = 0; k < side * side; ++k) {
      const int32_t color = int32_t(0x10000 * (k % 251) + 0x100 * (k % 13) + 0x40);
      bytes.append(reinterpret_cast<const char *>(&color), 4);
    }
    const int32_t size = int32_t(bytes.size() - 4);
    std::memcpy(bytes.data(), &size, 4);
    std::unique_ptr<TkNLines2> tape = NewObject<TkNLines2>();
    TMetaStream read;
    read.SetBytes(bytes);
    read.SetPosition(0);
    tape->LoadFromStream(read);
    auto *shown = static_cast<TkNLines2 *>(book.page->AddObj(std::move(tape)));
    shown->Move({-shown->Polygon()[0].rx + 12, -shown->Polygon()[0].ry + 12});
    shown->ReMake();
    if (shown->Columns() != 100 || shown->Rows() != 100) {
      state.SkipWithError("the grid is not 100 x 100");
      return;
    }
    TimeRepaintedSteps(state, [shown] { shown->ReMake(); });
  }
}
BENCHMARK(BM_XYTapeRepaintFullGrid)->Unit(benchmark::kMicrosecond);

void BM_NumberLineRemakeFine(benchmark::State &state) {
  const bench::TShellContext context(nullptr);
  {
    const bench::TBenchPage book(kPageWidth, kPageHeight);
    auto *line = static_cast<TNumbers1 *>(book.page->AddObj(NewObject<TNumbers1>()));
    // 1,000 long and 30 high, the zero point at the left end, a unit of 10.
    const double x0 = 12, x1 = 1012, y0 = 300, y1 = 330, ym = 315;
    line->GrabToPolygon(std::vector<TRealPoint>{{x0, y0},
                                                {x1, y0},
                                                {x1, y1},
                                                {x0, y1},
                                                {x0, ym},
                                                {x1, ym},
                                                {(x0 + x1) / 2, y0},
                                                {(x0 + x1) / 2, y1},
                                                {x0 + 10, ym},
                                                {x0, ym}});
    line->SetScale(3);
    line->ReMake();
    const double blit = bench::BlitSeconds(kPageWidth, kPageHeight);
    std::vector<double> steps;
    steps.reserve(4096);
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      line->ReMake();
      steps.push_back(
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    bench::StepCounters(state, steps, blit);
  }
}
BENCHMARK(BM_NumberLineRemakeFine)->Unit(benchmark::kMicrosecond);

void BM_PinClickOverThousandObjects(benchmark::State &state) {
  const bench::TShellContext context(nullptr);
  {
    const bench::TBenchPage book(kPageWidth, kPageHeight);
    // 1,000 small rectangles in rows over the page, below the pin, and the
    // presentation undo the pin records on.
    for (int k = 0; k < 1000; ++k) {
      std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(QStringLiteral("長方形"));
      if (!made) break;
      made->Param.Priority = 40;
      TCommonObj *rect = book.page->AddObj(std::move(made));
      const double x = 10 + (k % 40) * 25.0, y = 10 + (k / 40) * 28.0;
      Supports<IRepresent>(rect)->SetPolygon(
          std::vector<TRealPoint>{{x, y}, {x + 30, y}, {x + 30, y + 30}, {x, y + 30}});
      if (rect->Maker()) rect->Maker()->SetCenter();
      rect->SetVisible(true);
    }
    TExUndo undo(book.book.get(), 100);
    SetExecUndo(TCoreContext::Get(), &undo);
    SysInfo().SetSysMode(smExec);
    std::unique_ptr<TPinObjEx> made = NewObject<TPinObjEx>();
    SysInfo().SetSysMode(smAuthor);
    made->Move({512, 380}, nullptr, false);
    // Under its tip, a pile of objects of the program's kinds as a teacher
    // pins them together: every figure, tool and text kind of the palette,
    // made through the class registry, each centred on the tip.
    const TRealPoint tip = made->Polygon().front();
    for (const QString &kind : bench::ShownPaletteKinds()) {
      std::unique_ptr<TCommonObj> piled = bench::MakeKind(kind, QString(), 0, 0);
      if (!piled) continue;
      const TRect at = piled->BoundsRect();
      piled->Move(
          TRealPoint{tip.rx - (at.Left + at.Right) / 2.0, tip.ry - (at.Top + at.Bottom) / 2.0},
          nullptr, false);
      piled->Param.Priority = 40;
      piled->SetVisible(true);
      book.page->AddObj(std::move(piled));
    }
    // The pin in front of all of them.
    auto *pin = static_cast<TPinObjEx *>(book.page->AddObj(std::move(made)));
    pin->ReMake();
    TBitmap surface(kPageWidth, kPageHeight);
    const double blit = bench::BlitSeconds(kPageWidth, kPageHeight);
    std::vector<double> steps;
    steps.reserve(4096);
    size_t members = 0;
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      // A click: the pin toggles (gathers or lets go, recorded for undo)
      // and paints again.
      pin->Alternate();
      pin->Paint(surface.Canvas());
      steps.push_back(
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      members = std::max(members, pin->Members().size());
    }
    state.counters["members"] = double(members);
    if (members == 0) state.SkipWithError("the pin gathered nothing");
    SetExecUndo(TCoreContext::Get(), nullptr);
    bench::StepCounters(state, steps, blit);
  }
}
BENCHMARK(BM_PinClickOverThousandObjects)->Unit(benchmark::kMicrosecond);

} // namespace
