// The author undo stack on a real author page: what is recorded and what
// not, repeats, one undo per user action, deletion with links, multi-
// selections, the page the records belong to, and withdrawing the top.
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include "app/ProgramClasses.h"
#include "core/book/MetaBook.h"
#include "core/drawable/ActionObj.h"
#include "core/drawable/DummyDrawObj.h"
#include "core/model/CoreContext.h"
#include "core/model/EntryRebuild.h"
#include "core/model/MakeInfo.h"
#include "core/model/ObjPool.h"
#include "core/pictures/CustomStamp.h"
#include "core/stream/MetaStream.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/OpenFile.h"
#include "shell/startup/ProgramStart.h"
#include "shell/startup/Startup.h"
#include "shell/undo/AbUndo.h"
#include "tests/kinds/FigureKinds.h"
#include "tests/kinds/PartKinds.h"
#include "tests/kinds/TestStart.h"
#include "tests/support/ProgramAbUndo.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

LUMORA_DRAW_TEST_KIND(TUndoMovie, "テスト動画", ({otSurface, otMovie}), ({atShow}))
LUMORA_DRAW_TEST_KIND(TUndoNoSave, "テスト非保存", ({otSurface, otNoSave}), ({atShow}))
LUMORA_DRAW_TEST_KIND(TUndoClockRect, "時計", ({otSurface}), ({atShow}),
                      static constexpr bool kGrabRecordsOwnUndo = true;)

// A rectangle that counts the times it is made again.
class TUndoCountedRect : public TTestRect {
  LUMORA_OBJECT(TUndoCountedRect, TTestRect)
public:
  void ReMake() override {
    ++ReMakes;
    TTestRect::ReMake();
  }
  int ReMakes = 0;

protected:
  TUndoCountedRect() = default;
};

class TAnyMultiLink : public TMultiLink {
public:
  using TMultiLink::TMultiLink;
  bool CanLink(TCommonObj *aObj) override { return aObj != nullptr; }
};

// An action object whose targets are a list.
class TUndoMultiAct : public TMultiLinkAction {
  LUMORA_OBJECT(TUndoMultiAct, TMultiLinkAction)
public:
  static TObjInfo GetObjInfo() {
    TObjInfo info;
    info.IndexNo = 402;
    info.Name = QStringLiteral("テスト複動作");
    info.FormType = {otAction};
    info.ActType = {awAction};
    return info;
  }
  void CreateMode(TSysMode) override {
    FMaker = std::make_unique<TActMake>(this);
    FLink = std::make_unique<TAnyMultiLink>(this, nullptr);
  }

protected:
  TUndoMultiAct() : TMultiLinkAction(Param0()) {}
  static TObjParam Param0() {
    TObjParam param;
    param.ObjName = QStringLiteral("テスト複動作");
    param.Layer = 10;
    param.Priority = 30;
    param.Grabs = 1;
    return param;
  }
};

void RegisterUndoKinds(TObjClassList &aList) {
  RegisterProgramClasses(aList);
  aList.Add<TTestRect>();
  aList.Add<TUndoMovie>();
  aList.Add<TUndoNoSave>();
  aList.Add<TUndoClockRect>();
  aList.Add<TUndoMultiAct>();
  aList.Add<TIterPart>();
  aList.Add<TTestPictureStamp>();
}

// The object's entry as a page writes it.
QByteArray EntryOf(TCommonObj &aObj) {
  TMetaStream stream;
  aObj.SaveToStream(stream);
  return stream.Bytes();
}

// The entry with its record's polygon byte count claiming far more than the
// record holds (behind the size, the version, the kind, the parameter block
// and its text, the constant, the id and the name): a record no reader can
// read.
QByteArray Spoiled(QByteArray aEntry) {
  auto stringEnd = [&](int aAt) {
    return aAt + 4 + qFromLittleEndian<int32_t>(aEntry.constData() + aAt);
  };
  int at = stringEnd(8); // the kind
  at += 4 + 48;          // the block's size and the block
  at = stringEnd(at);    // its text
  at += 4 + 8;           // the constant and the id
  at = stringEnd(at);    // the name
  qToLittleEndian(int32_t(0x7FFFFFF0), aEntry.data() + at);
  return aEntry;
}

class AbUndoTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    StartShell(CoreStartup(
        {.RegisterClasses = RegisterUndoKinds, .SystemState = true, .ProgramFolder = dir_.path()}));
    TMakeInfo2::Get().NameParent().SetSleeper([](int) {});
    undo_ = ProgramAbUndo();
    ASSERT_NE(undo_, nullptr);
    book_ = NewObject<TAuthorBook>();
    NewEmptyBook(*book_);
    page_ = book_->WorkPage;
    undo_->SetWorkPage(page_);
  }
  void TearDown() override {
    if (!TCoreContext::Started()) return;
    book_.reset();
    SetCurrentBook(nullptr);
    TCoreContext::Reset();
  }

  template <class T = TTestRect> T *Place(double x, double y, TCustomCompo *aPage = nullptr) {
    std::unique_ptr<T> made = NewObject<T>();
    made->ReName(0);
    T *obj = static_cast<T *>((aPage ? aPage : page_)->AddObj(std::move(made)));
    obj->Place({{x, y}, {x + 100, y}, {x + 100, y + 50}, {x, y + 50}});
    return obj;
  }
  TUndoMultiAct *PlaceAct(double x, double y) {
    std::unique_ptr<TUndoMultiAct> made = NewObject<TUndoMultiAct>();
    made->ReName(0);
    auto *act = static_cast<TUndoMultiAct *>(page_->AddObj(std::move(made)));
    act->SetAnchor({x, y});
    return act;
  }
  void Remove(TCommonObj *aObj) { ASSERT_TRUE(page_->RemoveObj(aObj)); }
  static TRealPoint First(TCommonObj *aObj) { return aObj->Polygon().front(); }
  static std::vector<int64_t> PartnerIds(TCommonObj *aObj) {
    std::vector<int64_t> ids;
    for (int i = 0; i < aObj->GetLink()->LinkCount(); ++i)
      ids.push_back(aObj->GetLink()->GetLink(i)->Id());
    return ids;
  }

  QTemporaryDir dir_;
  TAbUndo *undo_ = nullptr;
  std::unique_ptr<TAuthorBook> book_;
  TMetaPage *page_ = nullptr;
};

TEST_F(AbUndoTest, RecordsNothingWhileOffForMoviesUnsavedAndObjectsWithoutId) {
  TTestRect *rect = Place(10, 10);
  undo_->SetWorkPage(nullptr);
  undo_->Add(auEdit, rect);
  EXPECT_EQ(undo_->Count(), 0);
  EXPECT_FALSE(undo_->Enabled());

  undo_->SetWorkPage(page_);
  undo_->Add(auEdit, Place<TUndoMovie>(20, 20));
  undo_->Add(auDelete, Place<TUndoNoSave>(30, 30));
  TTestRect *noId = Place(40, 40);
  noId->SetId(-5);
  for (int op : {auCreate, auEdit, auPriority})
    undo_->Add(op, noId);
  undo_->Add(auEdit, nullptr);
  EXPECT_EQ(undo_->Count(), 0);
  EXPECT_FALSE(undo_->CanUndo());
  // A deletion is recorded whatever the id.
  undo_->Add(auDelete, noId);
  EXPECT_EQ(undo_->Count(), 1);
}

TEST_F(AbUndoTest, TheUndoNumberAdvancesWhenARepeatIsDropped) {
  TTestRect *rect = Place(10, 10);
  undo_->Add(auEdit, rect);
  undo_->Add(auEdit, rect);
  EXPECT_EQ(undo_->Count(), 1);
  EXPECT_EQ(undo_->UndoNo(), 2);
}

