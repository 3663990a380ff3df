// The base form (paint guard, Loading, the other-copy check and the close
// that empties the temporary media folder) and the opening of the document
// named on the command line.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include "app/ProgramClasses.h"
#include "core/book/ActBlockList.h"
#include "core/book/BookClasses.h"
#include "core/drawable/CoreClasses.h"
#include "core/drawable/DummyDrawObj.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/MakeInfo.h"
#include "core/model/ObjPool.h"
#include "core/pictures/StampFactory.h"
#include "core/pictures/StillFactory.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "core/system/TempFiles.h"
#include "platform/system/ProcessList.h"
#include "platform/system/Stream.h"
#include "platform/ui/MessageBox.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/BaseForm.h"
#include "shell/books/OpenFile.h"
#include "shell/commands/VersionDlg.h"
#include "shell/modes/AuthorCommands.h"
#include "shell/startup/ProgramStart.h"
#include "shell/startup/Startup.h"
#include "tests/kinds/FigureKinds.h"
#include "tests/kinds/LegacyBookWriter.h"
#include "tests/kinds/TestStart.h"
#include "tests/support/ProcessLists.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

constexpr TColor kGreen = 0x00C000;

class StartupTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    auto box = std::make_unique<TStderrMessageBox>();
    messages_ = box.get();
    SetMessageBox(std::move(box));
    StartShell(
        CoreStartup({.RegisterClasses = RegisterProgramClasses, .ProgramFolder = dir_.path()}));
  }
  void TearDown() override {
    book_.reset();
    SetCurrentBook(nullptr);
    TCoreContext::Reset();
    SetProcessList(nullptr);
    SetMessageBox(nullptr);
  }

  TAuthorBook &Book() {
    if (!book_) book_ = NewObject<TAuthorBook>();
    return *book_;
  }
  // A new book of aPages pages in all, the common page among them.
  static std::unique_ptr<TAuthorBook> BookOfPages(int aPages) {
    std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
    NewEmptyBook(*book);
    for (int i = 2; i < aPages; ++i) {
      std::unique_ptr<TAuthorPage> page = NewObject<TAuthorPage>();
      page->Name = page->CreateName(true);
      book->AddObj(std::move(page));
    }
    return book;
  }
  // A saved book: green common page, page 1 holding a placeholder note;
  // aPages pages in all.
  QString SaveBook(int aPages) {
    std::unique_ptr<TAuthorBook> book = BookOfPages(aPages);
    book->Pages(0)->Param.FaceColor = kGreen;
    std::unique_ptr<TDummyDrawObj> note = NewObject<TDummyDrawObj>();
    note->ReName(0);

    book->Pages(1)->AddObj(std::move(note));
    const QString path = dir_.path() + QStringLiteral("/saved.lmm");
    EXPECT_TRUE(book->SaveToFile(path, QString()));
    book->CloseBook();
    SetCurrentBook(nullptr);
    return path;
  }
  static QByteArray ReadFile(const QString &aPath) {
    QFile file(aPath);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << aPath.toStdString();
    return file.readAll();
  }
  static void WriteFile(const QString &aPath, const QByteArray &aBytes) {
    QFile file(aPath);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << aPath.toStdString();
    file.write(aBytes);
  }
  TColor PixelOf(TBaseForm &aForm, int x, int y) {
    aForm.Canvas()->End();
    return FromQColor(static_cast<QImage *>(aForm.Canvas()->Device())->pixelColor(x, y));
  }

  QTemporaryDir dir_;
  TStderrMessageBox *messages_ = nullptr;
  std::unique_ptr<TAuthorBook> book_;
};

TEST_F(StartupTest, BaseFormRegistersAsDrawingBaseAndPaintsTheWorkPage) {
  NewEmptyBook(Book());
  Book().Pages(0)->Param.FaceColor = kGreen;
  {
    TBaseForm form(TCoreContext::Get());
    EXPECT_EQ(SysInfo().ObjBase(), &form);
    EXPECT_TRUE(form.FormPaint());
    EXPECT_EQ(PixelOf(form, 10, 10), kGreen); // the common page under page 1
    EXPECT_EQ(PixelOf(form, 801, 602), TBaseForm::kFormColor);
    EXPECT_FALSE(form.Painting);
  }
  EXPECT_EQ(SysInfo().ObjBase(), nullptr);
}

