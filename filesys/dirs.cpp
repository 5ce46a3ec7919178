// Deleting by mask, the trash, deleting a directory tree, and listing or counting files.
#include "KYR_filesys_dirs.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "internal/listing.h"
#include "internal/trash.h"
#include "runtime/sys/sys.h"

namespace KYR_filesys {

using namespace KYR_runtime;
namespace sys = KYR_runtime::detail::sys;

namespace {

// --- Deleting --------------------------------------------------------------------------

// Entries DeleteFiles and MoveToRecycleBin leave alone: names beginning with a dot,
// directories and volume labels.
bool Skipped(const detail::TListedEntry& E) {
  return (!E.Name.empty() && E.Name[0] == u'.') || (E.Attr & (faDirectory | faVolumeID)) != 0;
}

// The absolute native path of Dir + Name with the links of Dir resolved but Name itself
// kept, so that a link is named, not its target; empty when Dir cannot be resolved.
std::string ResolvedEntryPath(const String& Dir, const String& Name) {
  std::string Real;
  if (sys::RealPath(Dir.empty() ? std::string(".") : sys::NativeName(Dir), Real) != 0)
    return std::string();
  if (Real.back() != '/') Real += '/';
  return Real + sys::NativeName(Name);
}

// True when the entry Path itself exists: a symbolic link counts, wherever it leads,
// so that a dangling link can be moved away like any other file.
bool EntryExists(const String& Path) {
  sys::TFileStatus St;
  return sys::LStat(sys::NativeName(Path), St) == 0 && St.Kind != sys::TFileKind::Directory;
}

// --- Deleting a tree ----------------------------------------------------------------------
//
// The walk acts only on directories it holds open, never on names it looked at before:
// each directory is opened relative to the descriptor of its parent and never through a
// symbolic link, and each entry is removed relative to the descriptor of the directory
// that holds it. A directory swapped for a link between the listing and the descent
// therefore fails to open and is removed as the link it has become; the walk cannot be
// led out of the tree, however the tree changes under it.
//
// One descriptor stays open per level (and one more while a level is listed): a level
// the process has no descriptor left for is not entered, and reported like any directory
// that cannot be emptied. Each entry also has a name, for the result: a name longer than
// any path the system takes could not be reported usefully, so the walk stops there and
// reports it. That also bounds the depth of the walk.

// An entry of a directory being removed: its parent's descriptor, the parent's name as
// the caller spelled it (with its trailing separator) and the native length of that name.
struct TParent {
  int Fd;
  const String& Dir;
  size_t NativeLength;
};

bool Removed(int Rc) {
  return Rc == 0 || Rc == -ENOENT;  // gone already counts
}

String RemoveContents(const TParent& Parent);

// Removes the entry Name of Parent that is no directory: a file, a link (never what it
// points to) or a special file. Read-only files stay, as DeleteFile keeps them.
String RemoveFileAt(const TParent& Parent, const std::string& Name) {
  if (Parent.NativeLength + Name.size() >= sys::MaxPathBytes)
    return Parent.Dir + NativeToString(Name);
  sys::TFileStatus St;
  const int Rc = sys::FStatAt(Parent.Fd, Name, true, St);
  if (Rc == -ENOENT) return String();
  // A directory here was something else when the listing or the descent looked: it
  // changed under the walk, which leaves it.
  if (Rc == 0 && St.Kind == sys::TFileKind::Directory)
    return Parent.Dir + NativeToString(Name) + PathDelim;
  if (Rc != 0 || sys::IsReadOnlyFile(St) || !Removed(sys::UnlinkAt(Parent.Fd, Name, 0)))
    return Parent.Dir + NativeToString(Name);
  return String();
}

// Removes the subdirectory Name of Parent with everything in it.
String RemoveDirAt(const TParent& Parent, const std::string& Name) {
  const String Dir = Parent.Dir + NativeToString(Name) + PathDelim;
  const size_t NativeLength = Parent.NativeLength + Name.size() + 1;
  if (NativeLength >= sys::MaxPathBytes) return Dir;
  const int Fd = sys::OpenDirNoFollow(Parent.Fd, Name);
  if (Fd == -ENOENT) return String();
  // No longer a directory: a link (never followed) or a file took its place.
  if (Fd == -ELOOP || Fd == -ENOTDIR) return RemoveFileAt(Parent, Name);
  if (Fd >= 0) {
    const sys::TOwnedFd Held(Fd);
    String Failed = RemoveContents(TParent{Held.Get(), Dir, NativeLength});
    if (!Failed.empty()) return Failed;
  }
  // Emptied, or not to be opened (no permission, no descriptor left): the removal of a
  // directory that is not empty fails and names it.
  return Removed(sys::UnlinkAt(Parent.Fd, Name, sys::ulRemoveDir)) ? String() : Dir;
}

// Removes everything in the directory Parent.Fd, in the order of its listing, and stops
// at the first entry that stays: its name is the result.
String RemoveContents(const TParent& Parent) {
  std::vector<sys::TDirEntry> Entries;
  // A listing cut short leaves entries behind, which the removal of the directory reports.
  (void)sys::ListDirectory(Parent.Fd, Entries);
  for (const sys::TDirEntry& E : Entries) {
    sys::TFileKind Kind = E.Kind;
    if (Kind == sys::TFileKind::Unknown) {
      sys::TFileStatus St;
      const int Rc = sys::FStatAt(Parent.Fd, E.Name, true, St);
      if (Rc == -ENOENT) continue;
      if (Rc == 0) Kind = St.Kind;
    }
    String Failed = Kind == sys::TFileKind::Directory ? RemoveDirAt(Parent, E.Name)
                                                      : RemoveFileAt(Parent, E.Name);
    if (!Failed.empty()) return Failed;
  }
  return String();
}

// True when Fd is the root directory (of the process, which a chroot may have moved), or
// when that cannot be told.
bool IsRootDirectory(int Fd) {
  sys::TFileStatus Dir, Root;
  if (sys::FStat(Fd, Dir) != 0 || sys::Stat("/", Root) != 0) return true;
  return sys::SameFile(Dir, Root);
}

// --- Walking ---------------------------------------------------------------------------

// True when every character of S, native bytes or a String, lies below 0x80.
template <class TText>
bool IsAscii(const TText& S) {
  return std::none_of(S.begin(), S.end(), [](auto C) {
    return static_cast<std::make_unsigned_t<decltype(C)>>(C) >= 0x80;
  });
}

char AsciiUpper(char C) {
  return C >= 'a' && C <= 'z' ? static_cast<char>(C - 'a' + 'A') : C;
}

// The wildcard match of MatchesMask on ASCII bytes, Mask already upper-cased: "*" any
// run, "?" one character; on a mismatch the last "*" takes one more character.
bool MatchAscii(std::string_view Name, std::string_view Mask) {
  size_t N = 0, M = 0;
  size_t StarMask = std::string_view::npos, StarName = 0;
  while (N < Name.size()) {
    if (M < Mask.size() && (Mask[M] == '?' || Mask[M] == AsciiUpper(Name[N]))) {
      ++N;
      ++M;
    } else if (M < Mask.size() && Mask[M] == '*') {
      StarMask = M++;
      StarName = N;
    } else if (StarMask != std::string_view::npos) {
      M = StarMask + 1;
      N = ++StarName;
    } else {
      return false;
    }
  }
  while (M < Mask.size() && Mask[M] == '*') ++M;
  return M == Mask.size();
}

// A walk over a tree that counts, and perhaps lists, the entries that match a name mask
// and are no directories. It reads each directory once, takes the kind of each entry
// from the listing (a status call only where the file system does not tell), and turns
// names into strings only where it must: to list them, or to match a mask that is not
// plain ASCII against a name that is not.
class TFileWalk {
 public:
  TFileWalk(const String& NameMask, bool Recursive, TStringList* List,
            const TScanFilesFeedback& FeedBack)
      : FMask(NameMask), FRecursive(Recursive), FList(List), FFeedBack(FeedBack) {
    const String Folded = AnsiUpperCase(NameMask);
    FMatchAll =
        Folded == u"*.*" || (!Folded.empty() && Folded.find_first_not_of(u'*') == String::npos);
    FAsciiMask = IsAscii(Folded);
    if (FAsciiMask) FAscii.assign(Folded.begin(), Folded.end());
  }

