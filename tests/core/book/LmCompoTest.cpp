// The book file: its sections at their offsets, the round trip of pages,
// objects, links and pictures, the header's version questions, previews,
// failed saves and damaged picture lists.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QtEndian>
#include <functional>
#include <initializer_list>

#include "core/book/LmCompo.h"
#include "core/drawable/DummyDrawObj.h"
#include "core/model/CoreContext.h"
#include "core/model/DrawingsPutOff.h"
#include "core/model/ObjPool.h"
#include "core/pictures/StampFactory.h"
#include "core/pictures/StillFactory.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "core/system/TempFiles.h"
#include "core/system/Utilities.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Picture.h"
#include "platform/text/CodePage932.h"
#include "platform/ui/MessageBox.h"
#include "tests/core/book/BookTestClasses.h"
#include "tests/core/stream/StreamFixture.h"
#include "tests/support/BusyPool.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

const QString kReserveLine = QStringLiteral("－－－－－予備エリア－－－－－５０バイト－－－－－");

int64_t Int64At(const QByteArray &aBytes, int64_t aPos) {
  return qFromLittleEndian<int64_t>(aBytes.constData() + aPos);
}

void PutInt32(QByteArray &aBytes, int64_t aPos, int32_t aValue) {
  qToLittleEndian<int32_t>(aValue, aBytes.data() + aPos);
}

// The bytes of the string (Int32 count, bytes) at aPos.
QByteArray StringAt(const QByteArray &aBytes, int64_t aPos) {
  return aBytes.mid(aPos + 4, Int32At(aBytes, aPos));
}

// The main index of a saved book.
struct MainIndex {
  int64_t at = 0;
  int32_t slot[7] = {};
};

MainIndex MainIndexOf(const QByteArray &aBytes) {
  MainIndex index;
  index.at = 4 + Int32At(aBytes, 0);
  for (int i = 0; i < 7; ++i)
    index.slot[i] = Int32At(aBytes, index.at + 4 * i);
  return index;
}

// A header string, the main index with the page section named at the first
// byte behind it, and a few bytes of page section.
QByteArray HeaderFile(const QString &aHeader) {
  const QByteArray text = ToCp932(aHeader);
  QByteArray bytes = Int32Bytes(int32_t(text.size())) + text;
  const int32_t first = int32_t(bytes.size()) + 28;
  for (int i = 0; i < 7; ++i)
    bytes += Int32Bytes(i == 2 ? first : 0);
  return bytes + QByteArray(16, '\0');
}

class BookFileTest : public BookTest {
protected:
  // A still picture of the program file aFile, stored and placed on aPage;
  // the path the store keeps it under.
  QString PlaceStill(TCustomCompo *aPage, const QString &aFile) {
    TStill_ *still = StillMaker(TCoreContext::Get())._Create(ProgramPath(aFile));
    if (!still) {
      ADD_FAILURE() << "no still picture " << aFile.toStdString();
      return QString();
    }
    AddTo<TBookTestStill>(aPage, QStringLiteral("写真"), RectPoints(0, 100, 30, 110))->Param.Text =
        still->fFilePath;
    return still->fFilePath;
  }
  // Both stores emptied and the program files aFiles removed: a book read
  // now has only its own pictures.
  void ForgetPictures(std::initializer_list<const char *> aFiles) {
    ResetStampMaker(TCoreContext::Get());
    ResetStillMaker(TCoreContext::Get());
    for (const char *file : aFiles)
      QFile::remove(ProgramPath(QString::fromLatin1(file)));
  }
};

// ---- Writing ----

TEST_F(BookFileTest, SavedBookLaysOutItsSectionsAtTheirOffsets) {
  TBookTestBook *book = NewBook(3);
  const QString path = BookPath(QStringLiteral("three.lmm"));
  ASSERT_TRUE(book->SaveToFile(path, QString()));
  const QByteArray f = ReadFile(path);

  // 1 header, 2 main index.
  const QByteArray head = ToCp932(QStringLiteral("Vellumkit Lumora V 3.21 \r\n"));
  EXPECT_EQ(StringAt(f, 0), head);
  const MainIndex index = MainIndexOf(f);
  EXPECT_EQ(index.at, 4 + head.size());

  // 3 description: three empty lines, the page size and the reserve line.
  const QByteArray reserve = ToCp932(kReserveLine);
  EXPECT_EQ(reserve.size(), 50);
  const QByteArray description = QByteArray("\r\n\r\n\r\n800\r\n600\r\n") + reserve + "\r\n";
  EXPECT_EQ(index.slot[0], index.at + 28);
  EXPECT_EQ(StringAt(f, index.slot[0]), description);

  // 4 thumbnail: one tagged picture, up to the page section.
  const int64_t thumb = index.slot[1];
  EXPECT_EQ(thumb, index.slot[0] + 4 + description.size());
  const QByteArray tag = StringAt(f, thumb);
  EXPECT_FALSE(tag.isEmpty());
  EXPECT_EQ(index.slot[2], thumb + 4 + tag.size() + 4 + Int32At(f, thumb + 4 + tag.size()));

  // 5 page section: 3, three offsets, the book record, 3, the pages.
  const int64_t pages = index.slot[2];
  EXPECT_EQ(Int32At(f, pages), 3);
  const int64_t bookRecord = pages + 4 + 12;
  EXPECT_EQ(KindAt(f, bookRecord), QStringLiteral("テスト書籍"));
  const int64_t secondCount = bookRecord + 4 + Int32At(f, bookRecord);
  EXPECT_EQ(Int32At(f, secondCount), 3);
  int64_t expected = secondCount + 4;
  for (int i = 0; i < 3; ++i) {
    const int32_t offset = Int32At(f, pages + 4 + 4 * i);
    if (i == 0) {
      EXPECT_EQ(offset, expected);
    }
    EXPECT_GE(offset, expected) << "page " << i;
    EXPECT_EQ(KindAt(f, offset), QStringLiteral("テスト書籍頁")) << "page " << i;
    expected = offset + 4;
  }

  // 6 stamp list, 7 image list, 8 the (empty) media table.
  EXPECT_EQ(StringAt(f, index.slot[3]), QByteArray("Stamp List V 2.0"));
  EXPECT_EQ(Int32At(f, index.slot[3] + 20), 0);
  EXPECT_EQ(index.slot[4], index.slot[3] + 24);
  EXPECT_EQ(index.slot[5], index.slot[4]);
  EXPECT_EQ(StringAt(f, index.slot[5]), QByteArray("Image List V 2.0"));
  EXPECT_EQ(Int64At(f, index.slot[5] + 20), 12);
  EXPECT_EQ(Int32At(f, index.slot[5] + 28), 0);
  EXPECT_EQ(index.slot[6], index.slot[5] + 32);
  EXPECT_EQ(index.slot[6], f.size());
}

