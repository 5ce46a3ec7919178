// `kyr grep` and `kyr table --sort` end to end, on the paths their fast handling takes:
// the literal scan before lines are cut (case-blind under -i), line numbers across
// skipped lines, every match of a line, and sorting by text and by number.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "TempDir.h"
#include "kyr_run.h"

namespace {

using kyr_test::Kyr;
using kyr_test::RunResult;
using kyr_test::TempDir;

TEST(KyrSearch, GrepFindsEveryMatchAndCountsSkippedLines) {
  TempDir D;
  // Lines end with LF, CR LF and a lone CR; the long lines put matches beyond the
  // sixteen-byte blocks of the scans.
  D.Write("log.txt",
          "error: disk 12 of 345\n"
          "info: all fine here, nothing to see at all\r\n"
          "Warn: TimeOut after 7 ms\r"
          "info: ok\n"
          "debug: a rather long line that ends in a TIMEOUT\n"
          "caf\xC3\xA9 timeout 9\n");
  const struct {
    std::string Args;
    std::string Out;
  } Cases[] = {
      {"grep '[0-9]+' log.txt",
       "1:13-14,19-21: error: disk 12 of 345\n"
       "3:21-21: Warn: TimeOut after 7 ms\n"
       "6:14-14: caf\xC3\xA9 timeout 9\n"},
      {"grep -i timeout log.txt",
       "3:7-13: Warn: TimeOut after 7 ms\n"
       "5:42-48: debug: a rather long line that ends in a TIMEOUT\n"
       "6:6-12: caf\xC3\xA9 timeout 9\n"},
      {"grep timeout log.txt", "6:6-12: caf\xC3\xA9 timeout 9\n"},
      {"grep -i 'a.*TIME' log.txt",
       "3:2-10: Warn: TimeOut after 7 ms\n"
       "5:8-45: debug: a rather long line that ends in a TIMEOUT\n"
       "6:2-9: caf\xC3\xA9 timeout 9\n"},
      {"grep '^info' log.txt",
       "2:1-4: info: all fine here, nothing to see at all\n"
       "4:1-4: info: ok\n"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Args);
    const RunResult R = Kyr(D, C.Args);
    EXPECT_EQ(R.Status, 0);
    EXPECT_EQ(R.Out, C.Out);
  }
}

// The peak resident size, in KiB, of `kyr ARGS` run in Dir (the shell gives way to kyr,
// so the size measured is kyr's own).
long KyrPeakKiB(const TempDir& Dir, const std::string& Args) {
  const std::string Command =
      "cd '" + Dir.Path() + "' && exec '" KYR_TOOL_PATH "' " + Args + " >/dev/null 2>&1";
  const pid_t Pid = fork();
  if (Pid == 0) {
    execl("/bin/sh", "sh", "-c", Command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int Status = 0;
  rusage Usage{};
  if (Pid < 0 || wait4(Pid, &Status, 0, &Usage) != Pid) return -1;
  return Usage.ru_maxrss;
}

// Writes Lines lines of about 40 bytes; every 1000th holds "needle".
void WriteLog(const TempDir& Dir, const std::string& Name, int Lines) {
  std::ofstream Out(Dir.File(Name), std::ios::binary);
  for (int I = 1; I <= Lines; ++I)
    Out << (I % 1000 == 0 ? "warn: needle " : "info: job ") << I << " finished on node7\n";
}

// grep reads a file a window at a time and gives back what lies behind, and standard
// input a block at a time: an input of 100 MB takes no more memory than one of 2 MB, with
// or without a literal to look for, and both give the same answers.
TEST(KyrSearch, GrepMemoryDoesNotGrowWithTheInput) {
  TempDir D;
  WriteLog(D, "small.log", 50000);
  WriteLog(D, "big.log", 2500000);
  for (const std::string Pattern : {"needle", "e[0-9]+ f", "[0-9]x"}) {
    for (const std::string Input : {" ", " < "}) {
      SCOPED_TRACE(Pattern + Input);
      const std::string Grep = "grep -c '" + Pattern + "'" + Input;
      const long Small = KyrPeakKiB(D, Grep + "small.log");
      const long Big = KyrPeakKiB(D, Grep + "big.log");
      ASSERT_GT(Small, 0);
      EXPECT_LT(Big - Small, 16 * 1024) << Small << " KiB for 2 MB, " << Big << " KiB for 100 MB";
    }
  }
  const kyr_test::RunResult File = kyr_test::Kyr(D, "grep -n needle big.log");
  const kyr_test::RunResult Piped = kyr_test::Kyr(D, "grep -n needle < big.log");
  EXPECT_EQ(File.Out, Piped.Out);
  EXPECT_EQ(std::count(File.Out.begin(), File.Out.end(), '\n'), 2500);
  EXPECT_EQ(File.Out.substr(File.Out.rfind('\n', File.Out.size() - 2) + 1),
            "2500000:7-12: warn: needle 2500000 finished on node7\n");

  // Lines ending in CR LF, and a lone CR, across the blocks standard input is read in.
  {
    std::ofstream Out(D.File("crlf.log"), std::ios::binary);
    for (int I = 1; I <= 60000; ++I)
      Out << "line " << I << (I % 997 == 0 ? " needle" : "") << "\r\n";
    Out << "old mac\rneedle at the end";
  }
  const kyr_test::RunResult CrFile = kyr_test::Kyr(D, "grep -n needle crlf.log");
  EXPECT_EQ(CrFile.Out, kyr_test::Kyr(D, "grep -n needle < crlf.log").Out);
  EXPECT_EQ(CrFile.Out.substr(0, 23), "997:10-15: line 997 nee");
  EXPECT_EQ(CrFile.Out.substr(CrFile.Out.size() - 29), "60002:1-6: needle at the end\n");
}

TEST(KyrSearch, NumericSortPutsNumbersFirstAndKeepsEqualKeysInOrder) {
  TempDir D;
  D.Write("t.csv", "a,10\nb,nan\nc,2.5\nd,x\ne,-1\nf,10\ng,NaN\nh,\" 3,5 \"\n");
  EXPECT_EQ(Kyr(D, "table t.csv --sort 2 --numeric").Out,
            "e,-1\nc,2.5\nh,\" 3,5 \"\na,10\nf,10\nb,nan\ng,NaN\nd,x\n");
  EXPECT_EQ(Kyr(D, "table t.csv --sort 2 --numeric --desc").Out,
            "d,x\nb,nan\ng,NaN\na,10\nf,10\nh,\" 3,5 \"\nc,2.5\ne,-1\n");
}

TEST(KyrSearch, TextSortFoldsCaseKeepsTiesInOrderAndComparesWholeKeys) {
  TempDir D;
  // Keys that agree in their first eight bytes, ties after case folding, an empty key.
  D.Write("t.csv",
          "B,1\na,2\nA,3\nb,4\n,5\nab,6\nAb,7\nzzzzzzzzzz,8\nzzzzzzzzz,9\nZZZZZZZZZZ,10\n~,11\n");
  EXPECT_EQ(Kyr(D, "table t.csv --sort 1").Out,
            ",5\na,2\nA,3\nab,6\nAb,7\nB,1\nb,4\nzzzzzzzzz,9\nzzzzzzzzzz,8\nZZZZZZZZZZ,10\n~,11\n");
  EXPECT_EQ(Kyr(D, "table t.csv --sort 1 --desc").Out,
            "~,11\nzzzzzzzzzz,8\nZZZZZZZZZZ,10\nzzzzzzzzz,9\nB,1\nb,4\nab,6\nAb,7\na,2\nA,3\n,5\n");
}

}  // namespace
