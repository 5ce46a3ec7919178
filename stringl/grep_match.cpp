// TGrep's search: MatchString and the engine behind it.
#include "internal/grep_matcher.h"

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace KYR_stringl {
namespace detail {
namespace {

// The first position in [From, To] (1-based) holding A or B; To + 1 when none does.
int64_t FindChar(const Char* T, int64_t From, int64_t To, Char A, Char B) {
  const Char* P = T + (From - 1);
  const Char* const E = T + To;
#if defined(__SSE2__)
  const __m128i VA = _mm_set1_epi16(static_cast<short>(A));
  const __m128i VB = _mm_set1_epi16(static_cast<short>(B));
  while (E - P >= 8) {
    const __m128i X = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P));
    const int Mask =
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(X, VA), _mm_cmpeq_epi16(X, VB)));
    if (Mask != 0) return (P - T) + __builtin_ctz(static_cast<unsigned>(Mask)) / 2 + 1;
    P += 8;
  }
#endif
  for (; P < E; ++P)
    if (*P == A || *P == B) return (P - T) + 1;
  return To + 1;
}

// The first position P in [From, To] where T[P] is A1 or B1 and T[P + Gap] is A2 or B2;
// To + 1 when there is none. T[To + Gap] must lie within the text.
int64_t FindPair(const Char* T, int64_t From, int64_t To, Char A1, Char B1, Char A2, Char B2,
                 int64_t Gap) {
  const Char* P = T + (From - 1);
  const Char* const E = T + To;
#if defined(__SSE2__)
  const __m128i VA1 = _mm_set1_epi16(static_cast<short>(A1));
  const __m128i VB1 = _mm_set1_epi16(static_cast<short>(B1));
  const __m128i VA2 = _mm_set1_epi16(static_cast<short>(A2));
  const __m128i VB2 = _mm_set1_epi16(static_cast<short>(B2));
  auto Pairs = [&](const Char* At) {
    const __m128i X = _mm_loadu_si128(reinterpret_cast<const __m128i*>(At));
    const __m128i Y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(At + Gap));
    const __m128i M1 = _mm_or_si128(_mm_cmpeq_epi16(X, VA1), _mm_cmpeq_epi16(X, VB1));
    const __m128i M2 = _mm_or_si128(_mm_cmpeq_epi16(Y, VA2), _mm_cmpeq_epi16(Y, VB2));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(M1, M2)));
  };
  while (E - P >= 8) {
    const unsigned Mask = Pairs(P);
    if (Mask != 0) return (P - T) + __builtin_ctz(Mask) / 2 + 1;
    P += 8;
  }
  // The rest as in FindInRanges: one load ending at E, the lanes before P masked off.
  if (P < E && E - T >= 8) {
    const unsigned Mask = Pairs(E - 8) & (~0u << (2 * (P - (E - 8))));
    return Mask != 0 ? (E - 8 - T) + __builtin_ctz(Mask) / 2 + 1 : To + 1;
  }
#endif
  for (; P < E; ++P)
    if ((*P == A1 || *P == B1) && (P[Gap] == A2 || P[Gap] == B2)) return (P - T) + 1;
  return To + 1;
}

// The first position in [From, To] whose character lies in one of the N ranges
// Lo[i]..Hi[i]; To + 1 when there is none. N is a template argument so that the range
// tests unroll and stay in registers.
template <int32_t N>
int64_t FindInRanges(const Char* T, int64_t From, int64_t To, const Char* Lo, const Char* Hi) {
  const Char* P = T + (From - 1);
  const Char* const E = T + To;
#if defined(__SSE2__)
  // C lies in Lo..Hi exactly when C - Lo (wrapping) minus Hi - Lo (saturating) is 0.
  __m128i VLo[N], VWidth[N];
  for (int32_t I = 0; I < N; ++I) {
    VLo[I] = _mm_set1_epi16(static_cast<short>(Lo[I]));
    VWidth[I] = _mm_set1_epi16(static_cast<short>(Hi[I] - Lo[I]));
  }
  const __m128i Zero = _mm_setzero_si128();
  auto Members = [&](const Char* At) {
    const __m128i X = _mm_loadu_si128(reinterpret_cast<const __m128i*>(At));
    __m128i In = Zero;
    for (int32_t I = 0; I < N; ++I)
      In = _mm_or_si128(In,
                        _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(X, VLo[I]), VWidth[I]), Zero));
    return static_cast<unsigned>(_mm_movemask_epi8(In));
  };
  while (E - P >= 8) {
    const unsigned Mask = Members(P);
    if (Mask != 0) return (P - T) + __builtin_ctz(Mask) / 2 + 1;
    P += 8;
  }
  // The rest of a short span in one load of the last eight characters, when the text
  // holds them, with the lanes before P masked off.
  if (P < E && E - T >= 8) {
    const unsigned Mask = Members(E - 8) & (~0u << (2 * (P - (E - 8))));
    return Mask != 0 ? (E - 8 - T) + __builtin_ctz(Mask) / 2 + 1 : To + 1;
  }
