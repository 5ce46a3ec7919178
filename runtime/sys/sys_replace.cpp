// Whole-file replacement: a temporary file beside the target, renamed over it once all
// of it is written and synced; or, where a rename cannot serve, a scratch file written
// over the target once the space for it is reserved.
#include "sys.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <utility>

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
  FTargetExists = false;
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
  FTargetExists = false;
  const int Rc = FStatAt(DirFd, Name, true, FTarget);
  if (Rc != 0 && Rc != -ENOENT) return Rc;
  FTargetExists = Rc == 0;
  if (FTargetExists && FTarget.Kind == TFileKind::Link) return -ELOOP;
  return Start(FTargetExists, FTarget);
}

int TReplacement::BeginAt(std::shared_ptr<const TOwnedFd> Dir, const std::string& Name) {
  const int Fd = BeginAt(Dir->Get(), Name);
  FSharedDir = std::move(Dir);
  return Fd;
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
  if (!Exists) {
    const int Fd = CreateUnnamedAt(FDir, 0666);
    if (Fd >= 0) {
      FMode = TMode::Unnamed;
      return Fd;
    }
    // Else a named temporary file, as for a replacement.
  }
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
  if (!Pending()) {
    Discard(Fd);
    return -EBADF;
  }
  if (const int Rc = Fsync(Fd); Rc != 0) {
    Discard(Fd);
    return Rc;
  }
  if (const int Rc = Prepare(Fd); Rc != 0) return Rc;
  if (const int Rc = Publish(); Rc != 0) return Rc;
  // Makes the new directory entry durable, as far as the file system allows; a failure
  // here changes nothing the caller could act on.
  (void)Fsync(FDir);
  return 0;
}

int TReplacement::Prepare(int Fd) {
  if (FMode == TMode::Direct || FMode == TMode::Staged) return Commit(Fd);
  if (FMode == TMode::Unnamed) {
    FUnnamed.Reset(Fd);
    return 0;
  }
  if (FMode != TMode::Rename || FTemp.empty()) {
    Discard(Fd);
    return -EBADF;
  }
  if (const int Rc = Close(Fd); Rc != 0) {
    Discard(-1);
    return Rc;
  }
  return 0;
}

int TReplacement::Publish() {
  int Rc = -EBADF;
  if (FMode == TMode::Unnamed && FUnnamed.Valid()) {
    Rc = LinkUnnamedAt(FUnnamed.Get(), FDir, FName);
    // The name has been taken meanwhile: replaced as a rename would, through a
    // temporary name of the new version's own.
    if (Rc == -EEXIST) {
      std::string Prefix = ".";
      Prefix.append(FName, 0, MaxBaseInTempName);
      Prefix += ".kyr-";
      Rc = LinkUniqueAt(Prefix);
      if (Rc == 0) Rc = RenameAt(FDir, FTemp, FDir, FName);
    }
  } else if (FMode == TMode::Rename && !FTemp.empty()) {
    Rc = RenameAt(FDir, FTemp, FDir, FName);
  }
  if (Rc != 0) {
    Discard(-1);
    return Rc;
  }
  FTemp.clear();
  FUnnamed.Reset();
  FMode = TMode::None;
  return 0;
}

int TReplacement::LinkUniqueAt(const std::string& Prefix) {
  for (int Attempt = 0; Attempt < 100; ++Attempt) {
    std::string Name;
    // A unique name: created and removed again, then taken by the link at once (a name
    // taken meanwhile fails with EEXIST and another is tried).
    const int Probe = CreateUniqueAt(FDir, Prefix, 0600, Name);
    if (Probe < 0) return Probe;
    Close(Probe);
    (void)UnlinkAt(FDir, Name, 0);
    const int Rc = LinkUnnamedAt(FUnnamed.Get(), FDir, Name);
    if (Rc == 0) FTemp = std::move(Name);
    if (Rc != -EEXIST) return Rc;
  }
  return -EEXIST;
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
  FUnnamed.Reset();
  if (!FTemp.empty()) (void)UnlinkAt(FDir, FTemp, 0);
  FTemp.clear();
  FMode = TMode::None;
}

// --- Batches ------------------------------------------------------------------------------

TCommitBatch::~TCommitBatch() {
  (void)Finish();
}

void TCommitBatch::Add(std::unique_ptr<TReplacement> Replacement, int Fd, TDone Done) {
  const int Rc = Replacement->Prepare(Fd);
  if (Rc != 0 || !Replacement->Pending()) {
    if (Done) Done(Rc);
    return;
  }
  // The device of the directory: asked once for the many files of one shared directory.
  const std::shared_ptr<const TOwnedFd>& Shared = Replacement->SharedDir();
  if (!Shared || Shared != FLastDir) {
    TFileStatus Dir;
    FLastDevice = FStat(Replacement->DirFd(), Dir) == 0 ? Dir.Device : 0;
    FLastDir = Shared;
  }
  const uint64_t Device = FLastDevice;
  FPending.push_back(TEntry{std::move(Replacement), std::move(Done), Device});
  if (FPending.size() >= FMaxPending) Flush();
}

std::vector<std::pair<uint64_t, int>> TCommitBatch::SyncPending() {
  std::vector<std::pair<uint64_t, int>> Failed;
  std::vector<uint64_t> Synced;
  auto Sync = [&](uint64_t Device, int Fd) {
    if (std::find(Synced.begin(), Synced.end(), Device) != Synced.end()) return;
    Synced.push_back(Device);
    if (const int Rc = SyncFileSystem(Fd); Rc != 0) Failed.emplace_back(Device, Rc);
  };
  for (const TEntry& E : FPending) Sync(E.Device, E.Replacement->DirFd());
  for (const TFileSystem& F : FUnsynced) Sync(F.Device, F.Dir.Get());
  return Failed;
}

void TCommitBatch::Flush() {
  if (FPending.empty()) return;
  const std::vector<std::pair<uint64_t, int>> Failed = SyncPending();
  // The entries put in place by earlier batches are durable now, unless the sync of their
  // file system failed, which Finish reports.
  for (const TFileSystem& F : FUnsynced)
    for (const auto& [Device, Error] : Failed)
      if (Device == F.Device && FLateError == 0) FLateError = Error;
  FUnsynced.clear();
  std::vector<TEntry> Batch;
  Batch.swap(FPending);
  for (TEntry& E : Batch) {
    int Rc = 0;
    for (const auto& [Device, Error] : Failed)
      if (Device == E.Device) Rc = Error;
    if (Rc != 0) {
      E.Replacement->Discard(-1);
    } else {
      Rc = E.Replacement->Publish();
    }
    if (Rc == 0) {
      const bool Known = std::any_of(FUnsynced.begin(), FUnsynced.end(),
                                     [&](const TFileSystem& F) { return F.Device == E.Device; });
      const int Dir = Known ? -1 : Duplicate(E.Replacement->DirFd());
      if (Dir >= 0) FUnsynced.push_back(TFileSystem{E.Device, TOwnedFd(Dir)});
    }
    E.Replacement.reset();
    if (E.Done) E.Done(Rc);
  }
}

int TCommitBatch::Finish() {
  Flush();
  int Result = std::exchange(FLateError, 0);
  for (const TFileSystem& F : FUnsynced)
    if (const int Rc = SyncFileSystem(F.Dir.Get()); Rc != 0 && Result == 0) Result = Rc;
  FUnsynced.clear();
  return Result;
}

}  // namespace KYR_runtime::detail::sys
