// The stamp catalogue: stored bytes, filters and the walk, append and
// delete, and files that are missing, damaged or cannot be replaced.
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "author_windows/StampCatalogue.h"
#include "platform/system/PlatformContext.h"
#include "platform/ui/MessageBox.h"
#include "tests/shell/ShellFixtures.h"

namespace lumora::test {
namespace {

// Each test starts from the same four records, with a 乗物 record between the two 動物 ones, so a
// filter has to step over a record and the order shows. Messages land in a recording box. box_
// only borrows it, because SetMessageBox takes over the unique_ptr, so it must not be used after
// TearDown.
class StampCatalogueTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    auto box = std::make_unique<TRecordBox>();
    box_ = box.get();
    SetMessageBox(std::move(box));
    cat_.Append({"動物", "ねこ", "neko.png", "ねこです", "", 80});
    cat_.Append({"乗物", "バス", "bus.emf", "", "", 120});
    cat_.Append({"動物", "いぬ", "inu.png", "", "", 60});
    cat_.Append({"ユーザー", "私の", "mine.bmp", "", "", 1});
  }
  void TearDown() override { SetMessageBox(nullptr); }
  // Walks with First, Next and Eof, so it gives what the current filter lets through, and it moves
  // the catalogue's current record.
  QStringList Walk() {
    QStringList captions;
    for (cat_.First(); !cat_.Eof(); cat_.Next())
      captions << cat_.Current().Caption;
    return captions;
  }
  QString Path() const { return dir_.path() + "/Stamp.cds"; }

  QTemporaryDir dir_;
  TRecordBox *box_ = nullptr;
  TStampCatalogue cat_;
};

TEST_F(StampCatalogueTest, BytesAreLittleEndianCodePage932) {
  TStampCatalogue one;
  one.Append({"動", "A", "a.png", "", "", 300});
  // A text is stored as a 32-bit length in bytes, not characters, and then its bytes: 動 gives 2
  // and 93ae. The number 300 is 0x12c and closes the record as 2c010000. Two empty texts are
  // appended but only one zero length is written.
  EXPECT_EQ(one.ToBytes().toHex(), QByteArray("4c4d5354414d5053"
                                              "01000000"
                                              "01000000"
                                              "0200000093ae"
                                              "0100000041"
                                              "05000000612e706e67"
                                              "00000000"
                                              "2c010000"));
}