// ---- The round trip ----

TEST_F(BookFileTest, BookReadsBackWithPagesObjectsLinksAndPictures) {
  WriteProgramFile(QStringLiteral("quad.png"), QuadrantPng(40, 20));
  WriteProgramFile(QStringLiteral("blue.png"), PlainPng(12, 6, kBlue));
  WriteProgramFile(QStringLiteral("still.png"), PlainPng(30, 10, kRed));
  TBookTestBook *book = NewBook(3);
  TMetaPage *p1 = book->Pages(1);
  TMetaPage *p2 = book->Pages(2);
  AddTo(book->Pages(0), QStringLiteral("背景"), RectPoints(0, 0, 50, 50));
  TTestRect *target = AddTo(p1, QStringLiteral("的"), RectPoints(10, 10, 40, 40));
  AddTo<TTestConductor>(p1, QStringLiteral("線"), RectPoints(50, 50, 60, 60))->SetLinkedObj(target);
  AddStampTo(p1, QStringLiteral("quad.png"), 100);
  AddStampTo(p2, QStringLiteral("quad.png"), 100);
  AddStampTo(p2, QStringLiteral("blue.png"), 200);
  const QString stillPath = PlaceStill(p2, QStringLiteral("still.png"));
  p1->Param.FaceColor = 0x00FFFF;
  p2->SetPageMove(true);

  const QString path = BookPath(QStringLiteral("trip.lmm"));
  ASSERT_TRUE(book->SaveToFile(path, QString()));
  // The pictures come back from the book, not from their files.
  ForgetPictures({"quad.png", "blue.png", "still.png"});

  QString header;
  std::unique_ptr<TBookTestBook> back = Load(path, &header);
  ASSERT_TRUE(back);
  EXPECT_EQ(header, QStringLiteral("Vellumkit Lumora V 3.21 \r\n"));
  ASSERT_EQ(back->Count(), 3);
  EXPECT_EQ(back->Id(), book->Id());
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    TMetaPage *was = book->Pages(i);
    TMetaPage *is = back->Pages(i);
    EXPECT_EQ(is->Id(), was->Id());
    EXPECT_EQ(is->Name, was->Name);
    EXPECT_EQ(is->Page0(), i == 0 ? nullptr : back->Pages(0));
    EXPECT_EQ(is->PageMove(), i == 2);
    EXPECT_EQ(is->Param.FaceColor, was->Param.FaceColor);
    ASSERT_EQ(is->Count(), was->Count());
    for (int k = 0; k < is->Count(); ++k) {
      EXPECT_EQ(is->Items(k)->Param.ObjName, was->Items(k)->Param.ObjName);
      EXPECT_EQ(is->Items(k)->Id(), was->Items(k)->Id());
      EXPECT_EQ(is->Items(k)->Name, was->Items(k)->Name);
      EXPECT_EQ(is->Items(k)->Polygon(), was->Items(k)->Polygon());
    }
  }
  TCommonObj *conductor = back->Pages(1)->Items(1);
  ASSERT_NE(conductor->GetLinkedObj(), nullptr);
  EXPECT_EQ(conductor->GetLinkedObj(), back->Pages(1)->Items(0));
  EXPECT_EQ(conductor->GetLinkedObj()->Id(), target->Id());

  // Each picture is written once, and both stores hold them again.
  const QByteArray f = ReadFile(path);
  EXPECT_EQ(Int32At(f, MainIndexOf(f).slot[3] + 20), 2);
  ASSERT_EQ(StampMaker(TCoreContext::Get()).Count(), 2);
  EXPECT_EQ(StampMaker(TCoreContext::Get()).Items(0)->FileName(), QStringLiteral("quad.png"));
  EXPECT_EQ(StampMaker(TCoreContext::Get()).Items(1)->FileName(), QStringLiteral("blue.png"));
  ASSERT_EQ(StillMaker(TCoreContext::Get()).Count(), 1);
  EXPECT_EQ(StillMaker(TCoreContext::Get()).Items(0)->fFilePath, stillPath);
  EXPECT_EQ(StillMaker(TCoreContext::Get()).Items(0)->FWidth, 30);
}

// A book read for its first pages only has the pictures of their stamps
// decoding as they are read; the pictures of the pages still in the file,
// and of a book read whole, wait until their page is made. A page made
// with its drawing put off (as a book opened is) has its stamps' pictures
// rendered for their frames beside it: its drawing renders nothing more.
TEST_F(BookFileTest, TheFirstPagesReadStartDecodingTheirStampPictures) {
  WriteProgramFile(QStringLiteral("quad.png"), QuadrantPng(40, 20));
  WriteProgramFile(QStringLiteral("blue.png"), PlainPng(12, 6, kBlue));
  TBookTestBook *book = NewBook(3);
  AddStampTo(book->Pages(1), QStringLiteral("quad.png"), 100);
  AddStampTo(book->Pages(2), QStringLiteral("blue.png"), 100);
  const QString path = BookPath(QStringLiteral("first.lmm"));
  ASSERT_TRUE(book->SaveToFile(path, QString()));
  ForgetPictures({"quad.png", "blue.png"});
  for (const bool firstOnly : {true, false}) {
    SCOPED_TRACE(firstOnly);
    ResetStampMaker(TCoreContext::Get());
    std::unique_ptr<TBookTestBook> back = NewObject<TBookTestBook>();
    SetCurrentBook(back.get());
    back->SetReadFirstPagesOnly(firstOnly);
    QString header;
    ASSERT_TRUE(back->LoadFromFile(path, header));
    back->SetReadFirstPagesOnly(false);
    const TStampMaker &store = StampMaker(TCoreContext::Get());
    EXPECT_FALSE(store.DecodeAsRead);
    ASSERT_NE(store.FindStamp(QStringLiteral("quad.png")), nullptr);
    ASSERT_NE(store.FindStamp(QStringLiteral("blue.png")), nullptr);
    EXPECT_EQ(store.FindStamp(QStringLiteral("quad.png"))->DecodingAhead(), firstOnly);
    EXPECT_FALSE(store.FindStamp(QStringLiteral("blue.png"))->DecodingAhead());

    {
      QObject painted;
      TDrawingsPutOff putOff(TCoreContext::Get(), &painted, nullptr);
      back->Pages(1)->ReMake();
    }
    TStampRenderings &kept = StampMaker(TCoreContext::Get()).Renderings();
    ASSERT_NE(store.FindStamp(QStringLiteral("quad.png"))->Decoded(), nullptr);
    EXPECT_EQ(kept.Count(), 1);
    TBitmap drawn(800, 600);
    drawn.SetPixelFormat(pf32bit);
    back->Pages(1)->Items(0)->Paint(drawn.Canvas());
    EXPECT_EQ(kept.Count(), 1);
    SetCurrentBook(nullptr);
  }
}

