#include "shell/books/BookStream.h"

#include <QScopeGuard>
#include <memory>
#include <utility>
#include <vector>

#include "core/book/MetaBook.h"
#include "core/stream/MetaStream.h"
#include "platform/system/Exception.h"
#include "platform/system/Stream.h"
#include "shell/books/AuthorBook.h"
#include "shell/controls/ShellContext.h"

namespace lumora {

namespace {

void Complete(TShellContext &aShell);

// The shell part whose stream still waits for the pages aRest is to write.
// A book, or a copy it reads, may outlive the context: once the pages are
// written or the context has gone (the pages with it), the shell is not
// reached any more.
class TPagesWaiting {
public:
  TPagesWaiting(TShellContext &aShell, const std::shared_ptr<TPagesToWrite> &aRest)
      : FShell(&aShell), FRest(aRest) {}
  // The shell part while the pages still wait; null after.
  TShellContext *Shell() const { return FRest.expired() ? nullptr : FShell; }
  // Has the pages written, when they still wait.
  void Complete() const {
    if (TShellContext *shell = Shell()) lumora::Complete(*shell);
  }

private:
  TShellContext *FShell;
  std::weak_ptr<TPagesToWrite> FRest;
};

} // namespace

// A copy of the stream taken while pages were still to be written into it:
// listed in the context, it is given the whole stream once they are, at the
// same position. Once its reader has read what it needed at first
// (CompleteOnRead), reading it further has the pages written first.
class TBookStreamCopy final : public TStream {
public:
  // Listed in aShell, whose stream waits for aRest.
  TBookStreamCopy(TShellContext &aShell, const std::shared_ptr<TPagesToWrite> &aRest,
                  const QByteArray &aBytes)
      : FWaiting(aShell, aRest) {
    // The few bytes of the first pages are copied, not shared: writing the
    // other pages into the stream then keeps its memory rather than
    // copying it into a new array grown as they come.
    FBytes.SetBytes(QByteArray(aBytes.constData(), aBytes.size()));
    aShell.BookStreamCopies.push_back(this);
    FListed = true;
  }
  ~TBookStreamCopy() override { Unlist(); }
  TBookStreamCopy(const TBookStreamCopy &) = delete;
  TBookStreamCopy &operator=(const TBookStreamCopy &) = delete;

  void CompleteOnRead() { FCompleteOnRead = true; }
  // The stream now whole (null: nothing more comes).
  void TakeWhole(const QByteArray *aWhole) {
    FListed = false;
    if (!aWhole) return;
    const int64_t at = FBytes.Position();
    FBytes.SetBytes(*aWhole);
    FBytes.SetPosition(at);
  }

  int64_t Read(void *aBuffer, int64_t aCount) override {
    Whole();
    return FBytes.Read(aBuffer, aCount);
  }
  int64_t Write(const void *aBuffer, int64_t aCount) override {
    Whole();
    return FBytes.Write(aBuffer, aCount);
  }
  int64_t Seek(int64_t aOffset, TSeekOrigin aOrigin) override {
    Whole();
    return FBytes.Seek(aOffset, aOrigin);
  }
  int64_t Size() const override {
    Whole();
    return FBytes.Size();
  }
  void SetSize(int64_t aSize) override {
    Whole();
    FBytes.SetSize(aSize);
  }
  const char *Peek(int64_t aCount) override {
    Whole();
    return FBytes.Peek(aCount);
  }

private:
  // The copy is kept by a book, which may outlive the context: the pages
  // are had, and the list left, only while they still wait.
  void Whole() const {
    if (!FListed || !FCompleteOnRead) return;
    FWaiting.Complete();
    // Still listed: the stream went without the pages; what is here stays.
    const_cast<TBookStreamCopy *>(this)->Unlist();
  }
  void Unlist() {
    if (!std::exchange(FListed, false)) return;
    if (TShellContext *shell = FWaiting.Shell()) std::erase(shell->BookStreamCopies, this);
  }