#endif
  for (; P < E; ++P)
    for (int32_t I = 0; I < N; ++I)
      if (*P >= Lo[I] && *P <= Hi[I]) return (P - T) + 1;
  return To + 1;
}

// FindInRanges for N (1 to MaxRanges) ranges.
int64_t FindInRanges(const Char* T, int64_t From, int64_t To, int32_t N, const Char* Lo,
                     const Char* Hi) {
  switch (N) {
    case 1:
      return FindInRanges<1>(T, From, To, Lo, Hi);
    case 2:
      return FindInRanges<2>(T, From, To, Lo, Hi);
    case 3:
      return FindInRanges<3>(T, From, To, Lo, Hi);
    default:
      return FindInRanges<4>(T, From, To, Lo, Hi);
  }
}

// The memo of failed tries is kept between searches up to this many words (128 KiB).
constexpr size_t KeptMemoWords = size_t{1} << 14;

// The other case of an ASCII lower-case letter when folding, else C itself.
Char OtherCase(Char C, bool Fold) {
  return Fold && C >= u'a' && C <= u'z' ? Char(C - 32) : C;
}

}  // namespace

// --- Building ----------------------------------------------------------------------

void TGrepMatcher::Build(const TRegExp& Tokens, int32_t Count, bool IgnoreCase,
                         uint64_t NegatedSets) {
  FCount = Count;
  FFold = IgnoreCase;
  FHasAnyLoop = false;
  for (int32_t K = 0; K < Count; ++K) {
    const TGrepToken& Tok = Tokens[K];
    TStep& S = FSteps[K];
    S = TStep{};
    S.Act = Tok.Action;
    S.Len = 1;
    switch (Tok.Action) {
      case taNormal:
        S.Unit = TUnit::Str;
        S.Len = Tok.NumChars;
        break;
      case taAnyByte:
        S.Unit = TUnit::Any;
        break;
      case taSet:
        S.Unit = TUnit::Set;
        break;
      case taEol:
      case taBol:
        S.Len = 0;
        break;
      case taMult0:
      case taMult1:
      case taOpti:
        if (Tok.NumChars < 0) {
          S.Unit = TUnit::Set;
        } else if (Tok.NumChars == 0) {
          S.Unit = TUnit::Any;
          FHasAnyLoop |= Tok.Action != taOpti;
        } else {
          S.Unit = TUnit::Str;
          S.Len = Tok.NumChars;
        }
        break;
    }
    if (Tok.Action == taEol || Tok.Action == taBol) continue;
    if (S.Unit == TUnit::Set) {
      // Indexed by the raw text code: the text is folded before the map is consulted.
      for (int C = 0; C < 256; ++C) S.Member[C] = Tok.Params[Fold(Char(C))] == u'*';
      S.HighMember = (NegatedSets >> K) & 1;
      SetRanges(S);
    } else if (S.Unit == TUnit::Str && S.Len > 0) {
      S.Str = &Tok.Params[1];
      S.First1 = S.Str[0];
      S.First2 = OtherCase(S.First1, FFold);
      S.Last1 = S.Str[S.Len - 1];
      S.Last2 = OtherCase(S.Last1, FFold);
      // Folded text holds no upper-case letter, so a literal with one never matches.
      for (int32_t I = 0; I < S.Len && FFold; ++I) S.Never |= S.Str[I] >= u'A' && S.Str[I] <= u'Z';
    }
  }
  SetMemoRows();
}

// The tokens whose failures the search remembers once it turns out to be hard: every
// repetition of a set or string unit (its row tells that the repetition fails from a
// position on), and every other token after an optional unit (its row tells that a try
// at a position fails). Repetitions of any character need no row, and the tokens left
// are reached at most once per position through the ones that have a row.
void TGrepMatcher::SetMemoRows() {
  FMemoRows = 0;
  // The last token has no continuation: its tries are only entry tests.
  for (int32_t K = 0; K + 1 < FCount; ++K) {
    TStep& S = FSteps[K];
    const bool Loop = S.Act == taMult0 || S.Act == taMult1;
    if (Loop && S.Unit != TUnit::Any) S.LoopRow = static_cast<int8_t>(FMemoRows++);
    if (!Loop && K > 0 && FSteps[K - 1].Act == taOpti) S.TryRow = static_cast<int8_t>(FMemoRows++);
  }
}

