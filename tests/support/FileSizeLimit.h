// A file-size limit for tests of write failures: while it lives, writes that would make a
// regular file larger than the limit fail with EFBIG (SIGXFSZ is ignored), as on a disk
// quota. The previous limit and signal disposition come back at the end of its scope.
#pragma once

#include <sys/resource.h>

#include <csignal>

namespace kyr_test {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t Bytes) {
    getrlimit(RLIMIT_FSIZE, &FPrevious);
    FPreviousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit Limit = FPrevious;
    Limit.rlim_cur = Bytes;
    setrlimit(RLIMIT_FSIZE, &Limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &FPrevious);
    std::signal(SIGXFSZ, FPreviousHandler);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit FPrevious{};
  void (*FPreviousHandler)(int) = SIG_DFL;
};

}  // namespace kyr_test
