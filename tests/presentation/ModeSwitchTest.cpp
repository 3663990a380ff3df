// The switch between authoring and presentation through the book stream:
// the settings the creators read, the page kept across the switch, changes
// made while presenting left behind, the stream's empty size, and the zoom
// that fits the book to the presentation window.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

#include "app/ProgramClasses.h"
#include "core/book/ThumbnailObj.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/MakeInfo.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/system/Stream.h"
#include "platform/text/IniFile.h"
#include "presentation/ExecBook.h"
#include "presentation/ExecCreator.h"
#include "presentation/ExecForm.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/BaseForm.h"
#include "shell/books/BookStream.h"
#include "shell/books/OpenFile.h"
#include "shell/controls/Action.h"
#include "shell/controls/ButtonMediator.h"
#include "shell/controls/ShellContext.h"
#include "shell/modes/AuthorForm.h"
#include "shell/modes/CommandActions.h"
#include "shell/modes/ModeCreator.h"
#include "shell/startup/ProgramStart.h"
#include "shell/startup/Startup.h"
#include "shell/undo/AbUndo.h"
#include "tests/kinds/FigureKinds.h"
#include "tests/kinds/TestStart.h"
#include "tests/support/GraphicPanels.h"
#include "tests/support/ProgramAbUndo.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

class ModeSwitchTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    StartShell(CoreStartup({.RegisterClasses = RegisterProgramClasses,
                            .SystemState = true,
                            .ProgramFolder = dir_.path()}));
    ObjClassList().Add<TTestRect>();
    TMakeInfo2::Get().NameParent().SetSleeper([](int) {});
    SetMessageBox(std::make_unique<TSilentBox>());
  }
  void TearDown() override {
    // A presentation window closed by a switch frees itself later.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (SystemStarted()) {
      SysInfo().AuthorCreator = nullptr;
      SysInfo().ExecutCreator = nullptr;
    }
    author_.reset();
    exec_.reset();
    delete base_;
    SetCurrentBook(nullptr);
    SetMessageBox(nullptr);
    TCoreContext::Reset();
  }
  // The two creators over a base form, presentation first, as start-up
  // makes them; the author book holds aPages ordinary pages.
  void Start(int aPages) {
    base_ = new TBaseForm(TCoreContext::Get());
    exec_ = std::make_unique<TExecutCreator>(TCoreContext::Get(), base_);
    author_ = std::make_unique<TAuthorCreator>(TCoreContext::Get(), base_);
    SysInfo().ExecutCreator = exec_.get();
    SysInfo().AuthorCreator = author_.get();
    TAuthorBook *book = author_->Book();
    NewEmptyBook(*book);
    for (int i = 2; i <= aPages; ++i)
      book->CreatePageAt(i - 1);
    author_->AuthorConstruct(poDesktopCenter);
  }
  TTestRect *Place(TCustomCompo *aPage, double x, double y) {
    std::unique_ptr<TTestRect> made = NewObject<TTestRect>();
    made->ReName(0);
    auto *obj = static_cast<TTestRect *>(aPage->AddObj(std::move(made)));
    obj->Place({{x, y}, {x + 100, y}, {x + 100, y + 50}, {x, y + 50}});
    return obj;
  }

  // Counts the pages freed of those watched: each page's thumbnail tells
  // when it goes with its page.
  struct TFreedPages : IThumbnailWatch {
    void Watch(TMetaBook &aBook) {
      for (int p = 0; p < aBook.Count(); ++p)
        if (auto *thumb = dynamic_cast<TThumbnail *>(aBook.Pages(p)->Thumbnail())) {
          thumb->Watch(this);
          ++Watched;
        }
    }
    void ThumbnailFreed(TThumbnail *) override { ++Freed; }
    int Watched = 0;
    int Freed = 0;
  };

  QTemporaryDir dir_;
  TFreedPages freed_;
  TBaseForm *base_ = nullptr;
  std::unique_ptr<TExecutCreator> exec_;
  std::unique_ptr<TAuthorCreator> author_;
};

