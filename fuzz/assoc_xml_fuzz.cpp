// libFuzzer target for the XML reader of TAssocArray: arbitrary bytes are read under the
// identifier "t", with case folding on and off and as a sequence of arrays from one
// stream. Checks that a failed read leaves the array as it was, and that whatever was
// read is written, read again and written again to the same text with the same entries.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "KYR_dstruct_assoc.h"
#include "fuzz_support.h"

using namespace KYR_runtime;
using namespace KYR_dstruct;

namespace {

using kyr_fuzz::Check;

std::string Bytes(TMemoryStream& S) {
  return std::string(reinterpret_cast<const char*>(S.Memory()), static_cast<size_t>(S.Size()));
}

std::string Written(const TAssocArray& A) {
  TMemoryStream S;
  A.WriteToXMLStream(S, false, u"t");
  return Bytes(S);
}

bool SameValue(const Variant& A, const Variant& B) {
  if (A.VarType() != B.VarType()) return false;
  if (A.VarType() == varDouble || A.VarType() == varSingle || A.VarType() == varCurrency) {
    const double X = A.ToDouble();
    const double Y = B.ToDouble();
    return (std::isnan(X) && std::isnan(Y)) || std::memcmp(&X, &Y, sizeof X) == 0;
  }
  return A == B;
}

bool Equal(const TAssocArray& A, const TAssocArray& B) {
  if (A.NumEntries() != B.NumEntries()) return false;
  for (int32_t I = 1; I <= A.NumEntries(); ++I)
    if (A.Keys(I) != B.Keys(I) || !SameValue(A.Values(I), B.Values(I))) return false;
  return true;
}

// An array with content, so that any change by a failed read shows.
void Prepare(TAssocArray& A) {
  A.Add(u"keep", u"me");
  A.Add(u"n", int32_t{3});
}

void CheckRoundTrip(const TAssocArray& A) {
  const std::string First = Written(A);
  TMemoryStream S;
  S.WriteBuffer(First.data(), static_cast<int32_t>(First.size()));
  S.SetPosition(0);
  TAssocArray Again;
  Again.SetIgnoreCase(A.IgnoreCase());
  Check(Again.ReadFromXMLStream(S, u"t"));
  Check(Equal(A, Again));
  Check(Written(Again) == First);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size > 65536) return 0;
  for (const bool IgnoreCase : {true, false}) {
    TMemoryStream S;
    S.WriteBuffer(Data, static_cast<int32_t>(Size));
    S.SetPosition(0);
    TAssocArray A;
    A.SetIgnoreCase(IgnoreCase);
    Prepare(A);
    if (A.ReadFromXMLStream(S, u"t")) {
      CheckRoundTrip(A);
    } else {
      TAssocArray Original;
      Prepare(Original);
      Check(Equal(A, Original));
    }
  }

  // Arrays one after the other from one stream, until one is missing.
  TMemoryStream S;
  S.WriteBuffer(Data, static_cast<int32_t>(Size));
  S.SetPosition(0);
  TAssocArray U;
  for (int Array = 0; Array < 16; ++Array) {
    if (!U.ReadFromXMLStream(S, u"t")) break;
    CheckRoundTrip(U);
  }
  TAssocArray Attributes;
  const std::string Text(reinterpret_cast<const char*>(Data), Size);
  Check(Attributes.AddXMLAttributes(AnsiToString(Text)) >= -1);
  return 0;
}
