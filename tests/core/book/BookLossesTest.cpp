// A damaged book never reads as complete: a cut or a damaged record inside
// a page, a user part, the stamp list, the image list or the media table
// marks it damaged and counts what was lost, keeps what was read, and its
// message says so.
#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <functional>

#include "core/book/BookMessages.h"
#include "core/book/LmCompo.h"
#include "core/drawable/DummyDrawObj.h"
#include "core/model/CoreContext.h"
#include "core/pictures/StampFactory.h"
#include "core/pictures/StillFactory.h"
#include "core/system/TempFiles.h"
#include "platform/system/Exception.h"
#include "platform/system/Stream.h"
#include "tests/core/book/BookTestClasses.h"
#include "tests/core/stream/StreamFixture.h"
#include "tests/kinds/PartKinds.h"
#include "tests/support/BookLists.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

// Where the parts of a page entry lie.
struct PageLayout {
  int64_t count = 0;  // the object count behind the page's own record
  int64_t part = 0;   // the user part's entry
  int64_t holder = 0; // the system-object holder's record
};

// The layout of the page entry at aAt, whose objects are leaves but for
// user parts of leaves.
PageLayout LayoutOf(const QByteArray &aBytes, int64_t aAt) {
  PageLayout layout;
  layout.count = aAt + 4 + Int32At(aBytes, aAt);
  int64_t at = layout.count + 4;
  for (int32_t i = Int32At(aBytes, layout.count); i > 0; --i) {
    const bool part = KindAt(aBytes, at) == QStringLiteral("テスト部品");
    if (part) layout.part = at;
    at += 4 + Int32At(aBytes, at);
    if (!part) continue;
    const int32_t members = Int32At(aBytes, at);
    at += 4;
    for (int32_t k = 0; k < members; ++k)
      at += 4 + Int32At(aBytes, at);
  }
  layout.holder = at;
  return layout;
}

// The end of the stored string at aAt.
int64_t StringEndAt(const QByteArray &aBytes, int64_t aAt) {
  return aAt + 4 + Int32At(aBytes, aAt);
}

// The offset of the name's byte count in an object record: behind the
// size, the version, the kind, the parameter block and its text, the
// constant and the id.
int64_t NameAt(const QByteArray &aBytes, int64_t aRecord) {
  int64_t at = StringEndAt(aBytes, aRecord + 8); // the kind
  at += 4 + 48;                                  // the block's size and the block
  at = StringEndAt(aBytes, at);                  // its text
  return at + 4 + 8;                             // the constant and the id
}

// The offset of the polygon's byte count in an object record: behind the
// name.
int64_t PolygonAt(const QByteArray &aBytes, int64_t aRecord) {
  return StringEndAt(aBytes, NameAt(aBytes, aRecord));
}

// A sound "テスト効果音": its value is the name of its media file, which a
// saved book embeds.
class TLossSound : public TTestRect {
  LUMORA_OBJECT(TLossSound, TTestRect)
public:
  static TObjInfo GetObjInfo() {
    TObjInfo info = TTestRect::GetObjInfo();
    info.Name = QStringLiteral("テスト効果音");
    info.ActType = {atShow, awSound};
    return info;
  }
  bool Value(const QString &aCommand, QVariantList &aArg) override {
    if (aCommand != QStringView(kValueCommand)) return TTestRect::Value(aCommand, aArg);
    aArg = {Param.Text};
    return true;
  }

protected:
  TLossSound() : TTestRect(DefaultParam(QStringLiteral("テスト効果音"))) {}
};

class BookLossesTest : public BookTest {
protected:
  void SetUp() override {
    BookTest::SetUp();
    ObjClassList().Add<TIterPart>();
    ObjClassList().Add<TLossSound>();
    TTempFileList::Construct(TCoreContext::Get(), bookDir_.path() + QStringLiteral("/data"),
                             QStringLiteral("Temp"), programDir_.path() + u'/');
  }
  void TearDown() override {
    TempFileList().WaitThread();
    TCoreContext::Get().Free<TTempFileList>();
    BookTest::TearDown();
  }

  void AddStillTo(TCustomCompo *aPage, const QString &aFile, double aX) {
    TStill_ *still = StillMaker(TCoreContext::Get())._Create(ProgramPath(aFile));
    ASSERT_NE(still, nullptr);
    AddTo<TBookTestStill>(aPage, aFile, RectPoints(aX, 100, aX + 30, 110))->Param.Text =
        still->fFilePath;
  }

