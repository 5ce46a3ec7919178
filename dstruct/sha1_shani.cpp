// SHA-1 blocks on the SHA extensions of x86-64 (SHA-NI). The 80 rounds run as 20 groups
// of four: group g adds the message words 4g..4g+3 (sha1nexte derives E from the state
// of the group before), runs four rounds (sha1rnds4, with the round function of g / 5),
// and advances the message schedule for the groups ahead (sha1msg1, xor, sha1msg2).
// The functions carry their own target attributes; the caller checks the processor.
#if defined(__x86_64__)

#include "internal/dstruct_sha1.h"

#include <immintrin.h>

#include <utility>

namespace KYR_dstruct::detail {

namespace {

struct TShaRegs {
  __m128i ABCD;
  __m128i E0;
  __m128i E1;
  __m128i Msg[4];
};

template <int G>
__attribute__((target("sha,ssse3,sse4.1"), always_inline)) inline void Group(TShaRegs& R,
                                                                             const uint8_t* Data,
                                                                             __m128i ByteSwap) {
  __m128i* M = R.Msg;
  if constexpr (G < 4)
    M[G] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(Data + 16 * G)),
                            ByteSwap);
  // Even groups take E from E0 and leave the state for the next group in E1, odd ones
  // the other way round.
  __m128i& ECur = G % 2 == 0 ? R.E0 : R.E1;
  __m128i& ENext = G % 2 == 0 ? R.E1 : R.E0;
  if constexpr (G == 0)
    ECur = _mm_add_epi32(ECur, M[0]);
  else
    ECur = _mm_sha1nexte_epu32(ECur, M[G % 4]);
  ENext = R.ABCD;
  R.ABCD = _mm_sha1rnds4_epu32(R.ABCD, ECur, G / 5);
  // The schedule: W[t] = rotl1(W[t-3] ^ W[t-8] ^ W[t-14] ^ W[t-16]), four words at a time.
  if constexpr (G >= 1 && G <= 16) M[(G + 3) % 4] = _mm_sha1msg1_epu32(M[(G + 3) % 4], M[G % 4]);
  if constexpr (G >= 2 && G <= 17) M[(G + 2) % 4] = _mm_xor_si128(M[(G + 2) % 4], M[G % 4]);
  if constexpr (G >= 3 && G <= 18) M[(G + 1) % 4] = _mm_sha1msg2_epu32(M[(G + 1) % 4], M[G % 4]);
}

template <int... G>
__attribute__((target("sha,ssse3,sse4.1"), always_inline)) inline void AllGroups(
    TShaRegs& R, const uint8_t* Data, __m128i ByteSwap, std::integer_sequence<int, G...>) {
  (Group<G>(R, Data, ByteSwap), ...);
}

}  // namespace

__attribute__((target("sha,ssse3,sse4.1"))) void Sha1BlocksShaNi(uint32_t State[5],
                                                                 const uint8_t* Data, size_t N) {
  // Reverses the 16 bytes: big-endian words, in the order the instructions expect.
  const __m128i ByteSwap = _mm_set_epi64x(0x0001020304050607LL, 0x08090a0b0c0d0e0fLL);
  TShaRegs R;
  R.ABCD = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(State)), 0x1B);
  R.E0 = _mm_set_epi32(static_cast<int>(State[4]), 0, 0, 0);
  R.E1 = _mm_setzero_si128();
  for (; N > 0; --N, Data += 64) {
    const __m128i ABCDSave = R.ABCD;
    const __m128i ESave = R.E0;
    AllGroups(R, Data, ByteSwap, std::make_integer_sequence<int, 20>{});
    R.E0 = _mm_sha1nexte_epu32(R.E0, ESave);
    R.ABCD = _mm_add_epi32(R.ABCD, ABCDSave);
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(State), _mm_shuffle_epi32(R.ABCD, 0x1B));
  State[4] = static_cast<uint32_t>(_mm_extract_epi32(R.E0, 3));
}

}  // namespace KYR_dstruct::detail

#endif  // __x86_64__
