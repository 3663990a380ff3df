// The object clipboard over the real clipboard (offscreen): repeated
// pastes and their shift, cut, another page, edit cells, links and trays
// among copied objects, the private block's bytes and its damage, the
// Ctrl+drag copies, and text, pictures and files from other programs.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include <memory>
#include <set>

#include "core/drawable/DrawLink.h"
#include "core/drawable/DummyDrawObj.h"
#include "core/model/CustomMaker.h"
#include "core/model/ObjPool.h"
#include "core/support/RectOps.h"
#include "core/system/Utilities.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Picture.h"
#include "platform/system/Exception.h"
#include "platform/ui/Clipboard.h"
#include "shell/clipboard/Copier.h"
#include "shell/input/MultiTrac.h"
#include "shell/input/SimpleHandler.h"
#include "tests/shell/input/InputTestKinds.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

LUMORA_DRAW_TEST_KIND(TClipEditCell, "編集セル", ({otSurface}), ({atShow}),
                      static constexpr bool kCopiedAlone = false;)

// Stands in for the objects of later subsystems: made at (0, 0) - (30, 20);
// keeps the file handed to it and the text its "固有値" command gave it.
class TClipStandIn : public TTestRect {
  LUMORA_ABSTRACT_OBJECT(TClipStandIn, TTestRect)
public:
  // Takes the two commands that hand over a file name or a text and passes the rest to the base. A
  // file name command without arguments also ends in the base, since it fails the "固有値" test
  // below.
  bool Data(const QString &aCommand, const QVariantList &aArg) override {
    if (aCommand == QStringLiteral("ファイル名") && !aArg.isEmpty()) {
      File = VarRecToStr(aArg[0]);
      return true;
    }
    // The size test has to come before aArg[0] is read, and it covers aArg[1] below too. A command
    // naming another object as its first argument is left to the base.
    if (aCommand != QStringLiteral("固有値") || aArg.size() < 2 ||
        aArg[0].value<TCommonObj *>() != this)
      return TTestRect::Data(aCommand, aArg);
    Text = VarRecToStr(aArg[1]);
    return true;
  }
  QString File, Text;

protected:
  explicit TClipStandIn(const QString &aKind) : TTestRect(DefaultParam(aKind)) {}
  // Starting at (0, 0) makes a paste's placing visible: a memo found at (30, 40) can have got
  // there only by being moved.
  void AfterConstruction() override {
    TTestRect::AfterConstruction();
    Place(Corners(0, 0, 30, 20));
  }
};

// Makes a concrete class that differs from its siblings by name. Kind goes both into the object
// info and, through the constructor, into the default parameters, so that the two agree.
#define LUMORA_CLIP_KIND(Class, Kind)                                                              \
  class Class : public TClipStandIn {                                                              \
    LUMORA_OBJECT(Class, TClipStandIn)                                                             \
  public:                                                                                          \
    static TObjInfo GetObjInfo() {                                                                 \
      TObjInfo info = TTestRect::GetObjInfo();                                                     \
      info.IndexNo = -1;                                                                           \
      info.Name = QStringLiteral(Kind);                                                            \
      return info;                                                                                 \
    }                                                                                              \
                                                                                                   \
  protected:                                                                                       \
    Class() : TClipStandIn(QStringLiteral(Kind)) {}                                                \
  };

// TClipMemo is also the cell type of TClipTable, whose CellText casts to it; the kind name here
// must stay the one Rs_TableXY asks the class list for.
LUMORA_CLIP_KIND(TClipMemo, "メモ")
LUMORA_CLIP_KIND(TClipTextBox, "文字編集")
LUMORA_CLIP_KIND(TClipSound, "音声")