  // A book of the common page and pages 1 to 3: page 1 holds a figure and
  // two stamps, page 2 a figure and two still pictures, page 3 a figure, a
  // user part of two figures and a sound whose file the book embeds. A
  // small book has one page, with a figure, one stamp, one still picture,
  // a part of one figure and the sound. Saved as aName; answers the file's
  // bytes.
  QByteArray SaveBook(const QString &aName, bool aSmall = false) {
    WriteProgramFile(QStringLiteral("quad.png"), QuadrantPng(8, 4));
    WriteProgramFile(QStringLiteral("blue.png"), PlainPng(6, 3, kBlue));
    WriteProgramFile(QStringLiteral("red.png"), PlainPng(5, 2, kRed));
    WriteProgramFile(QStringLiteral("yellow.png"), PlainPng(4, 4, kYellow));
    WriteProgramFile(QStringLiteral("bell.wav"), QByteArray("RIFF----WAVEfmt "));
    TBookTestBook *book = NewBook(aSmall ? 2 : 4);
    const int last = book->Count() - 1;
    for (int i = 1; i <= last; ++i)
      AddTo(book->Pages(i), QStringLiteral("f%1").arg(i), RectPoints(0, 0, 10, 10));
    AddStampTo(book->Pages(1), QStringLiteral("quad.png"), 20);
    if (!aSmall) AddStampTo(book->Pages(1), QStringLiteral("blue.png"), 80);
    AddStillTo(book->Pages(std::min(2, last)), QStringLiteral("red.png"), 0);
    if (!aSmall) AddStillTo(book->Pages(2), QStringLiteral("yellow.png"), 50);
    auto *part = static_cast<TIterPart *>(book->Pages(last)->AddObj(NewObject<TIterPart>()));
    part->ReName(0);
    part->SetPoly(RectPoints(100, 100, 140, 150));
    AddTo(part, QStringLiteral("m1"), RectPoints(100, 100, 120, 120));
    if (!aSmall) AddTo(part, QStringLiteral("m2"), RectPoints(120, 130, 140, 150));
    AddTo<TLossSound>(book->Pages(last), QStringLiteral("音"), RectPoints(200, 0, 210, 10))
        ->Param.Text = QStringLiteral("bell.wav");
    // Without a work page the book's thumbnail is empty, which keeps the
    // file small.
    book->WorkPage = nullptr;
    const QString path = BookPath(aName);
    EXPECT_TRUE(book->SaveToFile(path, QString()));
    saved_ = book;
    return ReadFile(path);
  }

  // aBytes written to aPath and read into a book from empty stores; null
  // when it could not be read.
  std::unique_ptr<TBookTestBook> LoadFresh(const QString &aPath, const QByteArray &aBytes) {
    ResetStampMaker(TCoreContext::Get());
    ResetStillMaker(TCoreContext::Get());
    TempFileList().ClearTemp();
    WriteFile(aPath, aBytes);
    return Load(aPath);
  }

  // The same, where the book must read as damaged.
  std::unique_ptr<TBookTestBook> LoadDamaged(const QString &aPath, const QByteArray &aBytes) {
    std::unique_ptr<TBookTestBook> book = LoadFresh(aPath, aBytes);
    if (!book) return nullptr;
    EXPECT_EQ(book->ReadResult, TBookRead::brDamaged);
    EXPECT_EQ(book->DamagedFile, aPath);
    return book;
  }

  // Whether saving aBook over aPath asks first (answered Cancel, nothing is
  // saved).
  static bool AsksBeforeReplacing(TBookTestBook &aBook, const QString &aPath) {
    bool asked = false;
    SetDamagedSaveQuestion(TCoreContext::Get(), [&](const QString &, const QString &) {
      asked = true;
      return TDamagedSave::dsCancel;
    });
    const bool saved = aBook.SaveToFile(aPath, QString());
    SetDamagedSaveQuestion(TCoreContext::Get(), {});
    return asked && !saved;
  }

  TBookTestBook *saved_ = nullptr;
};

