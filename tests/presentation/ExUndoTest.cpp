// The presentation undo: records by id, steps by undo number, and the halt
// counter that locks recording, undo and the window size.
#include <QVariantList>
#include <QtEndian>

#include "core/drawable/ActionObj.h"
#include "core/drawable/DummyDrawObj.h"
#include "core/drawable/RepreContnr.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/ObjPool.h"
#include "core/stream/MetaStream.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "core/system/SysInterfaces.h"
#include "platform/system/Exception.h"
#include "platform/ui/MessageBox.h"
#include "shell/controls/Action.h"
#include "shell/modes/CommandActions.h"
#include "tests/presentation/ExecFixture.h"
#include "tests/shell/ShellFixtures.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

// A figure that logs the commands it is sent ("トレースクリア" from undo).
class TUndoLogRect : public TTestRect {
  LUMORA_OBJECT(TUndoLogRect, TTestRect)
public:
  static TObjInfo GetObjInfo() {
    TObjInfo info = TTestRect::GetObjInfo();
    info.IndexNo = -1;
    info.Name = QStringLiteral("テスト記録矩形");
    return info;
  }
  bool Data(const QString &aCommand, const QVariantList &aArg) override {
    Commands.push_back(aCommand);
    return TTestRect::Data(aCommand, aArg);
  }
  // Reading a record fails (as a damaged one would).
  void LoadFromStream(TStream &aStream) override {
    if (FailLoad) throw EReadError(QStringLiteral("damaged"));
    TTestRect::LoadFromStream(aStream);
  }
  std::vector<QString> Commands;
  bool FailLoad = false;

protected:
  TUndoLogRect() : TTestRect(DefaultParam(QStringLiteral("テスト記録矩形"))) {}
};

// A tray that holds what is dropped into it, a group undone by its members
// and a tool (the object cutter) whose use is never recorded.
LUMORA_DRAW_TEST_KIND(TUndoTray, "テスト台", ({otSurface}), ({atShow}),
                      static constexpr bool kHoldsDropped = true;)
LUMORA_DRAW_TEST_KIND(TUndoGroup, "テスト組", ({otSurface}), ({atShow}),
                      static constexpr bool kUndoneByMembers = true;)
LUMORA_DRAW_TEST_KIND(TUndoTool, "テスト道具", ({otSurface}), ({atShow}),
                      static constexpr bool kUndoable = false;)

// An action object: no drawable of its own, it acts on its linked object.
class TUndoTestAct : public TSingleLinkAction {
  LUMORA_OBJECT(TUndoTestAct, TSingleLinkAction)
public:
  static TObjInfo GetObjInfo() {
    TObjInfo info;
    info.IndexNo = -1;
    info.ClassName = QStringLiteral("アクション");
    info.Name = QStringLiteral("テスト取消動作");
    info.FormType = {otAction};
    info.ActType = {awAction};
    return info;
  }
  void CreateMode(TSysMode) override {
    FMaker = std::make_unique<TActMake>(this);
    FLink = std::make_unique<TActLink>(this, nullptr);
  }

protected:
  TUndoTestAct() : TSingleLinkAction(Param0()) {}
  static TObjParam Param0() {
    TObjParam param;
    param.ObjName = QStringLiteral("テスト取消動作");
    param.Layer = 10;
    param.Priority = 30;
    param.Grabs = 1;
    return param;
  }
};

class ExUndoTest : public ExecBookFixture {
protected:
  void SetUp() override {
    ExecBookFixture::SetUp();
    ObjClassList().Add<TUndoLogRect>();
    ObjClassList().Add<TUndoTestAct>();
    ObjClassList().Add<TExTestHolder>();
    SysInfo().ExecutCreator = &creator_;
  }
  void TearDown() override {
    if (SystemStarted()) SysInfo().ExecutCreator = nullptr;
    ExecBookFixture::TearDown();
  }
  // Places a figure of the given layer and priority.
  TTestRect *PlaceRanked(TCustomCompo *aPage, int aLayer, int aPriority, double x) {
    std::unique_ptr<TTestRect> made = NewObject<TTestRect>();
    made->ReName(0);
    made->Param.Layer = aLayer;
    made->Param.Priority = aPriority;
    auto *obj = static_cast<TTestRect *>(aPage->AddObj(std::move(made)));
    obj->Place({{x, 0}, {x + 10, 0}, {x + 10, 10}, {x, 10}});
    obj->SetVisible(true);
    return obj;
  }

