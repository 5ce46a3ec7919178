// The system layer's directory listings and the attribute rules of directory entries.
#include "sys.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "KYR_runtime_files.h"
#include "sys_faults.h"

namespace KYR_runtime::detail::sys {

namespace {

// FDir is kept untyped; every use casts it back to the DIR* that opendir or fdopendir returned.
DIR* Handle(void* P) {
  return static_cast<DIR*>(P);
}

// Any d_type not listed, DT_UNKNOWN included (some file systems never fill it in), comes out as
// Unknown, so callers that need the kind must stat the entry.
TFileKind KindOfEntry(unsigned char Type) {
  switch (Type) {
    case DT_REG:
      return TFileKind::Regular;
    case DT_DIR:
      return TFileKind::Directory;
    case DT_LNK:
      return TFileKind::Link;
    case DT_FIFO:
      return TFileKind::Fifo;
    case DT_CHR:
      return TFileKind::CharDevice;
    case DT_BLK:
      return TFileKind::BlockDevice;
    case DT_SOCK:
      return TFileKind::Socket;
    default:
      return TFileKind::Unknown;
  }
}

// ".bashrc" is hidden, while ".", ".." and an empty name are not.
bool IsHiddenName(const String& Name) {
  return !Name.empty() && Name[0] == u'.' && Name != u"." && Name != u"..";
}

// Stats the entry itself first; the true flag must leave links unfollowed, since St.Kind can come
// back as Link. A link is then judged by its target, and Name only decides faHidden.
int StatEntryAt(int DirFd, const std::string& Path, const String& Name, TEntryInfo& Info) {
  TFileStatus St;
  if (int Rc = FStatAt(DirFd, Path, true, St); Rc != 0) return Rc;
  Info = TEntryInfo{};
  Info.MTime = St.MTime;
  if (St.Kind == TFileKind::Link) {
    TFileStatus Target;
    if (FStatAt(DirFd, Path, false, Target) != 0) {
      // A dangling link is reported as a system file, and the non-zero Attr keeps the rules below
      // from running.
      Info.Attr = faSysFile;
    } else if (Target.Kind == TFileKind::Directory) {
      // A link to a directory is both a directory and a link, and gets no size and no faReadOnly.
      Info.Attr = faDirectory | faSymLink;
    } else {
      // Any other link takes its target's status and time, so the rules below treat it as the file
      // it points to.
      St = Target;
      Info.MTime = St.MTime;
    }
  }
  // Attr is still 0 here for a non-link or a link to a non-directory. Size is set only for regular
  // files, and faReadOnly follows the owner's write bit alone: mode 0444 on a regular file gives
  // faArchive | faReadOnly.
  if (Info.Attr == 0) {
    if (St.Kind == TFileKind::Regular) {
      Info.Attr = faArchive;
      Info.Size = St.Size;
    } else if (St.Kind == TFileKind::Directory) {
      Info.Attr = faDirectory;
    } else {
      Info.Attr = faSysFile;
    }
    if ((St.Mode & S_IWUSR) == 0) Info.Attr |= faReadOnly;
  }
  if (IsHiddenName(Name)) Info.Attr |= faHidden;
  return 0;
}

}  // namespace

TDirectory::~TDirectory() {
  Close();
}

// Closes any earlier listing first, so reopening the same object leaves no stream behind. An
// injected fault opens nothing.
int TDirectory::Open(const std::string& Path) {
  Close();
  if (BadPath(Path)) return -EILSEQ;
  if (int Err = InjectedFault(TSysOp::OpenDir); Err != 0) return -Err;
  // opendir opens with O_CLOEXEC.
  FDir = ::opendir(Path.c_str());
  return FDir != nullptr ? 0 : -errno;
}

// Name is written only when an entry was read (1); 0 means the end and a negative value is -errno.
int TDirectory::Next(std::string& Name, TFileKind& Kind) {
  std::string_view View;
  int Rc = NextView(View, Kind);
  if (Rc == 1) Name.assign(View);
  return Rc;
}

int TDirectory::NextView(std::string_view& Name, TFileKind& Kind) {
  // Unlike TDirReader, this returns "." and ".." as well. A closed object reads as an empty
  // listing.
  if (FDir == nullptr) return 0;
  if (int Err = InjectedFault(TSysOp::ReadDir); Err != 0) return -Err;
  // readdir returns null both at the end and on error; only a changed errno tells the two apart.
  errno = 0;
  const dirent* Entry = ::readdir(Handle(FDir));
  if (Entry == nullptr) return errno != 0 ? -errno : 0;
  // The view points into readdir's buffer and holds only until the next read or Close.
  Name = Entry->d_name;
  Kind = KindOfEntry(Entry->d_type);
  return 1;
}

// Resetting FDir makes a second Close, or the destructor after Close, do nothing.
void TDirectory::Close() {
  if (FDir != nullptr) ::closedir(Handle(FDir));
  FDir = nullptr;
}

// Name is what the system resolves, relative to the open stream; DisplayName only decides
// faHidden. Fails with -EBADF when no directory is open.
int TDirectory::StatEntry(const std::string& Name, const String& DisplayName,
                          TEntryInfo& Info) const {
  if (FDir == nullptr) return -EBADF;
  return StatEntryAt(::dirfd(Handle(FDir)), Name, DisplayName, Info);
}

int StatEntry(const std::string& Path, const String& Name, TEntryInfo& Info) {
  return StatEntryAt(AT_FDCWD, Path, Name, Info);
}

// Attributes from the listing's kind alone, with no stat: no size and no faReadOnly. A link counts
// as faSysFile here, whereas StatEntry follows it, and Unknown gives 0 apart from faHidden.
int32_t AttrOfKind(TFileKind Kind, const String& Name) {
  int32_t Attr = Kind == TFileKind::Regular     ? faArchive
                 : Kind == TFileKind::Directory ? faDirectory
                 : Kind == TFileKind::Unknown   ? 0
                                                : faSysFile;
  if (IsHiddenName(Name)) Attr |= faHidden;
  return Attr;
}

// --- Directories through descriptors ------------------------------------------------------------

static_assert(MaxPathBytes == PATH_MAX);
static_assert(CurrentDirFd == AT_FDCWD);

// A final component that is a symbolic link fails instead of being followed.
int OpenDirNoFollow(int DirFd, const std::string& Name) {
  return RetryAt(TSysOp::OpenDir, Name, [&] {
    return ::openat(DirFd, Name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  });
}

// ulRemoveDir selects AT_REMOVEDIR, which removes only an empty directory; without it only
// non-directories are removed.
int UnlinkAt(int DirFd, const std::string& Name, uint32_t Flags) {
  const int AtFlags = (Flags & ulRemoveDir) != 0 ? AT_REMOVEDIR : 0;
  return RetryAt(TSysOp::Unlink, Name, [&] { return ::unlinkat(DirFd, Name.c_str(), AtFlags); });
}

// On error, Entries keeps the names read before it. "." and ".." are never listed, because
// TDirReader skips them.
int ListDirectory(int DirFd, std::vector<TDirEntry>& Entries) {
  Entries.clear();
  // The reader takes a descriptor of its own, so that DirFd stays open.
  const int Dup = ::fcntl(DirFd, F_DUPFD_CLOEXEC, 0);
  if (Dup < 0) return -errno;
  TDirReader Reader;
  int Rc = Reader.Open(Dup);
  std::string_view Name;
  TFileKind Kind = TFileKind::Unknown;
  while (Rc == 0 && (Rc = Reader.NextView(Name, Kind)) == 1) {
    Entries.push_back({std::string(Name), Kind});
    // Rc goes back to 0, so a listing that reaches its end returns 0 rather than 1.
    Rc = 0;
  }
  return Rc;
}

int OpenDirPath(const std::string& Path) {
  constexpr int Flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  // A path shorter than MaxPathBytes leaves room for the terminating NUL and goes to the system in
  // one call.
  if (Path.size() < MaxPathBytes)
    return RetryAt(TSysOp::OpenDir, Path, [&] { return ::openat(AT_FDCWD, Path.c_str(), Flags); });
  if (BadPath(Path)) return -EILSEQ;
  // A part at a time, each cut at a separator; each part is relative to the directory the
  // part before it opened (the root for an absolute path), which is how the system
  // itself resolves the whole path, ".." and links included.
  TOwnedFd At;
  size_t Start = 0;
  if (Path[0] == '/') {
    const int Root = RetryAt(TSysOp::OpenDir, "/", [&] { return ::open("/", Flags); });
    if (Root < 0) return Root;
    At.Reset(Root);
  }
  for (;;) {
    while (Start < Path.size() && Path[Start] == '/') ++Start;  // never an absolute part
    if (Start == Path.size()) break;
    size_t End = Path.size();
    // With a MaxPathBytes of 4096 and 5000 bytes left, the cut falls at the last '/' at or before
    // Start + 4095. A single name with no separator in that range fails with -ENAMETOOLONG.
    if (End - Start >= MaxPathBytes) {
      End = Path.rfind('/', Start + MaxPathBytes - 1);
      if (End == std::string::npos || End <= Start) return -ENAMETOOLONG;
    }
    const std::string Part = Path.substr(Start, End - Start);
    const int Fd = RetryAt(TSysOp::OpenDir, Part, [&] {
      // The first part of a relative path resolves from the current directory.
      return ::openat(At.Valid() ? At.Get() : AT_FDCWD, Part.c_str(), Flags);
    });
    if (Fd < 0) return Fd;
    At.Reset(Fd);
    Start = End;
  }
  return At.Release();  // a long path has a part at least
}

// When the fallback runs, an existing To fails with -EEXIST, and the true flag counts a dangling
// link as existing.
int RenameNoReplaceAt(int DirFd, const std::string& From, const std::string& To) {
  if (BadPath(From) || BadPath(To)) return -EILSEQ;
  int Rc = static_cast<int>(Retry(TSysOp::Rename, nullptr, [&] {
    return ::renameat2(DirFd, From.c_str(), DirFd, To.c_str(), RENAME_NOREPLACE);
  }));
  // EINVAL comes from a file system without the flag, ENOSYS from a kernel without renameat2.
  if (Rc != -EINVAL && Rc != -ENOSYS) return Rc;
  // File systems without RENAME_NOREPLACE: check first, then rename.
  TFileStatus St;
  if (FStatAt(DirFd, To, true, St) == 0) return -EEXIST;
  return static_cast<int>(Retry(
      TSysOp::Rename, nullptr, [&] { return ::renameat(DirFd, From.c_str(), DirFd, To.c_str()); }));
}

TDirReader::~TDirReader() {
  EndListing();
}

// FFd takes Fd before anything can fail, so the reader owns Fd even when Open returns an error.
int TDirReader::Open(int Fd) {
  EndListing();
  FFd.Reset(Fd);
  // The stream reads through a duplicate: closing it at the end of the listing frees its
  // buffer and leaves Fd open for the calls on the entries. The two share their position,
  // which is why the listing starts with a rewind.
  const int Dup = ::fcntl(Fd, F_DUPFD_CLOEXEC, 0);
  if (Dup < 0) return -errno;
  FDir = ::fdopendir(Dup);
  if (FDir == nullptr) {
    const int Err = errno;
    ::close(Dup);
    return -Err;
  }
  ::rewinddir(Handle(FDir));
  return 0;
}

// The stream is closed at the end and on any error, after which every call returns 0. An injected
// EINTR is retried.
int TDirReader::NextView(std::string_view& Name, TFileKind& Kind) {
  for (;;) {
    if (FDir == nullptr) return 0;
    if (int Err = InjectedFault(TSysOp::ReadDir); Err != 0) {
      if (Err == EINTR) continue;
      EndListing();
      return -Err;
    }
    errno = 0;
    const dirent* Entry = ::readdir(Handle(FDir));
    if (Entry == nullptr) {
      const int Rc = errno != 0 ? -errno : 0;
      EndListing();
      return Rc;
    }
    Name = Entry->d_name;
    if (Name == "." || Name == "..") continue;
    Kind = KindOfEntry(Entry->d_type);
    return 1;
  }
}

// Only the stream and its duplicate are closed; FFd keeps the directory descriptor.
void TDirReader::EndListing() {
  if (FDir != nullptr) ::closedir(Handle(FDir));
  FDir = nullptr;
}

}  // namespace KYR_runtime::detail::sys
