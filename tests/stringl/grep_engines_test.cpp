// TGrep against an independent engine, std::regex (ECMAScript), on the syntax both read
// alike: literals, ".", sets with ranges and negation, "*", "+" and "?" on one element,
// "^" first and "$" last. Whether a text holds a match is the same in every engine for
// this syntax (the engines differ only in which match they report), so every generated
// pattern must find a match in exactly the texts std::regex finds one in.
#include <gtest/gtest.h>

#include <random>
// GCC 12 reports std::function members inside <regex> as maybe uninitialized when it
// optimises with sanitizers: a known false positive in the library header.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#include <string>
#include <vector>

#include "KYR_stringl_grep.h"

namespace {

using KYR_runtime::String;

// Every text over {a, b, c} of up to MaxLength characters.
std::vector<std::string> AllTexts(size_t MaxLength) {
  std::vector<std::string> Texts{""};
  for (size_t From = 0; From < Texts.size(); ++From) {
    if (Texts[From].size() == MaxLength) continue;
    for (char C : {'a', 'b', 'c'}) Texts.push_back(Texts[From] + C);
  }
  return Texts;
}

// A pattern of one to four elements, each perhaps quantified, perhaps anchored.
std::string RandomPattern(std::mt19937& Rng) {
  static const char* const Elements[] = {"a", "b", "c", ".", "[ab]", "[^a]", "[b-c]"};
  static const char* const Quantifiers[] = {"", "", "*", "+", "?"};
  auto Pick = [&](size_t N) { return std::uniform_int_distribution<size_t>(0, N - 1)(Rng); };
  std::string P;
  if (Pick(4) == 0) P += '^';
  const size_t Count = 1 + Pick(4);
  for (size_t I = 0; I < Count; ++I) {
    P += Elements[Pick(std::size(Elements))];
    P += Quantifiers[Pick(std::size(Quantifiers))];
  }
  if (Pick(3) == 0) P += '$';
  return P;
}

TEST(GrepEngines, FindAMatchWhereStdRegexFindsOne) {
  const std::vector<std::string> Texts = AllTexts(5);
  std::mt19937 Rng(20261213);
  // The patterns of the end-of-text rule, and many generated ones.
  std::vector<std::string> Patterns{"b*$", "a?$", "[ab]*$", ".?$", "c*b*$", "^a*$", "a*b?$"};
  for (int I = 0; I < 1500; ++I) Patterns.push_back(RandomPattern(Rng));
  for (const std::string& P : Patterns) {
    const std::regex Reference(P, std::regex::ECMAScript);
    KYR_stringl::TGrep G;
    G.SetRegExp(KYR_runtime::Utf8ToString(P));
    for (const std::string& T : Texts) {
      int32_t Pos = 0;
      const bool Found = G.MatchString(KYR_runtime::Utf8ToString(T), Pos);
      ASSERT_EQ(Found, std::regex_search(T, Reference)) << P << " in \"" << T << "\"";
    }
  }
}

// The empty match after the last character: End = L, Start = L + 1, and nothing else
// about a search changes.
TEST(GrepEngines, TheEmptyMatchAfterTheLastCharacter) {
  const struct {
    const char* Pattern;
    const char16_t* Text;
    int32_t Start, End;
  } Cases[] = {
      {"b*$", u"xyz", 4, 3}, {"a?$", u"ab", 3, 2},     {"b*$", u"ab", 2, 2},
      {"b*$", u"", 1, 0},    {"x*y*$", u"xyzq", 5, 4},
  };
  for (const auto& C : Cases) {
    KYR_stringl::TGrep G;
    G.SetRegExp(KYR_runtime::Utf8ToString(C.Pattern));
    int32_t Pos = 0;
    ASSERT_TRUE(G.MatchString(C.Text, Pos)) << C.Pattern;
    EXPECT_EQ(G.MatchStartPos(), C.Start) << C.Pattern;
    EXPECT_EQ(G.MatchEndPos(), C.End) << C.Pattern;
  }
}

}  // namespace
