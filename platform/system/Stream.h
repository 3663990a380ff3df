#pragma once
// Byte streams with the semantics the document code relies on: a position,
// a size, raw reads that may come up short and buffer reads that must not.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>

namespace lumora {

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
public:
  virtual ~TStream() = default;

  // Moves up to count bytes; answers how many were moved.
  virtual int64_t Read(void *buffer, int64_t count) = 0;
  virtual int64_t Write(const void *buffer, int64_t count) = 0;
  // Answers the new position.
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
  virtual int64_t Size() const = 0;
  virtual void SetSize(int64_t size) = 0;
  // Asks that what is written so far start on its way to the disk, where
  // the stream has one; only a hint (nothing in the base).
  virtual void StartWriteBack() {}

  int64_t Position() const { return const_cast<TStream *>(this)->Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(int64_t position) { Seek(position, TSeekOrigin::soBeginning); }
  // Bytes between the position and the end (0 when the position is beyond it).
  int64_t Remaining() const;

  // Moves exactly count bytes or raises EReadError / EWriteError.
  void ReadBuffer(void *buffer, int64_t count);
  void WriteBuffer(const void *buffer, int64_t count);
  // Writes the array's bytes, as WriteBuffer does. A stream that writes a
  // file may write them on a thread of its own while the writer goes on:
  // it keeps a share of the array until then (whoever changes the array
  // meanwhile changes a copy of their own).
  virtual void WriteShared(const QByteArray &bytes) {
    WriteBuffer(bytes.constData(), bytes.size());
  }
  // Writes the count bytes of the open file aFile that start at aOffset, as
  // WriteShared writes them once read (the file's own position is left as
  // it is); raises EReadError when the file holds fewer. Given aSeen, the
  // bytes are read and shown to it piece by piece, in order, before they
  // are written; without it, a stream that writes a file may have the
  // system copy them from file to file.
  virtual void WriteFileBytes(int aFile, int64_t aOffset, int64_t count,
                              const std::function<void(const QByteArray &)> &aSeen = nullptr);
  // Skips count bytes forward; raises EReadError when fewer remain.
  void Skip(int64_t count);
  // The next count bytes in memory, without moving the position, when the
  // stream can show them so (count >= 0 and count bytes remain); nullptr
  // otherwise, and then the bytes are to be read. The bytes stay valid
  // until the stream is next read, moved, written or freed.
  virtual const char *Peek(int64_t count);
  // Copies count bytes from the source's position; count 0 copies the whole
  // source from its start. Answers the bytes copied.
  virtual int64_t CopyFrom(TStream &source, int64_t count);

protected:
  // The position a seek moves to from aPosition in a stream of aSize bytes
  // (never before the start).
  static int64_t SeekTarget(int64_t aPosition, int64_t aSize, int64_t offset, TSeekOrigin origin);
};

// A growable stream in memory.
//
// The byte array may run past the content: writing grows it geometrically
// and keeps the room, so that the many small values of a record cost no
// call into the array each. Size() is the content's size; Bytes() trims
// the array to it.
class TMemoryStream : public TStream {
public:
  TMemoryStream() = default;
  int64_t Read(void *buffer, int64_t count) override;
  int64_t Write(const void *buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) final;
  int64_t Size() const final { return size_; }
  void SetSize(int64_t size) final;
  // At the end of the stream, reads the bytes from the source straight into
  // their place, room for all of them made first: a picture read from a
  // book is not copied through a buffer piece by piece, nor grown into. A
  // source that gives fewer raises EReadError and leaves the stream as it
  // was.
  int64_t CopyFrom(TStream &source, int64_t count) override;
  // The position and its setter as TStream has them, without a call
  // through the stream's table: writers of many records ask for them often.
  int64_t Position() const { return position_; }
  void SetPosition(int64_t position) { position_ = position > 0 ? position : 0; }

  const char *Peek(int64_t count) override;
  // Asks for the room the next count bytes will be written into, so that
  // a writer of many small values does not wait on each new line of it.
  // Only a hint: nothing is written or moved.
  void PrefetchRoom(int64_t count) const {
    const int64_t end = std::min<int64_t>(position_ + count, data_.size());
    const char *room = data_.constData();
    for (int64_t at = position_; at < end; at += 64)
      __builtin_prefetch(room + at, 1);
  }

  void Clear();
  // Reads the size bytes at data as the content, without copying them (the
  // position goes to 0): they must stay as they are while this stream reads
  // them. Writing copies them first.
  void SetView(const char *data, int64_t size);
  const char *Memory() const { return data_.constData(); }
  char *Memory() { return data_.data(); }
  const QByteArray &Bytes() const;
  void SetBytes(const QByteArray &bytes);
  void LoadFromStream(TStream &source);
  void SaveToStream(TStream &dest) const;
  void LoadFromFile(const QString &fileName);
  void SaveToFile(const QString &fileName) const;

protected:
  // The next count bytes in place, moving past them; nullptr (and nothing
  // moved) when count is negative or fewer bytes remain. For readers that
  // take many small values.
  const char *TakeInPlace(int64_t count) {
    if (count < 0 || position_ > size_ || count > size_ - position_) return nullptr;
    const char *bytes = data_.constData() + position_;
    position_ += count;
    return bytes;
  }
  // Writes count bytes at the position when they fit the room the array
  // already has (and the array is this stream's own); false, with nothing
  // written, otherwise, and then Write is to be used. For writers of many
  // small values.
  bool WriteInPlace(const void *buffer, int64_t count) {
    if (count < 0 || position_ > size_ || count > int64_t(data_.size()) - position_ ||
        !data_.isDetached())
      return false;
    std::memcpy(data_.data() + position_, buffer, size_t(count));
    position_ += count;
    if (position_ > size_) size_ = position_;
    return true;
  }

private:
  // Room of this stream's own up to end, the array grown as Write grows
  // it: where the bytes before end go.
  char *RoomUpTo(int64_t end);

  // The content is the first size_ bytes (mutable: Bytes() trims the room
  // behind them).
  mutable QByteArray data_;
  int64_t size_ = 0;
  int64_t position_ = 0;
};

// File open modes: fmCreate makes a new file (or empties one); the others
// open an existing one.
enum TFileMode { fmOpenRead = 0, fmOpenWrite = 1, fmOpenReadWrite = 2, fmCreate = 0xFF00 };

class TFileStream : public TStream {
public:
  // Raises EFOpenError when the file cannot be opened or created.
  TFileStream(const QString &fileName, int mode);
  int64_t Read(void *buffer, int64_t count) override;
  int64_t Write(const void *buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  // A file opened for reading only keeps the size it had when opened: the
  // readers ask for it before every value, and asking the file system each
  // time made reading a book several times slower.
  int64_t Size() const override { return readSize_ >= 0 ? readSize_ : file_.size(); }
  void SetSize(int64_t size) override;
  const QString &FileName() const { return fileName_; }

private:
  QString fileName_;
  QFile file_;
  int64_t readSize_ = -1;
};

} // namespace lumora
