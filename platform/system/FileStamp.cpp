#include "platform/system/FileStamp.h"

#include <ctime>
#include <sys/stat.h>

namespace lumora {

namespace {

int64_t Nanoseconds(const struct timespec &aTime) {
  return int64_t(aTime.tv_sec) * 1'000'000'000 + aTime.tv_nsec;
}

// The coarsest step of the times of the file systems a book's files lie
// on (FAT keeps two seconds).
constexpr int64_t kTimeStep = 2'000'000'000;

} // namespace

bool TFileStamp::Settled() const {
  struct timespec now {};
  if (!Valid() || ::clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
  const int64_t since = Nanoseconds(now) - Changed;
  return since > kTimeStep;
}

TFileStamp FileStampOf(int aFd) {
  struct stat info {};
  if (aFd < 0 || ::fstat(aFd, &info) != 0 || !S_ISREG(info.st_mode)) return {};
  return {uint64_t(info.st_dev), uint64_t(info.st_ino), int64_t(info.st_size),
          Nanoseconds(info.st_mtim), Nanoseconds(info.st_ctim)};
}

} // namespace lumora
