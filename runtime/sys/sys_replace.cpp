// Whole-file replacement: a temporary file beside the target, renamed over it once all
// of it is written and synced; or, where a rename cannot serve, a scratch file written
// over the target once the space for it is reserved.
#include "sys.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <memory>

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

// The in-place writes of a staged replacement move the data in runs of this size.
constexpr int64_t StagedRun = int64_t{1} << 20;

// Errors of creating the temporary file that writing in place can get around: the
// directory refuses new entries while the target itself may be writable.
bool DirectoryRefuses(int Err) {
  return Err == EACCES || Err == EPERM;
}

// Copies all of In, from its start, to Out from its start: 0 or -errno.
int CopyFromStart(int In, int Out) {
  if (const int64_t Rc = Seek(In, 0, SeekSet); Rc < 0) return static_cast<int>(Rc);
  if (const int64_t Rc = Seek(Out, 0, SeekSet); Rc < 0) return static_cast<int>(Rc);
  std::unique_ptr<char[]> Buffer(new char[StagedRun]);
  for (;;) {
    const TTransfer R = ReadFull(In, Buffer.get(), StagedRun);
    if (R.Error != 0) return -R.Error;
    const TTransfer W = WriteFull(Out, Buffer.get(), R.Done);
    if (W.Error != 0) return -W.Error;
    if (R.Done < StagedRun) return 0;
  }
}

}  // namespace

TReplacement::~TReplacement() {
  Discard(-1);
}

int TReplacement::Begin(const std::string& Target) {
  Discard(-1);
  if (Target.empty()) return -ENOENT;
  std::string Final;
  TFileStatus St;
  bool Exists = false;
  if (int Rc = ResolveLinks(Target, Final, St, Exists); Rc != 0) return Rc;
  if (Exists && St.Kind == TFileKind::Directory) return -EISDIR;
  FName = BaseOf(Final);
  if (FName.empty()) return -EISDIR;
  const int Dir = OpenDirectory(DirOf(Final));
  if (Dir < 0) return Dir;
  FOwnedDir.Reset(Dir);
  FDir = Dir;
  return Start(Exists, St);
}

int TReplacement::BeginAt(int DirFd, const std::string& Name) {
  Discard(-1);
  FOwnedDir.Reset();
  FDir = DirFd;
  FName = Name;
  TFileStatus St;
  const int Rc = FStatAt(DirFd, Name, true, St);
  if (Rc != 0 && Rc != -ENOENT) return Rc;
  if (Rc == 0 && St.Kind == TFileKind::Link) return -ELOOP;
  return Start(Rc == 0, St);
}

int TReplacement::Start(bool Exists, const TFileStatus& St) {
  if (Exists && St.Kind == TFileKind::Directory) return -EISDIR;
  // A file the caller may not write stays protected, as it would from create-or-truncate,
  // although the directory would let it be replaced.
  if (Exists && ::faccessat(FDir, FName.c_str(), W_OK, AT_EACCESS) != 0) return -errno;
  if (Exists && St.Kind != TFileKind::Regular) {
    FMode = TMode::Direct;
    return OpenAt(FDir, FName, ofWrite | ofTruncate);
  }
  // A rename would leave the other hard links with the old contents.
  if (Exists && St.Links > 1) return StartStaged(St);
  std::string Prefix = ".";
  Prefix.append(FName, 0, MaxBaseInTempName);
  Prefix += ".kyr-";
  const int Fd = CreateUniqueAt(FDir, Prefix, Exists ? 0600 : 0666, FTemp);
  if (Fd < 0) return Exists && DirectoryRefuses(-Fd) ? StartStaged(St) : Fd;
  FMode = TMode::Rename;
  if (!Exists) return Fd;
  // The new version keeps the old one's owner (where allowed) and permission bits. The
  // owner goes first: changing it may clear set-user-ID bits.
  if (::fchown(Fd, St.Uid, St.Gid) != 0) {
    // Giving a file away needs privilege; without it the new version is the caller's.
  }
  if (::fchmod(Fd, static_cast<mode_t>(St.Mode)) != 0) {
    const int Err = errno;
    Discard(Fd);
    return -Err;
  }
  return Fd;
}

int TReplacement::StartStaged(const TFileStatus& St) {
  const int Fd = CreateScratch();
  if (Fd < 0) return Fd;
  FMode = TMode::Staged;
  // The target's permission bits, so that a caller that changes them changes what the
  // target gets at Commit; a target whose bits nobody changed keeps them.
  FStagedMode = St.Mode;
  (void)FChmod(Fd, St.Mode);
  return Fd;
}

int TReplacement::Commit(int Fd) {
  if (FMode == TMode::Direct) {
    // Devices and FIFOs cannot be synced (EINVAL); their data has gone out with write.
    int Rc = Fsync(Fd);
    if (Rc == -EINVAL || Rc == -EROFS) Rc = 0;
    int Closed = Close(Fd);
    FMode = TMode::None;
    return Rc != 0 ? Rc : Closed;
  }
  if (FMode == TMode::Staged) {
    const int Rc = CommitStaged(Fd);
    Close(Fd);
    FMode = TMode::None;
    return Rc;
  }
  if (FMode != TMode::Rename || FTemp.empty()) {
    Discard(Fd);
    return -EBADF;
  }
  int Rc = Fsync(Fd);
  int Closed = Close(Fd);
  if (Rc == 0) Rc = Closed;
  if (Rc == 0) Rc = RenameAt(FDir, FTemp, FDir, FName);
  if (Rc != 0) {
    Discard(-1);
    return Rc;
  }
  FTemp.clear();
  FMode = TMode::None;
  // Makes the new directory entry durable, as far as the file system allows; a failure
  // here changes nothing the caller could act on.
  (void)Fsync(FDir);
  return 0;
}

int TReplacement::CommitStaged(int Fd) {
  TFileStatus New;
  if (const int Rc = FStat(Fd, New); Rc != 0) return Rc;
  const int Target = OpenAt(FDir, FName, ofWrite);
  if (Target < 0) return Target;
  const TOwnedFd Held(Target);
  // Nothing of the old contents is overwritten before the new ones are sure to fit.
  int Rc = ReserveSpace(Target, New.Size);
  if (Rc == 0) Rc = CopyFromStart(Fd, Target);
  if (Rc == 0) Rc = Truncate(Target, New.Size);
  if (Rc != 0) return Rc;
  // The target keeps its owner; its permission bits and time are what the caller gave the
  // new version (where the caller may set them).
  if (New.Mode != FStagedMode) (void)FChmod(Target, New.Mode);
  (void)SetModTime(Target, New.MTime);
  return Fsync(Target);
}

void TReplacement::Discard(int Fd) {
  if (Fd >= 0) Close(Fd);
  if (!FTemp.empty()) (void)UnlinkAt(FDir, FTemp, 0);
  FTemp.clear();
  FMode = TMode::None;
}

}  // namespace KYR_runtime::detail::sys
