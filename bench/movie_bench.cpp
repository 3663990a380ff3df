// A book whose first page holds a movie "動画" of about 20 MB (a real MP4
// made by ffmpeg, noise under a tone, its bytes carried inside the book) and
// four sounds (two sound buttons "ボタンサウンド" and two sound actions
// "音声", their WAV files kept in the book's media table), every object made
// through the class registry with the program's own classes; two more pages
// of figures. Each benchmark prints its ratio and its goal:
// - saving the book against a safe write of the same bytes (temporary file,
//   fsync, rename, folder fsync), both in each round: goal 1.25;
// - the media's extra time before the first page is shown while presenting
//   (the book opened cold and its first page painted, against its twin
//   without the movie and the sounds), over a cold read of the book file:
//   goal 1. The time after the page until the deferred work has ended (the
//   media files extracted, the movie's player made and started) is printed
//   beside it.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <QtEndian>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "bench/BenchKinds.h"
#include "bench/TempFolder.h"
#include "core/book/MetaBook.h"
#include "core/geometry/Geometry.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/MakeInfo.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "core/system/TempFiles.h"
#include "media/movie/MFPlayer.h"
#include "media/movie/MoviePlay.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/system/SafeSave.h"
#include "tests/kinds/TestStart.h"
#include "tests/support/StartedContext.h"

using namespace lumora;

