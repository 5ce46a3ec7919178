// Deleting by mask, the trash, deleting trees, and listing and counting files, on real
// trees in temporary directories.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Expect.h"
#include "KYR_filesys.h"
#include "LinkSwapper.h"
#include "TempDir.h"
#include "runtime/sys/sys.h"
#include "runtime/sys/sys_faults.h"

namespace {

using namespace KYR_runtime;
using namespace KYR_filesys;
using KYR_runtime::detail::sys::TFaultPlan;
using KYR_runtime::detail::sys::TFaultScope;
using KYR_runtime::detail::sys::TSysOp;
using kyr_test::TempDir;

// --- DeleteFiles -------------------------------------------------------------------------

TEST(DeleteFiles, DeletesMatchingFilesButNotHiddenOnesDirectoriesOrReadOnlyFiles) {
  TempDir T;
  T.Write("a.txt", "");
  T.Write("B.TXT", "");
  T.Write(".hidden.txt", "");
  T.Write("keep.dat", "");
  T.Write("ro.txt", "");
  chmod(T.File("ro.txt").c_str(), 0444);
  T.MakeDir("dir.txt");
  T.Write("target.dat", "t");
  symlink("target.dat", T.File("link.txt").c_str());
  EXPECT_EQ(DeleteFiles(T.FileS("*.txt")), 3);  // a.txt, B.TXT and the link itself
  EXPECT_EQ(T.Names(),
            (std::set<std::string>{".hidden.txt", "dir.txt", "keep.dat", "ro.txt", "target.dat"}));
  EXPECT_EQ(T.Read("target.dat"), "t");
  EXPECT_EQ(DeleteFiles(T.FileS("nothing/*")), 0);
}

// The search and the deletions meet the same directory, also when the mask reaches it
// through a link and "..".
TEST(DeleteFiles, SearchesTheDirectoryItDeletesIn) {
  TempDir T;
  T.MakeDir("a");
  T.MakeDir("a/b");
  T.MakeDir("c");
  T.Write("a/x.txt", "in a");
  T.Write("c/x.txt", "in c");
  T.Write("c/y.txt", "in c");
  symlink("a/b", T.File("link").c_str());
  // link/.. is the directory a, where only x.txt matches.
  EXPECT_EQ(DeleteFiles(T.FileS("link/../*.txt")), 1);
  EXPECT_FALSE(std::filesystem::exists(T.File("a/x.txt")));
  EXPECT_EQ(T.Names("c"), (std::set<std::string>{"x.txt", "y.txt"}));
}

// A name without wildcards names that file alone, byte for byte; a mask keeps matching
// without regard to case. Names beginning with a dot and directories stay also when
// named exactly; a link named exactly is removed itself, also one that leads nowhere.
TEST(DeleteFiles, AnExactNameDeletesThatFileAlone) {
  const struct {
    const char* Mask;
    int32_t Deleted;
    std::set<std::string> Left;
  } Cases[] = {
      {"Report.txt", 1, {"report.txt", "REPORT.TXT", ".rc", "Dir", "dangling", "bad\xff"}},
      {"report.TXT",
       0,
       {"Report.txt", "report.txt", "REPORT.TXT", ".rc", "Dir", "dangling", "bad\xff"}},
      {"report.*", 3, {".rc", "Dir", "dangling", "bad\xff"}},
      {".rc", 0, {"Report.txt", "report.txt", "REPORT.TXT", ".rc", "Dir", "dangling", "bad\xff"}},
      {"Dir", 0, {"Report.txt", "report.txt", "REPORT.TXT", ".rc", "Dir", "dangling", "bad\xff"}},
      {"dangling", 1, {"Report.txt", "report.txt", "REPORT.TXT", ".rc", "Dir", "bad\xff"}},
      {"bad\xff", 1, {"Report.txt", "report.txt", "REPORT.TXT", ".rc", "Dir", "dangling"}},
      {"BAD\xff",
       0,
       {"Report.txt", "report.txt", "REPORT.TXT", ".rc", "Dir", "dangling", "bad\xff"}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Mask);
    TempDir T;
    for (const char* Name : {"Report.txt", "report.txt", "REPORT.TXT", ".rc", "bad\xff"})
      T.Write(Name, Name);
    T.MakeDir("Dir");
    ASSERT_EQ(symlink("nowhere", T.File("dangling").c_str()), 0);
    EXPECT_EQ(DeleteFiles(NativeToString(T.File(C.Mask))), C.Deleted);
    EXPECT_EQ(T.Names(), C.Left);
  }
}

// --- DelDirTree --------------------------------------------------------------------------

TEST(DelDirTree, RemovesTheTreeWithItsLinksButNotTheirTargets) {
  TempDir T;
  T.MakeDir("outside");
  T.Write("outside/keep", "k");
  T.MakeDir("tree");
  T.MakeDir("tree/sub");
  T.MakeDir("tree/sub/deeper");
  T.Write("tree/.hidden", "");
  T.Write("tree/sub/deeper/f", "");
  T.Write(std::string("tree/sub/new\nline\xff"), "");
  symlink("../../outside", T.File("tree/sub/dirlink").c_str());
  symlink("../outside/keep", T.File("tree/filelink").c_str());
  symlink("loop", T.File("tree/loop").c_str());
  EXPECT_EQ(DelDirTree(T.FileS("tree")), u"");
  EXPECT_FALSE(std::filesystem::exists(T.File("tree")));
  EXPECT_EQ(T.Read("outside/keep"), "k");
}

TEST(DelDirTree, ReportsTheFirstEntryItCannotRemove) {
  TempDir T;
  T.MakeDir("tree");
  T.MakeDir("tree/sub");
  T.Write("tree/sub/ro", "");
  chmod(T.File("tree/sub/ro").c_str(), 0444);
  EXPECT_EQ(DelDirTree(T.FileS("tree/")), T.FileS("tree/sub/ro"));
  EXPECT_TRUE(std::filesystem::exists(T.File("tree/sub/ro")));
  // A missing directory: the final removal fails.
  EXPECT_EQ(DelDirTree(T.FileS("missing")), T.FileS("missing/"));
  EXPECT_EQ(DelDirTree(u""), u"");
  // A link to a directory is refused; its target stays whole.
  T.MakeDir("target");
  T.Write("target/f", "f");
  symlink("target", T.File("dirlink").c_str());
  EXPECT_EQ(DelDirTree(T.FileS("dirlink")), T.FileS("dirlink/"));
  EXPECT_EQ(T.Read("target/f"), "f");
}

// What stopped a deletion, for callers that explain it: the name alone cannot tell a
// missing directory from a link or a read-only file.
TEST(DelDirTree, TellsWhyItStopped) {
  TempDir T;
  T.MakeDir("target");
  T.Write("target/f", "f");
  T.Write("file", "");
  symlink("target", T.File("dirlink").c_str());
  T.MakeDir("ro");
  T.Write("ro/f", "");
  chmod(T.File("ro/f").c_str(), 0444);
  T.MakeDir("gone");
  T.Write("gone/f", "");
  const struct {
    const char* Dir;
    std::string Result;
    TDelTreeStop Stop;
  } Cases[] = {
      {"missing", T.File("missing/"), dsMissing},
      {"dirlink", T.File("dirlink/"), dsSymLink},
      {"file", T.File("file/"), dsNotDirectory},
      {"ro", T.File("ro/f"), dsReadOnly},
      {"gone", "", dsNone},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Dir);
    TDelTreeDetail Detail{dsSystem, 1};
    EXPECT_EQ(StringToUtf8(DelDirTree(T.FileS(C.Dir), Detail)), C.Result);
    EXPECT_EQ(Detail.Stop, C.Stop);
    EXPECT_EQ(Detail.Error, 0);
  }
  EXPECT_EQ(T.Read("target/f"), "f");
  EXPECT_EQ(T.Names(), (std::set<std::string>{"dirlink", "file", "ro", "target"}));
}

