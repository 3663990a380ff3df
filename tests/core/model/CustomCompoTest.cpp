// Composites: paint and search order, the children stream, search by id,
// positions in the paint order.
#include <QScopeGuard>
#include <QtEndian>
#include <functional>
#include <utility>
#include <vector>

#include "core/book/MetaBook.h"
#include "core/drawable/CustomTable.h"
#include "core/drawable/DummyDrawObj.h"
#include "core/drawable/RepreContnr.h"
#include "core/model/CoreContext.h"
#include "core/model/ObjPool.h"
#include "core/stream/MetaStream.h"
#include "platform/system/Exception.h"
#include "tests/core/model/ModelTestClasses.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

class CustomCompoTest : public ModelTest {
protected:
  QStringList Kinds(TCommonObj &aCompo) {
    QStringList names;
    for (TCommonObj *obj : *aCompo.Pool())
      names << obj->Param.ObjName + ":" + obj->Name;
    return names;
  }

  // A page holding a, a group (g1, g2, g3) and c, back to front.
  std::unique_ptr<TTestPage> PageWithGroup() {
    std::unique_ptr<TTestPage> page = Page();
    page->AddObj(Figure(QStringLiteral("a"), Square(0, 0, 10), 0, 1));
    std::unique_ptr<TTestGroup> group = NewObject<TTestGroup>();
    group->Name = QStringLiteral("g");
    group->Param.Layer = 0;
    group->Param.Priority = 2;
    for (const char *n : {"g1", "g2", "g3"})
      group->AddObj(Figure(QString::fromLatin1(n), Square(20, 0, 10), 0, 1));
    page->AddObj(std::move(group));
    page->AddObj(Figure(QStringLiteral("c"), Square(40, 0, 10), 0, 3));
    for (TCommonObj *obj : *page->Pool())
      obj->CreateName(true); // ids, keeping the names
    for (TCommonObj *obj : *page->Pool()->Items(1)->Pool())
      obj->CreateName(true);
    return page;
  }
};

TEST_F(CustomCompoTest, PaintsBackToFrontAndSearchesFrontToBack) {
  std::unique_ptr<TTestPage> page = Page();
  for (int i = 0; i < 3; ++i)
    page->AddObj(Figure(QString::number(i), Square(i * 5, 0, 10), 0, i));
  TBitmap bitmap(40, 20);
  page->Paint(bitmap.Canvas());
  EXPECT_EQ(gLog, QStringList({"paint 0", "paint 1", "paint 2"}));
  gLog.clear();
  TCommonObj *hit = page->Search({7, 5}, k_allObj);
  EXPECT_EQ(gLog, QStringList({"search 2", "search 1"}));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->Name, QStringLiteral("1"));
  // An invisible child is not painted.
  page->Pool()->Items(0)->SetVisible(false);
  gLog.clear();
  page->Paint(bitmap.Canvas());
  EXPECT_EQ(gLog, QStringList({"paint 1", "paint 2"}));
}

TEST_F(CustomCompoTest, SelfContainingCompositeIsSkippedAndSearchByIdStops) {
  std::unique_ptr<TTestListPage> page = NewObject<TTestListPage>();
  page->Name = QStringLiteral("loop");
  std::unique_ptr<TTestFigure> child = Figure(QStringLiteral("child"), Square(0, 0, 10));
  page->AddObj(page.get());
  page->AddObj(child.get());
  TBitmap bitmap(20, 20);
  page->Paint(bitmap.Canvas());
  EXPECT_EQ(page->Search({5, 5}, k_allObj), child.get());
  EXPECT_EQ(page->PriorityOf(child.get()), 0);
  page->ReName(0);

  page->SetId(5);
  EXPECT_EQ(page->GetObjs(5), page.get());
  try {
    page->GetObjs(999);
    FAIL() << "no exception";
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), page->Name + QStringLiteral("はリンク異常の可能性があります。"));
  }
  EXPECT_EQ(TCoreContext::Get().GetObjsDepth, 0);
}

