// The command module in the real program windows, driven as a teacher
// drives it: a saved book opened from the recent-file menu, the editing
// keys on the author window, saving under a new name and reopening, and
// the keys that switch between authoring and presentation.
#include <QApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "core/book/BookMessages.h"
#include "core/book/MetaBook.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/MakeInfo.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "platform/system/Exception.h"
#include "platform/system/Registry.h"
#include "platform/system/Stream.h"
#include "platform/ui/MessageBox.h"
#include "presentation/ExecBook.h"
#include "presentation/ExecCreator.h"
#include "presentation/ExecForm.h"
#include "presentation/ExecHandler.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/BaseForm.h"
#include "shell/books/BookStream.h"
#include "shell/books/CloseOKDlg.h"
#include "shell/books/OpenFile.h"
#include "shell/commands/CommandModule.h"
#include "shell/commands/RecentFiles.h"
#include "shell/commands/UserAction.h"
#include "shell/input/MultiTrac.h"
#include "shell/modes/AuthorCommands.h"
#include "shell/modes/AuthorForm.h"
#include "shell/modes/AuthorHandler.h"
#include "shell/modes/ModeCreator.h"
#include "shell/startup/Opening.h"
#include "shell/startup/ProgramStart.h"
#include "shell/startup/Startup.h"
#include "tests/kinds/FigureKinds.h"
#include "tests/kinds/TestStart.h"
#include "tests/presentation/ProgramWindowsFixture.h"
#include "tests/shell/ShellFixtures.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

// A figure pupils may drag, resize and turn while presenting.
LUMORA_DRAW_TEST_KIND(TMovableRect, "テスト回転矩形", ({otSurface}),
                      ({atShow, atDrag, atSize, atRotate}))

// A figure authored as any other whose presentation class cannot read its
// record: the book stream then cannot be read into the presentation book.
LUMORA_DRAW_TEST_KIND(TAuthoredRect, "テスト読めない図形", ({otSurface, otAuthor}), ({atShow}))
LUMORA_DRAW_TEST_KIND(TPresentedRect, "テスト読めない図形", ({otSurface, otExec}), ({atShow}))
class TUnreadablePresentedRect : public TPresentedRect {
  LUMORA_OBJECT(TUnreadablePresentedRect, TPresentedRect)
public:
  void LoadFromStream(TStream &) override { throw EReadError(QStringLiteral("unreadable")); }

protected:
  TUnreadablePresentedRect() = default;
};

// What identifies a figure across a save and a reopen.
struct TShape {
  int64_t Id;
  TRect Bounds;
  bool operator==(const TShape &) const = default;
};

std::ostream &operator<<(std::ostream &aOut, const TShape &aShape) {
  const TRect &r = aShape.Bounds;
  return aOut << aShape.Id << "@(" << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom
              << ")";
}

class CommandModuleTest : public ProgramWindowsFixture {
protected:
  void RegisterKinds() override {
    ObjClassList().Add<TTestRect>();
    ObjClassList().Add<TMovableRect>();
    ObjClassList().Add<TAuthoredRect>();
    ObjClassList().Add<TUnreadablePresentedRect>();
  }

