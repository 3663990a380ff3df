// Limits the size of the files this process writes for the life of the
// object, so that a write fails part way as on a full disk (which works
// for root too, for whom read-only folders do not); the limit and the
// signal the system sends at it are put back afterwards.
#pragma once

#include <csignal>
#include <sys/resource.h>

namespace lumora::test {

class FileSizeLimit {
public:
  explicit FileSizeLimit(rlim_t aBytes) : oldHandler_(std::signal(SIGXFSZ, SIG_IGN)) {
    set_ = ::getrlimit(RLIMIT_FSIZE, &old_) == 0;
    struct rlimit small = old_;
    small.rlim_cur = aBytes;
    set_ = set_ && ::setrlimit(RLIMIT_FSIZE, &small) == 0;
  }
  ~FileSizeLimit() {
    if (set_) ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }
  FileSizeLimit(const FileSizeLimit &) = delete;
  FileSizeLimit &operator=(const FileSizeLimit &) = delete;

  // Whether the limit holds.
  bool Set() const { return set_; }

private:
  struct rlimit old_ {};
  void (*oldHandler_)(int);
  bool set_ = false;
};

} // namespace lumora::test
