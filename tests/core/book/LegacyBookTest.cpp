// The reader of old books (format version 3 or less): header forms and
// versions, the stamp, still and media sections, page and object records,
// the kind map, page-clear buttons, links by name, and damaged files.
#include <QFile>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "core/book/LegacyBook.h"
#include "core/drawable/DummyDrawObj.h"
#include "core/model/CoreContext.h"
#include "core/model/MakeInfo.h"
#include "core/pictures/StampFactory.h"
#include "core/pictures/StillFactory.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "core/system/TempFiles.h"
#include "platform/system/Exception.h"
#include "platform/ui/MessageBox.h"
#include "tests/core/book/BookTestClasses.h"
#include "tests/kinds/LegacyBookWriter.h"
#include "tests/kinds/LegacyKinds.h"
#include "tests/support/MessageBoxes.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

// Ends the test program when a read does not return in time: a hang fails.
class Watchdog {
public:
  // The lambda waits on the members below, so they must exist before the thread starts. The limit
  // runs from construction and covers the whole life of the object, not one read.
  explicit Watchdog(std::chrono::seconds aLimit)
      : thread_([this, aLimit] {
          std::unique_lock lock(mutex_);
          // The wait releases the mutex, so the destructor can take it. With the predicate, a
          // spurious wake-up goes back to waiting, and false comes back only when the limit has
          // passed with finished_ still unset.
          if (!done_.wait_for(lock, aLimit, [this] { return finished_; })) {
            std::fputs("legacy book read did not end in time\n", stderr);
            // Ends the process without running destructors or exit handlers, which could block on
            // the thread that hangs.
            std::_Exit(1);
          }
        }) {}
  // The flag is set under the mutex, so the change cannot fall between the thread's check and its
  // wait, where the notification would be lost and the join would last until the limit. The join
  // is required: destroying a std::thread that is still joinable terminates the program.
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      finished_ = true;
    }
    done_.notify_one();
    thread_.join();
  }

private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  // Must stay the last member. Members are initialized in the order of declaration, and the thread
  // uses the three above as soon as it runs.
  std::thread thread_;
};

// An object whose kind, points and other fields stay at the defaults of TOldObject; the tests see
// that kind come back as "テスト矩形". aClick is the name of the object that a click leads to, and the
// reader has to turn it into an id.
TOldObject OldRectObject(const QString &aName, const QString &aClick = {}) {
  TOldObject obj;
  obj.Name = aName;
  obj.Option = OldClickOption(aClick);
  return obj;
}

// Each test builds old book bytes with the writer helpers, passes them through Read and checks
// book_, the message box and messages_. One book object serves all reads of a test, so a later
// read must replace the pages of the one before.
class LegacyBookTest : public BookTest {
protected:
  // The base class is set up first, and the old kinds are registered before any read can look them
  // up. The raw pointers are taken for checking while ownership moves to the message box slot and
  // to books_.
  void SetUp() override {
    BookTest::SetUp();
    RegisterLegacyKinds(ObjClassList());
    auto box = std::make_unique<TRecordBox>();
    box_ = box.get();
    SetMessageBox(std::move(box));
    books_.push_back(NewObject<TBookTestBook>());
    book_ = books_.back().get();
    SetCurrentBook(book_);
  }

  // Writes the bytes to "f.lmm" and reads them; the loader's answer.
  bool Read(const QByteArray &aBytes) {
    const QString path = BookPath(QStringLiteral("f.lmm"));
    WriteFile(path, aBytes);
    TLegacyBookLoader loader(book_);
    const bool read = loader.LoadFromFile(path);
    // Copied while the loader still exists. When LoadFromFile throws, this line is skipped and
    // messages_ keeps the answer of the read before.
    messages_ = loader.Messages();
    return read;
  }

  // A book of an empty common page and one page of aRecords.
  static QByteArray OnePage(const std::vector<QByteArray> &aRecords) {
    TOldBook book;
    // The first body is page 0, the common page, so the records given here turn up on Page(1).
    book.Pages = {OldPageBody({}), OldPageBody(aRecords)};
    return OldBookBytes(book);
  }

