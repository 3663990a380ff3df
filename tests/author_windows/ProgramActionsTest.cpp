// The command module's window, page, file and colour actions run in the
// real program windows, offscreen: the palette shown and sent home, the
// function objects drawn over the figures, a page chosen by tag, the saved
// pages listed, the book's folder shown, a book inserted from the name in
// the system state, the main form closed, and picture controls taking the
// colour picker's colour.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTest>

#include "author_windows/AuthorWindowsContext.h"
#include "author_windows/BookMenu.h"
#include "author_windows/PaletteWindow.h"
#include "author_windows/Thumbnails.h"
#include "author_windows/UserStampEntry.h"
#include "core/model/CoreContext.h"
#include "platform/graphics/Color.h"
#include "shell/books/BaseForm.h"
#include "shell/commands/CommandModule.h"
#include "shell/commands/EditCommands.h"
#include "shell/commands/PageCommands.h"
#include "shell/commands/UserAction.h"
#include "shell/controls/Action.h"
#include "shell/controls/ColorPicker.h"
#include "shell/controls/P1Graphic.h"
#include "shell/input/MouseHandler.h"
#include "shell/input/PaletteChoice.h"
#include "shell/modes/AuthorForm.h"
#include "shell/modes/ModeWindows.h"
#include "shell/startup/Opening.h"
#include "tests/author_windows/ProgramPaletteFixture.h"
#include "tests/support/EventWait.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

class ProgramActionsTest : public ProgramPaletteFixture {
protected:
  void SetUp() override {
    ProgramPaletteFixture::SetUp();
    InstallPaletteWindow(TCoreContext::Get());
    InstallBookMenu(TCoreContext::Get());
    material_ = MaterialFolderPath(TCoreContext::Get());
    ASSERT_TRUE(QDir().mkpath(material_));
  }
  void TearDown() override {
    if (TAuthorCreator *author = Author(); author && author->Form())
      author->Form()->CanQuit = false;
    if (TCoreContext::Started()) delete TColorPicker::Current(TCoreContext::Get());
    ProgramPaletteFixture::TearDown();
  }
  static TUserAction &Actions() { return CommandModule(TCoreContext::Get())->Actions(); }
  static TAction *Action(const char *aName) { return Actions().Action(QString::fromLatin1(aName)); }
  static TMouseEventHandler *Handler() {
    return dynamic_cast<TMouseEventHandler *>(SysInfo().GrabHandle());
  }
  // A saved book of the program with aPages work pages.
  void SaveBook(const QString &aPath, int aPages = 1) {
    std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
    NewEmptyBook(*book);
    for (int n = 1; n < aPages; ++n)
      book->AddPage();
    book->MakeThumbnail();
    ASSERT_TRUE(book->SaveToFile(aPath, QString()));
    SetCurrentBook(book_.get());
  }
  // The program started on a book of aPages work pages in "教材".
  void Start(int aPages = 1) {
    open_ = material_ + QStringLiteral("/open.lmm");
    SaveBook(open_, aPages);
    program_ = std::make_unique<TProgramWindows>(TCoreContext::Get(), open_);
    delete Opening(TCoreContext::Get());
    ASSERT_NE(Author()->Form(), nullptr);
    ASSERT_TRUE(Author()->Form()->isVisible());
    box_->shown.clear();
  }
  // The page as the base form shows it now.
  static TColor PagePixel(int x, int y) {
    auto *base = dynamic_cast<QWidget *>(SysInfo().ObjBase());
    EXPECT_NE(base, nullptr);
    return base ? FromQColor(base->grab().toImage().pixelColor(x, y)) : clNone;
  }

  QString material_;
  QString open_;
};

// The book named on the command line is read before the author window
// exists: the base form shows its page only once the author window hosts
// it, never as a window of its own.
TEST_F(ProgramActionsTest, TheBaseFormShowsOnlyInsideTheAuthorWindow) {
  class TShowWatch : public QObject {
  public:
    int Parentless = 0;

  protected:
    bool eventFilter(QObject *aObject, QEvent *aEvent) override {
      if (aEvent->type() == QEvent::Show)
        if (auto *base = qobject_cast<TBaseForm *>(aObject); base && !base->parentWidget())
          ++Parentless;
      return false;
    }
  } watch;
  qApp->installEventFilter(&watch);
  Start();
  qApp->removeEventFilter(&watch);
  EXPECT_EQ(watch.Parentless, 0);
  auto *base = dynamic_cast<QWidget *>(SysInfo().ObjBase());
  ASSERT_NE(base, nullptr);
  EXPECT_TRUE(base->isVisible());
  EXPECT_EQ(base->window(), Author()->Form());
  EXPECT_EQ(CurrentBook()->Page(), 1);
}

