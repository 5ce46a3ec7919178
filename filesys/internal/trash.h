// The freedesktop trash, through GIO.
#pragma once

#include <string>

#include "KYR_runtime.h"

namespace KYR_filesys::detail {

// Moves the file or symbolic link at the absolute native path Path (the link itself, not
// what it points to) into the user's trash, with the .trashinfo record that lets the
// desktop restore it. Empty on success, else GIO's message saying why not (never empty).
// GIO takes the trash directory from $XDG_DATA_HOME (read once per process, at its first
// use) or, for a file on another file system, from the .Trash-UID directory at that file
// system's top.
[[nodiscard]] KYR_runtime::String MoveToTrash(const std::string& Path);

}  // namespace KYR_filesys::detail
