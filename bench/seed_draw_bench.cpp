// Reading and drawing the damaged objects and pages of the fuzz corpus:
// every seed of the targets that read single objects, pages and books is
// read the way its target reads it (the page entry it builds, the book it
// opens, the picture it decodes), every object read is made as opening a
// page makes it, and the page is painted onto a canvas of the default page
// size as a window shows it. Each seed's time is the best of a few rounds
// of read and draw together, counted in the thread's processor time (time
// the shared machine spends on other programs is left out); no seed may
// take more than a frame at 60 Hz.
//   BM_SeedReadDraw: every seed once per iteration. Its counters: the
//     slowest seed's time ("slowest_ms") over a frame ("x_frame") and over
//     one blit of a page-sized image measured in the same program
//     ("x_blit", with the goal "goal_x_blit": a frame over that blit), and
//     the number of seeds over a frame ("over_frame"). The slowest seeds
//     are listed on the standard error.
// LUMORA_SEEDS=<text> reads only the seeds whose target/name holds the text.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QtEndian>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

#include "app/ProgramClasses.h"
#include "bench/Blit.h"
#include "core/book/Iterators.h"
#include "core/drawable/DummyDrawObj.h"
#include "core/geometry/Geometry.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/MakeInfo.h"
#include "core/model/ObjPool.h"
#include "core/pictures/StampFactory.h"
#include "core/pictures/StillFactory.h"
#include "core/stream/MetaStream.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "core/system/Utilities.h"
#include "fuzz/SeedObjects.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/CoverPass.h"
#include "platform/graphics/Graphic.h"
#include "platform/graphics/Icon.h"
#include "platform/graphics/JpegImage.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/PngImage.h"
#include "platform/system/Exception.h"
#include "platform/system/Stream.h"
#include "shell/books/OpenFile.h"
#include "teaching_tools/Balance.h"
#include "teaching_tools/BarGraph.h"
#include "teaching_tools/Blocks.h"
#include "teaching_tools/ChartPaper.h"
#include "teaching_tools/CircleGraph.h"
#include "teaching_tools/Clock.h"
#include "teaching_tools/DivisionLines.h"
#include "teaching_tools/Hakari.h"
#include "teaching_tools/Masu.h"
#include "teaching_tools/NLines2.h"
#include "teaching_tools/NumberLine.h"
#include "teaching_tools/NumberLines.h"
#include "teaching_tools/ProportionalLine.h"
#include "teaching_tools/SectionPaper.h"
#include "teaching_tools/SetSquares.h"
#include "tests/kinds/BookKinds.h"
#include "tests/kinds/TestStart.h"
#include "tests/support/StartedContext.h"
#include "text/BalloonMemo.h"
#include "text/Label.h"
#include "text/TextBox.h"

using namespace lumora;

