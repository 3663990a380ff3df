// Page control and the page actions: the parking rule of the idle handler,
// the page jump as a table over a book of ten pages, the page reset at idle
// and its undo, the random page, the page-open event and the timer event
// on a clock the test moves.
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/NullObj.h"
#include "core/model/ObjPool.h"
#include "core/stream/MetaStream.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "platform/system/Exception.h"
#include "platform/system/Stream.h"
#include "platform/system/WindowTimer.h"
#include "platform/ui/MessageBox.h"
#include "presentation/ForAction.h"
#include "presentation/PageActions.h"
#include "presentation/PageControl.h"
#include "tests/kinds/FigureKinds.h"
#include "tests/kinds/TestLog.h"
#include "tests/presentation/ExecFixture.h"
#include "tests/support/MessageBoxes.h"
#include "tests/support/ObjectRecords.h"
#include "tests/support/StartedContext.h"
#include "tests/support/TickClocks.h"

namespace lumora::test {

// An object that cannot be shown whose run notes the circuit it was given
// (the names of its objects, "start" for the start) and adds itself to it.
class TCircuitNote : public TTestRect {
  LUMORA_OBJECT(TCircuitNote, TTestRect)
public:
  static TObjInfo GetObjInfo() {
    TObjInfo info = TTestRect::GetObjInfo();
    info.IndexNo = -1;
    info.Name = QStringLiteral("テスト回路");
    info.ActType = {atAction};
    return info;
  }
  // Runs and Actions live on the object, not here, so a test can read them from the note itself.
  // FSelf can be cast without a check because CreateMode builds this executor for a TCircuitNote.
  class Exe : public TExe {
  public:
    using TExe::TExe;
    bool Exec(TCircuit &aCircuit, TCommonObj *aAction) override {
      auto *self = static_cast<TCircuitNote *>(FSelf);
      QStringList names;
      // The circuit may be null, and such a run is noted with an empty list. The names are taken
      // before the object adds itself, so an entry of Runs shows the circuit exactly as it was
      // received.
      if (aCircuit)
        for (TCommonObj *obj : *aCircuit)
          names << (dynamic_cast<TNullObj *>(obj) ? QStringLiteral("start") : obj->Name);
      // Recorded ahead of the throw, so that a failing run still counts as a run.
      self->Runs.push_back(names);
      self->Actions.push_back(aAction);
      if (self->Raise) throw Exception(QStringLiteral("テストの失敗"));
      // This growth makes sharing visible: if two linked notes were given the same circuit, the
      // second would find the first one's name in its list.
      if (aCircuit) aCircuit->push_back(FSelf);
      return true;
    }
  };
  // The base call comes first so that in smExec this executor is the one left in FEx, whatever the
  // base put there.
  void CreateMode(TSysMode aMode) override {
    TTestRect::CreateMode(aMode);
    if (aMode == smExec) FEx = std::make_unique<Exe>(this);
  }
  std::vector<QStringList> Runs;
  std::vector<TCommonObj *> Actions;
  bool Raise = false;

protected:
  TCircuitNote() : TTestRect(DefaultParam(QStringLiteral("テスト回路"))) {}
};

namespace {

// The presentation creator's page reset, from the snapshot taken when the
// book was made.
struct TResetCreator : TSizeableExecCreator {
  // Borrowed from the fixture, which sets it in Book and takes the creator out of use in TearDown.
  TExecBook *book = nullptr;
  TMemoryStream snapshot;
  void ResetPage() override {
    // Saving or an earlier reset leaves the position behind the data, so each reset has to rewind
    // before it reads.
    snapshot.SetPosition(0);
    book->ResetPage(snapshot);
  }
};

// Puts the page control on a manual clock and a recording message box, so that delays pass and
// errors show without waiting or a dialog. A test builds its book with Book, places its objects,
// and calls Idle itself at the moment parked work should run.
class PageControlTest : public ExecBookFixture {
protected:
  void SetUp() override {
    ExecBookFixture::SetUp();
    ObjClassList().Add<TCircuitNote>();
    auto box = std::make_unique<TRecordBox>();
    // The plain pointer is taken before the move hands the box over; it may be used until TearDown
    // replaces the box.
    messages_ = box.get();
    SetMessageBox(std::move(box));
    PageControl(TCoreContext::Get()).Clock = &clock_;
    gLog.clear();
  }
  void TearDown() override {
    // The creator is a member of the fixture, so the global pointer to it must be cleared before
    // the fixture goes.
    SysInfo().ExecutCreator = nullptr;
    SetMessageBox(nullptr);
    ExecBookFixture::TearDown();
  }
  // A book of aPages pages whose snapshot the page reset reads.
  void Book(int aPages) {
    // The page count itself is refused as a jump target, so the highest page a jump reaches is
    // aPages - 1: Book(11) gives jumps to pages 1 to 10.
    MakeBook(aPages);
    creator_.book = book_.get();
    SysInfo().ExecutCreator = &creator_;
  }
  void TakeSnapshot() {
    // Emptied first, so that a shorter snapshot does not keep the tail of a longer one.
    creator_.snapshot.SetSize(0);
    book_->SaveToStream(creator_.snapshot);
  }
  // The page takes ownership and the caller gets a borrowed pointer. The cast relies on AddObj
  // returning the object it was given.
  template <class T> T *Action(TCustomCompo *aPage) {
    std::unique_ptr<T> made = NewObject<T>();
    made->ReName(0);
    made->SetAnchor({400, 400});
    return static_cast<T *>(aPage->AddObj(std::move(made)));
  }
  // Names run N1, N2 and so on through one test, so that the notes can be told apart in the
  // circuits they record.
  template <class T = TCircuitNote> T *Note(TCustomCompo *aPage) {
    T *note = Place<T>(aPage, 10, 10);
    note->Name = QStringLiteral("N") + QString::number(++notes_);
    return note;
  }
  // Runs an object as a click would, with a circuit holding just a start. The circuit and the
  // start are both freed on return, so an object that acts later cannot lean on either of them.
  static bool Run(TCommonObj *aObj) {
    TCircuit circuit = std::make_unique<TObjList>();
    std::unique_ptr<TNullObj> start = NewObject<TNullObj>(TPoint{7, 8});
    circuit->push_back(start.get());
    return aObj->Ex()->Exec(circuit, nullptr);
  }