  TSizeableExecCreator creator_;
};

TEST_F(ExUndoTest, TheHaltCounterLocksRecordingUndoAndTheWindowSize) {
  MakeBook(3);
  TTestRect *obj = Place(Page(1), 10, 20);
  undo_->Edit(euTransform, obj, false);
  ASSERT_EQ(undo_->Count(), 1);
  creator_.sizeable.clear();
  undo_->Halt(true);
  undo_->Halt(true);
  EXPECT_EQ(undo_->HaltCount(), 2);
  undo_->Edit(euTransform, obj, false);
  undo_->NewObj(obj, false);
  undo_->Remove(obj, false);
  undo_->Drag(obj);
  undo_->Action(obj, false);
  undo_->PageSave(euAnimation);
  undo_->ChgPage(2);
  EXPECT_EQ(undo_->Count(), 1);
  EXPECT_FALSE(undo_->CanUndo());
  EXPECT_FALSE(undo_->ExecuteUndo());
  EXPECT_EQ(undo_->Count(), 1);
  undo_->Halt(false);
  EXPECT_FALSE(undo_->ExecuteUndo());
  undo_->Halt(false);
  undo_->Halt(false); // never below 0
  EXPECT_EQ(undo_->HaltCount(), 0);
  // One halt more after an extra release locks again at once.
  undo_->Halt(true);
  EXPECT_EQ(undo_->HaltCount(), 1);
  undo_->Resume();
  EXPECT_EQ(creator_.sizeable, (std::vector<bool>{false, false, true, true, false, true}));
  EXPECT_TRUE(undo_->ExecuteUndo());
  // Undo takes a halt for its run and gives it back.
  EXPECT_EQ(creator_.sizeable.back(), true);
  EXPECT_EQ(undo_->HaltCount(), 0);
  // Without a presentation creator the counter works alone.
  SysInfo().ExecutCreator = nullptr;
  undo_->Halt();
  EXPECT_EQ(undo_->HaltCount(), 1);
  undo_->Resume();
  // Before Open nothing is recorded; Close stops recording and halts.
  TExUndo closed(book_.get(), 50);
  closed.Edit(euTransform, obj, false);
  closed.StartParara(euFlipBook);
  EXPECT_EQ(closed.Count(), 0);
  EXPECT_EQ(closed.HaltCount(), 0);
  undo_->Close();
  EXPECT_EQ(undo_->HaltCount(), 1);
  undo_->Open();
  EXPECT_EQ(undo_->HaltCount(), 0);
}

TEST_F(ExUndoTest, AFlipBookSnapshotsThePageAndNothingRecordsUntilItStops) {
  MakeBook(3);
  TTestRect *obj = Place(Page(1), 10, 20);
  const int64_t id = obj->Id();
  undo_->StartParara(euFlipBook);
  ASSERT_EQ(undo_->Count(), 1);
  EXPECT_EQ(undo_->Top()->Operator(), euFlipBook);
  EXPECT_EQ(undo_->HaltCount(), 1);
  EXPECT_EQ(creator_.sizeable, (std::vector<bool>{false}));
  // The flip-book moves and adds; none of it is recorded, undo is refused.
  obj->Move(TRealPoint{40, 40});
  undo_->Edit(euTransform, obj, false);
  TTestRect *added = Place(Page(1), 300, 300);
  undo_->NewObj(added, false);
  EXPECT_FALSE(undo_->ExecuteUndo());
  EXPECT_EQ(undo_->Count(), 1);
  undo_->StopParara(euFlipBook);
  EXPECT_EQ(undo_->HaltCount(), 0);
  // The window was resized since: the page comes back at the new zoom.
  SysInfo().SetZoom(2);
  ASSERT_TRUE(undo_->ExecuteUndo());
  ASSERT_EQ(Page(1)->Count(), 1);
  TCommonObj *back = Page(1)->Items(0);
  EXPECT_EQ(back->Id(), id);
  EXPECT_EQ(back->Polygon()[0], (TRealPoint{20, 40}));
  EXPECT_EQ(book_->WorkPage, Page(1));
}

