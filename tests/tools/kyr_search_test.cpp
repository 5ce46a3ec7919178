// `kyr grep` and `kyr table --sort` end to end, on the paths their fast handling takes:
// the literal scan before lines are cut (case-blind under -i), line numbers across
// skipped lines, every match of a line, and sorting by text and by number.
#include <gtest/gtest.h>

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
