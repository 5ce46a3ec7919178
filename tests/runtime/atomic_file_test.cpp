// Whole-file replacement (TAtomicFileStream, RewriteAtomic): the target is the old file or
// the complete new one, never anything between, and no temporary file stays behind.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "Expect.h"
#include "FileSizeLimit.h"
#include "KYR_runtime.h"
#include "TempDir.h"
#include "Unprivileged.h"
#include "runtime/sys/sys_faults.h"

using namespace KYR_runtime;
using KYR_runtime::detail::sys::TFaultPlan;
using KYR_runtime::detail::sys::TFaultScope;
using KYR_runtime::detail::sys::TSysOp;
using kyr_test::TempDir;
using kyr_test::ThrowsContaining;

namespace {

// The names in Dir.
std::set<std::string> Listing(const std::string& Dir) {
  std::set<std::string> Names;
  for (const auto& E : std::filesystem::directory_iterator(Dir))
    Names.insert(E.path().filename().string());
  return Names;
}

uint32_t ModeOf(const std::string& Path) {
  struct stat St {};
  stat(Path.c_str(), &St);
  return St.st_mode & 07777;
}

// Writes Text (several buffers' worth when Repeat is large) through a replacement of
// Name, committing at the end.
void ReplaceWithStream(const String& Name, const std::string& Text, int Repeat = 1) {
  TAtomicFileStream S(Name);
  for (int I = 0; I < Repeat; ++I) S.WriteBuffer(Text.data(), static_cast<int32_t>(Text.size()));
  S.Commit();
}

void ReplaceWithText(const String& Name, const std::string& Text, int Repeat = 1) {
  TextFile F;
  AssignFile(F, Name);
  RewriteAtomic(F);
  for (int I = 0; I < Repeat; ++I) Write(F, Utf8ToString(Text));
  CloseFile(F);
}

}  // namespace

TEST(AtomicFile, CommitReplacesAndDiscardingKeepsTheOldFile) {
  TempDir T;
  T.Write("t.txt", "old");
  chmod(T.File("t.txt").c_str(), 0640);
  ReplaceWithStream(T.FileS("t.txt"), "new");
  EXPECT_EQ(T.Read("t.txt"), "new");
  EXPECT_EQ(ModeOf(T.File("t.txt")), 0640u);  // the old file's permissions
  {
    TAtomicFileStream S(T.FileS("t.txt"));
    S.WriteBuffer("never", 5);
    S.Commit();
    S.Commit();  // a second Commit does nothing
    EXPECT_THROW(S.WriteBuffer("x", 1), EStreamError);
  }
  EXPECT_EQ(T.Read("t.txt"), "never");
  {
    TAtomicFileStream S(T.FileS("t.txt"));
    S.WriteBuffer("discarded", 9);
  }
  EXPECT_EQ(T.Read("t.txt"), "never");

  // A new file gets what creating it would give.
  ReplaceWithText(T.FileS("new.txt"), "text");
  EXPECT_EQ(T.Read("new.txt"), "text");
  THandle H = FileCreate(T.FileS("created.txt"));
  FileClose(H);
  EXPECT_EQ(ModeOf(T.File("new.txt")), ModeOf(T.File("created.txt")));
  EXPECT_EQ(Listing(T.Path()), (std::set<std::string>{"created.txt", "new.txt", "t.txt"}));
}

// Any failure on the way (a full disk in the middle, a failed sync, close or rename)
// leaves the old file byte for byte and removes the temporary file.
TEST(AtomicFile, FailuresLeaveTheOldFileIntact) {
  TempDir T;
  const std::string Old = "old contents\r\n";
  const std::string Chunk(1000, 'n');
  struct Case {
    TSysOp Op;
    int Err;
  } Cases[] = {{TSysOp::Write, ENOSPC},
               {TSysOp::Write, EIO},
               {TSysOp::Fsync, EIO},
               {TSysOp::Close, EIO},
               {TSysOp::Rename, EACCES}};
  for (const Case& C : Cases) {
    for (bool Text : {false, true}) {
      SCOPED_TRACE(std::to_string(int(C.Op)) + (Text ? " text" : " stream"));
      T.Write("t.txt", Old);
      TFaultPlan Plan;
      // The first writes pass, so the failure comes in the middle of the file.
      Plan.Fail(C.Op, C.Err, TFaultPlan::Every, C.Op == TSysOp::Write ? 3 : 0);
      {
        TFaultScope Scope(Plan);
        if (Text) {
          EXPECT_TRUE(
              ThrowsContaining<EInOutError>([&] { ReplaceWithText(T.FileS("t.txt"), Chunk, 300); },
                                            kyr_test::SystemReason(C.Err)));
        } else {
          EXPECT_TRUE(ThrowsContaining<EWriteError>(
              [&] { ReplaceWithStream(T.FileS("t.txt"), Chunk, 300); },
              kyr_test::SystemReason(C.Err)));
        }
      }
      EXPECT_GT(Plan.Injected(C.Op), 0);
      EXPECT_EQ(T.Read("t.txt"), Old);
      EXPECT_EQ(Listing(T.Path()), std::set<std::string>{"t.txt"});
    }
  }

  // With checking off the text file reports through IOResult, and a CloseFile after a
  // failed write never commits the file with its gap.
  TFaultPlan Plan;
  Plan.Fail(TSysOp::Write, ENOSPC);
  TFaultScope Scope(Plan);
  LocalIOResult Local;
  TextFile F;
  AssignFile(F, T.FileS("t.txt"));
  RewriteAtomic(F);
  Write(F, Utf8ToString(std::string(70000, 'x')));  // the first write fails
  EXPECT_EQ(IOResult(), ioDiskWriteError);
  WriteLn(F, u"more");
  CloseFile(F);
  EXPECT_EQ(IOResult(), ioDiskWriteError);
  EXPECT_EQ(T.Read("t.txt"), Old);
  EXPECT_EQ(Listing(T.Path()), std::set<std::string>{"t.txt"});
}

