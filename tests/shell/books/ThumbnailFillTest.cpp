// Opening a book for authoring shows its first page at once and makes the
// other pages (drawing their thumbnails) afterwards, one page each time the
// event loop comes round; the first page's own thumbnail is drawn by the
// same walk, not before the page shows; the page list is repainted when all
// are done.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

#include "core/system/SysInfo.h"
#include "platform/graphics/Bitmap.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/OpenFile.h"
#include "shell/input/PaletteChoice.h"
#include "shell/undo/AbUndo.h"
#include "tests/shell/ShellFixtures.h"
#include "tests/support/ProgramAbUndo.h"
#include "tests/support/StartedContext.h"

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
    SetPaletteWindow(TCoreContext::Get(), &palette_);
  }
  void TearDown() override {
    SetPaletteWindow(TCoreContext::Get(), nullptr);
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

// A page the walk makes that does not show (nor shows behind another page)
// keeps its thumbnail but lets go of its objects' drawings, as a page turned
// away from does. Saving writes the same bytes as before the walk. Turned
// to, the page paints what a book made at once paints, and edits and their
// undo on it show.
TEST_F(ThumbnailFillTest, PagesTheWalkMadeLetGoOfTheirDrawingsAndShowTheSameWhenTurnedTo) {
  auto paint = [this](int aPage) {
    book_->SetPage(aPage);
    TBitmap bitmap(book_->WinWidth, book_->WinHeight);
    book_->Paint(bitmap.Canvas());
    bitmap.Canvas().End();
    return bitmap.Image().copy();
  };
  auto saved = [this] {
    const QString copy = dir_.path() + QStringLiteral("/copy.lmm");
    EXPECT_TRUE(book_->SaveToFile(copy, QString()));
    QFile file(copy);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
  };
  auto drawn = [this](int aPage) {
    TMetaPage *page = book_->Pages(aPage);
    for (int i = 0; i < page->Count(); ++i)
      if (page->Items(i)->Graphic()) return true;
    return false;
  };
  // Page 5 shows page 4 behind it.
  book_->Pages(5)->SetPage0(book_->Pages(4));
  ASSERT_TRUE(book_->SaveToFile(path_, QString()));
  // What every page paints in the book made at once. Page 4, turned away
  // from, still shows behind page 5: its figure's left edge, which page 5's
  // own does not cover.
  std::vector<QImage> madeAtOnce;
  for (int p = 0; p < kPages; ++p)
    madeAtOnce.push_back(paint(p));
  EXPECT_EQ(QColor(madeAtOnce[5].pixel(45, 30)), QColor(madeAtOnce[4].pixel(45, 30)));
  EXPECT_NE(QColor(madeAtOnce[5].pixel(45, 30)), QColor(madeAtOnce[0].pixel(45, 30)));

  ASSERT_TRUE(TOpenFile(*CurrentBook(), nullptr, path_, QStringLiteral("編集")).Open().Opened());
  const QByteArray unmade = saved();
  ASSERT_TRUE(FillDone());
  EXPECT_EQ(UnmadePages(), std::vector<int>{});
  EXPECT_TRUE(drawn(1)); // the page shown
  EXPECT_TRUE(drawn(4)); // page 5's common page
  for (int p = 2; p < kPages; ++p) {
    EXPECT_EQ(drawn(p), p == 4) << p;
    // The thumbnail stays, and is drawn again the same from the objects.
    const QImage thumb = ThumbPicture(book_->Pages(p));
    ASSERT_FALSE(thumb.isNull()) << p;
    book_->Pages(p)->DrawThumbnail();
    EXPECT_EQ(ThumbPicture(book_->Pages(p)), thumb) << p;
  }
  EXPECT_EQ(saved(), unmade);

  for (int p : {3, 2, 5, 4, 1, 0})
    EXPECT_EQ(paint(p), madeAtOnce[size_t(p)]) << p;

  // An edit on a page turned to again shows and is undone; made again, it
  // stays when the page is left and shown again.
  EXPECT_EQ(paint(3), madeAtOnce[3]);
  TAbUndo *undo = ProgramAbUndo();
  ASSERT_NE(undo, nullptr);
  auto move = [&] {
    TCommonObj *figure = book_->Pages(3)->Items(0);
    figure->Move(TRealPoint{25, 15});
    figure->ReMake();
  };
  undo->Add(auEdit, book_->Pages(3)->Items(0));
  move();
  const QImage moved = paint(3);
  EXPECT_NE(moved, madeAtOnce[3]);
  ASSERT_TRUE(undo->CanUndo());
  undo->ExecuteUndo();
  EXPECT_EQ(paint(3), madeAtOnce[3]);
  move();
  EXPECT_EQ(paint(1), madeAtOnce[1]);
  EXPECT_FALSE(drawn(3));
  EXPECT_EQ(paint(3), moved);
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
