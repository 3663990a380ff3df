// Presenting a book named at start before its pages behind the first have
// been read, in the real program windows offscreen, with the palette's page
// list showing the book: the switch reads the rest into the presented book
// and frees the author book's pages under the page list; every step left
// waiting for the author book (its thumbnail walk, the reading after the
// first paint, the palette's repaints) then runs without touching them, and
// both books are whole there and back. Run by hand rather than by the
// timers, so the order does not depend on the machine's speed; the
// sanitizer reports any touch of a freed page.
#include <QApplication>
#include <QDeadlineTimer>
#include <QTest>

#include "author_windows/BookMenu.h"
#include "author_windows/PaletteWindow.h"
#include "author_windows/Thumbnails.h"
#include "core/model/CoreContext.h"
#include "presentation/ExecCreator.h"
#include "presentation/PresentationClasses.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/OpenFile.h"
#include "shell/modes/AuthorForm.h"
#include "shell/modes/CommandActions.h"
#include "shell/modes/ModeCreator.h"
#include "shell/startup/Startup.h"
#include "tests/author_windows/ProgramPaletteFixture.h"
#include "tests/kinds/LegacyBookWriter.h"
#include "tests/support/EventWait.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

class PresentEarlyTest : public ProgramPaletteFixture {
protected:
  static constexpr int kPages = 12; // the common page among them

  void SetUp() override {
    ProgramPaletteFixture::SetUp();
    InstallPaletteWindow(TCoreContext::Get());
    RegisterPresentationClasses(ObjClassList());
    InstallPresentation(TCoreContext::Get());
    path_ = data_.path() + QStringLiteral("/頁.lmm");
    std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
    NewEmptyBook(*book);
    for (int p = 2; p < kPages; ++p)
      book->CreatePageAt(p - 1);
    ASSERT_TRUE(book->SaveToFile(path_, QString()));
    book->CloseBook();
    book.reset();
    SetCurrentBook(book_.get());
  }
  static bool InMode(TSysMode aMode) { return SystemStarted() && SysInfo().SysMode() == aMode; }
  // Every entry of the palette's page list is the thumbnail of a page of
  // the current book, in the book's order.
  static void ExpectListOfCurrentBook(TStampSelectW &aPalette) {
    TThumbnails *list = aPalette.PageList();
    TMetaBook *book = CurrentBook();
    ASSERT_NE(book, nullptr);
    ASSERT_LE(list->Count(), book->Count());
    for (int i = 0; i < list->Count(); ++i)
      EXPECT_EQ(list->Items(i), book->Pages(i)->Thumbnail()) << i;
  }
  static void ExpectWhole(TMetaBook &aBook) {
    EXPECT_FALSE(aBook.PagesPending());
    ASSERT_EQ(aBook.Count(), kPages);
    for (int p = 0; p < kPages; ++p)
      EXPECT_NE(aBook.Pages(p), nullptr) << p;
  }

  QString path_;
};

TEST_F(PresentEarlyTest, TheStepsLeftForTheAuthorBookTouchNothingOfItsPagesGone) {
  // The start-up picture stays: its closing would read the pages.
  program_ = std::make_unique<TProgramWindows>(TCoreContext::Get(), path_);
  TAuthorCreator *author = Author();
  ASSERT_NE(author, nullptr);
  TAuthorBook *book = author->Book();
  ASSERT_TRUE(book->PagesPending());
  ASSERT_TRUE(book->DrawingThumbnails());
  TStampSelectW *palette = StampSelectW(TCoreContext::Get());
  ASSERT_NE(palette, nullptr);
  palette->SetPageList(QStringLiteral("ページ一覧"), 1);
  palette->Show();
  ASSERT_EQ(palette->PageList()->Count(), 2);

  // Presenting, as Ctrl+Enter asks for it: the switch runs in the next
  // round, before anything has painted.
  ASSERT_TRUE(ExecuteCommand(TCoreContext::Get(), QStringLiteral("Execute")));
  ASSERT_TRUE(WaitFor([] { return InMode(smExec); }));
  IExecCreator *exec = SysInfo().ExecutCreator;
  ASSERT_NE(exec, nullptr);
  ASSERT_NE(CurrentBook(), book);
  // The author book's pages are gone, and so are its steps.
  EXPECT_EQ(book->Count(), 0);
  EXPECT_FALSE(book->DrawingThumbnails());
  EXPECT_FALSE(book->PagesPending());
  // What the author book's walk ended with, and the palette's own repaints.
  palette->RepaintThumbs();
  palette->UpdatePageThumb(1);
  palette->repaint();
  ExpectListOfCurrentBook(*palette);
  // The presented book reads the pages behind the first once it has
  // painted.
  TMetaBook *shown = CurrentBook();
  EXPECT_TRUE(WaitFor([&] { return !shown->PagesPending(); }));
  ExpectWhole(*shown);
  EXPECT_TRUE(WaitFor([&] { return !shown->DrawingThumbnails(); }));

  // And back at once.
  ASSERT_TRUE(ExecuteCommand(TCoreContext::Get(), QStringLiteral("Authoring")));
  ASSERT_TRUE(WaitFor([] { return InMode(smAuthor); }));
  ASSERT_EQ(CurrentBook(), book);
  EXPECT_TRUE(WaitFor([&] { return !book->PagesPending(); }));
  ExpectWhole(*book);
  palette->RepaintThumbs();
  ExpectListOfCurrentBook(*palette);
  EXPECT_EQ(palette->PageList()->Count(), kPages);
  EXPECT_TRUE(WaitFor([&] { return !book->DrawingThumbnails(); }));
  palette->RepaintThumbs();
}

