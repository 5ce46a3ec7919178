#include "KYR_runtime_strings.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace KYR_runtime;

namespace {

TEST(Utf8, RoundTripsEveryPlane) {
  const String S = u"a\u00e9\u20ac\U0001F600z";
  EXPECT_EQ(Utf8ToString(StringToUtf8(S)), S);
  EXPECT_EQ(StringToUtf8(u"\u00e9"), "\xc3\xa9");
}

TEST(Utf8, InvalidSequencesBecomeOneReplacementEach) {
  struct Case {
    std::string In;
    String Out;
  };
  const Case Cases[] = {
      {"a\xff"
       "b",
       u"a\uFFFDb"},
      {"\xc3", u"\uFFFD"},            // truncated at the end
      {"\xc0\xaf", u"\uFFFD\uFFFD"},  // C0 never starts a sequence
      {"\xed\xa0\x80", u"\uFFFD"},    // encoded surrogate
      {"\xe2\x82"
       "x",
       u"\uFFFDx"},                     // truncated in the middle
      {"\xf4\x90\x80\x80", u"\uFFFD"},  // above U+10FFFF
  };
  for (const Case& C : Cases) EXPECT_EQ(Utf8ToString(C.In), C.Out) << C.In;
  // An unpaired surrogate in UTF-16 is written as U+FFFD.
  EXPECT_EQ(StringToUtf8(String(1, Char(0xD800))), "\xef\xbf\xbd");
}

// Each case is worked out by hand from the UTF-8 encoding rules; the long texts put the
// fault behind the eight-byte blocks of the ASCII scan.
TEST(Utf8, ValidityFollowsTheEncodingRules) {
  const std::string Long(21, 'a');
  struct Case {
    std::string Bytes;
    bool Valid;
  };
  const Case Cases[] = {
      {"", true},
      {"plain ASCII", true},
      {"\xC2\x80", true},          // U+0080, smallest two-byte form
      {"\xDF\xBF", true},          // U+07FF
      {"\xE0\xA0\x80", true},      // U+0800, smallest three-byte form
      {"\xED\x9F\xBF", true},      // U+D7FF, just below the surrogates
      {"\xEE\x80\x80", true},      // U+E000, just above them
      {"\xEF\xBB\xBF", true},      // U+FEFF, the signature
      {"\xF0\x90\x80\x80", true},  // U+10000
      {"\xF4\x8F\xBF\xBF", true},  // U+10FFFF, the last code point
      {Long + "\xF0\x9F\x98\x80" + Long, true},
      {"\xC0\xAF", false},                  // "/" overlong in two bytes
      {"\xC1\xBF", false},                  // U+007F overlong
      {"\xE0\x9F\xBF", false},              // U+07FF overlong in three bytes
      {"\xF0\x8F\xBF\xBF", false},          // U+FFFF overlong in four bytes
      {"\xED\xA0\x80", false},              // U+D800, a high surrogate
      {"\xED\xBF\xBF", false},              // U+DFFF, a low surrogate
      {"\xED\xA0\xBD\xED\xB8\x80", false},  // a surrogate pair encoded (CESU-8)
      {"\xF4\x90\x80\x80", false},          // U+110000
      {"\xF7\xBF\xBF\xBF", false},          // U+1FFFFF
      {"\xF8\x88\x80\x80\x80", false},      // a five-byte form
      {"\xC3", false},                      // truncated at the end
      {"\xE2\x82", false},                  // truncated at the end
      {"\xF0\x9F\x98", false},              // truncated at the end
      {"\xE2\x82x", false},                 // truncated before an ASCII byte
      {"\x80", false},                      // a lone continuation byte
      {"caf\xE9", false},                   // Windows-1252
      {Long + "\xFF" + Long, false},
      {Long + "\xC3", false},
  };
  for (const Case& C : Cases) EXPECT_EQ(IsValidUtf8(C.Bytes), C.Valid) << C.Bytes;
}

TEST(Utf8, AutomaticEncodingPrefersUtf8) {
  struct Case {
    std::string Bytes;
    TTextEncoding Requested, Chosen;
  };
  const Case Cases[] = {
      {"", teAuto, teUtf8},
      {"plain", teAuto, teUtf8},
      {"caf\xC3\xA9", teAuto, teUtf8},
      {"caf\xE9", teAuto, teCp1252},
      {"\xEF\xBB\xBF"
       "caf\xE9",
       teAuto, teUtf8},                     // the signature decides
      {"\xEF\xBB", teAuto, teCp1252},       // half a signature is not one
      {"caf\xC3\xA9", teCp1252, teCp1252},  // a request is kept
      {"caf\xE9", teUtf8, teUtf8},
  };
  for (const Case& C : Cases)
    EXPECT_EQ(ChooseTextEncoding(C.Bytes, C.Requested), C.Chosen) << C.Bytes;
}

// A reader with more bytes to come holds back a sequence its buffer cuts, and only that:
// a stray continuation byte or a byte that can lead no sequence is not waited for.
TEST(Utf8, IncompleteTailIsTheCutSequence) {
  const struct {
    std::string Bytes;
    size_t Tail;
  } Cases[] = {
      {"", 0},         {"abc", 0},          {"a\xC3", 1},        {"a\xC3\xA9", 0},
      {"\xE2\x82", 2}, {"\xE2\x82\xAC", 0}, {"\xF0\x9F\x98", 3}, {"\xF0\x9F\x98\x80", 0},
      {"\x82", 0},     {"\xC0", 0},         {"\xF5\x80", 0},     {"\x80\x80\x80\x80", 0},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(IncompleteUtf8Tail(C.Bytes), C.Tail) << ::testing::PrintToString(C.Bytes);
  String Out = u"x";
  AppendNativeToString(Out, "\xC3\xA9\xFF");
  EXPECT_EQ(Out, u"x\u00E9\xDCFF");
}

TEST(Utf8, EncodingNames) {
  for (const auto& [Name, Expected] : {std::pair{"utf-8", teUtf8},
                                       {"utf8", teUtf8},
                                       {"UTF-8", teUtf8},
                                       {"cp1252", teCp1252},
                                       {"windows-1252", teCp1252},
                                       {"auto", teAuto}}) {
    TTextEncoding E = teCp1252;
    EXPECT_TRUE(TextEncodingFromName(Name, E)) << Name;
    EXPECT_EQ(E, Expected) << Name;
  }
  TTextEncoding E = teUtf8;
  EXPECT_FALSE(TextEncodingFromName("latin1", E));
  EXPECT_EQ(E, teUtf8);
  for (TTextEncoding Each : {teCp1252, teUtf8, teAuto})
    EXPECT_TRUE(TextEncodingFromName(TextEncodingName(Each), E) && E == Each);
}

// Native names decode without loss: every stray byte becomes its own escape, so two
// different names never become one, and StringToNative gives the bytes back.
TEST(NativeNames, StrayBytesBecomeEscapesAndComeBack) {
  struct Case {
    std::string In;
    String Out;
  };
  const Case Cases[] = {
      {"x\xff.txt", u"x\xDCFF.txt"},
      {"x\xef\xbf\xbd.txt", u"x\uFFFD.txt"},  // a real U+FFFD stays one
      {"\xc3", u"\xDCC3"},
      {"\xc0\xaf", u"\xDCC0\xDCAF"},
      {"\xed\xa0\x80", u"\xDCED\xDCA0\xDC80"},  // an encoded surrogate: three bytes
      {"\xe2\x82x\xe2\x82\xac", u"\xDCE2\xDC82x\u20AC"},
      {std::string("a\0b", 3), String(u"a\0b", 3)},
      {"\xf0\x9f\x98\x80", u"\U0001F600"},
  };
  for (const Case& C : Cases) {
    EXPECT_EQ(NativeToString(C.In), C.Out) << C.In;
    EXPECT_EQ(StringToNative(C.Out), C.In) << C.In;
  }
  std::mt19937 Gen(7);
  for (int I = 0; I < 2000; ++I) {
    std::string Bytes(Gen() % 12, '\0');
    for (char& B : Bytes) B = static_cast<char>(Gen() % 4 == 0 ? Gen() % 128 : 0x80 + Gen() % 128);
    ASSERT_EQ(StringToNative(NativeToString(Bytes)), Bytes);
  }
  // Other unpaired surrogates have no native form; ordinary text keeps its U+FFFD rule.
  EXPECT_EQ(StringToNative(String(1, Char(0xD800))), "\xef\xbf\xbd");
  EXPECT_EQ(StringToUtf8(u"\xDCFF"), "\xef\xbf\xbd");
}

// Pairs from the Unicode standard's UTF-16 examples and the ends of the supplementary range.
TEST(Surrogates, PairsJoinSplitAndAreReadAsOneCodePoint) {
  const struct {
    char32_t Code;
    Char High, Low;
  } Pairs[] = {{0x10000, 0xD800, 0xDC00},
               {0x1F600, 0xD83D, 0xDE00},
               {0x10302, 0xD800, 0xDF02},
               {0x10FFFF, 0xDBFF, 0xDFFF}};
  for (const auto& P : Pairs) {
    EXPECT_TRUE(IsHighSurrogate(P.High) && IsLowSurrogate(P.Low));
    EXPECT_FALSE(IsLowSurrogate(P.High) || IsHighSurrogate(P.Low));
    EXPECT_EQ(CombineSurrogates(P.High, P.Low), P.Code);
    const TSurrogatePair Split = SplitSurrogates(P.Code);
    EXPECT_EQ(Split.High, P.High);
    EXPECT_EQ(Split.Low, P.Low);
    String Text;
    AppendCodePoint(Text, P.Code);
    EXPECT_EQ(Text, (String{P.High, P.Low}));
  }
  for (char32_t C : {0xD7FFu, 0xE000u, 0xFFFFu, 0x41u})
    EXPECT_FALSE(IsSurrogate(C)) << static_cast<uint32_t>(C);

  // Unpaired halves and units outside pairs stand for themselves.
  const String Text = {u'a', 0xD83D, 0xDE00, 0xDE00, 0xD83D, u'b', 0xD800};
  std::vector<char32_t> Codes;
  for (size_t I = 0; I < Text.size();) Codes.push_back(NextCodePoint(Text, I));
  EXPECT_EQ(Codes, (std::vector<char32_t>{u'a', 0x1F600, 0xDE00, 0xD83D, u'b', 0xD800}));
}

TEST(Windows1252, EveryByteRoundTrips) {
  std::string All;
  for (int B = 0; B < 256; ++B) All.push_back(static_cast<char>(B));
  String Text = AnsiToString(All);
  EXPECT_EQ(Text[0x80], u'\u20AC');
  EXPECT_EQ(Text[0x9F], u'\u0178');
  EXPECT_EQ(Text[0x81], u'\u0081');  // undefined bytes keep their code
  EXPECT_EQ(Text[0xE9], u'\u00E9');
  EXPECT_EQ(StringToAnsi(Text), All);
}

TEST(Windows1252, CharactersOutsideBecomeQuestionMarks) {
  EXPECT_EQ(StringToAnsi(u"a\u0100\u4e2d\U0001F600"), "a????");
  EXPECT_EQ(CharToAnsiChar(u'\u2122'), 0x99);
}

TEST(ShortString, CutsAt255AndEncodes) {
  ShortString S(String(300, u'x'));
  EXPECT_EQ(S.Length(), 255);
  ShortString E(u"\u20ac1");
  EXPECT_EQ(E.Bytes(),
            "\x80"
            "1");
  EXPECT_EQ(E.ToString(), u"\u20ac1");
  EXPECT_EQ(ShortString::FromBytes(std::string(256, 'a')).Length(), 255);
  EXPECT_TRUE(ShortString(u"ab") == ShortString::FromBytes("ab"));
}

TEST(Search, PosAndPosEx) {
  EXPECT_EQ(Pos(u"b", u"abcb"), 2);
  EXPECT_EQ(Pos(u"", u"abc"), 0);
  EXPECT_EQ(Pos(u"x", u""), 0);
  EXPECT_EQ(PosEx(u"b", u"abcb", 3), 4);
  EXPECT_EQ(PosEx(u"b", u"abcb", 0), 0);
  EXPECT_EQ(PosEx(u"b", u"abcb", 5), 0);
  EXPECT_EQ(StrPos(String(u"ab\0cd", 5), u"cd"), 0);
  EXPECT_EQ(StrPos(u"abcd", String(u"c\0x", 3)), 3);
}

TEST(Search, CopyDeleteInsertClipOutOfRange) {
  EXPECT_EQ(Copy(u"abcdef", 2, 3), u"bcd");
  EXPECT_EQ(Copy(u"abc", 0, 2), u"ab");
  EXPECT_EQ(Copy(u"abc", 3, 100), u"c");
  EXPECT_EQ(Copy(u"abc", 4, 1), u"");
  EXPECT_EQ(Copy(u"abc", 1, -1), u"");
  String S = u"abcdef";
  Delete(S, 2, 2);
  EXPECT_EQ(S, u"adef");
  Delete(S, 10, 1);
  Delete(S, 0, 1);
  EXPECT_EQ(S, u"adef");
  Delete(S, 3, 100);
  EXPECT_EQ(S, u"ad");
  Insert(u"XY", S, 2);
  EXPECT_EQ(S, u"aXYd");
  Insert(u"!", S, 99);
  EXPECT_EQ(S, u"aXYd!");
}

TEST(CaseFolding, AsciiChangesOnlyAsciiLetters) {
  EXPECT_EQ(UpperCase(u"abz\u00e9{"), u"ABZ\u00e9{");
  EXPECT_EQ(LowerCase(u"ABZ\u00c9@["), u"abz\u00c9@[");
  EXPECT_EQ(UpCase(u'\u00e9'), u'\u00e9');
  EXPECT_EQ(CompareText(u"abc", u"ABD"), -1);
  EXPECT_TRUE(SameText(u"Hello", u"hELLO"));
}

TEST(CaseFolding, LocaleFoldsEveryLetter) {
  EXPECT_EQ(AnsiUpperCase(u"\u00e9\u00e4\u03b1z"), u"\u00c9\u00c4\u0391Z");
  EXPECT_EQ(AnsiLowerCase(u"\u00c9\u0391"), u"\u00e9\u03b1");
  EXPECT_EQ(AnsiStrIComp(u"\u00c9t\u00e9", u"\u00e9T\u00c9"), 0);
  EXPECT_LT(AnsiStrIComp(u"a", u"B"), 0);
  // NUL-terminated comparison: text after a NUL does not count.
  EXPECT_EQ(AnsiStrIComp(String(u"ab\0x", 4), String(u"AB\0y", 4)), 0);
  EXPECT_EQ(AnsiStrLIComp(u"abcX", u"ABCy", 3), 0);
  EXPECT_NE(AnsiStrLIComp(u"abcX", u"ABCy", 4), 0);
}

}  // namespace
