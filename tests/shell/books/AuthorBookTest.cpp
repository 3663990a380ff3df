// The author book's pages (made after the current one, removed with their
// common page handed on) and the author page's zoom (objects scaled in
// place while their page is open, put back exactly when it closes).
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/book/BookMessages.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/MakeInfo.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Color.h"
#include "platform/system/Exception.h"
#include "platform/system/Stream.h"
#include "platform/ui/MessageBox.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/AuthorPageZoom.h"
#include "shell/books/BaseForm.h"
#include "shell/books/OpenFile.h"
#include "shell/input/PaletteChoice.h"
#include "shell/modes/AuthorHandler.h"
#include "shell/startup/ProgramStart.h"
#include "shell/startup/Startup.h"
#include "tests/kinds/BookKinds.h"
#include "tests/kinds/FigureKinds.h"
#include "tests/kinds/LegacyBookWriter.h"
#include "tests/kinds/TestStart.h"
#include "tests/shell/ShellFixtures.h"
#include "tests/support/GraphicPanels.h"
#include "tests/support/MessageBoxes.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

// Records what the openers ask of the palette window.
struct TPaletteLog : IPaletteWindow {
  QStringList calls;
  void EraseActive1() override {}
  void RepaintThumbs() override {}
  void SetPageList(const QString &aTitle, int aActive) override {
    calls << QStringLiteral("list %1 %2").arg(aTitle).arg(aActive);
  }
  void SetActivePage(int aPage) override { calls << QStringLiteral("active %1").arg(aPage); }
  void Show() override { calls << QStringLiteral("show"); }
};

class AuthorBookTest : public BookFixture {
protected:
  void TearDown() override {
    DropBook();
    SysInfo().SetZoom(1);
    TCoreContext::Reset();
  }
  // The pages by their values, in book order.
  std::vector<int> Numbers() const {
    std::vector<int> numbers;
    for (int i = 0; i < book_->Count(); ++i)
      numbers.push_back(book_->Pages(i)->Param.ObjValue());
    return numbers;
  }
};

TEST_F(AuthorBookTest, PagesAreMadeAfterTheCurrentAndRemovedWithTheirCommonPageHandedOn) {
  ASSERT_EQ(book_->Count(), 2);
  TMetaPage *first = book_->Pages(1);
  // A page made at 1 follows page 1 and shows.
  TAuthorPage *made = book_->CreatePageAt(1);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(book_->Pages(2), made);
  EXPECT_EQ(book_->WorkPage, made);
  EXPECT_EQ(made->Page0(), book_->Pages(0));
  // AddPage after page 2 (the current one).
  book_->AddPage();
  ASSERT_EQ(book_->Count(), 4);
  EXPECT_EQ(book_->Page(), 3);
  // The common page cannot go; removing the last page shows the new last.
  book_->RemovePage(0);
  EXPECT_EQ(book_->Count(), 4);
  book_->RemovePage(3);
  EXPECT_EQ(book_->Count(), 3);
  EXPECT_EQ(book_->Page(), 2);
  // A page whose common page goes paints its own background.
  made->SetPage0(first);
  book_->RemovePage(1);
  EXPECT_EQ(made->Page0(), nullptr);
  EXPECT_TRUE(made->Param.Coating);
  EXPECT_EQ(book_->WorkPage, made);
  // Removing the only ordinary page leaves a fresh page 1 (told apart by a
  // mark: the fresh page may be made where the old one was).
  made->Name = QStringLiteral("取り除くページ");
  book_->RemovePage(1);
  ASSERT_EQ(book_->Count(), 2);
  EXPECT_NE(book_->Pages(1)->Name, QStringLiteral("取り除くページ"));
  EXPECT_EQ(book_->WorkPage, book_->Pages(1));
  EXPECT_EQ(book_->Pages(1)->Count(), 0);
}

