// The group "グループ" and the action "アクション": how a run passes a group
// (all members, in turn, a member a conductor chose, no members), what an
// action does to its target and what a passed value does to the action,
// their stored records and the group's record of the oldest books (read
// alone and by the older books' reader), and the group drag: pressing one
// member drags every visible member through a container that is never
// registered.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <vector>

#include "core/book/LegacyBook.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/NullObj.h"
#include "core/model/ObjPool.h"
#include "core/stream/MetaStream.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "platform/system/Exception.h"
#include "presentation/Conductor.h"
#include "presentation/ExUndo.h"
#include "presentation/ExecHandler.h"
#include "presentation/ForAction.h"
#include "presentation/ForGroup.h"
#include "presentation/SpriteList.h"
#include "shell/books/AuthorBook.h"
#include "tests/kinds/FigureKinds.h"
#include "tests/kinds/LegacyBookWriter.h"
#include "tests/kinds/TestLog.h"
#include "tests/presentation/ExecFixture.h"
#include "tests/shell/ShellFixtures.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {

// A figure whose run raises.
class TRaisingRect : public TTestRect {
  LUMORA_OBJECT(TRaisingRect, TTestRect)
public:
  // Takes the catalogue record of TTestRect and changes only the name, so the two kinds differ in
  // the catalogue by that name alone. The constructor below gives DefaultParam the same text, so
  // the two strings have to be changed together.
  static TObjInfo GetObjInfo() {
    TObjInfo info = TTestRect::GetObjInfo();
    info.Name = QStringLiteral("テスト例外");
    return info;
  }
  class Exe : public TExe {
  public:
    using TExe::TExe;
    // Raises on each run before touching the circuit, so a caller that gets an answer back must
    // have caught the exception itself.
    bool Exec(TCircuit &, TCommonObj *) override { throw std::runtime_error("run"); }
  };
  // The base class sets up the mode first and FEx is replaced afterwards. In the other order,
  // anything the base puts in FEx would take the place of the raising one.
  void CreateMode(TSysMode aMode) override {
    TTestRect::CreateMode(aMode);
    FEx = std::make_unique<Exe>(this);
  }

protected:
  TRaisingRect() : TTestRect(DefaultParam(QStringLiteral("テスト例外"))) {}
};

// A figure whose own quantity ("固有値") is what the test sets.
class TValuedRect : public TTestRect {
  LUMORA_OBJECT(TValuedRect, TTestRect)
public:
  static TObjInfo GetObjInfo() {
    TObjInfo info = TTestRect::GetObjInfo();
    info.Name = QStringLiteral("テスト値");
    return info;
  }
  // Answers "固有値" by replacing the whole argument list with the one value in Own. Any other
  // command goes on to the base class with its arguments unchanged.
  bool Value(const QString &aCommand, QVariantList &aArg) override {
    if (aCommand != QStringLiteral("固有値")) return TTestRect::Value(aCommand, aArg);
    aArg = {Own};
    return true;
  }
  QVariant Own;

protected:
  TValuedRect() : TTestRect(DefaultParam(QStringLiteral("テスト値"))) {}
};

namespace {

// Tests in this fixture build groups and actions on page 1, run them directly, and read the
// outcome from gLog, where a figure's run leaves the line "exec " plus its name. members_ holds
// the figures in the order they were linked, and that order gives the numbers the expectations
// use.
class GroupTest : public ExecBookFixture {
protected:
  // The extra kinds join the class list before the book is made, and the log is emptied last so
  // that lines written during the preparation are not counted as runs.
  void SetUp() override {
    ExecBookFixture::SetUp();
    ObjClassList().Add<TRaisingRect>();
    ObjClassList().Add<TValuedRect>();
    MakeBook(2);
    gLog.clear();
  }

  TExecPage *P() const { return Page(1); }