TEST_F(ModeSwitchTest, TheStyleSettingsGiveTheBookSizeAndTheWindowColour) {
  TIniFile ini;
  ini.SetText(QStringLiteral("[スタイル]\nウィンド幅=1024\nウィンド高=768\nウィンド色=1193046\n"));
  const TStyleSettings style = ReadStyleSettings(ini, 13159887);
  EXPECT_EQ(style.Width, 1024);
  EXPECT_EQ(style.Height, 768);
  EXPECT_EQ(style.Color, TColor(0x123456));
  // Without the keys (or with a size no page can have): 800 x 600 and the
  // creator's own colour.
  ini.SetText(QStringLiteral("[スタイル]\nウィンド幅=0\n"));
  const TStyleSettings plain = ReadStyleSettings(ini, 14014425);
  EXPECT_EQ(plain.Width, 800);
  EXPECT_EQ(plain.Height, 600);
  EXPECT_EQ(plain.Color, TColor(14014425));
}

// Runs the event loop until the book has made its pages waiting (at most
// 5 s); whether it has.
bool WaitForThumbnails(const TMetaBook &aBook) {
  QElapsedTimer clock;
  clock.start();
  while (aBook.DrawingThumbnails() && clock.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return !aBook.DrawingThumbnails();
}

// Runs the event loop until the book has read the pages still waiting (at
// most 5 s); whether it has.
bool WaitForPages(const TMetaBook &aBook) {
  QElapsedTimer clock;
  clock.start();
  while (aBook.PagesPending() && clock.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return !aBook.PagesPending();
}

// Lays the page's thumbnail out in its cell and draws it, as the page list
// does; the picture it shows.
QImage DrawThumbnail(TMetaPage &aPage) {
  auto *thumb = dynamic_cast<TThumbnail *>(aPage.Thumbnail());
  if (!thumb) return QImage();
  thumb->SetCell(TSmallThumb::DefaultCell());
  thumb->ReMake();
  return aPage.ThumbnailPicture() ? aPage.ThumbnailPicture()->Image() : QImage();
}

// The switch a command asks for waits for the event loop: it is made then
// while the presentation creator stands, and dropped with a creator freed
// before.
TEST_F(ModeSwitchTest, ASwitchAskedForIsMadeLaterOnlyWhileTheCreatorStands) {
  Start(1);
  ASSERT_TRUE(ExecuteCommand(TCoreContext::Get(), QStringLiteral("Execute")));
  EXPECT_EQ(SysInfo().SysMode(), smAuthor);
  QElapsedTimer clock;
  clock.start();
  while (SysInfo().SysMode() != smExec && clock.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  ASSERT_EQ(SysInfo().SysMode(), smExec);
  author_->ExecuteToAuthor();
  ASSERT_EQ(SysInfo().SysMode(), smAuthor);

  ASSERT_TRUE(ExecuteCommand(TCoreContext::Get(), QStringLiteral("Execute")));
  SysInfo().ExecutCreator = nullptr;
  exec_.reset();
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(SysInfo().SysMode(), smAuthor);
  EXPECT_TRUE(author_->Form() && author_->Form()->isVisible());
}

TEST_F(ModeSwitchTest, PresentationShowsTheAuthorPageAndLeavesItsChangesBehind) {
  Start(4);
  TAuthorBook *book = author_->Book();
  TTestRect *rect = Place(book->Pages(3), 100, 100);
  const int64_t id = rect->Id();

  book->SetPage(3);
  // The thumbnails the author window shows before the switch.
  QImage before[5];
  for (int p : {2, 4}) {
    before[p] = DrawThumbnail(*book->Pages(p));
    ASSERT_FALSE(before[p].isNull()) << p;
  }
  // Pending undo steps ask the close question later.
  TAbUndo *undo = ProgramAbUndo();
  if (undo) {
    undo->Add(auPlainMove, rect);
  }
  const bool pending = undo && undo->Count() > 0;

  exec_->AuthorToExecute();
  TExecBook *shown = exec_->Book();
  EXPECT_EQ(SysInfo().SysMode(), smExec);
  EXPECT_EQ(CurrentBook(), shown);
  ASSERT_EQ(shown->Count(), 5);
  EXPECT_EQ(shown->Page(), 3);
  EXPECT_NE(dynamic_cast<TExecPage *>(shown->Pages(3)), nullptr);
  ASSERT_EQ(shown->Pages(3)->Count(), 1);
  TCommonObj *copy = shown->Pages(3)->Items(0);
  EXPECT_EQ(copy->Id(), id);
  EXPECT_NE(copy, rect);
  EXPECT_TRUE(exec_->Form() && exec_->Form()->isVisible());
  EXPECT_FALSE(author_->WindowExists());
  // The shown page is made at once, the others when they are shown.
  EXPECT_FALSE(shown->Pages(3)->Unmade());
  EXPECT_FALSE(shown->DrawingThumbnails());
  EXPECT_TRUE(shown->Pages(2)->Unmade());
  EXPECT_TRUE(shown->Pages(4)->Unmade());
  shown->SetPage(4);
  shown->SetPage(3);
  EXPECT_FALSE(shown->Pages(4)->Unmade());
  // The object shows on the presentation page.
  EXPECT_TRUE(copy->Visible());
  {
    TBitmap bitmap(800, 600);
    bitmap.Canvas().Brush().SetColor(0xFFFFFF);
    bitmap.Canvas().FillRect(TRect{0, 0, 800, 600});
    shown->Paint(bitmap.Canvas());
    const TRect bounds = copy->BoundsRect();
    EXPECT_NE(bitmap.Image().pixel(bounds.Left + 1, bounds.Top + 1) & 0xFFFFFF, 0xFFFFFFu)
        << bounds.Left << "," << bounds.Top;
  }
  EXPECT_GT(BookStream(TCoreContext::Get())->Size(), kEmptyBookStreamSize);
  EXPECT_EQ(CloseDlgRequest(TCoreContext::Get()), pending);

  // A change while presenting: an object added.
  Place(shown->Pages(3), 300, 300);
  author_->ExecuteToAuthor();
  EXPECT_EQ(SysInfo().SysMode(), smAuthor);
  EXPECT_EQ(CurrentBook(), book);
  EXPECT_EQ(book->Page(), 3);
  EXPECT_EQ(book->Pages(3)->Count(), 1);
  EXPECT_EQ(book->Pages(3)->Items(0)->Id(), id);
  EXPECT_NE(dynamic_cast<TAuthorPage *>(book->Pages(3)), nullptr);
  EXPECT_FALSE(exec_->WindowExists());
  EXPECT_TRUE(author_->Form() && author_->Form()->isVisible());
  // The pages not shown come back with the thumbnails they had, and are
  // made only when they are shown: nothing changed them meanwhile.
  EXPECT_TRUE(WaitForThumbnails(*book));
  for (int p : {2, 4}) {
    TMetaPage *page = book->Pages(p);
    EXPECT_TRUE(page->Unmade()) << p;
    EXPECT_TRUE(page->ThumbnailKept()) << p;
    ASSERT_NE(page->ThumbnailPicture(), nullptr) << p;
    EXPECT_EQ(page->ThumbnailPicture()->Image(), before[p]) << p;
  }
  book->SetPage(2);
  EXPECT_FALSE(book->Pages(2)->Unmade());
  EXPECT_FALSE(book->Pages(2)->ThumbnailKept());
  EXPECT_EQ(book->Pages(2)->ThumbnailPicture()->Image(), before[2]);
}

TEST_F(ModeSwitchTest, ThePageLeftForPresentationHasItsThumbnailDrawnAgainOnReturn) {
  Start(4);
  TAuthorBook *book = author_->Book();
  book->SetPage(2);
  for (int p = 1; p < book->Count(); ++p)
    ASSERT_FALSE(DrawThumbnail(*book->Pages(p)).isNull()) << p;
  // A change the thumbnail has not been drawn from yet.
  Place(book->Pages(2), 100, 100);
  exec_->AuthorToExecute();
  exec_->Book()->SetPage(4);
  author_->ExecuteToAuthor();
  EXPECT_EQ(book->Page(), 4);
  EXPECT_FALSE(book->Pages(2)->ThumbnailKept());
  EXPECT_TRUE(book->Pages(3)->ThumbnailKept());
  // The walk makes it (drawing its thumbnail), and leaves the others.
  EXPECT_TRUE(WaitForThumbnails(*book));
  EXPECT_FALSE(book->Pages(2)->Unmade());
  EXPECT_EQ(book->Pages(2)->Count(), 1);
  EXPECT_TRUE(book->Pages(3)->Unmade());
}

TEST_F(ModeSwitchTest, ABookBackWithEveryThumbnailKeptMakesNoPageForThem) {
  Start(4);
  TAuthorBook *book = author_->Book();
  Place(book->Pages(3), 100, 100);
  book->SetPage(1);
  QImage before[5];
  for (int p = 1; p <= 4; ++p) {
    before[p] = DrawThumbnail(*book->Pages(p));
    ASSERT_FALSE(before[p].isNull()) << p;
  }
  exec_->AuthorToExecute();
  author_->ExecuteToAuthor();
  // Page 1, shown, draws its own; no walk is left to wait for.
  EXPECT_FALSE(book->DrawingThumbnails());
  EXPECT_EQ(book->Pages(1)->ThumbnailPicture()->Image(), before[1]);
  ASSERT_TRUE(WaitForPages(*book));
  for (int p = 2; p <= 4; ++p) {
    TMetaPage *page = book->Pages(p);
    EXPECT_TRUE(page->Unmade()) << p;
    EXPECT_TRUE(page->ThumbnailKept()) << p;
    ASSERT_NE(page->ThumbnailPicture(), nullptr) << p;
    EXPECT_EQ(page->ThumbnailPicture()->Image(), before[p]) << p;
  }
}

TEST_F(ModeSwitchTest, PresentationReadsThePagesBehindTheFirstOnceItHasPainted) {
  Start(4);
  Place(author_->Book()->Pages(4), 100, 100);
  author_->Book()->SetPage(1);
  exec_->AuthorToExecute();
  TExecBook *shown = exec_->Book();
  EXPECT_EQ(shown->Page(), 1);
  EXPECT_TRUE(shown->PagesPending());
  EXPECT_EQ(shown->Count(), 2);
  EXPECT_EQ(shown->StrPage(), QStringLiteral("1/4"));
  EXPECT_TRUE(WaitForPages(*shown));
  ASSERT_EQ(shown->Count(), 5);
  ASSERT_EQ(shown->Pages(4)->Count(), 1);
  EXPECT_TRUE(shown->Pages(4)->Unmade());

  // A page asked for before then is read at once, with the rest.
  author_->ExecuteToAuthor();
  exec_->AuthorToExecute();
  ASSERT_TRUE(exec_->Book()->PagesPending());
  exec_->Book()->SetPage(3);
  EXPECT_FALSE(exec_->Book()->PagesPending());
  EXPECT_EQ(exec_->Book()->Count(), 5);
  EXPECT_EQ(exec_->Book()->Page(), 3);
}

TEST_F(ModeSwitchTest, ThePageButtonsCountThePagesStillInTheFile) {
  // Right after the switch only the first pages are read; the next-page
  // button must already lead on, and going on reads the rest.
  Start(3);
  author_->Book()->SetPage(1);
  exec_->AuthorToExecute();
  TExecBook *shown = exec_->Book();
  ASSERT_TRUE(shown->PagesPending());
  EXPECT_EQ(shown->CountWithPending(), 4);
  ASSERT_NE(SysInfo().BtnMediator, nullptr);
  SysInfo().BtnMediator->ClearState(false);
  TAction *next = CommandAction(TCoreContext::Get(), QStringLiteral("NextPage"));
  TAction *previous = CommandAction(TCoreContext::Get(), QStringLiteral("PrePage"));
  ASSERT_NE(next, nullptr);
  ASSERT_NE(previous, nullptr);
  EXPECT_TRUE(next->Enabled());
  EXPECT_FALSE(previous->Enabled());
  EXPECT_TRUE(next->Execute());
  EXPECT_EQ(shown->Page(), 2);
  EXPECT_FALSE(shown->PagesPending());
  EXPECT_EQ(shown->Count(), 4);
}

// Runs the event loop until aDone (at most 5 s); whether it came.
bool WaitFor(const std::function<bool()> &aDone) {
  QElapsedTimer clock;
  clock.start();
  while (!aDone() && clock.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return aDone();
}

TEST_F(ModeSwitchTest, TheBookLeftByASwitchIsFreedOnceTheNextPageHasPainted) {
  Start(4);
  Place(author_->Book()->Pages(2), 100, 100);
  TMetaBook *author = author_->Book();
  TMetaBook *shown = exec_->Book();
  struct Case {
    const char *name;
    TMetaBook *left;
    std::function<void()> go;
  };
  for (const Case &c : {Case{"to presentation", author, [this] { exec_->AuthorToExecute(); }},
                        Case{"to authoring", shown, [this] { author_->ExecuteToAuthor(); }}}) {
    SCOPED_TRACE(c.name);
    freed_ = {};
    // Made as the page list makes them, so that the freeing reaches them.
    c.left->FinishPages();
    freed_.Watch(*c.left);
    ASSERT_EQ(freed_.Watched, 5);
    c.go();
    // The book left is empty at once, its pages waiting; closing the
    // window of the mode left does not free them.
    EXPECT_EQ(c.left->Count(), 0);
    EXPECT_EQ(c.left->Page(), -1);
    EXPECT_TRUE(c.left->LeftPagesPending());
    EXPECT_EQ(freed_.Freed, 0);
    // The page shown in the other mode paints; the round after, they go.
    EXPECT_TRUE(WaitFor([&] { return !c.left->LeftPagesPending(); }));
    EXPECT_EQ(freed_.Freed, 5);
  }
  // Nothing of the book was lost on the way.
  ASSERT_EQ(author->Count(), 5);
  author->FinishPages();
  EXPECT_EQ(author->Pages(2)->Count(), 1);
}

// Presenting, the author pages left go before the presented book reads the
// pages behind its first, which then take the memory they gave back.
TEST_F(ModeSwitchTest, PresentingFreesTheAuthorPagesBeforeReadingTheOthers) {
  Start(4);
  Place(author_->Book()->Pages(4), 100, 100);
  TMetaBook *author = author_->Book();
  author->SetPage(1);
  author->FinishPages();
  exec_->AuthorToExecute();
  TExecBook *shown = exec_->Book();
  ASSERT_TRUE(shown->PagesPending());
  ASSERT_TRUE(author->LeftPagesPending());
  bool shownPending = false;
  author->BeforeLeftPagesFreed = [&, before = std::move(author->BeforeLeftPagesFreed)] {
    if (before) before();
    shownPending = shown->PagesPending();
  };
  EXPECT_TRUE(WaitFor([&] { return !shown->PagesPending() && !author->LeftPagesPending(); }));
  EXPECT_TRUE(shownPending);
  ASSERT_EQ(shown->Count(), 5);
  EXPECT_EQ(shown->Pages(4)->Count(), 1);
}

TEST_F(ModeSwitchTest, TheBookLeftIsFreedAtOnceWhenTheTeacherActsBeforeThePagePaints) {
  Start(4);
  Place(author_->Book()->Pages(2), 100, 100);
  TMetaBook *author = author_->Book();
  // Presents the book with the author's pages watched; none freed yet.
  auto present = [&] {
    freed_ = {};
    author->FinishPages();
    freed_.Watch(*author);
    exec_->AuthorToExecute();
    ASSERT_TRUE(author->LeftPagesPending());
    ASSERT_EQ(freed_.Freed, 0);
  };
  // A key: freed before it reaches the page.
  present();
  QKeyEvent key(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
  QCoreApplication::sendEvent(base_, &key);
  EXPECT_FALSE(author->LeftPagesPending());
  EXPECT_EQ(freed_.Freed, freed_.Watched);
  // Alt+Enter: freed before the book stream is read back into the book.
  author_->ExecuteToAuthor();
  present();
  author_->ExecuteToAuthor();
  EXPECT_EQ(freed_.Freed, freed_.Watched);
  ASSERT_EQ(author->Count(), 5);
  author->FinishPages();
  EXPECT_EQ(author->Pages(2)->Count(), 1);
  // The program closing: freed with the book, after nothing of it.
  present();
  author_.reset();
  SysInfo().AuthorCreator = nullptr;
  EXPECT_EQ(freed_.Freed, freed_.Watched);
}

TEST_F(ModeSwitchTest, TheBookStreamHoldsTheBookByteForByteAsAPlainStreamWould) {
  // The book stream lets the objects write straight into it, into the
  // memory it had; what it holds must not differ from the records written
  // one by one into a new stream.
  Start(3);
  TAuthorBook *book = author_->Book();
  for (int p = 1; p <= 3; ++p)
    for (int k = 0; k < p; ++k)
      Place(book->Pages(p), 40.0 * k, 30.0 * p)->Param.Text = QStringLiteral("図%1").arg(k);
  // Written over a longer book of other bytes, of which nothing stays.
  const QByteArray longer(1 << 20, '\xAB');
  BookStream(TCoreContext::Get())->Write(longer.constData(), longer.size());
  FillBookStream(TCoreContext::Get(), book);
  TMemoryStream plain;
  book->SaveToStream(plain);
  ASSERT_GT(plain.Size(), kEmptyBookStreamSize);
  EXPECT_EQ(BookStream(TCoreContext::Get())->Size(), plain.Size());
  EXPECT_TRUE(BookStream(TCoreContext::Get())->Bytes() == plain.Bytes());
}

TEST_F(ModeSwitchTest, PagesBehindTheFirstAreWrittenOnceThePresentedPageHasPaintedOrIsAskedFor) {
  Start(4);
  TAuthorBook *book = author_->Book();
  for (int p = 1; p <= 4; ++p)
    for (int k = 0; k < p; ++k)
      Place(book->Pages(p), 40.0 * k, 30.0 * p)->Param.Text = QStringLiteral("図%1").arg(k);
  struct Case {
    const char *name;
    std::function<void()> first; // what comes before the rest is written
  };
  const Case cases[] = {
      {"the page paints", [&] { ASSERT_TRUE(WaitFor([&] { return !book->LeftPagesPending(); })); }},
      {"a key",
       [&] {
         QKeyEvent key(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
         QCoreApplication::sendEvent(base_, &key);
       }},
      {"a page turn", [&] { exec_->Book()->SetPage(3); }},
      {"a page reset", [&] { exec_->ResetPage(); }},
      {"Alt+Enter", [&] { author_->ExecuteToAuthor(); }},
      {"the presented book saved",
       [&] {
         TMemoryStream saved;
         exec_->Book()->SaveToStream(saved);
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    book->SetPage(1);
    TMemoryStream plain;
    book->SaveToStream(plain);
    exec_->AuthorToExecute();
    // Page 1 shows over the common page; the rest waits for the author's
    // pages to be written.
    ASSERT_TRUE(ShellContextOf(TCoreContext::Get()).BookStreamRest);
    EXPECT_EQ(exec_->Book()->Count(), 2);
    EXPECT_EQ(exec_->Book()->StrPage(), QStringLiteral("1/4"));
    c.first();
    EXPECT_FALSE(ShellContextOf(TCoreContext::Get()).BookStreamRest);
    EXPECT_TRUE(BookStream(TCoreContext::Get())->Bytes() == plain.Bytes());
    // Whichever mode shows now reads every page, each with its objects.
    TMetaBook *now = CurrentBook();
    now->FinishPages();
    ASSERT_EQ(now->Count(), 5);
    for (int p = 1; p <= 4; ++p)
      EXPECT_EQ(now->Pages(p)->Count(), p) << p;
    if (SysInfo().SysMode() == smExec) author_->ExecuteToAuthor();
    ASSERT_TRUE(WaitFor([&] { return !book->LeftPagesPending() && !book->PagesPending(); }));
    ASSERT_EQ(book->Count(), 5);
  }
}

TEST_F(ModeSwitchTest, PagesWrittenAfterTheSwitchLeaveThePresentedPageAsItIs) {
  Start(4);
  TAuthorBook *book = author_->Book();
  Place(book->Pages(1), 100, 100);
  Place(book->Pages(3), 100, 100);
  book->SetPage(1);
  QPointer<TAuthorForm> left = author_->Form();
  exec_->AuthorToExecute();
  ASSERT_TRUE(ShellContextOf(TCoreContext::Get()).BookStreamRest);
  // The presented page's active object, and the home of the tool windows,
  // which are the presentation window's now.
  TCommonObj *shown = exec_->Book()->Pages(1)->Items(0);
  SysInfo().GrabHandle()->SetActiveObj(shown);
  ASSERT_EQ(SysInfo().ActiveObj(), shown);
  ASSERT_TRUE(SysInfo().GetHomeRect);
  // The author window closed by the switch goes with the pages left.
  EXPECT_TRUE(left);
  ASSERT_TRUE(WaitFor([&] { return !book->LeftPagesPending(); }));
  EXPECT_FALSE(ShellContextOf(TCoreContext::Get()).BookStreamRest);
  EXPECT_FALSE(left);
  EXPECT_EQ(SysInfo().ActiveObj(), shown);
  EXPECT_TRUE(SysInfo().GetHomeRect);
  // Back and presenting again before anything painted: the pages written
  // late come back and go again whole.
  author_->ExecuteToAuthor();
  exec_->AuthorToExecute();
  author_->ExecuteToAuthor();
  exec_->AuthorToExecute();
  ASSERT_TRUE(ShellContextOf(TCoreContext::Get()).BookStreamRest);
  exec_->Book()->SetPage(3);
  EXPECT_EQ(exec_->Book()->Count(), 5);
  EXPECT_EQ(exec_->Book()->Pages(3)->Count(), 1);
  // Closing the program with pages still to write: nothing is read after
  // it is freed.
  author_->ExecuteToAuthor();
  book->SetPage(1);
  exec_->AuthorToExecute();
  ASSERT_TRUE(ShellContextOf(TCoreContext::Get()).BookStreamRest);
  exec_.reset();
  SysInfo().ExecutCreator = nullptr;
  author_.reset();
  SysInfo().AuthorCreator = nullptr;
}

TEST_F(ModeSwitchTest, TheCommonPageStartsPresentationAtPageOne) {
  Start(2);
  author_->Book()->SetPage(0);
  exec_->AuthorToExecute();
  EXPECT_EQ(exec_->Book()->Page(), 1);
  // Even a new book (the common page and one empty page) writes more than
  // the bytes that count as an empty stream.
  EXPECT_GT(BookStream(TCoreContext::Get())->Size(), kEmptyBookStreamSize);
  RecordProperty("new_book_stream_bytes", int(BookStream(TCoreContext::Get())->Size()));
}

TEST_F(ModeSwitchTest, AStreamOfAThousandBytesIsEmptyAndTheDocumentOpens) {
  Start(2);
  // The document: a book of three ordinary pages saved to a file.
  TAuthorBook *book = author_->Book();
  book->CreatePageAt(2);
  const QString file = dir_.path() + QStringLiteral("/本.lmm");
  ASSERT_TRUE(book->SaveToFile(file, QString()));
  SysInfo().FileName = file;

  struct Case {
    int64_t size;
    bool opensFile;
  };
  for (const Case c : {Case{1000, true}, Case{1001, false}}) {
    TMemoryStream *stream = BookStream(TCoreContext::Get());
    ASSERT_NE(stream, nullptr);
    stream->Clear();
    const QByteArray filler(int(c.size), '\0');
    stream->Write(filler.constData(), c.size);
    EXPECT_EQ(BookStreamEmpty(TCoreContext::Get()), c.opensFile) << c.size;
  }
  // Empty: presentation reads the document itself.
  author_->CloseAuthor(false);
  ClearBookStream(TCoreContext::Get());
  {
    QByteArray filler(1000, '\0');
    BookStream(TCoreContext::Get())->Write(filler.constData(), 1000);
  }
  exec_->AuthorToExecute();
  EXPECT_EQ(exec_->Book()->Count(), 4);
  EXPECT_GT(BookStream(TCoreContext::Get())->Size(),
            kEmptyBookStreamSize); // the snapshot for resets
}

TEST_F(ModeSwitchTest, FitExecZoomKeepsOneForAMatchingPanelElseTheLargerRatio) {
  Start(1);
  exec_->AuthorToExecute();
  struct Case {
    int w, h;
    long double zoom;
  };
  // The book is 800 x 600.
  for (const Case c : {Case{801, 599, 1}, Case{1000, 700, 1.25L}, Case{800, 900, 1.5L}}) {
    TFakePanel panel(TRect{0, 0, c.w, c.h});
    EXPECT_NEAR(double(exec_->FitExecZoom(&panel)), double(c.zoom), 1e-9) << c.w << "x" << c.h;
  }
  exec_->Book()->SetGraphicPanel(exec_->Form()->GraphicPanel());
}

TEST_F(ModeSwitchTest, ABookOpenedWhilePresentingShowsItsFirstPageBeforeMakingTheOthers) {
  Start(4);
  Place(author_->Book()->Pages(3), 100, 100);
  const QString file = dir_.path() + QStringLiteral("/四頁.lmm");
  ASSERT_TRUE(author_->Book()->SaveToFile(file, QString()));
  exec_->AuthorToExecute();
  ASSERT_TRUE(WaitForThumbnails(*exec_->Book()));
  // Any mode but editing opens for presenting.
  ASSERT_TRUE(TOpenFile(*CurrentBook(), nullptr, file, QStringLiteral("実行")).Open().Opened());
  TExecBook *book = exec_->Book();
  ASSERT_EQ(book->Count(), 5);
  EXPECT_EQ(book->Page(), 1);
  EXPECT_FALSE(book->Pages(1)->Unmade());
  EXPECT_TRUE(book->Pages(3)->Unmade());
  EXPECT_TRUE(WaitForThumbnails(*book));
  for (int p = 1; p < book->Count(); ++p)
    EXPECT_FALSE(book->Pages(p)->Unmade()) << p;
  // A page made later shows its objects.
  book->SetPage(3);
  ASSERT_EQ(book->Pages(3)->Count(), 1);
  EXPECT_TRUE(book->Pages(3)->Items(0)->Visible());
  // Back in authoring, no thumbnail of the book written before the one
  // opened is shown: every page is made and drawn.
  author_->ExecuteToAuthor();
  TAuthorBook *author = author_->Book();
  ASSERT_EQ(author->Count(), 5);
  EXPECT_TRUE(WaitForThumbnails(*author));
  for (int p = 1; p < author->Count(); ++p) {
    EXPECT_FALSE(author->Pages(p)->ThumbnailKept()) << p;
    EXPECT_FALSE(author->Pages(p)->Unmade()) << p;
  }
}

TEST_F(ModeSwitchTest, OpeningABookForAuthoringEmptiesTheSavedPages) {
  Start(2);
  const QString file = dir_.path() + QStringLiteral("/本.lmm");
  ASSERT_TRUE(author_->Book()->SaveToFile(file, QString()));
  exec_->AuthorToExecute();
  ExecuteCommand(TCoreContext::Get(), QStringLiteral("PageSave"));
  ASSERT_EQ(exec_->SavedPages()->Count(), 2); // the common page and page 1
  author_->ExecuteToAuthor();
  EXPECT_EQ(exec_->SavedPages()->Count(), 2); // kept across the switch
  ASSERT_TRUE(TOpenFile(*CurrentBook(), nullptr, file, QStringLiteral("編集")).Open().Opened());
  EXPECT_EQ(exec_->SavedPages()->Count(), 0);
  EXPECT_TRUE(BookStreamEmpty(TCoreContext::Get()));
  // A book opened while presenting names its file and its folder; coming
  // back makes the file (not the folder) the program's document.
  exec_->AuthorToExecute();
  exec_->Book()->Param.Text = file;
  exec_->Book()->FilePath = dir_.path() + QStringLiteral("/");
  SysInfo().FileName.clear();
  author_->ExecuteToAuthor();
  EXPECT_EQ(SysInfo().FileName, file);
}

TEST_F(ModeSwitchTest, APageResetPaintsThePageAnewNotFromTheCachedPage) {
  // The page keeps its identity through a reset while its objects are read
  // anew: a picture of an object where it was dragged must not stay.
  Start(2);
  Place(author_->Book()->Pages(1), 40, 40);
  exec_->AuthorToExecute();
  ASSERT_TRUE(base_->FormPaint());
  ASSERT_TRUE(base_->PageCache().Valid());
  exec_->ResetPage();
  EXPECT_FALSE(base_->PageCache().Valid());
}

} // namespace
} // namespace lumora::test
