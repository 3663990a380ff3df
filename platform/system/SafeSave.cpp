#include "platform/system/SafeSave.h"

#include "platform/system/Exception.h"
#include "platform/system/KeptThreads.h"
#include "platform/system/Stream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <exception>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

namespace lumora {

namespace {

// Temporary files are named "<target name>.lumora-save-XXXXXX" (see
// SaveNamePrefix) so that RemoveStraySaveFiles can find them without
// touching anything else.
constexpr char kSaveMarker[] = ".lumora-save-";
// The longest name a folder entry may have (NAME_MAX) on the file systems
// a book is kept on.
constexpr qsizetype kMostNameBytes = 255;

// How the names of aTarget's temporary files start: the file's own name and
// the marker, the name cut short (between characters) where the whole
// would be longer than a name may be, so that a file whose name is near the
// limit can still be saved.
QByteArray SaveNamePrefix(const QFileInfo &aTarget) {
  QByteArray name = QFile::encodeName(aTarget.fileName());
  const qsizetype room = kMostNameBytes - qsizetype(sizeof kSaveMarker - 1) - 6;
  if (name.size() > room) {
    qsizetype cut = room;
    while (cut > 0 && (uchar(name[cut]) & 0xC0) == 0x80)
      --cut;
    name.truncate(cut);
  }
  return name + kSaveMarker;
}

QString ErrnoText() {
  return QString::fromLocal8Bit(std::strerror(errno));
}

[[noreturn]] void Fail(const QString &fileName, const QString &what) {
  throw EWriteError(QStringLiteral("ファイルへ書けません (%1): %2").arg(fileName, what));
}

bool WriteAll(int fd, const char *data, qsizetype size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size_t(size));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= n;
  }
  return true;
}

// Whether path still names the file described by file (not removed, nor
// replaced by another file).
bool NamesFile(const QByteArray &path, const struct stat &file) {
  struct stat named {};
  return ::lstat(path.constData(), &named) == 0 && named.st_dev == file.st_dev &&
         named.st_ino == file.st_ino;
}

int FlockRetrying(int fd, int operation) {
  int result;
  do
    result = ::flock(fd, operation);
  while (result != 0 && errno == EINTR);
  return result;
}

struct TemporaryFile {
  QByteArray path;
  int fd;
};

// Creates the temporary file of a save and takes the exclusive lock that
// tells RemoveStraySaveFiles the save is running. A sweep may remove the file
// between its creation and the lock; the file is then made again under a new
// name.
TemporaryFile CreateLockedTemporary(const QString &fileName, const QByteArray &templBase) {
  constexpr int kAttempts = 8;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    TemporaryFile temp{templBase, -1};
    temp.fd = ::mkostemp(temp.path.data(), O_CLOEXEC);
    if (temp.fd < 0)
      throw EFOpenError(QStringLiteral("ファイルを作れません (%1): %2").arg(fileName, ErrnoText()));
    if (FlockRetrying(temp.fd, LOCK_EX) != 0) {
      const QString error = ErrnoText();
      ::unlink(temp.path.constData());
      ::close(temp.fd);
      throw EFOpenError(QStringLiteral("ファイルを作れません (%1): %2").arg(fileName, error));
    }
    struct stat opened {};
    if (::fstat(temp.fd, &opened) == 0 && NamesFile(temp.path, opened)) return temp;
    // The name no longer is ours; whatever it names now is left alone.
    ::close(temp.fd);
  }
  throw EFOpenError(
      QStringLiteral("ファイルを作れません (%1): 一時ファイルが消されました").arg(fileName));
}

// The file a save of fileName replaces: through a symbolic link, the file
// it names (renaming over the link would leave that file as it was and put
// a copy in the link's place).
QString SavedFile(const QString &fileName) {
  const QFileInfo named(fileName);
  if (!named.isSymLink()) return fileName;
  const QString linked = named.canonicalFilePath();
  return linked.isEmpty() ? named.symLinkTarget() : linked;
}

void SyncFolder(const QString &folder) {
  const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return; // the rename has happened; a folder we cannot open is not a failed save
  ::fsync(fd);
  ::close(fd);
}

// Work run beside the saving thread, and waited for; the work raises
// nothing. It goes to a kept thread (RunOnKeptThread); without one free at
// once, to a thread made for it; without that either, nothing runs and
// Start answers false.
class TBeside {
public:
  TBeside() = default;
  TBeside(const TBeside &) = delete;
  TBeside &operator=(const TBeside &) = delete;
  ~TBeside() { Wait(); }