TEST_F(StampCatalogueTest, FiltersAndWalkKeepInsertionOrder) {
  EXPECT_EQ(Walk(), QStringList({"ねこ", "バス", "いぬ", "私の"}));
  // An empty part of a filter restricts nothing: the "file" case names no class and still finds
  // いぬ.
  struct Case {
    const char *what;
    TCatalogueFilter filter;
    QStringList captions;
  } cases[] = {
      {"one class", {{"動物"}, {}, {}}, {"ねこ", "いぬ"}},
      {"two classes", {{"動物", "乗物"}, {}, {}}, {"ねこ", "バス", "いぬ"}},
      {"captions left out", {{"動物", "乗物"}, {"ねこ", "バス"}, {}}, {"いぬ"}},
      {"file", {{}, {}, "inu.png"}, {"いぬ"}},
      {"nothing", {{"無い"}, {}, {}}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    cat_.SetFilter(c.filter);
    cat_.SetFiltered(true);
    EXPECT_EQ(Walk(), c.captions);
    EXPECT_EQ(cat_.FilteredCount(), c.captions.size());
  }
  // The last filter matched nothing and is still set; switching filtering off is enough to bring
  // back all four records.
  cat_.SetFiltered(false);
  EXPECT_EQ(Walk().size(), 4);
}

TEST_F(StampCatalogueTest, DeleteRemovesOnlyTheFirstMatch) {
  // The fifth record shares its file with ねこ, so removing every match would leave three records
  // instead of four.
  cat_.Append({"動物", "ねこ2", "neko.png", "", "", 80});
  EXPECT_TRUE(cat_.DeleteFirst({{}, {}, "neko.png"}));
  EXPECT_EQ(Walk(), QStringList({"バス", "いぬ", "私の", "ねこ2"}));
  EXPECT_FALSE(cat_.DeleteFirst({{}, {}, "none.png"}));
  EXPECT_EQ(cat_.Count(), 4);
}

TEST_F(StampCatalogueTest, SavedFileReadsBackAndMissingFileIsEmpty) {
  ASSERT_TRUE(cat_.SaveToFile(TPlatformContext::Get(), Path()));
  TStampCatalogue read;
  ASSERT_TRUE(read.LoadFromFile(TPlatformContext::Get(), Path()));
  ASSERT_EQ(read.Count(), 4);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(read.Records(i), cat_.Records(i));
  // A missing file counts as success, but it must also clear the four records loaded before.
  EXPECT_TRUE(read.LoadFromFile(TPlatformContext::Get(), dir_.path() + "/none.cds"));
  EXPECT_EQ(read.Count(), 0);
  EXPECT_TRUE(box_->shown.isEmpty());
}

// A text longer than the file holds (a hint of thousands of characters) is
// kept to what it holds: the catalogue still reads back whole.
TEST_F(StampCatalogueTest, ATextLongerThanTheFileHoldsIsCutAndTheCatalogueStillReads) {
  // The hint takes two bytes a character in code page 932, 4200 in all. The limit is in bytes, so
  // kMaxString / 2 characters remain and none is split.
  cat_.Append({"ユーザー", "長い", "long.png", QString(2100, QChar(u'あ')), "", 1});
  ASSERT_TRUE(cat_.SaveToFile(TPlatformContext::Get(), Path()));
  TStampCatalogue read;
  ASSERT_TRUE(read.LoadFromFile(TPlatformContext::Get(), Path()));
  ASSERT_EQ(read.Count(), 5);
  EXPECT_EQ(read.Records(4).Caption, "長い");
  EXPECT_EQ(read.Records(4).Hint, QString(TStampCatalogue::kMaxString / 2, QChar(u'あ')));
  EXPECT_TRUE(box_->shown.isEmpty());
}

TEST_F(StampCatalogueTest, DamagedFileGivesAMessageAnEmptyCatalogueAndIsNeverSavedOver) {
  ASSERT_TRUE(cat_.SaveToFile(TPlatformContext::Get(), Path()));
  const QByteArray whole = cat_.ToBytes();
  QByteArray hugeCount = whole;
  // The count 4 becomes the bytes FF 00 00 0F, which is 0x0F0000FF, far more records than the file
  // can hold.
  hugeCount[12] = char(0xFF); // the record count
  hugeCount[15] = char(0x0F);
  QByteArray longString = whole;
  // 動物 takes 4 bytes; the changed length claims 65535.
  longString[16] = char(0xFF); // the first string's count
  longString[17] = char(0xFF);
  const QByteArray damaged[] = {whole.left(whole.size() - 1),
                                whole + "x",
                                hugeCount,
                                longString,
                                QByteArray("LMSTAMPS"),
                                QByteArray("not a catalogue at all")};
  for (const QByteArray &bytes : damaged) {
    SCOPED_TRACE(bytes.left(24).toHex().constData());
    {
      // The inner scope closes the file, so the bytes are on disk before the catalogue loads them.
      QFile file(Path());
      ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
      file.write(bytes);
    }
    box_->shown.clear();
    TStampCatalogue read;
    EXPECT_FALSE(read.LoadFromFile(TPlatformContext::Get(), Path()));
    EXPECT_EQ(read.Count(), 0);
    EXPECT_EQ(box_->shown, QStringList({Path() + " を読み込めませんでした。"}));
    // With a record to write, the refusal below can only come from the failed load. It holds for
    // that path alone, as the save to other.cds shows.
    read.Append({"ユーザー", "new", "n.png", "", "", 5});
    EXPECT_FALSE(read.SaveToFile(TPlatformContext::Get(), Path()));
    QFile file(Path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes) << "the damaged file is left as it was";
    EXPECT_TRUE(read.SaveToFile(TPlatformContext::Get(), dir_.path() + "/other.cds"))
        << "another file may be written";
  }
}

} // namespace
} // namespace lumora::test
