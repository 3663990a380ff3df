// The document commands over the real author creator and window: a new
// book, opening (the close prompt first, failures said, the recent-file
// list), saving in the program's format and in others.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "app/ProgramClasses.h"
#include "core/book/MetaBook.h"
#include "core/model/CoreContext.h"
#include "core/model/MakeInfo.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "platform/system/Exception.h"
#include "platform/system/Registry.h"
#include "platform/text/IniFile.h"
#include "platform/ui/MessageBox.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/BaseForm.h"
#include "shell/books/CloseOKDlg.h"
#include "shell/books/OpenFile.h"
#include "shell/commands/CommandSettings.h"
#include "shell/commands/DocCommands.h"
#include "shell/commands/RecentFiles.h"
#include "shell/modes/AuthorCommands.h"
#include "shell/modes/AuthorForm.h"
#include "shell/modes/ModeCreator.h"
#include "shell/startup/ProgramStart.h"
#include "shell/startup/Startup.h"
#include "shell/undo/AbUndo.h"
#include "tests/kinds/FigureKinds.h"
#include "tests/kinds/TestStart.h"
#include "tests/shell/ShellFixtures.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

// Runs the document commands (new, open, save, save as, tablet save, dropped files) against a real
// author creator, base form and window, with books written to the test folder. SetUp starts the
// shell, then makes the base form, the creator over it and last the commands; TearDown takes them
// down in the opposite order. A test calls a command and reads the outcome from the shared book,
// SysInfo, the recorded messages and the files on disk. Close prompts are answered from answer_
// and overwrite questions from overwrite_, so both must be set before the command runs.
class DocCommandsTest : public RecordingFixture {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    InstallServices();
    StartShell(CoreStartup({.RegisterClasses = RegisterProgramClasses,
                            .ProgramFolder = dir_.path(),
                            .SettingsInFolder = true}));
    InstallClosePrompt();
    ObjClassList().Add<TTestRect>();
    TMakeInfo2::Get().NameParent().SetSleeper([](int) {});
    base_ = new TBaseForm(TCoreContext::Get());
    author_ = std::make_unique<TAuthorCreator>(TCoreContext::Get(), base_);
    SysInfo().AuthorCreator = author_.get();
    NewEmptyBook(*author_->Book());
    author_->AuthorConstruct(poDesktopCenter);
    // The settings ini is passed empty, so the embedded defaults alone apply: .lmm2 is the
    // program's own extension and .lmm3 the tablet's. The file names expected below rest on this.
    docs_ = std::make_unique<TDocCommands>(TCoreContext::Get(),
                                           LoadSettings(DefaultText(), TIniFile()));
    // Keeps the text of each question in asked_, so that a test can count them, and answers with
    // overwrite_, which is yes until a test changes it.
    docs_->AskOverwrite = [this](const QString &aText) {
      asked_ << aText;
      return overwrite_;
    };
  }
  void TearDown() override {
    docs_.reset();
    // TearDown also runs when the assertion in SetUp fails, and author_ is then still null.
    if (author_ && author_->Form()) author_->Form()->CanQuit = false;
    // SysInfo holds a plain pointer to the creator, so it is cleared before the creator is
    // destroyed.
    SysInfo().AuthorCreator = nullptr;
    author_.reset();
    delete base_;
    // Objects released with deleteLater wait for an event loop, which does not run here, so their
    // deletion is forced before the services go.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    RemoveServices();
  }

  TAuthorBook &Book() const { return *author_->Book(); }
  void Place(double x, double y) { PlaceFigure(Book().WorkPage, x, y); }
  // A book of aRects figures saved as aName in the test folder.
  QString SavedBook(const QString &aName, int aRects) {
    // The figures stand 20 apart: three of them get x = 10, 30 and 50. They are added to whatever
    // the page already holds and stay there after the save.
    for (int k = 0; k < aRects; ++k)
      Place(10 + 20 * k, 10);
    const QString path = dir_.filePath(aName);
    // EXPECT rather than ASSERT, because a fatal assertion returns no value and cannot be used in
    // a function that returns one.
    EXPECT_TRUE(Book().SaveToFile(path, QString()));
    return path;
  }
  // Counts only the test rectangles on the work page, so other objects do not disturb the number;
  // without a page it is 0.
  int Figures() const {
    int count = 0;
    if (TMetaPage *page = Book().WorkPage)
      for (int k = 0; k < page->Count(); ++k)
        if (dynamic_cast<TTestRect *>(page->Items(k))) ++count;
    return count;
  }

  TBaseForm *base_ = nullptr;
  std::unique_ptr<TAuthorCreator> author_;
  std::unique_ptr<TDocCommands> docs_;
  QStringList asked_;
  bool overwrite_ = true;
};