  bool Start(std::function<void()> aWork) {
    running_ = true;
    std::function<void()> run = [this, work = std::move(aWork)]() mutable {
      work();
      work = nullptr; // nothing of the caller's is touched once it is told
      const std::lock_guard<std::mutex> hold(lock_);
      running_ = false;
      ended_.notify_all();
    };
    if (RunOnKeptThread(run)) return true;
    try {
      made_ = std::thread(std::move(run));
      return true;
    } catch (const std::system_error &) {
      running_ = false;
      return false;
    }
  }

  // Returns once the work started has run.
  void Wait() {
    {
      std::unique_lock<std::mutex> hold(lock_);
      ended_.wait(hold, [&] { return !running_; });
    }
    if (made_.joinable()) made_.join();
  }

private:
  std::mutex lock_;
  std::condition_variable ended_;
  bool running_ = false;
  std::thread made_;
};

// Replaces fileName by the temporary file that aFill writes through the
// descriptor it is given. With aMeanwhile, the sync and the rename run on
// a thread of their own while aMeanwhile runs here.
void ReplaceSafely(const QString &fileName, const std::function<void(int)> &aFill,
                   const std::function<void()> &aMeanwhile = nullptr) {
  const QFileInfo target(SavedFile(fileName));
  const QString folder = target.absolutePath();
  const QByteArray targetPath = QFile::encodeName(target.absoluteFilePath());
  const QByteArray templBase =
      QFile::encodeName(folder + QLatin1Char('/')) + SaveNamePrefix(target) + "XXXXXX";
  // A file kept from writing is not replaced, though the folder would let
  // another file be renamed over it.
  struct stat kept {};
  const bool replaces = ::stat(targetPath.constData(), &kept) == 0;
  if (replaces && ((kept.st_mode & 0222) == 0 || ::access(targetPath.constData(), W_OK) != 0))
    throw EFOpenError(
        QStringLiteral("ファイルへ書けません (%1): 書き込みできないファイルです").arg(fileName));
  TemporaryFile temp = CreateLockedTemporary(fileName, templBase);
  auto cleanUp = [&] {
    // Removed while still locked, so that the name cannot meanwhile have
    // been swept and taken by another save.
    ::unlink(temp.path.constData());
    ::close(temp.fd);
  };
  try {
    // mkstemp makes the file private; a replaced file keeps its own mode and a
    // new one gets the usual mode under the umask.
    mode_t mode;
    if (replaces) {
      mode = kept.st_mode & 07777;
    } else {
      const mode_t mask = ::umask(0);
      ::umask(mask);
      mode = 0666 & ~mask;
    }
    if (::fchmod(temp.fd, mode) != 0) Fail(fileName, ErrnoText());
    aFill(temp.fd);
  } catch (...) {
    cleanUp();
    throw;
  }
  const auto putInPlace = [&] {
    try {
      if (::fsync(temp.fd) != 0) Fail(fileName, ErrnoText());
      if (::rename(temp.path.constData(), targetPath.constData()) != 0) Fail(fileName, ErrnoText());
    } catch (...) {
      cleanUp();
      throw;
    }
    // The lock is held until the rename is done. The bytes are on disk
    // (fsync succeeded) and the file is in place, so a failing close no
    // longer matters.
    ::close(temp.fd);
    SyncFolder(folder);
  };
  if (!aMeanwhile) {
    putInPlace();
    return;
  }
  // The thread waits for the disk only; this one waits for it in every case
  // before going on.
  std::exception_ptr failed;
  TBeside syncing;
  if (!syncing.Start([&] {
        try {
          putInPlace();
        } catch (...) {
          failed = std::current_exception();
        }
      })) {
    // No thread to be had: one after the other.
    putInPlace();
    aMeanwhile();
    return;
  }
  std::exception_ptr meanwhileFailed;
  try {
    aMeanwhile();
  } catch (...) {
    meanwhileFailed = std::current_exception();
  }
  syncing.Wait();
  if (failed) std::rethrow_exception(failed);
  if (meanwhileFailed) std::rethrow_exception(meanwhileFailed);
}

