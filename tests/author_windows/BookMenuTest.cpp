// The book menu: the teaching-material folder made when missing, the
// shelf of a folder (up entry, sub-folders, books; the temporary media
// folder and files that are no books left off), choosing by the mode, the
// picture-refresh flag, the context menu, the refusals and questions, and
// deleting and creating folders.
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QScrollArea>
#include <QTest>

#include "author_windows/BookMenu.h"
#include "author_windows/Thumbnails.h"
#include "core/model/CoreContext.h"
#include "tests/author_windows/PaletteFixture.h"
#include "tests/support/MessageBoxes.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

// Drives a real TBookMenuForm by calling its handlers directly, with folders and books made on
// disk. Menu() builds the form when there is none and ties its callbacks to opened_, newBooks_ and
// quits_, while a recording message box keeps the texts shown and supplies the answers. The form
// can delete itself, so tests flush deferred deletions before they check that it is gone or ask
// for another. Folder, scroll position and mode live in the shared TCoreContext, so SetUp and
// TearDown reset them between tests.
class BookMenuTest : public PaletteFixture {
protected:
  void SetUp() override {
    PaletteFixture::SetUp();
    auto box = std::make_unique<TRecordBox>();
    // The raw pointer must be taken before the move, which leaves box empty; ownership then lies
    // with the message box hook.
    answers_ = box.get();
    SetMessageBox(std::move(box));
    MenuFolder(TCoreContext::Get()).clear();
    MenuScrollPos(TCoreContext::Get()) = 0;
    material_ = MaterialFolderPath(TCoreContext::Get());
  }
  void TearDown() override {
    // If the form has already deleted itself the QPointer is null, and deleting null does nothing.
    delete menu_;
    // A deleteLater takes effect only when its event is delivered. No event loop runs between test
    // steps, so the pending deletions are carried out by hand before the base fixture is torn
    // down.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    MenuFolder(TCoreContext::Get()).clear();
    MenuMode(TCoreContext::Get()) = QStringLiteral("編集");
    PaletteFixture::TearDown();
  }
  // A saved book of the program at aPath.
  void SaveBook(const QString &aPath) {
    QDir().mkpath(QFileInfo(aPath).path());
    std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
    NewEmptyBook(*book);
    book->MakeThumbnail();
    ASSERT_TRUE(book->SaveToFile(aPath, QString()));
    // The local book is destroyed on return, so the fixture's own book is made the current one
    // again.
    SetCurrentBook(book_.get());
  }
  // Builds the form lazily, so a test can prepare files or the environment first. Once a form has
  // deleted itself, menu_ is null and the next call builds and wires a new one; the counters run
  // on across both. A reference kept from an earlier call is then dangling.
  TBookMenuForm &Menu() {
    if (!menu_) {
      menu_ = new TBookMenuForm(TCoreContext::Get());
      menu_->OpenBook = [this](const QString &aMode, const QString &aFile) {
        opened_ << aMode + u'|' + aFile;
      };
      menu_->NewBook = [this] { ++newBooks_; };
      menu_->QuitAll = [this] { ++quits_; };
    }
    return *menu_;
  }
  // Gives the captions in shelf order, so tests can check sorting as well as content. Builds the
  // menu if there is none yet.
  QStringList Captions() {
    QStringList captions;
    TBookshelf *shelf = Menu().BookList();
    for (int i = 0; i < shelf->Count(); ++i)
      captions << shelf->Items(i)->Caption;
    return captions;
  }
  // Looks an entry up by its caption, which for a book is the file name without extension: x.lmm
  // is found as "x". Returns the first match, or nullptr if there is none.
  TThumbnail *Entry(const QString &aCaption) {
    TBookshelf *shelf = Menu().BookList();
    for (int i = 0; i < shelf->Count(); ++i)
      if (shelf->Items(i)->Caption == aCaption) return shelf->Items(i);
    return nullptr;
  }

  QString material_;
  // Not owned; valid as long as the box handed over in SetUp stays installed.
  TRecordBox *answers_ = nullptr;
  // A QPointer because the form may delete itself; it then turns null instead of dangling.
  QPointer<TBookMenuForm> menu_;
  // One "mode|path" string for each OpenBook call.
  QStringList opened_;
  int newBooks_ = 0;
  int quits_ = 0;
};