TEST_F(AbUndoTest, TenNudgesUndoInOneStepAndTwoDragsInTwo) {
  TTestRect *rect = Place(10, 10);
  for (int i = 0; i < 10; ++i) {
    undo_->Add(auNudge, rect);
    rect->Move(TRealPoint{1, 0});
  }
  EXPECT_EQ(undo_->Count(), 1);
  EXPECT_EQ(undo_->ExecuteUndo(), rect);
  EXPECT_EQ(First(rect), (TRealPoint{10, 10}));
  EXPECT_FALSE(undo_->CanUndo());
  EXPECT_TRUE(undo_->Enabled());

  for (int i = 0; i < 2; ++i) {
    undo_->Add(auDrag, rect);
    rect->Move(TRealPoint{30, 5});
  }
  ASSERT_EQ(undo_->Count(), 2);
  undo_->ExecuteUndo();
  EXPECT_EQ(First(rect), (TRealPoint{40, 15}));
  undo_->ExecuteUndo();
  EXPECT_EQ(First(rect), (TRealPoint{10, 10}));
}

TEST_F(AbUndoTest, AGripDragKeepsOneEditEntryAndUndoRestoresTheObject) {
  TTestRect *rect = Place(10, 10);
  const std::vector<TRealPoint> before = rect->Polygon();
  for (int move = 0; move < 50; ++move)
    undo_->Add(auEdit, rect);
  EXPECT_EQ(undo_->Count(), 1);
  rect->Place({{0, 0}, {300, 0}, {300, 200}, {0, 200}});
  rect->Param.FaceColor = 0x00FF00;
  undo_->Add(auEdit, rect); // changed since: a new entry
  EXPECT_EQ(undo_->Count(), 2);
  undo_->ExecuteUndo();
  undo_->ExecuteUndo();
  EXPECT_EQ(rect->Polygon(), before);
  EXPECT_EQ(rect->Param.FaceColor, kFace);
}

TEST_F(AbUndoTest, AClockRepeatsItsEditEntryUnlessItsHandsWereReleased) {
  TUndoClockRect *clock = Place<TUndoClockRect>(10, 10);
  undo_->Add(auEdit, clock);
  clock->Move(TRealPoint{5, 5});
  undo_->Add(auEdit, clock);
  EXPECT_EQ(undo_->Count(), 1);
  undo_->Add(auClock, clock);
  EXPECT_EQ(undo_->Count(), 2);
}

TEST_F(AbUndoTest, UndoingADeletionBringsBackTheObjectItsIdPlaceAndLinks) {
  TTestRect *linker = Place(10, 10);
  TTestRect *gone = Place(200, 10);
  TTestRect *target = Place(400, 10);
  Place(10, 300);
  TUndoMultiAct *act = PlaceAct(500, 300);
  TTestRect *other = Place(10, 400);
  act->GetLink()->AddLink(other);
  act->GetLink()->AddLink(gone);
  act->GetLink()->AddLink(target);
  linker->GetLink()->DoLink(gone);
  gone->GetLink()->DoLink(target);
  const std::vector<int64_t> targets = PartnerIds(act);
  const int64_t id = gone->Id();
  const int index = page_->Pool()->IndexOf(gone);

  undo_->Add(auDelete, gone);
  Remove(gone);
  ASSERT_EQ(page_->GetObjs(id), nullptr);
  ASSERT_EQ(linker->GetLinkedObj(), nullptr);

  undo_->ExecuteUndo();
  TCommonObj *back = page_->GetObjs(id);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(page_->Pool()->IndexOf(back), index);
  EXPECT_EQ(linker->GetLinkedObj(), back);
  EXPECT_EQ(back->GetLinkedObj(), target);
  EXPECT_EQ(PartnerIds(act), targets);
  EXPECT_FALSE(undo_->CanUndo());

  // The action object itself: its targets come back in their order.
  const int64_t actId = act->Id();
  undo_->Add(auDelete, act);
  Remove(act);
  undo_->ExecuteUndo();
  TCommonObj *actBack = page_->GetObjs(actId);
  ASSERT_NE(actBack, nullptr);
  EXPECT_EQ(PartnerIds(actBack), targets);
}

