// Blocks and the registry of program objects: the block's stored record
// with its work and commands, kinds made by name in both modes, runs of a
// clicked block and of a chain, absolute moves, connector dots, reshaping,
// snapping hooks, and the registry over real blocks and sprites.
#include <QImage>
#include <gtest/gtest.h>

#include "core/model/CoreContext.h"
#include "core/model/NullObj.h"
#include "core/stream/MetaStream.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"
#include "programs/ActLaunch.h"
#include "programs/ActMotion.h"
#include "tests/programs/ProgramsFixture.h"
#include "tests/support/StartedContext.h"
#include "text/AbSpec.h"
#include "text/StrAttr.h"

namespace lumora::test {
namespace {

class BlockTest : public ProgramsFixture {
protected:
  static QByteArray Save(TCommonObj *aObj) {
    TMetaStream stream;
    aObj->SaveToStream(stream);
    return QByteArray(stream.Memory(), int(stream.Size()));
  }
  template <class T> std::unique_ptr<T> Read(const QByteArray &aBytes) {
    auto made = NewObject<T>();
    TMetaStream stream;
    stream.WriteBuffer(aBytes.constData(), aBytes.size());
    stream.SetPosition(0);
    made->LoadFromStream(stream);
    return made;
  }
};

TEST_F(BlockTest, RecordCountsItsWorkAndReadsBackWithCommands) {
  TActBlock *block = Block(nullptr);
  block->Name = QStringLiteral("上へ");
  block->Commands()->Command = {coMove_For, coParable};
  block->Commands()->MoveVal = 42;
  const QByteArray bytes = Save(block);
  int32_t size = 0;
  memcpy(&size, bytes.constData(), 4);
  EXPECT_EQ(size, bytes.size() - 4); // the outer size counts the work's record

  ActBlockRegistry(TCoreContext::Get()).Clear();
  std::unique_ptr<TActBlock> read = Read<TActBlock>(bytes);
  EXPECT_EQ(read->Name, QStringLiteral("上へ"));
  EXPECT_EQ(read->Id(), block->Id());
  ASSERT_NE(read->Commands(), nullptr);
  EXPECT_TRUE(read->Commands()->Command.Contains(coParable));
  EXPECT_EQ(read->Commands()->MoveVal, 42);
  EXPECT_EQ(read->Polygon().size(), 6u);
  EXPECT_FALSE(read->Version() < 2.31f);
  // Reading registered it.
  EXPECT_EQ(ActBlockRegistry(TCoreContext::Get()).GetActInfoById(block->Id()).ActObj(), read.get());
  read.reset();
  // ... and freeing it took it out again.
  EXPECT_EQ(ActBlockRegistry(TCoreContext::Get()).GetActInfoById(block->Id()).ActObj(), nullptr);
}

// A block stores what every text object stores: the drawable options, then
// the editor block with the caption's text store; a plain block writes no
// link tail, so its own record ends with the editor block.
TEST_F(BlockTest, RecordHoldsTheEditorBlockAndReadsTheCaptionBack) {
  TActBlock *block = Block(nullptr);
  TMetaStream own;
  block->TBalloonMemo::SaveToMStream(own);
  const QByteArray ownBytes(own.Memory(), int(own.Size()));
  TMetaStream setup;
  block->AbSpec()->SaveToStream(setup);
  const QByteArray editor(setup.Memory(), int(setup.Size()));
  const QByteArray head = QByteArray::fromHex("0000803f"         // Single 1.0
                                              "00"               // no kinsoku
                                              "0000000000000000" // margins 0 mm
                                              "0000000000000000"
                                              "0000000000000000"
                                              "0000000000000000"
                                              "00"   // no border line
                                              "04"   // wrap: twAutoReturn
                                              "00"   // no symbols
                                              "02"   // taLeftJustify
                                              "02"   // tlCenter
                                              "00"); // not read-only
  EXPECT_EQ(editor.left(head.size()).toHex(' '), head.toHex(' '));
  EXPECT_TRUE(ownBytes.endsWith(editor));
  // The caption's text in code page 932 is inside the editor block.
  EXPECT_GE(editor.indexOf(QByteArray::fromHex("88da93ae")), head.size()); // "移動"
  // The whole record holds the own record (its size counting the work's
  // record too), then the work's.
  const QByteArray bytes = Save(block);
  EXPECT_EQ(bytes.mid(4, ownBytes.size() - 4), ownBytes.mid(4));

  // Read back: caption, font and layout come from the record.
  TFont font;
  font.SetName(QStringLiteral("ＭＳ ゴシック"));
  font.SetSize(20);
  block->Import(QStringLiteral("  回転"), &font);
  ActBlockRegistry(TCoreContext::Get()).Clear();
  std::unique_ptr<TActBlock> read = Read<TActBlock>(Save(block));
  ASSERT_NE(read->AbSpec(), nullptr);
  QVariantList value;
  ASSERT_TRUE(read->Value(QStringLiteral("固有値"), value));
  EXPECT_EQ(value.value(0).toString(), QStringLiteral("回転"));
  const TFont *readFont = read->AbSpec()->Text().GetLines().Objects(0)->Font().get();
  ASSERT_NE(readFont, nullptr);
  EXPECT_EQ(readFont->Name(), QStringLiteral("ＭＳ ゴシック"));
  EXPECT_EQ(readFont->Size(), 20);
  EXPECT_EQ(read->AbSpec()->Layout(), tlCenter);
  EXPECT_EQ(Save(read.get()), Save(block));
}

// A block of a kind with a link tail, as the motion blocks write it, and
// without: the Int32 after the options is then the work's size and is left
// for the work.
TEST_F(BlockTest, LinkTailIsOptional) {
  TActBlock *block = Block(nullptr);
  block->Commands()->MoveVal = 7;
  const QByteArray plain = Save(block);
  // The same record with a tail "1, id 99" before the work's record.
  TMetaStream probe;
  block->TBalloonMemo::SaveToMStream(probe);
  const int ownSize = int(probe.Size());
  QByteArray tailed = plain.left(ownSize);
  TMetaStream tail;
  tail.WriteBuffer(int32_t(1));
  tail.WriteBuffer(int64_t(99));
  tailed += QByteArray(tail.Memory(), int(tail.Size()));
  tailed += plain.mid(ownSize);
  const int32_t outer = int32_t(tailed.size() - 4);
  memcpy(tailed.data(), &outer, 4);
  for (const QByteArray &bytes : {plain, tailed}) {
    ActBlockRegistry(TCoreContext::Get()).Clear();
    std::unique_ptr<TActBlock> read = Read<TActBlock>(bytes);
    EXPECT_EQ(read->Commands()->MoveVal, 7);
    EXPECT_EQ(read->TargetArray().size(), bytes.size() == plain.size() ? 0u : 1u);
  }
}

// Reading a motion block's or a start block's record makes it selectable:
// a new one is selectable already, so that its record read back (undoing
// its deletion, opening the book again) writes the same bytes.
TEST_F(BlockTest, NewMotionAndStartBlocksWriteWhatTheirReadRecordsWrite) {
  for (const char16_t *kind : {u"ACT移動ブロック", u"ACT回転ブロック", u"ACT停止ブロック",
                               u"SpriteParam設定", u"ACTローンチ"}) {
    SCOPED_TRACE(QString::fromUtf16(kind).toStdString());
    std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(QString::fromUtf16(kind));
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->Param.ActType.Contains(atSelectable));
    const QByteArray bytes = Save(made.get());
    TMetaStream stream;
    stream.WriteBuffer(bytes.constData(), bytes.size());
    stream.SetPosition(0);
    std::unique_ptr<TCommonObj> back = ObjClassList().CreateObject(QString::fromUtf16(kind));
    back->LoadFromStream(stream);
    EXPECT_EQ(Save(back.get()), bytes);
  }
}

TEST_F(BlockTest, KindsAreMadeByNameInBothModes) {
  for (const TSysMode mode : {smAuthor, smExec}) {
    SetMode(mode);
    for (const char16_t *kind : {TActSprite::kKindName, TActBlock::kKindName, TActWork::kKindName,
                                 TActionBlockFactory::kKindName}) {
      SCOPED_TRACE(QString::fromUtf16(kind).toStdString());
      std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(QString::fromUtf16(kind));
      ASSERT_NE(made, nullptr);
      EXPECT_EQ(made->Param.ObjName, QString::fromUtf16(kind));
      EXPECT_EQ(made->Ex() != nullptr, mode == smExec);
      // Copied as the mode switch copies it, through its record.
      std::unique_ptr<TCommonObj> copy = made->CopySelf(0);
      ASSERT_NE(copy, nullptr);
      EXPECT_EQ(copy->Param.ObjName, made->Param.ObjName);
      EXPECT_NE(dynamic_cast<IFActProg *>(copy.get()), nullptr);
    }
  }
}

TEST_F(BlockTest, ClickedBlockRunsAloneChainRunsToItsEnd) {
  TTestRect *target = Target(100, 400);
  TActSprite *sprite = Sprite(target);
  std::vector<TActBlock *> chain;
  for (int i = 0; i < 3; ++i) {
    chain.push_back(Block(sprite));
    chain.back()->Commands()->Command = {coMove_For};
    chain.back()->Commands()->MoveVal = 50;
    if (i > 0) chain[size_t(i - 1)]->LinkBlock(chain.back());
  }
  EXPECT_EQ(chain[0]->Param.Text, chain[1]->Name);
  EXPECT_EQ(chain[1]->ActBackLink(), chain[0]);
  chain[0]->Ex()->ExecRoot(TPoint{5, 5});
  RunOut(sprite);
  EXPECT_EQ(TopLeft(target).ry, 350); // alone
  // Started in a chain (a launcher's circuit), all three run.
  std::unique_ptr<TNullObj> start = NewObject<TNullObj>(TPoint{0, 0});
  TCircuit circuit = std::make_unique<TObjList>();
  circuit->push_back(start.get());
  circuit->push_back(start.get());
  ASSERT_TRUE(chain[0]->Ex()->Exec(circuit, nullptr));
  // Ticks run on through every block the chain starts.
  EXPECT_EQ(RunOut(sprite), 3 * 11);
  EXPECT_EQ(TopLeft(target).ry, 200);
  EXPECT_EQ(sprite->Proc()->Timer(), nullptr);
}

TEST_F(BlockTest, BlockWithoutSpriteDoesNothing) {
  TActBlock *block = Block(nullptr);
  block->Commands()->Command = {coMove_For};
  TCircuit circuit = std::make_unique<TObjList>();
  EXPECT_FALSE(block->Ex()->Exec(circuit, nullptr));
}

// The absolute move reaches the same page position at every run, and the
// record is given back unchanged, also when the block runs in parallel.
TEST_F(BlockTest, AbsoluteMoveReachesTheSamePlaceAndKeepsItsRecord) {
  for (const bool parallel : {false, true}) {
    SCOPED_TRACE(parallel ? "parallel" : "plain");
    TTestRect *target = Target(100, 400);
    TActSprite *sprite = Sprite(target);
    TActBlock *block = Block(sprite);
    block->Commands()->Command = {coMove_absxy};
    if (parallel) block->Commands()->Command.Include(coParable);
    block->Commands()->MovePos = {300, 250};
    const QByteArray before = Save(block);
    for (int run = 0; run < 2; ++run) {
      block->Ex()->ExecRoot(TPoint{1, 1});
      RunOut(sprite);
      QCoreApplication::sendPostedEvents();
      EXPECT_EQ(TopLeft(target).rx, 300);
      EXPECT_EQ(TopLeft(target).ry, 250);
      EXPECT_TRUE(block->Commands()->Command.Contains(coMove_absxy));
      EXPECT_EQ(block->Commands()->MovePos.rx, 300);
      EXPECT_FALSE(block->Work()->WorkExec()->HasSavedCommands());
    }
    ClearObjects();
  }
}

TEST_F(BlockTest, ConnectorDotsTurnGreenWhenLinked) {
  TActBlock *a = Block(nullptr);
  TActBlock *b = Block(nullptr);
  auto dots = [&](TActBlock *aBlock) {
    QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
      TCanvas canvas(&image);
      aBlock->DrawObj(canvas);
    }
    // Inside the upper dot (over the body) and the lower dot (below it).
    return std::pair{image.pixelColor(21, 3).rgb() & 0xFFFFFF,
                     image.pixelColor(21, 33).rgb() & 0xFFFFFF};
  };
  const QRgb silver = 0xC0C0C0, green = 0x00FF00;
  EXPECT_EQ(dots(a), std::pair(silver, silver));
  a->LinkBlock(b);
  EXPECT_EQ(dots(a), std::pair(silver, green));
  EXPECT_EQ(dots(b), std::pair(green, silver));
  // Pulled off: both release.
  b->UnAdsorbFrom(8, {21, 30}, nullptr);
  EXPECT_EQ(a->GetLinkedObj(), nullptr);
  EXPECT_TRUE(a->Param.Text.isEmpty());
  EXPECT_EQ(dots(a), std::pair(silver, silver));
  EXPECT_EQ(dots(b), std::pair(silver, silver));
}

