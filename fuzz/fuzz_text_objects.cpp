// Fuzzes the option block of the text objects (the drawable options, then
// the editor block with its text store, or a memo's older text record) and
// what runs on the data read: the text as "固有値", the maker's recording
// and the record written again. The first byte picks the class (text box,
// system text box, memo; a label when bit 4 is set, whose older record
// holds fractions as "@frac(" notations), the mode and the record version
// (current or older than 2.0); the rest is the option block. Bad data must end in
// lumora::Exception or be mended, never in a crash, a read out of bounds
// or a huge allocation; a record the object writes must read back to the
// same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/ProgramClasses.h"
#include "core/drawable/CoreClasses.h"
#include "core/model/CoreContext.h"
#include "core/stream/MetaStream.h"
#include "fuzz/FuzzApp.h"
#include "platform/system/Exception.h"
#include "tests/kinds/TestStart.h"
#include "text/Label.h"
#include "text/TextBox.h"

using namespace lumora;

namespace {

void RegisterClasses(TObjClassList &aList) {
  // The program's classes come first: of two classes of one kind name the
  // first is the one made.
  RegisterProgramClasses(aList);
}

void Check(bool aHolds) {
  if (!aHolds) std::abort();
}

std::unique_ptr<TCustomEditor> Make(int aClass) {
  switch (aClass) {
  case 1:
    return NewObject<TSysEditor>();
  case 2:
    return NewObject<TMemoObj>();
  case 3:
    return NewObject<TLabelObj>();
  default:
    return NewObject<TEditorObj>();
  }
}

// The record of a new object of aClass up to its option block.
QByteArray RecordHead(int aClass) {
  std::unique_ptr<TCustomEditor> obj = Make(aClass);
  TMetaStream full;
  obj->SaveToMStream(full);
  TMetaStream setup;
  obj->AbSpec()->SaveToStream(setup);
  return full.Bytes().left(full.Bytes().size() - 32 - setup.Bytes().size());
}

QByteArray Record(TCommonObj &aObj) {
  TMetaStream stream;
  aObj.SaveToMStream(stream);
  return stream.Bytes();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool started =
      (test::StartTestCore({.RegisterClasses = RegisterClasses, .NoSleep = true}), true);
  (void)started;
  if (size < 1) return 0;
  const int kind = (data[0] & 16) ? 3 : (data[0] >> 1) % 3;
  const bool old = data[0] & 8;
  TMakeInfo2::Get().SysMode = (data[0] & 1) ? smExec : smAuthor;
  static const QByteArray heads[4] = {RecordHead(0), RecordHead(1), RecordHead(2), RecordHead(3)};
  QByteArray record = heads[kind];
  const float version = old ? 1.5f : 3.2f;
  std::memcpy(record.data() + 4, &version, 4);
  record.append(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
  const int32_t length = int32_t(record.size() - 4);
  std::memcpy(record.data(), &length, 4);

  std::unique_ptr<TCustomEditor> obj = Make(kind);
  TMetaStream stream;
  stream.SetBytes(record);
  stream.SetPosition(0);
  try {
    obj->LoadFromMStream(stream);
  } catch (const Exception &) {
    return 0;
  }
  QVariantList value;
  Check(obj->Value(QStringLiteral("固有値"), value));
  // A label's runs as its editing brings them to normal form: every
  // notation a run of its own.
  if (auto *label = dynamic_cast<TLabelObj *>(obj.get()))
    label->AbSpec()->LayoutObj().RegularForm(-1);
  obj->ReMake();
  // What the object writes, it reads back to the same bytes.
  const QByteArray written = Record(*obj);
  std::unique_ptr<TCustomEditor> copy = Make(kind);
  TMetaStream again;
  again.SetBytes(written);
  again.SetPosition(0);
  copy->LoadFromMStream(again);
  Check(again.Position() == again.Size());
  // Reading mends what it reads (lines the layout split when the object was
  // made again are joined, private codes of old texts are split into their
  // font), so what the copy writes is what it reads back.
  const QByteArray rewritten = Record(*copy);
  std::unique_ptr<TCustomEditor> third = Make(kind);
  TMetaStream last;
  last.SetBytes(rewritten);
  last.SetPosition(0);
  third->LoadFromMStream(last);
  Check(last.Position() == last.Size());
  Check(Record(*third) == rewritten);
  return 0;
}
