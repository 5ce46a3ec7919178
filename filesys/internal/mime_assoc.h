// The desktop's MIME associations through GIO: the content type of a file extension and
// the command line of the default application for a content type. Needs no session bus:
// GIO reads the shared MIME database and the mimeapps.list files itself.
#pragma once

#include <string>

namespace KYR_filesys::detail {

// The content type GIO guesses from the name "x." + Extension (native bytes), e.g.
// "text/plain" for "txt"; empty when the name tells no type.
[[nodiscard]] std::string ContentTypeOfExtension(const std::string& Extension);

// The command line (Exec line) of the default application for ContentType; empty when
// there is none or it has no command line.
[[nodiscard]] std::string DefaultCommandLine(const std::string& ContentType);

}  // namespace KYR_filesys::detail