  TMetaPage *Page(int aNo) const { return book_->Pages(aNo); }

  TBookTestBook *book_ = nullptr;
  // Not owned: valid as long as the box handed over in SetUp stays installed. Its list of texts
  // grows over all reads of a test unless it is cleared.
  TRecordBox *box_ = nullptr;
  QStringList messages_;
};

TEST(LegacyHeaderVersion, TakesTheTextBehindTheFirstVThatIsNotTheDataWords) {
  const struct {
    const char16_t *header;
    // Held as float because the comparison below is exact: the float nearest to 1.2 differs from
    // the double 1.2, so a double here would fail.
    float version;
  } cases[] = {
      {u"Vellumkit Lumora V 1.20 ", 1.2f},
      {u"Vellumkit Lumora V 1.19 ", 1.19f},
      // A blank first keeps all nine: what follows the number spoils it.
      {u"Vellumkit Lumora V 2.5 \r\nx", 0.0f},
      // A blank first: all nine characters, blanks around the number allowed.
      {u"Vellumkit V  2.0     ", 2.0f},
      {u"Vellumkit V 1.20abcdef", 0.0f},
      // No blank among the nine characters.
      {u"Vellumkit V2.5", 2.5f},
      {u"Vellumkit V2.5xxxxxxxxx", 0.0f},
      // Only the data word's "V": the first nine characters.
      {u"Vellumkit Lumora", 0.0f},
      {u"", 0.0f},
      {u"1.5", 1.5f},
  };
  for (const auto &c : cases)
    EXPECT_EQ(OldHeaderVersion(QString::fromUtf16(c.header)), c.version)
        << QString::fromUtf16(c.header).toStdString();
}

// The object gets values that differ from one another, so that a field read from the wrong place
// shows up in the checks.
TEST_F(LegacyBookTest, ReadsFormBPagesObjectsAndTheirRecords) {
  TOldObject rect = OldRectObject(QStringLiteral("四角"));
  rect.Layer = 12;
  rect.Priority = 51;
  rect.FaceColor = 0x00FF00;
  rect.ObjValue = 7;
  rect.GrabForm = {1, 2, 3, 0};
  TOldBook old;
  old.Pages = {OldPageBody({OldObjectRecord(OldRectObject(QStringLiteral("共通")))}),
               OldPageBody({OldObjectRecord(rect)}), OldPageBody({})};
  ASSERT_TRUE(Read(OldBookBytes(old)));

  EXPECT_EQ(book_->ReadResult, TBookRead::brComplete);
  ASSERT_EQ(book_->Count(), 3);
  EXPECT_EQ(book_->WorkPage, nullptr);
  // The common page and the empty last page count as well: each page gets the page kind, and its
  // number 0, 1 or 2 as its value.
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(Page(k)->ObjInfo().Name, QStringLiteral("ルモラ頁"));
    EXPECT_EQ(Page(k)->Param.ObjValue(), k);
  }
  ASSERT_EQ(Page(1)->Count(), 1);
  TCommonObj *obj = Page(1)->Items(0);
  // ObjName holds the name of the kind. The object's own name from the record, "四角", is a
  // different field, checked further down.
  EXPECT_EQ(obj->Param.ObjName, QStringLiteral("テスト矩形"));
  EXPECT_EQ(obj->Param.Layer, 12);
  EXPECT_EQ(obj->Param.Priority, 51);
  EXPECT_EQ(obj->Param.FaceColor, TColor(0x00FF00));
  EXPECT_EQ(obj->Param.ObjValue(), 7);
  EXPECT_EQ(obj->Polygon(), rect.Polygon);
  ASSERT_NE(obj->GrabInfo(), nullptr);
  // The index starts at 0, so this is the second entry of {1, 2, 3, 0}.
  EXPECT_EQ(obj->GetGrabForm(1), TGrabType(2));
  // Every object is renamed after its links were fixed.
  EXPECT_NE(obj->Name, QStringLiteral("四角"));
  EXPECT_TRUE(box_->shown.isEmpty());
}