TEST_F(CustomCompoTest, SearchByIdDescendsFiftyLevelsAndNoMore) {
  // A chain of nested groups, each holding the next.
  for (int depth : {50, 51}) {
    SCOPED_TRACE(depth);
    std::unique_ptr<TCommonObj> top = ObjClassList().CreateObject(QStringLiteral("テストグループ"));
    TCommonObj *level = top.get();
    for (int i = 1; i < depth; ++i)
      level = static_cast<TCustomCompo *>(level)->AddObj(
          ObjClassList().CreateObject(QStringLiteral("テストグループ")));
    auto *compo = static_cast<TCustomCompo *>(top.get());
    if (depth == 50) {
      EXPECT_EQ(compo->GetObjs(level->Id()), level);
      EXPECT_EQ(compo->GetObjs(-1), nullptr);
    } else {
      EXPECT_THROW(compo->GetObjs(-1), Exception);
    }
  }
}

TEST_F(CustomCompoTest, FindsAnyObjectOfTheTreeById) {
  std::unique_ptr<TTestPage> page = PageWithGroup();
  TCommonObj *group = page->Pool()->Items(1);
  TCommonObj *g3 = group->Pool()->Items(2);
  EXPECT_EQ(page->GetObjs(g3->Id()), g3);
  EXPECT_EQ(page->GetObjs(group->Id()), group);
  EXPECT_EQ(page->GetObjs(-7), nullptr);
  EXPECT_EQ(page->IndexOf(g3), 1); // through the group at index 1
  EXPECT_EQ(page->ObjIdx(QStringLiteral("c")), page->Pool()->Items(2)->Id());
  EXPECT_EQ(page->InsideRect(), Rect(0, 0, 50, 10));
}

// Each object's place in the page's paint order, asked one by one and
// numbered all at once; an object not on the page has none.
void ExpectPaintOrder(TCustomCompo &aPage, const std::vector<std::pair<TCommonObj *, int>> &aCases,
                      TCommonObj *aStranger = nullptr) {
  TPaintOrder numbered;
  aPage.NumberPaintOrder(numbered);
  for (const auto &[obj, expected] : aCases) {
    EXPECT_EQ(aPage.PriorityOf(obj), expected) << obj->Name.toStdString();
    EXPECT_EQ(numbered.Of(obj), expected) << obj->Name.toStdString();
  }
  if (aStranger) {
    EXPECT_EQ(aPage.PriorityOf(aStranger), -1);
    EXPECT_EQ(numbered.Of(aStranger), -1);
  }
}

TEST_F(CustomCompoTest, PriorityOfCountsNestedChildren) {
  std::unique_ptr<TTestPage> page = PageWithGroup();
  TCommonObj *group = page->Pool()->Items(1);
  const std::vector<std::pair<TCommonObj *, int>> cases = {
      {page->Pool()->Items(0), 0},  {group, 1},
      {group->Pool()->Items(0), 1}, {group->Pool()->Items(1), 2},
      {group->Pool()->Items(2), 3}, {page->Pool()->Items(2), 5},
  };
  std::unique_ptr<TTestFigure> stranger = Figure(QStringLiteral("x"), Square(0, 0, 1));
  ExpectPaintOrder(*page, cases, stranger.get());
  group->Param.ActType.Include(awTray); // a tray counts as one object
  ExpectPaintOrder(*page, {{page->Pool()->Items(2), 2}, {group->Pool()->Items(0), -1}});
}

// Only a composite's members are walked: a leaf listing other objects in a
// pool of its own and a composite without members each count as one.
TEST_F(CustomCompoTest, PriorityOfWalksOnlyCompositeMembers) {
  std::unique_ptr<TTestPage> page = PageWithGroup();
  TCommonObj *a = page->Pool()->Items(0);
  TCommonObj *group = page->Pool()->Items(1);
  TCommonObj *c = page->Pool()->Items(2);
  a->AddObj(c);
  std::unique_ptr<TTestGroup> empty = NewObject<TTestGroup>();
  empty->Name = QStringLiteral("e");
  empty->Param.Priority = 4;
  TCommonObj *e = page->AddObj(std::move(empty));
  TCommonObj *d = page->AddObj(Figure(QStringLiteral("d"), Square(60, 0, 10), 0, 5));
  const std::vector<std::pair<TCommonObj *, int>> cases = {
      {a, 0}, {group->Pool()->Items(2), 3}, {c, 5}, {e, 6}, {d, 7},
  };
  ExpectPaintOrder(*page, cases);
  EXPECT_EQ(page->IndexOf(c), 2);
  EXPECT_EQ(page->IndexOf(d), 4);
}