// A page painted while the picture of a stamp on it still decodes paints
// what lies under the stamp before the stamp's drawing is made, and what
// lies over it after: the page is the page painted once every drawing is
// made.
TEST_F(BookFileTest, APagePaintsWhatLiesUnderAPictureStillDecodingFirst) {
  // Memos note how many drawings are owed when they are painted.
  ObjClassList().Add<TBookTestMemo>();
  WriteProgramFile(QStringLiteral("quad.png"), QuadrantPng(40, 20));
  TBookTestBook *book = NewBook(2);
  AddTo<TBookTestMemo>(book->Pages(1), QStringLiteral("下"), RectPoints(0, 0, 30, 30));
  AddStampTo(book->Pages(1), QStringLiteral("quad.png"), 100);
  AddTo<TBookTestMemo>(book->Pages(1), QStringLiteral("上"), RectPoints(90, 0, 150, 40));
  const QString path = BookPath(QStringLiteral("under.lmm"));
  ASSERT_TRUE(book->SaveToFile(path, QString()));
  ForgetPictures({"quad.png"});
  QImage painted[2];
  for (const bool settledFirst : {false, true}) {
    SCOPED_TRACE(settledFirst);
    ResetStampMaker(TCoreContext::Get());
    std::unique_ptr<TBookTestBook> back = NewObject<TBookTestBook>();
    SetCurrentBook(back.get());
    // The picture's decoding stays queued until the drawing needs it.
    TBusyPool busy;
    back->SetReadFirstPagesOnly(true);
    QObject shown;
    {
      // Read and made as a book opened is.
      TDrawingsPutOff putOff(TCoreContext::Get(), &shown, nullptr);
      QString header;
      ASSERT_TRUE(back->LoadFromFile(path, header));
      // The stamp alone: the page would make its thumbnail, which draws it.
      back->Pages(1)->Items(1)->ReMake();
    }
    TMetaPage *page = back->Pages(1);
    ASSERT_EQ(OwedDrawings(TCoreContext::Get()), 1);
    if (settledFirst) SettleOwedDrawings(TCoreContext::Get());
    TBitmap drawn(200, 100);
    drawn.SetPixelFormat(pf32bit);
    page->PaintObjects(drawn.Canvas(), TRect{}, 0, -1);
    EXPECT_EQ(OwedDrawings(TCoreContext::Get()), 0);
    auto *under = static_cast<TBookTestMemo *>(page->Items(0));
    auto *over = static_cast<TBookTestMemo *>(page->Items(2));
    EXPECT_EQ(under->OwedWhenPainted, settledFirst ? 0 : 1);
    EXPECT_EQ(over->OwedWhenPainted, 0);
    painted[settledFirst] = drawn.Image();
    SetCurrentBook(nullptr);
  }
  EXPECT_EQ(painted[0], painted[1]);
}

TEST_F(BookFileTest, ABookLargerThanItsReadingWindowsReadsBackWhole) {
  // The file is read through windows of a megabyte: a page section of
  // several, whose records (each with a long text) cross the windows'
  // edges, reads back as it was written, from the file and from memory.
  TBookTestBook *book = NewBook(2);
  QString text;
  for (int i = 0; i < 1500; ++i)
    text += QChar(u'あ' + i % 80);
  for (int k = 0; k < 800; ++k) {
    TTestRect *rect = AddTo(book->Pages(k % 2), QStringLiteral("長い%1").arg(k),
                            RectPoints(k % 700, k % 500, k % 700 + 20, k % 500 + 10));
    rect->Param.Text = text.left(1000 + k);
  }
  const QString path = BookPath(QStringLiteral("large.lmm"));
  ASSERT_TRUE(book->SaveToFile(path, QString()));
  const QByteArray bytes = ReadFile(path);
  ASSERT_GT(bytes.size(), 3 * 1024 * 1024 / 2);

  std::unique_ptr<TBookTestBook> fromFile = Load(path);
  ASSERT_TRUE(fromFile);
  EXPECT_EQ(fromFile->ReadResult, TBookRead::brComplete);
  std::unique_ptr<TBookTestBook> fromMemory = NewObject<TBookTestBook>();
  SetCurrentBook(fromMemory.get());
  TMemoryStream memory;
  memory.SetBytes(bytes);
  QString header;
  ASSERT_TRUE(fromMemory->LoadFromBookStream(memory, QString(), header));
  for (TBookTestBook *back : {fromFile.get(), fromMemory.get()}) {
    ASSERT_EQ(back->Count(), 2);
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(i);
      TMetaPage *was = book->Pages(i);
      TMetaPage *is = back->Pages(i);
      ASSERT_EQ(is->Count(), was->Count());
      for (int k = 0; k < is->Count(); ++k) {
        EXPECT_EQ(is->Items(k)->Param.ObjName, was->Items(k)->Param.ObjName);
        EXPECT_EQ(is->Items(k)->Param.Text, was->Items(k)->Param.Text);
        EXPECT_EQ(is->Items(k)->Id(), was->Items(k)->Id());
        EXPECT_EQ(is->Items(k)->Name, was->Items(k)->Name);
        EXPECT_EQ(is->Items(k)->Polygon(), was->Items(k)->Polygon());
      }
    }
  }
}

// Either save writes only the pictures in use and leaves the others in the
// store.
TEST_F(BookFileTest, PageStateAndOrdinarySavesWriteOnlyUsedPicturesAndKeepTheOthers) {
  WriteProgramFile(QStringLiteral("quad.png"), QuadrantPng(40, 20));
  WriteProgramFile(QStringLiteral("blue.png"), PlainPng(12, 6, kBlue));
  TBookTestBook *book = NewBook(2);
  AddStampTo(book->Pages(1), QStringLiteral("quad.png"), 10);
  ASSERT_NE(StampMaker(TCoreContext::Get())._Create(QStringLiteral("blue.png")), nullptr);
  const QString path = BookPath(QStringLiteral("state.lmm"));

  ASSERT_TRUE(book->SaveToFile(path, QString::fromUtf16(kPageSaveOption)));
  EXPECT_EQ(StampMaker(TCoreContext::Get()).Count(), 2);
  QByteArray f = ReadFile(path);
  EXPECT_TRUE(FromCp932(StringAt(f, 0)).endsWith(QStringLiteral("\r\n頁保存")));
  EXPECT_EQ(Int32At(f, MainIndexOf(f).slot[3] + 20), 1);

  ASSERT_TRUE(book->SaveToFile(path, QString()));
  f = ReadFile(path);
  EXPECT_EQ(Int32At(f, MainIndexOf(f).slot[3] + 20), 1);
  ASSERT_EQ(StampMaker(TCoreContext::Get()).Count(), 2);
  EXPECT_EQ(StampMaker(TCoreContext::Get()).Items(0)->FileName(), QStringLiteral("quad.png"));
}

