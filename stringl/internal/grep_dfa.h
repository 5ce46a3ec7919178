// Internal to KYR_stringl: the start finder behind TGrep's hard searches. Not installed.
//
// Whether a try of token k at position p succeeds depends on k and p alone, so the
// positions where a match can start are a property of the text that one pass finds:
// reading the text from its end back to the first position of interest, the set of
// pattern points from which the rest of the text leads to a match at p follows from the
// set at p + 1 and the character at p. The points are the boundaries before the tokens,
// the loop point of each "+" repetition and every character of a unit or literal; the
// sets, once seen, become the states of a DFA whose transitions are built as the text
// asks for them and kept between searches (a table lookup a character after a short
// warm-up). The smallest position whose set holds the first token is the match's start;
// the backtracking search then needs to try only that one.
//
// Patterns with more than MaxNodes points, or with a literal character above code 255,
// are left to the backtracking search alone. When the text keeps producing new sets, the
// cache of states is cleared and built again; after a few such rounds the finder gives up
// and the caller searches without it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "KYR_stringl_grep.h"

namespace KYR_stringl::detail {

class TStartFinder {
 public:
  enum class TResult : uint8_t { Start, None, GaveUp };

  // Describes the first Count tokens; NegatedSets has bit k set when token k + 1 is a
  // negated set (or a repetition of one), whose members include every character above
  // 255. With IgnoreCase the text is compared after ASCII folding. Clears the cache.
  void Build(const TRegExp& Tokens, int32_t Count, bool IgnoreCase, uint64_t NegatedSets);

  // Whether the pattern is one the finder handles.
  [[nodiscard]] bool Usable() const { return FUsable; }

  // The smallest position p in [From, L + 1] at which a try of the first token succeeds
  // in T[1..L] (for a pattern starting with "^": position 1 when From is 1). Start is set
  // only with the result Start. From is at least 1 and at most L + 1.
  template <class CharT>
  [[nodiscard]] TResult FirstStart(const CharT* T, int64_t L, int64_t From, int64_t& Start);

 private:
  static constexpr int32_t MaxNodes = 512;
  static constexpr int32_t MaxWords = MaxNodes / 64;

  // A token's points: its boundary, the loop point of a "+" repetition (-1 for none) and
  // the first of its NChars character points.
  struct TTok {
    TGrepTokenAct Act = taNormal;
    int32_t Boundary = 0;
    int32_t Loop = -1;
    int32_t Char0 = 0;
    int32_t NChars = 0;
  };

  [[nodiscard]] bool Layout(const TRegExp& Tokens, int32_t Count);
  void SetClasses(const TRegExp& Tokens, bool IgnoreCase, uint64_t NegatedSets);
  void Step(const uint64_t* Next, int32_t Cls, uint64_t* Set) const;
  void ClearCache();
  [[nodiscard]] int32_t StateOf(const uint64_t* Set);
  [[nodiscard]] int32_t Transition(int32_t State, int32_t Cls);
  [[nodiscard]] uint64_t Hash(const uint64_t* Set) const;
  [[nodiscard]] uint32_t Entry(int32_t State) const;

  bool FUsable = false;
  bool FAnchored = false;  // the pattern starts with "^"
  int32_t FFirst = 0;      // the first token the points describe (1 after "^")
  std::vector<TTok> FToks;
  int32_t FWords = 0;             // 64-bit words of a set of points
  std::vector<uint64_t> FKeep;    // the points a step reads from the set after it
  std::vector<uint64_t> FAccept;  // per class: the character points it passes
  std::array<uint16_t, 256> FClassOf{};
  uint16_t FHighClass = 0;  // the class of the characters above 255
  int32_t FClasses = 0;

  // The cache of states: their sets (FWords words each), their rows of transitions per
  // class (each the row of the state it leads to, see Entry), whether the first token's
  // boundary is in them (at the first entry of their row) and an open-addressing index by
  // set.
  int32_t FMaxStates = 0;
  std::vector<uint64_t> FSets;
  std::vector<uint32_t> FNext;
  std::vector<uint8_t> FStartAt;
  std::vector<int32_t> FIndex;
  int32_t FEndState = -1;  // the state after the last character of a text
  int32_t FClears = 0;     // cache clearings in the current search
};

}  // namespace KYR_stringl::detail
