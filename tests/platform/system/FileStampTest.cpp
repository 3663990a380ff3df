// The stamp that tells a file's states apart without reading it: the same
// file as it stands keeps its stamp; a file grown, cut, given other times
// or replaced by another of the same bytes gets another; what is no regular
// file has none; a file changed just now is not settled.
#include "platform/system/FileStamp.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace lumora {
namespace {

class FileStampTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  QString Path(const QString &aName) const { return dir_.filePath(aName); }
  static bool Write(const QString &aPath, const QByteArray &aBytes,
                    QIODevice::OpenMode aMode = QIODevice::Truncate) {
    QFile file(aPath);
    return file.open(QIODevice::WriteOnly | aMode) && file.write(aBytes) == aBytes.size();
  }
  // The stamp of the file or folder at aPath, through a descriptor of its own.
  static TFileStamp StampAt(const QString &aPath) {
    const int fd = ::open(QFile::encodeName(aPath).constData(), O_RDONLY);
    const TFileStamp stamp = FileStampOf(fd);
    if (fd >= 0) ::close(fd);
    return stamp;
  }

  QTemporaryDir dir_;
};

TEST_F(FileStampTest, TheSameFileKeepsItsStampAndAnyOtherStateGetsAnother) {
  const QString file = Path(QStringLiteral("movie.mp4"));
  const QByteArray bytes("0123456789");
  struct {
    const char *change;
    std::function<bool()> apply;
  } const cases[] = {
      {"grown", [&] { return Write(file, "+", QIODevice::Append); }},
      {"cut", [&] { return Write(file, bytes.left(4)); }},
      {"given another time",
       [&] {
         QFile f(file);
         return f.open(QIODevice::ReadWrite) &&
                f.setFileTime(QDateTime::currentDateTime().addDays(-3),
                              QFileDevice::FileModificationTime);
       }},
      {"replaced by a file of the same bytes",
       [&] {
         const QString other = Path(QStringLiteral("other.mp4"));
         return Write(other, bytes) && QFile::remove(file) && QFile::rename(other, file);
       }},
  };
  for (const auto &c : cases) {
    ASSERT_TRUE(Write(file, bytes)) << c.change;
    const TFileStamp before = StampAt(file);
    ASSERT_TRUE(before.Valid()) << c.change;
    EXPECT_EQ(before.Size, bytes.size()) << c.change;
    EXPECT_EQ(StampAt(file), before) << c.change << ": unchanged";
    ASSERT_TRUE(c.apply()) << c.change;
    EXPECT_NE(StampAt(file), before) << c.change;
  }
}

TEST_F(FileStampTest, OnlyARegularFileHasAStampAndAFileJustWrittenIsNotSettled) {
  EXPECT_FALSE(FileStampOf(-1).Valid());
  EXPECT_FALSE(StampAt(dir_.path()).Valid()) << "a folder";
  EXPECT_FALSE(TFileStamp{}.Settled());
  const QString file = Path(QStringLiteral("sound.wav"));
  ASSERT_TRUE(Write(file, "RIFF"));
  const TFileStamp fresh = StampAt(file);
  ASSERT_TRUE(fresh.Valid());
  EXPECT_FALSE(fresh.Settled()) << "changed just now";
  TFileStamp old = fresh;
  old.Changed -= int64_t(60) * 1'000'000'000;
  EXPECT_TRUE(old.Settled());
  TFileStamp future = fresh;
  future.Changed += int64_t(60) * 1'000'000'000;
  EXPECT_FALSE(future.Settled()) << "a time ahead of the clock";
}

} // namespace
} // namespace lumora
