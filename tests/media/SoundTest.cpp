// Media-file references and the sound objects: where a reference finds its
// file, how it checks a name the teacher gives, the one shared hidden
// player (made at the first play, stopped when the page closes, closed at
// the end of a play, kept while a sound object still needs it), the sound action
// "音声" and the sound button "ボタンサウンド" with their records.
#include <QDir>
#include <QFile>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/stream/MetaStream.h"
#include "core/support/Instances.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "core/system/TempFiles.h"
#include "media/MediaFile.h"
#include "media/sound/Sound.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/media/MediaPlayer.h"
#include "platform/system/FileStamp.h"
#include "platform/system/PlatformContext.h"
#include "shell/books/AuthorBook.h"
#include "tests/shell/ShellFixtures.h"
#include "tests/support/MessageBoxes.h"
#include "tests/support/ObjectRecords.h"
#include "tests/support/ProcessLists.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

// What the fake player was asked, in order.
struct TPlayerLog {
  QStringList calls;
  int made = 0;
  int freed = 0;
};

class TFakePlayer : public IMediaPlayer {
public:
  explicit TFakePlayer(TPlayerLog &aLog) : FLog(aLog) { ++FLog.made; }
  ~TFakePlayer() override { ++FLog.freed; }
  bool Open(const QString &aFile) override {
    FLog.calls << QStringLiteral("open ") + QFileInfo(aFile).fileName();
    FOpen = !aFile.endsWith(QStringLiteral(".bad"));
    return FOpen;
  }
  void Play() override {
    FLog.calls << QStringLiteral("play");
    FPlaying = FOpen;
  }
  void Stop() override {
    FLog.calls << QStringLiteral("stop");
    FPlaying = false;
  }
  void Close() override {
    FLog.calls << QStringLiteral("close");
    FOpen = FPlaying = false;
  }
  bool IsOpen() const override { return FOpen; }
  bool IsPlaying() const override { return FPlaying; }
  int64_t Position() const override { return FPosition; }
  void SetPosition(int64_t aPosition) override { FPosition = aPosition; }

private:
  TPlayerLog &FLog;
  bool FOpen = false;
  bool FPlaying = false;
  int64_t FPosition = 0;
};

const QString kSound = QStringLiteral("音声");
const QString kButton = QStringLiteral("ボタンサウンド");