// The members of S as at most MaxRanges ranges; none when it takes more.
void TGrepMatcher::SetRanges(TStep& S) {
  S.NRanges = 0;
  for (int C = 0; C < 256; ++C) {
    if (!S.Member[C] || (C > 0 && S.Member[C - 1])) continue;
    int Hi = C;
    while (Hi < 255 && S.Member[Hi + 1]) ++Hi;
    if (S.NRanges == MaxRanges) {
      S.NRanges = 0;
      return;
    }
    S.RangeLo[S.NRanges] = Char(C);
    S.RangeHi[S.NRanges++] = Char(Hi);
  }
  if (!S.HighMember) return;
  if (S.NRanges > 0 && S.RangeHi[S.NRanges - 1] == 255) {
    S.RangeHi[S.NRanges - 1] = 0xFFFF;
  } else if (S.NRanges < MaxRanges) {
    S.RangeLo[S.NRanges] = 256;
    S.RangeHi[S.NRanges++] = 0xFFFF;
  } else {
    S.NRanges = 0;
  }
}

// --- Primitive tests ------------------------------------------------------------------

bool TGrepMatcher::StrAt(const TStep& S, int64_t Q) const {
  if (Q < 1 || Q + S.Len - 1 > FL) return false;
  const Char* P = FT + (Q - 1);
  // Literals are short: a plain loop beats a library call.
  if (!FFold) {
    for (int32_t I = 0; I < S.Len; ++I)
      if (P[I] != S.Str[I]) return false;
    return true;
  }
  for (int32_t I = 0; I < S.Len; ++I)
    if (Fold(P[I]) != S.Str[I]) return false;
  return true;
}

bool TGrepMatcher::UnitAt(const TStep& S, int64_t Q) const {
  switch (S.Unit) {
    case TUnit::Any:
      return Q >= 1 && Q <= FL;
    case TUnit::Set:
      return Q >= 1 && Q <= FL && IsMember(S, FT[Q - 1]);
    case TUnit::Str:
      return StrAt(S, Q);
  }
  return false;
}

bool TGrepMatcher::Entry(int32_t K, int64_t P) const {
  const TStep& S = FSteps[K];
  switch (S.Act) {
    case taNormal:
      return S.Len == 0 || StrAt(S, P);
    case taAnyByte:
    case taSet:
    case taMult1:
      return UnitAt(S, P);
    case taBol:
      return P == 1;
    case taEol:
      return P > FL && K == FCount - 1;
    case taMult0:
    case taOpti:
      return P <= FL + 1;
  }
  return false;
}

// The position of the last character of the match when token S, the last one, matched
// at P. A repetition at the end takes all it can.
int64_t TGrepMatcher::FinalEnd(const TStep& S, int64_t P) const {
  switch (S.Act) {
    case taNormal:
      return P + S.Len - 1;
    case taAnyByte:
    case taSet:
      return P;
    case taBol:
      return 1;
    case taEol:
      return FL;
    case taMult0:
    case taMult1: {
      if (S.Unit == TUnit::Any) return FL;
      if (S.Unit == TUnit::Set) {
        // The run of members from P, in one tight loop over the text.
        if (P < 1 || P > FL) return P - 1;
        const Char* Q = FT + (P - 1);
        const Char* const E = FT + FL;
        while (Q < E && (*Q < 256 ? S.Member[*Q] != 0 : S.HighMember)) ++Q;
        return Q - FT;
      }
      int64_t Q = P;
      while (StrAt(S, Q)) Q += S.Len;
      return Q - 1;
    }
    case taOpti:
      return UnitAt(S, P) ? P + S.Len - 1 : P - 1;
  }
  return P;
}

// --- Candidate scans ------------------------------------------------------------------

int64_t TGrepMatcher::FindLiteral(const TStep& S, int64_t From, int64_t To) const {
  const int64_t Last = std::min(To, FL - S.Len + 1);
  if (S.Never) return To + 1;
  while (From <= Last) {
    // Candidates hold the literal's first and last character.
    const int64_t P =
        S.Len == 1 ? FindChar(FT, From, Last, S.First1, S.First2)
                   : FindPair(FT, From, Last, S.First1, S.First2, S.Last1, S.Last2, S.Len - 1);
    if (P > Last) break;
    if (StrAt(S, P)) return P;
    From = P + 1;
  }
  return To + 1;
}