// A directory without write permission stops the deletion at its first entry. Root may
// delete anyway, so the deletion runs in a child process without privileges.
TEST(DelDirTree, ADirectoryWithoutWritePermissionStopsIt) {
  TempDir T;
  chmod(T.Path().c_str(), 0755);
  T.MakeDir("tree");
  T.MakeDir("tree/locked");
  T.Write("tree/a", "");
  T.Write("tree/locked/f", "");
  const uid_t Nobody = 65534;
  if (geteuid() == 0) {
    for (const char* P : {"tree", "tree/a", "tree/locked", "tree/locked/f"})
      ASSERT_EQ(chown(T.File(P).c_str(), Nobody, Nobody), 0);
  }
  chmod(T.File("tree/locked").c_str(), 0555);
  int Pipe[2];
  ASSERT_EQ(pipe(Pipe), 0);
  pid_t Child = fork();
  ASSERT_GE(Child, 0);
  if (Child == 0) {
    close(Pipe[0]);
    if (geteuid() == 0 && (setgid(Nobody) != 0 || setuid(Nobody) != 0)) _exit(3);
    TDelTreeDetail Detail;
    const std::string Result = StringToUtf8(DelDirTree(T.FileS("tree"), Detail));
    if (Detail.Stop != dsSystem || Detail.Error != EACCES) _exit(5);
    _exit(write(Pipe[1], Result.data(), Result.size()) == static_cast<ssize_t>(Result.size()) ? 0
                                                                                              : 4);
  }
  close(Pipe[1]);
  std::string Result;
  char Buf[4096];
  for (ssize_t N; (N = read(Pipe[0], Buf, sizeof Buf)) > 0;) Result.append(Buf, N);
  close(Pipe[0]);
  int Status = 0;
  waitpid(Child, &Status, 0);
  ASSERT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
  EXPECT_EQ(Result, T.File("tree/locked/f"));
  EXPECT_TRUE(std::filesystem::exists(T.File("tree/locked/f")));
}