// The still picture: its maker takes the clipboard's picture.
class TClipStill : public TClipStandIn {
  LUMORA_OBJECT(TClipStill, TClipStandIn)
public:
  static TObjInfo GetObjInfo() {
    TObjInfo info = TTestRect::GetObjInfo();
    info.IndexNo = -1;
    info.Name = QStringLiteral("静止画");
    return info;
  }
  // The maker is set after the base call, so that this one stands whatever the base leaves in
  // FMaker.
  void CreateMode(TSysMode aMode) override {
    TClipStandIn::CreateMode(aMode);
    FMaker = std::make_unique<TStillMake>(this);
  }
  TPicture Picture;

protected:
  TClipStill() : TClipStandIn(QStringLiteral("静止画")) {}

private:
  class TStillMake : public TDrawMake {
  public:
    using TDrawMake::TDrawMake;
    // The clipboard argument is not used: the picture is read through ClipboardGetPicture, whose
    // result is passed on. The cast holds because CreateMode makes this private class with a
    // TClipStill as its object.
    bool LoadFromClipBoard(QClipboard *) override {
      return ClipboardGetPicture(static_cast<TClipStill *>(FSelf)->Picture);
    }
  };
};

// The text table: its resize makes rows x columns memo cells.
class TClipTable : public TTestHolderBase, public ITextTableResize {
  LUMORA_OBJECT(TClipTable, TTestHolderBase)
public:
  static TObjInfo GetObjInfo() {
    TObjInfo info;
    info.IndexNo = -1;
    info.Name = QStringLiteral("文字表");
    info.FormType = {otSurface, otTable};
    return info;
  }
  // Adds the cells to one flat list, row after row, so 2 rows of 3 columns give indexes 0 to 5.
  // Cols must be kept for CellText to find a cell again. Cells are appended, so the method expects
  // a table that has none yet.
  void Rs_TableXY(int aRows, int aCols) override {
    Rows = aRows;
    Cols = aCols;
    for (int i = 0; i < aRows * aCols; ++i)
      AddObj(ObjClassList().CreateObject(QStringLiteral("メモ")));
  }
  // Takes the column first, unlike Rs_TableXY, which takes the rows first. With 3 columns,
  // CellText(2, 1) reads index 1 * 3 + 2 = 5, the sixth cell. Both arguments must lie inside the
  // table.
  QString CellText(int aCol, int aRow) const {
    return static_cast<TClipMemo *>(Pool()->Items(aRow * Cols + aCol))->Text;
  }
  int Rows = 0, Cols = 0;

protected:
  TClipTable() : TTestHolderBase(QStringLiteral("文字表")) {}
  void AfterConstruction() override {
    TTestHolderBase::AfterConstruction();
    // A single point serves as the whole outline; it is the point the text table test expects to
    // find at the last click.
    Place({{0, 0}});
  }
};

// A tray: it does not show itself as an object (ICan(atShow) is false) and
// carries the object linked to it, which links back, when it moves.
class TClipTray : public TTestRect {
  LUMORA_OBJECT(TClipTray, TTestRect)
public:
  static TObjInfo GetObjInfo() {
    TObjInfo info = TTestRect::GetObjInfo();
    info.IndexNo = -1;
    info.Name = QStringLiteral("テスト台");
    info.ActType = {awTray};
    return info;
  }
  bool ICan(TActKind aTask) override { return aTask != atShow && TTestRect::ICan(aTask); }
  using TTestRect::Move;
  // Passes the same offset, list and flag on to the held object, but only if the link is mutual;
  // an object that does not link back stays where it is. A tray moved by (5, 5) takes an object at
  // (20, 20) to (25, 25).
  void Move(TRealPoint aOffset, TObjList *aVList, bool aRelative) override {
    TTestRect::Move(aOffset, aVList, aRelative);
    if (TCommonObj *held = GetLinkedObj(); held && held->GetLinkedObj() == this)
      held->Move(aOffset, aVList, aRelative);
  }

protected:
  TClipTray() : TTestRect(DefaultParam(QStringLiteral("テスト台"))) {
    Param.ActType.Include(awTray);
  }
};

