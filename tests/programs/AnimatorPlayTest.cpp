// The key-frame animation played on a presentation page: step lengths,
// frames (points, rotation, colours, stamp flips), the run requests, the
// presentation undo's halt, the end state, page closing, the trace
// recorder, a drag of the user part holding an animation, a composite
// target and keys read at a page zoom, a frame drawn once, what lies in
// front of a mover made again at a key change. The timer's clock is
// stepped by hand.
#include <QCoreApplication>
#include <QWidget>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

#include "core/drawable/ExecServices.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/CustomMaker.h"
#include "core/model/MakeInfo.h"
#include "core/model/ObjPool.h"
#include "core/support/RectOps.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "media/userparts/UserObj.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Color.h"
#include "presentation/SpriteList.h"
#include "programs/ActTimer.h"
#include "programs/AnimatorPlay.h"
#include "shell/books/BaseForm.h"
#include "shell/timer/AmmTimer.h"
#include "tests/presentation/ExecFixture.h"
#include "tests/support/ObjectRecords.h"
#include "tests/support/StartedContext.h"
#include "tests/support/TickClocks.h"

namespace lumora::test {
namespace {

// A trace recorder stand-in: it lists the commands it is sent.
class TTraceLog : public TTestRect {
  LUMORA_OBJECT(TTraceLog, TTestRect)
public:
  static TObjInfo GetObjInfo() {
    TObjInfo info = TTestRect::GetObjInfo();
    info.Name = QStringLiteral("テスト軌跡");
    return info;
  }
  bool Data(const QString &aCommand, const QVariantList &) override {
    Commands << aCommand;
    return true;
  }
  QStringList Commands;

protected:
  TTraceLog() : TTestRect(DefaultParam(QStringLiteral("テスト軌跡"))) {
    Param.ActType.Include(awTrace);
  }
};

// Counts the paints of every figure of its kind (a mover is a copy).
class TFramePaintCount : public TTestRect {
  LUMORA_OBJECT(TFramePaintCount, TTestRect)
public:
  static TObjInfo GetObjInfo() {
    TObjInfo info = TTestRect::GetObjInfo();
    info.Name = QStringLiteral("テスト描画数え");
    return info;
  }
  using TTestRect::Paint;
  void Paint(TCanvas &aCanvas) override {
    ++Painted;
    TTestRect::Paint(aCanvas);
  }
  static inline int Painted = 0;

protected:
  TFramePaintCount() : TTestRect(DefaultParam(QStringLiteral("テスト描画数え"))) {}
};

// Counts the times it is made again.
class TReMakeCount : public TTestRect {
  LUMORA_OBJECT(TReMakeCount, TTestRect)
public:
  static TObjInfo GetObjInfo() {
    TObjInfo info = TTestRect::GetObjInfo();
    info.Name = QStringLiteral("テスト作り直し数え");
    return info;
  }
  void ReMake() override {
    ++ReMade;
    TTestRect::ReMake();
  }
  int ReMade = 0;

protected:
  TReMakeCount() : TTestRect(DefaultParam(QStringLiteral("テスト作り直し数え"))) {}
};

// A composite that counts the times it is made again.
class THolderReMakeCount : public TExTestHolder {
  LUMORA_OBJECT(THolderReMakeCount, TExTestHolder)
public:
  static TObjInfo GetObjInfo() {
    TObjInfo info = TExTestHolder::GetObjInfo();
    info.Name = QStringLiteral("テスト容器作り直し数え");
    return info;
  }
  void ReMake() override {
    ++ReMade;
    TExTestHolder::ReMake();
  }
  // Centred by a move, as a table is.
  void Move(TRealPoint aOffset, TObjList *aVList, bool aRelative) override {
    TExTestHolder::Move(aOffset, aVList, aRelative);
    if (CentredByMove && Maker()) Maker()->SetCenter();
  }
  using TExTestHolder::Move;
  int ReMade = 0;
  bool CentredByMove = false;

protected:
  THolderReMakeCount() = default;
};

// A composite whose making sets its members on whole steps of 20 pixels,
// its outline drawn round them: a move's centring, before the making,
// leaves the outline where the members were.
class THolderFollowsMembers : public THolderReMakeCount {
  LUMORA_OBJECT(THolderFollowsMembers, THolderReMakeCount)
public:
  static TObjInfo GetObjInfo() {
    TObjInfo info = THolderReMakeCount::GetObjInfo();
    info.Name = QStringLiteral("テスト升目容器");
    return info;
  }
  void CreateMode(TSysMode) override { FMaker = std::make_unique<TFollowMake>(this); }
  void ReMake() override {
    THolderReMakeCount::ReMake();
    for (TCommonObj *m : PoolOf(this)) {
      const TRect at = m->BoundsRect();
      const auto step = [](int v) { return double(int(std::floor((v + 10) / 20.0)) * 20 - v); };
      m->Move(TRealPoint{step(at.Left), step(at.Top)});
      m->Maker()->SetCenter();
      m->ReMake();
    }
  }
  // Its own picture: its outline, framed.
  using THolderReMakeCount::DrawObj;
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPoints) override {
    if (aPoints.size() < 3) return;
    aCanvas.Brush().SetColor(0x00FF00);
    aCanvas.Rectangle(int(aPoints[0].rx), int(aPoints[0].ry), int(aPoints[2].rx),
                      int(aPoints[2].ry));
  }
  // The outline round the members.
  void FollowMembers() {
    TRect r;
    for (TCommonObj *m : PoolOf(this))
      r = UnionRect(r, m->BoundsRect());
    const double l = r.Left, t = r.Top, rt = r.Right, b = r.Bottom;
    const std::vector<TRealPoint> outline = {{l, t}, {rt, t}, {rt, b}, {l, b}};
    SetPolygon(outline);
  }

protected:
  THolderFollowsMembers() = default;

private:
  class TFollowMake : public TRepreMake {
  public:
    using TRepreMake::TRepreMake;
    void SetCenter() override {
      static_cast<THolderFollowsMembers *>(FSelf)->FollowMembers();
      TRepreMake::SetCenter();
    }
  };
};

// Counts the runs that reach it.
class TRunCount : public TTestRect {
  LUMORA_OBJECT(TRunCount, TTestRect)
public:
  static TObjInfo GetObjInfo() {
    TObjInfo info = TTestRect::GetObjInfo();
    info.Name = QStringLiteral("テスト数え");
    return info;
  }
  void CreateMode(TSysMode aMode) override {
    TTestRect::CreateMode(aMode);
    if (aMode == smExec) FEx = std::make_unique<TCountExe>(this);
  }
  int Runs = 0;

protected:
  TRunCount() : TTestRect(DefaultParam(QStringLiteral("テスト数え"))) {}