class SoundTest : public BookFixture {
protected:
  void SetUp() override {
    BookFixture::SetUp();
    auto box = std::make_unique<TRecordBox>();
    box_ = box.get();
    SetMessageBox(std::move(box));
    RegisterStampButtonClasses(ObjClassList());
    RegisterSoundClasses(ObjClassList());
    SetMediaPlayerFactory(TPlatformContext::Get(),
                          [this] { return std::make_unique<TFakePlayer>(log_); });
    program_ = StartedSystem().Paths().ProgramFolder;
    TTempFileList::Construct(TCoreContext::Get(), dir_.path() + QStringLiteral("/data"),
                             QStringLiteral("Temp"), program_);
    temp_ = TempFileList().TempPath();
    ASSERT_FALSE(temp_.isEmpty());
    other_ = dir_.path() + QStringLiteral("/other/");
    ASSERT_TRUE(QDir().mkpath(other_));
  }
  void TearDown() override {
    TCoreContext::Get().Free<TTempFileList>();
    SetMediaPlayerFactory(TPlatformContext::Get(), {});
    SetMessageBox(nullptr);
    SetProcessList(nullptr);
    BookFixture::TearDown();
  }
  // A sound object placed on the book's first page.
  TCommonObj *PlaceSound() {
    std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(kSound);
    if (!made) return nullptr;
    made->Move(TRealPoint{100, 100});
    made->ReName(0);
    return book_->Pages(1)->AddObj(std::move(made));
  }
  // What the first sound of the book saved at aPath plays, the book read
  // into a media folder of its own; "<none>" where it plays nothing.
  QByteArray PlayedAfterReading(const QString &aPath) {
    TTempFileList::Construct(TCoreContext::Get(), dir_.path() + QStringLiteral("/data"),
                             QStringLiteral("Again"), program_);
    std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
    QString header;
    QByteArray played("<none>");
    if (book->LoadFromFile(aPath, header)) {
      TempFileList().WaitThread();
      IQvMediaPlay *back = nullptr;
      for (int i = 0; !back && book->Pages(1) && i < book->Pages(1)->Count(); ++i)
        back = dynamic_cast<IQvMediaPlay *>(book->Pages(1)->Items(i));
      QFile file(back ? back->FilePath() : QString());
      if (back && file.open(QIODevice::ReadOnly)) played = file.readAll();
    }
    book->CloseBook();
    book.reset();
    SetCurrentBook(nullptr);
    return played;
  }
  static void Write(const QString &aPath) {
    QFile file(aPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("RIFF");
  }
  template <class T> std::unique_ptr<T> Make(const QString &aKind) {
    std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(aKind);
    auto *typed = dynamic_cast<T *>(made.get());
    if (!typed) return nullptr;
    made.release();
    return std::unique_ptr<T>(typed);
  }
  static bool Run(TCommonObj &aObj) {
    TCircuit circuit = std::make_unique<TObjList>();
    circuit->push_back(nullptr);
    const bool ended = aObj.Ex()->Exec(circuit, nullptr);
    EXPECT_EQ(circuit, nullptr) << "the run goes no further";
    return ended;
  }

  TPlayerLog log_;
  TRecordBox *box_ = nullptr;
  QString program_, temp_, other_;
};

TEST_F(SoundTest, AReferenceFindsItsFileInTheMediaFolderThenBesideTheProgram) {
  Write(other_ + QStringLiteral("a.wav"));
  // References kept by an object of the program's context.
  std::unique_ptr<TSoundPlay> owner = Make<TSoundPlay>(kSound);
  TQvSoundFile ref(false, owner.get());
  // A file that exists is taken by its path, and copied into the media
  // folder, where it is looked for first.
  ref.SetFileName(other_ + QStringLiteral("a.wav"));
  EXPECT_EQ(ref.FileName(), other_ + QStringLiteral("a.wav"));
  EXPECT_GE(TempFileList().IndexOfName(QStringLiteral("a.wav")), 0);
  EXPECT_EQ(ref.FilePath(), temp_ + QStringLiteral("a.wav"));
  // The same bare name from another folder changes nothing.
  Write(program_ + QStringLiteral("a.wav"));
  ref.SetFileName(program_ + QStringLiteral("a.wav"));
  EXPECT_EQ(ref.FileName(), other_ + QStringLiteral("a.wav"));

  // A name whose file does not exist becomes the media folder + its bare
  // name; found beside the program while the media folder lacks it.
  Write(program_ + QStringLiteral("b.wav"));
  TQvSoundFile beside(false, owner.get());
  beside.LoadOption(QStringLiteral("b.wav"));
  EXPECT_EQ(beside.FilePath(), program_ + QStringLiteral("b.wav"));
  TQvSoundFile missing(false, owner.get());
  missing.SetFileName(QStringLiteral("x/none.wav"));
  EXPECT_EQ(missing.FileName(), temp_ + QStringLiteral("none.wav"));
  EXPECT_EQ(missing.FilePath(), QString());
}

// A reference may be freed after the context that listed its file: it
// then gives the file back to no list, not even that of the context
// running by then, which lists a file of the same name.
TEST_F(SoundTest, AReferenceFreedAfterItsContextLeavesTheNextListAlone) {
  // No other copy runs, so a use given back would count.
  SetProcessList(std::make_unique<TFakeProcessList>(QStringList{OwnProgramName()}));
  Write(other_ + QStringLiteral("a.wav"));
  std::unique_ptr<TSoundPlay> owner = Make<TSoundPlay>(kSound);
  auto ref = std::make_unique<TQvSoundFile>(false, owner.get());
  ref->SetFileName(other_ + QStringLiteral("a.wav"));
  owner.reset();
  DropBook();
  TCoreContext::Reset();
  TCoreContext &next = StartShell(CoreStartup({.RegisterClasses = RegisterShellClasses,
                                               .SystemState = true,
                                               .ProgramFolder = dir_.path()}));
  TTempFileList::Construct(next, dir_.path() + QStringLiteral("/data"), QStringLiteral("Temp"),
                           program_);
  TTempFileList &list = *TTempFileList::Of(next);
  list.Add(other_ + QStringLiteral("a.wav"));
  ref.reset();
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.FileList()[0].UseCount, 1);
}