  // Counts in milliseconds from 1000 and moves only when a test adds to now.
  TManualClock clock_{1000};
  TResetCreator creator_;
  TRecordBox *messages_ = nullptr;
  int notes_ = 0;
};

TEST_F(PageControlTest, TwoJumpsInOneClickBothGoToTheSecondAndTheSlotEmptiesAtIdle) {
  Book(7);
  TPageControl &control = PageControl(TCoreContext::Get());
  // The slot is empty, so this request is parked and the page stays at 1 until Idle.
  TPageEx::GoPage(TCoreContext::Get(), 3, false);
  EXPECT_EQ(control.DelayAction(), TPageAction::GotoPage);
  EXPECT_EQ(book_->Page(), 1) << "parked";
  TPageEx::GoPage(TCoreContext::Get(), 5, false);
  EXPECT_EQ(book_->Page(), 5) << "a second request runs at once";
  // Zeroed so that the count covers the idle run alone. It reaches 1 although page 5 is already
  // showing, which proves that the parked jump still ran.
  onPage_ = 0;
  control.Idle();
  EXPECT_EQ(book_->Page(), 5) << "the parked jump takes the second target";
  EXPECT_EQ(onPage_, 1);
  EXPECT_FALSE(control.DelayAction());
  control.Idle();
  EXPECT_EQ(onPage_, 1) << "one run per parked request";

  // What a parked jump asks for as it opens its page waits for the next
  // idle: the page-open run of page 6.
  TOnPage *opening = Action<TOnPage>(Page(6));
  TCircuitNote *opened = Note(Page(6));
  ASSERT_TRUE(opening->Link()->DoLink(opened));
  // The slot goes through three states here: the jump, then the page-open request made while the
  // jump runs, then empty. Each step takes one call of Idle.
  TPageEx::GoPage(TCoreContext::Get(), 6, false);
  control.Idle();
  EXPECT_EQ(book_->Page(), 6);
  EXPECT_TRUE(opened->Runs.empty());
  EXPECT_EQ(control.DelayAction(), TPageAction::OnPage);
  // By the time Idle returns, the request made during the jump has moved into the slot and nothing
  // is left queued behind it.
  EXPECT_TRUE(control.Following().empty());
  control.Idle();
  EXPECT_EQ(opened->Runs.size(), 1u);
  EXPECT_FALSE(control.DelayAction());

  // A parked request that fails still frees the slot; the teacher reads
  // why.
  TOnPage *open = Action<TOnPage>(Page(6));
  TCircuitNote *failing = Note(Page(6));
  failing->Raise = true;
  ASSERT_TRUE(open->Link()->DoLink(failing));
  // Asks for the page-open run directly, without a page turn, so that the failing object is
  // reached through the parked request.
  open->Open(6);
  EXPECT_EQ(control.DelayAction(), TPageAction::OnPage);
  control.Idle();
  EXPECT_EQ(failing->Runs.size(), 1u);
  EXPECT_FALSE(control.DelayAction());
  EXPECT_TRUE(control.OnPagePool().empty());
  EXPECT_EQ(messages_->shown, QStringList{QStringLiteral("テストの失敗")});
}

TEST_F(PageControlTest, GoPageKeepsInsideABookOfTenPages) {
  Book(11);
  // A target below 1 becomes page 1: 3 - 5 = -2 gives 1. A target past page 10 is dropped rather
  // than cut to 10: 9 + 5 = 14 leaves page 9, and absolute 11 leaves page 4.
  struct Case {
    int from, value;
    bool relative;
    int to;
  } const cases[] = {
      {3, -5, true, 1},   {9, 1, true, 10},  {9, 5, true, 9},  {4, 11, false, 4},
      {4, 10, false, 10}, {4, -3, false, 1}, {4, 0, false, 1}, {10, 1, true, 10},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " by " << c.value << (c.relative ? " r" : " a"));
    book_->SetPage(c.from);
    TPageEx::GoPage(TCoreContext::Get(), c.value, c.relative);
    PageControl(TCoreContext::Get()).Idle();
    EXPECT_EQ(book_->Page(), c.to);
    // A refused jump must free the slot too; otherwise the next case would run at once instead of
    // being parked.
    EXPECT_FALSE(PageControl(TCoreContext::Get()).DelayAction());
  }
  // The jump action itself: relative by ActParam.Value unless a text names
  // a page.
  TFor_Page *jump = Action<TFor_Page>(Page(10));
  EXPECT_EQ(jump->ActParam.Value, 1);
  book_->SetPage(10);
  // Relative to page 10: 10 - 4 = 6.
  jump->ActParam.Value = -4;
  EXPECT_TRUE(Run(jump));
  PageControl(TCoreContext::Get()).Idle();
  EXPECT_EQ(book_->Page(), 6);
  book_->SetPage(10);
  jump->ActParam.Text = QStringLiteral("2頁");
  // Tells the two readings apart: taken as relative, 10 + 2 = 12 would be refused and page 10
  // would stay, so arriving at page 2 shows that the value was absolute.
  jump->ActParam.Value = 2;
  EXPECT_TRUE(Run(jump));
  PageControl(TCoreContext::Get()).Idle();
  EXPECT_EQ(book_->Page(), 2);
}

TEST_F(PageControlTest, RelativeZeroResetsThePageAtIdleAndCtrlZTakesTheResetBack) {
  Book(3);
  TTestRect *figure = Place(Page(2), 10, 20);
  // Taken after the figure is placed and before it moves, so the snapshot holds x = 10 while the
  // page shows 110.
  TakeSnapshot();
  book_->SetPage(2);
  figure->Move(TRealPoint{100, 0});
  // The reset and its undo may put other objects in the figure's place, so from here on it is
  // looked up by id and the old pointer is left alone.
  const int64_t id = figure->Id();
  TFor_Page *jump = Action<TFor_Page>(Page(2));
  // A relative step of 0 asks for a page reset instead of a jump to the page already shown.
  jump->ActParam.Value = 0;
  ASSERT_TRUE(Run(jump));
  EXPECT_EQ(PageControl(TCoreContext::Get()).DelayAction(), TPageAction::ClearPage);
  EXPECT_EQ(figure->Polygon()[0].rx, 110) << "nothing before idle";
  PageControl(TCoreContext::Get()).Idle();
  TCommonObj *reset = Page(2)->Pool()->GetObjs(id);
  ASSERT_NE(reset, nullptr);
  EXPECT_EQ(reset->Polygon()[0].rx, 10);
  EXPECT_EQ(book_->Page(), 2);
  ASSERT_TRUE(undo_->ExecuteUndo());
  TCommonObj *back = Page(2)->Pool()->GetObjs(id);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Polygon()[0].rx, 110);
}