  class TCountExe : public TExe {
  public:
    using TExe::TExe;
    bool Exec(TCircuit &aCircuit, TCommonObj *) override {
      ++static_cast<TRunCount *>(FSelf)->Runs;
      aCircuit.reset();
      return true;
    }
  };
};

// The same, recording the track of what links to it.
class TTrackCount : public TRunCount {
  LUMORA_OBJECT(TTrackCount, TRunCount)
public:
  static constexpr bool kRecordsTrack = true;
  static TObjInfo GetObjInfo() {
    TObjInfo info = TRunCount::GetObjInfo();
    info.Name = QStringLiteral("テスト記録");
    return info;
  }

protected:
  TTrackCount() = default;
};

class AnimatorPlayTest : public ExecBookFixture {
protected:
  void SetUp() override {
    ExecBookFixture::SetUp();
    ObjClassList().Add<TTraceLog>();
    ObjClassList().Add<TRunCount>();
    ObjClassList().Add<TTrackCount>();
    ObjClassList().Add<TFramePaintCount>();
    ObjClassList().Add<TReMakeCount>();
    ObjClassList().Add<TTestPictureStamp>();
    ObjClassList().Add<TExTestHolder>();
    ObjClassList().Add<THolderReMakeCount>();
    ObjClassList().Add<THolderFollowsMembers>();
    TCoreContext::Get().Put(std::make_unique<TActTimerClock>(TActTimerClock{&clock_}));
    SpriteList(TCoreContext::Get()).SetClock(&clock_);
    MakeBook(2);
    page_ = Page(1);
  }
  void TearDown() override {
    QCoreApplication::sendPostedEvents();
    ExecBookFixture::TearDown();
  }

  // A 40 x 40 red figure at (x, y) on page 1.
  TTestRect *Figure(double x, double y) {
    TTestRect *obj = Place(page_, x, y, 40, 40);
    obj->Param.FaceColor = 0x0000FF;
    obj->Param.ActType.Include(atShow);
    obj->SetVisible(true);
    return obj;
  }
  // An animation of aTarget on page 1; keys are added with Key.
  TAnimatex *Animation(TCommonObj *aTarget, bool aRotate = false, double aAngle = 0) {
    std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(QStringLiteral("アニメ編集"));
    auto *anim = dynamic_cast<TAnimatex *>(made.get());
    EXPECT_NE(anim, nullptr);
    if (!anim) return nullptr;
    made->CreateName(true);
    page_->AddObj(std::move(made));
    if (!aRotate) anim->ActParam.ExeType.Exclude(exRotate);
    anim->ActParam.Angle = aAngle;
    anim->SetLinkedObj(aTarget);
    return anim;
  }
  // A key: a copy of the target moved by aOffset, of aTime ms.
  TCommonObj *Key(TAnimatex *aAnim, TRealPoint aOffset, int32_t aTime,
                  TColor aFace = TColor(0x0000FF)) {
    std::unique_ptr<TCommonObj> copy = aAnim->Target()->CopySelf(0);
    copy->CreateName(true);
    copy->Move(aOffset);
    copy->Param.FaceColor = aFace;
    if (copy->Maker()) copy->Maker()->SetCenter();
    TCommonObj *obj = copy.get();
    TVirtObj *key = aAnim->AddKey(std::move(copy), aTime);
    key->SaveToMyStream();
    return obj;
  }
  // A composite of kind T on page 1 with aOutline, holding one figure at
  // aMember.
  template <class T>
  T *Holder(const std::vector<TRealPoint> &aMember, const std::vector<TRealPoint> &aOutline) {
    auto *holder = static_cast<T *>(page_->AddObj(NewObject<T>()));
    holder->ReName(0);
    holder->Param.ActType = {atShow};
    std::unique_ptr<TTestRect> member = NewObject<TTestRect>();
    member->ReName(0);
    static_cast<TTestRect *>(holder->AddObj(std::move(member)))->Place(aMember);
    holder->Place(aOutline);
    return holder;
  }
  // An animation of aTarget to one key moved by aOffset in 10 ticks, playing.
  TAnimatex *Played(TCommonObj *aTarget, TRealPoint aOffset) {
    TAnimatex *anim = Animation(aTarget);
    Key(anim, aOffset, 320);
    anim->Open(1);
    Run(anim);
    return anim;
  }
  bool Run(TAnimatex *aAnim, TCommonObj *aAction = nullptr) {
    TCircuit circuit = std::make_unique<TObjList>();
    circuit->push_back(nullptr);
    const bool done = aAnim->Ex()->Exec(circuit, aAction);
    ran_circuit_freed_ = circuit == nullptr;
    return done;
  }
  // An action object with aType.
  TExTestAction *Action(TExeType aType) {
    auto made = NewObject<TExTestAction>();
    made->ActParam.ExeType = aType;
    actions_.push_back(std::move(made));
    return actions_.back().get();
  }
  void Tick(TAnimatex *aAnim, int aTicks = 1) {
    for (int i = 0; i < aTicks; ++i) {
      TAmmTimer *timer = aAnim->Player()->Timer();
      ASSERT_NE(timer, nullptr);
      clock_.now += TAnimExec::kInterval;
      timer->Wake();
    }
  }
  int RunOut(TAnimatex *aAnim) {
    int ticks = 0;
    while (aAnim->Player()->Timer() && ticks < 1000) {
      Tick(aAnim);
      ++ticks;
    }
    QCoreApplication::sendPostedEvents();
    return ticks;
  }
  // While it lives, the makers invalidate on a form of its own, which the
  // sprite layer serves; At reads a pixel of what the form last painted.
  struct TShowingForm {
    TBaseWindow *base = TMakeInfo2::Get().Base;
    ISpriteLayer *layer = ExecServices(TCoreContext::Get()).SpriteLayer;
    QWidget window;
    TBaseForm *form = nullptr;
    TShowingForm() {
      ExecServices(TCoreContext::Get()).SpriteLayer = &SpriteList(TCoreContext::Get());
      window.resize(800, 600);
      form = new TBaseForm(TCoreContext::Get(), &window);
      form->setGeometry(window.rect());
      TMakeInfo2::Get().Base = form;
    }
    ~TShowingForm() {
      TMakeInfo2::Get().Base = base;
      ExecServices(TCoreContext::Get()).SpriteLayer = layer;
    }
    QRgb At(int x, int y) const {
      TCanvas *canvas = form->Canvas();
      canvas->End();
      const auto *image = dynamic_cast<QImage *>(canvas->Device());
      return image ? image->pixel(x, y) : QRgb(0);
    }
  };
  bool OnPage(TCommonObj *aObj) const { return page_->Pool()->IndexOf(aObj) >= 0; }
  // For an object that may have been freed: its address may then be taken
  // by an object made after it, so the page is searched for its id.
  bool IdOnPage(int64_t aId) const {
    for (int i = 0; i < page_->Pool()->Count(); ++i)
      if (page_->Pool()->Items(i)->Id() == aId) return true;
    return false;
  }

