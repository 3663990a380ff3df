// Fuzzes the book reader as the program runs it on a file: the input is
// written to a file in a RAM folder, read through the file-window reader
// (its sections, the media table found in the file, the first pages and
// then the pages behind them), re-linked, walked and saved. Before that the
// file-window reader itself reads the file in steps that the input's
// bytes choose (seeks, reads, peeks, a section of its own), with a window
// smaller than the file, and must give the bytes the file holds. The low
// bit of the last byte picks the system mode, the next one whether the
// first pages are read alone. Bad data must end in lumora::Exception or a
// false answer, never in a crash, a read out of bounds or a hang.
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/ProgramClasses.h"
#include "core/book/BookClasses.h"
#include "core/book/Iterators.h"
#include "core/book/MetaBook.h"
#include "core/drawable/CoreClasses.h"
#include "core/model/CoreContext.h"
#include "core/pictures/StampFactory.h"
#include "core/pictures/StillFactory.h"
#include "core/system/SysContext.h"
#include "fuzz/FuzzApp.h"
#include "platform/system/Exception.h"
#include "platform/system/FileWindow.h"
#include "platform/system/Stream.h"
#include "tests/kinds/BookKinds.h"
#include "tests/kinds/TestStart.h"
#include "tests/support/StartedContext.h"

using namespace lumora;

namespace {

void Start() {
  fuzz::StartBookReader();
}

// A folder in memory when the machine has one, so that a file written for
// every input costs no disk.
QString RamFolder() {
  return QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
}

// Reads the file through the file-window reader in steps the input
// chooses, with a window smaller than the file, and traps when a read
// gives other bytes than the file holds.
void CheckWindowReads(const QString &aPath, const uint8_t *aData, size_t aSize) {
  const int64_t size = int64_t(aSize);
  const int64_t window = 16 + aData[0] % 64;
  TFileWindowStream stream(aPath, window);
  if (stream.Size() != size) std::abort();
  char buffer[512];
  for (size_t i = 1; i + 2 < aSize && i < 64; i += 3) {
    const int64_t at = (int64_t(aData[i]) << 8 | aData[i + 1]) % (size + 8);
    const int64_t count = aData[i + 2] % int64_t(sizeof buffer);
    stream.SetPosition(at);
    if (aData[i + 2] & 0x80) {
      if (const char *peeked = stream.Peek(count)) {
        if (at + count > size || std::memcmp(peeked, aData + at, size_t(count)) != 0) std::abort();
      }
      continue;
    }
    const int64_t read = stream.Read(buffer, count);
    const int64_t expected = std::clamp<int64_t>(size - at, 0, count);
    if (read != expected || std::memcmp(buffer, aData + std::min(at, size), size_t(read)) != 0)
      std::abort();
  }
  // A section of its own: the bytes behind the first, cut to the file.
  const int64_t start = std::min<int64_t>(aData[aSize - 1], size);
  TFileWindowStream section(stream, start, size, window);
  if (section.Size() != size - start) std::abort();
  const int64_t read = section.Read(buffer, int64_t(sizeof buffer));
  if (read != std::min<int64_t>(size - start, int64_t(sizeof buffer)) ||
      std::memcmp(buffer, aData + start, size_t(read)) != 0)
    std::abort();
}

} // namespace

// Placeholders write their note and the thumbnail draws the page: text
// needs the fonts of a GUI application.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool started = (Start(), true);
  (void)started;
  if (size < 1) return 0;
  fuzz::SetReadingMode((data[size - 1] & 1) ? smExec : smAuthor);
  static QTemporaryDir folder(RamFolder() + QStringLiteral("/lumora-fuzz-XXXXXX"));
  const QString path = folder.path() + QStringLiteral("/book.lmm");
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    if (file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
      std::abort();
  }
  CheckWindowReads(path, data, size);
  {
    std::unique_ptr<test::TBookTestBook> book = NewObject<test::TBookTestBook>();
    SetCurrentBook(book.get());
    try {
      book->SetReadFirstPagesOnly((data[size - 1] & 2) != 0);
      QString header;
      if (book->LoadFromFile(path, header)) {
        book->FinishPages();
        TOpenBook opener(book.get(), path);
        opener.Open(nullptr);
        fuzz::WalkAndSave(*book);
      }
    } catch (const Exception &) {
    }
    SetCurrentBook(nullptr);
  }
  ResetStampMaker(TCoreContext::Get());
  ResetStillMaker(TCoreContext::Get());
  return 0;
}
