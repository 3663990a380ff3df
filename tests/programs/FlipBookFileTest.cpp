// A flip-book in a book file: saved and read back with its frames in link
// order, and a record whose link count promises more ids than it holds
// kept as a placeholder with the rest of the book. The files written are
// offered as seeds to the book fuzzer (LUMORA_SAVE_FUZZ_SEEDS).
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstdlib>
#include <gtest/gtest.h>

#include "app/ProgramClasses.h"
#include "core/book/BookMessages.h"
#include "core/drawable/DummyDrawObj.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/MakeInfo.h"
#include "core/model/ObjPool.h"
#include "core/stream/MetaStream.h"
#include "programs/FlipBook.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/OpenFile.h"
#include "shell/startup/ProgramStart.h"
#include "shell/startup/Startup.h"
#include "tests/kinds/FigureKinds.h"
#include "tests/kinds/TestStart.h"
#include "tests/support/FuzzSeeds.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

// SetUp starts the shell in a temporary folder and opens an empty book, whose work page takes the
// figures. The test saves that book, loads it into a second one, then damages a copy of the file
// and loads that as well. The current book is shared state, so it is set back to book_ before a
// second book is destroyed.
class FlipBookFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // TTestRect is registered next to the program classes because the figures must be made again
    // from their records when a file is loaded.
    StartShell(CoreStartup({.RegisterClasses =
                                [](TObjClassList &aList) {
                                  RegisterProgramClasses(aList);
                                  aList.Add<TTestRect>();
                                },
                            .SystemState = true,
                            .ProgramFolder = dir_.path()}));
    // The replaced sleeper returns at once, so a wait asked for there costs the test no time.
    TMakeInfo2::Get().NameParent().SetSleeper([](int) {});
    book_ = NewObject<TAuthorBook>();
    NewEmptyBook(*book_);
    page_ = book_->WorkPage;
    // The lambda reads page_ when it is called, not now, so it follows the member.
    TMakeInfo2::Get().RootObj = [this] { return static_cast<TCommonObj *>(page_); };
  }
  void TearDown() override {
    // TearDown runs even when an assertion stops SetUp, and the context may then never have been
    // started.
    if (!TCoreContext::Started()) return;
    // The book goes first, while the context is still there, and the current book is cleared
    // before the context is reset.
    book_.reset();
    SetCurrentBook(nullptr);
    TCoreContext::Reset();
  }
  static void WriteAll(const QString &aPath, const QByteArray &aBytes) {
    QFile file(aPath);
    // ASSERT_TRUE needs a function returning void. The file is flushed and closed as it leaves
    // scope, so the bytes can be read back after the call.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(aBytes);
  }

  QTemporaryDir dir_;
  std::unique_ptr<TAuthorBook> book_;
  TMetaPage *page_ = nullptr;
};

