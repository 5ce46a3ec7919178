// Character entities: the HTML form of single characters, references resolved back
// (malformed ones left alone), and the round trip over Windows-1252 text and beyond.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "KYR_htmlsupport_entities.h"
#include "KYR_kyrbase_tables.h"

using namespace KYR_runtime;
using namespace KYR_htmlsupport;

namespace {

std::string Utf8(const String& S) {
  return StringToUtf8(S);
}

}  // namespace

TEST(HtmlEntities, HtmlFormOfOneCharacter) {
  const struct {
    Char C;
    String Html;
  } Cases[] = {
      {u'&', u"&amp;"},      {u'<', u"&lt;"},       {u'>', u"&gt;"},
      {u'"', u"&quot;"},     {u'\'', u"&#39;"},     {u'a', u"a"},
      {u'\n', u"\n"},        {0x00A0, u"&nbsp;"},   {0x00AD, u"&shy;"},
      {0x00E4, u"&auml;"},   {0x00FF, u"&yuml;"},   {0x20AC, u"\u20AC"},  // in the code page
      {0x0081, u"\u0081"},   {0x0080, u"&#128;"},   {0x0100, u"&#256;"},
      {0xD800, u"&#55296;"}, {0xFFFF, u"&#65535;"},
  };
  for (const auto& C : Cases) EXPECT_EQ(AnsiToHTMLEntity(C.C), C.Html) << int(C.C);
}

TEST(HtmlEntities, MakeStringHTMLCompatibleEscapesMarkupAndKeepsPairsWhole) {
  EXPECT_EQ(MakeStringHTMLCompatible(u"a<b & \"c\" > caf\u00E9"),
            u"a&lt;b &amp; &quot;c&quot; &gt; caf&eacute;");
  EXPECT_EQ(MakeStringHTMLCompatible(u"\U0001F600!"), u"&#128512;!");
  // A lone surrogate, at the end and before another high one.
  EXPECT_EQ(MakeStringHTMLCompatible(u"x\xD83D"), u"x&#55357;");
  EXPECT_EQ(MakeStringHTMLCompatible(String{0xD83D, 0xD83D, 0xDE00}), u"&#55357;&#128512;");
}

TEST(HtmlEntities, EntityToCharacter) {
  const struct {
    String Entity, Text;
  } Cases[] = {
      {u"&auml;", u"\u00E4"},
      {u"&Auml;", u"\u00C4"},
      {u"&nbsp;", u"\u00A0"},
      {u"&yuml;", u"\u00FF"},
      {u"&amp;", u"&"},
      {u"&apos;", u"'"},
      {u"&#65;", u"A"},
      {u"&#0000065;", u"A"},
      {u"&#x41;", u"A"},
      {u"&#X4a;", u"J"},
      {u"&#128512;", u"\U0001F600"},
      {u"&#1114111;", u"\U0010FFFF"},
      // Not a whole reference, unknown, or out of range: empty.
      {u"&#1114112;", u""},
      {u"&#99999999999999999999;", u""},
      {u"&#;", u""},
      {u"&#x;", u""},
      {u"&#-1;", u""},
      {u"&#x4G;", u""},
      {u"&auml", u""},
      {u"auml;", u""},
      {u"&AMP;", u""},
      {u"&euro;", u""},
      {u"&;", u""},
      {u"&", u""},
      {u"", u""},
      {u" &auml;", u""},
  };
  for (const auto& C : Cases) EXPECT_EQ(HTMLEntityToAnsi(C.Entity), C.Text) << Utf8(C.Entity);
  // Every entry of the table names its own code.
  for (int Code = 160; Code <= 255; ++Code)
    EXPECT_EQ(HTMLEntityToAnsi(String(KYR_kyrbase::HTMLLat1Entity(Code))), String(1, Char(Code)));
}

TEST(HtmlEntities, ResolveLeavesWhatIsNoKnownReference) {
  const struct {
    String Text, Resolved;
  } Cases[] = {
      {u"a &lt;b&gt; &amp;amp;", u"a <b> &amp;"},  // resolved once
      {u"caf&eacute; &#228;&#xE4;", u"caf\u00E9 \u00E4\u00E4"},
      {u"&foo; & &amp &#; &#x;", u"&foo; & &amp &#; &#x;"},
      {u"&&amp;", u"&&"},
      {u"&amp", u"&amp"},  // "&" near the end: nothing read past it
      {u"&", u"&"},
      {u"&#" + String(40, u'0') + u"65;", u"&#" + String(40, u'0') + u"65;"},  // too long
      {u"&lt;&gt", u"<&gt"},
      {u"", u""},
  };
  for (const auto& C : Cases) EXPECT_EQ(ResolveHTMLEntities(C.Text), C.Resolved) << Utf8(C.Text);
}

TEST(HtmlEntities, ResolveUndoesMakeCompatible) {
  // Each of the 256 Windows-1252 bytes as its character.
  for (int B = 0; B < 256; ++B) {
    const String S(1, AnsiCharToChar(static_cast<uint8_t>(B)));
    const String Html = MakeStringHTMLCompatible(S);
    EXPECT_EQ(ResolveHTMLEntities(Html), S) << B;
    // The HTML form survives a Windows-1252 file.
    EXPECT_EQ(AnsiToString(StringToAnsi(Html)), Html) << B;
  }
  std::mt19937 Rng(11);
  for (int N = 0; N < 3000; ++N) {
    String S;
    const int Len = static_cast<int>(Rng() % 20);
    for (int I = 0; I < Len; ++I) {
      // Windows-1252 text with plenty of "&" and ";", then any code units at all.
      const uint32_t R = Rng();
      if (N < 2000)
        S += R % 4 == 0 ? u"&;#"[R % 3] : AnsiCharToChar(static_cast<uint8_t>(R >> 8));
      else
        S += static_cast<Char>(R % 0x10000);
    }
    ASSERT_EQ(ResolveHTMLEntities(MakeStringHTMLCompatible(S)), S) << Utf8(S);
  }
}