// A form freed with its window after the context it paints has ended (at
// shut-down) paints only itself if asked to then, and leaves the next
// context's drawing base alone.
TEST_F(StartupTest, AFormOutlivingItsContextReachesNeitherThatNorTheNext) {
  NewEmptyBook(Book());
  Book().Pages(0)->Param.FaceColor = kGreen;
  auto form = std::make_unique<TBaseForm>(TCoreContext::Get());
  ASSERT_TRUE(form->FormPaint());
  ASSERT_EQ(PixelOf(*form, 10, 10), kGreen);
  book_.reset();
  TCoreContext::Reset();
  StartShell(
      CoreStartup({.RegisterClasses = RegisterProgramClasses, .ProgramFolder = dir_.path()}));
  TBaseForm next(TCoreContext::Get());

  EXPECT_TRUE(form->FormPaint());
  EXPECT_EQ(PixelOf(*form, 10, 10), TBaseForm::kFormColor);
  EXPECT_TRUE(form->FormCloseQuery());
  EXPECT_EQ(form->Handler(), nullptr);
  form.reset();
  EXPECT_EQ(SysInfo().ObjBase(), &next);
  EXPECT_EQ(TMakeInfo2::Get().Base, &next);
}

TEST_F(StartupTest, TheCanvasTakenBeforeTheFormIsSizedDrawsAtTheFormsSize) {
  // Handlers keep the form's canvas from their construction, before the
  // mode window sizes the form: the picture behind it is made at the size
  // the form has when it is first drawn on or read.
  TBaseForm form(TCoreContext::Get());
  TCanvas *canvas = form.Canvas();
  form.resize(400, 300);
  canvas->Brush().SetColor(kGreen);
  canvas->FillRect({0, 0, 400, 300});
  canvas->End();
  const auto *image = static_cast<QImage *>(canvas->Device());
  EXPECT_EQ(image->size(), QSize(400, 300));
  EXPECT_EQ(FromQColor(image->pixelColor(399, 299)), kGreen);
  const TRect clip = canvas->ClipRect();
  EXPECT_EQ(clip.Right, 400);
  EXPECT_EQ(clip.Bottom, 300);
  // A form never resized draws at its design size.
  TBaseForm other(TCoreContext::Get());
  EXPECT_EQ(static_cast<QImage *>(other.Canvas()->Device())->size(),
            QSize(TBaseForm::kDesignWidth, TBaseForm::kDesignHeight));
}

TEST_F(StartupTest, BaseFormRepaintsWhatMakersReport) {
  NewEmptyBook(Book());
  Book().Pages(0)->Param.FaceColor = kGreen;
  TBaseForm form(TCoreContext::Get());
  ASSERT_EQ(TMakeInfo2::Get().Base, &form); // makers report to the page window
  auto *rect = static_cast<TTestRect *>(Book().WorkPage->AddObj(NewObject<TTestRect>()));
  rect->Place({{100, 100}, {200, 100}, {200, 150}, {100, 150}});
  form.DropPageCache();
  ASSERT_TRUE(form.FormPaint());
  EXPECT_EQ(PixelOf(form, 150, 125), kFace);
  // A change the makers do not report stays unseen until the page is
  // painted in full: the page comes from the cache.
  rect->Param.FaceColor = clYellow;
  rect->ReMake();
  form.FormPaint();
  EXPECT_EQ(PixelOf(form, 150, 125), kFace);
  form.DropPageCache();
  form.FormPaint();
  EXPECT_EQ(PixelOf(form, 150, 125), clYellow);
  // A re-make to new grab points repaints where the figure was and where
  // it is now; the rest of the page is kept.
  rect->Maker()->ReMake(TGrabRect{{300, 200}, {400, 200}, {400, 250}, {300, 250}});
  form.FormPaint();
  EXPECT_EQ(PixelOf(form, 150, 125), kGreen);
  EXPECT_EQ(PixelOf(form, 350, 225), clYellow);
  EXPECT_EQ(PixelOf(form, 801, 602), TBaseForm::kFormColor);
}

