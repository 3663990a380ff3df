// Fuzzes the text store's reader: the input is a stored text (size, text
// block, count, attribute records). Bad data must end in lumora::Exception
// or be mended, never in a crash or a read out of bounds. Whatever was read
// must keep the store's invariants (one empty end item, last; no line break
// in any item), and what the store then writes must read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/stream/MetaStream.h"
#include "platform/system/Exception.h"
#include "text/TextStore.h"

using namespace lumora;

namespace {

// A layout in which every item is a display line of its own.
class TFuzzAttr : public TAttr {
public:
  using TAttr::TAttr;
  TCaretPos IdxToLCPos(TCaretPos aIdx) override { return aIdx; }
  TCaretPos LCPosToIdx(TCaretPos aPos) override { return aPos; }
  void UnWrapText(int32_t) override {}
};

void Check(bool aHolds) {
  if (!aHolds) std::abort();
}

void CheckInvariants(IIFStrings &aStore) {
  TAbStrings &lines = aStore.GetLines();
  Check(lines.Count() >= 1);
  for (int32_t i = 0; i < lines.Count(); ++i) {
    const bool last = i == lines.Last();
    Check((lines.Objects(i)->EOLAttr == eaEof) == last);
    Check(lines.Objects(i)->EOLAttr <= eaCustom);
    Check(!lines.Strings(i).contains(u'\r') && !lines.Strings(i).contains(u'\n'));
    Check(!last || lines.Strings(i).isEmpty());
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  TIFStrings store(AttrClass<TFuzzAttr>(), nullptr, 0);
  TMetaStream stream;
  stream.SetBytes(QByteArray(reinterpret_cast<const char *>(data), int(size)));
  try {
    // Texts one after another, as the records of several objects.
    while (stream.Position() < stream.Size()) {
      const int64_t before = stream.Position();
      store.LoadFromStream(stream);
      CheckInvariants(store);
      if (stream.Position() == before) break;
    }
  } catch (const Exception &) {
  }
  CheckInvariants(store);

  // Typing into what was read keeps the end item empty.
  store.GetLines().Insert({store.Count(), 0}, QStringLiteral("x"));
  store.ImportText(QStringLiteral("abc"), 0);
  CheckInvariants(store);

  // What the store writes, it reads back.
  TMetaStream saved;
  store.SaveToStream(saved);
  saved.SetPosition(0);
  TIFStrings copy(AttrClass<TFuzzAttr>(), nullptr, 0);
  copy.LoadFromStream(saved);
  Check(saved.Position() == saved.Size());
  Check(copy.Count() == store.Count());
  CheckInvariants(copy);
  return 0;
}
