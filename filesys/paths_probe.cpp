// The path utilities that ask the file system: stored names, case renaming, directory
// probes, the search for a file in a tree and the size of a file.
//
// The walks (SetAllFilenameCase, FileDetect) read a directory's whole listing before
// they act on it or descend: a rename cannot make the listing show an entry twice, and
// a deep tree holds no open directory per level. They descend only into entries whose
// attributes are exactly faDirectory, which a symbolic link never has, so a link loop
// cannot make them run forever.
#include "KYR_filesys_paths.h"

#include <exception>
#include <vector>

#include "filesys/internal/listing.h"

namespace KYR_filesys {

using namespace KYR_runtime;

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

// Renames with I/O checking on: an existing NewName or a refusal raises EInOutError.
void RenameEntry(const String& OldName, const String& NewName) {
  IOCheckingOn Checked;
  UntypedFile F;
  AssignFile(F, OldName);
  Rename(F, NewName);
}

void SetCaseIn(const String& Dir, const String& NameMask, bool Upper) {
  for (const TEntry& E : ListEntries(Dir + NameMask, faAnyFile)) {
    const String NewName = Upper ? UpperCase(E.Name) : LowerCase(E.Name);
    if (NewName != E.Name) RenameEntry(Dir + E.Name, Dir + NewName);
    if (E.Attr == faDirectory) SetCaseIn(Dir + NewName + PathDelim, NameMask, Upper);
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
  SetCaseIn(ExtractFilePath(FileMask), ExtractFileName(FileMask), Upper);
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
  // The search matches masks without regard to case; the name must match as stored.
  TSearchRec F;
  int32_t Size = -1;
  for (int32_t Rc = FindFirst(Full, faAnyFile, F); Rc == 0; Rc = FindNext(F)) {
    if (F.Name != Name) continue;
    // The search gives a size to regular files only; anything else is 0.
    Size = static_cast<int32_t>(static_cast<uint32_t>(F.Size));
    break;
  }
  FindClose(F);
  return Size;
}

}  // namespace KYR_filesys
