// An old book (format version 3.0) holding a stamp, a figure and a memo,
// written from the old record layouts (tests/fixtures/legacy): it opens
// through the book loader with no message, shows the stamp's picture from
// the book's own stamp list, and keeps all three when saved in the current
// format and read again.
#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>

#include "core/model/CoreContext.h"
#include "core/pictures/StampFactory.h"
#include "media/stamps/Stamp.h"
#include "platform/graphics/Bitmap.h"
#include "platform/ui/MessageBox.h"
#include "shell/books/OpenFile.h"
#include "tests/kinds/LegacyBookWriter.h"
#include "tests/shell/ShellFixtures.h"
#include "tests/support/StartedContext.h"
#include "text/TextObjects.h"

namespace lumora::test {
namespace {

const QString kFixture = QStringLiteral(LUMORA_FIXTURES "/legacy/stamp_figure_text.lmm");

class OldStampBookTest : public BookFixture {
protected:
  void SetUp() override {
    auto box = std::make_unique<TRecordBox>();
    box_ = box.get();
    SetMessageBox(std::move(box));
    BookFixture::SetUp();
    RegisterStampClasses(ObjClassList());
    RegisterTextObjects(ObjClassList());
    ResetStampMaker(TCoreContext::Get());
    // An empty stamp folder: the picture is in the book alone.
    TCoreContext::Get().StampFolder = dir_.path() + QStringLiteral("/Stamp/");
  }
  void TearDown() override {
    ResetStampMaker(TCoreContext::Get());
    BookFixture::TearDown();
    SetMessageBox(nullptr);
  }

  // Opens aPath for authoring as the command module does.
  void Open(const QString &aPath) {
    TOpenFile opener(*book_, nullptr, aPath, QStringLiteral("編集"));
    const TOpenResult result = opener.Open();
    ASSERT_TRUE(result.Opened()) << result.Message.toStdString();
  }
  TCommonObj *OfKind(const QString &aKind) const {
    TMetaPage *page = book_->Pages(1);
    for (int i = 0; page && i < page->Count(); ++i)
      if (page->Items(i)->Param.ObjName == aKind) return page->Items(i);
    return nullptr;
  }
  // The page's stamp, its figure and its text (a memo read from the old
  // book, a text box once saved anew), each present and of its class.
  void ExpectTheThreeObjects(const QString &aTextKind) {
    ASSERT_NE(book_->Pages(1), nullptr);
    EXPECT_EQ(book_->Pages(1)->Count(), 3);
    auto *stamp = dynamic_cast<TStamp *>(OfKind(QString::fromUtf16(kStampKind)));
    ASSERT_NE(stamp, nullptr);
    EXPECT_EQ(stamp->Param.Text, QString::fromUtf16(kStampBookPicture));
    EXPECT_TRUE(stamp->ImageInfo.Reverse);
    EXPECT_EQ(stamp->BoundsRect(), (TRect{100, 100, 221, 181}));
    EXPECT_NE(dynamic_cast<TTestRect *>(OfKind(QStringLiteral("テスト矩形"))), nullptr);
    TCommonObj *text = OfKind(aTextKind);
    ASSERT_NE(text, nullptr);
    QVariantList value;
    ASSERT_TRUE(text->Value(QStringLiteral("固有値"), value));
    EXPECT_EQ(value.value(0).toString(), QString::fromUtf16(kStampBookText));

    // The picture shows, mirrored: its blue right half on the left.
    ASSERT_NE(StampMaker(TCoreContext::Get()).FindStamp(QString::fromUtf16(kStampBookPicture)),
              nullptr);
    TBitmap bitmap(300, 250);
    bitmap.Canvas().Brush().SetColor(0xFFFFFF);
    bitmap.Canvas().FillRect({0, 0, 300, 250});
    stamp->ZoomDraw(bitmap.Canvas(), 1.0, 0, 0);
    auto isBlue = [](TColor c) { return ((c >> 16) & 0xFF) > 150 && (c & 0xFF) < 100; };
    auto isRed = [](TColor c) { return (c & 0xFF) > 150 && ((c >> 16) & 0xFF) < 100; };
    EXPECT_TRUE(isBlue(bitmap.Pixel(115, 140))) << std::hex << bitmap.Pixel(115, 140);
    EXPECT_TRUE(isRed(bitmap.Pixel(205, 140))) << std::hex << bitmap.Pixel(205, 140);
    EXPECT_EQ(bitmap.Pixel(90, 140), 0xFFFFFF);
  }