TEST_F(StartupTest, WhatIsDrawnOverThePaintedPageIsGoneAtTheNextPaint) {
  // The form's canvas shows the kept frame; outlines drawn over it (as a
  // handler draws them) must not reach the frame: the next paint shows
  // the page again, both where the cache repairs it and elsewhere.
  NewEmptyBook(Book());
  Book().Pages(0)->Param.FaceColor = kGreen;
  TBaseForm form(TCoreContext::Get());
  auto *rect = static_cast<TTestRect *>(Book().WorkPage->AddObj(NewObject<TTestRect>()));
  rect->Place({{100, 100}, {200, 100}, {200, 150}, {100, 150}});
  form.DropPageCache();
  ASSERT_TRUE(form.FormPaint());
  for (int round = 0; round < 2; ++round) {
    TCanvas *canvas = form.Canvas();
    canvas->Brush().SetColor(clRed);
    canvas->FillRect({140, 115, 160, 135});
    canvas->FillRect({10, 10, 20, 20});
    EXPECT_EQ(PixelOf(form, 150, 125), clRed);
    // The figure moves away: its old place is repaired from the cache.
    const double left = round == 0 ? 300 : 100;
    rect->Maker()->ReMake(
        TGrabRect{{left, 200}, {left + 100, 200}, {left + 100, 250}, {left, 250}});
    ASSERT_TRUE(form.FormPaint());
    EXPECT_EQ(PixelOf(form, 150, 125), kGreen) << round;
    EXPECT_EQ(PixelOf(form, 15, 15), kGreen) << round;
    EXPECT_EQ(PixelOf(form, left + 50, 225), kFace) << round;
  }
  // A paint with nothing changed shows the frame as kept.
  form.FormPaint();
  EXPECT_EQ(PixelOf(form, 150, 225), kFace);
  EXPECT_EQ(PixelOf(form, 801, 602), TBaseForm::kFormColor);
}

TEST_F(StartupTest, PaintGuardAndLoadingSuppressPainting) {
  NewEmptyBook(Book());
  Book().Pages(0)->Param.FaceColor = kGreen;
  TBaseForm form(TCoreContext::Get());
  // A re-entered paint shows "Painting", paints nothing and clears the
  // flag, so that the next paint works.
  form.Painting = true;
  EXPECT_FALSE(form.FormPaint());
  EXPECT_EQ(messages_->Shown(), QStringList{QStringLiteral("Painting")});
  EXPECT_FALSE(form.Painting);
  EXPECT_NE(PixelOf(form, 10, 10), kGreen);
  form.Loading = true;
  EXPECT_FALSE(form.FormPaint());
  EXPECT_NE(PixelOf(form, 10, 10), kGreen);
  form.Loading = false;
  EXPECT_TRUE(form.FormPaint());
  EXPECT_EQ(PixelOf(form, 10, 10), kGreen);
  EXPECT_EQ(messages_->Shown().size(), 1);
}

TEST_F(StartupTest, OtherCopiesAreCountedByExactFileName) {
  struct Case {
    QStringList names;
    bool other;
  };
  const Case cases[] = {
      {{"lumora"}, false},
      {{"lumora", "bash", "Lumora", "lumora.exe"}, false},
      {{"lumora", "lumora"}, true},
      {{"lumora", "LumoraShow.exe"}, true},
      {{"lumora", "lumorashow.exe", "LumoraShow"}, false},
      {{"LumoraShow.exe"}, false}, // only the sibling itself: count 1
  };
  for (const Case &c : cases)
    EXPECT_EQ(TBaseForm::OtherCopyRuns(c.names, QStringLiteral("lumora")), c.other)
        << c.names.join(u',').toStdString();
}

TEST_F(StartupTest, CloseEmptiesTheTempFolderUnlessAnotherCopyRuns) {
  const QString own = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
  TTempFileList::Construct(TCoreContext::Get(), dir_.path() + QStringLiteral("/data"),
                           QStringLiteral("Temp"), dir_.path() + u'/');
  const QString media = TempFileList().TempPath() + QStringLiteral("clip.wav");
  for (const bool other : {true, false}) {
    QFile file(media);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    SetProcessList(std::make_unique<TFakeProcessList>(
        other ? QStringList{own, QStringLiteral("LumoraShow.exe")} : QStringList{own}));
    TBaseForm form(TCoreContext::Get());
    EXPECT_EQ(form.checkMutex(), other);
    EXPECT_TRUE(form.FormCloseQuery());
    form.FormClose();
    EXPECT_EQ(QFile::exists(media), other);
    EXPECT_TRUE(form.isHidden());
  }
}