TEST_F(PageControlTest, ARandomPageNeverLandsOnThePageShown) {
  Book(8);
  std::vector<std::pair<int, int>> asked;
  int next = 0;
  // The source answers its lowest, then the next, and so on.
  PageControl(TCoreContext::Get()).Random = [&](int aLow, int aHigh) {
    asked.emplace_back(aLow, aHigh);
    // Capped at aHigh, so that the source stays within the range it was asked for however often it
    // is called.
    return std::min(aLow + next++, aHigh);
  };
  TRandom_Page *random = Action<TRandom_Page>(Page(3));
  // The lowest page is in the low 16 bits and the highest in the next 16, so this is the range 2
  // to 5.
  random->ActParam.Value = 2 | (5 << 16);
  for (int i = 0; i < 4; ++i) {
    book_->SetPage(3);
    ASSERT_TRUE(Run(random));
    PageControl(TCoreContext::Get()).Idle();
    EXPECT_NE(book_->Page(), 3);
    EXPECT_GE(book_->Page(), 2);
    EXPECT_LE(book_->Page(), 5);
  }
  // Pages 2 to 5 without page 3 leave three choices, so the source is asked for 2 to 4. Answers
  // from 3 upwards move up by one to skip the page shown: 2, 3, 4 become pages 2, 4, 5.
  EXPECT_EQ(asked.front(), (std::pair<int, int>{2, 4})) << "the page shown is no choice";
  // Pages 2, 4, 5, then 5 again (the source's highest).
  next = 0;
  std::vector<int> seen;
  for (int i = 0; i < 3; ++i) {
    book_->SetPage(3);
    Run(random);
    PageControl(TCoreContext::Get()).Idle();
    seen.push_back(book_->Page());
  }
  EXPECT_EQ(seen, (std::vector<int>{2, 4, 5}));
}

