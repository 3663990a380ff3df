// Programs started from the start block, the booter and the launcher; the
// binding of the program's sprite along the chain; the motion, setup and
// end blocks; and their stored link tails.
#include <QtMath>
#include <gtest/gtest.h>

#include "core/model/CoreContext.h"
#include "core/model/CustomCompo.h"
#include "core/model/NullObj.h"
#include "core/stream/MetaStream.h"
#include "platform/system/Exception.h"
#include "presentation/ForAction.h"
#include "programs/ActLaunch.h"
#include "programs/ActMotion.h"
#include "tests/programs/ProgramsFixture.h"

namespace lumora::test {
namespace {

// Builds small block chains, clicks them, steps the sprite's timer by hand, and compares
// positions, bindings, running flags and saved bytes. Chains are put together back to front:
// BooterOf links a booter to the first block, then StartOn links a start block to that booter.
// RunOut finishes a move and the posted events carry the run on to the next block, so tests
// alternate the two. Blocks made by Make live in owned_ until TearDown, so a link to an object
// local to a test body has to be cleared before that body ends.
class LaunchTest : public ProgramsFixture {
protected:
  // A registered block of kind T.
  template <class T> T *Make() {
    // Named before it is registered, because the registry is also searched by name. The raw
    // pointer stays good after the move into owned_, since only the unique_ptr moves and not the
    // block.
    auto made = NewObject<T>();
    made->Name = made->CreateName(true);
    ActBlockRegistry(TCoreContext::Get()).AddAct(made.get());
    T *block = made.get();
    owned_.push_back(std::move(made));
    return block;
  }
  // A sprite with a name of its own.
  TActSprite *NamedSprite(TCommonObj *aTarget) {
    TActSprite *sprite = Sprite(aTarget);
    sprite->Name = QStringLiteral("スプライト%1").arg(++sprites_made_);
    return sprite;
  }
  // Counts up for the life of one test, so two sprites of the same test get different names.
  int sprites_made_ = 0;
  // A move block going aDistance forward.
  TActMoverBlock *Mover(double aDistance) {
    TActMoverBlock *mover = Make<TActMoverBlock>();
    mover->Commands()->Command = {coMove_For};
    mover->Commands()->MoveVal = aDistance;
    return mover;
  }
  // start -> booter -> aFirst ... (the chain below is the caller's).
  TActStart *StartOn(TActBooter *aBooter, TActSprite *aSprite) {
    // A null aSprite leaves the start block without a sprite, for tests where the sprite must be
    // found further down the chain.
    TActStart *start = Make<TActStart>();
    EXPECT_TRUE(start->GetLink()->DoLink(aBooter));
    if (aSprite) EXPECT_TRUE(start->GetLink()->DoLink(aSprite));
    return start;
  }
  // Linking also writes the partner's name into Param.Text, which is checked here for each test
  // that builds a chain.
  TActBooter *BooterOf(TActBlock *aFirst) {
    TActBooter *booter = Make<TActBooter>();
    EXPECT_TRUE(booter->GetLink()->DoLink(aFirst));
    EXPECT_EQ(booter->Param.Text, aFirst->Name);
    return booter;
  }
  static void Click(TCommonObj *aBlock) { aBlock->Ex()->ExecRoot(TPoint{10, 10}); }
  // Calls Exec directly with a circuit that already holds two entries, so aBlock runs as a later
  // member of a chain and not as a clicked root. The circuit keeps raw pointers, so the null
  // object must outlive the call.
  static bool RunInChain(TCommonObj *aBlock) {
    std::unique_ptr<TNullObj> start = NewObject<TNullObj>(TPoint{0, 0});
    TCircuit circuit = std::make_unique<TObjList>();
    circuit->push_back(start.get());
    circuit->push_back(start.get());
    return aBlock->Ex()->Exec(circuit, nullptr);
  }
  static QByteArray Save(TCommonObj *aObj) {
    TMetaStream stream;
    aObj->SaveToStream(stream);
    // The byte array copies the stream's memory, which is gone once the function returns.
    return QByteArray(stream.Memory(), int(stream.Size()));
  }
  // The block's own record (without its work's).
  static QByteArray Own(TCustomActBlock *aBlock) {
    TMetaStream stream;
    // The qualified name calls TBalloonMemo's version directly, bypassing any override in the
    // block's class.
    aBlock->TBalloonMemo::SaveToMStream(stream);
    return QByteArray(stream.Memory(), int(stream.Size()));
  }
  static QByteArray Editor(TCustomActBlock *aBlock) {
    TMetaStream stream;
    aBlock->AbSpec()->SaveToStream(stream);
    return QByteArray(stream.Memory(), int(stream.Size()));
  }
  // The eight bytes of the id in the machine's own order. The tails it is compared with have their
  // counts written low byte first, so the tests expect a little-endian machine.
  static QByteArray Id(int64_t aId) { return QByteArray(reinterpret_cast<const char *>(&aId), 8); }
  template <class T> std::unique_ptr<T> Read(const QByteArray &aBytes) {
    auto made = NewObject<T>();
    TMetaStream stream;
    stream.WriteBuffer(aBytes.constData(), aBytes.size());
    // Writing leaves the position at the end, so without this the load would start behind the
    // data.
    stream.SetPosition(0);
    made->LoadFromStream(stream);
    return made;
  }