// The limit lies between 1.19, which is refused, and 1.20, which is read. A header without a
// number gives version 0 and so falls below it. Form A is refused even when its header says 1.20.
TEST_F(LegacyBookTest, ReadsOrRefusesByTheHeaderVersion) {
  const QString refused = QStringLiteral("「f.lmm」はVer1.5以前と判定され読込み不能でした。");
  const struct {
    const char16_t *header;
    bool formA;
    bool read;
  } cases[] = {
      {u"Vellumkit Lumora V 1.20 ", false, true},
      {u"Vellumkit Lumora V  3.0    ", false, true},
      {u"Vellumkit Lumora V 1.19 ", false, false},
      {u"Vellumkit Lumora", false, false},
      // Form A: the string at offset 0 is empty.
      {u"Vellumkit Lumora V 1.20 ", true, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.header).toStdString() + (c.formA ? " (A)" : ""));
    // The box collects texts over all cases, and the checks below compare its whole list.
    box_->shown.clear();
    TOldBook old;
    old.Header = QString::fromUtf16(c.header);
    old.FormA = c.formA;
    old.Pages = {OldPageBody({}),
                 OldPageBody({OldObjectRecord(OldRectObject(QStringLiteral("a")))})};
    if (c.read) {
      EXPECT_TRUE(Read(OldBookBytes(old)));
      EXPECT_EQ(book_->Count(), 2);
      EXPECT_TRUE(box_->shown.isEmpty());
    } else {
      // Written out instead of EXPECT_THROW, because the text of the exception is checked too. The
      // same text must appear in the box exactly once.
      try {
        Read(OldBookBytes(old));
        ADD_FAILURE() << "read";
      } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), refused);
      }
      EXPECT_EQ(box_->shown, QStringList{refused});
      // The cases before left two pages in the same book, so this also shows that a refused read
      // leaves none of the old pages behind.
      EXPECT_EQ(book_->Count(), 0);
    }
  }
}

TEST_F(LegacyBookTest, RefusesAHeaderWithoutTheDataWordAndPresentationMode) {
  TOldBook old;
  old.Header = QStringLiteral("V 1.20 ");
  old.Pages = {OldPageBody({})};
  EXPECT_THROW(Read(OldBookBytes(old)), Exception);

  old.Header = QStringLiteral("Vellumkit V 1.20 ");
  TMakeInfo2::Get().SysMode = smExec;
  SysInfo().SetSysMode(smExec);
  // This test writes no "none.lmm". The error is still the one about the mode, so the mode is
  // judged before a missing file is reported.
  TLegacyBookLoader loader(book_);
  EXPECT_THROW(loader.LoadFromFile(BookPath(QStringLiteral("none.lmm"))), Exception);
  EXPECT_EQ(loader.Error(), QStringLiteral("V2.0以前のファイルは編集モードで読込みます。"));
  // The mode is kept in two places outside the book, and both are put back. The checks above are
  // EXPECT, which do not leave the test on failure, so these lines still run.
  SysInfo().SetSysMode(smAuthor);
  TMakeInfo2::Get().SysMode = smAuthor;
}

// The title decides, not the content: the same entry gives one stamp under 1.3 and none under 1.2,
// while the book itself is read either way.
TEST_F(LegacyBookTest, StampListsOfVersion13AloneCarryPictures) {
  const QByteArray entry = OldStampEntry(QStringLiteral("old.png"), BenchStampPng());
  const struct {
    const char16_t *title;
    int stamps;
  } cases[] = {{u"Stamp List V 1.3", 1}, {u"Stamp List V 1.2", 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.title).toStdString());
    // The store outlives a read, so without this the stamp of the first case would be counted
    // again in the second.
    ResetStampMaker(TCoreContext::Get());
    TOldBook old;
    old.Pages = {OldPageBody({})};
    // Two offsets, the first zero: one entry follows.
    old.StampList =
        OldString(QString::fromUtf16(c.title)) + OldInt32(2) + OldInt32(0) + OldInt32(9) + entry;
    ASSERT_TRUE(Read(OldBookBytes(old)));
    EXPECT_EQ(StampMaker(TCoreContext::Get()).Count(), c.stamps);
    EXPECT_EQ(StampMaker(TCoreContext::Get()).FindStamp(QStringLiteral("old.png")) != nullptr,
              c.stamps == 1);
  }
}

