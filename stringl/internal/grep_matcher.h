// Internal to KYR_stringl: the search engine behind TGrep::MatchString. Not installed.
//
// The engine is the token list's backtracking search, compiled into compact steps: set
// tokens become 256-byte membership tables over raw text codes (case folding already
// applied), literal tokens point at their characters in the token array, and every
// token has a candidate scan that jumps to the next position where it can match (SSE2
// on the first and last character of literals, a table for sets), so the search never tries
// positions that must fail. A pattern of a single token is answered by its candidate scan
// alone (and, for a set repetition, one loop over the run of members).
//
// Time linear in the text's length. Whether a try of token k at position p succeeds
// depends on k and p alone, never on the start position or the path that led there, so a
// failure, once seen, holds for the rest of the search:
//  - a repetition of any character tries the rest at every position up to the end of
//    the text; once that fails from q on, it fails from every later position, and a later
//    repetition from an earlier position stops where the failed one began;
//  - every other repetition remembers, per position q, that "the rest at q, or after one
//    more unit, and so on" failed; a later repetition that reaches q stops there, so each
//    position is walked once per token, whatever the start;
//  - a token after an optional unit is reached from two positions; its failed tries are
//    remembered, so chains of optional units do not multiply the tries.
// Each try then runs at most a fixed number of times per position. The memory for this,
// one bit per such token and text position, is taken once a search has used more tries
// than an eighth of the text's length; searches that find their match early never do.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "KYR_stringl_grep.h"

namespace KYR_stringl::detail {

class TGrepMatcher {
 public:
  // Rebuilds the steps from the first Count tokens. NegatedSets has bit k set when token
  // k + 1 is a negated set (or a repetition of one); such sets also hold every character
  // above code 255. With IgnoreCase the text is folded to lower case while matching.
  void Build(const TRegExp& Tokens, int32_t Count, bool IgnoreCase, uint64_t NegatedSets);

  // Searches T[1..L] from Start (at least 1), writing the ValidFrom of every token whose
  // entry test passes. On success returns true with the position of the last character of
  // the match in EndPos. Raises std::bad_alloc when the memory for a hard search (see
  // above) is not available.
  [[nodiscard]] bool Search(TRegExp& Tokens, const Char* T, int64_t L, int64_t Start,
                            int64_t& EndPos);

 private:
  enum class TUnit : uint8_t { Any, Set, Str };
  static constexpr int32_t MaxRanges = 4;

  struct TStep {
    TGrepTokenAct Act = taNormal;
    TUnit Unit = TUnit::Str;
    bool HighMember = false;  // characters above 255 belong to the set
    bool Never = false;       // the literal can never match (upper case under IgnoreCase)
    int8_t TryRow = -1;       // memo row of failed tries of the token, -1 for none
    int8_t LoopRow = -1;      // memo row of failed repetitions from a position, -1 for none
    Char First1 = 0;          // a text character that can start the literal
    Char First2 = 0;          // its other case under IgnoreCase, else First1
    Char Last1 = 0;           // the same for the literal's last character
    Char Last2 = 0;
    int32_t Len = 0;            // characters of a literal or string unit; 1 for any/set
    const Char* Str = nullptr;  // the literal's characters (folded with the pattern)
    std::array<uint8_t, 256> Member{};
    // The set as up to MaxRanges ranges of text codes, for the vector scan; NRanges is 0
    // when the set needs more.
    int32_t NRanges = 0;
    std::array<Char, MaxRanges> RangeLo{};
    std::array<Char, MaxRanges> RangeHi{};
  };

  [[nodiscard]] Char Fold(Char C) const {
    return FFold && C >= u'A' && C <= u'Z' ? Char(C + 32) : C;
  }
  [[nodiscard]] bool IsMember(const TStep& S, Char C) const {
    return C < 256 ? S.Member[C] != 0 : S.HighMember;
  }
  static void SetRanges(TStep& S);
  void SetMemoRows();
  [[nodiscard]] bool StrAt(const TStep& S, int64_t Q) const;
  [[nodiscard]] bool UnitAt(const TStep& S, int64_t Q) const;
  [[nodiscard]] bool Entry(int32_t K, int64_t P) const;
  [[nodiscard]] int64_t FinalEnd(const TStep& S, int64_t P) const;
  // The first position in [From, To] at which token K passes its entry test; To + 1 when
  // there is none.
  [[nodiscard]] int64_t Candidate(int32_t K, int64_t From, int64_t To) const;
  [[nodiscard]] int64_t FindLiteral(const TStep& S, int64_t From, int64_t To) const;
  [[nodiscard]] int64_t FindMember(const TStep& S, int64_t From, int64_t To) const;

  [[nodiscard]] bool KnownFailed(int32_t K, int64_t P) const;
  [[nodiscard]] bool Try(int32_t K, int64_t P);
  [[nodiscard]] bool TryChain(int32_t K, int64_t P);
  [[nodiscard]] bool Repeat(int32_t K, int64_t Q);
  [[nodiscard]] bool RepeatAny(int32_t K, int64_t Q);
  void StartMemo();
  [[nodiscard]] uint64_t MemoBit(int32_t Row, int64_t P) const {
    return static_cast<uint64_t>(P) * static_cast<uint64_t>(FMemoRows) + static_cast<uint64_t>(Row);
  }
  [[nodiscard]] bool Failed(int32_t Row, int64_t P) const {
    const uint64_t Bit = MemoBit(Row, P);
    return (FMemo[Bit / 64] >> (Bit % 64)) & 1;
  }
  void SetFailed(int32_t Row, int64_t P) {
    const uint64_t Bit = MemoBit(Row, P);
    FMemo[Bit / 64] |= uint64_t{1} << (Bit % 64);
  }

  std::array<TStep, 64> FSteps{};
  int32_t FCount = 0;
  int32_t FMemoRows = 0;  // tokens with a row in the failure memo
  bool FFold = false;
  bool FHasAnyLoop = false;

  // State of the running search.
  TRegExp* FTokens = nullptr;
  const Char* FT = nullptr;
  int64_t FL = 0;
  int64_t FEnd = 0;
  // Per repetition of any character: the rest fails at every position from here on.
  std::array<int64_t, 64> FAnyTailFail{};
  uint64_t FTries = 0;
  uint64_t FTryBudget = 0;
  bool FMemoOn = false;
  // Failed tries, one bit per memo row and position, position-major so that the rows of
  // neighbouring tokens share cache lines; reused between searches.
  std::vector<uint64_t> FMemo;
};

}  // namespace KYR_stringl::detail
