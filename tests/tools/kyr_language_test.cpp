// The tool's answers as a new user meets them: one error style ("kyr CMD: OBJECT:
// reason") across commands, standard input for the checksums, grep's options and its
// warnings, the web colour form, and outputs that are written whole or not at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TempDir.h"
#include "kyr_run.h"

namespace {

using kyr_test::Kyr;
using kyr_test::RunResult;
using kyr_test::TempDir;
using kyr_test::ToolCase;

TEST(KyrLanguage, ErrorsNameTheObjectThenTheReason) {
  TempDir D;
  D.Write("f.txt", "abc\n");
  const ToolCase Cases[] = {
      {"table nothere", 2, "", "kyr table: nothere: No such file or directory\n"},
      {"lines nothere", 2, "", "kyr lines: nothere: No such file or directory\n"},
      {"sha1 nothere", 2, "", "kyr sha1: nothere: No such file or directory\n"},
      {"crc32 . f.txt", 2, "4788814e  f.txt\n", "kyr crc32: .: Is a directory\n"},
      {"crc16 nothere", 2, "", "kyr crc16: nothere: No such file or directory\n"},
      {"grep a nothere", 2, "", "kyr grep: nothere: No such file or directory\n"},
      {"copy nothere x", 2, "", "kyr copy: nothere: File not found (No such file or directory)\n"},
      // A pattern error names the pattern and the character where it lies.
      {"grep 'ab**' f.txt", 2, "",
       "kyr grep: 'ab**': error in regular expression - *, ?, + have to be applied to groups "
       "or sets only, at character 4\n"},
      {"grep '[ab' f.txt", 2, "",
       "kyr grep: '[ab': error in regular expression - mismatch of set brackets, at the end of "
       "the pattern\n"},
      {"grep 'x[]' f.txt", 2, "",
       "kyr grep: 'x[]': error in regular expression - empty set, at character 3\n"},
  };
  for (const ToolCase& C : Cases) {
    SCOPED_TRACE(C.Args);
    const RunResult R = Kyr(D, C.Args);
    EXPECT_EQ(R.Status, C.Status);
    EXPECT_EQ(R.Out, C.Out);
    EXPECT_EQ(R.Err, C.ErrPart);  // the whole message: no component name, no usage
  }
}

TEST(KyrLanguage, NoCommandIsAUsageError) {
  TempDir D;
  const RunResult Alone = Kyr(D, "");
  EXPECT_EQ(Alone.Status, 2);
  EXPECT_EQ(Alone.Out, "");
  EXPECT_EQ(Alone.Err.rfind("usage: kyr COMMAND", 0), 0u) << Alone.Err;
  const RunResult Help = Kyr(D, "help");
  EXPECT_EQ(Help.Status, 0);
  EXPECT_EQ(Help.Err, "");
  EXPECT_NE(Help.Out.find("commands:"), std::string::npos);
}

// Check values of "123456789" from the CRC catalogue and of "abc" from FIPS 180.
TEST(KyrLanguage, ChecksumsReadStandardInputWithoutAFile) {
  TempDir D;
  D.Write("check", "123456789");
  D.Write("abc", "abc");
  const ToolCase Cases[] = {
      {"crc32 < check", 0, "cbf43926  -\n", ""},
      {"crc16 < check", 0, "31c3  -\n", ""},
      {"crc16 --ccitt < check", 0, "29b1  -\n", ""},
      {"sha1 < abc", 0, "a9993e364706816aba3e25717850c26c9cd0d89d  -\n", ""},
      {"sha1 - < abc", 0, "a9993e364706816aba3e25717850c26c9cd0d89d  -\n", ""},
      {"sha1 abc check - < abc", 0,
       "a9993e364706816aba3e25717850c26c9cd0d89d  abc\n"
       "f7c3bc1d808e04732adf679965ccc34ca7ae3441  check\n"
       "a9993e364706816aba3e25717850c26c9cd0d89d  -\n",
       ""},
      {"sha1 < /dev/null", 0, "da39a3ee5e6b4b0d3255bfef95601890afd80709  -\n", ""},
  };
  for (const ToolCase& C : Cases) kyr_test::ExpectRun(D, C);
}

TEST(KyrLanguage, GrepSelectsCountsAndNamesAsGrepDoes) {
  TempDir D;
  D.Write("a.txt", "red\ngreen\n\nblue red\n");
  D.Write("b.txt", "grey\n");
  const ToolCase Cases[] = {
      // One file: no name unless -H; several: names unless -h.
      {"grep red a.txt", 0, "1:1-3: red\n4:6-8: blue red\n", ""},
      {"grep -H red a.txt", 0, "a.txt:1:1-3: red\na.txt:4:6-8: blue red\n", ""},
      {"grep -H red < a.txt", 0, "(standard input):1:1-3: red\n(standard input):4:6-8: blue red\n",
       ""},
      {"grep gre a.txt b.txt", 0, "a.txt:2:1-3: green\nb.txt:1:1-3: grey\n", ""},
      {"grep -h gre a.txt b.txt", 0, "2:1-3: green\n1:1-3: grey\n", ""},
      {"grep -h -H gre a.txt b.txt", 0, "2:1-3: green\n1:1-3: grey\n", ""},
      // -n changes nothing where a line number is always printed.
      {"grep -n red a.txt", 0, "1:1-3: red\n4:6-8: blue red\n", ""},
      // -v prints the other lines, the empty one too, as grep -v and grep -vn do.
      {"grep -v red a.txt", 0, "green\n\n", ""},
      {"grep -v -n red a.txt", 0, "2:green\n3:\n", ""},
      {"grep -v -n -H red a.txt", 0, "a.txt:2:green\na.txt:3:\n", ""},
      {"grep -v e a.txt b.txt", 0, "a.txt:\n", ""},
      {"grep -v '[a-z]' b.txt", 1, "", ""},
      {"grep -v 'x\\#0Ay' a.txt", 0, "red\ngreen\n\nblue red\n", ""},  // no line holds a LF
      // -c counts per input; -l names the inputs with a selected line.
      {"grep -c red a.txt", 0, "2\n", ""},
      {"grep -c red a.txt b.txt", 0, "a.txt:2\nb.txt:0\n", ""},
      {"grep -c -v red a.txt", 0, "2\n", ""},
      {"grep -c zzz a.txt", 1, "0\n", ""},
      {"grep -l gre a.txt b.txt", 0, "a.txt\nb.txt\n", ""},
      {"grep -l red a.txt b.txt", 0, "a.txt\n", ""},
      {"grep -l -v grey b.txt a.txt", 0, "a.txt\n", ""},
      {"grep -l red < a.txt", 0, "(standard input)\n", ""},
      {"grep -l zzz a.txt", 1, "", ""},
  };
  for (const ToolCase& C : Cases) kyr_test::ExpectRun(D, C);
}

// TGrep has no alternation and no counted repetition: such a pattern is searched as
// written, with a warning. Inside a set the characters mean themselves in grep as well.
TEST(KyrLanguage, GrepWarnsOfGrepSyntaxThatIsLiteralHere) {
  TempDir D;
  D.Write("t.txt", "a|b\nab{2}\nx\n");
  const struct {
    std::string Args;
    std::string Out;
    std::string Warning;  // "" when there must be none
  } Cases[] = {
      {"grep 'a|b' t.txt", "1:1-3: a|b\n", "'|' is a plain character here"},
      {"grep '(a|b)' t.txt", "1:1-3: a|b\n", "'|' is a plain character here"},
      {"grep 'a\\|b' t.txt", "1:1-3: a|b\n", "'\\|' is a plain '|' here"},
      {"grep 'b{2}' t.txt", "2:2-5: ab{2}\n", "'{n}' is plain text here"},
      {"grep 'b\\{2\\}' t.txt", "2:2-5: ab{2}\n", "'\\{n\\}' is plain text here"},
      {"grep 'b{2,}' t.txt", "", "'{n}' is plain text here"},
      {"grep '[|]' t.txt", "1:2-2: a|b\n", ""},
      {"grep '[{]' t.txt", "2:3-3: ab{2}\n", ""},
      {"grep 'b{x}' t.txt", "", ""},
      {"grep x t.txt", "3:1-1: x\n", ""},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Args);
    const RunResult R = Kyr(D, C.Args);
    EXPECT_EQ(R.Out, C.Out);
    EXPECT_EQ(R.Status, C.Out.empty() ? 1 : 0);
    if (C.Warning.empty()) {
      EXPECT_EQ(R.Err, "");
    } else {
      EXPECT_EQ(R.Err.rfind("kyr grep: warning: ", 0), 0u) << R.Err;
      EXPECT_NE(R.Err.find(C.Warning), std::string::npos) << R.Err;
    }
  }
}