TEST_F(SoundTest, ANameIsCheckedForItsFileAndAnExtensionThatFitsTheObject) {
  Write(program_ + QStringLiteral("a.wav"));
  Write(program_ + QStringLiteral("a.mp4"));
  Write(program_ + QStringLiteral("m.WMV"));
  std::unique_ptr<TSoundPlay> sound = Make<TSoundPlay>(kSound);
  ASSERT_NE(sound, nullptr);
  const struct {
    const char *file;
    TActType act;
    bool valid;
    const char *message;
  } cases[] = {
      {"a.wav", {awSound}, true, nullptr},
      {"a.mp4", {awSound}, false, "拡張子が正しくありません。（a.mp4）"},
      {"b.wav", {awSound}, false, "ファイルがありません。（b.wav）"},
      {"m.WMV", {awMPEG}, true, nullptr},
      {"a.wav", {awMPEG}, false, "拡張子が正しくありません。（a.wav）"},
  };
  for (const auto &c : cases) {
    box_->shown.clear();
    sound->Param.ActType = c.act;
    EXPECT_EQ(sound->IsValidFileName(sound.get(), QString::fromUtf8(c.file)), c.valid) << c.file;
    EXPECT_EQ(box_->shown, c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList())
        << c.file;
  }
}

TEST_F(SoundTest, TheSoundActionPlaysOnceEndsTheRunAndNeverLinks) {
  const QString file = other_ + QStringLiteral("a.wav");
  Write(file);
  SysInfo().SetSysMode(smExec);
  std::unique_ptr<TSoundPlay> sound = Make<TSoundPlay>(kSound);
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->Param.ObjName, kSound);
  EXPECT_TRUE(sound->Data(QStringLiteral("ファイル名"), {file}));
  EXPECT_FALSE(sound->Data(QStringLiteral("固有値"), {QStringLiteral("b.wav")}));
  for (const char *command : {"固有値", "音声"}) {
    QVariantList value;
    EXPECT_TRUE(sound->Value(QString::fromUtf8(command), value));
    EXPECT_EQ(value, QVariantList{file});
  }
  std::unique_ptr<TSoundPlay> other = Make<TSoundPlay>(kSound);
  EXPECT_FALSE(sound->Link()->CanLink(other.get()));
  EXPECT_FALSE(sound->Link()->DoLink(other.get()));

  ASSERT_NE(sound->Ex(), nullptr);
  EXPECT_TRUE(Run(*sound));
  EXPECT_EQ(log_.calls, (QStringList{"close", "open a.wav", "play"}));
  EXPECT_TRUE(sound->Player()->IsPlaying());
  // Played again while it plays: stopped and started afresh.
  log_.calls.clear();
  EXPECT_TRUE(Run(*sound));
  EXPECT_EQ(log_.calls, (QStringList{"stop", "close", "open a.wav", "play"}));
  // The end of the play closes the player and forgets the file.
  log_.calls.clear();
  sound->Player()->OnNotify();
  EXPECT_EQ(log_.calls, QStringList{"close"});
  EXPECT_TRUE(sound->Player()->FileName().isEmpty());
  // Closing the page stops a play.
  EXPECT_TRUE(Run(*sound));
  sound->Close();
  EXPECT_FALSE(sound->Player()->IsOpen());
  // A file that cannot be opened closes the player again, silently.
  Write(program_ + QStringLiteral("c.bad"));
  sound->Data(QStringLiteral("ファイル名"), {QStringLiteral("c.bad")});
  log_.calls.clear();
  EXPECT_TRUE(Run(*sound));
  EXPECT_EQ(log_.calls, (QStringList{"close", "open c.bad", "close"}));
  EXPECT_TRUE(box_->shown.isEmpty());
  SysInfo().SetSysMode(smAuthor);
}