TEST_F(BookMenuTest, MissingMaterialFolderIsMadeAndListsOnlyTheUpEntry) {
  // Must come before the first Menu() call, which makes the folder.
  ASSERT_FALSE(QFileInfo(material_).exists());
  EXPECT_EQ(Menu().MenuCount(), 1);
  EXPECT_TRUE(QFileInfo(material_).isDir());
  EXPECT_FALSE(MenuRootExisted(TCoreContext::Get()));
  EXPECT_EQ(Captions(), QStringList{QStringLiteral("一つ上へ．．")});
  // An empty folder that can be listed is no reason to start a new book.
  EXPECT_EQ(newBooks_, 0);
}

TEST_F(BookMenuTest, AFolderThatCannotBeListedStartsANewBookInstead) {
  // The data root is a file: no teaching-material folder can be made.
  const QString file = data_.path() + QStringLiteral("/plain-file");
  QFile plain(file);
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  // Set before the form is built, so that its folder would have to lie below a plain file, where
  // no directory can be made.
  qputenv("LUMORA_DATA", file.toUtf8());
  // Not even the up entry is there, unlike the count of 1 for a folder that is merely empty.
  EXPECT_EQ(Menu().MenuCount(), 0);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(menu_.isNull()) << "the menu closed itself";
  EXPECT_EQ(quits_, 0);
}

TEST_F(BookMenuTest, ShelfListsUpEntryFoldersThenBooksAndLeavesOffTheRest) {
  // Made in the order b, a and y, x, so that the sorted shelf cannot come from creation order.
  ASSERT_TRUE(QDir().mkpath(material_ + QStringLiteral("/b")));
  ASSERT_TRUE(QDir().mkpath(material_ + QStringLiteral("/a")));
  ASSERT_TRUE(QDir().mkpath(material_ + QStringLiteral("/LM_Temp")));
  SaveBook(material_ + QStringLiteral("/y.lmm2"));
  SaveBook(material_ + QStringLiteral("/x.lmm"));
  QFile junk(material_ + QStringLiteral("/junk.lmm"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  // The extension is that of a book but the content is not, so the file must be left off by what
  // it holds, and without a message box.
  junk.write("not a book at all");
  junk.close();
  QFile note(material_ + QStringLiteral("/note.txt"));
  ASSERT_TRUE(note.open(QIODevice::WriteOnly));
  note.close();

  EXPECT_EQ(Captions(), (QStringList{"一つ上へ．．", "a", "b", "x", "y"}));
  EXPECT_TRUE(answers_->shown.isEmpty()) << answers_->shown.join(u'|').toStdString();
  EXPECT_TRUE(Menu().windowTitle().endsWith(
      QStringLiteral("  《") +
      QDir(GetCommonDocumentsFolder(TCoreContext::Get())).relativeFilePath(material_) +
      QStringLiteral("》")))
      << Menu().windowTitle().toStdString();
  EXPECT_EQ(Entry(QStringLiteral("x"))->FilePath, material_ + QStringLiteral("/x.lmm"));

  // Once shown, the shared documents folder itself offers no up entry.
  Menu().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Menu(), 5000));
  Menu().ShowFolder(GetCommonDocumentsFolder(TCoreContext::Get()));
  EXPECT_FALSE(Captions().contains(QStringLiteral("一つ上へ．．")));
  // The up entry of a folder below leads to its parent.
  Menu().ShowFolder(material_ + QStringLiteral("/a"));
  Menu().FormMouseUp(Entry(QStringLiteral("一つ上へ．．")));
  EXPECT_EQ(MenuFolder(TCoreContext::Get()), material_);
  EXPECT_TRUE(opened_.isEmpty());
}

