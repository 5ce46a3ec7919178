// The freedesktop trash, through the system layer's GIO call.
#pragma once

#include <string>

#include "KYR_runtime.h"

namespace KYR_filesys::detail {

// Moves the file or symbolic link at the absolute native path Path (the link itself, not
// what it points to) into the user's trash, with the .trashinfo record that lets the
// desktop restore it. Empty on success, else why not (never empty): GIO's message, or
// the system's reason for a failure injected by a test's fault plan.
// GIO takes the trash directory from $XDG_DATA_HOME (read once per process, at its first
// use) or, for a file on another file system, from the .Trash-UID directory at that file
// system's top.
[[nodiscard]] KYR_runtime::String MoveToTrash(const std::string& Path);

}  // namespace KYR_filesys::detail