// Adds to the input fixture a second page to paste onto, a handler that makes new objects, and a
// copier working on the first page.
class CopierTest : public InputTest {
protected:
  // The base goes first, because the handler and the copier are built on its window and page.
  void SetUp() override {
    InputTest::SetUp();
    for (const TObjClass *objClass :
         {&ObjClassOf<TClipEditCell>(), &ObjClassOf<TClipMemo>(), &ObjClassOf<TClipTextBox>(),
          &ObjClassOf<TClipSound>(), &ObjClassOf<TClipStill>(), &ObjClassOf<TClipTable>(),
          &ObjClassOf<TClipTray>()})
      ObjClassList().Add(*objClass);
    other_ = NewObject<TBookTestPage>();
    // The page is handed over as a function that reads page_ at each call, not as a pointer fixed
    // here.
    handler_ = std::make_unique<TSimpleHandler>(TCoreContext::Get(), nullptr, &window_,
                                                [this] { return page_.get(); });
    copier_ = std::make_unique<TCopier>(TCoreContext::Get(), page_.get());
    // The copier asks for new objects through this callback, which uses handler_; the handler
    // therefore has to live as long as the copier may call it.
    copier_->RequestNewObj = [this] { return handler_->MakeNewObj(); };
    // The clipboard belongs to the application, not to the fixture, so what an earlier test left
    // there would otherwise be counted and pasted here.
    ClipboardClear();
  }
  // Takes things down in the reverse order of use: the copier before the handler its callback
  // reaches, and the base, which holds the page and window they were given, last.
  void TearDown() override {
    ClipboardClear();
    copier_.reset();
    handler_.reset();
    other_.reset();
    InputTest::TearDown();
  }

  // Gives a 50 x 30 rectangle with its first corner at (x, y). It is renamed before use, as tests
  // compare its name with those of its copies.
  TTestRect *Rect(double x, double y) {
    TTestRect *rect = Add(Corners(x, y, x + 50, y + 30));
    rect->ReName(0);
    return rect;
  }
  static TRealPoint First(const TCommonObj *aObj) { return aObj->Polygon().front(); }
  // The objects a multi-paste onto the page gives, kept by the caller.
  std::vector<TCommonObj *> MultiPaste(TCustomCompo *aPage) {
    TMultiCopy copy(aPage, copier_.get());
    copy.Paste(aPage);
    // Hands the copies to the page. Without this they would be freed with the local multi-copy,
    // and the pointers returned below would dangle.
    copy.Regist(aPage);
    return std::vector<TCommonObj *>(copy.Pool()->begin(), copy.Pool()->end());
  }
  // The records of aObjs written one after another.
  static QByteArray Records(std::initializer_list<TCommonObj *> aObjs) {
    TMetaStream records;
    for (TCommonObj *obj : aObjs)
      obj->SaveToStream(records);
    return records.Bytes();
  }
  static void OfferFiles(const QStringList &aFiles) {
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString &file : aFiles)
      urls << QUrl::fromLocalFile(file);
    data->setUrls(urls);
    // QClipboard takes ownership of the mime data, hence the release.
    QGuiApplication::clipboard()->setMimeData(data.release());
  }

  std::unique_ptr<TBookTestPage> other_;
  std::unique_ptr<TSimpleHandler> handler_;
  std::unique_ptr<TCopier> copier_;
};

TEST_F(CopierTest, RepeatedPastesShiftByFiveWithNewIdsAndNames) {
  TTestRect *rect = Rect(10, 20);
  copier_->Copy(rect, false);
  EXPECT_EQ(ClipboardFormat(), kClipExData);
  EXPECT_EQ(copier_->Count(), 1);

  // The sets start with the original's id and name, so a size of 4 at the end means that the
  // original and its three copies all differ.
  std::set<int64_t> ids{rect->Id()};
  TRect shifted;
  std::set<QString> names{rect->Name};
  std::vector<std::unique_ptr<TCommonObj>> pasted;
  for (int n = 1; n <= 3; ++n) {
    std::unique_ptr<TCommonObj> copy = copier_->Paste(page_.get());
    ASSERT_NE(copy, nullptr) << n;
    // The shift grows by 5 both ways with each paste: (15, 25), (20, 30), (25, 35).
    EXPECT_EQ(First(copy.get()), (TRealPoint{10.0 + 5 * n, 20.0 + 5 * n})) << n;
    EXPECT_EQ(page_->IndexOf(copy.get()), -1) << "the caller adds it";
    ids.insert(copy->Id());
    names.insert(copy->Name);
    shifted = UnionRect(shifted, copy->BoundsRect());
    // The first paste took the block off the clipboard; the copier pastes on.
    EXPECT_EQ(ClipboardFormat(), kClipNone);
    EXPECT_EQ(copier_->Count(), 1);
    // The copies stay alive to the end of the test, so their ids and names are compared among
    // objects that exist together.
    pasted.push_back(std::move(copy));
  }
  EXPECT_EQ(ids.size(), 4u);
  EXPECT_EQ(names.size(), 4u);
  EXPECT_EQ(copier_->ClipRect(), shifted);
  EXPECT_FALSE(shifted.IsEmpty());
}

