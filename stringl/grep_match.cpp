// TGrep's search: MatchString and the engine behind it.
#include "internal/grep_matcher.h"
#include "internal/grep_scan.h"
#include "runtime/internal/assert.h"

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "runtime/internal/ascii.h"

using namespace KYR_runtime;

namespace KYR_stringl {
namespace detail {
namespace {

// The first position in [From, To] whose character lies in one of the N ranges
// Lo[i]..Hi[i]; To + 1 when there is none. N is a template argument so that the range
// tests unroll and stay in registers.
template <class CharT, int32_t N>
int64_t FindInRanges(const CharT* T, int64_t From, int64_t To, const Char* Lo, const Char* Hi) {
  const CharT* P = T + (From - 1);
  const CharT* const E = T + To;
#if defined(__SSE2__)
  using V = TLanes<CharT>;
  // C lies in Lo..Hi exactly when C - Lo (wrapping) minus Hi - Lo (saturating) is 0.
  __m128i VLo[N], VWidth[N];
  for (int32_t I = 0; I < N; ++I) {
    VLo[I] = V::Splat(Lo[I]);
    VWidth[I] = V::Splat(Char(std::min(Hi[I], TopCode<CharT>) - Lo[I]));
  }
  const __m128i Zero = _mm_setzero_si128();
  auto Members = [&](const CharT* At) {
    const __m128i X = V::Load(At);
    __m128i In = Zero;
    for (int32_t I = 0; I < N; ++I)
      In = _mm_or_si128(In, V::Equal(V::MinusSat(V::Minus(X, VLo[I]), VWidth[I]), Zero));
    return V::Mask(In);
  };
  if (const CharT* Hit = FindInSpan(T, P, E, Members)) return (Hit - T) + 1;
#endif
  for (; P < E; ++P)
    for (int32_t I = 0; I < N; ++I)
      if (*P >= Lo[I] && *P <= Hi[I]) return (P - T) + 1;
  return To + 1;
}

// FindInRanges for N (1 to MaxRanges) ranges.
template <class CharT>
int64_t FindInRanges(const CharT* T, int64_t From, int64_t To, int32_t N, const Char* Lo,
                     const Char* Hi) {
  switch (N) {
    case 1:
      return FindInRanges<CharT, 1>(T, From, To, Lo, Hi);
    case 2:
      return FindInRanges<CharT, 2>(T, From, To, Lo, Hi);
    case 3:
      return FindInRanges<CharT, 3>(T, From, To, Lo, Hi);
    default:
      return FindInRanges<CharT, 4>(T, From, To, Lo, Hi);
  }
}

// A search hands over to the start finder after this many tries, plus one per 128
// characters of its text.
constexpr uint64_t FinderTries = 64;

// The memo of failed tries is kept between searches up to this many words (128 KiB).
constexpr size_t KeptMemoWords = size_t{1} << 14;

// The other case of an ASCII lower-case letter when folding, else C itself.
Char OtherCase(Char C, bool Fold) {
  return Fold ? KYR_runtime::detail::AsciiUpper(C) : C;
}

// C folded to lower case (ASCII letters only) when folding, else C itself.
Char FoldCase(Char C, bool Fold) {
  return Fold ? KYR_runtime::detail::AsciiLower(C) : C;
}

}  // namespace

#if defined(__SSE2__)
// Membership in a set of N ranges Lo[i]..Hi[i], one bit a character.
template <class CharT, int32_t N>
class TMemberBits {
 public:
  TMemberBits(const Char* Lo, const Char* Hi) : FLo(Lo), FHi(Hi) {
    for (int32_t I = 0; I < N; ++I) {
      FVLo[I] = V::Splat(Lo[I]);
      FVWidth[I] = V::Splat(Char(std::min(Hi[I], TopCode<CharT>) - Lo[I]));
    }
  }
  // The bits of the Count characters at At, the text starting at T; bits from Count on
  // are 0. A short last block is read as the last full block of the text, shifted.
  [[nodiscard]] uint64_t operator()(const CharT* T, const CharT* At, int64_t Count) const {
    if (Count == V::Count) return Block(At);
    if (At + Count - T >= V::Count) return Block(At + Count - V::Count) >> (V::Count - Count);
    return Tail(At, Count);
  }

