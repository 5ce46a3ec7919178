// CRC-32 by folding with carry-less multiplication (x86-64 only): the data is folded
// into 128-bit lanes, 64 bytes (PCLMULQDQ) or 256 bytes (VPCLMULQDQ on four 512-bit
// registers) per step, then reduced to 32 bits with a Barrett reduction. The functions
// carry their own target attributes, so the library runs on any x86-64 processor; the
// caller checks what the processor has.
//
// Constants for folding a lane forward by D bits in the bit-reflected domain: the low
// 64-bit half is multiplied by k(D + 32) and the high half by k(D - 32), where
// k(n) = reflect32(x^n mod P) << 1 for the CRC-32 polynomial P = 104C11DB7 (hex).
#if defined(__x86_64__)

#include "internal/dstruct_crc.h"

#include <immintrin.h>

namespace KYR_dstruct::detail {

namespace {

constexpr long long K96 = 0x0ccaa009e;    // k(128 - 32)
constexpr long long K160 = 0x1751997d0;   // k(128 + 32)
constexpr long long K224 = 0x15a546366;   // k(256 - 32)
constexpr long long K288 = 0x0f1da05aa;   // k(256 + 32)
constexpr long long K352 = 0x174359406;   // k(384 - 32)
constexpr long long K416 = 0x03db1ecdc;   // k(384 + 32)
constexpr long long K480 = 0x1c6e41596;   // k(512 - 32)
constexpr long long K544 = 0x154442bd4;   // k(512 + 32)
constexpr long long K2016 = 0x1322d1430;  // k(2048 - 32)
constexpr long long K2080 = 0x11542778a;  // k(2048 + 32)
constexpr long long K64 = 0x163cd6124;    // k(64), for the 64-bit step
constexpr long long PolyR = 0x1db710641;  // P, reflected
constexpr long long MuR = 0x1f7011641;    // x^64 div P, reflected

// X folded forward by the distance the constants K stand for, plus Data.
__attribute__((target("pclmul,sse4.1"))) inline __m128i Fold128(__m128i X, __m128i K,
                                                                __m128i Data) {
  const __m128i Lo = _mm_clmulepi64_si128(X, K, 0x00);
  const __m128i Hi = _mm_clmulepi64_si128(X, K, 0x11);
  return _mm_xor_si128(_mm_xor_si128(Lo, Hi), Data);
}

// Folds the remaining 16-byte blocks into X and reduces it to the 32-bit register.
__attribute__((target("pclmul,sse4.1"))) uint32_t FinishFolding(__m128i X, const uint8_t* P,
                                                                size_t N) {
  const __m128i K128 = _mm_set_epi64x(K96, K160);
  for (; N >= 16; P += 16, N -= 16)
    X = Fold128(X, K128, _mm_loadu_si128(reinterpret_cast<const __m128i*>(P)));

  // 128 bits to 64: the low half moves forward by 64 bits onto the high half.
  const __m128i Mask32 = _mm_setr_epi32(-1, 0, -1, 0);
  X = _mm_xor_si128(_mm_srli_si128(X, 8), _mm_clmulepi64_si128(X, K128, 0x10));
  // 64 bits to 32 plus a 32-bit carry.
  const __m128i K64v = _mm_set_epi64x(0, K64);
  X = _mm_xor_si128(_mm_srli_si128(X, 4),
                    _mm_clmulepi64_si128(_mm_and_si128(X, Mask32), K64v, 0x00));
  // Barrett reduction to the 32-bit remainder.
  const __m128i Poly = _mm_set_epi64x(MuR, PolyR);
  __m128i T = _mm_clmulepi64_si128(_mm_and_si128(X, Mask32), Poly, 0x10);
  T = _mm_clmulepi64_si128(_mm_and_si128(T, Mask32), Poly, 0x00);
  X = _mm_xor_si128(X, T);
  return static_cast<uint32_t>(_mm_extract_epi32(X, 1));
}

__attribute__((target("avx512f,avx512vl,avx512bw,vpclmulqdq,pclmul,sse4.1"))) inline __m512i
Fold512(__m512i X, __m512i K, __m512i Data) {
  const __m512i Lo = _mm512_clmulepi64_epi128(X, K, 0x00);
  const __m512i Hi = _mm512_clmulepi64_epi128(X, K, 0x11);
  return _mm512_ternarylogic_epi64(Lo, Hi, Data, 0x96);  // Lo ^ Hi ^ Data
}

__attribute__((target("avx512f,avx512vl,avx512bw,vpclmulqdq,pclmul,sse4.1"))) inline __m512i
Load512(const uint8_t* P) {
  return _mm512_loadu_si512(P);
}

// The same pair of constants in all four lanes.
__attribute__((target("avx512f,avx512vl,avx512bw,vpclmulqdq,pclmul,sse4.1"))) inline __m512i
EveryLane(long long Lo, long long Hi) {
  return _mm512_set_epi64(Hi, Lo, Hi, Lo, Hi, Lo, Hi, Lo);
}

}  // namespace

__attribute__((target("pclmul,sse4.1"))) uint32_t Crc32Clmul(uint32_t Reg, const uint8_t* P,
                                                             size_t N) {
  auto Load = [](const uint8_t* Q) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(Q)); };
  __m128i X0 = _mm_xor_si128(Load(P), _mm_cvtsi32_si128(static_cast<int>(Reg)));
  __m128i X1 = Load(P + 16);
  __m128i X2 = Load(P + 32);
  __m128i X3 = Load(P + 48);
  P += 64;
  N -= 64;
  const __m128i K512 = _mm_set_epi64x(K480, K544);
  for (; N >= 64; P += 64, N -= 64) {
    X0 = Fold128(X0, K512, Load(P));
    X1 = Fold128(X1, K512, Load(P + 16));
    X2 = Fold128(X2, K512, Load(P + 32));
    X3 = Fold128(X3, K512, Load(P + 48));
  }
  const __m128i K128 = _mm_set_epi64x(K96, K160);
  X1 = Fold128(X0, K128, X1);
  X2 = Fold128(X1, K128, X2);
  X3 = Fold128(X2, K128, X3);
  return FinishFolding(X3, P, N);
}

