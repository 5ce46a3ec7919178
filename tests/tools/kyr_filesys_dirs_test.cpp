// The directory commands of kyr run as a user runs them: copy, copytree, ls, count,
// deltree and trash on real files, with their exit codes and messages.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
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

// Runs kyr as the user nobody when the tests run as root (which may write anything), as
// the user itself otherwise. Nobody may not be able to enter the build directory (a
// checkout under /root, or in a mktemp -d folder): the kyr binary and the libkyr.so.0
// this test program loaded are copied into a directory every user may read, and the
// copy finds its library there through LD_LIBRARY_PATH, which the loader searches before
// the binary's RUNPATH. The commands tested load no plug-in.
class KyrAsNobody {
 public:
  KyrAsNobody() {
    FCommand = "'" KYR_TOOL_PATH "'";
    if (geteuid() != 0) return;
    namespace fs = std::filesystem;
    Dl_info Info{};
    if (dladdr(reinterpret_cast<void*>(&KYR_runtime::IntToStr), &Info) == 0 ||
        Info.dli_fname == nullptr)
      return;
    chmod(FDir.Path().c_str(), 0755);
    fs::copy_file(KYR_TOOL_PATH, FDir.File("kyr"));
    fs::copy_file(Info.dli_fname, FDir.File("libkyr.so.0"));
    for (const char* Name : {"kyr", "libkyr.so.0"}) chmod(FDir.File(Name).c_str(), 0755);
    FCommand = "setpriv --reuid=65534 --regid=65534 --clear-groups env LD_LIBRARY_PATH='" +
               FDir.Path() + "' '" + FDir.File("kyr") + "'";
    FReady = true;
  }
  // True when kyr runs as nobody.
  [[nodiscard]] bool AsNobody() const { return FReady; }
  // The shell words that start kyr.
  [[nodiscard]] const std::string& Command() const { return FCommand; }

 private:
  TempDir FDir;
  std::string FCommand;
  bool FReady = false;
};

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
      {"copy dir x", 2, "kyr copy: dir: Access denied (Is a directory)"},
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
  const KyrAsNobody Nobody;
  if (geteuid() == 0) {
    if (!Nobody.AsNobody()) GTEST_SKIP() << "cannot find the library to run kyr as nobody";
    ASSERT_EQ(chown(D.File("ro").c_str(), 65534, 65534), 0);
  }
  const std::string Command =
      "cd '" + D.Path() + "' && " + Nobody.Command() + " copy a.txt ro 2>err";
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
    // The signal goes once kyr has read part of the input (the pipe holds 64 KiB, so the
    // writer gets past 100000 bytes only then), when its handler is surely in place.
    const std::string Command =
        "cd '" + D.Path() +
        "' && { (head -c 100000 /dev/zero; : >started; sleep 2) | '" KYR_TOOL_PATH
        "' copy /dev/stdin out 2>err & while [ ! -e started ]; do sleep "
        "0.05; done; kill -" +
        Signal + " $!; wait $!; }";
    const int Raw = std::system(Command.c_str());
    EXPECT_EQ(WEXITSTATUS(Raw), 2);
    EXPECT_TRUE(Contains(D.Read("err"), "interrupted")) << D.Read("err");
    EXPECT_EQ(D.Read("out"), "old");
    EXPECT_EQ(D.Names(), (std::set<std::string>{"err", "out", "started"}));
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
  EXPECT_TRUE(Contains(D.Read("err"), "out/big: write error: File too large")) << D.Read("err");
  EXPECT_TRUE(Contains(D.Read("err"), "1 entry not copied (1 file copied)")) << D.Read("err");
  EXPECT_EQ(D.Read("out/big"), "keep");
  EXPECT_EQ(D.Read("out/small"), "s");
}

