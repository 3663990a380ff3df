// The thumbnail caches: byte layout, reading back from another folder,
// folder fills with and without rebuilding, the progress window, the stamp
// cache, recent stamps, class icons, part files and books, bad cache
// files, and the deferred fill that decodes a listed folder's pictures.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "author_windows/StampCatalogue.h"
#include "author_windows/ThumbCache.h"
#include "author_windows/ThumbFiller.h"
#include "core/model/CoreContext.h"
#include "media/stills/Illust.h"
#include "platform/system/LittleEndian.h"
#include "platform/system/Registry.h"
#include "tests/author_windows/ThumbFixture.h"
#include "tests/support/EventWait.h"

namespace lumora::test {
namespace {

// A scripted progress window: answers OK or Cancel to the modal showing
// and stops the rebuild at one file.
struct FakeProgress : IProgress {
  // Kept outside the window because each rebuild makes a window of its own; the counts therefore
  // add up over all rebuilds of one test.
  struct Log {
    int made = 0, modal = 0, advanced = 0;
    QString message;
  };
  // Counting here tells whether a rebuild was begun at all: a folder shown from its cache leaves
  // made unchanged.
  FakeProgress(Log &aLog, bool aOk, int aStopAt) : log(aLog), ok(aOk), stopAt(aStopAt) {
    ++log.made;
  }
  void Init(const QString &, const QString &aMessage, bool) override { log.message = aMessage; }
  void Start(int) override {}
  bool ShowModal() override {
    ++log.modal;
    return ok;
  }
  void Show() override {}
  // The call that brings the shared count to stopAt is refused. With stopAt 2 the first file
  // passes and the second stops the fill; with 0 nothing is stopped, since the count is at least 1
  // when compared.
  bool Advance(const QString &) override { return ++log.advanced != stopAt; }
  bool DoSave() const override { return true; }
  Log &log;
  bool ok;
  int stopAt;
};

// Every test gets an empty picture folder and a progress log of its own. Makers come from Maker(),
// which puts the scripted window in place of the real one, so no test waits for a click.
class ThumbCacheTest : public ThumbFixture {
protected:
  void SetUp() override {
    ThumbFixture::SetUp();
    folder_ = dir_.path() + "/pictures";
    QDir().mkpath(folder_);
  }
  // The factory runs after this method has returned, so it holds the two answers by value. It also
  // holds the fixture for progress_, so a maker must not outlive the test.
  TThumbMaker Maker(TThumbnails *aList, const QString &aFolder, bool aOk = true, int aStopAt = 0) {
    TThumbMaker maker(aList, aFolder);
    maker.ProgressFactory = [this, aOk, aStopAt] {
      return std::make_unique<FakeProgress>(progress_, aOk, aStopAt);
    };
    return maker;
  }
  QString Cache() const { return folder_ + "/Thumbnails.dat"; }
  // A file that does not open gives no bytes, so comparing it with expected content fails instead
  // of passing unnoticed.
  static QByteArray FileBytes(const QString &aPath) {
    QFile file(aPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // (20, 20) is the middle of a 41 x 41 cell. The cast is unchecked: use it only on entries whose
  // graphic is a TBitmap. A TColor has red in its low byte, so 0xFF0000 in the tests is blue.
  static TColor Centre(const TThumbnail *aThumb) {
    return static_cast<const TBitmap *>(aThumb->Maker()->Graphic())->Pixel(20, 20);
  }

  QString folder_;
  FakeProgress::Log progress_;
};

TEST_F(ThumbCacheTest, EntryIsWrittenByteExactAndReadBackFromAnotherFolder) {
  TSmallThumbs *list = NewList<TSmallThumbs>();
  std::unique_ptr<TSmallThumb> thumb = NewObject<TSmallThumb>();
  thumb->FilePath = "d:/x/a.bmp";
  thumb->Caption = "あ";
  thumb->Hint = "h";
  thumb->ObjName = "k";
  thumb->OrgRect = {0, 0, 32, 0};
  list->AddObj(std::move(thumb));
  ASSERT_TRUE(Maker(list, folder_).SaveThumbFile(folder_, "Thumbnails.dat"));
  // The first number is the entry count, the second the size of the entry without the size field
  // itself: 14 + 6 + 5 + 5 bytes for the four texts and 4 + 4 for the two numbers make 38, or
  // 0x26. The 0x20 is the right edge 32 of OrgRect, and the closing 0 says that no picture
  // follows.
  const QByteArray expected = QByteArray::fromHex("01000000"
                                                  "26000000"
                                                  "0a000000643a2f782f612e626d70"
                                                  "0200000082a0"
                                                  "0100000068"
                                                  "010000006b"
                                                  "20000000"
                                                  "00000000");
  EXPECT_EQ(FileBytes(Cache()).toHex(), expected.toHex());

  const QString other = dir_.path() + "/other";
  QDir().mkpath(other);
  ASSERT_TRUE(QFile::copy(Cache(), other + "/Thumbnails.dat"));
  TSmallThumbs *read = NewList<TSmallThumbs>();
  Maker(read, other).LoadThumbFile(other, "Thumbnails.dat");
  ASSERT_EQ(read->Count(), 1);
  // The stored path was d:/x/a.bmp. Only its file name is used and joined to the folder the cache
  // is read from, so a folder can be moved together with its cache.
  EXPECT_EQ(read->Items(0)->FilePath, other + "/a.bmp");
  EXPECT_EQ(read->Items(0)->Caption, QStringLiteral("あ"));
  EXPECT_EQ(read->Items(0)->ObjName, QStringLiteral("k"));
  EXPECT_EQ(read->Items(0)->OrgRect.Right, 32);
}

TEST_F(ThumbCacheTest, PictureFolderIsShownFromItsCacheUntilTheCountsDiffer) {
  WriteImage(folder_, "a.jpg", 60, 60, Qt::red);
  WriteImage(folder_, "b.png", 20, 80, Qt::blue);
  WriteImage(folder_, "c.bmp", 41, 41, Qt::green);
  WriteBytes(folder_ + "/skip.txt", "not listed");
  TSmallThumbs *list = NewList<TSmallThumbs>();
  Maker(list, folder_).CreateThumbFile("静止画");
  EXPECT_EQ(progress_.made, 1);
  EXPECT_EQ(progress_.modal, 1);
  // The folder holds four files; skip.txt is not counted.
  EXPECT_EQ(progress_.message, QStringLiteral("3個のサムネールを作成します。"));
  ASSERT_EQ(list->Count(), 3);
  EXPECT_EQ(list->Items(1)->Caption, QStringLiteral("b"));
  EXPECT_EQ(list->Items(1)->Hint, QStringLiteral("b.png"));
  EXPECT_EQ(list->Items(1)->ObjName, QStringLiteral("静止画"));
  // OrgRect keeps the width of the picture file, here 20, and not that of the cell.
  EXPECT_EQ(list->Items(1)->OrgRect.Right, 20);
  ASSERT_TRUE(QFileInfo::exists(Cache()));

  // Same count, files exchanged: shown from the cache, nothing decoded.
  WriteBytes(folder_ + "/a.jpg", "not a picture");
  // Three files against three cached entries: the cache is taken as it is, without looking into
  // the files, so a.jpg keeps its entry although it no longer decodes.
  Maker(list, folder_).CreateThumbFile("静止画");
  EXPECT_EQ(progress_.made, 1);
  ASSERT_EQ(list->Count(), 3);
  EXPECT_EQ(Centre(list->Items(1)), TColor(0xFF0000));
  EXPECT_EQ(list->Items(0)->FilePath, folder_ + "/a.jpg");
  EXPECT_EQ(list->Items(1)->OrgRect.Right, 20);

  // ".svg" and ".wmf" files are listed but get no entry: rebuilt every time.
  WriteBytes(folder_ + "/d.svg", "<svg/>");
  WriteBytes(folder_ + "/e.wmf", "wmf");
  // Five files are listed but only b.png and c.bmp get entries. The cache then holds two against
  // five, so the second round rebuilds again.
  for (int round = 0; round < 2; ++round) {
    Maker(list, folder_).CreateThumbFile("静止画");
    EXPECT_EQ(progress_.made, 2 + round);
    EXPECT_EQ(list->Count(), 2) << "the unreadable a.jpg, d.svg and e.wmf have none";
  }
  // A kind the table does not hold leaves the list as it is.
  Maker(list, folder_).CreateThumbFile("音楽");
  EXPECT_EQ(list->Count(), 2);
}

TEST_F(ThumbCacheTest, CancellingEndsTheFillAndWritesNothing) {
  for (const char *name : {"a.png", "b.png", "c.png"})
    WriteImage(folder_, name, 41, 41, Qt::red);
  TSmallThumbs *list = NewList<TSmallThumbs>();
  // A refusal in the dialog comes before the first file, so Advance is not called. That also
  // leaves the shared count at 0 for the run below, whose stop at 2 depends on it.
  Maker(list, folder_, false).CreateThumbFile("静止画");
  EXPECT_EQ(progress_.modal, 1);
  EXPECT_EQ(progress_.advanced, 0);
  EXPECT_EQ(list->Count(), 0);

  // a.png is finished when the second Advance is refused. A cache with one entry of three must not
  // be written.
  Maker(list, folder_, true, 2).CreateThumbFile("静止画");
  EXPECT_EQ(list->Count(), 1) << "the entries made so far stay";
  EXPECT_FALSE(QFileInfo::exists(Cache()));
}

TEST_F(ThumbCacheTest, ProgressWindowStopsWhenCancelled) {
  TProgress progress;
  progress.Init("サムネール作成", "3個のサムネールを作成します。", true);
  progress.Start(3);
  // The refused call does not count either: after Show the next file is still number 1 of 3.
  EXPECT_FALSE(progress.Advance("a")) << "not shown yet";
  progress.Show();
  EXPECT_TRUE(progress.Advance("a.png"));
  EXPECT_EQ(progress.Position(), 1);
  EXPECT_EQ(progress.Label1->text(), QStringLiteral("1/3  a.png"));
  EXPECT_TRUE(progress.DoSave());
  QTest::mouseClick(progress.NObtn, Qt::LeftButton);
  EXPECT_FALSE(progress.Advance("b.png"));
}

TEST_F(ThumbCacheTest, SoundAndMovieFoldersAreNeverCachedAndShowTheirSize) {
  // The two sizes fall on either side of a million bytes, where the label changes from K to M.
  WriteBytes(folder_ + "/a.wav", QByteArray(2500000, 'x'));
  WriteBytes(folder_ + "/b.mp3", QByteArray(999999, 'x'));
  TSmallThumbs *list = NewList<TSmallThumbs>();
  Maker(list, folder_).CreateThumbFile("音");
  EXPECT_EQ(progress_.modal, 0) << "no confirming dialog";
  EXPECT_EQ(progress_.advanced, 2);
  ASSERT_EQ(list->Count(), 2);
  // A sound has no width of its own, so the entry takes the cell's size.
  EXPECT_EQ(list->Items(0)->OrgRect, TRect({0, 0, 41, 41}));
  EXPECT_EQ(list->Items(0)->ObjName, QStringLiteral("音"));
  const auto *picture = static_cast<const TBitmap *>(list->Items(0)->Maker()->Graphic());
  EXPECT_TRUE(HasColor(*picture, {0, 14, 41, 41}, 0xFF0000)) << "the blue labels";
  EXPECT_FALSE(QFileInfo::exists(Cache()));
  Maker(list, folder_).CreateThumbFile("音");
  EXPECT_EQ(progress_.made, 2) << "rebuilt at every showing";

  struct Case {
    int64_t bytes;
    const char *label;
  } cases[] = {{2500000, "2M"}, {3500000, "4M"}, {999999, "999K"}, {1000000, "1M"}, {999, "0K"}};
  for (const Case &c : cases)
    EXPECT_EQ(MediaSizeLabel(c.bytes), QString(c.label)) << c.bytes;
}

TEST_F(ThumbCacheTest, StampCacheIsBuiltFromTheCatalogueAndLoadedUnderAFilter) {
  TCoreContext::Get().StampFolder = folder_ + "/";
  WriteImage(folder_, "a.png", 80, 80, Qt::red);
  WriteImage(folder_, "b.png", 80, 80, Qt::green);
  QDir().mkpath(folder_ + "/Thumbs");
  // The copy in Thumbs differs in colour from the b.png beside it, so the centre pixel tells which
  // of the two was used.
  WriteImage(folder_ + "/Thumbs", "b.png", 41, 41, Qt::blue);
  WriteBytes(folder_ + "/d.svg", "<svg/>");
  TStampCatalogue catalogue;
  catalogue.Append({"動物", "A", "a.png", "ha", "", 80});
  catalogue.Append({"乗物", "C", "c.png", "hc", "", 70});
  catalogue.Append({"動物", "B", "b.png", "hb", "", 90});
  catalogue.Append({"乗物", "D", "d.svg", "hd", "", 60});
  TSmallThumbs *list = NewList<TSmallThumbs>();
  // Of four records two get entries: c.png is missing and reported, d.svg is left out without a
  // message.
  Maker(list, folder_).CreateThumbFile("StampList.thm", catalogue);
  EXPECT_EQ(box_->shown, QStringList({folder_ + "/c.png が見つかりません。"}));
  ASSERT_EQ(list->Count(), 2);
  EXPECT_EQ(list->Items(1)->FilePath, QStringLiteral("b.png"));
  EXPECT_EQ(list->Items(1)->ObjName, QStringLiteral("スタンプ"));
  EXPECT_EQ(Centre(list->Items(1)), TColor(0xFF0000)) << "the Thumbs copy is preferred";
  ASSERT_TRUE(QFileInfo::exists(folder_ + "/StampList.thm"));
  box_->shown.clear();
  // A rebuild would report c.png again, so silence shows that the existing file was kept.
  Maker(list, folder_).CreateThumbFile("StampList.thm", catalogue);
  EXPECT_TRUE(box_->shown.isEmpty()) << "an existing cache is kept";

  TSmallThumbs *shown = NewList<TSmallThumbs>();
  catalogue.SetFilter({{"動物"}, {}, {}});
  catalogue.SetFiltered(true);
  // While the cache was built the entries held bare file names; loading joins them to the folder.
  // The width 90 comes from the catalogue record, as the picture itself is 80 wide.
  shown->LoadFromFile(folder_ + "/StampList.thm", catalogue);
  ASSERT_EQ(shown->Count(), 2);
  EXPECT_EQ(shown->Items(0)->Caption, QStringLiteral("A"));
  EXPECT_EQ(shown->Items(1)->Caption, QStringLiteral("B"));
  EXPECT_EQ(shown->Items(1)->OrgRect.Right, 90);
  EXPECT_EQ(shown->Items(1)->FilePath, folder_ + "/b.png");

  catalogue.SetFilter({{"乗物"}, {}, {}});
  // The same list is loaded again: its two earlier entries have to go even though nothing takes
  // their place.
  shown->LoadFromFile(folder_ + "/StampList.thm", catalogue);
  EXPECT_EQ(shown->Count(), 0) << "c.png is gone, d.svg has no entry";
}

TEST_F(ThumbCacheTest, MissingStampFolderGivesOneMessageAndWritesNothing) {
  TStampCatalogue catalogue;
  for (const char *file : {"a.png", "b.png", "c.png"})
    catalogue.Append({"x", "c", file, "h", "", 1});
  const QString missing = dir_.path() + "/nostamps";
  TSmallThumbs *list = NewList<TSmallThumbs>();
  Maker(list, missing).CreateThumbFile("StampList.thm", catalogue);
  // The folder is checked before its files, so three records give one message and not three. The
  // folder is not created for the cache either.
  EXPECT_EQ(box_->shown, QStringList({missing + "/ がありません。"}));
  EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST_F(ThumbCacheTest, RecentStampsComeFromTheRegistryWithTheCellWidth) {
  auto registry = std::make_unique<TMemoryRegistry>();
  const QString key = "SOFTWARE\\Korvane\\LumoraEx\\RecentStamps";
  WriteImage(folder_, "a.png", 120, 120, Qt::red);
  WriteImage(folder_, "z.png", 30, 30, Qt::blue);
  // Entries are found by number, and gaps do not end the search: 1 and 2 are absent, 3 names a
  // missing file, and 17 is still read. Number 18 lies past the last one looked at, although its
  // file exists.
  registry->WriteString(key + "0", "File", folder_ + "/a.png");
  registry->WriteString(key + "0", "Caption", "赤");
  registry->WriteString(key + "0", "Hint", "ヒント");
  registry->WriteString(key + "3", "File", folder_ + "/gone.png");
  registry->WriteString(key + "17", "File", folder_ + "/z.png");
  registry->WriteString(key + "18", "File", folder_ + "/a.png");
  SetRegistry(std::move(registry));
  TSmallThumbs *list = NewList<TSmallThumbs>();
  list->LoadFromRegistry();
  // Taken out before the first ASSERT, which may leave the test early; otherwise the scripted
  // registry would stay in place for later tests.
  SetRegistry(nullptr);
  ASSERT_EQ(list->Count(), 2);
  EXPECT_EQ(list->Items(0)->Caption, QStringLiteral("赤"));
  EXPECT_EQ(list->Items(0)->Hint, QStringLiteral("ヒント"));
  EXPECT_EQ(list->Items(0)->ObjName, QStringLiteral("スタンプ"));
  // The picture is 120 wide, but a recent stamp gets the fixed cell width instead.
  EXPECT_EQ(list->Items(0)->OrgRect.Right, 59);
  EXPECT_EQ(list->Items(1)->FilePath, folder_ + "/z.png");
  EXPECT_EQ(Centre(list->Items(1)), TColor(0xFF0000));
}

TEST_F(ThumbCacheTest, ClassIconsComeFromTheResourcesOrAreDrawn) {
  TStampCatalogue objects;
  // The fifth text names the class and becomes the entry's ObjName; the caption and the picture
  // file are separate from it, so one class can be listed twice.
  objects.Append({"図形", "矩形", "BACK_SOUND.bmp", "h", "テスト矩形", 0});
  objects.Append({"スタンプ", "印", "BACK_SOUND.bmp", "h", "スタンプ", 0});
  objects.Append({"図形", "無", "BACK_SOUND.bmp", "h", "無い種類", 0});
  objects.Append({"図形", "絵無", "NO_SUCH_ICON.bmp", "h", "テスト矩形", 0});
  TSmallThumbs *list = NewList<TSmallThumbs>();
  list->LoadThumbFromResource(TCoreContext::Get(), objects);
  // Stamps and kinds outside the palette are left out; a class whose
  // picture the program lacks is listed with one drawn for it.
  ASSERT_EQ(list->Count(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(list->Items(i)->ObjName, QStringLiteral("テスト矩形"));
    EXPECT_FALSE(list->Items(i)->GetGraphic()->Empty());
  }
  EXPECT_EQ(list->Items(0)->Caption, QStringLiteral("矩形"));
  EXPECT_EQ(list->Items(1)->Caption, QStringLiteral("絵無"));
  EXPECT_EQ(list->Items(1)->FilePath, QStringLiteral("NO_SUCH_ICON.bmp"));
}

TEST_F(ThumbCacheTest, BooksOfAFolderByTheirStoredThumbnailsNonBooksSkipped) {
  const QString path = folder_ + "/book1.lmm2";
  ASSERT_TRUE(book_->SaveToFile(path, QString()));
  WriteBytes(folder_ + "/junk.lmm2", "this is no book at all");
  // A second book does the reading, so book_, which was saved above, is not loaded over.
  std::unique_ptr<TAuthorBook> reader = NewObject<TAuthorBook>();
  TBookshelf *shelf = NewList<TBookshelf>();
  shelf->CreateThumb(*reader, folder_, {".lmm2"}, true);
  ASSERT_EQ(shelf->Count(), 1);
  EXPECT_EQ(shelf->Items(0)->Caption, QStringLiteral("book1"));
  EXPECT_EQ(shelf->Items(0)->Param.Text, path);
  EXPECT_TRUE(box_->shown.isEmpty());

  // The user-part folder: pictures by kind, part files that do not read
  // skipped silently, no ".png".
  WriteImage(folder_, "pic.bmp", 41, 41, Qt::red);
  WriteImage(folder_, "pic2.png", 41, 41, Qt::red);
  WriteBytes(folder_ + "/part.lmo", "not a part");
  TSmallThumbs *parts = NewList<TSmallThumbs>();
  Maker(parts, folder_).CreateUserFileThumb(*reader);
  // Only pic.bmp remains: the books, the .png and the unreadable part in the same folder give no
  // entry.
  ASSERT_EQ(parts->Count(), 1);
  EXPECT_EQ(parts->Items(0)->ObjName, QStringLiteral("静止画"));
  EXPECT_TRUE(box_->shown.isEmpty());
}

// Builds a cache file from entries given as raw bytes.
QByteArray CacheOf(int32_t aCount, const std::vector<QByteArray> &aEntries) {
  // The count is passed separately from the entries so that a case can claim more than the file
  // holds.
  QByteArray bytes;
  le::Append<int32_t>(bytes, aCount);
  for (const QByteArray &e : aEntries)
    bytes += e;
  return bytes;
}
QByteArray Sized(const QByteArray &aEntry) {
  QByteArray bytes;
  // The size covers the entry's own bytes, not these four; the cases below that use Int in its
  // place write a wrong size.
  le::Append<int32_t>(bytes, int32_t(aEntry.size()));
  return bytes + aEntry;
}
QByteArray Str(const QByteArray &aText) {
  QByteArray bytes;
  // The length is true here. Cases with a false one write Int and the bytes themselves.
  le::Append<int32_t>(bytes, int32_t(aText.size()));
  return bytes + aText;
}
QByteArray Int(int32_t aValue) {
  QByteArray bytes;
  le::Append<int32_t>(bytes, aValue);
  return bytes;
}

TEST_F(ThumbCacheTest, BadCacheFilesLoseNothingAndNeverReadOutside) {
  // Four texts, the width 7 and a 0 for "no picture". That is 31 bytes, or 35 with the size field.
  const QByteArray good = Str("a.bmp") + Str("A") + Str("") + Str("k") + Int(7) + Int(0);
  // Damage has two outcomes. A wrong entry size, or a picture longer than its entry, ends the
  // reading there, and the good entry behind it is lost too. A bad text or an undecodable picture
  // inside a correct size keeps the entry with what was read before. In "truncated", 4 + 35 bytes
  // cover the first entry, and the 21 bytes left of 60 are too few for the second.
  struct Case {
    const char *what;
    QByteArray file;
    int entries;
    QString firstCaption;
  } cases[] = {
      {"good", CacheOf(2, {Sized(good), Sized(good)}), 2, "A"},
      {"entry size 0", CacheOf(2, {Int(0), Sized(good)}), 0, ""},
      {"negative size", CacheOf(1, {Int(-5) + good}), 0, ""},
      {"size past the end", CacheOf(1, {Int(1000) + good}), 0, ""},
      {"count larger than the entries", CacheOf(9, {Sized(good)}), 1, "A"},
      {"truncated", CacheOf(2, {Sized(good), Sized(good)}).left(60), 1, "A"},
      {"over-long string", CacheOf(1, {Sized(Int(200000) + QByteArray(20, 'x'))}), 1, ""},
      {"string past the entry", CacheOf(1, {Sized(Str("a") + Int(50) + "xy")}), 1, ""},
      {"picture past its entry",
       CacheOf(2, {Sized(Str("a") + Str("P") + Str("") + Str("") + Int(1) + Str("bmp") + Int(5000) +
                         "BM"),
                   Sized(good)}),
       0, ""},
      {"picture that does not decode",
       CacheOf(1, {Sized(Str("a") + Str("P") + Str("") + Str("") + Int(1) + Str("png") + Int(4) +
                         "junk")}),
       1, "P"},
      {"empty file", QByteArray(), 0, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(Cache(), c.file);
    TSmallThumbs *list = NewList<TSmallThumbs>();
    Maker(list, folder_).LoadThumbFile(folder_, "Thumbnails.dat");
    // Stops the case on a wrong count, so Items(0) below is not asked for in a list that came out
    // empty.
    ASSERT_EQ(list->Count(), c.entries);
    if (c.entries > 0) EXPECT_EQ(list->Items(0)->Caption, c.firstCaption);
  }
}

// Whether the entry has a picture yet.
bool HasPictureOfCache(const TThumbnail *aThumb) {
  // Unlike Centre, this has to cope with an entry without a graphic or with one of another type;
  // the cast gives null for both.
  const auto *bitmap = dynamic_cast<const TBitmap *>(aThumb->Maker()->Graphic());
  return bitmap && !bitmap->Empty();
}

TEST_F(ThumbCacheTest, DeferredListingShowsItsCellsFirstAndEveryPictureArrives) {
  WriteImage(folder_, "a.jpg", 400, 200, Qt::red);
  WriteImage(folder_, "b.png", 20, 80, Qt::green);
  WriteImage(folder_, "c.bmp", 41, 41, Qt::yellow);
  // d.jpg and the 16-byte e.png are listed by their extensions, but neither can be decoded.
  WriteBytes(folder_ + "/d.jpg", "not a picture");
  WriteBytes(folder_ + "/e.png", QByteArray::fromHex("89504e470d0a1a0a0000000d49484452"));
  TSmallThumbs *list = NewList<TSmallThumbs>();
  TThumbFiller filler(list);
  QList<int> arrived;
  int filled = 0;
  QObject::connect(&filler, &TThumbFiller::ThumbChanged, [&](int i) { arrived << i; });
  QObject::connect(&filler, &TThumbFiller::Filled, [&] { ++filled; });
  // The last argument is the index of the first visible entry. Filling starts there, runs to the
  // end and wraps round, which gives 2, 3, 4, 0, 1.
  Maker(list, folder_).ListThumbFile("静止画", filler, 2);

  // Every cell is there with its strings before a single picture arrived.
  EXPECT_EQ(progress_.modal, 1) << "the rebuild is still confirmed";
  ASSERT_EQ(list->Count(), 5);
  EXPECT_EQ(list->Items(1)->Caption, QStringLiteral("b"));
  EXPECT_EQ(list->Items(1)->Hint, QStringLiteral("b.png"));
  EXPECT_EQ(list->Items(1)->ObjName, QStringLiteral("静止画"));
  EXPECT_EQ(list->Items(3)->FilePath, folder_ + "/d.jpg");
  // The event loop has not run since the listing, so no picture can have been delivered yet.
  for (int i = 0; i < list->Count(); ++i)
    EXPECT_FALSE(HasPictureOfCache(list->Items(i))) << i;
  EXPECT_FALSE(filler.Done());
  EXPECT_FALSE(QFileInfo::exists(Cache())) << "written once all are in";

  ASSERT_TRUE(WaitFor([&] { return filler.Done(); }));
  EXPECT_EQ(arrived, QList<int>({2, 3, 4, 0, 1})) << "from the first visible entry on";
  EXPECT_EQ(filled, 1);
  for (int i = 0; i < list->Count(); ++i)
    EXPECT_TRUE(HasPictureOfCache(list->Items(i))) << i;
  // Decoded small, but the default width is the picture's own.
  EXPECT_EQ(list->Items(0)->OrgRect.Right, 400);
  EXPECT_EQ(list->Items(1)->OrgRect.Right, 20);
  const TColor jpeg = Centre(list->Items(0));
  // JPEG is lossy, so red is tested with bounds: the low byte high, the blue byte low. The PNG and
  // the BMP are compared exactly.
  EXPECT_GT(jpeg & 0xFF, 200u) << "red, as JPEG keeps it";
  EXPECT_LT((jpeg >> 16) & 0xFF, 60u);
  EXPECT_EQ(Centre(list->Items(1)), TColor(0x00FF00));
  EXPECT_EQ(Centre(list->Items(2)), TColor(0x00FFFF));
  // A file that does not decode, not even halfway, keeps its cell with the
  // placeholder.
  for (int broken : {3, 4})
    EXPECT_EQ(Centre(list->Items(broken)), kStillPlaceholderColor) << broken;

  // The cache holds all five: the next listing decodes nothing.
  ASSERT_TRUE(QFileInfo::exists(Cache()));
  // Broken files were cached with their placeholder, so five entries match five files.
  // CreateThumbFile gives such files no entry and has to rebuild each time.
  Maker(list, folder_).ListThumbFile("静止画", filler);
  EXPECT_EQ(progress_.made, 1);
  EXPECT_TRUE(filler.Done());
  ASSERT_EQ(list->Count(), 5);
  EXPECT_EQ(Centre(list->Items(1)), TColor(0x00FF00));
  EXPECT_EQ(Centre(list->Items(3)), kStillPlaceholderColor);
}

TEST_F(ThumbCacheTest, StoppedOrRefusedDeferredListingChangesNoPicture) {
  for (const char *name : {"a.png", "b.png", "c.png"})
    WriteImage(folder_, name, 90, 90, Qt::green);
  TSmallThumbs *list = NewList<TSmallThumbs>();
  TThumbFiller filler(list);
  int changed = 0;
  QObject::connect(&filler, &TThumbFiller::ThumbChanged, [&] { ++changed; });

  // Refused: the list stays empty and nothing decodes.
  Maker(list, folder_, false).ListThumbFile("静止画", filler);
  EXPECT_EQ(list->Count(), 0);
  EXPECT_TRUE(filler.Done());

  // Stopped before the event loop ran: what the worker sent is dropped,
  // also when the same list is listed again meanwhile.
  Maker(list, folder_).ListThumbFile("静止画", filler);
  ASSERT_EQ(list->Count(), 3);
  filler.Stop();
  // Gives results already queued the chance to arrive; without it the count would be 0 even if
  // Stop dropped nothing.
  QCoreApplication::processEvents();
  EXPECT_EQ(changed, 0);
  for (int i = 0; i < list->Count(); ++i)
    EXPECT_FALSE(HasPictureOfCache(list->Items(i))) << i;
  EXPECT_FALSE(QFileInfo::exists(Cache()));

  // The second listing fills the same three cells. Results left over from the first would raise
  // the count above 3.
  Maker(list, folder_).ListThumbFile("静止画", filler);
  filler.Stop();
  Maker(list, folder_).ListThumbFile("静止画", filler);
  ASSERT_TRUE(WaitFor([&] { return filler.Done(); }));
  EXPECT_EQ(changed, 3) << "one picture per entry, from the last listing only";

  // Other kinds fill at once, as before.
  WriteBytes(folder_ + "/a.wav", QByteArray(2000, 'x'));
  Maker(list, folder_).ListThumbFile("音", filler);
  // The list now holds the one sound and none of the three pictures in the same folder, and its
  // picture is there without running the event loop.
  ASSERT_EQ(list->Count(), 1);
  EXPECT_TRUE(HasPictureOfCache(list->Items(0)));
  EXPECT_TRUE(filler.Done());
}

} // namespace
} // namespace lumora::test
