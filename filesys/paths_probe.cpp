// The path utilities that ask the file system: stored names, case renaming, directory
// probes, the search for a file in a tree and the size of a file.
//
// The walks (SetAllFilenameCase, FileDetect) read a directory's whole listing before
// they act on it or descend: a rename cannot make the listing show an entry twice. They
// descend only into plain directories (attributes exactly faDirectory), never through a
// symbolic link, so a link loop cannot make them run forever.
//
// SetAllFilenameCase changes names, so it must not be led out of the tree: it renames
// relative to the descriptor of the directory it holds open and opens each subdirectory
// relative to its parent without following links. A directory swapped for a link during
// the walk is then renamed as the link it has become, and not entered.
#include "KYR_filesys_paths.h"

#include <exception>
#include <vector>

#include "filesys/internal/listing.h"
#include "runtime/internal/io.h"
#include "runtime/sys/sys.h"

namespace KYR_filesys {

using namespace KYR_runtime;
namespace sys = KYR_runtime::detail::sys;

namespace {

// The name of the read-only probe files; a unique suffix follows it.
constexpr const char16_t* ProbeName = u"$%$LO%$.$$$";

using detail::ListEntries;
using TEntry = detail::TListedEntry;

// The stored name of the entry Component of directory Dir ("" for the root): the exact
// name when it exists, else the first entry of the listing that equals it without regard
// to case. False when there is none.
bool StoredName(const String& Dir, const String& Component, String& Stored) {
  const String Full = Dir + PathDelim + Component;
  if (FileGetAttr(Full) != -1) {
    Stored = Component;
    return true;
  }
  const std::vector<TEntry> Entries = ListEntries(Dir + PathDelim + u"*", faAnyFile);
  for (const TEntry& E : Entries) {
    if (E.Name == Component) {  // a dangling link, which has no attributes
      Stored = E.Name;
      return true;
    }
  }
  for (const TEntry& E : Entries) {
    if (AnsiSameText(E.Name, Component)) {
      Stored = E.Name;
      return true;
    }
  }
  return false;
}

// The owner's write permission, whose absence makes an entry read-only.
constexpr uint32_t OwnerWrite = 0200;

// Renames the entry From of the directory DirFd (named Dir) to To, never over an existing
// entry; a refusal raises EInOutError naming Dir + From, as Rename with checking on does.
void RenameEntryAt(int DirFd, const String& Dir, const std::string& From, const std::string& To) {
  const int Rc = sys::RenameNoReplaceAt(DirFd, From, To);
  if (Rc == 0) return;
  const int32_t Code = KYR_runtime::detail::ErrnoToIOCode(-Rc, ioAccessDenied);
  throw EInOutError(Code,
                    KYR_runtime::detail::IOErrorMessage(Code, Dir + NativeToString(From), -Rc));
}

// Opens the entry Name of DirFd when it is a plain directory (a directory, no link, not
// hidden, not read-only): the descriptor, or -1.
int OpenPlainDirectory(int DirFd, const std::string& Name) {
  if (Name.empty() || Name[0] == '.') return -1;
  sys::TOwnedFd Fd(sys::OpenDirNoFollow(DirFd, Name));
  sys::TFileStatus St;
  if (!Fd.Valid() || sys::FStat(Fd.Get(), St) != 0 || (St.Mode & OwnerWrite) == 0) return -1;
  return Fd.Release();
}

// Renames the matching entries of the directory DirFd (named Dir) and descends into the
// plain directories among them.
void SetCaseAt(int DirFd, const String& Dir, const String& NameMask, bool Upper) {
  std::vector<sys::TDirEntry> Entries;
  // A listing cut short renames what it read.
  (void)sys::ListDirectory(DirFd, Entries);
  for (const sys::TDirEntry& E : Entries) {
    const String Name = NativeToString(E.Name);
    if (!MatchesMask(Name, NameMask)) continue;
    const String NewName = Upper ? UpperCase(Name) : LowerCase(Name);
    const std::string NewNative = sys::NativeName(NewName);
    if (NewNative != E.Name) RenameEntryAt(DirFd, Dir, E.Name, NewNative);
    if (E.Kind != sys::TFileKind::Directory && E.Kind != sys::TFileKind::Unknown) continue;
    const sys::TOwnedFd Sub(OpenPlainDirectory(DirFd, NewNative));
    if (Sub.Valid()) SetCaseAt(Sub.Get(), Dir + NewName + PathDelim, NameMask, Upper);
  }
}

String DetectIn(const String& Dir, const String& NameMask) {
  TSearchRec F;
  if (FindFirst(Dir + NameMask, faArchive, F) == 0) {
    String Found = Dir + F.Name;
    FindClose(F);
    return Found;
  }
  FindClose(F);
  for (const TEntry& E : ListEntries(Dir + u"*.*", faDirectory)) {
    if (E.Attr != faDirectory) continue;
    String Found = DetectIn(Dir + E.Name + PathDelim, NameMask);
    if (!Found.empty()) return Found;
  }
  return String();
}

// Deletes the probe file with I/O checking on.
void EraseProbe(const String& Probe) {
  IOCheckingOn Checked;
  UntypedFile F;
  AssignFile(F, Probe);
  Erase(F);
}

}  // namespace

String DOSToWinPath(const String& Path) {
  const String Expanded = ExpandFileName(Path);
  if (Expanded.empty()) return Expanded;
  String Result;  // "" stands for the root
  size_t Start = 1;
  while (Start < Expanded.size()) {
    size_t End = Expanded.find(PathDelim, Start);
    if (End == String::npos) End = Expanded.size();
    String Stored;
    if (!StoredName(Result, Expanded.substr(Start, End - Start), Stored)) return Expanded;
    Result += PathDelim;
    Result += Stored;
    Start = End + 1;
  }
  if (Expanded.back() == PathDelim) Result += PathDelim;
  return Result;
}

void SetAllFilenameCase(const String& FileMask, bool Upper) {
  const String Dir = ExtractFilePath(FileMask);
  // The directory part is opened as given, links in it followed; a missing one renames
  // nothing.
  const sys::TOwnedFd Fd(sys::OpenDirPath(Dir.empty() ? std::string(".") : sys::NativeName(Dir)));
  if (Fd.Valid()) SetCaseAt(Fd.Get(), Dir, ExtractFileName(FileMask), Upper);
}

bool DirExists(const String& DirName) {
  return !DirName.empty() && DirectoryExists(DirName);
}

bool DirEmpty(const String& DirName) {
  const String Dir = DirName.empty() ? DirName : IncludeTrailingPathDelimiter(DirName);
  TSearchRec F;
  const bool Empty = FindFirst(Dir + u"*.*", faAnyFile, F) != 0;
  FindClose(F);
  return Empty;
}

bool DirIsReadOnly(const String& DirName) {
  const String Probe = CreateTempFile(DirName, ProbeName);
  if (Probe.empty()) return true;
  EraseProbe(Probe);
  return false;
}

bool DiskIsReadOnly(uint8_t Drive) {
  if (Drive != 2) return true;  // C: is the root file system, the only drive
  // A probe that cannot be removed again counts as a refusal, as for any directory.
  try {
    return DirIsReadOnly(String(1, PathDelim));
  } catch (const std::exception&) {
    return true;
  }
}

String FileDetect(const String& FileMask) {
  return DetectIn(ExtractFilePath(FileMask), ExtractFileName(FileMask));
}

int32_t GetFileSize(const String& FileName) {
  if (FileName.empty()) return -1;
  const String Full = ExpandFileName(FileName);
  const String Name = ExtractFileName(Full);
  if (Name.empty()) return -1;
  // The search matches without regard to case. A name without wildcards must match as
  // stored; a mask answers its first match, unless an entry bears the mask as its very
  // name ("*" and "?" may stand in Linux names).
  const bool IsMask = Name.find_first_of(u"*?") != String::npos;
  TSearchRec F;
  int32_t Size = -1;
  bool Found = false;
  for (int32_t Rc = FindFirst(Full, faAnyFile, F); Rc == 0; Rc = FindNext(F)) {
    const bool Exact = F.Name == Name;
    if (!Exact && (!IsMask || Found)) continue;
    // The search gives a size to regular files only; anything else is 0.
    Size = static_cast<int32_t>(static_cast<uint32_t>(F.Size));
    Found = true;
    if (Exact) break;
  }
  FindClose(F);
  return Size;
}

}  // namespace KYR_filesys