TEST_F(PageControlTest, ARandomRangeIsFixedOnceAndBadRangesJumpNowhere) {
  Book(6);
  // Answers the lowest choice each time, so the page reached shows where the range begins.
  PageControl(TCoreContext::Get()).Random = [](int aLow, int) { return aLow; };
  TRandom_Page *random = Action<TRandom_Page>(Page(1));
  // A stored lowest page 0 is read as 1 and written back; the highest is
  // fixed from the text.
  random->ActParam.Value = 0;
  random->ActParam.Text = QStringLiteral("4");
  // Starting at 4 keeps page 1 among the choices; from page 1 the lowest choice would be 2.
  book_->SetPage(4);
  Run(random);
  PageControl(TCoreContext::Get()).Idle();
  EXPECT_EQ(random->ActParam.Word(0), 1);
  EXPECT_EQ(random->ActParam.Word(1), 4);
  EXPECT_EQ(book_->Page(), 1);
  // Without a text, the page count (which is refused as a target).
  random->ActParam.Value = 3;
  // Value 3 sets the lowest page to 3 and leaves the upper word 0, which is what lets the highest
  // be filled in anew.
  random->ActParam.Text.clear();
  book_->SetPage(1);
  Run(random);
  PageControl(TCoreContext::Get()).Idle();
  EXPECT_EQ(random->ActParam.Word(1), 6);
  EXPECT_EQ(book_->Page(), 3);

  struct Case {
    const char *name;
    int low, high, from;
  } const cases[] = {{"only the page shown", 3, 3, 3}, {"highest below lowest", 4, 2, 1}};
  // Both ranges offer no choice: 3 to 3 holds just the page shown, and 4 to 2 holds nothing. The
  // action still reports success, but parks nothing, so no Idle is needed before the checks.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    random->ActParam.Value = c.low | (c.high << 16);
    book_->SetPage(c.from);
    EXPECT_TRUE(Run(random));
    EXPECT_FALSE(PageControl(TCoreContext::Get()).DelayAction());
    EXPECT_EQ(book_->Page(), c.from);
  }

  // A range text that is no number: a Japanese message naming the action,
  // and nothing jumps.
  random->ActParam.Value = 1;
  // The text is read because Value 1 leaves the upper word 0; a range whose highest page is
  // already set does not look at it.
  random->ActParam.Text = QStringLiteral("五");
  book_->SetPage(2);
  try {
    Run(random);
    ADD_FAILURE() << "no error";
  } catch (const Exception &e) {
    EXPECT_TRUE(e.Message().startsWith(random->Name)) << e.Message().toStdString();
    EXPECT_TRUE(e.Message().contains(QStringLiteral("「五」は整数ではありません")));
  }
  // The error arises before anything is parked, so there is no jump left for a later Idle.
  EXPECT_FALSE(PageControl(TCoreContext::Get()).DelayAction());
  EXPECT_EQ(book_->Page(), 2);
}

