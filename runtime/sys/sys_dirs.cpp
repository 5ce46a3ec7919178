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

DIR* Handle(void* P) {
  return static_cast<DIR*>(P);
}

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

bool IsHiddenName(const String& Name) {
  return !Name.empty() && Name[0] == u'.' && Name != u"." && Name != u"..";
}

int StatEntryAt(int DirFd, const std::string& Path, const String& Name, TEntryInfo& Info) {
  TFileStatus St;
  if (int Rc = FStatAt(DirFd, Path, true, St); Rc != 0) return Rc;
  Info = TEntryInfo{};
  Info.MTime = St.MTime;
  if (St.Kind == TFileKind::Link) {
    TFileStatus Target;
    if (FStatAt(DirFd, Path, false, Target) != 0 || Target.Kind == TFileKind::Directory) {
      Info.Attr = faSysFile;
    } else {
      St = Target;
      Info.MTime = St.MTime;
    }
  }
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

// Retry for a call on the entry Name: a name with a NUL byte is -EILSEQ.
template <class F>
int RetryAt(TSysOp Op, const std::string& Name, F Call) {
  if (BadPath(Name)) return -EILSEQ;
  return static_cast<int>(Retry(Op, nullptr, Call));
}

}  // namespace

TDirectory::~TDirectory() {
  Close();
}

int TDirectory::Open(const std::string& Path) {
  Close();
  if (BadPath(Path)) return -EILSEQ;
  if (int Err = InjectedFault(TSysOp::OpenDir); Err != 0) return -Err;
  // opendir opens with O_CLOEXEC.
  FDir = ::opendir(Path.c_str());
  return FDir != nullptr ? 0 : -errno;
}

int TDirectory::Next(std::string& Name, TFileKind& Kind) {
  std::string_view View;
  int Rc = NextView(View, Kind);
  if (Rc == 1) Name.assign(View);
  return Rc;
}

int TDirectory::NextView(std::string_view& Name, TFileKind& Kind) {
  if (FDir == nullptr) return 0;
  if (int Err = InjectedFault(TSysOp::ReadDir); Err != 0) return -Err;
  errno = 0;
  const dirent* Entry = ::readdir(Handle(FDir));
  if (Entry == nullptr) return errno != 0 ? -errno : 0;
  Name = Entry->d_name;
  Kind = KindOfEntry(Entry->d_type);
  return 1;
}

void TDirectory::Close() {
  if (FDir != nullptr) ::closedir(Handle(FDir));
  FDir = nullptr;
}

int TDirectory::StatEntry(const std::string& Name, const String& DisplayName,
                          TEntryInfo& Info) const {
  if (FDir == nullptr) return -EBADF;
  return StatEntryAt(::dirfd(Handle(FDir)), Name, DisplayName, Info);
}

int StatEntry(const std::string& Path, const String& Name, TEntryInfo& Info) {
  return StatEntryAt(AT_FDCWD, Path, Name, Info);
}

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

int OpenDirNoFollow(int DirFd, const std::string& Name) {
  return RetryAt(TSysOp::OpenDir, Name, [&] {
    return ::openat(DirFd, Name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  });
}

int UnlinkAt(int DirFd, const std::string& Name, uint32_t Flags) {
  const int AtFlags = (Flags & ulRemoveDir) != 0 ? AT_REMOVEDIR : 0;
  return RetryAt(TSysOp::Unlink, Name, [&] { return ::unlinkat(DirFd, Name.c_str(), AtFlags); });
}

int ListDirectory(int DirFd, std::vector<TDirEntry>& Entries) {
  Entries.clear();
  // The listing reads through a duplicate, so that closing it leaves DirFd open; the two
  // share their position, which is why the listing starts with a rewind.
  const int Dup = ::fcntl(DirFd, F_DUPFD_CLOEXEC, 0);
  if (Dup < 0) return -errno;
  DIR* Dir = ::fdopendir(Dup);
  if (Dir == nullptr) {
    const int Err = errno;
    ::close(Dup);
    return -Err;
  }
  ::rewinddir(Dir);
  int Rc = 0;
  for (;;) {
    if (int Err = InjectedFault(TSysOp::ReadDir); Err != 0) {
      if (Err == EINTR) continue;
      Rc = -Err;
      break;
    }
    errno = 0;
    const dirent* Entry = ::readdir(Dir);
    if (Entry == nullptr) {
      Rc = errno != 0 ? -errno : 0;
      break;
    }
    const std::string_view Name = Entry->d_name;
    if (Name == "." || Name == "..") continue;
    Entries.push_back({std::string(Name), KindOfEntry(Entry->d_type)});
  }
  ::closedir(Dir);
  return Rc;
}

}  // namespace KYR_runtime::detail::sys