TEST_F(AuthorBookTest, ZoomScalesTheOpenPageAndPutsItBackExactly) {
  TMetaPage *page = book_->Pages(1);
  TTestRect *still = PlaceFigure(page, 10.3, 20.7);
  TTestRect *moved = PlaceFigure(page, 100, 100);
  const std::vector<TRealPoint> before = still->Polygon();
  struct Case {
    long double zoom;
    bool scales;
  };
  for (const Case c : {Case{2.0L, true}, Case{1.0004L, false}, Case{1.0L, false}}) {
    SCOPED_TRACE(double(c.zoom));
    book_->SetPage(0);
    SysInfo().SetZoom(c.zoom);
    book_->SetPage(1);
    const double expected = c.scales ? double(c.zoom) : 1.0;
    EXPECT_EQ(still->Polygon()[2], (TRealPoint{110.3 * expected, 70.7 * expected}));
    book_->SetPage(0);
    EXPECT_EQ(still->Polygon(), before);
  }
  // A point moved while zoomed keeps the move, the others return.
  SysInfo().SetZoom(2);
  book_->SetPage(1);
  auto *represent = Supports<IRepresent>(moved);
  std::vector<TRealPoint> points = moved->Polygon();
  points[0] = TRealPoint{150, 160};
  represent->SetPolygon(points);
  book_->SetPage(0);
  EXPECT_EQ(moved->Polygon()[0], (TRealPoint{75, 80}));
  EXPECT_EQ(moved->Polygon()[1], (TRealPoint{200, 100}));
}

// The page as the base form paints it: the pixel at (x, y).
TColor PixelOf(TBaseForm &aForm, int x, int y) {
  aForm.DropPageCache();
  EXPECT_TRUE(aForm.FormPaint());
  aForm.Canvas()->End();
  return FromQColor(static_cast<QImage *>(aForm.Canvas()->Device())->pixelColor(x, y));
}

TEST_F(AuthorBookTest, LowPriorityObjectsComeToTheFrontAndTheEdgesShowFromVersionThree) {
  TMetaPage *page = book_->Pages(1);
  TTestRect *low = PlaceFigure(page, 100, 100);
  TTestRect *high = PlaceFigure(page, 150, 120);
  low->Param.Priority = 30;
  low->Param.FaceColor = 0x00FF00;
  high->Param.Priority = 60;
  for (TTestRect *obj : {low, high})
    obj->ReMake();
  ASSERT_EQ(page->Items(0), low);
  TBaseForm form(TCoreContext::Get());
  form.resize(TBaseForm::kDesignWidth, TBaseForm::kDesignHeight);
  const TRealPoint overlap{175, 130};
  EXPECT_EQ(PixelOf(form, 175, 130), kFace);
  EXPECT_EQ(page->Search(overlap, k_noRock), high);
  SysInfo().FunctionTopDraw = true;
  EXPECT_EQ(PixelOf(form, 175, 130), TColor(0x00FF00));
  EXPECT_EQ(page->Search(overlap, k_noRock), low);
  SysInfo().FunctionTopDraw = false;
  // The page's right edge, dotted, only from format version 3 on.
  SysInfo().FileVersion = 2;
  const TColor plain = PixelOf(form, 800, 300);
  EXPECT_NE(plain, TColor(0xC4C8C0));
  SysInfo().FileVersion = 3;
  const TColor edge1 = PixelOf(form, 800, 300), edge2 = PixelOf(form, 800, 301);
  EXPECT_TRUE(edge1 == TColor(0xC4C8C0) || edge2 == TColor(0xC4C8C0));
}

