// Path and file-name utilities (being written; DirExists and StripExtension first, since
// the directory operations and the save dialog use them).
#pragma once

#include "KYR_runtime.h"

namespace KYR_filesys {

using KYR_runtime::String;

// The name without its extension: the first dot of the file-name part and what follows
// it are removed. C:\old.dir\file.tar.gz gives C:\old.dir\file.
[[nodiscard]] String StripExtension(const String& FileName);

// True when DirName names an existing directory (a link to one counts).
[[nodiscard]] bool DirExists(const String& DirName);

}  // namespace KYR_filesys