// A kept numbering is taken again while no pool it walked has changed, and
// numbered again after any change of the page's objects or of the members
// of a composite on it, whichever pool operation made it.
TEST_F(CustomCompoTest, AKeptPaintOrderIsNumberedAgainAfterEveryChangeOfTheOrder) {
  // Objects the pools only list, or that were taken out, live here.
  std::vector<std::unique_ptr<TCommonObj>> loose;
  const auto spare = [&](int32_t aPriority) {
    loose.push_back(Figure(QStringLiteral("x"), Square(60, 0, 10), 0, aPriority));
    return loose.back().get();
  };
  const auto keep = [&](std::unique_ptr<TCommonObj> aObj) { loose.push_back(std::move(aObj)); };
  const auto fig = [&](int32_t aPriority) {
    return Figure(QStringLiteral("d"), Square(0, 0, 5), 0, aPriority);
  };
  using TChange = std::function<void(TTestPage &, TTestGroup &)>;
  const std::vector<std::pair<const char *, TChange>> cases = {
      {"added in order", [&](TTestPage &p, TTestGroup &) { p.OwnedPool()->AddObj(fig(0)); }},
      {"added behind its equals",
       [&](TTestPage &p, TTestGroup &) { p.OwnedPool()->InsertObj(fig(1)); }},
      {"appended", [&](TTestPage &p, TTestGroup &) { p.OwnedPool()->Add(fig(0)); }},
      {"inserted", [&](TTestPage &p, TTestGroup &) { p.OwnedPool()->Insert(0, fig(0)); }},
      {"given by id", [&](TTestPage &p, TTestGroup &) { p.OwnedPool()->SetObjs(0, fig(0)); }},
      {"taken out",
       [&](TTestPage &p, TTestGroup &) { keep(p.OwnedPool()->Extract(p.Pool()->Items(0))); }},
      {"taken out at", [&](TTestPage &p, TTestGroup &) { keep(p.OwnedPool()->ExtractAt(0)); }},
      {"removed", [&](TTestPage &p, TTestGroup &) { p.OwnedPool()->Remove(p.Pool()->Items(2)); }},
      {"deleted", [&](TTestPage &p, TTestGroup &) { p.OwnedPool()->Delete(0); }},
      {"replaced", [&](TTestPage &p, TTestGroup &) { keep(p.OwnedPool()->SetParts(0, fig(0))); }},
      {"emptied", [&](TTestPage &p, TTestGroup &) { p.OwnedPool()->Clear(); }},
      {"handed over",
       [&](TTestPage &p, TTestGroup &) {
         for (auto &obj : p.OwnedPool()->TakeAll())
           keep(std::move(obj));
       }},
      {"moved to an index", [&](TTestPage &p, TTestGroup &) { p.Pool()->Move(0, 2); }},
      {"moved to an order",
       [&](TTestPage &p, TTestGroup &) { p.Pool()->MoveOrder(p.Pool()->Items(0), 2); }},
      {"priority raised, to the front",
       [&](TTestPage &p, TTestGroup &) {
         TCommonObj *a = p.Pool()->Items(0);
         a->Param.Priority = 5;
         p.Pool()->MoveFront(a);
       }},
      {"priority lowered, to the back",
       [&](TTestPage &p, TTestGroup &) {
         TCommonObj *c = p.Pool()->Items(2);
         c->Param.Priority = 0;
         p.Pool()->MoveBack(c);
       }},
      {"member added", [&](TTestPage &, TTestGroup &g) { g.ListPool()->AddObj(spare(1)); }},
      {"member added behind",
       [&](TTestPage &, TTestGroup &g) { g.ListPool()->InsertObj(spare(1)); }},
      {"member appended", [&](TTestPage &, TTestGroup &g) { g.ListPool()->Add(spare(0)); }},
      {"member inserted", [&](TTestPage &, TTestGroup &g) { g.ListPool()->Insert(1, spare(0)); }},
      {"member given by id",
       [&](TTestPage &, TTestGroup &g) {
         g.ListPool()->SetObjs(g.Pool()->Items(0)->Id(), spare(0));
       }},
      {"member taken out",
       [&](TTestPage &, TTestGroup &g) { g.ListPool()->Extract(g.Pool()->Items(0)); }},
      {"member removed",
       [&](TTestPage &, TTestGroup &g) { g.ListPool()->Remove(g.Pool()->Items(1)); }},
      {"member deleted", [&](TTestPage &, TTestGroup &g) { g.ListPool()->Delete(0); }},
      {"member replaced", [&](TTestPage &, TTestGroup &g) { g.ListPool()->SetParts(0, spare(0)); }},
      {"members forgotten", [&](TTestPage &, TTestGroup &g) { g.ListPool()->Clear(); }},
      {"member moved", [&](TTestPage &, TTestGroup &g) { g.Pool()->Move(2, 0); }},
      {"member to the front",
       [&](TTestPage &, TTestGroup &g) {
         TCommonObj *first = g.Pool()->Items(0);
         first->Param.Priority = 2;
         g.Pool()->MoveFront(first);
       }},
      {"made a tray", [&](TTestPage &, TTestGroup &g) { g.Param.ActType.Include(awTray); }},
  };
  for (const auto &[name, change] : cases) {
    SCOPED_TRACE(name);
    std::unique_ptr<TTestPage> page = Page();
    page->AddObj(Figure(QStringLiteral("a"), Square(0, 0, 10), 0, 1));
    std::unique_ptr<TTestListGroup> made = NewObject<TTestListGroup>();
    made->Param.Priority = 2;
    for (int i = 0; i < 3; ++i)
      made->ListPool()->AddObj(spare(1));
    auto *group = static_cast<TTestGroup *>(page->AddObj(std::move(made)));
    page->AddObj(Figure(QStringLiteral("c"), Square(40, 0, 10), 0, 3));
    TPaintOrder kept;
    EXPECT_TRUE(page->KeepPaintOrder(kept));
    EXPECT_FALSE(page->KeepPaintOrder(kept));
    // The group is read before the change: the change may free it.
    std::vector<TCommonObj *> objects(page->Pool()->begin(), page->Pool()->end());
    objects.insert(objects.end(), group->Pool()->begin(), group->Pool()->end());
    change(*page, *group);
    EXPECT_TRUE(page->KeepPaintOrder(kept));
    for (TCommonObj *obj : *page->Pool())
      objects.push_back(obj);
    if (page->Pool()->IndexOf(group) >= 0)
      objects.insert(objects.end(), group->Pool()->begin(), group->Pool()->end());
    for (TCommonObj *obj : objects)
      EXPECT_EQ(kept.Of(obj), page->PriorityOf(obj));
    EXPECT_FALSE(page->KeepPaintOrder(kept));
    // Kept for one page, it is not taken for another.
    std::unique_ptr<TTestPage> other = Page(QStringLiteral("other"));
    EXPECT_TRUE(other->KeepPaintOrder(kept));
  }
}