TEST_F(LegacyBookTest, ReadsTheImageListAndHandsOnTheMediaTable) {
  TTempFileList::Construct(TCoreContext::Get(), bookDir_.path() + QStringLiteral("/data"),
                           QStringLiteral("Temp"), bookDir_.path() + u'/');
  // Frees the list from a destructor, because a failing ASSERT returns from the middle of the test
  // and would skip a plain call at the end.
  struct FreeList {
    ~FreeList() { TCoreContext::Get().Free<TTempFileList>(); }
  } freeList;
  // The store is not emptied here, so the count is compared with what it held before. Both passes
  // expect one more, not two: reading the same picture a second time does not add to the store.
  const int stills = StillMaker(TCoreContext::Get()).Count();
  for (const bool mediaPos : {true, false}) {
    SCOPED_TRACE(mediaPos);
    TOldBook old;
    old.Pages = {OldPageBody({}),
                 OldPageBody({OldObjectRecord(OldRectObject(QStringLiteral("a")))})};
    old.ImageList =
        OldImageList({OldStillEntry(QStringLiteral("C:\\pic\\still.png"), BenchStampPng())});
    old.MediaTable = OldMediaEntry(QStringLiteral("a.wav"), QByteArray("RIFF!"));
    // The second pass leaves the position of the media table out of the book, and the same results
    // are expected of it.
    old.NoMediaPos = !mediaPos;
    ASSERT_TRUE(Read(OldBookBytes(old)));
    // The media files are extracted on a thread of their own, so the list may be looked at only
    // after it has ended.
    TempFileList().WaitThread();
    EXPECT_GE(TempFileList().IndexOfName(QStringLiteral("a.wav")), 0);
    EXPECT_EQ(StillMaker(TCoreContext::Get()).Count(), stills + 1);
    EXPECT_EQ(book_->Count(), 2);
  }
}

// An old kind with a successor comes back under the new name: "リボン図" becomes "テープ図". A kind that
// nothing knows becomes a placeholder that keeps the points.
TEST_F(LegacyBookTest, MapsOldKindsAndKeepsUnknownOnesAsPlaceholders) {
  TOldObject ribbon = OldRectObject(QStringLiteral("r"));
  ribbon.Kind = QStringLiteral("リボン図");
  TOldObject unknown = OldRectObject(QStringLiteral("u"));
  unknown.Kind = QStringLiteral("謎の図");
  unknown.Text = QStringLiteral("本文");
  ASSERT_TRUE(Read(OnePage({OldObjectRecord(ribbon), OldObjectRecord(unknown)})));
  ASSERT_EQ(Page(1)->Count(), 2);
  EXPECT_EQ(Page(1)->Items(0)->ObjInfo().Name, QStringLiteral("テープ図"));
  EXPECT_EQ(Page(1)->Items(0)->Param.ObjName, QStringLiteral("テープ図"));
  TCommonObj *placeholder = Page(1)->Items(1);
  EXPECT_NE(dynamic_cast<TDummyDrawObj *>(placeholder), nullptr);
  EXPECT_EQ(placeholder->Param.ObjName, QString::fromUtf16(TDummyDrawObj::kKindName));
  // The placeholder shows the unknown kind as its text, so the object's own text "本文" does not
  // appear here.
  EXPECT_EQ(placeholder->Param.Text, QStringLiteral("謎の図"));
  EXPECT_EQ(placeholder->Polygon(), unknown.Polygon);
}

