// Pages: the default head and foot, the body of a page and its body as plain text, for
// well-formed pages and for pages cut short or tangled.
#include <gtest/gtest.h>

#include <string>

#include "KYR_htmlsupport_page.h"

using namespace KYR_runtime;
using namespace KYR_htmlsupport;

namespace {

std::string Utf8(const String& S) {
  return StringToUtf8(S);
}

}  // namespace

TEST(HtmlPage, HeadAndFootWrapAPage) {
  EXPECT_EQ(DefaultHTMLHead(u"R&D <2024>", u"J\u00FCrgen", u"", u"a, \"b\"", true),
            u"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
            u"\"http://www.w3.org/TR/html4/loose.dtd\">\r\n"
            u"<html>\r\n<head>\r\n"
            u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">\r\n"
            u"<title>R&amp;D &lt;2024&gt;</title>\r\n"
            u"<meta name=\"author\" content=\"J&uuml;rgen\">\r\n"
            u"<meta name=\"keywords\" content=\"a, &quot;b&quot;\">\r\n"
            u"</head>\r\n<body>\r\n");
  const String Bare = DefaultHTMLHead(u"", u"", u"", u"", false);
  EXPECT_NE(Bare.find(u"<title></title>\r\n</head>\r\n"), String::npos);
  EXPECT_EQ(Bare.find(u"<meta name"), String::npos);
  EXPECT_EQ(Bare.find(u"<body>"), String::npos);
  EXPECT_EQ(DefaultHTMLFoot(true), u"</body>\r\n</html>\r\n");
  EXPECT_EQ(DefaultHTMLFoot(false), u"</html>\r\n");
}

TEST(HtmlPage, ExtractHTMLBody) {
  const struct {
    String Page, Body;
  } Cases[] = {
      {u"<html><BODY class=\"x\">hi <b>there</b></Body></html>", u"hi <b>there</b>"},
      {u"<body>open to the end", u"open to the end"},
      {u"<p>a fragment</p>", u"<p>a fragment</p>"},  // no body tag: the whole text
      {u"<bodyx>not</bodyx>", u"<bodyx>not</bodyx>"},
      {u"<body>a</bodyguard>b</body >c", u"a</bodyguard>b"},
      {u"<body>a</body>b</body>", u"a"},
      {u"text <body", u""},  // the start tag is never closed
      {u"<body\n>x</body>", u"x"},
      {u"<body>", u""},
      {u"", u""},
  };
  for (const auto& C : Cases) EXPECT_EQ(ExtractHTMLBody(C.Page), C.Body) << Utf8(C.Page);
}

TEST(HtmlPage, BodyAsPlainText) {
  const struct {
    String Page, Text;
  } Cases[] = {
      {u"<html><head><title>T</title></head><body><h1>Title</h1>\r\n<p>Hello   <b>big</b>\n"
       u" world</p><p>second</p></body></html>",
       u"Title\nHello big world\nsecond"},
      {u"a<br>b<BR/><br>c", u"a\nb\n\nc"},
      {u"x<script>if (a<b) {}</script>y<style>p{}</style >z", u"xyz"},
      {u"x<script>never closed", u"x"},
      {u"a<!-- <p>hidden</p> -->b<!-- open", u"ab"},
      {u"&lt;b&gt; &amp;amp; caf&eacute;&nbsp;!", u"<b> &amp; caf\u00E9\u00A0!"},
      {u"1 < 2 and 3 <4 but a <b", u"1 < 2 and 3 <4 but a"},  // "<b" is a tag never closed
      {u"  <div> lead </div>  <div></div> trail  ", u"lead\ntrail"},
      {u"<ul><li>one</li><li>two</li></ul>", u"one\ntwo"},
      {u"<!DOCTYPE x><?php ?>a</>b", u"ab"},
      {u"<body>in</body>out", u"in"},
      {u"", u""},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(ConvertHTMLBodyToText(C.Page, u'\n'), C.Text) << Utf8(C.Page);
  // The line break is any character, also one the text holds.
  EXPECT_EQ(ConvertHTMLBodyToText(u"a|b<p>c</p>", u'|'), u"a|b|c");
}