// The root directory, under any name, is refused. Tried in a child process whose root
// is a temporary directory, so that a failure empties only that directory.
TEST(DelDirTree, TheRootDirectoryIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs chroot";
  TempDir T;
  T.MakeDir("tmp");
  T.Write("keep", "k");
  pid_t Child = fork();
  ASSERT_GE(Child, 0);
  if (Child == 0) {
    if (chroot(T.Path().c_str()) != 0 || chdir("/tmp") != 0) _exit(3);
    for (const char16_t* Root : {u"/", u"//", u"/tmp/..", u"..", u"/./"}) {
      TDelTreeDetail Detail;
      if (DelDirTree(Root, Detail) != IncludeTrailingPathDelimiter(Root)) _exit(4);
      if (Detail.Stop != dsRootDirectory) _exit(5);
    }
    _exit(0);
  }
  int Status = 0;
  waitpid(Child, &Status, 0);
  ASSERT_TRUE(WIFEXITED(Status)) << Status;
  EXPECT_EQ(WEXITSTATUS(Status), 0);
  EXPECT_EQ(T.Read("keep"), "k");
  EXPECT_TRUE(std::filesystem::is_directory(T.File("tmp")));
}

// Another thread keeps swapping the subdirectories of the tree for links to a directory
// outside it, and back, while the tree is deleted. The walk may then fail, but it never
// follows such a link: whatever the interleaving, the files outside survive every round.
TEST(DelDirTree, NeverFollowsADirectorySwappedForALinkDuringTheWalk) {
  TempDir T;
  T.MakeDir("outside");
  constexpr size_t Kept = 8;
  for (size_t I = 0; I < Kept; ++I) T.Write("outside/keep" + std::to_string(I), "k");
  const std::string Outside = T.File("outside");
  constexpr int Subdirs = 8;
  for (int Round = 0; Round < 20; ++Round) {
    std::filesystem::remove_all(T.File("tree"));
    std::filesystem::remove_all(T.File("held"));
    T.MakeDir("tree");
    T.MakeDir("held");
    kyr_test::MakeSwapTree(T.File("tree"), Subdirs, 16);
    {
      const kyr_test::LinkSwapper Swapper(T.File("tree"), T.File("held"), Subdirs, Outside);
      (void)DelDirTree(T.FileS("tree"));
    }
    ASSERT_EQ(T.Names("outside").size(), Kept) << "round " << Round;
  }
}

// One descriptor is held per level: a tree deeper than the process may open descriptors
// stays from the level that cannot be opened, which is reported, and nothing below it is
// touched. With descriptors to spare the same tree goes.
TEST(DelDirTree, ATreeDeeperThanTheDescriptorLimitFailsCleanly) {
  TempDir T;
  std::string Deepest = "tree";
  for (int I = 0; I < 200; ++I) Deepest += "/d";
  std::filesystem::create_directories(T.File(Deepest));
  T.Write(Deepest + "/f", "");
  pid_t Child = fork();
  ASSERT_GE(Child, 0);
  if (Child == 0) {
    const rlimit Limit{64, 64};
    if (setrlimit(RLIMIT_NOFILE, &Limit) != 0) _exit(3);
    const std::string Failed = StringToUtf8(DelDirTree(T.FileS("tree")));
    const bool Level = Failed.rfind(T.File("tree/d/"), 0) == 0 && Failed.back() == '/';
    _exit(Level && std::filesystem::is_directory(Failed) ? 0 : 4);
  }
  int Status = 0;
  waitpid(Child, &Status, 0);
  ASSERT_TRUE(WIFEXITED(Status)) << Status;
  EXPECT_EQ(WEXITSTATUS(Status), 0);
  EXPECT_TRUE(std::filesystem::exists(T.File(Deepest + "/f")));
  EXPECT_EQ(DelDirTree(T.FileS("tree")), u"");
  EXPECT_FALSE(std::filesystem::exists(T.File("tree")));
}

// The calls the walk is built on act on the directory held open, whatever its name leads
// to by now, and never open a link as a directory.
TEST(DirectoryDescriptors, ActOnTheDirectoryHeldAndNeverThroughALink) {
  namespace sys = KYR_runtime::detail::sys;
  TempDir T;
  T.MakeDir("outside");
  T.Write("outside/keep", "k");
  T.MakeDir("tree");
  T.MakeDir("tree/sub");
  T.Write("tree/sub/f", "");
  T.Write("tree/file", "");
  const auto Refused = [](int Rc) { return Rc == -ENOTDIR || Rc == -ELOOP; };
  const int Fd = sys::OpenDirNoFollow(sys::CurrentDirFd, T.File("tree"));
  ASSERT_GE(Fd, 0);
  const sys::TOwnedFd Tree(Fd);
  // The directory moves away and a link to the outside takes its name.
  ASSERT_EQ(rename(T.File("tree").c_str(), T.File("moved").c_str()), 0);
  ASSERT_EQ(symlink(T.File("outside").c_str(), T.File("tree").c_str()), 0);
  EXPECT_PRED1(Refused, sys::OpenDirNoFollow(sys::CurrentDirFd, T.File("tree")));
  for (int Pass = 0; Pass < 2; ++Pass) {  // each listing starts from the beginning
    std::vector<sys::TDirEntry> Entries;
    ASSERT_EQ(sys::ListDirectory(Tree.Get(), Entries), 0);
    std::set<std::string> Names;
    for (const sys::TDirEntry& E : Entries) Names.insert(E.Name);
    EXPECT_EQ(Names, (std::set<std::string>{"file", "sub"}));
  }
  ASSERT_EQ(rename(T.File("moved/sub").c_str(), T.File("moved/real").c_str()), 0);
  ASSERT_EQ(symlink(T.File("outside").c_str(), T.File("moved/sub").c_str()), 0);
  TFaultPlan Plan;  // interruptions are retried, never seen
  Plan.Fail(TSysOp::OpenDir, EINTR, 2).Fail(TSysOp::Unlink, EINTR, 2).Fail(TSysOp::Stat, EINTR, 2);
  TFaultScope Scope(Plan);
  EXPECT_PRED1(Refused, sys::OpenDirNoFollow(Tree.Get(), "sub"));
  EXPECT_PRED1(Refused, sys::OpenDirNoFollow(Tree.Get(), "file"));
  sys::TFileStatus St;
  ASSERT_EQ(sys::FStatAt(Tree.Get(), "sub", true, St), 0);
  EXPECT_EQ(St.Kind, sys::TFileKind::Link);
  ASSERT_EQ(sys::FStatAt(Tree.Get(), "sub", false, St), 0);
  EXPECT_EQ(St.Kind, sys::TFileKind::Directory);
  EXPECT_EQ(sys::UnlinkAt(Tree.Get(), "sub", sys::ulRemoveDir), -ENOTDIR);
  EXPECT_EQ(sys::UnlinkAt(Tree.Get(), "sub", 0), 0);  // the link, not what it leads to
  EXPECT_EQ(sys::UnlinkAt(Tree.Get(), "real", 0), -EISDIR);
  EXPECT_EQ(sys::UnlinkAt(Tree.Get(), "real", sys::ulRemoveDir), -ENOTEMPTY);
  EXPECT_EQ(sys::UnlinkAt(Tree.Get(), std::string("re\0al", 5), 0), -EILSEQ);
  EXPECT_EQ(T.Names("moved"), (std::set<std::string>{"file", "real"}));
  EXPECT_EQ(T.Read("outside/keep"), "k");
  EXPECT_EQ(Plan.Injected(TSysOp::Unlink), 2);
}