// Each block has one block above and one below: linking a block that has
// another partner lets that partner go.
TEST_F(BlockTest, LinkingReplacesTheOldPartnersOnBothSides) {
  TActBlock *a = Block(nullptr);
  TActBlock *b = Block(nullptr);
  TActBlock *c = Block(nullptr);
  TActBlock *d = Block(nullptr);
  a->LinkBlock(b);
  c->LinkBlock(b); // B under C now
  EXPECT_EQ(a->GetLinkedObj(), nullptr);
  EXPECT_TRUE(a->Param.Text.isEmpty());
  EXPECT_EQ(b->ActBackLink(), c);
  c->LinkBlock(d); // D under C, B free
  EXPECT_EQ(c->GetLinkedObj(), d);
  EXPECT_EQ(c->Param.Text, d->Name);
  EXPECT_EQ(b->ActBackLink(), nullptr);
  EXPECT_EQ(d->ActBackLink(), c);
}

// The snapping engine tells B that A's lower connector landed on its upper
// one; A links B.
TEST_F(BlockTest, SnappedConnectorsLinkTheBlocks) {
  SetMode(smAuthor);
  auto a = NewObject<TActBlock>();
  auto b = NewObject<TActBlock>();
  b->Move(TRealPoint{0, 30});
  b->AdsorbFrom(b->Polygon()[4], a.get());
  EXPECT_EQ(a->GetLinkedObj(), b.get());
  EXPECT_EQ(a->Param.Text, b->Name);
  EXPECT_EQ(b->ActBackLink(), a.get());
  // Corners meeting do not link.
  auto c = NewObject<TActBlock>();
  c->Move(TRealPoint{200, 0});
  c->AdsorbFrom(c->Polygon()[0], b.get());
  EXPECT_EQ(b->GetLinkedObj(), nullptr);
}

