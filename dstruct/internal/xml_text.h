// Text inside the data structures' XML forms (the string table's cells, the associative
// array's keys and values): escaped to printable ASCII when written, so that any text,
// markup and line breaks included, reads back exactly.
#pragma once

#include <string_view>

#include "KYR_runtime.h"

namespace KYR_dstruct::detail {

using KYR_runtime::String;

// Printable ASCII stays; "<", ">", "&" and '"' become entities and everything else a
// decimal reference to its code point (a surrogate pair gives one reference).
[[nodiscard]] String EscapeXmlText(const String& S);

// How unescaped characters 128..255 are taken by UnescapeXmlText: as the bytes of a
// stream, which stand for Windows-1252 characters, or as the characters they are.
enum class TRawChars { AnsiBytes, AsIs };

// Reverses EscapeXmlText into Out, accepting also "&apos;" and hexadecimal references
// ("&#xE9;"); false for a raw "<" or a malformed entity.
[[nodiscard]] bool UnescapeXmlText(const String& S, TRawChars Raw, String& Out);

}  // namespace KYR_dstruct::detail