TEST_F(CopierTest, CutPastesInPlaceThenShiftsAndAnotherPageKeepsThePosition) {
  TTestRect *rect = Rect(10, 20);
  copier_->Copy(rect, true);
  page_->Extract(rect); // the cut removes it

  // One copier goes through all the steps, so each result depends on the steps before it. Changing
  // the page starts the shift again: the last step gives (10, 20) and not (20, 30), although the
  // page has had two pastes before.
  const struct {
    TCustomCompo *page;
    TRealPoint at;
  } steps[] = {
      {page_.get(), {10, 20}},                           // where it was cut from
      {page_.get(), {15, 25}},                           // again: shifted
      {other_.get(), {10, 20}},                          // another page: as stored
      {other_.get(), {15, 25}}, {page_.get(), {10, 20}}, // back: counted anew
  };
  for (const auto &s : steps) {
    std::unique_ptr<TCommonObj> copy = copier_->Paste(s.page);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(First(copy.get()), s.at) << (s.page == other_.get() ? "other" : "page");
  }
}

TEST_F(CopierTest, EditCellsAreNotCopiedAndAHandlerTakingOverKeepsTheRecords) {
  TCommonObj *cell = Add<TClipEditCell>(Corners(0, 0, 10, 10));
  copier_->Copy(cell, false);
  EXPECT_EQ(copier_->Count(), 0);
  EXPECT_EQ(ClipboardFormat(), kClipNone);
  EXPECT_EQ(copier_->Paste(page_.get()), nullptr);

  TTestRect *a = Rect(0, 0);
  TTestRect *b = Rect(100, 0);
  TMultiCopy(page_.get(), copier_.get()).Copy({a, cell, b}, false);
  // Equal bytes show that the cell between the two rectangles left no trace in the block and that
  // their order was kept.
  EXPECT_EQ(ClipboardExData(), Records({a, b}));
  EXPECT_EQ(copier_->Count(), 2);

  TCopier next(TCoreContext::Get(), page_.get());
  // The new copier takes over the old one's records while the clipboard is emptied, so the count
  // of 2 below comes from the copier itself.
  next.Clear(copier_.get());
  EXPECT_EQ(ClipboardFormat(), kClipNone);
  EXPECT_EQ(next.Count(), 2);
  TMultiCopy copy(page_.get(), &next);
  copy.Paste(page_.get());
  EXPECT_EQ(copy.Count(), 2);
}

// The block is the records one after another; a composite's record carries
// its children but counts as one.
TEST_F(CopierTest, TheBlockIsTheRecordsAndEveryOneIsPastedOnce) {
  TTestRect *a = Rect(0, 0);
  TTestHolder *holder = Add<TTestHolder>({{200, 200}});
  // The child gives the holder's record something to carry; counting it as well would make 4
  // records instead of 3.
  holder->AddObj(NewObject<TTestRect>())->ReName(0);
  TTestRect *b = Rect(100, 0);
  TMultiCopy(page_.get(), copier_.get()).Copy({a, holder, b}, false);
  EXPECT_EQ(ClipboardExData(), Records({a, holder, b}));
  EXPECT_EQ(copier_->Count(), 3);

  const int before = page_->Count();
  std::vector<TCommonObj *> first = MultiPaste(page_.get());
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(page_->Count(), before + 3);
  EXPECT_EQ(First(first[0]), (TRealPoint{5, 5}));
  EXPECT_EQ(first[1]->ObjInfo().Name, QStringLiteral("テスト容器"));
  EXPECT_EQ(static_cast<TCustomCompo *>(first[1])->Count(), 1);
  // The records went back on the clipboard: the next paste gives all three
  // again, shifted once more.
  EXPECT_EQ(copier_->Count(), 3);
  std::vector<TCommonObj *> second = MultiPaste(page_.get());
  ASSERT_EQ(second.size(), 3u);
  // The second paste is shifted twice from the original: (100, 0) becomes (110, 10).
  EXPECT_EQ(First(second[2]), (TRealPoint{110, 10}));
  EXPECT_EQ(page_->Count(), before + 6);
}