TEST_F(CustomCompoTest, ChildrenRoundTripWithNestedComposite) {
  std::unique_ptr<TTestPage> page = PageWithGroup();
  page->ReName(0);
  TMetaStream stream;
  page->SaveToStream(stream);
  stream.WriteBuffer(int32_t(0x5A5A5A5A)); // what follows the page
  stream.SetPosition(0);
  std::unique_ptr<TTestPage> read = Page(QStringLiteral("other"));
  read->LoadFromStream(stream);
  EXPECT_EQ(stream.Position(), stream.Size() - 4);
  EXPECT_EQ(read->Name, page->Name);
  EXPECT_EQ(Kinds(*read), Kinds(*page));
  TCommonObj *group = read->Pool()->Items(1);
  EXPECT_EQ(Kinds(*group), Kinds(*page->Pool()->Items(1)));
  EXPECT_EQ(group->Pool()->Items(2)->Polygon(), Square(20, 0, 10));
  EXPECT_EQ(group->Pool()->Items(2)->BoundsRect(), Rect(20, 0, 30, 10)); // maker SetCenter
  TCommonObj *g1 = page->Pool()->Items(1)->Pool()->Items(0);
  EXPECT_EQ(read->GetObjs(g1->Id())->Name, g1->Name);
}

TEST_F(CustomCompoTest, NoSaveChildrenAreLeftOutAndTheCountPatched) {
  std::unique_ptr<TTestPage> page = PageWithGroup();
  page->Pool()->Items(0)->Param.ActType.Include(awNoSave);
  page->Pool()->Items(2)->Param.ActType.Include(awNoSave);
  TMetaStream stream;
  page->SaveToStream(stream);
  stream.SetPosition(0);
  std::unique_ptr<TTestPage> read = Page();
  read->LoadFromStream(stream);
  EXPECT_EQ(stream.Position(), stream.Size());
  ASSERT_EQ(read->Count(), 1);
  EXPECT_EQ(read->Pool()->Items(0)->Name, QStringLiteral("g"));

  // Without children: the record and the count 0, nothing more.
  std::unique_ptr<TTestPage> empty = Page();
  TMetaStream own, whole;
  empty->TCommonObj::SaveToStream(own);
  empty->SaveToStream(whole);
  EXPECT_EQ(whole.Size(), own.Size() + 4);
  EXPECT_EQ(whole.Bytes().right(4), QByteArray(4, '\0'));
}