TEST_F(LegacyBookTest, PagePropertyRecordsPassOnTheirFillAndMakeNoObject) {
  TOldObject property = OldRectObject(QStringLiteral("p"));
  property.Kind = QStringLiteral("ページプロパティ");
  property.FaceColor = 0x123456;
  property.Coating = true;
  for (const bool classed : {false, true}) {
    SCOPED_TRACE(classed);
    // The class stays registered from here on, which is why the pass without it has to come first.
    if (classed) ObjClassList().Add<TLegacyPageProperty>();
    // Without this reset the fill from the first pass would still be in the book, and the second
    // pass, which expects the book untouched, would fail.
    book_->Param.FaceColor = 0;
    book_->Param.Coating = false;
    ASSERT_TRUE(Read(
        OnePage({OldObjectRecord(property), OldObjectRecord(OldRectObject(QStringLiteral("a")))})));
    // Two records were stored, but the property record leaves no object on the page.
    ASSERT_EQ(Page(1)->Count(), 1);
    EXPECT_EQ(Page(1)->Items(0)->Param.ObjName, QStringLiteral("テスト矩形"));
    // Without a class the book takes the fill, with one the page.
    EXPECT_EQ(book_->Param.FaceColor, classed ? TColor(0) : TColor(0x123456));
    EXPECT_EQ(book_->Param.Coating, !classed);
    if (classed) {
      EXPECT_EQ(Page(1)->Param.FaceColor, TColor(0x123456));
      EXPECT_TRUE(Page(1)->Param.Coating);
    }
  }
}

TEST_F(LegacyBookTest, SixObjectsAddAHiddenPageClearButtonFiveNone) {
  for (const int n : {5, 6}) {
    SCOPED_TRACE(n);
    std::vector<QByteArray> records;
    for (int i = 0; i < n; ++i)
      records.push_back(OldObjectRecord(OldRectObject(QString::number(i))));
    ASSERT_TRUE(Read(OnePage(records)));
    const int count = Page(1)->Count();
    // Six records give 6 + 1 = 7 objects, the extra one being the button; five stay five.
    ASSERT_EQ(count, n == 6 ? 7 : 5);
    if (n == 5) {
      for (int i = 0; i < count; ++i)
        EXPECT_EQ(dynamic_cast<TLegacyPageClear *>(Page(1)->Items(i)), nullptr);
      continue;
    }
    TLegacyPageClear *clear = nullptr;
    // Searches by class and stops at the first match, so this test does not depend on where the
    // button lies in the page.
    for (int i = 0; i < count && !clear; ++i)
      clear = dynamic_cast<TLegacyPageClear *>(Page(1)->Items(i));
    ASSERT_NE(clear, nullptr);
    // Hidden means that the show action is missing from its set of actions.
    EXPECT_FALSE(clear->Param.ActType.Contains(atShow));
    EXPECT_EQ(clear->Param.ObjValue(), 9);
    // With the size of 16 checked below, this adds up to 784 + 16 = 800 and 584 + 16 = 600.
    EXPECT_EQ(clear->Moved, (TRealPoint{784, 584}));
    EXPECT_EQ(clear->MadeWithStampSize, 16);
  }
}