  TManualClock clock_{10000};
  TExecPage *page_ = nullptr;
  bool ran_circuit_freed_ = false;
  std::vector<std::unique_ptr<TExTestAction>> actions_;
};

TEST_F(AnimatorPlayTest, AStepLastsTheKeyTimeInWholeTicksAtLeastOne) {
  struct Case {
    int32_t time;
    int32_t ticks;
  };
  for (const Case c :
       {Case{0, 1}, Case{20, 1}, Case{31, 1}, Case{32, 1}, Case{100, 3}, Case{1000, 31}}) {
    TTestRect *target = Figure(100, 100);
    TAnimatex *anim = Animation(target);
    Key(anim, {100, 0}, c.time);
    anim->Open(1);
    Run(anim);
    ASSERT_NE(anim->Player()->Timer(), nullptr) << c.time;
    EXPECT_EQ(anim->Player()->Timer()->StopCount(), c.ticks) << c.time;
    RunOut(anim);
  }
}

TEST_F(AnimatorPlayTest, OneKeyMovesAFreshCopyFromTheTargetToTheKeyAndLeavesTheKeyStanding) {
  TTestRect *target = Figure(100, 100);
  TAnimatex *anim = Animation(target);
  TCommonObj *key = Key(anim, {200, 0}, 320, 0xFF0000);
  anim->Open(1);
  Run(anim);
  EXPECT_TRUE(ran_circuit_freed_);
  TCommonObj *mover = anim->Player()->Current();
  ASSERT_NE(mover, nullptr);
  EXPECT_NE(mover, target);
  EXPECT_TRUE(OnPage(mover));
  EXPECT_FALSE(target->Visible());
  EXPECT_EQ(anim->IndexOf(mover), 0);

  Tick(anim, 5); // progress 0.5
  EXPECT_DOUBLE_EQ(mover->Polygon()[0].rx, 200);
  EXPECT_DOUBLE_EQ(mover->Polygon()[0].ry, 100);
  EXPECT_EQ(mover->Param.FaceColor, TColor(0x80007F));

  const int64_t moverId = mover->Id();
  RunOut(anim);
  EXPECT_EQ(anim->Player()->Timer(), nullptr);
  EXPECT_FALSE(IdOnPage(moverId));
  TCommonObj *end = anim->Player()->EndObj();
  ASSERT_NE(end, nullptr);
  EXPECT_TRUE(end->Visible());
  EXPECT_DOUBLE_EQ(end->Polygon()[0].rx, 300);
  EXPECT_EQ(end->Param.FaceColor, key->Param.FaceColor);
  EXPECT_FALSE(target->Visible());
  // The key stays the animator's, off the page.
  EXPECT_FALSE(OnPage(key));
  EXPECT_EQ(anim->KeyIndexOf(key->Id()), 0);

  // Another run takes the end object off first.
  Run(anim);
  EXPECT_EQ(anim->Player()->EndObj(), nullptr);
  RunOut(anim);
  EXPECT_NE(anim->Player()->EndObj(), nullptr);
}

TEST_F(AnimatorPlayTest, TwoKeysPlayInTurnAndTheFirstKeyMovesOnToTheSecond) {
  TTestRect *target = Figure(100, 100);
  TAnimatex *anim = Animation(target);
  TCommonObj *first = Key(anim, {100, 0}, 320);
  TCommonObj *second = Key(anim, {100, 100}, 320);
  anim->Open(1);
  Run(anim);
  Tick(anim, 10); // the count is reached: step 1 starts
  EXPECT_EQ(anim->Step(), 1);
  TCommonObj *mover = anim->Player()->Current();
  EXPECT_EQ(anim->IndexOf(mover), 1);
  EXPECT_DOUBLE_EQ(mover->Polygon()[0].rx, 200);
  Tick(anim, 6); // the first tick after the step change counts from 0 again
  EXPECT_DOUBLE_EQ(mover->Polygon()[0].rx, 200);
  EXPECT_DOUBLE_EQ(mover->Polygon()[0].ry, 150);
  const int64_t moverId = mover->Id();
  RunOut(anim);
  EXPECT_FALSE(IdOnPage(moverId));
  EXPECT_FALSE(OnPage(first));
  EXPECT_FALSE(OnPage(second));
  ASSERT_NE(anim->Player()->EndObj(), nullptr);
  EXPECT_DOUBLE_EQ(anim->Player()->EndObj()->Polygon()[0].ry, 200);
  // The keys keep their own abilities.
  EXPECT_TRUE(first->Param.ActType.Contains(atShow));
}

// The page surface shows each frame from its kept picture of the page,
// repaired where the mover was and is, and covers whatever the sprite layer
// shows: the mover is drawn once a frame, by the page, also at a key change.
TEST_F(AnimatorPlayTest, EachFrameIsDrawnOnceByThePage) {
  // The makers invalidate on the form while the test runs.
  struct Restore {
    TBaseWindow *base = TMakeInfo2::Get().Base;
    ~Restore() { TMakeInfo2::Get().Base = base; }
  } restore;
  QWidget window;
  window.resize(800, 600);
  auto *form = new TBaseForm(TCoreContext::Get(), &window);
  form->setGeometry(window.rect());
  TMakeInfo2::Get().Base = form;
  auto *target = Place<TFramePaintCount>(page_, 100, 100, 40, 40);
  target->Param.ActType.Include(atShow);
  TAnimatex *anim = Animation(target);
  Key(anim, {100, 0}, 160);
  Key(anim, {100, 100}, 160);
  anim->Open(1);
  Run(anim);
  ASSERT_TRUE(form->FormPaint());
  // Five ticks a step: the fifth starts the second step.
  for (int tick = 1; tick <= 8; ++tick) {
    SCOPED_TRACE(tick);
    // The layer's own tick (16 ms) has shown whatever it had composed.
    if (TAmmTimer *layer = SpriteList(TCoreContext::Get()).AnimTimer()) layer->OnTimer()(layer);
    TFramePaintCount::Painted = 0;
    Tick(anim);
    EXPECT_EQ(TFramePaintCount::Painted, 0) << "drawn by the tick";
    ASSERT_TRUE(form->FormPaint());
    EXPECT_EQ(TFramePaintCount::Painted, 1);
    TCommonObj *mover = anim->Player()->Current();
    ASSERT_NE(mover, nullptr);
    const TRect at = mover->BoundsRect();
    TCanvas *canvas = form->Canvas();
    canvas->End();
    const auto *image = dynamic_cast<QImage *>(canvas->Device());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(FromQColor(image->pixelColor(at.Left + 20, at.Top + 20)), kFace);
  }
  EXPECT_EQ(anim->Step(), 1);
  RunOut(anim);
}

// A see-through object in front of a mover is made again for where the
// mover now stands before the page surface paints it, also when the event
// loop has not yet run since the tick.
TEST_F(AnimatorPlayTest, TheFormPaintsWhatLiesInFrontOfAMoverOverWhereItNowStands) {
  struct Restore {
    TBaseWindow *base = TMakeInfo2::Get().Base;
    ISpriteLayer *layer = ExecServices(TCoreContext::Get()).SpriteLayer;
    ~Restore() {
      TMakeInfo2::Get().Base = base;
      ExecServices(TCoreContext::Get()).SpriteLayer = layer;
    }
  } restore;
  ExecServices(TCoreContext::Get()).SpriteLayer = &SpriteList(TCoreContext::Get());
  QWidget window;
  window.resize(800, 600);
  auto *form = new TBaseForm(TCoreContext::Get(), &window);
  form->setGeometry(window.rect());
  TMakeInfo2::Get().Base = form;
  TTestRect *target = Figure(100, 100);
  TTestRect *glass = Place(page_, 80, 80, 300, 100);
  glass->Param.FaceColor = 0x00FFFF;
  glass->Param.Transparency = 40;
  glass->SetVisible(true);
  glass->ReMake();
  TAnimatex *anim = Animation(target);
  Key(anim, {100, 0}, 160);
  anim->Open(1);
  Run(anim);
  ASSERT_TRUE(form->FormPaint());
  const auto shown = [&](int x, int y) {
    TCanvas *canvas = form->Canvas();
    canvas->End();
    const auto *image = dynamic_cast<QImage *>(canvas->Device());
    return image ? image->pixel(x, y) : QRgb(0);
  };
  const QRgb overPage = shown(360, 170);
  for (int tick = 1; tick <= 3; ++tick) {
    SCOPED_TRACE(tick);
    Tick(anim);
    ASSERT_TRUE(form->FormPaint());
    const TRect at = anim->Player()->Current()->BoundsRect();
    // The mover's leading edge, where the page showed before this tick.
    EXPECT_NE(shown(at.Right - 4, at.Top + 20), overPage);
    EXPECT_EQ(shown(at.Right + 4, at.Top + 20), overPage);
  }
  RunOut(anim);
}

// At a key change the next key's mover takes over on the page where the
// one before stood: what lies in front of it is not made again at once (an
// opaque object's picture does not change); the sprite layer makes the
// see-through objects in front again when it settles, before the page
// surface paints.
TEST_F(AnimatorPlayTest, AtAKeyChangeTheLayerMakesTheSeeThroughObjectsInFrontAgainWhenItSettles) {
  const TShowingForm shown;
  TTestRect *target = Figure(100, 100);
  auto *glass = Place<TReMakeCount>(page_, 80, 80, 300, 100);
  glass->Param.FaceColor = 0x00FFFF;
  glass->Param.Transparency = 40;
  glass->SetVisible(true);
  glass->ReMake();
  // Opaque, over the first key's top left corner.
  auto *cover = Place<TReMakeCount>(page_, 190, 90, 20, 20);
  cover->Param.ActType.Include(atShow);
  cover->SetVisible(true);
  cover->ReMake();
  TAnimatex *anim = Animation(target);
  Key(anim, {100, 0}, 160);
  Key(anim, {100, 100}, 160);
  anim->Open(1);
  Run(anim);
  ASSERT_TRUE(shown.form->FormPaint());
  const QRgb overPage = shown.At(360, 170);
  Tick(anim, 4);
  ASSERT_TRUE(shown.form->FormPaint());
  glass->ReMade = 0;
  cover->ReMade = 0;
  Tick(anim); // the fifth tick: the second key's step starts
  ASSERT_EQ(anim->Step(), 1);
  EXPECT_EQ(glass->ReMade, 0);
  EXPECT_EQ(cover->ReMade, 0);
  ASSERT_TRUE(shown.form->FormPaint());
  EXPECT_EQ(glass->ReMade, 1);
  EXPECT_EQ(cover->ReMade, 0);
  // The new mover stands on the first key, 20 further on than the last
  // frame: the see-through object shows its leading edge.
  const TRect at = anim->Player()->Current()->BoundsRect();
  ASSERT_EQ(at.Left, 200);
  EXPECT_NE(shown.At(at.Right - 4, at.Top + 20), overPage);
  EXPECT_EQ(shown.At(at.Right + 4, at.Top + 20), overPage);
  RunOut(anim);
}

TEST_F(AnimatorPlayTest, ARotationTurnsEachTickAboutTheMovingCentreAndTheEndStandsTurned) {
  TTestRect *target = Figure(100, 100);
  const double angle = std::numbers::pi / 2;
  TAnimatex *anim = Animation(target, true, angle);
  anim->ActParam.MovePos = {10, 0};
  Key(anim, {0, 0}, 1000);
  const std::vector<TRealPoint> start = target->Polygon();
  anim->Open(1);
  Run(anim);
  TCommonObj *mover = anim->Player()->Current();
  for (int n : {1, 7}) {
    Tick(anim, n == 1 ? 1 : 6);
    std::vector<TRealPoint> expected = start;
    RotateRealPoints(expected, {130, 120}, n * 32 * angle / 1000);
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_NEAR(mover->Polygon()[i].rx, expected[i].rx, 1e-9) << n;
      EXPECT_NEAR(mover->Polygon()[i].ry, expected[i].ry, 1e-9) << n;
    }
  }
  RunOut(anim);
  std::vector<TRealPoint> end = start;
  RotateRealPoints(end, {130, 120}, angle);
  TCommonObj *shown = anim->Player()->EndObj();
  ASSERT_NE(shown, nullptr);
  for (size_t i = 0; i < end.size(); ++i) {
    EXPECT_NEAR(shown->Polygon()[i].rx, end[i].rx, 1e-9);
    EXPECT_NEAR(shown->Polygon()[i].ry, end[i].ry, 1e-9);
  }
}

