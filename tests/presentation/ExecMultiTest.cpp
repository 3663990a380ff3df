// The presentation handler's idle, band, multi-selection, creation and
// paint-bucket states on a real base form; the tray hand-off after drags and
// clicks; the drag and pen tracers' commands to a trace recorder.
#include <QImage>
#include <gtest/gtest.h>

#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/LeafObj.h"
#include "core/model/ObjPool.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "platform/graphics/Canvas.h"
#include "platform/ui/MessageBox.h"
#include "presentation/ExUndo.h"
#include "presentation/ExecContext.h"
#include "presentation/ExecHandler.h"
#include "presentation/ExecMulti.h"
#include "presentation/ExecSupport.h"
#include "presentation/SpriteList.h"
#include "presentation/TrayEx.h"
#include "shell/controls/Action.h"
#include "shell/controls/ButtonMediator.h"
#include "shell/controls/P1Graphic.h"
#include "shell/controls/PicButton.h"
#include "shell/input/Grips.h"
#include "tests/kinds/FigureKinds.h"
#include "tests/kinds/TestLog.h"
#include "tests/presentation/ExecFixture.h"
#include "tests/shell/ShellFixtures.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

// A stamp (never painted) and a surface that reports whether a paint
// changed its colour.
LUMORA_DRAW_TEST_KIND(TMsStamp, "テスト判", ({otSurface, otStamp}), ({atShow}))
// A group: what it links moves with it.
LUMORA_DRAW_TEST_KIND(TMsGroup, "テスト組", ({otSurface}), ({atShow}),
                      static constexpr bool kMovesMembers = true;)

class TMsSurface : public TTestRect {
  LUMORA_OBJECT(TMsSurface, TTestRect)
public:
  static TObjInfo GetObjInfo() {
    TObjInfo info = TTestRect::GetObjInfo();
    info.Name = QStringLiteral("テスト面");
    return info;
  }
  bool TakeColor(TPoint, TColor pColor, bool &pMore) override {
    pMore = true;
    if (Param.FaceColor == pColor) return false;
    Param.FaceColor = pColor;
    return true;
  }

protected:
  TMsSurface() : TTestRect(DefaultParam(QStringLiteral("テスト面"))) {}
};

// A figure of the palette, made 60 x 40 at the origin.
class TMsFigure : public TTestRect {
  LUMORA_OBJECT(TMsFigure, TTestRect)
public:
  static TObjInfo GetObjInfo() {
    TObjInfo info = TTestRect::GetObjInfo();
    info.Name = QStringLiteral("テスト図");
    info.ClassName = QStringLiteral("図形");
    return info;
  }

protected:
  TMsFigure() : TTestRect(DefaultParam(QStringLiteral("テスト図"))) {
    FPolygon = {{0, 0}, {60, 0}, {60, 40}, {0, 40}};
    Param.Grabs = 4;
  }
};

// An action object that counts the runs a click starts.
class TMsCountExe : public TExe {
public:
  using TExe::TExe;
  void ExecRoot(TPoint) override { ++runs; }
  bool Exec(TCircuit &, TCommonObj *) override { return true; }
  int runs = 0;
};

class TMsAction : public TActionObj {
  LUMORA_OBJECT(TMsAction, TActionObj)
public:
  static TObjInfo GetObjInfo() {
    TObjInfo info;
    info.IndexNo = -1;
    info.ClassName = QStringLiteral("アクション");
    info.Name = QStringLiteral("テスト数動作");
    info.FormType = {otAction};
    info.ActType = {awAction};
    return info;
  }
  void CreateMode(TSysMode) override { FEx = std::make_unique<TMsCountExe>(this); }
  int Runs() const { return static_cast<TMsCountExe *>(Ex())->runs; }
  using TActionObj::DrawObj;
  void DrawObj(TCanvas &, std::span<const TRealPoint>) override {}
  // Hit only by a search for what a click runs, as an action object is.
  TCommonObj *Search(TRealPoint aPos, TSearch aKind) override {
    const bool in =
        aKind == k_ExecObj && aPos.rx >= 600 && aPos.rx < 650 && aPos.ry >= 500 && aPos.ry < 550;
    return in ? this : nullptr;
  }
  void ReMake() override {}

protected:
  TMsAction() { Param.ObjName = QStringLiteral("テスト数動作"); }
};