TEST_F(ExUndoTest, AnEditIsUndoneByIdAndRescaledOnlyWhenTheZoomChanged) {
  struct TCase {
    long double zoom; // the global zoom at undo time
    double x, y;      // the first point restored
  };
  const TCase cases[] = {{1.0L, 10, 20}, {1.0004L, 10, 20}, {2.0L, 20, 40}, {0.5L, 5, 10}};
  MakeBook(3);
  for (const TCase &c : cases) {
    SCOPED_TRACE(double(c.zoom));
    SysInfo().SetZoom(1);
    TTestRect *obj = Place(Page(1), 10, 20);
    const int64_t id = obj->Id();
    undo_->Edit(euTransform, obj, false);
    obj->Move(TRealPoint{50, 0});
    // A new outline of another number of points: the record replaces it.
    obj->Place({{0, 0}, {5, 0}, {5, 5}, {2, 7}, {0, 5}});
    SysInfo().SetZoom(c.zoom);
    ASSERT_TRUE(undo_->ExecuteUndo());
    EXPECT_EQ(obj->Id(), id);
    ASSERT_EQ(obj->Polygon().size(), 4u);
    EXPECT_NEAR(obj->Polygon()[0].rx, c.x, 1e-6);
    EXPECT_NEAR(obj->Polygon()[0].ry, c.y, 1e-6);
  }
  // A record whose object is gone does nothing.
  SysInfo().SetZoom(1);
  TTestRect *obj = Place(Page(1), 10, 20);
  undo_->Edit(euTransform, obj, false);
  TCommonObj *gone = obj;
  book_->RemoveObj(gone);
  const int before = Page(1)->Count();
  EXPECT_TRUE(undo_->ExecuteUndo());
  EXPECT_EQ(Page(1)->Count(), before);
}

TEST_F(ExUndoTest, OneGestureIsOneStepAndSixtyStepsAllUndo) {
  MakeBook(3);
  TTestRect *a = Place(Page(1), 10, 20);
  TTestRect *b = Place(Page(1), 100, 20);
  undo_->Edit(euTransform, a, false);
  undo_->Edit(euTransform, b, true);
  a->Move(TRealPoint{5, 5});
  b->Move(TRealPoint{5, 5});
  ASSERT_TRUE(undo_->ExecuteUndo());
  EXPECT_EQ(a->Polygon()[0], (TRealPoint{10, 20}));
  EXPECT_EQ(b->Polygon()[0], (TRealPoint{100, 20}));
  EXPECT_FALSE(undo_->ExecuteUndo());
  for (int i = 0; i < 60; ++i) {
    undo_->Edit(euTransform, a, false);
    a->Move(TRealPoint{1, 0});
  }
  int steps = 0;
  while (steps <= 60 && undo_->ExecuteUndo())
    ++steps;
  EXPECT_EQ(steps, 60);
  EXPECT_EQ(a->Polygon()[0], (TRealPoint{10, 20}));
}

TEST_F(ExUndoTest, TheUndoNumberCanBeSteppedBackAndTakenFromTheStack) {
  MakeBook(3);
  TTestRect *a = Place(Page(1), 10, 20);
  TTestRect *b = Place(Page(1), 100, 20);
  // A creation, then a drag that joins it (DecUndoNo).
  undo_->NewObj(a, false);
  undo_->DecUndoNo(1);
  undo_->Edit(euTransform, b, false);
  EXPECT_EQ(undo_->Top()->UndoNo(), 1);
  // LastUndoNo(-1): the next continuing record joins the top step; with an
  // operator, the step of the topmost record of another operator.
  undo_->Edit(euTransform, a, false);
  ASSERT_EQ(undo_->UndoNo(), 2);
  undo_->DecUndoNo(5);
  undo_->LastUndoNo(-1);
  EXPECT_EQ(undo_->UndoNo(), 2);
  undo_->Drag(a);
  EXPECT_EQ(undo_->UndoNo(), 3);
  undo_->LastUndoNo(euDrag);
  EXPECT_EQ(undo_->UndoNo(), 2);
  undo_->Clear();
  undo_->DecUndoNo(-7);
  undo_->LastUndoNo(0); // nothing on the stack: unchanged
  EXPECT_EQ(undo_->UndoNo(), 7);
}