TEST_F(BookLossesTest, DamageInsideAnySectionIsToldWithWhatWasLost) {
  const QByteArray good = SaveBook(QStringLiteral("good.lmm"));
  const int64_t media = SlotOf(good, 6);
  ASSERT_LT(media, good.size()); // the sound's file is embedded
  ASSERT_EQ(Int32At(good, SlotOf(good, 3) + 20), 2);
  ASSERT_EQ(Int32At(good, SlotOf(good, 5) + 28), 2);
  const PageLayout page3 = LayoutOf(good, PageAt(good, 3));
  ASSERT_NE(page3.part, 0);
  ASSERT_EQ(KindAt(good, page3.holder), QStringLiteral("SysObjesホルダ"));
  const QString path = BookPath(QStringLiteral("算数.lmm"));
  const QString head = QStringLiteral("このファイルは壊れています。\n") + path + u'\n';

  struct Case {
    const char *what;
    std::function<QByteArray(QByteArray)> spoil;
    int pagesRead;      // the common page included
    TBookLosses lost;   // besides the pages
    int stamps, stills; // in the stores afterwards
    QString message;    // behind the file's line
  };
  // A cut among the pages loses the lists behind them too: the pictures
  // the pages read name.
  const TBookLosses pagesCut{.Pictures = 4, .FileCut = true};
  const QString twoPages = QStringLiteral("全3ページのうち、2ページまで読み込みました。") +
                           QStringLiteral("\n読み込めなかったもの：絵（スタンプ・静止画）4枚");
  auto cut = [](int64_t aAt) { return [aAt](QByteArray b) { return b.left(aAt); }; };
  const Case cases[] = {
      {"cut inside page 3's holder", cut(page3.holder + 10), 3, pagesCut, 0, 0, twoPages},
      {"cut inside page 3's object count", cut(page3.count + 2), 3, pagesCut, 0, 0, twoPages},
      {"cut inside the user part's record", cut(page3.part + 30), 3, pagesCut, 0, 0, twoPages},
      {"damage inside the user part's record",
       [&](QByteArray b) {
         // The polygon's byte count claims far more than the record holds.
         qToLittleEndian<int32_t>(0x7FFFFFF0, b.data() + PolygonAt(b, page3.part));
         return b;
       },
       4, TBookLosses{.Objects = 1}, 2, 2,
       QStringLiteral("全3ページを読み込みました。\n読み込めなかったもの：オブジェクト1個")},
      // The lists behind the cut are lost whole: what the pages read name
      // of them is what is missing.
      {"cut inside the stamp list", cut(SlotOf(good, 3) + 40), 4,
       TBookLosses{.Pictures = 4, .Media = 1, .FileCut = true}, 0, 0,
       QStringLiteral("全3ページを読み込みました。\n読み込めなかったもの：絵（スタンプ・静止画）"
                      "4枚、音声・動画ファイル1個")},
      {"cut inside the image list", cut(SlotOf(good, 5) + 60), 4,
       TBookLosses{.Pictures = 2, .Media = 1, .FileCut = true}, 2, 0,
       QStringLiteral("全3ページを読み込みました。\n読み込めなかったもの：絵（スタンプ・静止画）"
                      "2枚、音声・動画ファイル1個")},
      {"cut inside the media table", cut(media + 20), 4, TBookLosses{.Media = 1}, 2, 2,
       QStringLiteral("全3ページを読み込みました。\n読み込めなかったもの：音声・動画ファイル1個")},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<TBookTestBook> book = LoadDamaged(path, c.spoil(good));
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->PagesStored, 4);
    EXPECT_EQ(book->PagesRead, c.pagesRead);
    EXPECT_EQ(book->Lost, c.lost);
    EXPECT_EQ(StampMaker(TCoreContext::Get()).Count(), c.stamps);
    EXPECT_EQ(StillMaker(TCoreContext::Get()).Count(), c.stills);
    // Every page read keeps all its objects, the damaged part as the
    // placeholder keeping its entry.
    ASSERT_EQ(book->Count(), c.pagesRead);
    for (int i = 0; i < book->Count(); ++i)
      EXPECT_EQ(book->Pages(i)->Count(), saved_->Pages(i)->Count()) << i;
    if (c.lost.Objects > 0) {
      auto *kept = dynamic_cast<TDummyDrawObj *>(book->Pages(3)->Items(1));
      ASSERT_NE(kept, nullptr);
      EXPECT_TRUE(kept->Unreadable());
    }
    EXPECT_EQ(msg::DamagedPartly(path, book->PagesRead - 1, book->PagesStored - 1, book->Lost),
              head + c.message);
    // Saving over the file asks first.
    EXPECT_TRUE(AsksBeforeReplacing(*book, path));
  }
  // The whole book reads complete, with nothing lost.
  ResetStampMaker(TCoreContext::Get());
  ResetStillMaker(TCoreContext::Get());
  TempFileList().ClearTemp();
  WriteFile(path, good);
  std::unique_ptr<TBookTestBook> whole = Load(path);
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(whole->ReadResult, TBookRead::brComplete);
  EXPECT_EQ(whole->Lost, TBookLosses{});
  EXPECT_EQ(StampMaker(TCoreContext::Get()).Count(), 2);
  EXPECT_EQ(StillMaker(TCoreContext::Get()).Count(), 2);

  // A book of no pictures and no media cut inside its (empty) lists lost
  // nothing but the end of its file, and says so.
  TBookTestBook *plain = NewBook(2);
  AddTo(plain->Pages(1), QStringLiteral("f"), RectPoints(0, 0, 10, 10));
  plain->WorkPage = nullptr;
  ASSERT_TRUE(plain->SaveToFile(path, QString()));
  const QByteArray bytes = ReadFile(path);
  WriteFile(path, bytes.left(SlotOf(bytes, 5) + 10));
  std::unique_ptr<TBookTestBook> cutPlain = Load(path);
  ASSERT_NE(cutPlain, nullptr);
  EXPECT_EQ(cutPlain->ReadResult, TBookRead::brDamaged);
  EXPECT_EQ(cutPlain->Lost, TBookLosses{.FileCut = true});
  EXPECT_EQ(
      msg::DamagedPartly(path, cutPlain->PagesRead - 1, cutPlain->PagesStored - 1, cutPlain->Lost),
      head + QStringLiteral("全1ページを読み込みました。\n"
                            "ファイルの終わりが欠けていますが、中身はすべて読み込みました。"));
}