TEST_F(PageControlTest, APageOpenEventRunsItsLinkedObjectsOnceAtIdle) {
  Book(3);
  TOnPage *none = Action<TOnPage>(Page(2));
  TOnPage *open = Action<TOnPage>(Page(2));
  TCircuitNote *a = Note(Page(2));
  TCircuitNote *b = Note(Page(2));
  EXPECT_TRUE(open->Link()->DoLink(a));
  EXPECT_TRUE(open->Link()->DoLink(b));
  // Showable objects, other page-open events and page jumps are refused.
  EXPECT_FALSE(open->Link()->CanLink(Place(Page(2), 0, 0)));
  EXPECT_FALSE(open->Link()->CanLink(none));
  EXPECT_FALSE(open->Link()->CanLink(Action<TFor_Page>(Page(2))));
  EXPECT_EQ(open->LinkObjFrom(a, 0, 0), nullptr);
  EXPECT_EQ(open->LinkObjFrom(nullptr, 0, 0), open);

  TCircuit circuit;
  // The circuit is null here, and an event without links returns false before it would need one.
  EXPECT_FALSE(none->Ex()->Exec(circuit, nullptr));
  EXPECT_FALSE(PageControl(TCoreContext::Get()).DelayAction()) << "without links nothing is asked";
  book_->SetPage(2);
  EXPECT_EQ(PageControl(TCoreContext::Get()).DelayAction(), TPageAction::OnPage);
  // The pool holds ids, not pointers, in the order in which the objects were linked.
  EXPECT_EQ(PageControl(TCoreContext::Get()).OnPagePool(),
            (std::vector<int64_t>{a->Id(), b->Id()}));
  EXPECT_TRUE(a->Runs.empty()) << "not before idle";
  PageControl(TCoreContext::Get()).Idle();
  ASSERT_EQ(a->Runs.size(), 1u);
  ASSERT_EQ(b->Runs.size(), 1u);
  // The page turn supplied no circuit, yet the linked object receives one that begins with a
  // start.
  EXPECT_EQ(a->Runs[0], QStringList{QStringLiteral("start")});
  EXPECT_TRUE(PageControl(TCoreContext::Get()).OnPagePool().empty());
  // Shown again without leaving, the page does not open again.
  book_->SetPage(2);
  PageControl(TCoreContext::Get()).Idle();
  EXPECT_EQ(a->Runs.size(), 1u);

  // A second event linking the same object: the list holds it once, and
  // the second request runs at once, so it runs once in all.
  TOnPage *again = Action<TOnPage>(Page(2));
  EXPECT_TRUE(again->Link()->DoLink(a));
  // Going to page 1 first is what lets page 2 open anew.
  book_->SetPage(1);
  book_->SetPage(2);
  PageControl(TCoreContext::Get()).Idle();
  EXPECT_EQ(a->Runs.size(), 2u);
  EXPECT_EQ(b->Runs.size(), 2u);
  EXPECT_TRUE(PageControl(TCoreContext::Get()).OnPagePool().empty());

  // Its layer: 11, also read from a record that says 10.
  none->Param.Layer = 10;
  const std::unique_ptr<TCommonObj> read =
      ReadObjectRecord(none->Param.ObjName, ObjectRecord(*none));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Param.Layer, 11);
}

