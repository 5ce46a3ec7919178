// libFuzzer target for URL coding: arbitrary text (each byte a character, and the same
// bytes as 16-bit code units) is decoded and compared with a model of the escapes, and
// every text survives encoding and decoding.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "KYR_htmlsupport_webtext.h"
#include "fuzz_support.h"
#include "tests/support/Latin1.h"

using namespace KYR_runtime;
using namespace KYR_htmlsupport;

namespace {

using kyr_fuzz::Check;

int Hex(Char C) {
  if (C >= u'0' && C <= u'9') return C - u'0';
  if (C >= u'a' && C <= u'f') return C - u'a' + 10;
  if (C >= u'A' && C <= u'F') return C - u'A' + 10;
  return -1;
}

// "%" and two hexadecimal digits become one character, all else stays.
String Model(const String& S) {
  String Out;
  for (size_t I = 0; I < S.size(); ++I) {
    if (S[I] == u'%' && S.size() - I >= 3 && Hex(S[I + 1]) >= 0 && Hex(S[I + 2]) >= 0) {
      Out += static_cast<Char>(Hex(S[I + 1]) * 16 + Hex(S[I + 2]));
      I += 2;
    } else {
      Out += S[I];
    }
  }
  return Out;
}

void CheckText(const String& S) {
  const String Decoded = URLDecode(S);
  Check(Decoded == Model(S));
  const String Encoded = URLEncode(S);
  Check(Encoded.size() >= S.size() && Encoded.size() <= 3 * S.size());
  Check(URLDecode(Encoded) == S);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string_view Bytes(reinterpret_cast<const char*>(Data), Size);
  CheckText(kyr_test::Latin1(Bytes));
  String Units;
  for (size_t I = 0; I + 1 < Size; I += 2) Units += static_cast<Char>(Data[I] | Data[I + 1] << 8);
  CheckText(Units);
  return 0;
}
