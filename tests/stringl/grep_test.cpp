#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "KYR_stringl_grep.h"
#include "TempDir.h"
#include "grep_reference.h"

using namespace KYR_runtime;

namespace {

using namespace KYR_stringl;
using grep_test::ReferenceMatcher;
using grep_test::TableMatcher;
using KYR_runtime::String;

std::string U8(const String& S) {
  return KYR_runtime::StringToUtf8(S);
}

// A TGrep that records errors instead of raising them.
struct Grep : TGrep {
  explicit Grep(const String& Pattern, bool Fold = false) {
    SetStopOnError(false);
    SetIgnoreCase(Fold);
    SetRegExp(Pattern);
  }
};

String Repeat(const String& S, int N) {
  String R;
  for (int I = 0; I < N; ++I) R += S;
  return R;
}

TEST(GrepCompile, ReportsErrorCodes) {
  struct Case {
    String Pattern;
    int32_t Error;
  } const Cases[] = {
      {u"", 0},
      {u"abc", 0},
      {u"[^]", 0},
      {u"a\\", 0},  // a trailing backslash stands for itself
      {u"()*", 0},
      {u"*a", 1},
      {u"$", 1},
      {u"+", 1},
      {u"?a", 1},
      {u"a^", 2},
      {u"(a^)", 2},
      {u"[a]^", 2},
      {u"(a)^", 2},
      {u"a$b", 3},
      {u"a$$", 3},
      {u"[]", 4},
      {u"[a^]", 5},
      {u"a]", 6},
      {u"]", 6},
      {u"[a", 6},  // pattern ends inside a set
      {u"[", 6},
      {u"[^", 6},
      {u"[a-", 6},
      {u"[a-]", 6},  // "]" is the other end of the range; the set stays open
      {u"[-a]", 7},
      {u"[a]-", 7},
      {u"[^-a]", 7},
      {u"a)", 8},
      {u")", 8},
      {u"(ab", 8},  // pattern ends inside a group
      {u"(", 8},
      {u"^*", 9},
      {u"a**", 9},
      {u"[a]*+", 9},
      {u"(ab)*?", 9},
      {u".??", 9},
      {Repeat(u"[a]", 64), 0},
      {Repeat(u"[a]", 65), greTooManyTokens},
      {Repeat(u"a.", 33), greTooManyTokens},
      {Repeat(u"[a]", 63) + u"ab*", greTooManyTokens},  // the quantifier's split needs token 65
      {Repeat(u"x", 255), 0},
      {Repeat(u"x", 256), greStringTooLong},
      {u"(" + Repeat(u"x", 255) + u")", 0},
      {u"(" + Repeat(u"x", 256) + u")", greStringTooLong},
      {u"[\u00FF]", 0},
      {u"[\u20AC]", greSetMemberTooHigh},
      {u"[a\\\u0100]", greSetMemberTooHigh},
      {u"[a-\u0100]", greSetMemberTooHigh},
      {u"\u20AC+", 0},  // literals may hold any character
  };
  for (const Case& C : Cases) {
    Grep G(C.Pattern);
    EXPECT_EQ(G.LastError(), C.Error) << U8(C.Pattern);
    EXPECT_EQ(G.CompileRegExp(C.Pattern), C.Error) << U8(C.Pattern);
    EXPECT_LE(G.NrOfRegExpTokens(), 64);
  }
}

// The error position names the character of the pattern as the user wrote it: a hex
// escape counts at its backslash and shifts what follows; a pattern that ends inside a
// set or group points past its end.
TEST(GrepCompile, ErrorPositionPointsIntoThePatternAsWritten) {
  struct Case {
    String Pattern;
    bool IgnoreCase;
    int32_t Error, Position;
  };
  const Case Cases[] = {
      {u"abc", false, 0, 0},
      {u"*a", false, 1, 1},
      {u"ab^", false, 2, 3},
      {u"a$b", false, 3, 3},
      {u"x[]", false, 4, 3},
      {u"[ab^]", false, 5, 4},
      {u"ab]", false, 6, 3},
      {u"[ab", false, 6, 4},
      {u"a[b]-", false, 7, 5},
      {u"(ab", false, 8, 4},
      {u"ab**", false, 9, 4},
      {u"\\#41**", false, 9, 6},  // "\\#41" is four characters that resolve to one
      {u"\\#41\\#42)", false, 8, 9},
      {u"\\#5C#41**", false, 9, 9},  // an escape that forms the next one
      {u"A\\B*+", true, 9, 5},       // folding keeps positions
      {u"[\u20AC]", false, greSetMemberTooHigh, 2},
  };
  for (const Case& C : Cases) {
    TGrep G;
    G.SetStopOnError(false);
    G.SetIgnoreCase(C.IgnoreCase);
    G.SetRegExp(C.Pattern);
    EXPECT_EQ(G.LastError(), C.Error) << U8(C.Pattern);
    EXPECT_EQ(G.ErrorPosition(), C.Position) << U8(C.Pattern);
  }
}

TEST(GrepCompile, OversizedPatternsKeepTheTokensBuiltSoFar) {
  Grep Many(Repeat(u"[a]", 70));
  EXPECT_EQ(Many.NrOfRegExpTokens(), 64);
  EXPECT_EQ(Many.RegExpToken(64).Action, taSet);

  Grep Long(u"a*" + Repeat(u"x", 300));
  EXPECT_EQ(Long.NrOfRegExpTokens(), 2);
  EXPECT_EQ(Long.RegExpToken(2).NumChars, 255);
}

// Action, NumChars and the string (or the members of a set) of every token.
std::string Describe(const TGrep& G) {
  std::string S;
  for (int32_t K = 1; K <= G.NrOfRegExpTokens(); ++K) {
    const TGrepToken T = G.RegExpToken(K);
    S += std::to_string(T.Action) + ":" + std::to_string(T.NumChars) + ":";
    String Data;
    if (T.NumChars < 0) {
      for (int C = 0; C < 256; ++C)
        if (T.Params[C] == u'*') Data.push_back(Char(C));
    } else {
      Data.assign(&T.Params[1], T.NumChars);
    }
    S += U8(Data) + " ";
  }
  return S;
}

TEST(GrepCompile, BuildsTokens) {
  struct Case {
    String Pattern;
    std::string Tokens;
  } const Cases[] = {
      {u"ab*", "0:1:a 5:1:b "},
      {u"abc+d", "0:2:ab 6:1:c 0:1:d "},
      {u"(ab)+", "6:2:ab "},
      {u"()*", "5:0: "},
      {u"x.?", "0:1:x 7:0: "},
      {u"[c-a]*", "5:-1:abc "},
      {u"[a-c-e]", "4:-1:abcde "},
      {u"[.*$]", "4:-1:$*. "},
      {u"^a$", "3:0: 0:1:a 2:0: "},
      {u"(ab)(cd)*", "0:2:ab 5:2:cd "},  // a second group is a token of its own
      {u"(ab)*(cd)", "5:2:ab 0:2:cd "},
      {u"(ab)-c", "0:2:ab 0:2:-c "},
      {u"[a]b", "4:-1:a 0:1:b "},
      {u"\\.\\*", "0:2:.* "},
      {u"a\\", "0:2:a\\ "},
      {u"\\#41\\#42", "0:2:AB "},
      {u"\\\\#41", "0:4:\\#41 "},  // an escaped backslash starts no hex escape
      {u"\\#5C#41", "0:1:A "},     // a produced backslash may start the next escape
      {u"[\\#41-\\#43]", "4:-1:ABC "},
      {u"(\\#41)", "0:1:A "},
  };
  for (const Case& C : Cases) EXPECT_EQ(Describe(Grep(C.Pattern)), C.Tokens) << U8(C.Pattern);

  // Hex escapes with fewer than two digits.
  const TGrepToken Zero = Grep(u"\\#zz").RegExpToken(1);
  EXPECT_EQ(Zero.NumChars, 1);
  EXPECT_EQ(Zero.Params[1], 0);
  EXPECT_EQ(Grep(u"a\\#").RegExpToken(1).Params[2], 0);
  EXPECT_EQ(Grep(u"a\\#7").RegExpToken(1).Params[2], 7);
}

TEST(GrepCompile, NegatedSetsFlipAllCodes) {
  const TGrepToken All = Grep(u"[^]").RegExpToken(1);
  EXPECT_EQ(All.Action, taSet);
  EXPECT_EQ(All.NumChars, -1);
  for (int C = 0; C < 256; ++C) EXPECT_EQ(All.Params[C], u'*') << C;

  const TGrepToken NotDigit = Grep(u"[^0-9]").RegExpToken(1);
  for (int C = 0; C < 256; ++C) EXPECT_EQ(NotDigit.Params[C] == u'*', C < '0' || C > '9') << C;
}

struct MatchCase {
  String Pattern;
  String Text;
  int32_t Start;  // SearchStartPos
  bool Found;
  int32_t MatchStart;
  int32_t MatchEnd;
};

void ExpectMatches(const std::vector<MatchCase>& Cases, bool Fold) {
  for (const MatchCase& C : Cases) {
    Grep G(C.Pattern, Fold);
    ASSERT_EQ(G.LastError(), 0) << U8(C.Pattern);
    G.SetSearchStartPos(C.Start);
    int32_t Pos = -1;
    const bool Found = G.MatchString(C.Text, Pos);
    const std::string Where = U8(C.Pattern) + " in " + U8(C.Text);
    EXPECT_EQ(Found, C.Found) << Where;
    if (!Found || !C.Found) continue;
    EXPECT_EQ(Pos, C.MatchStart) << Where;
    EXPECT_EQ(G.MatchStartPos(), C.MatchStart) << Where;
    EXPECT_EQ(G.MatchEndPos(), C.MatchEnd) << Where;
  }
}

TEST(GrepMatch, FindsFirstStartLazyInsideGreedyAtTheEnd) {
  ExpectMatches(
      {
          {u"abc", u"xxabcxx", 1, true, 3, 5},
          {u"abcd", u"abc", 1, false, 0, 0},
          {u"^abc", u"xabc", 1, false, 0, 0},
          {u"^abc", u"abcx", 1, true, 1, 3},
          {u"^abc", u"abcabc", 2, false, 0, 0},  // only the start position is tried
          {u"^", u"abc", 1, true, 1, 1},
          {u"abc$", u"xabc", 1, true, 2, 4},
          {u"abc$", u"abcx", 1, false, 0, 0},
          {u"^.*$", u"", 1, true, 1, 0},
          {u"ab*c", u"ac", 1, true, 1, 2},
          {u"ab+c", u"abbbc", 1, true, 1, 5},
          {u"ab+c", u"ac", 1, false, 0, 0},
          {u"colou?r", u"color", 1, true, 1, 5},
          {u"colou?r", u"my colour", 1, true, 4, 9},
          {u"[0-9]+", u"ab123cd", 1, true, 3, 5},
          {u"[^a-c]", u"abcd", 1, true, 4, 4},
          {u"(ab)*c", u"ababc", 1, true, 1, 5},
          {u"x(ab)*", u"xababz", 1, true, 1, 5},
          {u"x(ab)+y", u"xabay xaby", 1, true, 7, 10},
          {u"x.*", u"x", 1, true, 1, 1},
          {u"x.*", u"xyz", 1, true, 1, 3},      // greedy at the end
          {u"a.*b", u"xaxbxb", 1, true, 2, 4},  // lazy inside
          {u"a[0-9]*", u"a123b", 1, true, 1, 4},
          {u"a[0-9]*", u"ab", 1, true, 1, 1},
          {u"a[0-9]+b", u"a1a22b", 1, true, 3, 6},
          {u"ab?", u"abc", 1, true, 1, 2},
          {u"ab?", u"ac", 1, true, 1, 1},
          {u"a.?", u"a", 1, true, 1, 1},
          {u"a*b", u"xaab", 1, true, 2, 4},
          {u"a*$", u"xa", 1, true, 2, 2},
          {u"a*$", u"xyz", 1, true, 4, 3},  // the empty match after the last character
          {u"a*", u"xyz", 1, true, 1, 3},   // a lone repetition matches everything
          {u"a*", u"", 1, true, 1, 0},
          {u"a*", u"xyz", 4, false, 0, 0},
          {u".", u"", 1, false, 0, 0},
          {u"\\#41\\#42", u"xAB", 1, true, 2, 3},
          {u"abc", u"abcabc", 3, true, 4, 6},
          {u"abc", u"abcabc", 0, true, 1, 3},  // starts below 1 search from 1
          {u"abc", u"abcabc", -7, true, 1, 3},
          {u"abc", u"abc", 9, false, 0, 0},
          {u"\u20ACuro", u"x\u20ACuro", 1, true, 2, 5},
          {u"[^a]", u"a\u20AC", 1, true, 2, 2},  // high characters belong to negated sets
          {u"[^a]+", u"x\u20ACyab", 1, true, 1, 3},
          {u"[a-z]+", u"\u20ACab", 1, true, 2, 3},
          {u"[\u00E9]", u"caf\u00E9", 1, true, 4, 4},
      },
      false);
}

TEST(GrepMatch, IgnoreCaseFoldsPatternAndText) {
  ExpectMatches(
      {
          {u"ABC", u"xabc", 1, true, 2, 4},
          {u"abc", u"XABC", 1, true, 2, 4},
          {u"[A-C]+", u"xxBcA", 1, true, 3, 5},
          {u"x(AB)*", u"XaBab", 1, true, 1, 5},
          {u"\\#41", u"aA", 1, false, 0, 0},  // escapes are resolved after folding
          {u"\\#61", u"A", 1, true, 1, 1},
          {u"\u00C9", u"\u00E9", 1, false, 0, 0},  // only ASCII letters fold
      },
      true);

  Grep G(u"AbC");
  int32_t Pos = 0;
  EXPECT_FALSE(G.MatchString(u"abc", Pos));
  G.SetIgnoreCase(true);  // recompiles the stored pattern
  EXPECT_TRUE(G.MatchString(u"xABC", Pos));
  EXPECT_EQ(Pos, 2);
  EXPECT_EQ(G.RegExp(), u"AbC");
  G.SetIgnoreCase(false);
  EXPECT_FALSE(G.MatchString(u"abc", Pos));
}

TEST(GrepMatch, RecordsValidFromAndKeepsEndOnFailure) {
  Grep G(u"a.*b[0-9]");
  int32_t Pos = 0;
  ASSERT_TRUE(G.MatchString(u"xxaZZb7", Pos));
  // Tokens: a, .*, b, [0-9].
  const int32_t Expected[] = {3, 4, 6, 7};
  for (int K = 1; K <= 4; ++K) EXPECT_EQ(G.RegExpToken(K).ValidFrom, Expected[K - 1]) << K;
  EXPECT_EQ(G.MatchEndPos(), 7);

  EXPECT_FALSE(G.MatchString(u"nothing", Pos));
  EXPECT_EQ(G.MatchEndPos(), 7);

  G.SetRegExp(u"a.*b[0-9]");
  for (int K = 1; K <= 4; ++K) EXPECT_EQ(G.RegExpToken(K).ValidFrom, 0) << K;
}

TEST(GrepMatch, PatternWithoutTokensMatchesNothing) {
  Grep G(u"");
  int32_t Pos = 0;
  EXPECT_FALSE(G.MatchString(u"abc", Pos));
  EXPECT_FALSE(G.MatchString(u"", Pos));
}

TEST(GrepToken, IndexIsClamped) {
  Grep G(u"ab*");
  EXPECT_EQ(G.RegExpToken(0).Action, taNormal);
  EXPECT_EQ(G.RegExpToken(-3).Action, taNormal);
  EXPECT_EQ(G.RegExpToken(2).Action, taMult0);
  EXPECT_EQ(G.RegExpToken(99).Action, taMult0);

  // A new compilation leaves no trace of the old tokens.
  G.SetRegExp(u"");
  const TGrepToken T = G.RegExpToken(1);
  EXPECT_EQ(T.Action, taNormal);
  EXPECT_EQ(T.NumChars, 0);
  EXPECT_EQ(T.Params[1], 0);
}

TEST(GrepErrors, SetterRaisesWithComponentMessage) {
  TGrep G;
  EXPECT_TRUE(G.StopOnError());
  EXPECT_FALSE(G.IgnoreCase());
  EXPECT_EQ(G.SearchStartPos(), 1);
  G.SetName(u"Grep1");
  try {
    G.SetRegExp(u"[]");
    FAIL() << "no exception";
  } catch (const EKYRStringlError& E) {
    EXPECT_EQ(E.Message(), u"Component \"Grep1\": error in regular expression - empty set");
  }
  EXPECT_EQ(G.RegExp(), u"[]");
  EXPECT_EQ(G.LastError(), 4);
  EXPECT_EQ(G.NrOfRegExpTokens(), 1);

  EXPECT_THROW(G.SetRegExp(u"[\u20AC]"), KYR_kyrbase::EKYRError);
  EXPECT_EQ(G.LastError(), greSetMemberTooHigh);

  // Changing IgnoreCase recompiles without raising.
  G.SetRegExp(u"ok");
  EXPECT_EQ(G.CompileRegExp(u"a)"), 8);
  EXPECT_EQ(G.LastError(), 8);
  EXPECT_EQ(G.RegExp(), u"ok");
  G.SetStopOnError(false);
  G.SetRegExp(u"a)");
  G.SetStopOnError(true);
  EXPECT_NO_THROW(G.SetIgnoreCase(true));
  EXPECT_EQ(G.LastError(), 8);

  TGrep Unnamed;
  Unnamed.SetStopOnError(true);
  try {
    Unnamed.SetRegExp(u"a**");
    FAIL() << "no exception";
  } catch (const EKYRStringlError& E) {
    EXPECT_EQ(E.Message(),
              u"Component \"\": error in regular expression - *, ?, + have to be "
              u"applied to groups or sets only");
  }

  EXPECT_EQ(TGrep::ErrorMessage(0), u"no errors");
  EXPECT_EQ(TGrep::ErrorMessage(1), u"reg.exp. must not start with $, *, ?, or +");
  EXPECT_EQ(TGrep::ErrorMessage(13), u"");
  EXPECT_EQ(TGrep::ErrorMessage(-1), u"");
}

TEST(GrepPrint, WritesTokensAndErrorState) {
  kyr_test::TempDir Dir;
  struct Case {
    String Pattern;
    std::string File;
  } const Cases[] = {
      {u"^a[b-d]x*(yz)+.?$",
       "    taBol: \r\n taNormal: a\r\n    taSet: bcd\r\n  taMult0: (string) x\r\n"
       "  taMult1: (string) yz\r\n   taOpti: (anychar) \r\n    taEol: \r\nno errors\r\n"},
      {u"[0-2]*.", "  taMult0: (set) 012\r\ntaAnyByte: \r\nno errors\r\n"},
      {u"a$b", " taNormal: a\r\n    taEol: \r\nno character allowed after end of line\r\n"},
      {u"", "no errors\r\n"},
  };
  for (const Case& C : Cases) {
    Grep G(C.Pattern);
    G.PrintRegExp(Dir.FileS("tokens.txt"));
    EXPECT_EQ(Dir.Read("tokens.txt"), C.File) << U8(C.Pattern);
  }
  Grep G(u"abc");
  EXPECT_THROW(G.PrintRegExp(Dir.FileS("missing/tokens.txt")), KYR_runtime::EInOutError);
}

// --- Cross-check against direct transcriptions of the matching rules --------------------

// Text as one byte a character; false when it holds a character above 255.
bool AsBytes(const String& Text, std::string& Bytes) {
  Bytes.clear();
  for (const Char C : Text) {
    if (C > 255) return false;
    Bytes.push_back(static_cast<char>(C));
  }
  return true;
}

// G compiles its pattern to the tokens the model does, and the search of G in Text from
// Start gives the same result, positions and ValidFrom of every token as the model
// (ReferenceMatcher or TableMatcher).
template <typename Model>
void ExpectSameAs(TGrep& G, const String& Text, int32_t Start) {
  G.SetSearchStartPos(Start);
  int32_t Pos = 0;
  const bool Found = G.MatchString(Text, Pos);
  Model Ref(G, Text);
  int32_t RefStart = 0, RefEnd = 0;
  const bool RefFound = Ref.Search(Start, RefStart, RefEnd);
  const std::string Shown = Text.size() > 60 ? U8(Text.substr(0, 60)) + "..." : U8(Text);
  const std::string Where = U8(G.RegExp()) + " in \"" + Shown + "\" (length " +
                            std::to_string(Text.size()) + ") from " + std::to_string(Start) +
                            (G.IgnoreCase() ? " (ignore case)" : "");
  ASSERT_EQ(Ref.TokenDifference(G), "") << Where;
  ASSERT_EQ(Found, RefFound) << Where;
  if (Found) {
    ASSERT_EQ(Pos, RefStart) << Where;
    ASSERT_EQ(G.MatchEndPos(), RefEnd) << Where;
    for (int32_t K = 1; K <= G.NrOfRegExpTokens(); ++K)
      ASSERT_EQ(G.RegExpToken(K).ValidFrom, Ref.Valid()[K - 1]) << Where << " token " << K;
  }

  // The same text as bytes, where it has no character above 255, gives the same search.
  std::string Bytes;
  if (!AsBytes(Text, Bytes)) return;
  const int32_t EndBefore = G.MatchEndPos();
  Pos = 0;
  ASSERT_EQ(G.MatchLatin1(Bytes, Pos), Found) << Where << " (bytes)";
  ASSERT_EQ(G.MatchEndPos(), EndBefore) << Where << " (bytes)";
  if (!Found) return;
  ASSERT_EQ(Pos, RefStart) << Where << " (bytes)";
  for (int32_t K = 1; K <= G.NrOfRegExpTokens(); ++K)
    ASSERT_EQ(G.RegExpToken(K).ValidFrom, Ref.Valid()[K - 1]) << Where << " (bytes) token " << K;
}

// MatchAll finds what MatchString finds from SearchStartPos, and again after each match,
// in the text and in its bytes.
void ExpectAllAsRepeatedSearches(TGrep& G, const String& Text, int32_t Start) {
  const std::vector<TGrepMatch> Expected = grep_test::RepeatedSearches(G, Text, Start);
  const std::string Where =
      U8(G.RegExp()) + " in \"" + U8(Text) + "\" from " + std::to_string(Start);
  auto Same = [&](const std::vector<TGrepMatch>& Got) {
    ASSERT_EQ(Got.size(), Expected.size()) << Where;
    for (size_t I = 0; I < Got.size(); ++I) {
      EXPECT_EQ(Got[I].First, Expected[I].First) << Where << " match " << I;
      EXPECT_EQ(Got[I].Last, Expected[I].Last) << Where << " match " << I;
    }
  };
  std::vector<TGrepMatch> Got{{99, 99}};  // cleared first
  EXPECT_EQ(G.MatchAll(Text, Got), Expected.size());
  Same(Got);
  EXPECT_EQ(G.SearchStartPos(), Start) << Where;
  std::string Bytes;
  if (!AsBytes(Text, Bytes)) return;
  EXPECT_EQ(G.MatchAllLatin1(Bytes, Got), Expected.size());
  Same(Got);
}

void ExpectSameAsReference(TGrep& G, const String& Text, int32_t Start) {
  ExpectSameAs<ReferenceMatcher>(G, Text, Start);
}

// A pattern of one to MaxPieces elements over a few letters, sets and groups, about half
// of them quantified, sometimes anchored.
String RandomPattern(std::mt19937& Rng, int MaxPieces) {
  auto Pick = [&](std::initializer_list<const char16_t*> L) {
    return String(L.begin()[Rng() % L.size()]);
  };
  String Pattern = Rng() % 6 == 0 ? u"^" : u"";
  const int Pieces = 1 + static_cast<int>(Rng() % MaxPieces);
  for (int I = 0; I < Pieces; ++I) {
    Pattern += Pick({u"a", u"b", u"ab", u"A", u".", u"[ab]", u"[^a]", u"[a-c]", u"(ab)", u"()",
                     u"(ba)", u"\\#61", u"x", u"[acegx]", u"[^ac]", u"(aab)"});
    if (Rng() % 2) Pattern += Pick({u"*", u"+", u"?"});
  }
  if (Rng() % 6 == 0) Pattern += u"$";
  return Pattern;
}

TEST(GrepMatch, AgreesWithBothModelsOnRandomPatterns) {
  std::mt19937 Rng(20240607);
  for (int Round = 0; Round < 4000; ++Round) {
    Grep G(RandomPattern(Rng, 5), Rng() % 4 == 0);
    if (G.LastError() != 0) continue;
    for (int T = 0; T < 8; ++T) {
      String Text;
      const int Len = Rng() % 10 == 0 ? 30 + Rng() % 20 : Rng() % 12;
      for (int I = 0; I < Len; ++I) Text.push_back(u"aabbcxA\u00E9\u20AC"[Rng() % 9]);
      const int32_t Start = static_cast<int32_t>(Rng() % (Len + 3)) - 1;
      ExpectSameAsReference(G, Text, Start);
      ExpectSameAs<TableMatcher>(G, Text, Start);
      ExpectAllAsRepeatedSearches(G, Text, Start);
      if (HasFatalFailure()) return;
    }
  }
}

TEST(GrepMatchAll, ListsEveryMatchOfALine) {
  struct Case {
    const char16_t* Pattern;
    const char16_t* Text;
    int32_t Start;
    std::vector<std::pair<int32_t, int32_t>> Matches;
  };
  const Case Cases[] = {
      {u"[0-9]+", u"a1 22 333", 1, {{2, 2}, {4, 5}, {7, 9}}},
      {u"[0-9]+", u"a1 22 333", 3, {{4, 5}, {7, 9}}},
      {u"[0-9]+", u"none", 1, {}},
      // Runs across the blocks the set is tested in, and up to the end of the text.
      {u"[a-c]+",
       u"xaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaby ccccccccccccccccc",
       1,
       {{2, 50}, {53, 69}}},
      {u"[^ ]", u"a b", 1, {{1, 1}, {3, 3}}},
      // Empty matches move on by one position; none is reported after the last character.
      {u"x?", u"ab", 1, {{1, 0}, {2, 1}}},
      {u"x?", u"", 1, {{1, 0}}},
      {u"c$", u"abcc", 1, {{4, 4}}},
      {u"^a", u"aaa", 1, {{1, 1}}},
      // Inside a pattern a repetition is lazy; at its end it is greedy.
      {u"a.*b", u"ab ab", 1, {{1, 2}, {4, 5}}},
      {u"a.*", u"ab ab", 1, {{1, 5}}},
      // A character above 255 in the pattern.
      {u"\u20AC+", u"1\u20AC\u20AC 2\u20AC", 1, {{2, 3}, {6, 6}}},
  };
  for (const Case& C : Cases) {
    Grep G(C.Pattern);
    G.SetSearchStartPos(C.Start);
    std::vector<TGrepMatch> Got;
    G.MatchAll(C.Text, Got);
    std::vector<std::pair<int32_t, int32_t>> Pairs;
    for (const TGrepMatch& M : Got) Pairs.emplace_back(M.First, M.Last);
    EXPECT_EQ(Pairs, C.Matches) << U8(C.Pattern) << " in " << U8(C.Text);
    ExpectAllAsRepeatedSearches(G, C.Text, C.Start);
  }
}

TEST(GrepMatchAll, BytesAboveAsciiAreLatin1Characters) {
  // Byte 0xE9 is é: a member of [^a-z] and of [\#E0-\#FF], and never the euro sign.
  Grep Accents(u"[\\#E0-\\#FF]+");
  std::vector<TGrepMatch> Got;
  EXPECT_EQ(Accents.MatchAllLatin1("caf\xE9 \xE9t\xE9", Got), 3u);
  Grep Euro(u"\u20AC");
  int32_t Pos = 0;
  EXPECT_FALSE(Euro.MatchLatin1("\xAC \x80 \x20\xAC", Pos));
  Grep NotLetter(u"[^a-z]", true);
  ASSERT_TRUE(NotLetter.MatchLatin1("abc\xE9", Pos));
  EXPECT_EQ(Pos, 4);
}

TEST(GrepRequiredLiteral, NamesTheLongestLiteralEveryMatchHolds) {
  const struct {
    const char16_t* Pattern;
    bool Fold;
    const char16_t* Literal;
  } Cases[] = {
      {u"user.*failed", false, u"failed"},
      {u"(ab)+x", false, u"ab"},
      {u"ab*", false, u"a"},
      {u"a*", false, u""},
      {u"[0-9]+", false, u""},
      {u"(abc)?d", false, u"d"},
      {u"Error", true, u"error"},
  };
  for (const auto& C : Cases) {
    const Grep G(C.Pattern, C.Fold);
    EXPECT_EQ(G.RequiredLiteral(), C.Literal) << StringToUtf8(C.Pattern);
  }
  // Random patterns: whenever a text matches, its (folded) text holds the literal.
  std::mt19937 Rng(20261212);
  for (int Round = 0; Round < 3000; ++Round) {
    Grep G(RandomPattern(Rng, 5), Rng() % 4 == 0);
    if (G.LastError() != 0) continue;
    const String Literal = G.RequiredLiteral();
    for (int T = 0; T < 8; ++T) {
      String Text;
      const int Len = static_cast<int>(Rng() % 14);
      for (int I = 0; I < Len; ++I) Text.push_back(u"aabbcxAB"[Rng() % 8]);
      int32_t Pos = 0;
      if (!G.MatchString(Text, Pos)) continue;
      if (G.IgnoreCase())
        for (Char& C : Text) C = C >= u'A' && C <= u'Z' ? Char(C + 32) : C;
      ASSERT_NE(Text.find(Literal), String::npos) << StringToUtf8(G.RegExp());
    }
  }
}

// The byte scan callers run before matching: first occurrence from a start offset, ASCII
// letters in either case under IgnoreCase and nothing else folded; cross-checked against
// a plain search at every offset of texts that straddle its sixteen-byte blocks.
TEST(GrepFindLiteralBytes, FindsTheFirstOccurrenceAsTGrepFoldsCase) {
  constexpr size_t None = std::string_view::npos;
  const struct {
    std::string_view Text;
    size_t From;
    std::string_view Needle;
    bool Blind;
    size_t Found;
  } Cases[] = {
      {"an error, then ERROR", 0, "error", false, 3},
      {"an error, then ERROR", 4, "error", false, None},
      {"an error, then ERROR", 4, "error", true, 15},
      {"an ErRoR", 0, "ERROR", true, 3},   // the needle's case does not matter either
      {"a\xC9t\xE9", 0, "\xE9", true, 3},  // bytes above 127 only match themselves
      {"[x{x", 0, "{", true, 2},           // "[" is no "{" in another case
      {"@`", 0, "`", true, 1},
      {"abc", 0, "", false, 0},
      {"abc", 3, "", false, 3},
      {"abc", 4, "", false, None},
      {"ab", 0, "abc", false, None},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(FindLiteralBytes(C.Text, C.From, C.Needle, C.Blind), C.Found)
        << C.Text << " / " << C.Needle << " from " << C.From;

  std::mt19937 Rng(4711);
  for (int Round = 0; Round < 400; ++Round) {
    std::string Text, Needle;
    const int Len = static_cast<int>(Rng() % 70), NLen = 1 + static_cast<int>(Rng() % 4);
    for (int I = 0; I < Len; ++I) Text += "abAB\x80-"[Rng() % 6];
    for (int I = 0; I < NLen; ++I) Needle += "abAB\x80-"[Rng() % 6];
    const bool Blind = Rng() % 2 == 0;
    auto Fold = [&](std::string S) {
      for (char& Ch : S)
        if (Blind && Ch >= 'A' && Ch <= 'Z') Ch = static_cast<char>(Ch + 32);
      return S;
    };
    for (size_t From = 0; From <= Text.size(); ++From)
      ASSERT_EQ(FindLiteralBytes(Text, From, Needle, Blind), Fold(Text).find(Fold(Needle), From))
          << Text << " / " << Needle << " from " << From << (Blind ? " blind" : "");
  }
}

// Nested lazy repetitions take exponentially many plain tries; the results must not
// change when the search switches to remembering failed tries.
TEST(GrepMatch, NestedRepetitionsStayCorrect) {
  const String As = Repeat(u"a", 24);
  struct Case {
    String Pattern;
    String Text;
  } const Cases[] = {
      {u"a*a*a*a*b", As},  {u"a*a*a*a*b", As + u"b"},       {u"[a]*(a)*a?a*c", As + u"c" + As},
      {u"(aa)*a*.*b", As}, {u"x.*y.*z", Repeat(u"xy", 20)},
  };
  for (const Case& C : Cases) {
    Grep G(C.Pattern);
    ExpectSameAsReference(G, C.Text, 1);
  }

  // Far beyond what plain backtracking finishes.
  Grep G(u"a*a*a*a*a*a*a*a*a*a*a*a*b");
  int32_t Pos = 0;
  EXPECT_FALSE(G.MatchString(Repeat(u"a", 400), Pos));
  ASSERT_TRUE(G.MatchString(Repeat(u"a", 400) + u"b", Pos));
  EXPECT_EQ(Pos, 1);
  EXPECT_EQ(G.MatchEndPos(), 401);
}

// A repetition of any character that failed from q fails from every later position; a
// later path may reach it at an earlier position, where it must still try up to q - 1.
// Here "(xyx)?" taken reaches ".*" at 5 first, "x?" taken then reaches it at 3.
TEST(GrepMatch, RepetitionReachedAgainAtAnEarlierPosition) {
  const String Pattern = u"x?(xyx)?y.*[xy]c";
  const String Texts[] = {u"xyxyc", u"zxyxyc", u"xyxyxyc", Repeat(u"xyxy", 300) + u"c",
                          Repeat(u"xyxy", 300) + u"xyc"};
  for (const String& Text : Texts) {
    Grep G(Pattern);
    ExpectSameAsReference(G, Text, 1);
  }
  Grep G(Pattern);
  int32_t Pos = 0;
  ASSERT_TRUE(G.MatchString(u"xyxyc", Pos));
  EXPECT_EQ(Pos, 1);
  EXPECT_EQ(G.RegExpToken(4).ValidFrom, 3);
}

// --- Long texts ------------------------------------------------------------------------
// A failed search tries every start position, and from each one the repetitions walk
// the rest of the text again; the search then remembers failures across start positions.
// These texts are long enough for that, and the results must stay those of the models.

TEST(GrepLongText, SingleRepetitionsAgreeWithThePlainModel) {
  const String As = Repeat(u"a", 1000);
  const String Patterns[] = {u"a*b", u"a+b", u"[^b]*b", u"(aa)*b", u"x?a*b", u"a*[bc]a"};
  const String Texts[] = {As, As + u"b", As + u"b" + As, u"b" + As, As + u"ca" + As};
  for (const String& Pattern : Patterns) {
    for (const String& Text : Texts) {
      Grep G(Pattern);
      for (const int32_t Start : {1, 700}) {
        ExpectSameAsReference(G, Text, Start);
        if (HasFatalFailure()) return;
      }
    }
  }
}

// Nested repetitions and chains of optional units, far beyond plain backtracking.
TEST(GrepLongText, NestedRepetitionsAgreeWithTheTableModel) {
  constexpr int N = 4000;
  const String As = Repeat(u"a", N);
  const String Optional63 = Repeat(u"a?", 63) + u"b";
  const String Patterns[] = {u"a*a*a*a*b",  Optional63,           u"a?a?a*a?b", u"(ab)*a?(ab)+c",
                             u"a.*a?a?.*b", u"[ab]*b?a+b?(ba)*c", u"^a*a*b",    u"a+a?a+[^a]?$"};
  const String Texts[] = {As,
                          As + u"b",
                          As + u"b" + As,
                          Repeat(u"ab", N / 2) + u"c",
                          Repeat(u"ab", N / 2) + u"a" + Repeat(u"ab", N / 2),
                          Repeat(u"aaab", N / 4)};
  for (const String& Pattern : Patterns) {
    for (const bool Fold : {false, true}) {
      Grep G(Pattern, Fold);
      for (const String& Text : Texts) {
        for (const int32_t Start : {1, 3, N / 2}) {
          ExpectSameAs<TableMatcher>(G, Text, Start);
          if (HasFatalFailure()) return;
        }
      }
    }
  }

  // The first start that works: 63 optional units take the last 63 letters a.
  Grep G(Optional63);
  int32_t Pos = 0;
  ASSERT_TRUE(G.MatchString(As + u"b", Pos));
  EXPECT_EQ(Pos, N - 62);
  EXPECT_EQ(G.MatchEndPos(), N + 1);
  EXPECT_EQ(G.RegExpToken(2).ValidFrom, N - 61);
}

TEST(GrepLongText, RandomPatternsAgreeWithTheTableModel) {
  std::mt19937 Rng(77);
  for (int Round = 0; Round < 300; ++Round) {
    Grep G(RandomPattern(Rng, 7), Rng() % 4 == 0);
    if (G.LastError() != 0) continue;
    for (int T = 0; T < 3; ++T) {
      // Long runs of one letter with rare others, where repetitions fail late.
      String Text;
      const int Len = 1000 + static_cast<int>(Rng() % 3000);
      const Char Run = u"aab"[Rng() % 3];
      for (int I = 0; I < Len; ++I) Text.push_back(Rng() % 200 == 0 ? u"abcxA"[Rng() % 5] : Run);
      const int32_t Start = Rng() % 3 == 0 ? Len - static_cast<int32_t>(Rng() % 40)
                                           : static_cast<int32_t>(Rng() % 50) - 1;
      ExpectSameAs<TableMatcher>(G, Text, Start);
      if (HasFatalFailure()) return;
    }
  }
}

// Long stretches where every start fails, with characters above 255 (members of negated
// sets only), case folding, anchors, an empty group and starts up to the end of the text.
TEST(GrepLongText, WideCharactersAndAnchorsAgreeWithTheTableModel) {
  std::mt19937 Rng(99);
  const String Patterns[] = {u"[^a]*\u00E9?b", u"a*[^b]+A",    u"^a*.?[^x]+c$",
                             u"()a?a?a?.*b",   u"(ab)*[^c]+c", u"a+a+B"};
  for (const String& Pattern : Patterns) {
    for (const bool Fold : {false, true}) {
      Grep G(Pattern, Fold);
      for (int T = 0; T < 4; ++T) {
        String Text;
        const int Len = 2000 + static_cast<int>(Rng() % 2000);
        for (int I = 0; I < Len; ++I)
          Text.push_back(Rng() % 300 == 0 ? u"bcB\u20AC\u00E9"[Rng() % 5] : u"a\u20AC"[T % 2]);
        for (const int32_t Start : {1, 2, Len - 3, Len + 1}) {
          ExpectSameAs<TableMatcher>(G, Text, Start);
          if (HasFatalFailure()) return;
        }
      }
    }
  }
}

}  // namespace
