// kyr html, urlencode and urldecode run as a user runs them: templates in files and on
// standard input, tags without values, encodings, exit codes.
#include <gtest/gtest.h>

#include <string>

#include "TempDir.h"
#include "kyr_run.h"

namespace {

using kyr_test::Kyr;
using kyr_test::RunResult;
using kyr_test::TempDir;

TEST(KyrHtml, FillsTagsFromArguments) {
  TempDir D;
  // Tag names match without regard to case (Title, DATE). The attribute format=iso is dropped when
  // the tag is filled, and a repeated tag is filled in every place.
  D.Write("page.tpl", "<h1><#Title></h1>\n<p><#date format=iso> <#missing> <#missing></p>\n");
  D.Write("ansi.tpl", "<p>caf\xE9 <#who></p>");
  // The cases show that &, < and > are escaped unless --raw is given, and that "missing=" gives an
  // empty value. An unfilled tag is reported once even though it appears twice. --strict gives
  // status 2 and no output, and "-" reads the template from standard input.
  const struct {
    std::string Args;
    int Status;
    std::string Out;
    std::string Err;
  } Cases[] = {
      {"html page.tpl title='R&D <2>' DATE=2024 missing=x", 0,
       "<h1>R&amp;D &lt;2&gt;</h1>\n<p>2024 x x</p>\n", ""},
      {"html --raw page.tpl title='<i>t</i>' date=1 missing=", 0, "<h1><i>t</i></h1>\n<p>1  </p>\n",
       ""},
      {"html page.tpl title=T date=1", 0, "<h1>T</h1>\n<p>1 <#missing> <#missing></p>\n",
       "kyr html: no value for the tag <#missing> (left as it stands)\n"},
      {"html --strict page.tpl title=T date=1", 2, "",
       "kyr html: no value for the tag <#missing>\n"},
      {"html - title=T < page.tpl", 0,
       "<h1>T</h1>\n<p><#date format=iso> <#missing> <#missing></p>\n",
       "kyr html: no value for the tag <#date> (left as it stands)\n"
       "kyr html: no value for the tag <#missing> (left as it stands)\n"},
      // A Windows-1252 page stays one; a value it cannot hold becomes a reference.
      {"html ansi.tpl who='\xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD'", 0,
       "<p>caf\xE9 &eacute; \x80 &#20013;</p>", ""},
      {"html --encoding utf-8 ansi.tpl who=x", 0, "<p>caf\xEF\xBF\xBD x</p>", ""},
  };
  // In the Windows-1252 case the first value character becomes a named reference, the second the
  // single byte 0x80, and the third a numeric reference. Read as UTF-8, the stray byte 0xE9
  // becomes U+FFFD.
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Args);
    const RunResult R = Kyr(D, C.Args);
    EXPECT_EQ(R.Status, C.Status);
    EXPECT_EQ(R.Out, C.Out);
    EXPECT_EQ(R.Err, C.Err);
  }
}

TEST(KyrHtml, ReportsBadArgumentsAndInputs) {
  TempDir D;
  D.Write("page.tpl", "<#a>");
  const struct {
    std::string Args;
    std::string ErrPart;
  } Cases[] = {
      {"html", "needs a template file"},
      {"html page.tpl novalue", "'novalue' is no NAME=VALUE"},
      {"html page.tpl =x", "is no NAME=VALUE"},
      {"html nothere.tpl a=1", "nothere.tpl: No such file or directory"},
      {"html . a=1", ".: Is a directory"},
      {"html --encoding koi8 page.tpl", "unknown encoding"},
      {"html page.tpl a=1 > /dev/full", "cannot write standard output"},
  };
  // Every bad argument or input gives status 2 and writes nothing to standard output.
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Args);
    const RunResult R = Kyr(D, C.Args);
    EXPECT_EQ(R.Status, 2);
    EXPECT_EQ(R.Out, "");
    EXPECT_NE(R.Err.find(C.ErrPart), std::string::npos) << R.Err;
  }
}

TEST(KyrHtml, UrlCodingOfArgumentsAndStandardInput) {
  TempDir D;
  // Space, "/", "?" and "%" are encoded, while the byte 0xE9 passes through unchanged. Each input
  // line gives one output line.
  D.Write("in.txt", "a b/c?\n%41 caf\xE9\n");
  D.Write("enc.txt", "a%20b%2Fc%3F\n%2541 100% caf%C3%A9\n");
  const struct {
    std::string Args;
    std::string Out;
  } Cases[] = {
      {"urlencode 'a b/c' 'x&y=1'", "a%20b%2Fc\nx%26y%3D1\n"},
      {"urlencode -- -v", "-v\n"},
      {"urlencode < in.txt", "a%20b%2Fc%3F\n%2541%20caf\xE9\n"},
      {"urldecode 'a%20b%2Fc' '100%' '%4' '%41%4a+'", "a b/c\n100%\n%4\nAJ+\n"},
      {"urldecode < enc.txt", "a b/c?\n%41 100% caf\xC3\xA9\n"},
      {"urlencode ''", "\n"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Args);
    const RunResult R = Kyr(D, C.Args);
    EXPECT_EQ(R.Status, 0);
    EXPECT_EQ(R.Out, C.Out);
    EXPECT_EQ(R.Err, "");
  }
  EXPECT_EQ(Kyr(D, "urlencode --bad").Status, 2);
  EXPECT_EQ(Kyr(D, "urldecode x > /dev/full").Status, 2);
  EXPECT_EQ(Kyr(D, "html --help").Status, 0);
}

// Templates and standard input are converted a megabyte at a time: a character, a tag
// or a "%" escape cut by the edge of a piece comes out as it does from a small input.
TEST(KyrHtml, LargeInputsComeOutWholeAcrossTheEdgesOfTheirPieces) {
  TempDir D;
  // Piece is 1 MiB, the size of each converted piece. Back 1 and 2 cut the 3-byte euro sign, 3
  // puts the edge just before "<#name>", and 4 cuts that tag after "<".
  constexpr size_t Piece = size_t{1} << 20;
  const std::string Euro = "\xE2\x82\xAC";
  for (size_t Back = 0; Back <= 4; ++Back) {
    SCOPED_TRACE(Back);
    const std::string Lead(Piece - Back, 'a');
    D.Write("big.tpl", Lead + Euro + "<#name>" + Euro + "<#open");
    RunResult R = Kyr(D, "html big.tpl name=V");
    EXPECT_EQ(R.Status, 0);
    EXPECT_TRUE(R.Out == Lead + Euro + "V" + Euro + "<#open") << R.Out.size();
    EXPECT_EQ(R.Err, "kyr html: no value for the tag <#ope> (left as it stands)\n");
    // "%41%42" starts Back bytes before the edge. For example, Back 1 leaves "%" before the edge
    // and "41" after it, and Back 4 leaves "%41%" before the edge.
    D.Write("big.txt", Lead + "%41%4" + "2 a");
    R = Kyr(D, "urldecode < big.txt");
    // Comparing with == prints only the size on failure, not a megabyte of output.
    EXPECT_TRUE(R.Out == Lead + "AB a") << R.Out.size();
  }
}

}  // namespace