namespace {

// About 20 MB: 8 s of noise at 20 Mbit/s.
constexpr int kMovieSeconds = 8;
constexpr int kSounds = 4;
constexpr int kPages = 3; // the common page, the media page and one more
constexpr int kFigures = 30;
constexpr double kSaveGoal = 1.25;
constexpr double kMediaGoal = 1.0;

using bench::TBenchBook;
using bench::TBenchPage;

// The page window the movie's controls are placed on.
class TMovieBenchSurface : public QWidget, public TBaseWindow {
public:
  TMovieBenchSurface() { resize(800, 600); }
  void Invalidate(const TRect &, bool) override {}
  TCanvas *Canvas() override { return nullptr; }
};

struct TBench {
  QTemporaryDir dir;
  QString movie;
  QStringList sounds;
  QString path;  // the book with the media
  QString plain; // its twin without them
  std::unique_ptr<TBenchBook> book;
  QByteArray bytes;
  TMovieBenchSurface *surface = nullptr;
};

// A movie of noise under a 440 Hz tone, made by ffmpeg.
bool MakeMovie(const QString &aFile) {
  QProcess ffmpeg;
  const QString seconds = QString::number(kMovieSeconds);
  ffmpeg.start(QStringLiteral("ffmpeg"),
               {"-y",
                "-loglevel",
                "error",
                "-f",
                "lavfi",
                "-i",
                "nullsrc=size=640x480:rate=25:duration=" + seconds + ",geq=random(1)*255:128:128",
                "-f",
                "lavfi",
                "-i",
                "sine=frequency=440:duration=" + seconds,
                "-c:v",
                "mpeg4",
                "-b:v",
                "20M",
                "-maxrate",
                "20M",
                "-bufsize",
                "4M",
                "-c:a",
                "aac",
                "-shortest",
                aFile});
  return ffmpeg.waitForFinished(300000) && ffmpeg.exitCode() == 0;
}

// A mono 16-bit WAV of aSeconds of a tone whose pitch differs with aTone.
bool WriteWav(const QString &aFile, int aTone, double aSeconds) {
  constexpr int kRate = 44100;
  const int samples = int(kRate * aSeconds);
  QByteArray wav(44 + samples * 2, '\0');
  char *d = wav.data();
  const auto put32 = [&](int at, quint32 v) { qToLittleEndian(v, d + at); };
  const auto put16 = [&](int at, quint16 v) { qToLittleEndian(v, d + at); };
  std::memcpy(d, "RIFF", 4);
  put32(4, quint32(wav.size() - 8));
  std::memcpy(d + 8, "WAVEfmt ", 8);
  put32(16, 16);
  put16(20, 1);
  put16(22, 1);
  put32(24, kRate);
  put32(28, kRate * 2);
  put16(32, 2);
  put16(34, 16);
  std::memcpy(d + 36, "data", 4);
  put32(40, quint32(samples * 2));
  for (int i = 0; i < samples; ++i)
    put16(44 + 2 * i, quint16(qint16(8000 * std::sin(2 * M_PI * (330 + 110 * aTone) * i / kRate))));
  QFile out(aFile);
  return out.open(QIODevice::WriteOnly) && out.write(wav) == wav.size();
}

// An object of kind aKind made through the class registry as the page
// editor makes it (aFile the file chosen for it), centred at (x, y).
std::unique_ptr<TCommonObj> MakeObject(const QString &aKind, const QString &aFile, double x,
                                       double y) {
  CreatingFileName() = aFile;
  std::unique_ptr<TCommonObj> obj = ObjClassList().CreateObject(aKind);
  CreatingFileName().clear();
  if (!obj) std::abort();
  obj->ReName(0);
  obj->Move(TRealPoint{x, y}, nullptr, false);
  if (!aFile.isEmpty() && aKind != u"動画") obj->Data(QStringLiteral("ファイル名"), {aFile});
  return obj;
}

// The book: on page 1 the movie and the sounds when aMedia, then figures on
// every page.
std::unique_ptr<TBenchBook> MakeBook(const TBench &aBench, bool aMedia) {
  std::unique_ptr<TBenchBook> book = NewObject<TBenchBook>();
  book->ReName(0);
  SetCurrentBook(book.get());
  for (int p = 0; p < kPages; ++p) {
    std::unique_ptr<TBenchPage> page = NewObject<TBenchPage>();
    page->Name = page->CreateName(true);
    TBenchPage *added = page.get();
    book->AddObj(std::move(page));
    if (p == 1 && aMedia) {
      added->AddObj(MakeObject(QStringLiteral("動画"), aBench.movie, 400, 300));
      for (int s = 0; s < kSounds; ++s)
        added->AddObj(MakeObject(s % 2 ? QStringLiteral("音声") : QStringLiteral("ボタンサウンド"),
                                 aBench.sounds[s], 60 + 90 * s, 560));
    }
    for (int k = 0; k < kFigures; ++k)
      added->AddObj(MakeObject(k % 2 ? QStringLiteral("楕円") : QStringLiteral("長方形"), QString(),
                               40 + (k % 10) * 70, 40 + (k / 10) * 50));
  }
  TOpenBook(book.get(), QString()).Open(nullptr);
  return book;
}

QByteArray ReadAll(const QString &aPath) {
  QFile file(aPath);
  if (!file.open(QIODevice::ReadOnly)) std::abort();
  return file.readAll();
}

TBench &Bench() {
  static TBench *bench = [] {
    static int argc = 1;
    static char name[] = "movie_bench";
    static char *argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    new QApplication(argc, argv);
    SetPixelsPerInch(96);
    test::StartTestCore({.RegisterClasses = bench::RegisterBenchBookClasses,
                         .SystemState = true,
                         .VersionsYes = true,
                         .Silent = true});
    auto *b = new TBench;
    bench::RemoveAtExit(b->dir.path());
    TTempFileList::Construct(TCoreContext::Get(), b->dir.path() + QStringLiteral("/data"),
                             QStringLiteral("Temp"), b->dir.path());
    b->movie = b->dir.path() + QStringLiteral("/movie.mp4");
    if (!MakeMovie(b->movie)) {
      std::fprintf(stderr, "movie_bench: ffmpeg could not make the movie\n");
      std::abort();
    }
    for (int s = 0; s < kSounds; ++s) {
      b->sounds << b->dir.path() + QStringLiteral("/sound%1.wav").arg(s);
      if (!WriteWav(b->sounds.back(), s, 1.5 + s)) std::abort();
    }
    // The controls go on the page window, as in the program.
    b->surface = new TMovieBenchSurface;
    b->surface->show();
    TMakeInfo2::Get().Base = b->surface;
    b->plain = b->dir.path() + QStringLiteral("/plain.lmm");
    if (!MakeBook(*b, false)->SaveToFile(b->plain, QString())) std::abort();
    b->book = MakeBook(*b, true);
    b->path = b->dir.path() + QStringLiteral("/movie.lmm");
    if (!b->book->SaveToFile(b->path, QString())) std::abort();
    b->bytes = ReadAll(b->path);
    return b;
  }();
  return *bench;
}

template <class F> double Seconds(F &&aRun) {
  const auto start = std::chrono::steady_clock::now();
  aRun();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Drops the file's pages from the page cache (written back first), so that
// the next read comes from the disk.
void DropFromCache(const QString &aPath) {
  const int fd = ::open(QFile::encodeName(aPath).constData(), O_RDONLY);
  if (fd < 0) std::abort();
  ::fsync(fd);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  ::close(fd);
}

double ColdReadSeconds(const QString &aPath) {
  DropFromCache(aPath);
  return Seconds([&] { benchmark::DoNotOptimize(ReadAll(aPath)); });
}

// Each round writes the bytes safely and saves the book; the save the
// iteration's time.
void BM_SaveBookWithMedia(benchmark::State &state) {
  TBench &b = Bench();
  SysInfo().SetSysMode(smAuthor);
  SetCurrentBook(b.book.get());
  const QString saved = b.dir.path() + QStringLiteral("/saved.lmm");
  const QString copy = b.dir.path() + QStringLiteral("/copy.lmm");
  double saves = 0, writes = 0;
  for (auto _ : state) {
    writes += Seconds([&] { SaveFileSafely(copy, b.bytes); });
    const double save = Seconds([&] {
      if (!b.book->SaveToFile(saved, QString())) std::abort();
    });
    state.SetIterationTime(save);
    saves += save;
  }
  if (ReadAll(saved) != b.bytes) std::abort(); // a save writes the same bytes
  state.counters["save_ratio"] = saves / writes;
  state.counters["goal"] = kSaveGoal;
  state.counters["safe_write_ms"] = writes * 1e3 / double(state.iterations());
  state.counters["book_bytes"] = double(b.bytes.size());
}
BENCHMARK(BM_SaveBookWithMedia)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

// The movie of a presented book's shown page.
TMoviePlay *ShownMovie(TBenchBook &aBook) {
  TMetaPage *page = aBook.Pages(aBook.Page());
  for (int i = 0; page && i < page->Count(); ++i)
    if (auto *movie = dynamic_cast<TMoviePlay *>(page->Items(i))) return movie;
  return nullptr;
}

struct TPresented {
  std::unique_ptr<TBenchBook> book;
  double shown = 0;    // seconds until the first page is painted
  double deferred = 0; // seconds from then until the deferred work ended
};

// Opens aPath cold while presenting, as a teacher starts a lesson: the
// book read and linked, its first page opened and painted with the page
// window's controls; then the events handled until the media's deferred
// work has ended (the media files extracted, a movie on the page started).
TPresented Present(TBench &aBench, const QString &aPath) {
  TPresented run;
  run.book = NewObject<TBenchBook>();
  SetCurrentBook(run.book.get());
  DropFromCache(aPath);
  SysInfo().SetSysMode(smExec);
  run.shown = Seconds([&] {
    QString header;
    if (!run.book->LoadFromFile(aPath, header)) std::abort();
    TOpenBook(run.book.get(), aPath).Open(nullptr);
    run.book->SetPage(1);
    TBitmap image(800, 600);
    image.SetPixelFormat(pf32bit);
    run.book->Pages(1)->Paint(image.Canvas());
    aBench.surface->repaint();
  });
  run.deferred = Seconds([&] {
    TempFileList().WaitThread();
    QElapsedTimer bound;
    bound.start();
    for (;;) {
      QApplication::processEvents();
      TMoviePlay *movie = ShownMovie(*run.book);
      const TMFPlayer *player = movie ? movie->Player() : nullptr;
      if (!movie || (player && player->GetState() != TCommand::CmdOpenPending &&
                     player->GetState() != TCommand::CmdReady))
        break;
      if (bound.hasExpired(20000)) {
        std::fprintf(stderr, "movie_bench: the movie's player never opened\n");
        std::abort();
      }
    }
  });
  SysInfo().SetSysMode(smAuthor);
  return run;
}

void BM_MediaBeforeFirstPage(benchmark::State &state) {
  TBench &b = Bench();
  double media = 0, plain = 0, reads = 0, deferred = 0;
  for (auto _ : state) {
    reads += ColdReadSeconds(b.path);
    plain += Present(b, b.plain).shown;
    TPresented run = Present(b, b.path);
    media += run.shown;
    deferred += run.deferred;
    state.SetIterationTime(run.shown);
    run.book.reset();
    SetCurrentBook(b.book.get());
  }
  const double rounds = double(state.iterations());
  state.counters["media_ratio"] = (media - plain) / reads;
  state.counters["goal"] = kMediaGoal;
  state.counters["media_extra_ms"] = (media - plain) * 1e3 / rounds;
  state.counters["cold_read_ms"] = reads * 1e3 / rounds;
  state.counters["deferred_ms"] = deferred * 1e3 / rounds;
}
BENCHMARK(BM_MediaBeforeFirstPage)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace
