// Calls on the entries of an open directory, and the space and scratch files that
// whole-file writes need.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sys.h"
#include "sys_faults.h"

namespace KYR_runtime::detail::sys {

int OpenDirectory(const std::string& Path) {
  const int Fd = OpenDirPath(Path.empty() ? std::string(".") : Path);
  if (Fd != -EACCES) return Fd;
  // A directory the caller may write but not list (a drop box, mode 0300): a descriptor
  // that only names it still serves the calls relative to it.
  return RetryAt(TSysOp::OpenDir, Path, [&] {
    return ::open(Path.empty() ? "." : Path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  });
}

int MakeDirAt(int DirFd, const std::string& Name, uint32_t Mode) {
  return RetryAt(TSysOp::Open, Name,
                 [&] { return ::mkdirat(DirFd, Name.c_str(), static_cast<mode_t>(Mode)); });
}

int RenameAt(int FromDirFd, const std::string& From, int ToDirFd, const std::string& To) {
  if (BadPath(To)) return -EILSEQ;
  return RetryAt(TSysOp::Rename, From,
                 [&] { return ::renameat(FromDirFd, From.c_str(), ToDirFd, To.c_str()); });
}

int MakeSymLinkAt(const std::string& Target, int DirFd, const std::string& Name) {
  if (BadPath(Target)) return -EILSEQ;
  return RetryAt(TSysOp::Open, Name,
                 [&] { return ::symlinkat(Target.c_str(), DirFd, Name.c_str()); });
}

int ReadLinkAt(int DirFd, const std::string& Name, std::string& Target) {
  if (BadPath(Name)) return -EILSEQ;
  std::string Buffer(256, '\0');
  for (;;) {
    const ssize_t N = ::readlinkat(DirFd, Name.c_str(), Buffer.data(), Buffer.size());
    if (N < 0) return -errno;
    if (static_cast<size_t>(N) < Buffer.size()) {
      Buffer.resize(static_cast<size_t>(N));
      Target = std::move(Buffer);
      return 0;
    }
    Buffer.resize(Buffer.size() * 2);
  }
}

int ReserveSpace(int Fd, int64_t Size) {
  if (Size <= 0) return 0;
  const int Rc =
      static_cast<int>(Retry(TSysOp::Write, nullptr, [&] { return ::fallocate(Fd, 0, 0, Size); }));
  if (Rc != -EOPNOTSUPP) return Rc;
  // A file system that cannot reserve (tmpfs before 3.5, some network ones): compare the
  // free space with what the file still lacks, which is as close as it lets one come.
  TFileStatus St;
  if (const int StRc = FStat(Fd, St); StRc != 0) return StRc;
  const int64_t Missing = Size - std::min(St.Size, St.Blocks * 512);
  if (Missing <= 0) return 0;
  struct statvfs Info;
  if (Retry(TSysOp::Stat, nullptr, [&] { return ::fstatvfs(Fd, &Info); }) != 0) return -EIO;
  const int64_t Unit = static_cast<int64_t>(Info.f_frsize != 0 ? Info.f_frsize : Info.f_bsize);
  const int64_t Blocks = static_cast<int64_t>(std::min<uint64_t>(Info.f_bavail, INT64_MAX / 2));
  return Unit != 0 && Blocks >= (Missing + Unit - 1) / Unit ? 0 : -ENOSPC;
}

int CreateScratch() {
  std::string Dir;
  if (!EnvironmentValue("TMPDIR", Dir) || Dir.empty() || Dir[0] != '/') Dir = "/tmp";
  const int Fd = RetryAt(TSysOp::Open, Dir,
                         [&] { return ::open(Dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600); });
  if (Fd != -EOPNOTSUPP && Fd != -EISDIR) return Fd;
  // No unnamed files there: a named one, removed at once.
  std::string Path;
  const int Named = CreateUnique(Dir, ".kyr-scratch-", 0600, Path);
  if (Named >= 0) (void)Unlink(Path);
  return Named;
}

namespace {

// Whether this system can name an unnamed file: through /proc/self/fd, which lets any
// process link a file it holds open (AT_EMPTY_PATH needs a privilege).
bool CanNameUnnamedFiles() {
  static const bool Can = ::access("/proc/self/fd", X_OK) == 0;
  return Can;
}

}  // namespace

int CreateUnnamedAt(int DirFd, uint32_t Mode) {
  if (!CanNameUnnamedFiles()) return -EOPNOTSUPP;
  const int Fd = static_cast<int>(Retry(TSysOp::Open, nullptr, [&] {
    return ::openat(DirFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, static_cast<mode_t>(Mode));
  }));
  // Older kernels and some file systems do not know unnamed files.
  if (Fd == -EISDIR || Fd == -EINVAL) return -EOPNOTSUPP;
  return Fd;
}

int LinkUnnamedAt(int Fd, int DirFd, const std::string& Name) {
  const std::string Self = "/proc/self/fd/" + std::to_string(Fd);
  return RetryAt(TSysOp::Link, Name, [&] {
    return ::linkat(CurrentDirFd, Self.c_str(), DirFd, Name.c_str(), AT_SYMLINK_FOLLOW);
  });
}

int SyncFileSystem(int Fd) {
  return static_cast<int>(Retry(TSysOp::Sync, nullptr, [&] { return ::syncfs(Fd); }));
}

int Duplicate(int Fd) {
  return static_cast<int>(
      Retry(TSysOp::Open, nullptr, [&] { return ::fcntl(Fd, F_DUPFD_CLOEXEC, 0); }));
}

}  // namespace KYR_runtime::detail::sys