// The stream a save writes the temporary file through. Small writes gather
// in a buffer. What goes to the file goes there in order on a thread of its
// own, so that the writer goes on making the rest while the bytes are
// copied to the system (an array given to WriteShared is handed over
// without a copy). A write behind the buffer (a size or a position filled
// in later) goes to its place in the file after everything handed over
// before it. A failing call raises, at the latest in Finish. Without a
// thread to be had, the bytes go to the file at once.
class TSafeSaveStream final : public TStream {
public:
  TSafeSaveStream(int aFd, const QString &aFileName)
      : fd_(aFd), fileName_(aFileName), buffer_(new char[kRoom]) {
    // Without a thread, written here as it is handed over.
    threaded_ = writer_.Start([this] { RunWriter(); });
  }

  ~TSafeSaveStream() override {
    if (!threaded_) return;
    {
      const std::lock_guard<std::mutex> hold(lock_);
      stopping_ = true; // what is still waiting is not written: the save has failed
    }
    wake_.notify_one();
    writer_.Wait();
  }

  int64_t Read(void *buffer, int64_t count) override {
    if (count <= 0 || position_ >= size_) return 0;
    Flush();
    Drain();
    const int64_t wanted = std::min(count, size_ - position_);
    auto *to = static_cast<char *>(buffer);
    int64_t done = 0;
    while (done < wanted) {
      const ssize_t n = ::pread(fd_, to + done, size_t(wanted - done), off_t(position_ + done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) Fail(fileName_, ErrnoText());
      if (n == 0) break;
      done += n;
    }
    position_ += done;
    return done;
  }

  int64_t Write(const void *buffer, int64_t count) override {
    if (count <= 0) return 0;
    const char *from = static_cast<const char *>(buffer);
    const int64_t end = position_ + count;
    if (count >= kDirect) {
      // What the buffer holds goes first: the large write may overlap it.
      Flush();
      if (count > kMostWaiting) {
        // Not copied: written here, after what was handed over before.
        Drain();
        PutHere(position_, from, count);
      } else {
        Send(position_, QByteArray(from, qsizetype(count)));
      }
      bufferAt_ = end;
    } else if (position_ >= bufferAt_ && position_ <= bufferAt_ + buffered_ &&
               end - bufferAt_ <= kRoom) {
      std::memcpy(buffer_.get() + (position_ - bufferAt_), from, size_t(count));
      buffered_ = std::max(buffered_, end - bufferAt_);
    } else if (end <= bufferAt_) {
      Send(position_, QByteArray(from, qsizetype(count)));
    } else {
      Flush();
      bufferAt_ = position_;
      std::memcpy(buffer_.get(), from, size_t(count));
      buffered_ = count;
    }
    position_ = end;
    size_ = std::max(size_, end);
    return count;
  }

  void WriteShared(const QByteArray &bytes) override {
    const int64_t count = bytes.size();
    QByteArray held = bytes;
    // Bytes the array only shows (it does not own them) are copied.
    if (count < kDirect || !held.data_ptr().isMutable()) {
      WriteBuffer(bytes.constData(), count);
      return;
    }
    Flush();
    Send(position_, held);
    position_ += count;
    bufferAt_ = position_;
    size_ = std::max(size_, position_);
  }

  // The system copies the bytes from file to file, without bringing them
  // through this process; where it cannot (the files lie on different file
  // systems, or one of them does not allow it), or where they are to be
  // seen, they are read and handed over as any others.
  void WriteFileBytes(int aFile, int64_t aOffset, int64_t count,
                      const std::function<void(const QByteArray &)> &aSeen) override {
    if (aSeen) {
      TStream::WriteFileBytes(aFile, aOffset, count, aSeen);
      return;
    }
    if (count <= 0) return;
    // Everything handed over before is in place first: the copy goes to the
    // file behind it.
    Flush();
    Drain();
    while (count > 0) {
      loff_t from = aOffset;
      loff_t to = position_;
      const ssize_t n =
          ::copy_file_range(aFile, &from, fd_, &to, size_t(std::min(count, kCopyStep)), 0);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
                    errno == EPERM)) {
        TStream::WriteFileBytes(aFile, aOffset, count);
        return;
      }
      if (n < 0) {
        // Which of the two files failed is not told: the save fails, as for
        // any write, and stays failed whatever the caller makes of this.
        const QString failed = ErrnoText();
        {
          const std::lock_guard<std::mutex> hold(lock_);
          if (failure_.isEmpty()) failure_ = failed;
        }
        Fail(fileName_, failed);
      }
      if (n == 0) throw EReadError(QStringLiteral("Stream read error")); // the file ends early
      aOffset += n;
      count -= n;
      position_ += n;
      bufferAt_ = position_;
      size_ = std::max(size_, position_);
      if (position_ - writeBackFrom_ >= kWriteBackStep) WriteBack(position_);
    }
  }

  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    position_ = SeekTarget(position_, size_, offset, origin);
    return position_;
  }

  int64_t Size() const override { return size_; }

  void SetSize(int64_t size) override {
    size = std::max<int64_t>(size, 0);
    Flush();
    Drain();
    if (::ftruncate(fd_, off_t(size)) != 0) Fail(fileName_, ErrnoText());
    size_ = size;
    position_ = std::min(position_, size_);
    bufferAt_ = position_;
  }

  void StartWriteBack() override {
    Flush();
    if (!threaded_) {
      WriteBack(size_);
      return;
    }
    Hand({size_, QByteArray(), true});
  }

  // Every byte written is in the file; raises where one could not be.
  void Finish() {
    Flush();
    Drain();
  }

