#pragma once
// The offscreen application the fuzz targets need: objects read from stored
// data measure and draw text (the placeholder of an unknown kind writes its
// note), which needs Qt's font database. Each target is one translation
// unit and includes this once: it defines the target's initialiser.
#include <QGuiApplication>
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
#include "platform/media/MediaPlayer.h"
#include "platform/media/MediaSession.h"
#include "platform/system/Stream.h"
#include "tests/kinds/BookKinds.h"
#include "tests/kinds/TestStart.h"

namespace lumora::fuzz {

inline void StartApplication(int *argc, char ***argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("QT_FONT_DPI", "96", 1);
  static QGuiApplication *app = new QGuiApplication(*argc, *argv);
  (void)app;
  // Sound objects and movies read from the data get no player: nothing is
  // played.
  SetMediaPlayerFactory([] { return std::unique_ptr<IMediaPlayer>(); });
  SetMediaSessionFactory([] { return std::unique_ptr<IMediaSession>(); });
  SetPixelsPerInch(96);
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
