#include "platform/system/FileWindow.h"

#include "platform/system/Exception.h"
#include "platform/system/Stream.h"

#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <iterator>
#include <sys/stat.h>

namespace lumora {
namespace {

// A file of n bytes, byte i being i * 7 + 3 (mod 256).
QByteArray Pattern(int n) {
  QByteArray bytes(n, Qt::Uninitialized);
  for (int i = 0; i < n; ++i)
    bytes[i] = char(i * 7 + 3);
  return bytes;
}

// The bytes of reads of the given sizes one after another.
QByteArray ReadInParts(TStream &aStream, std::initializer_list<int64_t> aCounts) {
  QByteArray read;
  for (const int64_t count : aCounts) {
    QByteArray part(count, Qt::Uninitialized);
    aStream.ReadBuffer(part.data(), count);
    read += part;
  }
  return read;
}

class FileWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    path_ = dir_.filePath(QStringLiteral("bytes.bin"));
    bytes_ = Pattern(1000);
    QFile file(path_);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes_), bytes_.size());
  }

  QTemporaryDir dir_;
  QString path_;
  QByteArray bytes_;
};

TEST_F(FileWindowTest, ReadsLikeTheFileThroughASmallWindow) {
  TFileWindowStream stream(path_, 16);
  EXPECT_EQ(stream.Size(), 1000);
  EXPECT_EQ(stream.FileName(), path_);
  // Reads of every size, crossing the window's edges, and one larger than
  // the window.
  const QByteArray read = ReadInParts(stream, {1, 3, 15, 16, 17, 40, 5, 100, 2});
  EXPECT_EQ(read, bytes_.left(read.size()));
  EXPECT_EQ(stream.Position(), read.size());
}

TEST_F(FileWindowTest, ReadsComeShortAtTheEndAndBufferReadsRaise) {
  TFileWindowStream stream(path_, 64);
  stream.SetPosition(990);
  char buffer[32];
  EXPECT_EQ(stream.Read(buffer, 32), 10);
  EXPECT_EQ(QByteArray(buffer, 10), bytes_.right(10));
  EXPECT_EQ(stream.Read(buffer, 1), 0);
  stream.SetPosition(995);
  EXPECT_THROW(stream.ReadBuffer(buffer, 6), EReadError);
  stream.SetPosition(2000); // beyond the end: nothing to read
  EXPECT_EQ(stream.Read(buffer, 1), 0);
  EXPECT_EQ(stream.Remaining(), 0);
}

TEST_F(FileWindowTest, PeekShowsTheNextBytesWithoutMoving) {
  TFileWindowStream stream(path_, 16);
  stream.SetPosition(10);
  // More than the window: the window grows for it.
  const char *bytes = stream.Peek(100);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(QByteArray(bytes, 100), bytes_.mid(10, 100));
  EXPECT_EQ(stream.Position(), 10);
  // Backwards, and across what the window held.
  stream.SetPosition(5);
  bytes = stream.Peek(20);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(QByteArray(bytes, 20), bytes_.mid(5, 20));
  stream.SetPosition(100);
  bytes = stream.Peek(20);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(QByteArray(bytes, 20), bytes_.mid(100, 20));
  // Nothing beyond the end, and no negative count.
  stream.SetPosition(990);
  EXPECT_NE(stream.Peek(10), nullptr);
  EXPECT_EQ(stream.Peek(11), nullptr);
  EXPECT_EQ(stream.Peek(-1), nullptr);
  EXPECT_EQ(stream.Position(), 990);
}