private:
  static constexpr int64_t kRoom = 256 * 1024;
  // Writes at least this large skip the buffer.
  static constexpr int64_t kDirect = 64 * 1024;
  static constexpr int64_t kWriteBackStep = 4 * 1024 * 1024;
  // Bytes the system is asked to copy from file to file at once.
  static constexpr int64_t kCopyStep = 1024 * 1024;
  // Bytes handed over and not yet written, at most (a writer waits for room
  // beyond that): a book of movies is not held in memory twice.
  static constexpr int64_t kMostWaiting = 32 * 1024 * 1024;

  struct TPut {
    int64_t at;
    QByteArray bytes;
    bool writeBack; // the disk is asked to start on what is written up to at
  };

  // Hands what the buffer holds over.
  void Flush() {
    if (buffered_ == 0) return;
    Send(bufferAt_, QByteArray(buffer_.get(), qsizetype(buffered_)));
    bufferAt_ += buffered_;
    buffered_ = 0;
  }

  void Send(int64_t aAt, const QByteArray &aBytes) {
    if (!threaded_) {
      PutHere(aAt, aBytes.constData(), aBytes.size());
      return;
    }
    Hand({aAt, aBytes, false});
  }

  // Writes on this thread, raising what fails.
  void PutHere(int64_t aAt, const char *aData, int64_t aCount) {
    const QString failed = PutAt(aAt, aData, aCount);
    if (!failed.isEmpty()) Fail(fileName_, failed);
  }

  // The writer is woken for a block's worth of bytes or a request to the
  // disk; the small values filled in meanwhile wait for it.
  void Hand(TPut aPut) {
    const int64_t count = aPut.bytes.size();
    bool wake = aPut.writeBack;
    {
      std::unique_lock<std::mutex> hold(lock_);
      const auto room = [&] {
        return waiting_ == 0 || waiting_ + count <= kMostWaiting || !failure_.isEmpty();
      };
      if (!room()) {
        wake_.notify_one();
        WaitForWriter(hold, room);
      }
      if (!failure_.isEmpty()) Fail(fileName_, failure_);
      waiting_ += count;
      puts_.push_back(std::move(aPut));
      unwoken_ += count;
      if (unwoken_ >= kDirect) wake = true;
      if (wake) unwoken_ = 0;
    }
    if (wake) wake_.notify_one();
  }

  // Waits until everything handed over is written.
  void Drain() {
    if (!threaded_) {
      if (!failure_.isEmpty()) Fail(fileName_, failure_);
      return;
    }
    std::unique_lock<std::mutex> hold(lock_);
    unwoken_ = 0;
    wake_.notify_one();
    WaitForWriter(hold, [&] { return puts_.empty() && !busy_; });
    if (!failure_.isEmpty()) Fail(fileName_, failure_);
  }

  template <class F> void WaitForWriter(std::unique_lock<std::mutex> &aHold, const F &aDone) {
    watched_ = true;
    writtenOut_.wait(aHold, aDone);
    watched_ = false;
  }

  // The writer's thread: it waits for the disk only.
  void RunWriter() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
      wake_.wait(hold, [&] { return !puts_.empty() || stopping_; });
      if (stopping_) return;
      TPut put = std::move(puts_.front());
      puts_.pop_front();
      busy_ = true;
      const bool failedBefore = !failure_.isEmpty();
      hold.unlock();
      QString failed;
      try {
        if (put.writeBack)
          WriteBack(put.at);
        else if (!failedBefore)
          failed = PutAt(put.at, put.bytes.constData(), put.bytes.size());
      } catch (const std::exception &e) {
        failed = QString::fromLocal8Bit(e.what());
      }
      const int64_t count = put.bytes.size();
      put.bytes = QByteArray(); // the share goes before the writer is told
      hold.lock();
      busy_ = false;
      waiting_ -= count;
      if (!failed.isEmpty() && failure_.isEmpty()) failure_ = failed;
      if (watched_) writtenOut_.notify_all();
    }
  }

  // Writes aCount bytes at aAt; answers what failed, or nothing.
  QString PutAt(int64_t aAt, const char *aData, int64_t aCount) {
    while (aCount > 0) {
      const ssize_t n = ::pwrite(fd_, aData, size_t(aCount), off_t(aAt));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return n < 0 ? ErrnoText() : QStringLiteral("0 bytes written");
      aData += n;
      aAt += n;
      aCount -= n;
    }
    if (aAt - writeBackFrom_ >= kWriteBackStep) WriteBack(aAt);
    return {};
  }

  // The disk starts on what is written while the rest is being made, so
  // that the sync at the end waits only for the last part. Only a hint:
  // the sync still writes whatever is left, and what is written again
  // (where the call is not to be had, the sync writes it all).
  void WriteBack(int64_t aWrittenTo) {
    if (aWrittenTo <= writeBackFrom_) return;
    ::sync_file_range(fd_, off_t(writeBackFrom_), off_t(aWrittenTo - writeBackFrom_),
                      SYNC_FILE_RANGE_WRITE);
    writeBackFrom_ = aWrittenTo;
  }

  int fd_;
  QString fileName_;
  std::unique_ptr<char[]> buffer_;
  // The file position of the buffer's first byte and the bytes it holds.
  int64_t bufferAt_ = 0;
  int64_t buffered_ = 0;
  int64_t position_ = 0;
  int64_t size_ = 0;
  // Where the disk has not yet been asked to start (the writer's own).
  int64_t writeBackFrom_ = 0;

  std::mutex lock_;
  std::condition_variable wake_;       // something is handed over, or the end
  std::condition_variable writtenOut_; // a put is done
  std::deque<TPut> puts_;
  int64_t waiting_ = 0;
  int64_t unwoken_ = 0;  // handed over since the writer was last woken
  bool watched_ = false; // this thread waits for a put to be done
  bool busy_ = false;
  bool stopping_ = false;
  QString failure_; // the first write that failed
  bool threaded_ = false;
  TBeside writer_; // last: it is waited for before the rest goes
};

} // namespace