  // Makes an object of kind T, names and places it, and hands it to the page. The page owns it
  // from AddObj on, so the returned pointer is only for use and must not be deleted.
  template <class T> T *Icon(double x, double y) {
    std::unique_ptr<T> made = NewObject<T>();
    made->ReName(0);
    made->SetAnchor({x, y});
    return static_cast<T *>(P()->AddObj(std::move(made)));
  }
  // A group on page 1 in aMode linking aCount new figures.
  TFor_Group *Group(TActType aMode, int aCount) {
    // The figures stand in a row 120 apart: x = 20, 140, 260 for three members. members_ is added
    // to and not cleared, so a second call in the same test goes on counting after the first
    // group's members.
    auto *group = Icon<TFor_Group>(400, 400);
    group->SetExeType(aMode);
    for (int i = 0; i < aCount; ++i) {
      TTestRect *member = Place(P(), 20 + 120 * i, 20);
      group->Link()->DoLink(member);
      members_.push_back(member);
    }
    return group;
  }
  // Which of the members ran since the log was cleared, by number from 1.
  std::vector<int> RanMembers() const {
    // Compares whole log lines with each member's name, so the result keeps the order of the runs
    // and repeats a number when a member ran twice. Lines that match no member are passed over,
    // and two members with equal names would both be reported.
    std::vector<int> ran;
    for (const QString &line : gLog)
      for (size_t i = 0; i < members_.size(); ++i)
        if (line == QStringLiteral("exec ") + members_[i]->Name) ran.push_back(int(i) + 1);
    return ran;
  }
  TCircuit Circuit() {
    // The circuit holds only plain pointers, so the fixture keeps the first entry alive in entry_.
    // Each call replaces that entry and destroys the one before, so an earlier circuit must not be
    // used after a new call.
    entry_ = NewObject<TNullObj>(TPoint{1, 1});
    TCircuit circuit = std::make_unique<TObjList>();
    circuit->push_back(entry_.get());
    return circuit;
  }

