// The palette window and the book menu in the real program windows,
// offscreen: a stamp chosen in the palette is placed by the next press on
// the page at its catalogue width (a recent stamp at the recent width), a
// file gone from a file list is refused, a page thumbnail goes to its
// page; a still picture from a file list is placed fitted to the page; the
// tool column's program button lists the sprite, placed like any class; and
// a program started without a document shows the bookshelf of "教材", whose
// click opens the book in the author window.
#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QTest>

#include "author_windows/BookMenu.h"
#include "author_windows/PaletteWindow.h"
#include "author_windows/ThumbFiller.h"
#include "author_windows/ThumbTables.h"
#include "author_windows/Thumbnails.h"
#include "core/model/CoreContext.h"
#include "media/stills/Illust.h"
#include "programs/ActSprite.h"
#include "programs/ProgramClasses.h"
#include "shell/commands/CommandModule.h"
#include "shell/commands/UserAction.h"
#include "shell/controls/PicButton.h"
#include "shell/modes/AuthorForm.h"
#include "shell/startup/Opening.h"
#include "tests/author_windows/ProgramPaletteFixture.h"
#include "tests/support/EventWait.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

// The centre of an entry's picture on its table.
QPoint EntryPoint(const TThumbnail *aEntry) {
  const TRect r = aEntry->PictureRect();
  return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
}

class ProgramPaletteTest : public ProgramPaletteFixture {
protected:
  void SetUp() override {
    ProgramPaletteFixture::SetUp();
    InstallPaletteWindow(TCoreContext::Get());
    InstallBookMenu(TCoreContext::Get());
    WriteCatalogue({Record(QStringLiteral("動物"), QStringLiteral("cat.png"), 80)});
    material_ = MaterialFolderPath(TCoreContext::Get());
    ASSERT_TRUE(QDir().mkpath(material_));
  }
  // A saved book of the program of aPages work pages.
  void SaveBook(const QString &aPath) {
    std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
    NewEmptyBook(*book);
    book->MakeThumbnail();
    ASSERT_TRUE(book->SaveToFile(aPath, QString()));
    SetCurrentBook(book_.get());
  }
  std::vector<TStamp *> Stamps() {
    std::vector<TStamp *> stamps;
    if (TMetaBook *book = CurrentBook(); book && book->WorkPage)
      for (int i = 0; i < book->WorkPage->Count(); ++i)
        if (auto *stamp = dynamic_cast<TStamp *>(book->WorkPage->Items(i))) stamps.push_back(stamp);
    return stamps;
  }
  // A click on entry aIndex of the palette's list.
  void ClickEntry(TStampSelectW &aPalette, int aIndex) {
    TThumbnail *entry = aPalette.ThumbList()->Items(aIndex);
    ASSERT_NE(entry, nullptr);
    QTest::mouseClick(aPalette.ThumbList()->SlideTable(), Qt::LeftButton, {}, EntryPoint(entry));
  }
  // A press and release on the page: on the mouse handler laid over it.
  void PressPage(QPoint aAt) {
    auto *surface = dynamic_cast<QWidget *>(SysInfo().GrabHandle());
    ASSERT_NE(surface, nullptr);
    QTest::mousePress(surface, Qt::LeftButton, {}, aAt);
    QTest::mouseRelease(surface, Qt::LeftButton, {}, aAt);
  }

  QString material_;
};