TEST_F(CopierTest, CopiesOfLinkedObjectsLinkToEachOther) {
  TTestRect *a = Rect(0, 0);
  TTestRect *b = Rect(100, 0);
  // The link goes one way, from a to b, so only the first copy is checked for a linked object.
  ASSERT_TRUE(a->DrawLink()->DoLink(b));
  TMultiCopy(page_.get(), copier_.get()).Copy({a, b}, false);
  std::vector<TCommonObj *> copies = MultiPaste(page_.get());
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(copies[0]->GetLinkedObj(), copies[1]);
  EXPECT_EQ(copies[0]->GetLinkedId(), copies[1]->Id());
  EXPECT_NE(copies[1]->Id(), b->Id());
  EXPECT_EQ(a->GetLinkedObj(), b);

  // Copied alone, the copy links to nothing.
  copier_->Copy(a, false);
  std::unique_ptr<TCommonObj> alone = copier_->Paste(page_.get());
  ASSERT_NE(alone, nullptr);
  EXPECT_EQ(alone->GetLinkedObj(), nullptr);
  // The stored id is checked apart from the pointer, as a null pointer alone would not show that
  // b's id is gone from the copy.
  EXPECT_NE(alone->GetLinkedId(), b->Id());
}

// The tray moves what it holds; the copier does not move a held object a
// second time, whichever comes first, unless its tray was not copied.
TEST_F(CopierTest, ObjectsHeldByACopiedTrayKeepTheirPlaceOnIt) {
  TCommonObj *tray = Add<TClipTray>(Corners(0, 0, 200, 100));
  tray->ReName(0);
  TTestRect *held = Rect(20, 20);
  held->Param.ActType.Include(awTray);
  ASSERT_TRUE(static_cast<TClipTray *>(tray)->DrawLink()->DoLink(held));
  // Both directions are needed: the tray carries an object along only if that object links back to
  // it.
  ASSERT_TRUE(held->DrawLink()->DoLink(tray));

  // The held object starts at (20, 20), so one shift gives (25, 25) and a second one would show as
  // (30, 30). In the last case no tray carries it, and the copier has to shift it itself.
  const struct {
    const char *name;
    std::vector<TCommonObj *> copied;
    TRealPoint heldAt;
  } cases[] = {
      {"tray first", {tray, held}, {25, 25}},
      {"held first", {held, tray}, {25, 25}},
      {"without its tray", {held}, {25, 25}},
  };
  for (const auto &c : cases) {
    TMultiCopy(page_.get(), copier_.get()).Copy(c.copied, false);
    std::vector<TCommonObj *> copies = MultiPaste(page_.get());
    ASSERT_EQ(copies.size(), c.copied.size()) << c.name;
    for (size_t i = 0; i < copies.size(); ++i) {
      const bool isTray = c.copied[i] == tray;
      const TRealPoint at = isTray ? TRealPoint{5, 5} : c.heldAt;
      EXPECT_EQ(First(copies[i]), at) << c.name;
      if (c.copied.size() == 2) {
        EXPECT_EQ(copies[i]->GetLinkedObj(), copies[1 - i]) << c.name;
      }
    }
  }
}