// Renaming relative to a directory held open never replaces an entry and renames a link
// itself; a long path opens a part at a time, ".." and links resolved as the system does.
TEST(DirectoryDescriptors, RenameNoReplaceAtAndOpenDirPath) {
  namespace sys = KYR_runtime::detail::sys;
  TempDir T;
  T.MakeDir("dir");
  T.MakeDir("dir/sub");
  T.Write("dir/a", "a");
  T.Write("dir/b", "b");
  symlink("sub", T.File("dir/link").c_str());
  const sys::TOwnedFd Dir(sys::OpenDirNoFollow(sys::CurrentDirFd, T.File("dir")));
  ASSERT_TRUE(Dir.Valid());
  EXPECT_EQ(sys::RenameNoReplaceAt(Dir.Get(), "a", "b"), -EEXIST);
  EXPECT_EQ(sys::RenameNoReplaceAt(Dir.Get(), "link", "LINK"), 0);
  EXPECT_EQ(sys::RenameNoReplaceAt(Dir.Get(), "missing", "c"), -ENOENT);
  EXPECT_EQ(sys::RenameNoReplaceAt(Dir.Get(), std::string("a\0", 2), "c"), -EILSEQ);
  EXPECT_EQ(T.Read("dir/a"), "a");
  EXPECT_EQ(T.Read("dir/b"), "b");
  EXPECT_TRUE(std::filesystem::is_symlink(T.File("dir/LINK")));
  EXPECT_TRUE(std::filesystem::is_directory(T.File("dir/sub")));
  // Down and back up, repeated beyond PATH_MAX, then through the link: dir/sub.
  std::string Long = T.File("dir");
  while (Long.size() < PATH_MAX + 100) Long += "/sub/..";
  Long += "/LINK";
  const sys::TOwnedFd Opened(sys::OpenDirPath(Long));
  ASSERT_TRUE(Opened.Valid()) << Opened.Get();
  sys::TFileStatus A, B;
  ASSERT_EQ(sys::FStat(Opened.Get(), A), 0);
  ASSERT_EQ(sys::Stat(T.File("dir/sub"), B), 0);
  EXPECT_TRUE(sys::SameFile(A, B));
  EXPECT_EQ(sys::OpenDirPath(Long + "/nothere"), -ENOENT);
  EXPECT_EQ(sys::OpenDirPath(T.File("dir") + "/" + std::string(PATH_MAX, 'x')), -ENAMETOOLONG);
}

// --- ScanFilesToStrList and CountFiles -------------------------------------------------------

// A small tree: files at two levels, hidden files, a link loop and a link to a directory
// outside, which are directory entries: neither counted as files nor entered.
class ScanTree : public ::testing::Test {
 protected:
  void SetUp() override {
    T.MakeDir("outside");
    T.Write("outside/o.txt", "");
    T.MakeDir("top");
    T.MakeDir("top/sub");
    T.MakeDir("top/sub/deep.txt");  // a directory matching the mask
    T.MakeDir("top/empty");
    T.Write("top/a.txt", "");
    T.Write("top/B.TXT", "");
    T.Write("top/.h.txt", "");
    T.Write("top/c.dat", "");
    T.Write("top/sub/d.txt", "");
    T.Write("top/sub/deep.txt/e.txt", "");
    symlink("..", T.File("top/sub/up.txt").c_str());
    symlink("../outside", T.File("top/out").c_str());
  }