// A page whose own record or holder cannot be read, a still picture whose
// name is longer than any, a user part whose count runs past its page and
// a print-layout record whose kind cannot be read: each is damage told with
// what it cost, and the rest of the book is read.
TEST_F(BookLossesTest, UnreadableRecordsAreToldAndTheRestIsRead) {
  const QByteArray good = SaveBook(QStringLiteral("small.lmm"), true);
  const PageLayout page1 = LayoutOf(good, PageAt(good, 1));
  ASSERT_NE(page1.part, 0);
  ASSERT_EQ(KindAt(good, page1.holder), QStringLiteral("SysObjesホルダ"));
  // The holder's first object, behind its record and its count.
  const int64_t print = page1.holder + 4 + Int32At(good, page1.holder) + 4;
  ASSERT_EQ(KindAt(good, print), QStringLiteral("印刷設定"));
  // The first still entry: behind the head, the length and the count.
  const int64_t images = SlotOf(good, 5);
  const int64_t still = Int32At(good, images + 20 + 8 + 4);
  // The stamp's picture: the checksum of its PNG header chunk, behind the
  // chunk's 4 bytes of type and 13 of data.
  const qsizetype stampHeader = good.indexOf("IHDR", SlotOf(good, 3));
  ASSERT_GT(stampHeader, 0);
  ASSERT_LT(stampHeader, SlotOf(good, 5));
  const QString path = BookPath(QStringLiteral("算数.lmm"));
  const QString head = QStringLiteral("このファイルは壊れています。\n") + path +
                       QStringLiteral("\n全1ページを読み込みました。\n読み込めなかったもの：");

  // aValue as the Int32 at aAt.
  auto spoil = [](int64_t aAt, int32_t aValue) {
    return [aAt, aValue](QByteArray b) {
      qToLittleEndian<int32_t>(aValue, b.data() + aAt);
      return b;
    };
  };
  constexpr int32_t kPastAll = 0x7FFFFFF0;
  struct Case {
    const char *what;
    std::function<QByteArray(QByteArray)> spoil;
    TBookLosses lost;
    int objects;   // on page 1 afterwards
    int notes;     // of them, the notes of objects that could not be read
    bool standIn;  // page 1 stands in for its entry, holding one note
    int stills;    // in the store afterwards
    QString what2; // the message's line of what was lost
  };
  const Case cases[] = {
      {"the page's own record", spoil(NameAt(good, PageAt(good, 1)), kPastAll),
       TBookLosses{.Pages = 1}, 1, 0, true, 1, QStringLiteral("1ページ分の中身")},
      {"the page's holder record", spoil(NameAt(good, page1.holder), kPastAll),
       TBookLosses{.Pages = 1}, 1, 0, true, 1, QStringLiteral("1ページ分の中身")},
      // Read as the older layout, the entry's frame and size then fall on
      // the path's bytes: a size of 0 there reads a still without a path.
      {"a still name longer than any",
       [&](QByteArray b) { return spoil(still + 32, 0)(spoil(still + 8, 100001)(b)); },
       TBookLosses{.Pictures = 1}, 5, 0, false, 0, QStringLiteral("絵（スタンプ・静止画）1枚")},
      // The part takes the sound behind it: both are kept in its note.
      {"a part's count past its page", spoil(page1.part + 4 + Int32At(good, page1.part), 100),
       TBookLosses{.Objects = 2}, 4, 1, false, 1, QStringLiteral("オブジェクト2個")},
      // A picture is checked as far as its header tells without decoding
      // it: one that fails is lost as the book opens, not when first drawn.
      {"a stamp picture whose header does not read",
       [&](QByteArray b) {
         b[stampHeader + 4 + 13] = char(b[stampHeader + 4 + 13] ^ 0x55);
         return b;
       },
       TBookLosses{.Pictures = 1}, 5, 0, false, 1, QStringLiteral("絵（スタンプ・静止画）1枚")},
      // The print layout's note stands in the page's holder.
      {"the print layout's kind", spoil(print + 8, kPastAll), TBookLosses{.Objects = 1}, 5, 0,
       false, 1, QStringLiteral("オブジェクト1個")},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const QByteArray spoilt = c.spoil(good);
    std::unique_ptr<TBookTestBook> book = LoadDamaged(path, spoilt);
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->PagesRead, 2);
    EXPECT_EQ(book->Lost, c.lost);
    EXPECT_EQ(StillMaker(TCoreContext::Get()).Count(), c.stills);
    EXPECT_EQ(msg::DamagedPartly(path, book->PagesRead - 1, book->PagesStored - 1, book->Lost),
              head + c.what2);
    ASSERT_EQ(book->Count(), 2);
    TMetaPage *page = book->Pages(1);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Count(), c.objects);
    if (c.standIn) {
      // The note names the page's kind and keeps the entry's bytes.
      auto *note = dynamic_cast<TDummyDrawObj *>(page->Items(0));
      ASSERT_NE(note, nullptr);
      EXPECT_TRUE(note->Unreadable());
      EXPECT_EQ(note->Param.ObjName, QStringLiteral("テスト書籍頁"));
      EXPECT_EQ(note->StoredRecord(), spoilt.mid(PageAt(good, 1), note->StoredRecord().size()));
    } else {
      // What could be read stays; an unreadable object is its note.
      int notes = 0;
      for (int i = 0; i < page->Count(); ++i)
        if (auto *note = dynamic_cast<TDummyDrawObj *>(page->Items(i))) notes += note->Unreadable();
      EXPECT_EQ(notes, c.notes);
    }
    // Saving over the file asks first.
    EXPECT_TRUE(AsksBeforeReplacing(*book, path));
  }
}