TEST_F(CopierTest, AMultiCopyListsWithoutOwningAndRefusesRemoval) {
  TTestRect *a = Rect(0, 0);
  TTestRect *b = Rect(100, 100);
  Rect(300, 300);
  TMultiCopy copy(page_.get(), copier_.get());
  EXPECT_EQ(copy.ObjInfo().Name, QStringLiteral("複数選択"));
  // The area takes in a and b, whose far corner is (150, 130), and leaves out the rectangle at
  // (300, 300).
  copy.CreateObjList({-10, -10, 160, 160});
  ASSERT_EQ(copy.Count(), 2);
  EXPECT_EQ(copy.Pool()->Items(0), a);
  EXPECT_EQ(copy.Pool()->Items(1), b);
  TCommonObj *member = a;
  // The exception is caught by hand so that its message can be compared too; if none comes, the
  // line after the call fails the test.
  try {
    copy.RemoveObj(member);
    ADD_FAILURE() << "no exception";
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("コピー 不正削除"));
  }
  EXPECT_EQ(copy.Count(), 2);

  // Copies never handed over go with the multi-copy (the leak check sees
  // them otherwise); the page is untouched.
  copy.Copy({a, b}, false);
  const int before = page_->Count();
  {
    TMultiCopy pasted(page_.get(), copier_.get());
    // Regist is left out on purpose here: the copies still belong to the multi-copy when the block
    // ends.
    pasted.Paste(page_.get());
    EXPECT_EQ(pasted.Count(), 2);
  }
  EXPECT_EQ(page_->Count(), before);
}

TEST_F(CopierTest, CtrlDragCopiesLandAtTheDragOffset) {
  TTestRect *a = Rect(10, 20);
  TTestRect *b = Rect(100, 20);
  ASSERT_TRUE(a->DrawLink()->DoLink(b));
  QGuiApplication::clipboard()->setText(QStringLiteral("emptied by the copy"));

  // The drag offset is added as it is, without the shift of 5 a normal paste has: (10, 20) + (30,
  // 40) = (40, 60). The link to b is dropped, because b is not copied with it.
  std::unique_ptr<TCommonObj> one =
      TCopier::Copipe(TCoreContext::Get(), page_.get(), a, QPoint(30, 40));
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(First(one.get()), (TRealPoint{40, 60}));
  EXPECT_NE(one->Id(), a->Id());
  EXPECT_NE(one->Name, a->Name);
  EXPECT_EQ(one->GetLinkedObj(), nullptr);
  EXPECT_EQ(ClipboardFormat(), kClipNone);

  TMultiCopy selection(page_.get(), copier_.get());
  selection.CreateObjList({0, 0, 200, 100});
  TAuthorMultiTrac trac;
  ASSERT_EQ(trac.Add(&selection), 2);
  const int before = page_->Count();
  // Afterwards the trac lists the copies in place of the originals, which is how the test gets
  // hold of them.
  TMultiCopy::Copipe(TCoreContext::Get(), page_.get(), trac, QPoint(30, 40));
  EXPECT_EQ(page_->Count(), before + 2);
  ASSERT_EQ(trac.Count(), 2);
  // The order in the trac is not relied on; the copies are told apart by position, a's being at x
  // = 40 and b's at x = 130.
  TCommonObj *copyA =
      trac.GetObjs(0)->Polygon().front().rx < 100 ? trac.GetObjs(0) : trac.GetObjs(1);
  TCommonObj *copyB = copyA == trac.GetObjs(0) ? trac.GetObjs(1) : trac.GetObjs(0);
  EXPECT_EQ(First(copyA), (TRealPoint{40, 60}));
  EXPECT_EQ(First(copyB), (TRealPoint{130, 60}));
  EXPECT_EQ(copyA->GetLinkedObj(), copyB);
  EXPECT_NE(page_->IndexOf(copyA), -1);
}

