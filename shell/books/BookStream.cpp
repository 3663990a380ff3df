#include "shell/books/BookStream.h"

#include <QScopeGuard>
#include <memory>
#include <utility>

#include "core/book/MetaBook.h"
#include "core/stream/MetaStream.h"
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
  // A document stream: the book's objects write their records straight
  // into it, as into a book file, not each through a record of its own.
  if (!stream) stream = std::make_unique<TMetaStream>();
}

void FreeBookStream() {
  if (TShellContext *shell = ShellContextIfAny()) {
    shell->BookStream.reset();
    shell->BookStreamThumbs.clear();
  }
}

void ClearBookStream() {
  // Emptied, keeping its memory: the next book written into it (the same
  // book, switched back and forth) needs about as much, and writing into
  // memory already there is quicker than into memory grown afresh.
  if (TMemoryStream *stream = BookStream()) {
    stream->SetSize(0);
    stream->SetPosition(0);
  }
  if (TShellContext *shell = ShellContextIfAny()) shell->BookStreamThumbs.clear();
}

void FillBookStream(TMetaBook *aBook) {
  CreateBookStream();
  TMemoryStream &stream = *BookStream();
  ClearBookStream();
  if (aBook) aBook->SaveToStream(stream);
}

bool BookStreamEmpty() {
  const TMemoryStream *stream = BookStream();
  return !stream || stream->Size() <= kEmptyBookStreamSize;
}

void ReadBookStream(TMetaBook &aBook, bool aFirstPagesOnly) {
  TMemoryStream *stream = BookStream();
  if (!stream) throw EReadError(QStringLiteral("No book stream"));
  stream->SetPosition(0);
  const auto restore =
      qScopeGuard([&aBook, fileRead = aBook.ReadResult] { aBook.ReadResult = fileRead; });
  aBook.ReadResult = TBookRead::brNone;
  if (aFirstPagesOnly) {
    // The stream may be written again before the rest is read: the book
    // reads its own copy (shared until then, not copied).
    auto copy = std::make_unique<TMemoryStream>();
    copy->SetBytes(stream->Bytes());
    aBook.LoadPagesFrom(std::move(copy), true);
  } else {
    aBook.LoadFromStream(*stream);
  }
  // A page that cannot be read ends the reading of the pages there; the
  // book holds those before it only.
  if (aBook.ReadResult == TBookRead::brDamaged ||
      (!aBook.PagesPending() && aBook.PagesRead < aBook.PagesStored))
    throw EReadError(QStringLiteral("Book stream damaged"));
}

void KeepStreamThumbnails(std::vector<TBitmap> aThumbs) {
  if (!BookStream()) return;
  ShellContext().BookStreamThumbs = std::move(aThumbs);
}

std::vector<TBitmap> TakeStreamThumbnails() {
  TShellContext *shell = ShellContextIfAny();
  return shell ? std::exchange(shell->BookStreamThumbs, {}) : std::vector<TBitmap>{};
}

} // namespace lumora