TEST_F(BlockTest, ReshapeNarrowerThan50OrLowerThan5IsRefused) {
  TActBlock *block = Block(nullptr);
  struct TCase {
    double w, h;
    bool ok;
  } cases[] = {{120, 30, true}, {50, 30, true},  {49, 30, false},
               {120, 5, true},  {120, 4, false}, {-60, 30, false}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    const TGrabRect shape{{0, 0}, {c.w, 0}, {c.w, c.h}, {0, c.h}, {21, 0}, {21, c.h}};
    TPoint offset{0, 0};
    EXPECT_EQ(block->CheckForm(2, shape, offset), c.ok);
  }
  // A corner drag keeps a rectangle and the connectors on its edges.
  TGrabRect grabs(6);
  block->PolygonToGrab(grabs);
  const TGrabRect moved = block->FormatGrab(2, TPoint{30, 20}, grabs, 1);
  EXPECT_EQ(moved[1].rx, 150);
  EXPECT_EQ(moved[3].ry, 50);
  EXPECT_EQ(moved[5].ry, 50);
  EXPECT_EQ(moved[5].rx, 21);
}

TEST_F(BlockTest, RegistryOverRealBlocksAndSprites) {
  TActBlockList &registry = ActBlockRegistry(TCoreContext::Get());
  TTestRect *target = Target(10, 10);
  TActSprite *sprite = Sprite(target);
  TActBlock *bound = Block(sprite);
  TActBlock *loose = Block(nullptr);
  EXPECT_FALSE(registry.Running());
  EXPECT_FALSE(registry.IsRunning(bound));
  sprite->SetRunning(true);
  EXPECT_TRUE(registry.Running());
  EXPECT_TRUE(registry.IsRunning(bound));
  EXPECT_TRUE(bound->Running());
  EXPECT_FALSE(registry.IsRunning(loose));
  EXPECT_FALSE(registry.IsRunning(target));
  // A running block does not start again on a click.
  bound->Commands()->Command = {coMove_For};
  bound->Commands()->MoveVal = 10;
  bound->Ex()->ExecRoot(TPoint{0, 0});
  EXPECT_EQ(sprite->Proc()->Timer(), nullptr);
  sprite->SetRunning(false);

  ASSERT_NE(registry.GetActBlock(bound->Work()), nullptr);
  EXPECT_EQ(registry.GetActBlock(bound->Work())->ActObj(), bound);
  EXPECT_EQ(bound->Work()->GetActBlock(), bound);
  ASSERT_NE(registry.GetActSprite(target), nullptr);
  EXPECT_EQ(registry.GetActSprite(target)->ActObj(), sprite);

  // The name is used only for an object without one.
  auto named = NewObject<TActBlock>();
  named->CreateName(true);
  named->Name.clear();
  EXPECT_GE(registry.AddAct(named.get(), QStringLiteral("名前")), 0);
  EXPECT_EQ(registry.ActObj(QStringLiteral("名前")), named.get());
  auto other = NewObject<TActBlock>();
  other->CreateName(true);
  other->Name = QStringLiteral("自分");
  const QString own = other->Name;
  registry.AddAct(other.get(), QStringLiteral("別名"));
  EXPECT_EQ(other->Name, own);
  EXPECT_EQ(registry.AddAct(other.get()), -1);
}