TEST_F(ExUndoTest, CancelWithdrawsOnlyTheTopStepOfThatOperator) {
  MakeBook(3);
  TTestRect *a = Place(Page(1), 10, 20);
  TTestRect *b = Place(Page(1), 100, 20);
  undo_->Edit(euTransform, a, false); // step 1
  undo_->Edit(euTransform, b, false); // step 2
  undo_->Edit(euTransform, a, true);  // step 2
  undo_->Remove(b, true);             // step 2, another operator on top
  undo_->Cancel(nullptr, euEdit);
  EXPECT_EQ(undo_->Count(), 4);
  undo_->Cancel(nullptr, euRemove);
  EXPECT_EQ(undo_->Count(), 3);
  undo_->Cancel(nullptr, euEdit);
  ASSERT_EQ(undo_->Count(), 1);
  EXPECT_EQ(undo_->Top()->UndoNo(), 1);
  // Below 100 nothing is withdrawn; an empty stack is left alone.
  undo_->Cancel(nullptr, 20);
  EXPECT_EQ(undo_->Count(), 1);
  undo_->Clear();
  undo_->Cancel(nullptr, euEdit);
  EXPECT_EQ(undo_->Count(), 0);
}

TEST_F(ExUndoTest, AClickOrAJitterLeavesNoDragStep) {
  struct TCase {
    double dx, dy;
    bool step;
  };
  const TCase cases[] = {{0, 0, false},   {0.9, 0.9, false}, {-0.9, 0.5, false},
                         {0.95, 0, true}, {0, -1.5, true},   {30, 12, true}};
  MakeBook(3);
  for (const TCase &c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
    undo_->Clear();
    TTestRect *obj = Place(Page(1), 10, 20);
    // The press records once, the drag start again: one record.
    undo_->Drag(obj);
    undo_->Drag(obj, true);
    ASSERT_EQ(undo_->Count(), 1);
    obj->Move(TRealPoint{c.dx, c.dy});
    undo_->UnDrag(obj);
    EXPECT_EQ(undo_->Count(), c.step ? 1 : 0);
  }
  // Only a drag record of the same object on top is withdrawn.
  undo_->Clear();
  TTestRect *a = Place(Page(1), 10, 20);
  TTestRect *b = Place(Page(1), 50, 20);
  undo_->Drag(a);
  undo_->UnDrag(b);
  undo_->Edit(euTransform, a, false);
  undo_->UnDrag(a);
  EXPECT_EQ(undo_->Count(), 2);
}

TEST_F(ExUndoTest, ADragIsUndoneToItsPlaceOrderAndOutOfATray) {
  MakeBook(3);
  TTestRect *back = Place(Page(1), 10, 20);
  TTestRect *front = Place(Page(1), 200, 20);
  TTestRect *tray = Place<TUndoTray>(Page(1), 400, 20);
  const std::vector<int64_t> order = Ids(Page(1));
  // The drag brings the object to the front and drops it into the tray.
  undo_->Drag(back);
  Page(1)->Pool()->MoveFront(back);
  back->Move(TRealPoint{395, 5});
  back->SetLinkedObj(tray);
  tray->AddObj(back);
  ASSERT_EQ(back->GetLinkedObj(), tray);
  // The zoom changed meanwhile: the place is the recorded one, rescaled.
  SysInfo().SetZoom(1.5);
  ASSERT_TRUE(undo_->ExecuteUndo());
  EXPECT_EQ(Ids(Page(1)), order);
  EXPECT_NEAR(back->Polygon()[0].rx, 15, 1e-6);
  EXPECT_NEAR(back->Polygon()[0].ry, 30, 1e-6);
  EXPECT_EQ(back->GetLinkedObj(), nullptr);
  EXPECT_EQ(tray->Pool()->IndexOf(back), -1);
  SysInfo().SetZoom(1);
  // An object that lay in the tray already stays there.
  front->SetLinkedObj(tray);
  undo_->Drag(front);
  front->Move(TRealPoint{10, 10});
  ASSERT_TRUE(undo_->ExecuteUndo());
  EXPECT_EQ(front->GetLinkedObj(), tray);
}