TEST_F(StartupTest, CommandLineDocumentOpensWithPageOneAsWorkPage) {
  const QString path = SaveBook(3);
  ASSERT_TRUE(OpenCommandLineDocument(Book(), path));
  EXPECT_EQ(CurrentBook(), &Book());
  EXPECT_EQ(Book().Page(), 1);
  EXPECT_EQ(SysInfo().FileName, path);
  EXPECT_EQ(SysInfo().SysMode(), smAuthor);
  EXPECT_TRUE(messages_->Shown().isEmpty());
  TBaseForm form(TCoreContext::Get());
  ASSERT_TRUE(form.FormPaint());
  // The placeholder note, centred on its bounds' top-left corner (0, 0).
  EXPECT_EQ(PixelOf(form, 56, 10), TColor(0));        // the note's frame
  EXPECT_EQ(PixelOf(form, 45, 14), TColor(0xFFFFFF)); // and its face
  EXPECT_EQ(PixelOf(form, 100, 100), kGreen);
}

TEST_F(StartupTest, BookWithOnlyTheCommonPageShowsPageZero) {
  std::unique_ptr<TAuthorBook> one = NewObject<TAuthorBook>();
  SetCurrentBook(one.get());
  std::unique_ptr<TAuthorPage> page = NewObject<TAuthorPage>();
  page->Name = page->CreateName(true);
  one->AddObj(std::move(page));
  const QString path = dir_.path() + QStringLiteral("/common.lmm");
  ASSERT_TRUE(one->SaveToFile(path, QString()));
  one.reset();
  ASSERT_TRUE(OpenCommandLineDocument(Book(), path));
  EXPECT_EQ(Book().Page(), 0);
}

TEST_F(StartupTest, UnreadableDocumentGivesTheMessageAndAnEmptyBook) {
  const QString missing = dir_.path() + QStringLiteral("/missing.lmm");
  const QString corrupt = dir_.path() + QStringLiteral("/corrupt.lmm");
  const QByteArray bytes = ReadFile(SaveBook(2));
  WriteFile(corrupt, bytes.left(bytes.size() / 2));
  for (const QString &path : {missing, corrupt}) {
    EXPECT_FALSE(OpenCommandLineDocument(Book(), path)) << path.toStdString();
    EXPECT_EQ(CurrentBook(), &Book());
    EXPECT_EQ(Book().Page(), 1);
    EXPECT_NE(Book().Pages(1), nullptr);
    EXPECT_EQ(Book().Pages(2), nullptr);
    EXPECT_TRUE(SysInfo().FileName.isEmpty());
  }
  // A missing file is named; a book cut before its first page is damaged.
  EXPECT_EQ(messages_->Shown(), (QStringList{QStringLiteral("ファイルがありません：") + missing,
                                             msg::DamagedUnreadable(corrupt)}));
}

// A book that breaks part-way opens with the pages read and one message
// naming the file; saving it over the file keeps the original.
TEST_F(StartupTest, DamagedDocumentShowsThePagesReadAndKeepsTheOriginal) {
  const QByteArray bytes = ReadFile(SaveBook(4));
  // Page 2's entry is named by the third page offset behind the page count.
  auto int32At = [&](qsizetype aAt) { return qFromLittleEndian<int32_t>(bytes.constData() + aAt); };
  const qsizetype mainIndex = 4 + int32At(0);
  const qsizetype section = int32At(mainIndex + 8);
  const qsizetype page2 = int32At(section + 4 + 8);
  const QString path = dir_.path() + QStringLiteral("/壊れた本.lmm");
  const QByteArray cut = bytes.left(page2 + 20);
  WriteFile(path, cut);
  ASSERT_TRUE(OpenCommandLineDocument(Book(), path));
  // The damage lies behind the first page, which shows before the rest is
  // read: it is told of once the rest has been read.
  EXPECT_TRUE(messages_->Shown().isEmpty());
  ASSERT_TRUE(Book().PagesPending());
  EXPECT_TRUE(Book().FinishPages());
  QCoreApplication::processEvents();
  ASSERT_EQ(messages_->Shown(), QStringList{msg::DamagedPartly(path, 1, 3)});
  EXPECT_TRUE(messages_->Shown().at(0).contains(QStringLiteral("全3ページのうち、1ページまで")));
  EXPECT_EQ(Book().Page(), 1);
  EXPECT_EQ(Book().Pages(2), nullptr);
  EXPECT_EQ(SysInfo().FileName, path);
  TBaseForm form(TCoreContext::Get());
  ASSERT_TRUE(form.FormPaint());
  EXPECT_EQ(PixelOf(form, 100, 100), kGreen);
  EXPECT_EQ(PixelOf(form, 56, 10), TColor(0)); // page 1's note

  // The message box's default answer saves beside the damaged file, which
  // the book is then saved to.
  const QString named = SysInfo().FileName;
  EXPECT_TRUE(SaveBookAs(Book(), named));
  EXPECT_EQ(ReadFile(path), cut);
  const QString beside = dir_.path() + QStringLiteral("/壊れた本（読込分）.lmm");
  EXPECT_EQ(SysInfo().FileName, beside);
  EXPECT_TRUE(QFileInfo::exists(beside));
  EXPECT_EQ(messages_->Shown().size(), 2); // the message, then the question
}