  std::vector<std::string> Scan(const std::string& Mask, bool Recursive,
                                std::vector<std::pair<std::string, int32_t>>* Dirs = nullptr) {
    TStringList L;
    L.Add(u"kept");
    ScanFilesToStrList(T.FileS(Mask), Recursive, &L, [&](const String& Dir, int32_t Count) {
      if (Dirs) Dirs->emplace_back(StringToUtf8(Dir), Count);
    });
    std::vector<std::string> Names;
    for (const String& S : L) Names.push_back(StringToUtf8(S));
    return Names;
  }

  TempDir T;
};

TEST_F(ScanTree, ListsMatchingFilesWithTheirDirectoryPart) {
  std::vector<std::string> Flat = Scan("top/*.TXT", false);
  ASSERT_EQ(Flat.front(), "kept");  // the list is appended to, not cleared
  EXPECT_EQ(
      std::set<std::string>(Flat.begin() + 1, Flat.end()),
      (std::set<std::string>{T.File("top/a.txt"), T.File("top/B.TXT"), T.File("top/.h.txt")}));
  std::vector<std::pair<std::string, int32_t>> Dirs;
  std::vector<std::string> Deep = Scan("top/*.txt", true, &Dirs);
  EXPECT_EQ(std::set<std::string>(Deep.begin() + 1, Deep.end()),
            (std::set<std::string>{T.File("top/a.txt"), T.File("top/B.TXT"), T.File("top/.h.txt"),
                                   T.File("top/sub/d.txt"), T.File("top/sub/deep.txt/e.txt")}));
  // Once per directory, before its files; never through the links.
  std::set<std::string> Visited;
  for (const auto& [Dir, Count] : Dirs) Visited.insert(Dir);
  EXPECT_EQ(Visited, (std::set<std::string>{T.File("top/"), T.File("top/sub/"),
                                            T.File("top/sub/deep.txt/"), T.File("top/empty/")}));
  EXPECT_EQ(Dirs.size(), 4u);
  EXPECT_EQ(Dirs.front(), (std::pair<std::string, int32_t>(T.File("top/"), 0)));
  // Files found in a directory come before those of its subdirectories.
  size_t LastDirect = 0, FirstDeeper = Deep.size();
  for (size_t I = 1; I < Deep.size(); ++I) {
    if (Deep[I].find('/', T.File("top/").size()) == std::string::npos)
      LastDirect = I;
    else
      FirstDeeper = std::min(FirstDeeper, I);
  }
  EXPECT_LT(LastDirect, FirstDeeper);
}

TEST_F(ScanTree, CountMatchesTheListAndCallsTheFeedbackAlike) {
  const struct {
    const char* Mask;
    bool Recursive;
    int32_t Count;
  } Cases[] = {
      {"top/*.txt", false, 3}, {"top/*.txt", true, 5}, {"top/*", true, 6},   {"top/*.*", true, 6},
      {"top/a?txt", true, 1},  {"top/*.dat", true, 1}, {"top/zz*", true, 0}, {"nothere/*", true, 0},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Mask);
    int Calls = 0;
    EXPECT_EQ(CountFiles(T.FileS(C.Mask), C.Recursive, [&](const String&, int32_t) { ++Calls; }),
              C.Count);
    EXPECT_EQ(CountFiles(T.FileS(C.Mask), C.Recursive, nullptr), C.Count);
    EXPECT_EQ(Scan(C.Mask, C.Recursive).size(), static_cast<size_t>(C.Count) + 1);
    EXPECT_EQ(Calls, C.Recursive && std::string(C.Mask).rfind("top", 0) == 0 ? 4 : 1);
  }
}

TEST_F(ScanTree, NullListDoesNothing) {
  int Calls = 0;
  ScanFilesToStrList(T.FileS("top/*"), true, nullptr, [&](const String&, int32_t) { ++Calls; });
  EXPECT_EQ(Calls, 0);
}

// Masks match without regard to case, also beyond ASCII; names come back as stored,
// byte for byte, also when they are no valid UTF-8 or hold line breaks.
TEST(ScanFiles, OddNamesAndMasks) {
  TempDir T;
  T.Write("caf\xc3\xa9.txt", "");
  T.Write("CAF\xc3\x89-2.txt", "");
  T.Write("bad\xff.txt", "");
  T.Write("new\nline.txt", "");
  T.Write("plain.txt", "");
  const struct {
    std::string Mask;
    std::set<std::string> Names;
  } Cases[] = {
      {"caf*", {"caf\xc3\xa9.txt", "CAF\xc3\x89-2.txt"}},
      {"*\xc3\xa9*", {"caf\xc3\xa9.txt", "CAF\xc3\x89-2.txt"}},
      {"bad?.TXT", {"bad\xff.txt"}},
      {"new?line*", {"new\nline.txt"}},
      {"*", {"caf\xc3\xa9.txt", "CAF\xc3\x89-2.txt", "bad\xff.txt", "new\nline.txt", "plain.txt"}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Mask);
    TStringList L;
    ScanFilesToStrList(NativeToString(T.File(C.Mask)), false, &L, nullptr);
    std::set<std::string> Names;
    for (const String& S : L) Names.insert(StringToNative(S).substr(T.Path().size() + 1));
    EXPECT_EQ(Names, C.Names);
    EXPECT_EQ(CountFiles(NativeToString(T.File(C.Mask)), false, nullptr),
              static_cast<int32_t>(C.Names.size()));
  }
}

