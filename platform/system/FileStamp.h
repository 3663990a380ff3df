#pragma once
// What tells one state of a file from another without reading it: the
// file itself (device and inode), its size and the times of its last
// change of content and of status, to the nanosecond. A file written
// again, truncated or replaced by another has another stamp, so a reader
// that keeps a file's bytes may take them again while the stamp stays.
//
// A file system keeps its times in steps (some of seconds): a file written
// again within the step of its last change may keep its stamp. Only a
// settled stamp, whose last change lies more than such a step back, is to
// stand for the file's bytes.
#include <QString>
#include <cstdint>

namespace lumora {

struct TFileStamp {
  uint64_t Device = 0;
  uint64_t Inode = 0;
  int64_t Size = -1; // -1: no regular file was found
  int64_t Modified = 0;
  int64_t Changed = 0;

  bool Valid() const { return Size >= 0; }
  // Valid, and last changed more than two seconds ago (not in the future).
  bool Settled() const;
  bool operator==(const TFileStamp &) const = default;
};

// The stamp of the regular file open as aFd (invalid otherwise).
TFileStamp FileStampOf(int aFd);

} // namespace lumora