TEST_F(AnimatorPlayTest, ExtraMoverPointsHeadForTheKeysLastPoint) {
  TTestRect *target = Figure(100, 100);
  TAnimatex *anim = Animation(target);
  TCommonObj *key = Key(anim, {100, 0}, 320);
  // The key keeps three points: the fourth of the mover heads for the third.
  auto *rect = dynamic_cast<TTestRect *>(key);
  rect->Place({{200, 100}, {240, 100}, {240, 140}});
  anim->GetProxy(key)->SaveToMyStream();
  anim->Open(1);
  Run(anim);
  TCommonObj *mover = anim->Player()->Current();
  ASSERT_EQ(mover->Polygon().size(), 4u);
  Tick(anim, 5); // half way: (100, 140) towards (240, 140)
  EXPECT_DOUBLE_EQ(mover->Polygon()[3].rx, 170);
  EXPECT_DOUBLE_EQ(mover->Polygon()[3].ry, 140);
  EXPECT_DOUBLE_EQ(mover->Polygon()[2].rx, 190);
  RunOut(anim);
}

TEST_F(AnimatorPlayTest, ColoursMixPerChannelWithHalvesToEven) {
  struct Case {
    TColor to, from;
    double x;
    TColor mixed;
  };
  for (const Case c : {Case{0xFF0000, 0x0000FF, 0.5, 0x80007F},
                       Case{0xFF0000, 0x0000FF, 0, 0x0000FF}, Case{0xFF0000, 0x0000FF, 1, 0xFF0000},
                       Case{0x123456, 0x123456, 0.3, 0x123456}, Case{clNone, clNone, 0.5, clNone}})
    EXPECT_EQ(MixColor(c.to, c.from, c.x), c.mixed) << std::hex << c.to << " " << c.from;
}