TEST_F(AuthorBookTest, TheActiveObjectShowsRightAboveTheObjectItLinksTo) {
  TMetaPage *page = book_->Pages(1);
  TTestRect *active = PlaceFigure(page, 100, 100);
  TTestRect *over = PlaceFigure(page, 150, 120);
  TTestRect *top = PlaceFigure(page, 180, 125);
  active->Param.FaceColor = 0x00FF00;
  top->Param.FaceColor = 0xFF0000;
  for (TTestRect *obj : {active, over, top})
    obj->ReMake();
  TBaseForm form(TCoreContext::Get());
  form.resize(TBaseForm::kDesignWidth, TBaseForm::kDesignHeight);
  auto *handler = new TAuthorHandler(TCoreContext::Get(), &form, &form,
                                     [] { return CurrentWorkPage(TCoreContext::Get()); });
  handler->Construct(nullptr);
  EXPECT_EQ(PixelOf(form, 175, 130), kFace); // under the second figure
  active->GetLink()->SetLinkedObj(over);
  handler->SetActiveObj(active);
  EXPECT_EQ(PixelOf(form, 175, 130), TColor(0x00FF00)); // now above it
  EXPECT_EQ(PixelOf(form, 190, 130), TColor(0xFF0000)); // still under the third
  delete handler;
}

// A page panel of a given client size.
TEST_F(AuthorBookTest, ThePageZoomFitsThePanel) {
  TFakePanel panel({0, 0, 1600, 1200});
  TAuthPageZoomEx zoom(&panel, book_.get());
  long double delta = 0;
  // 800 x 600 in a panel twice as wide: twice the size.
  ASSERT_TRUE(zoom.ComputeZoom(delta));
  EXPECT_DOUBLE_EQ(double(delta), 2.0);
  EXPECT_DOUBLE_EQ(double(book_->WorkPage->Zoom()), 2.0);
  EXPECT_DOUBLE_EQ(double(SysInfo().Zoom()), 2.0);
  EXPECT_FALSE(zoom.ComputeZoom(delta)); // nothing changes
  // A tall page fits by its height.
  book_->WinWidth = 300;
  book_->WinHeight = 600;
  panel.client = TRect{0, 0, 1000, 300};
  ASSERT_TRUE(zoom.ComputeZoom(delta));
  EXPECT_DOUBLE_EQ(double(book_->WorkPage->Zoom()), 0.5);
  // The book's own zoom, for a panel that does not show, does nothing.
  panel.showing = false;
  panel.client = TRect{0, 0, 600, 1200};
  book_->Resize(&panel);
  EXPECT_DOUBLE_EQ(double(book_->WorkPage->Zoom()), 0.5);
  panel.showing = true;
  book_->Resize(&panel);
  EXPECT_DOUBLE_EQ(double(book_->WorkPage->Zoom()), 2.0);
}