TEST(AtomicFile, FileSizeLimitLeavesTheOldFileIntact) {
  TempDir T;
  T.Write("t.txt", "old");
  kyr_test::FileSizeLimit Limit(100000);
  EXPECT_TRUE(ThrowsContaining<EWriteError>(
      [&] { ReplaceWithStream(T.FileS("t.txt"), std::string(1000, 'n'), 150); },
      kyr_test::SystemReason(EFBIG)));
  EXPECT_EQ(T.Read("t.txt"), "old");
  EXPECT_EQ(Listing(T.Path()), std::set<std::string>{"t.txt"});
}

// A link is followed: what it points to is replaced and the link stays a link, also when
// it dangles.
TEST(AtomicFile, LinksAreFollowed) {
  TempDir T;
  mkdir(T.File("real").c_str(), 0755);
  T.Write("real/target.txt", "old");
  symlink("real/target.txt", T.File("link").c_str());
  symlink("link", T.File("link2").c_str());
  symlink("real/missing.txt", T.File("dangling").c_str());
  ReplaceWithStream(T.FileS("link2"), "new");
  ReplaceWithText(T.FileS("dangling"), "made");
  EXPECT_EQ(T.Read("real/target.txt"), "new");
  EXPECT_EQ(T.Read("real/missing.txt"), "made");
  for (const char* L : {"link", "link2", "dangling"})
    EXPECT_TRUE(std::filesystem::is_symlink(T.File(L))) << L;
  EXPECT_EQ(Listing(T.File("real")), (std::set<std::string>{"missing.txt", "target.txt"}));
}

// Where the new file cannot be made, nothing changes: a directory without write
// permission (refused by the fault plan for root, who may write anywhere), a directory
// as target.
// A new file is written without a name until it is complete, so a crash or a stop leaves
// nothing behind; a name taken by another file meanwhile is replaced, as a rename would.
TEST(AtomicFile, NewFilesHaveNoNameUntilCommitted) {
  TempDir T;
  {
    TAtomicFileStream S(T.FileS("new.txt"));
    S.WriteBuffer("new", 3);
    EXPECT_TRUE(Listing(T.Path()).empty());
    S.Commit();
  }
  EXPECT_EQ(T.Read("new.txt"), "new");
  {
    TAtomicFileStream S(T.FileS("raced.txt"));
    S.WriteBuffer("mine", 4);
    T.Write("raced.txt", "theirs");
    S.Commit();
  }
  EXPECT_EQ(T.Read("raced.txt"), "mine");
  {
    TAtomicFileStream S(T.FileS("dropped.txt"));
    S.WriteBuffer("gone", 4);
  }
  EXPECT_EQ(Listing(T.Path()), (std::set<std::string>{"new.txt", "raced.txt"}));
}

TEST(AtomicFile, WhereNoTemporaryFileCanBeMadeNothingChanges) {
  TempDir T;
  mkdir(T.File("ro").c_str(), 0755);
  T.Write("ro/t.txt", "old");
  chmod(T.File("ro").c_str(), 0555);
  // Neither a temporary file nor a scratch file can be made: the old file stays.
  {
    TFaultPlan Plan;
    Plan.Fail(TSysOp::Open, EACCES, TFaultPlan::Every);
    TFaultScope Scope(Plan);
    EXPECT_TRUE(ThrowsContaining<EFCreateError>(
        [&] { ReplaceWithStream(T.FileS("ro/t.txt"), "new"); }, kyr_test::SystemReason(EACCES)));
    TextFile F;
    AssignFile(F, T.FileS("ro/t.txt"));
    EXPECT_TRUE(
        ThrowsContaining<EInOutError>([&] { RewriteAtomic(F); }, kyr_test::SystemReason(EACCES)));
    EXPECT_EQ(T.Read("ro/t.txt"), "old");
  }
  EXPECT_TRUE(ThrowsContaining<EFCreateError>([&] { TAtomicFileStream S(T.FileS("ro")); },
                                              kyr_test::SystemReason(EISDIR)));
  EXPECT_EQ(Listing(T.File("ro")), std::set<std::string>{"t.txt"});
}