// A link to a directory is a directory entry: neither counted as a file nor entered. A
// link to a file counts as the file, so a recursive count agrees with
// `find DIR -mindepth 1 -xtype f` (which does not enter links either) on a tree without
// special files.
TEST(ScanFiles, LinksToDirectoriesAreNeitherFilesNorEntered) {
  TempDir T;
  for (const char* D : {"tree", "tree/sub", "outside"}) T.MakeDir(D);
  for (const char* F : {"tree/a.txt", "tree/sub/b.txt", "outside/c.txt", "outside/d.txt"})
    T.Write(F, "");
  ASSERT_EQ(symlink("../outside", T.File("tree/dirlink").c_str()), 0);
  ASSERT_EQ(symlink(T.File("outside").c_str(), T.File("tree/sub/deeplink").c_str()), 0);
  ASSERT_EQ(symlink("a.txt", T.File("tree/filelink.txt").c_str()), 0);
  TStringList L;
  ScanFilesToStrList(T.FileS("tree/*"), true, &L, nullptr);
  std::set<std::string> Names;
  for (const String& S : L) Names.insert(StringToNative(S).substr(T.Path().size() + 6));
  EXPECT_EQ(Names, (std::set<std::string>{"a.txt", "filelink.txt", "sub/b.txt"}));

  const std::string Find = "find '" + T.File("tree") + "' -mindepth 1 -xtype f | wc -l";
  FILE* P = popen(Find.c_str(), "r");
  ASSERT_NE(P, nullptr);
  int Found = -1;
  ASSERT_EQ(fscanf(P, "%d", &Found), 1);
  pclose(P);
  EXPECT_EQ(Found, 3);
  EXPECT_EQ(CountFiles(T.FileS("tree/*"), true, nullptr), Found);
}

// Directories that cannot be read contribute nothing; files below paths longer than the
// system takes are found and listed under their full names.
TEST(ScanFiles, UnreadableDirectoriesContributeNothingAndLongPathsAreWalked) {
  TempDir T;
  T.MakeDir("a");
  T.MakeDir("a/locked");
  T.Write("a/f", "");
  T.Write("a/locked/g", "");
  {
    TFaultPlan Plan;
    Plan.Fail(TSysOp::OpenDir, EACCES, 1, 1);  // the second directory opened
    TFaultScope Scope(Plan);
    EXPECT_EQ(CountFiles(T.FileS("a/*"), true, nullptr), 1);
  }
  std::string Rel;
  for (int I = 0; I < 30; ++I) Rel += std::string(200, 'd') + "/";
  std::filesystem::create_directories(T.File("deep"));
  const std::string Cwd = std::filesystem::current_path();
  std::filesystem::current_path(T.File("deep"));
  // Built level by level, relative to the current directory, beyond PATH_MAX in total.
  for (int I = 0; I < 30; ++I) {
    ASSERT_EQ(mkdir(std::string(200, 'd').c_str(), 0755), 0);
    ASSERT_EQ(chdir(std::string(200, 'd').c_str()), 0);
  }
  FILE* F = fopen("leaf", "w");
  fclose(F);
  std::filesystem::current_path(Cwd);
  const std::string Leaf = T.File("deep/" + Rel + "leaf");
  ASSERT_GT(Leaf.size(), static_cast<size_t>(PATH_MAX));
  EXPECT_EQ(CountFiles(T.FileS("deep/*"), true, nullptr), 1);
  TStringList L;
  ScanFilesToStrList(T.FileS("deep/*"), true, &L, nullptr);
  ASSERT_EQ(L.Count(), 1);
  EXPECT_EQ(StringToUtf8(L[0]), Leaf);
  // A mask whose directory part is itself longer than the system takes.
  EXPECT_EQ(CountFiles(T.FileS("deep/" + Rel + "l*"), false, nullptr), 1);
  EXPECT_EQ(CountFiles(T.FileS("deep/" + Rel + "x*"), false, nullptr), 0);
  // The tree cannot be removed through names that long: the first failure is reported.
  EXPECT_FALSE(DelDirTree(T.FileS("deep")).empty());
  std::filesystem::current_path(T.File("deep"));
  std::error_code Ignored;
  std::filesystem::remove_all(std::string(200, 'd'), Ignored);
  std::filesystem::current_path(Cwd);
}

// Another thread keeps swapping the subdirectories of the tree for links to a directory
// outside it, and back, while the tree is listed. Whatever the interleaving, no file of
// the outside directory is listed: the links are listed as entries, never entered.
TEST(ScanFiles, NeverEntersADirectorySwappedForALinkDuringTheWalk) {
  TempDir T;
  T.MakeDir("outside");
  for (int I = 0; I < 8; ++I) T.Write("outside/outsider" + std::to_string(I), "");
  const std::string Outside = T.File("outside");
  constexpr int Subdirs = 8;
  T.MakeDir("tree");
  T.MakeDir("held");
  kyr_test::MakeSwapTree(T.File("tree"), Subdirs, 16);
  const kyr_test::LinkSwapper Swapper(T.File("tree"), T.File("held"), Subdirs, Outside);
  for (int Round = 0; Round < 200; ++Round) {
    TStringList L;
    ScanFilesToStrList(T.FileS("tree/*"), true, &L, nullptr);
    for (const String& Name : L)
      ASSERT_EQ(StringToUtf8(Name).find("outsider"), std::string::npos) << StringToUtf8(Name);
  }
}

