// Internal to KYR_stringl: the vector scans of the matcher over text of 16-bit
// characters or bytes, shared by TGrep's search and the byte scan for literals. Not
// installed.
#pragma once

#include <cstdint>

#include "KYR_stringl_grep.h"
#include "lanes.h"

namespace KYR_stringl::detail {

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
  const CharT* Hit = FindInBlocks(P, E, [&](const CharT* At) {
    const __m128i X = V::Load(At);
    return V::Mask(_mm_or_si128(V::Equal(X, VA), V::Equal(X, VB)));
  });
  if (Hit) return (Hit - T) + 1;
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
  if (const CharT* Hit = FindInSpan(T, P, E, Pairs)) return (Hit - T) + 1;
#endif
  for (; P < E; ++P)
    if ((*P == A1 || *P == B1) && (P[Gap] == A2 || P[Gap] == B2)) return (P - T) + 1;
  return To + 1;
}

}  // namespace KYR_stringl::detail