  // A book whose page 1 holds three figures of kind T, saved in the test
  // folder and put at the front of the recent-file list.
  // The bytes of the book file aPath.
  static QByteArray FileBytes(const QString &aPath) {
    QFile file(aPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // A saved book's bytes cut short: behind page 1's record (the pages
  // after it are lost), or behind the header (nothing can be read).
  static QByteArray CutBehindPage1(const QByteArray &aBook) {
    return aBook.left(Int32At(aBook, Int32At(aBook, 4 + Int32At(aBook, 0) + 8) + 12) + 20);
  }
  static QByteArray HeaderOnly(const QByteArray &aBook) {
    return aBook.left(4 + Int32At(aBook, 0) + 6);
  }
  static int32_t Int32At(const QByteArray &aBytes, qsizetype aAt) {
    return qFromLittleEndian<int32_t>(aBytes.constData() + aAt);
  }
  template <class T = TTestRect> QString SaveRecentBook(int aPages = 1) {
    std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
    NewEmptyBook(*book);
    for (int number = 2; number <= aPages; ++number)
      book->CreatePageAt(number - 1);
    for (int k = 0; k < 3; ++k) {
      std::unique_ptr<T> made = NewObject<T>();
      made->ReName(0);
      // The figure may do what its kind may.
      made->Param.ActType = made->ObjInfo().ActType;
      PlaceRect(static_cast<T *>(book->Pages(1)->AddObj(std::move(made))), 60 + 150 * k,
                80 + 40 * k);
    }
    const QString path = dir_.filePath(QStringLiteral("かけ算.lmm2"));
    EXPECT_TRUE(book->SaveToFile(path, QString()));
    book->CloseBook();
    book->Clear();
    book.reset();
    SetCurrentBook(nullptr);
    EXPECT_TRUE(AddRecentFile(*registry_, path));
    return path;
  }
  TUserAction &Actions() const { return CommandModule(TCoreContext::Get())->Actions(); }

  // The figures of the current book's work page, in page order.
  static std::vector<TShape> Shapes() {
    std::vector<TShape> shapes;
    TMetaBook *book = CurrentBook();
    TMetaPage *page = book ? book->WorkPage : nullptr;
    if (page)
      for (int k = 0; k < page->Count(); ++k)
        if (auto *rect = dynamic_cast<TTestRect *>(page->Items(k)))
          shapes.push_back({rect->Id(), rect->BoundsRect()});
    return shapes;
  }
  // How many objects the author handler's multi-selection holds.
  int Selected() const {
    TAuthorHandler *handler = Author()->AuthorHandler();
    auto *multi = handler ? dynamic_cast<TCustomMultiObjEvent *>(handler->MouseEvent()) : nullptr;
    return multi && multi->MultiTrac() ? multi->MultiTrac()->Count() : 0;
  }
  // The submenu of the author window's file menu titled aTitle (hot-key
  // signs ignored).
  QMenu *FileSubmenu(const QString &aTitle) const {
    QMenuBar *bar = Author()->Form()->ActionMainMenuBar1;
    const QList<QAction *> menus = bar->actions();
    if (menus.isEmpty() || !menus.first()->menu()) return nullptr;
    for (QAction *item : menus.first()->menu()->actions())
      if (item->menu() && TUserAction::StripHotkey(item->text()) == aTitle) return item->menu();
    return nullptr;
  }
};

TEST_F(CommandModuleTest, ARecentBookIsEditedByKeysSavedUnderANewNameAndReopened) {
  const QString saved = SaveRecentBook();
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  EXPECT_TRUE(Shapes().empty()); // the program starts with a new book

  // The recent-file submenu of the file menu lists the book first.
  QMenu *recent = FileSubmenu(QStringLiteral("最近使用したファイル"));
  ASSERT_NE(recent, nullptr);
  EXPECT_EQ(recent, Actions().RecentFilesMenu());
  emit recent->aboutToShow();
  const QList<QAction *> items = recent->actions();
  ASSERT_FALSE(items.isEmpty());
  EXPECT_EQ(items.first()->text(), saved);
  EXPECT_TRUE(items.first()->isVisible());
  EXPECT_FALSE(items.value(1) && items.value(1)->isVisible()); // no second entry
  items.first()->trigger();

  const std::vector<TShape> original = Shapes();
  ASSERT_EQ(original.size(), 3u);
  EXPECT_EQ(SysInfo().FileName, saved);
  EXPECT_EQ(CurrentBook(), Author()->Book());
  EXPECT_TRUE(messages_->shown.isEmpty()) << messages_->shown.join(u'|').toStdString();

  // Ctrl+A selects every figure, Delete removes them, Ctrl+Z brings them
  // back where they were.
  ASSERT_TRUE(Activate(Author()->Form()));
  Key(Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(Selected(), 3);
  EXPECT_EQ(Shapes().size(), 3u);
  Key(Qt::Key_Delete);
  EXPECT_TRUE(Shapes().empty());
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Shapes(), original);

  // Saved under a new name through the menu's save-as item.
  const QString renamed = dir_.filePath(
      QStringLiteral("かけ算その2") + CommandModule(TCoreContext::Get())->Docs().Settings().MyExt);
  QString suggested;
  CommandModule(TCoreContext::Get())->Docs().SaveDialog = [&](const QString &, const QString &,
                                                              const QString &aFileName) {
    suggested = aFileName;
    return renamed;
  };
  QAction *saveAs = Actions().MenuAction(QStringLiteral("FileSaveAs1"));
  ASSERT_NE(saveAs, nullptr);
  saveAs->trigger();
  ASSERT_TRUE(QFileInfo(renamed).isFile());
  EXPECT_EQ(suggested, saved); // the dialog offers the open book's own name
  EXPECT_EQ(SysInfo().FileName, renamed);
  EXPECT_TRUE(messages_->shown.isEmpty()) << messages_->shown.join(u'|').toStdString();

  // The page emptied again (a change the close prompt is asked about and
  // told to drop), then the new file opened: the same figures.
  Key(Qt::Key_A, Qt::ControlModifier);
  Key(Qt::Key_Delete);
  ASSERT_TRUE(Shapes().empty());
  const int promptsBefore = prompts_;
  ASSERT_TRUE(CommandModule(TCoreContext::Get())->Docs().OpenRecentFile(renamed));
  EXPECT_EQ(prompts_, promptsBefore + 1);
  EXPECT_EQ(Shapes(), original);
  EXPECT_EQ(SysInfo().FileName, renamed);
  EXPECT_EQ(CommandModule(TCoreContext::Get())->Docs().RecentFiles(),
            (QStringList{renamed, saved}));
  // The file first opened is unchanged.
  ASSERT_TRUE(CommandModule(TCoreContext::Get())->Docs().OpenRecentFile(saved));
  EXPECT_EQ(Shapes(), original);
  EXPECT_TRUE(messages_->shown.isEmpty()) << messages_->shown.join(u'|').toStdString();
}

TEST_F(CommandModuleTest, CtrlEnterPresentsTheBookAndAltEnterReturnsToAuthoring) {
  const QString saved = SaveRecentBook();
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_TRUE(CommandModule(TCoreContext::Get())->Docs().OpenRecentFile(saved));
  const std::vector<TShape> original = Shapes();
  ASSERT_EQ(original.size(), 3u);

  // Twice there and back: each switch leaves the keys working for the next.
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    Key(Qt::Key_Return, Qt::ControlModifier);
    // The switch waits for the key's own handling to end.
    ASSERT_TRUE(WaitFor([] {
      return SysInfo().SysMode() == smExec && Exec()->Form() && Exec()->Form()->isVisible();
    }));
    EXPECT_FALSE(Author()->WindowExists());
    EXPECT_EQ(CurrentBook(), Exec()->Book());
    EXPECT_EQ(Exec()->Book()->Page(), 1);
    ASSERT_NE(Exec()->Book()->WorkPage, nullptr);
    EXPECT_EQ(Exec()->Book()->WorkPage->Count(), 3);
    EXPECT_TRUE(program_->Base().isVisible());
    EXPECT_EQ(program_->Base().window(), Exec()->Form());

    ASSERT_TRUE(Activate(Exec()->Form()));
    Key(Qt::Key_Return, Qt::AltModifier);
    ASSERT_TRUE(WaitFor([] {
      return SysInfo().SysMode() == smAuthor && Author()->Form() && Author()->Form()->isVisible();
    }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(Exec()->WindowExists());
    EXPECT_EQ(CurrentBook(), Author()->Book());
    EXPECT_EQ(Shapes(), original);
    EXPECT_EQ(program_->Base().window(), Author()->Form());

    // The author window made again has the command module's menu and keys.
    EXPECT_EQ(Actions().MainMenuBar(), Author()->Form()->ActionMainMenuBar1);
    EXPECT_EQ(FileSubmenu(QStringLiteral("最近使用したファイル")), Actions().RecentFilesMenu());
    ASSERT_TRUE(Activate(Author()->Form()));
    Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Selected(), 3);
  }
  EXPECT_TRUE(messages_->shown.isEmpty()) << messages_->shown.join(u'|').toStdString();
}

// The figures of every page of the author book, page by page.
std::vector<std::vector<TShape>> AuthorShapes(TMetaBook &aBook) {
  std::vector<std::vector<TShape>> pages;
  for (int p = 0; p < aBook.Count(); ++p) {
    std::vector<TShape> &shapes = pages.emplace_back();
    if (TMetaPage *page = aBook.Pages(p))
      for (int k = 0; k < page->Count(); ++k)
        if (auto *rect = dynamic_cast<TTestRect *>(page->Items(k)))
          shapes.push_back({rect->Id(), rect->BoundsRect()});
  }
  return pages;
}

// Presentation that cannot start (its window cannot be made) says so once
// and leaves the teacher authoring the book as it was, on the same page;
// the next switch works.
TEST_F(CommandModuleTest, APresentationThatCannotStartLeavesTheAuthorBookAsItWas) {
  const QString saved = SaveRecentBook(2);
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_TRUE(CommandModule(TCoreContext::Get())->Docs().OpenRecentFile(saved));
  TAuthorBook *book = Author()->Book();
  book->SetPage(2);
  const auto original = AuthorShapes(*book);
  ASSERT_EQ(original.size(), 3u);
  ASSERT_EQ(original[1].size(), 3u);
  const std::vector<std::pair<const char *, std::function<std::unique_ptr<TExecForm>(TBaseForm *)>>>
      failures = {
          {"the window raises",
           [](TBaseForm *) -> std::unique_ptr<TExecForm> {
             throw std::runtime_error("cannot connect to display");
           }},
          {"no window is made", [](TBaseForm *) { return std::unique_ptr<TExecForm>(); }},
      };
  for (const auto &[what, makeForm] : failures) {
    SCOPED_TRACE(what);
    messages_->shown.clear();
    Exec()->MakeForm = makeForm;
    ASSERT_TRUE(Activate(Author()->Form()));
    Key(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([this] { return !messages_->shown.isEmpty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(messages_->shown, QStringList{msg::CannotPresent(saved)});
    EXPECT_EQ(SysInfo().SysMode(), smAuthor);
    EXPECT_EQ(CurrentBook(), book);
    EXPECT_FALSE(Exec()->WindowExists());
    ASSERT_TRUE(Author()->Form());
    EXPECT_TRUE(Author()->Form()->isVisible());
    EXPECT_EQ(program_->Base().window(), Author()->Form());
    EXPECT_EQ(AuthorShapes(*book), original);
    EXPECT_EQ(book->Page(), 2);
    EXPECT_EQ(SysInfo().FileName, saved);
  }
  Exec()->MakeForm = nullptr;
  messages_->shown.clear();
  ASSERT_TRUE(Activate(Author()->Form()));
  Key(Qt::Key_Return, Qt::ControlModifier);
  ASSERT_TRUE(WaitFor([] {
    return SysInfo().SysMode() == smExec && Exec()->Form() && Exec()->Form()->isVisible();
  }));
  EXPECT_EQ(Exec()->Book()->Page(), 2);
  EXPECT_TRUE(messages_->shown.isEmpty()) << messages_->shown.join(u'|').toStdString();
}

// A book whose page presentation cannot read is not presented without
// it: the teacher is back authoring the whole book, told once.
TEST_F(CommandModuleTest, ABookPresentationCannotReadWholeStaysInAuthoring) {
  const QString saved = SaveRecentBook<TAuthoredRect>(2);
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_TRUE(CommandModule(TCoreContext::Get())->Docs().OpenRecentFile(saved));
  TAuthorBook *book = Author()->Book();
  const auto original = AuthorShapes(*book);
  ASSERT_EQ(original[1].size(), 3u);
  Key(Qt::Key_Return, Qt::ControlModifier);
  ASSERT_TRUE(WaitFor([this] { return !messages_->shown.isEmpty(); }));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(messages_->shown, QStringList{msg::CannotPresent(saved)});
  EXPECT_EQ(SysInfo().SysMode(), smAuthor);
  EXPECT_EQ(CurrentBook(), book);
  EXPECT_FALSE(Exec()->WindowExists());
  EXPECT_EQ(Exec()->Book()->Count(), 0);
  ASSERT_TRUE(Author()->Form());
  EXPECT_TRUE(Author()->Form()->isVisible());
  EXPECT_EQ(AuthorShapes(*book), original);
  EXPECT_EQ(book->Page(), 1);
}

// Back from presentation, a book stream that cannot be read whole gives
// the author book none of it: the book is opened again from its file (a
// new book when the file is gone), and one message says so.
TEST_F(CommandModuleTest, AStreamThatCannotBeReadBackOpensTheBookFromItsFileAgain) {
  for (const bool fileKept : {true, false}) {
    SCOPED_TRACE(fileKept);
    const QString saved = SaveRecentBook();
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(CommandModule(TCoreContext::Get())->Docs().OpenRecentFile(saved));
    const std::vector<TShape> original = Shapes();
    ASSERT_EQ(original.size(), 3u);
    Key(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([] {
      return SysInfo().SysMode() == smExec && Exec()->Form() && Exec()->Form()->isVisible();
    }));
    // The stream loses the end of its last page.
    ASSERT_GT(BookStream(TCoreContext::Get())->Size(), kEmptyBookStreamSize + 40);
    BookStream(TCoreContext::Get())->SetSize(BookStream(TCoreContext::Get())->Size() - 40);
    if (!fileKept) ASSERT_TRUE(QFile::remove(saved));
    messages_->shown.clear();
    ASSERT_TRUE(Activate(Exec()->Form()));
    Key(Qt::Key_Return, Qt::AltModifier);
    ASSERT_TRUE(WaitFor([this] { return !messages_->shown.isEmpty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(messages_->shown, QStringList{msg::CannotReturnToAuthoring(saved, fileKept)});
    EXPECT_EQ(SysInfo().SysMode(), smAuthor);
    EXPECT_EQ(CurrentBook(), Author()->Book());
    ASSERT_TRUE(Author()->Form());
    EXPECT_TRUE(Author()->Form()->isVisible());
    EXPECT_EQ(Author()->Book()->Page(), 1);
    EXPECT_EQ(Shapes(), fileKept ? original : std::vector<TShape>{});
    EXPECT_EQ(Author()->Book()->Count(), 2);
    if (TAuthorCreator *author = Author(); author && author->Form())
      author->Form()->CanQuit = false;
    program_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// A book dropped on the presentation window is told of as every other
// way of opening tells of it: one message naming the file, with the pages
// read of a book damaged part-way.
TEST_F(CommandModuleTest, ABookDroppedWhilePresentingGivesTheOneMessageOfItsOutcome) {
  const QString saved = SaveRecentBook(3);
  const QByteArray bytes = FileBytes(saved);
  ASSERT_FALSE(bytes.isEmpty());
  auto write = [&](const QString &aName, const QByteArray &aBytes) {
    const QString path = dir_.filePath(aName);
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(aBytes);
    return path;
  };
  const QString cut = write(QStringLiteral("切れた.lmm2"), CutBehindPage1(bytes));
  const QString header = write(QStringLiteral("頭だけ.lmm2"), HeaderOnly(bytes));
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_TRUE(CommandModule(TCoreContext::Get())->Docs().OpenRecentFile(saved));
  Key(Qt::Key_Return, Qt::ControlModifier);
  ASSERT_TRUE(WaitFor([] {
    return SysInfo().SysMode() == smExec && Exec()->Form() && Exec()->Form()->isVisible();
  }));
  messages_->shown.clear();
  Exec()->Form()->DropFiles({cut});
  EXPECT_EQ(messages_->shown.join(u'|').toStdString(), msg::DamagedPartly(cut, 1, 3).toStdString());
  EXPECT_EQ(CurrentBook()->Count(), 2); // the common page and page 1
  messages_->shown.clear();
  Exec()->Form()->DropFiles({header});
  EXPECT_EQ(messages_->shown.join(u'|').toStdString(),
            msg::DamagedUnreadable(header).toStdString());
}

// A book damaged behind its first page, named on the command line and
// saved before the window has painted: the teacher learns of the damage
// before being asked whether to replace the damaged file, and once.
TEST_F(CommandModuleTest, SavingBeforeTheFirstPaintTellsOfTheDamageBeforeAskingToReplace) {
  const QString saved = SaveRecentBook(3);
  const QByteArray bytes = FileBytes(saved);
  ASSERT_FALSE(bytes.isEmpty());
  const QByteArray cut = CutBehindPage1(bytes);
  QFile file(saved);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(cut);
  file.close();
  // The start-up picture stays: its closing would read the pages.
  program_ = std::make_unique<TProgramWindows>(TCoreContext::Get(), saved);
  ASSERT_TRUE(Author()->Book()->PagesPending());
  const QString beside = TLmCompo::BesideName(saved);
  EXPECT_TRUE(CommandModule(TCoreContext::Get())->Docs().FileSaveExecute());
  EXPECT_EQ(messages_->shown, (QStringList{msg::DamagedPartly(saved, 1, 3),
                                           msg::DamagedSaveQuestion(saved, beside)}));
  QCoreApplication::processEvents();
  EXPECT_EQ(messages_->shown.size(), 2);
  // The default answer saved beside the damaged file, which stays.
  QFile kept(saved);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), cut);
  EXPECT_TRUE(QFileInfo::exists(beside));
  delete Opening(TCoreContext::Get());
}

// What a page looks like to a pupil: each figure's id, visibility and
// corners (to a thousandth of a pixel).
std::vector<std::tuple<int64_t, bool, std::vector<int64_t>>> PageLook(TMetaPage *aPage) {
  std::vector<std::tuple<int64_t, bool, std::vector<int64_t>>> look;
  for (int k = 0; aPage && k < aPage->Count(); ++k)
    if (auto *rect = dynamic_cast<TTestRect *>(aPage->Items(k))) {
      std::vector<int64_t> corners;
      for (const TRealPoint &p : rect->Polygon()) {
        corners.push_back(RoundReal(p.rx * 1000));
        corners.push_back(RoundReal(p.ry * 1000));
      }
      look.emplace_back(rect->Id(), rect->Visible(), corners);
    }
  std::sort(look.begin(), look.end());
  return look;
}

TEST_F(CommandModuleTest, PupilsDragTurnAndDeleteWithTheMouseAndCtrlZTakesEveryStepBack) {
  const QString saved = SaveRecentBook<TMovableRect>();
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_TRUE(CommandModule(TCoreContext::Get())->Docs().OpenRecentFile(saved));
  Key(Qt::Key_Return, Qt::ControlModifier);
  ASSERT_TRUE(WaitFor([] {
    return SysInfo().SysMode() == smExec && Exec()->Form() && Exec()->Form()->isVisible();
  }));
  ASSERT_TRUE(Activate(Exec()->Form()));
  TExecHandler *handler = Exec()->ExecHandler();
  ASSERT_NE(handler, nullptr);
  TMetaPage *page = Exec()->Book()->WorkPage;
  const auto start = PageLook(page);
  ASSERT_EQ(start.size(), 3u);
  auto *first = dynamic_cast<TTestRect *>(page->Items(0));
  auto *second = dynamic_cast<TTestRect *>(page->Items(1));
  ASSERT_TRUE(first && second);
  const auto centre = [](TCommonObj *aObj) {
    const TRect b = aObj->BoundsRect();
    return QPoint((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2);
  };

  // A click selects; a drag moves the figure with the mouse.
  const QPoint at = centre(first);
  QTest::mouseClick(handler, Qt::LeftButton, {}, at);
  EXPECT_EQ(handler->GrabState(), gsOpen);
  const TRealPoint before = first->Polygon().front();
  QTest::mousePress(handler, Qt::LeftButton, {}, at);
  for (int step = 1; step <= 4; ++step)
    MoveHeld(handler, at + QPoint(10 * step, 8 * step));
  QTest::mouseRelease(handler, Qt::LeftButton, {}, at + QPoint(40, 32));
  EXPECT_NEAR(first->Polygon().front().rx, before.rx + 40, 0.5);
  EXPECT_NEAR(first->Polygon().front().ry, before.ry + 32, 0.5);

  // Ctrl on a corner turns it by its grip.
  const TRealPoint corner = first->Polygon()[2];
  const QPoint grip(RoundReal(corner.rx), RoundReal(corner.ry));
  QTest::mousePress(handler, Qt::LeftButton, Qt::ControlModifier, grip);
  for (int step = 1; step <= 3; ++step)
    MoveHeld(handler, grip + QPoint(-6 * step, 12 * step), Qt::ControlModifier);
  QTest::mouseRelease(handler, Qt::LeftButton, Qt::ControlModifier, grip + QPoint(-18, 36));
  const std::vector<TRealPoint> &turned = first->Polygon();
  EXPECT_GT(std::abs(turned[1].ry - turned[0].ry), 1.0) << "the top edge is no longer level";

  // Delete takes the second figure off the page.
  QTest::mouseClick(handler, Qt::LeftButton, {}, centre(second));
  Key(Qt::Key_Delete);
  EXPECT_NE(PageLook(page), start);
  EXPECT_TRUE(messages_->shown.isEmpty()) << messages_->shown.join(u'|').toStdString();

  // Ctrl+Z, step by step, until the page is as it was loaded.
  int undos = 0;
  while (PageLook(page) != start && undos < 10) {
    Key(Qt::Key_Z, Qt::ControlModifier);
    ++undos;
  }
  EXPECT_EQ(PageLook(page), start) << undos << " undo steps";
  EXPECT_GE(undos, 3); // the drag, the turn and the deletion each one step
}

// The open and save dialogs start in the teaching-material folder under the
// data root (LUMORA_DATA), where the bookshelf and grouping also look.
TEST_F(CommandModuleTest, FileDialogsStartInTheMaterialFolderUnderTheDataRoot) {
  const QString root = dir_.filePath(QStringLiteral("root"));
  ScopedEnv data("LUMORA_DATA", QFile::encodeName(root));
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  const QString material = root + QStringLiteral("/Lumora算数/教材");
  QStringList folders;
  TDocCommands &docs = CommandModule(TCoreContext::Get())->Docs();
  docs.SaveDialog = [&](const QString &, const QString &aFolder, const QString &) {
    folders << aFolder;
    return QString();
  };
  docs.OpenDialog = docs.SaveDialog;
  Actions().MenuAction(QStringLiteral("FileSaveAs1"))->trigger();
  docs.FileOpenExecute();
  EXPECT_EQ(folders, (QStringList{material, material}));
  EXPECT_EQ(SysInfo().UserObjFolder(), root + QStringLiteral("/Lumora算数/ユーザーオリジナル"));
}

TEST_F(CommandModuleTest, ThePresentationWindowStaysPutThroughUndoPageTurnsAndReset) {
  const QString saved = SaveRecentBook<TMovableRect>(2);
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_TRUE(CommandModule(TCoreContext::Get())->Docs().OpenRecentFile(saved));
  Key(Qt::Key_Return, Qt::ControlModifier);
  ASSERT_TRUE(WaitFor([] {
    return SysInfo().SysMode() == smExec && Exec()->Form() && Exec()->Form()->isVisible();
  }));
  TExecForm *form = Exec()->Form();
  ASSERT_TRUE(Activate(form));
  QCoreApplication::processEvents();
  const QRect bounds = form->geometry();
  THideCounter hides;
  form->installEventFilter(&hides);
  TExecHandler *handler = Exec()->ExecHandler();
  ASSERT_NE(handler, nullptr);
  TMetaPage *page = Exec()->Book()->WorkPage;
  ASSERT_NE(page, nullptr);
  const TRect b = page->Items(0)->BoundsRect();
  const QPoint at((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2);
  const auto start = PageLook(page);

  // A drag gives Ctrl+Z a step to take back; then a page turn there and
  // back, and the page reset.
  QTest::mouseClick(handler, Qt::LeftButton, {}, at);
  QTest::mousePress(handler, Qt::LeftButton, {}, at);
  for (int move = 1; move <= 3; ++move)
    MoveHeld(handler, at + QPoint(10 * move, 8 * move));
  QTest::mouseRelease(handler, Qt::LeftButton, {}, at + QPoint(30, 24));
  ASSERT_NE(PageLook(page), start) << "the drag moved the figure";
  const std::vector<std::pair<const char *, std::function<void()>>> steps = {
      {"undo",
       [this, page, &start] {
         Key(Qt::Key_Z, Qt::ControlModifier);
         EXPECT_EQ(PageLook(page), start) << "the drag is taken back";
       }},
      {"next page",
       [this] {
         Key(Qt::Key_N, Qt::ControlModifier | Qt::AltModifier);
         EXPECT_EQ(Exec()->Book()->Page(), 2);
       }},
      {"previous page", [this] { Key(Qt::Key_P, Qt::ControlModifier | Qt::AltModifier); }},
      {"reset", [form] { form->ResetBtnMouseUp(); }},
  };
  for (const auto &[what, step] : steps) {
    SCOPED_TRACE(what);
    step();
    QCoreApplication::processEvents();
    EXPECT_EQ(form->geometry(), bounds);
    EXPECT_EQ(hides.Hidden, 0);
    EXPECT_TRUE(form->isVisible());
  }
  EXPECT_EQ(Exec()->Book()->Page(), 1);
  form->removeEventFilter(&hides);
}

} // namespace
} // namespace lumora::test