  TPagesWaiting FWaiting;
  TMemoryStream FBytes;
  bool FListed = false;
  bool FCompleteOnRead = false;
};

// ---- The stream of a shell context ----

namespace {

void Complete(TShellContext &aShell) {
  // Taken first, so that the pages are written once even when it fails.
  if (const std::shared_ptr<TPagesToWrite> rest = std::move(aShell.BookStreamRest);
      rest && aShell.BookStream) {
    TMemoryStream &stream = *aShell.BookStream;
    const int64_t at = stream.Position();
    try {
      // The book was closed when its first pages were written; the
      // snapper and the grips now serve the next mode's page.
      const TAuthorPage::TWrittenAfterClose closed(aShell);
      rest->WriteRest(stream);
    } catch (const std::exception &) {
      // The stream ends behind the pages written: whatever reads it finds
      // the book cut short, and says so as for a damaged stream.
    }
    stream.SetPosition(at);
  }
  const std::vector<TBookStreamCopy *> copies = std::exchange(aShell.BookStreamCopies, {});
  const QByteArray *whole = aShell.BookStream ? &aShell.BookStream->Bytes() : nullptr;
  for (TBookStreamCopy *copy : copies)
    copy->TakeWhole(whole);
}

TMemoryStream &Create(TShellContext &aShell) {
  std::unique_ptr<TMemoryStream> &stream = aShell.BookStream;
  // A document stream: the book's objects write their records straight
  // into it, as into a book file, not each through a record of its own.
  if (!stream) stream = std::make_unique<TMetaStream>();
  return *stream;
}

void Free(TShellContext &aShell) {
  aShell.BookStreamRest.reset();
  for (TBookStreamCopy *copy : std::exchange(aShell.BookStreamCopies, {}))
    copy->TakeWhole(nullptr);
  aShell.BookStream.reset();
  aShell.BookStreamThumbs.clear();
}

void Clear(TShellContext &aShell) {
  // Copies waiting for the pages left get them first.
  Complete(aShell);
  // Emptied, keeping its memory: the next book written into it (the same
  // book, switched back and forth) needs about as much, and writing into
  // memory already there is quicker than into memory grown afresh.
  if (TMemoryStream *stream = aShell.BookStream.get()) {
    stream->SetSize(0);
    stream->SetPosition(0);
  }
  aShell.BookStreamThumbs.clear();
}

void Fill(TShellContext &aShell, TMetaBook *aBook) {
  TMemoryStream &stream = Create(aShell);
  Clear(aShell);
  if (aBook) aBook->SaveToStream(stream);
}

void FillFirstPages(TShellContext &aShell, TMetaBook &aBook, int aPages) {
  TMemoryStream &stream = Create(aShell);
  Clear(aShell);
  auto rest = std::make_shared<TPagesToWrite>(aBook.SaveFirstPagesToStream(stream, aPages));
  if (rest->Done()) return;
  // The book may outlive the context.
  aBook.BeforeLeftPagesFreed = [waiting = TPagesWaiting(aShell, rest)] { waiting.Complete(); };
  aShell.BookStreamRest = std::move(rest);
}

bool Empty(TShellContext &aShell) {
  const TMemoryStream *stream = aShell.BookStream.get();
  if (!stream) return true;
  // The first pages alone may be few bytes.
  if (stream->Size() <= kEmptyBookStreamSize) Complete(aShell);
  return stream->Size() <= kEmptyBookStreamSize;
}

void Read(TShellContext *aShell, TMetaBook &aBook, bool aFirstPagesOnly) {
  if (aShell && !aFirstPagesOnly) Complete(*aShell);
  TMemoryStream *stream = aShell ? aShell->BookStream.get() : nullptr;
  if (!stream) throw EReadError(QStringLiteral("No book stream"));
  stream->SetPosition(0);
  const auto restore =
      qScopeGuard([&aBook, fileRead = aBook.ReadResult] { aBook.ReadResult = fileRead; });
  aBook.ReadResult = TBookRead::brNone;
  if (aFirstPagesOnly) {
    // The stream may be written again before the rest is read: the book
    // reads its own copy (shared until then, not copied). One taken while
    // pages are still to be written gets them once they are.
    if (aShell->BookStreamRest) {
      auto copy =
          std::make_unique<TBookStreamCopy>(*aShell, aShell->BookStreamRest, stream->Bytes());
      TBookStreamCopy *waiting = copy.get();
      aBook.LoadPagesFrom(std::move(copy), true);
      // Kept by the book only when pages wait in it.
      if (aBook.PagesPending()) waiting->CompleteOnRead();
    } else {
      auto copy = std::make_unique<TMemoryStream>();
      copy->SetBytes(stream->Bytes());
      aBook.LoadPagesFrom(std::move(copy), true);
    }
  } else {
    aBook.LoadFromStream(*stream);
  }
  // A page that cannot be read ends the reading of the pages there; the
  // book holds those before it only.
  if (aBook.ReadResult == TBookRead::brDamaged ||
      (!aBook.PagesPending() && aBook.PagesRead < aBook.PagesStored))
    throw EReadError(QStringLiteral("Book stream damaged"));
}

void Keep(TShellContext &aShell, std::vector<TBitmap> aThumbs) {
  if (aShell.BookStream) aShell.BookStreamThumbs = std::move(aThumbs);
}

std::vector<TBitmap> Take(TShellContext &aShell) {
  return std::exchange(aShell.BookStreamThumbs, {});
}

} // namespace

TMemoryStream *BookStream(TCoreContext &aContext) {
  TShellContext &shell = ShellContextOf(aContext);
  Complete(shell);
  return shell.BookStream.get();
}

void CreateBookStream(TCoreContext &aContext) {
  Create(ShellContextOf(aContext));
}

void FreeBookStream(TCoreContext &aContext) {
  if (TShellContext *shell = ShellContextIfAny(aContext)) Free(*shell);
}

void ClearBookStream(TCoreContext &aContext) {
  if (TShellContext *shell = ShellContextIfAny(aContext)) Clear(*shell);
}

void FillBookStream(TCoreContext &aContext, TMetaBook *aBook) {
  Fill(ShellContextOf(aContext), aBook);
}

void FillBookStreamFirstPages(TCoreContext &aContext, TMetaBook &aBook, int aPages) {
  FillFirstPages(ShellContextOf(aContext), aBook, aPages);
}

void CompleteBookStream(TCoreContext &aContext) {
  if (TShellContext *shell = ShellContextIfAny(aContext)) Complete(*shell);
}

bool BookStreamEmpty(TCoreContext &aContext) {
  TShellContext *shell = ShellContextIfAny(aContext);
  return !shell || Empty(*shell);
}

void ReadBookStream(TCoreContext &aContext, TMetaBook &aBook, bool aFirstPagesOnly) {
  Read(ShellContextIfAny(aContext), aBook, aFirstPagesOnly);
}

void KeepStreamThumbnails(TCoreContext &aContext, std::vector<TBitmap> aThumbs) {
  if (TShellContext *shell = ShellContextIfAny(aContext)) Keep(*shell, std::move(aThumbs));
}

std::vector<TBitmap> TakeStreamThumbnails(TCoreContext &aContext) {
  TShellContext *shell = ShellContextIfAny(aContext);
  return shell ? Take(*shell) : std::vector<TBitmap>{};
}

} // namespace lumora
