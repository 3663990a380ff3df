/*
 * Serves reads by position from one open file descriptor, keeping a movable stretch of bytes in
 * memory. Read and Peek both work at position_; Fill slides or grows the window to cover what they
 * ask, and ReadAt fetches the bytes from the file. Streams cut from another share its TFile, so
 * the descriptor closes with the last of them, while position and window belong to each stream.
 * Offsets stay relative to the stream until ReadAt adds base_.
 */
#include "platform/system/FileWindow.h"

#include "platform/system/Exception.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace lumora {

struct TFileWindowStream::TFile {
  QString name;
  QFile file;
  int fd = -1;
  // The file's size and last change when opened. A file written over in
  // place since (another program copying a book onto it) gives no more
  // bytes: what it holds now is not the rest of what was read.
  struct stat opened {};

  // Asks the open descriptor, not the name: a file renamed over this one leaves the old file
  // readable here.
  bool Unchanged() const {
    struct stat now {};
    return ::fstat(fd, &now) == 0 && now.st_size == opened.st_size &&
           now.st_mtim.tv_sec == opened.st_mtim.tv_sec &&
           now.st_mtim.tv_nsec == opened.st_mtim.tv_nsec;
  }
};

TFileWindowStream::TFileWindowStream(const QString &fileName, int64_t aWindow)
    : file_(std::make_shared<TFile>()), window_(std::max<int64_t>(aWindow, 1)) {
  file_->name = fileName;
  file_->file.setFileName(fileName);
  if (!file_->file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
    throw EFOpenError(
        QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file_->file.errorString()));
  file_->fd = file_->file.handle();
  if (::fstat(file_->fd, &file_->opened) != 0)
    throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2")
                          .arg(fileName, QString::fromLocal8Bit(std::strerror(errno))));
  size_ = std::max<int64_t>(0, file_->file.size());
}

TFileWindowStream::TFileWindowStream(const TFileWindowStream &aFile, int64_t aStart, int64_t aSize,
                                     int64_t aWindow)
    : file_(aFile.file_), window_(std::max<int64_t>(aWindow, 1)) {
  // Limits are absolute file offsets. With aFile at base 100 and size 50, a start of 20 and size
  // of 100 give base 120 and size 30; a start of 60 gives an empty stream at 150.
  const int64_t fileEnd = aFile.base_ + aFile.size_;
  base_ = std::clamp<int64_t>(aFile.base_ + std::max<int64_t>(aStart, 0), aFile.base_, fileEnd);
  size_ = std::clamp<int64_t>(aSize, 0, fileEnd - base_);
}

TFileWindowStream::~TFileWindowStream() = default;

const QString &TFileWindowStream::FileName() const {
  return file_->name;
}

int64_t TFileWindowStream::ReadAt(int64_t from, char *buffer, int64_t count) const {
  if (!file_->Unchanged()) return 0;
  int64_t done = 0;
  while (done < count) {
    // pread takes its own offset and leaves the descriptor's alone, so streams sharing the file do
    // not disturb each other.
    const ssize_t n = ::pread(file_->fd, buffer + done, size_t(count - done), base_ + from + done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break; // an error, or the file is shorter than it was
    done += n;
  }
  return done;
}

bool TFileWindowStream::Fill(int64_t from, int64_t count) {
  if (from < heldFrom_ || from > heldFrom_ + held_) held_ = 0, heldFrom_ = from;
  // What the window already holds from `from` on moves to its start.
  const int64_t kept = heldFrom_ + held_ - from;
  if (kept >= count) return true;
  // Reads ahead to the window's size, but not past the stream's end: count 10, window 1000 and 300
  // bytes left give 300.
  const int64_t want = std::min(std::max(count, window_), size_ - from);
  if (want < count) return false; // beyond the end
  if (bytes_.size() < want) {
    QByteArray grown(qsizetype(want), Qt::Uninitialized);
    if (kept > 0) std::memcpy(grown.data(), bytes_.constData() + (from - heldFrom_), size_t(kept));
    bytes_ = std::move(grown);
  } else if (kept > 0 && from != heldFrom_) {
    std::memmove(bytes_.data(), bytes_.constData() + (from - heldFrom_), size_t(kept));
  }
  heldFrom_ = from;
  // Only the missing tail is read. Holding [0, 1000) and asked for 200 from 900 with a window of
  // 1000, it keeps 100 and reads up to 900 from offset 1000.
  held_ = kept + ReadAt(from + kept, bytes_.data() + kept, want - kept);
  return held_ >= count;
}

int64_t TFileWindowStream::Read(void *buffer, int64_t count) {
  if (count <= 0 || position_ >= size_) return 0;
  const int64_t n = std::min(count, size_ - position_);
  int64_t got;
  if (position_ >= heldFrom_ && position_ + n <= heldFrom_ + held_) {
    std::memcpy(buffer, bytes_.constData() + (position_ - heldFrom_), size_t(n));
    got = n;
  } else if (n >= std::min(window_, kStraightRead)) {
    // A large read goes straight into the caller's buffer, after what the
    // window holds of its start: its bytes are not copied twice.
    auto *into = static_cast<char *>(buffer);
    // The window stays as it was, and held is below n, since the branch above takes reads it
    // covers whole.
    int64_t held = 0;
    if (position_ >= heldFrom_ && position_ < heldFrom_ + held_) {
      held = heldFrom_ + held_ - position_;
      std::memcpy(into, bytes_.constData() + (position_ - heldFrom_), size_t(held));
    }
    got = held + ReadAt(position_ + held, into + held, n - held);
  } else {
    // Fill's answer is not needed: a short fill still leaves bytes to hand out, counted next.
    Fill(position_, n);
    got = std::clamp<int64_t>(heldFrom_ + held_ - position_, 0, n);
    if (got > 0) std::memcpy(buffer, bytes_.constData() + (position_ - heldFrom_), size_t(got));
  }
  position_ += got;
  return got;
}

int64_t TFileWindowStream::Write(const void *, int64_t) {
  return 0;
}

int64_t TFileWindowStream::Seek(int64_t offset, TSeekOrigin origin) {
  position_ = SeekTarget(position_, size_, offset, origin);
  return position_;
}

void TFileWindowStream::SetSize(int64_t) {
  throw EWriteError(QStringLiteral("Stream write error"));
}

const char *TFileWindowStream::Peek(int64_t count) {
  if (count < 0 || position_ > size_ || count > size_ - position_) return nullptr;
  // position_ does not move, and the pointer holds only until a later Read or Peek shifts or
  // replaces the buffer.
  if (!Fill(position_, count)) return nullptr;
  return bytes_.constData() + (position_ - heldFrom_);
}

} // namespace lumora