// A writable file in a directory the caller may not write, and a file with other hard
// links, are written in place: the same inode gets the new contents, which every name
// sees. A read-only file stays protected. Root writes anywhere, so the unwritable
// directory is tried without privileges.
TEST(AtomicFile, HardLinksAndUnwritableDirectoriesAreWrittenInPlace) {
  TempDir T;
  T.Write("t.txt", "old");
  ASSERT_EQ(link(T.File("t.txt").c_str(), T.File("other").c_str()), 0);
  ReplaceWithStream(T.FileS("t.txt"), "new, and longer than before");
  EXPECT_EQ(T.Read("other"), "new, and longer than before");
  ReplaceWithText(T.FileS("other"), "short");
  EXPECT_EQ(T.Read("t.txt"), "short");
  EXPECT_EQ(Listing(T.Path()), (std::set<std::string>{"other", "t.txt"}));

  chmod(T.Path().c_str(), 0777);
  mkdir(T.File("ro").c_str(), 0777);
  T.Write("ro/t.txt", "old");
  T.Write("ro/locked.txt", "old");
  chmod(T.File("ro/t.txt").c_str(), 0666);
  chmod(T.File("ro/locked.txt").c_str(), 0444);
  chmod(T.File("ro").c_str(), 0555);
  const int Code = kyr_test::RunUnprivileged([&] {
    try {
      ReplaceWithStream(T.FileS("ro/t.txt"), "new");
    } catch (const Exception&) {
      return 1;
    }
    try {
      ReplaceWithStream(T.FileS("ro/locked.txt"), "new");
      return 2;
    } catch (const EFCreateError&) {
      return 0;
    }
  });
  EXPECT_EQ(Code, 0);
  EXPECT_EQ(T.Read("ro/t.txt"), "new");
  EXPECT_EQ(T.Read("ro/locked.txt"), "old");
  EXPECT_EQ(Listing(T.File("ro")), (std::set<std::string>{"locked.txt", "t.txt"}));
}

// A directory the caller may write but not list (a drop box) still takes new files and
// replacements: the temporary file is made and renamed without listing the directory.
TEST(AtomicFile, ADirectoryThatCannotBeListedTakesSaves) {
  TempDir T;
  chmod(T.Path().c_str(), 0777);
  mkdir(T.File("box").c_str(), 0777);
  T.Write("box/old.txt", "old");
  chmod(T.File("box/old.txt").c_str(), 0666);
  chmod(T.File("box").c_str(), 0333);
  const int Code = kyr_test::RunUnprivileged([&] {
    try {
      ReplaceWithStream(T.FileS("box/new.txt"), "new");
      ReplaceWithText(T.FileS("box/old.txt"), "replaced");
      return 0;
    } catch (const Exception&) {
      return 1;
    }
  });
  EXPECT_EQ(Code, 0);
  EXPECT_EQ(T.Read("box/new.txt"), "new");
  EXPECT_EQ(T.Read("box/old.txt"), "replaced");
  EXPECT_EQ(Listing(T.File("box")), (std::set<std::string>{"new.txt", "old.txt"}));
}

// A FIFO or a device has no contents to keep: it is written in place. A FIFO without a
// reader is refused instead of blocking; a full device reports the failure at Commit.
TEST(AtomicFile, FifosAndDevicesAreWrittenInPlace) {
  TempDir T;
  ASSERT_EQ(mkfifo(T.File("fifo").c_str(), 0600), 0);
  EXPECT_TRUE(ThrowsContaining<EFCreateError>([&] { TAtomicFileStream S(T.FileS("fifo")); },
                                              kyr_test::SystemReason(ENXIO)));
  int Reader = open(T.File("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(Reader, 0);
  ReplaceWithStream(T.FileS("fifo"), "through the pipe");
  char Buf[64] = {};
  EXPECT_EQ(read(Reader, Buf, sizeof Buf), 16);
  EXPECT_EQ(std::string(Buf), "through the pipe");
  close(Reader);
  EXPECT_EQ(Listing(T.Path()), std::set<std::string>{"fifo"});

  EXPECT_TRUE(ThrowsContaining<EWriteError>([&] { ReplaceWithStream(u"/dev/full", "x"); },
                                            kyr_test::SystemReason(ENOSPC)));
  ReplaceWithText(u"/dev/null", "gone");
}
