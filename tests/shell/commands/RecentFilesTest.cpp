// The recent-file list in the registry: order, duplicates, the limit of ten,
// reading without creating, and a round trip through the ini-file registry.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "shell/commands/RecentFiles.h"

namespace lumora {
namespace {

// Builds a name only, for example "/教材/本3.lmm2" for 3. No such file is made, so the list has to
// take names without looking for them on disk.
QString File(int aIndex) {
  return QStringLiteral("/教材/本%1.lmm2").arg(aIndex);
}

TEST(RecentFilesTest, AMissingKeyGivesNoFilesAndIsNotCreated) {
  TMemoryRegistry registry;
  EXPECT_TRUE(ReadRecentFiles(registry).isEmpty());
  // Checked after the read, which is the call that might have created the key.
  EXPECT_FALSE(registry.KeyExists(RecentFilesKey()));
  EXPECT_EQ(RecentFilesKey(), QStringLiteral("SOFTWARE\\Korvane\\LumoraEx\\RecentFiles"));
}

TEST(RecentFilesTest, NewestFirstAndTheEleventhDropsTheOldest) {
  TMemoryRegistry registry;
  QStringList expected;
  for (int i = 1; i <= 11; ++i) {
    EXPECT_TRUE(AddRecentFile(registry, File(i)));
    expected.prepend(File(i));
    // expected is a plain model of the list: put in front, cut at the limit. At i = 11 it holds 11
    // down to 2, File(1) having dropped out.
    if (expected.size() > kMaxRecentFiles) expected.removeLast();
    ASSERT_EQ(ReadRecentFiles(registry), expected) << i;
  }
  EXPECT_FALSE(expected.contains(File(1)));
  // Stored newest first under History0 .. History9.
  EXPECT_EQ(registry.ReadString(RecentFilesKey(), QStringLiteral("History0")), File(11));
  EXPECT_EQ(registry.ReadString(RecentFilesKey(), QStringLiteral("History9")), File(2));
  EXPECT_EQ(registry.ReadString(RecentFilesKey(), QStringLiteral("History10")), QString());
}

TEST(RecentFilesTest, ReopeningMovesAFileToTheFrontWithoutADuplicate) {
  TMemoryRegistry registry;
  for (int i = 1; i <= kMaxRecentFiles; ++i)
    AddRecentFile(registry, File(i));
  // The oldest (last) and one in the middle, in a full list: nothing drops.
  AddRecentFile(registry, File(1));
  AddRecentFile(registry, File(5));
  // After ten additions the list runs 10 down to 1. Adding 1 and then 5 gives 5, 1, 10, 9, 8, 7,
  // 6, 4, 3, 2, so the loop below skips 5 and stops at 2.
  QStringList expected{File(5), File(1)};
  for (int i = kMaxRecentFiles; i >= 2; --i)
    if (i != 5) expected << File(i);
  EXPECT_EQ(ReadRecentFiles(registry), expected);
  // The newest again changes nothing.
  AddRecentFile(registry, File(5));
  EXPECT_EQ(ReadRecentFiles(registry), expected);
}

TEST(RecentFilesTest, NamesDifferingInLetterCaseAreDifferentFiles) {
  TMemoryRegistry registry;
  AddRecentFile(registry, QStringLiteral("/a/Book.lmm2"));
  AddRecentFile(registry, QStringLiteral("/a/book.lmm2"));
  EXPECT_EQ(ReadRecentFiles(registry),
            QStringList({QStringLiteral("/a/book.lmm2"), QStringLiteral("/a/Book.lmm2")}));
}

TEST(RecentFilesTest, GapsAreClosedAndAnEmptyNameChangesNothing) {
  TMemoryRegistry registry;
  const QString key = RecentFilesKey();
  // A hand-edited list with gaps and values out of the ten.
  registry.WriteString(key, QStringLiteral("History0"), File(1));
  registry.WriteString(key, QStringLiteral("History2"), File(2));
  registry.WriteString(key, QStringLiteral("History9"), File(3));
  registry.WriteString(key, QStringLiteral("History10"), File(4));
  EXPECT_EQ(ReadRecentFiles(registry), QStringList({File(1), File(2), File(3)}));

  // An empty name is not a failure: the call answers true and leaves the list alone.
  EXPECT_TRUE(AddRecentFile(registry, QString()));
  EXPECT_EQ(ReadRecentFiles(registry), QStringList({File(1), File(2), File(3)}));

  AddRecentFile(registry, File(2));
  EXPECT_EQ(ReadRecentFiles(registry), QStringList({File(2), File(1), File(3)}));
  // Adding File(2) rewrote the list without gaps, so File(3) moved from History9 to History2. The
  // values are read directly to show that nothing is left behind in History3 to History9.
  for (int i = 3; i < kMaxRecentFiles; ++i)
    EXPECT_EQ(registry.ReadString(key, QStringLiteral("History%1").arg(i)), QString()) << i;
}

TEST(RecentFilesTest, TheListLastsInTheIniFileRegistry) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The folder "lumora" does not exist yet in the temporary directory, so the first write has to
  // make it along with the file.
  const QString file = dir.path() + QStringLiteral("/lumora/registry.ini");
  {
    // Lives only in this block: it is gone before the second registry opens the file, so the names
    // read there must come from disk and not from memory.
    TIniRegistry registry(file);
    EXPECT_TRUE(ReadRecentFiles(registry).isEmpty());
    EXPECT_FALSE(QFile::exists(file));
    // Japanese characters, a comma and a space in one name: all must come back unchanged from the
    // ini file.
    EXPECT_TRUE(AddRecentFile(registry, QStringLiteral("/home/先生/教材/九九, 2段.lmm2")));
    EXPECT_TRUE(AddRecentFile(registry, QStringLiteral("/home/先生/教材/図形.lmm")));
  }
  TIniRegistry again(file);
  EXPECT_EQ(ReadRecentFiles(again),
            QStringList({QStringLiteral("/home/先生/教材/図形.lmm"),
                         QStringLiteral("/home/先生/教材/九九, 2段.lmm2")}));
}

} // namespace
} // namespace lumora
