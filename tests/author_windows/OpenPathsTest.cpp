// Every way a teacher opens a book in the real program windows (the
// command line, File > Open, the recent files, the book menu's shelf and a
// drop on the author window) ends with the same one message for the same
// damaged or refused file.
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <QtEndian>

#include "author_windows/BookMenu.h"
#include "core/book/BookMessages.h"
#include "core/model/CoreContext.h"
#include "shell/commands/CommandModule.h"
#include "shell/commands/DocCommands.h"
#include "shell/commands/RecentFiles.h"
#include "shell/commands/UserAction.h"
#include "shell/controls/Action.h"
#include "shell/modes/AuthorForm.h"
#include "shell/startup/Opening.h"
#include "shell/undo/AbUndo.h"
#include "tests/author_windows/ProgramPaletteFixture.h"
#include "tests/support/ProgramAbUndo.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

class OpenPathsTest : public ProgramPaletteFixture {
protected:
  void SetUp() override {
    ProgramPaletteFixture::SetUp();
    folder_ = MaterialFolderPath(TCoreContext::Get());
    ASSERT_TRUE(QDir().mkpath(folder_));
    whole_ = SaveBook(QStringLiteral("whole.lmm"));
    program_ = std::make_unique<TProgramWindows>(TCoreContext::Get(), whole_);
    delete Opening(TCoreContext::Get());
    ASSERT_NE(CommandModule(TCoreContext::Get()), nullptr);
    ASSERT_NE(Author(), nullptr);
    ASSERT_NE(Author()->Form(), nullptr);
  }
  // A book of the program, saved as aName in the teaching-material folder:
  // the common page and three pages, each page holding one figure.
  QString SaveBook(const QString &aName) {
    std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
    NewEmptyBook(*book);
    for (int i = 2; i < 4; ++i) {
      std::unique_ptr<TAuthorPage> page = NewObject<TAuthorPage>();
      page->Name = page->CreateName(true);
      book->AddObj(std::move(page));
    }
    for (int p = 1; p < 4; ++p) {
      std::unique_ptr<TTestRect> rect = NewObject<TTestRect>();
      rect->ReName(0);
      book->Pages(p)->AddObj(std::move(rect));
    }
    const QString path = QDir(folder_).filePath(aName);
    EXPECT_TRUE(book->SaveToFile(path, QString()));
    book->CloseBook();
    book.reset();
    SetCurrentBook(book_.get());
    return path;
  }
  static QByteArray ReadFile(const QString &aPath) {
    QFile file(aPath);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << aPath.toStdString();
    return file.readAll();
  }
  QString WriteFile(const QString &aName, const QByteArray &aBytes) {
    const QString path = QDir(folder_).filePath(aName);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(aBytes);
    return path;
  }