TEST_F(ProgramPaletteTest, ChosenStampIsPlacedAtItsWidthAndPageThumbnailsGoToTheirPages) {
  const QString bookFile = material_ + QStringLiteral("/book.lmm");
  SaveBook(bookFile);
  program_ = std::make_unique<TProgramWindows>(TCoreContext::Get(), bookFile);
  delete Opening(TCoreContext::Get());
  TAuthorForm *form = Author()->Form();
  ASSERT_TRUE(form && form->isVisible());
  TStampSelectW *palette = StampSelectW(TCoreContext::Get());
  ASSERT_NE(palette, nullptr);
  palette->ProgressFactory = [] { return std::make_unique<TQuietProgress>(); };
  // The command module's stamp action shows its list in the palette.
  CommandModule(TCoreContext::Get())->Actions().MenuAction(QStringLiteral("Stamp1"))->trigger();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(palette, 5000));
  EXPECT_EQ(palette->TitlePanel->text(), QStringLiteral("スタンプ／すべて"));
  ASSERT_EQ(palette->ThumbList()->Count(), 1);

  ClickEntry(*palette, 0);
  EXPECT_EQ(SysInfo().SelectObj(), QStringLiteral("スタンプ"));
  EXPECT_EQ(TCoreContext::Get().CreatingStampSize, 80);
  PressPage({300, 250});
  std::vector<TStamp *> stamps = Stamps();
  ASSERT_EQ(stamps.size(), 1u);
  EXPECT_EQ(stamps[0]->Param.Text, QStringLiteral("cat.png"));
  EXPECT_EQ(stamps[0]->OrgRect.Right - stamps[0]->OrgRect.Left, 80);
  // One choice places one stamp.
  EXPECT_TRUE(SysInfo().SelectObj().isEmpty());

  // The stamp went to the recent stamps, which place it at 59.
  palette->SetStampClass(QStringLiteral("最近使ったスタンプ"));
  ASSERT_EQ(palette->ThumbList()->Count(), 1);
  ClickEntry(*palette, 0);
  EXPECT_EQ(TCoreContext::Get().CreatingStampSize, 59);
  PressPage({500, 400});
  stamps = Stamps();
  ASSERT_EQ(stamps.size(), 2u);
  EXPECT_EQ(stamps[1]->OrgRect.Right - stamps[1]->OrgRect.Left, 59);

  // A file gone from a file list is refused.
  const QString folder = data_.path() + QStringLiteral("/pictures/");
  const QString hill = WritePicture(folder, QStringLiteral("hill.png"), 30, 20, Qt::green);
  palette->SetMediaFileList(folder, QStringLiteral("静止画"));
  ASSERT_EQ(palette->ThumbList()->Count(), 1);
  ASSERT_TRUE(QFile::remove(hill));
  box_->shown.clear();
  ClickEntry(*palette, 0);
  EXPECT_EQ(box_->shown.value(0), QStringLiteral("ファイルがありません。（") +
                                      palette->ThumbList()->Items(0)->FilePath +
                                      QStringLiteral("）"));
  EXPECT_TRUE(SysInfo().SelectObj().isEmpty());

  // A page thumbnail goes to its page.
  palette->SetPageList(QStringLiteral("ページ一覧"), 1);
  ASSERT_EQ(CurrentBook()->Page(), 1);
  ASSERT_EQ(palette->ThumbList()->Count(), 2);
  ClickEntry(*palette, 0);
  EXPECT_EQ(CurrentBook()->Page(), 0);
}

TEST_F(ProgramPaletteTest, AStillChosenFromTheFileListIsPlacedFittedToThePage) {
  RegisterStillClasses(ObjClassList());
  const QString bookFile = material_ + QStringLiteral("/book.lmm");
  SaveBook(bookFile);
  program_ = std::make_unique<TProgramWindows>(TCoreContext::Get(), bookFile);
  delete Opening(TCoreContext::Get());
  TStampSelectW *palette = StampSelectW(TCoreContext::Get());
  ASSERT_NE(palette, nullptr);
  palette->ProgressFactory = [] { return std::make_unique<TQuietProgress>(); };
  CommandModule(TCoreContext::Get())->Actions().MenuAction(QStringLiteral("Stamp1"))->trigger();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(palette, 5000));
  const QString folder = data_.path() + QStringLiteral("/pictures/");
  const QString wide = WritePicture(folder, QStringLiteral("wide.png"), 4000, 1000, Qt::green);
  palette->SetMediaFileList(folder, QStringLiteral("静止画"));
  ASSERT_EQ(palette->ThumbList()->Count(), 1);
  // The list shows at once; its picture follows.
  ASSERT_TRUE(WaitFor([&] { return palette->Filler().Done(); }));
  EXPECT_EQ(palette->ThumbList()->Items(0)->OrgRect.Right, 4000);
  ClickEntry(*palette, 0);
  EXPECT_EQ(SysInfo().SelectObj(), QStringLiteral("静止画"));
  PressPage({300, 250});
  TMetaBook *book = CurrentBook();
  std::vector<TCommonObj *> stills;
  for (int i = 0; i < book->WorkPage->Count(); ++i)
    if (book->WorkPage->Items(i)->Param.ObjName == u"静止画")
      stills.push_back(book->WorkPage->Items(i));
  ASSERT_EQ(stills.size(), 1u);
  EXPECT_EQ(stills[0]->Param.Text, wide);
  const TRect bounds = stills[0]->BoundsRect();
  EXPECT_EQ(bounds.Width(), book->WinWidth);
  EXPECT_EQ(bounds.Height(), book->WinWidth / 4);
  EXPECT_TRUE(SysInfo().SelectObj().isEmpty());
}

// A tool of the palette's "教具" list whose picture is not made yet.
LUMORA_PALETTE_TEST_KIND(TPaletteTool, "テスト教具", "教具", 1100, "テスト教具")

