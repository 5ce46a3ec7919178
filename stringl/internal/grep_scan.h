// Internal to KYR_stringl: the vector scans of the matcher over text of 16-bit
// characters or bytes, shared by TGrep's search and the byte scan for literals. Not
// installed.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "KYR_stringl_grep.h"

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
  static __m128i Splat(Char C) {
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

// The highest code a text unit of type CharT holds.
template <class CharT>
inline constexpr Char TopCode = sizeof(CharT) == 1 ? Char(255) : Char(0xFFFF);

// The first position in [From, To] (1-based) holding A or B; To + 1 when none does.
template <class CharT>
inline int64_t FindChar(const CharT* T, int64_t From, int64_t To, Char A, Char B) {
  const CharT* P = T + (From - 1);
  const CharT* const E = T + To;
#if defined(__SSE2__)
  using V = TLanes<CharT>;
  const __m128i VA = V::Splat(A);
  const __m128i VB = V::Splat(B);
  while (E - P >= V::Count) {
    const __m128i X = V::Load(P);
    const unsigned Mask = V::Mask(_mm_or_si128(V::Equal(X, VA), V::Equal(X, VB)));
    if (Mask != 0) return (P - T) + V::FirstLane(Mask) + 1;
    P += V::Count;
  }
#endif
  for (; P < E; ++P)
    if (*P == A || *P == B) return (P - T) + 1;
  return To + 1;
}

// The first position P in [From, To] where T[P] is A1 or B1 and T[P + Gap] is A2 or B2;
// To + 1 when there is none. T[To + Gap] must lie within the text.
template <class CharT>
inline int64_t FindPair(const CharT* T, int64_t From, int64_t To, Char A1, Char B1, Char A2,
                        Char B2, int64_t Gap) {
  const CharT* P = T + (From - 1);
  const CharT* const E = T + To;
#if defined(__SSE2__)
  using V = TLanes<CharT>;
  const __m128i VA1 = V::Splat(A1);
  const __m128i VB1 = V::Splat(B1);
  const __m128i VA2 = V::Splat(A2);
  const __m128i VB2 = V::Splat(B2);
  auto Pairs = [&](const CharT* At) {
    const __m128i X = V::Load(At);
    const __m128i Y = V::Load(At + Gap);
    const __m128i M1 = _mm_or_si128(V::Equal(X, VA1), V::Equal(X, VB1));
    const __m128i M2 = _mm_or_si128(V::Equal(Y, VA2), V::Equal(Y, VB2));
    return V::Mask(_mm_and_si128(M1, M2));
  };
  while (E - P >= V::Count) {
    const unsigned Mask = Pairs(P);
    if (Mask != 0) return (P - T) + V::FirstLane(Mask) + 1;
    P += V::Count;
  }
  // The rest as in FindInRanges: one load ending at E, the lanes before P masked off.
  if (P < E && E - T >= V::Count) {
    const unsigned Mask = Pairs(E - V::Count) & V::FromLane(P - (E - V::Count));
    return Mask != 0 ? (E - V::Count - T) + V::FirstLane(Mask) + 1 : To + 1;
  }
#endif
  for (; P < E; ++P)
    if ((*P == A1 || *P == B1) && (P[Gap] == A2 || P[Gap] == B2)) return (P - T) + 1;
  return To + 1;
}

}  // namespace KYR_stringl::detail