// The palette window and the user-stamp entry form are not made before the
// first page shows; whatever needs them first makes them: the loop's round
// after the page's first paint, a key or a click right after it, or one of
// the palette's commands. The palette made then lists the book's pages as
// one made before the book was read; a program ended first makes none.
TEST_F(ProgramActionsTest, ThePaletteIsMadeWhenTheFirstPageHasShownOrWhenNeededFirst) {
  const QString pages = QStringLiteral("ページ一覧");
  enum TFirst { fPaint, fKey, fClick, fStampCommand, fEnd };
  for (const TFirst first : {fPaint, fKey, fClick, fStampCommand, fEnd}) {
    SCOPED_TRACE(int(first));
    Start(3);
    ASSERT_EQ(PaletteWindowIfMade(TCoreContext::Get()), nullptr);
    ASSERT_EQ(AuthorWindowsContextOf(TCoreContext::Get()).UserStampEntry, nullptr);
    // The commands that show the palette are ready from the start.
    ASSERT_TRUE(Action("Stamp1")->Enabled());
    auto *base = dynamic_cast<QWidget *>(SysInfo().ObjBase());
    ASSERT_NE(base, nullptr);
    switch (first) {
    case fPaint:
      base->repaint();
      EXPECT_TRUE(WaitFor([] { return PaletteWindowIfMade(TCoreContext::Get()) != nullptr; }));
      break;
    case fKey:
      QTest::keyClick(base, Qt::Key_Shift);
      EXPECT_NE(PaletteWindowIfMade(TCoreContext::Get()), nullptr);
      break;
    case fClick:
      QTest::mouseClick(base, Qt::LeftButton, {}, QPoint(790, 590));
      EXPECT_NE(PaletteWindowIfMade(TCoreContext::Get()), nullptr);
      break;
    case fStampCommand: {
      ASSERT_TRUE(Action("Stamp1")->Execute());
      TStampSelectW *palette =
          dynamic_cast<TStampSelectW *>(PaletteWindowIfMade(TCoreContext::Get()));
      ASSERT_NE(palette, nullptr);
      EXPECT_TRUE(palette->isVisible());
      EXPECT_EQ(palette->ThumGrroup(), QStringLiteral("スタンプ"));
      break;
    }
    case fEnd:
      program_.reset();
      EXPECT_EQ(PaletteWindowIfMade(TCoreContext::Get()), nullptr);
      continue;
    }
    TStampSelectW *palette = StampSelectW(TCoreContext::Get());
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(PaletteWindowIfMade(TCoreContext::Get()), palette);
    if (first != fStampCommand) {
      EXPECT_FALSE(palette->isVisible());
      EXPECT_EQ(palette->TitlePanel->text(), pages);
      const int listed = palette->PageList()->Count();
      palette->SetPageList(pages, 1);
      EXPECT_GT(listed, 0);
      EXPECT_EQ(palette->PageList()->Count(), listed);
    }
    // The entry form of "スタンプ追加" comes at its first ask, once.
    TUserStampEntryForm *form = UserStampEntryForm(TCoreContext::Get());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(UserStampEntryForm(TCoreContext::Get()), form);
    EXPECT_FALSE(form->isVisible());
    program_.reset();
    EXPECT_EQ(PaletteWindowIfMade(TCoreContext::Get()), nullptr);
    EXPECT_EQ(UserStampEntryForm(TCoreContext::Get()), nullptr);
  }
}

TEST_F(ProgramActionsTest, ObjectWindowShowsThePaletteAndSetMonitorSendsItHome) {
  Start();
  TStampSelectW *palette = StampSelectW(TCoreContext::Get());
  ASSERT_NE(palette, nullptr);
  palette->Close();
  ASSERT_FALSE(palette->isVisible());
  Actions().MenuAction(QStringLiteral("ObjectWindow"))->trigger();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(palette, 5000));
  const QRect home = palette->geometry();

  // Dragged away, the palette goes home again; a closed one stays closed.
  // One monitor offscreen: the action is enabled by hand to run it.
  TAction *monitor = Action("SetMonitor");
  EXPECT_FALSE(monitor->Visible());
  EXPECT_EQ(monitor->Enabled(), QGuiApplication::screens().size() > 1);
  monitor->SetEnabled(true);
  palette->move(home.topLeft() + QPoint(300, 200));
  ASSERT_TRUE(WaitFor([&] { return palette->geometry() != home; }));
  EXPECT_TRUE(monitor->Execute());
  EXPECT_TRUE(WaitFor([&] { return palette->geometry() == home; }));
  palette->Close();
  EXPECT_TRUE(monitor->Execute());
  EXPECT_FALSE(palette->isVisible());
}