// A page record with the given child entries.
QByteArray PageStream(int32_t aCount, const std::vector<QByteArray> &aEntries) {
  TMetaStream stream;
  std::unique_ptr<TCommonObj> page = ObjClassList().CreateObject(QStringLiteral("テスト頁"));
  page->TCommonObj::SaveToStream(stream);
  stream.WriteBuffer(aCount);
  for (const QByteArray &e : aEntries)
    stream.WriteBuffer(e.constData(), e.size());
  return stream.Bytes();
}

QByteArray RecordOf(TCommonObj &aObj) {
  TMetaStream stream;
  aObj.SaveToStream(stream);
  return stream.Bytes();
}

TEST_F(CustomCompoTest, DamagedAndUnknownEntriesArePassedOver) {
  std::unique_ptr<TTestFigure> a = Figure(QStringLiteral("a"), Square(0, 0, 5), 0, 1);
  std::unique_ptr<TTestFigure> b = Figure(QStringLiteral("b"), Square(0, 0, 5), 0, 3);
  std::unique_ptr<TTestFigure> unknown = Figure(QStringLiteral("u"), Square(0, 0, 5), 0, 2);
  unknown->Param.ObjName = QStringLiteral("未知の種類");
  QByteArray zero(4, '\0');
  QByteArray negative = QByteArray::fromHex("F0FFFFFF");
  struct Case {
    const char *what;
    QByteArray bytes;
    QStringList expected;
    bool fault; // whether the reading notes damage it went on past
  };
  const Case cases[] = {
      {"unknown kind between two",
       PageStream(3, {RecordOf(*a), RecordOf(*unknown), RecordOf(*b)}),
       {"テスト図形:a", "未知の種類:u", "テスト図形:b"},
       false},
      {"count 3, one record, then the end", PageStream(3, {RecordOf(*a)}), {"テスト図形:a"}, true},
      {"zero and negative sizes",
       PageStream(4, {zero, RecordOf(*a), negative, RecordOf(*b)}),
       {"テスト図形:a", "テスト図形:b"},
       true},
      {"empty entry", PageStream(2, {zero, RecordOf(*a)}), {"テスト図形:a"}, false},
      {"record running past the end",
       PageStream(2, {RecordOf(*a), RecordOf(*b).left(30)}),
       {"テスト図形:a"},
       true},
      {"count 0", PageStream(0, {RecordOf(*a)}), {}, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    TMemoryStream stream;
    stream.SetBytes(c.bytes);
    std::unique_ptr<TTestPage> page = Page();
    const int faults = TCoreContext::Get().ReadFaults;
    page->LoadFromStream(stream);
    EXPECT_EQ(Kinds(*page), c.expected);
    EXPECT_EQ(TCoreContext::Get().ReadFaults != faults, c.fault);
  }
  // The placeholder keeps its place in the paint order.
  TMemoryStream stream;
  stream.SetBytes(PageStream(3, {RecordOf(*a), RecordOf(*unknown), RecordOf(*b)}));
  std::unique_ptr<TTestPage> page = Page();
  page->LoadFromStream(stream);
  EXPECT_EQ(&page->Pool()->Items(1)->ClassType(), &ObjClassOf<TDummyDrawObj>());
}

// The offset of the polygon's byte count in an object record: behind the
// size, the version, the kind, the parameter block and its text, the
// constant, the id and the name.
int PolygonAt(const QByteArray &aRecord) {
  auto stringEnd = [&](int aAt) {
    return aAt + 4 + qFromLittleEndian<int32_t>(aRecord.constData() + aAt);
  };
  int at = stringEnd(8); // the kind
  at += 4 + 48;          // the block's size and the block
  at = stringEnd(at);    // its text
  at += 4 + 8;           // the constant and the id
  return stringEnd(at);  // the name
}

// An entry of a known kind that cannot be read costs neither the rest of
// the page nor its own bytes: it becomes the placeholder holding the entry
// (a composite's children included) and is written back unchanged, by it
// and by a copy of it.
TEST_F(CustomCompoTest, UnreadableEntryBecomesAPlaceholderKeepingItsBytes) {
  auto spoil = [&](QByteArray aEntry) {
    // The polygon byte count claims far more than the record holds.
    qToLittleEndian(int32_t(0x7FFFFFF0), aEntry.data() + PolygonAt(aEntry));
    return aEntry;
  };
  std::unique_ptr<TTestPage> source = PageWithGroup();
  const QByteArray a = RecordOf(*source->Pool()->Items(0));
  const QByteArray badLeaf = spoil(RecordOf(*source->Pool()->Items(0)));
  // The group's own record comes first in its entry, then its children.
  const QByteArray badGroup = spoil(RecordOf(*source->Pool()->Items(1)));
  const QByteArray c = RecordOf(*source->Pool()->Items(2));
  const int alive = gAlive;
  for (const QByteArray &bad : {badLeaf, badGroup}) {
    SCOPED_TRACE(bad == badLeaf ? "leaf" : "group");
    TMemoryStream stream;
    stream.SetBytes(PageStream(3, {a, bad, c}));
    std::unique_ptr<TTestPage> page = Page();
    const int faults = TCoreContext::Get().ReadFaults;
    ASSERT_NO_THROW(page->LoadFromStream(stream));
    EXPECT_EQ(TCoreContext::Get().ReadFaults, faults);
    ASSERT_EQ(page->Count(), 3);
    auto *kept = dynamic_cast<TDummyDrawObj *>(page->Pool()->Items(1));
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(kept->Unreadable());
    EXPECT_EQ(page->Pool()->Items(2)->Name, QStringLiteral("c"));
    kept->ReMake();
    EXPECT_EQ(RecordOf(*kept), bad);
    // A copy is such a placeholder again, with the same id, writing the
    // same bytes (not the stored kind, whose record fails again).
    std::unique_ptr<TCommonObj> copy;
    ASSERT_NO_THROW(copy = kept->CopySelf(0));
    auto *copied = dynamic_cast<TDummyDrawObj *>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_TRUE(copied->Unreadable());
    EXPECT_EQ(copied->Id(), kept->Id());
    EXPECT_EQ(RecordOf(*copied), bad);
  }
  EXPECT_EQ(gAlive, alive); // the half-read group and its children are freed
}

// A child whose kind cannot even be read names no class: where its entry
// ends is not known, and the load ends with the error, whether or not the
// composite's own record was readable. On a page read from its own bytes
// it is taken for a leaf, as a kind no class bears is: kept whole as a
// damaged placeholder, its siblings read on (a composite whose own record
// fails is then kept whole itself).
TEST_F(CustomCompoTest, EntryWhoseKindCannotBeReadIsKeptOnlyOnAPageReadFromItsOwnBytes) {
  std::unique_ptr<TTestPage> source = PageWithGroup();
  TCommonObj *group = source->Pool()->Items(1);
  const QByteArray g1 = RecordOf(*group->Pool()->Items(0));
  QByteArray spoiled = RecordOf(*group);
  const int at = spoiled.indexOf(g1);
  ASSERT_GT(at, 0);
  // g1's parameter block claims a size beyond its record.
  const int32_t kindBytes = qFromLittleEndian<int32_t>(g1.constData() + 8);
  qToLittleEndian(int32_t(0x7FFFFFF0), spoiled.data() + at + 12 + kindBytes);
  QByteArray ownSpoiled = spoiled;
  qToLittleEndian(int32_t(0x7FFFFFF0), ownSpoiled.data() + PolygonAt(ownSpoiled));
  const QByteArray c = RecordOf(*source->Pool()->Items(2));
  TCoreContext &context = TCoreContext::Get();
  for (const bool ownBytes : {false, true})
    for (const QByteArray &bad : {spoiled, ownSpoiled}) {
      SCOPED_TRACE(bad == spoiled ? "g1" : "g1 and the group");
      SCOPED_TRACE(ownBytes ? "page read from its own bytes" : "page read from a stream");
      TMemoryStream stream;
      stream.SetBytes(PageStream(3, {RecordOf(*source->Pool()->Items(0)), bad, c}));
      std::unique_ptr<TTestPage> page = Page();
      const int faults = context.ReadFaults;
      const bool outer = std::exchange(context.PageBounded, ownBytes);
      const auto restore = qScopeGuard([&] { context.PageBounded = outer; });
      if (!ownBytes) {
        EXPECT_THROW(page->LoadFromStream(stream), EReadError);
        EXPECT_EQ(Kinds(*page), QStringList{"テスト図形:a"});
        continue;
      }
      ASSERT_NO_THROW(page->LoadFromStream(stream));
      EXPECT_EQ(context.ReadFaults, faults);
      EXPECT_EQ(Kinds(*page), (QStringList{"テスト図形:a", "テストグループ:g", "テスト図形:c"}));
      TCommonObj *read = page->Pool()->Items(1);
      // The group's entry is written back as it was read.
      EXPECT_EQ(RecordOf(*read), bad);
      if (bad != spoiled) {
        auto *kept = dynamic_cast<TDummyDrawObj *>(read);
        ASSERT_NE(kept, nullptr);
        EXPECT_TRUE(kept->Unreadable());
        continue;
      }
      auto *note = dynamic_cast<TDummyDrawObj *>(read->Pool()->Items(0));
      ASSERT_NE(note, nullptr);
      EXPECT_TRUE(note->Unreadable());
      EXPECT_EQ(read->Pool()->Count(), 3);
    }
}

TEST_F(CustomCompoTest, OperationsReachEveryChild) {
  std::unique_ptr<TTestPage> page = PageWithGroup();
  page->Move({1, 1});
  TCommonObj *g2 = page->Pool()->Items(1)->Pool()->Items(1);
  EXPECT_EQ(g2->Polygon().front(), (TRealPoint{21, 1}));
  page->ReMake();
  EXPECT_EQ(static_cast<TTestFigure *>(g2)->ReMakes, 1);
  page->SetVisible(false);
  EXPECT_FALSE(g2->Visible());
  EXPECT_FALSE(page->Pool()->Items(2)->Visible());
}

// ---- Ownership ----

TEST_F(CustomCompoTest, FreedContainerFreesWhatItOwnsAndNothingItOnlyLists) {
  std::unique_ptr<TTestPage> page = Page(); // owns its objects
  TCommonObj *onPage = page->AddObj(Figure(QStringLiteral("on page"), Square(0, 0, 10)));
  std::unique_ptr<TTestGroup> group = NewObject<TTestGroup>(); // owns its children
  group->AddObj(Figure(QStringLiteral("in group"), Square(0, 0, 10)));
  page->AddObj(std::move(group));
  std::unique_ptr<TTestFigure> loose = Figure(QStringLiteral("loose"), Square(20, 0, 10));

  // A container that only lists: an object of the page and one the test
  // owns, besides a child handed to it, which it keeps.
  std::unique_ptr<TTestListGroup> list = NewObject<TTestListGroup>();
  list->AddObj(onPage);
  list->AddObj(loose.get());
  TCommonObj *kept = list->AddObj(Figure(QStringLiteral("kept"), Square(0, 0, 10)));
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(list->Count(), 3);
  EXPECT_EQ(list->LoadedChildren().Count(), 1);
  EXPECT_EQ(list->OwnedPool(), nullptr);
  ASSERT_NE(list->ListPool(), nullptr);

  // The children read from its record are kept too.
  TMetaStream stream;
  list->SaveToStream(stream);
  stream.SetPosition(0);
  std::unique_ptr<TTestListGroup> read = NewObject<TTestListGroup>();
  read->LoadFromStream(stream);
  EXPECT_EQ(read->Count(), 3);
  EXPECT_EQ(read->LoadedChildren().Count(), 3);

  const int alive = gAlive;
  read.reset();
  EXPECT_EQ(gAlive, alive - 4); // the container and the three it read
  list.reset();
  EXPECT_EQ(gAlive, alive - 6); // the container and the child it kept
  // What it only listed is alive and usable.
  EXPECT_EQ(onPage->Name, QStringLiteral("on page"));
  onPage->Move(TRealPoint{5, 5});
  EXPECT_EQ(page->Pool()->IndexOf(onPage), 0);
  EXPECT_EQ(loose->Name, QStringLiteral("loose"));
  TBitmap bitmap(40, 20);
  loose->Paint(bitmap.Canvas());

  page.reset();
  EXPECT_EQ(gAlive, alive - 10); // the page, its figure, the group and its child
  loose.reset();
  EXPECT_EQ(gAlive, alive - 11);
}

// The program's composites that own their children take them only as
// std::unique_ptr: listing an object owned elsewhere there does not compile.
template <class T> constexpr bool kListsRaw = requires(T &aCompo, TCommonObj *aObj) {
  aCompo.AddObj(aObj);
};
static_assert(!kListsRaw<TMetaPage> && !kListsRaw<TMetaBook> && !kListsRaw<TSysObjes> &&
              !kListsRaw<TCustomTable> && !kListsRaw<TExContnr>);
static_assert(kListsRaw<TCustomCompo> && kListsRaw<TCommonObj>);

// Reached through a base class, an owning pool refuses an object owned
// elsewhere loudly and takes nothing; a listing one lists it.
TEST_F(CustomCompoTest, AnOwningPoolRefusesAnObjectOwnedElsewhere) {
  std::unique_ptr<TTestFigure> loose = Figure(QStringLiteral("loose"), Square(0, 0, 10));
  for (const bool owns : {true, false}) {
    SCOPED_TRACE(owns ? "owning" : "listing");
    std::unique_ptr<TCommonObj> page =
        owns ? std::unique_ptr<TCommonObj>(Page())
             : std::unique_ptr<TCommonObj>(NewObject<TTestListPage>());
    if (owns) {
      EXPECT_THROW(page->AddObj(loose.get()), Exception);
      EXPECT_EQ(page->Pool()->Count(), 0);
    } else {
      EXPECT_EQ(page->AddObj(loose.get()), loose.get());
      EXPECT_EQ(page->Pool()->Count(), 1);
    }
  }
  EXPECT_EQ(loose->Name, QStringLiteral("loose"));
}

} // namespace
} // namespace lumora::test