// The page table's offsets bound each page only where they agree with the
// pages: an offset that is off costs nothing (the pages read as they did
// without it), an unreadable page where the table does not show it is no
// page to stand in for, and a page that does not take its bytes exactly
// was misread, never whole.
TEST_F(BookLossesTest, PagesAreBoundedOnlyWhereThePageTableAgrees) {
  const QByteArray good = SaveBook(QStringLiteral("good.lmm"));
  const int64_t page2 = PageAt(good, 2);
  const int64_t offset2 = SlotOf(good, 2) + 4 + 4 * 2;
  // The last entry of page 2, the last object of its holder: nothing of the
  // page is read behind it.
  const int64_t holder2 = LayoutOf(good, page2).holder;
  int64_t last2 = holder2 + 4 + Int32At(good, holder2) + 4;
  for (int32_t i = Int32At(good, last2 - 4); i > 1; --i)
    last2 += 4 + Int32At(good, last2);
  ASSERT_EQ(last2 + 4 + Int32At(good, last2), PageAt(good, 3));
  const QString path = BookPath(QStringLiteral("算数.lmm"));
  // aDelta added to the Int32 at aAt.
  const auto shift = [](QByteArray &aBytes, int64_t aAt, int32_t aDelta) {
    qToLittleEndian<int32_t>(Int32At(aBytes, aAt) + aDelta, aBytes.data() + aAt);
  };
  struct Case {
    const char *what;
    std::function<void(QByteArray &)> spoil;
    TBookRead read;
  };
  const Case cases[] = {
      {"page 2's offset off", [&](QByteArray &b) { shift(b, offset2, 4); }, TBookRead::brComplete},
      {"page 2's record unreadable, its offset off",
       [&](QByteArray &b) {
         shift(b, offset2, 4);
         qToLittleEndian<int32_t>(0x7FFFFFF0, b.data() + NameAt(b, page2));
       },
       TBookRead::brDamaged},
      {"page 2's last size short", [&](QByteArray &b) { shift(b, last2, -10); },
       TBookRead::brDamaged},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    QByteArray bytes = good;
    c.spoil(bytes);
    std::unique_ptr<TBookTestBook> book = LoadFresh(path, bytes);
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->ReadResult, c.read);
    // A page lost or misread leaves the book short of its pages.
    EXPECT_EQ(book->PagesRead == book->PagesStored, c.read == TBookRead::brComplete);
    EXPECT_EQ(book->Lost.Pages, 0);
    for (int i = 0; i < book->Count(); ++i)
      for (TCommonObj *obj : *book->Pages(i)->Pool())
        EXPECT_EQ(dynamic_cast<TDummyDrawObj *>(obj), nullptr) << "page " << i;
  }
}

