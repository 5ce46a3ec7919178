// The kyr tool run as a user runs it: real files in a temporary directory, standard input
// and output through the shell, exit codes.
#include <gtest/gtest.h>

#include <string>

#include "TempDir.h"
#include "kyr_run.h"

namespace {

using kyr_test::Kyr;
using kyr_test::RunResult;
using kyr_test::TempDir;
using kyr_test::ToolCase;

TEST(KyrTool, ExitCodesAndStreamsFollowGrep) {
  TempDir D;
  D.Write("log.txt", "boot ok\nuser bob failed\r\nlate\rdone\n");
  D.Write("emoji.txt", "\xF0\x9F\x98\x80x\n");  // U+1F600, two UTF-16 code units
  const ToolCase Cases[] = {
      {"grep x emoji.txt", 0, "1:3-3: \xF0\x9F\x98\x80x\n", ""},
      {"grep 'user.*failed' log.txt", 0, "2:1-15: user bob failed\n", ""},
      {"grep done log.txt", 0, "4:1-4: done\n", ""},  // CR LF and a lone CR end lines
      {"grep done < log.txt", 0, "4:1-4: done\n", ""},
      {"grep done - < log.txt", 0, "4:1-4: done\n", ""},
      {"grep zzz log.txt", 1, "", ""},
      {"grep '[a' log.txt", 2, "", "mismatch of set brackets"},
      {"grep done . log.txt", 2, "log.txt:4:1-4: done\n", "kyr grep: .: Is a directory"},
      {"grep done nothere", 2, "", "kyr grep: nothere: No such file or directory"},
      {"table .", 2, "", "kyr table: .: Is a directory"},
      {"lines . log.txt", 2, "         3  log.txt\n", "kyr lines: .: Is a directory"},
      {"lines < log.txt", 0, "3\n", ""},
      {"grep o log.txt > /dev/full", 2, "", "cannot write standard output"},
      {"table log.txt > /dev/full", 2, "", "cannot write standard output"},
      {"--version > /dev/full", 2, "", "cannot write standard output"},
  };
  for (const ToolCase& C : Cases) kyr_test::ExpectRun(D, C);
}

TEST(KyrTool, NamesWithControlCharactersArePrintedEscaped) {
  TempDir D;
  D.Write("a\nb.txt", "x\n");
  D.Write("c\xff.txt", "x\n");
  EXPECT_EQ(Kyr(D, "grep x 'a\nb.txt' 'c\xff.txt'").Out,
            "a\\x0Ab.txt:1:1-1: x\nc\\xFF.txt:1:1-1: x\n");
  EXPECT_NE(Kyr(D, "lines 'no\tfile'").Err.find("no\\x09file: No such file"), std::string::npos);
}

// "-" stands for standard input only where a command reads an input: a file named "-"
// and other text that happens to be "-" are printed as they are.
TEST(KyrTool, ADashIsStandardInputOnlyAsAnInput) {
  TempDir D;
  D.MakeDir("d");
  D.Write("d/-", "");
  const kyr_test::ToolCase Cases[] = {
      {"ls 'd/*'", 0, "d/-\n", "1 file"},
      {"-", 2, "", "unknown command '-'"},
      {"lines < /dev/null", 0, "0\n", ""},
  };
  for (const kyr_test::ToolCase& C : Cases) kyr_test::ExpectRun(D, C);
  D.Write("-", "");
  const std::string Listed = "\n" + Kyr(D, "ls '*'").Out;
  EXPECT_NE(Listed.find("\n-\n"), std::string::npos) << Listed;
  EXPECT_EQ(Listed.find("standard input"), std::string::npos) << Listed;
}

TEST(KyrTool, Utf8InputIsReadAsUtf8AndWindows1252AsSuch) {
  TempDir D;
  D.Write("utf8.txt", "un caf\xC3\xA9 cr\xC3\xA8me\n");
  D.Write("ansi.txt", "un caf\xE9 cr\xE8me\n");
  EXPECT_EQ(Kyr(D, "grep '\xC3\xA9' utf8.txt").Out, "1:7-7: un caf\xC3\xA9 cr\xC3\xA8me\n");
  EXPECT_EQ(Kyr(D, "grep 'cr.me' ansi.txt").Out, "1:9-13: un caf\xC3\xA9 cr\xC3\xA8me\n");
  EXPECT_EQ(Kyr(D, "grep --encoding cp1252 'caf' utf8.txt").Out,
            "1:4-6: un caf\xC3\x83\xC2\xA9 cr\xC3\x83\xC2\xA8me\n");
  EXPECT_EQ(Kyr(D, "grep --encoding koi8 x utf8.txt").Status, 2);
}

TEST(KyrTool, TableReportsBadInputAndSortsNumbers) {
  TempDir D;
  D.Write("bom.csv", "\xEF\xBB\xBFname,qty\npear,10\nApple,9\nfig,100\n");
  D.Write("open.csv", "a,b\n\"x,\ny\",2\nc,\"open\nlast,row\n");
  EXPECT_EQ(Kyr(D, "table --header --sort name bom.csv").Out,
            "name,qty\nApple,9\nfig,100\npear,10\n");
  EXPECT_EQ(Kyr(D, "table --header --sort qty --numeric --desc bom.csv").Out,
            "name,qty\nfig,100\npear,10\nApple,9\n");
  const RunResult Wide = Kyr(D, "table --sort 3 bom.csv");
  EXPECT_EQ(Wide.Status, 2);
  EXPECT_NE(Wide.Err.find("no column 3 (the table has 2 columns)"), std::string::npos);
  const RunResult Open = Kyr(D, "table open.csv");
  EXPECT_EQ(Open.Status, 2);
  EXPECT_NE(Open.Err.find("open.csv: line 4: quoted field without its closing quote"),
            std::string::npos)
      << Open.Err;
  const RunResult Find = Kyr(D, "table --find app - < bom.csv");
  EXPECT_EQ(Find.Out, "Apple,9\n");
  EXPECT_EQ(Find.Err, "1 matching row(s)\n");
  EXPECT_EQ(Kyr(D, "table --find kiwi bom.csv").Status, 1);
}

// A row of one empty cell is written as "" (an empty line would be a blank record to
// other CSV readers). Rows of very different lengths cost memory for their cells: one
// row of 4,200 cells among 4,200 rows of one cell (17 KB of CSV, which a string table
// giving every column a cell in every row would have turned into 70 MB) is read, sorted
// and printed padded. Two such wide rows far apart would still cost a cell in every row
// between them for every column (sorting may move them apart), and are refused.
TEST(KyrTool, TableWritesALoneEmptyCellQuotedAndReadsRaggedTables) {
  TempDir D;
  D.Write("gaps.csv", "a\n\nb\n");
  D.Write("pair.csv", "a,b\n\n");
  constexpr int Wide = 4200;
  std::string WideRow = "c", Padded = "r";
  for (int I = 1; I < Wide; ++I) {
    WideRow += ",c";
    Padded += ",";
  }
  WideRow += "\n";
  Padded += "\n";
  std::string Ragged = WideRow, Short, Printed;
  for (int I = 0; I < Wide; ++I) {
    Short += "r\n";
    Printed += Padded;
  }
  Ragged += Short;
  D.Write("ragged.csv", Ragged);
  std::string TwoWide = WideRow;
  for (int I = 0; I < 5; ++I) TwoWide += Short;
  D.Write("twowide.csv", TwoWide + WideRow);
  const ToolCase Cases[] = {
      {"table gaps.csv", 0, "a\n\"\"\nb\n", ""},
      {"table --header gaps.csv", 0, "a\n\"\"\nb\n", ""},
      {"table --header - < pair.csv", 0, "a,b\n,\n", ""},
      {"table ragged.csv", 0, WideRow + Printed, ""},
      {"table --sort 1 --desc ragged.csv", 0, Printed + WideRow, ""},
      {"table twowide.csv", 2, "",
       "twowide.csv: a string table of 4200 columns x 21002 rows would take 505 MiB"},
  };
  for (const ToolCase& C : Cases) kyr_test::ExpectRun(D, C);
}

TEST(KyrTool, HelpExplainsCommandsAndTopics) {
  TempDir D;
  const RunResult Lines = Kyr(D, "lines --help");
  EXPECT_EQ(Lines.Status, 0);
  EXPECT_EQ(Lines.Out.rfind("usage: kyr lines", 0), 0u);
  EXPECT_EQ(Lines.Err, "");
  for (const char* Topic : {"help patterns", "help csv", "help palettes", "grep --help"}) {
    const RunResult R = Kyr(D, Topic);
    EXPECT_EQ(R.Status, 0) << Topic;
    EXPECT_GT(R.Out.size(), 200u) << Topic;
  }
  EXPECT_NE(Kyr(D, "help patterns").Out.find("[a-z]"), std::string::npos);
  EXPECT_NE(Kyr(D, "help palettes").Out.find("morgenstemning"), std::string::npos);
  EXPECT_EQ(Kyr(D, "help nosuchthing").Status, 2);
  // Every command answers --help with its usage; these also show an example.
  const std::string List = Kyr(D, "help").Out;
  for (size_t At = List.find("\n  "); At != std::string::npos; At = List.find("\n  ", At + 1)) {
    const std::string Name = List.substr(At + 3, List.find_first_of(" \n", At + 3) - At - 3);
    if (Name.empty()) continue;
    const RunResult R = Kyr(D, Name + " --help");
    EXPECT_EQ(R.Status, 0) << Name;
    EXPECT_EQ(R.Out.rfind("usage: kyr " + Name, 0), 0u) << Name;
  }
  for (const char* Name : {"grep", "table", "lines", "tags", "find", "color", "colorscale",
                           "scramble", "descramble", "call", "help"})
    EXPECT_NE(Kyr(D, std::string(Name) + " --help").Out.find("example"), std::string::npos) << Name;
}

// kyr tags shows names, attributes and the content's length in the input's encoding,
// by either reader; auto (the default) takes valid UTF-8 as UTF-8, else Windows-1252.
TEST(KyrTags, ReadsTheInputInItsEncoding) {
  TempDir D;
  D.Write("u8.xml", "<p title=\"caf\xC3\xA9\">x\xC3\xA9</p>");
  D.Write("ansi.xml", "<p title=\"caf\xE9\">x\xE9</p>");
  struct Case {
    std::string Args;
    std::string Attribute;  // as printed
    std::string Length;     // of the content
  } Cases[] = {
      {"tags u8.xml", "title=\"caf\xC3\xA9\"", " 2 "},
      {"tags ansi.xml", "title=\"caf\xC3\xA9\"", " 2 "},
      {"tags --text u8.xml", "title=\"caf\xC3\xA9\"", " 2 "},
      {"tags --text --encoding cp1252 ansi.xml", "title=\"caf\xC3\xA9\"", " 2 "},
      {"tags --encoding cp1252 u8.xml", "title=\"caf\xC3\x83\xC2\xA9\"", " 3 "},
      {"tags --text --encoding utf-8 ansi.xml", "title=\"caf\\xE9\"", " 2 "},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Args);
    const RunResult R = Kyr(D, C.Args);
    EXPECT_EQ(R.Status, 0) << R.Err;
    EXPECT_NE(R.Out.find(C.Attribute), std::string::npos) << R.Out;
    EXPECT_NE(R.Out.find(C.Length), std::string::npos) << R.Out;
  }
  EXPECT_EQ(Kyr(D, "tags --encoding ebcdic u8.xml").Status, 2);
}

}  // namespace
