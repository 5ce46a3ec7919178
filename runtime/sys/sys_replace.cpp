// Whole-file replacement: a temporary file beside the target, renamed over it once all
// of it is written and synced.
#include "sys.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace KYR_runtime::detail::sys {

namespace {

// Symbolic links followed at most, as the kernel does (ELOOP beyond).
constexpr int MaxLinks = 40;
// Room left in a 255-byte name for the temporary name's dot, tag and suffix.
constexpr size_t MaxBaseInTempName = 200;

std::string DirOf(const std::string& Path) {
  size_t Slash = Path.rfind('/');
  if (Slash == std::string::npos) return std::string();
  return Path.substr(0, Slash == 0 ? 1 : Slash);
}

std::string BaseOf(const std::string& Path) {
  size_t Slash = Path.rfind('/');
  return Slash == std::string::npos ? Path : Path.substr(Slash + 1);
}

// Follows Path through symbolic links to the entry they end at (which may not exist).
// 0 with Final and its status (Exists false when there is none), or -errno.
int ResolveLinks(const std::string& Path, std::string& Final, TFileStatus& St, bool& Exists) {
  Final = Path;
  for (int Hop = 0; Hop <= MaxLinks; ++Hop) {
    int Rc = LStat(Final, St);
    if (Rc == -ENOENT) {
      Exists = false;
      return 0;
    }
    if (Rc != 0) return Rc;
    if (St.Kind != TFileKind::Link) {
      Exists = true;
      return 0;
    }
    std::string Target;
    if (int Err = ReadLink(Final, Target); Err != 0) return Err;
    if (Target.empty() || Target[0] != '/') {
      std::string Dir = DirOf(Final);
      Target = Dir.empty() ? Target : (Dir == "/" ? Dir : Dir + "/") + Target;
    }
    Final = std::move(Target);
  }
  return -ELOOP;
}

// Makes the directory entry of a finished rename durable, as far as the file system
// allows; a failure here changes nothing the caller could act on.
void SyncDir(const std::string& Dir) {
  int Fd = ::open(Dir.empty() ? "." : Dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Fd < 0) return;
  (void)Fsync(Fd);
  Close(Fd);
}

}  // namespace

TReplacement::~TReplacement() {
  Discard(-1);
}

int TReplacement::Begin(const std::string& Target) {
  Discard(-1);
  if (Target.empty()) return -ENOENT;
  TFileStatus St;
  bool Exists = false;
  if (int Rc = ResolveLinks(Target, FTarget, St, Exists); Rc != 0) return Rc;
  if (Exists && St.Kind == TFileKind::Directory) return -EISDIR;
  // A file the caller may not write stays protected, as it would from create-or-truncate,
  // although the directory would let it be replaced.
  if (Exists && ::faccessat(AT_FDCWD, FTarget.c_str(), W_OK, AT_EACCESS) != 0) return -errno;
  if (Exists && St.Kind != TFileKind::Regular) {
    // A FIFO or a device has no contents to keep: written in place.
    FInPlace = true;
    return OpenExisting(FTarget, ofWrite | ofTruncate);
  }
  FInPlace = false;
  std::string Prefix = ".";
  Prefix.append(BaseOf(FTarget), 0, MaxBaseInTempName);
  Prefix += ".kyr-";
  int Fd = CreateUnique(DirOf(FTarget), Prefix, Exists ? 0600 : 0666, FTemp);
  if (Fd < 0 || !Exists) return Fd;
  // The new version keeps the old one's owner (where allowed) and permission bits. The
  // owner goes first: changing it may clear set-user-ID bits.
  if (::fchown(Fd, St.Uid, St.Gid) != 0) {
    // Giving a file away needs privilege; without it the new version is the caller's.
  }
  if (::fchmod(Fd, static_cast<mode_t>(St.Mode)) != 0) {
    int Err = errno;
    Discard(Fd);
    return -Err;
  }
  return Fd;
}

int TReplacement::Commit(int Fd) {
  if (FInPlace) {
    // Devices and FIFOs cannot be synced (EINVAL); their data has gone out with write.
    int Rc = Fsync(Fd);
    if (Rc == -EINVAL || Rc == -EROFS) Rc = 0;
    int Closed = Close(Fd);
    return Rc != 0 ? Rc : Closed;
  }
  if (FTemp.empty()) {
    Discard(Fd);
    return -EBADF;
  }
  int Rc = Fsync(Fd);
  int Closed = Close(Fd);
  if (Rc == 0) Rc = Closed;
  if (Rc == 0) Rc = Rename(FTemp, FTarget);
  if (Rc != 0) {
    Discard(-1);
    return Rc;
  }
  FTemp.clear();
  SyncDir(DirOf(FTarget));
  return 0;
}

void TReplacement::Discard(int Fd) {
  if (Fd >= 0) Close(Fd);
  if (!FTemp.empty()) (void)Unlink(FTemp);
  FTemp.clear();
}

}  // namespace KYR_runtime::detail::sys
