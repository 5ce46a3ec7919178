// File names: splitting and joining paths, and the operations on named files and
// directories.
#include "KYR_runtime_files.h"

#include <cerrno>
#include <vector>

#include "KYR_runtime_textfile.h"
#include "internal/io.h"
#include "sys/sys.h"

namespace KYR_runtime {

using namespace detail;

namespace {

bool IsSeparator(Char C) {
  return C == u'/' || C == u'\\';
}

bool IsAsciiLetter(Char C) {
  return (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z');
}

// A drive colon: ":" at position 2 after a letter, as in "C:".
bool IsDriveColon(const String& S, size_t I) {
  return I == 1 && S[1] == u':' && IsAsciiLetter(S[0]);
}

bool IsDelimiter(const String& S, size_t I) {
  return IsSeparator(S[I]) || IsDriveColon(S, I);
}

// Index of the last separator or drive colon; npos when there is none.
size_t LastDelimiter(const String& S) {
  for (size_t I = S.size(); I-- > 0;)
    if (IsDelimiter(S, I)) return I;
  return String::npos;
}

// Index of the dot that starts the extension; npos when the name part has none.
size_t ExtensionDot(const String& S) {
  size_t Delim = LastDelimiter(S);
  size_t Dot = S.rfind(u'.');
  if (Dot == String::npos || (Delim != String::npos && Dot < Delim)) return String::npos;
  return Dot;
}

bool IsDirectory(const std::string& Native, bool FollowLink) {
  sys::TFileStatus St;
  int Rc = FollowLink ? sys::Stat(Native, St) : sys::LStat(Native, St);
  return Rc == 0 && St.Kind == sys::TFileKind::Directory;
}

}  // namespace

String ExpandFileName(const String& FileName) {
  if (FileName.empty()) return String();
  String Full = FileName[0] == u'/' ? FileName : GetCurrentDir() + u"/" + FileName;
  std::vector<String> Parts;
  size_t Start = 0;
  while (Start <= Full.size()) {
    size_t End = Full.find(u'/', Start);
    if (End == String::npos) End = Full.size();
    String Part = Full.substr(Start, End - Start);
    if (Part == u"..") {
      if (!Parts.empty()) Parts.pop_back();
    } else if (!Part.empty() && Part != u".") {
      Parts.push_back(std::move(Part));
    }
    Start = End + 1;
  }
  String Result;
  for (const String& Part : Parts) Result += u"/" + Part;
  if (Result.empty()) return u"/";
  if (Full.back() == u'/') Result += u'/';
  return Result;
}

String ExtractFilePath(const String& FileName) {
  size_t I = LastDelimiter(FileName);
  return I == String::npos ? String() : FileName.substr(0, I + 1);
}

String ExtractFileDir(const String& FileName) {
  size_t I = LastDelimiter(FileName);
  if (I == String::npos) return String();
  // Drop the trailing separator unless it is the root's or follows a drive colon.
  if (I > 0 && IsSeparator(FileName[I]) && !IsDelimiter(FileName, I - 1)) --I;
  return FileName.substr(0, I + 1);
}

String ExtractFileName(const String& FileName) {
  size_t I = LastDelimiter(FileName);
  return I == String::npos ? FileName : FileName.substr(I + 1);
}

String ExtractFileExt(const String& FileName) {
  size_t Dot = ExtensionDot(FileName);
  return Dot == String::npos ? String() : FileName.substr(Dot);
}

String ChangeFileExt(const String& FileName, const String& Extension) {
  size_t Dot = ExtensionDot(FileName);
  return (Dot == String::npos ? FileName : FileName.substr(0, Dot)) + Extension;
}

String IncludeTrailingPathDelimiter(const String& S) {
  if (!S.empty() && IsSeparator(S.back())) return S;
  return S + PathDelim;
}

String ExcludeTrailingPathDelimiter(const String& S) {
  // The root stays the root: "/" never becomes the empty name (the current directory).
  if (S.size() > 1 && IsSeparator(S.back())) return S.substr(0, S.size() - 1);
  return S;
}

bool FileExists(const String& FileName) {
  sys::TFileStatus St;
  return sys::Stat(sys::NativeName(FileName), St) == 0 && St.Kind != sys::TFileKind::Directory;
}

bool DirectoryExists(const String& Directory, bool FollowLink) {
  return IsDirectory(sys::NativeName(Directory), FollowLink);
}

bool DeleteFile(const String& FileName) {
  std::string Native = sys::NativeName(FileName);
  sys::TFileStatus St;
  if (sys::LStat(Native, St) != 0 || St.Kind == sys::TFileKind::Directory ||
      sys::IsReadOnlyFile(St))
    return false;
  return sys::Unlink(Native) == 0;
}

bool RenameFile(const String& OldName, const String& NewName) {
  if (OldName == NewName) return FileExists(OldName) || DirectoryExists(OldName, false);
  return sys::RenameNoReplace(sys::NativeName(OldName), sys::NativeName(NewName)) == 0;
}

bool CreateDir(const String& Dir) {
  return sys::MakeDir(sys::NativeName(Dir)) == 0;
}

bool RemoveDir(const String& Dir) {
  return sys::RemoveDir(sys::NativeName(Dir)) == 0;
}

String CreateTempFile(const String& Dir, const String& Prefix) {
  std::string Path;
  int Fd = sys::CreateUnique(sys::NativeName(Dir.empty() ? String(u".") : Dir),
                             sys::NativeName(Prefix), 0600, Path);
  if (Fd < 0) return String();
  sys::Close(Fd);
  return NativeToString(Path);
}

bool ForceDirectories(const String& Dir) {
  std::string Native = sys::NativeName(Dir);
  while (Native.size() > 1 && Native.back() == '/') Native.pop_back();
  if (Native.empty()) return false;
  if (IsDirectory(Native, true)) return true;
  // Create each missing level from the top; an existing level is fine, anything else
  // in the way makes the next level fail.
  for (size_t I = 1; I <= Native.size(); ++I) {
    if (I < Native.size() && Native[I] != '/') continue;
    std::string Level = Native.substr(0, I);
    if (Level.back() == '/' || IsDirectory(Level, true)) continue;
    if (int Rc = sys::MakeDir(Level); Rc != 0 && Rc != -EEXIST) return false;
  }
  return IsDirectory(Native, true);
}

void RmDir(const String& Dir) {
  if (!IOBegin()) return;
  if (int Rc = sys::RemoveDir(sys::NativeName(Dir)); Rc != 0)
    IOFail(ErrnoToIOCode(-Rc, ioAccessDenied), Dir, -Rc);
}

String GetCurrentDir() {
  std::string Path;
  if (sys::CurrentDir(Path) != 0) return String();
  return NativeToString(Path);
}

}  // namespace KYR_runtime