TEST_F(AnimatorPlayTest, AStampFlipsOnceOnTheFirstFramePastTheHalf) {
  std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(QStringLiteral("テスト印影"));
  auto *stamp = dynamic_cast<TCustomStamp *>(made.get());
  ASSERT_NE(stamp, nullptr);
  made->CreateName(true);
  dynamic_cast<IRepresent *>(stamp)->SetPolygon(
      std::vector<TRealPoint>{{100, 100}, {140, 100}, {140, 140}, {100, 140}});
  stamp->Param.ActType.Include(atShow);
  stamp->SetVisible(true);
  page_->AddObj(std::move(made));
  TAnimatex *anim = Animation(stamp);
  TCommonObj *key = Key(anim, {100, 0}, 320);
  key->Param.SetTransform(TTransform{tfLineSym});
  anim->GetProxy(key)->SaveToMyStream();
  anim->Open(1);
  Run(anim);
  TCommonObj *mover = anim->Player()->Current();
  std::vector<bool> mirrored;
  for (int i = 0; i < 9; ++i) {
    Tick(anim);
    mirrored.push_back(mover->Param.Transform().Contains(tfLineSym));
  }
  EXPECT_EQ(mirrored,
            (std::vector<bool>{false, false, false, false, false, true, true, true, true}));
  RunOut(anim);
}

TEST_F(AnimatorPlayTest, RunRequestsStartPauseAndResumeWithOneUndoHaltPerRun) {
  TTestRect *target = Figure(100, 100);
  TAnimatex *anim = Animation(target);
  Key(anim, {320, 0}, 320);
  anim->Open(1);
  EXPECT_TRUE(Run(anim, Action({exHide})));
  EXPECT_EQ(anim->Player()->Timer(), nullptr);
  EXPECT_EQ(undo_->HaltCount(), 0);

  Run(anim, Action({exShow}));
  ASSERT_NE(anim->Player()->Timer(), nullptr);
  EXPECT_EQ(undo_->HaltCount(), 1);
  EXPECT_EQ(undo_->Top()->Operator(), euAnimation);
  TCommonObj *mover = anim->Player()->Current();
  Tick(anim, 2);
  // A second start while running changes nothing.
  Run(anim);
  EXPECT_EQ(undo_->HaltCount(), 1);
  EXPECT_EQ(anim->Player()->Current(), mover);

  Run(anim, Action({exAlt}));
  EXPECT_TRUE(anim->Player()->Timer()->IsHalt());
  Tick(anim, 3);
  EXPECT_DOUBLE_EQ(mover->Polygon()[0].rx, 164);
  Run(anim, Action({exHide})); // already paused
  Run(anim, Action({exAlt}));
  EXPECT_FALSE(anim->Player()->Timer()->IsHalt());
  Tick(anim);
  EXPECT_DOUBLE_EQ(mover->Polygon()[0].rx, 196);

  // Paused and started again: the run restarts without a second halt.
  Run(anim, Action({exHide}));
  Run(anim);
  EXPECT_EQ(undo_->HaltCount(), 1);
  RunOut(anim);
  EXPECT_EQ(undo_->HaltCount(), 0);
  EXPECT_FALSE(anim->Player()->HoldsHalt());
}