TEST_F(ProgramPaletteTest, AClassChosenFromItsListIsPlacedWhereThePageIsPressed) {
  ObjClassList().Add<TPaletteTool>();
  const QString bookFile = material_ + QStringLiteral("/book.lmm");
  SaveBook(bookFile);
  program_ = std::make_unique<TProgramWindows>(TCoreContext::Get(), bookFile);
  delete Opening(TCoreContext::Get());
  TStampSelectW *palette = StampSelectW(TCoreContext::Get());
  ASSERT_NE(palette, nullptr);
  CommandModule(TCoreContext::Get())->Actions().MenuAction(QStringLiteral("MathTools"))->trigger();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(palette, 5000));
  EXPECT_EQ(palette->TitlePanel->text(), QStringLiteral("教具"));
  int index = -1;
  for (int i = 0; i < palette->ThumbList()->Count(); ++i)
    if (palette->ThumbList()->Items(i)->ObjName == u"テスト教具") index = i;
  ASSERT_GE(index, 0);

  ClickEntry(*palette, index);
  EXPECT_EQ(SysInfo().SelectObj(), QStringLiteral("テスト教具"));
  EXPECT_EQ(SysInfo().ObjMode(), omCreate);
  EXPECT_EQ(palette->StatusBar1->currentMessage(), QStringLiteral("テスト教具を置く"));
  PressPage({300, 250});
  std::vector<TCommonObj *> placed;
  TMetaPage *page = CurrentBook()->WorkPage;
  for (int i = 0; i < page->Count(); ++i)
    if (page->Items(i)->Param.ObjName == u"テスト教具") placed.push_back(page->Items(i));
  ASSERT_EQ(placed.size(), 1u);
  const TRect bounds = placed[0]->BoundsRect();
  EXPECT_TRUE(bounds.Left <= 300 && 300 <= bounds.Right && bounds.Top <= 250 &&
              250 <= bounds.Bottom)
      << bounds.Left << "," << bounds.Top << " " << bounds.Right << "," << bounds.Bottom;
  // One choice places one object.
  EXPECT_TRUE(SysInfo().SelectObj().isEmpty());
}

TEST_F(ProgramPaletteTest, TheProgramButtonListsTheSpriteWhosePlacingStartsABlockProgram) {
  RegisterProgramObjClasses(ObjClassList());
  const QString bookFile = material_ + QStringLiteral("/book.lmm");
  SaveBook(bookFile);
  program_ = std::make_unique<TProgramWindows>(TCoreContext::Get(), bookFile);
  delete Opening(TCoreContext::Get());
  TAuthorForm *form = Author()->Form();
  ASSERT_TRUE(form && form->isVisible());
  TStampSelectW *palette = StampSelectW(TCoreContext::Get());
  ASSERT_NE(palette, nullptr);
  palette->hide();
  ASSERT_TRUE(form->ProgrammingBtn->Enabled());
  QTest::mouseClick(form->ProgrammingBtn, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(palette, 5000));
  EXPECT_EQ(palette->TitlePanel->text(), QStringLiteral("プログラム"));
  // Only the kinds with a palette number, in its order: the program blocks,
  // the sprite and the card list with its block and condition, not the
  // work objects and plain blocks that programs make for themselves.
  QStringList kinds;
  for (int i = 0; i < palette->ThumbList()->Count(); ++i)
    kinds << palette->ThumbList()->Items(i)->ObjName;
  EXPECT_EQ(kinds,
            (QStringList{QStringLiteral("ACTローンチ"), QStringLiteral("ACT開始"),
                         QStringLiteral("ACT終端"), QStringLiteral("ACT停止ブロック"),
                         QStringLiteral("ACT回転ブロック"), QStringLiteral("ACT移動ブロック"),
                         QStringLiteral("SpriteParam設定"),
                         QString::fromUtf16(TActSprite::kKindName), QStringLiteral("ACTカード"),
                         QStringLiteral("ACTカード操作"), QStringLiteral("ACTカード判定")}));
  const int sprite = int(kinds.indexOf(QString::fromUtf16(TActSprite::kKindName)));
  ASSERT_GE(sprite, 0);

  ClickEntry(*palette, sprite);
  EXPECT_EQ(SysInfo().SelectObj(), QString::fromUtf16(TActSprite::kKindName));
  PressPage({300, 250});
  std::vector<TActSprite *> sprites;
  TMetaPage *page = CurrentBook()->WorkPage;
  for (int i = 0; i < page->Count(); ++i)
    if (auto *sprite = dynamic_cast<TActSprite *>(page->Items(i))) sprites.push_back(sprite);
  ASSERT_EQ(sprites.size(), 1u);
  const TRect bounds = sprites[0]->BoundsRect();
  EXPECT_TRUE(bounds.Left <= 300 && 300 <= bounds.Right && bounds.Top <= 250 &&
              250 <= bounds.Bottom)
      << bounds.Left << "," << bounds.Top << " " << bounds.Right << "," << bounds.Bottom;
  EXPECT_TRUE(box_->shown.isEmpty()) << box_->shown.join(u'|').toStdString();
}