TEST_F(PageControlTest, ATimerRunsEachLinkWithItsOwnCircuitOnceItsDelayHasPassed) {
  Book(3);
  TLMTimer *timer = Action<TLMTimer>(Page(1));
  // A short fixed name, because the timer itself shows up in the circuits compared below.
  timer->Name = QStringLiteral("T");
  EXPECT_EQ(timer->Param.ObjValue(), TLMTimer::kDefaultDelay);
  // Not linked to the timer: it stands for an object that ran before it in the click and so is
  // already in the circuit.
  TCircuitNote *source = Note(Page(1));
  auto *exe = static_cast<TLMTimerEx *>(timer->Ex());
  EXPECT_FALSE(Run(timer)) << "nothing linked";
  EXPECT_FALSE(exe->Armed());
  TCircuitNote *a = Note(Page(1));
  TCircuitNote *b = Note(Page(1));
  EXPECT_FALSE(timer->Link()->CanLink(Place(Page(1), 0, 0))) << "showable";
  ASSERT_TRUE(timer->Link()->DoLink(a));
  ASSERT_TRUE(timer->Link()->DoLink(b));

  // Delay 0 runs after 50 ms.
  timer->Param.SetObjValue(0);
  {
    // The block ends the life of the circuit and its start before the timer fires. The runs below
    // still see a start, so the timer has to provide for one itself.
    TCircuit circuit = std::make_unique<TObjList>();
    std::unique_ptr<TNullObj> start = NewObject<TNullObj>(TPoint{7, 8});
    circuit->push_back(start.get());
    circuit->push_back(source);
    EXPECT_TRUE(timer->Ex()->Exec(circuit, nullptr));
    // The start is freed as the click's run ends.
  }
  EXPECT_TRUE(exe->Armed());
  EXPECT_EQ(exe->PageTimer().Interval(), 50u);
  // Tries both sides of the limit: at 49 ms nothing runs, at 50 ms both links do.
  clock_.now += 49;
  exe->PageTimer().Check();
  EXPECT_TRUE(a->Runs.empty());
  clock_.now += 1;
  exe->PageTimer().Check();
  // The order is that of the click: the start, the object that came before, then the timer, which
  // adds itself.
  const QStringList kept{QStringLiteral("start"), source->Name, QStringLiteral("T")};
  ASSERT_EQ(a->Runs.size(), 1u);
  ASSERT_EQ(b->Runs.size(), 1u);
  EXPECT_EQ(a->Runs[0], kept);
  EXPECT_EQ(b->Runs[0], kept) << "the first run's additions are its own";
  EXPECT_FALSE(exe->Armed());
  clock_.now += 1000;
  exe->PageTimer().Check();
  EXPECT_EQ(a->Runs.size(), 1u) << "once";

  // Closing the page before the timer runs out runs nothing; so does an
  // object that has gone from the page meanwhile.
  timer->Param.SetObjValue(TLMTimer::kDefaultDelay);
  EXPECT_TRUE(Run(timer));
  EXPECT_EQ(exe->PageTimer().Interval(), 5000u);
  // Leaving the page both disarms the timer and drops the ids it kept, so coming back does not
  // resume the old wait.
  book_->SetPage(2);
  EXPECT_FALSE(exe->Armed());
  EXPECT_TRUE(exe->KeptIds().empty());
  book_->SetPage(1);
  EXPECT_TRUE(Run(timer));
  // Extract hands ownership to the test, so the object stays alive but is off the page when the
  // timer fires. It is then skipped while b runs its second time, and a stays at one run.
  std::unique_ptr<TCommonObj> gone = Page(1)->Extract(a);
  clock_.now += 5000;
  exe->PageTimer().Check();
  EXPECT_EQ(b->Runs.size(), 2u);
  EXPECT_EQ(static_cast<TCircuitNote *>(gone.get())->Runs.size(), 1u);
  // Gives ownership back to the page.
  Page(1)->AddObj(std::move(gone));
}

