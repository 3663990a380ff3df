// Pictures used only inside a user part survive saving: the book walk
// counts them, so the writer keeps them in the book.
#include <QFile>
#include <cstdlib>

#include "core/model/CoreContext.h"
#include "core/pictures/StampFactory.h"
#include "core/pictures/StillFactory.h"
#include "tests/core/book/BookTestClasses.h"
#include "tests/kinds/PartKinds.h"
#include "tests/support/FuzzSeeds.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

// Builds a book whose second page holds a user part with one stamp and one still inside it, saves
// the book and loads it again. Both picture makers are reset between the save and the load, so
// what they hold afterwards came out of the saved file. Each maker is also given a picture that no
// object uses, and that one must not come back. The makers and the creating size belong to the
// shared core context, not to the book.
class PartPicturesTest : public BookTest {
protected:
  void SetUp() override {
    BookTest::SetUp();
    ObjClassList().Add<TIterPart>();
  }
  // The file name and the creating size are set before CreateImage runs. The stamp is moved into
  // aCompo, so the pointer handed back is the one AddObj returns and does not own the stamp.
  TTestPictureStamp *AddStampTo(TCustomCompo *aCompo, const QString &aFile) {
    std::unique_ptr<TTestPictureStamp> stamp = NewObject<TTestPictureStamp>();
    stamp->Param.Text = aFile;
    TCoreContext::Get().CreatingStampSize = 40;
    stamp->CreateImage();
    stamp->InitGrabInfo();
    stamp->ReMake();
    stamp->ReName(0);
    return static_cast<TTestPictureStamp *>(aCompo->AddObj(std::move(stamp)));
  }
};

TEST_F(PartPicturesTest, PicturesUsedOnlyInsideAPartAreKeptBySaving) {
  WriteProgramFile(QStringLiteral("quad.png"), QuadrantPng(8, 4));
  WriteProgramFile(QStringLiteral("blue.png"), PlainPng(6, 3, kBlue));
  WriteProgramFile(QStringLiteral("still.png"), PlainPng(5, 2, kRed));
  WriteProgramFile(QStringLiteral("unused.png"), PlainPng(3, 3, kRed));
  TBookTestBook *book = NewBook(2);
  TIterPart *part = static_cast<TIterPart *>(book->Pages(1)->AddObj(NewObject<TIterPart>()));
  part->ReName(0);
  AddStampTo(part, QStringLiteral("quad.png"));
  TStill_ *still =
      StillMaker(TCoreContext::Get())._Create(ProgramPath(QStringLiteral("still.png")));
  ASSERT_NE(still, nullptr);
  AddTo<TBookTestStill>(part, QStringLiteral("写真"), RectPoints(0, 0, 5, 2))->Param.Text =
      still->fFilePath;
  // Added to the page after the part, so it reads back as item 1 and the part as item 0.
  AddTo(book->Pages(1), QStringLiteral("枠"), RectPoints(0, 0, 9, 9))->SetLinkedObj(part);
  // Stored, but used by no object.
  ASSERT_NE(StampMaker(TCoreContext::Get())._Create(QStringLiteral("blue.png")), nullptr);
  ASSERT_NE(StillMaker(TCoreContext::Get())._Create(ProgramPath(QStringLiteral("unused.png"))),
            nullptr);

  const QString path = BookPath(QStringLiteral("part.lmm"));
  // Without a work page the book's thumbnail is empty, which keeps the
  // file small.
  book->WorkPage = nullptr;
  ASSERT_TRUE(book->SaveToFile(path, QString()));
  OfferFuzzSeed(path, QStringLiteral("part_pictures.lmm"));
  // Copied before the still maker is reset, so the check after loading does not go through the
  // still pointer.
  const QString stillPath = still->fFilePath;
  ResetStampMaker(TCoreContext::Get());
  ResetStillMaker(TCoreContext::Get());

  std::unique_ptr<TBookTestBook> back = Load(path);
  ASSERT_TRUE(back);
  // Two stamps and two stills were made before the save; one of each is left.
  ASSERT_EQ(StampMaker(TCoreContext::Get()).Count(), 1);
  EXPECT_EQ(StampMaker(TCoreContext::Get()).Items(0)->FileName(), QStringLiteral("quad.png"));
  ASSERT_EQ(StillMaker(TCoreContext::Get()).Count(), 1);
  EXPECT_EQ(StillMaker(TCoreContext::Get()).Items(0)->fFilePath, stillPath);
  auto *partBack = dynamic_cast<TIterPart *>(back->Pages(1)->Items(0));
  ASSERT_NE(partBack, nullptr);
  EXPECT_EQ(partBack->Count(), 2);
  EXPECT_EQ(back->Pages(1)->Items(1)->GetLinkedObj(), partBack);
}

} // namespace
} // namespace lumora::test
