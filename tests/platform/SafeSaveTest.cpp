#include "platform/system/SafeSave.h"

#include "platform/system/Exception.h"
#include "platform/system/Stream.h"
#include "tests/support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace lumora {
namespace {

using Strings = std::vector<std::string>;

class SafeSaveTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  QString Path(const QString &name) const { return dir_.filePath(name); }
  QByteArray NativePath(const QString &name) const { return QFile::encodeName(Path(name)); }

  void WriteBytes(const QString &name, const QByteArray &bytes) const {
    QFile f(Path(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
  }

  QByteArray ReadBytes(const QString &name) const {
    QFile f(Path(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }

  // The names in the folder, sorted; as standard strings so that a failure
  // prints them readably.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const QString &name :
         QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
      names.push_back(name.toStdString());
    return names;
  }

  QTemporaryDir dir_;
};

TEST_F(SafeSaveTest, AStrayTemporaryIsRemovedButOneLockedByARunningSaveIsKept) {
  WriteBytes(QStringLiteral("book.lum"), "book");
  WriteBytes(QStringLiteral("book.lum.lumora-save-a1B2c3"), "left by a killed save");
  // An open file description of our own with the lock stands for a save
  // running in another process.
  const int running = ::open(NativePath(QStringLiteral("book.lum.lumora-save-Zz9Zz9")).constData(),
                             O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  ASSERT_GE(running, 0);
  ASSERT_EQ(::flock(running, LOCK_EX), 0);

  EXPECT_EQ(RemoveStraySaveFiles(Path(QStringLiteral("book.lum"))), 1);
  EXPECT_EQ(Names(), Strings({"book.lum", "book.lum.lumora-save-Zz9Zz9"}));

  // Once the save has ended without renaming its file, the file is a stray.
  ::close(running);
  EXPECT_EQ(RemoveStraySaveFiles(Path(QStringLiteral("book.lum"))), 1);
  EXPECT_EQ(Names(), Strings({"book.lum"}));
  EXPECT_EQ(ReadBytes(QStringLiteral("book.lum")), QByteArray("book"));
}

TEST_F(SafeSaveTest, FilesThatOnlyResembleATemporaryAreKept) {
  const QString lookAlikes[] = {
      QStringLiteral("book.lum.lumora-save-a1B2c"),   // five characters
      QStringLiteral("book.lum.lumora-save-a1B2c3d"), // seven characters
      QStringLiteral("book.lum.lumora-save-"),
      QStringLiteral("xbook.lum.lumora-save-a1B2c3"), // another file's
      QStringLiteral("Book.lum.lumora-save-a1B2c3"),
      QStringLiteral("book.lum.lumora-savea1B2c3d"), // right length, no dash
      QStringLiteral("book.lum.lumora-save-12.lum"), // a book of its own, six characters on
  };
  for (const QString &name : lookAlikes)
    WriteBytes(name, "x");
  // Matching names that are no regular file: a FIFO (opening it would wait
  // for a writer) and a link to a file elsewhere.
  ASSERT_EQ(::mkfifo(NativePath(QStringLiteral("book.lum.lumora-save-fifo01")).constData(), 0600),
            0);
  WriteBytes(QStringLiteral("elsewhere"), "x");
  ASSERT_EQ(::symlink(NativePath(QStringLiteral("elsewhere")).constData(),
                      NativePath(QStringLiteral("book.lum.lumora-save-link01")).constData()),
            0);
  const std::vector<std::string> before = Names();

  EXPECT_EQ(RemoveStraySaveFiles(Path(QStringLiteral("book.lum"))), 0);
  EXPECT_EQ(Names(), before);
  EXPECT_EQ(ReadBytes(QStringLiteral("elsewhere")), QByteArray("x"));
}

TEST_F(SafeSaveTest, SavingCreatesOrReplacesTheFileAndLeavesNoTemporary) {
  const QString path = Path(QStringLiteral("新しい本.lum"));
  SaveFileSafely(path, "first");
  EXPECT_EQ(ReadBytes(QStringLiteral("新しい本.lum")), QByteArray("first"));
  SaveFileSafely(path, QByteArray());
  EXPECT_EQ(ReadBytes(QStringLiteral("新しい本.lum")), QByteArray());
  SaveFileSafely(path, "second");
  EXPECT_EQ(ReadBytes(QStringLiteral("新しい本.lum")), QByteArray("second"));
  EXPECT_EQ(Names(), Strings({"新しい本.lum"}));
}

// A book whose name is near the longest a name may be is saved, though
// its temporary file's name could not be the whole name and the marker;
// what a killed save of it leaves is swept.
TEST_F(SafeSaveTest, ABookNamedNearTheLongestANameMayBeIsSavedAndItsStraysSwept) {
  const QString name = QString(83, QChar(u'算')) + QStringLiteral(".lum");
  ASSERT_EQ(QFile::encodeName(name).size(), 253);
  SaveFileSafely(Path(name), "first");
  SaveFileSafely(Path(name), "second");
  EXPECT_EQ(ReadBytes(name), QByteArray("second"));
  EXPECT_EQ(Names(), Strings({name.toStdString()}));
  // The name cut to what leaves room for the marker and six characters
  // (78 characters of three bytes).
  WriteBytes(QString(78, QChar(u'算')) + QStringLiteral(".lumora-save-a1B2c3"), "left");
  EXPECT_EQ(RemoveStraySaveFiles(Path(name)), 1);
  EXPECT_EQ(Names(), Strings({name.toStdString()}));
}

// A save through a symbolic link changes the file it names and leaves the
// link; a file no one may write is refused as it is, though the folder
// would let it be replaced.
TEST_F(SafeSaveTest, ASaveThroughALinkChangesTheLinkedFileAndAReadOnlyFileIsRefused) {
  ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("shared")));
  WriteBytes(QStringLiteral("shared/算数 ４年.lum"), "old");
  ASSERT_EQ(::symlink(NativePath(QStringLiteral("shared/算数 ４年.lum")).constData(),
                      NativePath(QStringLiteral("desk.lum")).constData()),
            0);
  SaveFileSafely(Path(QStringLiteral("desk.lum")), "new");
  EXPECT_EQ(ReadBytes(QStringLiteral("shared/算数 ４年.lum")), QByteArray("new"));
  EXPECT_TRUE(QFileInfo(Path(QStringLiteral("desk.lum"))).isSymLink());
  EXPECT_EQ(Names(), Strings({"desk.lum"}));
  EXPECT_EQ(QDir(Path(QStringLiteral("shared"))).entryList(QDir::Files | QDir::Hidden).size(), 1);

  WriteBytes(QStringLiteral("見本.lum"), "master");
  ASSERT_EQ(::chmod(NativePath(QStringLiteral("見本.lum")).constData(), 0444), 0);
  EXPECT_THROW(SaveFileSafely(Path(QStringLiteral("見本.lum")), "changed"), EFOpenError);
  EXPECT_THROW(SaveFileSafely(Path(QStringLiteral("見本.lum")),
                              [](TStream &aFile) { aFile.WriteBuffer("x", 1); }),
               EFOpenError);
  EXPECT_EQ(ReadBytes(QStringLiteral("見本.lum")), QByteArray("master"));
  EXPECT_EQ(Names(), Strings({"desk.lum", "見本.lum"}));
}

// Writes as a book's writer does: many small values, places filled in
// later both near and far behind, blocks larger than what is buffered (one
// of them over bytes still buffered), arrays handed over whole (a picture's
// bytes) that their owner changes right after, a room left and filled once
// what follows it is on its way to the disk, a read of what was written,
// and a cut at the end.
void WriteLikeABookForSafeSave(TStream &aStream) {
  uint32_t state = 1;
  const auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  QByteArray large(300 * 1024, '\0');
  for (char &c : large)
    c = char(next());
  std::vector<int64_t> places;
  for (int round = 0; round < 40; ++round) {
    places.push_back(aStream.Position());
    aStream.WriteBuffer("\0\0\0\0", 4);
    const uint32_t values = next() % 6000;
    for (uint32_t i = 0; i < values; ++i) {
      const uint32_t value = next();
      aStream.WriteBuffer(&value, 1 + value % 4);
    }
    if (round % 7 == 3) aStream.WriteBuffer(large.constData() + round, 64 * 1024 + round);
    if (round % 5 == 1) {
      // The file holds the bytes as they were when handed over, whether the
      // array owns them or only shows another's.
      QByteArray picture = large.mid(round * 100, 80 * 1024 + round);
      aStream.WriteShared(picture);
      picture.fill('p');
      QByteArray owner = large.mid(round, 70 * 1024);
      aStream.WriteShared(QByteArray::fromRawData(owner.constData(), owner.size()));
      owner.fill('o');
      aStream.WriteShared(large.left(100 + round)); // small: as any write
    }
    if (round == 20) {
      aStream.Seek(-100, TSeekOrigin::soCurrent);
      aStream.WriteBuffer(large.constData(), 70 * 1024);
    }
    if (round == 30) {
      const int64_t room = aStream.Position();
      aStream.SetPosition(room + 5000);
      aStream.WriteBuffer(large.constData(), 200 * 1024);
      const int64_t end = aStream.Position();
      aStream.StartWriteBack();
      aStream.SetPosition(room);
      for (int i = 0; i < 5; ++i)
        aStream.WriteBuffer(large.constData() + 1000 * i, 1000);
      aStream.SetPosition(end);
    }
    const int64_t end = aStream.Position();
    const int32_t at = int32_t(end);
    for (const int64_t slot : {places.back(), places.front()}) {
      aStream.SetPosition(slot);
      aStream.WriteBuffer(&at, 4);
    }
    aStream.SetPosition(end);
  }
  char back[1000];
  aStream.SetPosition(places[5]);
  aStream.ReadBuffer(back, sizeof back);
  aStream.Seek(0, TSeekOrigin::soEnd);
  aStream.WriteBuffer(back, sizeof back);
  aStream.Seek(-10, TSeekOrigin::soEnd);
  aStream.WriteBuffer(large.constData(), 100);
  aStream.SetSize(aStream.Size() - 3);
  aStream.Seek(0, TSeekOrigin::soEnd);
  aStream.WriteBuffer("end", 3);
}

TEST_F(SafeSaveTest, AFileWrittenAsItIsMadeHoldsWhatAMemoryStreamWouldHold) {
  const QString path = Path(QStringLiteral("book.lum"));
  TMemoryStream memory;
  WriteLikeABookForSafeSave(memory);
  SaveFileSafely(path, WriteLikeABookForSafeSave);
  const QByteArray saved = ReadBytes(QStringLiteral("book.lum"));
  EXPECT_GT(saved.size(), 512 * 1024);
  EXPECT_TRUE(saved == memory.Bytes())
      << saved.size() << " bytes saved, " << memory.Size() << " in memory";
  EXPECT_EQ(Names(), Strings({"book.lum"}));
}

// A file's bytes copied in whole (a book's movie) land where a memory stream
// puts them, among bytes buffered, handed over and filled in behind them:
// copied by the system from file to file, or, from a file on another file
// system, read and handed over. Asked for more than the file holds, the
// copy raises a read error and the old file stays.
TEST_F(SafeSaveTest, AFilesBytesCopiedInLandWhereAMemoryStreamPutsThem) {
  // More than the disk is asked to start on at once.
  QByteArray movie(9 * 1024 * 1024 + 123, '\0');
  uint32_t state = 7;
  for (char &c : movie) {
    state = state * 1664525u + 1013904223u;
    c = char(state >> 24);
  }
  const QByteArray expected = QByteArray("head") + QByteArray("\0\0\0\0", 4) +
                              movie.left(200 * 1024) + movie.mid(17) + QByteArray("tail");
  std::vector<QString> sources{Path(QStringLiteral("movie.mp4"))};
  QTemporaryDir elsewhere(QStringLiteral("/dev/shm/lumora-safe-save-XXXXXX"));
  struct stat here {
  }, there{};
  if (elsewhere.isValid() && ::stat(NativePath(QString()).constData(), &here) == 0 &&
      ::stat(QFile::encodeName(elsewhere.path()).constData(), &there) == 0 &&
      here.st_dev != there.st_dev)
    sources.push_back(elsewhere.filePath(QStringLiteral("movie.mp4")));
  for (const QString &source : sources) {
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(movie), movie.size());
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const int fd = file.handle();
    const auto write = [&](TStream &aStream) {
      aStream.WriteBuffer("head", 4);
      const int64_t room = aStream.Position();
      aStream.WriteBuffer("\0\0\0\0", 4);
      aStream.WriteShared(movie.left(200 * 1024));
      aStream.WriteFileBytes(fd, 17, movie.size() - 17);
      const int64_t end = aStream.Position();
      const auto at = int32_t(end);
      aStream.SetPosition(room);
      aStream.WriteBuffer(&at, 4);
      aStream.SetPosition(end);
      aStream.WriteBuffer("tail", 4);
    };
    QByteArray want = expected;
    const auto end = int32_t(expected.size() - 4);
    std::memcpy(want.data() + 4, &end, 4);
    TMemoryStream memory;
    write(memory);
    EXPECT_TRUE(memory.Bytes() == want) << source.toStdString();
    SaveFileSafely(Path(QStringLiteral("book.lum")), write);
    EXPECT_TRUE(ReadBytes(QStringLiteral("book.lum")) == want) << source.toStdString();
    EXPECT_THROW(SaveFileSafely(Path(QStringLiteral("book.lum")),
                                [&](TStream &aStream) {
                                  aStream.WriteBuffer("x", 1);
                                  aStream.WriteFileBytes(fd, 1000, movie.size());
                                }),
                 EReadError)
        << source.toStdString();
    EXPECT_TRUE(ReadBytes(QStringLiteral("book.lum")) == want) << source.toStdString();
  }
  EXPECT_EQ(Names(), Strings({"book.lum", "movie.mp4"}));
}

// A copy that the disk cannot take fails the save even when the writer
// takes the failure for a bad source and leaves the entry out, as the
// media table does: the old file stays.
TEST_F(SafeSaveTest, ACopyTheDiskCannotTakeFailsTheSaveWhateverTheWriterMakesOfIt) {
  WriteBytes(QStringLiteral("book.lum"), "old book");
  WriteBytes(QStringLiteral("movie.mp4"), QByteArray(3 * 1024 * 1024, 'm'));
  QFile movie(Path(QStringLiteral("movie.mp4")));
  ASSERT_TRUE(movie.open(QIODevice::ReadOnly));
  QString text;
  {
    const test::FileSizeLimit full(1024 * 1024);
    ASSERT_TRUE(full.Set());
    try {
      SaveFileSafely(Path(QStringLiteral("book.lum")), [&](TStream &aStream) {
        aStream.WriteBuffer("head", 4);
        const int64_t start = aStream.Position();
        try {
          aStream.WriteFileBytes(movie.handle(), 0, movie.size());
        } catch (const Exception &) {
          aStream.SetSize(start);
          aStream.SetPosition(start);
        }
        aStream.WriteBuffer("tail", 4);
      });
    } catch (const EWriteError &e) {
      text = e.Message();
    }
  }
  EXPECT_TRUE(text.contains(Path(QStringLiteral("book.lum")))) << text.toStdString();
  EXPECT_EQ(ReadBytes(QStringLiteral("book.lum")), QByteArray("old book"));
  EXPECT_EQ(Names(), Strings({"book.lum", "movie.mp4"}));
}

TEST_F(SafeSaveTest, AWriterThatFailsPartWayLeavesTheOldFileAndNoTemporary) {
  WriteBytes(QStringLiteral("book.lum"), "old book");
  struct Broken {};
  // Failing as it writes on, and while it fills a room left behind once
  // what follows is on its way to the disk.
  for (const bool inRoom : {false, true}) {
    EXPECT_THROW(SaveFileSafely(Path(QStringLiteral("book.lum")),
                                [inRoom](TStream &aStream) {
                                  const QByteArray block(1024 * 1024, 'x');
                                  if (inRoom) aStream.SetPosition(4096);
                                  for (int i = 0; i < 3; ++i)
                                    aStream.WriteBuffer(block.constData(), block.size() / (i + 1));
                                  if (inRoom) {
                                    aStream.StartWriteBack();
                                    aStream.SetPosition(0);
                                    aStream.WriteBuffer(block.constData(), 100);
                                  }
                                  throw Broken();
                                }),
                 Broken)
        << inRoom;
    EXPECT_EQ(ReadBytes(QStringLiteral("book.lum")), QByteArray("old book"));
    EXPECT_EQ(Names(), Strings({"book.lum"}));
  }
}

TEST_F(SafeSaveTest, ADiskThatFillsWhileTheBytesAreWrittenFailsTheSaveAndKeepsTheOldFile) {
  WriteBytes(QStringLiteral("book.lum"), "old book");
  const QByteArray picture(512 * 1024, 'x');
  QString text;
  {
    const test::FileSizeLimit full(1024 * 1024);
    ASSERT_TRUE(full.Set());
    try {
      SaveFileSafely(Path(QStringLiteral("book.lum")), [&](TStream &aStream) {
        for (int i = 0; i < 4; ++i) {
          aStream.WriteBuffer("head", 4);
          aStream.WriteShared(picture);
        }
      });
    } catch (const EWriteError &e) {
      text = e.Message();
    }
  }
  EXPECT_TRUE(text.contains(Path(QStringLiteral("book.lum")))) << text.toStdString();
  EXPECT_EQ(ReadBytes(QStringLiteral("book.lum")), QByteArray("old book"));
  EXPECT_EQ(Names(), Strings({"book.lum"}));
}

// What the caller does while the file is synced runs once every byte is
// written, never for a writer that failed; what it raises reaches the
// caller after the file is in place.
TEST_F(SafeSaveTest, WorkDoneWhileTheFileIsSyncedFollowsTheWritingAndItsFailuresReachTheCaller) {
  const QString path = Path(QStringLiteral("part.lmo"));
  struct Broken {};
  WriteBytes(QStringLiteral("part.lmo"), "old part");
  int ran = 0;
  const auto count = [&ran] { ++ran; };
  EXPECT_THROW(SaveFileSafely(
                   path,
                   [](TStream &aStream) {
                     aStream.WriteBuffer("new", 3);
                     throw Broken();
                   },
                   count),
               Broken);
  EXPECT_EQ(ran, 0);
  EXPECT_EQ(ReadBytes(QStringLiteral("part.lmo")), QByteArray("old part"));

  SaveFileSafely(
      path, [](TStream &aStream) { aStream.WriteBuffer("new part", 8); }, count);
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(ReadBytes(QStringLiteral("part.lmo")), QByteArray("new part"));

  EXPECT_THROW(
      SaveFileSafely(
          path, [](TStream &aStream) { aStream.WriteBuffer("third", 5); }, [] { throw Broken(); }),
      Broken);
  EXPECT_EQ(ReadBytes(QStringLiteral("part.lmo")), QByteArray("third"));

  // A folder in the way: the file cannot be put in place.
  ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("taken/inside")));
  EXPECT_THROW(SaveFileSafely(
                   Path(QStringLiteral("taken")),
                   [](TStream &aStream) { aStream.WriteBuffer("x", 1); }, count),
               EWriteError);
  EXPECT_EQ(ran, 2);
  EXPECT_EQ(Names(), Strings({"part.lmo"}));
}

TEST_F(SafeSaveTest, SavesRunningWhileAnotherCopySweepsAllSucceed) {
  const QString path = Path(QStringLiteral("book.lum"));
  constexpr int kSaves = 150;
  std::atomic<bool> done{false};
  int failures = 0;
  QString firstError;
  std::thread saver([&] {
    for (int i = 0; i < kSaves; ++i) {
      try {
        SaveFileSafely(path, QByteArray::number(i));
      } catch (const Exception &e) {
        if (failures++ == 0) firstError = e.Message();
      }
    }
    done = true;
  });
  // Sweeps as each opening or saving of the book does, as often as it can.
  while (!done)
    RemoveStraySaveFiles(path);
  saver.join();

  EXPECT_EQ(failures, 0) << firstError.toStdString();
  EXPECT_EQ(ReadBytes(QStringLiteral("book.lum")), QByteArray::number(kSaves - 1));
  EXPECT_EQ(Names(), Strings({"book.lum"}));
}

} // namespace
} // namespace lumora
