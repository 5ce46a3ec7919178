// Word count of HTML text, the path of a web address and URL percent-coding: tables of
// cases, malformed escapes, and the round trip of encoding and decoding.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "KYR_htmlsupport_webtext.h"
#include "KYR_stringl_words.h"
#include "Latin1.h"

using namespace KYR_runtime;
using namespace KYR_htmlsupport;
using kyr_test::Latin1;

namespace {

std::string Utf8(const String& S) {
  return StringToUtf8(S);
}

}  // namespace

TEST(CountWordsHTML, CountsWordsOutsideTags) {
  const struct {
    String Text;
    bool SkipNumbers;
    int32_t Count;
  } Cases[] = {
      {u"Hello <b>big</b> world 42 a ", false, 4},
      {u"Hello <b>big</b> world 42 a ", true, 3},
      {u"hel<b>lo ", false, 2},  // the ">" of a tag ends a word
      {u"abc", false, 0},        // not ended by a separator
      {u"a b c ", false, 0},     // one-letter words never count
      {u"<a href=\"x y z\">link</a>", false, 1},
      {u"\u4E2D\u6587 \u00E4\u00F6 ", false, 2},  // above 127: word characters
      {u"tab\tbed ", false, 1},                   // the tab is no separator
      {u"4x4 x4 ", true, 1},
      {u"", false, 0},
  };
  for (const auto& C : Cases) {
    bool Inside = false;
    EXPECT_EQ(CountWordsHTML(C.Text, C.SkipNumbers, Inside), C.Count) << Utf8(C.Text);
    EXPECT_FALSE(Inside) << Utf8(C.Text);
  }
}

TEST(CountWordsHTML, CarriesTheTagStateAcrossParts) {
  bool Inside = false;
  EXPECT_EQ(CountWordsHTML(u"one two <a title=\"three four", false, Inside), 2);
  EXPECT_TRUE(Inside);
  EXPECT_EQ(CountWordsHTML(u" five\">six seven ", false, Inside), 2);
  EXPECT_FALSE(Inside);
  Inside = true;  // a part that starts inside a tag
  EXPECT_EQ(CountWordsHTML(u"skip me>counted ", false, Inside), 1);
}

TEST(CountWordsHTML, ReadsTheSeparatorsAtTheTimeOfTheCall) {
  const KYR_stringl::TCharSet Saved = KYR_stringl::WordSeps;
  KYR_stringl::WordSeps.Include('\t');
  bool Inside = false;
  const int32_t WithTab = CountWordsHTML(u"tab\tbed ", false, Inside);
  KYR_stringl::WordSeps = Saved;
  EXPECT_EQ(WithTab, 2);
}

TEST(ExtractHTTPPath, KeepsHostAndDirectory) {
  const struct {
    String Address, Path;
  } Cases[] = {
      {u"HTTP://Host/a/b.html", u"Host/a/"},
      {u"http://host/docs/index.html", u"host/docs/"},
      {u"http://host", u"host"},  // no slash after the scheme: unchanged rest
      {u"no slash at all", u"no slash at all"},
      {u"https://host/a/b", u"https://host/a/"},  // only http:// is removed
      {u"see http://h/p/q", u"h/p/"},             // everything up to the scheme goes
      {u"host/dir/", u"host/dir/"},
      {u"", u""},
  };
  for (const auto& C : Cases) EXPECT_EQ(ExtractHTTPPath(C.Address), C.Path) << Utf8(C.Address);
}

TEST(URLEncode, EscapesExactlyTheReservedCharacters) {
  EXPECT_EQ(URLEncode(u"a b/c"), u"a%20b%2Fc");
  EXPECT_EQ(URLEncode(u"!*'();:@&=+$,/?%#[] "),
            u"%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D%20");
  EXPECT_EQ(URLEncode(u"\u00E4\u20AC-._~\t\x01"), u"\u00E4\u20AC-._~\t\x01");
  EXPECT_EQ(URLEncode(u""), u"");
  // Every other ASCII character stays.
  for (Char C = 0; C < 128; ++C) {
    const bool Reserved = String(u"!*'();:@&=+$,/?%#[] ").find(C) != String::npos;
    EXPECT_EQ(URLEncode(String(1, C)).size(), Reserved ? 3u : 1u) << int(C);
  }
}

TEST(URLDecode, DecodesWellFormedEscapesOnceAndKeepsTheRest) {
  const struct {
    String Text, Decoded;
  } Cases[] = {
      {u"%41%4a", u"AJ"},
      {u"100%", u"100%"},
      {u"%", u"%"},
      {u"%4", u"%4"},  // truncated at the end
      {u"ab%4", u"ab%4"},
      {u"%G1", u"%G1"},  // no hexadecimal digit
      {u"%4G", u"%4G"},
      {u"%4%41", u"%4A"},  // the scan goes on after a malformed escape
      {u"%%41", u"%A"},
      {u"%2541", u"%41"},  // one pass: an encoded "%" stays a "%"
      {u"a+b", u"a+b"},
      {u"%C3%A4", u"\u00C3\u00A4"},  // bytes are characters, no UTF-8 decoding
      {u"%ff%FF", u"\u00FF\u00FF"},
      {String(u"%00", 3), String(1, u'\0')},
      {u"%\u0661\u0662", u"%\u0661\u0662"},  // other digits are no hexadecimal digits
      {u"", u""},
  };
  for (const auto& C : Cases) EXPECT_EQ(URLDecode(C.Text), C.Decoded) << Utf8(C.Text);
}

TEST(URLDecode, UndoesURLEncode) {
  for (int B = 0; B < 256; ++B) {
    const String S(1, static_cast<Char>(B));
    EXPECT_EQ(URLDecode(URLEncode(S)), S) << B;
    EXPECT_EQ(URLDecode(URLEncode(AnsiToString(std::string(1, static_cast<char>(B))))),
              AnsiToString(std::string(1, static_cast<char>(B))))
        << B;
  }
  // Random texts rich in "%" and hexadecimal digits, and random code units.
  std::mt19937 Rng(7);
  const String Alphabet = u"%%%2541aAfFgG+ /\u00E4";
  for (int N = 0; N < 2000; ++N) {
    String S;
    const int Len = static_cast<int>(Rng() % 24);
    for (int I = 0; I < Len; ++I)
      S += N % 2 ? Alphabet[Rng() % Alphabet.size()] : static_cast<Char>(Rng() % 0x10000);
    ASSERT_EQ(URLDecode(URLEncode(S)), S) << Utf8(S);
  }
  EXPECT_EQ(URLDecode(URLEncode(Latin1("%41 %2541"))), Latin1("%41 %2541"));
}