TEST_F(BookMenuTest, ReleaseOnABookOpensItByTheModeAndClosesTheMenu) {
  SaveBook(material_ + QStringLiteral("/x.lmm"));
  for (const QString &mode :
       {QStringLiteral("編集"), QStringLiteral("実行"), QStringLiteral("挿入")}) {
    opened_.clear();
    // The previous pass ended with the form deleted, so a new one is built here before the mode is
    // set.
    Menu();
    MenuMode(TCoreContext::Get()) = mode;
    Menu().FormMouseUp(Entry(QStringLiteral("x")));
    EXPECT_EQ(opened_, QStringList{mode + u'|' + material_ + QStringLiteral("/x.lmm")});
    // Editing and running make the chosen file the open one. Inserting leaves the open book's name
    // alone, which is empty here.
    EXPECT_EQ(SysInfo().FileName,
              mode == u"挿入" ? QString() : material_ + QStringLiteral("/x.lmm"));
    // Without this the insert pass would still see the name left by the run pass.
    SysInfo().FileName.clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(menu_.isNull()) << "the menu frees itself";
    EXPECT_EQ(quits_, 0);
  }
}

TEST_F(BookMenuTest, LeftPressSetsThePictureRefreshFlagOnlyWithShiftAndCtrl) {
  SaveBook(material_ + QStringLiteral("/x.lmm"));
  TThumbnail *book = Entry(QStringLiteral("x"));
  struct Case {
    Qt::KeyboardModifiers keys;
    // True and false alternate, so a press must also clear the flag that the press before it set.
    bool reload;
  } const cases[] = {{Qt::ShiftModifier | Qt::ControlModifier, true},
                     {Qt::ShiftModifier, false},
                     {Qt::ShiftModifier | Qt::ControlModifier, true},
                     {Qt::NoModifier, false}};
  for (const Case &c : cases) {
    Menu().FormMouseDown(book, Qt::LeftButton, c.keys, {});
    EXPECT_EQ(TCoreContext::Get().ReloadPictures, c.reload);
  }
}

TEST_F(BookMenuTest, RightPressOffersTheItemsOfWhatLiesUnderTheMouse) {
  SaveBook(material_ + QStringLiteral("/x.lmm"));
  TBookMenuForm &menu = Menu();
  // The popup does not block: the handler returns with the menu still open, so the test can
  // inspect it and must hide it itself.
  menu.FormMouseDown(Entry(QStringLiteral("x")), Qt::RightButton, {}, {10, 10});
  EXPECT_EQ(menu.RFile(), material_ + QStringLiteral("/x.lmm"));
  EXPECT_TRUE(menu.FileOpenFromMenu->isVisible() && menu.FileDeleteMenu->isVisible());
  EXPECT_FALSE(menu.NewFile->isVisible() || menu.FolderCreateMenu->isVisible());
  EXPECT_TRUE(menu.PopupMenu1->isVisible());
  menu.PopupMenu1->hide();

  // A null entry stands for a press on the empty part of the shelf.
  menu.FormMouseDown(nullptr, Qt::RightButton, {}, {10, 10});
  EXPECT_TRUE(menu.RFile().isEmpty());
  EXPECT_TRUE(menu.NewFile->isVisible() && menu.FolderCreateMenu->isVisible());
  EXPECT_FALSE(menu.FileOpenFromMenu->isVisible() || menu.FileDeleteMenu->isVisible());
  menu.PopupMenu1->hide();

  menu.FormMouseDown(Entry(QStringLiteral("一つ上へ．．")), Qt::RightButton, {}, {10, 10});
  EXPECT_FALSE(menu.PopupMenu1->isVisible());
}

TEST_F(BookMenuTest, InsertModeRefusesANewBookAndAsksBeforeQuitting) {
  // The closing question quotes only the bare name, open.lmm, not the path.
  SysInfo().FileName = QStringLiteral("/x/open.lmm");
  TBookMenuForm &menu = Menu();
  MenuMode(TCoreContext::Get()) = QStringLiteral("挿入");
  menu.NewFileClick();
  EXPECT_EQ(answers_->shown.value(0), msg::NoNewFileWhileInserting());
  EXPECT_EQ(newBooks_, 0);
  answers_->answers = {TMsgResult::mrCancel};
  // Cancel makes the form ignore the close event, so close() returns false and the form lives on
  // for the second try.
  EXPECT_FALSE(menu.close());
  EXPECT_EQ(answers_->shown.value(1),
            QStringLiteral("編集中の\"open.lmm\"があります。\r\n終了してもよろしいですか？"));
  EXPECT_EQ(quits_, 0);
  answers_->answers = {TMsgResult::mrYes};
  EXPECT_TRUE(menu.close());
  EXPECT_EQ(quits_, 1);
}