// A save that comes before the first paint reads the rest of a damaged
// book and tells of the damage before it asks about replacing the file:
// whether the save reads the pages itself, or a key pressed for it already
// read them and the message waits for the next round. Told once.
TEST_F(StartupTest, ASaveBeforeTheFirstPaintTellsOfTheDamageBeforeItAsks) {
  const QByteArray bytes = ReadFile(SaveBook(4));
  auto int32At = [&](qsizetype aAt) { return qFromLittleEndian<int32_t>(bytes.constData() + aAt); };
  const qsizetype section = int32At(4 + int32At(0) + 8);
  const QString path = dir_.path() + QStringLiteral("/壊れた本.lmm");
  WriteFile(path, bytes.left(int32At(section + 4 + 8) + 20));
  const QString beside = dir_.path() + QStringLiteral("/壊れた本（読込分）.lmm");
  for (const bool pagesReadFirst : {false, true}) {
    SCOPED_TRACE(pagesReadFirst);
    QFile::remove(beside);
    const qsizetype before = messages_->Shown().size();
    ASSERT_TRUE(OpenCommandLineDocument(Book(), path));
    ASSERT_TRUE(Book().PagesPending());
    if (pagesReadFirst) EXPECT_TRUE(Book().FinishPages());
    EXPECT_TRUE(Book().SaveToFile(path, QString()));
    EXPECT_EQ(
        messages_->Shown().mid(before),
        (QStringList{msg::DamagedPartly(path, 1, 3), msg::DamagedSaveQuestion(path, beside)}));
    QCoreApplication::processEvents();
    EXPECT_EQ(messages_->Shown().size(), before + 2);
  }
}

// A book named on the command line shows its first page before its other
// pages are read; they are read once the base form has painted, or first
// when anything needs them. Each way ends with the whole book, its links
// made and its page count shown.
class FirstPagesTest : public StartupTest {
protected:
  // A book of aPages pages (the common page among them) with one note on
  // each page from 1 on, the note of page p named "頁p"; page 1 shows page
  // aCommonOf1 as its common page.
  QString SaveNotedBook(int aPages, int aCommonOf1 = 0) {
    std::unique_ptr<TAuthorBook> book = BookOfPages(aPages);
    for (int p = 1; p < aPages; ++p) {
      std::unique_ptr<TDummyDrawObj> note = NewObject<TDummyDrawObj>();
      note->ReName(0);
      note->Name = QStringLiteral("頁%1").arg(p);
      book->Pages(p)->AddObj(std::move(note));
    }
    book->Pages(1)->SetPage0(book->Pages(aCommonOf1));
    const QString path = dir_.path() + QStringLiteral("/ノート.lmm");
    EXPECT_TRUE(book->SaveToFile(path, QString()));
    book->CloseBook();
    SetCurrentBook(nullptr);
    return path;
  }
  // Every page of aBook holds its own note, and its common page is page 0
  // (page aCommonOf1 for page 1).
  static void ExpectWhole(TMetaBook &aBook, int aPages, int aCommonOf1 = 0) {
    ASSERT_EQ(aBook.Count(), aPages);
    EXPECT_FALSE(aBook.PagesPending());
    EXPECT_EQ(aBook.PagesRead, aPages);
    EXPECT_EQ(aBook.ReadResult, TBookRead::brComplete);
    for (int p = 1; p < aPages; ++p) {
      TMetaPage *page = aBook.Pages(p);
      ASSERT_NE(page, nullptr);
      ASSERT_EQ(page->Count(), 1) << p;
      EXPECT_EQ(page->Pool()->Items(0)->Name, QStringLiteral("頁%1").arg(p));
      EXPECT_EQ(page->Page0(), aBook.Pages(p == 1 ? aCommonOf1 : 0)) << p;
    }
  }
  // Opens aPath as the program does at start and checks that only the
  // common page and the first page were read.
  void OpenFirstPages(const QString &aPath, int aPages) {
    ASSERT_TRUE(OpenCommandLineDocument(Book(), aPath));
    EXPECT_TRUE(Book().PagesPending());
    EXPECT_EQ(Book().Count(), 2);
    EXPECT_EQ(Book().Page(), 1);
    EXPECT_EQ(Book().PagesStored, aPages);
    // The count shown counts the pages still in the file.
    EXPECT_EQ(Book().StrPage(), QStringLiteral("1/%1").arg(aPages - 1));
  }
};

