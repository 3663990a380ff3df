// Saving counts the uses of the stamp and still pictures in one walk of the
// book: the counts are those of the two book walks under the stamp and the
// still filters, inside user parts too.
#include <vector>

#include "core/book/Iterators.h"
#include "core/model/CoreContext.h"
#include "core/pictures/StampFactory.h"
#include "core/pictures/StillFactory.h"
#include "core/system/Utilities.h"
#include "tests/core/book/BookTestClasses.h"
#include "tests/kinds/PartKinds.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

class PictureUsesTest : public BookTest {
protected:
  void SetUp() override {
    BookTest::SetUp();
    ObjClassList().Add<TIterPart>();
  }
  void AddStampTo(TCustomCompo *aCompo, const QString &aFile) {
    std::unique_ptr<TTestPictureStamp> stamp = NewObject<TTestPictureStamp>();
    stamp->Param.Text = aFile;
    TCoreContext::Get().CreatingStampSize = 20;
    stamp->CreateImage();
    stamp->InitGrabInfo();
    stamp->ReMake();
    stamp->ReName(0);
    aCompo->AddObj(std::move(stamp));
  }
  void AddStillTo(TCustomCompo *aCompo, const QString &aFile) {
    AddTo<TBookTestStill>(aCompo, QStringLiteral("写真"), RectPoints(0, 0, 5, 2))->Param.Text =
        aFile;
  }
  // Three pages with stamps and stills on them and inside a user part:
  // quad.png twice, blue.png twice (once in the part), unused.png in the
  // store only; a.png twice, b.png once, and a still without a picture.
  TBookTestBook *BookOfPictures() {
    for (const char *file : {"quad.png", "blue.png", "unused.png"})
      WriteProgramFile(QString::fromUtf8(file), PlainPng(6, 3, kBlue));
    WriteProgramFile(QStringLiteral("a.png"), PlainPng(5, 2, kRed));
    WriteProgramFile(QStringLiteral("b.png"), PlainPng(5, 2, kRed));
    TBookTestBook *book = NewBook(3);
    TIterPart *part = static_cast<TIterPart *>(book->Pages(1)->AddObj(NewObject<TIterPart>()));
    part->ReName(0);
    AddStampTo(book->Pages(0), QStringLiteral("quad.png"));
    AddStampTo(book->Pages(1), QStringLiteral("quad.png"));
    AddStampTo(part, QStringLiteral("blue.png"));
    AddStampTo(book->Pages(2), QStringLiteral("blue.png"));
    EXPECT_NE(StampMaker(TCoreContext::Get())._Create(QStringLiteral("unused.png")), nullptr);
    const QString a =
        StillMaker(TCoreContext::Get())._Create(ProgramPath(QStringLiteral("a.png")))->fFilePath;
    const QString b =
        StillMaker(TCoreContext::Get())._Create(ProgramPath(QStringLiteral("b.png")))->fFilePath;
    AddStillTo(book->Pages(2), a);
    AddStillTo(part, a);
    AddStillTo(part, b);
    AddStillTo(book->Pages(1), QString()); // no picture: not counted
    AddTo(book->Pages(2), QStringLiteral("枠"), RectPoints(0, 0, 9, 9));
    return book;
  }
  // The use counts of both stores, stamps first.
  static std::vector<int> Uses() {
    std::vector<int> uses;
    for (int i = 0; i < StampMaker(TCoreContext::Get()).Count(); ++i)
      uses.push_back(StampMaker(TCoreContext::Get()).Items(i)->UseCount());
    for (int i = 0; i < StillMaker(TCoreContext::Get()).Count(); ++i)
      uses.push_back(StillMaker(TCoreContext::Get()).Items(i)->fUseCount);
    return uses;
  }
  // The counts as the two filtered book walks give them.
  static std::vector<int> UsesByWalks(TMetaBook &aBook) {
    StampMaker(TCoreContext::Get()).ClearUseCount();
    StillMaker(TCoreContext::Get()).ClearUseCount();
    TBookIterator stamps(&aBook, otStamp, atNon, QString::fromUtf16(TBookIterator::kStampKind));
    while (stamps.HasNext())
      if (const QString name = BareFileName(stamps.GetFileName()); !name.isEmpty())
        StampMaker(TCoreContext::Get()).IncUseCount(name);
    TBookIterator stills(&aBook, otNon, atNon, QString::fromUtf16(TBookIterator::kStillKind));
    while (stills.HasNext())
      if (const QString name = stills.GetFileName(); !name.isEmpty())
        StillMaker(TCoreContext::Get()).IncUseCount(name);
    return Uses();
  }
};

TEST_F(PictureUsesTest, OneWalkCountsAsTheStampAndStillWalksDo) {
  TBookTestBook *book = BookOfPictures();
  const std::vector<int> expected = UsesByWalks(*book);
  ASSERT_EQ(expected.size(), 5u);
  // quad 2, blue 2 (one inside the part), unused 0; a 2, b 1.
  EXPECT_EQ(expected, (std::vector<int>{2, 2, 0, 2, 1}));
  StampMaker(TCoreContext::Get()).ClearUseCount();
  StillMaker(TCoreContext::Get()).ClearUseCount();
  for (int p = 0; p < book->Count(); ++p)
    CountPictureUses(*book->Pages(p));
  EXPECT_EQ(Uses(), expected);
}

// A book save stores each page's links and counts its pictures just before
// the page is written: a link from the last page to the first is stored as
// the partner's id, and the counts are those of the walks (the unused
// stamp stays in the store, unused).
TEST_F(PictureUsesTest, ASaveStoresLinksAndCountsPageByPage) {
  TBookTestBook *book = BookOfPictures();
  TTestRect *target = AddTo(book->Pages(0), QStringLiteral("的"), RectPoints(0, 0, 4, 4));
  TTestRect *source = AddTo(book->Pages(2), QStringLiteral("元"), RectPoints(5, 5, 9, 9));
  source->SetLinkedObj(target);
  ASSERT_EQ(source->GetLinkedObj(), target);
  source->EventParam.Click = 0;
  const QString path = BookPath(QStringLiteral("links.lmm"));
  ASSERT_TRUE(book->SaveToFile(path, QString()));
  EXPECT_EQ(source->GetLinkedId(), target->Id());
  EXPECT_EQ(Uses(), (std::vector<int>{2, 2, 0, 2, 1}));

  std::unique_ptr<TBookTestBook> read = Load(path);
  ASSERT_NE(read, nullptr);
  TCommonObj *readSource = nullptr;
  for (int i = 0; i < read->Pages(2)->Count(); ++i)
    if (TCommonObj *obj = read->Pages(2)->Pool()->Items(i); obj->Name == u"元") readSource = obj;
  ASSERT_NE(readSource, nullptr);
  EXPECT_EQ(readSource->GetLinkedId(), target->Id());
}

} // namespace
} // namespace lumora::test