// Objects the book reader kept as their bytes (the placeholder of an
// unknown kind, of a damaged record, of a damaged part with its members)
// come back from undoing their deletion as that placeholder, writing the
// same bytes; so does one whose entry the reader could not even place.
TEST_F(AbUndoTest, UndoingADeletionKeepsAnObjectKeptAsItsBytes) {
  TTestRect *unknown = Place(10, 10);
  unknown->Param.ObjName = QStringLiteral("未知の種類");
  TTestRect *leaf = Place(200, 10);
  std::unique_ptr<TIterPart> madePart = NewObject<TIterPart>();
  madePart->ReName(0);
  auto *part = static_cast<TIterPart *>(page_->AddObj(std::move(madePart)));
  part->AddObj(NewObject<TTestRect>())->ReName(0);
  part->AddObj(NewObject<TTestRect>())->ReName(0);
  // A part one of whose members has a parameter block claiming more than
  // its record holds: the reader stops there, as where the member ends is
  // unknown.
  QByteArray badMember = EntryOf(*part);
  const QByteArray member = EntryOf(*part->Pool()->Items(1));
  const int memberAt = int(badMember.lastIndexOf(member));
  ASSERT_GT(memberAt, 0);
  const int32_t kindBytes = qFromLittleEndian<int32_t>(member.constData() + 8);
  qToLittleEndian(int32_t(0x7FFFFFF0), badMember.data() + memberAt + 12 + kindBytes);
  struct Case {
    const char *what;
    QByteArray entry;
    bool unreadable;
    bool readerPlaces;
  };
  const Case cases[] = {
      {"unknown kind", EntryOf(*unknown), false, true},
      {"damaged record", Spoiled(EntryOf(*leaf)), true, true},
      {"damaged part", Spoiled(EntryOf(*part)), true, true},
      {"damaged member", badMember, true, false},
  };
  for (TCommonObj *source : {(TCommonObj *)unknown, (TCommonObj *)leaf, (TCommonObj *)part})
    Remove(source);
  Place(10, 300);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    TMetaStream entry;
    entry.WriteBuffer(c.entry.constData(), c.entry.size());
    entry.SetPosition(0);
    TMetaStream scratch;
    std::unique_ptr<TCommonObj> read;
    if (c.readerPlaces)
      read = TCustomCompo::ReadChild(TCoreContext::Get(), entry, scratch);
    else
      read = RebuildEntry(TCoreContext::Get(), entry);
    ASSERT_NE(dynamic_cast<TDummyDrawObj *>(read.get()), nullptr);
    TCommonObj *kept = page_->Insert(0, std::move(read));
    kept->ReMake();
    ASSERT_EQ(EntryOf(*kept), c.entry);
    const int64_t id = kept->Id();

    undo_->Add(auDelete, kept);
    Remove(kept);
    TCommonObj *back = nullptr;
    ASSERT_NO_THROW(back = undo_->ExecuteUndo());
    ASSERT_EQ(back, page_->GetObjs(id));
    auto *placeholder = dynamic_cast<TDummyDrawObj *>(back);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->Unreadable(), c.unreadable);
    EXPECT_EQ(page_->Pool()->IndexOf(back), 0);
    EXPECT_EQ(EntryOf(*back), c.entry);

    // A renamed one writes its common part anew; the edit's undo reads the
    // kept bytes back.
    undo_->Add(auEdit, back);
    back->Name = QStringLiteral("改名");
    ASSERT_NO_THROW(undo_->ExecuteUndo());
    EXPECT_EQ(EntryOf(*back), c.entry);
    Remove(back);
  }
}