TEST_F(AnimatorPlayTest, TheTargetsLinkedObjectRunsAtTheEndUnlessItIsAStageOrATrace) {
  for (const char16_t *kind : {u"テスト数え", u"テスト記録"}) {
    TTestRect *target = Figure(100, 100);
    std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(QString::fromUtf16(kind));
    ASSERT_NE(made, nullptr);
    auto *next = dynamic_cast<TRunCount *>(page_->AddObj(std::move(made)));
    ASSERT_NE(next, nullptr);
    target->SetLinkedObj(next);
    TAnimatex *anim = Animation(target);
    Key(anim, {100, 0}, 64);
    anim->Open(1);
    Run(anim);
    RunOut(anim);
    EXPECT_EQ(next->Runs, kind == std::u16string_view(u"テスト記録") ? 0 : 1);
  }
}

TEST_F(AnimatorPlayTest, APageClosedDuringARunJumpsToTheEndAndReleasesTheUndo) {
  TTestRect *target = Figure(100, 100);
  TAnimatex *anim = Animation(target);
  Key(anim, {100, 0}, 320);
  Key(anim, {200, 0}, 320);
  anim->Open(1);
  Run(anim);
  Tick(anim, 3);
  const int64_t moverId = anim->Player()->Current()->Id();
  page_->SetOpened(false);
  anim->Close();
  EXPECT_EQ(anim->Player()->Timer(), nullptr);
  EXPECT_EQ(undo_->HaltCount(), 0);
  EXPECT_FALSE(IdOnPage(moverId));
  ASSERT_NE(anim->Player()->EndObj(), nullptr);
  EXPECT_DOUBLE_EQ(anim->Player()->EndObj()->Polygon()[0].rx, 300);
}

TEST_F(AnimatorPlayTest, AnAnimationEndingWhileAnotherPlaysLeavesNoFreedMoverInTheSpriteLayer) {
  TAnimatex *shorter = Animation(Figure(100, 100));
  Key(shorter, {100, 0}, 64);
  Key(shorter, {100, 100}, 64);
  TAnimatex *longer = Animation(Figure(300, 300));
  Key(longer, {0, 100}, 3200);
  shorter->Open(1);
  longer->Open(1);
  Run(shorter);
  Run(longer);
  for (int i = 0; i < 10 && shorter->Player()->Timer(); ++i) {
    clock_.now += TAnimExec::kInterval;
    shorter->Player()->Timer()->Wake();
    longer->Player()->Timer()->Wake();
  }
  EXPECT_EQ(shorter->Player()->Timer(), nullptr);
  ASSERT_NE(longer->Player()->Timer(), nullptr);
  EXPECT_TRUE(SpriteList(TCoreContext::Get()).Active());
  for (TCommonObj *listed : SpriteList(TCoreContext::Get()).FrontList())
    EXPECT_TRUE(OnPage(listed));
  // The end object joins the back while the other mover still runs.
  EXPECT_NE(shorter->Player()->EndObj(), nullptr);
  // Run again, the animation frees its end object: the layer lets it go.
  Run(shorter);
  for (TCommonObj *listed : SpriteList(TCoreContext::Get()).FrontList())
    EXPECT_TRUE(OnPage(listed));
  Tick(longer, 2);
  RunOut(shorter);
  RunOut(longer);
}

TEST_F(AnimatorPlayTest, ALinkedTraceRecorderIsToldToRecordTheAnimation) {
  TTestRect *target = Figure(100, 100);
  std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(QStringLiteral("テスト軌跡"));
  auto *trace = dynamic_cast<TTraceLog *>(page_->AddObj(std::move(made)));
  ASSERT_NE(trace, nullptr);
  target->SetLinkedObj(trace);
  TAnimatex *anim = Animation(target);
  Key(anim, {100, 0}, 64);
  anim->Open(1);
  Run(anim);
  RunOut(anim);
  EXPECT_EQ(trace->Commands, (QStringList{QStringLiteral("アニメ軌跡"), QStringLiteral("スタート"),
                                          QStringLiteral("ストップ")}));
}

TEST_F(AnimatorPlayTest, TheAuthorsRecordReadsIntoThePlayerWithItsTargetAndWritesTheSameBytes) {
  TTestRect *target = Figure(100, 100);
  auto mode = [](TSysMode aMode) {
    TMakeInfo2::Get().SysMode = aMode;
    SysInfo().SetSysMode(aMode);
  };
  mode(smAuthor);
  std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(QStringLiteral("アニメ編集"));
  auto *author = dynamic_cast<TAnimator *>(made.get());
  ASSERT_NE(author, nullptr);
  ASSERT_EQ(dynamic_cast<TAnimatex *>(author), nullptr);
  author->CreateName(true);
  ASSERT_TRUE(author->GetLink()->DoLink(target));
  author->ActParam.ExeType.Include(exRotate);
  author->ActParam.Angle = 1.5;
  std::unique_ptr<TCommonObj> key = target->CopySelf(0);
  key->CreateName(true);
  key->Move(TRealPoint{50, 0});
  author->AddKey(std::move(key), 640);
  author->SnapKeys();
  const QByteArray record = ObjectRecord(*author);
  made.reset();
  mode(smExec);

  // Read at a page zoom, the keys stand at that zoom; the book keeps them
  // as stored.
  for (const double zoom : {1.0, 2.0}) {
    SCOPED_TRACE(zoom);
    SysInfo().SetZoom(zoom);
    bool consumed = false;
    std::unique_ptr<TCommonObj> read =
        ReadObjectRecord(QStringLiteral("アニメ編集"), record, &consumed);
    auto *played = dynamic_cast<TAnimatex *>(read.get());
    ASSERT_NE(played, nullptr);
    EXPECT_TRUE(consumed);
    EXPECT_EQ(played->TargetId(), target->Id());
    played->UpdateLink(page_);
    EXPECT_EQ(played->Target(), target);
    EXPECT_EQ(played->GetTime(0), 640);
    EXPECT_EQ(played->GetVirtObj(0)->OneSelf()->Polygon()[0], (TRealPoint{150 * zoom, 100 * zoom}));
    EXPECT_EQ(ObjectRecord(*played), record);
    EXPECT_EQ(played->GetVirtObj(0)->OneSelf()->Polygon()[0], (TRealPoint{150 * zoom, 100 * zoom}));
  }
}

