// Internal to KYR_stringl and the modules above it: sixteen-byte vector blocks of text,
// as lanes of bytes or of 16-bit characters, and the block-at-a-time search loop that the
// byte and character scans share. Not installed.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "KYR_runtime.h"

namespace KYR_stringl::detail {

#if defined(__SSE2__)
// Sixteen bytes of text as lanes of CharT: sixteen bytes or eight 16-bit characters. A
// movemask holds sizeof(CharT) bits per lane.
template <class CharT>
struct TLanes {
  static constexpr int64_t Count = 16 / sizeof(CharT);
  static constexpr bool Bytes = sizeof(CharT) == 1;

  static __m128i Load(const CharT* P) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(P));
  }
  static __m128i Splat(KYR_runtime::Char C) {
    if constexpr (Bytes) return _mm_set1_epi8(static_cast<char>(C));
    return _mm_set1_epi16(static_cast<short>(C));
  }
  static __m128i Equal(__m128i A, __m128i B) {
    if constexpr (Bytes) return _mm_cmpeq_epi8(A, B);
    return _mm_cmpeq_epi16(A, B);
  }
  // A - B, wrapping, and A - B saturated at 0.
  static __m128i Minus(__m128i A, __m128i B) {
    if constexpr (Bytes) return _mm_sub_epi8(A, B);
    return _mm_sub_epi16(A, B);
  }
  static __m128i MinusSat(__m128i A, __m128i B) {
    if constexpr (Bytes) return _mm_subs_epu8(A, B);
    return _mm_subs_epu16(A, B);
  }
  static unsigned Mask(__m128i X) { return static_cast<unsigned>(_mm_movemask_epi8(X)); }
  // One bit a lane of a comparison result (lanes all ones or all zeros).
  static unsigned LaneMask(__m128i X) {
    if constexpr (Bytes) return Mask(X);
    return Mask(_mm_packs_epi16(X, _mm_setzero_si128()));
  }
  // The lane of the lowest bit of a non-zero mask.
  static int64_t FirstLane(unsigned Mask) { return __builtin_ctz(Mask) / sizeof(CharT); }
  // The mask bits of lane K and the lanes after it.
  static unsigned FromLane(int64_t K) { return ~0u << (sizeof(CharT) * K); }
};
#endif

#if defined(__SSE2__)
// The first unit in [P, E) of the first block whose Mask(At) (movemask bits of the
// sixteen bytes at At) is not 0, a whole block at a time; nullptr when no whole block in
// the range has one. P is left at the units no whole block covered.
template <class CharT, class BlockMask>
inline const CharT* FindInBlocks(const CharT*& P, const CharT* E, BlockMask&& Mask) {
  using V = TLanes<CharT>;
  for (; E - P >= V::Count; P += V::Count)
    if (const unsigned M = Mask(P); M != 0) return P + V::FirstLane(M);
  return nullptr;
}

// FindInBlocks over [P, E), then a rest shorter than a block read in one load: the block
// that ends at E (the text from T on must hold a whole block), with the lanes before P
// masked off. Returns the first unit marked, or E when there is none; nullptr when the
// rest is left at P for a plain loop (the text is shorter than a block).
template <class CharT, class BlockMask>
inline const CharT* FindInSpan(const CharT* T, const CharT*& P, const CharT* E, BlockMask&& Mask) {
  using V = TLanes<CharT>;
  if (const CharT* Hit = FindInBlocks(P, E, Mask)) return Hit;
  if (P == E || E - T < V::Count) return nullptr;
  const CharT* Last = E - V::Count;
  const unsigned M = Mask(Last) & V::FromLane(P - Last);
  return M != 0 ? Last + V::FirstLane(M) : E;
}
#endif

}  // namespace KYR_stringl::detail