TEST_F(ProgramPaletteTest, StartWithoutADocumentShowsTheShelfAndAClickOpensTheBook) {
  SaveBook(material_ + QStringLiteral("/first.lmm"));
  SaveBook(material_ + QStringLiteral("/second.lmm"));
  program_ = std::make_unique<TProgramWindows>(TCoreContext::Get(), QString());
  TBookMenuForm *menu = nullptr;
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *found = dynamic_cast<TBookMenuForm *>(w)) menu = found;
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->isVisible());
  EXPECT_TRUE(menu->isEnabled());
  EXPECT_FALSE(Author()->Form() && Author()->Form()->isVisible());
  ASSERT_EQ(menu->MenuCount(), 3); // the up entry and the two books
  TThumbnail *second = menu->BookList()->Items(2);
  ASSERT_EQ(second->Caption, QStringLiteral("second"));
  TDrawTable *table = menu->BookList()->SlideTable();
  QTest::mouseClick(table, Qt::LeftButton, {}, EntryPoint(second));
  ASSERT_TRUE(WaitFor([&] { return Author()->Form() && Author()->Form()->isVisible(); }));
  EXPECT_EQ(SysInfo().FileName, material_ + QStringLiteral("/second.lmm"));
  EXPECT_EQ(CurrentBook()->Count(), 2);
  EXPECT_TRUE(WaitFor([&] {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (dynamic_cast<TBookMenuForm *>(w)) return false;
    return true;
  }));
}

// Started on a book named on the command line, the program makes no book
// menu at start-up; the book-menu command then shows the shelf in its place.
TEST_F(ProgramPaletteTest, BookMenuCommandAfterAStartOnANamedBookShowsTheShelf) {
  const QString open = material_ + QStringLiteral("/open.lmm");
  SaveBook(open);
  SaveBook(material_ + QStringLiteral("/more.lmm"));
  program_ = std::make_unique<TProgramWindows>(TCoreContext::Get(), open);
  delete Opening(TCoreContext::Get());
  const auto shownMenu = [] {
    TBookMenuForm *menu = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *found = dynamic_cast<TBookMenuForm *>(w); found && found->isVisible()) menu = found;
    return menu;
  };
  ASSERT_EQ(shownMenu(), nullptr);
  ASSERT_TRUE(Author()->Form()->isVisible());
  CommandModule(TCoreContext::Get())->Actions().MenuAction(QStringLiteral("BookMenu"))->trigger();
  TBookMenuForm *menu = shownMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(MenuMode(TCoreContext::Get()), QStringLiteral("編集"));
  EXPECT_EQ(menu->MenuCount(), 3); // the up entry and the two books
  EXPECT_FALSE(Author()->Form()->isVisible());
  delete menu;
}

TEST_F(ProgramPaletteTest, InsertMenuAddsTheChosenBooksPagesToTheOpenBook) {
  const QString open = material_ + QStringLiteral("/open.lmm");
  SaveBook(open);
  SaveBook(material_ + QStringLiteral("/more.lmm"));
  program_ = std::make_unique<TProgramWindows>(TCoreContext::Get(), open);
  delete Opening(TCoreContext::Get());
  ASSERT_EQ(CurrentBook()->Count(), 2);
  CommandModule(TCoreContext::Get())
      ->Actions()
      .MenuAction(QStringLiteral("FileInsertMenu"))
      ->trigger();
  TBookMenuForm *menu = nullptr;
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *found = dynamic_cast<TBookMenuForm *>(w); found && found->isVisible()) menu = found;
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(MenuMode(TCoreContext::Get()), QStringLiteral("挿入"));
  // Inserting leaves the open book in its window.
  EXPECT_TRUE(Author()->Form()->isVisible());
  TThumbnail *more = nullptr;
  for (int i = 0; i < menu->BookList()->Count(); ++i)
    if (menu->BookList()->Items(i)->Caption == u"more") more = menu->BookList()->Items(i);
  ASSERT_NE(more, nullptr);
  box_->shown.clear();
  QTest::mouseClick(menu->BookList()->SlideTable(), Qt::LeftButton, {}, EntryPoint(more));
  EXPECT_EQ(box_->shown.value(0), QStringLiteral("\"more.lmm\"を挿入します。\nよろしいですか？"))
      << box_->shown.join(u'|').toStdString();
  EXPECT_EQ(CurrentBook()->Count(), 3);
  // The open book keeps its name, so saving goes to its own file.
  EXPECT_EQ(SysInfo().FileName, open) << SysInfo().FileName.toStdString();
  MenuMode(TCoreContext::Get()) = QStringLiteral("編集");
}

} // namespace
} // namespace lumora::test