TEST_F(FlipBookFileTest, AFlipBookWithTooManyLinksIsKeptAsAPlaceholderWithTheRestOfTheBook) {
  std::vector<TCommonObj *> frames;
  for (int i = 0; i < 3; ++i) {
    std::unique_ptr<TTestRect> made = NewObject<TTestRect>();
    made->ReName(0);
    auto *frame = static_cast<TTestRect *>(page_->AddObj(std::move(made)));
    frame->Place({{100.0 + 60 * i, 100},
                  {140.0 + 60 * i, 100},
                  {140.0 + 60 * i, 140},
                  {100.0 + 60 * i, 140}});
    frames.push_back(frame);
  }
  std::unique_ptr<TParara> made = NewObject<TParara>();
  made->ReName(0);
  auto *book = static_cast<TParara *>(page_->AddObj(std::move(made)));
  // Linking in the order 2, 0, 1 makes link order differ from page order, so frames read back in
  // page order would be noticed.
  for (int i : {2, 0, 1})
    ASSERT_TRUE(book->GetLink()->DoLink(frames[size_t(i)]));
  // Without a work page the book's thumbnail is empty, which keeps the
  // file small.
  const QString path = dir_.filePath(QStringLiteral("flip.lmm"));
  TMetaPage *work = book_->WorkPage;
  book_->WorkPage = nullptr;
  ASSERT_TRUE(book_->SaveToFile(path, QString()));
  book_->WorkPage = work;
  OfferFuzzSeed(path, QStringLiteral("flip_book.lmm"));
  const int objects = page_->Count();

  {
    std::unique_ptr<TAuthorBook> back = NewObject<TAuthorBook>();
    QString header;
    ASSERT_TRUE(back->LoadFromFile(path, header));
    TCustomCompo *page = dynamic_cast<TCustomCompo *>(back->Pages(1));
    ASSERT_NE(page, nullptr);
    TParara *read = nullptr;
    for (TCommonObj *obj : *page->Pool())
      if (auto *found = dynamic_cast<TParara *>(obj)) read = found;
    ASSERT_NE(read, nullptr);
    // The record holds ids only. UpdateLink finds the objects for them on the given page, so the
    // frames are asked for after it.
    read->UpdateLink(page);
    ASSERT_EQ(read->Frames().size(), 3u);
    EXPECT_EQ(read->Frames()[0]->Id(), frames[2]->Id());
    EXPECT_EQ(read->Frames()[1]->Id(), frames[0]->Id());
    // back is destroyed at the end of this block, so the current book is set to the one that lives
    // on.
    SetCurrentBook(book_.get());
  }

  // The flip-book's own bytes serve as the pattern by which its record is found in the file.
  TMetaStream own;
  book->SaveToStream(own);
  const QByteArray good = ReadFileBytes(path);
  const qsizetype at = good.indexOf(own.Bytes());
  ASSERT_GE(at, 0);
  // The link count sits before the three ids at the record's end.
  const qsizetype count = at + own.Size() - 4 - 3 * 8;
  // Reading 3 here proves the offset before anything is overwritten.
  ASSERT_EQ(qFromLittleEndian<int32_t>(good.constData() + count), 3);
  QByteArray bytes = good;
  // 0x10000000 is 268,435,456 ids, or 2 GiB at 8 bytes each. Only the count changes; the file
  // keeps its length, so the records after it stay where they were.
  qToLittleEndian<int32_t>(0x10000000, bytes.data() + count);
  const QString spoiled = dir_.filePath(QStringLiteral("spoiled.lmm"));
  WriteAll(spoiled, bytes);
  OfferFuzzSeed(spoiled, QStringLiteral("flip_book_links_beyond_bytes.lmm"));

  std::unique_ptr<TAuthorBook> back = NewObject<TAuthorBook>();
  QString header;
  ASSERT_TRUE(back->LoadFromFile(spoiled, header));
  // Loading succeeds all the same: the damage is reported in ReadResult and Lost, not as a
  // failure.
  EXPECT_EQ(back->ReadResult, TBookRead::brDamaged);
  EXPECT_EQ(back->Lost.Objects, 1);
  TCustomCompo *page = dynamic_cast<TCustomCompo *>(back->Pages(1));
  ASSERT_NE(page, nullptr);
  // The placeholder takes the flip-book's place on the page, so the number of objects is
  // unchanged.
  EXPECT_EQ(page->Count(), objects);
  int kept = 0, figures = 0;
  for (TCommonObj *obj : *page->Pool()) {
    if (auto *dummy = dynamic_cast<TDummyDrawObj *>(obj); dummy && dummy->Unreadable()) ++kept;
    if (dynamic_cast<TTestRect *>(obj)) ++figures;
  }
  EXPECT_EQ(kept, 1);
  EXPECT_EQ(figures, 3);
  EXPECT_TRUE(msg::DamagedPartly(spoiled, back->PagesRead - 1, back->PagesStored - 1, back->Lost)
                  .contains(spoiled));
  SetCurrentBook(book_.get());
}

} // namespace
} // namespace lumora::test