// While presenting, the palette's page list holds the presented book's
// pages and follows its page turns; closing the presentation window hides
// the palette with it.
TEST_F(PresentEarlyTest, ThePalettesPageListFollowsThePresentationAndGoesWithItsWindow) {
  program_ = std::make_unique<TProgramWindows>(TCoreContext::Get(), path_);
  TStampSelectW *palette = StampSelectW(TCoreContext::Get());
  ASSERT_NE(palette, nullptr);
  ASSERT_TRUE(ExecuteCommand(TCoreContext::Get(), QStringLiteral("Execute")));
  ASSERT_TRUE(WaitFor([] { return InMode(smExec); }));
  TMetaBook *shown = CurrentBook();
  ASSERT_TRUE(WaitFor([&] { return !shown->PagesPending(); }));
  // The tool bar's page-list button.
  ASSERT_TRUE(ExecuteCommand(TCoreContext::Get(), QStringLiteral("PageList")));
  ASSERT_TRUE(WaitFor([&] { return palette->Showing(); }));
  ExpectListOfCurrentBook(*palette);
  EXPECT_EQ(palette->PageList()->Count(), kPages);
  for (int turn = 1; turn <= 3; ++turn) {
    SCOPED_TRACE(turn);
    // As a page button on the page turns it.
    shown->SetPage(1 + turn);
    ASSERT_EQ(shown->Page(), 1 + turn);
    EXPECT_EQ(palette->ThumGrroup(), QStringLiteral("ページ"));
    ExpectListOfCurrentBook(*palette);
    EXPECT_EQ(palette->PageList()->Count(), kPages);
    EXPECT_EQ(palette->PageList()->ActivId(), shown->Page());
  }
  // Authoring shows its own page list again once the window has gone.
  THideCounter hides;
  palette->installEventFilter(&hides);
  ASSERT_TRUE(ExecuteCommand(TCoreContext::Get(), QStringLiteral("Authoring")));
  ASSERT_TRUE(WaitFor([] { return InMode(smAuthor); }));
  palette->removeEventFilter(&hides);
  EXPECT_EQ(hides.Hidden, 1);
}

// A book of the oldest format chosen in the book menu while presenting is
// read only for authoring: the program returns to authoring and says why,
// once, and goes on (the error used to escape the menu's handler).
TEST_F(PresentEarlyTest, AnOldBookChosenInTheBookMenuWhilePresentingIsSaidOnce) {
  TOldBook old;
  old.Pages = {OldPageBody({}), OldPageBody({})};
  const QString oldFile = data_.path() + QStringLiteral("/古い.lmm");
  {
    QFile out(oldFile);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(OldBookBytes(old));
  }
  program_ = std::make_unique<TProgramWindows>(TCoreContext::Get(), path_);
  ASSERT_NE(Author(), nullptr);
  Author()->Book()->FinishPages();
  ASSERT_TRUE(ExecuteCommand(TCoreContext::Get(), QStringLiteral("Execute")));
  ASSERT_TRUE(WaitFor([] { return InMode(smExec); }));
  box_->shown.clear();
  TBookMenuForm menu(TCoreContext::Get());
  ASSERT_TRUE(menu.OpenBook);
  menu.OpenBook(QStringLiteral("実行"), oldFile);
  // The question about a file of an older version comes first.
  const QString why = QStringLiteral("V2.0以前のファイルは編集モードで読込みます。");
  ASSERT_FALSE(box_->shown.isEmpty());
  EXPECT_EQ(box_->shown.last(), why);
  EXPECT_EQ(box_->shown.count(why), 1) << box_->shown.join(u'|').toStdString();
  EXPECT_FALSE(InMode(smExec));
}

} // namespace
} // namespace lumora::test