void SaveFileSafely(const QString &fileName, const QByteArray &bytes) {
  ReplaceSafely(fileName, [&](int aFd) {
    if (!WriteAll(aFd, bytes.constData(), bytes.size())) Fail(fileName, ErrnoText());
  });
}

void SaveFileSafely(const QString &fileName, const std::function<void(TStream &)> &write,
                    const std::function<void()> &meanwhile) {
  ReplaceSafely(
      fileName,
      [&](int aFd) {
        TSafeSaveStream stream(aFd, fileName);
        write(stream);
        stream.Finish();
      },
      meanwhile);
}

int RemoveStraySaveFiles(const QString &fileName) {
  const QFileInfo target(SavedFile(fileName));
  const QByteArray folder = QFile::encodeName(target.absolutePath());
  const QByteArray prefix = SaveNamePrefix(target);
  int removed = 0;
  // The folder's names are read as stored, without a text or a status
  // call for each: this runs when a book opens, and its folder may hold
  // many files.
  DIR *dir = ::opendir(folder.constData());
  if (!dir) return 0;
  while (const dirent *entry = ::readdir(dir)) {
    // mkstemp replaces exactly six characters, each a letter or a digit.
    const size_t length = std::strlen(entry->d_name);
    if (length != size_t(prefix.size()) + 6 ||
        std::memcmp(entry->d_name, prefix.constData(), size_t(prefix.size())) != 0 ||
        !std::all_of(entry->d_name + prefix.size(), entry->d_name + length,
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
      continue;
    const QByteArray path = folder + '/' + entry->d_name;
    // Only regular files are opened: opening a FIFO would wait for a writer
    // and opening a device may act on it. O_NONBLOCK covers a name replaced
    // by a FIFO after the check.
    struct stat named {};
    if (::lstat(path.constData(), &named) != 0 || !S_ISREG(named.st_mode)) continue;
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat opened {};
    // A save that is still running holds the lock on its temporary file.
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && NamesFile(path, opened) &&
        ::unlink(path.constData()) == 0)
      ++removed;
    ::close(fd); // releases the lock
  }
  ::closedir(dir);
  return removed;
}

} // namespace lumora
