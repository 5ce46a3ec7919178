// kyr texttype and kyr ascheader, run as a user runs them.
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "TempDir.h"
#include "kyr_run.h"

namespace {

using kyr_test::Kyr;
using kyr_test::RunResult;
using kyr_test::TempDir;
using kyr_test::ToolCase;

TEST(KyrFilesysText, TextTypeNamesTheSignatureOfEachFile) {
  TempDir D;
  D.Write("u8.txt", "\xEF\xBB\xBFhello");
  // The explicit length 4 keeps the trailing NUL byte, which a plain C string literal would cut
  // off.
  D.Write("le.txt", std::string("\xFF\xFEh\0", 4));
  D.Write("doc.rtf", "{\\rtf1}");
  D.Write("plain\n.txt", "hello");
  // A single file prints the type alone. Several files print each type padded to 10 columns and
  // then the name, e.g. "utf-16le" (8) plus 2 spaces. A missing file still lets earlier results
  // print, but the status is 2. The newline in a name is printed as \x0A.
  const ToolCase Cases[] = {
      {"texttype u8.txt", 0, "utf-8\n", ""},
      {"texttype < le.txt", 0, "utf-16le\n", ""},
      {"texttype u8.txt le.txt doc.rtf 'plain\n.txt'", 0,
       "utf-8     u8.txt\nutf-16le  le.txt\nrtf       doc.rtf\nunknown   plain\\x0A.txt\n", ""},
      {"texttype u8.txt nothere", 2, "utf-8     u8.txt\n",
       "kyr texttype: nothere: File not found (No such file or directory)"},
      {"texttype .", 2, "", "kyr texttype: .:"},
  };
  for (const ToolCase& C : Cases) kyr_test::ExpectRun(D, C);
}

// The signature is in the first 4 bytes: an endless input is answered at once. (A FIFO
// is read once its writer comes: tests/tools/kyr_names_test.cpp.)
TEST(KyrFilesysText, TextTypeReadsNoMoreThanTheSignature) {
  TempDir D;
  // timeout 20 turns an endless read into a failing exit status instead of a hung test. The four
  // zero bytes from /dev/zero match no signature, so the answer is "unknown".
  for (const std::string Args : {"texttype < /dev/zero"}) {
    const std::string Command =
        "cd '" + D.Path() + "' && timeout 20 '" KYR_TOOL_PATH "' " + Args + " >out 2>err";
    // WEXITSTATUS gives the shell's status, which is kyr's, since kyr runs last in the && chain.
    const int Raw = std::system(Command.c_str());
    EXPECT_EQ(WEXITSTATUS(Raw), 0) << Args << ": " << D.Read("err");
    EXPECT_EQ(D.Read("out"), "unknown\n") << Args;
  }
}

TEST(KyrFilesysText, AscHeaderShowsTheFieldsAndTheResult) {
  TempDir D;
  // CRLF endings, a tab shown as \x09, lower-case "true" and a line that starts "512 points" are
  // all read. Three flags in the file still print four, the fourth FALSE.
  D.Write("good.asc", "Spectrum\tA\r\n512 points\r\n3\r\ntrue FALSE true\r\n1 2 3\r\n");
  D.Write("lf.asc", "c\n7\n8\nFALSE FALSE FALSE TRUE\n");
  D.Write("bad.asc", "c\nabc\n8\nTRUE TRUE TRUE\n");
  // The second flag MAYBE gives -3, and only the first flag keeps its value.
  D.Write("flags.asc", "c\n1\n2\nTRUE MAYBE\n");
  const ToolCase Cases[] = {
      {"ascheader good.asc", 0,
       "comment: Spectrum\\x09A\nfirst:   512\nsecond:  3\nflags:   TRUE FALSE TRUE FALSE\n"
       "result:  0 (header read)\n",
       ""},
      {"ascheader < lf.asc", 0,
       "comment: c\nfirst:   7\nsecond:  8\nflags:   FALSE FALSE FALSE TRUE\n"
       "result:  0 (header read)\n",
       ""},
      {"ascheader bad.asc", 2,
       "comment: c\nfirst:   0\nsecond:  0\nflags:   FALSE FALSE FALSE FALSE\n"
       "result:  -1 (line 2 holds no integer)\n",
       "kyr ascheader: bad.asc: line 2 holds no integer"},
      {"ascheader --stream bad.asc", 0,
       "comment: c\nfirst:   0\nsecond:  8\nflags:   TRUE TRUE TRUE FALSE\n"
       "result:  0 (header read)\n",
       ""},
      {"ascheader flags.asc", 2,
       "comment: c\nfirst:   1\nsecond:  2\nflags:   TRUE FALSE FALSE FALSE\n"
       "result:  -3 (line 4: flag 1, 2 or 3 is neither TRUE nor FALSE)\n",
       "neither TRUE nor FALSE"},
      {"ascheader nothere", 2, "", "kyr ascheader: nothere: File not found"},
      {"ascheader good.asc lf.asc", 2, "", "ascheader reads one file"},
      {"ascheader --help", 0, "", ""},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Args);
    const RunResult R = Kyr(D, C.Args);
    EXPECT_EQ(R.Status, C.Status);
    // The --help case checks only that the help text lists result -4.
    if (C.Args.find("--help") != std::string::npos) {
      EXPECT_NE(R.Out.find("-4 the comment holds a line feed"), std::string::npos) << R.Out;
      continue;
    }
    EXPECT_EQ(R.Out, C.Out);
    EXPECT_NE(R.Err.find(C.ErrPart), std::string::npos) << R.Err;
    // find("") always returns 0, so the check above passes any stderr when ErrPart is empty. This
    // line makes stderr empty in that case.
    if (C.ErrPart.empty()) {
      EXPECT_EQ(R.Err, "");
    }
  }
}