// A trace recorder: it logs the commands it is sent.
class TMsRecorder : public TTestRect {
  LUMORA_OBJECT(TMsRecorder, TTestRect)
public:
  static TObjInfo GetObjInfo() {
    TObjInfo info = TTestRect::GetObjInfo();
    info.Name = QStringLiteral("テスト記録");
    return info;
  }
  bool Data(const QString &aCommand, const QVariantList &) override {
    commands << aCommand;
    return true;
  }
  QStringList commands;

protected:
  TMsRecorder() : TTestRect(DefaultParam(QStringLiteral("テスト記録"))) {
    Param.ActType = {atShow, awTrace};
  }
};

// A figure whose linked object is set directly (the tray surfaces and the
// objects lying in trays).
class TMsLinked : public TTestRect {
  LUMORA_OBJECT(TMsLinked, TTestRect)
public:
  TCommonObj *GetLinkedObj() override { return linked; }
  TCommonObj *linked = nullptr;

protected:
  TMsLinked() = default;
};

class ExecMultiTest : public HandlerFixture<TExecHandler> {
protected:
  std::unique_ptr<IMessageBox> NewMessageBox() override { return std::make_unique<TSilentBox>(); }
  void RegisterKinds() override {
    ObjClassList().Add<TTestRect>();
    ObjClassList().Add<TTestPin>();
    ObjClassList().Add<TMsFigure>();
  }
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(HandlerFixture::SetUp());
    gLog.clear();
    SysInfo().SetGrabHandle(handler_);
    lastId_ = 0;
  }
  void TearDown() override {
    SetExecUndo(TCoreContext::Get(), nullptr);
    if (mediator_) {
      SysInfo().BtnMediator = nullptr;
      mediator_->Cleanup();
    }
    SpriteList(TCoreContext::Get()).Stop();
    HandlerFixture::TearDown();
  }
  template <class T = TTestRect> T *Rect(double x, double y, TActType aAct, bool aVisible = true) {
    T *obj = Add(NewObject<T>());
    obj->Param.ActType = aAct;
    PlaceRect(obj, x, y);
    obj->SetVisible(aVisible);
    return obj;
  }
  // A band from (x0, y0) to (x1, y1) drawn in aMoves moves.
  void Band(int x0, int y0, int x1, int y1, int aMoves) { Drag(x0, y0, x1, y1, aMoves); }
  TExecMultiObjEvent *Multi() const {
    return dynamic_cast<TExecMultiObjEvent *>(handler_->MouseEvent());
  }
  std::vector<TCommonObj *> Selected() const {
    return Multi() ? Multi()->MultiTrac()->Objects() : std::vector<TCommonObj *>{};
  }
  // A mode button held down, released by the mediator's ClearState.
  void HoldModeButton() {
    if (!mediator_) {
      mediator_ = TButtonMediator::Create(TCoreContext::Get());
      mediator_->AddNormal(&button_, &action_, omCoating, 1);
      SysInfo().BtnMediator = mediator_.get();
    }
    button_.SetState(bsDown);
    action_.SetChecked(true);
  }

  std::shared_ptr<TButtonMediator> mediator_;
  TP1PicButton button_;
  TAction action_{QStringLiteral("Coating")};
};

