// The text functions of the path utilities: they rewrite or test the characters of a path
// and never ask the file system.
#include "KYR_filesys_paths.h"

#include "KYR_stringl_utils.h"

namespace KYR_filesys {

using namespace KYR_runtime;

namespace {

bool IsSlash(Char C) {
  return C == u'\\' || C == u'/';
}

// The characters an 8.3 path may hold: printable ASCII without blank, ", *, +, comma, /,
// ;, <, =, >, ?, [, ], |.
bool IsDOS83Char(Char C) {
  if (C < 33 || C > 126) return false;
  switch (C) {
    case u'"':
    case u'*':
    case u'+':
    case u',':
    case u'/':
    case u';':
    case u'<':
    case u'=':
    case u'>':
    case u'?':
    case u'[':
    case u']':
    case u'|':
      return false;
    default:
      return true;
  }
}

}  // namespace

String StripExtension(const String& FileName) {
  const String Dir = ExtractFilePath(FileName);
  String Name = ExtractFileName(FileName);
  // Leading dots make a name hidden (.bashrc) or are the entries "." and "..": they begin
  // no extension.
  const size_t Start = Name.find_first_not_of(u'.');
  const size_t Dot = Start == String::npos ? String::npos : Name.find(u'.', Start);
  // At most 255 characters go, as the original's Delete(Name, Dot, 255).
  if (Dot != String::npos) Name.erase(Dot, 255);
  return Dir + Name;
}

String StripPath(const String& FileName) {
  return ExtractFileName(FileName);
}

String ParentDir(const String& Path) {
  size_t N = Path.size();
  if (N > 0 && IsSlash(Path[N - 1])) --N;
  while (N > 0 && !IsSlash(Path[N - 1])) --N;
  return Path.substr(0, N);
}

bool IsRootDir(const String& Path) {
  const String S = KYR_stringl::StripLTBlanks(Path);
  // "/" is the root of the one file system, which drive C: stands for.
  if (S == u"/") return true;
  return S.size() == 3 && S[1] == u':' && S[2] == u'\\';
}

int32_t ExtractDrive(const String& Path) {
  if (Path.size() < 2 || Path[1] != u':') return -1;
  const Char Letter = UpCase(Path[0]);
  if (Letter < u'A' || Letter > u'Z') return 0;
  return Letter - u'A';
}

String AbridgeFilePath(const String& Path, int32_t MaxLength) {
  const Char Sep = Path.find(u'\\') != String::npos ? u'\\' : u'/';
  size_t P = Path.find(Sep);  // 0-based index of the separator before the next name
  if (P == String::npos) return Path;
  String Result = Path;
  while (static_cast<int64_t>(Result.size()) >= MaxLength) {
    const size_t Next = Result.find(Sep, P + 1);
    // The last component (the file name) is never replaced.
    if (Next == String::npos) break;
    Result.replace(P + 1, Next - P - 1, u"..");
    P += 3;
  }
  return Result;
}

bool IsDOS83Path(const String& Path) {
  for (Char C : Path)
    if (!IsDOS83Char(C)) return false;
  size_t Start = 0;
  while (Start < Path.size()) {
    size_t End = Path.find(u'\\', Start);
    if (End == String::npos) End = Path.find(u'.', Start);
    // The separator that ends a segment counts towards its 9 characters.
    const size_t Length = End == String::npos ? Path.size() - Start : End + 1 - Start;
    if (Length > 9) return false;
    Start += Length;
  }
  return true;
}

String InsertBeforeFileExt(const String& Text, const String& FileName) {
  String Name = ExtractFileName(FileName);
  const size_t Dot = Name.find(u'.');
  Name.insert(Dot == String::npos ? Name.size() : Dot, Text);
  return ExtractFilePath(FileName) + Name;
}

String EnsureDefaultFileExt(const String& FileName, const String& DefaultExt) {
  if (DefaultExt.empty() || !ExtractFileExt(FileName).empty()) return FileName;
  if (DefaultExt[0] == u'.') return FileName + DefaultExt;
  return FileName + u"." + DefaultExt;
}

}  // namespace KYR_filesys
