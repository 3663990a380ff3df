#include "shell/books/BookStream.h"

#include <QScopeGuard>
#include <memory>

#include "core/book/MetaBook.h"
#include "platform/system/Exception.h"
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

void ReadBookStream(TMetaBook &aBook) {
  TMemoryStream *stream = BookStream();
  if (!stream) throw EReadError(QStringLiteral("No book stream"));
  stream->SetPosition(0);
  const auto restore =
      qScopeGuard([&aBook, fileRead = aBook.ReadResult] { aBook.ReadResult = fileRead; });
  aBook.ReadResult = TBookRead::brNone;
  aBook.LoadFromStream(*stream);
  // A page that cannot be read ends the reading of the pages there; the
  // book holds those before it only.
  if (aBook.ReadResult == TBookRead::brDamaged || aBook.PagesRead < aBook.PagesStored)
    throw EReadError(QStringLiteral("Book stream damaged"));
}

} // namespace lumora