TEST_F(AnimatorPlayTest, KeysFollowADragOfTheUserPartHoldingTheAnimationWhichPlaysInsideIt) {
  for (const double zoom : {1.0, 2.0}) {
    SCOPED_TRACE(zoom);
    SysInfo().SetZoom(zoom);
    std::unique_ptr<TCommonObj> made =
        ObjClassList().CreateObject(QString::fromUtf16(kUserObjKind));
    auto *part = dynamic_cast<TUserObjEx *>(made.get());
    ASSERT_NE(part, nullptr);
    made->ReName(0);
    part->Param.ActType = {atShow, atDrag, awUser};
    std::unique_ptr<TTestRect> figure = NewObject<TTestRect>();
    figure->ReName(0);
    auto *target = static_cast<TTestRect *>(part->AddObj(std::move(figure)));
    target->Place({{100, 100}, {140, 100}, {140, 140}, {100, 140}});
    target->Param.ActType.Include(atShow);
    target->SetVisible(true);
    std::unique_ptr<TCommonObj> animation =
        ObjClassList().CreateObject(QStringLiteral("アニメ編集"));
    animation->CreateName(true);
    auto *anim = dynamic_cast<TAnimatex *>(part->AddObj(std::move(animation)));
    ASSERT_NE(anim, nullptr);
    anim->ActParam.ExeType.Exclude(exRotate);
    anim->SetLinkedObj(target);
    TCommonObj *key = Key(anim, {100, 0}, 64);
    page_->AddObj(std::move(made));
    part->Open(1);

    // The part is dragged by (30, 0) and (0, 20), as the presentation
    // handler drags it.
    auto *exe = dynamic_cast<TDrawingExe *>(part->Ex());
    ASSERT_NE(exe, nullptr);
    exe->StartDrag();
    part->Move(TRealPoint{30, 0}, nullptr, true);
    part->Move(TRealPoint{0, 20}, nullptr, true);
    exe->EndDrag();
    EXPECT_EQ(target->Polygon()[0], (TRealPoint{130, 120}));
    const TRealPoint moved{200 * zoom + 30, 100 * zoom + 20};
    EXPECT_EQ(key->Polygon()[0], moved);
    // The snapshot keeps the moved key at zoom 1.
    EXPECT_EQ(anim->GetVirtObj(0)->ReLoad(1)->Polygon()[0],
              (TRealPoint{200 + 30 / zoom, 100 + 20 / zoom}));
    // A drag that ends again moves nothing further.
    exe->EndDrag();
    EXPECT_EQ(anim->GetVirtObj(0)->ReLoad(zoom)->Polygon()[0], moved);

    // The animation plays inside the part and ends at the moved key.
    Run(anim);
    TCommonObj *mover = anim->Player()->Current();
    ASSERT_NE(mover, nullptr);
    EXPECT_GE(part->Pool()->IndexOf(mover), 0);
    EXPECT_FALSE(OnPage(mover));
    RunOut(anim);
    TCommonObj *end = anim->Player()->EndObj();
    ASSERT_NE(end, nullptr);
    EXPECT_GE(part->Pool()->IndexOf(end), 0);
    EXPECT_EQ(end->Polygon()[0], moved);
    // The part draws the end object: its outline takes it in.
    const TRect outline = part->BoundsRect(), shown = end->BoundsRect();
    EXPECT_TRUE(outline.Left <= shown.Left && outline.Top <= shown.Top &&
                outline.Right >= shown.Right && outline.Bottom >= shown.Bottom)
        << outline.Left << "," << outline.Top << "," << outline.Right << "," << outline.Bottom;
  }
}

