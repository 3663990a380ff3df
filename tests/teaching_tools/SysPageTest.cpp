// The legacy page-property object "ページプロパティ" read from old books:
// the page takes its fill, its two notes reach the page's system text
// boxes in "MS Pゴシック", and the object itself is never kept, hit, drawn
// or written.
#include <QFile>
#include <gtest/gtest.h>

#include "core/book/LegacyBook.h"
#include "core/book/MetaBook.h"
#include "shell/books/AuthorBook.h"
#include "teaching_tools/SysPage.h"
#include "tests/kinds/LegacyBookWriter.h"
#include "tests/support/StartedContext.h"
#include "tests/teaching_tools/ToolFixture.h"
#include "text/TextBox.h"

namespace lumora::test {
namespace {

// A picture without data is a lone 32-bit zero, with no picture bytes after it.
QByteArray EmptyPict() {
  return OldInt32(0);
}

// One note as the record stores it: the four font fields first, then the text.
struct TNote {
  QString Face;
  int32_t Size;
  TColor Color;
  uint8_t Style;
  QString Text;
};

// The page-property record: the oldest click block, the 8-byte block when
// aValue is above 1000, a picture, the two notes, a string and a picture.
TOldObject PropertyRecord(int32_t aValue, const TNote &aNote0, const TNote &aNote1) {
  TOldObject obj;
  obj.Kind = QStringLiteral("ページプロパティ");
  obj.Name = QStringLiteral("P");
  obj.ObjValue = aValue;
  obj.FaceColor = 0x3366CC;
  obj.Coating = true;
  obj.Grabs = 1;
  // One grab, one vertex and one grab form entry: the three counts agree.
  obj.Polygon = {{0, 0}};
  obj.GrabForm = {0};
  obj.Option = OldClickOption(QString());
  // The block depends on the value alone: 1000 gets none, 1001 gets it. A reader that failed to
  // step over it would take 0x55555555 for the start of the picture that follows.
  if (aValue > 1000) obj.Option += QByteArray(8, '\x55');
  obj.Option += EmptyPict();
  for (const TNote *note : {&aNote0, &aNote1})
    obj.Option +=
        OldFontRecord(note->Face, note->Size, note->Color, note->Style) + OldString(note->Text);
  obj.Option += OldString(QStringLiteral("未使用")) + EmptyPict();
  return obj;
}

class SysPageTest : public ToolFixture {
protected:
  // The base fixture is set up first and torn down last, so the book lives entirely within it.
  void SetUp() override {
    ToolFixture::SetUp();
    book_ = NewObject<TAuthorBook>();
    SetCurrentBook(book_.get());
  }
  void TearDown() override {
    // The current book is cleared before the book is destroyed, so that the global never points to
    // a deleted object.
    SetCurrentBook(nullptr);
    book_.reset();
    ToolFixture::TearDown();
  }
  // Writes a two-page book to a real file and loads it into book_. The records go on the page with
  // index 1; page 0 stays empty. False means that opening, writing or loading failed.
  bool ReadBook(const std::vector<QByteArray> &aRecords) {
    TOldBook old;
    old.Pages = {OldPageBody({}), OldPageBody(aRecords)};
    const QString path = dir_.filePath(QStringLiteral("古い本.lmm"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(OldBookBytes(old)) < 0) return false;
    // Closing flushes the buffered bytes, so the loader, which opens the path itself, finds the
    // whole book.
    file.close();
    return TLegacyBookLoader(book_.get()).LoadFromFile(path);
  }
  TEditorObj *Note(int aPage, int aNo) {
    TMetaPage *page = book_->Pages(aPage);
    if (!page || !page->SysObjs()) return nullptr;
    return dynamic_cast<TEditorObj *>(page->SysObjs()->Items(aNo));
  }
  // A missing value and an empty text both come back as an empty string.
  static QString Text(TCommonObj &aObj) {
    QVariantList v;
    aObj.Value(QStringLiteral("固有値"), v);
    return v.isEmpty() ? QString() : v.first().toString();
  }

  std::unique_ptr<TAuthorBook> book_;
};

TEST_F(SysPageTest, AnOldPageTakesTheFillAndTheNotesInTheNoteFace) {
  const TNote bold{QStringLiteral("ＭＳ 明朝"), 14, 0x0000FF, 1, QStringLiteral("めあて")};
  const TNote empty{QStringLiteral("Arial"), 10, 0, 0, QString()};
  // 5 leaves the 8-byte block out and 1005 includes it; the page must come out the same. Both
  // passes load into the same book, so the second must replace the objects of the first.
  for (const int32_t value : {5, 1005}) {
    SCOPED_TRACE(value);
    TOldObject rect;
    rect.Name = QStringLiteral("r");
    ASSERT_TRUE(
        ReadBook({OldObjectRecord(PropertyRecord(value, bold, empty)), OldObjectRecord(rect)}));
    TMetaPage *page = book_->Pages(1);
    ASSERT_NE(page, nullptr);
    // The property object is not kept; the record behind it was read.
    ASSERT_EQ(page->Count(), 1);
    EXPECT_EQ(dynamic_cast<TSys_Page *>(page->Items(0)), nullptr);
    EXPECT_EQ(page->Param.FaceColor, TColor(0x3366CC));
    EXPECT_TRUE(page->Param.Coating);
    // The fill belongs to the page alone and must not spread to the book.
    EXPECT_NE(book_->Param.FaceColor, TColor(0x3366CC));

    TEditorObj *first = Note(1, 0);
    TEditorObj *second = Note(1, 1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(Text(*first), QStringLiteral("めあて"));
    const TFont &font = *first->AbSpec()->Font();
    // Only the face is replaced; size, colour and style are still those of the record.
    EXPECT_EQ(font.Name(), QStringLiteral("MS Pゴシック"));
    EXPECT_EQ(font.Size(), 14);
    EXPECT_EQ(font.Color(), TColor(0x0000FF));
    EXPECT_EQ(font.Style(), 1);
    EXPECT_EQ(Text(*second), QString());
  }
}

TEST_F(SysPageTest, ValuesAreFoldedAndTheRecordIsReadToItsEndWithoutAWorkPage) {
  const TNote note{QStringLiteral("ＭＳ ゴシック"), 12, 0, 0, QStringLiteral("あ")};
  for (const int32_t value : {5, 1000, 1001, 1005, -3}) {
    SCOPED_TRACE(value);
    const QByteArray option = PropertyRecord(value, note, note).Option;
    std::unique_ptr<TSys_Page> obj = Make<TSys_Page>();
    // The value is not part of the option bytes, yet it decides whether the 8-byte block is
    // expected, so it must be set before the load.
    obj->Param.SetObjValue(value);
    TMetaStream stream;
    stream.WriteBuffer(option.constData(), option.size());
    // Writing leaves the position at the end, so the stream is rewound before reading.
    stream.SetPosition(0);
    SetCurrentBook(nullptr);
    obj->LoadOption_Old(stream);
    EXPECT_EQ(stream.Remaining(), 0);
    // The remainder keeps the sign of the value: 1005 gives 11005, 1000 gives 11000 and -3 gives
    // 10997.
    EXPECT_EQ(obj->Param.ObjValue(), value % 1000 + 11000);
    EXPECT_TRUE(obj->Param.Rocking);
  }
}

TEST_F(SysPageTest, TheObjectIsNeverHitDrawnOrWritten) {
  std::unique_ptr<TSys_Page> obj = Make<TSys_Page>();
  EXPECT_FALSE(obj->Visible());
  EXPECT_FALSE(obj->PtInObj(TPoint{0, 0}));
  TMetaStream stream;
  obj->SaveToStream(stream);
  EXPECT_EQ(stream.Size(), 0);
  // A holder that counts it would announce a child it never writes.
  std::unique_ptr<TAuthorPage> page = NewObject<TAuthorPage>();
  TMetaStream without;
  page->SaveToStream(without);
  // The page takes ownership and obj is null from here on, so the checks on the object itself come
  // first.
  page->AddObj(std::move(obj));
  TMetaStream with;
  page->SaveToStream(with);
  EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(with.Memory()), int(with.Size())),
            QByteArray(reinterpret_cast<const char *>(without.Memory()), int(without.Size())));
}

} // namespace
} // namespace lumora::test