 private:
  using V = TLanes<CharT>;
  [[nodiscard]] uint64_t Block(const CharT* At) const {
    const __m128i X = V::Load(At);
    const __m128i Zero = _mm_setzero_si128();
    __m128i In = Zero;
    for (int32_t I = 0; I < N; ++I)
      In = _mm_or_si128(In, V::Equal(V::MinusSat(V::Minus(X, FVLo[I]), FVWidth[I]), Zero));
    return V::LaneMask(In);
  }
  [[nodiscard]] uint64_t Tail(const CharT* At, int64_t Count) const {
    uint64_t Bits = 0;
    for (int64_t K = 0; K < Count; ++K)
      for (int32_t I = 0; I < N; ++I)
        if (At[K] >= FLo[I] && At[K] <= FHi[I]) Bits |= uint64_t{1} << K;
    return Bits;
  }
  const Char* FLo;
  const Char* FHi;
  __m128i FVLo[N], FVWidth[N];
};

// Appends the members of a set of N ranges in T[From..L] as matches, each one alone or,
// with Runs, every run of members as one match: a block of characters at a time, the
// matches read from its membership bits.
template <class CharT, int32_t N>
void AppendMembers(const CharT* T, int64_t From, int64_t L, const Char* Lo, const Char* Hi,
                   bool Runs, std::vector<TGrepMatch>& Matches) {
  constexpr int64_t Lanes = TLanes<CharT>::Count;
  const TMemberBits<CharT, N> Bits(Lo, Hi);
  auto Add = [&](int64_t First, int64_t Last) {
    Matches.push_back({static_cast<int32_t>(First), static_cast<int32_t>(Last)});
  };
  int64_t Open = 0;  // the first position of a run reaching into the next block, 0 for none
  for (int64_t I = From - 1; I < L; I += Lanes) {
    const int64_t Count = std::min(Lanes, L - I);
    const uint64_t B = Bits(T, T + I, Count);
    if (!Runs) {
      for (uint64_t R = B; R != 0; R &= R - 1)
        Add(I + __builtin_ctzll(R) + 1, I + __builtin_ctzll(R) + 1);
      continue;
    }
    for (int64_t Bit = 0;;) {
      if (Open == 0) {
        const uint64_t Rest = B & (~uint64_t{0} << Bit);
        if (Rest == 0) break;
        Bit = __builtin_ctzll(Rest);
        Open = I + Bit + 1;
      }
      // The run ends before the first non-member from Bit on; bits from Count on are 0.
      const int64_t Stop = __builtin_ctzll(~B & (~uint64_t{0} << Bit));
      if (Stop >= Count) break;  // it goes on into the next block
      Add(Open, I + Stop);
      Open = 0;
      Bit = Stop;
    }
  }
  if (Open != 0) Add(Open, L);
}
#endif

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
      for (int C = 0; C < 256; ++C) S.Member[C] = Tok.Params[FoldCase(Char(C), FFold)] == u'*';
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
      for (int32_t I = 0; I < S.Len; ++I) S.Wide |= S.Str[I] > 255;
    }
  }
  SetMemoRows();
  FStarts.Build(Tokens, Count, IgnoreCase, NegatedSets);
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