// A stamp of odd size has its side middles on whole pixels; moved by a drag
// or nudged (its grabs taken, shifted and given back) and moved back by
// undo, it is what it was, byte for byte.
TEST_F(AbUndoTest, AnOddSizedStampMovedAndUndoneKeepsItsBytes) {
  TMemoryStream png;
  const QByteArray bytes = BenchStampPng();
  png.WriteBuffer(bytes.constData(), bytes.size());
  png.SaveToFile(dir_.filePath(QStringLiteral("disc.png")));
  TCoreContext::Get().CreatingStampSize = 101;
  std::unique_ptr<TTestPictureStamp> made = NewObject<TTestPictureStamp>();
  made->Param.Text = QStringLiteral("disc.png");
  made->CreateImage();
  made->ReName(0);
  auto *stamp = static_cast<TTestPictureStamp *>(page_->AddObj(std::move(made)));
  stamp->InitGrabInfo();
  stamp->Move(TRealPoint{40, 30});
  stamp->ReMake();
  ASSERT_EQ(stamp->Polygon().at(6), (TRealPoint{90, 30})); // the top's middle
  const QByteArray before = EntryOf(*stamp);

  struct Case {
    int op;
    TRealPoint offset;
  };
  for (const Case &c : {Case{auDrag, {7, 3}}, Case{auNudge, {-1, 0}}, Case{auDrag, {-12, 25}}}) {
    SCOPED_TRACE(c.op);
    undo_->Add(c.op, stamp);
    TGrabRect grabs(8);
    stamp->PolygonToGrab(grabs);
    for (TRealPoint &p : grabs)
      p = AddRealPoint(p, c.offset);
    stamp->Maker()->ReMake(grabs);
    EXPECT_EQ(stamp->Polygon().at(6), AddRealPoint({90, 30}, c.offset));
    undo_->ExecuteUndo();
    EXPECT_EQ(EntryOf(*stamp), before);
  }
}

// A drag undone gives the points back as they were: figures whose points
// are no whole numbers, a pen line whose own move shifts only its end, and
// containers without members, which a move measures by their own points.
TEST_F(AbUndoTest, ADragUndoneGivesBackTheSavedPointsOfEveryKind) {
  for (const char16_t *kind : {u"正五角形", u"実直線", u"留針", u"オブジェ・カッター", u"OBJ台"}) {
    const QString name = QString::fromUtf16(kind);
    SCOPED_TRACE(name.toStdString());
    std::unique_ptr<TCommonObj> made = ObjClassList().AuthorObject(name);
    ASSERT_NE(made, nullptr);
    TCommonObj *obj = page_->AddObj(std::move(made));
    obj->Move(TRealPoint{300.25, 200.5});
    if (name == u"実直線") {
      // A drawn line: its end away from its start.
      std::vector<TRealPoint> line = obj->Polygon();
      line.back() = AddRealPoint(line.front(), {90.3, 41.7});
      Supports<IRepresent>(obj)->SetPolygon(line);
    }
    obj->ReMake();
    const std::vector<TRealPoint> points = obj->Polygon();
    const QByteArray before = EntryOf(*obj);
    for (const TRealPoint offset : {TRealPoint{7, 3}, TRealPoint{-13, 29}}) {
      undo_->Add(auDrag, obj);
      // The drag rebuilds the object from its points moved.
      if (IRepresent *represent = Supports<IRepresent>(obj)) {
        std::vector<TRealPoint> moved = obj->Polygon();
        for (TRealPoint &p : moved)
          p = AddRealPoint(p, offset);
        represent->SetPolygon(moved);
      } else {
        obj->Move(offset);
      }
      obj->ReMake();
      ASSERT_NE(obj->Polygon(), points);
      EXPECT_EQ(undo_->ExecuteUndo(), obj);
      EXPECT_EQ(obj->Polygon(), points);
      EXPECT_EQ(EntryOf(*obj), before);
    }
  }
}

