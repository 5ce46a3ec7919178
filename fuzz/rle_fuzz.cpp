// libFuzzer target for TRLEncoder: arbitrary bytes are decoded as run-length items and
// encoded and decoded back, with a block length and a piece size taken from the input.
// Checks that decoding produces what the items stand for and nothing else, that the
// encoding does not depend on how the input is cut into pieces, and that every encoding
// decodes to the bytes it came from.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "KYR_dstruct_rle.h"
#include "fuzz_support.h"

using namespace KYR_runtime;
using namespace KYR_dstruct;

namespace {

using kyr_fuzz::Check;
using Bytes = std::vector<uint8_t>;

Bytes Encode(std::span<const uint8_t> Input, int32_t BufLeng, size_t Piece) {
  TRLEncoder E;
  E.SetBufLeng(BufLeng);
  Bytes Out, Block(static_cast<size_t>(BufLeng));
  for (size_t At = 0; At < Input.size(); At += Piece) {
    const size_t N = std::min(Piece, Input.size() - At);
    const bool Ready = E.Encode(Input.subspan(At, N), static_cast<int32_t>(N));
    Check(Ready == (E.PendingBytes() >= BufLeng));
    while (E.PendingBytes() >= BufLeng) {
      E.GetResult(Block);
      Out.insert(Out.end(), Block.begin(), Block.end());
    }
  }
  int32_t Got = E.Finish(Block);
  Check(Got >= 0 && Got <= BufLeng);
  Out.insert(Out.end(), Block.begin(), Block.begin() + Got);
  while ((Got = E.GetRest(Block)) > 0) Out.insert(Out.end(), Block.begin(), Block.begin() + Got);
  Check(E.PendingBytes() == 0);
  return Out;
}

// Decodes, collecting a block whenever one is ready (or only every Lazy bytes, so that
// the buffer has to grow); Complete tells whether the input ended between items.
Bytes Decode(std::span<const uint8_t> Input, int32_t BufLeng, size_t Lazy, bool& Complete) {
  TRLEncoder D;
  D.SetBufLeng(BufLeng);
  Bytes Out, Block(static_cast<size_t>(BufLeng));
  size_t Count = 0;
  for (uint8_t b : Input) {
    const bool Ready = D.Decode(b);
    Check(Ready == (D.PendingBytes() >= BufLeng));
    if (Ready && ++Count % Lazy == 0) {
      while (D.PendingBytes() >= BufLeng) {
        D.GetResult(Block);
        Out.insert(Out.end(), Block.begin(), Block.end());
      }
    }
  }
  for (int32_t Got; (Got = D.GetRest(Block)) > 0;)
    Out.insert(Out.end(), Block.begin(), Block.begin() + Got);
  Complete = D.DecodeState() == rlData;
  return Out;
}

// What the items stand for, read directly.
Bytes Expand(std::span<const uint8_t> Input, bool& Complete) {
  Bytes Out;
  size_t I = 0;
  for (; I < Input.size(); ++I) {
    if (Input[I] != 165) {
      Out.push_back(Input[I]);
      continue;
    }
    if (I + 2 >= Input.size()) break;
    Out.insert(Out.end(), Input[I + 1], Input[I + 2]);
    I += 2;
  }
  Complete = I >= Input.size();
  return Out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 2) return 0;
  const int32_t BufLeng = Data[0] + 1;
  const size_t Piece = Data[1] % 16 == 0 ? Size : Data[1] % 16;
  const std::span<const uint8_t> Input(Data + 2, Size - 2);

  bool Complete = false, Expected = false;
  const Bytes Decoded = Decode(Input, BufLeng, Data[1] % 5 + 1, Complete);
  Check(Decoded == Expand(Input, Expected));
  Check(Complete == Expected);

  const Bytes Encoded = Encode(Input, BufLeng, Piece);
  Check(Encoded == Encode(Input, 256, Input.size() + 1));
  Check(Encoded.size() <= 3 * Input.size() + 3);
  Check(Decode(Encoded, BufLeng, 1, Complete) == Bytes(Input.begin(), Input.end()));
  Check(Complete);
  return 0;
}
