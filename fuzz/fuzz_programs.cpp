// Fuzzes the readers of the block programs: the command record of a work,
// the sprite's record (action record, target ids, work space, rebound
// ratio) and the block's record with its editor block, its link tail and
// its embedded work, each followed by the work a load is followed by:
// resolving links, re-making, the registry's lookups and a save of what
// was read.
//
// The first byte picks the reader (bits 0-1, and bit 4 for the launch,
// motion, end and setup blocks, bit 5 for the card list, the shape list,
// the card condition and the card block), the mode (bit 2) and how the rest is taken
// (bit 3): as the stored record itself, or as changes to a
// record the target writes first: a 16-bit length to cut it to (0xFFFF
// keeps it whole), then 3-byte changes (16-bit position, new byte). The
// second form reaches the options and the embedded work at once, where
// whole-record mutations seldom get past the object header. Bad data must
// end in lumora::Exception, never in a crash, a read out of bounds or a
// huge allocation.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "app/ProgramClasses.h"
#include "core/book/ActBlockList.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/MakeInfo.h"
#include "core/stream/MetaStream.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "fuzz/FuzzApp.h"
#include "platform/system/Exception.h"
#include "programs/ActBlock.h"
#include "programs/ActCardBlock.h"
#include "programs/ActCards.h"
#include "programs/ActCommands.h"
#include "programs/ActConditions.h"
#include "programs/ActLaunch.h"
#include "programs/ActMotion.h"
#include "programs/ActShapes.h"
#include "programs/ActSprite.h"
#include "programs/ProgramClasses.h"
#include "shell/startup/ProgramStart.h"
#include "tests/kinds/FigureKinds.h"
#include "tests/kinds/TestStart.h"

using namespace lumora;

