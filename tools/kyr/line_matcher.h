// A quick matcher for `kyr grep`: runs a compiled TGrep pattern over lines of ASCII bytes
// with the same results as TGrep::MatchString, without converting the line to a String.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "KYR_stringl_grep.h"

namespace kyr_tool {

class LineMatcher {
 public:
  // Takes the tokens of G's compiled pattern (G must hold a pattern without error).
  explicit LineMatcher(const KYR_stringl::TGrep& G);

  enum class Result { NoMatch, Match, GaveUp };

  // Searches Line (L bytes, all below 0x80, already lower-cased when the pattern ignores
  // case) from position Start (1-based) as TGrep::MatchString does, and on a match sets
  // First and Last to the match's first and last position. Gives up, leaving the line to
  // TGrep, when the search takes far more steps than the line has characters.
  Result Match(const unsigned char* Line, int32_t L, int32_t Start, int32_t& First, int32_t& Last);

  // The longest literal every matching line must contain (empty when there is none), as
  // characters of the compiled (possibly lower-cased) pattern.
  [[nodiscard]] KYR_runtime::String RequiredLiteral() const;

 private:
  struct Token {
    KYR_stringl::TGrepTokenAct Act;
    int32_t N;                 // literal length; for a repetition the unit: -1 set, 0 any, n string
    KYR_runtime::String Text;  // a literal or string unit
    std::array<bool, 128> Member{};  // a set or set unit, over ASCII
  };

  bool Try(size_t K, int32_t P);
  [[nodiscard]] bool TextAt(const Token& T, int32_t P) const;
  [[nodiscard]] bool UnitAt(const Token& T, int32_t P) const;
  [[nodiscard]] int32_t UnitLength(const Token& T) const { return T.N > 0 ? T.N : 1; }
  [[nodiscard]] int32_t FinalEnd(const Token& T, int32_t P) const;
  [[nodiscard]] int32_t NextCandidate(int32_t P) const;

  std::vector<Token> FTokens;
  std::vector<int32_t> FValidFrom;
  const unsigned char* FLine = nullptr;
  int32_t FL = 0;
  int32_t FEnd = 0;
  int64_t FBudget = 0;
};

}  // namespace kyr_tool