// Objects taken off the page while the book is saved and put back (as a
// delete or a cut and its undo do) come back with their pictures, though
// the pictures' files are gone: the book saved then is the book saved
// before, with each picture in its place in its list.
TEST_F(BookFileTest, PicturesOfObjectsPutBackAfterASaveAreSavedAsBefore) {
  for (const char *file : {"quad.png", "blue.png"})
    WriteProgramFile(QString::fromLatin1(file), QuadrantPng(40, 20));
  WriteProgramFile(QStringLiteral("still.png"), PlainPng(30, 10, kRed));
  TBookTestBook *book = NewBook(2);
  TMetaPage *page = book->Pages(1);
  AddStampTo(page, QStringLiteral("quad.png"), 10);
  AddStampTo(page, QStringLiteral("blue.png"), 60);
  PlaceStill(page, QStringLiteral("still.png"));
  const QString path = BookPath(QStringLiteral("back.lmm"));
  ASSERT_TRUE(book->SaveToFile(path, QString()));
  // The pictures are the book's alone now.
  ForgetPictures({"quad.png", "blue.png", "still.png"});
  std::unique_ptr<TBookTestBook> back = Load(path);
  ASSERT_TRUE(back);
  ASSERT_TRUE(back->SaveToFile(path, QString()));
  const QByteArray before = ReadFile(path);
  ASSERT_EQ(Int32At(before, MainIndexOf(before).slot[3] + 20), 2);

  // The first stamp and the still leave the page; a save writes the rest.
  TOwnedObjPool *pool = back->Pages(1)->OwnedPool();
  ASSERT_EQ(pool->Count(), 3);
  TCommonObj *const first = pool->Items(0), *const photo = pool->Items(2);
  std::unique_ptr<TCommonObj> heldPhoto = pool->Extract(photo);
  std::unique_ptr<TCommonObj> heldFirst = pool->Extract(first);
  ASSERT_TRUE(back->SaveToFile(path, QString()));
  const QByteArray without = ReadFile(path);
  EXPECT_EQ(Int32At(without, MainIndexOf(without).slot[3] + 20), 1);
  EXPECT_EQ(Int32At(without, MainIndexOf(without).slot[5] + 28), 0);

  pool->Insert(0, std::move(heldFirst));
  pool->Insert(2, std::move(heldPhoto));
  ASSERT_TRUE(back->SaveToFile(path, QString()));
  const QByteArray after = ReadFile(path);
  const MainIndex index = MainIndexOf(after);
  EXPECT_EQ(Int32At(after, index.slot[3] + 20), 2) << "stamp pictures";
  EXPECT_EQ(Int32At(after, index.slot[5] + 28), 1) << "still pictures";
  EXPECT_TRUE(after == before) << "the book differs from the one saved before";
}

// ---- Reading the header ----

TEST_F(BookFileTest, HeaderVersionsAskTheirQuestions) {
  enum Asked { kNone, kOld, kNew };
  struct Case {
    QString header;
    bool answer;
    Asked asked;
    bool read;
    float version;
  };
  const Case cases[] = {
      {QStringLiteral("Vellumkit Lumora V 3.21 \r\n"), true, kNone, true, 3.21f},
      {QStringLiteral("Vellumkit X V 2.0 "), false, kNone, true, 2.0f},
      {QStringLiteral("Vellumkit X V 1.5 "), true, kOld, true, 2.0f},
      {QStringLiteral("Vellumkit X V 1.5 "), false, kOld, false, 1.5f},
      {QStringLiteral("Vellumkit X V abc"), true, kOld, true, 2.0f},
      {QStringLiteral("Vellumkit X V 5.0 "), false, kNew, false, 5.0f},
      {QStringLiteral("Vellumkit X V 5.0 "), true, kNew, true, 5.0f},
      // Single precision: a stored 4.21 lies above 4.21.
      {QStringLiteral("Vellumkit X V 4.21"), true, kNew, true, 4.21f},
      {QStringLiteral("Vellumkit X V 4.2"), true, kNone, true, 4.2f},
      {QStringLiteral("Vellumkit without a version"), true, kNone, false, 2.0f},
      {QStringLiteral("Another program"), true, kOld, true, 2.0f},
      {QStringLiteral("Another program"), false, kOld, false, 0.0f},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.header.toStdString() + (c.answer ? " OK" : " Cancel"));
    QStringList asked;
    SetVersionQuestion(TCoreContext::Get(), [&](const QString &aText) {
      asked << aText;
      return c.answer;
    });
    TMemoryStream stream;
    stream.SetBytes(HeaderFile(c.header));
    std::unique_ptr<TBookTestBook> book = NewObject<TBookTestBook>();
    QString header;
    const uint32_t pages = book->ReadHeader(stream, header, QStringLiteral("/x/本.lmm"));
    EXPECT_EQ(header, c.header);
    EXPECT_EQ(pages != 0, c.read);
    EXPECT_EQ(SysInfo().FileVersion, c.version);
    ASSERT_EQ(asked.size(), c.asked == kNone ? 0 : 1);
    if (c.asked == kOld) {
      EXPECT_EQ(asked[0], OldVersionQuestionText(QStringLiteral("本.lmm")));
    } else if (c.asked == kNew) {
      EXPECT_EQ(asked[0], NewVersionQuestionText(QStringLiteral("本.lmm"), c.version));
    }
  }
  EXPECT_EQ(OldVersionQuestionText(QStringLiteral("a.lmm")),
            QStringLiteral("このファイル(a.lmm)は\n\r以前のバージョンのLumoraで作成された\n\r"
                           "可能性があるため、正しく表示できない場合があります。\n\r"
                           "このファイルを開きますか？"));
  EXPECT_EQ(NewVersionQuestionText(QStringLiteral("a.lmm"), 4.21f),
            QStringLiteral("このファイル(a.lmm)\n\rFile Ver4.21　は\n\r開くことが出来ません。\n\r"
                           "続けますか？"));
}

