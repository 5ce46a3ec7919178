// Copying files and trees with feedback: the feedback sequences, stopping, attributes,
// and that nothing is lost (self copies, read and write errors, trees into themselves).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Expect.h"
#include "FileSizeLimit.h"
#include "KYR_filesys.h"
#include "LinkSwapper.h"
#include "TempDir.h"
#include "Unprivileged.h"
#include "runtime/sys/sys_faults.h"

namespace {

using namespace KYR_runtime;
using namespace KYR_filesys;
using KYR_runtime::detail::sys::TFaultPlan;
using KYR_runtime::detail::sys::TFaultScope;
using KYR_runtime::detail::sys::TSysOp;
using kyr_test::TempDir;

using Calls = std::vector<std::pair<int32_t, int32_t>>;

std::string Pattern(size_t Size) {
  std::string S(Size, '\0');
  for (size_t I = 0; I < Size; ++I) S[I] = static_cast<char>((I * 131 + I / 7) & 0xFF);
  return S;
}

// The names in Dir, hidden ones included.
// Copies with a recording feedback; returns the result.
int32_t CopyRecorded(const String& From, const String& To, Calls& Seen, bool CopyAttrib = false) {
  return FileCopyFeedBk(From, To, CopyAttrib,
                        [&](int32_t Bytes, int32_t Size) { Seen.emplace_back(Bytes, Size); });
}

TEST(FileCopyFeedBk, ReportsBeforeEveryBlockAndOnceMoreAtTheEnd) {
  const struct {
    size_t Size;
    Calls Expected;
  } Cases[] = {
      {0, {{0, 0}, {0, 0}, {0, 0}}},
      {16384, {{0, 16384}, {0, 16384}, {8192, 16384}, {16384, 16384}, {16384, 16384}}},
      {20000, {{0, 20000}, {0, 20000}, {8192, 20000}, {16384, 20000}, {20000, 20000}}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Size);
    TempDir T;
    T.Write("src", Pattern(C.Size));
    Calls Seen;
    EXPECT_EQ(CopyRecorded(T.FileS("src"), T.FileS("dst"), Seen), 0);
    EXPECT_EQ(Seen, C.Expected);
    EXPECT_EQ(T.Read("dst"), Pattern(C.Size));
    // The runs underneath do not change what is reported: reads one byte short of a
    // block at a time give the same sequence.
    TFaultPlan Plan;
    Plan.Short(TSysOp::Read, 8191);
    TFaultScope Scope(Plan);
    Calls Short;
    EXPECT_EQ(CopyRecorded(T.FileS("src"), T.FileS("dst2"), Short), 0);
    EXPECT_EQ(Short, C.Expected);
    EXPECT_EQ(T.Read("dst2"), Pattern(C.Size));
  }
}

TEST(FileCopyFeedBk, LargeFilesAreCopiedInBlocksOfTheirOwnSize) {
  TempDir T;
  const size_t Size = (3 << 20) + 5;  // several runs, and a short last block
  T.Write("src", Pattern(Size));
  Calls Seen;
  EXPECT_EQ(CopyRecorded(T.FileS("src"), T.FileS("dst"), Seen), 0);
  ASSERT_EQ(Seen.size(), Size / 8192 + 3);
  for (size_t I = 1; I + 1 < Seen.size(); ++I) EXPECT_EQ(Seen[I].first, (I - 1) * 8192);
  EXPECT_EQ(Seen.back(), (std::pair<int32_t, int32_t>(Size, Size)));
  EXPECT_TRUE(T.Read("dst") == Pattern(Size));
}

TEST(FileCopyFeedBk, OntoAnExistingDirectoryCopiesIntoIt) {
  TempDir T;
  T.Write("a.txt", "alpha");
  mkdir(T.File("dir").c_str(), 0755);
  EXPECT_EQ(FileCopyFeedBk(T.FileS("a.txt"), T.FileS("dir"), false, nullptr), 0);
  EXPECT_EQ(T.Read("dir/a.txt"), "alpha");
}

// Every name of the source itself is refused with -2, and the file stays whole; no
// temporary file is left behind.
TEST(FileCopyFeedBk, CopyingAFileOntoItselfIsRefused) {
  TempDir T;
  const std::string Data = Pattern(20000);
  T.Write("f", Data);
  mkdir(T.File("d").c_str(), 0755);
  ASSERT_EQ(link(T.File("f").c_str(), T.File("hard").c_str()), 0);
  ASSERT_EQ(symlink("f", T.File("soft").c_str()), 0);
  ASSERT_EQ(symlink("soft", T.File("soft2").c_str()), 0);
  for (const std::string& Dest :
       {T.File("f"), T.File("d/../f"), T.Path() + "/./f", T.Path() + "//f", T.File("hard"),
        T.File("soft"), T.File("soft2"), T.Path()}) {
    SCOPED_TRACE(Dest);
    Calls Seen;
    EXPECT_EQ(CopyRecorded(T.FileS("f"), Utf8ToString(Dest), Seen, true), -2);
    EXPECT_EQ(Seen, (Calls{{0, 20000}, {0, 20000}}));
    EXPECT_TRUE(T.Read("f") == Data);
  }
  // Relative spellings, from inside the directory.
  const std::string Cwd = std::filesystem::current_path();
  std::filesystem::current_path(T.Path());
  EXPECT_EQ(FileCopyFeedBk(u"f", u"./f", false, nullptr), -2);
  EXPECT_EQ(FileCopyFeedBk(u"./d/../f", u"hard", false, nullptr), -2);
  std::filesystem::current_path(Cwd);
  EXPECT_TRUE(T.Read("f") == Data);
  EXPECT_EQ(T.Names(), (std::set<std::string>{"d", "f", "hard", "soft", "soft2"}));
}

// A link is followed to the file it leads to; a dangling one is not written through (it
// could lead anywhere its author chose), alone or at the end of a chain.
TEST(FileCopyFeedBk, LinksAreFollowedButNotDanglingOnes) {
  TempDir T;
  T.Write("src", "new");
  T.Write("old", "old");
  ASSERT_EQ(symlink("old", T.File("to-old").c_str()), 0);
  ASSERT_EQ(symlink("planted", T.File("dangling").c_str()), 0);
  ASSERT_EQ(symlink("dangling", T.File("chain").c_str()), 0);
  EXPECT_EQ(FileCopyFeedBk(T.FileS("src"), T.FileS("to-old"), false, nullptr), 0);
  EXPECT_EQ(T.Read("old"), "new");
  for (const char* Dest : {"dangling", "chain"}) {
    EXPECT_EQ(FileCopyFeedBk(T.FileS("src"), T.FileS(Dest), false, nullptr), -2) << Dest;
    EXPECT_TRUE(std::filesystem::is_symlink(T.File(Dest))) << Dest;
  }
  EXPECT_EQ(T.Names(), (std::set<std::string>{"chain", "dangling", "old", "src", "to-old"}));
}

TEST(FileCopyFeedBk, TimeAndPermissionsAreCopied) {
  TempDir T;
  T.Write("ro", "read only");
  chmod(T.File("ro").c_str(), 0444);
  T.Write("suid", "program");
  chmod(T.File("suid").c_str(), 04751);
  const struct timespec Old[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
  utimensat(AT_FDCWD, T.File("ro").c_str(), Old, 0);
  auto ModeOf = [&](const std::string& Name) {
    struct stat St {};
    stat(T.File(Name).c_str(), &St);
    return St.st_mode & 07777;
  };
  EXPECT_EQ(FileCopyFeedBk(T.FileS("ro"), T.FileS("ro-attr"), true, nullptr), 0);
  EXPECT_EQ(ModeOf("ro-attr"), 0644u);  // read-only cleared, the rest kept
  EXPECT_EQ(FileCopyFeedBk(T.FileS("suid"), T.FileS("suid-attr"), true, nullptr), 0);
  EXPECT_EQ(ModeOf("suid-attr"), 0751u);  // set-ID bits never copied
  EXPECT_EQ(FileCopyFeedBk(T.FileS("ro"), T.FileS("plain"), false, nullptr), 0);
  EXPECT_EQ(
      ModeOf("plain"), 0666u & ~[] {
        mode_t M = umask(0);
        umask(M);
        return M;
      }());
  struct stat St {};
  stat(T.File("ro-attr").c_str(), &St);
  EXPECT_EQ(St.st_mtime, 1000000000);
  stat(T.File("plain").c_str(), &St);
  EXPECT_EQ(St.st_mtime, 1000000000);
}

// A stop request ends the copy after the current block: result 0, the destination cut
// there (and put in place), the last report below the size.
TEST(FileCopyFeedBk, StopFromTheFeedbackShortensTheCopy) {
  TempDir T;
  const std::string Data = Pattern(100000);
  T.Write("src", Data);
  T.Write("dst", "old contents");
  Calls Seen;
  const int32_t Result =
      FileCopyFeedBk(T.FileS("src"), T.FileS("dst"), false, [&](int32_t B, int32_t S) {
        Seen.emplace_back(B, S);
        if (B == 8192) AbortAnyFileCopying();
      });
  EXPECT_EQ(Result, 0);
  EXPECT_EQ(Seen, (Calls{{0, 100000}, {0, 100000}, {8192, 100000}, {16384, 100000}}));
  EXPECT_EQ(T.Read("dst"), Data.substr(0, 16384));
  // The next copy starts with the flag cleared.
  EXPECT_EQ(FileCopyFeedBk(T.FileS("src"), T.FileS("dst"), false, nullptr), 0);
  EXPECT_TRUE(T.Read("dst") == Data);
}

TEST(FileCopyFeedBk, StopFromAnotherThread) {
  TempDir T;
  const std::string Data = Pattern(4 << 20);
  T.Write("src", Data);
  std::mutex M;
  std::condition_variable Cv;
  bool Asked = false, Stopped = false;
  std::thread Stopper([&] {
    std::unique_lock<std::mutex> L(M);
    Cv.wait(L, [&] { return Asked; });
    AbortAnyFileCopying();
    Stopped = true;
    Cv.notify_all();
  });
  Calls Seen;
  const int32_t Result =
      FileCopyFeedBk(T.FileS("src"), T.FileS("dst"), false, [&](int32_t B, int32_t S) {
        Seen.emplace_back(B, S);
        if (B != 40960) return;
        // Hand over to the other thread and wait until it has asked the copy to stop.
        std::unique_lock<std::mutex> L(M);
        Asked = true;
        Cv.notify_all();
        Cv.wait(L, [&] { return Stopped; });
      });
  Stopper.join();
  EXPECT_EQ(Result, 0);
  ASSERT_FALSE(Seen.empty());
  EXPECT_EQ(Seen.back(), (std::pair<int32_t, int32_t>(49152, 4 << 20)));
  EXPECT_EQ(T.Read("dst"), Data.substr(0, 49152));
}

// A copy that fails with a read or write error leaves an existing destination as it
// was, and no temporary file behind.
TEST(FileCopyFeedBk, ReadAndWriteErrorsLeaveTheDestinationUnchanged) {
  const struct {
    const char* Name;
    TSysOp Op;
    int Error;
    int32_t Skip;
    int32_t Result;
    Calls Expected;
  } Cases[] = {
      {"first read", TSysOp::Read, EIO, 0, -4, {{0, 20000}, {0, 20000}, {0, 20000}}},
      // The first read delivers all 20000 bytes; the one that would see the end fails,
      // which the block-by-block copy meets in its third block.
      {"read at the end",
       TSysOp::Read,
       EIO,
       1,
       -4,
       {{0, 20000}, {0, 20000}, {8192, 20000}, {16384, 20000}, {16384, 20000}}},
      {"write", TSysOp::Write, ENOSPC, 0, -3, {{0, 20000}, {0, 20000}, {8192, 20000}}},
      {"sync",
       TSysOp::Fsync,
       EIO,
       0,
       -3,
       {{0, 20000}, {0, 20000}, {8192, 20000}, {16384, 20000}, {20000, 20000}}},
      {"rename",
       TSysOp::Rename,
       EXDEV,
       0,
       -3,
       {{0, 20000}, {0, 20000}, {8192, 20000}, {16384, 20000}, {20000, 20000}}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TempDir T;
    T.Write("src", Pattern(20000));
    T.Write("dst", "old contents");
    Calls Seen;
    {
      TFaultPlan Plan;
      Plan.Fail(C.Op, C.Error, 1, C.Skip);
      TFaultScope Scope(Plan);
      EXPECT_EQ(CopyRecorded(T.FileS("src"), T.FileS("dst"), Seen), C.Result);
      EXPECT_EQ(Plan.Injected(C.Op), 1);
    }
    EXPECT_EQ(Seen, C.Expected);
    EXPECT_EQ(T.Read("dst"), "old contents");
    EXPECT_EQ(T.Names(), (std::set<std::string>{"dst", "src"}));
  }
}

TEST(FileCopyFeedBk, WriteErrorInALaterBlockIsReportedThere) {
  TempDir T;
  T.Write("src", Pattern(100000));
  Calls Seen;
  TFaultPlan Plan;
  // Writes of one block at most: the third one fails.
  Plan.Fail(TSysOp::Write, ENOSPC, 1, 2).Short(TSysOp::Write, 8192);
  TFaultScope Scope(Plan);
  EXPECT_EQ(CopyRecorded(T.FileS("src"), T.FileS("dst"), Seen), -3);
  EXPECT_EQ(Seen,
            (Calls{{0, 100000}, {0, 100000}, {8192, 100000}, {16384, 100000}, {24576, 100000}}));
  EXPECT_FALSE(std::filesystem::exists(T.File("dst")));
}

TEST(FileCopyFeedBk, UnopenableSourcesRaiseAndUncreatableDestinationsFail) {
  TempDir T;
  T.Write("src", "data");
  mkdir(T.File("dir").c_str(), 0755);
  EXPECT_TRUE(kyr_test::ThrowsContaining<EInOutError>(
      [&] { (void)FileCopyFeedBk(T.FileS("missing"), T.FileS("dst"), false, nullptr); },
      kyr_test::SystemReason(ENOENT)));
  EXPECT_THROW((void)FileCopyFeedBk(T.FileS("dir"), T.FileS("dst"), false, nullptr), EInOutError);
  EXPECT_EQ(FileCopyFeedBk(T.FileS("src"), T.FileS("nodir/dst"), false, nullptr), -2);
  EXPECT_EQ(FileCopyFeedBk(T.FileS("src"), T.FileS(std::string(300, 'n')), false, nullptr), -2);
  // Odd names are copied as they are.
  for (const char* Name : {"new\nline", "bad\xff\xfe", "tab\there"}) {
    EXPECT_EQ(FileCopyFeedBk(T.FileS("src"), NativeToString(T.File(Name)), false, nullptr), 0)
        << Name;
    EXPECT_EQ(T.Read(Name), "data");
  }
}

// Files of special file systems report the size 0 and copy nothing inside the kernel;
// their contents are read all the same.
TEST(FileCopyFeedBk, FilesThatClaimToBeEmptyAreReadToTheirEnd) {
  TempDir T;
  Calls Seen;
  EXPECT_EQ(CopyRecorded(u"/proc/self/status", T.FileS("status"), Seen), 0);
  EXPECT_EQ(T.Read("status").rfind("Name:", 0), 0u) << T.Read("status");
  EXPECT_EQ(Seen.front(), (std::pair<int32_t, int32_t>(0, 0)));
  EXPECT_EQ(Seen.back().first, static_cast<int32_t>(T.Read("status").size()));
}

// --- Whole copy ---------------------------------------------------------------------------

// The names in T with the contents of the files a copy may write.
std::pair<std::set<std::string>, std::string> Snapshot(const TempDir& T) {
  return {T.Names(), T.Read("dst") + "|" + T.Read("dir/src")};
}

// Where nothing stops it, a whole copy gives the results, feedback and files
// FileCopyFeedBk gives, and its detail tells why a copy failed.
TEST(CopyFileWhole, ResultsAndFeedbackAreThoseOfFileCopyFeedBk) {
  const struct {
    const char* Dest;
    TSysOp Op;  // TSysOp::Count: no fault
    int FaultError;
    int32_t Result;
    TCopyRefusal Refusal;
    int Error;
  } Cases[] = {
      {"dst", TSysOp::Count, 0, fcCopied, crNone, 0},
      {"dir", TSysOp::Count, 0, fcCopied, crNone, 0},
      {"soft", TSysOp::Count, 0, fcCannotCreate, crSourceItself, 0},
      {"dangling", TSysOp::Count, 0, fcCannotCreate, crDanglingLink, 0},
      {"nodir/dst", TSysOp::Count, 0, fcCannotCreate, crSystem, ENOENT},
      {"dst", TSysOp::Read, EIO, fcCannotRead, crNone, EIO},
      {"dst", TSysOp::Write, ENOSPC, fcCannotWrite, crNone, ENOSPC},
      {"dst", TSysOp::Rename, EXDEV, fcCannotWrite, crNone, EXDEV},
  };
  auto Run = [](const auto& C, auto&& Copy, Calls& Seen) {
    TempDir T;
    T.Write("src", Pattern(20000));
    T.Write("dst", "old contents");
    mkdir(T.File("dir").c_str(), 0755);
    symlink("src", T.File("soft").c_str());
    symlink("nowhere", T.File("dangling").c_str());
    TFaultPlan Plan;
    if (C.Op != TSysOp::Count) Plan.Fail(C.Op, C.FaultError);
    TFaultScope Scope(Plan);
    const int32_t Result = Copy(T.FileS("src"), T.FileS(C.Dest),
                                [&](int32_t B, int32_t S) { Seen.emplace_back(B, S); });
    return std::make_pair(Result, Snapshot(T));
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::string(C.Dest) + " " + std::to_string(C.FaultError));
    Calls Seen, SeenWhole;
    TFileCopyDetail Detail;
    const auto Old = Run(
        C,
        [](const String& S, const String& D, const TFileCopyFeedBack& F) {
          return FileCopyFeedBk(S, D, true, F);
        },
        Seen);
    const auto Whole = Run(
        C,
        [&](const String& S, const String& D, const TFileCopyFeedBack& F) {
          return CopyFileWhole(S, D, true, F, Detail);
        },
        SeenWhole);
    EXPECT_EQ(Old.first, C.Result);
    EXPECT_EQ(Whole.first, Old.first);
    EXPECT_EQ(Whole.second.first, Old.second.first);        // the names
    EXPECT_TRUE(Whole.second.second == Old.second.second);  // the contents written
    EXPECT_EQ(SeenWhole, Seen);
    EXPECT_EQ(Detail.Refusal, C.Refusal);
    EXPECT_EQ(Detail.Error, C.Error);
    EXPECT_FALSE(Detail.InPlace);
  }
}

// A stop request leaves no trace: an existing destination keeps its bytes, a new one does
// not appear, no temporary file stays, and the feedback is that of FileCopyFeedBk. A stop
// in the report before the last (short) block counts too, although FileCopyFeedBk would
// finish that copy.
TEST(CopyFileWhole, StopLeavesTheDestinationAsItWas) {
  const std::string Data = Pattern(100000);
  for (const int32_t StopAt : {8192, 98304}) {
    for (const char* Dest : {"dst", "new"}) {
      SCOPED_TRACE(std::to_string(StopAt) + " " + Dest);
      TempDir T;
      T.Write("src", Data);
      T.Write("dst", "old contents");
      Calls Seen, SeenKeep;
      const auto Stopping = [&](Calls& Into) {
        return [&, StopAt](int32_t B, int32_t S) {
          Into.emplace_back(B, S);
          if (B == StopAt) AbortAnyFileCopying();
        };
      };
      EXPECT_EQ(CopyFileWhole(T.FileS("src"), T.FileS(Dest), true, Stopping(Seen)), fcStopped);
      EXPECT_TRUE(T.Read("dst") == "old contents");
      EXPECT_EQ(T.Names(), (std::set<std::string>{"dst", "src"}));
      EXPECT_EQ(FileCopyFeedBk(T.FileS("src"), T.FileS("kept"), true, Stopping(SeenKeep)), 0);
      EXPECT_EQ(Seen, SeenKeep);
      // The next copy starts with the flag cleared.
      EXPECT_EQ(CopyFileWhole(T.FileS("src"), T.FileS(Dest), true, nullptr), fcCopied);
      EXPECT_TRUE(T.Read(Dest) == Data);
    }
  }
}

// A device is written in place: the detail says so, and a stop or a failure is reported
// all the same although what reached the device stays there.
TEST(CopyFileWhole, DevicesAreWrittenInPlace) {
  TempDir T;
  T.Write("src", Pattern(100000));
  const struct {
    const char16_t* Dest;
    bool Stop;
    int32_t Result;
    int Error;
  } Cases[] = {
      {u"/dev/null", false, fcCopied, 0},
      {u"/dev/null", true, fcStopped, 0},
      {u"/dev/full", false, fcCannotWrite, ENOSPC},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(StringToUtf8(C.Dest) + (C.Stop ? " stopped" : ""));
    TFileCopyDetail Detail;
    const int32_t Result = CopyFileWhole(
        T.FileS("src"), C.Dest, true,
        [&](int32_t B, int32_t) {
          if (C.Stop && B == 8192) AbortAnyFileCopying();
        },
        Detail);
    EXPECT_EQ(Result, C.Result);
    EXPECT_TRUE(Detail.InPlace);
    EXPECT_EQ(Detail.Error, C.Error);
  }
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

// --- Tree copy ----------------------------------------------------------------------------

struct TreeCall {
  int32_t Bytes, Size;
  std::string Name;
  int32_t Files;
  bool operator==(const TreeCall&) const = default;
};

TEST(CopyFileTree, CopiesEverythingAndReportsEachFile) {
  TempDir T;
  mkdir(T.File("src").c_str(), 0755);
  mkdir(T.File("src/sub").c_str(), 0755);
  mkdir(T.File("src/sub/empty").c_str(), 0755);
  T.Write("src/a.txt", Pattern(10000));
  T.Write("src/.hidden", "h");
  T.Write("src/sub/b.bin", Pattern(3));
  std::vector<TreeCall> Seen;
  CopyFileTree(T.FileS("src"), T.FileS("out/deep"), true,
               [&](int32_t B, int32_t S, const String& N, int32_t F) {
                 Seen.push_back({B, S, StringToUtf8(N), F});
               });
  EXPECT_EQ(T.Read("out/deep/a.txt"), Pattern(10000));
  EXPECT_EQ(T.Read("out/deep/.hidden"), "h");
  EXPECT_EQ(T.Read("out/deep/sub/b.bin"), Pattern(3));
  EXPECT_TRUE(std::filesystem::is_directory(T.File("out/deep/sub/empty")));
  // Each file: the reports of its copy, the last one repeated; the counter counts the
  // files started, the current one included.
  std::vector<int32_t> BytesForA;
  for (const TreeCall& C : Seen)
    if (C.Name == T.File("out/deep/a.txt")) BytesForA.push_back(C.Bytes);
  EXPECT_EQ(BytesForA, (std::vector<int32_t>{0, 0, 8192, 10000, 10000}));
  const int32_t FirstFiles = Seen.front().Files;
  EXPECT_EQ(FirstFiles, 1);
  for (const TreeCall& C : Seen) {
    if (C.Name == Seen.front().Name) {
      EXPECT_EQ(C.Files, 1);
    }
  }
  EXPECT_EQ(Seen.back().Files, 3);
}

// The destination inside the source, or the source itself under another spelling or
// through a link: nothing is written.
TEST(CopyFileTree, IntoItselfIsRefusedBeforeAnythingIsWritten) {
  TempDir T;
  mkdir(T.File("src").c_str(), 0755);
  mkdir(T.File("src/sub").c_str(), 0755);
  T.Write("src/a.txt", "a");
  ASSERT_EQ(symlink("src", T.File("link").c_str()), 0);
  for (const std::string& Dest :
       {T.File("src"), T.File("src/"), T.File("src/sub/../"), T.File("src/copy"),
        T.File("src/sub/x/y"), T.File("link/copy"), T.File("other/../src/new"), T.File("link")}) {
    SCOPED_TRACE(Dest);
    int Calls = 0;
    CopyFileTree(T.FileS("src"), Utf8ToString(Dest), false,
                 [&](int32_t, int32_t, const String&, int32_t) { ++Calls; });
    EXPECT_EQ(Calls, 0);
    EXPECT_EQ(T.Names("src"), (std::set<std::string>{"a.txt", "sub"}));
    EXPECT_TRUE(T.Names("src/sub").empty());
    EXPECT_FALSE(std::filesystem::exists(T.File("other")));
  }
  // A sibling whose name merely begins like the source is no part of it.
  CopyFileTree(T.FileS("src"), T.FileS("src2"), false, nullptr);
  EXPECT_EQ(T.Read("src2/a.txt"), "a");
}

// The source inside the destination: copying a/b into a would put a/b/b/f onto a/b/f,
// a file of the source. Refused, however the destination is named, before anything is
// written.
TEST(CopyFileTree, IntoADirectoryHoldingTheSourceIsRefused) {
  TempDir T;
  mkdir(T.File("a").c_str(), 0755);
  mkdir(T.File("a/b").c_str(), 0755);
  mkdir(T.File("a/b/b").c_str(), 0755);
  T.Write("a/b/f", "outer");
  T.Write("a/b/b/f", "inner");
  ASSERT_EQ(symlink("a", T.File("link").c_str()), 0);
  const std::string Source = T.File("a/b");
  for (const std::string& Dest : {T.File("a"), T.File("a/"), T.File("a/b/.."), T.File("link"),
                                  T.Path(), T.File("a/b/b/../..")}) {
    SCOPED_TRACE(Dest);
    int Calls = 0;
    CopyFileTree(Utf8ToString(Source), Utf8ToString(Dest), false,
                 [&](int32_t, int32_t, const String&, int32_t) { ++Calls; });
    EXPECT_EQ(Calls, 0);
    EXPECT_EQ(T.Read("a/b/f"), "outer");
    EXPECT_EQ(T.Names("a"), (std::set<std::string>{"b"}));
  }
  // The deeper directory as the source, named through the link.
  CopyFileTree(T.FileS("link/b/b"), T.FileS("a/b"), false, nullptr);
  EXPECT_EQ(T.Read("a/b/f"), "outer");
}

// Links are never followed into directories: a link to a directory, a loop and a
// dangling link come over as links; the targets are not copied.
TEST(CopyFileTree, LinksToDirectoriesAreNotFollowed) {
  TempDir T;
  mkdir(T.File("src").c_str(), 0755);
  mkdir(T.File("outside").c_str(), 0755);
  T.Write("outside/secret", "s");
  T.Write("src/f", "file");
  symlink("../outside", T.File("src/dirlink").c_str());
  symlink("..", T.File("src/up").c_str());
  symlink("loop", T.File("src/loop").c_str());
  symlink("nowhere", T.File("src/dangling").c_str());
  symlink("f", T.File("src/filelink").c_str());
  mkfifo(T.File("src/fifo").c_str(), 0600);
  CopyFileTree(T.FileS("src"), T.FileS("dst"), false, nullptr);
  EXPECT_EQ(T.Names("dst"),
            (std::set<std::string>{"dangling", "dirlink", "f", "filelink", "loop", "up"}));
  for (const char* L : {"dirlink", "up", "loop", "dangling"})
    EXPECT_TRUE(std::filesystem::is_symlink(T.File(std::string("dst/") + L))) << L;
  EXPECT_EQ(std::filesystem::read_symlink(T.File("dst/dirlink")), "../outside");
  // A link to a file is copied as the file it leads to.
  EXPECT_FALSE(std::filesystem::is_symlink(T.File("dst/filelink")));
  EXPECT_EQ(T.Read("dst/filelink"), "file");
}

TEST(CopyFileTree, StopFromTheFeedbackEndsTheWalk) {
  TempDir T;
  mkdir(T.File("src").c_str(), 0755);
  for (int I = 0; I < 10; ++I) T.Write("src/f" + std::to_string(I), Pattern(20000));
  int32_t LastFiles = 0;
  CopyFileTree(T.FileS("src"), T.FileS("dst"), false,
               [&](int32_t Bytes, int32_t, const String&, int32_t Files) {
                 LastFiles = Files;
                 if (Files == 2 && Bytes == 8192) AbortAnyFileCopying();
               });
  EXPECT_EQ(LastFiles, 2);
  // The first file whole; the second, stopped after its second block, is not there at
  // all (no cut-off copy), and nothing more.
  EXPECT_EQ(T.Names("dst").size(), 1u);
  for (const auto& E : std::filesystem::directory_iterator(T.File("dst")))
    EXPECT_EQ(std::filesystem::file_size(E.path()), 20000u);
}

// --- Whole tree copies: nothing lost, everything reported --------------------------------

// The problems of a tree copy as "name-relative-to-Base:problem" lines, for comparisons.
std::set<std::string> Problems(const TTreeCopyResult& R, const TempDir& T) {
  std::set<std::string> Out;
  for (const TTreeCopyFailure& F : R.Failures) {
    std::string Name = StringToUtf8(F.Name);
    if (Name.rfind(T.Path() + "/", 0) == 0) Name.erase(0, T.Path().size() + 1);
    Out.insert(Name + ":" + std::to_string(F.Problem));
  }
  return Out;
}

// A link standing in the destination, at any depth, is never written through: the copy
// of the tree src over dst below would otherwise overwrite src/b with src/sub/b (through
// dst/sub -> ../src) and outside/c (through dst/c).
TEST(CopyFileTreeWhole, NeverWritesThroughALinkInTheDestination) {
  for (const bool PartForm : {false, true}) {
    SCOPED_TRACE(PartForm);
    TempDir T;
    T.MakeDir("src");
    T.MakeDir("src/sub");
    T.MakeDir("src/sub/deep");
    T.MakeDir("dst");
    T.MakeDir("outside");
    T.Write("src/b", "top b");
    T.Write("src/c", "new c");
    T.Write("src/sub/b", "sub b");
    T.Write("src/sub/deep/d", "deep d");
    T.Write("outside/c", "outside c");
    ASSERT_EQ(symlink("../src", T.File("dst/sub").c_str()), 0);
    ASSERT_EQ(symlink("../outside/c", T.File("dst/c").c_str()), 0);
    if (PartForm) {
      CopyFileTree(T.FileS("src"), T.FileS("dst"), false, nullptr);
    } else {
      const TTreeCopyResult R = CopyFileTreeWhole(T.FileS("src"), T.FileS("dst"), false, nullptr);
      EXPECT_EQ(Problems(R, T),
                (std::set<std::string>{"dst/c:" + std::to_string(tpLinkInDestination),
                                       "dst/sub/:" + std::to_string(tpLinkInDestination)}));
      EXPECT_EQ(R.FilesCopied, 1);  // dst/b
      EXPECT_FALSE(R.Complete());
    }
    EXPECT_EQ(T.Read("src/b"), "top b");
    EXPECT_EQ(T.Read("src/sub/b"), "sub b");
    EXPECT_EQ(T.Read("outside/c"), "outside c");
    EXPECT_EQ(T.Names("src/sub"), (std::set<std::string>{"b", "deep"}));
    EXPECT_EQ(T.Read("dst/b"), "top b");
    EXPECT_TRUE(std::filesystem::is_symlink(T.File("dst/sub")));
  }
}

// The check holds at the time of writing: destination directories swapped for links to
// an outside directory while the walk runs never lead the copy out of the tree.
TEST(CopyFileTreeWhole, DirectoriesSwappedForLinksDuringTheCopyAreNotFollowed) {
  TempDir T;
  T.MakeDir("src");
  T.MakeDir("outside");
  T.Write("outside/keep", "keep");
  constexpr int Subdirs = 8;
  kyr_test::MakeSwapTree(T.File("src"), Subdirs, 3);
  for (int Round = 0; Round < 10; ++Round) {
    std::filesystem::remove_all(T.File("dst"));
    std::filesystem::remove_all(T.File("held"));
    T.MakeDir("dst");
    T.MakeDir("held");
    {
      const kyr_test::LinkSwapper Swapper(T.File("dst"), T.File("held"), Subdirs,
                                          T.File("outside"));
      (void)CopyFileTreeWhole(T.FileS("src"), T.FileS("dst"), false, nullptr);
    }
    ASSERT_EQ(T.Names("outside"), std::set<std::string>{"keep"}) << "round " << Round;
  }
}

// A stop leaves the file being copied as it was: an old copy in the destination is kept
// whole, not replaced by the part copied so far nor removed.
TEST(CopyFileTreeWhole, AStopKeepsTheOldCopyOfTheFileBeingCopied) {
  TempDir T;
  T.MakeDir("src");
  T.MakeDir("dst");
  T.Write("src/big", Pattern(3 << 20));
  T.Write("dst/big", "the old version");
  const TTreeCopyResult R = CopyFileTreeWhole(T.FileS("src"), T.FileS("dst"), false,
                                              [](int64_t Bytes, int64_t, const String&, int32_t) {
                                                if (Bytes == (1 << 20)) AbortAnyFileCopying();
                                              });
  EXPECT_TRUE(R.Stopped);
  EXPECT_EQ(R.FilesStarted, 1);
  EXPECT_EQ(R.FilesCopied, 0);
  EXPECT_TRUE(R.Failures.empty());
  EXPECT_EQ(T.Read("dst/big"), "the old version");
  EXPECT_EQ(T.Names("dst"), std::set<std::string>{"big"});  // no temporary file left
}

// Success comes from the copy itself: replacements that fail (here at a file-size limit)
// are failures even when old and new files have the same size.
// A tree copy of Files files that wrote none: each reported as a write failure (Error).
void ExpectNoneWritten(const TTreeCopyResult& R, int32_t Files, int Error) {
  EXPECT_EQ(R.FilesStarted, Files);
  EXPECT_EQ(R.FilesCopied, 0);
  ASSERT_EQ(R.Failures.size(), static_cast<size_t>(Files));
  for (const TTreeCopyFailure& F : R.Failures) {
    EXPECT_EQ(F.Problem, tpFileNotCopied);
    EXPECT_EQ(F.Result, fcCannotWrite);
    EXPECT_EQ(F.Error, Error);
  }
}

TEST(CopyFileTreeWhole, FailedReplacementsAreReportedWhateverTheSizes) {
  TempDir T;
  T.MakeDir("src");
  T.MakeDir("dst");
  for (const char* F : {"a", "b"}) {
    T.Write(std::string("src/") + F, "new text, 23 bytes long");
    T.Write(std::string("dst/") + F, "old text, 23 bytes long");
  }
  TTreeCopyResult R;
  {
    kyr_test::FileSizeLimit Limit(10);
    R = CopyFileTreeWhole(T.FileS("src"), T.FileS("dst"), false, nullptr);
  }
  ExpectNoneWritten(R, 2, EFBIG);
  EXPECT_EQ(T.Read("dst/a"), "old text, 23 bytes long");
  EXPECT_EQ(T.Names("dst"), (std::set<std::string>{"a", "b"}));
}

// A tree copy makes its files durable with a few file-system syncs, not an fsync per
// file and per directory entry, and leaves no temporary file behind.
TEST(CopyFileTreeWhole, ManyFilesAreMadeDurableByFewSyncs) {
  TempDir T;
  for (const char* D : {"src", "src/a", "src/b", "dst", "dst/a"}) T.MakeDir(D);
  constexpr int PerDir = 300;
  for (int I = 0; I < PerDir; ++I) {
    const std::string N = std::to_string(I);
    T.Write("src/a/" + N, "a" + N);
    T.Write("src/b/" + N, "b" + N);
    if (I % 3 == 0) T.Write("dst/a/" + N, "old");
  }
  TFaultPlan Counting;
  TTreeCopyResult R;
  {
    TFaultScope Scope(Counting);
    R = CopyFileTreeWhole(T.FileS("src"), T.FileS("dst"), false, nullptr);
  }
  EXPECT_TRUE(R.Complete());
  EXPECT_EQ(R.FilesCopied, 2 * PerDir);
  EXPECT_EQ(Counting.Calls(TSysOp::Fsync), 0);
  EXPECT_GE(Counting.Calls(TSysOp::Sync), 1);
  EXPECT_LE(Counting.Calls(TSysOp::Sync), 6);
  for (int I = 0; I < PerDir; I += 37) {
    const std::string N = std::to_string(I);
    EXPECT_EQ(T.Read("dst/a/" + N), "a" + N);
    EXPECT_EQ(T.Read("dst/b/" + N), "b" + N);
  }
  EXPECT_EQ(T.Names("dst/a").size(), static_cast<size_t>(PerDir));
  EXPECT_EQ(T.Names("dst/b").size(), static_cast<size_t>(PerDir));
}

// When the sync that would make the copies durable fails, none of them is put in place:
// old files keep their contents, new ones do not appear, and every file is reported.
TEST(CopyFileTreeWhole, AFailedSyncPutsNoCopyInPlace) {
  TempDir T;
  for (const char* D : {"src", "dst"}) T.MakeDir(D);
  T.Write("src/old", "new text");
  T.Write("src/new", "new file");
  T.Write("dst/old", "old text");
  TFaultPlan Plan;
  Plan.Fail(TSysOp::Sync, EIO, TFaultPlan::Every);
  TTreeCopyResult R;
  {
    TFaultScope Scope(Plan);
    R = CopyFileTreeWhole(T.FileS("src"), T.FileS("dst"), false, nullptr);
  }
  ExpectNoneWritten(R, 2, EIO);
  EXPECT_EQ(T.Read("dst/old"), "old text");
  EXPECT_EQ(T.Names("dst"), (std::set<std::string>{"old"}));
}

// A sync that fails after a batch was put in place: the copies of that batch stay (whole),
// the later ones are not put in place, and the unconfirmed durability is reported.
TEST(CopyFileTreeWhole, ASyncFailingAfterABatchIsReported) {
  TempDir T;
  for (const char* D : {"src", "dst"}) T.MakeDir(D);
  constexpr int Files = 300;  // more than one batch
  for (int I = 0; I < Files; ++I) T.Write("src/" + std::to_string(I), "x");
  TFaultPlan Plan;
  Plan.Fail(TSysOp::Sync, EIO, TFaultPlan::Every, 1);
  TTreeCopyResult R;
  {
    TFaultScope Scope(Plan);
    R = CopyFileTreeWhole(T.FileS("src"), T.FileS("dst"), false, nullptr);
  }
  ASSERT_FALSE(R.Failures.empty());
  EXPECT_EQ(R.Failures.back().Problem, tpNotSynced);
  EXPECT_EQ(R.Failures.back().Error, EIO);
  EXPECT_EQ(R.FilesCopied + static_cast<int32_t>(R.Failures.size()) - 1, Files);
  EXPECT_GT(R.FilesCopied, 0);
  EXPECT_EQ(T.Names("dst").size(), static_cast<size_t>(R.FilesCopied));
}

// A destination entry that is the source file itself (a hard link to it) is refused as
// such, writable or not, and the file keeps its contents.
TEST(CopyFileTreeWhole, TheSourceFileAsItsOwnDestinationIsRefused) {
  TempDir T;
  for (const char* D : {"src", "dst"}) T.MakeDir(D);
  T.Write("src/w", "writable");
  T.Write("src/r", "read-only");
  chmod(T.File("src/r").c_str(), 0444);
  for (const char* F : {"w", "r"})
    ASSERT_EQ(
        link(T.File(std::string("src/") + F).c_str(), T.File(std::string("dst/") + F).c_str()), 0);
  const TTreeCopyResult R = CopyFileTreeWhole(T.FileS("src"), T.FileS("dst"), false, nullptr);
  EXPECT_EQ(R.FilesCopied, 0);
  ASSERT_EQ(R.Failures.size(), 2u);
  for (const TTreeCopyFailure& F : R.Failures) {
    EXPECT_EQ(F.Result, fcCannotCreate);
    EXPECT_EQ(F.Refusal, crSourceItself);
  }
  EXPECT_EQ(T.Read("src/w"), "writable");
  EXPECT_EQ(T.Read("src/r"), "read-only");
  EXPECT_EQ(T.Names("dst"), (std::set<std::string>{"r", "w"}));
}

// A source directory that cannot be read is reported, and the rest is copied. Root reads
// any directory, so the copy runs without privileges.
TEST(CopyFileTreeWhole, UnreadableDirectoriesAreReported) {
  TempDir T;
  chmod(T.Path().c_str(), 0777);
  T.MakeDir("src");
  T.MakeDir("src/locked");
  T.Write("src/locked/f", "f");
  T.Write("src/g", "g");
  chmod(T.File("src/locked").c_str(), 0311);
  const int Code = kyr_test::RunUnprivileged([&] {
    const TTreeCopyResult R = CopyFileTreeWhole(T.FileS("src"), T.FileS("dst"), false, nullptr);
    if (R.Failures.size() != 1 || R.FilesCopied != 1) return 1;
    const TTreeCopyFailure& F = R.Failures[0];
    return F.Problem == tpCannotReadDir && F.Error == EACCES && F.Name == T.FileS("src/locked/")
               ? 0
               : 2;
  });
  EXPECT_EQ(Code, 0);
  EXPECT_EQ(T.Read("dst/g"), "g");
}

// Opens (creating) the chain of Levels directories named Name below Dir and returns the
// descriptor of the deepest; the path is longer than the system takes in one piece.
int DeepDirectory(const std::string& Dir, const std::string& Name, int Levels, bool Create) {
  int Fd = open(Dir.c_str(), O_RDONLY | O_DIRECTORY);
  for (int I = 0; I < Levels && Fd >= 0; ++I) {
    if (Create) mkdirat(Fd, Name.c_str(), 0755);
    const int Next = openat(Fd, Name.c_str(), O_RDONLY | O_DIRECTORY);
    close(Fd);
    Fd = Next;
  }
  return Fd;
}

// Thirty levels of 200-character names: far beyond the path limit, copied all the same.
TEST(CopyFileTreeWhole, TreesDeeperThanThePathLimitAreCopied) {
  TempDir T;
  T.MakeDir("src");
  const std::string Name(200, 'n');
  const int Deep = DeepDirectory(T.File("src"), Name, 30, true);
  ASSERT_GE(Deep, 0);
  const int F = openat(Deep, "leaf", O_WRONLY | O_CREAT, 0644);
  ASSERT_EQ(write(F, "leaf", 4), 4);
  close(F);
  close(Deep);
  const TTreeCopyResult R = CopyFileTreeWhole(T.FileS("src"), T.FileS("dst"), false, nullptr);
  EXPECT_TRUE(R.Complete()) << R.Failures.size();
  EXPECT_EQ(R.FilesCopied, 1);
  const int Copy = DeepDirectory(T.File("dst"), Name, 30, false);
  ASSERT_GE(Copy, 0);
  char Buf[8] = {};
  const int L = openat(Copy, "leaf", O_RDONLY);
  EXPECT_EQ(read(L, Buf, sizeof Buf), 4);
  EXPECT_STREQ(Buf, "leaf");
  close(L);
  close(Copy);
}

TEST(CopyFileTreeWhole, RefusalsAndSpecialEntriesAreTold) {
  TempDir T;
  T.MakeDir("src");
  T.MakeDir("src/inner");
  mkfifo(T.File("src/fifo").c_str(), 0600);
  EXPECT_EQ(CopyFileTreeWhole(T.FileS("src"), T.FileS("src/inner/x"), false, nullptr).Refusal,
            trInsideSource);
  EXPECT_EQ(CopyFileTreeWhole(T.FileS("src/inner"), T.FileS("src"), false, nullptr).Refusal,
            trHoldsSource);
  EXPECT_EQ(CopyFileTreeWhole(T.FileS("src"), T.FileS("src/."), false, nullptr).Refusal,
            trSameDirectory);
  const TTreeCopyResult Missing =
      CopyFileTreeWhole(T.FileS("none"), T.FileS("dst"), false, nullptr);
  EXPECT_EQ(Missing.Refusal, trNoSource);
  EXPECT_EQ(Missing.Error, ENOENT);
  EXPECT_FALSE(std::filesystem::exists(T.File("dst")));
  T.Write("file", "");
  EXPECT_EQ(CopyFileTreeWhole(T.FileS("src"), T.FileS("file"), false, nullptr).Refusal,
            trCannotCreateDest);
  const TTreeCopyResult R = CopyFileTreeWhole(T.FileS("src"), T.FileS("dst"), false, nullptr);
  EXPECT_TRUE(R.Complete());
  EXPECT_EQ(R.SpecialSkipped, 1);
  EXPECT_EQ(T.Names("dst"), std::set<std::string>{"inner"});
}

// --- Destinations written in place, holes, large files ------------------------------------

// A destination with another hard link is written in place, so that both names see the
// new contents; a rename would have cut the other name off. The space is reserved first:
// when it cannot be, the old contents stay.
TEST(CopyFileWhole, HardLinkedDestinationsAreWrittenInPlace) {
  TempDir T;
  T.Write("src", "new contents");
  T.Write("dst", "old");
  ASSERT_EQ(link(T.File("dst").c_str(), T.File("other").c_str()), 0);
  TFileCopyDetail Detail;
  EXPECT_EQ(CopyFileWhole(T.FileS("src"), T.FileS("dst"), false, nullptr, Detail), fcCopied);
  EXPECT_TRUE(Detail.Staged);
  EXPECT_EQ(T.Read("dst"), "new contents");
  EXPECT_EQ(T.Read("other"), "new contents");
  EXPECT_EQ(T.Names(), (std::set<std::string>{"dst", "other", "src"}));

  T.Write("src", "even newer contents");
  {
    TFaultPlan Plan;
    // The one write into the scratch file succeeds; reserving the space fails.
    Plan.Fail(TSysOp::Write, ENOSPC, 1, 1);
    TFaultScope Scope(Plan);
    EXPECT_EQ(CopyFileWhole(T.FileS("src"), T.FileS("dst"), false, nullptr, Detail), fcCannotWrite);
  }
  EXPECT_EQ(Detail.Error, ENOSPC);
  EXPECT_EQ(T.Read("other"), "new contents");
}

// A writable file in a directory the caller may not write is copied onto in place, as cp
// does, instead of being refused for want of a temporary file.
TEST(CopyFileWhole, AWritableFileInAnUnwritableDirectoryIsWrittenInPlace) {
  TempDir T;
  chmod(T.Path().c_str(), 0777);
  T.MakeDir("ro");
  T.Write("src", "new");
  T.Write("ro/dst", "old");
  chmod(T.File("ro/dst").c_str(), 0666);
  chmod(T.File("ro").c_str(), 0555);
  const int Code = kyr_test::RunUnprivileged([&] {
    TFileCopyDetail Detail;
    const int32_t Part = FileCopyFeedBk(T.FileS("src"), T.FileS("ro/dst"), false, nullptr);
    const int32_t Whole = CopyFileWhole(T.FileS("src"), T.FileS("ro/dst"), false, nullptr, Detail);
    return Part == fcCopied && Whole == fcCopied && Detail.Staged ? 0 : 1;
  });
  EXPECT_EQ(Code, 0);
  EXPECT_EQ(T.Read("ro/dst"), "new");
  EXPECT_EQ(T.Names("ro"), std::set<std::string>{"dst"});
}

// Makes Name a sparse file of Size bytes holding Data at Offset; false where the file
// system keeps no holes.
bool WriteSparse(const TempDir& T, const std::string& Name, int64_t Size, int64_t Offset,
                 const std::string& Data) {
  const int Fd = open(T.File(Name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const bool Ok = Fd >= 0 && ftruncate(Fd, Size) == 0 &&
                  pwrite(Fd, Data.data(), Data.size(), Offset) == static_cast<ssize_t>(Data.size());
  struct stat St {};
  const bool Sparse = Ok && fstat(Fd, &St) == 0 && St.st_blocks * 512 < Size / 2;
  if (Fd >= 0) close(Fd);
  return Sparse;
}

int64_t Allocated(const std::string& Path) {
  struct stat St {};
  return stat(Path.c_str(), &St) == 0 ? St.st_blocks * 512 : -1;
}

// Holes stay holes, in the middle of a file and at its end.
TEST(CopyFileWhole, HolesOfSparseFilesStayHoles) {
  TempDir T;
  const int64_t Size = 16 << 20;
  if (!WriteSparse(T, "src", Size, 8 << 20, Pattern(10000)))
    GTEST_SKIP() << "the file system keeps no holes";
  std::vector<std::pair<int64_t, int64_t>> Seen;
  EXPECT_EQ(CopyFileWhole(T.FileS("src"), T.FileS("dst"), false,
                          [&](int64_t Bytes, int64_t S) { Seen.emplace_back(Bytes, S); }),
            fcCopied);
  EXPECT_EQ(T.Read("dst"), T.Read("src"));
  EXPECT_LT(Allocated(T.File("dst")), 1 << 20);
  // Every block is reported as if it had been read: (0,S) twice, then each block start.
  ASSERT_EQ(Seen.size(), static_cast<size_t>(Size / 8192 + 3));
  EXPECT_EQ(Seen[2], std::make_pair(int64_t{8192}, Size));
  EXPECT_EQ(Seen.back(), std::make_pair(Size, Size));
}

// A seek that fails anywhere in a sparse copy (finding data, skipping a hole) never gives a
// wrong copy: either the copy is whole and right, or it fails and the old file stays.
TEST(CopyFileWhole, FailingSeeksInASparseCopyLoseNothing) {
  TempDir T;
  if (!WriteSparse(T, "src", 1 << 20, 512 << 10, Pattern(10000)))
    GTEST_SKIP() << "the file system keeps no holes";
  const std::string Source = T.Read("src");
  for (int32_t Skip = 0; Skip < 12; ++Skip) {
    SCOPED_TRACE(Skip);
    T.Write("dst", "old");
    int32_t Result = 0;
    {
      TFaultPlan Plan;
      Plan.Fail(TSysOp::Seek, EIO, 1, Skip);
      TFaultScope Scope(Plan);
      Result = CopyFileWhole(T.FileS("src"), T.FileS("dst"), false, nullptr);
    }
    EXPECT_TRUE(T.Read("dst") == (Result == fcCopied ? Source : std::string("old"))) << Result;
    EXPECT_EQ(T.Names(), (std::set<std::string>{"dst", "src"}));
  }
}

// Files beyond 2 GiB: the 64-bit progress has the true counts; the 32-bit feedback stops
// at 2^31 - 1 instead of wrapping. A sparse file keeps the test quick and small.
TEST(CopyFileWhole, ProgressOfFilesBeyondTwoGigabytes) {
  TempDir T;
  const int64_t Size = int64_t{5} << 30;
  if (!WriteSparse(T, "src", Size, Size - 5, "tail!"))
    GTEST_SKIP() << "the file system keeps no holes";
  int64_t LastBytes = -1, LastSize = -1;
  EXPECT_EQ(CopyFileWhole(T.FileS("src"), T.FileS("dst"), false,
                          [&](int64_t Bytes, int64_t S) { LastBytes = Bytes, LastSize = S; }),
            fcCopied);
  EXPECT_EQ(LastBytes, Size);
  EXPECT_EQ(LastSize, Size);
  EXPECT_EQ(std::filesystem::file_size(T.File("dst")), static_cast<uintmax_t>(Size));
  int32_t Previous = 0;
  bool Monotonic = true;
  int32_t Last32 = 0, Size32 = 0;
  EXPECT_EQ(FileCopyFeedBk(T.FileS("src"), T.FileS("dst32"), false,
                           [&](int32_t Bytes, int32_t S) {
                             Monotonic = Monotonic && Bytes >= Previous;
                             Previous = Last32 = Bytes;
                             Size32 = S;
                           }),
            fcCopied);
  EXPECT_TRUE(Monotonic);
  EXPECT_EQ(Last32, INT32_MAX);
  EXPECT_EQ(Size32, INT32_MAX);
}

}  // namespace
