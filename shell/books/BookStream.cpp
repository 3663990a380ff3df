#include "shell/books/BookStream.h"

#include <memory>

#include "core/book/MetaBook.h"
#include "platform/system/Stream.h"

namespace lumora {

namespace {
std::unique_ptr<TMemoryStream> gBookStream;
}

TMemoryStream *BookStream() {
  return gBookStream.get();
}

void CreateBookStream() {
  if (!gBookStream) gBookStream = std::make_unique<TMemoryStream>();
}

void FreeBookStream() {
  gBookStream.reset();
}

void ClearBookStream() {
  if (gBookStream) gBookStream->Clear();
}

void FillBookStream(TMetaBook *aBook) {
  CreateBookStream();
  gBookStream->Clear();
  if (aBook) aBook->SaveToStream(*gBookStream);
}

bool BookStreamEmpty() {
  return !gBookStream || gBookStream->Size() <= kEmptyBookStreamSize;
}

} // namespace lumora