TEST_F(BookFileTest, DefaultQuestionGoesThroughTheMessageBox) {
  auto box = std::make_unique<TStderrMessageBox>();
  TStderrMessageBox *shown = box.get();
  SetMessageBox(std::move(box));
  TMemoryStream stream;
  stream.SetBytes(HeaderFile(QStringLiteral("Vellumkit X V 1.0 ")));
  std::unique_ptr<TBookTestBook> book = NewObject<TBookTestBook>();
  QString header;
  EXPECT_NE(book->ReadHeader(stream, header, QStringLiteral("old.lmm")), 0u); // OK is the default
  ASSERT_EQ(shown->Shown().size(), 1);
  EXPECT_TRUE(shown->Shown()[0].startsWith(QStringLiteral("このファイル(old.lmm)は")));
}

TEST_F(BookFileTest, PreviewReadsTheThumbnailAndRefusesOtherFiles) {
  TBookTestBook *book = NewBook(2);
  book->WinWidth = 1024;
  const QString path = BookPath(QStringLiteral("preview.lmm"));
  ASSERT_TRUE(book->SaveToFile(path, QString()));

  TFileStream file(path, fmOpenRead);
  std::unique_ptr<TBookTestBook> reader = NewObject<TBookTestBook>();
  TPicture picture;
  reader->LoadFileThumb(file, picture);
  EXPECT_GT(picture.Width(), 0);
  EXPECT_TRUE(reader->GetDescription(file).contains(QStringLiteral("\r\n1024\r\n600\r\n")));

  TMemoryStream other;
  other.SetBytes(HeaderFile(QStringLiteral("Another program")));
  try {
    reader->LoadFileThumb(other, picture);
    ADD_FAILURE() << "no error";
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("これは\"Lumora\"のファイルではありません。"));
  }
}

// ---- Failures ----

TEST_F(BookFileTest, FailedSaveKeepsTheOldFileAndSaysWhy) {
  auto box = std::make_unique<TStderrMessageBox>();
  TStderrMessageBox *shown = box.get();
  SetMessageBox(std::move(box));
  TBookTestBook *book = NewBook(2);
  const QString path = BookPath(QStringLiteral("keep.lmm"));
  ASSERT_TRUE(book->SaveToFile(path, QString()));
  const QByteArray old = ReadFile(path);

  // A page object whose record cannot be written.
  TCommonObj *broken =
      AddTo<TBookTestBroken>(book->Pages(1), QStringLiteral("x"), RectPoints(0, 0, 5, 5));
  EXPECT_FALSE(book->SaveToFile(path, QString()));
  // A folder that does not exist.
  TCommonObj *gone = broken;
  ASSERT_TRUE(book->Pages(1)->RemoveObj(gone));
  EXPECT_FALSE(book->SaveToFile(BookPath(QStringLiteral("none/keep.lmm")), QString()));

  EXPECT_EQ(ReadFile(path), old);
  EXPECT_EQ(shown->Shown(),
            QStringList({msg::CannotSave(path),
                         msg::CannotWrite(BookPath(QStringLiteral("none/keep.lmm")))}));
  EXPECT_TRUE(shown->Shown().at(0).startsWith(QStringLiteral("保存できません。")));
  EXPECT_TRUE(shown->Shown().at(1).startsWith(QStringLiteral("ファイルへ書けません")));
  EXPECT_EQ(QDir(bookDir_.path()).entryList(QDir::Files), QStringList{QStringLiteral("keep.lmm")});
}