  std::vector<TTestRect *> members_;
  std::unique_ptr<TNullObj> entry_;
};

// ---- The objects ----

TEST_F(GroupTest, CatalogueRecordsAndDefaults) {
  const TObjInfo group = ObjClassList().GetInfo(QStringLiteral("グループ"));
  EXPECT_EQ(group.IndexNo, 1510);
  EXPECT_EQ(group.ClassName, QStringLiteral("アクション"));
  EXPECT_EQ(group.Hint, QStringLiteral("グループにまとめる"));
  EXPECT_EQ(group.FormType, TFormType{otLink});
  EXPECT_EQ(group.ActType, (TActType{atDrag, etAll, etOrder, etOrder2, etOriginal}));
  const TObjInfo action = ObjClassList().GetInfo(QStringLiteral("アクション"));
  EXPECT_EQ(action.IndexNo, 1500);
  EXPECT_EQ(action.Hint, QStringLiteral("表示/非表示/移動などを行う"));
  EXPECT_EQ(action.FormType, TFormType{otAction});
  // The drag container is made by code only.
  EXPECT_TRUE(ObjClassList().GetInfo(QStringLiteral("汎用コンテナ")).Name.isEmpty());

  // The catalogue lists what the kind may do, while a new object's own set holds what is switched
  // on. The order modes are absent from the new group's set, yet ICan(etOrder) is true; atShow is
  // in neither, and ICan refuses it.
  auto *g = Icon<TFor_Group>(10, 10);
  EXPECT_EQ(g->Param.ActType, (TActType{atDrag, etAll, etOriginal}));
  EXPECT_EQ(g->ExeType(), TActType{etAll});
  EXPECT_TRUE(g->ICan(etOrder));
  EXPECT_FALSE(g->ICan(atShow));
  auto *a = Icon<TFor_Action>(10, 10);
  EXPECT_EQ(a->Param.ActType, TActType{awAction});
  EXPECT_NE(a->Ex(), nullptr);
}

TEST_F(GroupTest, ModeWriteReplacesOnlyTheModeBits) {
  auto *g = Icon<TFor_Group>(10, 10);
  // The cases share one group, so each starts from the mode the one before left. The last case
  // depends on this: it expects etAll because the case above it set etAll. Changing the order of
  // the rows changes what they prove.
  const struct {
    TActType set;
    TActType mode;
  } cases[] = {{{etOrder}, {etOrder}},
               {{etOrder2}, {etOrder2}},
               {{}, {}},
               {{atNon}, {}},
               {{etAll}, {etAll}},
               // Not a mode: nothing changes.
               {{etAll, etOrder}, {etAll}}};
  for (const auto &c : cases) {
    g->SetExeType(c.set);
    EXPECT_EQ(g->ExeType(), c.mode);
    EXPECT_TRUE(g->Param.ActType.Contains(atDrag));
    EXPECT_TRUE(g->Param.ActType.Contains(etOriginal));
  }
}

// ---- Runs ----

TEST_F(GroupTest, ModesRunTheirMembersOverFourRuns) {
  // With three members, four runs in turn give 1, 2, 3 and then 1 again, so the turn wraps after
  // the last member. Running all gives the full sequence four times, twelve entries.
  const struct {
    const char *name;
    TActType mode;
    std::vector<int> ran;
  } cases[] = {
      {"in turn", {etOrder}, {1, 2, 3, 1}},
      {"all", {etAll}, {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3}},
      {"none", {}, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // The groups of earlier cases stay on the page; emptying the list makes the numbers start from
    // 1 again for the new group's members.
    members_.clear();
    TFor_Group *group = Group(c.mode, 3);
    gLog.clear();
    for (int run = 0; run < 4; ++run)
      group->Ex()->ExecRoot(TPoint{1, 1});
    EXPECT_EQ(RanMembers(), c.ran);
  }
}

TEST_F(GroupTest, AtRandomRunsOneMemberEachTime) {
  TFor_Group *group = Group({etOrder2}, 3);
  for (int run = 0; run < 20; ++run)
    group->Ex()->ExecRoot(TPoint{1, 1});
  // Only the number of runs is fixed: twenty runs, one member each. Which members were chosen is
  // left open, so the test does not depend on the random sequence.
  EXPECT_EQ(RanMembers().size(), 20u);
}

TEST_F(GroupTest, NoMembersOrARepeatedGroupEndsTheRun) {
  TFor_Group *empty = Group({etAll}, 0);
  TCircuit circuit = Circuit();
  // The circuit is passed by reference, and ending the run also empties it: the caller's pointer
  // is null afterwards. Both halves of the test check this together with the False answer.
  EXPECT_FALSE(empty->Ex()->Exec(circuit, nullptr));
  EXPECT_EQ(circuit, nullptr);

  TFor_Group *group = Group({etAll}, 2);
  circuit = Circuit();
  // The group already stands in the circuit before its own Exec, as it would if a chain of links
  // led back to it. The run ends before either of the two members is reached, which keeps such a
  // loop from going on without end.
  circuit->push_back(group);
  EXPECT_FALSE(group->Ex()->Exec(circuit, nullptr));
  EXPECT_EQ(circuit, nullptr);
  EXPECT_TRUE(RanMembers().empty());
}

TEST_F(GroupTest, AConductorsChoiceRunsThatMemberAndKeepsTheTurn) {
  const struct {
    int chosen;
    // Choices 3 and 1 lie within the three members and are run as chosen. Choices 0 and 4 lie
    // outside 1 to 3, so the turn decides, and it is set to 2 before each case.
    int ran;
  } cases[] = {{3, 3}, {1, 1}, {0, 2}, {4, 2}};
  TFor_Group *group = Group({etOrder}, 3);
  auto *ex = dynamic_cast<TFor_GrpEx *>(group->Ex());
  ASSERT_NE(ex, nullptr);
  auto *conductor = Icon<TConductor>(300, 300);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.chosen);
    ex->SetOrder(2);
    conductor->ActParam.ExeType = {exExec};
    conductor->ActParam.Value = c.chosen;
    TCircuit circuit = Circuit();
    // The conductor is put in after the null entry, so it is the last object in the circuit when
    // the group runs, and its ActParam is where the group finds the choice.
    circuit->push_back(conductor);
    gLog.clear();
    EXPECT_TRUE(ex->Exec(circuit, nullptr));
    EXPECT_EQ(RanMembers(), std::vector<int>{c.ran});
    // A choice leaves the turn where it was; the mode moves it on.
    const bool chose = c.chosen >= 1 && c.chosen <= 3;
    // After a valid choice the turn is still 2. After choice 0 or 4, member 2 ran by turn and the
    // counter went on to 3.
    EXPECT_EQ(ex->Order(), chose ? 2 : 3);
  }
  // Without exExec the value is no choice.
  conductor->ActParam.ExeType = {};
  // The value 3 would be a valid choice, so running member 1, whose turn it is, shows that exExec
  // is what makes the value count.
  conductor->ActParam.Value = 3;
  ex->SetOrder(1);
  TCircuit circuit = Circuit();
  circuit->push_back(conductor);
  gLog.clear();
  ex->Exec(circuit, nullptr);
  EXPECT_EQ(RanMembers(), std::vector<int>{1});
}