// One descriptor is held per level: levels deeper than the process has descriptors for
// contribute nothing, and the walk ends with what it found above them.
TEST(ScanFiles, ATreeDeeperThanTheDescriptorLimitIsCountedAsFarAsItCanBeOpened) {
  TempDir T;
  std::string Deepest = "tree";
  for (int I = 0; I < 200; ++I) Deepest += "/d";
  std::filesystem::create_directories(T.File(Deepest));
  T.Write("tree/top", "");
  T.Write(Deepest + "/bottom", "");
  pid_t Child = fork();
  ASSERT_GE(Child, 0);
  if (Child == 0) {
    const rlimit Limit{64, 64};
    if (setrlimit(RLIMIT_NOFILE, &Limit) != 0) _exit(3);
    _exit(CountFiles(T.FileS("tree/*"), true, nullptr) == 1 ? 0 : 4);
  }
  int Status = 0;
  waitpid(Child, &Status, 0);
  ASSERT_TRUE(WIFEXITED(Status)) << Status;
  EXPECT_EQ(WEXITSTATUS(Status), 0);
  EXPECT_EQ(CountFiles(T.FileS("tree/*"), true, nullptr), 2);
}

// --- MoveToRecycleBin -------------------------------------------------------------------------

// The trash lives under XDG_DATA_HOME, which GIO reads once: the test program points it
// into a temporary directory (on the file system of the other temporary directories)
// before the first GIO call.
class TrashHome : public ::testing::Environment {
 public:
  void SetUp() override {
    Home = std::make_unique<TempDir>();
    setenv("XDG_DATA_HOME", Home->Path().c_str(), 1);
  }
  void TearDown() override { Home.reset(); }
  static inline std::unique_ptr<TempDir> Home;
};
const auto* const Installed = ::testing::AddGlobalTestEnvironment(new TrashHome);

TEST(MoveToRecycleBin, MovesMatchingFilesIntoTheTrashWithTheirRecords) {
  TempDir T;
  const std::string LongName = std::string(240, 'L') + ".txt";
  T.MakeDir(std::string(200, 'p'));
  const std::string InLong = std::string(200, 'p') + "/" + LongName;
  T.Write("a.txt", "a");
  T.Write(".hidden.txt", "h");
  T.Write("b.dat", "b");
  T.Write(InLong, "long");
  T.MakeDir("dir.txt");
  T.MakeDir("kept");
  T.Write("kept/target", "t");
  ASSERT_EQ(symlink("nowhere", T.File("dangling.lnk").c_str()), 0);
  ASSERT_EQ(symlink("kept", T.File("dir.lnk").c_str()), 0);
  EXPECT_EQ(MoveToRecycleBin(T.FileS("*.TXT")), 1);
  // Links are moved themselves, whether they lead nowhere or to a directory.
  EXPECT_EQ(MoveToRecycleBin(T.FileS("*.lnk")), 2);
  EXPECT_TRUE(std::filesystem::is_symlink(TrashHome::Home->File("Trash/files/dangling.lnk")));
  EXPECT_EQ(T.Read("kept/target"), "t");
  EXPECT_EQ(MoveToRecycleBin(T.FileS(InLong)), 1);  // more than 255 characters in all
  EXPECT_EQ(MoveToRecycleBin(T.FileS("missing.txt")), 0);
  EXPECT_EQ(T.Names(), (std::set<std::string>{".hidden.txt", "b.dat", "dir.txt", "kept",
                                              std::string(200, 'p')}));
  const std::string Trash = TrashHome::Home->File("Trash");
  EXPECT_EQ(TrashHome::Home->Read("Trash/files/a.txt"), "a");
  EXPECT_EQ(TrashHome::Home->Read("Trash/files/" + LongName), "long");
  const std::string Info = TrashHome::Home->Read("Trash/info/a.txt.trashinfo");
  EXPECT_NE(Info.find("[Trash Info]"), std::string::npos) << Info;
  EXPECT_NE(Info.find("Path=" + T.File("a.txt")), std::string::npos) << Info;
  EXPECT_TRUE(std::filesystem::exists(Trash + "/info/" + LongName + ".trashinfo"));
}

// A name without wildcards moves that file alone; a mask still matches without regard
// to case.
TEST(MoveToRecycleBin, AnExactNameMovesThatFileAlone) {
  TempDir T;
  for (const char* Name : {"Case.txt", "case.txt", "CASE.TXT"}) T.Write(Name, Name);
  std::vector<TRecycleFailure> NotMoved;
  EXPECT_EQ(MoveToRecycleBin(T.FileS("Case.txt"), NotMoved), 1);
  EXPECT_TRUE(NotMoved.empty());
  EXPECT_EQ(T.Names(), (std::set<std::string>{"case.txt", "CASE.TXT"}));
  EXPECT_EQ(TrashHome::Home->Read("Trash/files/Case.txt"), "Case.txt");
  EXPECT_EQ(MoveToRecycleBin(T.FileS("Case.txt"), NotMoved), 0);  // gone: nothing matched
  EXPECT_TRUE(NotMoved.empty());
  EXPECT_EQ(MoveToRecycleBin(T.FileS("CASE.*"), NotMoved), 2);
  EXPECT_TRUE(T.Names().empty());
}

