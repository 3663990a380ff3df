// The print settings object keeps its settings record through the book.
#include <QByteArray>

#include "core/book/BookClasses.h"
#include "core/book/PrintInfoObj.h"
#include "core/model/ClassRegistry.h"
#include "platform/system/Stream.h"
#include "tests/core/drawable/DrawTestClasses.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

// Checks the print settings object by its stored bytes: a record is taken from one object, changed
// by hand where a test needs it, and read into a newly made one. The same settings, spec_, are
// stored in the current form, in an older form with wider lengths, and cut short. The first two
// must give spec_ back, while the last must leave the object without settings.
class PrintInfoObjTest : public DrawTest {
protected:
  void SetUp() override {
    DrawTest::SetUp();
    RegisterBookClasses(ObjClassList());
    // The lengths here have exact float values, such as 7.5 and 2.5, so they can be compared for
    // equality after being stored as floats or as doubles.
    spec_.用紙 = 1;
    spec_.横頁数 = 2;
    spec_.縦頁数 = 3;
    spec_.余白左 = 10;
    spec_.左右間隔 = 5;
    spec_.余白右 = 10;
    spec_.余白上 = 7.5;
    spec_.上下間隔 = 2.5;
    spec_.余白下 = 7.5;
    spec_.開始頁 = 1;
    spec_.終了頁 = 4;
    spec_.枠表示 = true;
  }
  std::unique_ptr<TPrtInf> Make() {
    std::unique_ptr<TCommonObj> obj = ObjClassList().CreateObject(QStringLiteral("印刷設定"));
    auto *prt = dynamic_cast<TPrtInf *>(obj.get());
    EXPECT_NE(prt, nullptr);
    obj.release();
    return std::unique_ptr<TPrtInf>(prt);
  }
  static QByteArray Record(TCommonObj &aObj) {
    TMemoryStream stream;
    aObj.SaveToStream(stream);
    return stream.Bytes();
  }
  // Reading must end exactly at the end of the record, also when it has a spare byte or its
  // settings are cut short.
  std::unique_ptr<TPrtInf> Read(const QByteArray &aRecord) {
    std::unique_ptr<TPrtInf> prt = Make();
    TMemoryStream stream;
    stream.SetBytes(aRecord);
    prt->LoadFromStream(stream);
    EXPECT_EQ(stream.Position(), aRecord.size());
    return prt;
  }

  TPrintSpecRecord spec_;
};

// The 46-byte settings record of spec_.
const QByteArray kSpecBytes = QByteArray::fromHex("01000000 02000000 03000000"
                                                  "00002041 0000a040 00002041"
                                                  "0000f040 00002040 0000f040"
                                                  "01000000 04000000 01 00");

TEST_F(PrintInfoObjTest, SettingsFollowTheOptionsAndReadBack) {
  std::unique_ptr<TPrtInf> fresh = Make();
  EXPECT_EQ(fresh->ObjInfo().FormType, TFormType({otLine, otSurface, otBoth, otSystem}));
  EXPECT_EQ(fresh->Points(), 12);
  // No settings were given yet, so this record ends without them; the one below is longer by just
  // the 46 settings bytes.
  const QByteArray bare = Record(*fresh);
  EXPECT_FALSE(Read(bare)->PageSetDone());

  fresh->SetSpec(spec_);
  const QByteArray record = Record(*fresh);
  ASSERT_EQ(record.size(), bare.size() + TPrintSpecRecord::kSize);
  EXPECT_EQ(record.right(TPrintSpecRecord::kSize).toHex(), kSpecBytes.toHex());

  std::unique_ptr<TPrtInf> back = Read(record);
  EXPECT_TRUE(back->PageSetDone());
  EXPECT_TRUE(back->Data(QStringLiteral("頁設定済"), {}));
  ASSERT_TRUE(back->Spec().has_value());
  EXPECT_EQ(*back->Spec(), spec_);
  EXPECT_EQ(Record(*back), record);
}

TEST_F(PrintInfoObjTest, OlderRecordIsReadAndWrittenBackInTheCurrentForm) {
  std::unique_ptr<TPrtInf> fresh = Make();
  QByteArray record = Record(*fresh);
  // Version 2.1 (below 2.2): the lengths are Doubles, and one spare byte
  // may follow.
  const float old = 2.1f;
  // Bytes 0 to 3 of a record hold its size and bytes 4 to 7 its version as a float, so both are
  // patched in place.
  record.replace(4, 4, QByteArray(reinterpret_cast<const char *>(&old), 4));
  QByteArray oldSpec = QByteArray::fromHex("01000000 02000000 03000000");
  for (double v : {10.0, 5.0, 10.0, 7.5, 2.5, 7.5})
    oldSpec.append(reinterpret_cast<const char *>(&v), 8);
  // With the spare byte the older settings take 71 bytes: 12 for the first three numbers, 48 for
  // six doubles and 11 here.
  oldSpec.append(QByteArray::fromHex("01000000 04000000 01 00 ff"));
  record.append(oldSpec);
  // The stored size leaves out its own four bytes and must be renewed after the settings are
  // appended.
  const int32_t size = int32_t(record.size() - 4);
  record.replace(0, 4, QByteArray(reinterpret_cast<const char *>(&size), 4));

  std::unique_ptr<TPrtInf> back = Read(record);
  ASSERT_TRUE(back->Spec().has_value());
  EXPECT_EQ(*back->Spec(), spec_);
  const QByteArray again = Record(*back);
  EXPECT_EQ(again.right(TPrintSpecRecord::kSize).toHex(), kSpecBytes.toHex());

  // A settings record cut short is not taken.
  QByteArray cut = Record(*fresh);
  // fresh was never given settings, so its record has none; 20 of the 46 bytes are three whole
  // numbers and two of the six lengths. The size is patched to match, so the record itself is
  // complete and only the settings in it are short.
  cut.append(kSpecBytes.left(20));
  const int32_t cutSize = int32_t(cut.size() - 4);
  cut.replace(0, 4, QByteArray(reinterpret_cast<const char *>(&cutSize), 4));
  EXPECT_FALSE(Read(cut)->PageSetDone());
}

} // namespace
} // namespace lumora::test