TEST_F(AuthorBookTest, InsertPutsTheBooksPagesBeforeTheCurrentPage) {
  // A book of two pages, one figure each, saved.
  const QString other = dir_.path() + QStringLiteral("/挿入.lmm");
  PlaceFigure(book_->Pages(1), 10, 10);
  book_->CreatePageAt(1);
  PlaceFigure(book_->Pages(2), 20, 20);
  ASSERT_EQ(book_->Count(), 3);
  ASSERT_TRUE(book_->SaveToFile(other, QString()));
  // The current book: three ordinary pages, page 3 current.
  book_->NewPageCreate(QString());
  book_->CreatePageAt(1);
  book_->CreatePageAt(2);
  ASSERT_EQ(book_->Count(), 4);
  TMetaPage *third = book_->Pages(3);
  book_->SetPage(3);
  auto box = std::make_unique<TRecordBox>();
  TRecordBox *answers = box.get();
  answers->answers = {TMsgResult::mrYes};
  SetMessageBox(std::move(box));
  TPaletteLog palette;
  SetPaletteWindow(TCoreContext::Get(), &palette);
  // The open book's own name stays: reading the inserted book does not
  // take it, so saving still goes to the book's own file.
  const QString own = dir_.path() + QStringLiteral("/開いている本.lmm");
  SysInfo().FileName = own;
  TOpenFile opener(*book_, nullptr, other, QStringLiteral("編集"));
  const bool inserted = opener.Insert();
  SetPaletteWindow(TCoreContext::Get(), nullptr);
  ASSERT_TRUE(inserted) << opener.OpenError().toStdString();
  EXPECT_EQ(SysInfo().FileName, own);
  EXPECT_EQ(palette.calls,
            (QStringList{QStringLiteral("active 1"), QStringLiteral("list ページ一覧 1"),
                         QStringLiteral("show")}));
  EXPECT_EQ(answers->shown,
            QStringList{QStringLiteral("\"挿入.lmm\"を挿入します。\nよろしいですか？")});
  ASSERT_EQ(book_->Count(), 6);
  EXPECT_EQ(book_->Pages(5), third);
  for (int i : {3, 4}) {
    EXPECT_EQ(book_->Pages(i)->Page0(), book_->Pages(0));
    EXPECT_TRUE(book_->Pages(i)->Param.Coating);
    EXPECT_EQ(book_->Pages(i)->Count(), 1);
  }
  EXPECT_EQ(book_->Page(), 3);
  EXPECT_EQ(CurrentBook(), book_.get());
  // A refused insert, an older format and an unreadable file change nothing.
  answers->answers = {TMsgResult::mrCancel};
  EXPECT_FALSE(opener.Insert());
  const QString old = dir_.path() + QStringLiteral("/古い.lmm3");
  QFile::copy(other, old);
  EXPECT_FALSE(TOpenFile(*book_, nullptr, old, QStringLiteral("編集")).Insert());
  EXPECT_EQ(answers->shown.last(), QStringLiteral("V2.0以前のファイルは挿入出来ません。"));
  const QString junk = dir_.path() + QStringLiteral("/壊れ.lmm");
  QFile file(junk);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a book at all");
  file.close();
  answers->answers = {TMsgResult::mrYes};
  TOpenFile bad(*book_, nullptr, junk, QStringLiteral("編集"));
  EXPECT_FALSE(bad.Insert());
  EXPECT_FALSE(bad.OpenError().isEmpty());
  EXPECT_EQ(book_->Count(), 6);
  EXPECT_EQ(book_->Page(), 3);
  EXPECT_EQ(CurrentBook(), book_.get());
  EXPECT_EQ(SysInfo().FileName, own);
  // Opening the same file makes it the program's document.
  EXPECT_TRUE(TOpenFile(*book_, nullptr, other, QStringLiteral("編集")).Open().Opened());
  EXPECT_EQ(SysInfo().FileName, other);
  SetMessageBox(nullptr);
}

TEST_F(AuthorBookTest, AnOlderBookOpensThroughTheLegacyReaderAtPageOne) {
  const QString old = dir_.path() + QStringLiteral("/old.lmm");
  ASSERT_TRUE(WriteOldBookFile(old));
  TOpenFile opener(*book_, nullptr, old, QStringLiteral("編集"));
  const TOpenResult result = opener.Open();
  ASSERT_TRUE(result.Opened()) << result.Message.toStdString() << " version "
                               << SysInfo().FileVersion;
  EXPECT_EQ(result.Read, TBookRead::brComplete);
  EXPECT_LT(opener.BookVersion(), 2);
  ASSERT_GE(book_->Count(), 2);
  EXPECT_EQ(book_->Page(), 1);
  EXPECT_EQ(book_->Pages(1)->Count(), 1);
}

