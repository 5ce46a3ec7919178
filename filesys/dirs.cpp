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
#include "runtime/internal/ascii.h"
#include "runtime/internal/io.h"
#include "runtime/sys/sys.h"

namespace KYR_filesys {

using namespace KYR_runtime;
namespace sys = KYR_runtime::detail::sys;

namespace {

// --- Deleting --------------------------------------------------------------------------

// Entries DeleteFiles and MoveToRecycleBin leave alone: names beginning with a dot,
// directories and volume labels. A link to a directory is acted on itself.
bool Skipped(const detail::TListedEntry& E) {
  const bool Directory = (E.Attr & faDirectory) != 0 && (E.Attr & faSymLink) == 0;
  return (!E.Name.empty() && E.Name[0] == u'.') || Directory || (E.Attr & faVolumeID) != 0;
}

bool HasWildcards(const String& NameMask) {
  return NameMask.find_first_of(u"*?") != String::npos;
}

// The names in the directory part of FileMask that DeleteFiles and MoveToRecycleBin act
// on: those the name mask matches, or, for a name without wildcards, that entry alone
// when it exists (itself, a link not followed), less the entries Skipped leaves alone.
std::vector<String> TargetNames(const String& FileMask) {
  std::vector<String> Names;
  const String Name = ExtractFileName(FileMask);
  if (!HasWildcards(Name)) {
    sys::TFileStatus St;
    if (!Name.empty() && Name[0] != u'.' && sys::LStat(sys::NativeName(FileMask), St) == 0 &&
        St.Kind != sys::TFileKind::Directory)
      Names.push_back(Name);
    return Names;
  }
  for (detail::TListedEntry& E : detail::ListEntries(FileMask, faAnyFile))
    if (!Skipped(E)) Names.push_back(std::move(E.Name));
  return Names;
}

// The absolute native path of Dir + Name with the links of Dir resolved but Name itself
// kept, so that a link is named, not its target; empty with the reason in Err when Dir
// cannot be resolved.
std::string ResolvedEntryPath(const String& Dir, const String& Name, int& Err) {
  std::string Real;
  Err = -sys::RealPath(Dir.empty() ? std::string(".") : sys::NativeName(Dir), Real);
  if (Err != 0) return std::string();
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
// the caller spelled it (with its trailing separator) and the native length of that name,
// and where the reason of a stop goes.
struct TParent {
  int Fd;
  const String& Dir;
  size_t NativeLength;
  TDelTreeDetail& Detail;
};

bool Removed(int Rc) {
  return Rc == 0 || Rc == -ENOENT;  // gone already counts
}

// Name, with the reason Stop (and the errno Error) recorded: the result of a stop.
String Stopped(const TParent& Parent, String Name, TDelTreeStop Stop, int Error = 0) {
  Parent.Detail = TDelTreeDetail{Stop, Error};
  return Name;
}

String RemoveContents(const TParent& Parent);

// Removes the entry Name of Parent that is no directory: a file, a link (never what it
// points to) or a special file. Read-only files stay, as DeleteFile keeps them.
String RemoveFileAt(const TParent& Parent, const std::string& Name) {
  const String Full = Parent.Dir + NativeToString(Name);
  if (Parent.NativeLength + Name.size() >= sys::MaxPathBytes)
    return Stopped(Parent, Full, dsTooLong);
  sys::TFileStatus St;
  const int Rc = sys::FStatAt(Parent.Fd, Name, true, St);
  if (Rc == -ENOENT) return String();
  if (Rc != 0) return Stopped(Parent, Full, dsSystem, -Rc);
  // A directory here was something else when the listing or the descent looked: it
  // changed under the walk, which leaves it.
  if (St.Kind == sys::TFileKind::Directory) return Stopped(Parent, Full + PathDelim, dsChanged);
  if (sys::IsReadOnlyFile(St)) return Stopped(Parent, Full, dsReadOnly);
  const int Unlinked = sys::UnlinkAt(Parent.Fd, Name, 0);
  return Removed(Unlinked) ? String() : Stopped(Parent, Full, dsSystem, -Unlinked);
}

// Removes the subdirectory Name of Parent with everything in it.
String RemoveDirAt(const TParent& Parent, const std::string& Name) {
  const String Dir = Parent.Dir + NativeToString(Name) + PathDelim;
  const size_t NativeLength = Parent.NativeLength + Name.size() + 1;
  if (NativeLength >= sys::MaxPathBytes) return Stopped(Parent, Dir, dsTooLong);
  const int Fd = sys::OpenDirNoFollow(Parent.Fd, Name);
  if (Fd == -ENOENT) return String();
  // No longer a directory: a link (never followed) or a file took its place.
  if (Fd == -ELOOP || Fd == -ENOTDIR) return RemoveFileAt(Parent, Name);
  if (Fd >= 0) {
    const sys::TOwnedFd Held(Fd);
    String Failed = RemoveContents(TParent{Held.Get(), Dir, NativeLength, Parent.Detail});
    if (!Failed.empty()) return Failed;
  }
  // Emptied, or not to be opened (no permission, no descriptor left): the removal of a
  // directory that is not empty fails and names it, with the reason it was not emptied.
  const int Rc = sys::UnlinkAt(Parent.Fd, Name, sys::ulRemoveDir);
  if (Removed(Rc)) return String();
  return Stopped(Parent, Dir, dsSystem, Fd < 0 && Rc == -ENOTEMPTY ? -Fd : -Rc);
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

// The wildcard match of MatchesMask on ASCII bytes, Mask already upper-cased: "*" any
// run, "?" one character; on a mismatch the last "*" takes one more character.
bool MatchAscii(std::string_view Name, std::string_view Mask) {
  size_t N = 0, M = 0;
  size_t StarMask = std::string_view::npos, StarName = 0;
  while (N < Name.size()) {
    if (M < Mask.size() &&
        (Mask[M] == '?' || Mask[M] == KYR_runtime::detail::AsciiUpper(Name[N]))) {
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
//
// Each subdirectory is opened relative to the descriptor of its parent, never through a
// link, so that no path limit applies and a directory swapped for a link is not entered.
// One descriptor stays open per level (the listing's buffer only while it is read).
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

  // Walks Dir (with its trailing separator, or empty for the current directory), opened
  // as given, links in it followed.
  void Walk(const String& Dir) {
    if (FFeedBack) FFeedBack(Dir, FCount);
    const int Fd = sys::OpenDirPath(Dir.empty() ? std::string(".") : sys::NativeName(Dir));
    if (Fd >= 0) WalkAt(Fd, Dir);
  }
  [[nodiscard]] int32_t Count() const { return FCount; }

 private:
  [[nodiscard]] bool NeedNames() const { return FList != nullptr || FFeedBack != nullptr; }

  [[nodiscard]] bool Matches(std::string_view Name) const {
    if (FMatchAll) return true;
    if (FAsciiMask && IsAscii(Name)) return MatchAscii(Name, FAscii);
    return MatchesMask(NativeToString(Name), FMask);
  }

  // What the walk does with an entry.
  enum class TEntryClass { Gone, File, Directory, DirectoryLink };

  // The class of the entry Name of DirFd whose listing told Kind. A link to a directory
  // is a directory entry, neither counted as a file nor entered; an entry whose status
  // cannot be read counts as a file.
  static TEntryClass Classify(int DirFd, std::string_view Name, sys::TFileKind Kind) {
    if (Kind == sys::TFileKind::Directory) return TEntryClass::Directory;
    if (Kind != sys::TFileKind::Unknown && Kind != sys::TFileKind::Link) return TEntryClass::File;
    sys::TFileStatus St;
    const std::string Entry(Name);
    if (Kind == sys::TFileKind::Unknown) {
      const int Rc = sys::FStatAt(DirFd, Entry, true, St);
      if (Rc == -ENOENT) return TEntryClass::Gone;
      if (Rc != 0) return TEntryClass::File;
      if (St.Kind == sys::TFileKind::Directory) return TEntryClass::Directory;
      if (St.Kind != sys::TFileKind::Link) return TEntryClass::File;
    }
    return sys::FStatAt(DirFd, Entry, false, St) == 0 && St.Kind == sys::TFileKind::Directory
               ? TEntryClass::DirectoryLink
               : TEntryClass::File;
  }

  // Lists the directory Fd (taken) and descends. Dir is the directory as the caller
  // spelled it; only kept up to date when NeedNames.
  void WalkAt(int Fd, const String& Dir) {
    sys::TDirReader D;
    if (D.Open(Fd) != 0) return;
    std::vector<std::string> Subdirs;
    std::string_view Name;
    sys::TFileKind Kind = sys::TFileKind::Unknown;
    while (D.NextView(Name, Kind) == 1) {
      const TEntryClass Class = Classify(D.Fd(), Name, Kind);
      if (Class == TEntryClass::Gone || Class == TEntryClass::DirectoryLink) continue;
      if (Class == TEntryClass::Directory) {
        if (FRecursive) Subdirs.emplace_back(Name);
        continue;
      }
      if (!Matches(Name)) continue;
      ++FCount;
      if (FList != nullptr) FList->Add(Dir + NativeToString(Name));
    }
    for (const std::string& Sub : Subdirs) {
      const String SubDir = NeedNames() ? Dir + NativeToString(Sub) + PathDelim : String();
      if (FFeedBack) FFeedBack(SubDir, FCount);
      // A link or a file in the directory's place by now is not entered.
      const int SubFd = sys::OpenDirNoFollow(D.Fd(), Sub);
      if (SubFd >= 0) WalkAt(SubFd, SubDir);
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
  for (const String& Name : TargetNames(FileMask))
    if (DeleteFile(Dir + Name)) ++Deleted;
  return Deleted;
}

int32_t MoveToRecycleBin(const String& FileMask, std::vector<TRecycleFailure>& NotMoved) {
  const String Dir = ExtractFilePath(FileMask);
  int32_t Moved = 0;
  for (const String& Name : TargetNames(FileMask)) {
    if (!EntryExists(Dir + Name)) continue;  // gone since the listing
    int Err = 0;
    const std::string Path = ResolvedEntryPath(Dir, Name, Err);
    String Reason =
        Path.empty() ? KYR_runtime::detail::SystemReason(Err) : detail::MoveToTrash(Path);
    if (Reason.empty()) {
      ++Moved;
    } else {
      NotMoved.push_back({Dir + Name, std::move(Reason)});
    }
  }
  return Moved;
}

int32_t MoveToRecycleBin(const String& FileMask) {
  std::vector<TRecycleFailure> Ignored;
  return MoveToRecycleBin(FileMask, Ignored);
}

String DelDirTree(const String& DirName, TDelTreeDetail& Detail) {
  Detail = TDelTreeDetail{};
  if (DirName.empty()) return String();
  const String Dir = IncludeTrailingPathDelimiter(DirName);
  const std::string Native = sys::NativeName(Dir);
  std::string Top = Native;
  while (Top.size() > 1 && Top.back() == '/') Top.pop_back();
  const TParent Caller{sys::CurrentDirFd, Dir, 0, Detail};
  // The directory itself is opened, never through a link: a link to a directory is not
  // the directory, and removing "its" tree would empty the target, which the caller did
  // not name. Opening it is the check, so nothing can swap it in between.
  const int Fd = sys::OpenDirNoFollow(sys::CurrentDirFd, Top);
  if (Fd == -ENOTDIR || Fd == -ELOOP) {
    sys::TFileStatus St;
    const bool Link = sys::LStat(Top, St) == 0 && St.Kind == sys::TFileKind::Link;
    return Stopped(Caller, Dir, Link ? dsSymLink : dsNotDirectory);
  }
  if (Fd == -ENOENT) return Stopped(Caller, Dir, dsMissing);
  if (Fd < 0) {
    // Not to be opened (no permission): removed when empty.
    const int Rc = sys::RemoveDir(Top);
    return Rc == 0 ? String() : Stopped(Caller, Dir, dsSystem, Rc == -ENOTEMPTY ? -Fd : -Rc);
  }
  {
    const sys::TOwnedFd Held(Fd);
    // The root directory holds the whole system, whatever name leads to it ("/", "/.."):
    // never a tree to delete.
    if (IsRootDirectory(Held.Get())) return Stopped(Caller, Dir, dsRootDirectory);
    String Failed = RemoveContents(TParent{Held.Get(), Dir, Native.size(), Detail});
    if (!Failed.empty()) return Failed;
  }
  // rmdir never follows a link: a link put in the directory's place stays, and is reported.
  const int Rc = sys::RemoveDir(Top);
  return Rc == 0 ? String() : Stopped(Caller, Dir, dsSystem, -Rc);
}

String DelDirTree(const String& DirName) {
  TDelTreeDetail Ignored;
  return DelDirTree(DirName, Ignored);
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