namespace {

using fuzz::MakePaper;
using fuzz::MakeRuled;
using fuzz::MakeText;
using fuzz::MakeTool;
using fuzz::OwnToolRecordHead;
using fuzz::RecordOf;
using fuzz::TextRecordHead;
using fuzz::ToolRecordHead;

constexpr double kFrameSeconds = 1.0 / 60;
constexpr int kRounds = 3;

// ---- The page the seeds are drawn on ----

TBitmap &PageCanvas() {
  static TBitmap bitmap(kDefaultPageWidth, kDefaultPageHeight);
  return bitmap;
}

void SetMode(TSysMode aMode) {
  TMakeInfo2::Get().SysMode = aMode;
  SysInfo().SetSysMode(aMode);
}

void Seal(QByteArray &aEntry) {
  qToLittleEndian(int32_t(aEntry.size() - 4), aEntry.data());
}

// An empty page as a book stores it, cut where its children go.
struct TPageFrame {
  QByteArray Record;
  QByteArray Holder;
};

const TPageFrame &PageFrame() {
  static const TPageFrame frame = [] {
    std::unique_ptr<test::TBookTestPage> page = NewObject<test::TBookTestPage>();
    TMemoryStream stream;
    page->SaveToStream(stream);
    const QByteArray empty(stream.Memory(), qsizetype(stream.Size()));
    const qsizetype own = qFromLittleEndian<int32_t>(empty.constData()) + 4;
    return TPageFrame{empty.left(own), empty.mid(own + 4)};
  }();
  return frame;
}

// Opens a page as the program shows it: every object made, then the page
// painted.
void MakeAndPaint(TMetaPage &aPage) {
  for (int i = 0; i < aPage.Count(); ++i)
    aPage.Pool()->Items(i)->ReMake();
  aPage.Paint(PageCanvas().Canvas());
}

// Reads the page of aEntries (whole records, a composite's child count
// after its entry) and paints it.
void ReadAndPaintPage(const QByteArray &aEntries, int aCount) {
  QByteArray bytes = PageFrame().Record;
  const int32_t count = qToLittleEndian(int32_t(aCount));
  bytes.append(reinterpret_cast<const char *>(&count), 4);
  bytes.append(aEntries);
  bytes.append(PageFrame().Holder);
  TMemoryStream stream;
  stream.SetBytes(bytes);
  std::unique_ptr<test::TBookTestPage> page = NewObject<test::TBookTestPage>();
  try {
    page->LoadFromStream(stream);
    MakeAndPaint(*page);
  } catch (const Exception &) {
  }
}

// ---- The seeds' readers, one per target ----

// The figures' target: a mode byte, then page entries.
void Figures(const QByteArray &aSeed) {
  SetMode((aSeed[0] & 1) ? smExec : smAuthor);
  QByteArray entries;
  int count = 0;
  qsizetype at = 1;
  while (aSeed.size() - at >= 8 && count < 64) {
    int32_t size = qFromLittleEndian<int32_t>(aSeed.constData() + at);
    const qsizetype left = aSeed.size() - at - 4;
    if (size <= 0 || size > left) size = int32_t(left);
    QByteArray entry = aSeed.mid(at, size + 4);
    qToLittleEndian(size, entry.data());
    entries += entry;
    // A composite's entry goes on with its child count: none.
    try {
      TMetaStream head;
      head.SetBytes(entry);
      head.SetPosition(8);
      TObjParam param;
      head.ReadBuffer(param);
      const TObjClass *cls = ObjClassList().ClassOf(param.ObjName);
      if (cls && cls->EntryHoldsChildren()) entries += QByteArray(4, '\0');
    } catch (const Exception &) {
    }
    ++count;
    at += size + 4;
  }
  ReadAndPaintPage(entries, count);
}

// The drawable objects' target: a mode byte, then a drawable object's
// record, read here into a quadrilateral of the program, which draws its
// outline and coat.
void DrawObjects(const QByteArray &aSeed) {
  SetMode((aSeed[0] & 1) ? smExec : smAuthor);
  TMemoryStream stream;
  stream.SetBytes(aSeed.mid(1));
  std::unique_ptr<TCommonObj> obj = ObjClassList().CreateObject(QStringLiteral("四角形"));
  try {
    obj->LoadFromStream(stream);
    obj->ReMake();
    TCoverPass cover(PageCanvas().Canvas());
    obj->Paint(PageCanvas().Canvas());
  } catch (const Exception &) {
  }
}

void TeachingTools(const QByteArray &aSeed) {
  const auto first = uint8_t(aSeed[0]);
  const QByteArray rest = aSeed.mid(1);
  SetMode((first & 1) ? smExec : smAuthor);
  QByteArray entry;
  if ((first & 192) == 192) {
    const int kind = (first >> 1) & 3;
    entry = RecordOf(*MakeRuled(kind, kind == 0 && (first & 16))).left(8) + rest;
  } else if (!(first & 128) && (first & 32)) {
    const int kind = (first >> 1) & 3;
    std::unique_ptr<TCommonObj> made = MakePaper(kind);
    qsizetype at = 1;
    for (int i = 0; i < 4 && at < aSeed.size(); ++i)
      made->Param.SetByte(i, uint8_t(aSeed[at++]));
    if ((first & 16) && at < aSeed.size()) {
      const qsizetype length = uint8_t(aSeed[at++]);
      const qsizetype n = std::min<qsizetype>(length, aSeed.size() - at);
      made->Param.Text = QString::fromLatin1(aSeed.constData() + at, n);
      at += n;
    }
    const QByteArray full = RecordOf(*made);
    entry = full.left(full.size() - 32 - (kind == 0 ? 4 : 0));
    const float version = (first & 8) ? 2.1f : 2.2f;
    std::memcpy(entry.data() + 4, &version, 4);
    entry += aSeed.mid(at);
  } else {
    const bool chart = first & 128;
    const bool tapes = !chart && (first & 64);
    const int kind = chart   ? 5 + ((first >> 1) & 1)
                     : tapes ? 7 + ((first >> 1) & 3)
                             : (first >> 1) & 3;
    const bool old = first & 8;
    entry = tapes ? OwnToolRecordHead(kind, kind == 10 ? QStringLiteral("1000000000") : QString())
                  : ToolRecordHead(kind, kind == 3 && (first & 16));
    const float version = chart ? (old ? 2.11f : 3.21f) : (old ? 2.1f : 2.2f);
    std::memcpy(entry.data() + 4, &version, 4);
    entry += rest;
  }
  Seal(entry);
  ReadAndPaintPage(entry, 1);
}

// The place-value tables' and the sticky note's target: their current
// record (bit 3) up to the option block, then the seed.
void PlaceValue(const QByteArray &aSeed) {
  static const QString kinds[4] = {QStringLiteral("位取表_千"), QStringLiteral("位取表_万"),
                                   QStringLiteral("位取表_億"), QStringLiteral("位取表_兆")};
  const auto first = uint8_t(aSeed[0]);
  if (!(first & 8)) return; // the older option block alone is no page entry
  SetMode((first & 4) ? smExec : smAuthor);
  const bool note = first & 16;
  std::unique_ptr<TCommonObj> made =
      ObjClassList().CreateObject(note ? QStringLiteral("ふせん") : kinds[first & 3]);
  QByteArray entry;
  if (note) {
    const QByteArray full = RecordOf(*made);
    entry = full.left(full.size() - 32 - 1);
    const float version = 3.0f;
    std::memcpy(entry.data() + 4, &version, 4);
  } else {
    TMetaStream own;
    made->TCommonObj::SaveToStream(own);
    entry = own.Bytes();
  }
  entry += aSeed.mid(1);
  Seal(entry);
  ReadAndPaintPage(entry, 1);
}

void TextObjects(const QByteArray &aSeed) {
  const auto first = uint8_t(aSeed[0]);
  const bool more = first & 32;
  if (more && ((first >> 1) & 3) % 3 != 0) return; // the tables build their own
  SetMode((first & 1) ? smExec : smAuthor);
  const int kind = more ? 4 : (first & 16) ? 3 : (first >> 1) % 3;
  QByteArray record = TextRecordHead(kind);
  const float version = (first & 8) ? 1.5f : 3.2f;
  std::memcpy(record.data() + 4, &version, 4);
  record += aSeed.mid(1);
  Seal(record);
  TMetaStream stream;
  stream.SetBytes(record);
  stream.SetPosition(0);
  std::unique_ptr<TCustomEditor> read = MakeText(kind);
  try {
    read->LoadFromMStream(stream);
    read->ReMake();
    TCoverPass cover(PageCanvas().Canvas());
    read->Paint(PageCanvas().Canvas());
  } catch (const Exception &) {
  }
}

// The pictures' target: every picture kind tried on the bytes, what reads
// stretched over the page.
template <class G> void DrawPicture(const QByteArray &aSeed) {
  G graphic;
  TMemoryStream in;
  in.SetBytes(aSeed);
  in.SetPosition(0);
  try {
    graphic.LoadFromStream(in);
    PageCanvas().Canvas().StretchDraw(Rect(0, 0, kDefaultPageWidth, kDefaultPageHeight), graphic);
  } catch (const Exception &) {
  }
}

void Pictures(const QByteArray &aSeed) {
  DrawPicture<TJpegImage>(aSeed);
  DrawPicture<TPngImage>(aSeed);
  DrawPicture<TBitmap>(aSeed);
  DrawPicture<TIcon>(aSeed);
  DrawPicture<TSafetyMetafile>(aSeed);
}

// The book's target: the book read and opened, then every page painted.
void Book(const QByteArray &aSeed) {
  SetMode((aSeed[aSeed.size() - 1] & 1) ? smExec : smAuthor);
  TMemoryStream stream;
  stream.SetBytes(aSeed);
  {
    std::unique_ptr<test::TBookTestBook> book = NewObject<test::TBookTestBook>();
    SetCurrentBook(book.get());
    try {
      QString header;
      if (book->LoadFromBookStream(stream, QString(), header)) {
        TOpenBook(book.get(), QString()).Open(nullptr);
        for (int p = 0; p < book->Count(); ++p)
          if (auto *page = dynamic_cast<TMetaPage *>(book->Pool()->Items(p))) MakeAndPaint(*page);
      }
    } catch (const Exception &) {
    }
    SetCurrentBook(nullptr);
  }
  ResetStampMaker(TCoreContext::Get());
  ResetStillMaker(TCoreContext::Get());
}

// ---- The run ----

// The processor time this thread has run, in seconds.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

struct TSeed {
  QString Name;
  QByteArray Bytes;
  std::function<void(const QByteArray &)> Read;
  double Seconds = 1e9;
};

std::vector<TSeed> Seeds() {
  const std::pair<const char *, std::function<void(const QByteArray &)>> targets[] = {
      {"fuzz_drawobj", DrawObjects},
      {"fuzz_figures", Figures},
      {"fuzz_teaching_tools", TeachingTools},
      {"fuzz_place_value", PlaceValue},
      {"fuzz_text_objects", TextObjects},
      {"fuzz_pictures", Pictures},
      {"fuzz_book", Book}};
  const QString only = qEnvironmentVariable("LUMORA_SEEDS");
  std::vector<TSeed> seeds;
  for (const auto &[target, read] : targets) {
    const QDir dir(QStringLiteral(LUMORA_CORPUS "/") + QString::fromLatin1(target));
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files, QDir::Name)) {
      QFile file(info.filePath());
      if (!file.open(QIODevice::ReadOnly)) std::abort();
      const QByteArray bytes = file.readAll();
      const QString name = QString::fromLatin1(target) + u'/' + info.fileName();
      if (bytes.isEmpty() || !name.contains(only)) continue;
      seeds.push_back({name, bytes, read});
    }
  }
  return seeds;
}

