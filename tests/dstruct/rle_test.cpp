// TRLEncoder: the byte format on known inputs, blocks, round trips across buffer
// boundaries with any block length and any input length per call, and truncated input.
#include <gtest/gtest.h>

#include <vector>

#include "KYR_dstruct.h"

using namespace KYR_dstruct;

namespace {

using Bytes = std::vector<uint8_t>;

// Encodes Input in pieces of Piece bytes, collecting every ready block, then finishes
// and collects the rest.
Bytes EncodeAll(TRLEncoder& E, const Bytes& Input, size_t Piece) {
  Bytes Out, Block(static_cast<size_t>(E.BufLeng()));
  for (size_t At = 0; At < Input.size(); At += Piece) {
    const size_t N = std::min(Piece, Input.size() - At);
    const bool Ready = E.Encode(std::span(Input).subspan(At, N), static_cast<int32_t>(N));
    EXPECT_EQ(Ready, E.PendingBytes() >= E.BufLeng());
    while (E.PendingBytes() >= E.BufLeng()) {
      E.GetResult(Block);
      Out.insert(Out.end(), Block.begin(), Block.end());
    }
  }
  int32_t Got = E.Finish(Block);
  Out.insert(Out.end(), Block.begin(), Block.begin() + Got);
  while ((Got = E.GetRest(Block)) > 0) Out.insert(Out.end(), Block.begin(), Block.begin() + Got);
  return Out;
}

Bytes Encode(const Bytes& Input) {
  TRLEncoder E;
  return EncodeAll(E, Input, Input.size() + 1);
}

// Decodes byte by byte, collecting each block as soon as it is ready.
Bytes DecodeAll(TRLEncoder& E, const Bytes& Encoded) {
  Bytes Out, Block(static_cast<size_t>(E.BufLeng()));
  for (uint8_t b : Encoded) {
    if (!E.Decode(b)) continue;
    E.GetResult(Block);
    Out.insert(Out.end(), Block.begin(), Block.end());
  }
  for (int32_t Got; (Got = E.GetRest(Block)) > 0;)
    Out.insert(Out.end(), Block.begin(), Block.begin() + Got);
  return Out;
}

Bytes Repeat(uint8_t Value, size_t N) {
  return Bytes(N, Value);
}

Bytes Join(std::initializer_list<Bytes> Parts) {
  Bytes All;
  for (const Bytes& P : Parts) All.insert(All.end(), P.begin(), P.end());
  return All;
}

// Runs of every length up to 600 of ordinary values and of the lead-in, mixed with
// noise.
Bytes Sample(size_t N, uint32_t Seed) {
  Bytes B;
  while (B.size() < N) {
    Seed = Seed * 1664525u + 1013904223u;
    const size_t Run = (Seed >> 20) % 600 + 1;
    const uint8_t Value = (Seed >> 8) % 5 == 0 ? 165 : static_cast<uint8_t>(Seed >> 12);
    const bool Noise = (Seed >> 4) % 3 == 0;
    for (size_t I = 0; I < Run && B.size() < N; ++I)
      B.push_back(Noise ? static_cast<uint8_t>(Value + I * 7 / 3) : Value);
  }
  return B;
}

}  // namespace

TEST(RLEncoder, FormatOfKnownInputs) {
  const struct {
    Bytes In;
    Bytes Out;
  } Cases[] = {
      {{}, {165, 0, 0}},
      {{1, 2, 2, 3, 3, 3}, {1, 2, 2, 165, 3, 3}},
      {Repeat(7, 256), {165, 255, 7, 165, 1, 7}},
      {{165}, {165, 1, 165}},
      {{165, 165, 1}, {165, 2, 165, 165, 1, 1}},
      {Repeat(9, 254), {165, 254, 9}},
      {Repeat(9, 255), {165, 255, 9, 165, 0, 9}},
      {{5, 5, 6}, {5, 5, 165, 1, 6}},
      {{4, 4, 4, 5, 5}, {165, 3, 4, 165, 2, 5}},
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(Encode(C.In), C.Out) << "input of " << C.In.size() << " bytes";
    TRLEncoder D;
    EXPECT_EQ(DecodeAll(D, C.Out), C.In);
  }
}

TEST(RLEncoder, DecodesRunItems) {
  TRLEncoder D;
  EXPECT_EQ(DecodeAll(D, {165, 0, 42}), Bytes());
  D.Reset();
  EXPECT_EQ(DecodeAll(D, {165, 3, 165, 1, 165, 255, 0}),
            Join({Repeat(165, 3), {1}, Repeat(0, 255)}));
}