// The comment is read in the --encoding given; auto (the default) takes valid UTF-8 as
// UTF-8 and anything else as Windows-1252, so both files show the same name. A byte that
// is not valid in the encoding shows as \xHH.
TEST(KyrFilesysText, AscHeaderReadsTheCommentInItsEncoding) {
  TempDir D;
  // u8.asc holds the two non-ASCII letters as two-byte UTF-8 sequences, and ansi.asc holds them as
  // one byte each.
  D.Write("u8.asc",
          "Gr\xC3\xBC\xC3\x9F"
          "e\n1\n2\nTRUE TRUE TRUE\n");
  D.Write("ansi.asc",
          "Gr\xFC\xDF"
          "e\n1\n2\nTRUE TRUE TRUE\n");
  // Rest is the output after the comment, which is the same in every case.
  const std::string Rest =
      "\nfirst:   1\nsecond:  2\nflags:   TRUE TRUE TRUE FALSE\nresult:  0 (header read)\n";
  // Reading UTF-8 as cp1252 takes each of the four bytes as its own character, so each comes out
  // as two UTF-8 bytes. Reading single bytes as UTF-8 prints them as the text \xFC and \xDF.
  const ToolCase Cases[] = {
      {"ascheader u8.asc", 0,
       "comment: Gr\xC3\xBC\xC3\x9F"
       "e" +
           Rest,
       ""},
      {"ascheader ansi.asc", 0,
       "comment: Gr\xC3\xBC\xC3\x9F"
       "e" +
           Rest,
       ""},
      {"ascheader --stream ansi.asc", 0,
       "comment: Gr\xC3\xBC\xC3\x9F"
       "e" +
           Rest,
       ""},
      {"ascheader --encoding auto < u8.asc", 0,
       "comment: Gr\xC3\xBC\xC3\x9F"
       "e" +
           Rest,
       ""},
      {"ascheader --encoding cp1252 u8.asc", 0,
       "comment: Gr\xC3\x83\xC2\xBC\xC3\x83\xC5\xB8"
       "e" +
           Rest,
       ""},
      {"ascheader --encoding utf-8 ansi.asc", 0,
       "comment: Gr\\xFC\\xDF"
       "e" +
           Rest,
       ""},
      {"ascheader --encoding utf-8 --stream ansi.asc", 0,
       "comment: Gr\\xFC\\xDF"
       "e" +
           Rest,
       ""},
      {"ascheader --encoding latin9 u8.asc", 2, "", "unknown encoding 'latin9'"},
  };
  for (const ToolCase& C : Cases) kyr_test::ExpectRun(D, C);
  EXPECT_NE(Kyr(D, "ascheader --help").Out.find("--encoding E"), std::string::npos);
}

// A header is four lines: standard input is read no further, so an endless input after
// the header (a device, a pipe) is answered at once.
TEST(KyrFilesysText, AscHeaderReadsStandardInputOnlyAsFarAsTheHeader) {
  TempDir D;
  // Four header lines are followed by endless zeros. kyr must stop after the header, and timeout
  // 20 turns a hang into a failure.
  const std::string Command = "cd '" + D.Path() +
                              "' && { printf 'c\\n1\\n2\\nTRUE FALSE TRUE\\n'; cat /dev/zero; } | "
                              "timeout 20 '" KYR_TOOL_PATH "' ascheader >out 2>err";
  const int Raw = std::system(Command.c_str());
  EXPECT_EQ(WEXITSTATUS(Raw), 0) << D.Read("err");
  EXPECT_EQ(D.Read("out"),
            "comment: c\nfirst:   1\nsecond:  2\nflags:   TRUE FALSE TRUE FALSE\n"
            "result:  0 (header read)\n");
}

}  // namespace