// The pages read of a damaged book, saved beside it, carry the picture of
// every stamp they hold, also where the damage cost the book its stamp
// list: the pictures still in their files are taken from there. A picture
// whose file is gone too cannot travel, and nothing stands in for it.
TEST_F(BookLossesTest, SavedPagesOfADamagedBookCarryTheirStampsPictures) {
  const QByteArray good = SaveBook(QStringLiteral("good.lmm"));
  const int64_t page3 = PageAt(good, 3);
  const QString path = BookPath(QStringLiteral("算数.lmm"));
  const QString beside = BookPath(QStringLiteral("算数（読込分）.lmm"));
  const QStringList both = {QStringLiteral("blue.png"), QStringLiteral("quad.png")};
  struct Case {
    const char *what;
    int64_t cut;
    const char *gone; // a picture file removed before the save
    QStringList carried;
  };
  const Case cases[] = {
      {"cut among the pages", page3 + 30, nullptr, both},
      {"cut inside the stamp list", SlotOf(good, 3) + 40, nullptr, both},
      {"cut inside the image list", SlotOf(good, 5) + 60, nullptr, both},
      {"cut inside the stamp list, a file gone",
       SlotOf(good, 3) + 40,
       "blue.png",
       {QStringLiteral("quad.png")}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<TBookTestBook> book = LoadDamaged(path, good.left(c.cut));
    ASSERT_NE(book, nullptr);
    QStringList named;
    for (int i = 0; i < book->Count(); ++i)
      for (TCommonObj *obj : *book->Pages(i)->Pool())
        if (dynamic_cast<TTestPictureStamp *>(obj)) named << obj->Param.Text;
    named.sort();
    ASSERT_EQ(named, both);
    if (c.gone) ASSERT_TRUE(QFile::remove(ProgramPath(QString::fromUtf8(c.gone))));
    ASSERT_TRUE(book->SaveToFile(beside, QString()));
    QStringList carried = BookStampNames(ReadFile(beside));
    carried.sort();
    EXPECT_EQ(carried, c.carried);
  }
}

// Cut anywhere, the book never reads as complete; only the very end of the
// stamp and image lists could be the end of a book whose media table is
// empty (the table has no count), so that one cut is the exception.
TEST_F(BookLossesTest, BookCutAnywhereNeverReadsComplete) {
  const QByteArray good = SaveBook(QStringLiteral("small.lmm"), true);
  const int64_t media = SlotOf(good, 6);
  ASSERT_LT(media, good.size());
  // A header cut short asks about its version: the answer is Cancel.
  SetVersionQuestion(TCoreContext::Get(), [](const QString &) { return false; });
  for (qsizetype size = 0; size <= good.size(); ++size) {
    ResetStampMaker(TCoreContext::Get());
    ResetStillMaker(TCoreContext::Get());
    std::unique_ptr<TBookTestBook> book = NewObject<TBookTestBook>();
    SetCurrentBook(book.get());
    TMemoryStream stream;
    stream.SetBytes(good.left(size));
    QString header;
    bool read = false;
    try {
      read = book->LoadFromBookStream(stream, QString(), header);
    } catch (const Exception &) {
      // Refused before any page: not complete either.
    }
    const bool complete = read && book->ReadResult == TBookRead::brComplete;
    const bool whole = size == good.size() || size == media;
    SetCurrentBook(nullptr);
    ASSERT_EQ(complete, whole) << "cut at " << size << " of " << good.size();
  }
  SetVersionQuestion(TCoreContext::Get(), {});
}

} // namespace
} // namespace lumora::test
