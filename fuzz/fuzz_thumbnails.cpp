// Fuzzes the readers of the thumbnail lists: the picture-folder cache
// ("Thumbnails.dat"), the stamp cache ("StampList.thm") read in catalogue
// order, the stamp catalogue ("Stamp.cds"), and the stored thumbnail and
// description of a book or part file (LoadFileThumb, GetDescription). The
// first byte chooses the reader, the rest is the file. Bad data must end
// in fewer entries, an exception of the project or a false answer, never in
// a crash, a read out of bounds, a hang or a huge allocation.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/ProgramClasses.h"
#include "author_windows/StampCatalogue.h"
#include "author_windows/ThumbCache.h"
#include "author_windows/Thumbnails.h"
#include "core/book/BookClasses.h"
#include "core/drawable/CoreClasses.h"
#include "core/geometry/Geometry.h"
#include "core/model/CoreContext.h"
#include "platform/graphics/Picture.h"
#include "platform/system/Exception.h"
#include "platform/system/Stream.h"
#include "tests/kinds/BookKinds.h"
#include "tests/kinds/TestStart.h"

using namespace lumora;

namespace {

void RegisterClasses(TObjClassList &aList) {
  // The program's classes come first: of two classes of one kind name the
  // first is the one made.
  RegisterProgramClasses(aList);
  test::RegisterPlainBookKinds(aList);
}

// The stamp folder of the stamp cache: two stamps of the catalogue exist.
QTemporaryDir *gStamps = nullptr;

void Start() {
  test::StartTestCore({.RegisterClasses = RegisterClasses,
                       .SystemState = true,
                       .NoSleep = true,
                       .VersionsYes = true,
                       .Silent = true});
  gStamps = new QTemporaryDir;
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(Qt::red);
  image.save(gStamps->path() + "/a.png");
  image.save(gStamps->path() + "/b.bmp");
  TCoreContext::Get().StampFolder = gStamps->path() + "/";
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("QT_FONT_DPI", "96", 1);
  static QApplication *app = new QApplication(*argc, *argv); // the tables are widgets
  (void)app;
  SetPixelsPerInch(96);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool started = (Start(), true);
  (void)started;
  if (size < 1) return 0;
  const QByteArray bytes(reinterpret_cast<const char *>(data) + 1, int(size - 1));
  TMemoryStream stream;
  stream.SetBytes(bytes);
  switch (data[0] % 4) {
  case 0: {
    std::unique_ptr<TSmallThumbs> list = NewObject<TSmallThumbs>();
    TThumbMaker(list.get(), gStamps->path()).LoadThumbStream(stream, gStamps->path());
    for (int i = 0; i < list->Count(); ++i)
      (void)TThumbMaker::EntryBytes(*list->Items(i));
    break;
  }
  case 1: {
    TStampCatalogue catalogue;
    catalogue.Append({"x", "A", "a.png", "", "", 10});
    catalogue.Append({"x", "C", "c.png", "", "", 10});
    catalogue.Append({"y", "B", "b.bmp", "", "", 10});
    std::unique_ptr<TSmallThumbs> list = NewObject<TSmallThumbs>();
    list->LoadStampCache(stream, catalogue);
    break;
  }
  case 2: {
    TStampCatalogue catalogue;
    try {
      catalogue.ReadBytes(bytes);
      (void)catalogue.ToBytes();
    } catch (const Exception &) {
    }
    break;
  }
  default: {
    std::unique_ptr<test::TBookTestBook> book = NewObject<test::TBookTestBook>();
    try {
      TPicture picture;
      book->LoadFileThumb(stream, picture);
      (void)book->GetDescription(stream);
    } catch (const Exception &) {
    }
    break;
  }
  }
  return 0;
}
