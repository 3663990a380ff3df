// The page's two system text boxes "Sys文字編集" as the book holds them:
// made by every page's holder with the system layout, painted into the
// author window's note strips (the common page's note while the page's own
// is empty), and laid into the strips' rectangles.
#include "core/book/MetaBook.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/OpenFile.h"
#include "shell/startup/Startup.h"
#include "tests/support/StartedContext.h"
#include "tests/text/TextObjectFixture.h"

namespace lumora::test {
namespace {

class SysText : public TextObjectFixture {
protected:
  void SetUp() override {
    TextObjectFixture::SetUp();
    book_ = NewObject<TAuthorBook>();
    NewEmptyBook(*book_);
  }
  void TearDown() override {
    SetCurrentBook(nullptr);
    book_.reset();
    TextObjectFixture::TearDown();
  }
  // Dark pixels of aBitmap.
  static int Ink(TBitmap &aBitmap) {
    int n = 0;
    for (int y = 0; y < aBitmap.Height(); ++y)
      for (int x = 0; x < aBitmap.Width(); ++x)
        if ((aBitmap.Pixel(x, y) & 0xFF) < 0x80) ++n;
    return n;
  }
  int PaintedInk(int aNo) {
    TBitmap bitmap(300, 120);
    bitmap.Canvas().Brush().SetColor(clWhite);
    bitmap.Canvas().FillRect(TRect{0, 0, 300, 120});
    book_->MemoPaint(aNo, bitmap.Canvas());
    return Ink(bitmap);
  }

  std::unique_ptr<TAuthorBook> book_;
};

TEST_F(SysText, EveryPageHoldsTwoSystemTextBoxesInTheSystemLayout) {
  for (int no : {0, 1}) {
    auto *memo = dynamic_cast<TSysEditor *>(book_->GetSysObj(no));
    ASSERT_TRUE(memo) << no;
    EXPECT_EQ(memo->AbSpec()->Layout(), tlSys);
    EXPECT_TRUE(memo->AbSpec()->Kinsoku());
    EXPECT_EQ(memo->Param.LineColor, clNone);
  }
  EXPECT_NE(book_->GetSysObj0(0), book_->GetSysObj(0));
}

TEST_F(SysText, TheNoteStripShowsThePageNoteOrElseTheCommonOne) {
  book_->SetSysObjRect(0, TRect{0, 0, 300, 120});
  for (TCommonObj *memo : {book_->GetSysObj(0), book_->GetSysObj0(0)}) {
    ASSERT_TRUE(memo);
    EXPECT_EQ(memo->Polygon()[2], (TRealPoint{300, 120}));
  }
  EXPECT_EQ(PaintedInk(0), 0);
  TCommonObj *common = book_->GetSysObj0(0);
  common->Data(QStringLiteral("固有値"), {QVariant(), QStringLiteral("■■")});
  common->ReMake();
  const int commonInk = PaintedInk(0);
  EXPECT_GT(commonInk, 0);
  TCommonObj *own = book_->GetSysObj(0);
  own->Data(QStringLiteral("固有値"), {QVariant(), QStringLiteral("■■■■")});
  own->ReMake();
  EXPECT_GT(PaintedInk(0), commonInk);
}

} // namespace
} // namespace lumora::test