TEST_F(FileWindowTest, ASectionIsAStreamOfItsOwnCutToTheFile) {
  TFileWindowStream file(path_, 16);
  TFileWindowStream section(file, 100, 50, 8);
  EXPECT_EQ(section.Size(), 50);
  QByteArray read(50, Qt::Uninitialized);
  section.ReadBuffer(read.data(), 50);
  EXPECT_EQ(read, bytes_.mid(100, 50));
  char byte;
  EXPECT_EQ(section.Read(&byte, 1), 0);
  // A section of a section; one reaching past the file ends with it.
  TFileWindowStream inner(section, 10, 5);
  ASSERT_NE(inner.Peek(5), nullptr);
  EXPECT_EQ(QByteArray(inner.Peek(5), 5), bytes_.mid(110, 5));
  EXPECT_EQ(TFileWindowStream(file, 990, 100).Size(), 10);
  EXPECT_EQ(TFileWindowStream(file, 2000, 100).Size(), 0);
}

// A file written over in place once it is open (cut short, or another
// file copied onto it) gives nothing more: the rest of what was read is
// not in it. What the window holds already is still read.
TEST_F(FileWindowTest, AFileWrittenOverSinceItWasOpenedGivesNoMoreBytes) {
  const std::function<void(QFile &)> changes[] = {
      [](QFile &aFile) { ASSERT_TRUE(aFile.resize(500)); },
      [](QFile &aFile) {
        ASSERT_TRUE(aFile.open(QIODevice::ReadWrite));
        ASSERT_EQ(aFile.write(QByteArray(1000, 'x')), 1000);
        aFile.close();
        // A time of change of its own, whatever the file system's steps.
        const timespec times[2] = {{0, UTIME_OMIT}, {12345, 678}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(aFile.fileName()).constData(), times, 0),
                  0);
      },
  };
  for (size_t i = 0; i < std::size(changes); ++i) {
    SCOPED_TRACE(i);
    SetUp();
    TFileWindowStream stream(path_, 16);
    char buffer[20];
    ASSERT_EQ(stream.Read(buffer, 10), 10);
    QFile file(path_);
    changes[i](file);
    EXPECT_EQ(stream.Read(buffer, 6), 6) << "held already";
    EXPECT_EQ(QByteArray(buffer, 6), bytes_.mid(10, 6));
    stream.SetPosition(490);
    EXPECT_EQ(stream.Read(buffer, 20), 0);
    EXPECT_EQ(stream.Peek(10), nullptr);
    EXPECT_THROW(stream.ReadBuffer(buffer, 10), EReadError);
  }
}

TEST_F(FileWindowTest, OpeningAMissingFileRaisesAndWritingFails) {
  EXPECT_THROW(TFileWindowStream(dir_.filePath(QStringLiteral("none.bin"))), EFOpenError);
  TFileWindowStream stream(path_);
  EXPECT_THROW(stream.WriteBuffer("x", 1), EWriteError);
  EXPECT_THROW(stream.SetSize(0), EWriteError);
}

// With the window a book is read through, a picture's read goes past it
// and the small reads around it through it, each giving the file's bytes.
TEST_F(FileWindowTest, LargeReadsGoPastTheDefaultWindow) {
  const QString path = dir_.filePath(QStringLiteral("large.bin"));
  const QByteArray bytes = Pattern(300'000);
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
  }
  TFileWindowStream stream(path);
  const QByteArray read =
      ReadInParts(stream, {100'000, 7, TFileWindowStream::kStraightRead, 50, 120'000});
  EXPECT_EQ(read, bytes.left(read.size()));
  EXPECT_EQ(stream.Position(), read.size());
}