// Here the conductor is not filled in by hand: running the source figure passes its own value to
// the linked conductor, which runs the group. The value is text, so "3" has to become the number 3
// on the way.
TEST_F(GroupTest, AValueThroughAConductorChoosesTheMember) {
  TFor_Group *group = Group({etOrder}, 3);
  auto *ex = dynamic_cast<TFor_GrpEx *>(group->Ex());
  ASSERT_NE(ex, nullptr);
  auto *conductor = Icon<TConductor>(300, 300);
  conductor->Param.SetObjValue(TConductor::kValue);
  conductor->Link()->SetLinkedObj(group);
  TValuedRect *source = Place<TValuedRect>(P(), 20, 300);
  source->SetLinkedObj(conductor);
  source->Param.ActType.Include(atAction);
  for (const auto &[value, ran] : std::vector<std::pair<QString, int>>{
           {QStringLiteral("3"), 3}, {QStringLiteral("0"), 1}, {QStringLiteral("4"), 1}}) {
    SCOPED_TRACE(value.toStdString());
    ex->SetOrder(1);
    source->Own = value;
    gLog.clear();
    source->Ex()->ExecRoot(TPoint{1, 1});
    EXPECT_EQ(RanMembers(), std::vector<int>{ran});
    // With the turn at 1, "3" runs member 3 and leaves the turn at 1. "0" and "4" are no valid
    // choice, so member 1 runs by turn and the counter moves to 2.
    EXPECT_EQ(ex->Order(), ran == 3 ? 1 : 2);
  }
}

TEST_F(GroupTest, SettingTheTurnCounter) {
  TFor_Group *group = Group({etOrder}, 3);
  auto *ex = dynamic_cast<TFor_GrpEx *>(group->Ex());
  ASSERT_NE(ex, nullptr);
  // Beyond the last member the counter starts again at 1, and below 1 it goes to the last member.
  // This is not a remainder: stepping back in a circle from -5 would end at 1 with three members,
  // but the result is 3.
  for (const auto &[set, got] : std::vector<std::pair<int, int>>{{2, 2}, {4, 1}, {0, 3}, {-5, 3}}) {
    ex->SetOrder(set);
    EXPECT_EQ(ex->Order(), got) << set;
  }
}

TEST_F(GroupTest, APassedComparisonMakesTheActionShowOrHide) {
  auto *action = Icon<TFor_Action>(10, 10);
  const QString calc = QStringLiteral("計算値");
  // The text "True" in either spelling puts exShow in place of exHide, and any other text, even
  // "3", does the opposite. Other bits such as exExec survive. A tag other than "計算値", or an empty
  // one, leaves the set as it was.
  const struct {
    const char *result;
    QString tag;
    TExeType before;
    TExeType after;
  } cases[] = {
      {"True", calc, {exHide}, {exShow}},
      {"true", calc, {exHide, exExec}, {exShow, exExec}},
      {"False", calc, {exShow}, {exHide}},
      {"3", calc, {exShow}, {exHide}},
      {"True", QStringLiteral("他"), {exHide}, {exHide}},
      {"True", QString(), {exHide}, {exHide}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.result);
    action->ActParam.ExeType = c.before;
    // The arguments go by position: the sending object (null here), the result as text, and the
    // tag that says what kind of value it is. The answer is False in each case, also when the
    // action has changed.
    EXPECT_FALSE(action->Data(QStringLiteral("固有値"), {QVariant::fromValue<TCommonObj *>(nullptr),
                                                         QString(c.result), c.tag}));
    EXPECT_EQ(action->ActParam.ExeType, c.after);
  }
}

