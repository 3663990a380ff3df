// Opening a book for authoring shows its first page at once and makes the
// other pages (drawing their thumbnails) afterwards, one page each time the
// event loop comes round; the first page's own thumbnail is drawn by the
// same walk, not before the page shows; the page list is repainted when all
// are done.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include "core/system/SysInfo.h"
#include "platform/graphics/Bitmap.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/OpenFile.h"
#include "shell/input/PaletteChoice.h"
#include "tests/shell/ShellFixtures.h"

namespace lumora::test {
namespace {

struct TRepaintCount : IPaletteWindow {
  int repaints = 0;
  void EraseActive1() override {}
  void RepaintThumbs() override { ++repaints; }
  void SetPageList(const QString &, int) override {}
  void SetActivePage(int) override {}
  void Show() override {}
};

class ThumbnailFillTest : public BookFixture {
protected:
  static constexpr int kPages = 6;

  void SetUp() override {
    BookFixture::SetUp();
    for (int p = 2; p < kPages; ++p)
      book_->CreatePageAt(p - 1);
    for (int p = 1; p < kPages; ++p)
      PlaceFigure(book_->Pages(p), 10 * p, 10);
    path_ = dir_.path() + QStringLiteral("/pages.lmm");
    ASSERT_TRUE(book_->SaveToFile(path_, QString()));
    SetPaletteWindow(&palette_);
  }
  void TearDown() override {
    SetPaletteWindow(nullptr);
    BookFixture::TearDown();
  }
  std::vector<int> UnmadePages() const {
    std::vector<int> unmade;
    for (int p = 0; p < book_->Count(); ++p)
      if (book_->Pages(p)->Unmade()) unmade.push_back(p);
    return unmade;
  }
  // Runs the event loop until the pages are all made, at most 5 s.
  bool FillDone() {
    QElapsedTimer clock;
    clock.start();
    while (book_->DrawingThumbnails() && clock.elapsed() < 5000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return !book_->DrawingThumbnails();
  }

  QString path_;
  TRepaintCount palette_;
};

TEST_F(ThumbnailFillTest, TheFirstPageShowsAtOnceAndTheOthersAreMadeAfterwards) {
  QElapsedTimer opened;
  opened.start();
  ASSERT_TRUE(TOpenFile(*CurrentBook(), nullptr, path_, QStringLiteral("編集")).Open().Opened());
  ASSERT_EQ(book_->Count(), kPages);
  EXPECT_EQ(book_->Page(), 1);
  EXPECT_EQ(UnmadePages(), (std::vector<int>{2, 3, 4, 5}));
  EXPECT_TRUE(book_->DrawingThumbnails());

  // None before the window has had its time to show (checked only while
  // that time has not passed: a busy machine may take longer to come
  // here), then one a round.
  QCoreApplication::processEvents();
  if (opened.elapsed() < TMetaBook::kThumbnailDelayMs) EXPECT_EQ(UnmadePages().size(), 4u);
  QElapsedTimer clock;
  clock.start();
  while (UnmadePages().size() == 4u && clock.elapsed() < 5000)
    QCoreApplication::processEvents();
  EXPECT_EQ(UnmadePages().size(), 3u);
  QCoreApplication::processEvents();
  EXPECT_EQ(UnmadePages().size(), 2u);
  ASSERT_TRUE(FillDone());
  EXPECT_EQ(UnmadePages(), std::vector<int>{});
  EXPECT_EQ(palette_.repaints, 1);
  for (int p = 1; p < kPages; ++p)
    EXPECT_EQ(book_->Pages(p)->Count(), 1) << p;
}

QImage ThumbPicture(TMetaPage *aPage) {
  const auto *bitmap = dynamic_cast<const TBitmap *>(aPage->Thumbnail()->Graphic());
  return bitmap ? bitmap->Image() : QImage();
}

TEST_F(ThumbnailFillTest, TheShownPagesThumbnailIsDrawnByTheWalkAsItWouldBeAtOnce) {
  ASSERT_TRUE(TOpenFile(*CurrentBook(), nullptr, path_, QStringLiteral("編集")).Open().Opened());
  TMetaPage *shown = book_->Pages(1);
  ASSERT_FALSE(shown->Unmade());
  EXPECT_TRUE(shown->ThumbnailOwed());
  const QImage before = ThumbPicture(shown);
  ASSERT_TRUE(FillDone());
  EXPECT_FALSE(shown->ThumbnailOwed());
  EXPECT_EQ(palette_.repaints, 1);
  const QImage walked = ThumbPicture(shown);
  ASSERT_FALSE(walked.isNull());
  EXPECT_NE(walked, before); // the figure is in it now
  // Drawn again at once, it is the same picture.
  shown->DrawThumbnail();
  EXPECT_EQ(ThumbPicture(shown), walked);

  // A page re-made while the walk still waits is drawn then and owes
  // nothing more.
  ASSERT_TRUE(TOpenFile(*CurrentBook(), nullptr, path_, QStringLiteral("編集")).Open().Opened());
  book_->Pages(1)->ReMake();
  EXPECT_FALSE(book_->Pages(1)->ThumbnailOwed());
  ASSERT_TRUE(FillDone());
}

// A book closed, reopened or freed while its pages wait leaves nothing
// behind: the walk looks at the pages there are when it comes round.
TEST_F(ThumbnailFillTest, ReopeningOrFreeingTheBookMeanwhileIsSafe) {
  ASSERT_TRUE(TOpenFile(*CurrentBook(), nullptr, path_, QStringLiteral("編集")).Open().Opened());
  QCoreApplication::processEvents();
  ASSERT_TRUE(TOpenFile(*CurrentBook(), nullptr, path_, QStringLiteral("編集")).Open().Opened());
  EXPECT_EQ(UnmadePages(), (std::vector<int>{2, 3, 4, 5}));
  ASSERT_TRUE(FillDone());
  EXPECT_EQ(UnmadePages(), std::vector<int>{});

  ASSERT_TRUE(TOpenFile(*CurrentBook(), nullptr, path_, QStringLiteral("編集")).Open().Opened());
  ASSERT_TRUE(book_->DrawingThumbnails());
  DropBook();
  QCoreApplication::processEvents();
}

} // namespace
} // namespace lumora::test