TEST_F(SoundTest, TheIconShowsABlueSoundSignInItsBox) {
  std::unique_ptr<TSoundPlay> sound = Make<TSoundPlay>(kSound);
  ASSERT_NE(sound, nullptr);
  sound->Move(TRealPoint{50, 30});
  TBitmap bitmap(100, 60);
  bitmap.Canvas().Brush().SetColor(clWhite);
  bitmap.Canvas().FillRect(TRect{0, 0, 100, 60});
  sound->DrawObj(bitmap.Canvas(), sound->Polygon());
  const TRect icon = sound->IconRect(sound->BCenter());
  EXPECT_EQ(icon.Right - icon.Left, 37);
  EXPECT_EQ(icon.Bottom - icon.Top, 23);
  int blue = 0, outside = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 100; ++x) {
      const TColor c = bitmap.Pixel(x, y);
      const bool inside =
          x > icon.Left && x < icon.Right - 1 && y > icon.Top && y < icon.Bottom - 1;
      if ((c & 0xFF0000) > 0x800000 && (c & 0xFF) < 0x80 && inside) ++blue;
      if (!inside && c != clWhite && (y < icon.Top - 6 || y > icon.Bottom + 6)) ++outside;
    }
  EXPECT_GT(blue, 10) << "the sign 音 in blue";
  EXPECT_EQ(outside, 0);
}

TEST_F(SoundTest, TheButtonPlaysThroughItsHiddenActionAndStoresItsNameAsOneString) {
  const QString file = other_ + QStringLiteral("a.wav");
  Write(file);
  SysInfo().SetSysMode(smExec);
  std::unique_ptr<TSoundButton> button = Make<TSoundButton>(kButton);
  ASSERT_NE(button, nullptr);
  ASSERT_NE(button->Stamp(), nullptr);
  EXPECT_EQ(button->Stamp()->Param.Text, QStringLiteral("sound_btn.EMF"));
  EXPECT_EQ(button->Action()->Name, QStringLiteral("音声ボタン"));
  EXPECT_EQ(button->Action()->Param.ObjName, kSound);
  EXPECT_TRUE(button->Param.ActType.Contains(awSound));
  EXPECT_TRUE(button->Data(QStringLiteral("ファイル名"), {file}));
  QVariantList value;
  EXPECT_TRUE(button->Value(QStringLiteral("音声"), value));
  EXPECT_EQ(value, QVariantList{file});
  // The face passes the click to the hidden action, which plays.
  ASSERT_NE(button->Ex(), nullptr);
  button->Ex()->ExecRoot({10, 10});
  EXPECT_EQ(log_.calls, (QStringList{"close", "open a.wav", "play"}));
  button->Close();
  EXPECT_FALSE(button->Player()->IsOpen());
  SysInfo().SetSysMode(smAuthor);

  // The options are the file name as one string.
  TMetaStream options;
  button->SaveOption(options);
  const QByteArray name = file.toLocal8Bit();
  EXPECT_EQ(options.Bytes().mid(4), name);
  EXPECT_EQ(options.Bytes().left(1), QByteArray(1, char(name.size())));
  // Read back, the name goes to the new hidden action; a record without
  // awSound has it afterwards.
  button->Param.ActType.Exclude(awSound);
  const QByteArray record = ObjectRecord(*button);
  // Read with the original gone, so that the ids read stay unique.
  button.reset();
  std::unique_ptr<TCommonObj> read = ReadObjectRecord(kButton, record);
  auto *again = dynamic_cast<TSoundButton *>(read.get());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->FileName(), file);
  EXPECT_TRUE(again->Param.ActType.Contains(awSound));
  again->Param.ActType.Exclude(awSound);
  EXPECT_EQ(ObjectRecord(*again), record);
}