// A memory stream copies from a file through its window or past it, onto
// its own bytes or a share of them taken before, and a source that runs
// short raises and leaves the stream as it was.
TEST_F(FileWindowTest, AMemoryStreamCopiesTheFileIntoPlace) {
  TFileWindowStream file(path_, 64);
  TMemoryStream stream;
  stream.WriteBuffer("ab", 2);
  const QByteArray shared = stream.Bytes();
  // Within the window, then past it, then the rest.
  file.SetPosition(10);
  EXPECT_EQ(stream.CopyFrom(file, 30), 30);
  EXPECT_EQ(stream.CopyFrom(file, 500), 500);
  EXPECT_EQ(file.Position(), 540);
  EXPECT_EQ(stream.Position(), 532);
  EXPECT_EQ(stream.Bytes(), QByteArray("ab") + bytes_.mid(10, 530));
  EXPECT_EQ(shared, QByteArray("ab"));
  // Over the bytes it holds, from the start of the file (count 0).
  stream.SetPosition(1);
  EXPECT_EQ(stream.CopyFrom(file, 0), 1000);
  EXPECT_EQ(stream.Size(), 1001);
  EXPECT_EQ(stream.Bytes(), QByteArray("a") + bytes_);
  // Fewer bytes than asked for, from a file and from a source larger than
  // any piece it could be copied in.
  file.SetPosition(990);
  stream.SetPosition(5);
  EXPECT_THROW(stream.CopyFrom(file, 20), EReadError);
  TMemoryStream large;
  large.WriteBuffer(Pattern(100'000).constData(), 100'000);
  large.SetPosition(0);
  stream.SetPosition(1001);
  EXPECT_THROW(stream.CopyFrom(large, 150'000), EReadError);
  EXPECT_EQ(stream.Size(), 1001);
  EXPECT_EQ(stream.Position(), 1001);
  EXPECT_EQ(stream.Bytes(), QByteArray("a") + bytes_);
  // From another memory stream, and from itself.
  TMemoryStream copy;
  stream.SetPosition(0);
  copy.CopyFrom(stream, 3);
  copy.CopyFrom(copy, 0);
  EXPECT_EQ(copy.Bytes(), bytes_.left(2).prepend('a').repeated(2));
}

TEST(MemoryStreamViewTest, PeekAndViewReadInPlaceAndWritingCopies) {
  const QByteArray source = Pattern(64);
  TMemoryStream stream;
  stream.SetView(source.constData(), source.size());
  EXPECT_EQ(stream.Size(), 64);
  stream.SetPosition(60);
  EXPECT_EQ(stream.Peek(4), source.constData() + 60);
  EXPECT_EQ(stream.Peek(5), nullptr);
  EXPECT_EQ(stream.Peek(-1), nullptr);
  stream.SetPosition(70);
  EXPECT_EQ(stream.Peek(0), nullptr);
  // A write goes into a copy: the viewed bytes stay as they are.
  stream.SetPosition(0);
  stream.WriteBuffer("zz", 2);
  EXPECT_EQ(source, Pattern(64));
  EXPECT_EQ(QByteArray(stream.Memory(), 4), QByteArray("zz") + source.mid(2, 2));
}

// A copy taken of the stream's bytes keeps them while the stream is
// written on: emptied and written again, written past its end, or written
// over inside it.
TEST(MemoryStreamViewTest, ACopyOfTheBytesKeepsThemWhileTheStreamIsWritten) {
  TMemoryStream stream;
  stream.WriteBuffer(Pattern(300).constData(), 300);
  stream.SetSize(100);
  const QByteArray copy = stream.Bytes();
  ASSERT_EQ(copy, Pattern(100));
  stream.SetPosition(100);
  stream.WriteBuffer("end", 3);
  EXPECT_EQ(copy, Pattern(100));
  EXPECT_EQ(stream.Size(), 103);
  EXPECT_EQ(stream.Bytes(), Pattern(100) + "end");

  const QByteArray second = stream.Bytes();
  stream.SetPosition(1);
  stream.WriteBuffer("ab", 2);
  EXPECT_EQ(second, Pattern(100) + "end");
  EXPECT_EQ(stream.Bytes(), Pattern(100).left(1) + "ab" + Pattern(100).mid(3) + "end");

  const QByteArray third = stream.Bytes();
  stream.SetSize(0);
  stream.SetPosition(0);
  stream.WriteBuffer("new", 3);
  EXPECT_EQ(third.size(), 103);
  EXPECT_EQ(stream.Bytes(), QByteArray("new"));
}

} // namespace
} // namespace lumora
