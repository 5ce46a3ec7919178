// Internal to KYR_stringl: the search engine behind TGrep::MatchString. Not installed.
//
// The engine is the token list's backtracking search, compiled into compact steps: set
// tokens become 256-byte membership tables over raw text codes (case folding already
// applied), literal tokens point at their characters in the token array, and every
// token has a candidate scan that jumps to the next position where it can match (SSE2
// on the first and last character of literals, a table for sets), so the search never tries
// positions that must fail. A pattern of a single token is answered by its candidate scan
// alone (and, for a set repetition, one loop over the run of members). The text is either
// 16-bit characters or bytes, each byte the character with its code; the search is one
// template for both. All matches of a single set are read from its membership bits, 16
// characters at a time.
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
//
// A search that has used more tries than a few per 32 characters hands over to the start
// finder (internal/grep_dfa.h), where the pattern allows: one backward pass over the text
// finds the first start that works, or that there is none, and the backtracking search
// then tries that start alone. Failing searches of hard patterns so take one pass.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "KYR_stringl_grep.h"
#include "internal/grep_dfa.h"

namespace KYR_stringl::detail {

// The search runs over 16-bit characters (String) or over bytes, byte b standing for the
// character with code b; TSearch<CharT> is one search over such a text.
template <class CharT>
class TSearch;

class TGrepMatcher {
 public:
  // Rebuilds the steps from the first Count tokens. NegatedSets has bit k set when token
  // k + 1 is a negated set (or a repetition of one); such sets also hold every character
  // above code 255. With IgnoreCase the text is folded to lower case while matching.
  void Build(const TRegExp& Tokens, int32_t Count, bool IgnoreCase, uint64_t NegatedSets);

  // Searches T[1..L] from Start (at least 1), writing the ValidFrom of every token whose
  // entry test passes. On success returns true with the position of the last character of
  // the match in EndPos. Raises std::bad_alloc when the memory for a hard search (see
  // above) is not available. CharT is Char or unsigned char.
  template <class CharT>
  [[nodiscard]] bool Search(TRegExp& Tokens, const CharT* T, int64_t L, int64_t Start,
                            int64_t& EndPos);

  // Appends to Matches every match of successive searches: the first from Start, each
  // next one after the last character of the match before (one position after its start
  // when it was empty), until that lies beyond L.
  template <class CharT>
  void SearchAll(TRegExp& Tokens, const CharT* T, int64_t L, int64_t Start,
                 std::vector<TGrepMatch>& Matches);

 private:
  template <class CharT>
  friend class TSearch;

  enum class TUnit : uint8_t { Any, Set, Str };
  static constexpr int32_t MaxRanges = 4;

  struct TStep {
    TGrepTokenAct Act = taNormal;
    TUnit Unit = TUnit::Str;
    bool HighMember = false;  // characters above 255 belong to the set
    bool Never = false;       // the literal can never match (upper case under IgnoreCase)
    bool Wide = false;        // the literal holds a character above 255: never in bytes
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
    // when the set needs more. NByteRanges counts those for byte text, where the codes
    // above 255 do not occur.
    int32_t NRanges = 0;
    int32_t NByteRanges = 0;
    std::array<Char, MaxRanges> RangeLo{};
    std::array<Char, MaxRanges> RangeHi{};
  };

  static void SetRanges(TStep& S);
  void SetMemoRows();

  std::array<TStep, 64> FSteps{};
  TStartFinder FStarts;
  int32_t FCount = 0;
  int32_t FMemoRows = 0;  // tokens with a row in the failure memo
  bool FFold = false;
  bool FHasAnyLoop = false;

  // Working memory of the searches, kept between them.
  // Per repetition of any character: the rest fails at every position from here on.
  std::array<int64_t, 64> FAnyTailFail{};
  // Failed tries, one bit per memo row and position, position-major so that the rows of
  // neighbouring tokens share cache lines.
  std::vector<uint64_t> FMemo;
};

}  // namespace KYR_stringl::detail
