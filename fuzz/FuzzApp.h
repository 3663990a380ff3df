#pragma once
// The offscreen application the fuzz targets need: objects read from stored
// data measure and draw text (the placeholder of an unknown kind writes its
// note), which needs Qt's font database. Each target is one translation
// unit and includes this once: it defines the target's initialiser.
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <array>
#include <cstdlib>
#include <functional>
#include <utility>

#include "app/ProgramClasses.h"
#include "core/book/Iterators.h"
#include "core/book/LmCompo.h"
#include "core/geometry/Geometry.h"
#include "core/model/MakeInfo.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/DisplayList.h"
#include "platform/media/MediaPlayer.h"
#include "platform/media/MediaSession.h"
#include "platform/system/PlatformContext.h"
#include "platform/system/Stream.h"
#include "tests/kinds/BookKinds.h"
#include "tests/kinds/FigureKinds.h"
#include "tests/kinds/TestStart.h"
#include "tests/support/StartedContext.h"

namespace lumora::fuzz {

inline void StartApplication(int *argc, char ***argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("QT_FONT_DPI", "96", 1);
  static QGuiApplication *app = new QGuiApplication(*argc, *argv);
  (void)app;
  // Sound objects and movies read from the data get no player: nothing is
  // played.
  SetMediaPlayerFactory(TPlatformContext::Get(), [] { return std::unique_ptr<IMediaPlayer>(); });
  SetMediaSessionFactory(TPlatformContext::Get(), [] { return std::unique_ptr<IMediaSession>(); });
  SetPixelsPerInch(96);
}

// Pays before the first input what only the first drawing of a run pays, so
// that no input is charged for it against the fuzzer's time limit: the
// pages of the program's code and libraries mapped on first use (hundreds
// of megabytes under the sanitizers), and the painter's, the fonts' and
// the display list's first drawing, replay and text.
inline void WarmUp() {
  QFile maps(QStringLiteral("/proc/self/maps"));
  if (maps.open(QIODevice::ReadOnly)) {
    const QList<QByteArray> lines = maps.readAll().split('\n');
    for (const QByteArray &line : lines) {
      const QList<QByteArray> fields = line.simplified().split(' ');
      if (fields.size() < 6 || !fields[1].startsWith("r-x") || !fields[5].startsWith('/')) continue;
      const QList<QByteArray> range = fields[0].split('-');
      if (range.size() != 2) continue;
      bool ok = false, ok2 = false;
      const quintptr from = range[0].toULongLong(&ok, 16);
      const quintptr to = range[1].toULongLong(&ok2, 16);
      if (!ok || !ok2) continue;
      volatile unsigned char sink = 0;
      for (quintptr at = from; at < to; at += 4096)
        sink = sink + *reinterpret_cast<const volatile unsigned char *>(at);
    }
  }
  TBitmap bitmap(96, 64);
  TDisplayList list;
  {
    TCanvas canvas(&list);
    for (TCanvas *onto : {&canvas, &bitmap.Canvas()}) {
      onto->TextOut(2, 2, QStringLiteral("あア漢字 123 abc"));
      onto->Rectangle(4, 20, 40, 40);
      onto->Ellipse(44, 20, 80, 40);
      const std::array<TPoint, 4> points{TPoint{2, 60}, TPoint{30, 44}, TPoint{60, 58},
                                         TPoint{90, 42}};
      onto->Polygon(points);
      onto->Polyline(points);
    }
    canvas.End();
  }
  QImage image = bitmap.Image();
  QPainter painter(&image);
  list.Play(painter);
}

// What a target sets up once for all its inputs (its core, its pictures),
// set by the target and run by the initialiser after the warm-up, so that
// no input pays for it.
inline std::function<void()> &TargetStart() {
  static std::function<void()> start;
  return start;
}

// The program's classes, then the kinds of the books the tests save (which
// seed the book readers' targets), drawn plainly: of two classes of one kind
// name the first is the one made.
inline void RegisterBookReaderClasses(TObjClassList &aList) {
  RegisterProgramClasses(aList);
  test::RegisterPlainBookKinds(aList);
}

// Starts the core as the book readers' targets run it: with the system's
// state, no sleeps, every version question answered OK and no messages.
inline void
StartBookReader(std::function<void(TObjClassList &)> aRegister = RegisterBookReaderClasses) {
  test::StartTestCore({.RegisterClasses = std::move(aRegister),
                       .SystemState = true,
                       .NoSleep = true,
                       .VersionsYes = true,
                       .Silent = true});
}

// Starts the core as the block-program targets run it: the program's
// classes and the test rectangle their blocks and animations move, with the
// system's state, no sleeps and no messages.
inline void StartProgramsCore() {
  test::StartTestCore({.RegisterClasses =
                           [](TObjClassList &aList) {
                             RegisterProgramClasses(aList);
                             aList.Add<test::TTestRect>();
                           },
                       .SystemState = true,
                       .NoSleep = true,
                       .Silent = true});
}

// Reads as the mode aMode reads: the making context and the system state
// both take it.
inline void SetReadingMode(TSysMode aMode) {
  TMakeInfo2::Get().SysMode = aMode;
  SysInfo().SetSysMode(aMode);
}

// Walks what was read as the book writer does (the media files), then
// writes it again.
inline void WalkAndSave(TLmCompo &aCompo) {
  for (TActKind act : {awMPEG, awSound}) {
    std::unique_ptr<TLmIterator> it = aCompo.CreateIterator(act);
    while (it && it->HasNext())
      it->GetFileName();
  }
  TMemoryStream out;
  aCompo.SaveToBookStream(out, QString());
}

} // namespace lumora::fuzz

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  lumora::fuzz::StartApplication(argc, argv);
  lumora::fuzz::WarmUp();
  if (lumora::fuzz::TargetStart()) lumora::fuzz::TargetStart()();
  return 0;
}

// A run allocates a few megabytes at most, so a 64 MB quarantine still holds
// every block a run frees until the run ends, and use after free is caught.
// The default 256 MB makes almost every allocation touch fresh pages, a
// third of the book target's time. Each allocation records the four
// innermost frames of its caller rather than thirty: a report still shows
// the whole stack of the bad access, and the book target runs a fifth
// faster. ASAN_OPTIONS still overrides this.
extern "C" const char *__asan_default_options() {
  return "quarantine_size_mb=64:malloc_context_size=4";
}
