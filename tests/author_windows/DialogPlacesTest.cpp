// Where the file and folder dialogs open and stand: each real dialog is read
// once it shows (its folder, its frame) and closed. The file dialogs open in
// the folder their caller names, else in the open book's folder once it is
// saved, else in the data folder, centred over the window that asked; the
// folder chooser opens at the media folder of the kind asked, its tree
// rooted at the shared documents folder, in the middle of the desktop.
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeView>
#include <functional>

#include "author_windows/PaletteWindow.h"
#include "author_windows/PrintSetup.h"
#include "author_windows/UserStampEntry.h"
#include "core/book/PrintInfoObj.h"
#include "core/system/SysInfo.h"
#include "platform/ui/FileDialogs.h"
#include "shell/commands/DocCommands.h"
#include "tests/author_windows/PaletteFixture.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

// What a modal dialog showed: its folder (a file dialog's directory, the
// folder chooser's tree), the top of its tree, and its frame.
struct TShownDialog {
  bool Seen = false;
  QString Folder;
  QString Top;
  QRect Frame;
};

// Runs aOpen, which shows a modal dialog; reads the dialog once it is up and
// closes it. A dialog that never shows leaves Seen false; one still open
// after the bound is closed and reported.
TShownDialog ReadShownDialog(const std::function<void()> &aOpen) {
  TShownDialog shown;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&shown] {
    auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    shown.Seen = true;
    shown.Frame = dialog->frameGeometry();
    if (auto *files = qobject_cast<QFileDialog *>(dialog))
      shown.Folder = files->directory().absolutePath();
    else if (auto *tree = dialog->findChild<QTreeView *>())
      if (auto *model = qobject_cast<QFileSystemModel *>(tree->model())) {
        shown.Folder = model->filePath(tree->currentIndex());
        shown.Top = model->filePath(tree->rootIndex());
      }
    dialog->reject();
  });
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] {
    if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
      ADD_FAILURE() << "the dialog was never read";
      dialog->done(-1);
    }
  });
  poll.start();
  guard.start(10000);
  aOpen();
  return shown;
}

QRect Desktop() {
  return QGuiApplication::primaryScreen()->availableGeometry();
}

class DialogPlacesTest : public PaletteFixture {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PaletteFixture::SetUp());
    ASSERT_TRUE(QDir().mkpath(dataFolder_));
  }
  // A book saved in a folder of its own; the system state names it.
  QString SaveBookIn(const QString &aFolder) {
    EXPECT_TRUE(QDir().mkpath(aFolder));
    const QString file = QDir(aFolder).filePath(QStringLiteral("book.lmm2"));
    QFile written(file);
    EXPECT_TRUE(written.open(QIODevice::WriteOnly));
    SysInfo().FileName = file;
    return file;
  }
  // A window that asks, away from the middle of the desktop.
  static void Stand(QWidget &aWindow, QRect aPlace) {
    aWindow.setGeometry(aPlace);
    aWindow.show();
  }
};

// The dialogs with no folder of their own: the data folder before the book
// is saved, the book's folder after; centred over the window that asked.
TEST_F(DialogPlacesTest, AFileDialogWithNoFolderOfItsOwnOpensAtTheBookOrTheDataFolder) {
  const QString saved = QDir(data_.path()).filePath(QStringLiteral("books/4年"));
  struct TCase {
    const char *what;
    std::function<void()> before;
    QString folder;
  };
  const std::vector<TCase> cases = {
      {"a new book, not saved",
       [] { SysInfo().FileName = QStringLiteral("/nowhere/New File.lmm2"); }, dataFolder_},
      {"no book at all", [] { SysInfo().FileName.clear(); }, dataFolder_},
      {"a saved book", [&] { SaveBookIn(saved); }, saved},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.what);
    c.before();
    // "スタンプ追加": the picture of a user stamp.
    TUserStampEntryForm form(TCoreContext::Get());
    Stand(form, QRect(430, 260, 360, 260));
    const TShownDialog picture = ReadShownDialog([&form] { form.Button1->click(); });
    ASSERT_TRUE(picture.Seen);
    EXPECT_EQ(picture.Folder, c.folder);
    EXPECT_EQ(picture.Frame, CentredRect(picture.Frame.size(), form.frameGeometry(), Desktop()));
  }
}

TEST_F(DialogPlacesTest, ThePrintSetupsPdfIsAskedForInTheBooksFolder) {
  const QString saved = QDir(data_.path()).filePath(QStringLiteral("印刷する本"));
  SaveBookIn(saved);
  SetCurrentBook(book_.get());
  auto *prt = dynamic_cast<TPrtInf *>(book_->AddPrintObj());
  ASSERT_NE(prt, nullptr);
  QPointer<TPrintSetupForm> form = new TPrintSetupForm(nullptr, prt);
  form->show();
  form->PrnNameComboBox->setCurrentText(TPrintSetupForm::PdfPrinterName());
  const TShownDialog pdf = ReadShownDialog([&form] { form->PrnButtonClick(); });
  ASSERT_TRUE(pdf.Seen);
  EXPECT_EQ(pdf.Folder, saved);
  EXPECT_TRUE(Desktop().contains(pdf.Frame)) << pdf.Frame.x() << "," << pdf.Frame.y();
  delete form.data();
}

