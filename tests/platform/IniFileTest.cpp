/*
 * Checks that INI text is parsed, edited in place and saved without harming what the edit did not
 * touch. The first tests feed text straight in through SetText and look at the answers or at
 * Text(), with no disk involved. The on-disk tests write raw bytes to a temporary folder, open a
 * TIniFile on them, and compare the bytes found after UpdateFile. Edits stay in memory until
 * UpdateFile, so a test that expects a changed file has to call it first. The last test exercises
 * the safe-save functions directly.
 */
#include "platform/text/IniFile.h"

#include "platform/system/Exception.h"
#include "platform/system/SafeSave.h"
#include "platform/text/CodePage932.h"
#include "tests/support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace lumora {
namespace {

// An ASSERT here returns from this helper alone: the failure is recorded, but the calling test
// runs on. The file is closed when f goes out of scope, so the bytes are there for the next
// reader.
void WriteBytes(const QString &fileName, const QByteArray &bytes) {
  QFile f(fileName);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

// A file that cannot be opened answers a marker rather than empty bytes, so that it is not
// mistaken for an empty file in a comparison.
QByteArray ReadBytes(const QString &fileName) {
  QFile f(fileName);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Shared by the reading and the rewriting test, so a line changed here alters the expectations of
// both. The spaces around the Temp value and the line without an equals sign are deliberate.
const QString kSettings = QStringLiteral("; 設定\n"
                                         "[ホルダー]\n"
                                         "Temp = .\\LM_Temp \n"
                                         "\n"
                                         "[フォント]\n"
                                         "数字・記号=ms lumora2.0\n"
                                         "garbage line\n"
                                         "[Style]\n"
                                         "Width=800\n"
                                         "Hex=$FF\n"
                                         "Neg=-12\n"
                                         "Big=4294967296\n"
                                         "Flag=2\n"
                                         "Zero=0\n"
                                         "Ratio=1.25\n"
                                         "Empty=\n"
                                         "Word=abc\n");

TEST(IniFileTest, ReadsJapaneseNamesTrimmedValuesAndTypes) {
  TIniFile ini;
  ini.SetText(kSettings);
  EXPECT_EQ(ini.ReadString(QStringLiteral("ホルダー"), QStringLiteral("Temp"), QString()),
            QStringLiteral(".\\LM_Temp"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("フォント"), QStringLiteral("数字・記号"), QString()),
            QStringLiteral("ms lumora2.0"));
  EXPECT_EQ(ini.ReadSections(), QStringList({QStringLiteral("ホルダー"), QStringLiteral("フォント"),
                                             QStringLiteral("Style")}));
  EXPECT_EQ(ini.ReadSection(QStringLiteral("フォント")), QStringList{QStringLiteral("数字・記号")});

  const QString st = QStringLiteral("style"); // ASCII case does not matter
  EXPECT_EQ(ini.ReadInteger(st, QStringLiteral("WIDTH"), 0), 800);
  // The dollar sign marks hexadecimal: $FF is 15 * 16 + 15 = 255.
  EXPECT_EQ(ini.ReadInteger(st, QStringLiteral("Hex"), 0), 255);
  EXPECT_EQ(ini.ReadInteger(st, QStringLiteral("Neg"), 0), -12);
  // 4294967296 is 2^32, one more than 32 bits can hold; the default comes back rather than a
  // wrapped 0.
  EXPECT_EQ(ini.ReadInteger(st, QStringLiteral("Big"), 7), 7);
  EXPECT_EQ(ini.ReadInteger(st, QStringLiteral("Word"), 7), 7);
  EXPECT_EQ(ini.ReadInteger(st, QStringLiteral("Missing"), 7), 7);
  // The defaults here are the opposite of the expected answers, so the result must come from the
  // stored number: 2 counts as true, 0 as false.
  EXPECT_TRUE(ini.ReadBool(st, QStringLiteral("Flag"), false));
  EXPECT_FALSE(ini.ReadBool(st, QStringLiteral("Zero"), true));
  EXPECT_TRUE(ini.ReadBool(st, QStringLiteral("Word"), true));
  EXPECT_DOUBLE_EQ(ini.ReadFloat(st, QStringLiteral("Ratio"), 0), 1.25);
  EXPECT_DOUBLE_EQ(ini.ReadFloat(st, QStringLiteral("Word"), 2.5), 2.5);
  // A key present with an empty value answers the empty text, not the default.
  EXPECT_EQ(ini.ReadString(st, QStringLiteral("Empty"), QStringLiteral("d")), QString());
  EXPECT_TRUE(ini.ValueExists(st, QStringLiteral("empty")));
  EXPECT_FALSE(ini.ValueExists(st, QStringLiteral("garbage line")));
  EXPECT_TRUE(ini.SectionExists(QStringLiteral("STYLE")));
  EXPECT_FALSE(ini.SectionExists(QStringLiteral("Styl")));
}

TEST(IniFileTest, MatchesOnlyAsciiLettersWithoutCase) {
  TIniFile ini;
  ini.SetText(QStringLiteral("[Ａ]\nｋ=1\n[ä]\nx=2\n"));
  // Full-width and accented letters are matched exactly.
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("Ａ"), QStringLiteral("ｋ"), 0), 1);
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("ａ"), QStringLiteral("ｋ"), 0), 0);
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("Ａ"), QStringLiteral("Ｋ"), 0), 0);
  // The key X would match x, so the 0 comes from the section name alone: Ä is not folded to ä. The
  // next check finds the 2 through the same key.
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("Ä"), QStringLiteral("X"), 0), 0);
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("ä"), QStringLiteral("X"), 0), 2);
}

