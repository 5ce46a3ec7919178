// Number text (IntToStr, IntToHex, Str, FloatToStr, Val), rounding and the random generator.
#include "KYR_runtime_numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "KYR_runtime_objects.h"
#include "internal/ascii.h"
#include "sys/sys.h"

namespace KYR_runtime {

namespace {

// Widens each byte to one Char with no decoding, so a byte at or above 0x80 becomes the Char of
// the same value.
String Ascii(const std::string& S) {
  return String(S.begin(), S.end());
}

// Measures the text first with a null buffer, then formats into a string of exactly N characters.
// The size + 1 lets snprintf write its NUL into the string's own terminator slot. For example,
// "%.*Lf" with precision 2 and 3.14159 gives N = 4 and "3.14".
std::string Printf(const char* Format, int Precision, Extended X) {
  int N = std::snprintf(nullptr, 0, Format, Precision, X);
  std::string Out(static_cast<size_t>(N), '\0');
  std::snprintf(Out.data(), Out.size() + 1, Format, Precision, X);
  return Out;
}

// Text longer than Width is never cut, and a Width of 0 or less leaves it as it is. For example,
// "3.14" with Width 7 becomes "   3.14".
String PadLeft(std::string Text, int32_t Width) {
  if (Width > 0 && Text.size() < static_cast<size_t>(Width))
    Text.insert(0, static_cast<size_t>(Width) - Text.size(), ' ');
  return Ascii(Text);
}

}  // namespace

// --- Integers ------------------------------------------------------------------------

String IntToStr(int64_t Value) {
  return Ascii(std::to_string(Value));
}

namespace {

// Far beyond any real request; keeps an absurd Digits from allocating gigabytes.
constexpr int32_t MaxHexDigits = 4096;

// 17 bytes hold the at most 16 digits of a 64-bit value plus the NUL. The digits come out in upper
// case with no leading zeros, and zeros are then added on the left up to Digits. For example,
// Hex(255, 4) gives "FF" and then "00FF".
String Hex(uint64_t Value, int32_t Digits) {
  char Buf[17];
  int N = std::snprintf(Buf, sizeof Buf, "%llX", static_cast<unsigned long long>(Value));
  std::string S(Buf, static_cast<size_t>(N));
  Digits = std::min(Digits, MaxHexDigits);
  if (Digits > N) S.insert(0, static_cast<size_t>(Digits - N), '0');
  return Ascii(S);
}

}  // namespace

// A negative value shows its 32-bit two's-complement form: IntToHex(-1, 0) gives "FFFFFFFF", while
// the int64 overload gives sixteen F's.
String IntToHex(int32_t Value, int32_t Digits) {
  return Hex(static_cast<uint32_t>(Value), Digits);
}
String IntToHex(int64_t Value, int32_t Digits) {
  return Hex(static_cast<uint64_t>(Value), Digits);
}
String IntToHex(uint32_t Value, int32_t Digits) {
  return Hex(Value, Digits);
}

// Only a Code of 0 counts as success, and on failure Value keeps whatever it held before.
bool TryStrToInt(const String& S, int32_t& Value) {
  int32_t Code = 0;
  int32_t V = 0;
  Val(S, V, Code);
  if (Code != 0) return false;
  Value = V;
  return true;
}

int32_t StrToInt(const String& S) {
  int32_t V = 0;
  if (!TryStrToInt(S, V)) throw EConvertError(u"'" + S + u"' is not a valid integer value");
  return V;
}

int32_t StrToIntDef(const String& S, int32_t Default) {
  int32_t V = 0;
  return TryStrToInt(S, V) ? V : Default;
}

// --- Formatted float output ----------------------------------------------------------

namespace {

// Limits that keep absurd requests from allocating gigabytes; far beyond any layout the
// library produces.
constexpr int32_t MaxWidth = 4096;
constexpr int32_t MaxDecimals = 1024;
// An extended value carries 18 significant decimal digits; digits beyond are zeros.
constexpr int32_t MaxSignificantFraction = 17;

std::string NonFinite(Extended X) {
  if (std::isnan(X)) return "Nan";
  return X < 0 ? "-Inf" : "+Inf";
}

std::string Scientific(Extended X, int32_t Width) {
  // Width - 9 digits follow the point, and there is always at least one. Digits past the 17 that
  // are computed are padded with zeros. The exponent is rewritten as E, a sign and four digits,
  // and a non-negative value starts with a blank. For example, 1234.5 with Width 16 gives Fraction
  // 7, then "1.2345000e+03", then " 1.2345000E+0003", which is 16 characters.
  int32_t Fraction = std::max(Width - 9, 1);
  int32_t Computed = std::min(Fraction, MaxSignificantFraction);
  std::string Digits = Printf("%.*Le", Computed, std::fabs(X));  // d.ddde+XX
  size_t E = Digits.find('e');
  std::string Mantissa = Digits.substr(0, E);
  Mantissa.append(static_cast<size_t>(Fraction - Computed), '0');
  int Exponent = std::atoi(Digits.c_str() + E + 1);
  char Exp[16];
  std::snprintf(Exp, sizeof Exp, "E%c%04d", Exponent < 0 ? '-' : '+', std::abs(Exponent));
  return (X < 0 ? "-" : " ") + Mantissa + Exp;
}

}  // namespace

// Width is capped only from above, so a negative Width means no padding. A negative Decimals picks
// scientific form; otherwise fixed form with that many decimals is used. For example, Str(2.5, 6,
// 2) gives "2.50" and then "  2.50".
String Str(Extended X, int32_t Width, int32_t Decimals) {
  Width = std::min(Width, MaxWidth);
  if (!std::isfinite(X)) return PadLeft(NonFinite(X), Width);
  if (Decimals < 0) return PadLeft(Scientific(X, Width), Width);
  return PadLeft(Printf("%.*Lf", std::min(Decimals, MaxDecimals), X), Width);
}

String FloatToStr(Extended Value) {
  if (!std::isfinite(Value)) return Ascii(NonFinite(Value));
  // With 15 significant digits, %g drops trailing zeros and switches to exponent form for large or
  // tiny values: 0.1 gives "0.1", while 1e20 gives "1e+20".
  std::string S = Printf("%.*Lg", 15, Value);
  size_t E = S.find('e');
  if (E == std::string::npos) return Ascii(S);
  // "1.5e+20" -> "1.5E20", "1e-05" -> "1E-5".
  int Exponent = std::atoi(S.c_str() + E + 1);
  return Ascii(S.substr(0, E) + "E" + std::to_string(Exponent));
}

// --- Val -------------------------------------------------------------------------------

namespace {

bool IsDigitChar(Char C) {
  return C >= u'0' && C <= u'9';
}

// Scans a decimal number from S[I]; returns the index after it, or the index of the
// first character that spoils it (Ok false).
size_t ScanDecimal(const String& S, size_t I, bool& Ok) {
  // This checks syntax only. At least one digit must appear before or after the point, so "." and
  // "+" fail.
  Ok = false;
  if (I < S.size() && (S[I] == u'+' || S[I] == u'-')) ++I;
  bool Digits = false;
  while (I < S.size() && IsDigitChar(S[I])) ++I, Digits = true;
  if (I < S.size() && S[I] == u'.') {
    ++I;
    while (I < S.size() && IsDigitChar(S[I])) ++I, Digits = true;
  }
  if (!Digits) return I;
  if (I < S.size() && (S[I] == u'e' || S[I] == u'E')) {
    ++I;
    if (I < S.size() && (S[I] == u'+' || S[I] == u'-')) ++I;
    // An exponent needs a digit after its optional sign. For example, "1e+" stops at index 3 with
    // Ok false, and Val reports Code 4.
    if (I >= S.size() || !IsDigitChar(S[I])) return I;
    while (I < S.size() && IsDigitChar(S[I])) ++I;
  }
  Ok = true;
  return I;
}

// Only leading U+0020 blanks are skipped. Tabs, and blanks after the number, count as errors.
size_t SkipBlanks(const String& S) {
  size_t I = 0;
  while (I < S.size() && S[I] == u' ') ++I;
  return I;
}

}  // namespace

// Code is the 1-based position of the offending character, or 0 on success, and Value stays 0
// unless Code is 0. For example, " 12x" gives Start 1 and End 3, so Code is 4, pointing at the
// 'x'. An empty S gives Code 1.
void Val(const String& S, Extended& Value, int32_t& Code) {
  Value = 0;
  size_t Start = SkipBlanks(S);
  bool Ok = false;
  size_t End = ScanDecimal(S, Start, Ok);
  if (!Ok || End != S.size()) {
    Code = static_cast<int32_t>(End + 1);
    return;
  }
  // The scan accepted every character from Start to the end, so all are ASCII and narrowing each
  // Char to a byte keeps them.
  std::string Ascii8(S.begin() + static_cast<std::ptrdiff_t>(Start), S.end());
  Extended V = detail::sys::StrToLongDoubleC(Ascii8.c_str());
  // An overflow points at the start of the number: "1e99999" gives Code 1.
  if (!std::isfinite(V)) {  // beyond the extended range
    Code = static_cast<int32_t>(Start + 1);
    return;
  }
  Value = V;
  Code = 0;
}

void Val(const String& S, double& Value, int32_t& Code) {
  Extended V = 0;
  Val(S, V, Code);
  Value = 0;
  if (Code != 0) return;
  // Beyond the double range: what does not round to a finite double.
  if (std::isinf(static_cast<double>(V))) {
    Code = static_cast<int32_t>(SkipBlanks(S) + 1);
    return;
  }
  Value = static_cast<double>(V);
}

void Val(const String& S, int64_t& Value, int32_t& Code) {
  Value = 0;
  size_t I = SkipBlanks(S);
  bool Negative = false;
  // An optional sign may come first, then an optional '$' for hexadecimal. No blanks are allowed
  // after the digits.
  if (I < S.size() && (S[I] == u'+' || S[I] == u'-')) Negative = S[I++] == u'-';
  unsigned Base = 10;
  if (I < S.size() && S[I] == u'$') Base = 16, ++I;
  // Accumulate the magnitude as unsigned; the limit allows INT64_MIN.
  const uint64_t Limit = Negative ? uint64_t{1} << 63 : uint64_t(INT64_MAX);
  uint64_t Magnitude = 0;
  size_t First = I;
  for (; I < S.size(); ++I) {
    const Char C = S[I];
    const int32_t Digit = Base == 16 ? detail::HexDigitValue(C) : (IsDigitChar(C) ? C - u'0' : -1);
    if (Digit < 0) break;
    const auto D = static_cast<unsigned>(Digit);
    // This is Magnitude * Base + D > Limit rearranged so that nothing overflows. Code then points
    // at the digit that overflowed. Because the limit is 2^63 when negative,
    // "-9223372036854775808" is accepted.
    if (Magnitude > (Limit - D) / Base) {
      Code = static_cast<int32_t>(I + 1);
      return;
    }
    Magnitude = Magnitude * Base + D;
  }
  // A sign or '$' with no digits after it fails here, as does any trailing non-digit. For example,
  // "$1G" stops at the 'G' with Code 3.
  if (I == First || I != S.size()) {
    Code = static_cast<int32_t>(I + 1);
    return;
  }
  // The unsigned negation wraps, so a Magnitude of 2^63 turns into INT64_MIN.
  Value = Negative ? static_cast<int64_t>(0 - Magnitude) : static_cast<int64_t>(Magnitude);
  Code = 0;
}

void Val(const String& S, int32_t& Value, int32_t& Code) {
  int64_t V = 0;
  Val(S, V, Code);
  Value = 0;
  if (Code != 0) return;
  // An int32 overflow reports the position of the last character, not the digit that went too far.
  // For example, "3000000000" gives Code 10.
  if (V < INT32_MIN || V > INT32_MAX) {
    Code = static_cast<int32_t>(S.size());
    return;
  }
  Value = static_cast<int32_t>(V);
}

// --- Rounding ----------------------------------------------------------------------------

namespace {

// Converts an integral-valued extended to int64, saturating; NaN gives 0.
int64_t ToInt64(Extended X) {
  // Values beyond either end, infinities included, saturate instead of converting out of range.
  if (std::isnan(X)) return 0;
  if (X >= 9223372036854775807.0L) return INT64_MAX;
  if (X <= -9223372036854775808.0L) return INT64_MIN;
  return static_cast<int64_t>(X);
}

}  // namespace

int64_t Round(Extended X) {
  // Under the default rounding mode, Round(2.5) is 2 and Round(3.5) is 4.
  return ToInt64(std::nearbyintl(X));
}  // ties to even
int64_t Trunc(Extended X) {
  return ToInt64(std::truncl(X));
}
Extended Frac(Extended X) {
  // The result keeps the sign of X: Frac(-2.75) is -0.75.
  return X - std::truncl(X);
}
int64_t Floor(Extended X) {
  // Floor(-2.5) is -3, while Ceil(-2.5) is -2.
  return ToInt64(std::floor(X));
}
int64_t Ceil(Extended X) {
  return ToInt64(std::ceil(X));
}

// --- Random generator ---------------------------------------------------------------------

uint32_t RandSeed = 0;

namespace {
void Step() {
  // The multiply-and-add wraps modulo 2^32 through unsigned arithmetic. RandSeed is shared by
  // every generator call, with no locking.
  RandSeed = RandSeed * 134775813u + 1u;
}
}  // namespace

int32_t Random(int32_t Range) {
  Step();
  // A Range of 0 or less still advances the state.
  if (Range <= 0) return 0;
  // The result is the high 32 bits of RandSeed * Range, which falls in [0, Range). For example,
  // RandSeed 0x80000000 with Range 10 gives 5.
  return static_cast<int32_t>((uint64_t{RandSeed} * static_cast<uint32_t>(Range)) >> 32);
}

double Random() {
  Step();
  // Dividing by 2^32 gives a value in [0, 1).
  return RandSeed / 4294967296.0;
}

void Randomize() {
  // Only the low 32 bits of the clock are kept.
  RandSeed = static_cast<uint32_t>(detail::sys::WallClockMilliseconds());
}

}  // namespace KYR_runtime
