// Deleting by mask, the trash, deleting a directory tree, and listing or counting files.
#include "KYR_filesys_dirs.h"

#include <cerrno>
#include <string>
#include <string_view>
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

String RemoveTree(const String& Dir) {
  for (const detail::TListedEntry& E : detail::ListEntries(Dir + u"*", faAnyFile)) {
    if (E.Attr & faDirectory) {
      String Failed = RemoveTree(Dir + E.Name + PathDelim);
      if (!Failed.empty()) return Failed;
    } else if (!DeleteFile(Dir + E.Name)) {
      return Dir + E.Name;
    }
  }
  return RemoveDir(Dir) ? String() : Dir;
}

// --- Walking ---------------------------------------------------------------------------

bool IsAscii(std::string_view S) {
  for (char C : S)
    if (static_cast<unsigned char>(C) >= 0x80) return false;
  return true;
}

bool IsAscii(const String& S) {
  for (Char C : S)
    if (C >= 0x80) return false;
  return true;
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
  // A link to a directory is not the directory: removing "its" tree would empty the
  // target, which the caller did not name.
  sys::TFileStatus St;
  if (sys::LStat(sys::NativeName(ExcludeTrailingPathDelimiter(Dir)), St) == 0 &&
      St.Kind == sys::TFileKind::Link)
    return Dir;
  // The root directory holds the whole system, whatever name leads to it ("/", "/.."):
  // never a tree to delete.
  std::string Real;
  if (sys::RealPath(sys::NativeName(Dir), Real) == 0 && Real == "/") return Dir;
  return RemoveTree(Dir);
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