TEST_F(FirstPagesTest, TheRestIsReadInTheRoundAfterTheFirstPaint) {
  const QString path = SaveNotedBook(6);
  TBaseForm form(TCoreContext::Get());
  OpenFirstPages(path, 6);
  int shown = 0;
  Book().OnPage = [&](TMetaBook *) { ++shown; };
  QCoreApplication::processEvents();
  EXPECT_TRUE(Book().PagesPending()); // nothing painted yet
  QPaintEvent paint(QRect(0, 0, 10, 10));
  QCoreApplication::sendEvent(&form, &paint);
  EXPECT_TRUE(Book().PagesPending()); // not in the paint itself
  for (int round = 0; round < 500 && Book().PagesPending(); ++round)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  ExpectWhole(Book(), 6);
  EXPECT_EQ(Book().Page(), 1);
  EXPECT_GE(shown, 1); // the page count was shown again
  EXPECT_EQ(Book().StrPage(), QStringLiteral("1/5"));
  EXPECT_TRUE(messages_->Shown().isEmpty());
}

TEST_F(FirstPagesTest, AKeyBeforeThePaintReadsTheRestFirst) {
  const QString path = SaveNotedBook(4);
  TBaseForm form(TCoreContext::Get());
  OpenFirstPages(path, 4);
  QKeyEvent key(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
  QCoreApplication::sendEvent(&form, &key);
  ExpectWhole(Book(), 4);
}

// Saving, turning to a page not read yet, and closing each come before the
// paint; the save writes every page.
TEST_F(FirstPagesTest, StepsThatNeedThePagesReadThemFirst) {
  const QString path = SaveNotedBook(5);
  OpenFirstPages(path, 5);
  const QString copy = dir_.path() + QStringLiteral("/写し.lmm");
  ASSERT_TRUE(Book().SaveToFile(copy, QString()));
  ExpectWhole(Book(), 5);
  std::unique_ptr<TAuthorBook> reread = NewObject<TAuthorBook>();
  SetCurrentBook(reread.get());
  QString header;
  ASSERT_TRUE(reread->LoadFromFile(copy, header));
  TOpenBook(reread.get(), copy).Open(nullptr);
  ExpectWhole(*reread, 5);
  reread->CloseBook();
  reread.reset();
  SetCurrentBook(&Book());

  OpenFirstPages(path, 5);
  Book().SetPage(3);
  ExpectWhole(Book(), 5);
  EXPECT_EQ(Book().Page(), 3);

  OpenFirstPages(path, 5);
  Book().CloseBook();
  EXPECT_FALSE(Book().PagesPending());
  EXPECT_EQ(Book().Count(), 0);
}

// The first page's common page is among the pages still in the file: the
// opener reads them rather than taking page 0 in its place.
TEST_F(FirstPagesTest, ACommonPageStillInTheFileIsReadForTheFirstPage) {
  const QString path = SaveNotedBook(5, 4);
  ASSERT_TRUE(OpenCommandLineDocument(Book(), path));
  ExpectWhole(Book(), 5, 4);
  EXPECT_EQ(Book().Page(), 1);
  EXPECT_EQ(Book().StrPage(), QStringLiteral("1/4"));
}

// An older book, whose first page entries the current reader passes over
// before it fails, still falls back to the older reader at once: the
// reading stops early only after pages it has read.
TEST_F(FirstPagesTest, AnOlderBookStillOpensThroughTheOlderReader) {
  const QString old = dir_.path() + QStringLiteral("/old.lmm");
  ASSERT_TRUE(WriteOldBookFile(old));
  ASSERT_TRUE(OpenCommandLineDocument(Book(), old));
  EXPECT_FALSE(Book().PagesPending());
  ASSERT_GE(Book().Count(), 2);
  EXPECT_EQ(Book().Page(), 1);
  EXPECT_EQ(Book().Pages(1)->Count(), 1);
  EXPECT_NE(Book().ReadResult, TBookRead::brDamaged);
  EXPECT_FALSE(messages_->Shown().contains(msg::DamagedUnreadable(old)));
}

// A book read from memory is read whole: its bytes may be the caller's.
TEST_F(FirstPagesTest, ABookReadFromMemoryIsReadWhole) {
  const QByteArray bytes = ReadFile(SaveNotedBook(4));
  SetCurrentBook(&Book());
  Book().SetReadFirstPagesOnly(true);
  TMemoryStream stream;
  stream.SetBytes(bytes);
  QString header;
  ASSERT_TRUE(Book().LoadFromBookStream(stream, QString(), header));
  Book().SetReadFirstPagesOnly(false);
  TOpenBook(&Book(), QString()).Open(nullptr);
  ExpectWhole(Book(), 4);
}

// Every failure shows exactly one message, in our words, naming the file.
TEST_F(StartupTest, EachUnopenableDocumentShowsOneMessage) {
  const QString folder = dir_.path() + QStringLiteral("/フォルダー.lmm");
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString text = dir_.path() + QStringLiteral("/memo.lmm");
  WriteFile(text, "just some text, not a book");
  // A book's header and nothing else.
  const QString header = dir_.path() + QStringLiteral("/header.lmm");
  const QByteArray bytes = ReadFile(SaveBook(2));
  WriteFile(header, bytes.left(4 + qFromLittleEndian<int32_t>(bytes.constData()) + 6));
  const std::pair<QString, QString> cases[] = {
      {folder, msg::IsFolder(folder)},
      {header, msg::DamagedUnreadable(header)},
  };
  for (const auto &[path, message] : cases) {
    SCOPED_TRACE(path.toStdString());
    const qsizetype before = messages_->Shown().size();
    EXPECT_FALSE(OpenCommandLineDocument(Book(), path));
    ASSERT_EQ(messages_->Shown().size(), before + 1);
    EXPECT_EQ(messages_->Shown().last(), message);
    EXPECT_NE(Book().Pages(1), nullptr); // an empty new book
  }
  // A text file: the version question (answered OK by default) comes
  // first, then the one message.
  const qsizetype before = messages_->Shown().size();
  EXPECT_FALSE(OpenCommandLineDocument(Book(), text));
  EXPECT_EQ(messages_->Shown().mid(before),
            (QStringList{OldVersionQuestionText(QStringLiteral("memo.lmm")), msg::NotABook(text)}));
}

} // namespace
} // namespace lumora::test

namespace lumora::test {
namespace {

TEST(VersionDlgTest, VersionInfoComesFromTheApplicationObject) {
  QCoreApplication::setOrganizationName(QStringLiteral("Lumora"));
  QCoreApplication::setApplicationVersion(QString(300, u'9'));
  EXPECT_EQ(kVerResourceKeyNames[vrComments], std::string("Comments"));
  EXPECT_EQ(kVerResourceKeyNames[vrSpecialBuild], std::string("SpecialBuild"));
  TCoreContext::Start();
  {
    TVersionDlg dialog(TCoreContext::Get());
    EXPECT_EQ(dialog.GetVersionInfo(vrCompanyName), QStringLiteral("Lumora"));
    EXPECT_EQ(dialog.GetVersionInfo(vrFileVersion).size(), 255); // cut
    EXPECT_TRUE(dialog.GetVersionInfo(vrLegalTrademarks).isEmpty());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("バージョン情報"));
    EXPECT_EQ(dialog.size(), QSize(394, 225));
  }
  TCoreContext::Reset();
  QCoreApplication::setApplicationVersion(QString());
  QCoreApplication::setOrganizationName(QString());
}

} // namespace
} // namespace lumora::test
