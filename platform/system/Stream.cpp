#include "platform/system/Stream.h"

#include "platform/system/Exception.h"
#include "platform/system/HeapTidy.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace lumora {

int64_t TStream::Remaining() const {
  return std::max<int64_t>(0, Size() - Position());
}

void TStream::ReadBuffer(void *buffer, int64_t count) {
  if (count < 0 || (count != 0 && Read(buffer, count) != count))
    throw EReadError(QStringLiteral("Stream read error"));
}

void TStream::WriteBuffer(const void *buffer, int64_t count) {
  if (count < 0 || (count != 0 && Write(buffer, count) != count))
    throw EWriteError(QStringLiteral("Stream write error"));
}

void TStream::WriteFileBytes(int aFile, int64_t aOffset, int64_t count,
                             const std::function<void(const QByteArray &)> &aSeen) {
  // Each piece is handed to a stream that writes on a thread of its own,
  // and fewer cost fewer hand-overs.
  constexpr int64_t kChunk = 1024 * 1024;
  while (count > 0) {
    // A chunk of its own each time: the stream may still be writing the
    // one before.
    QByteArray chunk(qsizetype(std::min(count, kChunk)), Qt::Uninitialized);
    for (qsizetype got = 0; got < chunk.size();) {
      const ssize_t n =
          ::pread(aFile, chunk.data() + got, size_t(chunk.size() - got), off_t(aOffset + got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) throw EReadError(QStringLiteral("Stream read error"));
      got += n;
    }
    if (aSeen) aSeen(chunk);
    WriteShared(chunk);
    aOffset += chunk.size();
    count -= chunk.size();
  }
}

void TStream::Skip(int64_t count) {
  if (count < 0 || count > Remaining()) throw EReadError(QStringLiteral("Stream read error"));
  Seek(count, TSeekOrigin::soCurrent);
}

const char *TStream::Peek(int64_t) {
  return nullptr;
}

int64_t TStream::CopyFrom(TStream &source, int64_t count) {
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  char chunk[64 * 1024];
  int64_t left = count;
  while (left > 0) {
    const int64_t n = std::min<int64_t>(left, sizeof chunk);
    source.ReadBuffer(chunk, n);
    WriteBuffer(chunk, n);
    left -= n;
  }
  return count;
}

int64_t TMemoryStream::Read(void *buffer, int64_t count) {
  if (count <= 0 || position_ >= size_) return 0;
  const int64_t n = std::min<int64_t>(count, size_ - position_);
  std::memcpy(buffer, data_.constData() + position_, size_t(n));
  position_ += n;
  return n;
}

char *TMemoryStream::RoomUpTo(int64_t end) {
  if (!data_.isDetached()) {
    // Shared with a copy taken of it (or a view): the array is not copied
    // whole as Qt would, room and all, but only the bytes the stream holds,
    // into room of its own as large as the shared array's.
    QByteArray own;
    own.reserve(std::max<int64_t>({end, data_.capacity(), 256}));
    own.append(data_.constData(), std::min<int64_t>(size_, data_.size()));
    data_ = std::move(own);
  }
  if (end > data_.size()) {
    // Grow geometrically, from a few hundred bytes, so that many small
    // writes stay linear and a small record is not grown a byte at a time;
    // the array takes all the room at once.
    if (end > data_.capacity()) {
      data_.reserve(std::max<int64_t>({end, data_.capacity() * 2, 256}));
      PreferLargePages(data_.data(), size_t(data_.capacity()));
    }
    data_.resize(std::max<int64_t>(end, data_.capacity()));
  }
  return data_.data();
}

int64_t TMemoryStream::Write(const void *buffer, int64_t count) {
  if (count <= 0) return 0;
  const int64_t end = position_ + count;
  std::memcpy(RoomUpTo(end) + position_, buffer, size_t(count));
  position_ = end;
  if (end > size_) size_ = end;
  return count;
}

int64_t TMemoryStream::CopyFrom(TStream &source, int64_t count) {
  // Over bytes it holds (or from itself), piece by piece as any stream
  // copies: a source that runs short then leaves those bytes as they were.
  if (&source == this || position_ < size_) return TStream::CopyFrom(source, count);
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  if (count <= 0) return count;
  const int64_t end = position_ + count;
  source.ReadBuffer(RoomUpTo(end) + position_, count);
  position_ = end;
  if (end > size_) size_ = end;
  return count;
}

int64_t TStream::SeekTarget(int64_t aPosition, int64_t aSize, int64_t offset, TSeekOrigin origin) {
  switch (origin) {
  case TSeekOrigin::soBeginning:
    aPosition = offset;
    break;
  case TSeekOrigin::soCurrent:
    aPosition += offset;
    break;
  case TSeekOrigin::soEnd:
    aPosition = aSize + offset;
    break;
  }
  return std::max<int64_t>(aPosition, 0);
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  position_ = SeekTarget(position_, size_, offset, origin);
  return position_;
}

void TMemoryStream::SetSize(int64_t size) {
  size = std::max<int64_t>(0, size);
  if (size > data_.size()) {
    const char *at = data_.constData();
    const qsizetype room = data_.capacity();
    data_.resize(size);
    // Only room newly given (grown, or moved by a copy) needs the advice.
    if (data_.constData() != at || data_.capacity() != room)
      PreferLargePages(data_.data(), size_t(data_.capacity()));
  }
  size_ = size;
  if (position_ > size_) position_ = size_;
}

const char *TMemoryStream::Peek(int64_t count) {
  if (count < 0 || position_ > size_ || count > size_ - position_) return nullptr;
  return data_.constData() + position_;
}

const QByteArray &TMemoryStream::Bytes() const {
  // Shrinking keeps the array's room.
  if (data_.size() != size_) data_.resize(size_);
  return data_;
}

void TMemoryStream::SetView(const char *data, int64_t size) {
  data_ = QByteArray::fromRawData(data, qsizetype(size));
  size_ = data_.size();
  position_ = 0;
}

void TMemoryStream::Clear() {
  data_.clear();
  size_ = 0;
  position_ = 0;
}

void TMemoryStream::SetBytes(const QByteArray &bytes) {
  data_ = bytes;
  size_ = data_.size();
  position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream &source) {
  source.SetPosition(0);
  const int64_t n = source.Size();
  data_.resize(n);
  size_ = data_.size();
  position_ = 0;
  source.ReadBuffer(data_.data(), n);
}

void TMemoryStream::SaveToStream(TStream &dest) const {
  dest.WriteBuffer(data_.constData(), size_);
}

void TMemoryStream::LoadFromFile(const QString &fileName) {
  TFileStream file(fileName, fmOpenRead);
  LoadFromStream(file);
}

void TMemoryStream::SaveToFile(const QString &fileName) const {
  TFileStream file(fileName, fmCreate);
  SaveToStream(file);
}

TFileStream::TFileStream(const QString &fileName, int mode) : fileName_(fileName), file_(fileName) {
  QIODevice::OpenMode openMode;
  if (mode == fmCreate)
    openMode = QIODevice::ReadWrite | QIODevice::Truncate;
  else if ((mode & 3) == fmOpenWrite)
    openMode = QIODevice::WriteOnly | QIODevice::ExistingOnly;
  else if ((mode & 3) == fmOpenReadWrite)
    openMode = QIODevice::ReadWrite | QIODevice::ExistingOnly;
  else
    openMode = QIODevice::ReadOnly;
  if (!file_.open(openMode)) {
    if (mode == fmCreate)
      throw EFOpenError(
          QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file_.errorString()));
    throw EFOpenError(
        QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file_.errorString()));
  }
  if (openMode == QIODevice::ReadOnly) readSize_ = file_.size();
}

int64_t TFileStream::Read(void *buffer, int64_t count) {
  if (count <= 0) return 0;
  const qint64 n = file_.read(static_cast<char *>(buffer), count);
  return n < 0 ? 0 : n;
}

int64_t TFileStream::Write(const void *buffer, int64_t count) {
  if (count <= 0) return 0;
  const qint64 n = file_.write(static_cast<const char *>(buffer), count);
  return n < 0 ? 0 : n;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t target = offset;
  if (origin == TSeekOrigin::soCurrent)
    target = file_.pos() + offset;
  else if (origin == TSeekOrigin::soEnd)
    target = file_.size() + offset;
  if (target < 0) target = 0;
  // Seeking discards the file's read buffer, even to where it already is:
  // asking for the position must not cost a system call and a refill.
  if (target != file_.pos()) file_.seek(target);
  return file_.pos();
}

void TFileStream::SetSize(int64_t size) {
  if (!file_.resize(size)) throw EWriteError(QStringLiteral("Stream write error"));
}

} // namespace lumora
