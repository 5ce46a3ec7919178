#include "KYR_filesys_paths.h"

namespace KYR_filesys {

String StripExtension(const String& FileName) {
  const String Dir = KYR_runtime::ExtractFilePath(FileName);
  String Name = KYR_runtime::ExtractFileName(FileName);
  const size_t Dot = Name.find(u'.');
  if (Dot != String::npos) Name.erase(Dot, 255);
  return Dir + Name;
}

bool DirExists(const String& DirName) {
  return !DirName.empty() && KYR_runtime::DirectoryExists(DirName);
}

}  // namespace KYR_filesys