namespace {

QByteArray Bytes(const TMetaStream &aStream) {
  return QByteArray(aStream.Memory(), int(aStream.Size()));
}

// The records the changes apply to, written by the current code with every
// part present: commands with a move, a turn and option bytes; a sprite
// with a target; a block with a link tail, a link and a caption.
QByteArray ValidRecord(int aKind) {
  TMetaStream stream;
  switch (aKind) {
  case 0: {
    TActCommands commands(nullptr);
    commands.Command = {coMove_For, coRotate, coParable};
    commands.MoveVal = 100;
    commands.aglVal = 1.5;
    commands.Option.SetValue1(7);
    commands.SaveToStream(stream);
    break;
  }
  case 1: {
    std::unique_ptr<test::TTestRect> target = NewObject<test::TTestRect>();
    target->Place({{0, 0}, {40, 0}, {40, 40}, {0, 40}});
    std::unique_ptr<TActSprite> sprite = NewObject<TActSprite>();
    sprite->CreateName(true);
    sprite->GetLink()->DoLink(target.get());
    sprite->SetReboundRatio(0.5);
    sprite->SaveToStream(stream);
    break;
  }
  case 3: {
    // A start block with both slots set.
    std::unique_ptr<TActBooter> booter = NewObject<TActBooter>();
    booter->Name = booter->CreateName(true);
    std::unique_ptr<test::TTestRect> target = NewObject<test::TTestRect>();
    target->Place({{0, 0}, {40, 0}, {40, 40}, {0, 40}});
    std::unique_ptr<TActSprite> sprite = NewObject<TActSprite>();
    sprite->Name = sprite->CreateName(true);
    sprite->GetLink()->DoLink(target.get());
    std::unique_ptr<TActStart> start = NewObject<TActStart>();
    start->Name = start->CreateName(true);
    start->GetLink()->DoLink(booter.get());
    start->GetLink()->DoLink(sprite.get());
    start->SaveToStream(stream);
    break;
  }
  case 4:
  case 6: {
    // A move (or setup) block with a next block and a speed.
    std::unique_ptr<TActHaltBlock> next = NewObject<TActHaltBlock>();
    next->Name = next->CreateName(true);
    std::unique_ptr<TActMotion> block;
    if (aKind == 4)
      block = NewObject<TActMoverBlock>();
    else
      block = NewObject<TActSetupBlock>();
    block->Name = block->CreateName(true);
    block->LinkBlock(next.get());
    block->Commands()->Command = {coMove_For, coMove_xySpeed, coTrace};
    block->Commands()->MoveVal = 100;
    block->Commands()->xySpeed = 0.1;
    block->SaveToStream(stream);
    break;
  }
  case 5: {
    std::unique_ptr<TActTerminate> end = NewObject<TActTerminate>();
    end->Name = end->CreateName(true);
    end->SaveToStream(stream);
    break;
  }
  case 7: {
    std::unique_ptr<TCardListBlock> list = NewObject<TCardListBlock>();
    list->Name = list->CreateName(true);
    list->getCard(0)->FValue = QStringLiteral("3");
    list->getCard(1)->FValue = QStringLiteral("5");
    list->SaveToStream(stream);
    break;
  }
  case 8: {
    std::unique_ptr<TShapeSpriteList> list = NewObject<TShapeSpriteList>();
    list->Name = list->CreateName(true);
    list->getShape(1)->FFrontTx = QStringLiteral("ア");
    list->getShape(1)->FBackColor = 0x00FF00;
    list->SaveToStream(stream);
    break;
  }
  case 9: {
    std::unique_ptr<TActIF_Card> container = NewObject<TActIF_Card>();
    container->Name = container->CreateName(true);
    container->Judgement()->Commands()->Option.SetChars(0, u'A');
    container->Judgement()->Commands()->Option.SetChars(1, u'<');
    container->Judgement()->Commands()->Option.SetChars(2, u'B');
    container->SaveToStream(stream);
    break;
  }
  case 10: {
    std::unique_ptr<TActCardBlock> block = NewObject<TActCardBlock>();
    block->Name = block->CreateName(true);
    block->Commands()->Command = {coSwap};
    block->Commands()->Option.SetChars(0, u'A');
    block->Commands()->Option.SetChars(1, u'C');
    block->SaveToStream(stream);
    break;
  }
  default: {
    std::unique_ptr<TActBlock> next = NewObject<TActBlock>();
    next->CreateName(true);
    std::unique_ptr<TActBlock> block = NewObject<TActBlock>();
    block->CreateName(true);
    block->LinkBlock(next.get());
    block->Commands()->Command = {coMove_absxy, coHalt};
    block->Commands()->MovePos = {30, 40};
    block->Commands()->HaltTime = 0.5;
    block->SaveToStream(stream);
    break;
  }
  }
  return Bytes(stream);
}

QByteArray Changed(QByteArray aRecord, const uint8_t *aData, size_t aSize) {
  if (aSize < 2) return aRecord;
  const int cut = aData[0] | (aData[1] << 8);
  if (cut != 0xFFFF && cut < aRecord.size()) aRecord.truncate(cut);
  if (aRecord.isEmpty()) return aRecord;
  for (size_t i = 2; i + 3 <= aSize; i += 3) {
    const int at = (aData[i] | (aData[i + 1] << 8)) % aRecord.size();
    aRecord[at] = char(aData[i + 2]);
  }
  return aRecord;
}

template <class T> void ReadObject(TMetaStream &aStream) {
  std::unique_ptr<T> obj = NewObject<T>();
  obj->LoadFromStream(aStream);
  obj->UpdateLink(nullptr);
  obj->ReMake();
  TActBlockList &registry = ActBlockRegistry(TCoreContext::Get());
  registry.GetActBlock(obj.get());
  registry.IsRunning(obj.get());
  registry.Running();
  TMetaStream out;
  obj->SaveToStream(out);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool started = (fuzz::StartProgramsCore(), true);
  (void)started;
  // Written once, in author mode, before any input is read.
  static const QByteArray valid[11] = {ValidRecord(0), ValidRecord(1), ValidRecord(2),
                                       ValidRecord(3), ValidRecord(4), ValidRecord(5),
                                       ValidRecord(6), ValidRecord(7), ValidRecord(8),
                                       ValidRecord(9), ValidRecord(10)};
  if (size < 1) return 0;
  const int kind = (data[0] & 32)   ? 7 + (data[0] & 3)
                   : (data[0] & 16) ? 3 + (data[0] & 3)
                                    : std::min(data[0] & 3, 2);
  fuzz::SetReadingMode((data[0] & 4) ? smExec : smAuthor);
  const QByteArray record =
      (data[0] & 8) ? Changed(valid[kind], data + 1, size - 1)
                    : QByteArray(reinterpret_cast<const char *>(data + 1), int(size - 1));
  TMetaStream stream;
  stream.WriteBuffer(record.constData(), record.size());
  stream.SetPosition(0);
  try {
    switch (kind) {
    case 0: {
      TActCommands commands(nullptr);
      commands.LoadFromStream(stream);
      double time = 0;
      commands.ActMove(90, time);
      commands.ActRotate(time);
      TMetaStream out;
      commands.SaveToStream(out);
      break;
    }
    case 1:
      ReadObject<TActSprite>(stream);
      break;
    case 3:
      ReadObject<TActStart>(stream);
      break;
    case 4:
      ReadObject<TActMoverBlock>(stream);
      break;
    case 5:
      ReadObject<TActTerminate>(stream);
      break;
    case 6:
      ReadObject<TActSetupBlock>(stream);
      break;
    case 7:
      ReadObject<TCardListBlock>(stream);
      break;
    case 8:
      ReadObject<TShapeSpriteList>(stream);
      break;
    case 9:
      ReadObject<TActIF_Card>(stream);
      break;
    case 10:
      ReadObject<TActCardBlock>(stream);
      break;
    default:
      ReadObject<TActBlock>(stream);
      break;
    }
  } catch (const Exception &) {
  }
  ActBlockRegistry(TCoreContext::Get()).Clear();
  return 0;
}
