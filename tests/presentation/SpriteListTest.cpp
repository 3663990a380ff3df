// The sprite layer on a presentation page: the back and compose pictures
// live from the first sprite to the last; a tick shows only the sprites'
// old and new rectangles, and a frame only as a whole; a moving object
// stays under what lies in front of it and a see-through one is blended
// with what lies under it; a compose draws only the sprites that changed
// and those they meet; an object shown in front of all while sprites run
// is drawn over them; a trace sprite covers its pen square; an object the
// page shows is not drawn, but what lies in front of it follows it, made
// once for the objects moved together; an object freed is forgotten by the
// sprites that redrew it.
#include <QCoreApplication>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "core/drawable/RepreContnr.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/MakeInfo.h"
#include "core/support/RectOps.h"
#include "platform/system/Exception.h"
#include "platform/system/TickClock.h"
#include "platform/ui/MessageBox.h"
#include "presentation/SpriteList.h"
#include "shell/timer/AmmTimer.h"
#include "tests/presentation/ExecFixture.h"
#include "tests/support/MessageBoxes.h"
#include "tests/support/StartedContext.h"
#include "tests/support/TickClocks.h"

namespace lumora::test {

// A figure whose linked object is set by the test (a trace recorder).
class TTracedRect : public TTestRect {
  LUMORA_OBJECT(TTracedRect, TTestRect)
public:
  static TObjInfo GetObjInfo() {
    TObjInfo info = TTestRect::GetObjInfo();
    info.IndexNo = -1;
    info.Name = QStringLiteral("テスト軌跡矩形");
    return info;
  }
  TCommonObj *GetLinkedObj() override { return Trace; }
  TCommonObj *Trace = nullptr;

protected:
  TTracedRect() : TTestRect(DefaultParam(QStringLiteral("テスト軌跡矩形"))) {}
};

// A figure that counts its re-makes.
class TRemadeRect : public TTestRect {
  LUMORA_OBJECT(TRemadeRect, TTestRect)
public:
  static TObjInfo GetObjInfo() {
    TObjInfo info = TTestRect::GetObjInfo();
    info.IndexNo = -1;
    info.Name = QStringLiteral("テスト再作成矩形");
    return info;
  }
  void ReMake() override {
    ++Remakes;
    if (Fails) throw Exception(QStringLiteral("再作成できません"));
    TTestRect::ReMake();
  }
  int Remakes = 0;
  bool Fails = false;

protected:
  TRemadeRect() : TTestRect(DefaultParam(QStringLiteral("テスト再作成矩形"))) {}
};

namespace {

constexpr int kWidth = 400, kHeight = 300;
constexpr TColor kWhite = 0xFFFFFF;
constexpr TColor kGreen = 0x00C000;
constexpr TColor kYellow = 0x00FFFF;

class SpriteListTest : public ExecBookFixture {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ExecBookFixture::SetUp());
    ObjClassList().Add<TTracedRect>();
    ObjClassList().Add<TExTestHolder>();
    ObjClassList().Add<TRemadeRect>();
    MakeBook(2, kWidth, kHeight);
    page_ = Page(1);
    // A white page of its own, without the common page under it.
    page_->Param.Coating = true;
    page_->Param.FaceColor = kWhite;
    TMakeInfo2::Get().RootObj = [this] { return page_; };
    base_.resize(kWidth, kHeight);
    layer_ = std::make_unique<TSpriteList>(TCoreContext::Get(), &base_);
    layer_->SetClock(&clock_);
    layer_->OnPaint = [this](TCanvas &, const TRect &aRect) { shown_.push_back(aRect); };
  }
  void TearDown() override {
    layer_.reset();
    TMakeInfo2::Get().RootObj = nullptr;
    ExecBookFixture::TearDown();
  }