// A block cut short or damaged pastes the records before the first one
// that is not whole and nothing after it; counting stops there too. A whole
// record that cannot be read pastes as the placeholder holding its bytes,
// as the book reader keeps it.
TEST_F(CopierTest, ADamagedBlockPastesNothingPastTheBadRecord) {
  TTestRect *a = Rect(0, 0);
  TTestRect *b = Rect(100, 0);
  TTestRect *c = Rect(200, 0);
  TTestRect *far = Rect(0, 0);
  far->Place(Corners(2e7, 0, 2e7 + 50, 30)); // beyond any page: refused when read
  const QByteArray whole = Records({a, b, c});
  // The length of the first record is also the offset at which the second one begins, with its
  // size.
  const qsizetype first = Records({a}).size();
  // Overwrites the four size bytes of the second record, lowest byte first; 0x7fffffff becomes ff
  // ff ff 7f. The cast to unsigned keeps the shifts plain for negative sizes, so -8 becomes f8 ff
  // ff ff.
  auto withSecondSize = [&](int32_t size) {
    QByteArray block = whole;
    for (int i = 0; i < 4; ++i)
      block[first + i] = char(uint32_t(size) >> (8 * i));
    return block;
  };
  // Here count is what the copier reports and pasted what a multi-paste gives. The third case
  // leaves 2 of the 4 bytes of the last size. The garbage literal is split because the letters
  // after \x00 would be read as more hex digits, and its length is given because zero bytes would
  // end it early.
  const struct {
    const char *name;
    QByteArray block;
    int count, pasted;
  } cases[] = {
      {"whole", whole, 3, 3},
      {"cut in the third", whole.left(whole.size() - 10), 2, 2},
      {"cut in the size of the third", whole.left(whole.size() - Records({c}).size() + 2), 2, 2},
      {"second size beyond the block", withSecondSize(0x7fffffff), 1, 1},
      {"second size zero", withSecondSize(0), 1, 1},
      {"second size negative", withSecondSize(-8), 1, 1},
      {"second unreadable", Records({a, far, c}), 3, 3},
      {"first unreadable", Records({far, a}), 2, 2},
      {"garbage",
       QByteArray("\x05\x00\x00\x00"
                  "abcde",
                  9),
       0, 0},
      {"empty", QByteArray(), 0, 0},
  };
  for (const auto &k : cases) {
    ClipboardSetExData(k.block);
    EXPECT_EQ(copier_->Count(), k.count) << k.name;
    TMultiCopy copy(page_.get(), copier_.get());
    copy.Paste(page_.get());
    EXPECT_EQ(copy.Count(), k.pasted) << k.name;

    // The block is set again because the multi-paste above has already used it; the single paste
    // must start from the same bytes.
    ClipboardSetExData(k.block);
    std::unique_ptr<TCommonObj> single = copier_->Paste(page_.get());
    EXPECT_EQ(single != nullptr, k.pasted > 0) << k.name;
  }
  ClipboardSetExData(Records({far}));
  std::unique_ptr<TCommonObj> kept = copier_->Paste(page_.get());
  EXPECT_NE(dynamic_cast<TDummyDrawObj *>(kept.get()), nullptr);
}

TEST_F(CopierTest, TextBecomesAMemoAtTheLastClick) {
  QGuiApplication::clipboard()->setText(QStringLiteral("たしざん"));
  // Text from outside carries no position of its own, so the last click supplies it.
  copier_->LastClick = QPoint(30, 40);
  EXPECT_EQ(copier_->Count(), 1);
  std::unique_ptr<TCommonObj> memo = copier_->Paste(page_.get());
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(memo->ObjInfo().Name, QStringLiteral("メモ"));
  EXPECT_EQ(static_cast<TClipMemo *>(memo.get())->Text, QStringLiteral("たしざん"));
  EXPECT_EQ(First(memo.get()), (TRealPoint{30, 40}));
  EXPECT_EQ(page_->IndexOf(memo.get()), -1);
}

TEST_F(CopierTest, TextBecomesATextTableOfItsRowsAndTabs) {
  // The three texts must give the same 2 x 3 table: a line end after the last line opens no third
  // row, and a missing one loses no cell.
  const struct {
    const char *name;
    QString text;
  } cases[] = {
      {"CR LF", QStringLiteral("1\t2\t3\r\n4\t5\t6\r\n")},
      {"last line without a line end", QStringLiteral("1\t2\t3\r\n4\t5\t6")},
      {"LF", QStringLiteral("1\t2\t3\n4\t5\t6\n")},
  };
  copier_->LastClick = QPoint(50, 60);
  for (const auto &c : cases) {
    QGuiApplication::clipboard()->setText(c.text);
    std::unique_ptr<TCommonObj> made = copier_->PasteToTextTable(page_.get());
    auto *table = dynamic_cast<TClipTable *>(made.get());
    ASSERT_NE(table, nullptr) << c.name;
    EXPECT_EQ(table->Cols, 3) << c.name;
    EXPECT_EQ(table->Rows, 2) << c.name;
    EXPECT_EQ(table->CellText(0, 0), QStringLiteral("1")) << c.name;
    EXPECT_EQ(table->CellText(2, 1), QStringLiteral("6")) << c.name;
    EXPECT_EQ(First(table), (TRealPoint{50, 60})) << c.name;
  }
  // A text of more cells than a page holds makes no table.
  QGuiApplication::clipboard()->setText(QString(QStringLiteral("x\t"))
                                            .repeated(100)
                                            .append(QString(QStringLiteral("\n")).repeated(101)));
  // A hundred tabs in the first line and 101 line ends would ask for roughly ten thousand cells.
  EXPECT_EQ(copier_->PasteToTextTable(page_.get()), nullptr);
  // The private format is no text.
  copier_->Copy(Rect(0, 0), false);
  EXPECT_EQ(copier_->PasteToTextTable(page_.get()), nullptr);
}