TEST_F(GroupTest, AnActionMakesItsTargetActAsOneUndoStep) {
  TTestRect *target = Place(P(), 20, 20);
  auto *action = Icon<TFor_Action>(300, 300);
  action->Link()->SetLinkedObj(target);
  action->ActParam.ExeType = {exHide};
  // Steps recorded while the objects were being placed are dropped, so the count of 1 below
  // belongs to the action's run alone.
  undo_->Clear();
  TCircuit circuit = Circuit();
  action->Ex()->Exec(circuit, nullptr);
  EXPECT_FALSE(target->Visible());
  EXPECT_EQ(undo_->Count(), 1);
  ASSERT_TRUE(undo_->ExecuteUndo());
  EXPECT_TRUE(target->Visible());

  // A target that raises: the answer is False.
  auto *raising = Place<TRaisingRect>(P(), 200, 20);
  action->Link()->SetLinkedObj(raising);
  circuit = Circuit();
  // The std::runtime_error raised by the target must not leave the action's Exec; if it did, the
  // test would fail on the exception instead of getting False.
  EXPECT_FALSE(action->Ex()->Exec(circuit, nullptr));

  // Linked to nothing: the run ends at once.
  action->Link()->SetLinkedObj(nullptr);
  circuit = Circuit();
  EXPECT_FALSE(action->Ex()->Exec(circuit, nullptr));
  EXPECT_EQ(circuit, nullptr);
}

// ---- Records ----

TEST_F(GroupTest, RecordsRoundTripByteForByte) {
  TFor_Group *group = Group({etOrder}, 2);
  // The first member lies above the second: read back, the members keep the
  // order they were linked in (their turn), not the order of their layers.
  members_[0]->Param.Layer = 20;
  auto *action = Icon<TFor_Action>(300, 300);
  action->Link()->SetLinkedObj(members_[1]);
  action->ActParam.ExeType = {exShow};
  action->ActParam.Value = 7;
  for (TCommonObj *obj : std::vector<TCommonObj *>{group, action}) {
    SCOPED_TRACE(obj->Param.ObjName.toStdString());
    // Brings the stored ids up to date with the links before saving, since the record holds ids
    // and not pointers.
    obj->UpdateLinkId();
    TMetaStream first;
    obj->SaveToStream(first);
    first.SetPosition(0);
    if (obj == group) {
      // The group's option block closes its record: the count, the ids.
      auto id = [](int64_t v) {
        // An id takes 8 bytes, written as two 32-bit halves with the low half first: id 5 is
        // stored as 5, then 0.
        return OldInt32(int32_t(v & 0xFFFFFFFF)) + OldInt32(int32_t(v >> 32));
      };
      EXPECT_TRUE(
          first.Bytes().endsWith(OldInt32(2) + id(members_[0]->Id()) + id(members_[1]->Id())));
    }
    // The first read lets the registry make an object of the recorded class. The stream is then
    // set back to the start, and the new object reads the same record itself.
    std::unique_ptr<TCommonObj> copy = TMakeInfo2::Get().LoadFromStream(first);
    ASSERT_NE(copy, nullptr);
    first.SetPosition(0);
    copy->LoadFromStream(first);
    // The links come back on the page, and are stored as they were read.
    copy->UpdateLink(P());
    EXPECT_EQ(copy->Link()->LinkCount(), obj->Link()->LinkCount());
    EXPECT_EQ(copy->Link()->GetLinkedObj(), obj->Link()->GetLinkedObj());
    copy->UpdateLinkId();
    TMetaStream second;
    copy->SaveToStream(second);
    // Equal bytes show that nothing was lost or reordered on the way through ids, page objects and
    // ids again. For the group this includes the member order, although the first member's layer
    // was raised to 20.
    EXPECT_EQ(second.Bytes(), first.Bytes());
  }
}