// An open answers one result, the read result with its message, and
// raises nothing: a missing file, a folder, a file of another kind and an
// older book in presentation are each refused with the message that names
// them.
TEST_F(AuthorBookTest, OpenAnswersTheReadResultWithItsMessageForEachRefusal) {
  const QString old = dir_.path() + QStringLiteral("/old.lmm");
  ASSERT_TRUE(WriteOldBookFile(old));
  const QString text = dir_.path() + QStringLiteral("/a.txt");
  QFile file(text);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  const QString missing = dir_.path() + QStringLiteral("/無い.lmm");
  struct Case {
    QString path;
    TSysMode mode;
    TBookRead read;
    QString message;
  };
  const Case cases[] = {
      {missing, smAuthor, TBookRead::brCannotOpen, msg::FileMissing(missing)},
      {dir_.path(), smAuthor, TBookRead::brCannotOpen, msg::IsFolder(dir_.path())},
      {text, smAuthor, TBookRead::brRefused, QStringLiteral("a.txt は開けません。")},
      {old, smExec, TBookRead::brRefused,
       QStringLiteral("V2.0以前のファイルは編集モードで読込みます。")},
  };
  for (const Case &c : cases) {
    SysInfo().SetSysMode(c.mode);
    const TOpenResult result =
        TOpenFile(*book_, nullptr, c.path,
                  c.mode == smExec ? QStringLiteral("実行") : QStringLiteral("編集"))
            .Open();
    SysInfo().SetSysMode(smAuthor);
    EXPECT_FALSE(result.Opened()) << c.path.toStdString();
    EXPECT_EQ(result.Read, c.read) << c.path.toStdString();
    EXPECT_EQ(result.Message, c.message) << c.path.toStdString();
  }
}

TEST_F(AuthorBookTest, SavedPagesLeaveTheirSystemObjectsOutAndComeBackWithMemos) {
  ObjClassList().Add<TBookTestMemo>();
  TMetaPage *page = book_->CreatePageAt(1);
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->SysObjs()->Count(), 2); // the memos; no print settings
  PlaceFigure(page, 10, 10);
  // A system object lying on the page (a print setting dropped there) and
  // a holder without memos, as an older file stores it.
  std::unique_ptr<TCommonObj> print =
      ObjClassList().CreateObject(QString::fromUtf16(kPrintSetKind));
  ASSERT_NE(print, nullptr);
  page->AddObj(std::move(print));
  page->SysObjs()->ClearEditObj();
  ASSERT_EQ(page->Count(), 2);

  TMemoryStream stream;
  page->SaveToStream(stream);
  EXPECT_EQ(page->Count(), 1);

  stream.SetPosition(0);
  std::unique_ptr<TAuthorPage> back = NewObject<TAuthorPage>();
  back->LoadFromStream(stream);
  EXPECT_EQ(back->Count(), 1);
  ASSERT_NE(back->SysObjs(), nullptr);
  EXPECT_EQ(back->SysObjs()->Param.ObjName, QString::fromUtf16(kSysHolderKind));
  ASSERT_EQ(back->SysObjs()->Count(), 2);
  EXPECT_NE(dynamic_cast<TBookTestMemo *>(back->SysObjs()->Items(0)), nullptr);
}

// A book freed after the context it set its page opener in (a test resets
// the context under it) leaves that context, and the opener of the next
// book in the next context, alone.
TEST_F(AuthorBookTest, ABookFreedAfterItsContextLeavesTheNextOpenerAlone) {
  ASSERT_NE(AuthorPageOpener(TCoreContext::Get()), nullptr);
  std::unique_ptr<TAuthorBook> old = std::move(book_);
  SetCurrentBook(nullptr);
  TCoreContext::Reset();
  StartShell(CoreStartup({.RegisterClasses = RegisterShellClasses,
                          .SystemState = true,
                          .ProgramFolder = dir_.path()}));
  book_ = NewObject<TAuthorBook>();
  TOpenAuthorPage *opener = AuthorPageOpener(TCoreContext::Get());
  ASSERT_NE(opener, nullptr);
  old.reset();
  EXPECT_EQ(AuthorPageOpener(TCoreContext::Get()), opener);
  DropBook();
  EXPECT_EQ(AuthorPageOpener(TCoreContext::Get()), nullptr);
}

} // namespace
} // namespace lumora::test
