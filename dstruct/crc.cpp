// CRC-16 and CRC-32: tables, the byte steps, the portable slicing-by-16 path, the choice
// of the fastest path, and the CRC of a file.
#include "KYR_dstruct_checksums.h"

#include <algorithm>
#include <vector>

#include "internal/dstruct_crc.h"
#include "runtime/internal/cpu.h"

using namespace KYR_runtime;

namespace KYR_dstruct {

namespace detail {

namespace {

constexpr std::array<uint16_t, 256> MakeCrc16Table() {
  std::array<uint16_t, 256> T{};
  for (unsigned I = 0; I < 256; ++I) {
    unsigned R = I << 8;
    for (int Bit = 0; Bit < 8; ++Bit) R = (R & 0x8000) ? (R << 1) ^ 0x1021 : R << 1;
    T[I] = static_cast<uint16_t>(R);
  }
  return T;
}

// Slice k advances a byte that stands k bytes before the end of a 16-byte block.
using TSlices = std::array<std::array<uint32_t, 256>, 16>;

constexpr TSlices MakeCrc32Slices() {
  TSlices T{};
  for (uint32_t I = 0; I < 256; ++I) {
    uint32_t R = I;
    for (int Bit = 0; Bit < 8; ++Bit) R = (R & 1) ? (R >> 1) ^ 0xEDB88320u : R >> 1;
    T[0][I] = R;
  }
  for (size_t K = 1; K < 16; ++K)
    for (size_t I = 0; I < 256; ++I) T[K][I] = (T[K - 1][I] >> 8) ^ T[0][T[K - 1][I] & 0xFF];
  return T;
}

constexpr std::array<uint16_t, 256> Crc16 = MakeCrc16Table();
constexpr TSlices Crc32 = MakeCrc32Slices();

uint32_t Load32(const uint8_t* P) {
  return uint32_t{P[0]} | uint32_t{P[1]} << 8 | uint32_t{P[2]} << 16 | uint32_t{P[3]} << 24;
}

uint32_t Crc32Bytewise(uint32_t Reg, const uint8_t* P, size_t N) {
  for (size_t I = 0; I < N; ++I) Reg = Crc32[0][(Reg ^ P[I]) & 0xFF] ^ (Reg >> 8);
  return Reg;
}

// Sixteen table lookups per 16 bytes, independent of each other.
uint32_t Crc32Slicing(uint32_t Reg, const uint8_t* P, size_t N) {
  for (; N >= 16; P += 16, N -= 16) {
    const uint32_t A = Load32(P) ^ Reg;
    const uint32_t B = Load32(P + 4);
    const uint32_t C = Load32(P + 8);
    const uint32_t D = Load32(P + 12);
    Reg = Crc32[15][A & 0xFF] ^ Crc32[14][(A >> 8) & 0xFF] ^ Crc32[13][(A >> 16) & 0xFF] ^
          Crc32[12][A >> 24] ^ Crc32[11][B & 0xFF] ^ Crc32[10][(B >> 8) & 0xFF] ^
          Crc32[9][(B >> 16) & 0xFF] ^ Crc32[8][B >> 24] ^ Crc32[7][C & 0xFF] ^
          Crc32[6][(C >> 8) & 0xFF] ^ Crc32[5][(C >> 16) & 0xFF] ^ Crc32[4][C >> 24] ^
          Crc32[3][D & 0xFF] ^ Crc32[2][(D >> 8) & 0xFF] ^ Crc32[1][(D >> 16) & 0xFF] ^
          Crc32[0][D >> 24];
  }
  return Crc32Bytewise(Reg, P, N);
}

#if defined(__x86_64__)
using KYR_runtime::detail::CpuHas;
using KYR_runtime::detail::TCpuFeature;

bool HasClmul() {
  return CpuHas(TCpuFeature::Pclmul) && CpuHas(TCpuFeature::Sse41);
}

bool HasVClmul() {
  return HasClmul() && CpuHas(TCpuFeature::VPclmulqdq) && CpuHas(TCpuFeature::Avx512F) &&
         CpuHas(TCpuFeature::Avx512VL) && CpuHas(TCpuFeature::Avx512BW);
}

// Below these lengths the table is as fast as folding.
constexpr size_t MinClmul = 64;
constexpr size_t MinVClmul = 256;
#endif

}  // namespace

const std::array<uint16_t, 256>& Crc16Table() {
  return Crc16;
}

const std::array<uint32_t, 256>& Crc32Table() {
  return Crc32[0];
}

bool Crc32PathAvailable(TCrc32Path Path) {
  switch (Path) {
    case TCrc32Path::Auto:
    case TCrc32Path::Bytewise:
    case TCrc32Path::Slicing:
      return true;
#if defined(__x86_64__)
    case TCrc32Path::Clmul:
      return HasClmul();
    case TCrc32Path::VClmul:
      return HasVClmul();
#else
    case TCrc32Path::Clmul:
    case TCrc32Path::VClmul:
      return false;
#endif
  }
  return false;
}

uint32_t Crc32Update(uint32_t Reg, const uint8_t* P, size_t N, TCrc32Path Path) {
  if (Path == TCrc32Path::Bytewise) return Crc32Bytewise(Reg, P, N);
#if defined(__x86_64__)
  if (Path == TCrc32Path::Auto) Path = HasVClmul() ? TCrc32Path::VClmul : TCrc32Path::Clmul;
  if (Path == TCrc32Path::VClmul && HasVClmul() && N >= MinVClmul) {
    const size_t Folded = N & ~size_t{15};
    Reg = Crc32VClmul(Reg, P, Folded);
    P += Folded;
    N -= Folded;
  } else if ((Path == TCrc32Path::Clmul || Path == TCrc32Path::VClmul) && HasClmul() &&
             N >= MinClmul) {
    const size_t Folded = N & ~size_t{15};
    Reg = Crc32Clmul(Reg, P, Folded);
    P += Folded;
    N -= Folded;
  }
#endif
  return Crc32Slicing(Reg, P, N);
}

uint16_t Crc16Update(uint16_t Reg, const uint8_t* P, size_t N) {
  unsigned R = Reg;
  for (size_t I = 0; I < N; ++I) R = Crc16[((R >> 8) ^ P[I]) & 0xFF] ^ ((R << 8) & 0xFFFF);
  return static_cast<uint16_t>(R);
}

}  // namespace detail

namespace {

// The number of bytes to use: n clamped into 0..Buffer.size().
size_t UsedLength(const KYR_kyrbase::TBytes& Buffer, int32_t n) {
  return n <= 0 ? 0 : std::min(static_cast<size_t>(n), Buffer.size());
}

}  // namespace

uint16_t CalcNextCRC16(uint8_t b, uint16_t crc) {
  return detail::Crc16Update(crc, &b, 1);
}

uint16_t CalcNextCRC16(std::span<const uint8_t> Bytes, uint16_t crc) {
  return detail::Crc16Update(crc, Bytes.data(), Bytes.size());
}

uint16_t CRC16ofBuffer(const KYR_kyrbase::TBytes& Buffer, int32_t n, TCRC16Mode Mode) {
  const uint16_t Start = Mode == crcCCITT ? 0xFFFF : 0;
  return detail::Crc16Update(Start, Buffer.data(), UsedLength(Buffer, n));
}

uint32_t CalcNextCRC32(uint8_t b, uint32_t crc) {
  return detail::Crc32Table()[(crc ^ b) & 0xFF] ^ (crc >> 8);
}

uint32_t CalcNextCRC32(std::span<const uint8_t> Bytes, uint32_t crc) {
  return detail::Crc32Update(crc, Bytes.data(), Bytes.size(), detail::TCrc32Path::Auto);
}

uint32_t CRC32ofBuffer(const KYR_kyrbase::TBytes& Buffer, int32_t n) {
  const size_t N = UsedLength(Buffer, n);
  return ~detail::Crc32Update(0xFFFFFFFF, Buffer.data(), N, detail::TCrc32Path::Auto);
}

uint32_t CalcCRC32ofFile(const String& FileName) {
  // Block size of the reads: large enough that the system calls cost little next to the
  // folding, small enough to stay in the cache.
  constexpr int32_t BlockSize = 64 * 1024;
  // A code the caller left pending is cleared first, so that it can neither fail the
  // read nor be raised by the caller's next file operation; the scope then drops the
  // codes of its own failures, which the result reports.
  (void)IOResult();
  LocalIOResult Unchecked;
  FileModeScope ReadOnly(0);
  UntypedFile F;
  AssignFile(F, FileName);
  Reset(F, 1);
  if (IOResult() != 0) return 0;
  std::vector<uint8_t> Block(BlockSize);
  uint32_t Reg = 0xFFFFFFFF;
  for (;;) {
    int32_t Got = 0;
    BlockRead(F, Block.data(), BlockSize, Got);
    if (IOResult() != 0) return 0;
    if (Got <= 0) break;
    Reg =
        detail::Crc32Update(Reg, Block.data(), static_cast<size_t>(Got), detail::TCrc32Path::Auto);
  }
  CloseFile(F);
  if (IOResult() != 0) return 0;
  return ~Reg;
}

}  // namespace KYR_dstruct