  TRecordBox *box_ = nullptr;
};

TEST_F(OldStampBookTest, TheFixtureIsTheBookOfTheOldLayouts) {
  QFile file(kFixture);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), OldStampBookBytes());
}

TEST_F(OldStampBookTest, OpensWholeWithItsStampAndKeepsAllThreeSavedAnew) {
  const QString old = dir_.path() + QStringLiteral("/old.lmm");
  ASSERT_TRUE(QFile::copy(kFixture, old));
  ASSERT_NO_FATAL_FAILURE(Open(old));
  EXPECT_EQ(book_->ReadResult, TBookRead::brComplete);
  EXPECT_EQ(box_->shown, QStringList());
  ASSERT_NO_FATAL_FAILURE(ExpectTheThreeObjects(QStringLiteral("メモ")));

  const QString saved = dir_.path() + QStringLiteral("/new.lmm");
  ASSERT_TRUE(book_->SaveToFile(saved, QString()));
  // What is read back comes from the saved file, not from the store.
  ResetStampMaker(TCoreContext::Get());
  ASSERT_NO_FATAL_FAILURE(Open(saved));
  EXPECT_GE(SysInfo().FileVersion, 3.2f);
  EXPECT_EQ(book_->ReadResult, TBookRead::brComplete);
  EXPECT_EQ(box_->shown, QStringList());
  ASSERT_NO_FATAL_FAILURE(ExpectTheThreeObjects(QStringLiteral("文字編集")));
}

TEST_F(OldStampBookTest, AStampWhosePictureIsNowhereBecomesThePlaceholder) {
  // The same book without its stamp list: the picture is neither in the
  // book nor in the stamp folder.
  QByteArray bytes = OldStampBookBytes();
  const QByteArray list =
      OldStampList(QStringLiteral("Stamp List V 1.3"),
                   {OldStampEntry(QString::fromUtf16(kStampBookPicture), OldStampBookPng())});
  ASSERT_TRUE(bytes.endsWith(list));
  bytes.chop(list.size());
  bytes += OldString(QStringLiteral("Stamp List V 1.3")) + OldInt32(0);
  // The empty media table now starts at the shorter file's end (its
  // position is the last of the main index, behind the header string).
  bytes.replace(4 + qFromLittleEndian<int32_t>(bytes.constData()) + 24, 4,
                OldInt32(int32_t(bytes.size())));
  const QString old = dir_.path() + QStringLiteral("/old.lmm");
  QFile file(old);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write(bytes), bytes.size());
  file.close();

  ASSERT_NO_FATAL_FAILURE(Open(old));
  EXPECT_EQ(book_->ReadResult, TBookRead::brComplete);
  ASSERT_EQ(book_->Pages(1)->Count(), 3);
  TCommonObj *placeholder = OfKind(QStringLiteral("仮オブジェクト"));
  ASSERT_NE(placeholder, nullptr);
  EXPECT_EQ(placeholder->Param.Text, QString::fromUtf16(kStampKind));
  EXPECT_EQ(placeholder->BoundsRect().Left, 100);
  EXPECT_EQ(placeholder->BoundsRect().Top, 100);
  // The text handed to the teacher's next object is not the stamp's.
  EXPECT_TRUE(CreatingFileName().isEmpty());
}

} // namespace
} // namespace lumora::test
