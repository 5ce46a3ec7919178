// Words, tokens, lines, scrambling, quoted names, parameters, uuencoding, tags.
#include <gtest/gtest.h>

#include <set>

#include "KYR_stringl_words.h"

using namespace KYR_runtime;

namespace {

using namespace KYR_stringl;

// Converts to UTF-8 both for failure messages and for comparisons whose failures should print as
// text.
std::string U8(const String& S) {
  return StringToUtf8(S);
}

// --- Words -------------------------------------------------------------------------------

// Restores the process-wide separators after a test that changes them.
class WordSepsTest : public ::testing::Test {
 protected:
  // WordSeps is shared by the whole process. Tests that Include or Exclude characters depend on
  // this reset, or later tests would see the changed set.
  void TearDown() override { WordSeps = DefaultWordSeps; }
};

// Codes 0 to 255 must match the listed members exactly. Codes above 255 never belong, even those
// whose low byte is a member, such as 0x100 plus a blank.
TEST(WordSeps, HoldsExactlyTheDefaultSeparators) {
  const std::set<int> Members = {0,  10, 13, 32, 34, 35, 37, 39, 40, 41, 42, 43,  44,
                                 45, 46, 47, 58, 59, 60, 61, 62, 91, 92, 93, 123, 125};
  EXPECT_EQ(WordSeps, DefaultWordSeps);
  for (int C = 0; C < 256; ++C)
    EXPECT_EQ(WordSeps.Contains(static_cast<Char>(C)), Members.count(C) == 1) << C;
  for (Char C : {Char(256), Char(0x100 + ' '), Char(0xFF0C), Char(0xFFFF)})
    EXPECT_FALSE(WordSeps.Contains(C)) << int(C);
}

// A word counts only when it has at least two characters and a separator follows it, so a final
// word with no separator after it is not counted. Code 0 is a separator, and the row that uses it
// passes an explicit length. After the Include, a tab ends words; after the Exclude, "ab cd" is a
// single word that the tab ends.
TEST_F(WordSepsTest, CountWords) {
  const struct {
    String S;
    int32_t Expected;
  } Cases[] = {
      {u"", 0},
      {u"a b", 0},  // one-character words never count
      {u"abc", 0},  // not ended by a separator
      {u"abc ", 1},
      {u"ab cd ", 2},
      {u"hello world\n", 2},
      {u"ab\tcd ", 1},  // a tab is no separator
      {u"x!y$z ", 1},
      {u"(ab)+[cd]{ef}", 3},
      {u"\u0100\u0101 ", 1},  // characters above 255 are word characters
      {String(u"ab,\0cd\0", 7), 2},
  };
  for (const auto& C : Cases) EXPECT_EQ(CountWords(C.S), C.Expected) << U8(C.S);
  WordSeps.Include('\t');
  EXPECT_EQ(CountWords(u"ab\tcd "), 2);
  WordSeps.Exclude(' ');
  EXPECT_EQ(CountWords(u"ab cd\t"), 1);
}

// In "say hello, world" every position inside "hello" returns it with Start 5 and End 9. A
// position on a separator returns that single character, with Start and End equal to the position.
// Positions outside 1..16 return empty text with both set to 0. The overload without Start and End
// must return the same word.
TEST_F(WordSepsTest, ExtractWordFromString) {
  const String S = u"say hello, world";
  const struct {
    int32_t Pos;
    const char16_t* Word;
    int32_t Start, End;
  } Cases[] = {
      {7, u"hello", 5, 9}, {5, u"hello", 5, 9}, {9, u"hello", 5, 9},    {10, u",", 10, 10},
      {4, u" ", 4, 4},     {1, u"say", 1, 3},   {16, u"world", 12, 16}, {0, u"", 0, 0},
      {17, u"", 0, 0},     {-3, u"", 0, 0},
  };
  for (const auto& C : Cases) {
    // Preset to -1 so that the checks prove the call writes both outputs, zeros included.
    int32_t Start = -1;
    int32_t End = -1;
    EXPECT_EQ(U8(ExtractWordFromString(S, C.Pos, Start, End)), U8(C.Word)) << C.Pos;
    EXPECT_EQ(Start, C.Start) << C.Pos;
    EXPECT_EQ(End, C.End) << C.Pos;
    EXPECT_EQ(ExtractWordFromString(S, C.Pos), C.Word) << C.Pos;
  }
  // Letters above 255 are word characters, so the word with Ł is taken whole, up to the period.
  EXPECT_EQ(ExtractWordFromString(u"a \u0141\u00F3d\u017A.", 4), u"\u0141\u00F3d\u017A");
  WordSeps.Include('o');
  // With 'o' now a separator, position 7 lies in "hell", which ends before the o.
  EXPECT_EQ(ExtractWordFromString(S, 7), u"hell");
}

// --- Fields, tokens, lines ---------------------------------------------------------------

TEST(ExtractSubString, Fields) {
  // Index is 0-based. A missing field, a negative index, or an empty delimiter with an Index above
  // 0 gives empty text, and fields between adjacent delimiters are kept empty. The delimiter
  // matches regardless of case, so "X" splits "axXb". Both the text and the delimiter end at code
  // 0, so "a;b", code 0, ";c" has only two fields, and ";", code 0, "x" acts as ";".
  const struct {
    String S;
    int32_t Index;
    String Delim;
    const char16_t* Expected;
  } Cases[] = {
      {u"a;b;c", 0, u";", u"a"},
      {u"a;b;c", 1, u";", u"b"},
      {u"a;b;c", 2, u";", u"c"},
      {u"a;b;c", 3, u";", u""},
      {u"a;b;c", -1, u";", u""},
      {u"a;;c", 1, u";", u""},
      {u"a;;c", 2, u";", u"c"},
      {u";b", 0, u";", u""},
      {u";b", 1, u";", u"b"},
      {u"a;", 1, u";", u""},
      {u"", 0, u";", u""},
      {u"ab<>cd<>ef", 1, u"<>", u"cd"},
      {u"ab<>cd<>ef", 2, u"<>", u"ef"},
      {u"axXb", 1, u"x", u""},                // a field beginning with the delimiter, any case
      {String(u"a;b\0;c", 6), 2, u";", u""},  // the text ends at NUL
      {String(u"a;b\0;c", 6), 1, u";", u"b"},
      {u"a;b", 1, String(u";\0x", 3), u"b"},
      {u"abc", 0, u"", u"abc"},
      {u"abc", 1, u"", u""},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(U8(ExtractSubString(C.S, C.Index, C.Delim)), U8(C.Expected))
        << U8(C.S) << " " << C.Index << " " << U8(C.Delim);
}

// Every delimiter splits, so n delimiters give n+1 tokens, and empty text gives one empty token.
// "::" matches only as a whole, so a lone ":" stays inside its token.
TEST(Tokenize, SplitsKeepingEmptyTokens) {
  const struct {
    const char16_t* S;
    const char16_t* Delim;
    std::vector<String> Expected;
  } Cases[] = {
      {u"a,,b", u",", {u"a", u"", u"b"}},
      {u"a,", u",", {u"a", u""}},
      {u",", u",", {u"", u""}},
      {u"", u",", {u""}},
      {u"a,b", u"", {u"a,b"}},
      {u"a::b:c", u"::", {u"a", u"b:c"}},
  };
  for (const auto& C : Cases) {
    // Prefilled with seven "old" entries to show that Tokenize replaces the array's contents
    // instead of appending to them.
    TOpenStringArray Tokens(7, u"old");
    EXPECT_EQ(Tokenize(C.S, C.Delim, Tokens), static_cast<int32_t>(C.Expected.size())) << U8(C.S);
    EXPECT_EQ(Tokens, C.Expected) << U8(C.S);
  }
}

// Of 151 fields, the first 99 are split off, and the hundredth token holds the unsplit rest from
// t99 on, commas included. The overload with an escape keeps the same limit.
TEST(Tokenize, StopsAtOneHundredTokens) {
  String S = u"t0";
  for (int I = 1; I <= 150; ++I) S += u"," + Utf8ToString("t" + std::to_string(I));
  String Rest = u"t99";
  for (int I = 100; I <= 150; ++I) Rest += u"," + Utf8ToString("t" + std::to_string(I));
  for (bool WithEscape : {false, true}) {
    TOpenStringArray Tokens;
    const int32_t N = WithEscape ? Tokenize(S, u",", u'\\', Tokens) : Tokenize(S, u",", Tokens);
    ASSERT_EQ(N, 100);
    ASSERT_EQ(Tokens.size(), 100u);
    EXPECT_EQ(Tokens[0], u"t0");
    EXPECT_EQ(Tokens[98], u"t98");
    EXPECT_EQ(Tokens[99], Rest);
  }
}

// An escape before a delimiter keeps the delimiter in the token, for multi-character delimiters
// too, and a doubled escape yields one escape character. The caller chooses the escape character,
// as the '|' row shows.
TEST(Tokenize, EscapeCharacter) {
  const struct {
    const char16_t* S;
    const char16_t* Delim;
    Char Esc;
    std::vector<String> Expected;
  } Cases[] = {
      {u"a\\,b,c", u",", u'\\', {u"a,b", u"c"}},
      {u"a\\\\b,c", u",", u'\\', {u"a\\b", u"c"}},
      {u"\\\\\\\\", u",", u'\\', {u"\\\\"}},
      {u"x\\;;y\\;;", u";;", u'\\', {u"x;;y;;"}},
      {u"x\\;;y;;z", u";;", u'\\', {u"x;;y", u"z"}},
      {u",a", u",", u'\\', {u"", u"a"}},
      {u"a|,b,c", u",", u'|', {u"a,b", u"c"}},
      {u"a\\\\b", u"", u'\\', {u"a\\b"}},  // no delimiter: only pairs are undone
  };
  for (const auto& C : Cases) {
    TOpenStringArray Tokens;
    EXPECT_EQ(Tokenize(C.S, C.Delim, C.Esc, Tokens), static_cast<int32_t>(C.Expected.size()))
        << U8(C.S);
    EXPECT_EQ(Tokens, C.Expected) << U8(C.S);
  }
}

// Each row reads line after line from position 1, and End reports that the text is used up. Modes
// 0 and 1 take CR LF as one break. Mode 2 breaks at CR and at LF separately, which leaves an empty
// line between them. Mode 3 breaks only at LF CR and drops a CR LF pair; mode 4 does the reverse.
// Modes 7 and -1 drop control characters, tab included. Reads after the end give empty text with
// End true.
TEST(ReadLnString, LineBreakModes) {
  struct Line {
    const char16_t* Text;
    bool End;
  };
  const struct {
    const char16_t* S;
    int32_t Mode;
    std::vector<Line> Lines;
  } Cases[] = {
      {u"ab\r\ncd", 4, {{u"ab", false}, {u"cd", true}, {u"", true}}},
      {u"ab\r\ncd", 0, {{u"ab", false}, {u"cd", true}}},
      {u"ab\r\ncd", 1, {{u"ab", false}, {u"cd", true}}},
      {u"ab\r\ncd", 2, {{u"ab", false}, {u"", false}, {u"cd", true}}},
      {u"ab\r\ncd", 3, {{u"abcd", true}}},
      {u"ab\n\rcd", 3, {{u"ab", false}, {u"cd", true}}},
      {u"ab\n\rcd", 4, {{u"abcd", true}}},
      {u"a\tb\r\nc\x01", 7, {{u"abc", true}, {u"", true}}},
      {u"a\tb\r\nc", -1, {{u"abc", true}}},
      {u"ab\n", 0, {{u"ab", false}, {u"", true}}},
      {u"\n\n", 0, {{u"", false}, {u"", false}, {u"", true}}},
      {u"", 2, {{u"", true}}},
  };
  for (const auto& C : Cases) {
    int32_t Pos = 1;
    for (size_t I = 0; I < C.Lines.size(); ++I) {
      // Preset to the opposite of the expected value, so that each read must set End.
      bool End = !C.Lines[I].End;
      EXPECT_EQ(U8(ReadLnString(C.S, Pos, End, C.Mode)), U8(C.Lines[I].Text))
          << U8(C.S) << " mode " << C.Mode << " line " << I;
      EXPECT_EQ(End, C.Lines[I].End) << U8(C.S) << " mode " << C.Mode << " line " << I;
    }
  }
  int32_t Pos = 1;
  bool End = true;
  EXPECT_EQ(ReadLnString(u"ab\r\ncd", Pos, End, 4), u"ab");
  EXPECT_EQ(Pos, 5);  // after the line feed
  // A Pos below 1 starts reading at 1. After the final LF, Pos is one past the text's length.
  Pos = -4;
  EXPECT_EQ(ReadLnString(u"xy\n", Pos, End, 0), u"xy");
  EXPECT_EQ(Pos, 4);
}

// --- Scrambling ----------------------------------------------------------------------------

String AllCodes() {
  String S;
  for (int C = 0; C < 256; ++C) S.push_back(static_cast<Char>(C));
  return S;
}

// InitScramble fixes both tables and the shared generator from a single seed. The output is a
// permutation of all 256 codes, DeScramble inverts it in both orders, and code 0 maps to itself
// under both seeds tested.
TEST(Scramble, TablesArePermutationsFixedBySeed) {
  InitScramble(DefaultScrambleSeed);
  const String Codes = AllCodes();
  const String Enc = Scramble(Codes);
  // The tables of the default seed are what stored scrambled text depends on.
  EXPECT_EQ(Enc.substr(0, 9), String({0, 212, 153, 210, 147, 180, 220, 47, 143}));
  EXPECT_EQ(Enc[255], 60);
  EXPECT_EQ(Scramble(u"Hello"), String({76, 228, 36, 36, 81}));
  // Pins the generator state that the default seed leaves behind after the table build.
  EXPECT_EQ(RandSeed, 999534204u);

  EXPECT_EQ(std::set<Char>(Enc.begin(), Enc.end()).size(), 256u);
  EXPECT_EQ(DeScramble(Enc), Codes);
  EXPECT_EQ(Scramble(DeScramble(Codes)), Codes);
  EXPECT_EQ(Scramble(u""), u"");

  InitScramble(1234);
  const String Other = Scramble(Codes);
  EXPECT_NE(Other, Enc);
  EXPECT_EQ(Other[0], 0);
  // Reseeding with 1234 and then drawing must replay the same draw, since the seed also fixes the
  // generator.
  const double Next = Random();
  InitScramble(1234);
  EXPECT_EQ(Scramble(Codes), Other);
  EXPECT_EQ(Random(), Next);  // the seed also fixes the generator
  EXPECT_EQ(DeScramble(Other), Codes);
  // A code above 255 never indexes past the tables; it is read by its low 8 bits.
  EXPECT_EQ(Scramble(u"\u0141\uFFFF"), Scramble(u"\u0041\u00FF"));
  // The tables are process-wide, so the default seed is restored for the other tests.
  InitScramble(DefaultScrambleSeed);
}

// --- Quoted names and parameters -------------------------------------------------------------

TEST(ParseQuotedName, StateMachine) {
  // ParseQuotedName takes one character per call and returns false on the character that ends the
  // name, so Consumed is where the loop stopped; a closing quote still counts as consumed. Leading
  // blanks are skipped. A name opened by the quote runs to the closing quote, with a doubled quote
  // giving one. An unquoted name ends at a blank, a tab or the appended code 0, and keeps any
  // inner quote as plain text.
  const struct {
    const char16_t* Input;
    Char Quote;
    const char16_t* Name;
    size_t Consumed;  // characters that belong to the name (leading blanks included)
  } Cases[] = {
      {u"  plain rest", u'"', u"plain", 7},
      {u"\"my \"\"big\"\" file\" rest", u'"', u"my \"big\" file", 17},
      {u"'it''s'", u'\'', u"it's", 7},
      {u"\"unterminated", u'"', u"unterminated", 13},
      {u"\"\"", u'"', u"", 2},
      {u"", u'"', u"", 0},
      {u"   ", u'"', u"", 3},
      {u"a\"b c", u'"', u"a\"b", 3},
      {u"ab\tc", u'"', u"ab", 2},
  };
  for (const auto& C : Cases) {
    const String In = String(C.Input) + u'\0';  // NUL marks the end of the input
    String Name;
    TQuotedStrState State = vsStart;
    size_t I = 0;
    while (I < In.size() && ParseQuotedName(In[I], C.Quote, Name, State)) ++I;
    EXPECT_EQ(U8(Name), U8(C.Name)) << U8(C.Input);
    EXPECT_EQ(I, C.Consumed) << U8(C.Input);
    EXPECT_EQ(State, vsEnd) << U8(C.Input);
    EXPECT_FALSE(ParseQuotedName(u'x', C.Quote, Name, State));  // stays ended
    EXPECT_EQ(U8(Name), U8(C.Name));
  }
}

// Parameters are 0-based, and the given default comes back for a negative index, an index past the
// last parameter or empty text. Blanks around a separator are dropped, but blanks inside quotes
// are kept. Quoted parts join the unquoted text around them, so ab"c,d"e is one parameter, abc,de,
// and an unclosed quote runs to the end. With a blank as separator, runs of blanks count as one.
TEST(ExtractParam, Parameters) {
  const struct {
    const char16_t* S;
    int32_t Index;
    Char Sep;
    const char16_t* Expected;
  } Cases[] = {
      {u"cp  \"my file\" b", 0, u' ', u"cp"},
      {u"cp  \"my file\" b", 1, u' ', u"my file"},
      {u"cp  \"my file\" b", 2, u' ', u"b"},
      {u"cp  \"my file\" b", 3, u' ', u"<none>"},
      {u"  a  ", 0, u' ', u"a"},
      {u"  a  ", 1, u' ', u"<none>"},
      {u"", 0, u' ', u"<none>"},
      {u"", 0, u',', u"<none>"},
      {u"a, b ,c", 1, u',', u"b"},
      {u"a,,c", 1, u',', u""},
      {u"a,", 1, u',', u""},
      {u"a,", 2, u',', u"<none>"},
      {u"x, \"1, 2\" ,y", 1, u',', u"1, 2"},
      {u"x,\" padded \"", 1, u',', u" padded "},
      {u"\"say \"\"hi\"\"\",z", 0, u',', u"say \"hi\""},
      {u"ab\"c,d\"e,f", 0, u',', u"abc,de"},
      {u"\"open, to the end", 0, u',', u"open, to the end"},
      {u"a,b", -1, u',', u"<none>"},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(U8(ExtractParam(C.S, C.Index, C.Sep, u'"', u"<none>")), U8(C.Expected))
        << U8(C.S) << " " << C.Index;
}

// --- Uuencoding ----------------------------------------------------------------------------

TEST(UUCode, ClassicLineFormat) {
  // Each line starts with a length character, 32 plus the byte count, where 0 is written as "`".
  // Four characters follow for each group of three bytes, then CR LF. A zero-length "`" line
  // closes the output, even for empty input, and a one-byte line still fills a whole group of
  // four.
  EXPECT_EQ(UUEncodeStr(u"Cat"), u"#0V%T\r\n`\r\n");
  EXPECT_EQ(UUEncodeStr(u""), u"`\r\n");
  EXPECT_EQ(UUEncodeStr(String(3, u'\0')), u"#````\r\n`\r\n");  // "`" stands for 0
  EXPECT_EQ(UUEncodeStr(u"a"), u"!80``\r\n`\r\n");
  // 46 bytes: a full line of 45 ("M" and 60 characters), then a line of one byte.
  String Full = u"M";
  // Forty-five x bytes make fifteen identical three-byte groups, so the line holds fifteen copies
  // of the same four characters.
  for (int I = 0; I < 15; ++I) Full += u">'AX";
  EXPECT_EQ(UUEncodeStr(String(46, u'x')), Full + u"\r\n!>```\r\n`\r\n");
  // A character outside 8 bits is stored as its Windows-1252 byte.
  EXPECT_EQ(UUDecodeStr(UUEncodeStr(u"\u20AC")), u"\u0080");
}

// Every code from 0 to 255 and every length up to 100 must survive a round trip, which covers
// partial final groups and the line break after 45 bytes. Apart from the line ends, encoded
// characters stay within 33..96.
TEST(UUCode, RoundTripsEveryByteAndLength) {
  const String Codes = AllCodes();
  EXPECT_EQ(UUDecodeStr(UUEncodeStr(Codes)), Codes);
  for (size_t Len = 0; Len <= 100; ++Len) {
    String S;
    for (size_t I = 0; I < Len; ++I) S.push_back(static_cast<Char>((I * 37 + Len) % 256));
    const String Enc = UUEncodeStr(S);
    EXPECT_EQ(UUDecodeStr(Enc), S) << Len;
    for (Char C : Enc) EXPECT_TRUE(C == '\r' || C == '\n' || (C > 32 && C <= 96)) << Len;
  }
}

// The decoder skips a "begin" header, accepts a lone CR or LF, and stops at a zero-length line or
// an "end" line, ignoring what follows. A line shorter than its length character claims is filled
// with zero bytes, and characters beyond the stated count are ignored.
TEST(UUCode, DecodingIsTolerant) {
  const struct {
    const char16_t* Encoded;
    String Expected;
  } Cases[] = {
      {u"begin 644 cat.txt\n#0V%T\n`\nend\n", u"Cat"},
      {u"#0V%T\r`\r", u"Cat"},
      {u"\r\n\r\n#0V%T", u"Cat"},            // no end line
      {u"#0V%T\r\n`\r\n#0V%T\r\n", u"Cat"},  // nothing after the zero-length line
      {u"#0V%T\nend\n#0V%T\n", u"Cat"},
      {u"#", String(3, u'\0')},  // blanks stripped from the line end
      {u"#    ", String(3, u'\0')},
      {u"#0V%T and more", u"Cat"},
      {u"", u""},
  };
  for (const auto& C : Cases) EXPECT_EQ(UUDecodeStr(C.Encoded), C.Expected) << U8(C.Encoded);
  // Characters outside the alphabet still give bytes 0..255, as many as the line says.
  const String Garbage = UUDecodeStr(u"\uFFFF\u0100");
  // Only the count and the range are checked, not the byte values.
  EXPECT_EQ(Garbage.size(), 31u);
  for (Char C : Garbage) EXPECT_LE(C, 255);
}

// --- Line coordinates and tags ----------------------------------------------------------------

TEST(TextLineCoords, LinesAndColumns) {
  const String S = u"ab\r\ncd\ne\rf";
  const struct {
    int32_t Pos;
    bool Ok;
    int32_t Line, Col;
  } Cases[] = {
      {1, true, 1, 1},  {2, true, 1, 2},  {3, true, 1, 3},  {4, true, 1, 4},
      {5, true, 2, 1},  {7, true, 2, 3},  {8, true, 3, 1},  {9, true, 3, 2},
      {10, true, 4, 1}, {11, true, 4, 2}, {0, false, 0, 0}, {12, false, 0, 0},
  };
  for (const auto& C : Cases) {
    int32_t Line = -1;
    int32_t Col = -1;
    EXPECT_EQ(TextLineCoords(S, C.Pos, Line, Col), C.Ok) << C.Pos;
    EXPECT_EQ(Line, C.Line) << C.Pos;
    EXPECT_EQ(Col, C.Col) << C.Pos;
  }
  int32_t Line = 0;
  int32_t Col = 0;
  EXPECT_TRUE(TextLineCoords(u"", 1, Line, Col));
  EXPECT_EQ(Line, 1);
  EXPECT_EQ(Col, 1);
}

// Each call returns the index in Tags of the next tag, matching names regardless of case and
// skipping comments. Attribs is set without surrounding blanks, and Content to the text up to the
// matching closing tag, inner markup and line breaks included. Self-closing tags and closing tags
// give empty content. The unlisted "other" and "unclosed" come back as 4, and "unclosed" takes the
// rest of the text. Once no tag is left, every call gives -1 with both outputs emptied.
TEST(ReadNextTagInString, ReadsElementsInOrder) {
  const std::vector<String> Tags = {u"label", u"posxy", u"br", u"/custtextlbl", u"dummy"};
  const String Doc =
      u"text <!-- a comment --> <Label id=\"7\" >Hello <b>x</b>\r\n</LABEL>"
      u"<posxy x=\"1\" y=\"2\" /><BR/></custtextlbl><other a=1></other><unclosed>rest";
  const struct {
    int32_t Index;
    const char16_t* Attribs;
    const char16_t* Content;
  } Expected[] = {
      {0, u"id=\"7\"", u"Hello <b>x</b>\r\n"},
      {1, u"x=\"1\" y=\"2\"", u""},
      {2, u"", u""},
      {3, u"", u""},
      {4, u"a=1", u""},
      {4, u"", u"rest"},
      {-1, u"", u""},
      {-1, u"", u""},
  };
  int32_t Pos = 1;
  for (const auto& E : Expected) {
    // Filled with junk to show that every call overwrites both outputs.
    String Attribs = u"junk";
    String Content = u"junk";
    EXPECT_EQ(ReadNextTagInString(Doc, Pos, Tags, Attribs, Content), E.Index) << Pos;
    EXPECT_EQ(U8(Attribs), U8(E.Attribs)) << Pos;
    EXPECT_EQ(U8(Content), U8(E.Content)) << Pos;
  }
  // After the final call, Pos sits one past the end of the document.
  EXPECT_EQ(Pos, static_cast<int32_t>(Doc.size()) + 1);
}

// Only the tag itself is read: TagStart is the 1-based position of its "<", and Pos ends just
// after its ">". The "<!decl>" declaration is skipped, "</A>" matches "/a" regardless of case, and
// "<a/>" sets Empty. A tag cut off by the end gives -1, TagStart 0 and Pos one past the end.
TEST(DetectNextTagInString, PositionsAndKinds) {
  const std::vector<String> Tags = {u"a", u"/a", u"x"};
  const String Doc = u"<!decl>..<a href=x>t</A><a/><b";
  const struct {
    int32_t Index, TagStart, PosAfter;
    const char16_t* Attribs;
    bool Empty;
  } Expected[] = {
      {0, 10, 20, u"href=x", false},
      {1, 21, 25, u"", false},
      {0, 25, 29, u"", true},
      {-1, 0, 31, u"", false},  // "<b" is cut off
  };
  int32_t Pos = 1;
  for (const auto& E : Expected) {
    int32_t TagStart = -1;
    String Attribs;
    // Preset to the opposite of the expected value, so that each call must set Empty.
    bool Empty = !E.Empty;
    EXPECT_EQ(DetectNextTagInString(Doc, Pos, TagStart, Tags, Attribs, Empty), E.Index);
    EXPECT_EQ(TagStart, E.TagStart);
    EXPECT_EQ(Pos, E.PosAfter);
    EXPECT_EQ(U8(Attribs), U8(E.Attribs));
    EXPECT_EQ(Empty, E.Empty);
  }
  // An empty tag list has no index to give.
  int32_t Pos2 = 1;
  int32_t TagStart = 5;
  String Attribs;
  bool Empty = true;
  // With no tags the call leaves Pos at 1 but still clears TagStart to 0.
  EXPECT_EQ(DetectNextTagInString(Doc, Pos2, TagStart, {}, Attribs, Empty), -1);
  EXPECT_EQ(Pos2, 1);
  EXPECT_EQ(TagStart, 0);
}

}  // namespace