// Makes a file immutable (root on a file system that supports it) for its lifetime.
class Immutable {
 public:
  explicit Immutable(const std::string& Path) : FPath(Path) { FSet = Set(true); }
  ~Immutable() {
    if (FSet) Set(false);
  }
  Immutable(const Immutable&) = delete;
  Immutable& operator=(const Immutable&) = delete;
  [[nodiscard]] bool IsSet() const { return FSet; }

 private:
  bool Set(bool On) const {
    const int Fd = open(FPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (Fd < 0) return false;
    int Flags = 0;
    bool Done = ioctl(Fd, FS_IOC_GETFLAGS, &Flags) == 0;
    Flags = On ? (Flags | FS_IMMUTABLE_FL) : (Flags & ~FS_IMMUTABLE_FL);
    Done = Done && ioctl(Fd, FS_IOC_SETFLAGS, &Flags) == 0;
    close(Fd);
    return Done;
  }
  std::string FPath;
  bool FSet = false;
};

// Files that exist but cannot be moved are reported with the reason, and stay; the
// others of the same mask are moved.
TEST(MoveToRecycleBin, ReportsEachFileItCouldNotMoveWithTheReason) {
  TempDir T;
  T.Write("fixed.log", "fixed");
  T.Write("free.log", "free");
  const Immutable Fixed(T.File("fixed.log"));
  if (!Fixed.IsSet()) GTEST_SKIP() << "cannot make a file immutable here (needs root and ext4)";
  std::vector<TRecycleFailure> NotMoved;
  NotMoved.push_back({u"earlier", u"kept"});  // appended to, not cleared
  EXPECT_EQ(MoveToRecycleBin(T.FileS("*.log"), NotMoved), 1);
  ASSERT_EQ(NotMoved.size(), 2u);
  EXPECT_EQ(NotMoved[1].FileName, T.FileS("fixed.log"));
  EXPECT_FALSE(NotMoved[1].Reason.empty());
  EXPECT_EQ(T.Names(), (std::set<std::string>{"fixed.log"}));
  NotMoved.clear();
  EXPECT_EQ(MoveToRecycleBin(T.FileS("fixed.log"), NotMoved), 0);
  ASSERT_EQ(NotMoved.size(), 1u);
  EXPECT_EQ(NotMoved[0].FileName, T.FileS("fixed.log"));
  EXPECT_EQ(MoveToRecycleBin(T.FileS("fixed.log")), 0);
  EXPECT_EQ(T.Read("fixed.log"), "fixed");
}

// A trash that refuses (a failure injected into the system layer's trash call) is
// reported for the file it refused, with the system's reason; the file stays and the
// others of the mask are moved.
TEST(MoveToRecycleBin, ReportsAFailingTrashCallWithItsReason) {
  TempDir T;
  T.Write("only.bak", "kept");
  T.Write("other.bak", "moved");
  TFaultPlan Plan;
  Plan.Fail(TSysOp::Trash, EACCES);
  std::vector<TRecycleFailure> NotMoved;
  {
    const TFaultScope Scope(Plan);
    EXPECT_EQ(MoveToRecycleBin(T.FileS("*.bak"), NotMoved), 1);
  }
  EXPECT_EQ(Plan.Injected(TSysOp::Trash), 1);
  ASSERT_EQ(NotMoved.size(), 1u);
  const std::set<std::string> Left = T.Names();
  ASSERT_EQ(Left.size(), 1u);
  EXPECT_EQ(NotMoved[0].FileName, T.FileS(*Left.begin()));
  EXPECT_EQ(NotMoved[0].Reason, Utf8ToString(std::strerror(EACCES)));
}

// When GIO itself refuses (no trash directory can be made: a plain file stands where it
// belongs), its own message reaches the caller.
TEST(MoveToRecycleBin, ReportsGiosOwnMessage) {
  TempDir T;
  T.Write("a.txt", "a");
  const std::string Trash = TrashHome::Home->File("Trash");
  const std::string Saved = TrashHome::Home->File("Trash.saved");
  const bool HadTrash = std::filesystem::exists(Trash);
  if (HadTrash) std::filesystem::rename(Trash, Saved);
  TrashHome::Home->Write("Trash", "not a directory");
  std::vector<TRecycleFailure> NotMoved;
  EXPECT_EQ(MoveToRecycleBin(T.FileS("a.txt"), NotMoved), 0);
  std::filesystem::remove(Trash);
  if (HadTrash) std::filesystem::rename(Saved, Trash);
  ASSERT_EQ(NotMoved.size(), 1u);
  EXPECT_EQ(NotMoved[0].FileName, T.FileS("a.txt"));
  // GLib's text for this case names the trash directory it could not find or create;
  // it is no text of the library's own.
  EXPECT_NE(NotMoved[0].Reason, u"cannot move to the trash");
  EXPECT_NE(StringToUtf8(NotMoved[0].Reason).find("trash"), std::string::npos)
      << StringToUtf8(NotMoved[0].Reason);
  EXPECT_EQ(T.Read("a.txt"), "a");
}

}  // namespace