// Program objects whose deletion is undone write the bytes they wrote:
// blocks that reading makes selectable, and a card list whose card sprites
// are linked to the list.
TEST_F(AbUndoTest, UndoingADeletionGivesBackProgramObjectsByteForByte) {
  for (const char16_t *kind :
       {u"ACT移動ブロック", u"ACTローンチ", u"SpriteParam設定", u"ACTカード"}) {
    const QString name = QString::fromUtf16(kind);
    SCOPED_TRACE(name.toStdString());
    std::unique_ptr<TCommonObj> made = ObjClassList().AuthorObject(name);
    ASSERT_NE(made, nullptr);
    TCommonObj *obj = page_->AddObj(std::move(made));
    // The palette hands the card list its file: its card sprites are made.
    obj->Data(QStringLiteral("ファイル名"), {QStringLiteral("card.bmp")});
    obj->ReMake();
    const QByteArray before = EntryOf(*obj);
    const int64_t id = obj->Id();
    undo_->Add(auDelete, obj);
    Remove(obj);
    ASSERT_EQ(page_->GetObjs(id), nullptr);
    undo_->ExecuteUndo();
    TCommonObj *back = page_->GetObjs(id);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(EntryOf(*back), before);
  }
}

TEST_F(AbUndoTest, LinkRecordsRunLastAndOncePerPair) {
  // Deleting both ends of a link records the link twice (as the owner's
  // own link and as a link to the partner); undone, it must stand once.
  TTestRect *owner = Place(10, 10);
  TTestRect *partner = Place(200, 10);
  owner->GetLink()->DoLink(partner);
  const int64_t ownerId = owner->Id(), partnerId = partner->Id();
  undo_->AddMulti(auDelete, {owner, partner}, false);
  EXPECT_EQ(undo_->Count(), 4);
  Remove(owner);
  Remove(partner);

  undo_->ExecuteUndo();
  TCommonObj *ownerBack = page_->GetObjs(ownerId);
  TCommonObj *partnerBack = page_->GetObjs(partnerId);
  ASSERT_NE(ownerBack, nullptr);
  ASSERT_NE(partnerBack, nullptr);
  EXPECT_EQ(ownerBack->GetLinkedObj(), partnerBack);
  EXPECT_EQ(undo_->Count(), 0);
}

// Objects deleted together come back each at its place in the page's
// order, whatever order the selection was recorded in (by priority, then
// id): here the last object on the page is put back first.
TEST_F(AbUndoTest, ObjectsDeletedTogetherComeBackInTheirPlaces) {
  std::vector<TCommonObj *> objs;
  std::vector<int64_t> ids;
  for (int i = 0; i < 5; ++i) {
    objs.push_back(Place(10 + 100 * i, 10));
    ids.push_back(objs.back()->Id());
  }
  objs[0]->Param.Priority = 10;
  objs[2]->Param.Priority = 20;
  objs[4]->Param.Priority = 30;
  undo_->AddMulti(auDelete, {objs[0], objs[2], objs[4]}, false);
  for (int i : {0, 2, 4})
    Remove(objs[size_t(i)]);
  undo_->ExecuteUndo();
  std::vector<int64_t> order;
  for (TCommonObj *obj : *page_->Pool())
    if (obj != page_) order.push_back(obj->Id());
  EXPECT_EQ(order, ids);
  EXPECT_FALSE(undo_->CanUndo());
}

TEST_F(AbUndoTest, AMultiSelectionMoveUndoesInOneStep) {
  TTestRect *a = Place(10, 10);
  TTestRect *b = Place(200, 100);
  const std::vector<TCommonObj *> selection{a, b};
  undo_->AddMulti(auDrag, selection, false);
  a->Move(TRealPoint{50, 50});
  b->Move(TRealPoint{50, 50});
  EXPECT_EQ(undo_->UndoNo(), 1);
  undo_->ExecuteUndo();
  EXPECT_EQ(First(a), (TRealPoint{10, 10}));
  EXPECT_EQ(First(b), (TRealPoint{200, 100}));
  EXPECT_FALSE(undo_->CanUndo());
  // An empty selection records nothing.
  undo_->AddMulti(auDrag, {}, false);
  EXPECT_EQ(undo_->UndoNo(), 1);
}

