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
  EXPECT_EQ(D.Names(), (std::set<std::string>{".err", ".out", "a.txt", "b.txt", "dir", "link"}));
}

// Destinations that are no plain file: a link is followed (the link stays, what it leads
// to gets the copy) unless it leads nowhere, a device is written in place and its failure
// reported, never replaced by a file. Sources without a size (a pipe) report the bytes they gave.
TEST(KyrFilesysDirs, CopyWritesThroughLinksAndIntoDevices) {
  TempDir D;
  D.Write("a.txt", "alpha");
  D.Write("old", "old");
  symlink("old", D.File("to-old").c_str());
  symlink("new", D.File("to-new").c_str());
  symlink("/dev/full", D.File("to-full").c_str());
  symlink("/dev/null", D.File("to-null").c_str());
  const struct {
    std::string Args;
    int Status;
    std::string ErrPart;
  } Cases[] = {
      {"copy a.txt to-old", 0, "5 bytes copied"},
      {"copy a.txt to-new", 2, "to-new: is a symbolic link that leads nowhere"},
      {"copy a.txt to-full", 2, "to-full: write error"},
      {"copy a.txt to-null", 0, "5 bytes copied"},
      {"copy /dev/stdin piped < a.txt", 0, "5 bytes copied"},
      {"copy /dev/null empty", 0, "0 bytes copied"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Args);
    const RunResult R = Kyr(D, C.Args);
    EXPECT_EQ(R.Status, C.Status);
    EXPECT_TRUE(Contains(R.Err, C.ErrPart)) << R.Err;
  }
  for (const char* Link : {"to-old", "to-new", "to-full", "to-null"})
    EXPECT_TRUE(std::filesystem::is_symlink(D.File(Link))) << Link;
  EXPECT_EQ(D.Read("old"), "alpha");
  EXPECT_EQ(D.Read("piped"), "alpha");
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
  EXPECT_EQ(D.Names(), (std::set<std::string>{".err", ".out", "a.txt", "empty", "old", "piped",
                                              "to-full", "to-new", "to-null", "to-old"}));
}

// A read-only destination stays as it is, although its directory would let a finished
// copy be renamed over it. Root may write anyway, so the copy runs as nobody.
TEST(KyrFilesysDirs, CopyLeavesAReadOnlyDestinationAlone) {
  TempDir D;
  chmod(D.Path().c_str(), 0777);
  D.Write("a.txt", "alpha");
  D.Write("ro", "precious");
  chmod(D.File("a.txt").c_str(), 0644);
  chmod(D.File("ro").c_str(), 0444);
  const std::string User =
      geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  if (geteuid() == 0) {
    ASSERT_EQ(chown(D.File("ro").c_str(), 65534, 65534), 0);
  }
  const std::string Command =
      "cd '" + D.Path() + "' && " + User + "'" KYR_TOOL_PATH "' copy a.txt ro 2>err";
  const int Raw = std::system(Command.c_str());
  EXPECT_EQ(WEXITSTATUS(Raw), 2);
  EXPECT_TRUE(Contains(D.Read("err"), "kyr copy: ro: Permission denied")) << D.Read("err");
  EXPECT_EQ(D.Read("ro"), "precious");
  EXPECT_EQ(D.Names(), (std::set<std::string>{"a.txt", "err", "ro"}));
}

// Ctrl-C (or a kill) while the copy waits for more input: the copy stops, nothing is
// written, no temporary file stays and the old destination stays.
TEST(KyrFilesysDirs, InterruptedCopyLeavesTheDestinationAsItWas) {
  for (const char* Signal : {"INT", "TERM"}) {
    SCOPED_TRACE(Signal);
    TempDir D;
    D.Write("out", "old");
    const std::string Command = "cd '" + D.Path() +
                                "' && { (head -c 100000 /dev/zero; sleep 1) | '" KYR_TOOL_PATH
                                "' copy /dev/stdin out 2>err & sleep 0.3; kill -" +
                                Signal + " $!; wait $!; }";
    const int Raw = std::system(Command.c_str());
    EXPECT_EQ(WEXITSTATUS(Raw), 2);
    EXPECT_TRUE(Contains(D.Read("err"), "interrupted")) << D.Read("err");
    EXPECT_EQ(D.Read("out"), "old");
    EXPECT_EQ(D.Names(), (std::set<std::string>{"err", "out"}));
  }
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
  // A source inside the destination: src/sub/sub/f would overwrite src/sub/f.
  mkdir(D.File("src/sub/sub").c_str(), 0755);
  D.Write("src/sub/f", "outer");
  D.Write("src/sub/sub/f", "inner");
  for (const char* Dest : {"src", "src/", "."}) {
    R = Kyr(D, std::string("copytree src/sub ") + Dest);
    EXPECT_EQ(R.Status, 2) << Dest;
    EXPECT_TRUE(Contains(R.Err, "holds the source")) << R.Err;
  }
  EXPECT_EQ(D.Read("src/sub/f"), "outer");
  // A destination that cannot be made a directory is an error, not "0 files copied".
  D.Write("file", "");
  R = Kyr(D, "copytree src file/copy");
  EXPECT_EQ(R.Status, 2);
  EXPECT_TRUE(Contains(R.Err, "file/copy: cannot create the directory")) << R.Err;
}

// A file too large for the file-size limit cannot replace the old copy: the old file
// stays, and the tree copy says so instead of reporting success.
TEST(KyrFilesysDirs, CopyTreeReportsAFileItCouldNotReplace) {
  TempDir D;
  D.MakeDir("src");
  D.MakeDir("out");
  D.Write("src/big", std::string(300000, 'x'));
  D.Write("src/small", "s");
  D.Write("out/big", "keep");
  const std::string Command = "cd '" + D.Path() + "' && ulimit -f 100 && trap '' XFSZ && '" +
                              KYR_TOOL_PATH + "' copytree src out >log 2>err";
  const int Raw = std::system(Command.c_str());
  EXPECT_EQ(WEXITSTATUS(Raw), 2) << D.Read("err");
  EXPECT_TRUE(Contains(D.Read("err"), "1 of 2 files not copied")) << D.Read("err");
  EXPECT_EQ(D.Read("out/big"), "keep");
  EXPECT_EQ(D.Read("out/small"), "s");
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
  EXPECT_EQ(D.Names(), (std::set<std::string>{".err", ".out", "keep.txt"}));
  unsetenv("XDG_DATA_HOME");
}

}  // namespace
