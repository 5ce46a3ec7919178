// SHA-1 (FIPS 180): the portable block function, the running context, and the digests
// of strings, streams and files with their hexadecimal form.
#include "KYR_dstruct_checksums.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "internal/dstruct_sha1.h"
#include "runtime/internal/cpu.h"

using namespace KYR_runtime;

namespace KYR_dstruct {

namespace detail {

namespace {

// Reads four bytes as a big-endian word: 01 02 03 04 gives 0x01020304.
uint32_t LoadBE32(const uint8_t* P) {
  return uint32_t{P[0]} << 24 | uint32_t{P[1]} << 16 | uint32_t{P[2]} << 8 | uint32_t{P[3]};
}

// Keeps only 16 schedule words in a ring: before slot T & 15 is overwritten it holds W[T-16], and
// slots (T+13), (T+8) and (T+2) & 15 hold W[T-3], W[T-8] and W[T-14].
void Sha1BlocksPortable(uint32_t State[5], const uint8_t* Data, size_t N) {
  for (; N > 0; --N, Data += 64) {
    uint32_t W[16];
    for (int I = 0; I < 16; ++I) W[I] = LoadBE32(Data + 4 * I);
    uint32_t A = State[0], B = State[1], C = State[2], D = State[3], E = State[4];
    for (int T = 0; T < 80; ++T) {
      if (T >= 16)
        W[T & 15] = std::rotl(W[(T + 13) & 15] ^ W[(T + 8) & 15] ^ W[(T + 2) & 15] ^ W[T & 15], 1);
      uint32_t F, K;
      // Rounds 0-19 choose C or D by the bits of B, rounds 40-59 take the majority of B, C and D,
      // the others the parity.
      if (T < 20) {
        F = (B & C) | (~B & D);
        K = 0x5A827999;
      } else if (T < 40) {
        F = B ^ C ^ D;
        K = 0x6ED9EBA1;
      } else if (T < 60) {
        F = (B & C) | (B & D) | (C & D);
        K = 0x8F1BBCDC;
      } else {
        F = B ^ C ^ D;
        K = 0xCA62C1D6;
      }
      const uint32_t Temp = std::rotl(A, 5) + F + E + K + W[T & 15];
      E = D;
      D = C;
      C = std::rotl(B, 30);
      B = A;
      A = Temp;
    }
    // The block's result is added to the incoming state word by word, modulo 2^32.
    State[0] += A;
    State[1] += B;
    State[2] += C;
    State[3] += D;
    State[4] += E;
  }
}

#if defined(__x86_64__)
bool HasShaNi() {
  using KYR_runtime::detail::CpuHas;
  using KYR_runtime::detail::TCpuFeature;
  // SSE4.1 and SSSE3 are checked too because the SHA-NI block function is compiled for all three.
  return CpuHas(TCpuFeature::Sha) && CpuHas(TCpuFeature::Sse41) && CpuHas(TCpuFeature::Ssse3);
}
#endif

// Auto and ShaNi take the SHA-NI function when the processor has it; every other case, Portable
// included, gets the portable one.
TSha1Blocks BlocksFor(TSha1Path Path) {
#if defined(__x86_64__)
  if ((Path == TSha1Path::Auto || Path == TSha1Path::ShaNi) && HasShaNi()) return Sha1BlocksShaNi;
#else
  (void)Path;
#endif
  return Sha1BlocksPortable;
}

// Overwrites memory in a way the compiler may not drop as a dead store.
void Wipe(void* P, size_t N) {
  auto* V = static_cast<volatile uint8_t*>(P);
  for (size_t I = 0; I < N; ++I) V[I] = 0;
}

}  // namespace

// Auto falls back to the portable path, so it is always available.
bool Sha1PathAvailable(TSha1Path Path) {
  switch (Path) {
    case TSha1Path::Auto:
    case TSha1Path::Portable:
      return true;
    case TSha1Path::ShaNi:
#if defined(__x86_64__)
      return HasShaNi();
#else
      return false;
#endif
  }
  return false;
}

TSha1Context::TSha1Context(TSha1Path Path)
    : FBlocks(BlocksFor(Path)),
      FState{0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0},
      FBlock{} {}

TSha1Context::~TSha1Context() {
  Wipe(FState, sizeof FState);
  Wipe(FBlock, sizeof FBlock);
  Wipe(&FBytes, sizeof FBytes);
}

// FBytes counts every byte at once. With FFill 60 and N 100: 4 bytes complete the buffered block,
// one whole block of 64 goes direct, and 32 are kept.
void TSha1Context::Update(const uint8_t* Data, size_t N) {
  FBytes += N;
  if (FFill > 0) {
    const size_t Take = std::min(N, 64 - FFill);
    std::memcpy(FBlock + FFill, Data, Take);
    FFill += Take;
    Data += Take;
    N -= Take;
    if (FFill < 64) return;
    FBlocks(FState, FBlock, 1);
    FFill = 0;
  }
  // Whole blocks straight from the caller's memory.
  const size_t Whole = N / 64;
  if (Whole > 0) FBlocks(FState, Data, Whole);
  Data += 64 * Whole;
  N -= 64 * Whole;
  std::memcpy(FBlock, Data, N);
  FFill = N;
}

// The length in bits wraps modulo 2^64. After the 0x80 marker the last 8 bytes of a block must
// stay free for the length: 55 buffered bytes end in one final block, 56 need a second.
std::array<uint8_t, 20> TSha1Context::Final() {
  const uint64_t Bits = FBytes * 8;
  FBlock[FFill++] = 0x80;
  if (FFill > 56) {
    std::memset(FBlock + FFill, 0, 64 - FFill);
    FBlocks(FState, FBlock, 1);
    FFill = 0;
  }
  std::memset(FBlock + FFill, 0, 56 - FFill);
  for (int I = 0; I < 8; ++I) FBlock[56 + I] = static_cast<uint8_t>(Bits >> (56 - 8 * I));
  FBlocks(FState, FBlock, 1);
  FFill = 0;
  std::array<uint8_t, 20> Digest;
  // Each state word goes out big-endian, word 0 first.
  for (int I = 0; I < 20; ++I)
    Digest[I] = static_cast<uint8_t>(FState[I / 4] >> (24 - 8 * (I % 4)));
  return Digest;
}

}  // namespace detail

// The digest is of UTF-16 code units, low byte first, so "A" is hashed as the bytes 41 00, not as
// one byte; 512 units fill each 1024-byte piece.
TSHACode SHA1FromString(const String& s) {
  detail::TSha1Context Context;
  // The code units as bytes, low byte first, a piece at a time.
  uint8_t Piece[1024];
  for (size_t I = 0; I < s.size();) {
    const size_t N = std::min(s.size() - I, sizeof Piece / 2);
    for (size_t J = 0; J < N; ++J) {
      Piece[2 * J] = static_cast<uint8_t>(s[I + J] & 0xFF);
      Piece[2 * J + 1] = static_cast<uint8_t>(s[I + J] >> 8);
    }
    Context.Update(Piece, 2 * N);
    I += N;
  }
  return Context.Final();
}

TSHACode SHA1FromStream(TStream& Stream) {
  constexpr int32_t Request = 1024;
  detail::TSha1Context Context;
  uint8_t Buffer[Request];
  for (;;) {
    const int32_t Got = Stream.Read(Buffer, Request);
    if (Got <= 0) break;
    Context.Update(Buffer, static_cast<size_t>(Got));
  }
  return Context.Final();
}

TSHACode SHA1FromFile(const String& FileName) {
  TFileStream Stream(FileName, fmOpenRead);
  return SHA1FromStream(Stream);
}

// Two upper-case digits per byte, high nibble first: 0xA5 gives "A5", 40 characters for the 20
// bytes.
String SHA1DigestToHex(const TSHACode& d) {
  static constexpr char16_t Digits[] = u"0123456789ABCDEF";
  String Hex;
  Hex.reserve(40);
  for (const uint8_t B : d) {
    Hex.push_back(Digits[B >> 4]);
    Hex.push_back(Digits[B & 15]);
  }
  return Hex;
}

}  // namespace KYR_dstruct
