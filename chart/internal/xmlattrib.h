// The value scanners of the text-label reader (attributes are found by the streams
// module's ScanForXMLAttrib).
#pragma once

#include <cstdint>

#include "KYR_runtime.h"

namespace KYR_kyrbase::detail {

using KYR_runtime::String;

// Blanks skipped (never the last character), an optional sign, decimal digits up to the
// first other character; wraps modulo 2^32; no digits give 0.
[[nodiscard]] int32_t ScanIntText(const String& S);
// Blanks skipped likewise, a "$" skipped only as the very first character, then
// hexadecimal digits of either case up to the first other character; wraps modulo 2^32.
[[nodiscard]] uint32_t ScanHexText(const String& S);
// The floating-point scanner with exponents and both decimal separators; besides, the
// exact texts the writer gives non-finite values, "+Inf", "-Inf" and "Nan", read back as
// those values (the scanner alone would read them as 0).
[[nodiscard]] double ScanFloatText(const String& S);

}  // namespace KYR_kyrbase::detail
