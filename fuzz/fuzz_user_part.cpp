// Fuzzes the reader of user-part files (".lmo"): the header, the nine
// description lines, the stamp and image lists and the part's own record
// with its children, then the links resolved inside the part, the walks the
// writer makes and a save of what was read. The input is a part file; the
// same bytes also go to the reader of an imported metafile's description
// and creator (an EMF header). Bad
// data must end in lumora::Exception or a false answer, never in a crash, a
// read out of bounds, a hang or a huge allocation.
#include <cstddef>
#include <cstdint>

#include "app/ProgramClasses.h"
#include "core/book/BookClasses.h"
#include "core/book/Iterators.h"
#include "core/drawable/CoreClasses.h"
#include "core/model/CoreContext.h"
#include "core/pictures/StampFactory.h"
#include "core/pictures/StillFactory.h"
#include "core/system/SysContext.h"
#include "fuzz/FuzzApp.h"
#include "media/userparts/UserObj.h"
#include "platform/system/Exception.h"
#include "platform/system/Stream.h"
#include "tests/kinds/BookKinds.h"
#include "tests/kinds/TestStart.h"
#include "tests/support/StartedContext.h"

using namespace lumora;

namespace {

void Start() {
  fuzz::StartBookReader();
  SetUserPartAlert(TCoreContext::Get(), [](const QString &) {});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool started = (Start(), true);
  (void)started;
  const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
  // Six lines, whatever the header holds.
  if (EmfDescriptionLines(bytes).size() != 6) __builtin_trap();
  TMemoryStream stream;
  stream.SetBytes(bytes);
  {
    CreatingFileName().clear();
    std::unique_ptr<TCommonObj> made =
        ObjClassList().AuthorObject(QString::fromUtf16(kUserObjKind));
    auto *part = dynamic_cast<TUserObjDe *>(made.get());
    if (!part) return 0;
    try {
      QString header;
      if (part->LoadFromBookStream(stream, QString(), header)) {
        part->UpdateLink(nullptr);
        part->ReMake();
        fuzz::WalkAndSave(*part);
      }
    } catch (const Exception &) {
    }
  }
  ResetStampMaker(TCoreContext::Get());
  ResetStillMaker(TCoreContext::Get());
  return 0;
}