// A PNG of noise, which compresses to about its pixels' size.
QByteArray NoisePngForStreamedSave(int aWidth, int aHeight) {
  QImage image(aWidth, aHeight, QImage::Format_RGB32);
  uint32_t state = 12345;
  for (int y = 0; y < aHeight; ++y)
    for (int x = 0; x < aWidth; ++x) {
      state = state * 1664525u + 1013904223u;
      image.setPixel(x, y, state >> 8);
    }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

TEST_F(BookFileTest, SavedFileHoldsTheBytesWrittenInMemoryAndAFailureLateInItKeepsTheOldFile) {
  auto box = std::make_unique<TStderrMessageBox>();
  TStderrMessageBox *shown = box.get();
  SetMessageBox(std::move(box));
  // Pictures larger and smaller than what goes to the file unbuffered, and
  // a page whose records alone take several buffers.
  WriteProgramFile(QStringLiteral("noise.png"), NoisePngForStreamedSave(200, 150));
  WriteProgramFile(QStringLiteral("quad.png"), QuadrantPng(40, 20));
  WriteProgramFile(QStringLiteral("still.png"), NoisePngForStreamedSave(180, 120));
  TBookTestBook *book = NewBook(3);
  TMetaPage *p1 = book->Pages(1);
  for (int i = 0; i < 3000; ++i)
    AddTo(p1, QStringLiteral("枠%1").arg(i), RectPoints(i % 50, i / 50, i % 50 + 9, i / 50 + 9));
  AddStampTo(p1, QStringLiteral("noise.png"), 100);
  AddStampTo(book->Pages(2), QStringLiteral("quad.png"), 100);
  PlaceStill(book->Pages(2), QStringLiteral("still.png"));

  const QString path = BookPath(QStringLiteral("streamed.lmm"));
  ASSERT_TRUE(book->SaveToFile(path, QString()));
  const QByteArray saved = ReadFile(path);
  TMetaStream memory;
  book->SaveToBookStream(memory, QString());
  EXPECT_GT(saved.size(), 512 * 1024);
  EXPECT_TRUE(saved == memory.Bytes())
      << saved.size() << " bytes saved, " << memory.Size() << " in memory";

  // The first page has gone to the file when the second fails.
  AddTo<TBookTestBroken>(book->Pages(2), QStringLiteral("x"), RectPoints(0, 0, 5, 5));
  EXPECT_FALSE(book->SaveToFile(path, QString()));
  EXPECT_TRUE(ReadFile(path) == saved);
  EXPECT_EQ(shown->Shown(), QStringList{msg::CannotSave(path)});
  EXPECT_EQ(QDir(bookDir_.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("streamed.lmm")});
}

TEST_F(BookFileTest, UnreadableFileIsReported) {
  auto box = std::make_unique<TStderrMessageBox>();
  TStderrMessageBox *shown = box.get();
  SetMessageBox(std::move(box));
  std::unique_ptr<TBookTestBook> book = NewObject<TBookTestBook>();
  QString header = QStringLiteral("x");
  const QString missing = BookPath(QStringLiteral("missing.lmm"));
  EXPECT_FALSE(book->LoadFromFile(missing, header));
  EXPECT_TRUE(header.isEmpty());
  EXPECT_EQ(book->ReadResult, TBookRead::brCannotOpen);
  EXPECT_EQ(shown->Shown(), QStringList{QStringLiteral("ファイルを開けません：") + missing});
}

// Damaged picture lists: what can be read is read, the pages always load.
TEST_F(BookFileTest, DamagedPictureListsLoadWhatTheirSectionsHold) {
  WriteProgramFile(QStringLiteral("quad.png"), QuadrantPng(40, 20));
  WriteProgramFile(QStringLiteral("blue.png"), PlainPng(12, 6, kBlue));
  WriteProgramFile(QStringLiteral("still.png"), PlainPng(30, 10, kRed));
  TBookTestBook *book = NewBook(2);
  AddStampTo(book->Pages(1), QStringLiteral("quad.png"), 10);
  AddStampTo(book->Pages(1), QStringLiteral("blue.png"), 100);
  TStill_ *still =
      StillMaker(TCoreContext::Get())._Create(ProgramPath(QStringLiteral("still.png")));
  ASSERT_NE(still, nullptr);
  AddTo<TBookTestStill>(book->Pages(1), QStringLiteral("写真"), RectPoints(0, 0, 9, 9))
      ->Param.Text = still->fFilePath;
  const QString path = BookPath(QStringLiteral("damaged.lmm"));
  ASSERT_TRUE(book->SaveToFile(path, QString()));
  const QByteArray good = ReadFile(path);
  const MainIndex index = MainIndexOf(good);
  const int64_t stamps = index.slot[3] + 20; // the stamp count
  const int64_t stills = index.slot[5] + 28; // the still count
  const int32_t firstStamp = Int32At(good, stamps + 4);
  for (const char *file : {"quad.png", "blue.png", "still.png"})
    QFile::remove(ProgramPath(QString::fromLatin1(file)));

  struct Case {
    const char *what;
    std::function<void(QByteArray &)> damage;
    QStringList stamps;
    int stills;
  };
  const QStringList both = {QStringLiteral("quad.png"), QStringLiteral("blue.png")};
  const Case cases[] = {
      {"intact", [](QByteArray &) {}, both, 1},
      {"stamp count beyond its section",
       [&](QByteArray &f) { PutInt32(f, stamps, 0x7FFFFFFF); },
       {},
       1},
      {"negative stamp count", [&](QByteArray &f) { PutInt32(f, stamps, -3); }, {}, 1},
      // The writer leaves a picture it cannot read as an entry of size 0.
      {"first entry without picture",
       [&](QByteArray &f) { PutInt32(f, firstStamp + 4 + 8, 0); },
       {QStringLiteral("blue.png")},
       1},
      {"second offset outside the section",
       [&](QByteArray &f) { PutInt32(f, stamps + 8, index.slot[5] + 4); },
       {QStringLiteral("quad.png")},
       1},
      {"stamp list of another version",
       [&](QByteArray &f) { f[index.slot[3] + 4 + 13] = '1'; },
       {},
       1},
      {"still count beyond its section", [&](QByteArray &f) { PutInt32(f, stills, 1 << 30); }, both,
       0},
      {"image list length beyond the file",
       [&](QByteArray &f) { PutInt32(f, index.slot[5] + 20, 0x7FFFFFF0); }, both, 1},
      {"main index beyond the file",
       [&](QByteArray &f) {
         PutInt32(f, index.at + 12, 0x7FFFFFF0);
         PutInt32(f, index.at + 20, -1);
       },
       {},
       0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    QByteArray bytes = good;
    c.damage(bytes);
    const QString damaged = BookPath(QStringLiteral("d.lmm"));
    WriteFile(damaged, bytes);
    ResetStampMaker(TCoreContext::Get());
    ResetStillMaker(TCoreContext::Get());
    std::unique_ptr<TBookTestBook> back = Load(damaged);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Count(), 2);
    EXPECT_EQ(back->Pages(1)->Count(), 3);
    QStringList names;
    for (int i = 0; i < StampMaker(TCoreContext::Get()).Count(); ++i)
      names << StampMaker(TCoreContext::Get()).Items(i)->FileName();
    EXPECT_EQ(names, c.stamps);
    EXPECT_EQ(StillMaker(TCoreContext::Get()).Count(), c.stills);
  }
}

TEST_F(BookFileTest, TruncatedBookFailsWithoutCrashing) {
  TBookTestBook *book = NewBook(3);
  AddTo(book->Pages(1), QStringLiteral("a"), RectPoints(0, 0, 10, 10));
  const QString path = BookPath(QStringLiteral("cut.lmm"));
  ASSERT_TRUE(book->SaveToFile(path, QString()));
  const QByteArray good = ReadFile(path);
  for (const qsizetype size :
       {qsizetype(0), qsizetype(3), qsizetype(40), good.size() / 2, good.size() - 30}) {
    SCOPED_TRACE(size);
    TMemoryStream stream;
    stream.SetBytes(good.left(size));
    std::unique_ptr<TBookTestBook> back = NewObject<TBookTestBook>();
    QString header;
    try {
      back->LoadFromBookStream(stream, QString(), header);
    } catch (const Exception &) {
      // Reported to the loader: nothing more to check.
    }
  }
}

// ---- Damaged books ----

// The count in front of the page entries: behind the page offsets and the
// book's own record.
int64_t SecondPageCountAt(const QByteArray &aBytes) {
  const int64_t section = MainIndexOf(aBytes).slot[2];
  const int64_t book = section + 4 + 4 * int64_t(Int32At(aBytes, section));
  return book + 4 + Int32At(aBytes, book);
}

class DamagedBookTest : public BookFileTest {
protected:
  // A saved book of the common page and pages 1 to 3, each holding a
  // figure; answers its bytes.
  QByteArray SaveFourPages(const QString &aPath) {
    TBookTestBook *book = NewBook(4);
    for (int i = 0; i < 4; ++i)
      AddTo(book->Pages(i), QStringLiteral("f%1").arg(i), RectPoints(0, 0, 10, 10));
    EXPECT_TRUE(book->SaveToFile(aPath, QString()));
    return ReadFile(aPath);
  }
};

TEST_F(DamagedBookTest, BookBreakingPartWayKeepsThePagesBeforeTheDamage) {
  const QString path = BookPath(QStringLiteral("book.lmm"));
  const QByteArray good = SaveFourPages(path);
  const int64_t page2 = PageAt(good, 2);
  struct Case {
    const char *what;
    std::function<QByteArray(QByteArray)> spoil;
    int pagesRead;
  };
  const Case cases[] = {
      {"whole", [](QByteArray b) { return b; }, 4},
      {"cut inside page 2", [&](QByteArray b) { return b.left(page2 + 40); }, 2},
      {"page 2's record size is negative",
       [&](QByteArray b) {
         PutInt32(b, page2, -16);
         return b;
       },
       2},
      {"an object record on page 2 runs past its page",
       [&](QByteArray b) {
         // Page 2's own record, its object count, then the figure's entry.
         PutInt32(b, page2 + 4 + Int32At(b, page2) + 4, 0x7FFF0000);
         return b;
       },
       2},
      {"the count in front of the pages says 2",
       [&](QByteArray b) {
         PutInt32(b, SecondPageCountAt(b), 2);
         return b;
       },
       2},
      {"the count in front of the pages says 9",
       [&](QByteArray b) {
         PutInt32(b, SecondPageCountAt(b), 9);
         return b;
       },
       4},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const QString damaged = BookPath(QStringLiteral("damaged.lmm"));
    WriteFile(damaged, c.spoil(good));
    std::unique_ptr<TBookTestBook> book = Load(damaged);
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->PagesRead, c.pagesRead);
    EXPECT_EQ(book->Count(), c.pagesRead);
    const bool whole = std::string(c.what) == "whole";
    EXPECT_EQ(book->ReadResult, whole ? TBookRead::brComplete : TBookRead::brDamaged);
    EXPECT_EQ(book->DamagedFile, whole ? QString() : damaged);
    // The pages read are whole.
    for (int i = 0; i < book->Count(); ++i)
      EXPECT_EQ(book->Pages(i)->Count(), 1) << i;
  }
}