TEST_F(DocCommandsTest, ANewBookIsTheDesignedPageWhateverTheWindowSetting) {
  // A size unlike 800 by 600 is set first, so that the check shows the command resetting it.
  Book().WinWidth = 1152;
  Book().WinHeight = 720;
  docs_->NewFileExecute();
  EXPECT_EQ(Book().WinWidth, 800);
  EXPECT_EQ(Book().WinHeight, 600);
  EXPECT_EQ(Book().DocName, QStringLiteral("New File"));
  EXPECT_TRUE(SysInfo().FileName.endsWith(QStringLiteral("New File.lmm2")));
  EXPECT_EQ(CurrentBook(), &Book());
  EXPECT_TRUE(author_->Form()->isVisible());
}

TEST_F(DocCommandsTest, OpeningARecentBookAsksAboutChangesFirstAndListsIt) {
  const QString path = SavedBook(QStringLiteral("三つ.lmm2"), 3);
  // SavedBook left its three figures on the page. The new book removes them, so the 0 after the
  // cancelled prompt shows that the file was not loaded.
  docs_->NewFileExecute();
  // Changes pending and the prompt cancelled: nothing is opened.
  CloseDlgRequest(TCoreContext::Get()) = true;
  answer_ = TCloseResult::crCancel;
  EXPECT_FALSE(docs_->OpenRecentFile(path));
  EXPECT_EQ(prompts_, 1);
  EXPECT_EQ(Figures(), 0);
  EXPECT_TRUE(docs_->RecentFiles().isEmpty());
  // "いいえ" drops the changes and opens it.
  answer_ = TCloseResult::crNo;
  ASSERT_TRUE(docs_->OpenRecentFile(path));
  EXPECT_EQ(Figures(), 3);
  EXPECT_EQ(docs_->RecentFiles(), QStringList{path});
  EXPECT_EQ(docs_->OpenFileName, path);
  // Both suggested names follow the opened file; the tablet name swaps the extension, from 三つ.lmm2
  // to 三つ.lmm3.
  EXPECT_EQ(QFileInfo(docs_->SaveFileName).fileName(), QStringLiteral("三つ.lmm2"));
  EXPECT_EQ(QFileInfo(docs_->TabletFileName).fileName(), QStringLiteral("三つ.lmm3"));
}

TEST_F(DocCommandsTest, AFileThatCannotBeOpenedIsSaidAndLeavesANewBook) {
  // The figure is there to be lost: a count of 0 afterwards shows that the failed open put a new
  // book in place of the old one.
  Place(10, 10);
  const QString missing = dir_.filePath(QStringLiteral("ない.lmm2"));
  EXPECT_FALSE(docs_->FileOpenAccept(missing));
  ASSERT_FALSE(messages_->shown.isEmpty());
  EXPECT_TRUE(messages_->shown.last().contains(missing));
  EXPECT_EQ(Figures(), 0);
  EXPECT_EQ(Book().DocName, QStringLiteral("New File"));
  EXPECT_TRUE(docs_->RecentFiles().isEmpty());
}

TEST_F(DocCommandsTest, SavingOverAnOlderFormatAsksAndAnotherFormatIsReported) {
  const QString old = SavedBook(QStringLiteral("古い.lmm"), 1);
  // Refused: the file stays as it was.
  const QByteArray before = [&] {
    QFile f(old);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }();
  overwrite_ = false;
  // Makes the book differ from the file, so that a save despite the refusal would change the bytes
  // compared below.
  Place(300, 300);
  EXPECT_FALSE(docs_->FileSaveAs1Accept(old));
  ASSERT_EQ(asked_.size(), 1);
  // The question names the file without its folder, while the note after the save carries the full
  // path.
  EXPECT_EQ(asked_.first(), msg::OverwriteOtherFormat(QStringLiteral("古い.lmm")));
  QFile same(old);
  ASSERT_TRUE(same.open(QIODevice::ReadOnly));
  EXPECT_EQ(same.readAll(), before);
  // Agreed: written, said, and the book's own file from now on.
  overwrite_ = true;
  // Marks changes as pending, so that the check below shows the save clearing the mark.
  CloseDlgRequest(TCoreContext::Get()) = true;
  ASSERT_TRUE(docs_->FileSaveAs1Accept(old));
  EXPECT_EQ(messages_->shown.last(), msg::SavedInOtherFormat(old));
  EXPECT_EQ(SysInfo().FileName, old);
  EXPECT_FALSE(CloseRequested(TCoreContext::Get()));
  // The program's own format asks nothing and reports nothing.
  const int shown = int(messages_->shown.size());
  ASSERT_TRUE(docs_->FileSaveAs1Accept(dir_.filePath(QStringLiteral("新しい.lmm2"))));
  // Two questions so far, one refused and one agreed, both for the .lmm file; the .lmm2 save added
  // none.
  EXPECT_EQ(asked_.size(), 2);
  EXPECT_EQ(int(messages_->shown.size()), shown);
  EXPECT_EQ(Book().Param.Text, QStringLiteral("新しい.lmm2"));
}

