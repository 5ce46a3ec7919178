// The floating-point text scanner: a number read from the start of a string, as the
// text-label reader and the associative array read numeric text.
#pragma once

#include "KYR_kyrbase_tables.h"
#include "KYR_runtime.h"

namespace KYR_streams {

using KYR_runtime::String;

// Reads a number from the start of S: blanks, an optional sign, digits with an optional
// fraction behind a decimal separator and, with ExpAllowed, an exponent "E" or "e" with
// optional sign and digits. Mode picks the separator: dsDot ".", dsComma ",", dsBoth
// either, dsSystem none. The number ends at the first character that cannot continue it
// (a sign, blank or other character after the digits, a separator in the exponent);
// with exponents not allowed an "E" ends it too. A text that is no number at all (a
// letter or second sign first, two separators, a sign or blank after "E") gives 0.0.
// "1." and "." read as 1.0 and 0.0; an "E" with no digits after it counts as no
// exponent. Exponent digits beyond a value of 4200 are dropped, and the result is clamped
// into -uc_MaxDouble to +uc_MaxDouble.
[[nodiscard]] double ScanFPText(const String& S, bool ExpAllowed, KYR_kyrbase::TDecPSep Mode);

}  // namespace KYR_streams