TEST_F(AbUndoTest, UndoingASelectionMakesItsResultAgainOnlyWhereAnotherOfItMovedBy) {
  // Records run first made first: the result is the first made. The next
  // was dragged onto it (and goes back away from it), six others stayed far
  // from it: the result is made by its own record, again after that record
  // and after the one whose object stood on it, and once at the end, not
  // once more for each far object.
  auto *result = Place<TUndoCountedRect>(10, 10);
  TTestRect *over = Place(300, 300);
  std::vector<TCommonObj *> selection{result, over};
  for (int i = 0; i < 6; ++i)
    selection.push_back(Place(400 + 10 * i, 300));
  undo_->AddMulti(auDrag, selection, false);
  for (TCommonObj *obj : selection)
    obj->Move(TRealPoint{-260, -260});
  ASSERT_EQ(First(over), (TRealPoint{40, 40})); // on the result's old place
  result->ReMakes = 0;
  EXPECT_EQ(undo_->ExecuteUndo(), result);
  EXPECT_EQ(First(result), (TRealPoint{10, 10}));
  EXPECT_EQ(First(over), (TRealPoint{300, 300}));
  EXPECT_EQ(result->ReMakes, 4);
}

TEST_F(AbUndoTest, PastedCopiesAndThePaintOrderAreUndone) {
  auto pasted = NewObject<TAuthorPage>();
  TTestRect *p1 = Place(10, 10, pasted.get());
  TTestRect *p2 = Place(20, 20, pasted.get());
  TTestRect *keep = Place(300, 300);
  undo_->AddMultiCreate(*pasted);
  const int64_t id1 = p1->Id(), id2 = p2->Id();
  page_->AddObj(pasted->Extract(p1));
  page_->AddObj(pasted->Extract(p2));
  EXPECT_EQ(undo_->ExecuteUndo(), nullptr);
  EXPECT_EQ(page_->GetObjs(id1), nullptr);
  EXPECT_EQ(page_->GetObjs(id2), nullptr);

  TTestRect *back = Place(400, 400);
  const int index = page_->Pool()->IndexOf(keep);
  undo_->Add(auEdit, keep, true);
  EXPECT_EQ(undo_->Count(), 2);
  page_->Pool()->Move(index, page_->Pool()->IndexOf(back));
  undo_->ExecuteUndo();
  EXPECT_EQ(page_->Pool()->IndexOf(keep), index);
}

TEST_F(AbUndoTest, RecordsBelongToThePageWithTheirId) {
  TTestRect *rect = Place(10, 10);
  undo_->Add(auEdit, rect);
  undo_->SetWorkPage(page_); // opened again
  EXPECT_EQ(undo_->Count(), 1);

  // The same page read back from a stream (after presenting) keeps them.
  TMetaStream stream;
  page_->SaveToStream(stream);
  stream.SetPosition(0);
  std::unique_ptr<TCommonObj> reread = TMakeInfo2::Get().LoadFromStream(stream);
  ASSERT_NE(reread, nullptr);
  stream.SetPosition(0);
  reread->LoadFromStream(stream);
  auto *rereadPage = dynamic_cast<TCustomCompo *>(reread.get());
  ASSERT_NE(rereadPage, nullptr);
  undo_->SetWorkPage(rereadPage);
  EXPECT_EQ(undo_->Count(), 1);
  auto *copy = dynamic_cast<TTestRect *>(rereadPage->GetObjs(rect->Id()));
  ASSERT_NE(copy, nullptr);
  copy->Move(TRealPoint{70, 0});
  EXPECT_EQ(undo_->ExecuteUndo(), copy);
  EXPECT_EQ(First(copy), (TRealPoint{10, 10}));

  // Another page with the same number does not receive them.
  undo_->Add(auEdit, copy);
  std::unique_ptr<TAuthorPage> replacement = NewObject<TAuthorPage>();
  replacement->Name = replacement->CreateName(true);
  replacement->Param.SetObjValue(page_->Param.ObjValue());
  undo_->SetWorkPage(replacement.get());
  EXPECT_EQ(undo_->Count(), 0);
  EXPECT_EQ(undo_->UndoNo(), 0);
  EXPECT_TRUE(undo_->Enabled());
  undo_->SetWorkPage(book_->Pages(0));
  EXPECT_EQ(undo_->Count(), 0);
}