TEST_F(DocCommandsTest, TheTabletSaveKeepsTheDocumentsName) {
  const QString own = SavedBook(QStringLiteral("本.lmm2"), 1);
  ASSERT_TRUE(docs_->FileOpenAccept(own));
  const QString name = Book().Param.Text;
  const QString tablet = dir_.filePath(QStringLiteral("本.lmm3"));
  // The tablet file is written as a copy: the current file, the opened name and the book's text
  // all stay with the .lmm2 document.
  ASSERT_TRUE(docs_->FileSaveAs3Accept(tablet));
  EXPECT_TRUE(QFileInfo(tablet).isFile());
  EXPECT_EQ(SysInfo().FileName, own);
  EXPECT_EQ(docs_->OpenFileName, own);
  EXPECT_EQ(Book().Param.Text, name);
}

// Saved beside a damaged file, the book is the new file from then on: the
// next save goes there without asking again, and the note names it.
TEST_F(DocCommandsTest, ABookSavedBesideItsDamagedFileGoesOnInTheNewFile) {
  const QString own = SavedBook(QStringLiteral("本.lmm"), 1);
  ASSERT_TRUE(docs_->FileOpenAccept(own));
  Book().DamagedFile = own; // as read from a file that broke part-way
  int asked = 0;
  SetDamagedSaveQuestion(TCoreContext::Get(), [&asked](const QString &, const QString &) {
    ++asked;
    return TDamagedSave::dsBeside;
  });
  const QString beside = TLmCompo::BesideName(own);
  ASSERT_TRUE(docs_->FileSaveExecute());
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(QFileInfo(beside).isFile());
  EXPECT_EQ(SysInfo().FileName, beside);
  EXPECT_EQ(docs_->OpenFileName, beside);
  // ".lmm" is an older format than the program's own: the note names the
  // file written.
  ASSERT_FALSE(messages_->shown.isEmpty());
  EXPECT_EQ(messages_->shown.last(), msg::SavedInOtherFormat(beside));

  // A further figure makes the book larger, so the growth in file size shows that the second save
  // went into the same new file.
  Place(200, 200);
  const qint64 before = QFileInfo(beside).size();
  ASSERT_TRUE(docs_->FileSaveExecute());
  EXPECT_EQ(asked, 1) << "the new file is whole: no question";
  EXPECT_GT(QFileInfo(beside).size(), before);
  EXPECT_FALSE(QFileInfo::exists(TLmCompo::BesideName(beside)));
  // The question refers to the local counter, so it must leave the context before the test
  // returns.
  SetDamagedSaveQuestion(TCoreContext::Get(), nullptr);
}

TEST_F(DocCommandsTest, ADroppedPictureIsPlacedWhereItFellAndAMissingOneIsNamed) {
  const QString picture = dir_.filePath(QStringLiteral("drop.png"));
  QImage image(30, 20, QImage::Format_RGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(picture));
  TMetaPage *page = Book().WorkPage;
  const int before = page->Count();
  docs_->AcceptDropFiles({picture}, QPoint(50, 60));
  ASSERT_EQ(page->Count(), before + 1);
  TCommonObj *placed = page->Items(page->Count() - 1);
  EXPECT_EQ(placed->Param.ObjName, QStringLiteral("静止画"));
  EXPECT_EQ(placed->Param.Text, picture);
  // The drop point becomes the top left corner of the picture, not its centre.
  EXPECT_EQ(placed->BoundsRect().TopLeft(), (TPoint{50, 60}));
  // Caught by hand because the message is checked too; reaching ADD_FAILURE means that nothing was
  // thrown.
  try {
    docs_->AcceptDropFiles({dir_.filePath(QStringLiteral("none.png"))}, QPoint(50, 60));
    ADD_FAILURE() << "placed a missing picture";
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(),
              QStringLiteral("絵のファイル「none.png」がないため、静止画を置けません。"));
  }
  EXPECT_EQ(page->Count(), before + 1);
}

} // namespace
} // namespace lumora::test