TEST(KyrLanguage, ColorReadsTheWebFormRedFirst) {
  TempDir D;
  const std::string Orange = Kyr(D, "color '$0080FF'").Out;
  ASSERT_EQ(Orange.rfind("hex   000080FF\nRGB   255 128 0\n", 0), 0u) << Orange;
  const ToolCase Cases[] = {
      {"color '#FF8000'", 0, Orange, ""},
      {"color '#ff8000'", 0, Orange, ""},
      {"color ' #FF8000 '", 0, Orange, ""},
      {"color '#F80'", 2, "", "kyr color: '#F80': not a colour"},
      {"color '#FF800000'", 2, "", "kyr color: '#FF800000': not a colour"},
      {"color '#GG8000'", 2, "", "not a colour"},
      {"color '#'", 2, "", "not a colour"},
  };
  for (const ToolCase& C : Cases) kyr_test::ExpectRun(D, C);
  // A colour scale takes the web form as a key colour too.
  EXPECT_EQ(Kyr(D, "colorscale --size 2 '#FF0000' '#0000FF'").Out,
            Kyr(D, "colorscale --size 2 0000FF FF0000").Out);
}

// Standard output gets the bytes the file gets; a full device is an error.
TEST(KyrLanguage, ColorScaleWritesStandardOutputDirectly) {
  TempDir D;
  const RunResult File = Kyr(D, "colorscale --size 5 rainbow -o scale.txt");
  ASSERT_EQ(File.Status, 0) << File.Err;
  const std::string Bytes = D.Read("scale.txt");
  EXPECT_EQ(Bytes.rfind("1 5\r\n", 0), 0u) << Bytes;
  const ToolCase Cases[] = {
      {"colorscale --size 5 rainbow", 0, Bytes, ""},
      {"colorscale --size 5 rainbow > /dev/full", 2, "",
       "kyr colorscale: cannot write standard output\n"},
  };
  for (const ToolCase& C : Cases) kyr_test::ExpectRun(D, C);
}

TEST(KyrLanguage, MarksRefusesANameItWouldNotWriteAsNamed) {
  TempDir D;
  for (const char* Name : {"sheet.jpg", "sheet", "sheet.png.txt", "sheet.bmp", "sheet.pdf.ps"}) {
    SCOPED_TRACE(Name);
    const RunResult R = Kyr(D, std::string("marks ") + Name);
    EXPECT_EQ(R.Status, 2);
    EXPECT_EQ(R.Out, "");
    EXPECT_EQ(
        R.Err.rfind(
            std::string("kyr marks: '") + Name + "': give a name ending in .png, .pdf or .svg", 0),
        0u)
        << R.Err;
    EXPECT_FALSE(std::filesystem::exists(D.File(Name)));
  }
  const RunResult Upper = Kyr(D, "marks SHEET.PNG --scale 1");
  EXPECT_EQ(Upper.Status, 0) << Upper.Err;
  EXPECT_EQ(D.Read("SHEET.PNG").substr(0, 4), "\x89PNG");
}

}  // namespace