// The book's own dialogs start in the teaching-material folder, or at the
// book's file once it has one.
TEST_F(DialogPlacesTest, TheBooksOpenAndSaveDialogsStartAtTheMaterialFolderOrTheBook) {
  TDocCommands docs{TCoreContext::Get(), TCommandSettings{}};
  const QString material = SysInfo().MaterialFolder();
  ASSERT_TRUE(QDir().mkpath(material));
  const QString book = SaveBookIn(QDir(material).filePath(QStringLiteral("3年")));
  struct TCase {
    const char *what;
    TDocCommands::TFileDialog TDocCommands::*dialog;
    QString name;
    QString folder;
  };
  for (const TCase &c : std::vector<TCase>{
           {"open, nothing named", &TDocCommands::OpenDialog, QString(), material},
           {"save as, a new book", &TDocCommands::SaveDialog, QString(), material},
           {"save as, the book opened", &TDocCommands::SaveDialog, book,
            QFileInfo(book).absolutePath()},
       }) {
    SCOPED_TRACE(c.what);
    const TShownDialog shown =
        ReadShownDialog([&docs, &c] { (docs.*c.dialog)(QString(), docs.InitialFolder(), c.name); });
    ASSERT_TRUE(shown.Seen);
    EXPECT_EQ(shown.Folder, c.folder);
    EXPECT_TRUE(Desktop().contains(shown.Frame));
  }
}

TEST_F(DialogPlacesTest, TheFolderChooserOpensAtTheKindsFolderInTheMiddleOfTheDesktop) {
  for (const QString &folder : {SysInfo().SoundFolder(), SysInfo().StillFolder()})
    ASSERT_TRUE(QDir().mkpath(folder));
  TStampSelectW palette(TCoreContext::Get());
  Stand(palette, QRect(0, 0, 150, 520)); // the palette at the desktop's left edge
  const QString shared = QDir::cleanPath(GetCommonDocumentsFolder(TCoreContext::Get()));
  struct TCase {
    QString kind;
    QString folder;
  };
  for (const TCase &c : std::vector<TCase>{
           {QStringLiteral("音声"), QDir::cleanPath(SysInfo().SoundFolder())},
           {QStringLiteral("ボタンサウンド"), QDir::cleanPath(SysInfo().SoundFolder())},
           {QStringLiteral("静止画"), QDir::cleanPath(SysInfo().StillFolder())},
       }) {
    SCOPED_TRACE(c.kind.toStdString());
    TShownDialog shown;
    palette.ChooseFolder = [&shown, &palette](const QString &aTitle, const QString &aHolder) {
      TFolderSelectForm form(TCoreContext::Get(), &palette);
      form.setWindowTitle(aTitle);
      form.SetPath(aHolder);
      shown = ReadShownDialog([&form] { form.exec(); });
      return QString();
    };
    palette.MediaHolderMenuExecute(c.kind);
    ASSERT_TRUE(shown.Seen);
    EXPECT_EQ(shown.Folder, c.folder);
    EXPECT_EQ(shown.Top, shared);
    EXPECT_EQ(shown.Frame.center(), Desktop().center());
  }
}

TEST(DialogPlaceTest, ADialogIsCentredOverItsWindowAndKeptOnTheScreen) {
  const QRect screen(0, 0, 1000, 800);
  struct TCase {
    const char *what;
    QRect over;
    QPoint topLeft;
  };
  for (const TCase &c : std::vector<TCase>{
           {"in the middle", QRect(200, 100, 600, 600), QPoint(350, 250)},
           {"at the right edge", QRect(800, 100, 200, 600), QPoint(700, 250)},
           {"at the top left corner", QRect(-50, -40, 100, 100), QPoint(0, 0)},
           {"at the bottom", QRect(200, 700, 600, 100), QPoint(350, 500)},
       }) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CentredRect(QSize(300, 300), c.over, screen), QRect(c.topLeft, QSize(300, 300)));
  }
  // Larger than the screen: its top left corner stays on it.
  EXPECT_EQ(CentredRect(QSize(1200, 900), QRect(0, 0, 100, 100), screen).topLeft(), QPoint(0, 0));
}

TEST(DialogPlaceTest, AFolderNotMadeYetGivesTheNearestFolderAboveIt) {
  QTemporaryDir dir;
  const QString root = QDir::cleanPath(dir.path());
  ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/教材")));
  struct TCase {
    QString path;
    QString folder;
  };
  for (const TCase &c : std::vector<TCase>{
           {root + QStringLiteral("/教材"), root + QStringLiteral("/教材")},
           {root + QStringLiteral("/教材/New File.lmm2"), root + QStringLiteral("/教材")},
           {root + QStringLiteral("/無い/もっと無い/a.pdf"), root},
           {QString(), QString()},
       }) {
    SCOPED_TRACE(c.path.toStdString());
    EXPECT_EQ(ExistingFolder(c.path), c.folder);
  }
}

} // namespace
} // namespace lumora::test
