// The system layer's GIO calls: the freedesktop trash and the desktop's MIME
// associations. They go through the fault plan like every other call of the layer
// (TSysOp::Trash, TSysOp::MimeQuery), so that tests can make them fail.
//
// Not installed; internal to the library.
#pragma once

#include <string>

namespace KYR_runtime::detail::sys {

// Moves the file or symbolic link at the absolute native path Path (the link itself, not
// what it points to) into the user's trash (g_file_trash), with the .trashinfo record
// that lets the desktop restore it. 0, or a negative errno with Message set to GIO's
// message (UTF-8): -EIO for a failure GIO reports, Message empty when GIO gave no text or
// the fault plan injected the failure. GIO takes the trash directory from $XDG_DATA_HOME
// (read once per process, at its first use) or, for a file on another file system, from
// the .Trash-UID directory at that file system's top.
[[nodiscard]] int MoveToTrash(const std::string& Path, std::string& Message);

// The content type GIO guesses from the file name Name alone (native bytes), e.g.
// "text/plain" for "x.txt"; empty when the name tells no type, or when the fault plan
// fails the query.
[[nodiscard]] std::string ContentTypeOfName(const std::string& Name);

// The command line (Exec line) of the default application for ContentType; empty when
// there is none, it has no command line, or the fault plan fails the query.
[[nodiscard]] std::string DefaultCommandLine(const std::string& ContentType);

}  // namespace KYR_runtime::detail::sys