TEST_F(LegacyBookTest, LinksByNameGoToTheFirstObjectOfThatName) {
  TOldObject group = OldRectObject(QStringLiteral("g"));
  group.Kind = QStringLiteral("グループ");
  // Two points and two grabs are stored on purpose: the checks below expect one point and no
  // grabs, so the reader must cut both down.
  group.Polygon = {{5, 5}, {9, 9}};
  group.Grabs = 2;
  group.GrabForm = {0, 0};
  // Three names, the middle one belonging to no object. The group must keep the other two links in
  // their order.
  group.Option = OldInt32(3) + OldString(QStringLiteral("A")) +
                 OldString(QStringLiteral("どこにもない")) + OldString(QStringLiteral("B"));
  TOldObject child = OldRectObject(QStringLiteral("k"));
  child.Option = OldClickOption(QString());
  const QByteArray childEntry =
      OldInt32(0) + OldInt32(250) + QByteArray(8, '\0') + OldObjectBody(child);
  TOldObject animator = OldRectObject(QStringLiteral("anim"));
  animator.Kind = QStringLiteral("アニメーター");
  animator.Option = OldString(QStringLiteral("A"));
  // Both children are the same bytes, so any difference between the two keys below is made by the
  // reader.
  animator.Tail = OldInt32(2) + childEntry + childEntry;

  // Two objects share the name "A", so a link can go to the wrong one. Six records are also enough
  // to bring in the page-clear button.
  ASSERT_TRUE(
      Read(OnePage({OldObjectRecord(OldRectObject(QStringLiteral("A"))),
                    OldObjectRecord(OldRectObject(QStringLiteral("A"))),
                    OldObjectRecord(OldRectObject(QStringLiteral("B"), QStringLiteral("A"))),
                    OldObjectRecord(OldRectObject(QStringLiteral("C"), QStringLiteral("無い"))),
                    OldObjectRecord(group), OldObjectRecord(animator)})));
  TMetaPage *page = Page(1);
  // The page-clear button comes first.
  ASSERT_EQ(page->Count(), 7);
  // The button takes index 0 and moves each record up by one: the two "A" are 1 and 2, "B" is 3,
  // "C" is 4, the group 5 and the animator 6.
  TCommonObj *firstA = page->Items(1);
  TCommonObj *b = page->Items(3);
  EXPECT_EQ(firstA->Param.Priority, 51); // the animation's link raised it
  EXPECT_EQ(page->Items(2)->Param.Priority, 50);
  EXPECT_EQ(dynamic_cast<TDrawObj *>(b)->EventParam.Click, firstA->Id());
  // "C" names a click target that does not exist. Its link becomes -1, and unlike the group's
  // missing name it adds no message, as the list checked at the end shows.
  EXPECT_EQ(dynamic_cast<TDrawObj *>(page->Items(4))->EventParam.Click, -1);

  auto *g = dynamic_cast<TLegacyGroup *>(page->Items(5));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->Ids, (std::vector<int64_t>{firstA->Id(), b->Id()}));
  // A group's one point, no grabs.
  EXPECT_EQ(g->Polygon().size(), 1u);
  EXPECT_EQ(g->Param.Grabs, 0);

  auto *a = dynamic_cast<TLegacyAnimator *>(page->Items(6));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->LinkId, firstA->Id());
  ASSERT_EQ(a->Keys.size(), 2u);
  EXPECT_EQ(a->Keys[0].second, 250);
  EXPECT_EQ(a->Keys[0].first->Param.Priority, 51);
  EXPECT_EQ(a->Keys[1].first->Param.Priority, 50);
  EXPECT_TRUE(a->Keys[1].first->Param.ActType.Contains(atShow));

  // The missing name loses its link only, and is told once the book is read.
  EXPECT_EQ(book_->Count(), 2);
  EXPECT_EQ(messages_, QStringList{QStringLiteral("どこにもないはId異常")});
  EXPECT_EQ(box_->shown, QStringList{QStringLiteral("どこにもないはId異常")});
}