TEST(IniFileTest, FirstOccurrenceAnswersAndDeleteRemovesEvery) {
  TIniFile ini;
  // The two headers differ only in case and act as one section: k stands three times in it, and j
  // is reached through the second header.
  ini.SetText(QStringLiteral("[s]\nk=1\nK=2\n[S]\nk=3\nj=4\n"));
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("s"), QStringLiteral("k"), 0), 1);
  EXPECT_EQ(ini.ReadSection(QStringLiteral("s")),
            QStringList({QStringLiteral("k"), QStringLiteral("j")}));
  EXPECT_EQ(ini.ReadSections(), QStringList{QStringLiteral("s")});
  // Removing just the first k would let K=2 or the k=3 under the second header answer next.
  ini.DeleteKey(QStringLiteral("S"), QStringLiteral("k"));
  EXPECT_FALSE(ini.ValueExists(QStringLiteral("s"), QStringLiteral("k")));
  ini.EraseSection(QStringLiteral("s"));
  EXPECT_FALSE(ini.SectionExists(QStringLiteral("s")));
  EXPECT_TRUE(ini.Modified());
}

TEST(IniFileTest, RewriteKeepsOrderCommentsAndUnchangedLines) {
  TIniFile ini;
  ini.SetText(kSettings);
  ini.WriteString(QStringLiteral("フォント"), QStringLiteral("数字・記号"), QStringLiteral("Noto"));
  ini.WriteInteger(QStringLiteral("ホルダー"), QStringLiteral("New"), 5);
  // The key matches without case and the value equals the trimmed one already stored, so the line
  // keeps its own spelling and spaces.
  ini.WriteString(QStringLiteral("ホルダー"), QStringLiteral("temp"), QStringLiteral(".\\LM_Temp"));
  ini.WriteBool(QStringLiteral("新しい"), QStringLiteral("旗"), true);
  ini.WriteFloat(QStringLiteral("新しい"), QStringLiteral("率"), 0.1);
  // A line break inside a value would split the entry in two; it is stored as a space, giving "a
  // b".
  ini.WriteString(QStringLiteral("新しい"), QStringLiteral("行"), QStringLiteral("a\nb"));
  ini.EraseSection(QStringLiteral("Style"));
  EXPECT_EQ(ini.Text().toStdString(),
            QStringLiteral("; 設定\n"
                           "[ホルダー]\n"
                           "Temp = .\\LM_Temp \n" // same value: the line stays
                           "New=5\n"
                           "\n"
                           "[フォント]\n"
                           "数字・記号=Noto\n"
                           "garbage line\n"
                           "\n"
                           "[新しい]\n"
                           "旗=1\n"
                           "率=0.1\n"
                           "行=a b\n")
                .toStdString());
}

TEST(IniFileTest, RefusesNamesThatCannotBeWritten) {
  TIniFile ini;
  // In each pair one name is at fault: a bracket inside a section name, an equals sign in a key, a
  // blank key, a key that starts like a comment, and a line break in a section name.
  const QString bad[][2] = {{QStringLiteral("a]b"), QStringLiteral("k")},
                            {QStringLiteral("s"), QStringLiteral("a=b")},
                            {QStringLiteral("s"), QStringLiteral(" ")},
                            {QStringLiteral("s"), QStringLiteral(";k")},
                            {QStringLiteral("s\nt"), QStringLiteral("k")}};
  for (const auto &b : bad)
    EXPECT_THROW(ini.WriteString(b[0], b[1], QStringLiteral("v")), Exception) << b[0].toStdString();
  // A refused write leaves nothing behind, not even the header of the valid section s.
  EXPECT_EQ(ini.Text(), QString());
}

class IniFileOnDiskTest : public ::testing::Test {
protected:
  // googletest builds a new fixture for each test, so every test has its own folder, deleted with
  // the fixture.
  QTemporaryDir dir_;
  QString Path(const char *name) const { return dir_.filePath(QString::fromUtf8(name)); }
};

