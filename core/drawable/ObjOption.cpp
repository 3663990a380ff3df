#include "core/drawable/ObjOption.h"

#include "core/stream/MetaStream.h"
#include "platform/system/LittleEndian.h"

namespace lumora {

void TObjOption::Write(TMetaStream &aStream) const {
  if (aStream.Logging()) {
    aStream.WriteBuffer(Click);
    aStream.WriteBuffer(Adsorb);
    aStream.WriteBuffer(Option1);
    aStream.WriteBuffer(Option2);
    return;
  }
  // Every drawable object writes this block: one write of the same bytes.
  uint8_t block[kBlockSize];
  le::Put(block, Click);
  le::Put(block + 8, Adsorb);
  le::Put(block + 16, Option1);
  le::Put(block + 24, Option2);
  aStream.WriteBuffer(block, kBlockSize);
}

void TObjOption::Read(TMetaStream &aStream) {
  // All or nothing: a short block changes no value.
  CheckReadable(aStream, kBlockSize);
  aStream.ReadBuffer(Click);
  aStream.ReadBuffer(Adsorb);
  aStream.ReadBuffer(Option1);
  aStream.ReadBuffer(Option2);
}

} // namespace lumora
