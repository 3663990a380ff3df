#include "shell/books/BookStream.h"

#include <memory>

#include "core/book/MetaBook.h"
#include "platform/system/Stream.h"
#include "shell/controls/ShellContext.h"

namespace lumora {

TMemoryStream *BookStream() {
  const TShellContext *shell = ShellContextIfAny();
  return shell ? shell->BookStream.get() : nullptr;
}

void CreateBookStream() {
  std::unique_ptr<TMemoryStream> &stream = ShellContext().BookStream;
  if (!stream) stream = std::make_unique<TMemoryStream>();
}

void FreeBookStream() {
  if (TShellContext *shell = ShellContextIfAny()) shell->BookStream.reset();
}

void ClearBookStream() {
  if (TMemoryStream *stream = BookStream()) stream->Clear();
}

void FillBookStream(TMetaBook *aBook) {
  CreateBookStream();
  TMemoryStream &stream = *BookStream();
  stream.Clear();
  if (aBook) aBook->SaveToStream(stream);
}

bool BookStreamEmpty() {
  const TMemoryStream *stream = BookStream();
  return !stream || stream->Size() <= kEmptyBookStreamSize;
}

} // namespace lumora
