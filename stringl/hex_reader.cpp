// The hexadecimal number reader behind ProcessHexChars and TGrep.
#include "internal/hex_reader.h"

#include "KYR_stringl_utils.h"

using namespace KYR_runtime;

namespace KYR_stringl::detail {

using KYR_runtime::Char;
using KYR_runtime::String;

uint32_t ReadHexValue(const String& S, int32_t& Pos) {
  const int64_t Len = static_cast<int64_t>(S.size());
  if (Pos < 1) Pos = 1;
  // Blanks are skipped only while another character follows.
  while (Pos < Len && S[Pos - 1] == u' ') ++Pos;
  uint32_t Value = 0;
  while (Pos <= Len) {
    const Char C = KYR_runtime::UpCase(S[Pos - 1]);
    ++Pos;
    if (C == u'$' && Pos == 2) continue;
    const int Digit = HexDigitValue(C);
    if (Digit < 0) {
      --Pos;
      break;
    }
    Value = Value * 16u + static_cast<uint32_t>(Digit);
  }
  return Value;
}

}  // namespace KYR_stringl::detail
