// The byte-level literal scan that lets callers skip text before handing lines to TGrep.
#include <cstring>

#include "KYR_stringl_grep.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace KYR_stringl {
namespace {

bool IsAsciiLetter(unsigned char C) {
  return (C | 0x20) >= 'a' && (C | 0x20) <= 'z';
}

// The bits a byte is OR-ed with before comparing it with needle byte C: 0x20 folds an
// ASCII letter to lower case, so both cases compare equal to the lower-case C.
unsigned char FoldMask(unsigned char C, bool IgnoreCase) {
  return IgnoreCase && IsAsciiLetter(C) ? 0x20 : 0;
}

// Whether the N bytes at T equal Needle, letters in either case when IgnoreCase. Needles
// are short and most candidates fail early: a plain loop beats a library call.
bool EqualAt(const unsigned char* T, const unsigned char* Needle, size_t N, bool IgnoreCase) {
  for (size_t I = 0; I < N; ++I) {
    const unsigned char M = FoldMask(Needle[I], IgnoreCase);
    if ((T[I] | M) != (Needle[I] | M)) return false;
  }
  return true;
}

}  // namespace

size_t FindLiteralBytes(std::string_view Text, size_t From, std::string_view Needle,
                        bool IgnoreCase) {
  const size_t N = Needle.size(), Size = Text.size();
  if (From > Size || Size - From < N) return std::string_view::npos;
  if (N == 0) return From;
  const auto* T = reinterpret_cast<const unsigned char*>(Text.data());
  const auto* Nd = reinterpret_cast<const unsigned char*>(Needle.data());
  if (N == 1 && !FoldMask(Nd[0], IgnoreCase)) {
    const void* Hit = std::memchr(T + From, Nd[0], Size - From);
    return Hit ? static_cast<size_t>(static_cast<const unsigned char*>(Hit) - T)
               : std::string_view::npos;
  }
  // Candidates hold the needle's first and last byte; the bytes between are compared then.
  const unsigned char MF = FoldMask(Nd[0], IgnoreCase), ML = FoldMask(Nd[N - 1], IgnoreCase);
  const unsigned char F = Nd[0] | MF, L = Nd[N - 1] | ML;
  const size_t Last = Size - N;  // the last start that leaves room for the needle
  size_t P = From;
#if defined(__SSE2__)
  const __m128i VF = _mm_set1_epi8(static_cast<char>(F)),
                VMF = _mm_set1_epi8(static_cast<char>(MF));
  const __m128i VL = _mm_set1_epi8(static_cast<char>(L)),
                VML = _mm_set1_epi8(static_cast<char>(ML));
  for (; P + 16 <= Last + 1; P += 16) {
    const __m128i X = _mm_loadu_si128(reinterpret_cast<const __m128i*>(T + P));
    const __m128i Y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(T + P + N - 1));
    auto Mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(
        _mm_cmpeq_epi8(_mm_or_si128(X, VMF), VF), _mm_cmpeq_epi8(_mm_or_si128(Y, VML), VL))));
    for (; Mask != 0; Mask &= Mask - 1) {
      const size_t At = P + static_cast<size_t>(__builtin_ctz(Mask));
      if (EqualAt(T + At, Nd, N, IgnoreCase)) return At;
    }
  }
#endif
  for (; P <= Last; ++P)
    if ((T[P] | MF) == F && (T[P + N - 1] | ML) == L && EqualAt(T + P, Nd, N, IgnoreCase)) return P;
  return std::string_view::npos;
}

}  // namespace KYR_stringl