TEST_F(IniFileOnDiskTest, RoundTripKeepsBytesAndLineEnds) {
  // Byte order mark, CRLF line ends and spaces around an equals sign: details a rewrite from
  // parsed values would lose.
  const QByteArray original =
      QByteArray("\xEF\xBB\xBF") + QStringLiteral("[ホルダー]\r\nTemp=NO\r\n; c\r\n[フォント]\r\n"
                                                  "数字・記号 = ms lumora2.0\r\n")
                                       .toUtf8();
  const QString path = Path("lumora.ini");
  WriteBytes(path, original);
  TIniFile ini(path);
  EXPECT_EQ(ini.ReadString(QStringLiteral("ホルダー"), QStringLiteral("Temp"), QString()),
            QStringLiteral("NO"));
  ini.UpdateFile();
  EXPECT_EQ(ReadBytes(path), original);

  ini.WriteString(QStringLiteral("ホルダー"), QStringLiteral("Temp"), QStringLiteral("x"));
  ini.UpdateFile();
  EXPECT_FALSE(ini.Modified());
  TIniFile again(path);
  EXPECT_EQ(again.ReadString(QStringLiteral("ホルダー"), QStringLiteral("Temp"), QString()),
            QStringLiteral("x"));
  // The replaced line takes the file's CRLF ending, and the comment after it stays in place.
  EXPECT_TRUE(ReadBytes(path).contains("Temp=x\r\n; c\r\n"));
}

TEST_F(IniFileOnDiskTest, ReadsCodePage932WhenNotUtf8AndWritesUtf8) {
  const QString text = QStringLiteral("[フォント]\n数字・記号=ＭＳ 明朝\n");
  const QString path = Path("sjis.ini");
  WriteBytes(path, ToCp932(text));
  TIniFile ini(path);
  EXPECT_EQ(ini.ReadString(QStringLiteral("フォント"), QStringLiteral("数字・記号"), QString()),
            QStringLiteral("ＭＳ 明朝"));
  // Nothing was edited, yet the save changes the bytes: the code page 932 text is written back as
  // UTF-8.
  ini.UpdateFile();
  EXPECT_EQ(ReadBytes(path), text.toUtf8());
}

TEST_F(IniFileOnDiskTest, MissingFileIsEmptyAndIsCreatedOnSave) {
  const QString path = Path("new.ini");
  TIniFile ini(path);
  EXPECT_TRUE(ini.ReadSections().isEmpty());
  ini.WriteString(QStringLiteral("ホルダー"), QStringLiteral("Temp"), QStringLiteral("NO"));
  ini.UpdateFile();
  EXPECT_EQ(ReadBytes(path), QStringLiteral("[ホルダー]\nTemp=NO\n").toUtf8());
  // An object made without a file name has nowhere to save to.
  EXPECT_THROW(TIniFile().UpdateFile(), Exception);
}

TEST_F(IniFileOnDiskTest, AFileThatCannotBeReadIsNotWrittenOver) {
  // A folder in the place of the file: it exists but reads as nothing.
  const QString path = Path("folder.ini");
  ASSERT_TRUE(QDir().mkdir(path));
  TIniFile ini(path);
  EXPECT_TRUE(ini.ReadSections().isEmpty());
  ini.WriteString(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("v"));
  EXPECT_THROW(ini.UpdateFile(), EFOpenError);
  EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST_F(IniFileOnDiskTest, FailedSaveKeepsTheOldFileAndLeavesNoTemporary) {
  const QString path = Path("a.ini");
  WriteBytes(path, "[s]\nk=old\n");
  TIniFile ini(path);
  // The new text is 6 + 200 + 1 = 207 bytes, well over the 64 allowed below, so the write has to
  // fail partway.
  ini.WriteString(QStringLiteral("s"), QStringLiteral("k"), QString(200, QLatin1Char('x')));
  {
    const test::FileSizeLimit full(64);
    ASSERT_TRUE(full.Set());
    EXPECT_THROW(ini.UpdateFile(), EWriteError);
  }
  // The edit still counts as unsaved after the failure, so a later UpdateFile can try again.
  EXPECT_TRUE(ini.Modified());
  EXPECT_EQ(ReadBytes(path), QByteArray("[s]\nk=old\n"));
  // Hidden files are listed too, so a leftover temporary whose name starts with a dot would also
  // show.
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("a.ini")});
}

TEST_F(IniFileOnDiskTest, SaveKeepsTheModeAndStrayTemporariesAreRemoved) {
  const QString path = Path("m.ini");
  WriteBytes(path, "[s]\n");
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
  SaveFileSafely(path, "[t]\n");
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
  // The mask drops the file type bits that stat reports along with the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(ReadBytes(path), QByteArray("[t]\n"));

  // The ending a1B2c3 has six characters, toolong has seven. The third file has a fitting ending
  // but belongs to other.ini, so one file in three is removed.
  WriteBytes(Path("m.ini.lumora-save-a1B2c3"), "x");
  WriteBytes(Path("m.ini.lumora-save-toolong"), "x"); // not one of ours
  WriteBytes(Path("other.ini.lumora-save-a1B2c3"), "x");
  EXPECT_EQ(RemoveStraySaveFiles(path), 1);
  EXPECT_FALSE(QFile::exists(Path("m.ini.lumora-save-a1B2c3")));
  EXPECT_TRUE(QFile::exists(Path("m.ini.lumora-save-toolong")));
  EXPECT_TRUE(QFile::exists(Path("other.ini.lumora-save-a1B2c3")));
}

} // namespace
} // namespace lumora