TEST_F(GroupTest, ABadGroupRecordBecomesAPlaceholderAndTheNextRecordLoads) {
  TFor_Group *group = Group({etAll}, 1);
  group->UpdateLinkId();
  TMetaStream saved;
  group->SaveToStream(saved);
  QByteArray bad = saved.Bytes();
  // The target count (before the one 8-byte id) promises far more.
  bad.replace(bad.size() - 12, 4, OldInt32(0x7FFFFFFF));
  TMetaStream next;
  members_[0]->SaveToStream(next);
  TMetaStream stream;
  // A good record follows directly after the bad one. It can be read only if the reader stands
  // exactly at the end of the bad record after the failure.
  const QByteArray all = bad + next.Bytes();
  stream.WriteBuffer(all.constData(), all.size());
  stream.SetPosition(0);
  TMetaStream scratch;
  std::unique_ptr<TCommonObj> first = TCustomCompo::ReadChild(TCoreContext::Get(), stream, scratch);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(dynamic_cast<TFor_Group *>(first.get()), nullptr);
  TMetaStream kept;
  first->SaveToStream(kept);
  EXPECT_EQ(kept.Bytes(), bad) << "the placeholder keeps the record's bytes";
  std::unique_ptr<TCommonObj> second =
      TCustomCompo::ReadChild(TCoreContext::Get(), stream, scratch);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Param.ObjName, QStringLiteral("テスト矩形"));
}

TEST_F(GroupTest, OldGroupRecordGivesNamesAndEmptyIdsAndRefusesBadCounts) {
  auto *group = Icon<TFor_Group>(10, 10);
  TMetaStream record;
  const QByteArray names = OldString(QStringLiteral("A")) + OldString(QStringLiteral("B"));
  // The older layout is a count followed by that many names, with no ids. The group therefore
  // keeps the names and gives each one an id of 0, to be filled in once the named objects are
  // known.
  const QByteArray good = OldInt32(2) + names;
  record.WriteBuffer(good.constData(), good.size());
  record.SetPosition(0);
  group->LoadOption_Old(record);
  EXPECT_EQ(group->LinkNames(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
  EXPECT_EQ(group->LinkedIds(), (std::vector<int64_t>{0, 0}));

  // A count that is negative or promises more names than the record holds
  // is refused before anything is read.
  for (const int32_t n : {-1, 3, 0x7FFFFFFF, INT32_MIN}) {
    SCOPED_TRACE(n);
    // A new group for each count, so the empty lists checked below cannot be hidden by what an
    // earlier case left behind.
    auto *bad = Icon<TFor_Group>(10, 10);
    TMetaStream stream;
    const QByteArray bytes = OldInt32(n) + names;
    stream.WriteBuffer(bytes.constData(), bytes.size());
    stream.SetPosition(0);
    EXPECT_THROW(bad->LoadOption_Old(stream), EReadError);
    EXPECT_TRUE(bad->LinkNames().isEmpty());
    EXPECT_TRUE(bad->LinkedIds().empty());
  }
}

// The older books' reader in author mode, over the program's classes.
class OldGroupBookTest : public ::testing::Test {
protected:
  // The shell is started before the book is made, because the book's class comes from the started
  // context. TearDown goes the other way: the current book is cleared before it is destroyed, and
  // the context goes last.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    StartShell(CoreStartup({.RegisterClasses = RegisterProgramClasses,
                            .SystemState = true,
                            .ProgramFolder = dir_.path()}));
    ObjClassList().Add<TTestRect>();
    book_ = NewObject<TAuthorBook>();
    SetCurrentBook(book_.get());
  }
  void TearDown() override {
    SetCurrentBook(nullptr);
    book_.reset();
    TCoreContext::Reset();
  }
  QTemporaryDir dir_;
  std::unique_ptr<TAuthorBook> book_;
};