void BM_SeedReadDraw(benchmark::State &state) {
  static int argc = 1;
  static char name[] = "seed_draw_bench";
  static char *argv[] = {name, nullptr};
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("QT_FONT_DPI", "96", 1);
  new QGuiApplication(argc, argv);
  SetPixelsPerInch(96);
  test::StartTestCore({.RegisterClasses =
                           [](TObjClassList &aList) {
                             RegisterProgramClasses(aList);
                             test::RegisterPlainBookKinds(aList);
                           },
                       .SystemState = true,
                       .NoSleep = true,
                       .VersionsYes = true,
                       .Silent = true});
  fuzz::StoreToolPictures(QStringLiteral(LUMORA_STAMPS "/"));
  SetMode(smAuthor);
  PageFrame();
  const double blit = bench::BlitSeconds(kDefaultPageWidth, kDefaultPageHeight);
  std::vector<TSeed> seeds = Seeds();
  for (auto _ : state)
    for (int round = 0; round < kRounds; ++round)
      for (TSeed &seed : seeds) {
        PageCanvas().Canvas().Brush().SetColor(clWhite);
        PageCanvas().Canvas().FillRect(Rect(0, 0, kDefaultPageWidth, kDefaultPageHeight));
        const double start = ThreadSeconds();
        try {
          seed.Read(seed.Bytes);
        } catch (const std::exception &e) {
          std::fprintf(stderr, "%s: %s\n", qPrintable(seed.Name), e.what());
          std::abort();
        }
        seed.Seconds = std::min(seed.Seconds, ThreadSeconds() - start);
        // A book leaves an empty stamp store behind: the tools' pictures
        // go back for the next round.
        if (seed.Name.startsWith(QStringLiteral("fuzz_book/")))
          fuzz::StoreToolPictures(QStringLiteral(LUMORA_STAMPS "/"));
        benchmark::DoNotOptimize(PageCanvas().Image().constBits());
      }
  SetMode(smAuthor);
  std::sort(seeds.begin(), seeds.end(),
            [](const TSeed &a, const TSeed &b) { return a.Seconds > b.Seconds; });
  std::fprintf(stderr, "The slowest of %zu seeds (read and drawn; a frame is %.1f ms):\n",
               seeds.size(), kFrameSeconds * 1e3);
  for (size_t i = 0; i < std::min<size_t>(seeds.size(), 12); ++i)
    std::fprintf(stderr, "  %7.2f ms  x%.2f frame  %s\n", seeds[i].Seconds * 1e3,
                 seeds[i].Seconds / kFrameSeconds, qPrintable(seeds[i].Name));
  const double slowest = seeds.empty() ? 0 : seeds.front().Seconds;
  state.counters["slowest_ms"] = slowest * 1e3;
  state.counters["x_frame"] = slowest / kFrameSeconds;
  state.counters["x_blit"] = slowest / blit;
  state.counters["goal_x_blit"] = kFrameSeconds / blit;
  state.counters["over_frame"] = double(std::count_if(
      seeds.begin(), seeds.end(), [](const TSeed &s) { return s.Seconds > kFrameSeconds; }));
}
BENCHMARK(BM_SeedReadDraw)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