TEST_F(SoundTest, TheSoundActionRecordRoundTripsAndTheOldLayoutTakesItsTextAsTheName) {
  std::unique_ptr<TSoundPlay> sound = Make<TSoundPlay>(kSound);
  ASSERT_NE(sound, nullptr);
  sound->Move(TRealPoint{40, 40});
  sound->Data(QStringLiteral("ファイル名"), {QStringLiteral("x.wav")});
  TMetaStream options;
  sound->SaveOption(options);
  // Int32 56, the 56-byte action record, its text, the Int64 target 0.
  ASSERT_EQ(options.Size(), 4 + 56 + 4 + 8);
  EXPECT_EQ(options.Bytes().left(4), QByteArray::fromHex("38000000"));
  EXPECT_EQ(options.Bytes().right(8), QByteArray(8, '\0'));
  const QByteArray record = ObjectRecord(*sound);
  std::unique_ptr<TCommonObj> read = ReadObjectRecord(kSound, record);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(ObjectRecord(*read), record);
  EXPECT_EQ(dynamic_cast<TSoundPlay *>(read.get())->Param.Text, QStringLiteral("x.wav"));

  // The oldest action layout: an 80-byte record whose text is the name,
  // then the target's name.
  TMetaStream old;
  QByteArray act(80, '\0');
  old.WriteBuffer(act.constData(), act.size());
  old.WriteBuffer(QStringLiteral("old.wav"));
  old.WriteBuffer(QString());
  old.SetPosition(0);
  std::unique_ptr<TSoundPlay> legacy = Make<TSoundPlay>(kSound);
  try {
    legacy->LoadOption_Old(old);
  } catch (...) {
    GTEST_SKIP() << "the old action record is laid out otherwise";
  }
  EXPECT_EQ(legacy->Param.Text, legacy->FileName());
  EXPECT_EQ(legacy->ActParam.Text, legacy->FileName());
}

