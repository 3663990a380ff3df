// The object tray "OBJ台": its pool [board, filters, held objects], the
// flags and modes that let objects in and out, what it may hold, its
// filters and the value they see, actions that reach it (turn, mirror, the
// circuit's end), the pen-trace mode, its stored record in both classes,
// and the board pressed, clicked and dragged through the presentation
// handler with undo.
#include <QVariant>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "core/geometry/Geometry.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/NullObj.h"
#include "core/model/ObjPool.h"
#include "core/stream/MetaStream.h"
#include "core/system/Utilities.h"
#include "platform/graphics/Bitmap.h"
#include "platform/system/Exception.h"
#include "presentation/Conductor.h"
#include "presentation/ExUndo.h"
#include "presentation/ExecHandler.h"
#include "presentation/ForAction.h"
#include "presentation/SpriteList.h"
#include "presentation/Tray.h"
#include "presentation/TrayEvent.h"
#include "presentation/TrayEx.h"
#include "shell/clipboard/Copier.h"
#include "tests/presentation/ExecFixture.h"
#include "tests/shell/ShellFixtures.h"
#include "tests/support/ObjectRecords.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {

// A filter: an action object under the conductor's kind name whose run
// notes the circuit it was given.
class TTrFilter : public TActionObj {
  LUMORA_OBJECT(TTrFilter, TActionObj)
public:
  static constexpr bool kTrayFilter = true;
  static TObjInfo GetObjInfo() {
    TObjInfo info;
    info.IndexNo = -1;
    info.Name = QStringLiteral("伝送路");
    info.FormType = {otAction};
    info.ActType = {awAction};
    return info;
  }
  class Exe : public TExe {
  public:
    using TExe::TExe;
    // The circuit as the filter saw it: its entries, the first (a null
    // object freed after the run) as null when it is one.
    bool Exec(TCircuit &aCircuit, TCommonObj *aAction) override {
      auto *self = static_cast<TTrFilter *>(FSelf);
      TObjList seen = aCircuit ? *aCircuit : TObjList{};
      if (!seen.empty() && dynamic_cast<TNullObj *>(seen.front())) seen.front() = nullptr;
      self->runs.push_back(seen);
      self->actions.push_back(aAction);
      return true;
    }
  };
  using TActionObj::DrawObj;
  void DrawObj(TCanvas &, std::span<const TRealPoint>) override {}
  void ReMake() override {}
  std::vector<TObjList> runs;
  std::vector<TCommonObj *> actions;

protected:
  TTrFilter() {
    Param.ObjName = QStringLiteral("伝送路");
    FEx = std::make_unique<Exe>(this);
  }
};

// A block program with a value of its own, selectable by its class, and a
// figure with a value that is no block program.
class TTrValued : public TTestRect, public IFActProg {
  LUMORA_OBJECT(TTrValued, TTestRect)
public:
  static TObjInfo GetObjInfo() {
    TObjInfo info = TTestRect::GetObjInfo();
    info.Name = QStringLiteral("テスト値札");
    info.ActType = {atShow, atSelectable};
    return info;
  }
  bool Value(const QString &aCommand, QVariantList &aArg) override {
    if (aCommand != QStringLiteral("固有値")) return TTestRect::Value(aCommand, aArg);
    aArg = {Own};
    return true;
  }
  // A value handed over ([sender, value, tag]) becomes its own.
  bool Data(const QString &aCommand, const QVariantList &aArg) override {
    if (aCommand != QStringLiteral("固有値") || aArg.size() < 2)
      return TTestRect::Data(aCommand, aArg);
    Own = VarRecToStr(aArg[1]);
    return true;
  }
  TActClass GetActClass() override { return acStatement; }
  TCommonObj *GetActBlock() override { return nullptr; }
  TCommonObj *GetActWork() override { return nullptr; }
  TCommonObj *GetActSprite() override { return nullptr; }
  void SetActSprite(TCommonObj *) override {}
  QVariant Own;

protected:
  TTrValued() : TTestRect(DefaultParam(QStringLiteral("テスト値札"))) {}
};

