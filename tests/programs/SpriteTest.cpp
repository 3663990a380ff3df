// The sprite's animation driven by the action timer's clock: how many
// ticks a move, a turn and a pause take, where the target ends, the work
// space, collisions with other sprites' targets, and which ends hand over
// to the next block.
#include <QImage>
#include <cmath>
#include <gtest/gtest.h>

#include "core/geometry/Geometry.h"
#include "core/model/NullObj.h"
#include "platform/graphics/Canvas.h"
#include "programs/ActCollision.h"
#include "tests/programs/ProgramsFixture.h"

namespace lumora::test {
namespace {

class SpriteTest : public ProgramsFixture {
protected:
  // A block on aSprite moving forward by aDistance.
  TActBlock *Forward(TActSprite *aSprite, double aDistance, TComType aExtra = {}) {
    TActBlock *block = Block(aSprite);
    block->Commands()->Command = TComType{coMove_For} + aExtra;
    block->Commands()->MoveVal = aDistance;
    return block;
  }
  // Runs aBlock as part of a chain (as a launcher or the previous block
  // starts it).
  bool RunInChain(TActBlock *aBlock) {
    std::unique_ptr<TNullObj> start = NewObject<TNullObj>(TPoint{0, 0});
    TCircuit circuit = std::make_unique<TObjList>();
    circuit->push_back(start.get());
    circuit->push_back(start.get());
    return aBlock->Ex()->Exec(circuit, nullptr);
  }
  static void Click(TActBlock *aBlock) { aBlock->Ex()->ExecRoot(TPoint{10, 10}); }
};

TEST_F(SpriteTest, HundredPixelsForwardTakes22TicksAndEndsExactly) {
  TTestRect *target = Target(100, 300);
  TActSprite *sprite = Sprite(target);
  Click(Forward(sprite, 100));
  TActProc *proc = sprite->Proc();
  ASSERT_NE(proc->Timer(), nullptr);
  EXPECT_EQ(proc->Timer()->Interval(), 32u);
  EXPECT_EQ(proc->Timer()->StopCount(), 22);
  EXPECT_NEAR(proc->AnimRate(), 1 / (714.2857142857143 / 32), 1e-12);
  // Half way the target is on its way up.
  for (int i = 0; i < 11; ++i)
    Tick(sprite);
  EXPECT_NEAR(TopLeft(target).ry, 300 - 100 * 11 / 22.3214, 0.01);
  EXPECT_EQ(RunOut(sprite) + 11, 22);
  EXPECT_EQ(TopLeft(target).rx, 100);
  EXPECT_EQ(TopLeft(target).ry, 200);
}

TEST_F(SpriteTest, TicksOfMovesTurnsAndPauses) {
  struct TCase {
    const char *name;
    TComType command;
    double haltTime;
    int ticks;
    uint32_t interval;
  } cases[] = {
      {"no move or turn", {coTitle}, 0, 3, 32},
      {"pause of 0 s", {coHalt}, 0, 1, 50},
      {"pause of -2 s", {coHalt}, -2, 40, 50},
      {"pause of 1 s", {coHalt}, 1, 20, 50},
      // A turn of a quarter in 250 ms and a move of 10 px in 71 ms: the
      // longer decides.
      {"move and turn", {coMove_For, coRotate}, 0, 8, 32},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.name);
    TTestRect *target = Target(100, 300);
    TActSprite *sprite = Sprite(target);
    TActBlock *block = Block(sprite);
    block->Commands()->Command = c.command;
    block->Commands()->HaltTime = c.haltTime;
    block->Commands()->MoveVal = 10;
    // A turn angle counts even without coRotate: only this case has one.
    block->Commands()->aglVal = c.command.Contains(coRotate) ? kPi / 2 : 0;
    Click(block);
    ASSERT_NE(sprite->Proc()->Timer(), nullptr);
    EXPECT_EQ(sprite->Proc()->Timer()->Interval(), c.interval);
    int ticks = 0;
    while (sprite->Proc()->Timer() && ticks < 1000) {
      Tick(sprite, c.interval);
      ++ticks;
    }
    EXPECT_EQ(ticks, c.ticks);
  }
}

TEST_F(SpriteTest, MoveAndTurnEndTogether) {
  TTestRect *target = Target(100, 300);
  TActSprite *sprite = Sprite(target);
  TActBlock *block = Block(sprite);
  block->Commands()->Command = {coMove_For, coRotate};
  block->Commands()->MoveVal = 10;
  block->Commands()->aglVal = kPi / 2;
  Click(block);
  RunOut(sprite);
  // Turned a quarter clockwise: the first edge points down.
  EXPECT_NEAR(target->GetObjAngle(), 90, 1e-6);
}

TEST_F(SpriteTest, TargetStaysInTheWorkSpace) {
  TTestRect *target = Target(900, 300);
  TActSprite *sprite = Sprite(target);
  TActBlock *block = Block(sprite);
  block->Commands()->Command = {coMove_Lft}; // to the target's right
  block->Commands()->MoveVal = 100;
  Click(block);
  RunOut(sprite);
  EXPECT_EQ(TopLeft(target).rx, 920); // its right edge on the space's
  EXPECT_EQ(TopLeft(target).ry, 300);
}

TEST_F(SpriteTest, SpeedZeroIsRefused) {
  TTestRect *target = Target(100, 300);
  TActSprite *sprite = Sprite(target);
  TActBlock *block = Forward(sprite, 100);
  block->Commands()->xySpeed = 0;
  EXPECT_FALSE(block->Work()->WorkExec()->ActExec(sprite));
  EXPECT_EQ(sprite->Proc()->Timer(), nullptr);
  block->Commands()->Command = {coRotate};
  block->Commands()->aglVal = 1;
  block->Commands()->aglSpeed = 0;
  EXPECT_FALSE(block->Work()->WorkExec()->ActExec(sprite));
  EXPECT_EQ(sprite->Proc()->Timer(), nullptr);
}

// A reference point beyond the target's points is its point 0, in turns
// and for the centre alike.
TEST_F(SpriteTest, ReferencePointBeyondThePointsIsPointZero) {
  TTestRect *target = Target(100, 300);
  TActSprite *sprite = Sprite(target);
  sprite->ActParam.Value = 99;
  EXPECT_EQ(sprite->Center().rx, 100);
  EXPECT_EQ(sprite->Center().ry, 300);
  TActBlock *block = Block(sprite);
  block->Commands()->Command = {coRotate};
  block->Commands()->aglVal = kPi / 2;
  Click(block);
  RunOut(sprite);
  EXPECT_NEAR(TopLeft(target).rx, 100, 1e-6);
  EXPECT_NEAR(TopLeft(target).ry, 300, 1e-6);
  EXPECT_NEAR(target->Polygon()[1].rx, 100, 1e-6); // (140, 300) turned about point 0
  EXPECT_NEAR(target->Polygon()[1].ry, 340, 1e-6);
}

// The mover heads up into another sprite's target; that sprite's ratio R
// decides: below 0 it passes, 0 stops it (back to its start only within
// 9 px), above 0 sends it back. No stop starts the next block.
TEST_F(SpriteTest, CollisionsByTheOtherSpritesRatio) {
  struct TCase {
    double ratio;
    double otherTop; // the other target's top; the mover starts at 300
    double endTop;   // < 0: stopped somewhere between
  } cases[] = {
      {-1, 200, 90}, // passes through, and the next block runs
      {0, 256, 300}, // hit at once: back at its start
      {0, 160, -1},  // hit after 100 px... stops where it is
      {2, 160, 300}, // always back
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(testing::Message() << "R " << c.ratio << " other at " << c.otherTop);
    TTestRect *mover = Target(100, 300);
    TActSprite *sprite = Sprite(mover);
    Sprite(Target(100, c.otherTop), c.ratio);
    TActBlock *first = Forward(sprite, 200);
    TActBlock *next = Forward(sprite, 10);
    first->LinkBlock(next);
    ASSERT_TRUE(RunInChain(first));
    RunOut(sprite);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(sprite->Proc()->Timer(), nullptr);
    if (c.endTop >= 0)
      EXPECT_NEAR(TopLeft(mover).ry, c.endTop, 0.01);
    else {
      EXPECT_LT(TopLeft(mover).ry, 300 - 9);
      EXPECT_GT(TopLeft(mover).ry, 100);
    }
    ClearObjects();
  }
}

TEST_F(SpriteTest, ParallelPauseHandsOverParallelMoveDoesNot) {
  for (const TAct first : {coHalt, coMove_For}) {
    SCOPED_TRACE(first == coHalt ? "pause" : "move");
    TTestRect *target = Target(100, 300);
    TActSprite *sprite = Sprite(target);
    TActBlock *block = Block(sprite);
    block->Commands()->Command = {first, coParable};
    block->Commands()->MoveVal = 10;
    TActBlock *next = Forward(sprite, 50);
    block->LinkBlock(next);
    ASSERT_TRUE(RunInChain(block));
    // Ticks run on through every block the chain starts.
    RunOut(sprite);
    EXPECT_EQ(TopLeft(target).ry, first == coHalt ? 250 : 290);
    ClearObjects();
  }
}

TEST_F(SpriteTest, ClosingTheSpriteStopsAtTheNextTickWithoutHandingOver) {
  TTestRect *target = Target(100, 300);
  TActSprite *sprite = Sprite(target);
  TActBlock *block = Forward(sprite, 100);
  TActBlock *next = Forward(sprite, 10);
  block->LinkBlock(next);
  Click(block);
  Tick(sprite);
  sprite->Close();
  Tick(sprite);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(sprite->Proc()->Timer(), nullptr);
  EXPECT_GT(TopLeft(target).ry, 200);
}

TEST_F(SpriteTest, TraceRecordsTheReferencePointOnlyWhenAsked) {
  TTestRect *target = Target(100, 300);
  TActSprite *sprite = Sprite(target);
  Click(Forward(sprite, 100));
  RunOut(sprite);
  ASSERT_NE(sprite->Proc()->ActTrace(), nullptr);
  EXPECT_TRUE(sprite->Proc()->ActTrace()->Lines().empty());
  sprite->ActParam.ExeType.Include(exTrace);
  sprite->ActParam.Value = 0;
  Click(blocks_.back().get());
  RunOut(sprite);
  ASSERT_EQ(sprite->Proc()->ActTrace()->Lines().size(), 1u);
  const std::vector<TRealPoint> &points = sprite->Proc()->ActTrace()->Lines()[0].FTracePoint;
  ASSERT_GE(points.size(), 2u);
  // A straight run up keeps only its ends.
  EXPECT_LE(points.size(), 3u);
  EXPECT_EQ(points.front().ry, 200);
  EXPECT_EQ(points.back().rx, 100);
}

// The icon's label "Sprite" is laid out for a small font: with a larger
// canvas font it is drawn smaller, so that it ends inside the icon's frame,
// and the canvas keeps its font.
TEST_F(SpriteTest, TheLabelEndsInsideTheIconWhateverTheCanvasFont) {
  std::unique_ptr<TActSprite> sprite = NewObject<TActSprite>();
  sprite->SetBCenter({60, 40});
  const TRect icon = sprite->IconRect({60, 40});
  for (const int height : {-11, -16, -24}) {
    QImage image(120, 80, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
      TCanvas canvas(&image);
      canvas.Font().SetHeight(height);
      sprite->DrawObj(canvas);
      EXPECT_EQ(canvas.Font().Height(), height);
    }
    int inside = 0, outside = 0;
    for (int y = icon.Top + 1; y < icon.Bottom - 1; ++y) {
      for (int x = icon.Left + 1; x < icon.Right - 1; ++x)
        inside += image.pixelColor(x, y) != Qt::white;
      for (int x = icon.Right; x < image.width(); ++x)
        outside += image.pixelColor(x, y) != Qt::white;
    }
    EXPECT_GT(inside, 20) << "the label is drawn at height " << height;
    EXPECT_EQ(outside, 0) << "the label runs out of the icon at height " << height;
  }
}

} // namespace
} // namespace lumora::test