TEST_F(PageControlTest, TheActionsDefaultsAndTheirRecordsRoundTripByteExact) {
  Book(2);
  // The expected defaults for each kind; what all four share is checked directly in the loop.
  struct Case {
    const char *kind;
    uint8_t layer;
    TActType act;
    const char *text;
    int32_t objValue;
  } const cases[] = {
      {"ページ制御", 10, {awPage}, "Page", 0},
      {"ランダムページ制御", 10, {awRandomPage}, "Page", 0},
      {"ONページ", 11, {}, "", 0},
      {"タイマーイベント", 10, {}, "", 5000},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.kind);
    const QString kind = QString::fromUtf8(c.kind);
    std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(kind);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->ObjInfo().ClassName, QStringLiteral("アクション"));
    EXPECT_EQ(made->Param.Layer, c.layer);
    EXPECT_EQ(made->Param.Priority, 30);
    EXPECT_EQ(made->Param.ActType, c.act);
    EXPECT_EQ(made->Param.Text, QString::fromUtf8(c.text));
    EXPECT_EQ(made->Param.ObjValue(), c.objValue);
    EXPECT_EQ(made->Param.FaceColor, clNone);
    TCommonObj *obj = Page(1)->AddObj(std::move(made));
    // The two jump actions carry a value and a text, while the two events carry a list of links,
    // so each pair is filled and checked in its own way.
    if (auto *single = dynamic_cast<TSingleLinkAction *>(obj)) {
      EXPECT_EQ(single->ActParam.Value, 1);
      // Two different halves make a swapped byte or word visible: 3 and 7 are stored as 03 00 07
      // 00.
      single->ActParam.Value = 3 | (7 << 16);
      single->ActParam.Text = QStringLiteral("7");
    } else {
      // Two links, so that their order in the record can be checked as well as their number.
      ASSERT_TRUE(obj->Link()->DoLink(Note(Page(1))));
      ASSERT_TRUE(obj->Link()->DoLink(Note(Page(1))));
    }
    const QByteArray first = ObjectRecord(*obj);
    // The option block closes the record.
    if (dynamic_cast<TSingleLinkAction *>(obj)) {
      // Int32 56, the action record (Value 3 | 7 << 16 at 44), the text
      // "7", no target.
      const QByteArray block = QByteArray::fromHex("38000000"
                                                   "0000000000000000"
                                                   "00000000000000000000000000000000"
                                                   "0000000000000000"
                                                   "0000000000000000"
                                                   "00000000"
                                                   "03000700"
                                                   "0000000000000000"
                                                   "0100000037"
                                                   "0000000000000000");
      // Just the end of the record is compared. The text is stored as its length in four bytes, 1,
      // followed by the byte 37 for "7".
      EXPECT_TRUE(first.endsWith(block)) << first.right(block.size()).toHex().toStdString();
    } else {
      // Int32 2, the ids in link order.
      QByteArray block = QByteArray::fromHex("02000000");
      for (int i = 0; i < 2; ++i) {
        const int64_t id = obj->Link()->GetLink(i)->Id();
        // Written byte by byte, lowest first, so the expected block does not depend on the byte
        // order of the machine.
        for (int b = 0; b < 8; ++b)
          block.append(char((uint64_t(id) >> (8 * b)) & 0xFF));
      }
      EXPECT_TRUE(first.endsWith(block));
    }
    std::unique_ptr<TCommonObj> read = ReadObjectRecord(kind, first);
    ASSERT_NE(read, nullptr);
    TCommonObj *again = Page(1)->AddObj(std::move(read));
    // The record names linked objects by id, so the links can be resolved only once the copy is on
    // the page that holds them. This must come before the copy is written out again.
    again->UpdateLink(Page(1));
    EXPECT_EQ(ObjectRecord(*again), first);
  }
}

} // namespace
} // namespace lumora::test