int64_t TGrepMatcher::FindMember(const TStep& S, int64_t From, int64_t To) const {
  const int64_t Last = std::min(To, FL);
  if (S.NRanges > 0) {
    const int64_t P =
        From <= Last ? FindInRanges(FT, From, Last, S.NRanges, S.RangeLo.data(), S.RangeHi.data())
                     : Last + 1;
    return P <= Last ? P : To + 1;
  }
  const Char* const T = FT;
  for (int64_t P = From; P <= Last; ++P)
    if (IsMember(S, T[P - 1])) return P;
  return To + 1;
}

int64_t TGrepMatcher::Candidate(int32_t K, int64_t From, int64_t To) const {
  const TStep& S = FSteps[K];
  if (From > To) return To + 1;
  switch (S.Act) {
    case taNormal:
      return S.Len == 0 ? From : FindLiteral(S, From, To);
    case taAnyByte:
    case taSet:
    case taMult1:
      switch (S.Unit) {
        case TUnit::Any:
          return From <= FL ? From : To + 1;
        case TUnit::Set:
          return FindMember(S, From, To);
        case TUnit::Str:
          return FindLiteral(S, From, To);
      }
      break;
    case taBol:
      return From <= 1 && 1 <= To ? 1 : To + 1;
    case taEol: {
      if (K != FCount - 1) return To + 1;
      const int64_t P = std::max(From, FL + 1);
      return P <= To ? P : To + 1;
    }
    case taMult0:
    case taOpti:
      return From <= FL + 1 ? From : To + 1;
  }
  return To + 1;
}

// --- Backtracking -----------------------------------------------------------------------

void TGrepMatcher::StartMemo() {
  // Rows for positions 0 to L + 1; tries beyond L + 1 happen once each and are not kept.
  const uint64_t Bits = static_cast<uint64_t>(FMemoRows) * static_cast<uint64_t>(FL + 2);
  if (Bits > 0) FMemo.assign((Bits + 63) / 64, 0);
  FMemoOn = true;
}

// Whether the memo shows that a try of token K at P fails: a failed try, or a failed
// repetition from where the token's repetition would begin.
bool TGrepMatcher::KnownFailed(int32_t K, int64_t P) const {
  const TStep& S = FSteps[K];
  if (P > FL + 1) return false;
  if (S.TryRow >= 0) return Failed(S.TryRow, P);
  if (S.LoopRow < 0) return false;
  if (S.Act == taMult0) return Failed(S.LoopRow, P);
  // taMult1 needs a unit at P; the repetition begins after it.
  return P + S.Len > FL + 1 || Failed(S.LoopRow, P + S.Len);
}

bool TGrepMatcher::Try(int32_t K, int64_t P) {
  if (++FTries > FTryBudget && !FMemoOn) StartMemo();
  if (!FMemoOn) return TryChain(K, P);
  if (KnownFailed(K, P)) return false;
  const int32_t Row = FSteps[K].TryRow;
  if (Row < 0 || P > FL + 1) return TryChain(K, P);
  if (TryChain(K, P)) return true;
  SetFailed(Row, P);
  return false;
}

// A try of token K at P; tokens without a choice continue in the loop.
bool TGrepMatcher::TryChain(int32_t K, int64_t P) {
  for (;;) {
    if (!Entry(K, P)) return false;
    const TStep& S = FSteps[K];
    (*FTokens)[K].ValidFrom = static_cast<int32_t>(P);
    if (K == FCount - 1) {
      FEnd = FinalEnd(S, P);
      return true;
    }
    switch (S.Act) {
      case taNormal:
        P += S.Len;
        break;
      case taAnyByte:
      case taSet:
        P += 1;
        break;
      case taBol:
        P = 1;
        break;
      case taEol:
        return false;  // not the last token: its entry test has failed already
      case taMult0:
        return Repeat(K, P);
      case taMult1:
        return Repeat(K, P + S.Len);
      case taOpti:
        return Try(K + 1, P) || (UnitAt(S, P) && Try(K + 1, P + S.Len));
    }
    ++K;
  }
}