// The caption of every block shape stands clear of the connector dots: no
// ink between the top and bottom edges in the dots' columns, and the
// caption whole right of them.
TEST_F(BlockTest, TheCaptionStandsClearOfTheConnectorDots) {
  SetMode(smAuthor);
  std::unique_ptr<TCustomActBlock> blocks[] = {NewObject<TActTerminate>(),
                                               NewObject<TActHaltBlock>(), NewObject<TActBlock>(),
                                               NewObject<TActStart>()};
  for (const auto &block : blocks) {
    SCOPED_TRACE(block->Param.ObjName.toStdString());
    block->Move(TRealPoint{10, 10});
    const TRect r = RealPointsBounds(std::span(block->Polygon()).first(4));
    QImage image(r.Right + 20, r.Bottom + 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
      TCanvas canvas(&image);
      block->DrawObj(canvas);
    }
    const int dotsRight = r.Left + TCustomActBlock::kPortLeft + TCustomActBlock::kPortSize;
    int inkLeft = image.width(), inkRight = -1;
    // Between the dots (which reach half their size into the body), the
    // body's left end's curve left out.
    const int half = TCustomActBlock::kPortSize / 2;
    for (int y = r.Top + half + 1; y < r.Bottom - 1 - half; ++y)
      for (int x = r.Left + TCustomActBlock::kPortLeft; x < r.Right - 14; ++x)
        if (qGray(image.pixel(x, y)) < 100) {
          inkLeft = std::min(inkLeft, x);
          inkRight = std::max(inkRight, x);
        }
    ASSERT_GE(inkRight, 0) << "no caption";
    EXPECT_GE(inkLeft, dotsRight);
    EXPECT_LT(inkRight, r.Right - 14);
  }
}

} // namespace
} // namespace lumora::test