TEST_F(ExecMultiTest, BandSelectsOnlyFreeVisibleDraggableObjects) {
  TTestRect *free = Rect(100, 100, {atShow, atDrag});
  Rect(250, 100, {atShow, atDrag}, false); // hidden
  Rect(400, 100, {atShow});                // cannot be dragged
  TTestRect *member = Rect(100, 250, {atShow, atDrag});
  TTestRect *group = Rect<TMsGroup>(600, 400, {atShow});
  group->SetLinkedObj(member);
  ASSERT_EQ(group->GetLinkedObj(), member);

  struct Case {
    const char *name;
    int x0, y0, x1, y1, moves;
    bool selects;
  };
  const Case cases[] = {
      {"over everything", 90, 90, 560, 360, 4, true},
      {"drawn in two moves", 90, 90, 560, 360, 2, false},
      {"one pixel square", 700, 500, 701, 501, 5, false},
      {"over the group member only", 90, 240, 220, 320, 4, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Band(c.x0, c.y0, c.x1, c.y1, c.moves);
    if (c.selects) {
      EXPECT_EQ(Current(), TExecMultiObjEvent::StaticClass());
      EXPECT_EQ(Selected(), (std::vector<TCommonObj *>{free}));
      EXPECT_EQ(handler_->GrabState(), gsMultiSelect);
      Click(780, 580); // empty space ends the selection
    }
    EXPECT_EQ(Current(), TExNormalEvent::StaticClass());
    EXPECT_EQ(handler_->GrabState(), gsNormal);
  }
}

// Hovering: the turn cursor only where a Ctrl-press would turn the object by
// a grip point near the cursor.
TEST_F(ExecMultiTest, HoverShowsTheTurnCursorNearAGripOfATurnableObject) {
  Rect(100, 100, {atShow, atDrag, atRotate});
  Rect(300, 100, {atShow, atDrag});
  TShiftState ctrl, ctrlAlt;
  ctrl.Include(ssCtrl);
  ctrlAlt = ctrl;
  ctrlAlt.Include(ssAlt);
  struct Case {
    const char *name;
    TShiftState shift;
    int x, y;
    TCursor cursor;
  };
  const Case cases[] = {
      {"empty page", ctrl, 700, 500, crDefault},
      {"no Ctrl", {}, 195, 145, crHandPoint},
      {"Ctrl far from the grips", ctrl, 150, 125, crHandPoint},
      {"Ctrl near a grip", ctrl, 195, 145, crRound},
      {"Ctrl and Alt", ctrlAlt, 195, 145, crHandPoint},
      {"Ctrl near a grip of an object that does not turn", ctrl, 395, 145, crHandPoint},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    handler_->MouseMove(c.shift, c.x, c.y);
    EXPECT_EQ(handler_->Cursor(), c.cursor);
  }
}

// The band shows from the third move as a dashed black outline over the page.
TEST_F(ExecMultiTest, BandIsDrawnDashedFromTheThirdMove) {
  const auto paint = [this] {
    QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    TCanvas canvas(&image);
    handler_->PaintGrab(canvas);
    canvas.End();
    int black = 0;
    for (int x = 200; x < 400; ++x)
      if (image.pixelColor(x, 100) == QColor(Qt::black)) ++black;
    return black;
  };
  TShiftState held;
  held.Include(ssLeft);
  Press(100, 100);
  handler_->MouseMove(held, 300, 200);
  handler_->MouseMove(held, 400, 300);
  EXPECT_EQ(paint(), 0); // two moves: no band yet
  handler_->MouseMove(held, 500, 400);
  const int black = paint();
  EXPECT_GT(black, 40);  // the top edge is drawn ...
  EXPECT_LT(black, 190); // ... with gaps
  Release(500, 400);
  EXPECT_EQ(paint(), 0);
}

TEST_F(ExecMultiTest, ClickRunsAnActionObjectOrReleasesTheModeButtons) {
  auto *action = static_cast<TMsAction *>(Page().AddObj(NewObject<TMsAction>()));
  action->CreateMode(smExec);
  HoldModeButton();
  Click(620, 520);
  EXPECT_EQ(action->Runs(), 1);
  EXPECT_EQ(button_.State(), bsDown);
  Click(300, 520);
  EXPECT_EQ(action->Runs(), 1);
  EXPECT_EQ(button_.State(), bsUp);
  EXPECT_FALSE(action_.Checked());
}

// A drag of the selection moves every selected object; bringing them to the
// front and moving them is one undo step, and the release lifts no halt an
// animation holds.
TEST_F(ExecMultiTest, MultiDragMovesAllAsOneUndoStepAndLiftsNoHalt) {
  TExUndo undo(book_.get(), 50);
  undo.Open();
  SetExecUndo(TCoreContext::Get(), &undo);
  Rect(100, 100, {atShow, atDrag});
  Rect(300, 100, {atShow, atDrag});
  const auto firstPoints = [this] {
    std::vector<TRealPoint> points;
    for (TCommonObj *obj : *Page().Pool())
      points.push_back(obj->Polygon().front());
    return points;
  };
  const std::vector<TRealPoint> before = firstPoints();
  Band(90, 90, 450, 200, 4);
  ASSERT_EQ(Selected().size(), 2u);
  Drag(150, 120, 190, 140, 4);
  EXPECT_EQ(Current(), TExecMultiObjEvent::StaticClass());
  EXPECT_EQ(handler_->GrabState(), gsMultiSelect);
  EXPECT_FALSE(SpriteList(TCoreContext::Get()).Active());
  const std::vector<TRealPoint> after = firstPoints();
  ASSERT_EQ(after.size(), 2u);
  for (size_t i = 0; i < 2; ++i)
    EXPECT_EQ(after[i], (TRealPoint{before[i].rx + 40, before[i].ry + 20})) << i;
  ASSERT_EQ(undo.Count(), 1);
  EXPECT_EQ(undo.Top()->Operator(), euFront);
  Click(780, 580);
  ASSERT_TRUE(undo.ExecuteUndo());
  EXPECT_EQ(firstPoints(), before);

  // An animation holds the undo: the drag records nothing and leaves the
  // halt as it was.
  undo.Halt(true);
  Band(90, 90, 450, 200, 4);
  Drag(150, 120, 170, 130, 3);
  EXPECT_EQ(undo.HaltCount(), 1);
  EXPECT_EQ(undo.Count(), 0);
  undo.Halt(false);
}

// A selected pin moves the objects it holds: they start no drag of their
// own. Every dragged object moves before the frame is composed.
TEST_F(ExecMultiTest, PinnedObjectsStartNoDragOfTheirOwnAndOneFrameShowsAllMoved) {
  TTestRect *held = Rect(100, 100, {atShow, atDrag});
  TTestRect *other = Rect(300, 100, {atShow, atDrag});
  TTestPin *pin = Rect<TTestPin>(140, 120, {atShow, atDrag});
  pin->Place({{140, 120}, {150, 120}, {150, 130}, {140, 130}});
  held->AddObj(pin);
  Band(90, 90, 450, 200, 4);
  ASSERT_EQ(Selected().size(), 3u);
  TShiftState left;
  left.Include(ssLeft);
  Press(350, 120);
  handler_->MouseMove(left, 360, 125);
  ASSERT_EQ(handler_->GrabState(), gsMultiMoving);
  const std::vector<TCommonObj *> &dragged = Multi()->Tracker()->Dragged();
  EXPECT_EQ(std::count(dragged.begin(), dragged.end(), held), 0);
  EXPECT_EQ(std::count(dragged.begin(), dragged.end(), other), 1);
  EXPECT_EQ(std::count(dragged.begin(), dragged.end(), pin), 1);
  // One frame shows every dragged object where it now is (the last one
  // shown, no frame waits).
  SpriteList(TCoreContext::Get()).Tick();
  handler_->MouseMove(left, 380, 135);
  for (TCommonObj *obj : dragged) {
    const TSprite *sprite = SpriteList(TCoreContext::Get()).FindSprite(obj);
    ASSERT_NE(sprite, nullptr);
    const TRect b = obj->BoundsRect();
    EXPECT_TRUE(sprite->DrawRect.Left <= b.Left && sprite->DrawRect.Right >= b.Right &&
                sprite->DrawRect.Top <= b.Top && sprite->DrawRect.Bottom >= b.Bottom)
        << obj->Param.ObjName.toStdString() << " " << sprite->DrawRect.Left << ","
        << sprite->DrawRect.Right << " " << b.Left << "," << b.Right;
  }
  Release(380, 135);
  held->Pool()->AsListing()->Remove(pin);
}

TEST_F(ExecMultiTest, CreationPlacesTheChoiceCentredAsOneUndoStep) {
  TExUndo undo(book_.get(), 50);
  undo.Open();
  SetExecUndo(TCoreContext::Get(), &undo);
  HoldModeButton();
  SysInfo().SetSelectObj(QStringLiteral("テスト図"));
  SysInfo().SetSelectedFile(QStringLiteral("a.png"));
  handler_->SetObjMode(omCreate);
  Click(400, 300);
  TCommonObj *made = handler_->ActiveObj();
  ASSERT_NE(made, nullptr);
  const TRect b = made->BoundsRect();
  EXPECT_NEAR((b.Left + b.Right) / 2.0, 400, 1);
  EXPECT_NEAR((b.Top + b.Bottom) / 2.0, 300, 1);
  EXPECT_TRUE(handler_->GripGrabs()->Visible());
  EXPECT_EQ(handler_->GripGrabs()->OwnObj(), made);
  EXPECT_EQ(undo.Count(), 1);
  EXPECT_EQ(button_.State(), bsUp);
  ASSERT_TRUE(undo.ExecuteUndo());
  EXPECT_EQ(Page().Pool()->Count(), 0);
  // Nothing chosen: nothing made, and the buttons are released all the same.
  HoldModeButton();
  handler_->SetObjMode(omCreate);
  Click(400, 300);
  EXPECT_EQ(Page().Pool()->Count(), 0);
  EXPECT_EQ(button_.State(), bsUp);
}

TEST_F(ExecMultiTest, CoatingPaintsSurfacesNotStampsAndRecordsOnlyAChange) {
  TExUndo undo(book_.get(), 50);
  undo.Open();
  SetExecUndo(TCoreContext::Get(), &undo);
  TP1Graphic sample;
  sample.SetBackColor(0x00FF00);
  handler_->ColorSample = &sample;
  auto *surface = Rect<TMsSurface>(100, 100, {atShow});
  auto *stamp = Rect<TMsStamp>(300, 100, {atShow});
  const TColor stampFace = stamp->Param.FaceColor;
  TAction coat(QStringLiteral("Coating"));
  coat.SetChecked(true);
  handler_->CreateEvent(&coat, omCoating);
  ASSERT_EQ(Current(), TExCoatingEvent::StaticClass());
  struct Case {
    const char *name;
    int x, y;
    int steps; // undo steps after the click
  };
  const Case cases[] = {
      {"surface", 150, 120, 1},
      {"the same colour again", 150, 120, 1},
      {"stamp", 350, 120, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Click(c.x, c.y);
    EXPECT_EQ(undo.Count(), c.steps);
  }
  EXPECT_EQ(surface->Param.FaceColor, 0x00FF00);
  EXPECT_EQ(stamp->Param.FaceColor, stampFace);
  handler_->ColorSample = nullptr;
}

// What a drag or a click of an object hands to the trays A and B below it.
TEST_F(ExecMultiTest, TrayHandOffAfterDragsAndClicks) {
  // Two trays whose boards lie behind the objects: A from (50, 50), B from
  // (300, 50), each 200 x 200.
  TTrayEx *trays[2];
  for (int i = 0; i < 2; ++i) {
    auto *board = Rect(50 + 250 * i, 50, {atShow, awTray});
    board->Place({{50.0 + 250 * i, 50},
                  {250.0 + 250 * i, 50},
                  {250.0 + 250 * i, 250},
                  {50.0 + 250 * i, 250}});
    std::unique_ptr<TTrayEx> made = NewObject<TTrayEx>();
    made->ReName(0);
    trays[i] = static_cast<TTrayEx *>(Page().AddObj(std::move(made)));
    trays[i]->SetTrayFlags(TTrayBase::kAllModes);
    trays[i]->SetLinkedObj(board);
    board->SetLinkedObj(trays[i]);
  }
  TTrayEx &a = *trays[0], &b = *trays[1];
  TTestRect *obj = Rect(100, 100, {atShow, atDrag});
  // Where the object's centre lies: on A, on B, or on the page.
  const TRealPoint onA{150, 125}, onB{400, 125}, onPage{650, 400};
  const auto moveTo = [obj](TRealPoint aAt) {
    obj->Move(SubRealPoint(aAt, obj->BCenter()));
    obj->Maker()->SetCenter();
  };
  struct Case {
    const char *name;
    bool inA;       // A holds the object
    bool pressedOn; // the object lay on its tray at the press
    TRealPoint at;  // where it was dropped or clicked
    bool click;
    bool heldByA, heldByB;
  };
  const Case cases[] = {
      {"from A onto B", true, true, onB, false, false, true},
      {"from A onto the page", true, true, onPage, false, false, false},
      {"not from a tray onto the page", true, false, onPage, false, true, false},
      {"within A", true, true, onA, false, true, false},
      {"from the page onto B", false, false, onB, false, false, true},
      {"click on an object A holds", true, true, onA, true, false, false},
      {"click over B, which does not hold it", false, false, onB, true, false, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    for (TTrayEx *tray : trays)
      if (tray->Contains(obj)) tray->TakeOut(obj, 3);
    ASSERT_EQ(obj->GetLinkedObj(), nullptr);
    if (c.inA) {
      moveTo(onA);
      ASSERT_TRUE(a.PutIn(obj, 1));
    }
    moveTo(c.at);
    // A press brings the object to the front.
    obj->Maker()->MoveFront();
    TTrayHandling handling(obj, c.pressedOn);
    if (c.click)
      handling.ClickOperation();
    else
      handling.DragOperation();
    EXPECT_EQ(a.Contains(obj), c.heldByA);
    EXPECT_EQ(b.Contains(obj), c.heldByB);
    EXPECT_EQ(obj->GetLinkedObj(), c.heldByA ? &a : c.heldByB ? &b : nullptr);
  }
  // A multi-drag hands every selected object on with its own press flag:
  // both lie on A when the drag starts and on B when it ends.
  for (TTrayEx *tray : trays)
    if (tray->Contains(obj)) tray->TakeOut(obj, 3);
  moveTo(onA);
  TTestRect *second = Rect(150, 150, {atShow, atDrag});
  ASSERT_TRUE(a.PutIn(obj, 1));
  ASSERT_TRUE(a.PutIn(second, 1));
  TExeMultiTrac tracker(nullptr, handler_);
  tracker.AddObj(obj, handler_);
  tracker.AddObj(second, handler_);
  ASSERT_EQ(tracker.Count(), 2);
  TTrayHandling handling(&tracker);
  EXPECT_EQ(tracker.FOnTheTray, (std::vector<bool>{true, true}));
  for (TCommonObj *dragged : std::vector<TCommonObj *>{obj, second}) {
    dragged->Maker()->MoveFront();
    dragged->Move({250, 0});
    dragged->Maker()->SetCenter();
  }
  handling.MultiDragOperation();
  EXPECT_FALSE(a.Contains(obj));
  EXPECT_FALSE(a.Contains(second));
  EXPECT_TRUE(b.Contains(obj));
  EXPECT_TRUE(b.Contains(second));
}

TEST_F(ExecMultiTest, TracersSendTheirCommandsToTheRecorder) {
  auto *recorder = Rect<TMsRecorder>(400, 300, {atShow, awTrace});
  auto *traced = Rect<TMsLinked>(100, 100, {atShow, atDrag});
  traced->linked = recorder;
  auto *plain = Rect(250, 100, {atShow, atDrag});

  // Nothing to trace: a tracer all the same, that forwards nothing.
  TDragTracer *tracer = TDragTracer::Construct(ExecContextOf(TCoreContext::Get()), plain);
  ASSERT_NE(tracer, nullptr);
  EXPECT_FALSE(tracer->Traces(plain));
  tracer->Stop(plain, nullptr);
  EXPECT_TRUE(recorder->commands.isEmpty());

  EXPECT_EQ(TDragTracer::Construct(ExecContextOf(TCoreContext::Get()), traced), tracer);
  const TRealPoint at = recorder->Polygon().front();
  tracer->Move(traced, {10, 5}, {});
  tracer->Stop(traced, nullptr);
  EXPECT_EQ(recorder->commands, (QStringList{"ドラッグ軌跡", "トレース開始", "トレース中断"}));
  EXPECT_EQ(recorder->Polygon().front(), (TRealPoint{at.rx + 10, at.ry + 5}));
  TDragTracer::Release(ExecContextOf(TCoreContext::Get()));
  EXPECT_EQ(TDragTracer::Current(ExecContextOf(TCoreContext::Get())), nullptr);

  // The pen tracer: none for an object with nothing to trace; a trace runs
  // from its start to its stop.
  recorder->commands.clear();
  EXPECT_EQ(TPenTracer::IsTracer(ExecContextOf(TCoreContext::Get()), plain), nullptr);
  TPenTracer *pen = TPenTracer::IsTracer(ExecContextOf(TCoreContext::Get()), traced);
  ASSERT_NE(pen, nullptr);
  pen->Start(traced, 3, 4);
  EXPECT_TRUE(TPenTracer::Running(ExecContextOf(TCoreContext::Get())));
  pen->TrayPenMode(traced, 5, 6);
  EXPECT_FALSE(TPenTracer::Running(ExecContextOf(TCoreContext::Get())));
  pen->Start(traced, 3, 4);
  pen->Close(traced, nullptr);
  EXPECT_FALSE(TPenTracer::Running(ExecContextOf(TCoreContext::Get())));
  EXPECT_EQ(recorder->commands,
            (QStringList{"トレース開始", "トレー軌跡", "トレース開始", "トレース終了"}));
}

} // namespace
} // namespace lumora::test