// The lazy repetition of token K from Q: the rest is tried at Q, then after one more
// unit, and so on while units follow. Q is at most L + 1.
bool TGrepMatcher::Repeat(int32_t K, int64_t Q) {
  const TStep& S = FSteps[K];
  if (S.Unit == TUnit::Any) return RepeatAny(K, Q);
  const int64_t From = Q;
  for (;;) {
    if (FMemoOn && Failed(S.LoopRow, Q)) break;
    if (Try(K + 1, Q)) return true;
    if (!UnitAt(S, Q)) break;
    Q += S.Len;
  }
  // Any success ends the whole search, so every position walked has failed: a later
  // repetition that reaches one of them fails there. Q itself has failed too.
  if (FMemoOn)
    for (int64_t I = From; I <= Q; I += S.Len) SetFailed(S.LoopRow, I);
  return false;
}

// A repetition of any character runs to the end of the text: the rest is tried at every
// position from Q to L + 1, skipping those where it cannot start. When that failed from
// some position on, the rest fails at every later one, so the walk stops there.
bool TGrepMatcher::RepeatAny(int32_t K, int64_t Q) {
  int64_t& TailFail = FAnyTailFail[K];
  if (Q >= TailFail) return false;
  const int64_t To = std::min(FL + 1, TailFail - 1);
  for (int64_t P = Q;; ++P) {
    P = Candidate(K + 1, P, To);
    if (P > To) break;
    if (Try(K + 1, P)) return true;
  }
  TailFail = Q;
  return false;
}

bool TGrepMatcher::Search(TRegExp& Tokens, const Char* T, int64_t L, int64_t Start,
                          int64_t& EndPos) {
  if (FCount == 0) return false;
  FTokens = &Tokens;
  FT = T;
  FL = L;
  FTries = 0;
  // Beyond this many tries the search remembers failures; the memo costs a small part of
  // the work done by then.
  FTryBudget = static_cast<uint64_t>(L + 2) / 8;
  FMemoOn = false;
  if (FHasAnyLoop) std::fill_n(FAnyTailFail.begin(), FCount, INT64_MAX);

  bool Found = false;
  if (FCount == 1 && FSteps[0].Act != taBol) {
    // A single token: the first candidate is the match, as the candidate scan stops only
    // where the token's entry test passes.
    const int64_t Last = std::max(Start, L);
    const TStep& S = FSteps[0];
    const bool SetEntry = S.Unit == TUnit::Set && S.Act != taMult0 && S.Act != taOpti;
    const int64_t P = SetEntry ? FindMember(S, Start, Last) : Candidate(0, Start, Last);
    if (P > Last) return false;
    Tokens[0].ValidFrom = static_cast<int32_t>(P);
    if (SetEntry && S.Act == taMult1) {
      // The greedy run of members after the one found at P, as FinalEnd takes it.
      const Char* Q = T + P;
      const Char* const E = T + L;
      while (Q < E && (*Q < 256 ? S.Member[*Q] != 0 : S.HighMember)) ++Q;
      EndPos = Q - T;
    } else {
      EndPos = FinalEnd(S, P);
    }
    return true;
  }
  if (FSteps[0].Act == taBol) {
    Found = Try(0, Start);
  } else {
    // Every start from Start on is tried, the last one at L (or at Start beyond it).
    const int64_t Last = std::max(Start, L);
    for (int64_t P = Start;; ++P) {
      P = Candidate(0, P, Last);
      if (P > Last) break;
      if (Try(0, P)) {
        Found = true;
        break;
      }
    }
  }
  // A small memo stays for the next search; a large one is not held on to.
  if (FMemo.size() > KeptMemoWords) std::vector<uint64_t>().swap(FMemo);
  if (Found) EndPos = FEnd;
  return Found;
}

}  // namespace detail

// --- TGrep ---------------------------------------------------------------------------

namespace {

// Texts longer than this are searched in their first MaxText characters only, so that
// every position fits the 32-bit position properties.
constexpr int64_t MaxText = INT32_MAX - 1;

}  // namespace

bool TGrep::MatchString(const String& Instring, int32_t& MatchPos) {
  const int64_t L = std::min(static_cast<int64_t>(Instring.size()), MaxText);
  bool Found = false;
  if (FLengRegExp == 1 && FregExp[0].Action == taMult0) {
    // A lone repetition matches everything without looking at the text.
    Found = L == 0 || L >= FSrcStartPos;
    if (Found) {
      FregExp[0].ValidFrom = 1;
      FMatchEndPos = static_cast<int32_t>(L);
    }
  } else {
    int64_t End = 0;
    Found = FMatcher->Search(FregExp, Instring.data(), L, std::max(FSrcStartPos, 1), End);
    if (Found) FMatchEndPos = static_cast<int32_t>(End);
  }
  FMatchStartPos = FregExp[0].ValidFrom;
  MatchPos = FMatchStartPos;
  return Found;
}

}  // namespace KYR_stringl