TEST_F(ExUndoTest, ANestedCompositeDragSnapshotsThePage) {
  MakeBook(3);
  const auto made = [] {
    std::unique_ptr<TExTestHolder> holder = NewObject<TExTestHolder>();
    holder->ReName(0);
    return holder;
  };
  auto *outer = static_cast<TExTestHolder *>(Page(1)->AddObj(made()));
  outer->Place({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  auto *inner = static_cast<TExTestHolder *>(outer->AddObj(made()));
  inner->Place({{10, 10}, {50, 10}, {50, 50}, {10, 50}});
  const int64_t innerId = inner->Id();
  undo_->Drag(inner);
  ASSERT_EQ(undo_->Count(), 1);
  EXPECT_EQ(undo_->Top()->Operator(), euFront);
  inner->Move(TRealPoint{30, 30});
  ASSERT_TRUE(undo_->ExecuteUndo());
  TCommonObj *found = undo_->FindObj(innerId);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Polygon()[0], (TRealPoint{10, 10}));
  // A leaf the page does not hold directly records nothing.
  undo_->Clear();
  auto *holder = dynamic_cast<TExTestHolder *>(Page(1)->Items(0));
  ASSERT_NE(holder, nullptr);
  TCommonObj *leaf = holder->AddObj(NewObject<TTestRect>());
  undo_->Drag(leaf);
  EXPECT_EQ(undo_->Count(), 0);
}

TEST_F(ExUndoTest, RemovedObjectsComeBackAtTheirPlaceAmongEquals) {
  MakeBook(3);
  // Layer 5 first, then layer 10 at priority 20, then a run at priority 30.
  PlaceRanked(Page(1), 5, 10, 0);
  PlaceRanked(Page(1), 10, 20, 20);
  TTestRect *a = PlaceRanked(Page(1), 10, 30, 40);
  TTestRect *b = PlaceRanked(Page(1), 10, 30, 60);
  TTestRect *c = PlaceRanked(Page(1), 10, 30, 80);
  PlaceRanked(Page(1), 20, 10, 100);
  const std::vector<int64_t> before = Ids(Page(1));
  for (TTestRect *gone : {b, c, a}) {
    SCOPED_TRACE(gone->Polygon()[0].rx);
    const int64_t id = gone->Id();
    undo_->Remove(gone, false);
    TCommonObj *obj = gone;
    book_->RemoveObj(obj);
    ASSERT_TRUE(undo_->ExecuteUndo());
    EXPECT_EQ(Ids(Page(1)), before);
    TCommonObj *back = undo_->FindObj(id);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->Visible());
    a = static_cast<TTestRect *>(Page(1)->Items(2));
    b = static_cast<TTestRect *>(Page(1)->Items(3));
    c = static_cast<TTestRect *>(Page(1)->Items(4));
  }
  // Two removed in one step come back in order, the last removed first.
  undo_->Remove(a, false);
  TCommonObj *obj = a;
  book_->RemoveObj(obj);
  undo_->Remove(b, true);
  obj = b;
  book_->RemoveObj(obj);
  ASSERT_TRUE(undo_->ExecuteUndo());
  EXPECT_EQ(Ids(Page(1)), before);
  // A removal undone at another zoom is rescaled; nothing is recorded for
  // null.
  c = static_cast<TTestRect *>(Page(1)->Items(4));
  undo_->Remove(nullptr, false);
  undo_->Remove(c, false);
  EXPECT_EQ(undo_->Count(), 1);
  obj = c;
  book_->RemoveObj(obj);
  SysInfo().SetZoom(2);
  ASSERT_TRUE(undo_->ExecuteUndo());
  EXPECT_EQ(Page(1)->Items(4)->Polygon()[0], (TRealPoint{160, 0}));
}

// An object the reader kept as its bytes (the placeholder of a damaged
// record) comes back from undoing its removal as that placeholder, writing
// the same bytes.
TEST_F(ExUndoTest, ARemovedPlaceholderComesBackWithItsBytes) {
  MakeBook(3);
  TTestRect *source = Place(Page(1), 10, 20);
  TMetaStream entry;
  source->SaveToStream(entry);
  QByteArray bytes = entry.Bytes();
  // The polygon's byte count (behind the size, the version, the kind, the
  // parameter block and its text, the constant, the id and the name) claims
  // far more than the record holds.
  auto stringEnd = [&](int aAt) {
    return aAt + 4 + qFromLittleEndian<int32_t>(bytes.constData() + aAt);
  };
  int at = stringEnd(stringEnd(stringEnd(8) + 4 + 48) + 4 + 8);
  qToLittleEndian(int32_t(0x7FFFFFF0), bytes.data() + at);
  TCommonObj *gone = source;
  book_->RemoveObj(gone);
  TMetaStream damaged;
  damaged.WriteBuffer(bytes.constData(), bytes.size());
  damaged.SetPosition(0);
  TMetaStream scratch;
  TCommonObj *kept =
      Page(1)->AddObj(TCustomCompo::ReadChild(TCoreContext::Get(), damaged, scratch));
  ASSERT_NE(dynamic_cast<TDummyDrawObj *>(kept), nullptr);
  const int64_t id = kept->Id();

  undo_->Remove(kept, false);
  gone = kept;
  book_->RemoveObj(gone);
  ASSERT_NO_THROW(undo_->ExecuteUndo());
  auto *back = dynamic_cast<TDummyDrawObj *>(undo_->FindObj(id));
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->Unreadable());
  TMetaStream written;
  back->SaveToStream(written);
  EXPECT_EQ(written.Bytes(), bytes);
}