// The blocks of a 4-byte encoder: Encode reports a block once 5 bytes are flushed,
// Finish hands out a full block with nothing left.
TEST(RLEncoder, BlocksOfFourBytes) {
  TRLEncoder E;
  E.SetBufLeng(4);
  const Bytes In = {1, 2, 3, 4, 5, 6};
  Bytes Block(4);
  EXPECT_TRUE(E.Encode(In, 6));
  EXPECT_EQ(E.PendingBytes(), 5);
  E.GetResult(Block);
  EXPECT_EQ(Block, Bytes({1, 2, 3, 4}));
  E.GetResult(Block);  // less than a block: nothing happens
  EXPECT_EQ(Block, Bytes({1, 2, 3, 4}));
  EXPECT_EQ(E.Finish(Block), 4);
  EXPECT_EQ(Block, Bytes({5, 165, 1, 6}));
  EXPECT_EQ(E.PendingBytes(), 0);
  // A second Finish appends an empty run that decodes to nothing.
  EXPECT_EQ(E.Finish(Block), 3);
  EXPECT_EQ(Bytes(Block.begin(), Block.begin() + 3), Bytes({165, 0, 6}));
}

// Any block length from 1 and any input length per call, with blocks collected late:
// the encoded bytes are the same as in one piece and decode back to the input.
TEST(RLEncoder, RoundTripsAcrossBufferBoundaries) {
  const Bytes Input = Sample(20000, 3);
  const Bytes Reference = Encode(Input);
  for (int32_t BufLeng : {1, 2, 3, 4, 7, 85, 256, 1000, 70000}) {
    for (size_t Piece : {size_t{1}, size_t{3}, size_t{255}, size_t{4096}, Input.size()}) {
      SCOPED_TRACE(testing::Message() << "BufLeng " << BufLeng << ", pieces of " << Piece);
      TRLEncoder E;
      E.SetBufLeng(BufLeng);
      ASSERT_EQ(EncodeAll(E, Input, Piece), Reference);
      TRLEncoder D;
      D.SetBufLeng(BufLeng);
      ASSERT_EQ(DecodeAll(D, Reference), Input);
      EXPECT_EQ(D.DecodeState(), rlData);
    }
  }
}

TEST(RLEncoder, ResetAndBufLengKeepWhatIsPending) {
  TRLEncoder E;
  EXPECT_FALSE(E.Encode(Bytes{1, 2, 3}, 3));  // 1 and 2 out, the run of 3 pending
  E.SetBufLeng(0);                            // ignored
  E.SetBufLeng(-5);
  EXPECT_EQ(E.BufLeng(), 256);
  // A new block length keeps the bytes not yet handed out.
  E.SetBufLeng(2);
  Bytes Block(2);
  EXPECT_TRUE(E.Encode(Bytes{4}, 1));
  E.GetResult(Block);
  EXPECT_EQ(Block, Bytes({1, 2}));
  E.Reset();
  EXPECT_EQ(E.PendingBytes(), 0);
  EXPECT_EQ(E.Finish(Block), 2);
  EXPECT_EQ(Block, Bytes({165, 0}));
  // An output shorter than a block takes what fits; the rest stays.
  E.Reset();
  E.SetBufLeng(4);
  EXPECT_TRUE(E.Encode(Bytes{1, 2, 3, 4, 5, 6}, 6));
  Bytes Short(3);
  E.GetResult(Short);
  EXPECT_EQ(Short, Bytes({1, 2, 3}));
  EXPECT_EQ(E.PendingBytes(), 2);
  // NumBytes beyond the array stops at its end.
  E.Reset();
  EXPECT_FALSE(E.Encode(Bytes{8, 8, 8}, 1000));
  Bytes Whole(4);
  EXPECT_EQ(E.Finish(Whole), 3);
  EXPECT_EQ(Whole, Bytes({165, 3, 8, 0}));
}

TEST(RLEncoder, TruncatedInputLeavesTheDecoderInsideAnItem) {
  TRLEncoder D;
  EXPECT_EQ(DecodeAll(D, {1, 165}), Bytes({1}));
  EXPECT_EQ(D.DecodeState(), rlLeadin);
  D.Reset();
  EXPECT_EQ(DecodeAll(D, {165, 9}), Bytes());
  EXPECT_EQ(D.DecodeState(), rlCnt);
  EXPECT_FALSE(D.Decode(4));  // nine bytes: less than a block
  EXPECT_EQ(D.DecodeState(), rlData);
  EXPECT_EQ(D.PendingBytes(), 9);
}

// Blocks not collected make the buffer grow: up to 255 bytes per three input bytes
// decoded, three bytes per input byte encoded.
TEST(RLEncoder, BufferGrowsForUncollectedBlocks) {
  TRLEncoder D;
  D.SetBufLeng(1);
  for (int I = 0; I < 1000; ++I)
    for (uint8_t b : {165, 255, 3}) (void)D.Decode(b);  // blocks are left uncollected
  EXPECT_EQ(D.PendingBytes(), 255000);
  TRLEncoder E;
  E.SetBufLeng(1);
  Bytes Alternating;  // 1, 165, 1, 165, ...: each 165 becomes a 3-byte run item
  for (size_t I = 0; I < 100000; ++I) Alternating.push_back(I % 2 ? 165 : 1);
  EXPECT_TRUE(E.Encode(Alternating, static_cast<int32_t>(Alternating.size())));
  EXPECT_EQ(E.PendingBytes(), 50000 + 49999 * 3);  // the last 165 is still pending
}