TEST_F(LegacyBookTest, DamagedRecordsArePassedOverAndCountsAreBounded) {
  const QByteArray good = OldObjectRecord(OldRectObject(QStringLiteral("a")));
  TOldObject badPolygon = OldRectObject(QStringLiteral("p"));
  TOldObject hugeGrabs = OldRectObject(QStringLiteral("g"));
  // A count close to the largest Int32, with nothing like that number of entries behind it.
  // Reading must fail inside this record and go on with the next.
  hugeGrabs.Grabs = 0x7FFFFFF0;
  TOldObject animator = OldRectObject(QStringLiteral("anim"));
  animator.Kind = QStringLiteral("アニメ編集");
  animator.Option = OldString(QString());
  // Announces 2147483647 children while none follow.
  animator.Tail = OldInt32(0x7FFFFFFF);
  QByteArray polygonRecord = OldObjectRecord(badPolygon);
  // The polygon's byte count (behind version, parameters, Int32 and name).
  const int polygonAt = 4 + 4 + OldString(badPolygon.Kind).size() + 4 + 64 + 4 + 4 + 4 +
                        OldString(QStringLiteral("p")).size();
  // Overwrites four bytes with four, so the length of the record stays right and the reader can
  // still find the record behind it.
  polygonRecord.replace(polygonAt, 4, OldInt32(0x7FFFFFF0));
  QByteArray shortRecord = OldInt32(2) + QByteArray(6, '\0');
  // Claims 1073741824 bytes, far more than the page body holds, in front of an otherwise good
  // record.
  QByteArray longRecord = OldInt32(1 << 30) + good.mid(4);

  // A record whose body cannot be read becomes a placeholder saying so,
  // with the kind and points read before it failed (the note's own frame
  // when no points were read); the page keeps it, and the book is damaged
  // by that one object. A record whose size is wrong leaves no way to the
  // records behind it: the book is damaged.
  const TRect points{10, 10, 61, 41};
  const TRect note{0, 0, 114, 51};
  const struct {
    const char *what;
    std::vector<QByteArray> records;
    // Damage inside a record keeps all three objects, the middle one as a placeholder. A wrong
    // record size keeps just the one read before it.
    int objects;
    const char16_t *replaced; // the placeholder's kind, when one is made
    TRect bounds;
  } cases[] = {
      {"polygon count", {good, polygonRecord, good}, 3, u"テスト矩形", note},
      {"grab count", {good, OldObjectRecord(hugeGrabs), good}, 3, u"テスト矩形", points},
      {"animation children", {good, OldObjectRecord(animator), good}, 3, u"アニメ編集", points},
      {"record below 4", {good, shortRecord, good}, 1, nullptr, {}},
      {"record beyond the body", {good, longRecord}, 1, nullptr, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Read(OnePage(c.records)));
    EXPECT_EQ(book_->ReadResult, TBookRead::brDamaged);
    // One in each case, even for "record below 4", where the good record behind the damage is not
    // read either: what lies beyond a wrong size is not counted.
    EXPECT_EQ(book_->Lost.Objects, 1);
    // A damaged object does not cost its page, so no page is missing.
    EXPECT_EQ(book_->PagesRead, book_->PagesStored);
    ASSERT_EQ(book_->Count(), 2);
    ASSERT_EQ(Page(1)->Count(), c.objects);
    if (!c.replaced) continue;
    auto *placeholder = dynamic_cast<TDummyDrawObj *>(Page(1)->Items(1));
    ASSERT_NE(placeholder, nullptr);
    EXPECT_TRUE(placeholder->Unreadable());
    EXPECT_EQ(placeholder->Param.Text, QString::fromUtf16(c.replaced));
    // The grab count read may be the damage: the placeholder's points count.
    EXPECT_EQ(placeholder->Param.Grabs, placeholder->Points());
    EXPECT_EQ(placeholder->BoundsRect(), c.bounds);
  }

  // A last page number far beyond what the file holds, and a page body
  // beyond the file.
  TOldBook old;
  old.Pages = {OldPageBody({}), OldPageBody({good})};
  // Claims more than two thousand million pages. The two that are stored must be read, and the
  // book is marked damaged.
  old.LastPage = 0x7FFFFFFE;
  ASSERT_TRUE(Read(OldBookBytes(old)));
  EXPECT_EQ(book_->Count(), 2);
  EXPECT_EQ(book_->ReadResult, TBookRead::brDamaged);
  old.LastPage = INT32_MIN;
  QByteArray bytes = OldBookBytes(old);
  // This book has no lists, so its end is the end of the last page body. Four bytes less make that
  // body run past the file, and just the common page is left.
  bytes.chop(4);
  ASSERT_TRUE(Read(bytes));
  EXPECT_EQ(book_->Count(), 1);
  EXPECT_EQ(book_->ReadResult, TBookRead::brDamaged);
}