TEST_F(ProgramActionsTest, FunctionTopDrawPutsFunctionObjectsOverFiguresAndBack) {
  Start();
  TMetaPage *page = CurrentBook()->WorkPage;
  ASSERT_NE(page, nullptr);
  TTestRect *function = PlaceFigure(page, 100, 100);
  TTestRect *figure = PlaceFigure(page, 150, 120);
  function->Param.Priority = 30;
  function->Param.FaceColor = 0x00FF00;
  figure->Param.Priority = 60;
  for (TTestRect *obj : {function, figure})
    obj->ReMake();
  ASSERT_EQ(page->Items(0), function);
  RepaintPage(*Handler());
  const TColor green = 0x00FF00;
  const QPoint overlap(175, 130);
  ASSERT_EQ(PagePixel(overlap.x(), overlap.y()), kFace);

  QAction *item = Actions().MenuAction(QStringLiteral("FunctionTopDraw"));
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on);
    item->trigger();
    EXPECT_EQ(Action("FunctionTopDraw")->Checked(), on);
    EXPECT_EQ(SysInfo().FunctionTopDraw, on);
    // The page drawn anew from the objects, not from its cache.
    EXPECT_EQ(PagePixel(overlap.x(), overlap.y()), on ? green : kFace);
    EXPECT_EQ(PagePixel(110, 110), green);
  }
}

TEST_F(ProgramActionsTest, PageSelectGoesToTheTaggedPageAndGotoPagePassesTheFilter) {
  Start(3);
  TMetaBook *book = CurrentBook();
  ASSERT_EQ(book->Count(), 4);
  ASSERT_EQ(book->Page(), 1);
  TAction *select = Action("PageSelect");
  select->SetTag(3);
  EXPECT_TRUE(select->Execute());
  EXPECT_EQ(book->Page(), 3);

  GotoPage(*book, *Handler(), 2);
  EXPECT_EQ(select->Tag(), 2);
  EXPECT_EQ(book->Page(), 2);
  // Link mode swallows the command, also when it comes through GotoPage.
  Handler()->SetObjMode(omLink);
  GotoPage(*book, *Handler(), 1);
  EXPECT_EQ(book->Page(), 2);
  Handler()->SetObjMode(omNon);
  GotoPage(*book, *Handler(), 0);
  EXPECT_EQ(book->Page(), 0);
}

TEST_F(ProgramActionsTest, PageLoadShowsThePagesThenTheSavedPagesWhichCloseThePalette) {
  Start();
  TStampSelectW *palette = StampSelectW(TCoreContext::Get());
  ASSERT_NE(palette, nullptr);
  EXPECT_TRUE(Action("PageLoad")->Enabled());
  Actions().MenuAction(QStringLiteral("FigureObjs"))->trigger();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(palette, 5000));
  EXPECT_TRUE(Action("PageLoad")->Execute());
  EXPECT_EQ(palette->ThumbList(), static_cast<TThumbnails *>(palette->SmallList()));
  EXPECT_EQ(palette->TitlePanel->text(), QStringLiteral("保存ページ一覧"));
  // Nothing fills the saved-page list: the window closes.
  EXPECT_FALSE(palette->isVisible());
}

TEST_F(ProgramActionsTest, OpenHolderShowsTheBooksFolderOrSaysWhyNot) {
  Start();
  TDocCommands &docs = CommandModule(TCoreContext::Get())->Docs();
  QStringList opened;
  bool starts = true;
  docs.OpenFolder = [&](const QString &aFolder) {
    opened << aFolder;
    return starts;
  };
  const QString gone = data_.path() + QStringLiteral("/gone");
  const QString unsaved = material_ + QStringLiteral("/New File.lmm2");
  struct Case {
    const char *what;
    QString openName;  // the open dialog's
    QString stateName; // the system state's
    bool starts;
    QString folder;  // handed to the file manager; empty for none
    QString message; // empty for none
  };
  const Case cases[] = {
      {"the open book", open_, open_, true, material_, {}},
      {"a book named in the system state only", {}, open_, true, material_, {}},
      {"a new book", {}, unsaved, true, {}, msg::HolderOfUnsavedBook()},
      {"no name at all", {}, {}, true, {}, msg::HolderOfUnsavedBook()},
      {"a folder gone",
       gone + QStringLiteral("/book.lmm"),
       open_,
       true,
       {},
       msg::HolderMissing(QDir::toNativeSeparators(gone))},
      {"no file manager", open_, open_, false, material_,
       msg::HolderNotOpened(QDir::toNativeSeparators(material_))},
  };
  QAction *item = Actions().MenuAction(QStringLiteral("OpenHolder"));
  ASSERT_TRUE(item->isEnabled());
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    docs.OpenFileName = c.openName;
    SysInfo().FileName = c.stateName;
    starts = c.starts;
    opened.clear();
    box_->shown.clear();
    item->trigger();
    EXPECT_EQ(opened, c.folder.isEmpty() ? QStringList() : QStringList{c.folder});
    EXPECT_EQ(box_->shown, c.message.isEmpty() ? QStringList() : QStringList{c.message});
  }
}

