// The book tool of the media end-to-end check (tests/e2e/scenarios/media.py) and of
// the book fuzz target's media seeds:
//   lumora_media_book write FILE        an author book of an 800 x 600 page
//                                       on a green common page, page 1
//                                       empty;
//   lumora_media_book seed FILE WAV     the same book with a sound action
//                                       "音声" and a sound button
//                                       "ボタンサウンド" of WAV on page 1,
//                                       and a movie "動画" of the file
//                                       "movie.mp4" beside WAV;
//   lumora_media_book read FILE         page 1's media objects, one line
//                                       each: "still NAME REVERSE" for a
//                                       still picture (REVERSE 1 when
//                                       mirrored), "sound KIND NAME" for a
//                                       sound object, "movie NAME SIZE SHA1"
//                                       for a movie and the bytes it
//                                       carries, "unread KIND" for a
//                                       record kept unread; then "media NAME" for
//                                       each file of the book's media table.
// Exits 1 when the book is not written or does not read.
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>

#include "core/drawable/CoreClasses.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/QvMediaPlay.h"
#include "core/system/TempFiles.h"
#include "media/movie/MoviePlay.h"
#include "media/sound/Sound.h"
#include "platform/system/Stream.h"
#include "presentation/StampButtons.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/OpenFile.h"
#include "tests/kinds/BookKinds.h"
#include "tests/kinds/TestStart.h"
#include "tests/smoke/BookTool.h"
#include "tests/support/StartedContext.h"

namespace {

using namespace lumora;

std::unique_ptr<TAuthorBook> NewBook() {
  std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
  NewEmptyBook(*book);
  book->WinWidth = 800;
  book->WinHeight = 600;
  book->Pages(0)->Param.FaceColor = 0x00C000; // $00BBGGRR: green
  return book;
}

bool Save(TAuthorBook &aBook, const QString &aFile) {
  const bool saved = aBook.SaveToFile(aFile, QString());
  aBook.CloseBook();
  SetCurrentBook(nullptr);
  return saved;
}

bool Seed(const QString &aFile, const QString &aWav) {
  std::unique_ptr<test::TBookTestBook> book = NewObject<test::TBookTestBook>();
  NewEmptyBook(*book);
  TMetaPage *page = book->Pages(1);
  const struct {
    const char *kind;
    TRealPoint at;
  } objects[] = {{"音声", {100, 100}}, {"ボタンサウンド", {300, 200}}, {"動画", {400, 300}}};
  for (const auto &o : objects) {
    // A movie takes its file from the creating file name: the WAV's
    // neighbour "movie.mp4", when there is one.
    CreatingFileName() = QFileInfo(aWav).absolutePath() + QStringLiteral("/movie.mp4");
    std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(QString::fromUtf8(o.kind));
    CreatingFileName().clear();
    if (!made) return false;
    made->Move(o.at);
    made->ReName(0);
    TCommonObj *placed = page->AddObj(std::move(made));
    placed->Data(QStringLiteral("ファイル名"), {aWav});
  }
  // The book as the reader's stream holds it, without the file's extras.
  TMemoryStream stream;
  book->SaveToBookStream(stream, QString());
  book->CloseBook();
  SetCurrentBook(nullptr);
  QFile out(aFile);
  return out.open(QIODevice::WriteOnly) &&
         out.write(stream.Bytes()) == qint64(stream.Bytes().size());
}

bool Read(const QString &aFile) {
  std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
  QString header;
  const bool read = book->LoadFromFile(aFile, header) && book->Count() > 1;
  if (read) {
    TMetaPage *page = book->Pages(1);
    for (int i = 0; i < page->Count(); ++i) {
      TCommonObj *obj = page->Items(i);
      const QString kind = obj->Param.ObjName;
      QVariantList value;
      obj->Value(QStringLiteral("固有値"), value);
      const QString name = value.isEmpty() ? QString() : value.front().toString();
      if (auto *movie = dynamic_cast<TMoviePlay *>(obj))
        std::printf("movie %s %lld %s\n", qPrintable(QFileInfo(movie->Param.Text).fileName()),
                    static_cast<long long>(movie->MovieData().size()),
                    QCryptographicHash::hash(movie->MovieData(), QCryptographicHash::Sha1)
                        .toHex()
                        .constData());
      else if (!dynamic_cast<IQvMediaPlay *>(obj))
        std::printf("unread %s\n", qPrintable(kind));
      else if (kind == u"静止画")
        std::printf("still %s %d\n", qPrintable(name),
                    obj->Param.Transform().Contains(tfLineSym) ? 1 : 0);
      else if (kind == u"音声" || kind == u"ボタンサウンド")
        std::printf("sound %s %s\n", qPrintable(kind), qPrintable(QFileInfo(name).fileName()));
    }
    TTempFileList &list = TempFileList();
    list.WaitThread();
    for (const TTempFile &file : list.FileList())
      std::printf("media %s\n", qPrintable(file.Name));
  }
  book->CloseBook();
  SetCurrentBook(nullptr);
  return read;
}

} // namespace

int main(int argc, char **argv) {
  const QByteArray verb = argc >= 2 ? QByteArray(argv[1]) : QByteArray();
  if (!((verb == "write" && argc == 3) || (verb == "read" && argc == 3) ||
        (verb == "seed" && argc == 4))) {
    std::fprintf(stderr, "usage: lumora_media_book write|read FILE | seed FILE WAV\n");
    return 2;
  }
  QGuiApplication app(argc, argv);
  // Start-up may change the current folder.
  const QString file = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
  const QString wav =
      argc == 4 ? QFileInfo(QString::fromLocal8Bit(argv[3])).absoluteFilePath() : QString();
  if (verb == "seed")
    // Without the thumbnail kind the book draws no thumbnail: a seed small
    // enough for the fuzz target's input limit.
    test::StartTestCore({.RegisterClasses =
                             [](TObjClassList &aList) {
                               RegisterCoreClasses(aList);
                               test::RegisterPlainBookKinds(aList);
                               RegisterStampButtonClasses(aList);
                               RegisterSoundClasses(aList);
                               RegisterMovieClasses(aList);
                             },
                         .SystemState = true});
  else
    tool::StartBookTool();
  QTemporaryDir temp;
  TTempFileList::Construct(TCoreContext::Get(), temp.path(), QStringLiteral("Temp"), temp.path());
  bool done = false;
  if (verb == "write") {
    std::unique_ptr<TAuthorBook> book = NewBook();
    done = Save(*book, file);
  } else if (verb == "seed") {
    done = Seed(file, wav);
  } else {
    done = Read(file);
  }
  if (!done) std::fprintf(stderr, "lumora_media_book: %s failed\n", argv[1]);
  TCoreContext::Get().Free<TTempFileList>();
  TCoreContext::Reset();
  return done ? 0 : 1;
}
