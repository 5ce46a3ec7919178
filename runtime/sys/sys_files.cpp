// The system layer's calls on descriptors, named files and status, with EINTR retried
// and the fault plan consulted before each call.
#include "sys.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "sys_faults.h"

namespace KYR_runtime::detail::sys {

namespace {

// Linux moves at most about 2 GiB per read or write.
constexpr int64_t MaxChunk = int64_t{1} << 30;

// As Retry, for calls the fault plan does not act on.
template <class F>
auto Restart(F Call) -> decltype(Call()) {
  for (;;) {
    const auto Result = Call();
    if (Result >= 0) return Result;
    if (errno != EINTR) return -errno;
  }
}

int PosixFlags(uint32_t Flags) {
  int F = O_CLOEXEC;
  switch (Flags & ofAccessMask) {
    case ofRead:
      F |= O_RDONLY;
      break;
    case ofWrite:
      F |= O_WRONLY;
      break;
    default:
      F |= O_RDWR;
      break;
  }
  if (Flags & ofCreate) F |= O_CREAT;
  if (Flags & ofTruncate) F |= O_TRUNC;
  if (Flags & ofAppend) F |= O_APPEND;
  if (Flags & ofExclusive) F |= O_EXCL;
  return F;
}

// Clears O_NONBLOCK again after an open for writing only that used it so that a FIFO
// without a reader fails instead of waiting: writes then wait as usual. 0 or -errno.
int Blocking(int Fd) {
  return ::fcntl(Fd, F_SETFL, ::fcntl(Fd, F_GETFL) & ~O_NONBLOCK) == 0 ? 0 : -errno;
}

int OpenPosix(const std::string& Path, int Flags, uint32_t Mode) {
  if (BadPath(Path)) return -EILSEQ;
  return static_cast<int>(Retry(TSysOp::Open, nullptr, [&] {
    return ::open(Path.c_str(), Flags, static_cast<mode_t>(Mode));
  }));
}

TFileKind KindOf(mode_t Mode) {
  if (S_ISREG(Mode)) return TFileKind::Regular;
  if (S_ISDIR(Mode)) return TFileKind::Directory;
  if (S_ISLNK(Mode)) return TFileKind::Link;
  if (S_ISFIFO(Mode)) return TFileKind::Fifo;
  if (S_ISCHR(Mode)) return TFileKind::CharDevice;
  if (S_ISBLK(Mode)) return TFileKind::BlockDevice;
  if (S_ISSOCK(Mode)) return TFileKind::Socket;
  return TFileKind::Unknown;
}

void Convert(const struct stat& From, TFileStatus& To) {
  To.Kind = KindOf(From.st_mode);
  To.Mode = From.st_mode & 07777;
  To.Size = From.st_size;
  To.MTime = From.st_mtime;
  To.Uid = From.st_uid;
  To.Gid = From.st_gid;
  To.Links = From.st_nlink;
  To.Device = From.st_dev;
  To.Inode = From.st_ino;
  To.Blocks = From.st_blocks;
}

int StatWith(TFileStatus& St, const std::string* Path, auto Call) {
  if (Path != nullptr && BadPath(*Path)) return -EILSEQ;
  struct stat Raw;
  int Rc = static_cast<int>(Retry(TSysOp::Stat, nullptr, [&] { return Call(Raw); }));
  if (Rc == 0) Convert(Raw, St);
  return Rc;
}

// A name suffix that no other process or call is likely to pick at the same moment;
// exclusive creation settles the rest.
std::string UniqueSuffix() {
  static std::atomic<uint64_t> Counter{0};
  uint64_t X = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
               (static_cast<uint64_t>(::getpid()) << 32) ^
               (Counter.fetch_add(1) * 0x9E3779B97F4A7C15u);
  // splitmix64 finaliser: spreads every input bit over the result.
  X = (X ^ (X >> 30)) * 0xBF58476D1CE4E5B9u;
  X = (X ^ (X >> 27)) * 0x94D049BB133111EBu;
  X ^= X >> 31;
  constexpr char Digits[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string S;
  for (int I = 0; I < 8; ++I, X /= 62) S += Digits[X % 62];
  return S;
}

}  // namespace

// --- Names ---------------------------------------------------------------------------

std::string NativeName(const String& FileName) {
  std::string Native = StringToNative(FileName);
  if (BadPath(Native) || NativeToString(Native) != FileName) return std::string(1, '\0');
  return Native;
}

// --- Descriptors -----------------------------------------------------------------------

int Open(const std::string& Path, uint32_t Flags, uint32_t Mode) {
  return OpenPosix(Path, PosixFlags(Flags), Mode);
}

int OpenExisting(const std::string& Path, uint32_t Flags) {
  // Reading a FIFO waits for its writer, as open(2) does: a non-blocking open would see
  // no data and report an empty file. An open for writing only gets O_NONBLOCK, so that
  // a FIFO without a reader fails with ENXIO instead of waiting; the flag is cleared
  // again so that writes wait as usual. (A FIFO opened for reading and writing is its
  // own peer: that open never waits.)
  const bool WriteOnly = (Flags & ofAccessMask) == ofWrite;
  int Fd = OpenPosix(
      Path, PosixFlags(Flags & ~(ofCreate | ofExclusive)) | (WriteOnly ? O_NONBLOCK : 0), 0);
  if (Fd < 0) return Fd;
  TFileStatus St;
  int Rc = FStat(Fd, St);
  if (Rc == 0 && St.Kind == TFileKind::Directory) Rc = -EISDIR;
  if (Rc == 0 && WriteOnly) Rc = Blocking(Fd);
  if (Rc == 0) return Fd;
  Close(Fd);
  return Rc;
}

int CreateUnique(const std::string& Dir, std::string_view Prefix, uint32_t Mode,
                 std::string& Path) {
  std::string Base = Dir;
  if (!Base.empty() && Base.back() != '/') Base += '/';
  Base += Prefix;
  for (int Attempt = 0; Attempt < 100; ++Attempt) {
    std::string Candidate = Base + UniqueSuffix();
    int Fd = Open(Candidate, ofReadWrite | ofCreate | ofExclusive, Mode);
    if (Fd == -EEXIST) continue;
    if (Fd >= 0) Path = std::move(Candidate);
    return Fd;
  }
  return -EEXIST;
}

int OpenAt(int DirFd, const std::string& Name, uint32_t Flags, uint32_t Mode) {
  // Opening a FIFO for writing only would wait for a reader: O_NONBLOCK makes it fail
  // with ENXIO instead, and is cleared again so that writes wait as usual.
  const bool WriteOnly = (Flags & ofAccessMask) == ofWrite;
  const int Fd = RetryAt(TSysOp::Open, Name, [&] {
    return ::openat(DirFd, Name.c_str(),
                    PosixFlags(Flags) | ((Flags & ofFollowLink) ? 0 : O_NOFOLLOW) |
                        (WriteOnly ? O_NONBLOCK : 0),
                    static_cast<mode_t>(Mode));
  });
  if (Fd < 0 || !WriteOnly) return Fd;
  const int Rc = Blocking(Fd);
  if (Rc == 0) return Fd;
  Close(Fd);
  return Rc;
}

int CreateUniqueAt(int DirFd, std::string_view Prefix, uint32_t Mode, std::string& Name) {
  for (int Attempt = 0; Attempt < 100; ++Attempt) {
    std::string Candidate = std::string(Prefix) + UniqueSuffix();
    int Fd = OpenAt(DirFd, Candidate, ofReadWrite | ofCreate | ofExclusive, Mode);
    if (Fd == -EEXIST) continue;
    if (Fd >= 0) Name = std::move(Candidate);
    return Fd;
  }
  return -EEXIST;
}

int64_t Read(int Fd, void* Buffer, int64_t Count) {
  if (Count < 0) return -EINVAL;
  return Retry(TSysOp::Read, &Count,
               [&] { return ::read(Fd, Buffer, static_cast<size_t>(std::min(Count, MaxChunk))); });
}

namespace {

int64_t WriteSome(int Fd, const void* Buffer, int64_t Count) {
  return Retry(TSysOp::Write, &Count,
               [&] { return ::write(Fd, Buffer, static_cast<size_t>(std::min(Count, MaxChunk))); });
}

}  // namespace

TTransfer ReadFull(int Fd, void* Buffer, int64_t Count) {
  auto* P = static_cast<char*>(Buffer);
  TTransfer T;
  while (T.Done < Count) {
    int64_t N = Read(Fd, P + T.Done, Count - T.Done);
    if (N < 0) T.Error = static_cast<int>(-N);
    if (N <= 0) break;
    T.Done += N;
  }
  return T;
}

TTransfer WriteFull(int Fd, const void* Buffer, int64_t Count) {
  auto* P = static_cast<const char*>(Buffer);
  TTransfer T;
  while (T.Done < Count) {
    int64_t N = WriteSome(Fd, P + T.Done, Count - T.Done);
    if (N <= 0) {
      T.Error = N < 0 ? static_cast<int>(-N) : ENOSPC;
      break;
    }
    T.Done += N;
  }
  return T;
}

int64_t CopyRange(int In, int Out, int64_t Count) {
  if (tFaultPlan != nullptr) return -ENOSYS;
  if (Count < 0) return -EINVAL;
  return Restart([&] {
    return ::copy_file_range(In, nullptr, Out, nullptr,
                             static_cast<size_t>(std::min(Count, MaxChunk)), 0);
  });
}

int64_t Seek(int Fd, int64_t Offset, int Whence) {
  static constexpr int Posix[] = {SEEK_SET, SEEK_CUR, SEEK_END, SEEK_DATA, SEEK_HOLE};
  if (Whence < SeekSet || Whence > SeekHole) return -EINVAL;
  return Retry(TSysOp::Seek, nullptr, [&] { return ::lseek(Fd, Offset, Posix[Whence]); });
}

int Truncate(int Fd, int64_t Size) {
  return static_cast<int>(Retry(TSysOp::Truncate, nullptr, [&] { return ::ftruncate(Fd, Size); }));
}

int Fsync(int Fd) {
  return static_cast<int>(Retry(TSysOp::Fsync, nullptr, [&] { return ::fsync(Fd); }));
}

int Close(int Fd) {
  if (Fd < 0) return -EBADF;
  const int Injected = InjectedFault(TSysOp::Close);
  // Linux releases the descriptor even when close reports an error, EINTR included, so
  // it is never retried (that could close a descriptor another thread just opened).
  const int Rc = ::close(Fd);
  const int Err = Rc != 0 ? errno : 0;
  if (Injected != 0 && Injected != EINTR) return -Injected;
  return Err != 0 && Err != EINTR ? -Err : 0;
}

// --- Status ------------------------------------------------------------------------------

int Stat(const std::string& Path, TFileStatus& St) {
  return StatWith(St, &Path, [&](struct stat& Raw) { return ::stat(Path.c_str(), &Raw); });
}

int LStat(const std::string& Path, TFileStatus& St) {
  return StatWith(St, &Path, [&](struct stat& Raw) { return ::lstat(Path.c_str(), &Raw); });
}

int FStat(int Fd, TFileStatus& St) {
  return StatWith(St, nullptr, [&](struct stat& Raw) { return ::fstat(Fd, &Raw); });
}

int FStatAt(int DirFd, const std::string& Name, bool NoFollow, TFileStatus& St) {
  const int Flags = NoFollow ? AT_SYMLINK_NOFOLLOW : 0;
  return StatWith(St, &Name,
                  [&](struct stat& Raw) { return ::fstatat(DirFd, Name.c_str(), &Raw, Flags); });
}

bool IsReadOnlyFile(const TFileStatus& St) {
  return St.Kind == TFileKind::Regular && (St.Mode & S_IWUSR) == 0;
}

// --- Named files and directories ------------------------------------------------------------

int Unlink(const std::string& Path) {
  if (BadPath(Path)) return -EILSEQ;
  return static_cast<int>(Retry(TSysOp::Unlink, nullptr, [&] { return ::unlink(Path.c_str()); }));
}

int Rename(const std::string& From, const std::string& To) {
  if (BadPath(From) || BadPath(To)) return -EILSEQ;
  return static_cast<int>(
      Retry(TSysOp::Rename, nullptr, [&] { return ::rename(From.c_str(), To.c_str()); }));
}

int RenameNoReplace(const std::string& From, const std::string& To) {
  if (BadPath(From) || BadPath(To)) return -EILSEQ;
  int Rc = static_cast<int>(Retry(TSysOp::Rename, nullptr, [&] {
    return ::renameat2(AT_FDCWD, From.c_str(), AT_FDCWD, To.c_str(), RENAME_NOREPLACE);
  }));
  if (Rc != -EINVAL && Rc != -ENOSYS) return Rc;
  // File systems without RENAME_NOREPLACE: check first, then rename.
  TFileStatus St;
  if (LStat(To, St) == 0) return -EEXIST;
  return Rename(From, To);
}

int MakeDir(const std::string& Path, uint32_t Mode) {
  if (BadPath(Path)) return -EILSEQ;
  return Restart([&] { return ::mkdir(Path.c_str(), static_cast<mode_t>(Mode)); });
}

int RemoveDir(const std::string& Path) {
  if (BadPath(Path)) return -EILSEQ;
  return Restart([&] { return ::rmdir(Path.c_str()); });
}

int Chmod(const std::string& Path, uint32_t Mode) {
  if (BadPath(Path)) return -EILSEQ;
  return Restart([&] { return ::chmod(Path.c_str(), static_cast<mode_t>(Mode)); });
}

int FChmod(int Fd, uint32_t Mode) {
  return Restart([&] { return ::fchmod(Fd, static_cast<mode_t>(Mode)); });
}

int MakeSymLink(const std::string& Target, const std::string& Path) {
  if (BadPath(Target) || BadPath(Path)) return -EILSEQ;
  return Restart([&] { return ::symlink(Target.c_str(), Path.c_str()); });
}

int RealPath(const std::string& Path, std::string& Resolved) {
  if (BadPath(Path)) return -EILSEQ;
  char* Full = ::realpath(Path.c_str(), nullptr);
  if (Full == nullptr) return -errno;
  Resolved = Full;
  ::free(Full);
  return 0;
}

int ReadLink(const std::string& Path, std::string& Target) {
  if (BadPath(Path)) return -EILSEQ;
  std::vector<char> Buffer(256);
  for (;;) {
    ssize_t N = ::readlink(Path.c_str(), Buffer.data(), Buffer.size());
    if (N < 0) return -errno;
    if (static_cast<size_t>(N) < Buffer.size()) {
      Target.assign(Buffer.data(), static_cast<size_t>(N));
      return 0;
    }
    Buffer.resize(Buffer.size() * 2);  // possibly cut: try again with more room
  }
}

int CurrentDir(std::string& Path) {
  std::vector<char> Buffer(4096);
  while (::getcwd(Buffer.data(), Buffer.size()) == nullptr) {
    if (errno != ERANGE) return -errno;
    Buffer.resize(Buffer.size() * 2);
  }
  Path = Buffer.data();
  return 0;
}

int SetModTime(int Fd, int64_t Time) {
  const struct timespec Times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(Time), 0}};
  return Restart([&] { return ::futimens(Fd, Times); });
}

int SetModTime(const std::string& Path, int64_t Time) {
  if (BadPath(Path)) return -EILSEQ;
  const struct timespec Times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(Time), 0}};
  return Restart([&] { return ::utimensat(AT_FDCWD, Path.c_str(), Times, 0); });
}

}  // namespace KYR_runtime::detail::sys