  // Walks Dir (with its trailing separator, or empty for the current directory).
  void Walk(const String& Dir) { WalkNative(sys::NativeName(Dir), Dir); }
  [[nodiscard]] int32_t Count() const { return FCount; }

 private:
  [[nodiscard]] bool NeedNames() const { return FList != nullptr || FFeedBack != nullptr; }

  [[nodiscard]] bool Matches(std::string_view Name) const {
    if (FMatchAll) return true;
    if (FAsciiMask && IsAscii(Name)) return MatchAscii(Name, FAscii);
    return MatchesMask(NativeToString(Name), FMask);
  }

  // Whether the entry Name of D is a directory, where its listing does not tell: false
  // for anything else, and for an entry whose status cannot be read; -1 when it is gone.
  static int IsDirectoryEntry(const sys::TDirectory& D, std::string_view Name) {
    sys::TEntryInfo Info;
    int Rc = D.StatEntry(std::string(Name), String(), Info);
    if (Rc == -ENOENT) return -1;
    return Rc == 0 && (Info.Attr & faDirectory) != 0 ? 1 : 0;
  }

  // Dir is the directory as the caller spelled it; only kept up to date when NeedNames.
  void WalkNative(const std::string& Native, const String& Dir) {
    if (FFeedBack) FFeedBack(Dir, FCount);
    std::vector<std::string> Subdirs;
    {
      sys::TDirectory D;
      if (D.Open(Native.empty() ? std::string(".") : Native) != 0) return;
      std::string_view Name;
      sys::TFileKind Kind = sys::TFileKind::Unknown;
      while (D.NextView(Name, Kind) == 1) {
        if (Name == "." || Name == "..") continue;
        int Directory = Kind == sys::TFileKind::Unknown ? IsDirectoryEntry(D, Name)
                                                        : Kind == sys::TFileKind::Directory;
        if (Directory < 0) continue;
        if (Directory) {
          if (FRecursive) Subdirs.emplace_back(Name);
          continue;
        }
        if (!Matches(Name)) continue;
        ++FCount;
        if (FList != nullptr) FList->Add(Dir + NativeToString(Name));
      }
    }
    for (const std::string& Sub : Subdirs) {
      const std::string SubNative = Native + Sub + '/';
      WalkNative(SubNative, NeedNames() ? Dir + NativeToString(Sub) + PathDelim : String());
    }
  }

