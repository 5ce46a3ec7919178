// libFuzzer target for ASCII85: arbitrary bytes are decoded as text (from a memory
// stream and from one that delivers a few bytes per read) and encoded and decoded back.
// Checks that decoding stays inside its input, writes no more than the text can stand
// for, reports one of its three statuses, and that every encoding decodes to the bytes
// it came from, read up to its end marker.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "KYR_dstruct_checksums.h"
#include "fuzz_support.h"
#include "tests/support/TrickleStream.h"

using namespace KYR_runtime;
using namespace KYR_dstruct;

namespace {

using kyr_fuzz::Check;
using kyr_test::TTrickleStream;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 1) return 0;
  const int32_t Step = Data[0] % 7 + 1;
  const std::string_view Bytes(reinterpret_cast<const char*>(Data + 1), Size - 1);
  const auto End = static_cast<int64_t>(Bytes.size());

  // Arbitrary text: at most 4 bytes per character ("z"), the position inside the input.
  auto Text = TStringStream::FromBytes(Bytes);
  TStringStream Out;
  const int32_t Status = DecodeASCII85(*Text, Out);
  Check(Status == 0 || Status == -1 || Status == -2);
  Check(Text->Position() <= End);
  Check(static_cast<int64_t>(Out.Bytes().size()) <= 4 * End);
  TTrickleStream Trickle(Bytes, Step);
  TStringStream TrickleOut;
  Check(DecodeASCII85(Trickle, TrickleOut) == Status);
  Check(TrickleOut.Bytes() == Out.Bytes());
  Check(Trickle.Position() == Text->Position());

  // Arbitrary bytes: the encoding decodes to them, cleanly, to its last character.
  auto Plain = TStringStream::FromBytes(Bytes);
  TStringStream Encoded;
  EncodeASCII85(*Plain, Encoded);
  const std::string EncodedText = Encoded.Bytes();
  Check(EncodedText.size() >= 2 && EncodedText.compare(EncodedText.size() - 2, 2, "~>") == 0);
  Encoded.SetPosition(0);
  TStringStream Decoded;
  Check(DecodeASCII85(Encoded, Decoded) == 0);
  Check(Decoded.Bytes() == Bytes);
  // Reading ends with the group holding "~": the ">" stays unread when that group is
  // full before it.
  Check(Encoded.Position() >= static_cast<int64_t>(EncodedText.size()) - 1);
  return 0;
}