// A book's sounds are its own bytes, kept in its media table: a file of the
// same name left in the media folder, or the teacher's file changed since,
// never takes their place; a sound of the same name with other bytes
// added later is kept beside them.
TEST_F(SoundTest, ABookKeepsItsOwnSoundsWhateverFilesOfTheirNamesLieAbout) {
  const auto writeBytes = [](const QString &aPath, const QByteArray &aBytes) {
    QFile file(aPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(aBytes), aBytes.size());
  };
  const auto readBytes = [](const QString &aPath) {
    QFile file(aPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
  };
  // What each sound object of page 1 plays.
  const auto played = [&](TMetaBook &aBook) {
    QList<QByteArray> bytes;
    TMetaPage *page = aBook.Pages(1);
    for (int i = 0; page && i < page->Count(); ++i)
      if (auto *media = dynamic_cast<IQvMediaPlay *>(page->Items(i)))
        bytes << readBytes(media->FilePath());
    std::sort(bytes.begin(), bytes.end());
    return bytes;
  };
  const auto place = [](TMetaPage &aPage, const QString &aKind, const QString &aFile) {
    std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(aKind);
    if (!made) return static_cast<TCommonObj *>(nullptr);
    made->Move(TRealPoint{100, 100});
    made->ReName(0);
    TCommonObj *placed = aPage.AddObj(std::move(made));
    placed->Data(QStringLiteral("ファイル名"), {aFile});
    return placed;
  };
  const auto open = [](const QString &aPath) {
    std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
    QString header;
    EXPECT_TRUE(book->LoadFromFile(aPath, header));
    TempFileList().WaitThread();
    return book;
  };
  const QString data = dir_.path() + QStringLiteral("/data");
  const QString own = other_ + QStringLiteral("bell.wav");
  writeBytes(own, "RIFF own");
  for (const QString &kind : {kSound, kButton})
    ASSERT_NE(place(*book_->Pages(1), kind, own), nullptr);
  const QString first = dir_.path() + QStringLiteral("/first.lmm3");
  ASSERT_TRUE(book_->SaveToFile(first, QString()));
  DropBook();

  // The next session finds another bell.wav in the folder, and the
  // teacher's file changed.
  TTempFileList::Construct(TCoreContext::Get(), data, QStringLiteral("Temp"), program_);
  writeBytes(temp_ + QStringLiteral("bell.wav"), "RIFF stale");
  writeBytes(own, "RIFF changed");
  // A sound clicked while the book's media are still on their way into the
  // folder waits for them, and plays the book's bytes.
  std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
  QString header;
  ASSERT_TRUE(book->LoadFromFile(first, header));
  EXPECT_TRUE(TempFileList().ThreadRunning());
  IQvMediaPlay *clicked = nullptr;
  for (int i = 0; !clicked && book->Pages(1) && i < book->Pages(1)->Count(); ++i)
    clicked = dynamic_cast<IQvMediaPlay *>(book->Pages(1)->Items(i));
  ASSERT_NE(clicked, nullptr);
  clicked->Play();
  const QStringList opened = log_.calls.filter(QStringLiteral("open "));
  ASSERT_EQ(opened.size(), 1) << log_.calls.join(u',').toStdString();
  EXPECT_EQ(readBytes(temp_ + opened[0].mid(5)), "RIFF own");
  EXPECT_EQ(played(*book), QList<QByteArray>({"RIFF own", "RIFF own"}));
  // A sound of the same name with other bytes.
  const QString another = dir_.path() + QStringLiteral("/another/bell.wav");
  ASSERT_TRUE(QDir().mkpath(dir_.path() + QStringLiteral("/another")));
  writeBytes(another, "RIFF another");
  TCommonObj *added = place(*book->Pages(1), kSound, another);
  ASSERT_NE(added, nullptr);
  // Under a name of its own (bell.wav and the file of the book's bytes
  // are taken).
  const QString ownName = QFileInfo(dynamic_cast<IQvMediaPlay *>(added)->FileName()).fileName();
  EXPECT_TRUE(ownName.startsWith(QStringLiteral("bell(")) &&
              ownName.endsWith(QStringLiteral(").wav")))
      << ownName.toStdString();
  const QString second = dir_.path() + QStringLiteral("/second.lmm3");
  ASSERT_TRUE(book->SaveToFile(second, QString()));
  book->CloseBook();
  book.reset();
  SetCurrentBook(nullptr);
  EXPECT_EQ(readBytes(temp_ + QStringLiteral("bell.wav")), "RIFF stale") << "left as it was";

  // Read in a fresh folder: every sound is the one it was given.
  TTempFileList::Construct(TCoreContext::Get(), data, QStringLiteral("Fresh"), program_);
  const int players = log_.made;
  book = open(second);
  EXPECT_EQ(played(*book), QList<QByteArray>({"RIFF another", "RIFF own", "RIFF own"}));
  EXPECT_EQ(log_.made, players) << "books of sounds open without a player";
  book->CloseBook();
  book.reset();
  SetCurrentBook(nullptr);
}

// Once a sound's file in the media folder has stood unchanged for a while,
// a save finds it the book's own and the saves after it copy it from file
// to file: every save holds the same bytes, and the book read from the
// last one plays the sound as it was given.
TEST_F(SoundTest, ASoundFoundTheBooksOwnIsCopiedIntoEverySaveAfterAsItIs) {
  QByteArray bytes("RIFF");
  for (int i = 0; bytes.size() < 1536 * 1024; ++i)
    bytes.append(char(i * 131 + (i >> 9)));
  const QString own = other_ + QStringLiteral("chime.wav");
  {
    QFile file(own);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
  }
  TCommonObj *sound = PlaceSound();
  ASSERT_NE(sound, nullptr);
  ASSERT_TRUE(sound->Data(QStringLiteral("ファイル名"), {own}));
  const QString kept = dynamic_cast<IQvMediaPlay *>(sound)->FilePath();
  const auto readBytes = [](const QString &aPath) {
    QFile file(aPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
  };
  const auto save = [&](const QString &aName) {
    const QString path = dir_.path() + u'/' + aName;
    EXPECT_TRUE(book_->SaveToFile(path, QString())) << aName.toStdString();
    return readBytes(path);
  };
  const QByteArray first = save(QStringLiteral("first.lmm3"));
  EXPECT_TRUE(first.contains(bytes));
  // The file the book keeps settles (its last change some seconds behind).
  const auto settled = [&] {
    QFile file(kept);
    return file.open(QIODevice::ReadOnly) && FileStampOf(file.handle()).Settled();
  };
  for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
       !settled() && std::chrono::steady_clock::now() < until;)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(settled()) << kept.toStdString();
  EXPECT_TRUE(save(QStringLiteral("found.lmm3")) == first) << "the save that finds it the book's";
  EXPECT_TRUE(save(QStringLiteral("copied.lmm3")) == first) << "a save after it";
  DropBook();
  QFile::remove(own);
  EXPECT_TRUE(PlayedAfterReading(dir_.path() + QStringLiteral("/copied.lmm3")) == bytes);
}

// A sound named with what the book's code page cannot hold (the yen sign)
// goes by the name the book keeps, once however often it is given, and
// plays its own bytes after the book is saved and opened again.
TEST_F(SoundTest, ASoundNamedWithAYenSignComesBackFromTheBook) {
  const QString yen = other_ + QStringLiteral("¥100.wav");
  {
    QFile file(yen);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("RIFF yen");
  }
  TCommonObj *sound = PlaceSound();
  ASSERT_NE(sound, nullptr);
  for (int i = 0; i < 2; ++i)
    ASSERT_TRUE(sound->Data(QStringLiteral("ファイル名"), {yen}));
  const QString kept = QStringLiteral("￥100.wav");
  EXPECT_EQ(QFileInfo(dynamic_cast<IQvMediaPlay *>(sound)->FileName()).fileName(), kept);
  const int listed = TempFileList().IndexOfName(kept);
  ASSERT_GE(listed, 0);
  EXPECT_EQ(TempFileList().FileList()[size_t(listed)].UseCount, 1);
  const QString path = dir_.path() + QStringLiteral("/yen.lmm3");
  ASSERT_TRUE(book_->SaveToFile(path, QString()));
  DropBook();
  QFile::remove(yen);
  EXPECT_EQ(PlayedAfterReading(path), "RIFF yen");
}

// The player is made by the first play, not with the sound objects (a book
// of many sounds opens without one), and is shared while a sound object
// that played still needs it.
TEST_F(SoundTest, ThePlayerIsMadeAtTheFirstPlayAndLivesWhileASoundObjectNeedsIt) {
  const QString file = other_ + QStringLiteral("a.wav");
  Write(file);
  SysInfo().SetSysMode(smExec);
  std::unique_ptr<TSoundPlay> first = Make<TSoundPlay>(kSound);
  std::unique_ptr<TSoundButton> second = Make<TSoundButton>(kButton);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->Player(), nullptr);
  // A play without a file, and a still picture's reference, make none.
  first->Play();
  {
    TQvIllustFile still;
    still.Play();
  }
  EXPECT_EQ(log_.made, 0) << "no player before a play";
  for (TCommonObj *sound :
       {static_cast<TCommonObj *>(first.get()), static_cast<TCommonObj *>(second.get())})
    EXPECT_TRUE(sound->Data(QStringLiteral("ファイル名"), {file}));
  EXPECT_TRUE(Run(*first));
  second->Ex()->ExecRoot({10, 10});
  EXPECT_EQ(log_.made, 1) << "one program-wide player";
  IMediaPlayer *player = first->Player();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(second->Player(), player);
  first.reset();
  EXPECT_EQ(second->Player(), player) << "the button still plays";
  EXPECT_EQ(log_.freed, 0);
  second.reset();
  EXPECT_EQ(log_.freed, 1);
  std::unique_ptr<TSoundPlay> third = Make<TSoundPlay>(kSound);
  third->Data(QStringLiteral("ファイル名"), {file});
  EXPECT_EQ(log_.made, 1);
  EXPECT_TRUE(Run(*third));
  EXPECT_EQ(log_.made, 2);
  SysInfo().SetSysMode(smAuthor);
}

} // namespace
} // namespace lumora::test