TEST_F(ProgramActionsTest, InsertFileInsertsTheBookNamedInTheSystemStateAndKeepsTheOpenName) {
  const QString more = material_ + QStringLiteral("/more.lmm");
  SaveBook(more, 2);
  Start();
  TDocCommands &docs = CommandModule(TCoreContext::Get())->Docs();
  ASSERT_EQ(docs.OpenFileName, open_);
  CloseDlgRequest(TCoreContext::Get()) = false;
  TAction *insert = Action("InsertFile");
  ASSERT_TRUE(insert->Enabled());

  SysInfo().FileName = more;
  EXPECT_TRUE(insert->Execute());
  EXPECT_EQ(box_->shown.value(0), QStringLiteral("\"more.lmm\"を挿入します。\nよろしいですか？"));
  EXPECT_EQ(CurrentBook()->Count(), 4);
  EXPECT_TRUE(CloseDlgRequest(TCoreContext::Get()));
  EXPECT_EQ(SysInfo().FileName, open_);
  EXPECT_EQ(docs.OpenFileName, open_);

  // A file that is not there: said, the book unchanged, the name back.
  CloseDlgRequest(TCoreContext::Get()) = false;
  box_->shown.clear();
  SysInfo().FileName = material_ + QStringLiteral("/none.lmm");
  EXPECT_TRUE(insert->Execute());
  EXPECT_EQ(box_->shown.size(), 1);
  EXPECT_TRUE(box_->shown.value(0).contains(QStringLiteral("none.lmm")));
  EXPECT_EQ(CurrentBook()->Count(), 4);
  EXPECT_FALSE(CloseDlgRequest(TCoreContext::Get()));
  EXPECT_EQ(SysInfo().FileName, open_);

  // A new book keeps the path it was given.
  docs.NewFileExecute();
  const QString unsaved = SysInfo().FileName;
  ASSERT_FALSE(unsaved.isEmpty());
  ASSERT_EQ(CurrentBook()->Count(), 2);
  SysInfo().FileName = more;
  EXPECT_TRUE(insert->Execute());
  EXPECT_EQ(CurrentBook()->Count(), 4);
  EXPECT_EQ(SysInfo().FileName, unsaved);
  EXPECT_TRUE(docs.OpenFileName.isEmpty());
}

TEST_F(ProgramActionsTest, QuitAllClosesTheMainForm) {
  Start();
  TAuthorForm *form = Author()->Form();
  form->CanQuit = false;
  CloseDlgRequest(TCoreContext::Get()) = false;
  TAction *quit = Action("Quit_All");
  EXPECT_FALSE(quit->Visible());
  EXPECT_TRUE(quit->Execute());
  EXPECT_TRUE(WaitFor([&] { return !Author()->Form() || !Author()->Form()->isVisible(); }));
  // Nothing was asked: the close prompt had nothing to ask about.
  EXPECT_TRUE(box_->shown.isEmpty());
}

TEST_F(ProgramActionsTest, PictureControlsOfTheColourActionsTakeThePickersColour) {
  Start();
  const TColor blue = 0xFF0000;
  for (const char *name : {"LineClr", "FaceClr"}) {
    SCOPED_TRACE(name);
    delete TColorPicker::Current(TCoreContext::Get());
    TP1Graphic control(Author()->Form());
    control.resize(20, 20);
    control.SetBackColor(clWhite);
    control.SetAction(Action(name));
    EXPECT_TRUE(control.isEnabled());
    // No picker yet: the click changes nothing.
    QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(control.BackColor(), clWhite);
    Actions().MenuAction(QStringLiteral("ColorPick"))->trigger();
    TColorPicker *picker = TColorPicker::Current(TCoreContext::Get());
    ASSERT_NE(picker, nullptr);
    picker->SetColor(blue);
    // From the menu there is no control to colour.
    Actions().MenuAction(QString::fromLatin1(name))->trigger();
    EXPECT_EQ(control.BackColor(), clWhite);
    QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(control.BackColor(), blue);
  }
}

} // namespace
} // namespace lumora::test
