// Fuzzes the key-frame animation's readers: the animator's record (the
// action container's options and target id), its key count and its key
// records (each with its size covering the time, or a composite's stream
// with the time behind it, or a time the wrapped object read as its own),
// followed by the work a load is followed by: resolving the link, re-making,
// the ghost cycle, a snapshot reload at a page zoom and a save.
//
// The first byte picks how the rest is taken (bit 0): as the stored entry
// itself, or as changes to an animator with two keys the target writes
// first: a 16-bit length to cut it to (0xFFFF keeps it whole), then 3-byte
// changes (16-bit position, new byte). Bit 1 reads the entry as
// presentation does, into the playing animation, whose key times and
// angles are then asked. Bad data must never crash, read out of bounds or
// allocate hugely.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "app/ProgramClasses.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/CustomCompo.h"
#include "core/model/MakeInfo.h"
#include "core/stream/MetaStream.h"
#include "fuzz/FuzzApp.h"
#include "platform/system/Exception.h"
#include "programs/Animator.h"
#include "programs/AnimatorPlay.h"
#include "tests/kinds/FigureKinds.h"
#include "tests/kinds/TestStart.h"

using namespace lumora;

namespace {

// An animator linked to a figure, with two keys of their own times.
QByteArray ValidEntry() {
  std::unique_ptr<test::TTestRect> target = NewObject<test::TTestRect>();
  target->Place({{0, 0}, {40, 0}, {40, 40}, {0, 40}});
  std::unique_ptr<TAnimator> anim = NewObject<TAnimator>();
  anim->CreateName(true);
  anim->GetLink()->DoLink(target.get());
  anim->AddVirtObj({100, 100});
  anim->AddVirtObj({200, 100});
  anim->SetTime(1, 400);
  anim->ActParam.ExeType.Include(exRotate);
  anim->ActParam.Angle = 1;
  TMetaStream stream;
  anim->SaveToStream(stream);
  anim->SetLinkedObj(nullptr);
  return stream.Bytes();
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool started = (fuzz::StartProgramsCore(), true);
  (void)started;
  static const QByteArray valid = ValidEntry();
  if (size < 1) return 0;
  const bool presentation = data[0] & 2;
  fuzz::SetReadingMode(presentation ? smExec : smAuthor);
  const QByteArray entry =
      (data[0] & 1) ? Changed(valid, data + 1, size - 1)
                    : QByteArray(reinterpret_cast<const char *>(data + 1), int(size - 1));
  TMetaStream stream;
  stream.WriteBuffer(entry.constData(), entry.size());
  stream.SetPosition(0);
  try {
    TMetaStream scratch;
    std::unique_ptr<TCommonObj> obj = TCustomCompo::ReadChild(TCoreContext::Get(), stream, scratch);
    if (auto *play = dynamic_cast<TAnimatex *>(obj.get())) {
      play->UpdateLink(nullptr);
      play->PlayAngleRate();
      for (int i = 0; i <= play->Count(); ++i)
        play->AngleAt(i);
      play->IndexOf(play->Target());
      play->RotateInside(0.5, {});
      TMetaStream out;
      play->SaveToStream(out);
    } else if (auto *anim = dynamic_cast<TAnimator *>(obj.get())) {
      anim->UpdateLink(nullptr);
      anim->ReMake();
      if (anim->Count() > 0) anim->GetVirtObj(0)->SetVisible(true);
      anim->ActiveVirt(1);
      anim->AngleRate();
      anim->ZoomOnPage(2);
      anim->ZoomOnPage(0.5);
      TMetaStream out;
      anim->SaveToStream(out);
    }
  } catch (const Exception &) {
  }
  return 0;
}