__attribute__((target("avx512f,avx512vl,avx512bw,vpclmulqdq,pclmul,sse4.1"))) uint32_t Crc32VClmul(
    uint32_t Reg, const uint8_t* P, size_t N) {
  __m512i X0 = _mm512_xor_si512(Load512(P),
                                _mm512_zextsi128_si512(_mm_cvtsi32_si128(static_cast<int>(Reg))));
  __m512i X1 = Load512(P + 64);
  __m512i X2 = Load512(P + 128);
  __m512i X3 = Load512(P + 192);
  P += 256;
  N -= 256;
  const __m512i K2048 = EveryLane(K2080, K2016);
  for (; N >= 256; P += 256, N -= 256) {
    X0 = Fold512(X0, K2048, Load512(P));
    X1 = Fold512(X1, K2048, Load512(P + 64));
    X2 = Fold512(X2, K2048, Load512(P + 128));
    X3 = Fold512(X3, K2048, Load512(P + 192));
  }
  const __m512i K512 = EveryLane(K544, K480);
  X1 = Fold512(X0, K512, X1);
  X2 = Fold512(X1, K512, X2);
  X3 = Fold512(X2, K512, X3);
  for (; N >= 64; P += 64, N -= 64) X3 = Fold512(X3, K512, Load512(P));

  // The four lanes into one: lane 0 moves forward by 384 bits, lane 1 by 256, lane 2 by
  // 128 (all onto lane 3, which stays).
  const __m512i KLanes = _mm512_set_epi64(0, 0, K96, K160, K224, K288, K352, K416);
  const __m512i Moved = _mm512_xor_si512(_mm512_clmulepi64_epi128(X3, KLanes, 0x00),
                                         _mm512_clmulepi64_epi128(X3, KLanes, 0x11));
  alignas(64) __m128i Kept[4];
  alignas(64) __m128i Shifted[4];
  _mm512_store_si512(Kept, X3);
  _mm512_store_si512(Shifted, Moved);
  __m128i X = _mm_ternarylogic_epi64(Kept[3], Shifted[0], Shifted[1], 0x96);
  X = _mm_xor_si128(X, Shifted[2]);
  return FinishFolding(X, P, N);
}

}  // namespace KYR_dstruct::detail

#endif  // __x86_64__