// The members of S as at most MaxRanges ranges; none when it takes more. The ranges of
// codes up to 255 serve byte text as well (a range ending at 255 may reach on to 0xFFFF
// for 16-bit text; byte searches stop it at 255).
void TGrepMatcher::SetRanges(TStep& S) {
  S.NRanges = 0;
  S.NByteRanges = 0;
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
  S.NByteRanges = S.NRanges;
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

// --- One search -----------------------------------------------------------------------

// One search of a text of CharT (Char or unsigned char) with the steps of a matcher; the
// memo and the any-repetition bounds are the matcher's, reused from search to search.
template <class CharT>
class TSearch {
 public:
  TSearch(TGrepMatcher& M, TRegExp& Tokens, const CharT* T, int64_t L)
      : M(M), FSteps(M.FSteps), FTokens(Tokens), FT(T), FL(L) {}

  // Searches from Start; on success EndPos is the last character of the match.
  bool Run(int64_t Start, int64_t& EndPos);
  // Appends every match from Start on, each search beginning after the match before.
  void RunAll(int64_t Start, std::vector<TGrepMatch>& Matches);

 private:
  void AllMembers(int64_t Start, std::vector<TGrepMatch>& Matches);

  using TStep = TGrepMatcher::TStep;
  using TUnit = TGrepMatcher::TUnit;
  static constexpr bool Bytes = sizeof(CharT) == 1;

  [[nodiscard]] Char Fold(Char C) const { return FoldCase(C, M.FFold); }
  [[nodiscard]] static bool IsMember(const TStep& S, Char C) {
    if constexpr (Bytes) return S.Member[C] != 0;
    return C < 256 ? S.Member[C] != 0 : S.HighMember;
  }
  [[nodiscard]] bool StrAt(const TStep& S, int64_t Q) const;
  [[nodiscard]] bool UnitAt(const TStep& S, int64_t Q) const;
  [[nodiscard]] bool Entry(int32_t K, int64_t P) const;
  [[nodiscard]] int64_t RunOfMembers(const TStep& S, int64_t P) const;
  [[nodiscard]] int64_t FinalEnd(const TStep& S, int64_t P) const;
  // The first position in [From, To] at which token K passes its entry test; To + 1 when
  // there is none.
  [[nodiscard]] int64_t Candidate(int32_t K, int64_t From, int64_t To) const;
  [[nodiscard]] int64_t FindLiteral(const TStep& S, int64_t From, int64_t To) const;
  [[nodiscard]] int64_t FindMember(const TStep& S, int64_t From, int64_t To) const;

  [[nodiscard]] bool RunSingle(int64_t Start, int64_t& EndPos);
  [[nodiscard]] bool KnownFailed(int32_t K, int64_t P) const;
  [[nodiscard]] bool Try(int32_t K, int64_t P);
  [[nodiscard]] bool TryChain(int32_t K, int64_t P);
  [[nodiscard]] bool Repeat(int32_t K, int64_t Q);
  [[nodiscard]] bool RepeatAny(int32_t K, int64_t Q);
  void StartMemo();
  [[nodiscard]] uint64_t MemoBit(int32_t Row, int64_t P) const {
    return static_cast<uint64_t>(P) * static_cast<uint64_t>(M.FMemoRows) +
           static_cast<uint64_t>(Row);
  }
  [[nodiscard]] bool Failed(int32_t Row, int64_t P) const {
    const uint64_t Bit = MemoBit(Row, P);
    return (M.FMemo[Bit / 64] >> (Bit % 64)) & 1;
  }
  void SetFailed(int32_t Row, int64_t P) {
    const uint64_t Bit = MemoBit(Row, P);
    M.FMemo[Bit / 64] |= uint64_t{1} << (Bit % 64);
  }

  [[nodiscard]] bool TryStart(int64_t P, bool& Decided);

  TGrepMatcher& M;
  const std::array<TStep, 64>& FSteps;
  TRegExp& FTokens;
  const CharT* const FT;
  const int64_t FL;
  int64_t FEnd = 0;
  uint64_t FTries = 0;
  // Beyond this many tries the search remembers failures; the memo costs a small part of
  // the work done by then.
  uint64_t FTryBudget = static_cast<uint64_t>(FL + 2) / 8;
  bool FMemoOn = false;
  // Beyond this many tries the search hands over to the start finder, when it may
  // (FUseFinder); the tries under way then give up (FAbort).
  uint64_t FFinderBudget = FinderTries + static_cast<uint64_t>(FL + 2) / 128;
  bool FUseFinder = false;
  bool FAbort = false;
};

// --- Primitive tests ------------------------------------------------------------------

template <class CharT>
bool TSearch<CharT>::StrAt(const TStep& S, int64_t Q) const {
  if (Q < 1 || Q + S.Len - 1 > FL) return false;
  const CharT* P = FT + (Q - 1);
  // Literals are short: a plain loop beats a library call.
  if (!M.FFold) {
    for (int32_t I = 0; I < S.Len; ++I)
      if (P[I] != S.Str[I]) return false;
    return true;
  }
  for (int32_t I = 0; I < S.Len; ++I)
    if (Fold(P[I]) != S.Str[I]) return false;
  return true;
}

template <class CharT>
bool TSearch<CharT>::UnitAt(const TStep& S, int64_t Q) const {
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

template <class CharT>
bool TSearch<CharT>::Entry(int32_t K, int64_t P) const {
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
      return P > FL && K == M.FCount - 1;
    case taMult0:
    case taOpti:
      return P <= FL + 1;
  }
  return false;
}

// The last position of the run of members of set S that starts at P (P - 1 for none), in
// one tight loop over the text.
template <class CharT>
int64_t TSearch<CharT>::RunOfMembers(const TStep& S, int64_t P) const {
  if (P < 1 || P > FL) return P - 1;
  const CharT* Q = FT + (P - 1);
  const CharT* const E = FT + FL;
  while (Q < E && IsMember(S, *Q)) ++Q;
  return Q - FT;
}

// The position of the last character of the match when token S, the last one, matched
// at P. A repetition at the end takes all it can.
template <class CharT>
int64_t TSearch<CharT>::FinalEnd(const TStep& S, int64_t P) const {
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
      if (S.Unit == TUnit::Set) return RunOfMembers(S, P);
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

template <class CharT>
int64_t TSearch<CharT>::FindLiteral(const TStep& S, int64_t From, int64_t To) const {
  const int64_t Last = std::min(To, FL - S.Len + 1);
  // Byte text holds no character above 255.
  if (S.Never || (Bytes && S.Wide)) return To + 1;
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

template <class CharT>
int64_t TSearch<CharT>::FindMember(const TStep& S, int64_t From, int64_t To) const {
  const int64_t Last = std::min(To, FL);
  const int32_t NRanges = Bytes ? S.NByteRanges : S.NRanges;
  if (NRanges > 0) {
    const int64_t P =
        From <= Last ? FindInRanges(FT, From, Last, NRanges, S.RangeLo.data(), S.RangeHi.data())
                     : Last + 1;
    return P <= Last ? P : To + 1;
  }
  for (int64_t P = From; P <= Last; ++P)
    if (IsMember(S, FT[P - 1])) return P;
  return To + 1;
}

template <class CharT>
int64_t TSearch<CharT>::Candidate(int32_t K, int64_t From, int64_t To) const {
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
      if (K != M.FCount - 1) return To + 1;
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

template <class CharT>
void TSearch<CharT>::StartMemo() {
  // Rows for positions 0 to L + 1; tries beyond L + 1 happen once each and are not kept.
  const uint64_t Bits = static_cast<uint64_t>(M.FMemoRows) * static_cast<uint64_t>(FL + 2);
  if (Bits > 0) M.FMemo.assign((Bits + 63) / 64, 0);
  FMemoOn = true;
}

// Whether the memo shows that a try of token K at P fails: a failed try, or a failed
// repetition from where the token's repetition would begin.
template <class CharT>
bool TSearch<CharT>::KnownFailed(int32_t K, int64_t P) const {
  const TStep& S = FSteps[K];
  if (P > FL + 1) return false;
  if (S.TryRow >= 0) return Failed(S.TryRow, P);
  if (S.LoopRow < 0) return false;
  if (S.Act == taMult0) return Failed(S.LoopRow, P);
  // taMult1 needs a unit at P; the repetition begins after it.
  return P + S.Len > FL + 1 || Failed(S.LoopRow, P + S.Len);
}

template <class CharT>
bool TSearch<CharT>::Try(int32_t K, int64_t P) {
  if (FAbort) return false;
  ++FTries;
  if (FUseFinder && FTries > FFinderBudget) {
    FAbort = true;
    return false;
  }
  if (FTries > FTryBudget && !FMemoOn) StartMemo();
  if (!FMemoOn) return TryChain(K, P);
  if (KnownFailed(K, P)) return false;
  const int32_t Row = FSteps[K].TryRow;
  if (Row < 0 || P > FL + 1) return TryChain(K, P);
  if (TryChain(K, P)) return true;
  if (!FAbort) SetFailed(Row, P);
  return false;
}

// A try of token K at P; tokens without a choice continue in the loop.
template <class CharT>
bool TSearch<CharT>::TryChain(int32_t K, int64_t P) {
  for (;;) {
    if (!Entry(K, P)) return false;
    KYR_ASSERT(K >= 0 && K < M.FCount, "the chain's token is one of the pattern's");
    const TStep& S = FSteps[K];
    FTokens[K].ValidFrom = static_cast<int32_t>(P);
    if (K == M.FCount - 1) {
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
template <class CharT>
bool TSearch<CharT>::Repeat(int32_t K, int64_t Q) {
  const TStep& S = FSteps[K];
  if (S.Unit == TUnit::Any) return RepeatAny(K, Q);
  const int64_t From = Q;
  for (;;) {
    if (FMemoOn && Failed(S.LoopRow, Q)) break;
    if (Try(K + 1, Q)) return true;
    if (FAbort) return false;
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
template <class CharT>
bool TSearch<CharT>::RepeatAny(int32_t K, int64_t Q) {
  int64_t& TailFail = M.FAnyTailFail[K];
  if (Q >= TailFail) return false;
  const int64_t To = std::min(FL + 1, TailFail - 1);
  for (int64_t P = Q;; ++P) {
    P = Candidate(K + 1, P, To);
    if (P > To) break;
    if (Try(K + 1, P)) return true;
    if (FAbort) return false;
  }
  TailFail = Q;
  return false;
}

// A pattern of a single token (not "^"): the first candidate is the match, as the
// candidate scan stops only where the token's entry test passes.
template <class CharT>
bool TSearch<CharT>::RunSingle(int64_t Start, int64_t& EndPos) {
  const TStep& S = FSteps[0];
  const int64_t Last = std::max(Start, FL);
  const bool SetEntry = S.Unit == TUnit::Set && S.Act != taMult0 && S.Act != taOpti;
  const int64_t P = SetEntry ? FindMember(S, Start, Last) : Candidate(0, Start, Last);
  if (P > Last) return false;
  FTokens[0].ValidFrom = static_cast<int32_t>(P);
  // For a set repetition: the greedy run of members after the one found at P.
  EndPos = SetEntry && S.Act == taMult1 ? RunOfMembers(S, P + 1) : FinalEnd(S, P);
  return true;
}

// A try of the first token at P. When it hands over to the start finder, the finder
// decides the search from P on (Decided): it names the one start left to try, or there
// is none. When the finder gives up, P is tried again, remembering failures.
template <class CharT>
bool TSearch<CharT>::TryStart(int64_t P, bool& Decided) {
  Decided = false;
  if (Try(0, P)) return true;
  if (!FAbort) return false;
  // The tries cut short have left nothing that holds: start afresh.
  FAbort = false;
  FUseFinder = false;
  if (M.FHasAnyLoop) std::fill_n(M.FAnyTailFail.begin(), M.FCount, INT64_MAX);
  StartMemo();
  int64_t First = 0;
  switch (M.FStarts.FirstStart(FT, FL, P, First)) {
    case TStartFinder::TResult::None:
      Decided = true;
      return false;
    case TStartFinder::TResult::Start: {
      Decided = true;
      const bool Found = Try(0, First);
      KYR_ASSERT(Found, "a try at the start the finder names succeeds");
      return Found;
    }
    case TStartFinder::TResult::GaveUp:
      break;
  }
  return Try(0, P);
}

template <class CharT>
bool TSearch<CharT>::Run(int64_t Start, int64_t& EndPos) {
  const int32_t Count = M.FCount;
  if (Count == 0) return false;
  if (Count == 1 && FSteps[0].Act != taBol) return RunSingle(Start, EndPos);
  if (M.FHasAnyLoop) std::fill_n(M.FAnyTailFail.begin(), Count, INT64_MAX);
  FTries = 0;
  FMemoOn = false;
  FAbort = false;
  // The finder reads positions up to L + 1; a search from beyond that tries no more than
  // a few tokens.
  FUseFinder = M.FStarts.Usable() && Start <= FL + 1;
  bool Found = false;
  bool Decided = false;
  if (FSteps[0].Act == taBol) {
    Found = TryStart(Start, Decided);
  } else {
    // Every start from Start on is tried, the last one at L (or at Start beyond it).
    const int64_t Last = std::max(Start, FL);
    for (int64_t P = Start;; ++P) {
      P = Candidate(0, P, Last);
      if (P > Last) break;
      Found = TryStart(P, Decided);
      if (Found || Decided) break;
    }
    // The position after the last character is tried too: a pattern that can match the
    // empty text matches it there ("b*$" on "xyz": the empty match with End = L).
    if (!Found && !Decided && Last == FL) Found = TryStart(FL + 1, Decided);
  }
  // A small memo stays for the next search; a large one is not held on to.
  if (M.FMemo.size() > KeptMemoWords) std::vector<uint64_t>().swap(M.FMemo);
  if (Found) EndPos = FEnd;
  return Found;
}

// RunAll for a pattern of a single set, alone or repeated with "+": one pass over the
// text, each match a member or the run of members from it. A set of a few ranges is
// tested a block at a time.
template <class CharT>
void TSearch<CharT>::AllMembers(int64_t Start, std::vector<TGrepMatch>& Matches) {
  const TStep& S = FSteps[0];
  const bool Greedy = S.Act == taMult1;
#if defined(__SSE2__)
  const int32_t NRanges = Bytes ? S.NByteRanges : S.NRanges;
  if (NRanges > 0) {
    const Char* const Lo = S.RangeLo.data();
    const Char* const Hi = S.RangeHi.data();
    switch (NRanges) {
      case 1:
        AppendMembers<CharT, 1>(FT, Start, FL, Lo, Hi, Greedy, Matches);
        break;
      case 2:
        AppendMembers<CharT, 2>(FT, Start, FL, Lo, Hi, Greedy, Matches);
        break;
      case 3:
        AppendMembers<CharT, 3>(FT, Start, FL, Lo, Hi, Greedy, Matches);
        break;
      default:
        AppendMembers<CharT, 4>(FT, Start, FL, Lo, Hi, Greedy, Matches);
        break;
    }
    if (!Matches.empty()) FTokens[0].ValidFrom = Matches.back().First;
    return;
  }
#endif
  for (int64_t P = Start; P <= FL;) {
    P = FindMember(S, P, FL);
    if (P > FL) break;
    const int64_t End = Greedy ? RunOfMembers(S, P + 1) : P;
    Matches.push_back({static_cast<int32_t>(P), static_cast<int32_t>(End)});
    P = End + 1;
  }
  if (!Matches.empty()) FTokens[0].ValidFrom = Matches.back().First;
}

template <class CharT>
void TSearch<CharT>::RunAll(int64_t Start, std::vector<TGrepMatch>& Matches) {
  const TStep& First = FSteps[0];
  if (M.FCount == 1 && First.Unit == TUnit::Set && (First.Act == taSet || First.Act == taMult1))
    return AllMembers(Start, Matches);
  for (;;) {
    int64_t End = 0;
    if (!Run(Start, End)) return;
    const int64_t First = FTokens[0].ValidFrom;
    Matches.push_back({static_cast<int32_t>(First), static_cast<int32_t>(End)});
    // After the match; an empty match (End = First - 1) moves on by one position.
    Start = std::max({End + 1, First + 1, Start + 1});
    if (Start > FL) return;
  }
}

template <class CharT>
bool TGrepMatcher::Search(TRegExp& Tokens, const CharT* T, int64_t L, int64_t Start,
                          int64_t& EndPos) {
  return TSearch<CharT>(*this, Tokens, T, L).Run(Start, EndPos);
}

template <class CharT>
void TGrepMatcher::SearchAll(TRegExp& Tokens, const CharT* T, int64_t L, int64_t Start,
                             std::vector<TGrepMatch>& Matches) {
  TSearch<CharT>(*this, Tokens, T, L).RunAll(Start, Matches);
}

template bool TGrepMatcher::Search(TRegExp&, const Char*, int64_t, int64_t, int64_t&);
template bool TGrepMatcher::Search(TRegExp&, const unsigned char*, int64_t, int64_t, int64_t&);
template void TGrepMatcher::SearchAll(TRegExp&, const Char*, int64_t, int64_t,
                                      std::vector<TGrepMatch>&);
template void TGrepMatcher::SearchAll(TRegExp&, const unsigned char*, int64_t, int64_t,
                                      std::vector<TGrepMatch>&);

}  // namespace detail

// --- TGrep ---------------------------------------------------------------------------

namespace {

// Texts longer than this are searched in their first MaxText characters only, so that
// every position fits the 32-bit position properties.
constexpr int64_t MaxText = INT32_MAX - 1;

}  // namespace

template <class CharT>
bool TGrep::MatchText(const CharT* Text, int64_t Length, int32_t& MatchPos) {
  const int64_t L = std::min(Length, MaxText);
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
    Found = FMatcher->Search(FregExp, Text, L, std::max(FSrcStartPos, 1), End);
    if (Found) FMatchEndPos = static_cast<int32_t>(End);
  }
  FMatchStartPos = FregExp[0].ValidFrom;
  MatchPos = FMatchStartPos;
  return Found;
}

template <class CharT>
size_t TGrep::MatchAllText(const CharT* Text, int64_t Length, std::vector<TGrepMatch>& Matches) {
  Matches.clear();
  const int64_t L = std::min(Length, MaxText);
  if (FLengRegExp == 1 && FregExp[0].Action == taMult0) {
    // The lone repetition's one match covers the text.
    int32_t First = 0;
    if (MatchText(Text, L, First)) Matches.push_back({First, FMatchEndPos});
    return Matches.size();
  }
  FMatcher->SearchAll(FregExp, Text, L, std::max(FSrcStartPos, 1), Matches);
  if (!Matches.empty()) FMatchEndPos = Matches.back().Last;
  FMatchStartPos = FregExp[0].ValidFrom;
  return Matches.size();
}

bool TGrep::MatchString(const String& Instring, int32_t& MatchPos) {
  return MatchText(Instring.data(), static_cast<int64_t>(Instring.size()), MatchPos);
}

bool TGrep::MatchLatin1(std::string_view Instring, int32_t& MatchPos) {
  return MatchText(reinterpret_cast<const unsigned char*>(Instring.data()),
                   static_cast<int64_t>(Instring.size()), MatchPos);
}

size_t TGrep::MatchAll(const String& Instring, std::vector<TGrepMatch>& Matches) {
  return MatchAllText(Instring.data(), static_cast<int64_t>(Instring.size()), Matches);
}

size_t TGrep::MatchAllLatin1(std::string_view Instring, std::vector<TGrepMatch>& Matches) {
  return MatchAllText(reinterpret_cast<const unsigned char*>(Instring.data()),
                      static_cast<int64_t>(Instring.size()), Matches);
}

}  // namespace KYR_stringl
