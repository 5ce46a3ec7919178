// libFuzzer target for the floating-point text scanner: arbitrary text in every mode.
// Checks that the result is finite and within the clamp, and that the scanner agrees with
// the runtime's conversion on texts that are short plain decimal numbers.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "KYR_streams_textnum.h"
#include "KYR_univconst.h"
#include "fuzz_support.h"

using namespace KYR_runtime;
using kyr_fuzz::Check;
using KYR_streams::ScanFPText;

namespace {

// True when S is [-]digits[.digits] with at least one digit before the separator and at
// most 16 characters, which the runtime's Val reads exactly like the scanner.
bool PlainDecimal(const String& S) {
  if (S.empty() || S.size() > 16) return false;
  size_t I = S[0] == u'-' ? 1 : 0;
  size_t Digits = 0, Dots = 0;
  for (; I < S.size(); ++I) {
    if (S[I] >= u'0' && S[I] <= u'9') {
      ++Digits;
    } else if (S[I] == u'.' && Digits > 0 && Dots == 0) {
      ++Dots;
    } else {
      return false;
    }
  }
  return Digits > 0 && S.back() != u'.';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size > 1 << 20) return 0;
  String S;
  S.reserve(Size);
  for (size_t I = 0; I < Size; ++I) S.push_back(Data[I]);
  const double Max = static_cast<double>(KYR_univconst::uc_MaxDouble);
  for (int Mode = 0; Mode < 4; ++Mode)
    for (bool Exp : {false, true}) {
      const double V = ScanFPText(S, Exp, static_cast<KYR_kyrbase::TDecPSep>(Mode));
      Check(std::isfinite(V) && V >= -Max && V <= Max);
    }
  if (PlainDecimal(S)) {
    double Expected = 0;
    int32_t Code = 0;
    Val(S, Expected, Code);
    Check(Code == 0 && ScanFPText(S, true, KYR_kyrbase::dsDot) == Expected);
  }
  return 0;
}