TEST_F(BookMenuTest, ClosingTheMenuQuitsAndANewBookClosesIt) {
  Menu().close();
  EXPECT_EQ(quits_, 1);
  // Lets a closed form's deferred deletion run, so that Menu() does not hand the old one back.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  Menu().NewFileClick();
  EXPECT_EQ(newBooks_, 1);
  // Still 1 from the first half: closing because of a new book is not quitting.
  EXPECT_EQ(quits_, 1);
}

TEST_F(BookMenuTest, DeletingAFolderTakesItsContentButNotWhatALinkPointsTo) {
  const QString outside = data_.path() + QStringLiteral("/keep");
  ASSERT_TRUE(QDir().mkpath(outside));
  QFile kept(outside + QStringLiteral("/precious.txt"));
  ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
  kept.close();
  const QString doomed = material_ + QStringLiteral("/old");
  ASSERT_TRUE(QDir().mkpath(doomed + QStringLiteral("/inner")));
  SaveBook(doomed + QStringLiteral("/inner/b.lmm"));
  // Deletion must remove the link itself; following it would wipe the folder outside.
  ASSERT_TRUE(QFile::link(outside, doomed + QStringLiteral("/link")));
  SaveBook(material_ + QStringLiteral("/x.lmm"));

  TBookMenuForm &menu = Menu();
  // The right press stores the target in RFile, which the delete handler then uses.
  menu.FormMouseDown(Entry(QStringLiteral("old")), Qt::RightButton, {}, {});
  menu.PopupMenu1->hide();
  menu.FileDeleteMenuClick();
  EXPECT_EQ(answers_->shown.value(0),
            QStringLiteral("フォルダ\"old\"とその中のファイルを削除します。\r\nよろしいですか？"));
  EXPECT_FALSE(QFileInfo::exists(doomed));
  EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/precious.txt")));
  EXPECT_FALSE(Captions().contains(QStringLiteral("old")));

  menu.FormMouseDown(Entry(QStringLiteral("x")), Qt::RightButton, {}, {});
  menu.PopupMenu1->hide();
  answers_->answers = {TMsgResult::mrCancel};
  menu.FileDeleteMenuClick();
  EXPECT_EQ(answers_->shown.value(1),
            QStringLiteral("\"x.lmm\"を削除します。\r\nよろしいですか？"));
  EXPECT_TRUE(QFileInfo::exists(material_ + QStringLiteral("/x.lmm")));
  // No new press is needed, as the target is kept after the cancel. That cancel was used up by the
  // first question, so this one gets the box's default answer, which lets the deletion go ahead.
  menu.FileDeleteMenuClick();
  EXPECT_FALSE(QFileInfo::exists(material_ + QStringLiteral("/x.lmm")));
}

TEST_F(BookMenuTest, NewFolderIsMadeOnceAndBadNamesAreRefused) {
  TBookMenuForm &menu = Menu();
  // The menu has to exist by now, because opening a file for writing does not create its missing
  // folder.
  QFile file(material_ + QStringLiteral("/taken"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  struct Case {
    const char *name;
    QString message;
  } const cases[] = {
      {"", QString()},
      {"新しい", QString()},
      {"新しい", msg::FolderNameTaken()},
      {"taken", msg::FolderNameTaken()},
      {"no/such", msg::FolderNotMade()},
  };
  QStringList asked;
  for (const Case &c : cases) {
    // Keeps value(0) the message of this case; with nothing shown it yields an empty string, which
    // matches QString().
    answers_->shown.clear();
    // Replaces the input dialog. It captures c by reference, so it is set anew in each pass.
    menu.AskText = [&](const QString &aCaption, const QString &aPrompt) {
      asked << aCaption + u'|' + aPrompt;
      return QString::fromUtf8(c.name);
    };
    menu.FolderCreateMenuClick();
    EXPECT_EQ(answers_->shown.value(0), c.message) << c.name;
  }
  EXPECT_EQ(asked.value(0), QStringLiteral("フォルダの新規作成|フォルダ名"));
  EXPECT_TRUE(QFileInfo(material_ + QStringLiteral("/新しい")).isDir());
  EXPECT_TRUE(Captions().contains(QStringLiteral("新しい")));
}

} // namespace
} // namespace lumora::test