TEST_F(ExUndoTest, NewObjectsAndTracePicturesGoAgain) {
  MakeBook(3);
  TTestRect *first = Place(Page(1), 10, 20);
  auto *recorder = Place<TUndoLogRect>(Page(1), 200, 20);
  const std::vector<int64_t> before = Ids(Page(1));
  // A new object goes again, and links to it are dropped.
  TTestRect *made = Place(Page(1), 40, 20);
  first->SetLinkedObj(made);
  ASSERT_EQ(first->GetLinkedObj(), made);
  undo_->NewObj(made, false);
  ASSERT_TRUE(undo_->ExecuteUndo());
  EXPECT_EQ(Ids(Page(1)), before);
  EXPECT_EQ(first->GetLinkedObj(), nullptr);
  EXPECT_TRUE(recorder->Commands.empty());
  // With a parent, the parent's trace is cleared as well.
  made = Place(Page(1), 40, 20);
  undo_->NewObj(made, false, recorder);
  ASSERT_TRUE(undo_->ExecuteUndo());
  EXPECT_EQ(Ids(Page(1)), before);
  EXPECT_EQ(recorder->Commands, (std::vector<QString>{QStringLiteral("トレースクリア")}));
  // A trace picture: it goes, the recorder lets go of it and clears.
  recorder->Commands.clear();
  TTestRect *picture = Place(Page(1), 60, 60);
  recorder->SetLinkedObj(picture);
  undo_->AddImage(picture, recorder, false);
  ASSERT_TRUE(undo_->ExecuteUndo());
  EXPECT_EQ(Ids(Page(1)), before);
  EXPECT_EQ(recorder->GetLinkedObj(), nullptr);
  EXPECT_EQ(recorder->Commands, (std::vector<QString>{QStringLiteral("トレースクリア")}));
  // Without the recorder nothing happens.
  picture = Place(Page(1), 60, 60);
  const int64_t pictureId = picture->Id();
  undo_->AddImage(picture, recorder, false);
  TCommonObj *gone = recorder;
  book_->RemoveObj(gone);
  ASSERT_TRUE(undo_->ExecuteUndo());
  EXPECT_NE(undo_->FindObj(pictureId), nullptr);
  // The object cutter is never recorded.
  TTestRect *cutter = Place<TUndoTool>(Page(1), 60, 60);
  undo_->NewObj(cutter, false);
  undo_->Edit(euTransform, cutter, false);
  undo_->AddImage(cutter, first, false);
  EXPECT_EQ(undo_->Count(), 0);
}

TEST_F(ExUndoTest, AnActionRecordsTheDrawableTheGroupMembersOrTheLinkedObject) {
  MakeBook(3);
  TTestRect *a = Place(Page(1), 10, 20);
  TTestRect *b = Place(Page(1), 100, 20);
  TTestRect *group = Place<TUndoGroup>(Page(1), 300, 20);
  group->AddObj(a);
  group->AddObj(b);
  auto *act = static_cast<TUndoTestAct *>(Page(1)->AddObj(NewObject<TUndoTestAct>()));
  act->SetLinkedObj(b);
  ASSERT_EQ(act->GetLinkedObj(), b);
  // A group: every member, as one new step whatever the caller asked.
  undo_->Edit(euTransform, a, false);
  undo_->Action(group, true);
  ASSERT_EQ(undo_->Count(), 3);
  EXPECT_EQ(undo_->Top()->UndoNo(), 2);
  a->Move(TRealPoint{7, 7});
  b->Move(TRealPoint{7, 7});
  ASSERT_TRUE(undo_->ExecuteUndo());
  EXPECT_EQ(a->Polygon()[0], (TRealPoint{10, 20}));
  EXPECT_EQ(b->Polygon()[0], (TRealPoint{100, 20}));
  EXPECT_EQ(undo_->Count(), 1);
  // A drawable object itself, joining the step when asked.
  undo_->Action(a, true);
  EXPECT_EQ(undo_->Count(), 2);
  EXPECT_EQ(undo_->Top()->UndoNo(), 2);
  // Another object: its linked object, as a new step.
  undo_->Action(act, true);
  ASSERT_EQ(undo_->Count(), 3);
  EXPECT_EQ(undo_->Top()->UndoNo(), 3);
  b->Move(TRealPoint{3, 3});
  ASSERT_TRUE(undo_->ExecuteUndo());
  EXPECT_EQ(b->Polygon()[0], (TRealPoint{100, 20}));
  // Unlinked: nothing. Null: the last active object, none here.
  act->SetLinkedObj(nullptr);
  undo_->Clear();
  undo_->Action(act, false);
  SysInfo().SetLastActive(nullptr);
  undo_->Action(nullptr, false);
  EXPECT_EQ(undo_->Count(), 0);
}