TEST_F(AbUndoTest, PresentationModeRecordsNothing) {
  SysInfo().SetSysMode(smExec);
  undo_->SetWorkPage(page_);
  undo_->Add(auEdit, Place(10, 10));
  EXPECT_FALSE(undo_->Enabled());
  EXPECT_EQ(undo_->Count(), 0);
}

TEST_F(AbUndoTest, RemoveTopWithdrawsOnlyAMatchingTop) {
  TTestRect *rect = Place(10, 10);
  TTestRect *other = Place(200, 10);
  undo_->RemoveTop(auEdit, rect); // empty: nothing
  undo_->Add(auEdit, rect);
  undo_->RemoveTop(auEdit, other);
  undo_->RemoveTop(auDrag, rect);
  EXPECT_EQ(undo_->Count(), 1);
  // The entry asked again was a repeat: there is nothing to withdraw.
  undo_->Add(auEdit, rect);
  undo_->RemoveTop(auEdit, rect);
  EXPECT_EQ(undo_->Count(), 1);
  undo_->RemoveTop(auEdit, rect);
  EXPECT_EQ(undo_->Count(), 0);
}

TEST_F(AbUndoTest, AnAuthorPageShownBecomesTheWorkPage) {
  // A second page: showing it clears the first page's records, and
  // showing it again keeps its own.
  std::unique_ptr<TAuthorPage> made = NewObject<TAuthorPage>();
  made->Name = made->CreateName(true);
  made->Param.SetObjValue(2);
  auto *second = static_cast<TAuthorPage *>(book_->AddObj(std::move(made)));
  book_->SetPage(1);
  EXPECT_EQ(undo_->WorkPage(), book_->Pages(1));
  undo_->Add(auEdit, Place(10, 10));
  ASSERT_EQ(undo_->Count(), 1);
  book_->SetPage(2);
  EXPECT_EQ(undo_->WorkPage(), second);
  EXPECT_EQ(undo_->Count(), 0);
  EXPECT_TRUE(undo_->Enabled());
  undo_->Add(auEdit, Place(10, 10, second));
  book_->SetPage(2);
  EXPECT_EQ(undo_->Count(), 1);
}

// The stack is one of its context's stores: it goes with the context, and
// a new start has a fresh one of its own.
TEST_F(AbUndoTest, TheProgramStackGoesWithItsContext) {
  EXPECT_EQ(AuthorUndo(TCoreContext::Get()), undo_);
  EXPECT_EQ(undo_->Max(), 99);
  undo_->Add(auEdit, Place(10, 10));
  ASSERT_EQ(undo_->Count(), 1);
  book_.reset();
  SetCurrentBook(nullptr);
  TCoreContext::Reset();
  StartShell(CoreStartup(
      {.RegisterClasses = RegisterUndoKinds, .SystemState = true, .ProgramFolder = dir_.path()}));
  TAbUndo *fresh = ProgramAbUndo();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->Count(), 0);
  EXPECT_FALSE(fresh->Enabled());
}

} // namespace
} // namespace lumora::test