namespace {

// The board spans (100, 100) to (500, 400); its centre is (300, 250).
class TrayTest : public HandlerFixture<TExecHandler> {
protected:
  std::unique_ptr<IMessageBox> NewMessageBox() override { return std::make_unique<TSilentBox>(); }
  void RegisterKinds() override {
    ObjClassList().Add<TTestRect>();
    ObjClassList().Add<TTrValued>();
  }
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(HandlerFixture::SetUp());
    TMakeInfo2::Get().SysMode = smExec;
    SysInfo().SetSysMode(smExec);
    SysInfo().SetGrabHandle(handler_);
    undo_ = std::make_unique<TExUndo>(book_.get(), 50);
    undo_->Open();
    SetExecUndo(TCoreContext::Get(), undo_.get());
    board_ = Figure(100, 100, 400, 300, {atShow, atDrag, atRotate, atSize});
  }
  void TearDown() override {
    SetExecUndo(TCoreContext::Get(), nullptr);
    undo_.reset();
    SpriteList(TCoreContext::Get()).Stop();
    HandlerFixture::TearDown();
  }
  // A figure on the page from (x, y), w by h.
  template <class T = TTestRect>
  T *Figure(double x, double y, double w, double h, TActType aAct = {atShow, atDrag}) {
    T *obj = Add(NewObject<T>());
    obj->Param.ActType = aAct;
    obj->Place({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
    obj->SetVisible(true);
    return obj;
  }
  // A tray with the flags, linked both ways with the board (none for null)
  // and opened as its page opens.
  TTrayEx *Tray(TCommonObj *aBoard, uint8_t aFlags, bool aOpen = true) {
    std::unique_ptr<TTrayEx> made = NewObject<TTrayEx>();
    made->ReName(0);
    made->SetAnchor({30, 30});
    auto *tray = static_cast<TTrayEx *>(Page().AddObj(std::move(made)));
    tray->SetTrayFlags(aFlags);
    if (aBoard) {
      tray->SetLinkedObj(aBoard);
      aBoard->Param.ActType.Include(awTray);
      aBoard->SetLinkedObj(tray);
    }
    if (aOpen) tray->Open(1);
    return tray;
  }
  template <class T> T *Filter(TTrayEx *aTray) {
    std::unique_ptr<T> made = NewObject<T>();
    made->ReName(0);
    auto *filter = static_cast<T *>(Page().AddObj(std::move(made)));
    aTray->ListPool()->Add(filter);
    return filter;
  }
  static std::vector<TCommonObj *> PoolOfTray(TCustomCompo *aTray) {
    return {aTray->Pool()->begin(), aTray->Pool()->end()};
  }
  // A run as an action reaching the tray starts it.
  bool RunAction(TTrayEx *aTray, TFor_Action *aAction) {
    std::unique_ptr<TNullObj> start = NewObject<TNullObj>(TPoint{1, 1});
    TCircuit circuit = std::make_unique<TObjList>();
    circuit->push_back(start.get());
    circuit->push_back(aAction);
    return aTray->Ex()->Exec(circuit, aAction);
  }
  TFor_Action *Action(TExeType aType, double aAngle = 0) {
    std::unique_ptr<TFor_Action> made = NewObject<TFor_Action>();
    made->ReName(0);
    made->ActParam.ExeType = aType;
    made->ActParam.Angle = aAngle;
    made->ActParam.Text = QStringLiteral("動かす");
    return static_cast<TFor_Action *>(Page().AddObj(std::move(made)));
  }
  static QByteArray Block(const TActParam &aParam) {
    std::array<uint8_t, TActParam::kBlockSize> block{};
    aParam.EncodeBlock(block);
    return QByteArray(reinterpret_cast<const char *>(block.data()), int(block.size())) +
           aParam.Text.toUtf8();
  }
  static TRealPoint Centre(TCommonObj *aObj) {
    const TRect r = aObj->BoundsRect();
    return {(double(r.Left) + r.Right) / 2, (double(r.Top) + r.Bottom) / 2};
  }

  std::unique_ptr<TExUndo> undo_;
  TTestRect *board_ = nullptr;
};

// ---- The pool and the flags ----

TEST_F(TrayTest, ThePoolIsBoardFiltersHeldAndOnlyTheBoardIsNotContained) {
  TTrayEx *tray = Tray(board_, TTrayBase::kAllModes);
  TTrFilter *filter = Filter<TTrFilter>(tray);
  TTestRect *held = Figure(150, 150, 40, 40);
  ASSERT_TRUE(tray->PutIn(held, 1));
  EXPECT_EQ(PoolOfTray(tray), (std::vector<TCommonObj *>{board_, filter, held}));
  EXPECT_EQ(tray->Board(), board_);
  EXPECT_FALSE(tray->Contains(board_));
  EXPECT_TRUE(tray->Contains(filter));
  EXPECT_TRUE(tray->Contains(held));
  EXPECT_EQ(held->GetLinkedObj(), tray);
  // Held objects lie right in front of the board.
  const TAbObjectPool &page = *Page().Pool();
  EXPECT_EQ(page.IndexOf(board_) + 1, page.IndexOf(held));
  // An object leaving the page leaves the tray.
  RemoveLinksTo(&Page(), held);
  EXPECT_FALSE(tray->Contains(held));
  EXPECT_EQ(tray->Board(), board_);
}

TEST_F(TrayTest, WithoutABoardTheTrayDoesNothing) {
  TTestRect *lying = Figure(150, 150, 40, 40);
  TTrayEx *tray = Tray(nullptr, TTrayBase::kAllModes);
  const TRealPoint anchor = tray->Anchor();
  EXPECT_EQ(tray->Board(), nullptr);
  tray->Move({10, 10}, nullptr, true);
  EXPECT_EQ(tray->Anchor(), anchor);
  EXPECT_FALSE(tray->Gather(true));
  EXPECT_FALSE(tray->GatherAt({160, 160}));
  EXPECT_FALSE(tray->PutIn(lying, 1));
  EXPECT_FALSE(RunAction(tray, Action({exRotate}, 1)));
  TBitmap bitmap(50, 50);
  tray->DrawObj(bitmap.Canvas());
  EXPECT_EQ(tray->Pool()->Count(), 0);
  EXPECT_EQ(lying->GetLinkedObj(), nullptr);
}

TEST_F(TrayTest, TheFlagsLetModesInAndOut) {
  struct Case {
    const char *name;
    uint8_t flags;
    bool in1, in4, out3, out4;
  };
  const Case cases[] = {
      {"none", 0x00, false, false, false, false},
      {"bit 5 only", 0x20, false, false, true, true},
      {"all modes", 0x1F, true, true, true, true},
      {"drops and drags off", 0x0A, true, false, true, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TTestRect *a = Figure(150, 150, 40, 40);
    TTestRect *b = Figure(250, 150, 40, 40);
    // The page opens: everything on the board is gathered, whatever the
    // flags.
    TTrayEx *tray = Tray(board_, c.flags);
    EXPECT_TRUE(tray->Contains(a));
    EXPECT_TRUE(tray->Contains(b));
    tray->TakeOut(a, 3);
    EXPECT_EQ(tray->Contains(a), !c.out3);
    tray->TakeOut(b, 4);
    EXPECT_EQ(tray->Contains(b), !c.out4);
    TTestRect *d = Figure(350, 150, 40, 40);
    TTestRect *e = Figure(350, 250, 40, 40);
    EXPECT_EQ(tray->PutIn(d, 1), c.in1);
    EXPECT_EQ(tray->PutIn(e, 4), c.in4);
    EXPECT_EQ(tray->Contains(d), c.in1);
    // The next case starts from a fresh page.
    for (TCommonObj *obj : std::vector<TCommonObj *>{a, b, d, e, tray}) {
      RemoveLinksTo(&Page(), obj);
      Page().Extract(obj);
    }
    board_->SetLinkedObj(nullptr);
  }
}

TEST_F(TrayTest, ShiftClickOnTheBoardReleasesEverythingWhenBit2IsSet) {
  for (uint8_t flags : {uint8_t(0x1F), uint8_t(0x1B)}) {
    SCOPED_TRACE(int(flags));
    TTestRect *held = Figure(150, 150, 40, 40);
    TTrayEx *tray = Tray(board_, flags);
    ASSERT_TRUE(tray->Contains(held));
    TShiftState shift;
    shift.Include(ssShift);
    Click(450, 350, shift);
    ASSERT_EQ(Current(), TrayEvent::StaticClass());
    const bool released = flags & TTrayBase::kReleaseBit;
    EXPECT_EQ(tray->Contains(held), !released);
    EXPECT_EQ(held->GetLinkedObj() == tray, !released);
    Click(700, 550);
    for (TCommonObj *obj : std::vector<TCommonObj *>{held, tray}) {
      RemoveLinksTo(&Page(), obj);
      Page().Extract(obj);
    }
    board_->SetLinkedObj(nullptr);
  }
}

// ---- What a tray may hold ----

TEST_F(TrayTest, WhatMayBeHeld) {
  TTrayEx *tray = Tray(board_, TTrayBase::kAllModes);
  // Linked to a trace recorder: held.
  TTestRect *traced = Figure(120, 120, 30, 30);
  std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(QStringLiteral("トレース"));
  ASSERT_NE(made, nullptr);
  TCommonObj *recorder = Page().AddObj(std::move(made));
  traced->SetLinkedObj(recorder);
  // Linked to another object: not held.
  TTestRect *linked = Figure(170, 120, 30, 30);
  TTestRect *other = Figure(600, 500, 30, 30);
  linked->SetLinkedObj(other);
  // Another page object links to it: not held.
  TTestRect *referred = Figure(220, 120, 30, 30);
  TTestRect *referrer = Figure(650, 500, 30, 30);
  referrer->SetLinkedObj(referred);
  // A composite with one holdable member: held as a whole.
  auto holdPart = [this] {
    std::unique_ptr<TExTestHolder> made = NewObject<TExTestHolder>();
    made->ReName(0);
    return static_cast<TExTestHolder *>(Page().AddObj(std::move(made)));
  };
  TExTestHolder *holder = holdPart();
  std::unique_ptr<TTestRect> member = NewObject<TTestRect>();
  member->Place({{300, 300}, {330, 300}, {330, 330}, {300, 330}});
  member->SetVisible(true);
  holder->AddObj(std::move(member));
  holder->Place({{300, 300}, {330, 300}, {330, 330}, {300, 330}});
  // A user part: never.
  TExTestHolder *part = holdPart();
  std::unique_ptr<TTestRect> inner = NewObject<TTestRect>();
  inner->Place({{400, 300}, {430, 300}, {430, 330}, {400, 330}});
  inner->SetVisible(true);
  part->AddObj(std::move(inner));
  part->Place({{400, 300}, {430, 300}, {430, 330}, {400, 330}});
  part->Param.ActType.Include(awUser);
  // Off the board and hidden: not held.
  TTestRect *off = Figure(600, 120, 30, 30);
  TTestRect *hidden = Figure(270, 120, 30, 30);
  hidden->SetVisible(false);

  struct Case {
    const char *name;
    TCommonObj *obj;
    bool held;
  };
  const Case cases[] = {
      {"linked to a trace recorder", traced, true},
      {"linked to another object", linked, false},
      {"another object links to it", referred, false},
      {"a composite with a holdable member", holder, true},
      {"a user part", part, false},
      {"off the board", off, false},
      {"hidden", hidden, false},
      {"the board", board_, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tray->CanHold(c.obj, 1, -1, -1, false), c.held);
    EXPECT_EQ(tray->PutIn(c.obj, 1), c.held);
    EXPECT_EQ(tray->Contains(c.obj), c.held);
  }
  // With a point, only when the point hits the object.
  TTestRect *pointed = Figure(350, 150, 30, 30);
  EXPECT_TRUE(tray->CanHold(pointed, 4, 360, 160, false));
  EXPECT_FALSE(tray->CanHold(pointed, 4, 200, 300, false));
}

TEST_F(TrayTest, AnObjectSavedHeldIsGatheredAgainWhenItsPageOpens) {
  TTestRect *held = Figure(150, 150, 40, 40);
  TTrayEx *tray = Tray(board_, 0x00, false);
  // As a saved page state reads it: linked to the tray, not yet listed.
  held->SetLinkedObj(tray);
  tray->Open(1);
  EXPECT_TRUE(tray->Contains(held));
  EXPECT_EQ(held->GetLinkedObj(), tray);
}

// ---- Filters and the held value ----

TEST_F(TrayTest, TakingInAndOutRunsTheFiltersWithTheTrayAsSource) {
  TTrayEx *tray = Tray(board_, TTrayBase::kAllModes);
  TTrFilter *filter = Filter<TTrFilter>(tray);
  TTrValued *five = Figure<TTrValued>(150, 150, 40, 40);
  five->Own = 5;
  TTrValued *text = Figure<TTrValued>(250, 150, 40, 40);
  text->Own = QStringLiteral("2.5");
  ASSERT_TRUE(tray->PutIn(five, 1));
  ASSERT_TRUE(tray->PutIn(text, 4));
  tray->TakeOut(text, 3);
  ASSERT_EQ(filter->runs.size(), 3u);
  for (const TObjList &run : filter->runs) {
    EXPECT_EQ(run, (TObjList{nullptr, tray}));
  }
  EXPECT_EQ(filter->actions.front(), tray);
  // The summed values of the held block programs; a plain figure counts
  // nothing.
  ASSERT_TRUE(tray->PutIn(text, 1));
  TTestRect *plain = Figure(350, 150, 40, 40);
  ASSERT_TRUE(tray->PutIn(plain, 1));
  EXPECT_DOUBLE_EQ(tray->HeldValueSum(), 7.5);
  QVariantList value;
  ASSERT_TRUE(tray->Value(QStringLiteral("固有値"), value));
  EXPECT_DOUBLE_EQ(value.value(0).toDouble(), 7.5);
  // A real conductor as a filter takes the sum as its source value.
  std::unique_ptr<TConductor> made = NewObject<TConductor>();
  made->ReName(0);
  TConductor *conductor = static_cast<TConductor *>(Page().AddObj(std::move(made)));
  tray->ListPool()->Add(conductor);
  TTrValued *shown = Figure<TTrValued>(600, 500, 40, 40);
  conductor->Param.SetObjValue(TConductor::kValue);
  conductor->Link()->DoLink(shown);
  tray->TakeOut(plain, 3);
  EXPECT_EQ(shown->Own.toDouble(), 7.5);
}

// ---- Actions that reach the tray ----

TEST_F(TrayTest, ARotateActionTurnsTheContentAboutTheBoardsCentre) {
  TTestRect *held = Figure(380, 230, 40, 40); // centre (400, 250): 100 right of the board's
  TTrayEx *tray = Tray(board_, TTrayBase::kAllModes);
  ASSERT_TRUE(tray->Contains(held));
  TFor_Action *rotate = Action({exRotate}, kPi / 2);
  const QByteArray before = Block(rotate->ActParam);
  EXPECT_TRUE(RunAction(tray, rotate));
  // A quarter turn clockwise on the screen: 100 below the centre.
  EXPECT_NEAR(held->BCenter().rx, 300, 1e-6);
  EXPECT_NEAR(held->BCenter().ry, 350, 1e-6);
  EXPECT_NEAR(board_->BCenter().rx, 300, 1e-6);
  EXPECT_NEAR(board_->BCenter().ry, 250, 1e-6);
  EXPECT_EQ(Block(rotate->ActParam), before);
  // Run by a click on an action linked to the tray: one undo step takes
  // back the turn of the board and of what it holds.
  ASSERT_TRUE(rotate->Link()->DoLink(tray));
  rotate->Ex()->ExecRoot(TPoint{1, 1});
  EXPECT_NEAR(held->BCenter().rx, 200, 1e-6);
  EXPECT_NEAR(held->BCenter().ry, 250, 1e-6);
  ASSERT_TRUE(undo_->ExecuteUndo());
  EXPECT_NEAR(held->BCenter().rx, 300, 1e-6);
  EXPECT_NEAR(held->BCenter().ry, 350, 1e-6);
  EXPECT_TRUE(tray->Contains(held));
}

TEST_F(TrayTest, AMirrorActionMirrorsTheArrangement) {
  TTestRect *held = Figure(230, 230, 40, 40); // 50 left of the board's centre
  TTrayEx *tray = Tray(board_, TTrayBase::kAllModes);
  ASSERT_TRUE(tray->Contains(held));
  TFor_Action *mirror = Action({exLineSymm});
  const QByteArray before = Block(mirror->ActParam);
  EXPECT_TRUE(RunAction(tray, mirror));
  EXPECT_NEAR(Centre(held).rx, 350, 1);
  EXPECT_NEAR(Centre(held).ry, 250, 1);
  EXPECT_NEAR(Centre(board_).rx, 300, 1);
  EXPECT_EQ(Block(mirror->ActParam), before);
}

TEST_F(TrayTest, ACircuitOf1000EntriesEndsAtTheTray) {
  TTrayEx *tray = Tray(board_, TTrayBase::kAllModes);
  std::unique_ptr<TNullObj> start = NewObject<TNullObj>(TPoint{1, 1});
  for (size_t size : {size_t(999), size_t(1000)}) {
    SCOPED_TRACE(size);
    TCircuit circuit = std::make_unique<TObjList>(size, start.get());
    const bool ends = tray->Ex()->IsCircuitEnd(circuit, nullptr);
    EXPECT_EQ(ends, size >= 1000);
    EXPECT_EQ(circuit == nullptr, ends) << "an ended circuit is freed";
  }
  // A circuit that holds the tray already ends too.
  TCircuit looped = std::make_unique<TObjList>(TObjList{start.get(), tray});
  EXPECT_TRUE(tray->Ex()->IsCircuitEnd(looped, nullptr));
}

// ---- The pen-trace mode ----

TEST_F(TrayTest, APenTraceTakesTheObjectOffTheTrayAndLeavesATrayTrace) {
  // Whatever the flags, the pen trace takes the object off; with flags
  // $00 the board does not take it back, and a press on it still ends the
  // trace (else the pen would keep every press of the page).
  for (uint8_t flags : {TTrayBase::kAllModes, uint8_t(0x00)}) {
    SCOPED_TRACE(int(flags));
    TTestRect *pen = Figure(150, 150, 40, 40);
    std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(QStringLiteral("トレース"));
    ASSERT_NE(made, nullptr);
    TCommonObj *recorder = Page().AddObj(std::move(made));
    pen->SetLinkedObj(recorder);
    TTrayEx *tray = Tray(board_, flags);
    ASSERT_TRUE(tray->Contains(pen));
    auto shapes = [this] {
      int n = 0;
      for (TCommonObj *obj : *Page().Pool())
        if (obj->Param.ObjName == QStringLiteral("トレー軌跡")) ++n;
      return n;
    };
    const int before = shapes();
    Press(170, 170);
    ASSERT_EQ(Current(), TrayEvent::StaticClass());
    auto *state = static_cast<TrayEvent *>(handler_->MouseEvent());
    EXPECT_EQ(state->PenTraced(), pen);
    EXPECT_FALSE(tray->Contains(pen));
    EXPECT_EQ(shapes(), before + 1);
    // A press on the board ends the trace and puts the object back when
    // the flags let it.
    Release(170, 170);
    Press(300, 300);
    EXPECT_EQ(state->PenTraced(), nullptr);
    EXPECT_EQ(tray->Contains(pen), flags != 0);
    Release(300, 300);
    Click(700, 580);
    EXPECT_NE(Current(), TrayEvent::StaticClass());
    for (TCommonObj *obj : std::vector<TCommonObj *>{pen, recorder, tray}) {
      RemoveLinksTo(&Page(), obj);
      Page().Extract(obj);
    }
    board_->SetLinkedObj(nullptr);
  }
}

// ---- The board under the mouse ----

TEST_F(TrayTest, ObjectsDroppedOnTheBoardGoInAndMoveWithItUntilUndone) {
  TTrayEx *tray = Tray(board_, TTrayBase::kAllModes);
  TTestRect *piece = Figure(600, 450, 40, 40);
  // Dropped onto the board: it goes in.
  Drag(620, 470, 320, 270, 5);
  ASSERT_TRUE(tray->Contains(piece));
  Click(700, 580);
  const std::vector<TRealPoint> boardAt = board_->Polygon(), pieceAt = piece->Polygon();
  // The board dragged by 50 to the right: the piece comes along.
  Drag(450, 350, 500, 350, 5);
  ASSERT_EQ(Current(), TrayEvent::StaticClass());
  EXPECT_EQ(board_->Polygon().front(), (TRealPoint{150, 100}));
  EXPECT_EQ(piece->Polygon().front(), (TRealPoint{pieceAt.front().rx + 50, pieceAt.front().ry}));
  EXPECT_TRUE(tray->Contains(piece));
  // One undo takes the board's drag back, the piece with it.
  Click(700, 580);
  ASSERT_TRUE(undo_->ExecuteUndo());
  EXPECT_EQ(board_->Polygon(), boardAt);
  EXPECT_EQ(piece->Polygon(), pieceAt);
  EXPECT_TRUE(tray->Contains(piece));
}

TEST_F(TrayTest, AClickOnAHeldObjectTakesItOutAndAnotherPutsItBack) {
  TTestRect *piece = Figure(200, 200, 40, 40);
  TTrayEx *tray = Tray(board_, TTrayBase::kAllModes);
  ASSERT_TRUE(tray->Contains(piece));
  Click(220, 220);
  EXPECT_FALSE(tray->Contains(piece));
  EXPECT_EQ(piece->GetLinkedObj(), nullptr);
  Click(220, 220);
  EXPECT_TRUE(tray->Contains(piece));
  EXPECT_EQ(piece->GetLinkedObj(), tray);
}

TEST_F(TrayTest, TheBoardsHandleTurnsTheWholeTrayAboutTheBoardsCentre) {
  TTestRect *held = Figure(380, 230, 40, 40);
  TTrayEx *tray = Tray(board_, TTrayBase::kAllModes);
  ASSERT_TRUE(tray->Contains(held));
  TGrabInfo *info = board_->GetGrabInfo();
  for (int i = 0; i < board_->Param.Grabs; ++i) {
    TGrabMode mode = info->GetGrabMode(i);
    mode.Include(gmShow);
    info->SetGrabMode(i, mode);
  }
  const auto bearing = [](TRealPoint a, TRealPoint b) {
    return std::atan2(b.ry - a.ry, b.rx - a.rx);
  };
  const TRealPoint centre = board_->BCenter();
  const double edgeBefore = bearing(board_->Polygon()[0], board_->Polygon()[1]);
  const double heldBefore = bearing(centre, held->BCenter());
  const double distance = RealDistance(centre, held->BCenter());
  TShiftState ctrl;
  ctrl.Include(ssCtrl);
  Press(495, 395, ctrl); // near the board's corner 2
  ASSERT_EQ(Current(), TrayGrabEvent::StaticClass());
  TShiftState held_ = ctrl;
  held_.Include(ssLeft);
  handler_->MouseMove(held_, 470, 430);
  handler_->MouseMove(held_, 440, 450);
  Release(440, 450, ctrl);
  const double turned = bearing(board_->Polygon()[0], board_->Polygon()[1]) - edgeBefore;
  EXPECT_GT(std::fabs(turned), 0.05) << "the board turned";
  EXPECT_NEAR(board_->BCenter().rx, centre.rx, 1e-6);
  EXPECT_NEAR(board_->BCenter().ry, centre.ry, 1e-6);
  // The held object turned with it about the same centre.
  EXPECT_NEAR(RealDistance(centre, held->BCenter()), distance, 1e-6);
  EXPECT_NEAR(std::remainder(bearing(centre, held->BCenter()) - heldBefore - turned, 2 * kPi), 0,
              1e-6);
  EXPECT_TRUE(tray->Contains(held));
  // One undo puts everything back.
  ASSERT_TRUE(undo_->ExecuteUndo());
  EXPECT_NEAR(bearing(board_->Polygon()[0], board_->Polygon()[1]), edgeBefore, 1e-6);
  EXPECT_NEAR(bearing(centre, held->BCenter()), heldBefore, 1e-6);
}

// ---- The author tray's link ----

TEST_F(TrayTest, TheAuthorTrayLinksABoardBothWaysAndTogglesItsFilters) {
  TMakeInfo2::Get().SysMode = smAuthor;
  SysInfo().SetSysMode(smAuthor);
  std::unique_ptr<TTray> made = NewObject<TTray>();
  made->ReName(0);
  auto *tray = static_cast<TTray *>(Page().AddObj(std::move(made)));
  std::unique_ptr<TConductor> conductor = NewObject<TConductor>();
  conductor->ReName(0);
  TCommonObj *filter = Page().AddObj(std::move(conductor));
  TTestRect *elsewhere = Figure(600, 500, 30, 30);
  TTestRect *other = Figure(650, 500, 30, 30);
  elsewhere->SetLinkedObj(other);
  TLink *link = tray->Link();
  EXPECT_EQ(tray->LinkObjFrom(filter, 0, 0), tray);
  EXPECT_EQ(tray->LinkObjFrom(board_, 0, 0), nullptr);
  // A filter first: the board still takes pool index 0.
  EXPECT_TRUE(link->DoLink(filter));
  EXPECT_EQ(tray->Board(), nullptr);
  EXPECT_FALSE(link->CanLink(elsewhere)) << "linked to something else";
  EXPECT_TRUE(link->DoLink(board_));
  EXPECT_EQ(tray->Board(), board_);
  EXPECT_EQ(PoolOfTray(tray).front(), board_);
  EXPECT_EQ(tray->FilterObjs(), (TObjList{filter}));
  EXPECT_TRUE(board_->Param.ActType.Contains(awTray));
  EXPECT_EQ(board_->GetLinkedObj(), tray);
  // Again: the board goes, the filter stays.
  EXPECT_FALSE(link->DoLink(board_));
  EXPECT_EQ(tray->Board(), nullptr);
  EXPECT_FALSE(board_->Param.ActType.Contains(awTray));
  EXPECT_NE(board_->GetLinkedObj(), tray);
  EXPECT_EQ(tray->FilterObjs(), (TObjList{filter}));
  EXPECT_FALSE(link->DoLink(filter));
  EXPECT_TRUE(tray->FilterObjs().empty());
}

// ---- The record ----

class TrayRecordTest : public ExecBookFixture {
protected:
  void SetUp() override {
    ExecBookFixture::SetUp();
    MakeBook(2);
  }
  // The option block the tray writes after the object record's header:
  // Int32 56, the action record, the text, the board id, n, the filters.
  static QByteArray Options(uint16_t aExeType, int32_t aFlags, int64_t aBoard,
                            std::vector<int64_t> aFilters) {
    QByteArray b;
    auto put = [&b](auto v) {
      for (size_t i = 0; i < sizeof(v); ++i)
        b.append(char((uint64_t(v) >> (8 * i)) & 0xFF));
    };
    put(int32_t(56));
    QByteArray block(56, '\0');
    block[0] = char(aExeType & 0xFF);
    block[1] = char(aExeType >> 8);
    for (int i = 0; i < 4; ++i)
      block[44 + i] = char((aFlags >> (8 * i)) & 0xFF);
    b += block;
    put(int32_t(0)); // the empty text
    put(aBoard);
    put(int32_t(aFilters.size()));
    for (int64_t id : aFilters)
      put(id);
    return b;
  }
  static float VersionOf(const QByteArray &aRecord) {
    float v = 0;
    std::memcpy(&v, aRecord.constData() + 4, 4);
    return v;
  }
};

TEST_F(TrayRecordTest, BothClassesWriteTheBoardAndTheFiltersByteForByte) {
  TTestRect *board = Place(Page(1), 100, 100, 300, 200);
  std::unique_ptr<TConductor> c1 = NewObject<TConductor>(), c2 = NewObject<TConductor>();
  c1->ReName(0);
  c2->ReName(0);
  TCommonObj *f1 = Page(1)->AddObj(std::move(c1));
  TCommonObj *f2 = Page(1)->AddObj(std::move(c2));
  for (bool author : {true, false}) {
    SCOPED_TRACE(author ? "TTray" : "TTrayEx");
    TMakeInfo2::Get().SysMode = author ? smAuthor : smExec;
    std::unique_ptr<TTrayBase> tray;
    if (author)
      tray = NewObject<TTray>();
    else
      tray = NewObject<TTrayEx>();
    tray->ReName(0);
    tray->SetTrayFlags(0x1F);
    tray->ActParam.ExeType = {exExec};
    tray->SetLinkedObj(board);
    tray->ListPool()->Add(f1);
    tray->ListPool()->Add(f2);
    const QByteArray record = ObjectRecord(*tray);
    EXPECT_FLOAT_EQ(VersionOf(record), 3.2f);
    EXPECT_TRUE(record.endsWith(Options(0x800, 0x1F, board->Id(), {f1->Id(), f2->Id()})));
    // Read back (by the presentation class) and linked on the page: the
    // pool is the board and the filters again.
    TMakeInfo2::Get().SysMode = smExec;
    std::unique_ptr<TCommonObj> read = ReadObjectRecord(QStringLiteral("OBJ台"), record);
    auto *back = dynamic_cast<TTrayEx *>(read.get());
    ASSERT_NE(back, nullptr);
    back->UpdateLink(Page(1));
    EXPECT_EQ(back->Board(), board);
    EXPECT_EQ(back->FilterObjs(), (TObjList{f1, f2}));
    EXPECT_EQ(back->TrayFlags(), 0x1F);
    EXPECT_EQ(ObjectRecord(*back), record) << "the same bytes again";
  }
}

TEST_F(TrayRecordTest, VersionsOldFlagsAndShortOrBadFilterLists) {
  TMakeInfo2::Get().SysMode = smAuthor;
  std::unique_ptr<TTray> tray = NewObject<TTray>();
  tray->ReName(0);
  tray->SetTrayFlags(0x05);
  const QByteArray record = ObjectRecord(*tray);
  const int header = record.size() - Options(0, 0, 0, {}).size();
  auto withVersion = [&](float aVersion, const QByteArray &aOptions) {
    QByteArray r = record.left(header) + aOptions;
    std::memcpy(r.data() + 4, &aVersion, 4);
    const int32_t size = r.size() - 4;
    std::memcpy(r.data(), &size, 4);
    return r;
  };
  struct Case {
    const char *name;
    float version;
    QByteArray options;
    float written;
    int flags;
    bool fails;
  };
  const QByteArray noCount = Options(0x800, 0x05, 0, {}).chopped(4);
  QByteArray huge = Options(0x800, 0x05, 0, {});
  huge.chop(4);
  huge += QByteArray::fromHex("ffffff7f") + QByteArray(8, '\1');
  QByteArray negative = Options(0x800, 0x05, 0, {});
  negative.chop(4);
  negative += QByteArray::fromHex("ffffffff") + QByteArray(8, '\1');
  const Case cases[] = {
      {"version 2.1: flags $1F", 2.1f, Options(0x800, 0x05, 0, {}), 3.2f, 0x1F, false},
      {"version 3.5 stays", 3.5f, Options(0x800, 0x05, 0, {}), 3.5f, 0x05, false},
      {"ends after n = 0", 3.2f, Options(0x800, 0x05, 0, {}), 3.2f, 0x05, false},
      {"ends before n", 3.2f, noCount, 3.2f, 0x05, false},
      {"n beyond the record", 3.2f, huge, 0, 0, true},
      {"n negative", 3.2f, negative, 0, 0, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray r = withVersion(c.version, c.options);
    std::unique_ptr<TTray> read = NewObject<TTray>();
    TMetaStream stream;
    stream.SetBytes(r);
    stream.SetPosition(0);
    if (c.fails) {
      EXPECT_THROW(read->LoadFromStream(stream), EUnreadRecord);
      EXPECT_EQ(stream.Position(), stream.Size()) << "the stream stands behind the record";
      continue;
    }
    read->LoadFromStream(stream);
    EXPECT_TRUE(read->Filters().empty());
    EXPECT_EQ(read->TrayFlags(), c.flags);
    EXPECT_FLOAT_EQ(VersionOf(ObjectRecord(*read)), c.written);
  }
}

// The tray's entry is its own record, no children after it: copied alone
// or among other objects it counts as one entry and pastes 5 pixels on.
TEST_F(TrayRecordTest, ATrayCopiesAndPastesAsOneEntry) {
  TMakeInfo2::Get().SysMode = smAuthor;
  TCustomCompo *page = Page(1);
  std::unique_ptr<TTray> made = NewObject<TTray>();
  made->ReName(0);
  made->SetAnchor({100, 100});
  auto *tray = static_cast<TTray *>(page->AddObj(std::move(made)));
  TTestRect *rect = Place(page, 300, 300);
  const struct {
    const char *name;
    std::vector<TCommonObj *> copied;
  } cases[] = {{"alone", {tray}}, {"first", {tray, rect}}, {"last", {rect, tray}}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    TCopier copier(TCoreContext::Get(), page);
    TMultiCopy(page, &copier).Copy(c.copied, false);
    EXPECT_EQ(copier.Count(), int(c.copied.size()));
    TMultiCopy pasted(page, &copier);
    pasted.Paste(page);
    ASSERT_EQ(pasted.Count(), int(c.copied.size()));
    for (int i = 0; i < pasted.Count(); ++i) {
      TCommonObj *copy = pasted.Pool()->Items(i);
      EXPECT_EQ(copy->Param.ObjName, c.copied[size_t(i)]->Param.ObjName);
      EXPECT_EQ(copy->Polygon().front(),
                AddRealPoint(c.copied[size_t(i)]->Polygon().front(), {5, 5}));
    }
  }
}

} // namespace
} // namespace lumora::test