// A cut inside the stamp list, the image list or the media table keeps the
// pages and what the lists gave before the cut, and counts what was lost.
TEST_F(LegacyBookTest, CutListsMarkTheBookDamagedWithWhatWasLost) {
  TOldBook old;
  old.Pages = {OldPageBody({}), OldPageBody({OldObjectRecord(OldRectObject(QStringLiteral("a")))})};
  old.StampList = OldStampList(QStringLiteral("Stamp List V 1.3"),
                               {OldStampEntry(QStringLiteral("s.png"), BenchStampPng())});
  old.ImageList =
      OldImageList({OldStillEntry(QStringLiteral("C:\\pic\\still.png"), BenchStampPng())});
  old.MediaTable = OldMediaEntry(QStringLiteral("a.wav"), QByteArray("RIFF!"));
  const QByteArray whole = OldBookBytes(old);
  // The three lists close the file in the order stamps, stills, media, so each start is found by
  // going back from the end by the lengths of the lists.
  const qsizetype media = whole.size() - old.MediaTable.size();
  const qsizetype stills = media - old.ImageList.size();
  const qsizetype stamps = stills - old.StampList.size();
  const struct {
    const char *what;
    qsizetype size;
    // A cut in one list also hides those behind it. In the stamp list it loses one picture and
    // leaves the numbers of stills and media unknown; in the image list just the media stay
    // unknown. The media cut takes two of the five bytes of "RIFF!", so one file is lost and
    // nothing is uncounted.
    TBookLosses lost;
    int stamps, stills;
  } cases[] = {
      {"whole", whole.size(), {}, 1, 1},
      {"cut inside the stamp entry", stamps + old.StampList.size() - 20,
       TBookLosses{
           .Pictures = 1, .PicturesUncounted = true, .MediaUncounted = true, .FileCut = true},
       0, 0},
      {"cut inside the still entry", stills + old.ImageList.size() - 20,
       TBookLosses{.Pictures = 1, .MediaUncounted = true, .FileCut = true}, 1, 0},
      {"cut inside the media entry", whole.size() - 2, TBookLosses{.Media = 1}, 1, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // The checks below expect absolute counts, so both stores start empty for each case.
    ResetStampMaker(TCoreContext::Get());
    ResetStillMaker(TCoreContext::Get());
    ASSERT_TRUE(Read(whole.left(c.size)));
    EXPECT_EQ(book_->ReadResult, c.lost.Any() ? TBookRead::brDamaged : TBookRead::brComplete);
    EXPECT_EQ(book_->Lost, c.lost);
    EXPECT_EQ(book_->Count(), 2);
    // The pages lie in front of the lists, so none of the cuts reaches them.
    EXPECT_EQ(book_->PagesRead, 2);
    EXPECT_EQ(StampMaker(TCoreContext::Get()).Count(), c.stamps);
    EXPECT_EQ(StillMaker(TCoreContext::Get()).Count(), c.stills);
  }
}

TEST_F(LegacyBookTest, EveryCutOrFlippedBookEndsWithoutACrash) {
  TOldObject group = OldRectObject(QStringLiteral("g"));
  group.Kind = QStringLiteral("グループ");
  // The group links to "A", so that damaged names and links are resolved in these reads too, not
  // just plain records.
  group.Option = OldInt32(1) + OldString(QStringLiteral("A"));
  TOldBook old;
  old.Pages = {OldPageBody({}), OldPageBody({OldObjectRecord(OldRectObject(QStringLiteral("A"))),
                                             OldObjectRecord(group)})};
  old.StampList = OldStampList(QStringLiteral("Stamp List V 1.3"),
                               {OldStampEntry(QStringLiteral("s.png"), BenchStampPng())});
  const QByteArray bytes = OldBookBytes(old);
  // One limit for all the reads of both loops together; it ends when the test returns.
  Watchdog watchdog(std::chrono::seconds(120));
  auto readAny = [&](const QByteArray &aBytes) {
    // A refusal by Exception is a valid end, and so is either answer of Read. An exception of
    // another type is not caught here and fails the test.
    try {
      Read(aBytes);
    } catch (const Exception &) {
    }
  };
  // Every length from 0 up to one byte less than the whole book.
  for (qsizetype n = 0; n < bytes.size(); ++n)
    readAny(bytes.left(n));
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    QByteArray flipped = bytes;
    // Inverts all eight bits of one byte. In the high byte of an Int32 this turns a small count
    // negative: 0x00000005 becomes 0xFF000005.
    flipped[i] = char(flipped[i] ^ 0xFF);
    readAny(flipped);
  }
  // Raw exception texts never reach the teacher.
  for (const QString &text : box_->shown)
    EXPECT_FALSE(text.contains(QStringLiteral("Stream read error"))) << text.toStdString();
}

} // namespace
} // namespace lumora::test