TEST_F(DamagedBookTest, SavingOverTheDamagedFileAsksAndByDefaultSavesBeside) {
  const QString path = BookPath(QStringLiteral("算数.lmm"));
  const QByteArray good = SaveFourPages(path);
  const QByteArray cut = good.left(PageAt(good, 2) + 40);
  struct Case {
    TDamagedSave answer;
    bool saved;
    bool replaced;
  };
  const Case cases[] = {
      {TDamagedSave::dsBeside, true, false},
      {TDamagedSave::dsReplace, true, true},
      {TDamagedSave::dsCancel, false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(int(c.answer));
    for (const QString &name : QDir(bookDir_.path()).entryList(QDir::Files))
      QFile::remove(bookDir_.filePath(name));
    WriteFile(path, cut);
    std::unique_ptr<TBookTestBook> book = Load(path);
    ASSERT_NE(book, nullptr);
    ASSERT_EQ(book->ReadResult, TBookRead::brDamaged);
    SysInfo().FileName = path;
    QStringList asked;
    SetDamagedSaveQuestion(TCoreContext::Get(), [&](const QString &aFile, const QString &aBeside) {
      asked << aFile << aBeside;
      return c.answer;
    });
    const QString beside = BookPath(QStringLiteral("算数（読込分）.lmm"));
    EXPECT_EQ(book->SaveToFile(path, QString()), c.saved);
    SetDamagedSaveQuestion(TCoreContext::Get(), {});
    EXPECT_EQ(asked, (QStringList{path, beside}));
    EXPECT_EQ(ReadFile(path) == cut, !c.replaced);
    EXPECT_EQ(QFile::exists(beside), c.answer == TDamagedSave::dsBeside);
    if (c.answer == TDamagedSave::dsBeside) {
      EXPECT_EQ(SysInfo().FileName, beside);
      std::unique_ptr<TBookTestBook> back = Load(beside);
      ASSERT_NE(back, nullptr);
      EXPECT_EQ(back->ReadResult, TBookRead::brComplete);
      EXPECT_EQ(back->Count(), 2);
      // Saving over the damaged file again still asks; a second name is
      // found beside the first.
      EXPECT_EQ(TLmCompo::BesideName(path), BookPath(QStringLiteral("算数（読込分2）.lmm")));
      EXPECT_TRUE(book->SaveToFile(path, QString()));
      EXPECT_EQ(ReadFile(path), cut);
    }
    if (c.answer == TDamagedSave::dsReplace) {
      // The file holds the whole book now: the next save asks nothing.
      EXPECT_TRUE(book->DamagedFile.isEmpty());
      asked.clear();
      EXPECT_TRUE(book->SaveToFile(path, QString()));
      EXPECT_TRUE(asked.isEmpty());
    }
  }
  // Through the message box the default button saves beside.
  for (const QString &name : QDir(bookDir_.path()).entryList(QDir::Files))
    QFile::remove(bookDir_.filePath(name));
  WriteFile(path, cut);
  std::unique_ptr<TBookTestBook> book = Load(path);
  ASSERT_NE(book, nullptr);
  auto box = std::make_unique<TStderrMessageBox>();
  TStderrMessageBox *shown = box.get();
  SetMessageBox(std::move(box));
  EXPECT_TRUE(book->SaveToFile(path, QString()));
  EXPECT_EQ(shown->Shown(), QStringList{msg::DamagedSaveQuestion(
                                path, BookPath(QStringLiteral("算数（読込分）.lmm")))});
  EXPECT_EQ(ReadFile(path), cut);
}

TEST_F(DamagedBookTest, StraySaveFilesOfTheBookGoWhenItIsOpenedOrSaved) {
  const QString path = BookPath(QStringLiteral("book.lmm"));
  SaveFourPages(path);
  const QString stray = path + QStringLiteral(".lumora-save-AbC123");
  const QString other = BookPath(QStringLiteral("other.lmm.lumora-save-AbC123"));
  for (const bool open : {true, false}) {
    WriteFile(stray, "x");
    WriteFile(other, "x");
    if (open) {
      ASSERT_NE(Load(path), nullptr);
    } else {
      std::unique_ptr<TBookTestBook> book = Load(path);
      QFile::remove(stray);
      WriteFile(stray, "x");
      ASSERT_TRUE(book->SaveToFile(path, QString()));
    }
    EXPECT_FALSE(QFile::exists(stray)) << open;
    EXPECT_TRUE(QFile::exists(other)) << open;
  }
}

// An object of a kind no class bears is kept as read, also after the page
// was shown (which re-makes it) and saved, on a page and on the common page.
TEST_F(DamagedBookTest, UnknownKindIsWrittenBackByteForByte) {
  TBookTestBook *book = NewBook(2);
  std::vector<TRealPoint> eight;
  for (int i = 0; i < 8; ++i)
    eight.push_back({10.0 + 5 * i, 20.0 + (i % 2) * 7});
  for (int i = 0; i < 2; ++i)
    AddTo(book->Pages(i), QStringLiteral("u%1").arg(i), eight);
  const QString path = BookPath(QStringLiteral("unknown.lmm"));
  ASSERT_TRUE(book->SaveToFile(path, QString()));
  // The figure's kind becomes one this program does not know (the same
  // number of bytes, so every offset stays).
  QByteArray bytes = ReadFile(path);
  bytes.replace(ToCp932(QStringLiteral("テスト矩形")), ToCp932(QStringLiteral("未知の種類")));
  WriteFile(path, bytes);

  auto records = [](TBookTestBook &aBook) {
    QList<QByteArray> found;
    for (int i = 0; i < 2; ++i) {
      auto *kept = dynamic_cast<TDummyDrawObj *>(aBook.Pages(i)->Pool()->Items(0));
      EXPECT_NE(kept, nullptr);
      if (kept) found << kept->StoredRecord();
    }
    return found;
  };
  std::unique_ptr<TBookTestBook> first = Load(path);
  ASSERT_NE(first, nullptr);
  const QList<QByteArray> read = records(*first);
  first->SetPage(1);
  first->WorkPage->ReMake();
  TBitmap shown(800, 600);
  first->Paint(shown.Canvas());
  const QString again = BookPath(QStringLiteral("again.lmm"));
  ASSERT_TRUE(first->SaveToFile(again, QString()));
  std::unique_ptr<TBookTestBook> second = Load(again);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(records(*second), read);
  for (const QByteArray &record : read)
    EXPECT_TRUE(bytes.contains(record));
}

// A save made while the media table is still being extracted counts the
// files in use only once the extraction has ended: a file no object uses
// is not written back.
TEST_F(BookFileTest, SaveDuringTheMediaExtractionWritesOnlyFilesInUse) {
  TTempFileList::Construct(TCoreContext::Get(), bookDir_.path() + QStringLiteral("/data"),
                           QStringLiteral("Temp"), bookDir_.path() + u'/');
  struct FreeList {
    ~FreeList() { TCoreContext::Get().Free<TTempFileList>(); }
  } freeList;
  NewBook(2);
  const QString path = BookPath(QStringLiteral("media.lmm"));
  ASSERT_TRUE(books_.back()->SaveToFile(path, QString()));
  QByteArray bytes = ReadFile(path);
  ASSERT_EQ(MainIndexOf(bytes).slot[6], bytes.size()); // an empty media table
  // One entry that no object of the book uses.
  const QByteArray name = ToCp932(QStringLiteral("unused.wav"));
  bytes += Int32Bytes(int32_t(name.size())) + name + Int32Bytes(5) + QByteArray("RIFF!");
  WriteFile(path, bytes);

  std::unique_ptr<TBookTestBook> book = Load(path);
  ASSERT_NE(book, nullptr);
  // No event was handled since: the extraction waits for the main thread.
  ASSERT_TRUE(TempFileList().ThreadRunning());
  const QString again = BookPath(QStringLiteral("again.lmm"));
  ASSERT_TRUE(book->SaveToFile(again, QString()));
  EXPECT_FALSE(TempFileList().ThreadRunning());
  EXPECT_EQ(TempFileList().IndexOfName(QStringLiteral("unused.wav")), 0);
  const QByteArray saved = ReadFile(again);
  EXPECT_EQ(MainIndexOf(saved).slot[6], saved.size());
}

// Only the entries of the media table become files in the temporary media
// folder: a book cut before its table, or whose table position points at
// another section, extracts nothing (the thumbnail behind the description
// was once taken for an entry named after its picture format).
TEST_F(DamagedBookTest, OnlyTheMediaTableIsExtracted) {
  TTempFileList::Construct(TCoreContext::Get(), bookDir_.path() + QStringLiteral("/data"),
                           QStringLiteral("Temp"), bookDir_.path() + u'/');
  struct FreeList {
    ~FreeList() { TCoreContext::Get().Free<TTempFileList>(); }
  } freeList;
  TTempFileList &list = TempFileList();
  ASSERT_FALSE(list.TempPath().isEmpty());
  const QString path = BookPath(QStringLiteral("media.lmm"));
  QByteArray good = SaveFourPages(path);
  const MainIndex index = MainIndexOf(good);
  ASSERT_EQ(index.slot[6], good.size()); // the table starts at the end
  const QByteArray name = ToCp932(QStringLiteral("bell.wav"));
  good += Int32Bytes(int32_t(name.size())) + name + Int32Bytes(5) + QByteArray("RIFF!");
  const QStringList bell = {QStringLiteral("bell.wav")};

  struct Case {
    const char *what;
    std::function<QByteArray(QByteArray)> spoil;
    QStringList extracted;
  };
  const Case cases[] = {
      {"whole", [](QByteArray b) { return b; }, bell},
      {"cut inside page 2", [&](QByteArray b) { return b.left(PageAt(b, 2) + 40); }, {}},
      {"cut inside the image list", [&](QByteArray b) { return b.left(index.slot[5] + 10); }, {}},
      {"no table position: the table follows the lists",
       [&](QByteArray b) {
         PutInt32(b, index.at + 4 * 6, 0);
         return b;
       },
       bell},
      {"table position beyond the file: the table follows the lists",
       [&](QByteArray b) {
         PutInt32(b, index.at + 4 * 6, 0x7FFFFFF0);
         return b;
       },
       bell},
      {"no table position and no lists: the thumbnail follows the description",
       [&](QByteArray b) {
         for (int slot = 3; slot <= 6; ++slot)
           PutInt32(b, index.at + 4 * slot, 0);
         return b;
       },
       {}},
      {"table position at the thumbnail",
       [&](QByteArray b) {
         PutInt32(b, index.at + 4 * 6, index.slot[1]);
         return b;
       },
       {}},
      {"table position at the image list",
       [&](QByteArray b) {
         PutInt32(b, index.at + 4 * 6, index.slot[5]);
         return b;
       },
       {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    list.ClearTemp();
    const QString book = BookPath(QStringLiteral("spoilt.lmm"));
    WriteFile(book, c.spoil(good));
    ASSERT_NE(Load(book), nullptr);
    list.WaitThread();
    EXPECT_EQ(QDir(list.TempPath()).entryList(QDir::Files | QDir::Hidden, QDir::Name), c.extracted);
    QStringList listed;
    for (const TTempFile &file : list.FileList())
      listed << file.Name;
    EXPECT_EQ(listed, c.extracted);
  }
}

} // namespace
} // namespace lumora::test