TEST_F(AnimatorPlayTest, ACompositeTargetMovesAsOneAndItsKeyRecordsReadAndWriteAsStored) {
  auto *holder = Holder<TExTestHolder>({{110, 110}, {130, 110}, {130, 130}, {110, 130}},
                                       {{100, 100}, {140, 100}, {140, 140}, {100, 140}});
  TAnimatex *anim = Animation(holder);
  TCommonObj *key = Key(anim, {100, 0}, 320);
  ASSERT_NE(dynamic_cast<TCustomCompo *>(key), nullptr);
  ASSERT_EQ(PoolOf(key).size(), 1u);

  // The record: the composite's stream, then the time outside any size.
  const QByteArray record = ObjectRecord(*anim);
  bool consumed = false;
  std::unique_ptr<TCommonObj> read =
      ReadObjectRecord(QStringLiteral("アニメ編集"), record, &consumed);
  auto *copy = dynamic_cast<TAnimatex *>(read.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(consumed);
  ASSERT_EQ(copy->TCustomCompo::Count(), 1);
  EXPECT_EQ(copy->GetTime(0), 320);
  auto *readKey = dynamic_cast<TCustomCompo *>(copy->GetVirtObj(0)->OneSelf());
  ASSERT_NE(readKey, nullptr);
  ASSERT_EQ(PoolOf(readKey).size(), 1u);
  EXPECT_EQ(PoolOf(readKey)[0]->Polygon()[0], (TRealPoint{210, 110}));
  EXPECT_EQ(ObjectRecord(*copy), record);

  anim->Open(1);
  Run(anim);
  auto *mover = dynamic_cast<TCustomCompo *>(anim->Player()->Current());
  ASSERT_NE(mover, nullptr);
  ASSERT_EQ(PoolOf(mover).size(), 1u);
  Tick(anim, 5);
  EXPECT_DOUBLE_EQ(mover->Polygon()[0].rx, 150);
  EXPECT_DOUBLE_EQ(PoolOf(mover)[0]->Polygon()[0].rx, 160);
  RunOut(anim);
  auto *end = dynamic_cast<TCustomCompo *>(anim->Player()->EndObj());
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(end->Polygon()[0], (TRealPoint{200, 100}));
  ASSERT_EQ(PoolOf(end).size(), 1u);
  EXPECT_EQ(PoolOf(end)[0]->Polygon()[0], (TRealPoint{210, 110}));
  EXPECT_FALSE(holder->Visible());
}

// A composite mover (a user part) is made once a tick, turning or not, and
// stands as a fresh make would leave it: centred and made again, its
// members draw the same pixels and its record holds the same bytes.
TEST_F(AnimatorPlayTest, ACompositeMoverIsMadeOnceATickAsAFreshMakeWouldLeaveIt) {
  for (const bool turn : {false, true}) {
    SCOPED_TRACE(turn);
    std::unique_ptr<TCommonObj> made =
        ObjClassList().CreateObject(QString::fromUtf16(kUserObjKind));
    auto *part = dynamic_cast<TUserObjEx *>(made.get());
    ASSERT_NE(part, nullptr);
    made->ReName(0);
    part->Param.ActType = {atShow};
    std::unique_ptr<TReMakeCount> member = NewObject<TReMakeCount>();
    member->ReName(0);
    member->Param.FaceColor = 0x0000FF;
    auto *inner = static_cast<TReMakeCount *>(part->AddObj(std::move(member)));
    inner->Place({{100, 100}, {160, 100}, {160, 130}, {100, 130}});
    inner->Param.ActType.Include(atShow);
    inner->SetVisible(true);
    page_->AddObj(std::move(made));
    TAnimatex *anim = Animation(part, turn, turn ? 90 : 0);
    Key(anim, {100, 40}, 320);
    anim->Open(1);
    Run(anim);
    auto *mover = dynamic_cast<TCustomCompo *>(anim->Player()->Current());
    ASSERT_NE(mover, nullptr);
    ASSERT_EQ(PoolOf(mover).size(), 1u);
    auto *counted = dynamic_cast<TReMakeCount *>(PoolOf(mover)[0]);
    ASSERT_NE(counted, nullptr);
    const auto painted = [mover] {
      TBitmap page(400, 300);
      page.Canvas().Brush().SetColor(clWhite);
      page.Canvas().FillRect(Rect(0, 0, 400, 300));
      mover->Paint(page.Canvas());
      return page.Image();
    };
    for (int tick = 1; tick <= 3; ++tick) {
      SCOPED_TRACE(tick);
      counted->ReMade = 0;
      Tick(anim);
      QCoreApplication::sendPostedEvents();
      EXPECT_EQ(counted->ReMade, 1);
      const QImage shown = painted();
      const QByteArray record = ObjectRecord(*mover);
      if (mover->Maker()) mover->Maker()->SetCenter();
      mover->ReMake();
      EXPECT_EQ(painted(), shown);
      EXPECT_EQ(ObjectRecord(*mover), record);
    }
    RunOut(anim);
  }
}

// A composite's frame is made once where it then stands, centred, whether
// its move centred it or not, and its sprite takes it as made there.
TEST_F(AnimatorPlayTest, ACompositeMoverIsMadeOnceWhereItStandsCentredByItsMoveOrNot) {
  for (const bool centredByMove : {true, false}) {
    SCOPED_TRACE(centredByMove);
    auto *holder = Holder<THolderReMakeCount>({{110, 110}, {130, 110}, {130, 130}, {110, 130}},
                                              {{100, 100}, {140, 100}, {140, 140}, {100, 140}});
    holder->CentredByMove = centredByMove;
    TAnimatex *anim = Played(holder, {100, 0});
    auto *mover = dynamic_cast<THolderReMakeCount *>(anim->Player()->Current());
    ASSERT_NE(mover, nullptr);
    mover->CentredByMove = centredByMove;
    for (int tick = 1; tick <= 3; ++tick) {
      SCOPED_TRACE(tick);
      mover->ReMade = 0;
      Tick(anim);
      EXPECT_EQ(mover->ReMade, 1);
      EXPECT_DOUBLE_EQ(mover->Polygon()[0].rx, 100 + 10 * tick);
      const TRect at = mover->BoundsRect();
      mover->Maker()->SetCenter();
      EXPECT_EQ(mover->BoundsRect(), at) << "not centred where it stands";
      TSprite *sprite = SpriteList(TCoreContext::Get()).FindSprite(mover);
      ASSERT_NE(sprite, nullptr);
      EXPECT_EQ(sprite->DrawRect, InflateRect(at, 1));
    }
    RunOut(anim);
  }
}

// A composite whose making places its members (its outline following them)
// is centred and made a second time where the first making moved it: it
// stands, with its picture, where a full make leaves it, and its sprite
// takes it there.
TEST_F(AnimatorPlayTest, ACompositeMoverWhoseOutlineFollowsItsMembersIsMadeAgainWhereTheyStand) {
  const std::vector<TRealPoint> square = {{120, 120}, {140, 120}, {140, 140}, {120, 140}};
  auto *holder = Holder<THolderFollowsMembers>(square, square);
  TAnimatex *anim = Played(holder, {100, 0});
  auto *mover = dynamic_cast<THolderFollowsMembers *>(anim->Player()->Current());
  ASSERT_NE(mover, nullptr);
  ASSERT_EQ(PoolOf(mover).size(), 1u);
  TCommonObj *moving = PoolOf(mover)[0];
  const auto picture = [mover] {
    TBitmap page(400, 300);
    page.Canvas().Brush().SetColor(clWhite);
    page.Canvas().FillRect(Rect(0, 0, 400, 300));
    mover->Maker()->Paint(page.Canvas());
    return page.Image();
  };
  for (int tick = 1; tick <= 3; ++tick) {
    SCOPED_TRACE(tick);
    mover->ReMade = 0;
    Tick(anim);
    // Each 10-pixel move sets the member on the next step of 20.
    EXPECT_EQ(mover->ReMade, 2);
    EXPECT_EQ(moving->BoundsRect().Left, 120 + 20 * tick);
    const TRect at = mover->BoundsRect();
    const std::vector<TRealPoint> outline = mover->Polygon();
    const QImage shown = picture();
    EXPECT_EQ(at.TopLeft(), moving->BoundsRect().TopLeft());
    TSprite *sprite = SpriteList(TCoreContext::Get()).FindSprite(mover);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->DrawRect, InflateRect(at, 1));
    // A full make changes nothing more.
    mover->Maker()->SetCenter();
    mover->ReMake();
    mover->Maker()->SetCenter();
    EXPECT_EQ(mover->BoundsRect(), at);
    EXPECT_EQ(mover->Polygon(), outline);
    EXPECT_EQ(picture(), shown);
  }
  RunOut(anim);
}

} // namespace
} // namespace lumora::test