  std::vector<std::unique_ptr<TCommonObj>> owned_;

  void TearDown() override {
    // Last made, first freed: blocks are freed before what they link to.
    while (!owned_.empty())
      owned_.pop_back();
    // Runs last, so the blocks are already freed when the fixture takes down its own state.
    ProgramsFixture::TearDown();
  }
};

TEST_F(LaunchTest, StartBlockRunsTheWholeChainOnItsSpriteAndTheEndBlockStopsIt) {
  TTestRect *target = Target(100, 300);
  TActSprite *sprite = NamedSprite(target);
  TActSprite *other = NamedSprite(Target(400, 300));
  TActMoverBlock *first = Mover(100);
  TActMoverBlock *second = Mover(50);
  TActTerminate *end = Make<TActTerminate>();
  first->LinkBlock(second);
  second->LinkBlock(end);
  TActStart *start = StartOn(BooterOf(first), sprite);
  EXPECT_EQ(start->Booter()->Name, start->Param.Text);
  EXPECT_EQ(start->Sprite(), sprite);
  // Bound to another sprite beforehand: the click binds its own.
  first->SetActSprite(other);

  Click(start);
  // The sprite is bound to the whole chain before anything moves: the end block already has it
  // although the first move has only begun.
  EXPECT_EQ(first->GetActSprite(), sprite);
  EXPECT_EQ(end->GetActSprite(), sprite);
  // The first block ran as part of a chain (circuit of three entries).
  EXPECT_EQ(static_cast<TActBlockExe *>(first->Ex())->FExecMode, actNormal);
  EXPECT_TRUE(sprite->Running());
  ASSERT_NE(sprite->Proc()->Timer(), nullptr);
  // A second click while it runs starts nothing more.
  Tick(sprite);
  // Height before the second click. Forward means a smaller y, so a lower value after the next
  // tick shows that the move went on and did not begin again.
  const double during = TopLeft(target).ry;
  Click(start);
  Tick(sprite);
  EXPECT_LT(TopLeft(target).ry, during);
  // One round for each move block: the first ends the 100 move and starts the next block, the
  // second ends the 50 move and lets the end block run. The target goes from y 300 to 200 to 150.
  RunOut(sprite);
  QCoreApplication::sendPostedEvents();
  RunOut(sprite);
  QCoreApplication::sendPostedEvents();
  EXPECT_NEAR(TopLeft(target).ry, 150, 0.01);
  EXPECT_EQ(other->Proc()->Timer(), nullptr);
  EXPECT_FALSE(sprite->Running());
}

TEST_F(LaunchTest, WithoutAnEndBlockTheProgramStaysRunningUntilThePageOpensAgain) {
  TTestRect *target = Target(100, 300);
  TActSprite *sprite = NamedSprite(target);
  TActMoverBlock *first = Mover(10);
  TActStart *start = StartOn(BooterOf(first), sprite);
  Click(start);
  RunOut(sprite);
  QCoreApplication::sendPostedEvents();
  EXPECT_NEAR(TopLeft(target).ry, 290, 0.01);
  EXPECT_TRUE(sprite->Running());
  // The move is over, but the sprite's running flag is still set, so this click is ignored and no
  // timer appears.
  Click(start);
  EXPECT_EQ(sprite->Proc()->Timer(), nullptr);
  // Opening the page binds again and clears the flag.
  start->Open(1);
  EXPECT_FALSE(sprite->Running());
  Click(start);
  EXPECT_NE(sprite->Proc()->Timer(), nullptr);
}

TEST_F(LaunchTest, EndBlockRunsTheActionItLinksTo) {
  TTestRect *target = Target(100, 300);
  TActSprite *sprite = NamedSprite(target);
  TTestRect *shown = Target(500, 500);
  shown->SetVisible(false);
  // Held by this test body and not by owned_, so it is freed before the end block that links to
  // it.
  auto action = NewObject<TFor_Action>();
  action->CreateName(true);
  action->ActParam.ExeType = {exShow};
  action->GetLink()->DoLink(shown);
  TActMoverBlock *first = Mover(10);
  TActTerminate *end = Make<TActTerminate>();
  first->LinkBlock(end);
  EXPECT_FALSE(end->GetLink()->CanLink(sprite));
  ASSERT_TRUE(end->GetLink()->CanLink(action.get()));
  end->GetLink()->DoLink(action.get());
  EXPECT_EQ(end->GetLinkedObj(), action.get());
  TActStart *start = StartOn(BooterOf(first), sprite);
  Click(start);
  RunOut(sprite);
  QCoreApplication::sendPostedEvents();
  EXPECT_FALSE(sprite->Running());
  EXPECT_TRUE(shown->Visible());
  // The action dies when this body ends, while the end block lives until TearDown. Without this
  // the block would be left pointing at a freed object.
  end->SetLinkedObj(nullptr);
}

TEST_F(LaunchTest, BindingFindsTheSpriteAlongTheChain) {
  TTestRect *target = Target(100, 300);
  TActSprite *sprite = NamedSprite(target);
  TActMoverBlock *first = Mover(10);
  TActTerminate *end = Make<TActTerminate>();
  first->LinkBlock(end);
  // The end block names the sprite (linked by name, as the registry does).
  end->SetLinkedObj(sprite);
  TActBooter *booter = BooterOf(first);
  TActStart *start = StartOn(booter, nullptr);
  EXPECT_EQ(start->Sprite(), nullptr);
  // The search starts at the start block, which has no sprite, and goes through booter and move
  // block to the end block.
  EXPECT_EQ(TLaunchExe::FindSprite(start), sprite);
  Click(start);
  EXPECT_EQ(first->GetActSprite(), sprite);
  EXPECT_NE(sprite->Proc()->Timer(), nullptr);
  end->SetLinkedObj(nullptr);
}

TEST_F(LaunchTest, ClickingTheBooterRunsOnTheSpritesTheMoveBlocksLinkTo) {
  TTestRect *target = Target(100, 300);
  TActSprite *sprite = NamedSprite(target);
  TActSprite *bound = NamedSprite(Target(400, 300));
  TActMoverBlock *first = Mover(10);
  TActMoverBlock *second = Mover(10);
  first->LinkBlock(second);
  // A sprite linked to a block that has a partner: added quietly.
  ASSERT_TRUE(first->GetLink()->CanLink(sprite));
  // The block now has two links, but the partner block stays first: Param.Text and GetLinkedObj
  // still give the second block, so the chain is not broken.
  EXPECT_TRUE(first->GetLink()->DoLink(sprite));
  EXPECT_EQ(first->Param.Text, second->Name);
  EXPECT_EQ(first->GetLinkedObj(), second);
  TActBooter *booter = BooterOf(first);
  Click(booter);
  EXPECT_EQ(first->GetActSprite(), sprite);
  EXPECT_NE(sprite->Proc()->Timer(), nullptr);
  EXPECT_EQ(bound->Proc()->Timer(), nullptr);
  RunOut(sprite);
  QCoreApplication::sendPostedEvents();
  // One round covers the first block's move only: 300 - 10 = 290.
  EXPECT_NEAR(TopLeft(target).ry, 290, 0.01);

  // The start block binds another sprite: the first block keeps its own.
  TActStart *start = StartOn(booter, bound);
  // No end block has cleared the running flags, so both are reset by hand; otherwise the click on
  // the start block would start nothing.
  booter->SetRunning(false);
  sprite->SetRunning(false);
  Click(start);
  // A sprite linked to the move block wins over the start block's, whereas one merely set with
  // SetActSprite is replaced by a click on the start block.
  EXPECT_EQ(first->GetActSprite(), sprite);
  EXPECT_NE(sprite->Proc()->Timer(), nullptr);
  EXPECT_EQ(bound->Proc()->Timer(), nullptr);
}

TEST_F(LaunchTest, StartLinkTakesABooterAndASpriteAndRefusesAFigure) {
  TTestRect *target = Target(100, 300);
  TActSprite *sprite = NamedSprite(target);
  TActBooter *booter = Make<TActBooter>();
  TActStart *start = Make<TActStart>();
  // Slot 0 is for the booter and slot 1 for the sprite, whichever is linked first.
  TLink *link = start->GetLink();
  EXPECT_FALSE(link->CanLink(target));
  EXPECT_FALSE(link->DoLink(target));
  EXPECT_EQ(start->GetLinkedObj(), nullptr);
  EXPECT_TRUE(link->DoLink(sprite));
  // Slot 0 empty: the linked object is the sprite.
  EXPECT_EQ(start->GetLinkedObj(), sprite);
  EXPECT_EQ(link->GetLink(1), sprite);
  EXPECT_TRUE(link->DoLink(booter));
  EXPECT_EQ(start->GetLinkedObj(), booter);
  EXPECT_EQ(link->GetLink(0), booter);
  EXPECT_EQ(link->GetLink(1), sprite);
  EXPECT_EQ(link->GetLink(2), nullptr);
  EXPECT_EQ(start->Param.Text, booter->Name);
  // Linking the sprite again takes it out; the booter stays.
  EXPECT_FALSE(link->DoLink(sprite));
  EXPECT_EQ(start->Sprite(), nullptr);
  EXPECT_EQ(start->Booter(), booter);
  EXPECT_FALSE(link->DoLink(target));
  EXPECT_EQ(start->Booter(), booter);
}

TEST_F(LaunchTest, LauncherNamingNothingRegisteredAnswersFalse) {
  TActLaunch *launcher = Make<TActLaunch>();
  launcher->Param.Text = QStringLiteral("どこにもない");
  std::unique_ptr<TNullObj> start = NewObject<TNullObj>(TPoint{0, 0});
  TCircuit circuit = std::make_unique<TObjList>();
  circuit->push_back(start.get());
  EXPECT_FALSE(launcher->Ex()->Exec(circuit, nullptr));
  // A null circuit, not an empty one: Exec must answer false here too.
  TCircuit none;
  EXPECT_FALSE(launcher->Ex()->Exec(none, nullptr));
  // The faces: blanks, an ideographic blank and the caption.
  QVariantList value;
  ASSERT_TRUE(launcher->Value(QStringLiteral("固有値"), value));
  EXPECT_EQ(value.value(0).toString(), QStringLiteral("　開　始"));
}

TEST_F(LaunchTest, SetupBlockPlacesAndTurnsAtOnceAndTheNextBlockStartsInTheSameClick) {
  TTestRect *target = Target(100, 300);
  TActSprite *sprite = NamedSprite(target);
  sprite->ActParam.Value = 0; // the target's first point
  TActSetupBlock *setup = Make<TActSetupBlock>();
  setup->SetActSprite(sprite);
  // A reference into the block's own commands, so the later change of c.Command acts on the same
  // block.
  TActCommands &c = *setup->Commands();
  // With both trace commands in the set, the trace ends up off.
  c.Command = {coMove_absxy, coMove_xySpeed, coTrace, coStopTrace};
  c.MovePos = {300, 200};
  c.Angle = 90;
  c.xySpeed = 0.3;
  // Alone: placed and turned, no timer.
  Click(setup);
  EXPECT_NEAR(TopLeft(target).rx, 300, 0.01);
  EXPECT_NEAR(TopLeft(target).ry, 200, 0.01);
  EXPECT_NEAR(target->GetObjAngle(), 90, 0.01);
  // The distance from the first point to the opposite corner is still hypot(40, 40), about 56.57,
  // so the turn has not distorted the figure.
  EXPECT_NEAR(std::hypot(target->Polygon()[2].rx - 300, target->Polygon()[2].ry - 200),
              std::hypot(40, 40), 0.01);
  EXPECT_EQ(sprite->Proc()->Timer(), nullptr);
  EXPECT_FALSE(sprite->ActParam.ExeType.Contains(exTrace));

  // In a chain: the next block starts at once and keeps the speed.
  TActMoverBlock *next = Mover(10);
  setup->LinkBlock(next);
  next->SetActSprite(sprite);
  // Placing is left out this time, so the target stays at (300, 200) with its 90 degree turn.
  c.Command = {coMove_xySpeed, coTrace};
  RunInChain(setup);
  EXPECT_EQ(next->Commands()->xySpeed, 0.3);
  EXPECT_TRUE(sprite->ActParam.ExeType.Contains(exTrace));
  // The setup block alone leaves no timer, so this one belongs to the next block, started within
  // the same call.
  ASSERT_NE(sprite->Proc()->Timer(), nullptr);
  RunOut(sprite);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(next->Commands()->xySpeed, 0.3);
  // Turned to 90 degrees, the target's forward move went sideways.
  EXPECT_NEAR(TopLeft(target).ry, 200, 0.5);
  // Only the distance is checked, so a move to either side passes.
  EXPECT_NEAR(std::fabs(TopLeft(target).rx - 300), 10, 0.5);
}

TEST_F(LaunchTest, MotionBlockStoresOnlyItsFirstPartner) {
  TTestRect *target = Target(100, 300);
  TActSprite *sprite = NamedSprite(target);
  TActMoverBlock *mover = Mover(10);
  TActHaltBlock *next = Make<TActHaltBlock>();
  mover->LinkBlock(next);
  mover->GetLink()->DoLink(sprite);
  ASSERT_EQ(mover->GetLink()->LinkCount(), 2);
  const QByteArray own = Own(mover);
  // The tail is a four-byte count of 1 and the partner's eight-byte id. The sprite, though linked
  // as well, is not written.
  EXPECT_TRUE(own.endsWith(Editor(mover) + QByteArray::fromHex("01000000") + Id(next->Id())));

  auto holder = NewObject<TTestRect>();
  holder->AddObj(next);
  holder->AddObj(sprite);
  // With the registry empty, the partner can only be found among the holder's objects, by its
  // stored id.
  ActBlockRegistry(TCoreContext::Get()).Clear();
  std::unique_ptr<TActMoverBlock> read = Read<TActMoverBlock>(Save(mover));
  read->UpdateLink(holder.get());
  EXPECT_EQ(read->GetLinkedObj(), next);
  EXPECT_EQ(read->GetLink()->LinkCount(), 1);
  EXPECT_EQ(read->Commands()->MoveVal, 10);
  EXPECT_TRUE(read->Param.ActType.Contains(atSelectable));
  read.reset();
}

TEST_F(LaunchTest, LinkTailsOfLauncherBooterStartAndEndBlocks) {
  TTestRect *target = Target(100, 300);
  TActSprite *sprite = NamedSprite(target);
  TActLaunch *launcher = Make<TActLaunch>();
  TActBooter *booter = Make<TActBooter>();
  TActMoverBlock *first = Mover(10);
  // Both are linked before saving, so the missing tail is shown for blocks that do have a partner.
  booter->GetLink()->DoLink(first);
  launcher->GetLink()->DoLink(booter);
  // No tail: the own record ends with the editor block.
  EXPECT_TRUE(Own(launcher).endsWith(Editor(launcher)));
  EXPECT_TRUE(Own(booter).endsWith(Editor(booter)));

  TActStart *start = Make<TActStart>();
  // The start block writes both slots even when empty: a count of 2 and two zero ids, 20 bytes. A
  // zero id reads back as no link.
  EXPECT_TRUE(Own(start).endsWith(Editor(start) + QByteArray::fromHex("02000000") + Id(0) + Id(0)));
  const QByteArray empty = Save(start);
  // Linked sprite first, yet the booter's id comes first in the tail: the order is that of the
  // slots.
  start->GetLink()->DoLink(sprite);
  start->GetLink()->DoLink(booter);
  EXPECT_TRUE(Own(start).endsWith(Editor(start) + QByteArray::fromHex("02000000") +
                                  Id(booter->Id()) + Id(sprite->Id())));
  const QByteArray full = Save(start);

  TActTerminate *end = Make<TActTerminate>();
  // An unlinked end block writes a count of 0 and no ids, unlike the start block.
  EXPECT_TRUE(Own(end).endsWith(Editor(end) + QByteArray::fromHex("00000000")));

  auto holder = NewObject<TTestRect>();
  holder->AddObj(booter);
  holder->AddObj(sprite);
  {
    std::unique_ptr<TActStart> read = Read<TActStart>(empty);
    read->UpdateLink(holder.get());
    EXPECT_EQ(read->Booter(), nullptr);
    EXPECT_EQ(read->Sprite(), nullptr);
  }
  {
    std::unique_ptr<TActStart> read = Read<TActStart>(full);
    read->UpdateLink(holder.get());
    EXPECT_EQ(read->Booter(), booter);
    EXPECT_EQ(read->Sprite(), sprite);
    EXPECT_TRUE(read->Param.ActType.Contains(atSelectable));
  }
  // A count of ids the record does not hold is refused.
  QByteArray bad = full;
  // Searched together with the booter's id, since the count's four bytes alone could also turn up
  // earlier in the record.
  const int at = bad.indexOf(QByteArray::fromHex("02000000") + Id(booter->Id()));
  ASSERT_GT(at, 0);
  bad.truncate(at);
  // Promises three ids, 24 bytes, while only 8 follow.
  bad.append(QByteArray::fromHex("03000000"));
  bad.append(Id(booter->Id()));
  bad.replace(0, 4, QByteArray::fromRawData("\0\0\0\0", 4));
  // The record opens with its length, not counting those four bytes. It is set to match the
  // shortened record, so the count of ids is the only thing wrong.
  const int32_t size = int32_t(bad.size() - 4);
  bad.replace(0, 4, QByteArray(reinterpret_cast<const char *>(&size), 4));
  EXPECT_THROW(Read<TActStart>(bad), Exception);
  // Read among a page's objects it becomes a placeholder that keeps its
  // bytes, and what follows reads as before.
  TMetaStream next;
  target->SaveToStream(next);
  TMetaStream in;
  // The bad record and a good one back to back. The second read succeeds only if the first leaves
  // the stream exactly at the end of the bad record.
  in.SetBytes(bad + next.Bytes());
  TMetaStream scratch;
  std::unique_ptr<TCommonObj> placeholder =
      TCustomCompo::ReadChild(TCoreContext::Get(), in, scratch);
  ASSERT_NE(placeholder, nullptr);
  EXPECT_EQ(dynamic_cast<TActStart *>(placeholder.get()), nullptr);
  TMetaStream kept;
  placeholder->SaveToStream(kept);
  // Byte for byte the same, wrong count included, so saving the page again loses nothing.
  EXPECT_EQ(kept.Bytes().toHex(), bad.toHex());
  std::unique_ptr<TCommonObj> second = TCustomCompo::ReadChild(TCoreContext::Get(), in, scratch);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Id(), target->Id());
}

} // namespace
} // namespace lumora::test