TEST_F(OldGroupBookTest, TheReaderLinksTheNamedMembers) {
  auto rect = [](const QString &aName) {
    TOldObject obj;
    obj.Name = aName;
    obj.Option = OldClickOption(QString());
    return obj;
  };
  TOldObject group = rect(QStringLiteral("g"));
  group.Kind = QStringLiteral("グループ");
  group.Polygon = {{5, 5}};
  group.Grabs = 1;
  group.GrabForm = {0};
  // The group names its members by the names the two rectangles carry in the same book; these
  // names are the only connection between them in the older record.
  group.Option = OldInt32(2) + OldString(QStringLiteral("A")) + OldString(QStringLiteral("B"));
  TOldBook old;
  old.Pages = {OldPageBody({}),
               OldPageBody({OldObjectRecord(rect(QStringLiteral("A"))),
                            OldObjectRecord(rect(QStringLiteral("B"))), OldObjectRecord(group)})};
  const QString path = dir_.filePath(QStringLiteral("old.lmm"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(OldBookBytes(old));
  // Closing writes out what QFile still holds in its buffer, so the loader, which opens the file
  // by its path, finds all the bytes.
  file.close();

  TLegacyBookLoader loader(book_.get());
  ASSERT_TRUE(loader.LoadFromFile(path));
  TMetaPage *page = book_->Pages(1);
  TFor_Group *loaded = nullptr;
  std::vector<TCommonObj *> rects;
  for (int i = 0; i < page->Count(); ++i) {
    TCommonObj *obj = page->Items(i);
    if (auto *g = dynamic_cast<TFor_Group *>(obj)) loaded = g;
    if (obj->Param.ObjName == QStringLiteral("テスト矩形")) rects.push_back(obj);
  }
  ASSERT_NE(loaded, nullptr);
  ASSERT_EQ(rects.size(), 2u);
  // After loading, the ids are already those of the new objects, in the order of the names A and
  // B. Members() is checked only after UpdateLink has turned the ids into objects.
  EXPECT_EQ(loaded->LinkedIds(), (std::vector<int64_t>{rects[0]->Id(), rects[1]->Id()}));
  // The page resolves them when it opens.
  page->UpdateLink(page);
  EXPECT_EQ(loaded->Members(), (TObjList{rects[0], rects[1]}));
}

// ---- The group drag ----

class GroupDragTest : public HandlerFixture<TExecHandler> {
protected:
  void RegisterKinds() override { ObjClassList().Add<TTestRect>(); }
  void SetUp() override {
    // A fatal failure in a called function only leaves that function. The macro makes this SetUp
    // stop as well, so the lines below do not run on a book that was never made.
    ASSERT_NO_FATAL_FAILURE(HandlerFixture::SetUp());
    TMakeInfo2::Get().SysMode = smExec;
    SysInfo().SetGrabHandle(handler_);
    // The members have their first corners at x = 100, 250 and 400, all at y = 100. The drag tests
    // add the mouse movement to these numbers.
    for (int i = 0; i < 3; ++i)
      members_.push_back(Place(NewObject<TTestRect>(), 100 + 150 * i, 100));
    for (TTestRect *m : members_)
      m->Param.ActType = {atShow, atDrag};
    // This figure can be dragged but is not linked to the group. It serves as the control: a group
    // drag must leave it where it is.
    free_ = Place(NewObject<TTestRect>(), 100, 300);
    free_->Param.ActType = {atShow, atDrag};
    std::unique_ptr<TFor_Group> group = NewObject<TFor_Group>();
    group->ReName(0);
    group->SetAnchor({600, 400});
    group_ = static_cast<TFor_Group *>(Page().AddObj(std::move(group)));
    for (TTestRect *m : members_)
      group_->Link()->DoLink(m);
  }
  void TearDown() override {
    // Sprites are stopped while the context they belong to still stands, before the base class
    // takes the fixture down.
    SpriteList(TCoreContext::Get()).Stop();
    HandlerFixture::TearDown();
  }
  std::vector<TTestRect *> members_;
  TTestRect *free_ = nullptr;
  TFor_Group *group_ = nullptr;
};

TEST_F(GroupDragTest, PressingOneMemberDragsEveryVisibleMember) {
  members_[2]->SetVisible(false);
  const TRealPoint hidden = members_[2]->Polygon().front();
  // The point lies inside the first member, and the press alone is enough to enter the state for
  // several objects; no movement is needed yet.
  Press(150, 120);
  ASSERT_EQ(Current(), TExMultiObjEvent::StaticClass());
  auto *state = dynamic_cast<TExMultiObjEvent *>(handler_->MouseEvent());
  ASSERT_NE(state, nullptr);
  // The pressed member and the other visible one, never the hidden one.
  EXPECT_EQ(state->Container()->Count(), 2);
  EXPECT_EQ(handler_->ActiveObj(), state->Container());
  Release(150, 120);
  Drag(150, 120, 180, 140, 4);
  // The mouse goes from (150, 120) to (180, 140), a shift of (30, 20). The first corner goes from
  // (100, 100) to (130, 120), and the second member's from (250, 100) to (280, 120).
  EXPECT_EQ(members_[0]->Polygon().front(), (TRealPoint{130, 120}));
  EXPECT_EQ(members_[1]->Polygon().front(), (TRealPoint{280, 120}));
  EXPECT_EQ(members_[2]->Polygon().front(), hidden);
  EXPECT_EQ(free_->Polygon().front(), (TRealPoint{100, 300}));
  // The container lists the members: they stay on the page.
  Click(700, 550);
  EXPECT_EQ(Page().IndexOf(members_[0]) >= 0, true);
  EXPECT_EQ(Page().IndexOf(members_[1]) >= 0, true);
}

TEST_F(GroupDragTest, OneUndoPutsEveryDraggedMemberBack) {
  TExUndo undo(book_.get(), 50);
  undo.Open();
  SetExecUndo(TCoreContext::Get(), &undo);
  // Takes the undo out of the context on every way out of the test, also when an ASSERT returns
  // early. It is declared after the undo and so destroyed before it, which leaves the context no
  // pointer to a dead object.
  struct Reset {
    ~Reset() { SetExecUndo(TCoreContext::Get(), nullptr); }
  } reset;
  // The ids are noted before the drag because undoing makes the objects again. The pointers in
  // members_ must not be used after ExecuteUndo, and the members are looked up in the page's pool
  // by id instead.
  std::vector<int64_t> ids;
  for (TTestRect *m : members_)
    ids.push_back(m->Id());
  Drag(150, 120, 190, 150, 4);
  // All three members are visible here, so the third moves too: the shift of (40, 30) takes its
  // corner from (400, 100) to (440, 130).
  EXPECT_EQ(members_[2]->Polygon().front(), (TRealPoint{440, 130}));
  Click(700, 550);
  ASSERT_TRUE(undo.ExecuteUndo());
  // The page comes back as it was (its objects made again from the
  // snapshot): every member where it stood.
  TCustomCompo &page = Page();
  for (int i = 0; i < 3; ++i) {
    TCommonObj *member = page.Pool()->GetObjs(ids[size_t(i)]);
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->Polygon().front(), (TRealPoint{100.0 + 150 * i, 100})) << i;
  }
  // One step has been undone and none remains, so the drag of three members was recorded as a
  // single step and not as one for each.
  EXPECT_FALSE(undo.CanUndo());
  // A press and release without a move leaves nothing to undo.
  Click(150, 120);
  Click(150, 120);
  EXPECT_FALSE(undo.CanUndo());
}

TEST_F(GroupDragTest, AGroupThatCannotDragLeavesItsMembersAlone) {
  // Only the group loses atDrag; the members keep theirs. The pressed member is therefore dragged
  // alone by (30, 20), and its neighbour stays at (250, 100).
  group_->Param.ActType.Exclude(atDrag);
  Drag(150, 120, 180, 140, 4);
  EXPECT_EQ(members_[0]->Polygon().front(), (TRealPoint{130, 120}));
  EXPECT_EQ(members_[1]->Polygon().front(), (TRealPoint{250, 100}));
}

} // namespace
} // namespace lumora::test