TEST_F(ExUndoTest, UndoReturnsToTheLeftPageThenUndoesItsLastChange) {
  MakeBook(4);
  TTestRect *obj = Place(Page(1), 10, 20);
  undo_->Edit(euTransform, obj, false);
  obj->Move(TRealPoint{30, 0});
  book_->SetPage(2);
  ASSERT_TRUE(undo_->ExecuteUndo());
  EXPECT_EQ(book_->WorkPage, Page(1));
  // Undoing a page change records no new page change.
  EXPECT_EQ(undo_->Count(), 1);
  ASSERT_TRUE(undo_->ExecuteUndo());
  EXPECT_EQ(obj->Polygon()[0], (TRealPoint{10, 20}));
  // A snapshot is only undone on its own page.
  undo_->PageSnapshot(Page(1));
  Place(Page(1), 300, 300);
  book_->SetPage(3);
  undo_->Clear();
  undo_->PageSnapshot(Page(1)); // recorded while another page shows
  EXPECT_TRUE(undo_->ExecuteUndo());
  EXPECT_EQ(book_->WorkPage, Page(3));
  EXPECT_EQ(Page(1)->Count(), 2);
}

TEST_F(ExUndoTest, TheSelectionGoesBeforeUndoAndAFailureIsOneMessage) {
  MakeBook(3);
  TTestRect *obj = Place(Page(1), 10, 20);
  int clears = 0;
  std::unique_ptr<TAction> clear =
      NewCommandAction(TCoreContext::Get(), QStringLiteral("ClearSelect"), [&] { ++clears; });
  undo_->Edit(euTransform, obj, false);
  ASSERT_TRUE(undo_->ExecuteUndo());
  EXPECT_EQ(clears, 1);
  // Nothing to undo: the selection stays.
  EXPECT_FALSE(undo_->ExecuteUndo());
  EXPECT_EQ(clears, 1);
  UnregisterCommandAction(TCoreContext::Get(), clear.get());
  // A record that cannot be read back: the rest of the step is still
  // undone, the halt is given back and the teacher reads one message
  // naming the object.
  auto box = std::make_unique<TRecordBox>();
  TRecordBox *shown = box.get();
  SetMessageBox(std::move(box));
  auto *bad = Place<TUndoLogRect>(Page(1), 100, 100);
  auto *bad2 = Place<TUndoLogRect>(Page(1), 200, 100);
  undo_->Edit(euTransform, obj, false);
  undo_->Edit(euTransform, bad, true);
  undo_->Edit(euTransform, bad2, true);
  obj->Move(TRealPoint{9, 9});
  bad->FailLoad = bad2->FailLoad = true;
  EXPECT_TRUE(undo_->ExecuteUndo());
  EXPECT_EQ(obj->Polygon()[0], (TRealPoint{10, 20}));
  EXPECT_EQ(undo_->HaltCount(), 0);
  EXPECT_EQ(shown->shown, QStringList{bad2->Name + QStringLiteral(" を元に戻せませんでした。")});
  SetMessageBox(nullptr);
}

TEST_F(ExUndoTest, TheInstalledUndoUninstallsItselfWhenFreed) {
  MakeBook(2);
  EXPECT_EQ(ExecUndo(TCoreContext::Get()), undo_.get());
  undo_.reset();
  EXPECT_EQ(ExecUndo(TCoreContext::Get()), nullptr);
}

} // namespace
} // namespace lumora::test