TEST_F(CopierTest, APictureBecomesAStillPicture) {
  TBitmap bitmap;
  bitmap.SetSize(7, 4);
  ClipboardSetBitmap(bitmap);
  copier_->LastClick = QPoint(5, 6);
  std::unique_ptr<TCommonObj> made = copier_->Paste(page_.get());
  auto *still = dynamic_cast<TClipStill *>(made.get());
  ASSERT_NE(still, nullptr);
  // The width of 7 read back shows that the picture came through the kind's own maker into the
  // object.
  EXPECT_EQ(still->Picture.Width(), 7);
  EXPECT_EQ(First(still), (TRealPoint{5, 6}));
}

TEST_F(CopierTest, DroppedFilesByKindUntilAFileOfAnotherKind) {
  copier_->LastClick = QPoint(100, 50);
  // The upper-case extension must be recognized like a lower-case one. The mp4 file ends the run,
  // so the bmp file after it is not made either.
  OfferFiles({QStringLiteral("/tmp/a.PNG"), QStringLiteral("/tmp/b.txt"),
              QStringLiteral("/tmp/c.wav"), QStringLiteral("/tmp/d.mp4"),
              QStringLiteral("/tmp/e.bmp")});
  // The count is of the files offered, not of the objects they will give, which are 3 here.
  EXPECT_EQ(copier_->Count(), 5);
  const int before = page_->Count();
  TMultiCopy copy(page_.get(), copier_.get());
  copy.Paste(page_.get());
  EXPECT_EQ(page_->Count(), before) << "made on the page, taken back";
  const struct {
    const char *kind;
    const char *file;
  } expected[] = {{"静止画", "/tmp/a.PNG"}, {"文字編集", "/tmp/b.txt"}, {"音声", "/tmp/c.wav"}};
  ASSERT_EQ(copy.Count(), 3);
  for (int i = 0; i < 3; ++i) {
    auto *obj = static_cast<TClipStandIn *>(copy.Pool()->Items(i));
    EXPECT_EQ(obj->ObjInfo().Name, QString::fromUtf8(expected[i].kind));
    EXPECT_EQ(obj->File, QString::fromUtf8(expected[i].file));
    // Dropped files get no shift among themselves; each lands at the last click.
    EXPECT_EQ(First(obj), (TRealPoint{100, 50}));
  }
  copy.Regist(page_.get());
  EXPECT_EQ(page_->Count(), before + 3);
  // A second Regist must add nothing, since the copies were already handed to the page.
  copy.Regist(page_.get());
  EXPECT_EQ(page_->Count(), before + 3);

  // One file through Paste: not left on the page; a first file of no kind
  // in the list makes nothing.
  OfferFiles({QStringLiteral("/tmp/f.txt")});
  std::unique_ptr<TCommonObj> one = copier_->Paste(page_.get());
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->ObjInfo().Name, QStringLiteral("文字編集"));
  EXPECT_EQ(page_->Count(), before + 3);
  // The png file would make a picture on its own, but the avi file before it stops the run at
  // once.
  OfferFiles({QStringLiteral("/tmp/g.avi"), QStringLiteral("/tmp/h.png")});
  EXPECT_EQ(copier_->Paste(page_.get()), nullptr);
  TMultiCopy none(page_.get(), copier_.get());
  none.Paste(page_.get());
  EXPECT_EQ(none.Count(), 0);
}

} // namespace
} // namespace lumora::test