// A link standing in the destination is named and never written through: here it would
// have overwritten src/b with the copy of src/sub/b.
TEST(KyrFilesysDirs, CopyTreeNeverWritesThroughALinkInTheDestination) {
  TempDir D;
  D.MakeDir("src");
  D.MakeDir("src/sub");
  D.MakeDir("src/sub/deep");
  D.MakeDir("dst");
  D.Write("src/b", "top b");
  D.Write("src/sub/b", "sub b");
  symlink("../src", D.File("dst/sub").c_str());
  const RunResult R = Kyr(D, "copytree src dst");
  EXPECT_EQ(R.Status, 2);
  EXPECT_TRUE(
      Contains(R.Err, "dst/sub/: is a symbolic link in the destination; not written through"))
      << R.Err;
  EXPECT_TRUE(Contains(R.Err, "1 entry not copied (1 file copied)")) << R.Err;
  EXPECT_EQ(D.Read("src/b"), "top b");
  EXPECT_EQ(D.Read("dst/b"), "top b");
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

// Files below paths longer than the system takes are counted and listed, under their
// full names.
TEST(KyrFilesysDirs, LsAndCountSeeFilesBelowOverlongPaths) {
  TempDir D;
  D.MakeDir("deep");
  std::string Rel = "deep";
  const std::string Name(200, 'd');
  const std::string Cwd = std::filesystem::current_path();
  std::filesystem::current_path(D.File("deep"));
  for (int I = 0; I < 30; ++I) {  // level by level: no single call takes the whole path
    ASSERT_EQ(mkdir(Name.c_str(), 0755), 0);
    ASSERT_EQ(chdir(Name.c_str()), 0);
    Rel += "/" + Name;
  }
  ASSERT_EQ(close(creat("leaf.txt", 0644)), 0);
  std::filesystem::current_path(Cwd);
  ASSERT_GT(Rel.size(), static_cast<size_t>(PATH_MAX));
  EXPECT_EQ(Kyr(D, "count 'deep/*.txt' -r").Out, "1\n");
  const RunResult R = Kyr(D, "ls 'deep/*' -r");
  EXPECT_EQ(R.Status, 0);
  EXPECT_EQ(R.Out, Rel + "/leaf.txt\n");
  std::filesystem::current_path(D.File("deep"));
  std::error_code Ignored;
  std::filesystem::remove_all(Name, Ignored);
  std::filesystem::current_path(Cwd);
}

// The library tells why a deletion stopped; the tool only says it.
TEST(KyrFilesysDirs, DelTreeSaysWhyItStopped) {
  TempDir D;
  D.Write("file", "");
  D.MakeDir("target");
  symlink("target", D.File("link").c_str());
  const kyr_test::ToolCase Cases[] = {
      {"deltree missing", 2, "", "kyr deltree: missing: No such file or directory"},
      {"deltree file", 2, "", "kyr deltree: file: Not a directory"},
      {"deltree link", 2, "", "kyr deltree: link: is a symbolic link; not followed"},
      {"deltree link/", 2, "", "kyr deltree: link/: is a symbolic link; not followed"},
      {"deltree", 2, "", "deltree needs one directory"},
  };
  for (const auto& C : Cases) kyr_test::ExpectRun(D, C);
  EXPECT_TRUE(std::filesystem::is_directory(D.File("target")));
}

// An entry the system refuses to remove (in a directory without write permission) is
// named with the system's reason. Root may delete anyway, so kyr runs as nobody.
TEST(KyrFilesysDirs, DelTreeNamesTheEntryTheSystemRefusedWithTheReason) {
  const KyrAsNobody Nobody;
  if (geteuid() == 0 && !Nobody.AsNobody()) GTEST_SKIP() << "cannot run kyr as nobody";
  TempDir D;
  chmod(D.Path().c_str(), 0777);
  D.MakeDir("tree");
  D.MakeDir("tree/locked");
  D.Write("tree/locked/f", "");
  if (geteuid() == 0) {
    for (const char* P : {"tree", "tree/locked", "tree/locked/f"})
      ASSERT_EQ(chown(D.File(P).c_str(), 65534, 65534), 0);
  }
  chmod(D.File("tree/locked").c_str(), 0555);
  const std::string Command =
      "cd '" + D.Path() + "' && " + Nobody.Command() + " deltree tree 2>err";
  EXPECT_EQ(WEXITSTATUS(std::system(Command.c_str())), 2);
  EXPECT_TRUE(
      Contains(D.Read("err"), "kyr deltree: tree/locked/f: cannot remove: Permission denied"))
      << D.Read("err");
  EXPECT_TRUE(std::filesystem::exists(D.File("tree/locked/f")));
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

// Points XDG_DATA_HOME, and so the trash of the kyr runs, at Dir for its lifetime.
class TrashIn {
 public:
  explicit TrashIn(const std::string& Dir) { setenv("XDG_DATA_HOME", Dir.c_str(), 1); }
  ~TrashIn() { unsetenv("XDG_DATA_HOME"); }
  TrashIn(const TrashIn&) = delete;
  TrashIn& operator=(const TrashIn&) = delete;
};

// A name without wildcards is that file alone; a mask keeps ignoring case.
TEST(KyrFilesysDirs, TrashOfAnExactNameMovesThatFileAlone) {
  TempDir D;
  TempDir Home;
  const TrashIn Trash(Home.Path());
  for (const char* Name : {"Report.txt", "report.txt", "REPORT.TXT"}) D.Write(Name, Name);
  kyr_test::ExpectRun(D, {"trash Report.txt", 0, "", "1 file moved to the trash"});
  EXPECT_EQ(D.Names(), (std::set<std::string>{".err", ".out", "report.txt", "REPORT.TXT"}));
  EXPECT_EQ(Home.Read("Trash/files/Report.txt"), "Report.txt");
  kyr_test::ExpectRun(D, {"trash Report.txt", 1, "", "Report.txt: no such file"});
  kyr_test::ExpectRun(D, {"trash 'REPORT.*'", 0, "", "2 files moved to the trash"});
}

// Files that exist but cannot be moved are named with GIO's reason, and the exit status
// says so, also when every file of a mask failed: here no trash directory can be made,
// as a file stands in its place.
TEST(KyrFilesysDirs, TrashNamesEachFileItCouldNotMove) {
  TempDir D;
  TempDir Home;
  Home.Write("Trash", "a file, not a directory");
  const TrashIn Trash(Home.Path());
  D.Write("a.log", "a");
  D.Write("b.log", "b");
  const RunResult R = Kyr(D, "trash '*.log' missing");
  EXPECT_EQ(R.Status, 2);
  for (const char* Part :
       {"kyr trash: a.log: not moved to the trash: ", "kyr trash: b.log: not moved to the trash: ",
        "kyr trash: missing: no such file", "0 files moved to the trash"})
    EXPECT_TRUE(Contains(R.Err, Part)) << Part << "\n" << R.Err;
  EXPECT_FALSE(Contains(R.Err, "log: no such file")) << R.Err;
  EXPECT_EQ(D.Read("a.log"), "a");
  EXPECT_EQ(D.Read("b.log"), "b");
}

// In a sticky directory (as /tmp is) a user may not move another user's file: kyr, run
// as nobody, names it with the reason and moves the user's own file of the same mask.
TEST(KyrFilesysDirs, TrashNamesAnotherUsersFileInAStickyDirectory) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to own a file nobody may not move";
  const KyrAsNobody Nobody;
  if (!Nobody.AsNobody()) GTEST_SKIP() << "cannot run kyr as nobody";
  TempDir D;
  TempDir Home;
  chmod(D.Path().c_str(), 0755);
  D.MakeDir("sticky");
  chmod(D.File("sticky").c_str(), 01777);
  D.Write("sticky/theirs.log", "theirs");
  D.Write("sticky/mine.log", "mine");
  chmod(D.File("sticky/theirs.log").c_str(), 0644);
  ASSERT_EQ(chown(D.File("sticky/mine.log").c_str(), 65534, 65534), 0);
  chmod(Home.Path().c_str(), 0755);
  ASSERT_EQ(chown(Home.Path().c_str(), 65534, 65534), 0);
  const std::string Run = "cd '" + D.Path() + "' && XDG_DATA_HOME='" + Home.Path() + "' " +
                          Nobody.Command() + " trash ";
  const struct {
    std::string Args;
    std::string ErrPart;
  } Cases[] = {
      {"sticky/theirs.log", "0 files moved"},
      {"'sticky/*.log'", "1 file moved"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Args);
    const int Raw = std::system((Run + C.Args + " 2>" + Home.File("err")).c_str());
    EXPECT_EQ(WEXITSTATUS(Raw), 2);
    const std::string Err = Home.Read("err");
    EXPECT_TRUE(Contains(Err, "kyr trash: sticky/theirs.log: not moved to the trash: ")) << Err;
    EXPECT_TRUE(Contains(Err, C.ErrPart)) << Err;
    EXPECT_FALSE(Contains(Err, "no such file")) << Err;
  }
  EXPECT_EQ(D.Read("sticky/theirs.log"), "theirs");
  EXPECT_EQ(Home.Read("Trash/files/mine.log"), "mine");
}

}  // namespace
