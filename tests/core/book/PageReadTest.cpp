// Reading pages: the system-object holder a page is made with for reading
// is the stored one, and a page whose stream holds none gets what a new
// page's holder has.
#include "core/book/MetaBook.h"
#include "core/stream/MetaStream.h"
#include "tests/core/book/BookTestClasses.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

using PageReadTest = BookTest;

const QString kPrintKind = QString::fromUtf16(kPrintSetKind);
const QString kHolderKind = QString::fromUtf16(kSysHolderKind);

// Ids are milliseconds times 62 plus a count within the millisecond, and
// the clock gives 56 of them a millisecond before the maker waits for the
// next one. A page read makes its holder for nothing but the stored one to
// replace: reading many pages must not use up ids on it.
TEST_F(PageReadTest, ReadingPagesUsesNoIdsForTheHoldersItReplaces) {
  constexpr int kPages = 20;
  TBookTestBook *book = NewBook(kPages);
  const QString path = BookPath(QStringLiteral("ids.lmm"));
  ASSERT_TRUE(book->SaveToFile(path, QString()));

  ++clock_; // a fresh millisecond: the ids drawn below count from 0
  sleeps_ = 0;
  std::unique_ptr<TBookTestBook> back = Load(path);
  ASSERT_TRUE(back);
  const int64_t drawn = Info().NameParent().NewId() - clock_ * 62;
  EXPECT_EQ(sleeps_, 0);
  EXPECT_LE(drawn, kPages + 1); // at most the thumbnails'

  // Each holder is the stored one, with its id, name and objects.
  ASSERT_EQ(back->Count(), kPages);
  for (int p = 0; p < kPages; ++p) {
    const TSysObjes *stored = book->Pages(p)->SysObjs();
    const TSysObjes *read = back->Pages(p)->SysObjs();
    ASSERT_NE(read, nullptr) << p;
    EXPECT_EQ(read->Id(), stored->Id()) << p;
    EXPECT_EQ(read->Name, stored->Name) << p;
    ASSERT_EQ(read->Count(), 1) << p;
    EXPECT_EQ(read->Items(0)->Param.ObjName, kPrintKind) << p;
    EXPECT_EQ(read->Items(0)->Id(), stored->Items(0)->Id()) << p;
  }
  SetCurrentBook(book);
}

// A page record cut behind its objects (its holder lost) reads as a page
// with a new holder: named, holding the memos and the print settings, less
// the memos when they were cleared while the page was being read (as the
// presentation page clears its holder's edit objects before it reads).
TEST_F(PageReadTest, PageStoredWithoutItsHolderGetsANewOne) {
  ObjClassList().Add<TBookTestMemo>(); // the text subsystem's memo class
  TBookTestBook *book = NewBook(2);
  TMetaPage *page = book->Pages(1);
  TMetaStream stream;
  page->SaveToStream(stream);
  TMetaStream holder;
  page->SysObjs()->SaveToStream(holder);
  stream.SetSize(stream.Size() - holder.Size());

  struct Case {
    bool clearEdit;
    QStringList kinds;
  };
  const QString memo = QString::fromUtf16(kSysTextKind);
  const Case cases[] = {
      {false, {memo, memo, kPrintKind}},
      {true, {kPrintKind}},
  };
  for (const Case &c : cases) {
    stream.SetPosition(0);
    std::unique_ptr<TCommonObj> made = Info().LoadFromStream(stream);
    auto *read = dynamic_cast<TMetaPage *>(made.get());
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read->SysObjs(), nullptr);
    if (c.clearEdit) read->SysObjs()->ClearEditObj();
    stream.SetPosition(0);
    read->LoadFromStream(stream);
    EXPECT_EQ(stream.Position(), stream.Size());

    const TSysObjes *fresh = read->SysObjs();
    EXPECT_GT(fresh->Id(), 0);
    EXPECT_NE(fresh->Id(), page->SysObjs()->Id());
    EXPECT_TRUE(fresh->Name.startsWith(kHolderKind + u'[')) << fresh->Name.toStdString();
    QStringList kinds;
    for (int i = 0; i < fresh->Count(); ++i)
      kinds << fresh->Items(i)->Param.ObjName;
    EXPECT_EQ(kinds, c.kinds) << c.clearEdit;
  }
  SetCurrentBook(book);
}

} // namespace
} // namespace lumora::test
