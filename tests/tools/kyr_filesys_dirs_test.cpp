// The directory commands of kyr run as a user runs them: copy, copytree, ls, count,
// deltree and trash on real files, with their exit codes and messages.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "TempDir.h"
#include "kyr_run.h"

namespace {

using kyr_test::Kyr;
using kyr_test::RunResult;
using kyr_test::TempDir;

std::set<std::string> Listing(const std::string& Dir) {
  std::set<std::string> Names;
  for (const auto& E : std::filesystem::directory_iterator(Dir))
    Names.insert(E.path().filename().string());
  return Names;
}

bool Contains(const std::string& Text, const std::string& Part) {
  return Text.find(Part) != std::string::npos;
}

TEST(KyrFilesysDirs, EveryCommandAnswersHelp) {
  TempDir D;
  for (const char* Cmd : {"copy", "copytree", "ls", "count", "deltree", "trash"}) {
    const RunResult R = Kyr(D, std::string(Cmd) + " --help");
    EXPECT_EQ(R.Status, 0) << Cmd;
    EXPECT_TRUE(Contains(R.Out, "exit status")) << Cmd << ": " << R.Out;
  }
}

TEST(KyrFilesysDirs, CopyCopiesAndRefusesToCopyAFileOntoItself) {
  TempDir D;
  D.Write("a.txt", "alpha");
  mkdir(D.File("dir").c_str(), 0755);
  symlink("a.txt", D.File("link").c_str());
  const struct {
    std::string Args;
    int Status;
    std::string ErrPart;
  } Cases[] = {
      {"copy a.txt b.txt", 0, "5 bytes copied"},
      {"copy a.txt dir", 0, "5 bytes copied"},
      {"copy a.txt a.txt", 2, "kyr copy: a.txt: is the source itself"},
      {"copy a.txt ./dir/../link", 2, "is the source itself"},
      {"copy missing.txt x", 2, "No such file or directory"},
      {"copy dir x", 2, "kyr copy: dir: Is a directory"},
      {"copy a.txt nodir/x", 2, "nodir/x"},
      {"copy a.txt", 2, "needs a source and a destination"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Args);
    const RunResult R = Kyr(D, C.Args);
    EXPECT_EQ(R.Status, C.Status);
    EXPECT_TRUE(Contains(R.Err, C.ErrPart)) << R.Err;
  }
  EXPECT_EQ(D.Read("b.txt"), "alpha");
  EXPECT_EQ(D.Read("dir/a.txt"), "alpha");
  EXPECT_EQ(D.Read("a.txt"), "alpha");
  EXPECT_EQ(Listing(D.Path()),
            (std::set<std::string>{".err", ".out", "a.txt", "b.txt", "dir", "link"}));
}

// Ctrl-C while the copy waits for more input: the copy stops, nothing is written and the
// old destination stays.
TEST(KyrFilesysDirs, InterruptedCopyLeavesTheDestinationAsItWas) {
  TempDir D;
  D.Write("out", "old");
  const std::string Command = "cd '" + D.Path() + "' && { (head -c 100000 /dev/zero; sleep 1) | '" +
                              KYR_TOOL_PATH +
                              "' copy /dev/stdin out 2>err & sleep 0.3; kill -INT $!; wait $!; }";
  const int Raw = std::system(Command.c_str());
  EXPECT_EQ(WEXITSTATUS(Raw), 2);
  EXPECT_TRUE(Contains(D.Read("err"), "interrupted")) << D.Read("err");
  EXPECT_EQ(D.Read("out"), "old");
  EXPECT_EQ(Listing(D.Path()), (std::set<std::string>{"err", "out"}));
}

TEST(KyrFilesysDirs, CopyTreeCopiesAndRefusesItself) {
  TempDir D;
  mkdir(D.File("src").c_str(), 0755);
  mkdir(D.File("src/sub").c_str(), 0755);
  D.Write("src/a", "a");
  D.Write("src/sub/.b", "b");
  RunResult R = Kyr(D, "copytree src out/copy");
  EXPECT_EQ(R.Status, 0);
  EXPECT_EQ(R.Err, "2 files copied\n");
  EXPECT_EQ(D.Read("out/copy/sub/.b"), "b");
  R = Kyr(D, "copytree src src/sub/inner");
  EXPECT_EQ(R.Status, 2);
  EXPECT_TRUE(Contains(R.Err, "is the source or lies inside it")) << R.Err;
  EXPECT_FALSE(std::filesystem::exists(D.File("src/sub/inner")));
  EXPECT_EQ(Kyr(D, "copytree nothere x").Status, 2);
}

TEST(KyrFilesysDirs, LsAndCountFindFilesAndPrintOddNamesEscaped) {
  TempDir D;
  mkdir(D.File("sub").c_str(), 0755);
  D.Write("a.TXT", "");
  D.Write("new\nline.txt", "");
  D.Write("sub/b.txt", "");
  RunResult R = Kyr(D, "ls '*.txt'");
  EXPECT_EQ(R.Status, 0);
  EXPECT_TRUE(Contains(R.Out, "a.TXT\n")) << R.Out;
  EXPECT_TRUE(Contains(R.Out, "new\\x0Aline.txt\n")) << R.Out;
  EXPECT_EQ(R.Err, "2 files\n");
  EXPECT_TRUE(Contains(Kyr(D, "ls '*.txt' -r").Out, "sub/b.txt\n"));
  EXPECT_EQ(Kyr(D, "count '*.txt' -r").Out, "3\n");
  R = Kyr(D, "count '*.none' -r");
  EXPECT_EQ(R.Status, 1);
  EXPECT_EQ(R.Out, "0\n");
  EXPECT_EQ(Kyr(D, "ls '*.none'").Status, 1);
}

TEST(KyrFilesysDirs, DelTreeDeletesOrNamesWhatStopsIt) {
  TempDir D;
  mkdir(D.File("t").c_str(), 0755);
  mkdir(D.File("t/s").c_str(), 0755);
  D.Write("t/s/f", "");
  symlink("t", D.File("link").c_str());
  RunResult R = Kyr(D, "deltree link");
  EXPECT_EQ(R.Status, 2);
  EXPECT_TRUE(Contains(R.Err, "symbolic link")) << R.Err;
  chmod(D.File("t/s/f").c_str(), 0444);
  R = Kyr(D, "deltree t");
  EXPECT_EQ(R.Status, 2);
  EXPECT_TRUE(Contains(R.Err, "kyr deltree: t/s/f: cannot remove")) << R.Err;
  chmod(D.File("t/s/f").c_str(), 0644);
  EXPECT_EQ(Kyr(D, "deltree t").Status, 0);
  EXPECT_FALSE(std::filesystem::exists(D.File("t")));
  EXPECT_EQ(Kyr(D, "deltree t").Status, 2);
}

TEST(KyrFilesysDirs, TrashMovesFilesIntoTheTrash) {
  TempDir D;
  TempDir Home;
  setenv("XDG_DATA_HOME", Home.Path().c_str(), 1);
  D.Write("a.log", "a");
  D.Write("b.log", "b");
  D.Write("keep.txt", "k");
  RunResult R = Kyr(D, "trash '*.log' missing");
  EXPECT_EQ(R.Status, 1);
  EXPECT_TRUE(Contains(R.Err, "missing: no such file")) << R.Err;
  EXPECT_TRUE(Contains(R.Err, "2 files moved to the trash")) << R.Err;
  EXPECT_EQ(Home.Read("Trash/files/a.log"), "a");
  EXPECT_TRUE(std::filesystem::exists(Home.File("Trash/info/b.log.trashinfo")));
  EXPECT_EQ(Listing(D.Path()), (std::set<std::string>{".err", ".out", "keep.txt"}));
  unsetenv("XDG_DATA_HOME");
}

}  // namespace