  // The ways in: each opens aPath as the teacher would.
  static void CommandLine(const QString &aPath) {
    OpenCommandLineDocument(*Author()->Book(), aPath);
  }
  static void FileOpen(const QString &aPath) {
    CommandModule(TCoreContext::Get())->Docs().OpenDialog =
        [aPath](const QString &, const QString &, const QString &) { return aPath; };
    CommandModule(TCoreContext::Get())->Actions().Action(QStringLiteral("FileOpen"))->Execute();
  }
  static void Recent(const QString &aPath) {
    AddRecentFile(Registry(TCoreContext::Get().Platform()), aPath);
    TUserAction &actions = CommandModule(TCoreContext::Get())->Actions();
    actions.Action(QStringLiteral("RecentFiles"))->Execute();
    TAction *first = actions.Action(QStringLiteral("OpenRecentFile1"));
    ASSERT_EQ(first->Caption(), aPath);
    first->Execute();
  }
  static void Shelf(const QString &aPath) {
    auto *menu = new TBookMenuForm(TCoreContext::Get());
    menu->OpenEntry(aPath);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  static void Drop(const QString &aPath) {
    TAuthorForm *form = Author()->Form();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(aPath)});
    // Qt hands a drop to the widget that took the drag's entry.
    QDragEnterEvent enter(QPoint(200, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(200, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form, &drop);
  }

  // Opens aPath by aWay with nothing to ask about first; answers the
  // messages shown, those of pages read after the first paint included.
  QStringList Open(void (*aWay)(const QString &), const QString &aPath) {
    CloseDlgRequest(TCoreContext::Get()) = false;
    if (TAbUndo *undo = ProgramAbUndo()) undo->Clear();
    box_->shown.clear();
    aWay(aPath);
    if (TMetaBook *book = CurrentBook(); book && book->PagesPending()) book->FinishPages();
    QCoreApplication::processEvents();
    return box_->shown;
  }

  QString folder_;
  QString whole_;
};

TEST_F(OpenPathsTest, EachDamagedOrRefusedBookGivesTheSameMessageOnEveryPath) {
  const QByteArray bytes = ReadFile(whole_);
  auto int32At = [&](qsizetype aAt) { return qFromLittleEndian<int32_t>(bytes.constData() + aAt); };
  const qsizetype mainIndex = 4 + int32At(0);
  const qsizetype section = int32At(mainIndex + 8);
  auto pageAt = [&](int aPage) { return qsizetype(int32At(section + 4 + 4 * aPage)); };

  const QString page2 = WriteFile(QStringLiteral("二頁で切れた.lmm"), bytes.left(pageAt(2) + 20));
  const QString page1 = WriteFile(QStringLiteral("一頁で切れた.lmm"), bytes.left(pageAt(1) + 20));
  const QString table = WriteFile(QStringLiteral("表で切れた.lmm"), bytes.left(section + 6));
  const QString header = WriteFile(QStringLiteral("頭だけ.lmm"), bytes.left(mainIndex + 6));
  const QString text = WriteFile(QStringLiteral("メモ.lmm"), "just some text, not a book");
  // Every page there, the file cut inside the stamp list behind them.
  const QString lists =
      WriteFile(QStringLiteral("絵の表で切れた.lmm"), bytes.left(int32At(mainIndex + 12) + 10));
  struct Case {
    QString Path;
    QStringList Messages;
    int PagesShown; // common page included; 0: refused, a new book instead
  };
  const Case cases[] = {
      {page2, {msg::DamagedPartly(page2, 1, 3)}, 2},
      {page1, {msg::DamagedPartly(page1, 0, 3)}, 1},
      {lists, {msg::DamagedPartly(lists, 3, 3, TBookLosses{.FileCut = true})}, 4},
      {table, {msg::DamagedUnreadable(table)}, 0},
      {header, {msg::DamagedUnreadable(header)}, 0},
      // The version question (answered OK by default) comes first.
      {text, {OldVersionQuestionText(QStringLiteral("メモ.lmm")), msg::NotABook(text)}, 0},
  };
  const std::pair<const char *, void (*)(const QString &)> ways[] = {
      {"command line", CommandLine},
      {"File > Open", FileOpen},
      {"recent files", Recent},
      {"shelf", Shelf},
      {"drop", Drop},
  };
  for (const auto &[name, way] : ways) {
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(name) + ": " + c.Path.toStdString());
      EXPECT_EQ(Open(way, c.Path).join(u'|').toStdString(), c.Messages.join(u'|').toStdString());
      TMetaBook *book = CurrentBook();
      ASSERT_NE(book, nullptr);
      if (c.PagesShown > 0) {
        // The pages before the damage are shown, and the book keeps its file.
        EXPECT_EQ(book->Count(), c.PagesShown);
        EXPECT_EQ(book->ReadResult, TBookRead::brDamaged);
        EXPECT_EQ(SysInfo().FileName, c.Path);
      } else {
        // A new empty book: the common page and page 1.
        EXPECT_EQ(book->Count(), 2);
        EXPECT_NE(SysInfo().FileName, c.Path);
      }
    }
    // A whole book still opens without a word.
    EXPECT_EQ(Open(way, whole_).join(u'|').toStdString(), "") << name;
    EXPECT_EQ(CurrentBook()->Count(), 4) << name;
  }
}

} // namespace
} // namespace lumora::test
