// Value scanners of the text-label reader.
#include "internal/xmlattrib.h"

#include <limits>

#include "KYR_streams_textnum.h"
#include "runtime/internal/ascii.h"

using namespace KYR_runtime;

namespace KYR_kyrbase::detail {

namespace {

bool IsDigit(Char C) {
  return C >= u'0' && C <= u'9';
}

// The index of the first character after the leading blanks, the last character never
// skipped.
size_t SkipBlanks(const String& S) {
  size_t I = 0;
  while (I + 1 < S.size() && S[I] == u' ') ++I;
  return I;
}

}  // namespace

int32_t ScanIntText(const String& S) {
  size_t I = SkipBlanks(S);
  bool Negative = false;
  if (I < S.size() && (S[I] == u'-' || S[I] == u'+')) Negative = S[I++] == u'-';
  uint32_t Value = 0;
  // Digits accumulate in unsigned arithmetic, so overflow wraps: "4294967297" gives 1, and " -12x"
  // gives -12.
  for (; I < S.size() && IsDigit(S[I]); ++I) Value = Value * 10u + (S[I] - u'0');
  return static_cast<int32_t>(Negative ? 0u - Value : Value);
}

uint32_t ScanHexText(const String& S) {
  size_t I = SkipBlanks(S);
  if (!S.empty() && S[0] == u'$' && I == 0) I = 1;
  uint32_t Value = 0;
  for (; I < S.size(); ++I) {
    const int32_t D = KYR_runtime::detail::HexDigitValue(S[I]);
    if (D < 0) break;
    Value = Value * 16u + static_cast<uint32_t>(D);
  }
  return Value;
}

double ScanFloatText(const String& S) {
  constexpr double Infinity = std::numeric_limits<double>::infinity();
  // These are exact, case-sensitive matches with no blanks allowed, so "+inf" or " +Inf" goes to
  // ScanFPText instead.
  if (S == u"+Inf") return Infinity;
  if (S == u"-Inf") return -Infinity;
  if (S == u"Nan") return std::numeric_limits<double>::quiet_NaN();
  return KYR_streams::ScanFPText(S, true, dsBoth);
}

}  // namespace KYR_kyrbase::detail