  // A figure of aFace in layer aLayer on the page, in front of those
  // placed before in the same layer.
  template <class T = TTestRect>
  T *Figure(double x, double y, double w, double h, TColor aFace = kFace, uint8_t aLayer = 0) {
    std::unique_ptr<T> made = NewObject<T>();
    made->ReName(0);
    made->Param.Layer = aLayer;
    made->Param.ActType = {atShow, atDrag};
    made->Param.FaceColor = aFace;
    auto *obj = static_cast<T *>(page_->AddObj(std::move(made)));
    obj->Place({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
    obj->SetVisible(true);
    return obj;
  }
  // A composite on the page, and a member of it.
  TExTestHolder *Holder(double x, double y, double w, double h) {
    auto *holder = static_cast<TExTestHolder *>(page_->AddObj(NewObject<TExTestHolder>()));
    holder->Param.ActType = {atShow, atDrag};
    holder->Place({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
    return holder;
  }
  template <class T>
  T *Member(TExTestHolder *aHolder, double x, double y, double w, double h, TColor aFace) {
    std::unique_ptr<T> made = NewObject<T>();
    made->Param.FaceColor = aFace;
    auto *obj = static_cast<T *>(aHolder->AddObj(std::move(made)));
    obj->Place({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
    return obj;
  }
  // Moves aObj by (dx, dy) and composes the next frame, after showing the
  // pending one.
  void Step(TCommonObj *aObj, double dx, double dy) {
    TickByTimer();
    aObj->Move(TRealPoint{dx, dy}, nullptr, true);
    layer_->MoveSprite(aObj);
  }
  // One tick through the compose timer's own handler.
  void TickByTimer() {
    ASSERT_NE(layer_->AnimTimer(), nullptr);
    clock_.now += 16;
    layer_->AnimTimer()->OnTimer()(layer_->AnimTimer());
  }
  TColor Temp(int x, int y) const { return layer_->TempImage()->Pixel(x, y); }
  TColor Back(int x, int y) const { return layer_->BackImage()->Pixel(x, y); }

  TExecPage *page_ = nullptr;
  QWidget base_;
  TManualClock clock_{1000};
  std::unique_ptr<TSpriteList> layer_;
  std::vector<TRect> shown_;
};

// ---- Life of the layer ----

TEST_F(SpriteListTest, PicturesLiveFromTheFirstSpriteToTheLast) {
  TTestRect *a = Figure(20, 20, 60, 40);
  TTestRect *b = Figure(200, 20, 60, 40, kGreen);
  // Nothing set up: Start and frames do nothing.
  layer_->Start(a);
  layer_->MoveSprite(a);
  layer_->RePaintBack(a);
  EXPECT_FALSE(layer_->Active());
  EXPECT_EQ(layer_->AnimTimer(), nullptr);
  EXPECT_EQ(layer_->BackImage(), nullptr);
  EXPECT_EQ(layer_->Count(), 0);

  layer_->AddSprite(a);
  ASSERT_TRUE(layer_->Active());
  ASSERT_NE(layer_->AnimTimer(), nullptr);
  EXPECT_EQ(layer_->AnimTimer()->Interval(), 16u);
  EXPECT_LT(layer_->AnimTimer()->StopCount(), 0); // endless
  ASSERT_NE(layer_->BackImage(), nullptr);
  ASSERT_NE(layer_->TempImage(), nullptr);
  EXPECT_EQ(layer_->BackImage()->Width(), kWidth);
  EXPECT_EQ(layer_->BackImage()->Height(), kHeight);
  EXPECT_EQ(layer_->TempImage()->Width(), kWidth);
  EXPECT_EQ(layer_->TempImage()->Height(), kHeight);
  // The back holds the page without the sprite, the compose picture both.
  EXPECT_EQ(Back(50, 40), kWhite);
  EXPECT_EQ(Temp(50, 40), kFace);
  EXPECT_EQ(Back(230, 40), kGreen);
  EXPECT_EQ(Temp(230, 40), kGreen);
  // A second sprite leaves the back without both.
  layer_->AddSprite(b);
  EXPECT_EQ(layer_->Count(), 2);
  EXPECT_EQ(Back(230, 40), kWhite);
  EXPECT_EQ(Temp(230, 40), kGreen);

  layer_->RemoveSprite(a);
  EXPECT_TRUE(layer_->Active());
  EXPECT_EQ(layer_->Count(), 1);
  layer_->RemoveSprite(b);
  EXPECT_FALSE(layer_->Active());
  EXPECT_EQ(layer_->AnimTimer(), nullptr);
  EXPECT_EQ(layer_->BackImage(), nullptr);
  EXPECT_EQ(layer_->TempImage(), nullptr);
  EXPECT_TRUE(layer_->FrontList().empty());
  layer_->RemoveSprite(b); // nothing left to remove
  layer_->Start(nullptr);
  EXPECT_FALSE(layer_->Active());
}

TEST_F(SpriteListTest, EndDragPaintsTheObjectIntoThePageAgain) {
  TTestRect *a = Figure(20, 20, 60, 40);
  TTestRect *b = Figure(200, 20, 60, 40, kGreen);
  layer_->StartDrag(a);
  layer_->AddSprite(b);
  EXPECT_EQ(layer_->Draging(), a);
  Step(a, 0, 100);
  layer_->EndDrag(a);
  EXPECT_EQ(layer_->Draging(), nullptr);
  EXPECT_EQ(layer_->FindSprite(a), nullptr);
  ASSERT_TRUE(layer_->Active());
  // The dropped object is part of the back at its new place, and its old
  // place shows the page on both pictures.
  EXPECT_EQ(Back(50, 140), kFace);
  EXPECT_EQ(Temp(50, 140), kFace);
  EXPECT_EQ(Back(50, 40), kWhite);
  EXPECT_EQ(Temp(50, 40), kWhite);
  // With the last sprite the layer stops.
  layer_->EndDrag(b);
  EXPECT_FALSE(layer_->Active());
}

// ---- Ticks ----

TEST_F(SpriteListTest, TickShowsTheOldAndNewRectanglesOfEachFrameOnce) {
  TTestRect *a = Figure(20, 20, 60, 40);
  layer_->StartDrag(a);
  const TRect first = layer_->FindSprite(a)->DrawRect;
  EXPECT_EQ(first, InflateRect(a->BoundsRect(), 1));
  TickByTimer();
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0], first);
  // Nothing new: nothing is shown.
  TickByTimer();
  EXPECT_EQ(shown_.size(), 1u);

  a->Move(TRealPoint{100, 50}, nullptr, true);
  layer_->MoveSprite(a);
  const TRect second = InflateRect(a->BoundsRect(), 1);
  // A frame is not composed over one still pending.
  a->Move(TRealPoint{100, 0}, nullptr, true);
  layer_->MoveSprite(a);
  EXPECT_EQ(Temp(150, 90), kFace);
  EXPECT_NE(Temp(250, 90), kFace);
  layer_->Tick();
  ASSERT_EQ(shown_.size(), 2u);
  EXPECT_EQ(shown_[1], UnionRect(first, second));
  // The old place shows the page again.
  EXPECT_EQ(Temp(50, 40), kWhite);
}

TEST_F(SpriteListTest, AFrameReachesTheScreenOnlyAsAWhole) {
  TTestRect *a = Figure(20, 20, 60, 40);
  TTestRect *b = Figure(200, 20, 60, 40, kGreen);
  layer_->AddSprite(a);
  layer_->AddSprite(b);
  layer_->Start(a);
  TickByTimer();
  ASSERT_EQ(layer_->Sprite(0)->Target, a);
  struct Case {
    const char *name;
    bool first, second;
    size_t painted;
  };
  for (const Case c : {Case{"both new", true, true, 2}, Case{"only the first", true, false, 1},
                       Case{"only the second", false, true, 0}, Case{"none", false, false, 0}}) {
    SCOPED_TRACE(c.name);
    shown_.clear();
    layer_->Sprite(0)->NeedShow = c.first;
    layer_->Sprite(1)->NeedShow = c.second;
    TickByTimer();
    EXPECT_EQ(shown_.size(), c.painted);
    // Shown or skipped, the frame is done with.
    EXPECT_FALSE(layer_->Sprite(0)->NeedShow);
    EXPECT_FALSE(layer_->Sprite(1)->NeedShow);
  }
  // A stalled sprite holds the other's frame back: no new frame is made
  // while any is pending.
  layer_->Sprite(1)->NeedShow = true;
  a->Move(TRealPoint{0, 100}, nullptr, true);
  layer_->MoveSprite(a);
  EXPECT_EQ(Temp(50, 140), kWhite);
}

// ---- Pixels ----

TEST_F(SpriteListTest, AMovingObjectStaysUnderWhatLiesInFrontOfIt) {
  TTestRect *mover = Figure(10, 100, 60, 40, kGreen);
  TTestRect *front = Figure(100, 80, 80, 80, kYellow);
  layer_->StartDrag(mover);
  bool wasUnder = false;
  for (int step = 1; step <= 12; ++step) {
    SCOPED_TRACE(step);
    Step(mover, 15, 0);
    const TRect m = mover->BoundsRect();
    const bool under = RectsIntersect(InflateRect(m, 1), front->BoundsRect());
    wasUnder = wasUnder || under;
    // The front figure keeps its inside in every frame; the mover shows
    // beside it.
    EXPECT_EQ(Temp(140, 120), kYellow);
    if (m.Left + 5 < 100) EXPECT_EQ(Temp(m.Left + 5, 120), kGreen);
    if (m.Right - 5 > 180) EXPECT_EQ(Temp(m.Right - 5, 120), kGreen);
    const auto &redrawn = layer_->FindSprite(mover)->Redrawn();
    EXPECT_EQ(std::count(redrawn.begin(), redrawn.end(), front), under ? 1 : 0);
  }
  EXPECT_TRUE(wasUnder);
  EXPECT_GT(mover->BoundsRect().Left, 180);
  // Nothing of the mover stays behind.
  EXPECT_EQ(Temp(40, 120), kWhite);
  EXPECT_EQ(Temp(140, 120), kYellow);
}

TEST_F(SpriteListTest, ASeeThroughObjectIsBlendedWithWhatLiesUnderIt) {
  Figure(100, 100, 100, 100, kGreen);
  TTestRect *glass = Figure(20, 120, 60, 40, kYellow);
  glass->Param.Transparency = 40;
  glass->ReMake();
  layer_->StartDrag(glass);
  // dest := src + (dest - src) x percent / 100 per channel, the object the
  // source and what lies under it the destination.
  const auto blend = [](TColor under, TColor over, int percent) {
    TColor r = 0;
    for (int shift : {0, 8, 16}) {
      const int d = int(under >> shift & 0xFF), s = int(over >> shift & 0xFF);
      r |= TColor(s + (d - s) * percent / 100) << shift;
    }
    return r;
  };
  const auto near = [](TColor a, TColor b) {
    for (int shift : {0, 8, 16})
      if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 2) return false;
    return true;
  };
  for (int step = 0; step < 6; ++step) {
    SCOPED_TRACE(step);
    const TRect m = glass->BoundsRect();
    const int x = m.Left + 30, y = m.Top + 20;
    const TColor under = x >= 101 && x < 199 ? kGreen : kWhite;
    EXPECT_PRED2(near, Temp(x, y), blend(under, kYellow, 40)) << std::hex << Temp(x, y);
    Step(glass, 20, 0);
  }
}

// What lies under a see-through object in front does not change between
// the sprites' fronts of one frame: it is made once for all of them, and
// the frame shows it over each.
TEST_F(SpriteListTest, ASeeThroughObjectInFrontIsMadeOnceAFrame) {
  TTestRect *left = Figure(20, 100, 60, 40, kGreen);
  TTestRect *right = Figure(200, 100, 60, 40, kGreen);
  TExTestHolder *group = Holder(20, 200, 240, 40);
  Member<TTestRect>(group, 20, 200, 40, 40, kGreen);
  Member<TTestRect>(group, 220, 200, 40, 40, kGreen);
  auto *glass = Figure<TRemadeRect>(40, 80, 200, 180, kYellow);
  glass->Param.Transparency = 40;
  glass->ReMake();
  layer_->StartDrag(left);
  layer_->AddSprite(right);
  layer_->AddSprite(group);
  ASSERT_EQ(layer_->Count(), 3);
  for (int step = 1; step <= 4; ++step) {
    SCOPED_TRACE(step);
    TickByTimer();
    for (TCommonObj *o : {static_cast<TCommonObj *>(left), static_cast<TCommonObj *>(right),
                          static_cast<TCommonObj *>(group)})
      o->Move(TRealPoint{5, 0}, nullptr, true);
    glass->Remakes = 0;
    layer_->MoveSprite(left);
    // Three sprites, the composite's two members and the composite itself
    // each under it: made once.
    EXPECT_EQ(glass->Remakes, 1);
    for (TCommonObj *o : {static_cast<TCommonObj *>(left), static_cast<TCommonObj *>(right),
                          static_cast<TCommonObj *>(group)}) {
      const auto &redrawn = layer_->FindSprite(o)->Redrawn();
      EXPECT_GE(std::count(redrawn.begin(), redrawn.end(), glass), 1);
    }
    // The glass keeps its tint over the movers and beside them.
    const TColor overMover = Temp(left->BoundsRect().Left + 30, 120);
    const TColor overPage = Temp(140, 170);
    EXPECT_NE(overMover, kGreen);
    EXPECT_NE(overMover, kYellow);
    EXPECT_NE(overPage, kWhite);
    EXPECT_NE(overPage, kYellow);
    EXPECT_NE(overMover, overPage);
  }
  // What the sprites share lives only for a frame.
  for (int i = 0; i < layer_->Count(); ++i)
    EXPECT_EQ(layer_->Sprite(i)->Memo, nullptr);
}

// Sprites that stand as they were, with nothing changed where they stand,
// keep their pixels: a compose draws those moved or changed and those
// standing where these were or now are, and the frame still shows them all.
TEST_F(SpriteListTest, AComposeDrawsOnlyTheSpritesThatChangedAndThoseTheyMeet) {
  TTestRect *mover = Figure(20, 20, 60, 40);
  TTestRect *still = Figure(300, 200, 60, 40, kGreen);
  TTestRect *neighbour = Figure(100, 20, 60, 40, kYellow);
  auto *glass = Figure<TRemadeRect>(280, 180, 100, 80, kYellow);
  glass->Param.Transparency = 40;
  glass->ReMake();
  const auto shownTint = [&] { return Temp(290, 190); };
  layer_->StartDrag(mover);
  layer_->AddSprite(still);
  layer_->AddSprite(neighbour);
  ASSERT_EQ(layer_->Count(), 3);
  // Anything else that touched the pictures: every sprite is drawn once.
  Step(mover, 1, 0);
  EXPECT_EQ(layer_->LastComposed(), 3);
  const TColor tint = shownTint();
  const TColor overStill = Temp(330, 220);
  ASSERT_NE(overStill, tint);

  struct Case {
    const char *name;
    double dx;
    int drawn;
  };
  // Told moved; then moved against the neighbour (whose area it now
  // restores); then told moved without moving.
  for (const Case c :
       {Case{"apart", 5, 1}, Case{"against the neighbour", 40, 2}, Case{"not moved", 0, 2}}) {
    SCOPED_TRACE(c.name);
    glass->Remakes = 0;
    Step(mover, c.dx, 0);
    EXPECT_EQ(layer_->LastComposed(), c.drawn);
    // The see-through object over the still sprite is not made again, and
    // the still sprite keeps its pixels under it.
    EXPECT_EQ(glass->Remakes, 0);
    EXPECT_EQ(Temp(330, 220), overStill);
    EXPECT_EQ(shownTint(), tint);
    EXPECT_EQ(Temp(120, 40), kYellow);
    EXPECT_EQ(Temp(mover->BoundsRect().Left + 5, 40), kFace);
    // The frame reaches the screen with every sprite's area.
    shown_.clear();
    TickByTimer();
    EXPECT_EQ(shown_.size(), 3u);
  }
  // A sprite moved without being told (several moved, one told) is drawn
  // as well, and so is the see-through object over it.
  still->Move(TRealPoint{5, 0}, nullptr, true);
  glass->Remakes = 0;
  Step(mover, 5, 0);
  EXPECT_EQ(glass->Remakes, 1);
  EXPECT_EQ(Temp(362, 220), overStill);
  EXPECT_EQ(Temp(302, 220), tint);
  // The page's picture changed: the next compose draws every sprite.
  layer_->RePaintBack(glass);
  Step(mover, 5, 0);
  EXPECT_EQ(layer_->LastComposed(), 3);
}

// An object that the page shows where it moves (an animation's mover) is
// not drawn by the layer: where the layer drew it before, the compose
// picture holds the back, and no frame reaches the screen through the
// layer. The see-through object in front is made again while the object
// moves under it, and once more when it has left.
TEST_F(SpriteListTest, AnObjectThePageShowsIsNotDrawnButWhatLiesInFrontFollowsIt) {
  TTestRect *mover = Figure(20, 100, 60, 40, kGreen);
  auto *glass = Figure<TRemadeRect>(100, 80, 80, 80, kYellow);
  glass->Param.Transparency = 40;
  glass->ReMake();
  layer_->AddSprite(mover);
  layer_->Start(nullptr);
  ASSERT_EQ(Temp(30, 120), kGreen);
  struct Case {
    const char *name;
    double dx;
    int remakes;
  };
  for (const Case c : {Case{"apart", 5, 0}, Case{"under", 60, 1}, Case{"along", 10, 1},
                       Case{"out", 120, 1}, Case{"away", 10, 0}}) {
    SCOPED_TRACE(c.name);
    mover->Move(TRealPoint{c.dx, 0}, nullptr, true);
    glass->Remakes = 0;
    layer_->MoveOnPage(mover);
    EXPECT_EQ(glass->Remakes, 0);
    layer_->SettleFronts();
    EXPECT_EQ(glass->Remakes, c.remakes);
    const auto &redrawn = layer_->FindSprite(mover)->Redrawn();
    EXPECT_EQ(std::count(redrawn.begin(), redrawn.end(), glass),
              RectsIntersect(InflateRect(mover->BoundsRect(), 1), glass->BoundsRect()) ? 1 : 0);
    EXPECT_EQ(Temp(30, 120), kWhite);
    EXPECT_EQ(Temp(mover->BoundsRect().Left + 3, 120), Back(mover->BoundsRect().Left + 3, 120));
    shown_.clear();
    TickByTimer();
    EXPECT_TRUE(shown_.empty());
  }
  // A compose after it draws the object where it now stands.
  Step(mover, 5, 0);
  EXPECT_EQ(Temp(mover->BoundsRect().Left + 3, 120), kGreen);
}

// Objects the page shows that move together (animations at one tick) share
// the re-make of the see-through object in front of them: it waits for the
// event loop, or for the layer's next use, and is then made once, to the
// same pixels as a re-make from nothing.
TEST_F(SpriteListTest, ObjectsThePageShowsMovedTogetherShareTheRemakeInFront) {
  TTestRect *left = Figure(60, 100, 40, 40, kGreen);
  TTestRect *right = Figure(160, 100, 40, 40, kGreen);
  auto *glass = Figure<TRemadeRect>(40, 80, 200, 100, kYellow);
  glass->Param.Transparency = 40;
  glass->ReMake();
  layer_->AddSprite(left);
  layer_->AddSprite(right);
  layer_->Start(nullptr);
  const auto pictureOf = [&] {
    TBitmap shown(kWidth, kHeight);
    glass->Paint(shown.Canvas());
    shown.Canvas().End();
    return shown.Image();
  };
  const auto moveBoth = [&] {
    for (TCommonObj *o : {static_cast<TCommonObj *>(left), static_cast<TCommonObj *>(right)}) {
      o->Move(TRealPoint{8, 4}, nullptr, true);
      layer_->MoveOnPage(o);
    }
  };
  struct Case {
    const char *name;
    std::function<void()> settle;
  };
  for (const Case &c : {Case{"event loop", [] { QCoreApplication::processEvents(); }},
                        Case{"next use", [&] { layer_->Update(); }}}) {
    SCOPED_TRACE(c.name);
    glass->Remakes = 0;
    moveBoth();
    EXPECT_EQ(glass->Remakes, 0);
    c.settle();
    EXPECT_EQ(glass->Remakes, 1);
    const QImage settled = pictureOf();
    glass->ReMake();
    EXPECT_EQ(settled, pictureOf());
  }
  // A mover whose sprite went before its fronts were made is passed over.
  moveBoth();
  layer_->Stop();
  glass->Remakes = 0;
  QCoreApplication::processEvents();
  EXPECT_EQ(glass->Remakes, 0);
  // Made from the event loop, a re-make that fails is told, not thrown
  // through it.
  layer_->AddSprite(left);
  layer_->Start(nullptr);
  auto box = std::make_unique<TRecordBox>();
  TRecordBox &messages = *box;
  SetMessageBox(std::move(box));
  glass->Fails = true;
  left->Move(TRealPoint{8, 4}, nullptr, true);
  layer_->MoveOnPage(left);
  QCoreApplication::processEvents();
  glass->Fails = false;
  EXPECT_EQ(messages.shown, QStringList{QStringLiteral("再作成できません")});
  SetMessageBox(nullptr);
}

// An object the page shows is made by its sprite as it follows it, unless
// the caller has just made it where it stands; the sprite's area follows
// either way.
TEST_F(SpriteListTest, AMoverMadeJustNowIsNotMadeAgainByItsSprite) {
  struct Case {
    const char *name;
    bool made;
    int remakes;
  };
  for (const Case &c : {Case{"not made", false, 1}, Case{"made just now", true, 0}}) {
    SCOPED_TRACE(c.name);
    auto *mover = Figure<TRemadeRect>(20, 100, 40, 40, kGreen);
    layer_->AddSprite(mover);
    layer_->Start(nullptr);
    mover->Move(TRealPoint{8, 4}, nullptr, true);
    mover->Remakes = 0;
    layer_->MoveOnPage(mover, c.made);
    EXPECT_EQ(mover->Remakes, c.remakes);
    EXPECT_EQ(layer_->FindSprite(mover)->DrawRect, InflateRect(mover->BoundsRect(), 1));
    layer_->Stop();
  }
}

// An object freed while sprites run is no longer painted by a sprite that
// redrew it in front of itself in its last frame.
TEST_F(SpriteListTest, AFreedObjectIsForgottenByTheSpritesThatRedrewIt) {
  TTestRect *mover = Figure(10, 100, 60, 40, kGreen);
  TTestRect *front = Figure(60, 80, 60, 80, kYellow);
  layer_->StartDrag(mover);
  Step(mover, 10, 0);
  const auto &redrawn = layer_->FindSprite(mover)->Redrawn();
  ASSERT_EQ(std::count(redrawn.begin(), redrawn.end(), front), 1);
  layer_->Forget(front);
  EXPECT_TRUE(redrawn.empty());
  page_->Extract(front).reset();
  // Moved away: what the last frame redrew over the sprite and this one
  // does not would be painted again.
  Step(mover, 100, 0);
  EXPECT_EQ(Temp(mover->BoundsRect().Left + 3, 120), kGreen);
}

TEST_F(SpriteListTest, AnObjectShownInFrontOfAllIsDrawnOverTheSprites) {
  TTestRect *mover = Figure(10, 100, 60, 40, kGreen);
  Figure(300, 200, 40, 40);
  layer_->StartDrag(mover);
  const size_t listed = layer_->FrontList().size();
  // An action shows a new object in front of every other.
  TTestRect *shown = Figure(120, 60, 60, 120, kYellow);
  layer_->RePaintBack(shown);
  ASSERT_EQ(layer_->FrontList().size(), listed + 1);
  EXPECT_EQ(layer_->FrontList().back(), shown);
  EXPECT_EQ(Back(150, 70), kYellow);
  EXPECT_EQ(Temp(150, 70), kYellow);
  for (int step = 1; step <= 10; ++step) {
    SCOPED_TRACE(step);
    Step(mover, 15, 0);
    EXPECT_EQ(Temp(150, 120), kYellow);
  }
  EXPECT_EQ(Temp(mover->BoundsRect().Right - 5, 120), kGreen);
  // Hidden again, it leaves the back and the compose picture.
  shown->SetVisible(false);
  layer_->RePaintBack(shown);
  EXPECT_EQ(Back(150, 70), kWhite);
  EXPECT_EQ(Temp(150, 70), kWhite);
}

TEST_F(SpriteListTest, AnObjectShownBehindTheOthersJoinsTheListInPaintOrder) {
  TTestRect *mover = Figure(10, 10, 40, 40, kGreen);
  TTestRect *top = Figure(200, 10, 40, 40, kFace, 20);
  layer_->StartDrag(mover);
  TTestRect *low = Figure(100, 10, 40, 40, kYellow, 5);
  layer_->RePaintBack(low);
  const auto &list = layer_->FrontList();
  const auto at = [&](TCommonObj *o) {
    return std::find(list.begin(), list.end(), o) - list.begin();
  };
  ASSERT_LT(at(low), std::ptrdiff_t(list.size()));
  EXPECT_LT(at(low), at(top));
  EXPECT_EQ(Back(120, 30), kYellow);
}

TEST_F(SpriteListTest, ACompositeMovesWithItsMembersUnderWhatLiesInFront) {
  TExTestHolder *group = Holder(10, 100, 100, 40);
  Member<TTestRect>(group, 10, 100, 40, 40, kGreen);
  TTracedRect *right = Member<TTracedRect>(group, 70, 100, 40, 40, kGreen);
  Figure(150, 80, 60, 80, kYellow);
  layer_->StartDrag(group);
  ASSERT_EQ(layer_->Count(), 1);
  // The back holds neither the composite nor its members.
  EXPECT_EQ(Back(30, 120), kWhite);
  EXPECT_EQ(Back(90, 120), kWhite);
  for (int step = 1; step <= 8; ++step) {
    SCOPED_TRACE(step);
    Step(group, 15, 0);
    const int left = 10 + 15 * step;
    // Beside the figure in front the members show, under it they do not.
    if (left + 20 < 148) EXPECT_EQ(Temp(left + 20, 120), kGreen);
    if (left + 45 < 148) EXPECT_EQ(Temp(left + 45, 120), kWhite); // between them
    EXPECT_EQ(Temp(180, 120), kYellow);
  }
  layer_->RemoveSprite(group);
  EXPECT_FALSE(layer_->Active());

  // A member whose link records a trace moves as a trace sprite of its own,
  // and goes with the composite.
  TTestRect *trace = Figure(300, 250, 10, 10, kYellow);
  trace->Param.ActType = {atShow, awTrace};
  right->Trace = trace;
  EXPECT_EQ(TSpriteList::FindTraced(group), right);
  layer_->StartDrag(group);
  ASSERT_EQ(layer_->Count(), 2);
  EXPECT_NE(dynamic_cast<TTraceSprite *>(layer_->FindSprite(right)), nullptr);
  EXPECT_EQ(dynamic_cast<TTraceSprite *>(layer_->FindSprite(group)), nullptr);
  layer_->RemoveSprite(group);
  EXPECT_EQ(layer_->Count(), 0);
  EXPECT_FALSE(layer_->Active());
}

TEST_F(SpriteListTest, AnExchangedSpriteShowsTheNewObjectInTheOldOnesPlace) {
  TTestRect *a = Figure(20, 20, 60, 40);
  TTestRect *b = Figure(200, 20, 60, 40, kGreen);
  TTestRect *c = Figure(300, 200, 40, 40);
  TTestRect *d = Figure(300, 100, 40, 40);
  // b is the animation's next picture, not shown yet.
  b->SetVisible(false);
  layer_->StartDrag(a);
  TickByTimer();
  const auto &list = layer_->FrontList();
  const auto at = [&](TCommonObj *o) {
    return std::find(list.begin(), list.end(), o) - list.begin();
  };
  const auto slot = at(a);
  TSprite *sprite = layer_->FindSprite(a);
  // An animation turns the picture of a into b.
  b->SetVisible(true);
  layer_->ExchangeSprite(b, a);
  EXPECT_EQ(layer_->FindSprite(b), sprite);
  EXPECT_EQ(layer_->FindSprite(a), nullptr);
  EXPECT_TRUE(sprite->NeedShow);
  EXPECT_EQ(at(b), slot);
  EXPECT_EQ(at(a), std::ptrdiff_t(list.size()));
  EXPECT_EQ(Temp(50, 40), kWhite);
  TickByTimer();
  Step(b, 0, 100);
  EXPECT_EQ(Temp(230, 140), kGreen);
  EXPECT_EQ(Temp(230, 40), kWhite);
  // Without a sprite the erased object leaves the list and the new one
  // becomes a sprite.
  layer_->ExchangeSprite(c, d);
  EXPECT_NE(layer_->FindSprite(c), nullptr);
  EXPECT_EQ(layer_->Count(), 2);
  EXPECT_EQ(at(d), std::ptrdiff_t(list.size()));
}

// ---- Trace sprites ----

TEST_F(SpriteListTest, ATraceSpriteCoversThePenSquareAndRebuildsABackTrace) {
  // Recorders behind and in front of the object, in paint order.
  const auto recorder = [this](uint8_t aLayer) {
    TTestRect *trace = Figure(0, 0, 10, 10, kYellow, aLayer);
    trace->Param.ActType = {atShow, awTrace};
    trace->Param.Width = 6; // pen square: +-4
    return trace;
  };
  TTestRect *behind = recorder(0);
  TTracedRect *mover = Figure<TTracedRect>(100, 100, 40, 40, kGreen, 10);
  TTestRect *inFront = recorder(20);
  EXPECT_EQ(TSpriteList::FindTraced(mover), nullptr);

  for (TTestRect *trace : {behind, inFront}) {
    const bool isBehind = trace == behind;
    SCOPED_TRACE(isBehind ? "behind" : "in front");
    mover->Trace = trace;
    EXPECT_EQ(TSpriteList::FindTraced(mover), mover);
    EXPECT_EQ(TSpriteList::FindTraced(trace), nullptr);
    layer_->StartDrag(mover);
    auto *sprite = dynamic_cast<TTraceSprite *>(layer_->FindSprite(mover));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(layer_->Count(), 1);
    EXPECT_EQ(sprite->Trace(), trace);
    EXPECT_EQ(sprite->NeedBack(), isBehind);
    // The trace point (the recorder's centre) moves with the object.
    for (int step = 1; step <= 3; ++step) {
      SCOPED_TRACE(step);
      const double y = 40.0 * step;
      trace->Place({{300, y}, {310, y}, {310, y + 10}, {300, y + 10}});
      Step(mover, 5, 0);
      const TRect pen{301, 40 * step + 1, 309, 40 * step + 9};
      EXPECT_EQ(UnionRect(sprite->DrawRect, pen), sprite->DrawRect);
      // Behind the object the trace is part of the back as it now is.
      if (isBehind) EXPECT_EQ(Back(305, 40 * step + 5), kYellow);
      EXPECT_EQ(Temp(305, 40 * step + 5), kYellow);
    }
    layer_->RemoveSprite(mover);
    EXPECT_FALSE(layer_->Active());
    trace->Place({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  }
}

} // namespace
} // namespace lumora::test