  String FMask;
  std::string FAscii;  // the upper-cased mask, when it is plain ASCII
  bool FMatchAll = false;
  bool FAsciiMask = false;
  bool FRecursive;
  TStringList* FList;
  const TScanFilesFeedback& FFeedBack;
  int32_t FCount = 0;
};

}  // namespace

int32_t DeleteFiles(const String& FileMask) {
  // The directory searched is the one the deletions name: the mask as given, so that a
  // link followed by ".." cannot make the search and the deletions meet different
  // directories.
  const String Dir = ExtractFilePath(FileMask);
  int32_t Deleted = 0;
  for (const detail::TListedEntry& E : detail::ListEntries(FileMask, faAnyFile))
    if (!Skipped(E) && DeleteFile(Dir + E.Name)) ++Deleted;
  return Deleted;
}

int32_t MoveToRecycleBin(const String& FileMask) {
  const String Dir = ExtractFilePath(FileMask);
  int32_t Moved = 0;
  for (const detail::TListedEntry& E : detail::ListEntries(FileMask, faAnyFile)) {
    if (Skipped(E) || !EntryExists(Dir + E.Name)) continue;
    const std::string Path = ResolvedEntryPath(Dir, E.Name);
    if (!Path.empty() && detail::MoveToTrash(Path)) ++Moved;
  }
  return Moved;
}

String DelDirTree(const String& DirName) {
  if (DirName.empty()) return String();
  const String Dir = IncludeTrailingPathDelimiter(DirName);
  const std::string Native = sys::NativeName(Dir);
  std::string Top = Native;
  while (Top.size() > 1 && Top.back() == '/') Top.pop_back();
  // The directory itself is opened, never through a link: a link to a directory is not
  // the directory, and removing "its" tree would empty the target, which the caller did
  // not name. Opening it is the check, so nothing can swap it in between.
  const int Fd = sys::OpenDirNoFollow(sys::CurrentDirFd, Top);
  if (Fd == -ENOTDIR || Fd == -ELOOP) return Dir;
  if (Fd < 0) return sys::RemoveDir(Top) == 0 ? String() : Dir;
  {
    const sys::TOwnedFd Held(Fd);
    // The root directory holds the whole system, whatever name leads to it ("/", "/.."):
    // never a tree to delete.
    if (IsRootDirectory(Held.Get())) return Dir;
    String Failed = RemoveContents(TParent{Held.Get(), Dir, Native.size()});
    if (!Failed.empty()) return Failed;
  }
  // rmdir never follows a link: a link put in the directory's place stays, and is reported.
  return sys::RemoveDir(Top) == 0 ? String() : Dir;
}

void ScanFilesToStrList(const String& FileMask, bool Recursive, TStringList* FileList,
                        const TScanFilesFeedback& FeedBack) {
  if (FileList == nullptr) return;
  TFileWalk W(ExtractFileName(FileMask), Recursive, FileList, FeedBack);
  W.Walk(ExtractFilePath(FileMask));
}

int32_t CountFiles(const String& FileMask, bool Recursive, const TScanFilesFeedback& FeedBack) {
  TFileWalk W(ExtractFileName(FileMask), Recursive, nullptr, FeedBack);
  W.Walk(ExtractFilePath(FileMask));
  return W.Count();
}

}  // namespace KYR_filesys
